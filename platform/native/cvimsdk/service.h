// The in-process voice service behind the C entries. Sending a command applies it to the
// service's state at once, under one lock, and queues the answers it earns; the delivery
// thread hands those to the callback in queue order, outside the lock, so the callback may
// read its packet and send new commands. Everything here is deterministic: no timers and no
// randomness, so a test sees the same answers for the same requests.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/native/cvimsdk/cvimsdk.h"
#include "platform/native/cvimsdk/packet.h"

namespace cvim {

class Service {
public:
    // The process's service, made on first use; never destroyed, as its thread may outlive
    // static destruction.
    static Service& Get();
    // Puts a fresh service, as construction makes it, in place of the process's one: the
    // delivery thread of the one it replaces is stopped first, then that service is destroyed.
    // Nothing may use the old service on another thread meanwhile.
    static void Replace();
    // Stops the delivery thread.
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    int32_t Init(CloudVoiceCallBack callback, uint32_t context, uint32_t appid, const char* path, int32_t test);
    void Release();
    int32_t SendCmd(int32_t type, uint32_t cmdid, uint32_t parser);

    uint32_t NewPacket();
    uint32_t NewChildPacket(uint32_t parent);

    // Runs f(Packet&) on the open packet under the lock; false (and no call) when unknown.
    template <class F>
    bool With(uint32_t handle, F&& f) {
        std::lock_guard lock(_mutex);
        Packet* p = Find(handle);
        if (!p) return false;
        f(*p);
        return true;
    }
    // As With, on two packets at once (object copies); both must be open.
    template <class F>
    bool WithTwo(uint32_t a, uint32_t b, F&& f) {
        std::lock_guard lock(_mutex);
        Packet* pa = Find(a);
        Packet* pb = Find(b);
        if (!pa || !pb) return false;
        f(*pa, *pb);
        return true;
    }

    void FailSend(uint32_t cmdid, int32_t result);
    void FailAnswer(uint32_t cmdid, int32_t result, const char* msg);
    int32_t Notify(int32_t type, uint32_t cmdid, uint32_t parser);
    bool WaitIdle(int32_t timeoutMs);
    int32_t RequestCount();
    int32_t Request(int32_t index, int32_t* type, uint32_t* cmdid, char* out, int32_t capacity);

private:
    struct Open {
        Packet packet;
        uint64_t born;
        uint32_t owner;   // the packet it belongs to, or 0
        bool delivering;  // an answer the callback is reading: not ours to drop
    };
    struct Answer {
        int32_t type;
        uint32_t cmdid;
        Packet packet;
    };
    using Answers = std::vector<Answer>;
    struct Logged {
        int32_t type;
        uint32_t cmdid;
        std::string fields;
    };
    struct Failure {
        int32_t result;
        std::string msg;
    };

    Service() = default;
    void Deliver();
    Packet* Find(uint32_t handle);
    uint32_t Insert(Packet packet, uint32_t owner, bool delivering);
    void Erase(uint32_t handle);
    void DropOldestIfFull();
    void StopWorker(std::unique_lock<std::mutex>& lock);
    void ForgetPackets();

    // One per command the service serves: reads the request, changes state, adds answers.
    int32_t Dispatch(uint32_t cmdid, const Packet& req, Answers& out);
    int32_t ThirdLogin(const Packet& req, Answers& out);
    int32_t Logout(Answers& out);
    int32_t RecordStart(const Packet& req, Answers& out);
    int32_t RecordStop(Answers& out);
    int32_t StartPlay(const Packet& req, Answers& out);
    int32_t SpeechStart(const Packet& req, Answers& out);
    int32_t SetLanguage(const Packet& req);
    int32_t UploadFile(const Packet& req, Answers& out);
    int32_t DownloadFile(const Packet& req, Answers& out);
    int32_t RecordSetInfo(const Packet& req);
    int32_t HasCacheFile(const Packet& req);
    int32_t TextToVoice(const Packet& req, Answers& out);
    std::optional<Failure> TakeFailure(uint32_t cmdid);
    std::string Recognise(const std::string& source) const;
    std::string NextFileId();

    std::mutex _mutex;
    std::condition_variable _wake;  // the delivery thread waits for answers or stop
    std::condition_variable _idle;  // WaitIdle waits for the queue to run dry

    std::unordered_map<uint32_t, Open> _packets;
    uint32_t _nextHandle = 1;
    uint64_t _born = 0;

    std::deque<Answers> _queue;  // one entry per send; at most CVIM_MAX_QUEUED_ANSWERS
    bool _delivering = false;
    std::thread _worker;
    std::thread::id _workerId;
    bool _running = false;
    bool _stop = false;

    CloudVoiceCallBack _callback = nullptr;
    uint32_t _context = 0;
    std::string _path;

    // The voice state the commands change.
    bool _loggedIn = false;
    bool _recording = false;
    std::string _recordPath, _recordExt;
    int32_t _recordSpeech = 0;
    int32_t _maxSeconds = 60;
    bool _volumeNotices = false;
    int32_t _language = 1, _outLanguage = 0;
    std::set<std::string> _cache;
    uint32_t _fileSerial = 0;

    std::map<uint32_t, int32_t> _failSend;
    std::map<uint32_t, Failure> _failAnswer;
    std::deque<Logged> _journal;
};

}  // namespace cvim
