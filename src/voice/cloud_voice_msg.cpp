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
// The index picks one element of a repeated field; ImChannelLoginResp is the one reader here that
// passes it, for field 3.
std::string Text(uint32_t parser, uint32_t field, int index = 0) {
    return CloudVoiceImInterface::IntPtrToString(CloudVoiceImInterface::parser_get_string(parser, field, index));
}
// Taking long long lets int and uint32_t share this helper: a uint32_t of 4294967295 prints as
// that number and not as -1.
std::string Dec(long long value) { return std::to_string(value); }

enum class LogAt { BeforeQueuing, AfterQueuing };

// Queues the record with its id and logs its members under its class name. The line is
// formatted before the record is queued: from then on the main thread may be reading it.
std::shared_ptr<CloudVoiceMsgBase> Publish(std::shared_ptr<CloudVoiceMsgBase> record, CloudVoiceIM::ProtocolEnum id,
                                           const char* tag, const std::string& line, LogAt at) {
    // Only the order of logging and queuing depends on `at`. With AfterQueuing the main thread may
    // already be handling the record when its line appears, so the log order does not prove which
    // came first.
    if (at == LogAt::BeforeQueuing) CloudVoiceLogPrint::DebugLog(tag, line);
    CloudVoiceImInterface::eventQueue().Enqueue({id, record});
    if (at == LogAt::AfterQueuing) CloudVoiceLogPrint::DebugLog(tag, line);
    return record;
}
}  // namespace

// Each member names its packet field by number. Two swapped numbers of the same type would still
// compile and show up only as wrong data, so check them against the packet layout when adding a
// member.
ImThirdLoginResp::ImThirdLoginResp(uint32_t p)
    : result(Int(p, 1)),
      msg(Text(p, 2)),
      userId(Int(p, 3)),
      nickName(Text(p, 4)),
      iconUrl(Text(p, 5)),
      thirdUserId(Text(p, 6)),
      thirdUseName(Text(p, 7)) {}

