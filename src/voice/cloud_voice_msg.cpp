// Reading the records, and GetMsg, which turns an answer into a queued record. All of it runs
// on the SDK's thread.
#include "voice/cloud_voice_msg.h"

#include "voice/cloud_voice_im_interface.h"
#include "voice/cloud_voice_log_print.h"

using CloudVoiceIM::CloudVoiceImInterface;
using CloudVoiceIM::CloudVoiceLogPrint;
using CloudVoiceIM::FormatText;
using CloudVoiceIM::SecretText;

namespace {
int Int(uint32_t parser, uint32_t field) { return CloudVoiceImInterface::parser_get_integer(parser, field, 0); }
uint32_t UInt(uint32_t parser, uint32_t field) { return CloudVoiceImInterface::parser_get_uint32(parser, field, 0); }
std::string Text(uint32_t parser, uint32_t field, int index = 0) {
    return CloudVoiceImInterface::IntPtrToString(CloudVoiceImInterface::parser_get_string(parser, field, index));
}
std::string Dec(long long value) { return std::to_string(value); }

enum class LogAt { BeforeQueuing, AfterQueuing };

// Queues the record with its id and logs its members under its class name. The line is
// formatted before the record is queued: from then on the main thread may be reading it.
std::shared_ptr<CloudVoiceMsgBase> Publish(std::shared_ptr<CloudVoiceMsgBase> record, CloudVoiceIM::ProtocolEnum id,
                                           const char* tag, const std::string& line, LogAt at) {
    if (at == LogAt::BeforeQueuing) CloudVoiceLogPrint::DebugLog(tag, line);
    CloudVoiceImInterface::eventQueue().Enqueue({id, record});
    if (at == LogAt::AfterQueuing) CloudVoiceLogPrint::DebugLog(tag, line);
    return record;
}
}  // namespace

ImThirdLoginResp::ImThirdLoginResp(uint32_t p)
    : result(Int(p, 1)), msg(Text(p, 2)), userId(Int(p, 3)), nickName(Text(p, 4)), iconUrl(Text(p, 5)),
      thirdUserId(Text(p, 6)), thirdUseName(Text(p, 7)) {}

namespace CloudVoiceIM {

ImReconnectionNotify::ImReconnectionNotify(uint32_t p) : userid(Int(p, 1)) {}

ImGetThirdBindInfoResp::ImGetThirdBindInfoResp(uint32_t p)
    : result(Int(p, 1)), msg(Text(p, 2)), CVId(Int(p, 3)), nickName(Text(p, 4)), iconUrl(Text(p, 5)),
      level(Text(p, 6)), vip(Text(p, 7)), ext(Text(p, 8)) {}

ImNetStateNotify::ImNetStateNotify(uint32_t p) : netState(static_cast<Net>(Int(p, 1))) {}

ImChannelLoginResp::ImChannelLoginResp(uint32_t p) : result(Int(p, 1)), msg(Text(p, 2)), announcement(Text(p, 4)) {
    for (int i = 0; i < kMaxWildCards && !CloudVoiceImInterface::parser_is_empty(p, 3, i); ++i) {
        wildCard.push_back(Text(p, 3, i));
        CloudVoiceLogPrint::DebugLog("ImChannelLoginResp", FormatText("wildCard:{0}", {wildCard.back()}));
    }
}

ImRecordStopResp::ImRecordStopResp(uint32_t p)
    : time(UInt(p, 1)), strfilepath(Text(p, 2)), ext(Text(p, 3)), result(Int(p, 4)), msg(Text(p, 5)) {}

ImRecordFinishPlayResp::ImRecordFinishPlayResp(uint32_t p) : result(UInt(p, 1)), describe(Text(p, 2)), ext(Text(p, 3)) {}

ImSpeechStopResp::ImSpeechStopResp(uint32_t p)
    : result(Int(p, 1)), msg(Text(p, 2)), text(Text(p, 3)), ext(Text(p, 4)), url(Text(p, 5)) {}

ImUploadFileResp::ImUploadFileResp(uint32_t p)
    : result(Int(p, 1)), msg(Text(p, 2)), fileid(Text(p, 3)), fileurl(Text(p, 4)), percent(Int(p, 5)) {}

ImDownLoadFileResp::ImDownLoadFileResp(uint32_t p)
    : result(Int(p, 1)), msg(Text(p, 2)), filename(Text(p, 3)), fileid(Text(p, 4)), percent(Int(p, 5)) {}

ImRecordVolumeNotify::ImRecordVolumeNotify(uint32_t p) : v_ext(Text(p, 1)), v_volume(Int(p, 2)) {}

ImPlayPercentNotify::ImPlayPercentNotify(uint32_t p) : percent(Int(p, 1)), ext(Text(p, 2)) {}

ImTextToVoiceResp::ImTextToVoiceResp(uint32_t p) : result(Int(p, 1)), msg(Text(p, 2)), content(Text(p, 3)), ext(Text(p, 4)) {}

}  // namespace CloudVoiceIM

