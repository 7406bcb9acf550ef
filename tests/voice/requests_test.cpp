// The facade's requests: the packets they send, their log lines, their results, the singleton
// life cycle and a missing native entry.
#include <gtest/gtest.h>

#include <functional>

#include "voice_fixture.h"

using namespace CloudVoiceIM;
using cvimtest::Sent;

// Every test here gets the base fixture's SetUp first, which resets the SDK, empties the listener
// table, drops the singletons and sets the log level to 1. The exact counts and log lines below
// rest on that.
class VoiceRequests : public VoiceTest {};

// Runs a table of requests against one started SDK and compares the last journal entry with the
// packet expected. The rows share that SDK, so what one row leaves behind is there for the next:
// the recording started in one row is stopped in the row after it. Expected fields read
// number:kind=value in sending order. A list repeats its field number, as in "3:s=w1;3:s=w2", and
// an empty list leaves field 3 out.
TEST_F(VoiceRequests, EachRequestSendsItsFieldsInOrderOnItsChannel) {
    auto& sdk = StartedSdk();
    struct Case {
        const char* name;
        std::function<void()> send;
        Sent expected;
    } cases[] = {
        {"Login", [&] { sdk.Login("tok", "gs1", {"w1", "w2"}, 1, nullptr); },
         {1, 69634, "1:s=tok;2:s=gs1;3:s=w1;3:s=w2;4:u=1"}},
        {"Login without wild cards", [&] { sdk.Login("tok", "gs1", {}, 0, nullptr); }, {1, 69634, "1:s=tok;2:s=gs1;4:u=0"}},
        {"LogOut", [&] { sdk.LogOut(); }, {1, 69636, ""}},
        {"RecordStartRequest", [&] { sdk.RecordStartRequest("/r.amr", 1, "e1"); }, {9, 102400, "1:s=/r.amr;2:s=e1;3:i=1"}},
        {"RecordStopRequest", [&] { sdk.RecordStopRequest(nullptr, nullptr, nullptr); }, {9, 102401, ""}},
        {"play a file", [&] { sdk.RecordStartPlayRequest("/p.amr", "", "e2", nullptr); }, {9, 102403, "2:s=/p.amr;3:s=e2"}},
        {"play a url", [&] { sdk.RecordStartPlayRequest("", "http://u", "e3", nullptr); },
         {9, 102403, "1:s=http://u;2:s=;3:s=e3"}},
        {"RecordStopPlayRequest", [&] { sdk.RecordStopPlayRequest(); }, {9, 102405, ""}},
        {"SpeechStartRequest", [&] { sdk.SpeechStartRequest("/s.amr", "e4", nullptr, 2, "http://s"); },
         {9, 102406, "1:s=/s.amr;2:s=e4;3:i=2;4:s=http://s"}},
        {"SpeechSetLanguage",
         [&] { sdk.SpeechSetLanguage(Imspeech_language::im_speech_en, Imspeech_outlanguage::im_speechout_traditional); },
         {9, 102408, "1:i=3;2:i=1"}},
        {"UploadFileRequest", [&] { sdk.UploadFileRequest("/u.amr", "id1", nullptr); }, {9, 102416, "1:s=/u.amr;2:s=id1"}},
        {"DownLoadFileRequest", [&] { sdk.DownLoadFileRequest("http://d", "/d.amr", "id2", nullptr); },
         {9, 102418, "1:s=http://d;2:s=/d.amr;3:s=id2"}},
        {"TextToVoiceRequest", [&] { sdk.TextToVoiceRequest("hi", 1, 2, "e5", nullptr); },
         {9, 102435, "1:s=hi;2:i=1;3:i=2;4:s=e5"}},
        {"RecordSetInfoReq with the default length", [&] { sdk.RecordSetInfoReq(true); }, {9, 102420, "1:i=60;2:i=1"}},
        {"RecordSetInfoReq", [&] { sdk.RecordSetInfoReq(false, 30); }, {9, 102420, "1:i=30;2:i=0"}},
        {"CheckCacheFile", [&] { sdk.CheckCacheFile("http://c"); }, {9, 102423, "1:s=http://c"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Counting anew for each row pins an extra or missing packet on the row that caused it.
        int before = cvimtest::RequestCount();
        c.send();
        auto journal = cvimtest::Journal();
        // This has to be an ASSERT: back() on an empty journal is undefined, and a size of before
        // + 1 rules that out.
        ASSERT_EQ(journal.size(), static_cast<size_t>(before + 1));
        EXPECT_EQ(journal.back(), c.expected) << journal.back().fields;
    }
    // The line comes from the row that plays a url. The loop never clears the log, so it can still
    // be found here.
    EXPECT_TRUE(Has("http://u: is url voice"));
}

// Has compares whole messages, so each text must match to the letter, odd spellings included. The
// Init line shows the arguments StartedSdk passes. Two wild cards give two indexed lines, and
// RecordSetInfoReq logs twice, the second time with the default length 60.
TEST_F(VoiceRequests, RequestsLogTheirArgumentsUnderTheirTags) {
    auto& sdk = StartedSdk();
    sdk.Login("tok", "gs1", {"w1", "w2"}, 1, nullptr);
    sdk.SpeechSetLanguage(Imspeech_language::im_speech_en, Imspeech_outlanguage::im_speechout_traditional);
    sdk.RecordSetInfoReq(true);
    sdk.RecordStartRequest("/r.amr", 0, "x");
    const std::string D = "###CloudVoiceLogPrint [Debug]###";
    // The element type is deduced from the braced list, so every entry must be a std::string. The
    // last one has no D in front to make it one and is therefore wrapped.
    for (const std::string& line : {
             D + "Init,logMsg:context:7,appid:1234,path:/tmp/voice,isTest:True",
             D + "Login,logMsg:tt:tok,gameServerID:gs1,readStatus:1,1",
             D + "LoginWildCard,logMsg:wildCard-0:w1",
             D + "LoginWildCard,logMsg:wildCard-1:w2",
             D + "SpeechSetLanguage,logMsg:langueage:im_speech_en,outlanguage:im_speechout_traditional",
             D + "RecordSetInfoReq,logMsg:isVolume:True",
             D + "RecordSetInfoReq,logMsg:isVolume:True,length:60",
             D + "RecordStartRequest,logMsg:filePath:/r.amr,speech:0,ext:x",
             std::string("RecordStartRequest ret=0"),
         })
        EXPECT_TRUE(Has(line)) << line;
}

// Debug lines appear from level 1, info from 2 and errors from 3, so errors are the last kind to
// be let through, not the first. Levels below 1 print none of the three, and 4 acts like 3.
TEST_F(VoiceRequests, TheLogLevelLetsThroughTheKindsUpToIt) {
    struct Case {
        int level;
        bool debug, info, error;
    } cases[] = {{-1, false, false, false}, {0, false, false, false}, {1, true, false, false},
                 {2, true, true, false}, {3, true, true, true}, {4, true, true, true}};
    for (auto c : cases) {
        SCOPED_TRACE(c.level);
        // Each row logs the same texts. Without clearing, the debug line of level 1 would satisfy
        // the check for level 2.
        ClearLines();
        Sdk().setLogLevel(c.level);
        CloudVoiceLogPrint::DebugLog("T", "d");
        CloudVoiceLogPrint::InfoLog("T", "i");
        CloudVoiceLogPrint::ErrorLog("T", "e");
        // Kind 7 is none of the three, and its text must stay out of the log even at level 4.
        CloudVoiceLogPrint::LogPrintf("T", "other", 7);
        EXPECT_EQ(Has("###CloudVoiceLogPrint [Debug]###T,logMsg:d"), c.debug);
        EXPECT_EQ(Has("###CloudVoiceLogPrint [Info]###T,logMsg:i"), c.info);
        EXPECT_EQ(Has("###CloudVoiceLogPrint [Error]###T,logMsg:e"), c.error);
        EXPECT_TRUE(Messages("other").empty());
    }
    // The bridge's own engine log lines do not depend on the level.
    Sdk().setLogLevel(0);
    // Cleared before StartedSdk, so the last check also covers what Init would log at level 0.
    ClearLines();
    StartedSdk().RecordStartRequest("/r.amr", 0, "x");
    EXPECT_TRUE(Has("RecordStartRequest ret=0"));
    EXPECT_TRUE(Messages("###CloudVoiceLogPrint").empty());
}

TEST_F(VoiceRequests, ResultsComeBackFromTheSdkAndTheRecordingCallbackPrecedesTheSend) {
    auto& sdk = StartedSdk();
    // StartedSdk has already had 0 from Init, so this second call must hand back the SDK's
    // refusal.
    EXPECT_EQ(sdk.Init(7, 1234, "/tmp/voice", true), CVIM_ERR_ALREADY_INITIALISED);

    std::vector<std::pair<bool, int>> told;  // the flag, and how many requests the SDK had by then
    // Taking the request count inside the callback records the order: a count that does not yet
    // include the request proves the callback ran before the send.
    sdk.RecordingCallBack = [&](bool on) { told.emplace_back(on, cvimtest::RequestCount()); };
    int before = cvimtest::RequestCount();
    EXPECT_EQ(sdk.RecordStartRequest("/r.amr", 0, "x"), 0);
    EXPECT_EQ(sdk.RecordStartRequest("/r.amr", 0, "x"), CVIM_ERR_STATE);  // already recording
    EXPECT_TRUE(Has("RecordStartRequest ret=" + std::to_string(CVIM_ERR_STATE)));
    sdk.RecordStopRequest(nullptr, nullptr, nullptr);
    // With N requests before, the first start reports true at N, the refused second start true at
    // N + 1 and the stop false at N + 2. So a refused start still tells the callback true, and
    // still counts as a request.
    EXPECT_EQ(told, (std::vector<std::pair<bool, int>>{{true, before}, {true, before + 1}, {false, before + 2}}));

    // The scripted value must come back unchanged as the result of the play request.
    cvimtest::FailSend(102403, 4242);
    EXPECT_EQ(sdk.RecordStartPlayRequest("/p.amr", "", "e", nullptr), 4242);

    // CheckCacheFile is true exactly when the send gives 0.
    EXPECT_FALSE(sdk.CheckCacheFile("http://d"));
    // After this request the same url counts as cached at once; the test does not wait for the
    // download's answer.
    sdk.DownLoadFileRequest("http://d", "/d.amr", "id", nullptr);
    EXPECT_TRUE(sdk.CheckCacheFile("http://d"));
    // The url stays cached, so each false comes from the scripted result alone. Both 1 and -1 must
    // give false, which rules out a test of the sign.
    for (int scripted : {0, 1, -1, int{CVIM_ERR_NOT_CACHED}}) {
        cvimtest::FailSend(102423, scripted);
        EXPECT_EQ(sdk.CheckCacheFile("http://d"), scripted == 0) << scripted;
    }
}

// Swaps the library for a table that lacks one entry, expects requests that write strings to
// throw, then puts the entry back. The SDK is started first, while the library itself still
// serves.
TEST_F(VoiceRequests, AMissingEntryIsNotSupportedByNameAndIsLookedUpAgain) {
    auto& sdk = StartedSdk();
    // While the table serves, only the names in it can be looked up, so the list also holds the
    // test entries for counting, resetting and waiting. A request that needs a further entry needs
    // its name here too.
    cvimtest::EntryTable entries{"CloudVoice_IM_Init", "CloudVoice_IM_Release", "CloudVoice_IM_SendCmd",
                                 "cloudvoice_packet_get_parser", "parser_set_uint8", "parser_set_integer",
                                 "parser_set_string", "parser_get_integer", "parser_get_string", "parser_is_empty",
                                 "cloudvoice_test_request_count", "cloudvoice_test_request", "cloudvoice_test_reset",
                                 "cloudvoice_test_wait_idle"};
    entries.ServeWithout("parser_set_string");
    try {
        sdk.Login("tok", "gs", {}, 0, nullptr);
        FAIL() << "expected NotSupportedError";
    } catch (const native::NotSupportedError& e) {
        EXPECT_NE(std::string(e.what()).find("parser_set_string"), std::string::npos) << e.what();
    }
    // Another request that needs the same entry must fail as well, so the first failure leaves
    // nothing half bound.
    EXPECT_THROW(sdk.UploadFileRequest("/u", "id", nullptr), native::NotSupportedError);

    entries.ServeAll();  // the entry is there now: the next call finds it
    int before = cvimtest::RequestCount();
    sdk.Login("tok", "gs", {}, 0, nullptr);
    EXPECT_EQ(cvimtest::RequestCount(), before + 1);
}

// The listener count goes from 0 to 1 for each response id although instance() has run twice by
// then; registering on every call would give 2.
TEST_F(VoiceRequests, InstanceMakesTheFacadeOnceWithItsHandlersAndItSurvivesSceneLoads) {
    EXPECT_EQ(EventListenerManager::ListenerCount(ProtocolEnum::IM_THIRD_LOGIN_RESP), 0u);
    CloudVoiceImSDK* sdk = CloudVoiceImSDK::instance();
    ASSERT_NE(sdk, nullptr);
    EXPECT_EQ(CloudVoiceImSDK::instance(), sdk);
    EXPECT_EQ(sdk->gameObject()->name(), "Singleton of CloudVoiceIM.CloudVoiceImSDK");
    for (uint32_t id : {69635u, 102402u, 102404u, 102409u, 102417u, 102419u, 102436u})
        EXPECT_EQ(EventListenerManager::ListenerCount(static_cast<ProtocolEnum>(id)), 1u) << id;
    EXPECT_EQ(engine::GameObject::Find("Singleton of CloudVoiceIM.CloudVoiceImInterface"), nullptr)
        << "the native bridge comes with the first request, not with the facade";

    sdk->Init(1, 2, "", false);
    CloudVoiceImInterface* native = CloudVoiceImInterface::instance();
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->gameObject()->name(), "Singleton of CloudVoiceIM.CloudVoiceImInterface");
    // The scenery is the control: it must vanish in the scene load, which shows that the load does
    // destroy objects the two singletons outlive.
    engine::GameObject::Create("scenery");
    engine::SceneManager::LoadEmptyScene();
    EXPECT_EQ(CloudVoiceImSDK::instance(), sdk);
    EXPECT_EQ(CloudVoiceImInterface::instance(), native);
    EXPECT_EQ(engine::GameObject::Find("scenery"), nullptr);
}

// A component added by hand is adopted by instance() as it is. Handlers and survival of scene
// loads come only with a facade that instance() makes itself, as the test above shows.
TEST_F(VoiceRequests, AFacadePlacedInASceneIsTheInstanceWithoutHandlers) {
    auto* placed = engine::GameObject::Create("voice")->AddComponent<CloudVoiceImSDK>();
    EXPECT_EQ(CloudVoiceImSDK::instance(), placed);
    EXPECT_EQ(EventListenerManager::ListenerCount(ProtocolEnum::IM_THIRD_LOGIN_RESP), 0u);
    EXPECT_FALSE(placed->gameObject()->dontDestroyOnLoad());
}

TEST_F(VoiceRequests, ADestroyedFacadeTakesItsHandlersAlongAndIsMadeAgain) {
    CloudVoiceImSDK* first = CloudVoiceImSDK::instance();
    engine::Object::Destroy(first->gameObject());
    // The frame run here lets the destroy take effect before the listener count is read.
    Step();
    EXPECT_EQ(EventListenerManager::ListenerCount(ProtocolEnum::IM_RECORD_STOP_RESP), 0u);
    CloudVoiceImSDK* second = CloudVoiceImSDK::instance();
    ASSERT_NE(second, nullptr);
    // One listener, not two, shows that the old handler went and a new one was registered.
    // Comparing the pointers would prove little, as freed memory may be reused.
    EXPECT_EQ(EventListenerManager::ListenerCount(ProtocolEnum::IM_RECORD_STOP_RESP), 1u);
}

TEST_F(VoiceRequests, AfterTheQuitTheFacadeIsGoneButTheNativeBridgeStays) {
    CloudVoiceImSDK* sdk = StartedSdk().instance();
    CloudVoiceImInterface* native = CloudVoiceImInterface::instance();
    // Both variables start with the opposite of what is expected at the end, so the test also
    // fails if the probe never hears the quit.
    CloudVoiceImSDK* sdkAfter = sdk;
    CloudVoiceImInterface* nativeAfter = nullptr;
    // The probe is added after both singletons and so hears the quit after them, when the facade
    // has already handled it.
    engine::GameObject::Create("probe")->AddComponent<QuitProbe>()->onQuit = [&] {
        sdkAfter = CloudVoiceImSDK::instance();
        nativeAfter = CloudVoiceImInterface::instance();
    };
    engine::Player::Instance().Shutdown();
    EXPECT_EQ(sdkAfter, nullptr);
    EXPECT_EQ(nativeAfter, native);
}
