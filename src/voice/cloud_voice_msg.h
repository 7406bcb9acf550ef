// The records of the voice SDK's answers and notices. Each is read from the answer's packet on
// the SDK's thread, then shared (read-only by convention) with the queue, the listeners and
// whatever game code keeps it; it lives as long as any of them holds it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "voice/protocol.h"

// The base of every record.
class CloudVoiceMsgBase {
public:
    virtual ~CloudVoiceMsgBase() = default;

    // Builds, logs and queues the record of the answer id from the packet, and returns it;
    // none (and nothing queued) for an id without a record. Upload and download progress
    // (result 0, percent below 100) is read and dropped: returned, but neither logged nor queued.
    static std::shared_ptr<CloudVoiceMsgBase> GetMsg(uint32_t CmdId, uint32_t parser);
};

// 69635 IM_THIRD_LOGIN_RESP. Its log line shows thirdUserId by length only: the SDK may answer
// with the login token there.
class ImThirdLoginResp : public CloudVoiceMsgBase {
public:
    ImThirdLoginResp() = default;  // reads nothing
    explicit ImThirdLoginResp(uint32_t parser);
    int result = 0;
    std::string msg;
    int userId = 0;
    std::string nickName;
    std::string iconUrl;
    std::string thirdUserId;
    std::string thirdUseName;
};

namespace CloudVoiceIM {

// 69651 IM_RECONNECTION_NOTIFY.
class ImReconnectionNotify : public CloudVoiceMsgBase {
public:
    explicit ImReconnectionNotify(uint32_t parser);
    int userid = 0;
};

// 69653 IM_GET_THIRDBINDINFO_RESP.
class ImGetThirdBindInfoResp : public CloudVoiceMsgBase {
public:
    explicit ImGetThirdBindInfoResp(uint32_t parser);
    int result = 0;
    std::string msg;
    int CVId = 0;
    std::string nickName;
    std::string iconUrl;
    std::string level;
    std::string vip;
    std::string ext;
};

// 69654 IM_NET_STATE_NOTIFY.
class ImNetStateNotify : public CloudVoiceMsgBase {
public:
    explicit ImNetStateNotify(uint32_t parser);
    Net netState = Net::NetDisconnect;
};

// 90120 IM_CHANNEL_LOGIN_RESP. wildCard holds field 3's elements in index order.
class ImChannelLoginResp : public CloudVoiceMsgBase {
public:
    // More channels than this in one answer are not read: the SDK's count is not trusted.
    static constexpr int kMaxWildCards = 256;
    explicit ImChannelLoginResp(uint32_t parser);
    int result = 0;
    std::string msg;
    std::vector<std::string> wildCard;
    std::string announcement;
};

// 102402 IM_RECORD_STOP_RESP.
class ImRecordStopResp : public CloudVoiceMsgBase {
public:
    explicit ImRecordStopResp(uint32_t parser);
    uint32_t time = 0;
    std::string strfilepath;
    std::string ext;
    int result = 0;
    std::string msg;
};

// 102404 IM_RECORD_FINISHPLAY_RESP.
class ImRecordFinishPlayResp : public CloudVoiceMsgBase {
public:
    explicit ImRecordFinishPlayResp(uint32_t parser);
    uint32_t result = 0;
    std::string describe;
    std::string ext;
};

// 102409 IM_SPEECH_STOP_RESP.
class ImSpeechStopResp : public CloudVoiceMsgBase {
public:
    ImSpeechStopResp() = default;  // reads nothing
    explicit ImSpeechStopResp(uint32_t parser);
    int result = 0;
    std::string msg;
    std::string text;
    std::string ext;
    std::string url;
};

// 102417 IM_UPLOAD_FILE_RESP.
class ImUploadFileResp : public CloudVoiceMsgBase {
public:
    ImUploadFileResp() = default;  // reads nothing
    explicit ImUploadFileResp(uint32_t parser);
    int result = 0;
    std::string msg;
    std::string fileid;
    std::string fileurl;
    int percent = 0;
};

// 102419 IM_DOWNLOAD_FILE_RESP.
class ImDownLoadFileResp : public CloudVoiceMsgBase {
public:
    ImDownLoadFileResp() = default;  // reads nothing
    explicit ImDownLoadFileResp(uint32_t parser);
    int result = 0;
    std::string msg;
    std::string filename;
    std::string fileid;
    int percent = 0;
};

// 102421 IM_RECORD_VOLUME_NOTIFY.
class ImRecordVolumeNotify : public CloudVoiceMsgBase {
public:
    explicit ImRecordVolumeNotify(uint32_t parser);
    std::string v_ext;
    int v_volume = 0;
};

// 102422 IM_RECORD_PLAY_PERCENT_NOTIFY.
class ImPlayPercentNotify : public CloudVoiceMsgBase {
public:
    explicit ImPlayPercentNotify(uint32_t parser);
    int percent = 0;
    std::string ext;
};

// 102436 IM_TEXT_TO_VOICE_RESP.
class ImTextToVoiceResp : public CloudVoiceMsgBase {
public:
    ImTextToVoiceResp() = default;  // reads nothing
    explicit ImTextToVoiceResp(uint32_t parser);
    int result = 0;
    std::string msg;
    std::string content;
    std::string ext;
};

}  // namespace CloudVoiceIM
