/*
 * Turns calls into packets for the voice library and routes each answer to the callback waiting
 * for it. A request keeps its callback, fills the numbered fields of a new packet and sends it;
 * the answer arrives in a later frame through the handlers that the parameterless Init registers.
 * Plays wait in a map by ext, while other answers have one slot per kind, so a newer request
 * replaces a callback still waiting there. The Init with arguments is a separate step that starts
 * the library itself.
 */
#include "voice/cloud_voice_im_sdk.h"

#include "engine/log.h"
#include "voice/cloud_voice_log_print.h"

namespace CloudVoiceIM {

namespace {
using CH = CmdChannel;
using P = ProtocolEnum;

// The wide parameter holds both signed and unsigned 32-bit values, so an appid of 4294967295 is
// not logged as -1.
std::string Dec(long long value) { return std::to_string(value); }

// Hands the record to the kept callback once. The callback is taken out before it runs, so
// one it throws from is still forgotten, and one that a new request keeps meanwhile stays.
template <class R>
void CallOnce(CloudVoiceImSDK::Answer<R>& kept, const std::shared_ptr<CloudVoiceMsgBase>& obj) {
    // The cast gives null for a null record or one of another type. The callback then stays in its
    // slot and goes on waiting.
    auto record = std::dynamic_pointer_cast<R>(obj);
    if (!record || !kept) return;
    auto call = std::move(kept);
    // A move need not leave its source empty, so the slot is cleared explicitly.
    kept = nullptr;
    call(record);
}
}  // namespace

// Throws instead of returning null, which lets the requests below use the bridge without checks.
// The instance is looked up at each request and not stored, so no stale pointer is kept.
CloudVoiceImInterface& CloudVoiceImSDK::Native() {
    CloudVoiceImInterface* native = CloudVoiceImInterface::instance();
    if (!native) throw engine::NullReferenceError("CloudVoiceImSDK: the native bridge is gone");
    return *native;
}

// --- life cycle -------------------------------------------------------------------------------

void CloudVoiceImSDK::Init() {
    // The facade must outlive scene changes, because an answer may arrive after the scene that
    // asked for it is gone.
    gameObject()->SetDontDestroyOnLoad(true);
    Listen(P::IM_THIRD_LOGIN_RESP, &CloudVoiceImSDK::CPLoginResponse);
    Listen(P::IM_RECORD_STOP_RESP, &CloudVoiceImSDK::RecordStopRespInfo);
    Listen(P::IM_RECORD_FINISHPLAY_RESP, &CloudVoiceImSDK::RecordFinishPlayRespInfo);
    // Serves two requests: RecordStopRequest and SpeechStartRequest both wait for recognition in
    // the same slot.
    Listen(P::IM_SPEECH_STOP_RESP, &CloudVoiceImSDK::RecordRecognizeRespInfo);
    // Likewise shared, by RecordStopRequest and UploadFileRequest.
    Listen(P::IM_UPLOAD_FILE_RESP, &CloudVoiceImSDK::UploadFileRespInfo);
    Listen(P::IM_DOWNLOAD_FILE_RESP, &CloudVoiceImSDK::DownLoadFileRespInfo);
    Listen(P::IM_TEXT_TO_VOICE_RESP, &CloudVoiceImSDK::TextToVoiceResp);
    // Not the answer to a request made here: the SDK sends it by itself after a reconnection.
    Listen(P::IM_RECONNECTION_NOTIFY, &CloudVoiceImSDK::ReLoginNotify);
}

void CloudVoiceImSDK::Listen(ProtocolEnum id, void (CloudVoiceImSDK::*handler)(const Record&)) {
    // The table outlives the facade: a handler reaches the facade through a weak handle only.
    engine::Ref<CloudVoiceImSDK> self(this);
    Callback callback([self, handler](const Record& obj) {
        if (CloudVoiceImSDK* sdk = self.Get()) (sdk->*handler)(obj);
    });
    // Registered before it is moved into _handlers. The kept copy is what OnDestroy hands to
    // RemoveListener to identify the registration.
    EventListenerManager::AddListener(id, callback);
    _handlers.emplace_back(id, std::move(callback));
}

// Undoes each registration made through Listen. Clearing the list makes a repeated call harmless.
void CloudVoiceImSDK::OnDestroy() {
    for (auto& [id, callback] : _handlers) EventListenerManager::RemoveListener(id, callback);
    _handlers.clear();
}

int CloudVoiceImSDK::Init(uint32_t context, uint32_t appid, const std::string& path, bool isTest) {
    CloudVoiceLogPrint::DebugLog("Init", FormatText("context:{0},appid:{1},path:{2},isTest:{3}",
                                                    {Dec(context), Dec(appid), path, BoolText(isTest)}));
    return Native().InitSDK(context, appid, path, isTest);
}

void CloudVoiceImSDK::setLogLevel(int level) { CloudVoiceLogPrint::setLogLevel(level); }

// --- requests ---------------------------------------------------------------------------------

void CloudVoiceImSDK::Login(const std::string& tt, const std::string& gameServerID,
                            const std::vector<std::string>& wildCard, int readStatus, Answer<ImThirdLoginResp> Response) {
    CloudVoiceLogPrint::DebugLog("Login", FormatText("tt:{0},gameServerID:{1},readStatus:{2},1",
                                                     {tt, gameServerID, Dec(readStatus)}));
    // Replaces the callback of an earlier login still unanswered; the next login answer then goes
    // to this one. An empty Response leaves nobody waiting.
    ActionLoginResponse = std::move(Response);
    CloudVoiceImInterface& native = Native();
    uint32_t parser = native.CVpacket_get_parser();
    native.CVparser_set_string(parser, 1, tt);
    native.CVparser_set_string(parser, 2, gameServerID);
    // Field 3 is set once per entry, in list order: two cards set it twice, and an empty list
    // leaves it unset.
    for (size_t i = 0; i < wildCard.size(); ++i) {
        CloudVoiceLogPrint::DebugLog("LoginWildCard", FormatText("wildCard-{0}:{1}", {Dec(static_cast<long long>(i)), wildCard[i]}));
        native.CVparser_set_string(parser, 3, wildCard[i]);
    }
    native.CVparser_set_uint8(parser, 4, readStatus);
    native.CV_SendCmd(CH::IM_LOGIN, P::IM_THIRD_LOGIN_REQ, parser);
}

void CloudVoiceImSDK::LogOut() {
    CloudVoiceLogPrint::DebugLog("LogOut", "LogOut...");
    CloudVoiceImInterface& native = Native();
    // The packet is sent without fields. No callback is kept, and Init registers no handler for a
    // logout answer.
    native.CV_SendCmd(CH::IM_LOGIN, P::IM_LOGOUT_REQ, native.CVpacket_get_parser());
}

int CloudVoiceImSDK::RecordStartRequest(const std::string& filePath, int speech, const std::string& ext) {
    CloudVoiceLogPrint::DebugLog("RecordStartRequest",
                                 FormatText("filePath:{0},speech:{1},ext:{2}", {filePath, Dec(speech), ext}));
    // Runs before the command is sent, so it reports that recording was asked for, not that it
    // began; the outcome is in the returned value.
    if (RecordingCallBack) RecordingCallBack(true);
    CloudVoiceImInterface& native = Native();
    uint32_t parser = native.CVpacket_get_parser();
    native.CVparser_set_string(parser, 1, filePath);
    // Field numbers do not follow the parameter order: ext is field 2 and speech is field 3.
    native.CVparser_set_string(parser, 2, ext);
    native.CVparser_set_integer(parser, 3, speech);
    int ret = native.CV_SendCmd(CH::IM_TOOLS, P::IM_RECORD_STRART_REQ, parser);
    engine::Debug::Log("RecordStartRequest ret=" + Dec(ret));
    return ret;
}

void CloudVoiceImSDK::RecordStopRequest(Answer<ImRecordStopResp> StopResponse, Answer<ImUploadFileResp> UploadResp,
                                        Answer<ImSpeechStopResp> SpeechResp) {
    CloudVoiceLogPrint::DebugLog("RecordStopRequest", "RecordStopRequest...");
    if (RecordingCallBack) RecordingCallBack(false);
    // One stop can be followed by three separate answers, each with its own slot. All three slots
    // are overwritten, so passing an empty callback also drops one left by an earlier
    // UploadFileRequest or SpeechStartRequest.
    ActionRecordStopResponse = std::move(StopResponse);
    ActionRecognizeResp = std::move(SpeechResp);
    ActionUploadFileResp = std::move(UploadResp);
    CloudVoiceImInterface& native = Native();
    native.CV_SendCmd(CH::IM_TOOLS, P::IM_RECORD_STOP_REQ, native.CVpacket_get_parser());
}

// The ext is the key that pairs a play with its finish, since the finish answer carries it back.
// Plays that overlap need different exts for each to get its own callback. The returned value
// concerns the sending only; the end of the play is told by the callback.
int CloudVoiceImSDK::RecordStartPlayRequest(const std::string& filePath, const std::string& url,
                                            const std::string& ext, Answer<ImRecordFinishPlayResp> Response) {
    CloudVoiceLogPrint::DebugLog("RecordStartPlayRequest",
                                 FormatText("filePath:{0},url:{1},ext:{2}", {filePath, url, ext}));
    RecordFinishPlayRespMapping.try_emplace(ext, std::move(Response));  // the first waiting play keeps its callback
    CloudVoiceImInterface& native = Native();
    uint32_t parser = native.CVpacket_get_parser();
    // Field 1 is left unset without a url, whereas field 2 is set in both branches. When both a
    // url and a path are given, both are sent.
    if (!url.empty()) native.CVparser_set_string(parser, 1, url);
    if (filePath.empty()) {
        engine::Debug::Log(FormatText("{0}: is url voice", {url}));
        native.CVparser_set_string(parser, 2, "");
    } else {
        native.CVparser_set_string(parser, 2, filePath);
    }
    native.CVparser_set_string(parser, 3, ext);
    return native.CV_SendCmd(CH::IM_TOOLS, P::IM_RECORD_STARTPLAY_REQ, parser);
}

void CloudVoiceImSDK::RecordStopPlayRequest() {
    CloudVoiceLogPrint::DebugLog("RecordStopPlayRequest", "RecordStopPlayRequest...");
    CloudVoiceImInterface& native = Native();
    // The waiting play callbacks stay in the map; a finish answer with their ext is what takes
    // them out.
    native.CV_SendCmd(CH::IM_TOOLS, P::IM_RECORD_STOPPLAY_REQ, native.CVpacket_get_parser());
}

void CloudVoiceImSDK::SpeechStartRequest(const std::string& filePath, const std::string& ext,
                                         Answer<ImSpeechStopResp> Response, int type, const std::string& url) {
    CloudVoiceLogPrint::DebugLog("SpeechStartRequest", FormatText("filePath:{0},ext:{1},type:{2},url:{3}",
                                                                  {filePath, ext, Dec(type), url}));
    // Shares its slot with RecordStopRequest, so starting this while a recognition from a
    // recording is pending takes over that callback.
    ActionRecognizeResp = std::move(Response);
    CloudVoiceImInterface& native = Native();
    uint32_t parser = native.CVpacket_get_parser();
    native.CVparser_set_string(parser, 1, filePath);
    native.CVparser_set_string(parser, 2, ext);
    native.CVparser_set_integer(parser, 3, type);
    native.CVparser_set_string(parser, 4, url);
    native.CV_SendCmd(CH::IM_TOOLS, P::IM_SPEECH_START_REQ, parser);
}

void CloudVoiceImSDK::SpeechSetLanguage(Imspeech_language langueage, Imspeech_outlanguage outlanguage) {
    CloudVoiceLogPrint::DebugLog("SpeechSetLanguage", FormatText("langueage:{0},outlanguage:{1}",
                                                                 {NameOf(langueage), NameOf(outlanguage)}));
    CloudVoiceImInterface& native = Native();
    uint32_t parser = native.CVpacket_get_parser();
    // The enumerators' numeric values go to the library, so renumbering them changes what is
    // requested; their names serve the log line only.
    native.CVparser_set_integer(parser, 1, static_cast<int>(langueage));
    native.CVparser_set_integer(parser, 2, static_cast<int>(outlanguage));
    native.CV_SendCmd(CH::IM_TOOLS, P::IM_SPEECH_SETLANGUAGE_REQ, parser);
}

void CloudVoiceImSDK::UploadFileRequest(const std::string& filePath, const std::string& fileId,
                                        Answer<ImUploadFileResp> Response) {
    CloudVoiceLogPrint::DebugLog("UploadFileRequest", FormatText("filePath:{0},fileId:{1}", {filePath, fileId}));
    // Also displaces the upload callback given to a RecordStopRequest that is still unanswered.
    ActionUploadFileResp = std::move(Response);
    CloudVoiceImInterface& native = Native();
    uint32_t parser = native.CVpacket_get_parser();
    native.CVparser_set_string(parser, 1, filePath);
    native.CVparser_set_string(parser, 2, fileId);
    native.CV_SendCmd(CH::IM_TOOLS, P::IM_UPLOAD_FILE_REQ, parser);
}

void CloudVoiceImSDK::DownLoadFileRequest(const std::string& url, const std::string& filePath,
                                          const std::string& fileid, Answer<ImDownLoadFileResp> Response) {
    CloudVoiceLogPrint::DebugLog("DownLoadFileRequest",
                                 FormatText("url:{0},filePath:{1},fileid:{2}", {url, filePath, fileid}));
    ActionDownLoadFileResp = std::move(Response);
    CloudVoiceImInterface& native = Native();
    uint32_t parser = native.CVpacket_get_parser();
    // Here the url is field 1 and the path field 2, while the upload packet has the path in field
    // 1; the numbering belongs to each command and cannot be carried over.
    native.CVparser_set_string(parser, 1, url);
    native.CVparser_set_string(parser, 2, filePath);
    native.CVparser_set_string(parser, 3, fileid);
    native.CV_SendCmd(CH::IM_TOOLS, P::IM_DOWNLOAD_FILE_REQ, parser);
}

void CloudVoiceImSDK::TextToVoiceRequest(const std::string& text, int targetType, int respType,
                                         const std::string& ext, Answer<ImTextToVoiceResp> Response) {
    CloudVoiceLogPrint::DebugLog("TextToVoiceRequest", FormatText("text:{0},targetType:{1},respType:{2},ext:{3}",
                                                                  {text, Dec(targetType), Dec(respType), ext}));
    // A second request before the first answer replaces this callback, and the first answer to
    // arrive then goes to the newer one.
    ActionTextToVoiceResp = std::move(Response);
    CloudVoiceImInterface& native = Native();
    uint32_t parser = native.CVpacket_get_parser();
    native.CVparser_set_string(parser, 1, text);
    native.CVparser_set_integer(parser, 2, targetType);
    native.CVparser_set_integer(parser, 3, respType);
    native.CVparser_set_string(parser, 4, ext);
    native.CV_SendCmd(CH::IM_TOOLS, P::IM_TEXT_TO_VOICE_REQ, parser);
}

void CloudVoiceImSDK::RecordSetInfoReq(bool isVolume) {
    CloudVoiceLogPrint::DebugLog("RecordSetInfoReq", FormatText("isVolume:{0}", {BoolText(isVolume)}));
    // Forwards with a length of 60, so a call through this overload writes two log entries.
    RecordSetInfoReq(isVolume, 60);
}

void CloudVoiceImSDK::RecordSetInfoReq(bool isVolume, int length) {
    CloudVoiceLogPrint::DebugLog("RecordSetInfoReq",
                                 FormatText("isVolume:{0},length:{1}", {BoolText(isVolume), Dec(length)}));
    CloudVoiceImInterface& native = Native();
    uint32_t parser = native.CVpacket_get_parser();
    // The length is field 1 and the flag field 2, the reverse of the parameter order. The flag
    // travels as an integer, 1 or 0.
    native.CVparser_set_integer(parser, 1, length);
    native.CVparser_set_integer(parser, 2, isVolume ? 1 : 0);
    native.CV_SendCmd(CH::IM_TOOLS, P::IM_RECORD_SETINFO_REQ, parser);
}

bool CloudVoiceImSDK::CheckCacheFile(const std::string& url) {
    CloudVoiceLogPrint::DebugLog("CheckCacheFile", FormatText("url:{0}", {url}));
    CloudVoiceImInterface& native = Native();
    uint32_t parser = native.CVpacket_get_parser();
    native.CVparser_set_string(parser, 1, url);
    // The answer is the send result itself, so no callback is needed: 0 means the file is cached,
    // and every other value, an error included, reads as false.
    return native.CV_SendCmd(CH::IM_TOOLS, P::IM_TOOL_HAS_CACHE_FILE, parser) == 0;
}

// --- answer handlers (main thread, from the drain) --------------------------------------------

void CloudVoiceImSDK::CPLoginResponse(const Record& obj) { CallOnce(ActionLoginResponse, obj); }
// The slot's type decides which record type CallOnce accepts. A handler listed in Init under the
// wrong id would therefore call nothing and report nothing.
void CloudVoiceImSDK::RecordStopRespInfo(const Record& obj) { CallOnce(ActionRecordStopResponse, obj); }
void CloudVoiceImSDK::RecordRecognizeRespInfo(const Record& obj) { CallOnce(ActionRecognizeResp, obj); }
void CloudVoiceImSDK::UploadFileRespInfo(const Record& obj) { CallOnce(ActionUploadFileResp, obj); }
void CloudVoiceImSDK::DownLoadFileRespInfo(const Record& obj) { CallOnce(ActionDownLoadFileResp, obj); }
void CloudVoiceImSDK::TextToVoiceResp(const Record& obj) { CallOnce(ActionTextToVoiceResp, obj); }

void CloudVoiceImSDK::RecordFinishPlayRespInfo(const Record& obj) {
    auto record = std::dynamic_pointer_cast<ImRecordFinishPlayResp>(obj);
    if (!record) return;
    // If two plays of ext "a" overlap, the first finish takes the entry out, and the second finds
    // none and is only logged.
    auto entry = RecordFinishPlayRespMapping.find(record->ext);
    if (entry == RecordFinishPlayRespMapping.end()) {
        engine::Debug::Log(record->ext + ": callback not found");
        return;
    }
    // Out of the map first: the callback may start the next play of the same ext.
    auto call = std::move(entry->second);
    // The callback is moved out before this because erasing destroys the entry and invalidates the
    // iterator.
    RecordFinishPlayRespMapping.erase(entry);
    // A play started without a callback still has an entry, holding an empty one.
    if (call) call(record);
}

void CloudVoiceImSDK::ReLoginNotify(const Record& obj) {
    if (!std::dynamic_pointer_cast<ImReconnectionNotify>(obj)) return;
    // Unlike the request callbacks this one is not cleared, so it runs at each reconnection. The
    // record serves only as a type check; its fields are not passed on.
    if (ActionReLoginSuccess) ActionReLoginSuccess();
}

}  // namespace CloudVoiceIM
