// The way back: answers read into records on the SDK's thread, queued, and handed to the
// listeners and the kept callbacks on the main thread in the next frame.
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <stdexcept>

#include "voice_fixture.h"

using namespace CloudVoiceIM;
using cvimtest::PacketBuilder;
using Record = std::shared_ptr<CloudVoiceMsgBase>;

namespace {

// Every record of the id that reaches the listeners, with the thread it reached them on.
template <class R>
struct Collected {
    // Entry i here and entry i of threads come from the same delivery. A record of another type
    // than R leaves a null pointer.
    std::vector<std::shared_ptr<R>> records;
    std::vector<std::thread::id> threads;
};

// Adds a listener for the id and returns the collection it fills. The listener holds the shared
// pointer too, so the collection outlives the caller's copy if it must. There is no lock: records
// are delivered on the main thread while a frame runs, and the tests read between frames.
template <class R>
std::shared_ptr<Collected<R>> Collect(ProtocolEnum id) {
    auto out = std::make_shared<Collected<R>>();
    EventListenerManager::AddListener(id, [out](const Record& r) {
        out->records.push_back(std::dynamic_pointer_cast<R>(r));
        out->threads.push_back(std::this_thread::get_id());
    });
    return out;
}

// First arguments of Notify, the type that the SDK's callback receives beside the command id. The
// log shows 9 as IM_TOOLS.
constexpr int32_t kLogin = 1, kChannel = 6, kTools = 9;

template <class R>
bool IsA(const Record& r) {
    return dynamic_cast<const R*>(r.get()) != nullptr;
}

}  // namespace

class VoiceDispatch : public VoiceTest {};

TEST_F(VoiceDispatch, AnswersAreReadOnTheSdkThreadAndDeliveredInOrderInTheNextFrame) {
    // The SDK is started before the listeners and requests below, since a send needs an
    // initialised library.
    auto& sdk = StartedSdk();
    std::vector<std::string> order;
    for (auto id : {ProtocolEnum::IM_NET_STATE_NOTIFY, ProtocolEnum::IM_THIRD_LOGIN_RESP,
                    ProtocolEnum::IM_CHANNEL_LOGIN_RESP, ProtocolEnum::IM_UPLOAD_FILE_RESP})
        EventListenerManager::AddListener(id, [&order, id](const Record&) { order.push_back(NameOf(id)); });
    auto channels = Collect<ImChannelLoginResp>(ProtocolEnum::IM_CHANNEL_LOGIN_RESP);
    std::shared_ptr<ImThirdLoginResp> login;
    std::thread::id loginThread;

    sdk.Login("tok", "gs", {"w1", "w2"}, 1, [&](const std::shared_ptr<ImThirdLoginResp>& r) {
        login = r;
        loginThread = std::this_thread::get_id();
    });
    sdk.UploadFileRequest("/u.amr", "id1", nullptr);
    // Waiting and stepping are kept apart here: the SDK's callback has finished, so the records
    // are queued, and the check that follows can see that no listener has run yet.
    ASSERT_EQ(cvimtest::WaitIdle(10000), 1);
    EXPECT_TRUE(order.empty()) << "nothing is delivered before the next frame";

    Step();
    EXPECT_EQ(order, (std::vector<std::string>{"IM_NET_STATE_NOTIFY", "IM_THIRD_LOGIN_RESP", "IM_CHANNEL_LOGIN_RESP",
                                               "IM_UPLOAD_FILE_RESP"}));
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(loginThread, std::this_thread::get_id());
    EXPECT_EQ(login->result, 0);
    EXPECT_EQ(login->thirdUserId, "tok");
    EXPECT_NE(login->userId, 0);
    ASSERT_EQ(channels->records.size(), 1u);
    // The two channels given to Login come back in the answer in the same order.
    EXPECT_EQ(channels->records[0]->wildCard, (std::vector<std::string>{"w1", "w2"}));
    EXPECT_EQ(channels->threads[0], std::this_thread::get_id());

    // The callback's line and the records' lines were written on the SDK's thread.
    int sdkLines = 0;
    for (auto& line : Lines()) {
        const std::string& m = line.message.message;
        // rfind with position 0 tests for a prefix, because the user id that follows is chosen by
        // the SDK.
        if (m == "CloudVoiceImInterface.CallBack: IM_LOGIN; IM_THIRD_LOGIN_RESP" ||
            m.rfind("###CloudVoiceLogPrint [Debug]###ImThirdLoginResp,logMsg:result:0,msg:,userId:", 0) == 0) {
            EXPECT_NE(line.thread, std::this_thread::get_id()) << m;
            ++sdkLines;
        }
    }
    // Both lines must have been found, or the thread check inside the loop could pass without
    // having run.
    EXPECT_EQ(sdkLines, 2);
    EXPECT_TRUE(Has("CloudVoiceImInterface.CallBack: IM_CHANNEL; IM_CHANNEL_LOGIN_RESP"));

    Step();
    EXPECT_EQ(order.size(), 4u) << "each record is delivered once";
}