std::shared_ptr<CloudVoiceMsgBase> CloudVoiceMsgBase::GetMsg(uint32_t CmdId, uint32_t parser) {
    using namespace CloudVoiceIM;
    using P = ProtocolEnum;
    constexpr LogAt kBefore = LogAt::BeforeQueuing, kAfter = LogAt::AfterQueuing;
    switch (static_cast<P>(CmdId)) {
        case P::IM_THIRD_LOGIN_RESP: {
            auto r = std::make_shared<ImThirdLoginResp>(parser);
            return Publish(r, P::IM_THIRD_LOGIN_RESP, "ImThirdLoginResp",
                           FormatText("result:{0},msg:{1},userId:{2},nickName:{3},iconUrl:{4},thirdUserId:{5},thirdUseName:{6}",
                                      {Dec(r->result), r->msg, Dec(r->userId), r->nickName, r->iconUrl,
                                       SecretText(r->thirdUserId), r->thirdUseName}),
                           kAfter);
        }
        case P::IM_RECONNECTION_NOTIFY: {
            auto r = std::make_shared<ImReconnectionNotify>(parser);
            return Publish(r, P::IM_RECONNECTION_NOTIFY, "ImReconnectionNotify", FormatText("userid:{0}", {Dec(r->userid)}), kAfter);
        }
        case P::IM_GET_THIRDBINDINFO_RESP: {
            auto r = std::make_shared<ImGetThirdBindInfoResp>(parser);
            return Publish(r, P::IM_GET_THIRDBINDINFO_RESP, "ImGetThirdBindInfoResp",
                           FormatText("result:{0},msg:{1},CVId:{2},nickName:{3},iconUrl:{4},level,{5},vip:{6},ext:{7}",
                                      {Dec(r->result), r->msg, Dec(r->CVId), r->nickName, r->iconUrl, r->level, r->vip, r->ext}),
                           kAfter);
        }
        case P::IM_NET_STATE_NOTIFY: {
            auto r = std::make_shared<ImNetStateNotify>(parser);
            return Publish(r, P::IM_NET_STATE_NOTIFY, "ImNetStateNotify", FormatText("netState:{0}", {NameOf(r->netState)}), kBefore);
        }
        case P::IM_CHANNEL_LOGIN_RESP: {
            auto r = std::make_shared<ImChannelLoginResp>(parser);
            return Publish(r, P::IM_CHANNEL_LOGIN_RESP, "ImChannelLoginResp",
                           FormatText("result:{0},msg:{1},announcement:{2}", {Dec(r->result), r->msg, r->announcement}), kBefore);
        }
        case P::IM_RECORD_STOP_RESP: {
            auto r = std::make_shared<ImRecordStopResp>(parser);
            return Publish(r, P::IM_RECORD_STOP_RESP, "ImRecordStopResp",
                           FormatText("time:{0},strfilepath:{1},ext:{2},result:{3},msg:{4}",
                                      {Dec(r->time), r->strfilepath, r->ext, Dec(r->result), r->msg}),
                           kAfter);
        }
        case P::IM_RECORD_FINISHPLAY_RESP: {
            auto r = std::make_shared<ImRecordFinishPlayResp>(parser);
            return Publish(r, P::IM_RECORD_FINISHPLAY_RESP, "ImRecordFinishPlayResp",
                           FormatText("result:{0},describe:{1},ext:{2}", {Dec(r->result), r->describe, r->ext}), kAfter);
        }
        case P::IM_SPEECH_STOP_RESP: {
            auto r = std::make_shared<ImSpeechStopResp>(parser);
            return Publish(r, P::IM_SPEECH_STOP_RESP, "ImSpeechStopResp",
                           FormatText("result:{0},msg:{1},text:{2},ext:{3},url:{4}", {Dec(r->result), r->msg, r->text, r->ext, r->url}),
                           kAfter);
        }
        case P::IM_UPLOAD_FILE_RESP: {
            auto r = std::make_shared<ImUploadFileResp>(parser);
            if (r->result == 0 && r->percent != 100) return r;  // progress: read and dropped
            return Publish(r, P::IM_UPLOAD_FILE_RESP, "ImUploadFileResp",
                           FormatText("result:{0},msg:{1},fileid:{2},fileurl:{3},percent:{4}",
                                      {Dec(r->result), r->msg, r->fileid, r->fileurl, Dec(r->percent)}),
                           kAfter);
        }
        case P::IM_DOWNLOAD_FILE_RESP: {
            auto r = std::make_shared<ImDownLoadFileResp>(parser);
            if (r->result == 0 && r->percent != 100) return r;  // progress: read and dropped
            return Publish(r, P::IM_DOWNLOAD_FILE_RESP, "ImDownLoadFileResp",
                           FormatText("result:{0},msg:{1},filename:{2},fileid:{3},percent:{4}",
                                      {Dec(r->result), r->msg, r->filename, r->fileid, Dec(r->percent)}),
                           kAfter);
        }
        case P::IM_RECORD_VOLUME_NOTIFY: {
            auto r = std::make_shared<ImRecordVolumeNotify>(parser);
            return Publish(r, P::IM_RECORD_VOLUME_NOTIFY, "ImRecordVolumeNotify",
                           FormatText("v_ext:{0},v_volume:{1}", {r->v_ext, Dec(r->v_volume)}), kBefore);
        }
        case P::IM_RECORD_PLAY_PERCENT_NOTIFY: {
            auto r = std::make_shared<ImPlayPercentNotify>(parser);
            return Publish(r, P::IM_RECORD_PLAY_PERCENT_NOTIFY, "ImPlayPercentNotify",
                           FormatText("percent:{0},ext:{1}", {Dec(r->percent), r->ext}), kAfter);
        }
        case P::IM_TEXT_TO_VOICE_RESP: {
            auto r = std::make_shared<ImTextToVoiceResp>(parser);
            return Publish(r, P::IM_TEXT_TO_VOICE_RESP, "ImTextToVoiceResp",
                           FormatText("result:{0},msg:{1},content:{2},ext:{3}", {Dec(r->result), r->msg, r->content, r->ext}),
                           kAfter);
        }
        default:
            return nullptr;
    }
}