namespace CloudVoiceIM {

ImReconnectionNotify::ImReconnectionNotify(uint32_t p) : userid(Int(p, 1)) {}

ImGetThirdBindInfoResp::ImGetThirdBindInfoResp(uint32_t p)
    : result(Int(p, 1)),
      msg(Text(p, 2)),
      CVId(Int(p, 3)),
      nickName(Text(p, 4)),
      iconUrl(Text(p, 5)),
      level(Text(p, 6)),
      vip(Text(p, 7)),
      ext(Text(p, 8)) {}

// The cast does not check the number, so netState may hold a value that Net does not name.
ImNetStateNotify::ImNetStateNotify(uint32_t p) : netState(static_cast<Net>(Int(p, 1))) {}

// The loop ends at the first empty element or after kMaxWildCards. With elements 0 and 1 filled
// and 2 empty, wildCard gets two entries, and anything after the gap is not read. The announcement
// is field 4 because field 3 is the repeated one.
ImChannelLoginResp::ImChannelLoginResp(uint32_t p) : result(Int(p, 1)), msg(Text(p, 2)), announcement(Text(p, 4)) {
    for (int i = 0; i < kMaxWildCards && !CloudVoiceImInterface::parser_is_empty(p, 3, i); ++i) {
        wildCard.push_back(Text(p, 3, i));
        // Each channel gets its own line while the record is still being built, so these lines
        // come before the record's summary line, which leaves the channels out.
        CloudVoiceLogPrint::DebugLog("ImChannelLoginResp", FormatText("wildCard:{0}", {wildCard.back()}));
    }
}

// The result is field 4 here, while the other records that have a result read it from field 1.
ImRecordStopResp::ImRecordStopResp(uint32_t p)
    : time(UInt(p, 1)), strfilepath(Text(p, 2)), ext(Text(p, 3)), result(Int(p, 4)), msg(Text(p, 5)) {}

// The result is unsigned in this record, unlike in the others, so a test for a negative code would
// never be true.
ImRecordFinishPlayResp::ImRecordFinishPlayResp(uint32_t p)
    : result(UInt(p, 1)), describe(Text(p, 2)), ext(Text(p, 3)) {}

ImSpeechStopResp::ImSpeechStopResp(uint32_t p)
    : result(Int(p, 1)), msg(Text(p, 2)), text(Text(p, 3)), ext(Text(p, 4)), url(Text(p, 5)) {}

ImUploadFileResp::ImUploadFileResp(uint32_t p)
    : result(Int(p, 1)), msg(Text(p, 2)), fileid(Text(p, 3)), fileurl(Text(p, 4)), percent(Int(p, 5)) {}

// The file id is field 4 here but field 3 in the upload answer, so the two readers cannot share
// their field numbers.
ImDownLoadFileResp::ImDownLoadFileResp(uint32_t p)
    : result(Int(p, 1)), msg(Text(p, 2)), filename(Text(p, 3)), fileid(Text(p, 4)), percent(Int(p, 5)) {}

ImRecordVolumeNotify::ImRecordVolumeNotify(uint32_t p) : v_ext(Text(p, 1)), v_volume(Int(p, 2)) {}

ImPlayPercentNotify::ImPlayPercentNotify(uint32_t p) : percent(Int(p, 1)), ext(Text(p, 2)) {}

ImTextToVoiceResp::ImTextToVoiceResp(uint32_t p)
    : result(Int(p, 1)), msg(Text(p, 2)), content(Text(p, 3)), ext(Text(p, 4)) {}

// The records the answers become, as a table: the id, the class name (the log line's tag), the
// log line's format, whether the line is written before or after the record is queued, and how
// the record is read. A record's members come in the order of its format (LogLine).
namespace {

// The position in the list is the placeholder's number: thirdUserId stands sixth and fills {5}.
// The strings made by Dec and SecretText are temporaries that FormatText sees through views; they
// live until the return expression ends, by which time FormatText has built its own string.
std::string LogLine(const ImThirdLoginResp& r, std::string_view format) {
    return FormatText(format, {Dec(r.result), r.msg, Dec(r.userId), r.nickName, r.iconUrl, SecretText(r.thirdUserId),
                               r.thirdUseName});
}
std::string LogLine(const ImReconnectionNotify& r, std::string_view format) {
    return FormatText(format, {Dec(r.userid)});
}
std::string LogLine(const ImGetThirdBindInfoResp& r, std::string_view format) {
    return FormatText(format, {Dec(r.result), r.msg, Dec(r.CVId), r.nickName, r.iconUrl, r.level, r.vip, r.ext});
}
std::string LogLine(const ImNetStateNotify& r, std::string_view format) {
    return FormatText(format, {NameOf(r.netState)});
}
std::string LogLine(const ImChannelLoginResp& r, std::string_view format) {
    return FormatText(format, {Dec(r.result), r.msg, r.announcement});
}
std::string LogLine(const ImRecordStopResp& r, std::string_view format) {
    return FormatText(format, {Dec(r.time), r.strfilepath, r.ext, Dec(r.result), r.msg});
}
std::string LogLine(const ImRecordFinishPlayResp& r, std::string_view format) {
    return FormatText(format, {Dec(r.result), r.describe, r.ext});
}
std::string LogLine(const ImSpeechStopResp& r, std::string_view format) {
    return FormatText(format, {Dec(r.result), r.msg, r.text, r.ext, r.url});
}
std::string LogLine(const ImUploadFileResp& r, std::string_view format) {
    return FormatText(format, {Dec(r.result), r.msg, r.fileid, r.fileurl, Dec(r.percent)});
}
std::string LogLine(const ImDownLoadFileResp& r, std::string_view format) {
    return FormatText(format, {Dec(r.result), r.msg, r.filename, r.fileid, Dec(r.percent)});
}
std::string LogLine(const ImRecordVolumeNotify& r, std::string_view format) {
    return FormatText(format, {r.v_ext, Dec(r.v_volume)});
}
std::string LogLine(const ImPlayPercentNotify& r, std::string_view format) {
    return FormatText(format, {Dec(r.percent), r.ext});
}
std::string LogLine(const ImTextToVoiceResp& r, std::string_view format) {
    return FormatText(format, {Dec(r.result), r.msg, r.content, r.ext});
}

// Upload and download progress (result 0, percent other than 100) is read and dropped.
bool IsQueued(const CloudVoiceMsgBase&) { return true; }
// These exact matches win over the base overload, which takes every other record. Result 0 at
// percent 40 is dropped, result 0 at 100 is queued, and a non-zero result is queued at whatever
// percent it carries, so a failure still reaches the listeners.
bool IsQueued(const ImUploadFileResp& r) { return r.result != 0 || r.percent == 100; }
bool IsQueued(const ImDownLoadFileResp& r) { return r.result != 0 || r.percent == 100; }

// One row of the table below. `read` is a plain function pointer, which keeps the table constexpr,
// and it is handed its own row so that one template can serve every record class.
struct RecordKind {
    ProtocolEnum id;
    const char* name;
    const char* format;
    LogAt at;
    std::shared_ptr<CloudVoiceMsgBase> (*read)(uint32_t parser, const RecordKind& kind);
};

// Builds the record as its concrete class R, because IsQueued and LogLine are chosen by the static
// type; through a base pointer the progress filter would never apply. A filtered record returns
// before Publish, so it is neither formatted nor queued.
template <class R>
std::shared_ptr<CloudVoiceMsgBase> Read(uint32_t parser, const RecordKind& kind) {
    auto r = std::make_shared<R>(parser);
    if (!IsQueued(*r)) return r;
    // LogLine runs as an argument, so the text is complete before Publish can queue the record.
    return Publish(r, kind.id, kind.name, LogLine(*r, kind.format), kind.at);
}

using P = ProtocolEnum;
constexpr LogAt kBefore = LogAt::BeforeQueuing, kAfter = LogAt::AfterQueuing;

// A new record needs a constructor, a LogLine overload and a row here. The ids must differ,
// because GetMsg stops at the first match. A placeholder number without a matching LogLine
// argument is not an error: FormatText prints it literally, braces included.
constexpr RecordKind kRecords[] = {
    {P::IM_THIRD_LOGIN_RESP, "ImThirdLoginResp",
     "result:{0},msg:{1},userId:{2},nickName:{3},iconUrl:{4},thirdUserId:{5},thirdUseName:{6}", kAfter,
     Read<ImThirdLoginResp>},
    {P::IM_RECONNECTION_NOTIFY, "ImReconnectionNotify", "userid:{0}", kAfter, Read<ImReconnectionNotify>},
    {P::IM_GET_THIRDBINDINFO_RESP, "ImGetThirdBindInfoResp",
     "result:{0},msg:{1},CVId:{2},nickName:{3},iconUrl:{4},level,{5},vip:{6},ext:{7}", kAfter,
     Read<ImGetThirdBindInfoResp>},
    {P::IM_NET_STATE_NOTIFY, "ImNetStateNotify", "netState:{0}", kBefore, Read<ImNetStateNotify>},
    {P::IM_CHANNEL_LOGIN_RESP, "ImChannelLoginResp", "result:{0},msg:{1},announcement:{2}", kBefore,
     Read<ImChannelLoginResp>},
    {P::IM_RECORD_STOP_RESP, "ImRecordStopResp", "time:{0},strfilepath:{1},ext:{2},result:{3},msg:{4}", kAfter,
     Read<ImRecordStopResp>},
    {P::IM_RECORD_FINISHPLAY_RESP, "ImRecordFinishPlayResp", "result:{0},describe:{1},ext:{2}", kAfter,
     Read<ImRecordFinishPlayResp>},
    {P::IM_SPEECH_STOP_RESP, "ImSpeechStopResp", "result:{0},msg:{1},text:{2},ext:{3},url:{4}", kAfter,
     Read<ImSpeechStopResp>},
    {P::IM_UPLOAD_FILE_RESP, "ImUploadFileResp", "result:{0},msg:{1},fileid:{2},fileurl:{3},percent:{4}", kAfter,
     Read<ImUploadFileResp>},
    {P::IM_DOWNLOAD_FILE_RESP, "ImDownLoadFileResp", "result:{0},msg:{1},filename:{2},fileid:{3},percent:{4}", kAfter,
     Read<ImDownLoadFileResp>},
    {P::IM_RECORD_VOLUME_NOTIFY, "ImRecordVolumeNotify", "v_ext:{0},v_volume:{1}", kBefore, Read<ImRecordVolumeNotify>},
    {P::IM_RECORD_PLAY_PERCENT_NOTIFY, "ImPlayPercentNotify", "percent:{0},ext:{1}", kAfter, Read<ImPlayPercentNotify>},
    {P::IM_TEXT_TO_VOICE_RESP, "ImTextToVoiceResp", "result:{0},msg:{1},content:{2},ext:{3}", kAfter,
     Read<ImTextToVoiceResp>},
};

}  // namespace

}  // namespace CloudVoiceIM

// Looks the id up row by row and lets the matching row read the packet. An id without a row
// returns null before the parser is touched, so the caller must be ready for an empty pointer.
std::shared_ptr<CloudVoiceMsgBase> CloudVoiceMsgBase::GetMsg(uint32_t CmdId, uint32_t parser) {
    for (const auto& kind : CloudVoiceIM::kRecords)
        if (static_cast<uint32_t>(kind.id) == CmdId) return kind.read(parser, kind);
    return nullptr;
}