// A drain handles the records that were queued when it began. A listener that queues again
// therefore costs one more frame per round and can't keep a single frame busy for ever.
TEST_F(VoiceDispatch, ARecordQueuedDuringTheDrainWaitsForTheNextFrame) {
    StartedSdk();
    int later = 0;
    EventListenerManager::AddListener(ProtocolEnum::IM_RECONNECTION_NOTIFY, [](const Record& r) {
        // The same record goes back under another id. Listeners are chosen by the id in the queue
        // entry, not by the type of the record.
        CloudVoiceImInterface::eventQueue().Enqueue({ProtocolEnum::IM_NET_STATE_NOTIFY, r});
    });
    EventListenerManager::AddListener(ProtocolEnum::IM_NET_STATE_NOTIFY, [&](const Record&) { ++later; });
    ASSERT_EQ(PacketBuilder().I(1, 5).Notify(kLogin, 69651), 0);
    Settle();
    EXPECT_EQ(later, 0);
    Step();
    EXPECT_EQ(later, 1);
}

TEST_F(VoiceDispatch, KeptCallbacksAreCalledOnceAndForgotten) {
    auto& sdk = StartedSdk();
    int stops = 0, uploads = 0, speeches = 0;
    std::shared_ptr<ImSpeechStopResp> speech;
    ASSERT_EQ(sdk.RecordStartRequest("/rec/one.amr", 1, "e1"), 0);
    sdk.RecordStopRequest(
        [&](const std::shared_ptr<ImRecordStopResp>& r) {
            ++stops;
            EXPECT_EQ(r->strfilepath, "/rec/one.amr");
        },
        [&](const std::shared_ptr<ImUploadFileResp>& r) {
            ++uploads;
            EXPECT_EQ(r->percent, 100);
        },
        [&](const std::shared_ptr<ImSpeechStopResp>& r) {
            ++speeches;
            speech = r;
        });
    Settle();
    EXPECT_EQ(std::tuple(stops, uploads, speeches), std::tuple(1, 1, 1));
    ASSERT_NE(speech, nullptr);
    EXPECT_EQ(speech->text, "[zh-Hans] words of one.amr");
    EXPECT_EQ(speech->ext, "e1");

    // A second stop answer finds nothing kept.
    ASSERT_EQ(PacketBuilder().I(1, 9).S(3, "e1").Notify(kTools, 102402), 0);
    Settle();
    EXPECT_EQ(stops, 1);

    // Two requests of a kind waiting at once: each answer reaches its own request's callback.
    std::vector<std::string> uploads2;
    sdk.UploadFileRequest("/a.amr", "a",
                          [&](const std::shared_ptr<ImUploadFileResp>& r) { uploads2.push_back("1:" + r->fileid); });
    sdk.UploadFileRequest("/b.amr", "b",
                          [&](const std::shared_ptr<ImUploadFileResp>& r) { uploads2.push_back("2:" + r->fileid); });
    Settle();
    EXPECT_EQ(uploads2, (std::vector<std::string>{"1:a", "2:b"}));
}

