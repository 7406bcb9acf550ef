/*
 * Turns the game's voice requests (login, recording, playing, recognition, file transfer, text to
 * voice) into packets for the native bridge and leads the answers back to the callbacks given with
 * them. A typical request checks its texts, logs, fills a packet and sends it, and keeps its
 * callback only once the SDK has taken it, mostly in a PendingAnswers table under a key that the
 * answer repeats. Handlers registered with EventListenerManager get the records on the main
 * thread, where Deliver pairs each with the request waiting for it. A request refused before
 * sending is answered through _refusals, which Update empties, so the refusal does not call back
 * from inside the request.
 */
#include "voice/cloud_voice_im_sdk.h"

#include <initializer_list>
#include <optional>
#include <string_view>

#include "platform/engine/log.h"
#include "platform/native/cvimsdk/cvimsdk.h"
#include "voice/cloud_voice_log_print.h"

namespace CloudVoiceIM {

namespace {
using CH = CmdChannel;
using P = ProtocolEnum;

// The wide parameter lets int, uint32_t and indexes share one helper: a uint32_t of 4294967295
// prints as that and not as -1.
std::string Dec(long long value) { return std::to_string(value); }

// Why the first text the SDK could not take whole fails, or none: the SDK reads a text up to its
// first NUL, and drops a text over its length cap (a field it needs is then missing, one it can
// do without silently gone).
std::optional<std::string> NulIn(std::initializer_list<std::pair<const char*, std::string_view>> texts) {
    // Texts are checked in the order given and the first bad one ends the search, so the message
    // names one field even when several are bad.
    for (const auto& [name, text] : texts) {
        if (text.find('\0') != std::string_view::npos) return std::string(name) + " holds a NUL character";
        // The size counts bytes and not characters, so a two-byte UTF-8 letter counts twice. A
        // text of exactly CVIM_MAX_STRING_BYTES passes.
        if (text.size() > CVIM_MAX_STRING_BYTES)
            return std::string(name) + " is longer than " + std::to_string(CVIM_MAX_STRING_BYTES) + " bytes";
    }
    return std::nullopt;
}

// Hands the record to the callback of the request it answers, taken out first: a callback that
// throws is still forgotten, and one that a new request keeps meanwhile stays. The waiting
// request, or none when the answer answers none (or is not of the handler's class).
template <class R, class Key>
std::optional<typename PendingAnswers<R>::Waiting> Deliver(PendingAnswers<R>& pending,
                                                           const std::shared_ptr<CloudVoiceMsgBase>& obj, Key key,
                                                           std::function<void(uint64_t group, const R&)> before = {}) {
    // The cast gives null for a null record as well as for one of another class. Both leave before
    // Take, so no waiting request is used up by them.
    auto record = std::dynamic_pointer_cast<R>(obj);
    if (!record) return std::nullopt;
    auto waiting = pending.Take(key(*record));
    if (!waiting) return std::nullopt;
    // Runs ahead of the callback, so clean-up that depends on the answer is done before the
    // callback can make new requests.
    if (before) before(waiting->group, *record);
    // A request may be kept with an empty callback. Its answer is still matched and taken out
    // here; there is just nobody to call.
    if (waiting->callback) waiting->callback(record);
    return waiting;
}
}  // namespace

// Fetches the bridge anew for each request, because it is a separate singleton that can be gone.
// The requests call this before they build a packet or keep a callback, so when it throws nothing
// is left half done in the tables.
CloudVoiceImInterface& CloudVoiceImSDK::Native() {
    CloudVoiceImInterface* native = CloudVoiceImInterface::instance();
    if (!native) throw engine::NullReferenceError("CloudVoiceImSDK: the native bridge is gone");
    return *native;
}

// --- life cycle -------------------------------------------------------------------------------

void CloudVoiceImSDK::Awake() {
    MonoSingleton::Awake();
    ListenOnce();
}

void CloudVoiceImSDK::Init() {
    gameObject()->SetDontDestroyOnLoad(true);
    ListenOnce();
}

void CloudVoiceImSDK::ListenOnce() {
    // Awake and Init both come here, and the first of them registers. A second registration would
    // run every handler twice for one answer, and the second run could take the callback of
    // another waiting request.
    if (!_handlers.empty()) return;
    Listen(P::IM_THIRD_LOGIN_RESP, &CloudVoiceImSDK::CPLoginResponse);
    Listen(P::IM_RECORD_STOP_RESP, &CloudVoiceImSDK::RecordStopRespInfo);
    Listen(P::IM_RECORD_FINISHPLAY_RESP, &CloudVoiceImSDK::RecordFinishPlayRespInfo);
    Listen(P::IM_SPEECH_STOP_RESP, &CloudVoiceImSDK::RecordRecognizeRespInfo);
    Listen(P::IM_UPLOAD_FILE_RESP, &CloudVoiceImSDK::UploadFileRespInfo);
    Listen(P::IM_DOWNLOAD_FILE_RESP, &CloudVoiceImSDK::DownLoadFileRespInfo);
    Listen(P::IM_TEXT_TO_VOICE_RESP, &CloudVoiceImSDK::TextToVoiceResp);
    Listen(P::IM_RECONNECTION_NOTIFY, &CloudVoiceImSDK::ReLoginNotify);
}

void CloudVoiceImSDK::Listen(ProtocolEnum id, void (CloudVoiceImSDK::*handler)(const Record&)) {
    // The table outlives the facade: a handler reaches the facade through a weak handle only.
    engine::Ref<CloudVoiceImSDK> self(this);
    Callback callback([self, handler](const Record& obj) {
        if (CloudVoiceImSDK* sdk = self.Get()) (sdk->*handler)(obj);
    });
    EventListenerManager::AddListener(id, callback);
    // Kept together with its id because OnDestroy has to give RemoveListener the same pair.
    _handlers.emplace_back(id, std::move(callback));
}

void CloudVoiceImSDK::OnDestroy() {
    for (auto& [id, callback] : _handlers) EventListenerManager::RemoveListener(id, callback);
    // An empty list is also what lets ListenOnce register again.
    _handlers.clear();
}

void CloudVoiceImSDK::Update() {
    // A callback may make another refused request: that one answers in the next frame.
    auto refusals = std::move(_refusals);
    // A moved-from container is valid but not guaranteed to be empty, so it is cleared before the
    // callbacks below can add to it.
    _refusals.clear();
    for (auto& answer : refusals) answer();
}

// The form that only logs. Init, RecordStartRequest, RecordStartPlayRequest and CheckCacheFile use
// it directly, since their return value already tells the caller; the form with a callback logs
// through it.
void CloudVoiceImSDK::Refuse(const char* tag, const std::string& why) {
    CloudVoiceLogPrint::ErrorLog(tag, why + "; nothing was sent");
}

// Makes a refusal look like a failed answer from the SDK: a record of class R with kBadArgument as
// its result and the reason in msg, so one callback handles both. R needs a default constructor
// and these two fields.
template <class R>
void CloudVoiceImSDK::Refuse(const char* tag, const std::string& why, Answer<R> callback) {
    Refuse(tag, why);
    if (!callback) return;
    auto record = std::make_shared<R>();
    record->result = kBadArgument;
    record->msg = why;
    // Stored for Update instead of being called here: the caller gets its request call back before
    // its callback runs, as with a real answer. The lambda owns both callback and record, so
    // nothing of the request has to stay alive.
    _refusals.push_back([callback = std::move(callback), record] { callback(record); });
}

// Tells a request whether to keep its callback. Only 0 counts as taken. A request the SDK turns
// down does not go through _refusals: its callback is dropped without being called, and the log is
// the only trace besides a returned result.
bool CloudVoiceImSDK::Sent(const char* tag, int result) {
    if (result == 0) return true;
    CloudVoiceLogPrint::ErrorLog(
        tag, "the SDK did not take the request (result " + Dec(result) + "); its answer callback is dropped");
    return false;
}

int CloudVoiceImSDK::Init(uint32_t context, uint32_t appid, const std::string& path, bool isTest) {
    // Checked before the bridge is touched, so a bad path neither loads the library nor marks the
    // SDK as initialised.
    if (auto why = NulIn({{"path", path}})) {
        Refuse("Init", *why);
        return kBadArgument;
    }
    CloudVoiceLogPrint::DebugLog("Init", FormatText("context:{0},appid:{1},path:{2},isTest:{3}",
                                                    {Dec(context), Dec(appid), path, BoolText(isTest)}));
    return Native().InitSDK(context, appid, path, isTest);
}

void CloudVoiceImSDK::setLogLevel(int level) { CloudVoiceLogPrint::setLogLevel(level); }

// --- requests ---------------------------------------------------------------------------------
//
// A callback is kept once its request has gone out: answers are handed out on the main thread,
// in a later frame, so none can come before.

void CloudVoiceImSDK::Login(const std::string& tt, const std::string& gameServerID,
                            const std::vector<std::string>& wildCard, int readStatus,
                            Answer<ImThirdLoginResp> Response) {
    // The value is written as an 8-bit field, so 0 and 255 pass while -1 and 256 are refused.
    if (readStatus < 0 || readStatus > 255)
        return Refuse("Login", "readStatus " + Dec(readStatus) + " is not a value from 0 to 255", std::move(Response));
    auto why = NulIn({{"tt", tt}, {"gameServerID", gameServerID}});
    // The first reason found is kept: once why is set, the remaining wild cards are not checked,
    // and a bad tt or gameServerID wins over them.
    for (const std::string& w : wildCard)
        if (!why) why = NulIn({{"wildCard", w}});
    if (why) return Refuse("Login", *why, std::move(Response));

    // tt goes through SecretText and not into the log as it is; keep that when this line changes.
    CloudVoiceLogPrint::DebugLog("Login", FormatText("tt:{0},gameServerID:{1},readStatus:{2},1",
                                                     {SecretText(tt), gameServerID, Dec(readStatus)}));
    CloudVoiceImInterface& native = Native();
    uint32_t parser = native.CVpacket_get_parser();
    native.CVparser_set_string(parser, 1, tt);
    native.CVparser_set_string(parser, 2, gameServerID);
    for (size_t i = 0; i < wildCard.size(); ++i) {
        CloudVoiceLogPrint::DebugLog("LoginWildCard",
                                     FormatText("wildCard-{0}:{1}", {Dec(static_cast<long long>(i)), wildCard[i]}));
        // All wild cards go into the same field 3, where each call adds an element. With three
        // cards the last one sits at index 2, the index the check below reads back.
        native.CVparser_set_string(parser, 3, wildCard[i]);
    }
    // Written after the wild cards, so if they have used up the packet, it is this field that
    // turns out empty below.
    native.CVparser_set_uint8(parser, 4, readStatus);
    // A packet holds a bounded number of elements and bytes, and drops what comes past them:
    // a request that lost its last wild card or its read status is not sent.
    if ((!wildCard.empty() &&
         CloudVoiceImInterface::parser_is_empty(parser, 3, static_cast<int>(wildCard.size() - 1))) ||
        CloudVoiceImInterface::parser_is_empty(parser, 4, 0))
        return Refuse("Login", Dec(static_cast<long long>(wildCard.size())) + " wild cards do not fit in one request",
                      std::move(Response));
    // Kept without a key, as a login answer has nothing to tell one login from another;
    // CPLoginResponse looks it up with an empty text.
    if (Sent("Login", native.CV_SendCmd(CH::IM_LOGIN, P::IM_THIRD_LOGIN_REQ, parser)))
        ActionLoginResponse.Keep(std::nullopt, std::move(Response));
}

// Sends a packet without fields and ignores the result. No handler is registered for an answer to
// it, and callbacks already waiting in the tables stay there.
void CloudVoiceImSDK::LogOut() {
    CloudVoiceLogPrint::DebugLog("LogOut", "LogOut...");
    CloudVoiceImInterface& native = Native();
    native.CV_SendCmd(CH::IM_LOGIN, P::IM_LOGOUT_REQ, native.CVpacket_get_parser());
}

int CloudVoiceImSDK::RecordStartRequest(const std::string& filePath, int speech, const std::string& ext) {
    if (auto why = NulIn({{"filePath", filePath}, {"ext", ext}})) {
        Refuse("RecordStartRequest", *why);
        return kBadArgument;
    }
    CloudVoiceLogPrint::DebugLog("RecordStartRequest",
                                 FormatText("filePath:{0},speech:{1},ext:{2}", {filePath, Dec(speech), ext}));
    // Announced after the text check and before the command goes out, so a request refused above
    // makes no announcement.
    if (RecordingCallBack) RecordingCallBack(true);
    CloudVoiceImInterface& native = Native();
    uint32_t parser = native.CVpacket_get_parser();
    native.CVparser_set_string(parser, 1, filePath);
    native.CVparser_set_string(parser, 2, ext);
    native.CVparser_set_integer(parser, 3, speech);
    int ret = native.CV_SendCmd(CH::IM_TOOLS, P::IM_RECORD_STRART_REQ, parser);
    engine::Debug::Log("RecordStartRequest ret=" + Dec(ret));
    if (ret == 0) {
        // Remembered for RecordStopRequest, which is given no ext: this one becomes the key of the
        // recognition answer, and the flag (0 gives false, any other speech value true) decides
        // whether upload and recognition callbacks wait at all. A start the SDK turned down leaves
        // the values of the earlier one untouched.
        _recordingExt = ext;
        _recordingRecognises = speech != 0;
    }
    return ret;
}

void CloudVoiceImSDK::RecordStopRequest(Answer<ImRecordStopResp> StopResponse, Answer<ImUploadFileResp> UploadResp,
                                        Answer<ImSpeechStopResp> SpeechResp) {
    CloudVoiceLogPrint::DebugLog("RecordStopRequest", "RecordStopRequest...");
    if (RecordingCallBack) RecordingCallBack(false);
    // Read and reset in one step, before the command is sent, so a second stop without a new start
    // in between waits for neither upload nor recognition.
    std::string ext = std::exchange(_recordingExt, {});
    bool recognises = std::exchange(_recordingRecognises, false);
    CloudVoiceImInterface& native = Native();
    if (!Sent("RecordStopRequest",
              native.CV_SendCmd(CH::IM_TOOLS, P::IM_RECORD_STOP_REQ, native.CVpacket_get_parser())))
        return;
    // The upload of the recording carries an id that the SDK makes up: it waits without a key.
    uint64_t group = ++_lastGroup;
    // One group number ties together what a single stop waits for. If the last group was 4, the
    // callbacks kept here all get 5, and a failed stop can drop the rest of group 5 without
    // touching other requests.
    ActionRecordStopResponse.Keep(std::nullopt, std::move(StopResponse), group);
    // For a recording started with speech 0, UploadResp and SpeechResp are let go here without
    // being called.
    if (!recognises) return;
    ActionUploadFileResp.Keep(std::nullopt, std::move(UploadResp), group);
    // Keyed by the ext given at the start of the recording, which the recognition answer is
    // matched by.
    ActionRecognizeResp.Keep(ext, std::move(SpeechResp), group);
}

int CloudVoiceImSDK::RecordStartPlayRequest(const std::string& filePath, const std::string& url, const std::string& ext,
                                            Answer<ImRecordFinishPlayResp> Response) {
    if (auto why = NulIn({{"filePath", filePath}, {"url", url}, {"ext", ext}})) {
        Refuse("RecordStartPlayRequest", *why);
        return kBadArgument;
    }
    CloudVoiceLogPrint::DebugLog("RecordStartPlayRequest",
                                 FormatText("filePath:{0},url:{1},ext:{2}", {filePath, url, ext}));
    CloudVoiceImInterface& native = Native();
    uint32_t parser = native.CVpacket_get_parser();
    // Without a url field 1 is left out of the packet altogether, while field 2 is always set, if
    // only to an empty text.
    if (!url.empty()) native.CVparser_set_string(parser, 1, url);
    if (filePath.empty()) {
        engine::Debug::Log(FormatText("{0}: is url voice", {url}));
        native.CVparser_set_string(parser, 2, "");
    } else {
        native.CVparser_set_string(parser, 2, filePath);
    }
    native.CVparser_set_string(parser, 3, ext);
    int ret = native.CV_SendCmd(CH::IM_TOOLS, P::IM_RECORD_STARTPLAY_REQ, parser);
    // Play callbacks sit in a map with one entry per ext. If two plays with ext "a" go out before
    // the first answer, the second callback is dropped, and the first answer for "a" takes the
    // entry out.
    if (Sent("RecordStartPlayRequest", ret))
        RecordFinishPlayRespMapping.try_emplace(ext, std::move(Response));  // the first waiting play keeps its callback
    return ret;
}

// The callback of the play being stopped is not removed here; it stays in the map until a finish
// answer with its ext arrives.
void CloudVoiceImSDK::RecordStopPlayRequest() {
    CloudVoiceLogPrint::DebugLog("RecordStopPlayRequest", "RecordStopPlayRequest...");
    CloudVoiceImInterface& native = Native();
    native.CV_SendCmd(CH::IM_TOOLS, P::IM_RECORD_STOPPLAY_REQ, native.CVpacket_get_parser());
}

void CloudVoiceImSDK::SpeechStartRequest(const std::string& filePath, const std::string& ext,
                                         Answer<ImSpeechStopResp> Response, int type, const std::string& url) {
    if (auto why = NulIn({{"filePath", filePath}, {"ext", ext}, {"url", url}}))
        return Refuse("SpeechStartRequest", *why, std::move(Response));
    CloudVoiceLogPrint::DebugLog("SpeechStartRequest",
                                 FormatText("filePath:{0},ext:{1},type:{2},url:{3}", {filePath, ext, Dec(type), url}));
    CloudVoiceImInterface& native = Native();
    uint32_t parser = native.CVpacket_get_parser();
    native.CVparser_set_string(parser, 1, filePath);
    native.CVparser_set_string(parser, 2, ext);
    native.CVparser_set_integer(parser, 3, type);
    native.CVparser_set_string(parser, 4, url);
    // Shares its table with the recognitions of RecordStopRequest, because the same answer id
    // serves both. No group is passed, as this request does not belong to a recording stop.
    if (Sent("SpeechStartRequest", native.CV_SendCmd(CH::IM_TOOLS, P::IM_SPEECH_START_REQ, parser)))
        ActionRecognizeResp.Keep(ext, std::move(Response));
}

void CloudVoiceImSDK::SpeechSetLanguage(Imspeech_language langueage, Imspeech_outlanguage outlanguage) {
    CloudVoiceLogPrint::DebugLog("SpeechSetLanguage",
                                 FormatText("langueage:{0},outlanguage:{1}", {NameOf(langueage), NameOf(outlanguage)}));
    CloudVoiceImInterface& native = Native();
    uint32_t parser = native.CVpacket_get_parser();
    // The numeric values of the enums are what the SDK receives, so renumbering an enumerator
    // changes the request. The result of the command is ignored.
    native.CVparser_set_integer(parser, 1, static_cast<int>(langueage));
    native.CVparser_set_integer(parser, 2, static_cast<int>(outlanguage));
    native.CV_SendCmd(CH::IM_TOOLS, P::IM_SPEECH_SETLANGUAGE_REQ, parser);
}

void CloudVoiceImSDK::UploadFileRequest(const std::string& filePath, const std::string& fileId,
                                        Answer<ImUploadFileResp> Response) {
    if (auto why = NulIn({{"filePath", filePath}, {"fileId", fileId}}))
        return Refuse("UploadFileRequest", *why, std::move(Response));
    CloudVoiceLogPrint::DebugLog("UploadFileRequest", FormatText("filePath:{0},fileId:{1}", {filePath, fileId}));
    CloudVoiceImInterface& native = Native();
    uint32_t parser = native.CVpacket_get_parser();
    native.CVparser_set_string(parser, 1, filePath);
    // An id given here is also the key the callback waits under: UploadFileRespInfo looks up the
    // answer's fileid.
    native.CVparser_set_string(parser, 2, fileId);
    // Without an id the SDK makes one up, which only its answer tells.
    if (Sent("UploadFileRequest", native.CV_SendCmd(CH::IM_TOOLS, P::IM_UPLOAD_FILE_REQ, parser)))
        ActionUploadFileResp.Keep(fileId.empty() ? std::nullopt : std::optional(fileId), std::move(Response));
}

void CloudVoiceImSDK::DownLoadFileRequest(const std::string& url, const std::string& filePath,
                                          const std::string& fileid, Answer<ImDownLoadFileResp> Response) {
    if (auto why = NulIn({{"url", url}, {"filePath", filePath}, {"fileid", fileid}}))
        return Refuse("DownLoadFileRequest", *why, std::move(Response));
    CloudVoiceLogPrint::DebugLog("DownLoadFileRequest",
                                 FormatText("url:{0},filePath:{1},fileid:{2}", {url, filePath, fileid}));
    CloudVoiceImInterface& native = Native();
    uint32_t parser = native.CVpacket_get_parser();
    native.CVparser_set_string(parser, 1, url);
    native.CVparser_set_string(parser, 2, filePath);
    native.CVparser_set_string(parser, 3, fileid);
    // Kept under fileid even when that is empty, whereas an upload without an id is kept without a
    // key.
    if (Sent("DownLoadFileRequest", native.CV_SendCmd(CH::IM_TOOLS, P::IM_DOWNLOAD_FILE_REQ, parser)))
        ActionDownLoadFileResp.Keep(fileid, std::move(Response));
}

void CloudVoiceImSDK::TextToVoiceRequest(const std::string& text, int targetType, int respType, const std::string& ext,
                                         Answer<ImTextToVoiceResp> Response) {
    if (auto why = NulIn({{"text", text}, {"ext", ext}}))
        return Refuse("TextToVoiceRequest", *why, std::move(Response));
    CloudVoiceLogPrint::DebugLog("TextToVoiceRequest", FormatText("text:{0},targetType:{1},respType:{2},ext:{3}",
                                                                  {text, Dec(targetType), Dec(respType), ext}));
    CloudVoiceImInterface& native = Native();
    uint32_t parser = native.CVpacket_get_parser();
    native.CVparser_set_string(parser, 1, text);
    native.CVparser_set_integer(parser, 2, targetType);
    native.CVparser_set_integer(parser, 3, respType);
    native.CVparser_set_string(parser, 4, ext);
    // ext, sent as field 4, is all that links the answer to this request, so two requests waiting
    // with the same ext cannot be told apart by it.
    if (Sent("TextToVoiceRequest", native.CV_SendCmd(CH::IM_TOOLS, P::IM_TEXT_TO_VOICE_REQ, parser)))
        ActionTextToVoiceResp.Keep(ext, std::move(Response));
}

void CloudVoiceImSDK::RecordSetInfoReq(bool isVolume) {
    CloudVoiceLogPrint::DebugLog("RecordSetInfoReq", FormatText("isVolume:{0}", {BoolText(isVolume)}));
    // Fills in 60 as the length when the caller names none. Both forms log, so a call through this
    // one leaves two lines.
    RecordSetInfoReq(isVolume, 60);
}

void CloudVoiceImSDK::RecordSetInfoReq(bool isVolume, int length) {
    CloudVoiceLogPrint::DebugLog("RecordSetInfoReq",
                                 FormatText("isVolume:{0},length:{1}", {BoolText(isVolume), Dec(length)}));
    CloudVoiceImInterface& native = Native();
    uint32_t parser = native.CVpacket_get_parser();
    // The length is field 1 and the flag field 2, the reverse of the parameter order.
    native.CVparser_set_integer(parser, 1, length);
    native.CVparser_set_integer(parser, 2, isVolume ? 1 : 0);
    native.CV_SendCmd(CH::IM_TOOLS, P::IM_RECORD_SETINFO_REQ, parser);
}

// Answered at once by the result of the command, with no record and no callback. Only 0 gives
// true; a refused url and every other result give false, so false does not tell a missing file
// from a failure.
bool CloudVoiceImSDK::CheckCacheFile(const std::string& url) {
    if (auto why = NulIn({{"url", url}})) {
        Refuse("CheckCacheFile", *why);
        return false;
    }
    CloudVoiceLogPrint::DebugLog("CheckCacheFile", FormatText("url:{0}", {url}));
    CloudVoiceImInterface& native = Native();
    uint32_t parser = native.CVpacket_get_parser();
    native.CVparser_set_string(parser, 1, url);
    return native.CV_SendCmd(CH::IM_TOOLS, P::IM_TOOL_HAS_CACHE_FILE, parser) == 0;
}

// --- answer handlers (main thread, from the drain) --------------------------------------------

void CloudVoiceImSDK::CPLoginResponse(const Record& obj) {
    // The key is a constant empty text because login requests are kept without one.
    Deliver(ActionLoginResponse, obj, [](const ImThirdLoginResp&) { return std::string(); });
}

// The record class is spelled out in the Deliver call because a lambda cannot be deduced against
// its std::function parameter; the other handlers pass no such step and can leave it out.
void CloudVoiceImSDK::RecordStopRespInfo(const Record& obj) {
    // A stop that failed brings no upload and no recognition: what waits for them goes.
    Deliver<ImRecordStopResp>(
        ActionRecordStopResponse, obj, [](const ImRecordStopResp& r) { return r.ext; },
        [this](uint64_t group, const ImRecordStopResp& r) {
            // With result 0 both stay, each waiting for its own answer. Any other result drops
            // them before the stop's callback runs, and only for this group: a failed group 5
            // leaves group 6 waiting.
            if (r.result == 0) return;
            ActionUploadFileResp.DropGroup(group);
            ActionRecognizeResp.DropGroup(group);
        });
}

void CloudVoiceImSDK::RecordRecognizeRespInfo(const Record& obj) {
    // Finds callbacks from a stopped recording and from SpeechStartRequest alike, as both are kept
    // under their ext.
    Deliver(ActionRecognizeResp, obj, [](const ImSpeechStopResp& r) { return r.ext; });
}
void CloudVoiceImSDK::UploadFileRespInfo(const Record& obj) {
    // The answer may belong to an upload kept under its id or to one kept without a key, from a
    // recording or from a request with an empty id.
    Deliver(ActionUploadFileResp, obj, [](const ImUploadFileResp& r) { return r.fileid; });
}
void CloudVoiceImSDK::DownLoadFileRespInfo(const Record& obj) {
    Deliver(ActionDownLoadFileResp, obj, [](const ImDownLoadFileResp& r) { return r.fileid; });
}
void CloudVoiceImSDK::TextToVoiceResp(const Record& obj) {
    Deliver(ActionTextToVoiceResp, obj, [](const ImTextToVoiceResp& r) { return r.ext; });
}

// Does by hand what Deliver does elsewhere, because play callbacks live in a map by ext and not in
// a PendingAnswers table.
void CloudVoiceImSDK::RecordFinishPlayRespInfo(const Record& obj) {
    auto record = std::dynamic_pointer_cast<ImRecordFinishPlayResp>(obj);
    if (!record) return;
    auto entry = RecordFinishPlayRespMapping.find(record->ext);
    // Reached, for example, by the second answer when two plays shared an ext, since the first one
    // took the entry with it.
    if (entry == RecordFinishPlayRespMapping.end()) {
        engine::Debug::Log(record->ext + ": callback not found");
        return;
    }
    // Out of the map first: the callback may start the next play of the same ext.
    auto call = std::move(entry->second);
    RecordFinishPlayRespMapping.erase(entry);
    // The entry may hold an empty callback, when the play was started without one.
    if (call) call(record);
}

// The record serves only to confirm its class; none of its fields is read. ActionReLoginSuccess is
// a standing callback that is not used up, so it runs again at the next notice.
void CloudVoiceImSDK::ReLoginNotify(const Record& obj) {
    if (!std::dynamic_pointer_cast<ImReconnectionNotify>(obj)) return;
    if (ActionReLoginSuccess) ActionReLoginSuccess();
}

}  // namespace CloudVoiceIM
