/*
 * Turns the SDK's channel, id, network and speech-language values into text. Each NameOf overload
 * is a switch that returns the matching enumerator's own spelling; a value that matches none falls
 * past the switch to Number, which prints it in decimal. Nothing is stored, so the overloads
 * depend on no earlier call.
 */
#include "voice/protocol.h"

#include <type_traits>

namespace CloudVoiceIM {

namespace {
// A scoped enum does not convert to an integer by itself, so the cast is needed for
// std::to_string. Casting to the underlying type keeps the sign rule of each enum: Net with -1
// prints "-1", while ProtocolEnum, which is unsigned, prints its top value as "4294967295".
template <class E>
std::string Number(E value) {
    return std::to_string(static_cast<std::underlying_type_t<E>>(value));
}
}  // namespace

// Stringises the enumerator, so the returned text follows the identifier and changes when it is
// renamed.
#define CVIM_NAME(E, name) \
    case E::name: return #name

std::string NameOf(CmdChannel v) {
    switch (v) {
        CVIM_NAME(CmdChannel, IM_LOGIN);
        CVIM_NAME(CmdChannel, IM_FRIEND);
        CVIM_NAME(CmdChannel, IM_GROUPS);
        CVIM_NAME(CmdChannel, IM_CHAT);
        CVIM_NAME(CmdChannel, IM_CLOUND);
        CVIM_NAME(CmdChannel, IM_CHANNEL);
        CVIM_NAME(CmdChannel, IM_TROOPS);
        CVIM_NAME(CmdChannel, IM_LBS);
        CVIM_NAME(CmdChannel, IM_TOOLS);
    }
    // With no default label in the switch, compilers that check enum switches can report an
    // enumerator added to the header but not listed above; a default would silence that.
    return Number(v);
}

// The ids have gaps, and a number in a gap has no name: 102409 gives "IM_SPEECH_STOP_RESP", 102410
// gives "102410".
std::string NameOf(ProtocolEnum v) {
    switch (v) {
        CVIM_NAME(ProtocolEnum, IM_LOGIN_REQ);
        CVIM_NAME(ProtocolEnum, IM_LOGIN_RESP);
        CVIM_NAME(ProtocolEnum, IM_THIRD_LOGIN_REQ);
        CVIM_NAME(ProtocolEnum, IM_THIRD_LOGIN_RESP);
        CVIM_NAME(ProtocolEnum, IM_LOGOUT_REQ);
        CVIM_NAME(ProtocolEnum, IM_DEVICE_SETINFO);
        CVIM_NAME(ProtocolEnum, IM_RECONNECTION_NOTIFY);
        CVIM_NAME(ProtocolEnum, IM_GET_THIRDBINDINFO_REQ);
        CVIM_NAME(ProtocolEnum, IM_GET_THIRDBINDINFO_RESP);
        CVIM_NAME(ProtocolEnum, IM_NET_STATE_NOTIFY);
        CVIM_NAME(ProtocolEnum, IM_RECORD_STRART_REQ);
        CVIM_NAME(ProtocolEnum, IM_RECORD_STOP_REQ);
        CVIM_NAME(ProtocolEnum, IM_RECORD_STOP_RESP);
        CVIM_NAME(ProtocolEnum, IM_RECORD_STARTPLAY_REQ);
        CVIM_NAME(ProtocolEnum, IM_RECORD_FINISHPLAY_RESP);
        CVIM_NAME(ProtocolEnum, IM_RECORD_STOPPLAY_REQ);
        CVIM_NAME(ProtocolEnum, IM_SPEECH_START_REQ);
        CVIM_NAME(ProtocolEnum, IM_SPEECH_STOP_REQ);
        CVIM_NAME(ProtocolEnum, IM_SPEECH_STOP_RESP);
        CVIM_NAME(ProtocolEnum, IM_SPEECH_SETLANGUAGE_REQ);
        CVIM_NAME(ProtocolEnum, IM_UPLOAD_FILE_REQ);
        CVIM_NAME(ProtocolEnum, IM_UPLOAD_FILE_RESP);
        CVIM_NAME(ProtocolEnum, IM_DOWNLOAD_FILE_REQ);
        CVIM_NAME(ProtocolEnum, IM_DOWNLOAD_FILE_RESP);
        CVIM_NAME(ProtocolEnum, IM_RECORD_SETINFO_REQ);
        CVIM_NAME(ProtocolEnum, IM_RECORD_VOLUME_NOTIFY);
        CVIM_NAME(ProtocolEnum, IM_RECORD_PLAY_PERCENT_NOTIFY);
        CVIM_NAME(ProtocolEnum, IM_TOOL_HAS_CACHE_FILE);
        CVIM_NAME(ProtocolEnum, IM_TEXT_TO_VOICE_REQ);
        CVIM_NAME(ProtocolEnum, IM_TEXT_TO_VOICE_RESP);
        CVIM_NAME(ProtocolEnum, IM_CHANNEL_LOGIN_REQ);
        CVIM_NAME(ProtocolEnum, IM_CHANNEL_LOGIN_RESP);
        CVIM_NAME(ProtocolEnum, IM_CHANNEL_LOGOUT_REQ);
        CVIM_NAME(ProtocolEnum, IM_CHANNEL_MODIFY_REQ);
        CVIM_NAME(ProtocolEnum, IM_CHANNEL_MODIFY_RESP);
    }
    return Number(v);
}

std::string NameOf(Net v) {
    switch (v) {
        CVIM_NAME(Net, NetDisconnect);
        CVIM_NAME(Net, NetConnect);
    }
    return Number(v);
}

std::string NameOf(Imspeech_language v) {
    switch (v) {
        CVIM_NAME(Imspeech_language, im_speech_zn);
        CVIM_NAME(Imspeech_language, im_speech_ct);
        CVIM_NAME(Imspeech_language, im_speech_en);
    }
    // The languages start at 1, so a zero value ends here as "0", whereas zero has a name in
    // Imspeech_outlanguage.
    return Number(v);
}

std::string NameOf(Imspeech_outlanguage v) {
    switch (v) {
        CVIM_NAME(Imspeech_outlanguage, im_speechout_simplified);
        CVIM_NAME(Imspeech_outlanguage, im_speechout_traditional);
    }
    return Number(v);
}

#undef CVIM_NAME

}  // namespace CloudVoiceIM