TEST_F(VoiceDispatch, EachAnswerReachesTheRequestItAnswers) {
    auto& sdk = StartedSdk();
    std::vector<std::string> heard;
    auto upload = [&](const char* who) {
        return [&heard, who](const std::shared_ptr<ImUploadFileResp>& r) {
            heard.push_back(std::string(who) + " upload " + r->fileid);
        };
    };
    auto speech = [&](const char* who) {
        return [&heard, who](const std::shared_ptr<ImSpeechStopResp>& r) {
            heard.push_back(std::string(who) + " speech " + r->ext);
        };
    };
    // A recording that asks for recognition: its stop brings an upload (under an id the SDK
    // makes up) and a recognition; an upload and a recognition of their own wait meanwhile.
    ASSERT_EQ(sdk.RecordStartRequest("/rec/one.amr", 1, "rec"), 0);
    sdk.RecordStopRequest([&](const std::shared_ptr<ImRecordStopResp>& r) { heard.push_back("stop " + r->ext); },
                          upload("recording"), speech("recording"));
    sdk.UploadFileRequest("/x.amr", "x", upload("explicit"));
    sdk.SpeechStartRequest("/s.amr", "rec", speech("explicit"), 0, "");
    sdk.UploadFileRequest("/y.amr", "", upload("unnamed"));
    Settle();
    EXPECT_EQ(heard, (std::vector<std::string>{"stop rec", "recording upload voice-1", "recording speech rec",
                                               "explicit upload x", "explicit speech rec", "unnamed upload voice-2"}));

    // A recording without recognition brings no upload: the stop's upload callback waits for
    // nothing, and the next upload's answer is that upload's.
    heard.clear();
    ASSERT_EQ(sdk.RecordStartRequest("/rec/two.amr", 0, "plain"), 0);
    sdk.RecordStopRequest(nullptr, upload("recording"), speech("recording"));
    sdk.UploadFileRequest("/z.amr", "", upload("unnamed"));
    Settle();
    EXPECT_EQ(heard, (std::vector<std::string>{"unnamed upload voice-3"}));

    // A stop that fails brings nothing more: its waiting callbacks go.
    heard.clear();
    ASSERT_EQ(sdk.RecordStartRequest("/rec/three.amr", 1, "bad"), 0);
    cvimtest::FailAnswer(102401, 9, "microphone lost");
    sdk.RecordStopRequest([&](const std::shared_ptr<ImRecordStopResp>& r) { heard.push_back("stop " + r->msg); },
                          upload("recording"), speech("recording"));
    sdk.UploadFileRequest("/w.amr", "", upload("unnamed"));
    Settle();
    EXPECT_EQ(heard, (std::vector<std::string>{"stop microphone lost", "unnamed upload voice-4"}));
}

TEST_F(VoiceDispatch, ARequestWhoseSendFailedKeepsNoCallback) {
    auto& sdk = StartedSdk();
    int first = 0, second = 0;
    cvimtest::FailSend(102403, 4242);
    EXPECT_EQ(
        sdk.RecordStartPlayRequest("/p.amr", "", "e", [&](const std::shared_ptr<ImRecordFinishPlayResp>&) { ++first; }),
        4242);
    EXPECT_EQ(sdk.RecordStartPlayRequest("/q.amr", "", "e",
                                         [&](const std::shared_ptr<ImRecordFinishPlayResp>&) { ++second; }),
              0);
    Settle();
    EXPECT_EQ(std::pair(first, second), std::pair(0, 1));

    first = second = 0;
    cvimtest::FailSend(69634, 7);
    sdk.Login("a", "gs", {}, 0, [&](const std::shared_ptr<ImThirdLoginResp>&) { ++first; });
    sdk.Login("b", "gs", {}, 0, [&](const std::shared_ptr<ImThirdLoginResp>& r) {
        ++second;
        EXPECT_EQ(r->thirdUserId, "b");
    });
    Settle();
    EXPECT_EQ(std::pair(first, second), std::pair(0, 1));
}

