// Fuzz target of the voice SDK's answers: the packets of numbered fields that the SDK hands to
// the shell's callback on its own thread. Each input is a little program that builds packets
// through the SDK library's own entries (elements of every kind, repeated fields, nested
// objects, texts of any bytes), makes requests through the facade, and hands packets to the
// bridge's callback as answers of any id; frames run in between. Checked:
//   - every text read from a packet is well-formed UTF-8 that keeps the packet's ASCII, and a
//     well-formed text comes through unchanged;
//   - every record the drain hands to listeners has well-formed texts;
//   - every request's callback is called at most once.
// The library's command entry is replaced by one that accepts every request and answers none,
// so that only the program's answers arrive.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "fuzz_support.h"
#include "fuzz_targets.h"
#include "platform/engine/log.h"
#include "platform/engine/scene.h"
#include "platform/native/resolver.h"
#include "utf8_oracle.h"
#include "voice/cloud_voice_im_interface.h"
#include "voice/cloud_voice_im_sdk.h"
#include "voice/cloud_voice_msg.h"
#include "voice/event_listener_manager.h"
#include "voice/protocol.h"

namespace shellfuzz::voice_answer {

namespace {

using namespace CloudVoiceIM;
using P = ProtocolEnum;

constexpr P kAnswers[] = {
    P::IM_THIRD_LOGIN_RESP,   P::IM_RECONNECTION_NOTIFY, P::IM_GET_THIRDBINDINFO_RESP, P::IM_NET_STATE_NOTIFY,
    P::IM_CHANNEL_LOGIN_RESP, P::IM_RECORD_STOP_RESP,    P::IM_RECORD_FINISHPLAY_RESP, P::IM_SPEECH_STOP_RESP,
    P::IM_UPLOAD_FILE_RESP,   P::IM_DOWNLOAD_FILE_RESP,  P::IM_RECORD_VOLUME_NOTIFY,   P::IM_RECORD_PLAY_PERCENT_NOTIFY,
    P::IM_TEXT_TO_VOICE_RESP,
};

const char* const kEntries[] = {
    "CloudVoice_IM_Init",
    "CloudVoice_IM_Release",
    "cloudvoice_packet_get_parser",
    "cloudvoice_packet_get_parser_object",
    "parser_set_object",
    "parser_set_uint8",
    "parser_set_integer",
    "parser_set_string",
    "parser_set_buffer",
    "parser_get_object",
    "parser_get_uint8",
    "parser_get_integer",
    "parser_get_string",
    "parser_is_empty",
};

native::Entry<uint32_t(uint32_t)> GetParserObject{"CvImSdk", "cloudvoice_packet_get_parser_object"};
native::Entry<void()> Release{"CvImSdk", "CloudVoice_IM_Release"};

int32_t AcceptEveryCommand(int32_t, uint32_t, uint32_t) { return 0; }

struct State {
    engine::ManualClock clock{100.0};
    std::vector<int> calls;  // per request made: how often its callback ran
};

State& TheState() {
    static State* state = new State();
    return *state;
}

void Frame() {
    TheState().clock.Advance(1.0 / 30);
    engine::Player::Instance().RunFrame();
}

std::string Ascii(std::string_view s) {
    std::string out;
    for (char c : s)
        if (static_cast<unsigned char>(c) < 0x80) out += c;
    return out;
}

// The text as the bridge copies it out of the SDK's memory.
void CheckCopiedText(const std::string& bytes) {
    const std::string text(bytes.c_str());  // the SDK holds texts up to their first NUL
    const std::string copied = CloudVoiceImInterface::IntPtrToString(text.c_str());
    Check(IsWellFormedUtf8(copied), "a copied text is not well-formed UTF-8");
    Check(Ascii(copied) == Ascii(text), "a copied text lost or gained ASCII characters");
    if (IsWellFormedUtf8(text)) Check(copied == text, "a well-formed text changed on the way");
}

std::vector<const std::string*> Texts(const CloudVoiceMsgBase& r) {
    if (auto* m = dynamic_cast<const ImThirdLoginResp*>(&r))
        return {&m->msg, &m->nickName, &m->iconUrl, &m->thirdUserId, &m->thirdUseName};
    if (auto* m = dynamic_cast<const ImGetThirdBindInfoResp*>(&r))
        return {&m->msg, &m->nickName, &m->iconUrl, &m->level, &m->vip, &m->ext};
    if (auto* m = dynamic_cast<const ImChannelLoginResp*>(&r)) {
        std::vector<const std::string*> texts{&m->msg, &m->announcement};
        for (const std::string& w : m->wildCard) texts.push_back(&w);
        return texts;
    }
    if (auto* m = dynamic_cast<const ImRecordStopResp*>(&r)) return {&m->strfilepath, &m->ext, &m->msg};
    if (auto* m = dynamic_cast<const ImRecordFinishPlayResp*>(&r)) return {&m->describe, &m->ext};
    if (auto* m = dynamic_cast<const ImSpeechStopResp*>(&r)) return {&m->msg, &m->text, &m->ext, &m->url};
    if (auto* m = dynamic_cast<const ImUploadFileResp*>(&r)) return {&m->msg, &m->fileid, &m->fileurl};
    if (auto* m = dynamic_cast<const ImDownLoadFileResp*>(&r)) return {&m->msg, &m->filename, &m->fileid};
    if (auto* m = dynamic_cast<const ImRecordVolumeNotify*>(&r)) return {&m->v_ext};
    if (auto* m = dynamic_cast<const ImPlayPercentNotify*>(&r)) return {&m->ext};
    if (auto* m = dynamic_cast<const ImTextToVoiceResp*>(&r)) return {&m->msg, &m->content, &m->ext};
    return {};
}

void CheckRecord(const std::shared_ptr<CloudVoiceMsgBase>& record) {
    Check(record != nullptr, "a listener was handed no record");
    for (const std::string* text : Texts(*record)) Check(IsWellFormedUtf8(*text), "a record's text is not UTF-8");
}

// A callback for one more request: it counts its calls and checks what it is handed.
template <class R>
CloudVoiceImSDK::Answer<R> Expect() {
    const size_t n = TheState().calls.size();
    TheState().calls.push_back(0);
    return [n](const std::shared_ptr<R>& record) {
        Check(++TheState().calls[n] == 1, "a request's callback ran twice");
        CheckRecord(record);
    };
}

void MakeRequest(InputReader& in) {
    CloudVoiceImSDK& sdk = *CloudVoiceImSDK::instance();
    const uint8_t kind = in.Byte();
    const std::string key = in.Text(16);
    switch (kind % 7) {
        case 0: sdk.Login(key, "server", {key}, 0, Expect<ImThirdLoginResp>()); break;
        case 1:
            sdk.RecordStartRequest("/voice/record", in.Byte() & 1, key);
            sdk.RecordStopRequest(Expect<ImRecordStopResp>(), Expect<ImUploadFileResp>(), Expect<ImSpeechStopResp>());
            break;
        case 2: sdk.RecordStartPlayRequest("/voice/play", "", key, Expect<ImRecordFinishPlayResp>()); break;
        case 3: sdk.SpeechStartRequest("/voice/speech", key, Expect<ImSpeechStopResp>(), 0, ""); break;
        case 4: sdk.UploadFileRequest("/voice/upload", key, Expect<ImUploadFileResp>()); break;
        case 5:
            sdk.DownLoadFileRequest("http://voice.example/f", "/voice/down", key, Expect<ImDownLoadFileResp>());
            break;
        default: sdk.TextToVoiceRequest("hello", 0, 0, key, Expect<ImTextToVoiceResp>()); break;
    }
}

}  // namespace

void SetUp() {
    engine::Debug::SetLogEnabled(false);
    engine::Time::SetClock(&TheState().clock);
    native::Module& sdk = native::Module::Get("CvImSdk");
    std::unordered_map<std::string, void*> entries;
    for (const char* name : kEntries) {
        void* entry = sdk.Resolve(name);
        Check(entry != nullptr,
              std::string("the SDK library has no entry ") + name + " (is libCvImSdk.so beside the program?)");
        entries[name] = entry;
    }
    entries["CloudVoice_IM_SendCmd"] = reinterpret_cast<void*>(&AcceptEveryCommand);
    sdk.UseTable(std::move(entries));
    CloudVoiceImInterface::instance();
    CloudVoiceImSDK::instance();
    for (P id : kAnswers) EventListenerManager::AddListener(id, Callback(&CheckRecord));
    Frame();
}

void Run(const uint8_t* data, size_t size) {
    // A fresh facade for each input, nothing waiting from an earlier one: once the old one's
    // scene object is gone, the next use makes another.
    if (CloudVoiceImSDK* old = CloudVoiceImSDK::instance()) engine::Object::DestroyImmediate(old->gameObject());
    CloudVoiceImSDK::instance();
    TheState().calls.clear();

    CloudVoiceImInterface& bridge = *CloudVoiceImInterface::instance();
    InputReader in(data, size);
    uint32_t packet = bridge.CVpacket_get_parser();
    while (!in.empty()) {
        const uint8_t op = in.Byte();
        const uint8_t field = in.Byte();
        switch (op % 8) {
            case 0: bridge.CVparser_set_uint8(packet, field, in.Byte()); break;
            case 1: bridge.CVparser_set_integer(packet, field, static_cast<int>(in.U32())); break;
            case 2: {
                const std::string text = in.Text(64);
                CheckCopiedText(text);
                bridge.CVparser_set_string(packet, field, text);
                break;
            }
            case 3: {
                const std::string bytes = in.Text(64);
                bridge.CVparser_set_buffer(packet, field, bytes.data(), static_cast<int>(bytes.size()));
                break;
            }
            case 4: {
                const uint32_t child = GetParserObject(packet);
                bridge.CVparser_set_string(child, in.Byte(), in.Text(16));
                bridge.CVparser_set_object(packet, field, child);
                break;
            }
            case 5: MakeRequest(in); break;
            case 6: {
                const uint8_t pick = in.Byte();
                const uint32_t id = pick < std::size(kAnswers) ? static_cast<uint32_t>(kAnswers[pick]) : in.U32();
                CloudVoiceImInterface::CallBack(static_cast<CmdChannel>(field), id, packet, 0);
                packet = bridge.CVpacket_get_parser();
                break;
            }
            default: Frame(); break;
        }
    }
    Frame();
    Frame();
    Release();  // the packets of this input go
}

}  // namespace shellfuzz::voice_answer
