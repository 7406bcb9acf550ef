// The facade's requests: the packets they send, their log lines, their results, the singleton
// life cycle and a missing native entry.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "voice_fixture.h"

using namespace CloudVoiceIM;
using cvimtest::Sent;

// Every test here gets the base fixture's SetUp first, which resets the SDK, empties the listener
// table, drops the singletons and sets the log level to 1. The exact counts and log lines below
// rest on that.
class VoiceRequests : public VoiceTest {};

TEST_F(VoiceRequests, EachRequestSendsItsFieldsInOrderOnItsChannel) {
    auto& sdk = StartedSdk();
    struct Case {
        const char* name;
        std::function<void()> send;
        Sent expected;
    } cases[] = {
        {"Login",
         [&] {
             sdk.Login("tok", "gs1", {"w1", "w2"}, 1, nullptr);
         },
         {1, 69634, "1:s=tok;2:s=gs1;3:s=w1;3:s=w2;4:u=1"}},
        {"Login without wild cards",
         [&] { sdk.Login("tok", "gs1", {}, 0, nullptr); },
         {1, 69634, "1:s=tok;2:s=gs1;4:u=0"}},
        {"LogOut", [&] { sdk.LogOut(); }, {1, 69636, ""}},
        {"RecordStartRequest",
         [&] { sdk.RecordStartRequest("/r.amr", 1, "e1"); },
         {9, 102400, "1:s=/r.amr;2:s=e1;3:i=1"}},
        {"RecordStopRequest", [&] { sdk.RecordStopRequest(nullptr, nullptr, nullptr); }, {9, 102401, ""}},
        {"play a file",
         [&] { sdk.RecordStartPlayRequest("/p.amr", "", "e2", nullptr); },
         {9, 102403, "2:s=/p.amr;3:s=e2"}},
        {"play a url",
         [&] { sdk.RecordStartPlayRequest("", "http://u", "e3", nullptr); },
         {9, 102403, "1:s=http://u;2:s=;3:s=e3"}},
        {"RecordStopPlayRequest", [&] { sdk.RecordStopPlayRequest(); }, {9, 102405, ""}},
        {"SpeechStartRequest",
         [&] { sdk.SpeechStartRequest("/s.amr", "e4", nullptr, 2, "http://s"); },
         {9, 102406, "1:s=/s.amr;2:s=e4;3:i=2;4:s=http://s"}},
        {"SpeechSetLanguage",
         [&] {
             sdk.SpeechSetLanguage(Imspeech_language::im_speech_en, Imspeech_outlanguage::im_speechout_traditional);
         },
         {9, 102408, "1:i=3;2:i=1"}},
        {"UploadFileRequest",
         [&] { sdk.UploadFileRequest("/u.amr", "id1", nullptr); },
         {9, 102416, "1:s=/u.amr;2:s=id1"}},
        {"DownLoadFileRequest",
         [&] { sdk.DownLoadFileRequest("http://d", "/d.amr", "id2", nullptr); },
         {9, 102418, "1:s=http://d;2:s=/d.amr;3:s=id2"}},
        {"TextToVoiceRequest",
         [&] { sdk.TextToVoiceRequest("hi", 1, 2, "e5", nullptr); },
         {9, 102435, "1:s=hi;2:i=1;3:i=2;4:s=e5"}},
        {"RecordSetInfoReq with the default length", [&] { sdk.RecordSetInfoReq(true); }, {9, 102420, "1:i=60;2:i=1"}},
        {"RecordSetInfoReq", [&] { sdk.RecordSetInfoReq(false, 30); }, {9, 102420, "1:i=30;2:i=0"}},
        {"CheckCacheFile", [&] { sdk.CheckCacheFile("http://c"); }, {9, 102423, "1:s=http://c"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        int before = cvimtest::RequestCount();
        c.send();
        auto journal = cvimtest::Journal();
        ASSERT_EQ(journal.size(), static_cast<size_t>(before + 1));
        EXPECT_EQ(journal.back(), c.expected) << journal.back().fields;
    }
    EXPECT_TRUE(Has("http://u: is url voice"));
}

TEST_F(VoiceRequests, RequestsLogTheirArgumentsUnderTheirTags) {
    auto& sdk = StartedSdk();
    sdk.Login("tok", "gs1", {"w1", "w2"}, 1, nullptr);
    sdk.SpeechSetLanguage(Imspeech_language::im_speech_en, Imspeech_outlanguage::im_speechout_traditional);
    sdk.RecordSetInfoReq(true);
    sdk.RecordStartRequest("/r.amr", 0, "x");
    const std::string D = "###CloudVoiceLogPrint [Debug]###";
    for (const std::string& line : {
             D + "Init,logMsg:context:7,appid:1234,path:/tmp/voice,isTest:True",
             D + "Login,logMsg:tt:(3 bytes),gameServerID:gs1,readStatus:1,1",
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

TEST_F(VoiceRequests, NoLogLineCarriesTheLoginToken) {
    const std::string token = "s3cr3t-t0ken";
    for (int level : {1, 3}) {
        SCOPED_TRACE(level);
        cvimtest::Reset();
        ClearLines();
        auto& sdk = StartedSdk();
        sdk.setLogLevel(level);
        std::shared_ptr<ImThirdLoginResp> answer;
        sdk.Login(token, "gs1", {"w1"}, 1, [&](const std::shared_ptr<ImThirdLoginResp>& r) { answer = r; });
        Settle();
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer->thirdUserId, token) << "the record itself keeps what the SDK sent";
        for (auto& line : Lines())
            EXPECT_EQ(line.message.message.find(token), std::string::npos) << line.message.message;
        // Its length is all a line tells of it.
        EXPECT_EQ(Has("###CloudVoiceLogPrint [Debug]###Login,logMsg:tt:(12 bytes),gameServerID:gs1,readStatus:1,1"),
                  level == 1);
    }
}

TEST_F(VoiceRequests, TheLogLevelHidesTheKindsBelowItAndErrorsAlwaysPrint) {
    struct Case {
        int level;
        bool debug, info, error;
    } cases[] = {{-1, false, false, true}, {0, false, false, true}, {1, true, true, true},
                 {2, false, true, true},   {3, false, false, true}, {4, false, false, true}};
    for (auto c : cases) {
        SCOPED_TRACE(c.level);
        ClearLines();
        Sdk().setLogLevel(c.level);
        CloudVoiceLogPrint::DebugLog("T", "d");
        CloudVoiceLogPrint::InfoLog("T", "i");
        CloudVoiceLogPrint::ErrorLog("T", "e");
        CloudVoiceLogPrint::LogPrintf("T", "other", 7);
        EXPECT_EQ(Has("###CloudVoiceLogPrint [Debug]###T,logMsg:d"), c.debug);
        EXPECT_EQ(Has("###CloudVoiceLogPrint [Info]###T,logMsg:i"), c.info);
        EXPECT_EQ(Has("###CloudVoiceLogPrint [Error]###T,logMsg:e"), c.error);
        EXPECT_TRUE(Messages("other").empty());
    }
    // The bridge's own engine log lines do not depend on the level.
    Sdk().setLogLevel(0);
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

TEST_F(VoiceRequests, AMissingEntryIsNotSupportedByNameAndIsLookedUpAgain) {
    auto& sdk = StartedSdk();
    cvimtest::EntryTable entries{"CloudVoice_IM_Init",
                                 "CloudVoice_IM_Release",
                                 "CloudVoice_IM_SendCmd",
                                 "cloudvoice_packet_get_parser",
                                 "parser_set_uint8",
                                 "parser_set_integer",
                                 "parser_set_string",
                                 "parser_get_integer",
                                 "parser_get_string",
                                 "parser_is_empty",
                                 "cloudvoice_test_request_count",
                                 "cloudvoice_test_request",
                                 "cloudvoice_test_reset",
                                 "cloudvoice_test_wait_idle"};
    entries.ServeWithout("parser_set_string");
    try {
        sdk.Login("tok", "gs", {}, 0, nullptr);
        FAIL() << "expected NotSupportedError";
    } catch (const native::NotSupportedError& e) {
        EXPECT_NE(std::string(e.what()).find("parser_set_string"), std::string::npos) << e.what();
    }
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

TEST_F(VoiceRequests, AFacadePlacedInASceneRegistersItsHandlersOnceAndHearsItsAnswers) {
    auto* placed = engine::GameObject::Create("voice")->AddComponent<CloudVoiceImSDK>();
    EXPECT_EQ(CloudVoiceImSDK::instance(), placed);
    EXPECT_EQ(CloudVoiceImSDK::instance(), placed);
    for (uint32_t id : {69635u, 102402u, 102404u, 102409u, 102417u, 102419u, 102436u})
        EXPECT_EQ(EventListenerManager::ListenerCount(static_cast<ProtocolEnum>(id)), 1u) << id;
    EXPECT_FALSE(placed->gameObject()->dontDestroyOnLoad());

    ASSERT_EQ(placed->Init(7, 1234, "/tmp/voice", true), 0);
    int answers = 0;
    placed->TextToVoiceRequest("hi", 0, 0, "t", [&](const std::shared_ptr<ImTextToVoiceResp>&) { ++answers; });
    Settle();
    EXPECT_EQ(answers, 1);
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

TEST_F(VoiceRequests, ArgumentsTheSdkCannotTakeWholeAreRefusedAndNothingIsSent) {
    auto& sdk = StartedSdk();
    const std::string nul("a\0b", 3);
    const std::string tooLong(CVIM_MAX_STRING_BYTES + 1, 'x');
    const int refused = CloudVoiceImSDK::kBadArgument;
    int recordings = 0;
    sdk.RecordingCallBack = [&](bool) { ++recordings; };
    // Each request with an answer tells the refusal through it, in the next frame.
    std::vector<std::pair<std::string, int>> answers;  // the request, and the answer's result
    auto note = [&](const char* what) {
        return [&answers, what](const auto& r) { answers.emplace_back(what, r->result); };
    };
    struct Case {
        const char* name;
        std::function<void()> send;
    } cases[] = {
        {"Login readStatus 256", [&] { sdk.Login("tok", "gs", {}, 256, note("Login")); }},
        {"Login readStatus -1", [&] { sdk.Login("tok", "gs", {}, -1, note("Login")); }},
        {"Login tt", [&] { sdk.Login(nul, "gs", {}, 0, note("Login")); }},
        {"Login wild card",
         [&] {
             sdk.Login("tok", "gs", {"w", nul}, 0, note("Login"));
         }},
        // The SDK drops a text over its cap, and a packet's elements past its cap, unasked.
        {"Login wild card over the cap",
         [&] {
             sdk.Login("tok", "gs", {"w", tooLong}, 0, note("Login"));
         }},
        {"Login more wild cards than a packet holds",
         [&] { sdk.Login("tok", "gs", std::vector<std::string>(300, "w"), 0, note("Login")); }},
        {"SpeechStartRequest url", [&] { sdk.SpeechStartRequest("/s.amr", "e", note("Speech"), 0, nul); }},
        {"UploadFileRequest fileId", [&] { sdk.UploadFileRequest("/u.amr", nul, note("Upload")); }},
        {"DownLoadFileRequest filePath", [&] { sdk.DownLoadFileRequest("http://d", nul, "id", note("Download")); }},
        {"TextToVoiceRequest text", [&] { sdk.TextToVoiceRequest(nul, 0, 0, "t", note("TextToVoice")); }},
        {"RecordStartRequest ext", [&] { EXPECT_EQ(sdk.RecordStartRequest("/r.amr", 0, nul), refused); }},
        {"RecordStartPlayRequest url",
         [&] { EXPECT_EQ(sdk.RecordStartPlayRequest("", nul, "e", note("Play")), refused); }},
        {"RecordStartPlayRequest url over the cap",
         [&] { EXPECT_EQ(sdk.RecordStartPlayRequest("/p.amr", tooLong, "e", note("Play")), refused); }},
        {"CheckCacheFile url", [&] { EXPECT_FALSE(sdk.CheckCacheFile(nul)); }},
        {"Init path", [&] { EXPECT_EQ(sdk.Init(7, 1234, nul, true), refused); }},
    };
    int before = cvimtest::RequestCount();
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearLines();
        c.send();
        EXPECT_EQ(cvimtest::RequestCount(), before) << "nothing reaches the SDK";
        EXPECT_EQ(Messages("###CloudVoiceLogPrint [Error]###").size(), 1u);
    }
    EXPECT_EQ(recordings, 0);
    EXPECT_TRUE(answers.empty()) << "answers come in the next frame, never inside the request";
    Settle();
    EXPECT_EQ(answers, (std::vector<std::pair<std::string, int>>{{"Login", refused},
                                                                 {"Login", refused},
                                                                 {"Login", refused},
                                                                 {"Login", refused},
                                                                 {"Login", refused},
                                                                 {"Login", refused},
                                                                 {"Speech", refused},
                                                                 {"Upload", refused},
                                                                 {"Download", refused},
                                                                 {"TextToVoice", refused}}));
    // The refusal names the request and the argument, never the text.
    ClearLines();
    sdk.Login("tok", "gs", {}, 300, nullptr);
    EXPECT_TRUE(
        Has("###CloudVoiceLogPrint [Error]###Login,logMsg:readStatus 300 is not a value from 0 to 255; "
            "nothing was sent"));
    sdk.Login(std::string("s3cr3t\0x", 8), "gs", {}, 0, nullptr);
    EXPECT_EQ(Messages("s3cr3t").size(), 0u);
    EXPECT_TRUE(Has("###CloudVoiceLogPrint [Error]###Login,logMsg:tt holds a NUL character; nothing was sent"));
    sdk.Login("tok", "gs", std::vector<std::string>(254, "w"), 0, nullptr);
    EXPECT_TRUE(
        Has("###CloudVoiceLogPrint [Error]###Login,logMsg:254 wild cards do not fit in one request; "
            "nothing was sent"));
    // As many as fit go out whole.
    int before253 = cvimtest::RequestCount();
    sdk.Login("tok", "gs", std::vector<std::string>(253, "w"), 0, nullptr);
    EXPECT_EQ(cvimtest::RequestCount(), before253 + 1);
}

namespace {
std::atomic<int> g_releases{0};
void* g_realRelease = nullptr;
void CountingRelease() {
    ++g_releases;
    reinterpret_cast<void (*)()>(g_realRelease)();
}
}  // namespace

TEST_F(VoiceRequests, ShutdownReleasesTheSdkOnceAfterDroppingTheAnswersLeft) {
    cvimtest::EntryTable entries{"CloudVoice_IM_Init",           "CloudVoice_IM_Release", "CloudVoice_IM_SendCmd",
                                 "cloudvoice_packet_get_parser", "parser_set_string",     "parser_set_integer",
                                 "parser_get_integer",           "parser_get_string",     "parser_is_empty",
                                 "cloudvoice_test_wait_idle",    "cloudvoice_test_reset"};
    g_realRelease = entries.Entry("CloudVoice_IM_Release");
    g_releases = 0;
    entries.ServeWith("CloudVoice_IM_Release", reinterpret_cast<void*>(&CountingRelease));

    CloudVoiceImInterface::Shutdown();
    EXPECT_EQ(g_releases, 0) << "an SDK never initialised is not released";

    auto& sdk = StartedSdk();
    int answered = 0;
    sdk.TextToVoiceRequest("hi", 0, 0, "t", [&](const std::shared_ptr<ImTextToVoiceResp>&) { ++answered; });
    ASSERT_EQ(cvimtest::WaitIdle(10000), 1);  // the answer waits for the next frame's drain
    CloudVoiceImInterface::Shutdown();
    CloudVoiceImInterface::Shutdown();
    EXPECT_EQ(g_releases, 1);
    Step();
    EXPECT_EQ(answered, 0);
    EXPECT_EQ(cvimtest::SendCmd(9, 102435, cvimtest::GetParser()), CVIM_ERR_NOT_INITIALISED);
}