// A kept callback has to leave its place before it runs. If the place were cleared afterwards,
// that would wipe the callback a nested request has just stored; if a throw skipped the clearing,
// the next answer would call it again.
TEST_F(VoiceDispatch, ACallbackMayRequestAgainOrThrowAndIsStillCalledOnlyOnce) {
    auto& sdk = StartedSdk();
    int outer = 0, inner = 0;
    sdk.Login("a", "gs", {}, 0, [&](const std::shared_ptr<ImThirdLoginResp>&) {
        ++outer;
        sdk.Login("b", "gs", {}, 0, [&](const std::shared_ptr<ImThirdLoginResp>& r) {
            ++inner;
            EXPECT_EQ(r->thirdUserId, "b");
        });
    });
    // The first Settle delivers the answer for "a", whose callback sends the login for "b"; the
    // second delivers the answer to that one.
    Settle();
    Settle();
    EXPECT_EQ(std::pair(outer, inner), std::pair(1, 1)) << "the callback kept from inside the first one survives";

    int throws = 0, afterwards = 0;
    EventListenerManager::AddListener(ProtocolEnum::IM_RECORD_FINISHPLAY_RESP, [&](const Record&) { ++afterwards; });
    sdk.TextToVoiceRequest("hello", 0, 0, "t", [&](const std::shared_ptr<ImTextToVoiceResp>&) {
        ++throws;
        throw std::runtime_error("game code failed");
    });
    // Sent after the text-to-voice request, so its finish record lies behind the one whose
    // callback throws.
    sdk.RecordStartPlayRequest("/p.amr", "", "p", nullptr);
    Settle();
    // A second answer after the throw: a callback that was still kept would raise throws to 2.
    ASSERT_EQ(PacketBuilder().S(4, "t").Notify(kTools, 102436), 0);
    Settle();
    EXPECT_EQ(throws, 1);
    EXPECT_EQ(afterwards, 1) << "the next record of the frame is still delivered";
    EXPECT_EQ(Messages("game code failed").size(), 1u);
}

// These callbacks are kept by ext, and a waiting one is not replaced, unlike an upload callback.
// Two plays with "abc" give two finish records: the first takes the stored callback, and the
// second finds none and is logged, since the later request's callback was not stored.
TEST_F(VoiceDispatch, FinishPlayCallbacksAreKeyedByExtAndTheFirstWaitingOneWins) {
    auto& sdk = StartedSdk();
    int first = 0, second = 0, third = 0;
    sdk.RecordStartPlayRequest("/p.amr", "", "abc", [&](const std::shared_ptr<ImRecordFinishPlayResp>& r) {
        ++first;
        EXPECT_EQ(r->describe, "finished");
    });
    sdk.RecordStartPlayRequest("/q.amr", "", "abc", [&](const std::shared_ptr<ImRecordFinishPlayResp>&) { ++second; });
    Settle();
    EXPECT_EQ(std::pair(first, second), std::pair(1, 0));
    EXPECT_EQ(Messages("abc: callback not found").size(), 1u);
    EXPECT_TRUE(Has("abc: callback not found"));

    // The first finish has freed the key "abc", so this callback is stored and called, and the
    // number of not-found messages stays at 1.
    sdk.RecordStartPlayRequest("", "http://v", "abc", [&](const std::shared_ptr<ImRecordFinishPlayResp>&) { ++third; });
    Settle();
    EXPECT_EQ(third, 1);
    EXPECT_EQ(Messages("abc: callback not found").size(), 1u);
}

