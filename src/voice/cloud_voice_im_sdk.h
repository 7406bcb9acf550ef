// The voice SDK's facade for game code. Each request logs its arguments, keeps the answer
// callback it is given (replacing the one kept before, which is then never called), fills a
// fresh packet and sends it. The answer arrives later, on the main thread in the frame after
// the SDK sent it; the facade's handler passes it to the kept callback once and forgets it.
//
// Main thread only. Nothing in the shell creates the facade: game code asks for `instance`
// (which creates it and registers its answer handlers) and calls Init with the SDK's settings.
// The bridge does not check that Init ran before a request: the SDK answers for itself.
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
#include "voice/protocol.h"

namespace CloudVoiceIM {

class CloudVoiceImSDK : public MonoSingleton<CloudVoiceImSDK> {
public:
    static constexpr const char* kFullName = "CloudVoiceIM.CloudVoiceImSDK";
    const char* TypeName() const override { return "CloudVoiceImSDK"; }

    // An answer callback: the record of one answer.
    template <class R>
    using Answer = std::function<void(const std::shared_ptr<R>&)>;

    // Called (and kept) on every reconnection notice of the SDK.
    std::function<void()> ActionReLoginSuccess;
    // Told true when a recording starts and false when it stops, before the request goes out.
    std::function<void(bool)> RecordingCallBack;

    // Marks the scene object to survive scene loads and registers the answer handlers.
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
    // Takes the answer handlers out of the listener table with the facade.
    void OnDestroy() override;

private:
    using Record = std::shared_ptr<CloudVoiceMsgBase>;

    static CloudVoiceImInterface& Native();
    void Listen(ProtocolEnum id, void (CloudVoiceImSDK::*handler)(const Record&));

    // The answer handlers.
    void CPLoginResponse(const Record& obj);
    void RecordStopRespInfo(const Record& obj);
    void RecordFinishPlayRespInfo(const Record& obj);
    void RecordRecognizeRespInfo(const Record& obj);
    void UploadFileRespInfo(const Record& obj);
    void DownLoadFileRespInfo(const Record& obj);
    void TextToVoiceResp(const Record& obj);
    void ReLoginNotify(const Record& obj);

    Answer<ImThirdLoginResp> ActionLoginResponse;
    Answer<ImRecordStopResp> ActionRecordStopResponse;
    std::map<std::string, Answer<ImRecordFinishPlayResp>> RecordFinishPlayRespMapping;
    Answer<ImSpeechStopResp> ActionRecognizeResp;
    Answer<ImUploadFileResp> ActionUploadFileResp;
    Answer<ImDownLoadFileResp> ActionDownLoadFileResp;
    Answer<ImTextToVoiceResp> ActionTextToVoiceResp;

    std::vector<std::pair<ProtocolEnum, Callback>> _handlers;
};

}  // namespace CloudVoiceIM
