/*
 * Carries commands out to the voice library and its answers back to the game. On the way out the
 * main thread gets a packet, sets its fields by number and sends it under a channel and a command
 * id, each step a direct call into a library entry. On the way back CallBack turns a packet into a
 * record on the SDK's thread, and the record waits in one process-wide queue until Update hands it
 * to the listeners. A flag kept per instance set remembers that InitSDK ran, which is how Shutdown
 * knows whether there is an SDK to release.
 */
#include "voice/cloud_voice_im_interface.h"

#include <cstring>
#include <typeinfo>

#include "platform/engine/log.h"
#include "platform/native/resolver.h"
#include "voice/event_listener_manager.h"
#include "voice/utf8_text.h"

namespace CloudVoiceIM {

namespace {
constexpr const char* kModule = "CvImSdk";

// The library's entries, by name; each is resolved at its first call.
native::Entry<int32_t(CloudVoiceCallBack, uint32_t, uint32_t, const char*, int32_t)> IM_Init{kModule,
                                                                                             "CloudVoice_IM_Init"};
native::Entry<void()> IM_Release{kModule, "CloudVoice_IM_Release"};
native::Entry<int32_t(int32_t, uint32_t, uint32_t)> IM_SendCmd{kModule, "CloudVoice_IM_SendCmd"};
native::Entry<uint32_t()> GetParser{kModule, "cloudvoice_packet_get_parser"};
native::Entry<void(uint32_t, uint8_t, uint32_t)> SetObject{kModule, "parser_set_object"};
native::Entry<void(uint32_t, uint8_t, int32_t)> SetUInt8{kModule, "parser_set_uint8"};
native::Entry<void(uint32_t, uint8_t, int32_t)> SetInteger{kModule, "parser_set_integer"};
native::Entry<void(uint32_t, uint8_t, const char*)> SetString{kModule, "parser_set_string"};
native::Entry<void(uint32_t, uint8_t, const void*, int32_t)> SetBuffer{kModule, "parser_set_buffer"};
native::Entry<void(uint32_t, uint8_t, uint32_t, int32_t)> GetObject{kModule, "parser_get_object"};
native::Entry<uint8_t(uint32_t, uint8_t, int32_t)> GetUInt8{kModule, "parser_get_uint8"};
native::Entry<int32_t(uint32_t, uint8_t, int32_t)> GetInteger{kModule, "parser_get_integer"};
native::Entry<const char*(uint32_t, uint8_t, int32_t)> GetString{kModule, "parser_get_string"};
native::Entry<int32_t(uint32_t, uint8_t, int32_t)> IsEmpty{kModule, "parser_is_empty"};

// The library takes field numbers as one byte while the readers accept 32 bits: 3 stays 3, and 258
// (0x102) becomes 2.
uint8_t Field(uint32_t field) { return static_cast<uint8_t>(field & 0xFF); }

// The function the SDK holds: kept for the whole process, so it never goes stale.
CloudVoiceCallBack KeptCallBack() {
    static const CloudVoiceCallBack kept = &CloudVoiceImInterface::CallBack;
    return kept;
}
}  // namespace

// --- the queue --------------------------------------------------------------------------------

void CloudVoiceImInterface::MyQueue::Enqueue(InvokeEventClass item) {
    // The item comes in by value, so under the lock it is only moved into place.
    std::lock_guard guard(_lock);
    myQueue.push_back(std::move(item));
}

bool CloudVoiceImInterface::MyQueue::GetData(std::deque<InvokeEventClass>& outQ) {
    std::lock_guard guard(_lock);
    if (myQueue.empty()) return false;
    // Appends instead of swapping, so items the caller still holds in outQ stay ahead of the newer
    // ones.
    for (auto& item : myQueue) outQ.push_back(std::move(item));
    // The moved-from items still occupy the deque; without the clear the next call would hand them
    // out again with null records.
    myQueue.clear();
    return true;
}

namespace {
// InitSDK has run since the last release (main thread); a fresh instance set starts without.
struct SdkState {
    bool initialised = false;
};
// Returns a reference, so callers both read the flag and assign through it.
bool& SdkInitialised() { return engine::InstanceSet::Get<SdkState>().initialised; }
}  // namespace

CloudVoiceImInterface::MyQueue& CloudVoiceImInterface::eventQueue() {
    // A function-local static is initialised exactly once, even when the SDK's thread and the main
    // thread both get here first.
    static MyQueue* queue = new MyQueue();  // never destroyed: the SDK's thread may still append at exit
    return *queue;
}

// --- the component ----------------------------------------------------------------------------

void CloudVoiceImInterface::Init() {
    MonoSingleton::Init();
    gameObject()->SetDontDestroyOnLoad(true);
}

void CloudVoiceImInterface::Update() {
    if (!eventQueue().GetData(tmpQ)) return;
    while (!tmpQ.empty()) {
        // Taken out of tmpQ before the listeners run, so tmpQ no longer holds it whatever they do;
        // the local keeps the record alive through the call.
        InvokeEventClass event = std::move(tmpQ.front());
        tmpQ.pop_front();
        EventListenerManager::Invoke(event.eventType, event.dataObj);
    }
}

int CloudVoiceImInterface::InitSDK(uint32_t context, uint32_t appid, const std::string& path, bool isTest) {
    SdkInitialised() = true;  // whatever the result: a release then costs nothing
    return IM_Init(KeptCallBack(), context, appid, path.c_str(), isTest ? 1 : 0);
}

// Unlike Shutdown, this releases without looking at the flag and leaves queued answers in place,
// so Update still dispatches them. Clearing the flag keeps a later Shutdown from releasing a
// second time.
void CloudVoiceImInterface::ReleaseSDK() {
    SdkInitialised() = false;
    IM_Release();
}

void CloudVoiceImInterface::DropQueued() {
    // The records move into a local and are destroyed on return, after GetData has let go of the
    // lock, so their destructors do not hold up the SDK's thread.
    std::deque<InvokeEventClass> dropped;
    eventQueue().GetData(dropped);
}

void CloudVoiceImInterface::Shutdown() {
    if (!SdkInitialised()) return;
    DropQueued();
    SdkInitialised() = false;
    IM_Release();
    // CallBack can still queue answers while IM_Release runs, so the first drop alone would leave
    // those behind.
    DropQueued();
}

// The result goes back unchanged; CloudVoiceImSDK reads 0 as taken and anything else as turned
// down.
int CloudVoiceImInterface::CV_SendCmd(CmdChannel type, ProtocolEnum cmdid, uint32_t parser) {
    return IM_SendCmd(static_cast<int32_t>(type), static_cast<uint32_t>(cmdid), parser);
}

uint32_t CloudVoiceImInterface::CVpacket_get_parser() { return GetParser(); }

void CloudVoiceImInterface::CVparser_set_object(uint32_t parser, uint8_t field, uint32_t value) {
    SetObject(parser, field, value);
}
void CloudVoiceImInterface::CVparser_set_uint8(uint32_t parser, uint8_t field, int value) {
    SetUInt8(parser, field, value);
}
void CloudVoiceImInterface::CVparser_set_integer(uint32_t parser, uint8_t field, int value) {
    SetInteger(parser, field, value);
}
// The text crosses as a NUL-terminated pointer without its length: "ab", a NUL and "cd" would
// arrive as "ab". CloudVoiceImSDK therefore checks its texts before it sets them.
void CloudVoiceImInterface::CVparser_set_string(uint32_t parser, uint8_t field, const std::string& value) {
    SetString(parser, field, value.c_str());
}
// The length travels beside the pointer, so the data may hold zero bytes, which a string field
// could not carry.
void CloudVoiceImInterface::CVparser_set_buffer(uint32_t parser, uint8_t field, const void* data, int length) {
    SetBuffer(parser, field, data, length);
}

// --- the way back (SDK thread) ----------------------------------------------------------------

int CloudVoiceImInterface::parser_get_integer(uint32_t parser, uint32_t field, int index) {
    return GetInteger(parser, Field(field), index);
}
// Reads through the signed entry and converts the result modulo 2^32, so an answer of -1 comes
// back as 4294967295.
uint32_t CloudVoiceImInterface::parser_get_uint32(uint32_t parser, uint32_t field, int index) {
    return static_cast<uint32_t>(GetInteger(parser, Field(field), index));
}
const char* CloudVoiceImInterface::parser_get_string(uint32_t parser, uint32_t field, int index) {
    return GetString(parser, Field(field), index);
}
bool CloudVoiceImInterface::parser_is_empty(uint32_t parser, uint32_t field, int index) {
    return IsEmpty(parser, Field(field), index) != 0;
}
void CloudVoiceImInterface::parser_get_object(uint32_t parser, uint32_t field, uint32_t obj, int index) {
    GetObject(parser, Field(field), obj, index);
}
uint8_t CloudVoiceImInterface::parser_get_uint8(uint32_t parser, uint32_t field, int index) {
    return GetUInt8(parser, Field(field), index);
}

void CloudVoiceImInterface::CallBack(CmdChannel type, uint32_t cmdid, uint32_t parser, uint32_t context) noexcept {
    (void)context;
    // The log line is inside the try as well, since building its text can throw. Whatever reading
    // a record throws must derive from std::exception: the function is noexcept, so any other type
    // would end the process.
    try {
        engine::Debug::Log("CloudVoiceImInterface.CallBack: " + NameOf(type) + "; " +
                           NameOf(static_cast<ProtocolEnum>(cmdid)));
        CloudVoiceMsgBase::GetMsg(cmdid, parser);  // the record has queued itself
    } catch (const std::exception& e) {
        // The SDK's frames are C: nothing may unwind into them.
        engine::Debug::LogError("CloudVoiceImInterface.CallBack: the answer " + std::to_string(cmdid) +
                                " could not be read: " + typeid(e).name() + ": " + e.what());
    }
}

std::string CloudVoiceImInterface::IntPtrToString(const char* address) {
    if (!address) return {};
    return DecodeUtf8(std::string_view(address, std::strlen(address)));
}

}  // namespace CloudVoiceIM