TEST_F(VoiceDispatch, ListenersRunInOrderAndAFailingOneIsLoggedWhileTheOthersStillRun) {
    StartedSdk();
    const auto id = ProtocolEnum::IM_GET_THIRDBINDINFO_RESP;  // no handler of the facade's
    std::vector<std::string> calls;
    Callback a([&](const Record&) { calls.push_back("a"); });
    Callback boom([&](const Record&) {
        calls.push_back("boom");
        throw std::logic_error("listener broke");
    });
    Callback odd([&](const Record&) {
        calls.push_back("odd");
        throw 42;  // no exception class
    });
    Callback b([&](const Record&) { calls.push_back("b"); });
    EventListenerManager::AddListener(id, a);
    EventListenerManager::AddListener(id, a);
    EventListenerManager::AddListener(id, boom);
    EventListenerManager::AddListener(id, odd);
    EventListenerManager::AddListener(id, b);
    EventListenerManager::AddListener(ProtocolEnum::IM_NET_STATE_NOTIFY,
                                      [&](const Record&) { calls.push_back("net"); });
    EXPECT_THROW(EventListenerManager::AddListener(id, Callback()), std::invalid_argument);

    PacketBuilder().I(1, 1).Notify(kLogin, 69653);
    PacketBuilder().I(1, 1).Notify(kLogin, 69654);
    Settle();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "a", "boom", "odd", "b", "net"}));
    EXPECT_TRUE(
        Has("###CloudVoiceLogPrint [Debug]###ImGetThirdBindInfoResp,logMsg:result:1,msg:,CVId:0,nickName:,"
            "iconUrl:,level,,vip:,ext:"));
    bool logged = false;
    for (auto& line : Lines())
        if (line.message.type == engine::LogType::Error &&
            line.message.message.find("listener broke") != std::string::npos) {
            logged = true;
            EXPECT_NE(line.message.message.find("IM_GET_THIRDBINDINFO_RESP"), std::string::npos) << "names its event";
            EXPECT_FALSE(line.message.stack.empty());
        }
    EXPECT_TRUE(logged);
    EXPECT_EQ(Messages("a listener of IM_GET_THIRDBINDINFO_RESP failed with a value that is no exception").size(), 1u);

    // Removal takes the last occurrence; an emptied list goes away.
    EventListenerManager::RemoveListener(id, boom);
    EventListenerManager::RemoveListener(id, odd);
    EventListenerManager::RemoveListener(id, a);
    EventListenerManager::RemoveListener(id, Callback([](const Record&) {}));  // not there: nothing
    EXPECT_EQ(EventListenerManager::ListenerCount(id), 2u);
    calls.clear();
    PacketBuilder().I(1, 1).Notify(kLogin, 69653);
    Settle();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
    EventListenerManager::RemoveListener(id, a);
    EventListenerManager::RemoveListener(id, b);
    EXPECT_EQ(EventListenerManager::ListenerCount(id), 0u);
}

// One thread changes the list while the main thread walks it for deliveries, so the listener
// manager has to allow both at once. The count shows that the steady listener neither misses a
// record nor gets one twice.
TEST_F(VoiceDispatch, ListenersMayChangeFromAnotherThreadWhileFramesDrain) {
    StartedSdk();
    std::atomic<int> heard{0};
    EventListenerManager::AddListener(ProtocolEnum::IM_RECORD_VOLUME_NOTIFY, [&](const Record&) { ++heard; });
    std::atomic<bool> stop{false};
    std::thread other([&] {
        // One object serves the whole loop, so a removal takes out the addition just before it:
        // the list does not grow, and the counting listener is left alone.
        Callback mine([](const Record&) {});
        while (!stop) {
            EventListenerManager::AddListener(ProtocolEnum::IM_RECORD_VOLUME_NOTIFY, mine);
            EventListenerManager::RemoveListener(ProtocolEnum::IM_RECORD_VOLUME_NOTIFY, mine);
        }
    });
    for (int i = 0; i < 50; ++i) {
        PacketBuilder().S(1, "e").I(2, i).Notify(kTools, 102421);
        Settle();
    }
    // The flag must be set before the join, or the join would wait for ever. The join itself is
    // needed because destroying a joinable std::thread ends the program.
    stop = true;
    other.join();
    EXPECT_EQ(heard.load(), 50);
}

