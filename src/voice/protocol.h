// The voice SDK's channels, command and answer ids, and the small enumerations of its fields.
// Values are the SDK's own: an id is 0x10000 | channel << 12 | n.
#pragma once

#include <cstdint>
#include <string>

namespace CloudVoiceIM {

// The command channel of a request, and of an answer's callback.
enum class CmdChannel : int32_t {
    IM_LOGIN = 1,
    IM_FRIEND = 2,
    IM_GROUPS = 3,
    IM_CHAT = 4,
    IM_CLOUND = 5,
    IM_CHANNEL = 6,
    IM_TROOPS = 7,
    IM_LBS = 8,
    IM_TOOLS = 9,
};

enum class ProtocolEnum : uint32_t {
    IM_LOGIN_REQ = 69632,
    IM_LOGIN_RESP = 69633,
    IM_THIRD_LOGIN_REQ = 69634,
    IM_THIRD_LOGIN_RESP = 69635,
    IM_LOGOUT_REQ = 69636,
    IM_DEVICE_SETINFO = 69650,
    IM_RECONNECTION_NOTIFY = 69651,
    IM_GET_THIRDBINDINFO_REQ = 69652,
    IM_GET_THIRDBINDINFO_RESP = 69653,
    IM_NET_STATE_NOTIFY = 69654,
    IM_RECORD_STRART_REQ = 102400,
    IM_RECORD_STOP_REQ = 102401,
    IM_RECORD_STOP_RESP = 102402,
    IM_RECORD_STARTPLAY_REQ = 102403,
    IM_RECORD_FINISHPLAY_RESP = 102404,
    IM_RECORD_STOPPLAY_REQ = 102405,
    IM_SPEECH_START_REQ = 102406,
    IM_SPEECH_STOP_REQ = 102407,
    IM_SPEECH_STOP_RESP = 102409,
    IM_SPEECH_SETLANGUAGE_REQ = 102408,
    IM_UPLOAD_FILE_REQ = 102416,
    IM_UPLOAD_FILE_RESP = 102417,
    IM_DOWNLOAD_FILE_REQ = 102418,
    IM_DOWNLOAD_FILE_RESP = 102419,
    IM_RECORD_SETINFO_REQ = 102420,
    IM_RECORD_VOLUME_NOTIFY = 102421,
    IM_RECORD_PLAY_PERCENT_NOTIFY = 102422,
    IM_TOOL_HAS_CACHE_FILE = 102423,
    IM_TEXT_TO_VOICE_REQ = 102435,
    IM_TEXT_TO_VOICE_RESP = 102436,
    IM_CHANNEL_LOGIN_REQ = 90119,
    IM_CHANNEL_LOGIN_RESP = 90120,
    IM_CHANNEL_LOGOUT_REQ = 90121,
    IM_CHANNEL_MODIFY_REQ = 90129,
    IM_CHANNEL_MODIFY_RESP = 90130,
};

// Network state of a notification.
enum class Net : int32_t { NetDisconnect = 0, NetConnect = 1 };

// Speech input language, and the script of the recognised text.
enum class Imspeech_language : int32_t { im_speech_zn = 1, im_speech_ct = 2, im_speech_en = 3 };
enum class Imspeech_outlanguage : int32_t { im_speechout_simplified = 0, im_speechout_traditional = 1 };

// Kinds of speech source, for callers; the operations take plain integers.
enum class Speech : int32_t { speech_file = 0, speech_file_and_url = 1, speech_url = 2, speech_live = 3 };

// Values of CloudVoiceLogPrint's log setting.
enum class logLevel : int32_t { LOG_LEVEL_OFF = 0, LOG_LEVEL_DEBUG = 1, LOG_LEVEL_INFO = 2, LOG_LEVEL_ERROR = 3 };

// The value's name, or its decimal number when it has none (an SDK may send anything).
std::string NameOf(CmdChannel value);
std::string NameOf(ProtocolEnum value);
std::string NameOf(Net value);
std::string NameOf(Imspeech_language value);
std::string NameOf(Imspeech_outlanguage value);

}  // namespace CloudVoiceIM
