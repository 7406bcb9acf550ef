// The native bridge to the voice SDK "CvImSdk", and the way its answers come back.
//
// Every entry of the library is looked up by name at its first call; a missing one raises
// native::NotSupportedError naming it, and the next call looks again. The SDK answers through
// CallBack, on a thread of its own: the callback reads the packet into a record, which puts
// itself into eventQueue; this component's Update moves whatever is queued to the main thread
// once per frame and hands each record to the listeners of its id (EventListenerManager).
//
// Threads: CallBack, the static readers, IntPtrToString and eventQueue's Enqueue run on the
// SDK's thread; everything else on the main thread. The two share only eventQueue.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "voice/cloud_voice_msg.h"
#include "voice/mono_singleton.h"
#include "voice/protocol.h"

namespace CloudVoiceIM {

// The function the SDK calls with each answer: channel, answer id, packet, and the context
// given at initialisation.
using CloudVoiceCallBack = void (*)(CmdChannel type, uint32_t cmdid, uint32_t parser, uint32_t context);

// One queued answer: its id and its record.
struct InvokeEventClass {
    InvokeEventClass(ProtocolEnum eventType, std::shared_ptr<CloudVoiceMsgBase> dataObj)
        : eventType(eventType), dataObj(std::move(dataObj)) {}
    ProtocolEnum eventType;
    std::shared_ptr<CloudVoiceMsgBase> dataObj;
};

class CloudVoiceImInterface : public MonoSingleton<CloudVoiceImInterface> {
public:
    static constexpr const char* kFullName = "CloudVoiceIM.CloudVoiceImInterface";
    const char* TypeName() const override { return "CloudVoiceImInterface"; }

    // The queue between the SDK's thread and the main thread. The lock is held only to append
    // or to move everything queued out.
    class MyQueue {
    public:
        void Enqueue(InvokeEventClass item);
        // Moves every queued item, oldest first, to the end of outQ; false when none was queued.
        bool GetData(std::deque<InvokeEventClass>& outQ);

    private:
        std::mutex _lock;
        std::deque<InvokeEventClass> myQueue;
    };
    // The one queue of the process; it exists before any instance and outlives them all.
    static MyQueue& eventQueue();

    // Marks the scene object to survive scene loads.
    void Init() override;

    // CloudVoice_IM_Init with CallBack; the SDK's result, unchanged.
    int InitSDK(uint32_t context, uint32_t appid, const std::string& path, bool isTest);
    // CloudVoice_IM_Release. The quit notice does not call it: the shell's teardown does, through
    // Shutdown.
    void ReleaseSDK();
    // The bridge's end, for the shell's teardown: when the SDK has been initialised and not
    // released since, the answers still queued for the main thread are dropped, the SDK is
    // released once (its thread ends, and the answers it has not delivered go with it), and
    // whatever its thread queued until then is dropped too: no answer is dispatched afterwards.
    // An SDK never initialised is left alone (its library is not even loaded). Main thread;
    // later calls do nothing until the SDK is initialised again.
    static void Shutdown();

    // One-to-one forwarders to the library's entries.
    int CV_SendCmd(CmdChannel type, ProtocolEnum cmdid, uint32_t parser);
    uint32_t CVpacket_get_parser();
    void CVparser_set_object(uint32_t parser, uint8_t field, uint32_t value);
    void CVparser_set_uint8(uint32_t parser, uint8_t field, int value);
    void CVparser_set_integer(uint32_t parser, uint8_t field, int value);
    void CVparser_set_string(uint32_t parser, uint8_t field, const std::string& value);
    void CVparser_set_buffer(uint32_t parser, uint8_t field, const void* data, int length);

    // Readers of an answer's packet, for any thread. The field number's low 8 bits are used.
    static int parser_get_integer(uint32_t parser, uint32_t field, int index);
    static uint32_t parser_get_uint32(uint32_t parser, uint32_t field, int index);
    // The SDK's own text (null when the field has none); copy it with IntPtrToString.
    static const char* parser_get_string(uint32_t parser, uint32_t field, int index);
    static bool parser_is_empty(uint32_t parser, uint32_t field, int index);
    static void parser_get_object(uint32_t parser, uint32_t field, uint32_t obj, int index);
    static uint8_t parser_get_uint8(uint32_t parser, uint32_t field, int index);

    // The answer callback handed to the SDK. Logs the answer, then reads its record (which
    // queues itself). No exception leaves it: one is logged, and the SDK's thread goes on.
    static void CallBack(CmdChannel type, uint32_t cmdid, uint32_t parser, uint32_t context) noexcept;
    // A copy of the NUL-terminated UTF-8 text at the address, ill-formed bytes as U+FFFD; a null
    // address reads as the empty text. The SDK's text is not freed.
    static std::string IntPtrToString(const char* address);

protected:
    // The per-frame drain: each record queued until now goes to the listeners of its id, in
    // the order the records were queued; one queued during the drain waits for the next frame.
    void Update() override;
    // The native bridge outlives the quit notice: its instance stays and the SDK is not released.
    void OnApplicationQuit() override {}

private:
    static void DropQueued();

    std::deque<InvokeEventClass> tmpQ;
};

}  // namespace CloudVoiceIM