TEST_F(VoiceDispatch, BadPacketsReadAsEmptyAndNeverAsMore) {
    StartedSdk();
    auto stops = Collect<ImRecordStopResp>(ProtocolEnum::IM_RECORD_STOP_RESP);
    auto nets = Collect<ImNetStateNotify>(ProtocolEnum::IM_NET_STATE_NOTIFY);
    auto channels = Collect<ImChannelLoginResp>(ProtocolEnum::IM_CHANNEL_LOGIN_RESP);
    PacketBuilder().Notify(kTools, 102402);                                                  // no fields at all
    PacketBuilder().I(1, -1).I(2, 5).S(3, "e\xFF").S(5, "\xC0\xAF").Notify(kTools, 102402);  // wrong kinds, bad UTF-8
    PacketBuilder().I(1, 1).Notify(kLogin, 69654);
    PacketBuilder().I(1, 5).Notify(kLogin, 69654);
    PacketBuilder().I(1, 0).S(2, "m").I(3, 1).S(4, "news").Notify(kChannel, 90120);  // field 3 holds no text
    PacketBuilder().S(3, "x").S(3, "y").S(3, "z").S(4, "news").Notify(kChannel, 90120);
    ASSERT_EQ(PacketBuilder().I(1, 1).Notify(kTools, 0x1FFFF), 0);  // an id without a record
    Settle();

    ASSERT_EQ(stops->records.size(), 2u);
    EXPECT_EQ(stops->records[0]->time, 0u);
    EXPECT_EQ(stops->records[0]->strfilepath, "");
    EXPECT_EQ(stops->records[1]->time, 4294967295u);
    EXPECT_EQ(stops->records[1]->strfilepath, "") << "an integer is no text";
    EXPECT_EQ(stops->records[1]->ext, "e\xEF\xBF\xBD");
    EXPECT_EQ(stops->records[1]->msg, "\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_TRUE(Has("###CloudVoiceLogPrint [Debug]###ImRecordStopResp,logMsg:time:0,strfilepath:,ext:,result:0,msg:"));

    ASSERT_EQ(nets->records.size(), 2u);
    EXPECT_EQ(nets->records[0]->netState, Net::NetConnect);
    EXPECT_TRUE(Has("###CloudVoiceLogPrint [Debug]###ImNetStateNotify,logMsg:netState:NetConnect"));
    EXPECT_TRUE(Has("###CloudVoiceLogPrint [Debug]###ImNetStateNotify,logMsg:netState:5"));

    ASSERT_EQ(channels->records.size(), 2u);
    EXPECT_EQ(channels->records[0]->wildCard, (std::vector<std::string>{""}))
        << "an element of another kind is an empty text";
    EXPECT_EQ(channels->records[0]->announcement, "news");
    EXPECT_EQ(channels->records[1]->wildCard, (std::vector<std::string>{"x", "y", "z"}));
    auto wild = Messages("###CloudVoiceLogPrint [Debug]###ImChannelLoginResp,logMsg:wildCard:");
    EXPECT_EQ(wild.size(), 4u);
    EXPECT_EQ(wild.back(), "###CloudVoiceLogPrint [Debug]###ImChannelLoginResp,logMsg:wildCard:z");

    EXPECT_TRUE(Has("CloudVoiceImInterface.CallBack: IM_TOOLS; 131071"));
    EXPECT_TRUE(Messages("Error").empty());
}

// Every answer id with a record: its packet (field n holding the integer n or the text "sn",
// so that a member read from another field shows) becomes a record of its class for the id's
// listeners, and the record's line lists its members in its own format, written before or
// after the record was queued as the record says.
TEST_F(VoiceDispatch, EachAnswerIdBuildsItsRecordAndLogsItsMembersInItsFormat) {
    StartedSdk();
    struct Case {
        uint32_t id;
        const char* fields;  // kind of field 1, 2, ...: I integer, S text, - left empty
        bool (*isItsRecord)(const Record&);
        const char* line;
        bool loggedBeforeQueuing;
    };
    const Case cases[] = {
        {69635, "ISISSSS", &IsA<ImThirdLoginResp>,
         "ImThirdLoginResp,logMsg:result:1,msg:s2,userId:3,nickName:s4,iconUrl:s5,thirdUserId:(2 "
         "bytes),thirdUseName:s7",
         false},
        {69651, "I", &IsA<ImReconnectionNotify>, "ImReconnectionNotify,logMsg:userid:1", false},
        {69653, "ISISSSSS", &IsA<ImGetThirdBindInfoResp>,
         "ImGetThirdBindInfoResp,logMsg:result:1,msg:s2,CVId:3,nickName:s4,iconUrl:s5,level,s6,vip:s7,ext:s8", false},
        {69654, "I", &IsA<ImNetStateNotify>, "ImNetStateNotify,logMsg:netState:NetConnect", true},
        {90120, "IS-S", &IsA<ImChannelLoginResp>, "ImChannelLoginResp,logMsg:result:1,msg:s2,announcement:s4", true},
        {102402, "ISSIS", &IsA<ImRecordStopResp>,
         "ImRecordStopResp,logMsg:time:1,strfilepath:s2,ext:s3,result:4,msg:s5", false},
        {102404, "ISS", &IsA<ImRecordFinishPlayResp>, "ImRecordFinishPlayResp,logMsg:result:1,describe:s2,ext:s3",
         false},
        {102409, "ISSSS", &IsA<ImSpeechStopResp>, "ImSpeechStopResp,logMsg:result:1,msg:s2,text:s3,ext:s4,url:s5",
         false},
        {102417, "ISSSI", &IsA<ImUploadFileResp>,
         "ImUploadFileResp,logMsg:result:1,msg:s2,fileid:s3,fileurl:s4,percent:5", false},
        {102419, "ISSSI", &IsA<ImDownLoadFileResp>,
         "ImDownLoadFileResp,logMsg:result:1,msg:s2,filename:s3,fileid:s4,percent:5", false},
        {102421, "SI", &IsA<ImRecordVolumeNotify>, "ImRecordVolumeNotify,logMsg:v_ext:s1,v_volume:2", true},
        {102422, "IS", &IsA<ImPlayPercentNotify>, "ImPlayPercentNotify,logMsg:percent:1,ext:s2", false},
        {102436, "ISSS", &IsA<ImTextToVoiceResp>, "ImTextToVoiceResp,logMsg:result:1,msg:s2,content:s3,ext:s4", false},
    };

    // The record lines as the SDK's thread writes them, each with the events queued by then:
    // none before its record is queued, one after (every earlier record was drained).
    struct Logged {
        std::string line;
        size_t queued;
    };
    std::mutex mutex;
    std::vector<Logged> logged;
    engine::Debug::SetSink([&](const engine::LogMessage& m) {
        const std::string prefix = "###CloudVoiceLogPrint [Debug]###";
        if (m.message.rfind(prefix, 0) != 0) return;
        std::deque<InvokeEventClass> queued;
        CloudVoiceImInterface::eventQueue().GetData(queued);
        for (auto& e : queued) CloudVoiceImInterface::eventQueue().Enqueue(e);
        std::lock_guard guard(mutex);
        logged.push_back({m.message.substr(prefix.size()), queued.size()});
    });

    std::map<uint32_t, std::vector<Record>> heard;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EventListenerManager::AddListener(static_cast<ProtocolEnum>(c.id),
                                          [&heard, id = c.id](const Record& r) { heard[id].push_back(r); });
        PacketBuilder packet;
        for (uint8_t n = 1; c.fields[n - 1]; ++n) {
            if (c.fields[n - 1] == 'I') packet.I(n, n);
            if (c.fields[n - 1] == 'S') packet.S(n, ("s" + std::to_string(n)).c_str());
        }
        ASSERT_EQ(packet.Notify(kTools, c.id), 0);
        Settle();

        ASSERT_EQ(heard[c.id].size(), 1u);
        EXPECT_TRUE(c.isItsRecord(heard[c.id][0]));
        std::lock_guard guard(mutex);
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_EQ(logged[0].line, c.line);
        EXPECT_EQ(logged[0].queued, c.loggedBeforeQueuing ? 0u : 1u);
        logged.clear();
    }
}

