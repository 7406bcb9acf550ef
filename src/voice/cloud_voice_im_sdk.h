// The voice SDK's facade for game code. Each request logs its arguments, fills a fresh packet,
// sends it and keeps the answer callback it is given until its answer comes. The answer arrives
// later, on the main thread in the frame after the SDK sent it; the facade's handler passes it
// to the callback of the request it answers (pending_answers.h: by the ext or file id the
// answer carries) once. Several requests of a kind may wait at once. A request the SDK did not
// take (a send result other than 0) keeps no callback: no answer will come for it.
//
// Requests refuse what the SDK cannot take whole: a text holding a NUL character (the SDK reads
// texts up to their first NUL) or longer than the SDK's text cap, an 8-bit value out of range,
// or more wild cards than one packet holds. A refused request sends nothing
// and logs an error line naming the argument; its result is kBadArgument, or, for a request
// without a result, its callback hears an answer of result kBadArgument in the next frame.
//
// Log lines show the login token (and the third-party id the SDK answers with) by length only.
//
// Main thread only. Nothing in the shell creates the facade: game code asks for `instance`
// (which creates it) or places it in a scene, and calls Init with the SDK's settings. Either way
// the facade registers its answer handlers once. The bridge does not check that Init ran before
// a request: the SDK answers for itself.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "voice/cloud_voice_im_interface.h"
#include "voice/cloud_voice_msg.h"
#include "voice/event_listener_manager.h"
#include "voice/mono_singleton.h"
#include "voice/pending_answers.h"
#include "voice/protocol.h"

namespace CloudVoiceIM {

class CloudVoiceImSDK : public MonoSingleton<CloudVoiceImSDK> {
public:
    static constexpr const char* kFullName = "CloudVoiceIM.CloudVoiceImSDK";
    // The result of a refused request: the SDK's own code for a bad argument, so that callers
    // check one code whoever refused.
    static constexpr int kBadArgument = 1001;
    const char* TypeName() const override { return "CloudVoiceImSDK"; }

    // An answer callback: the record of one answer.
    template <class R>
    using Answer = std::function<void(const std::shared_ptr<R>&)>;

    // Called (and kept) on every reconnection notice of the SDK.
    std::function<void()> ActionReLoginSuccess;
    // Told true when a recording starts and false when it stops, before the request goes out.
    std::function<void(bool)> RecordingCallBack;

    // Marks the scene object to survive scene loads and registers the answer handlers (when
    // Awake has not registered them already).
    void Init() override;
    // Initialises the SDK; its result, unchanged.
    int Init(uint32_t context, uint32_t appid, const std::string& path, bool isTest);
    void setLogLevel(int level);

    // Logs in with another service's account (tt, its token) and joins the wild-card channels.
    void Login(const std::string& tt, const std::string& gameServerID, const std::vector<std::string>& wildCard,
               int readStatus, Answer<ImThirdLoginResp> Response);
    void LogOut();
    // Starts recording into filePath; speech non-zero asks for recognition at the stop.
    int RecordStartRequest(const std::string& filePath, int speech, const std::string& ext);
    // The stop's upload and recognition callbacks wait only when the recording asked
    // for recognition (speech non-zero), and go when the stop's answer reports a failure.
    void RecordStopRequest(Answer<ImRecordStopResp> StopResponse, Answer<ImUploadFileResp> UploadResp,
                           Answer<ImSpeechStopResp> SpeechResp);
    // Plays a file, or the url when filePath is empty. The callback is kept under ext, and
    // only when no play of that ext is waiting for its answer already.
    int RecordStartPlayRequest(const std::string& filePath, const std::string& url, const std::string& ext,
                               Answer<ImRecordFinishPlayResp> Response);
    void RecordStopPlayRequest();
    void SpeechStartRequest(const std::string& filePath, const std::string& ext, Answer<ImSpeechStopResp> Response,
                            int type, const std::string& url);
    void SpeechSetLanguage(Imspeech_language langueage, Imspeech_outlanguage outlanguage);
    void UploadFileRequest(const std::string& filePath, const std::string& fileId, Answer<ImUploadFileResp> Response);
    void DownLoadFileRequest(const std::string& url, const std::string& filePath, const std::string& fileid,
                             Answer<ImDownLoadFileResp> Response);
    void TextToVoiceRequest(const std::string& text, int targetType, int respType, const std::string& ext,
                            Answer<ImTextToVoiceResp> Response);
    // Recording settings; the longest recording defaults to 60 seconds.
    void RecordSetInfoReq(bool isVolume);
    void RecordSetInfoReq(bool isVolume, int length);
    // True when the SDK holds the file of the url.
    bool CheckCacheFile(const std::string& url);

protected:
    // A facade placed in a scene registers its answer handlers here.
    void Awake() override;
    // Gives refused requests their answers, in the frame after the request.
    void Update() override;
    // Takes the answer handlers out of the listener table with the facade.
    void OnDestroy() override;

private:
    using Record = std::shared_ptr<CloudVoiceMsgBase>;

    static CloudVoiceImInterface& Native();
    void ListenOnce();
    void Listen(ProtocolEnum id, void (CloudVoiceImSDK::*handler)(const Record&));
    // Logs the refusal; a callback hears an answer of result kBadArgument in the next frame.
    void Refuse(const char* tag, const std::string& why);
    template <class R>
    void Refuse(const char* tag, const std::string& why, Answer<R> callback);
    // True when the SDK took the request; otherwise logs that its callback is dropped.
    static bool Sent(const char* tag, int result);

    // The answer handlers.
    void CPLoginResponse(const Record& obj);
    void RecordStopRespInfo(const Record& obj);
    void RecordFinishPlayRespInfo(const Record& obj);
    void RecordRecognizeRespInfo(const Record& obj);
    void UploadFileRespInfo(const Record& obj);
    void DownLoadFileRespInfo(const Record& obj);
    void TextToVoiceResp(const Record& obj);
    void ReLoginNotify(const Record& obj);

    PendingAnswers<ImThirdLoginResp> ActionLoginResponse;
    PendingAnswers<ImRecordStopResp> ActionRecordStopResponse;
    std::map<std::string, Answer<ImRecordFinishPlayResp>> RecordFinishPlayRespMapping;
    PendingAnswers<ImSpeechStopResp> ActionRecognizeResp;
    PendingAnswers<ImUploadFileResp> ActionUploadFileResp;
    PendingAnswers<ImDownLoadFileResp> ActionDownLoadFileResp;
    PendingAnswers<ImTextToVoiceResp> ActionTextToVoiceResp;

    // The running recording as its start gave it: the ext its answers carry, and whether its
    // stop brings an upload and a recognition.
    std::string _recordingExt;
    bool _recordingRecognises = false;
    uint64_t _lastGroup = 0;

    std::vector<std::function<void()>> _refusals;
    std::vector<std::pair<ProtocolEnum, Callback>> _handlers;
};

}  // namespace CloudVoiceIM