TEST_F(VoiceDispatch, AChannelLoginWithoutChannelsHasAnEmptyList) {
    StartedSdk();
    auto channels = Collect<ImChannelLoginResp>(ProtocolEnum::IM_CHANNEL_LOGIN_RESP);
    // Field 3 is not set at all, so the list has no entries, unlike the one empty entry that an
    // element of the wrong kind gives. The wildCard lines then drop out of the log and the summary
    // line remains.
    PacketBuilder().I(1, 0).S(2, "").S(4, "a").Notify(kChannel, 90120);
    Settle();
    ASSERT_EQ(channels->records.size(), 1u);
    EXPECT_TRUE(channels->records[0]->wildCard.empty());
    EXPECT_TRUE(Messages("wildCard:").empty());
    EXPECT_TRUE(Has("###CloudVoiceLogPrint [Debug]###ImChannelLoginResp,logMsg:result:0,msg:,announcement:a"));
}

TEST_F(VoiceDispatch, ProgressOfUploadsAndDownloadsIsDroppedAndTheEndsAreDelivered) {
    StartedSdk();
    auto uploads = Collect<ImUploadFileResp>(ProtocolEnum::IM_UPLOAD_FILE_RESP);
    auto downloads = Collect<ImDownLoadFileResp>(ProtocolEnum::IM_DOWNLOAD_FILE_RESP);
    struct Case {
        int result, percent;
        bool delivered;
    } cases[] = {{0, 40, false}, {0, 100, true}, {7, 40, true}, {0, 0, false}, {-3, 100, true}};
    for (auto c : cases) {
        SCOPED_TRACE(std::to_string(c.result) + "/" + std::to_string(c.percent));
        size_t up = uploads->records.size(), down = downloads->records.size();
        ClearLines();
        PacketBuilder().I(1, c.result).S(3, "f").I(5, c.percent).Notify(kTools, 102417);
        PacketBuilder().I(1, c.result).S(3, "f").I(5, c.percent).Notify(kTools, 102419);
        Settle();
        EXPECT_EQ(uploads->records.size(), up + (c.delivered ? 1 : 0));
        EXPECT_EQ(downloads->records.size(), down + (c.delivered ? 1 : 0));
        EXPECT_EQ(Messages("###CloudVoiceLogPrint").size(), c.delivered ? 2u : 0u);
    }
    EXPECT_TRUE(
        Has("###CloudVoiceLogPrint [Debug]###ImDownLoadFileResp,logMsg:result:-3,msg:,filename:f,fileid:,percent:100"));
}

TEST_F(VoiceDispatch, AMissingReaderOnTheSdkThreadIsLoggedAndTheThreadGoesOn) {
    auto& sdk = StartedSdk();
    cvimtest::EntryTable entries{"CloudVoice_IM_SendCmd", "cloudvoice_packet_get_parser", "parser_set_string",
                                 "parser_set_integer",    "parser_get_integer",           "parser_get_string",
                                 "parser_is_empty",       "cloudvoice_test_wait_idle",    "cloudvoice_test_reset"};
    entries.ServeWithout("parser_get_string");

    int answered = 0;
    sdk.TextToVoiceRequest("a", 0, 0, "t", [&](const std::shared_ptr<ImTextToVoiceResp>&) { ++answered; });
    Settle();
    EXPECT_EQ(answered, 0);
    auto errors = Messages("could not be read");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("parser_get_string"), std::string::npos) << errors[0];

    entries.ServeAll();
    sdk.TextToVoiceRequest("b", 0, 0, "t", [&](const std::shared_ptr<ImTextToVoiceResp>& r) {
        ++answered;
        EXPECT_EQ(r->content.find("/tmp/voice/tts-"), 0u);
    });
    Settle();
    EXPECT_EQ(answered, 1);
}

TEST_F(VoiceDispatch, FailuresOfTheSdkComeBackAsAnswers) {
    auto& sdk = StartedSdk();
    // The failure is set for the request's id, 102418, while the answer arrives under 102419.
    cvimtest::FailAnswer(102418, 55, "no network");
    std::shared_ptr<ImDownLoadFileResp> got;
    sdk.DownLoadFileRequest("http://d", "/d.amr", "id", [&](const std::shared_ptr<ImDownLoadFileResp>& r) { got = r; });
    std::shared_ptr<ImThirdLoginResp> login;
    sdk.Login("", "gs", {}, 0, [&](const std::shared_ptr<ImThirdLoginResp>& r) { login = r; });
    Settle();
    ASSERT_NE(got, nullptr);
    // The percent is 0, but the result of 55 marks this as an end, so the progress filter lets it
    // through to the callback.
    EXPECT_EQ(std::tuple(got->result, got->msg, got->percent), std::tuple(55, std::string("no network"), 0));
    EXPECT_FALSE(sdk.CheckCacheFile("http://d"));
    ASSERT_NE(login, nullptr);
    // The missing field is reported through the login callback, with the SDK's error code as the
    // record's result, so the caller has one place to look for failures.
    EXPECT_EQ(login->result, CVIM_ERR_MISSING_FIELD);
}

TEST_F(VoiceDispatch, AReconnectionNoticeTellsTheReLoginCallbackEveryTime) {
    auto& sdk = StartedSdk();
    int relogins = 0;
    // A standing callback: it is not taken out when it is called, unlike one passed to a request,
    // so two notices in the same frame give 2.
    sdk.ActionReLoginSuccess = [&] { ++relogins; };
    PacketBuilder().I(1, 42).Notify(kLogin, 69651);
    PacketBuilder().I(1, 42).Notify(kLogin, 69651);
    Settle();
    EXPECT_EQ(relogins, 2);
    EXPECT_TRUE(Has("###CloudVoiceLogPrint [Debug]###ImReconnectionNotify,logMsg:userid:42"));
}
