/*
 * Simulates a voice and messaging service: it keeps open packets by handle, applies commands to
 * in-memory state and delivers made-up answers through a callback. SendCmd takes a packet, logs it
 * and runs one handler through Dispatch, which changes the state and fills a list of answers. The
 * list goes onto a queue, from which the worker thread in Deliver hands the answers to the
 * callback one by one. One mutex guards the state and is released while a callback runs or a
 * thread is joined. Init must succeed before commands are accepted, but packets can be made
 * earlier. The last methods let tests plan failures, inject notices and read the log.
 */
#include "platform/native/cvimsdk/service.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>

namespace cvim {

namespace {

// Channels and command ids of the protocol: 0x10000 | channel << 12 | n.
enum Channel : int32_t { kLogin = 1, kChannel = 6, kTools = 9 };
// Id(kLogin, 2) is 0x10000 | 0x1000 | 2 = 0x11002, and Id(kTools, 35) is 0x19023. `n` must stay
// below 4096, or it would run into the channel bits.
constexpr uint32_t Id(int32_t channel, uint32_t n) { return 0x10000u | (static_cast<uint32_t>(channel) << 12) | n; }

constexpr uint32_t kThirdLoginReq = Id(kLogin, 2), kThirdLoginResp = Id(kLogin, 3);
constexpr uint32_t kLogoutReq = Id(kLogin, 4), kNetStateNotify = Id(kLogin, 22);
constexpr uint32_t kChannelLoginResp = Id(kChannel, 8);
constexpr uint32_t kRecordStartReq = Id(kTools, 0), kRecordStopReq = Id(kTools, 1), kRecordStopResp = Id(kTools, 2);
constexpr uint32_t kStartPlayReq = Id(kTools, 3), kFinishPlayResp = Id(kTools, 4), kStopPlayReq = Id(kTools, 5);
constexpr uint32_t kSpeechStartReq = Id(kTools, 6), kSpeechStopResp = Id(kTools, 9), kSetLanguageReq = Id(kTools, 8);
constexpr uint32_t kUploadReq = Id(kTools, 16), kUploadResp = Id(kTools, 17);
constexpr uint32_t kDownloadReq = Id(kTools, 18), kDownloadResp = Id(kTools, 19);
constexpr uint32_t kSetInfoReq = Id(kTools, 20), kVolumeNotify = Id(kTools, 21), kPlayPercentNotify = Id(kTools, 22);
constexpr uint32_t kHasCacheFile = Id(kTools, 23);
constexpr uint32_t kTextToVoiceReq = Id(kTools, 35), kTextToVoiceResp = Id(kTools, 36);

constexpr int32_t kNetDisconnect = 0, kNetConnect = 1;
constexpr int32_t kRecordedMs = 2000;  // every recording of the stand-in lasts two seconds
constexpr int32_t kVolume = 35;
constexpr size_t kJournalSize = 64;

// The inverse of Id for the channel: 0x19023 >> 12 is 0x19, and its low 4 bits are 9.
int32_t ChannelOf(uint32_t cmdid) { return static_cast<int32_t>((cmdid >> 12) & 0xF); }

// An absent field, one of another kind and an empty text all come back as empty. Handlers that
// must tell them apart call String themselves.
std::string Text(const Packet& p, uint8_t field) {
    const std::string* s = p.String(field);
    return s ? *s : std::string();
}

// The 32-bit FNV-1a hash; the wrap-around of unsigned multiplication is part of it. Reading the
// bytes as unsigned char keeps those above 127 from being sign-extended. Equal texts give equal
// numbers, which keeps user ids and speech file names repeatable.
uint32_t Fnv1a(const std::string& s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}

// "/a/b.amr" gives "b.amr"; a path that ends in a slash gives an empty name.
std::string BaseName(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Appends one answer and fills its fields; answers are small, so the caps never bite.
template <class Answers>
class AnswerBuilder {
public:
    AnswerBuilder(Answers& out, int32_t type, uint32_t cmdid) : _out(out) { _out.push_back({type, cmdid, {}}); }
    AnswerBuilder& I(uint8_t f, int32_t v) {
        _out.back().packet.AddInteger(f, v);
        return *this;
    }
    AnswerBuilder& S(uint8_t f, const std::string& v) {
        _out.back().packet.AddString(f, v);
        return *this;
    }

private:
    Answers& _out;
};
}  // namespace

namespace {
std::atomic<Service*> g_service{nullptr};
std::mutex& ReplaceMutex() {
    static std::mutex* mutex = new std::mutex;  // never destroyed, as the service is not
    return *mutex;
}
}  // namespace

Service& Service::Get() {
    // The acquire load pairs with the release stores below, so a thread that sees the pointer also
    // sees the finished object, without taking the lock.
    if (Service* s = g_service.load(std::memory_order_acquire)) return *s;
    std::lock_guard lock(ReplaceMutex());
    // Checked again under the lock, since several threads may have found no service at the same
    // time.
    if (!g_service.load()) g_service.store(new Service(), std::memory_order_release);
    return *g_service.load();
}

// Meant for a thread other than the delivery thread: only there does Release join the worker,
// which must have ended before the delete. Nobody may still be using a reference to the old
// service by then.
void Service::Replace() {
    std::lock_guard lock(ReplaceMutex());
    Service* old = g_service.load();
    if (old) old->Release();  // its callbacks may still reach the service through the entries
    // The new service is published before the old one is deleted, so Get does not hand out a
    // pointer to a deleted object.
    g_service.store(new Service(), std::memory_order_release);
    delete old;
}

Service::~Service() { Release(); }

// --- lifetime ---------------------------------------------------------------------------------

int32_t Service::Init(CloudVoiceCallBack callback, uint32_t context, uint32_t appid, const char* path, int32_t test) {
    (void)test;  // the stand-in has one environment only
    std::unique_lock lock(_mutex);
    // Arguments are judged before the state, so a null callback is reported as a bad argument even
    // while the service runs.
    if (!callback || appid == 0) return CVIM_ERR_BAD_ARGUMENT;
    if (_running) return CVIM_ERR_ALREADY_INITIALISED;
    // Inside the callback after a Release there: that thread cannot wait for itself to end.
    if (std::this_thread::get_id() == _workerId) return CVIM_ERR_STATE;
    // A thread that a Release from inside the callback told to stop may still be finishing.
    if (_worker.joinable()) {
        // The old thread needs _mutex to leave Deliver, so waiting for it with the lock held would
        // deadlock. Moving it to a local first keeps a second caller from joining it too.
        std::thread old = std::move(_worker);
        lock.unlock();
        old.join();
        lock.lock();
        if (_running) return CVIM_ERR_ALREADY_INITIALISED;  // another Init won meanwhile
        // What that Release could not clean up from inside the callback goes now.
        _workerId = {};
        ForgetPackets();
        _loggedIn = _recording = false;
    }
    _callback = callback;
    _context = context;
    // The length is bounded, so a path without a NUL is cut at the cap and not read beyond it.
    _path = path ? std::string(path, strnlen(path, CVIM_MAX_STRING_BYTES)) : std::string();
    _running = true;
    _stop = false;
    // The new thread blocks on _mutex until Init returns, so no callback can run before _workerId
    // is set. The checks for calls from inside a callback depend on that.
    _worker = std::thread([this] { Deliver(); });
    _workerId = _worker.get_id();
    return CVIM_OK;
}

void Service::Release() {
    std::unique_lock lock(_mutex);
    StopWorker(lock);
}

void Service::StopWorker(std::unique_lock<std::mutex>& lock) {
    // Cleared first because the lock is given up during the join below: SendCmd and Notify refuse
    // new work in that time.
    _running = false;
    _stop = true;
    _queue.clear();
    _wake.notify_all();
    // A thread cannot join itself. The thread object, the packets and the login state stay behind,
    // and a later Release from another thread or the next Init clears them.
    if (std::this_thread::get_id() == _workerId) return;  // the thread ends once the callback returns
    if (_worker.joinable()) {
        std::thread worker = std::move(_worker);
        // The worker has to take _mutex again after its callback, so the join must happen without
        // the lock.
        lock.unlock();
        worker.join();
        lock.lock();
    }
    _workerId = {};
    ForgetPackets();
    _loggedIn = _recording = false;
    // WaitIdle counts a stopped service as idle, so its waiters must be woken here.
    _idle.notify_all();
}

void Service::ForgetPackets() {
    for (auto it = _packets.begin(); it != _packets.end();) {
        // A packet in the hands of a callback stays, because Deliver erases it after the callback
        // returns. Children carry the flag of their parent, so a packet and its children are kept
        // or dropped together.
        if (it->second.delivering)
            ++it;
        else
            it = _packets.erase(it);
    }
}

void Service::Deliver() {
    std::unique_lock lock(_mutex);
    for (;;) {
        // The condition is tested before sleeping, so work queued or a stop requested before the
        // thread got here is not missed.
        _wake.wait(lock, [this] { return _stop || !_queue.empty(); });
        // Stopping comes before delivering: answers still queued at that moment are not sent.
        if (_stop) break;
        // The list is taken out of the queue before its callbacks run, which frees its place for
        // commands sent from inside them.
        Answers answers = std::move(_queue.front());
        _queue.pop_front();
        // The queue may be empty while callbacks still run, so WaitIdle needs this flag as well.
        _delivering = true;
        for (Answer& a : answers) {
            // A Release during an earlier callback drops the remaining answers of the same
            // command.
            if (_stop) break;
            // The last argument marks the packet as being delivered: it does not count towards the
            // limit on open packets, and SendCmd and Notify refuse its handle.
            uint32_t handle = Insert(std::move(a.packet), 0, true);
            CloudVoiceCallBack callback = _callback;
            uint32_t context = _context;
            // The callback may call back into the service, whose methods take this mutex. Holding
            // it here would deadlock them.
            lock.unlock();
            callback(a.type, a.cmdid, handle, context);
            lock.lock();
            Erase(handle);  // with any packet the callback hung under it
        }
        _delivering = false;
        _idle.notify_all();
    }
    _delivering = false;
    _idle.notify_all();
}

// --- packets ----------------------------------------------------------------------------------

Packet* Service::Find(uint32_t handle) {
    // Takes no lock, so the caller must hold _mutex for as long as it uses the result.
    auto it = _packets.find(handle);
    return it == _packets.end() ? nullptr : &it->second.packet;
}

// Stores a packet under a new handle. The handle 0 is skipped because it means no packet, and so
// are handles still open, which matters once the 32-bit counter wraps.
uint32_t Service::Insert(Packet packet, uint32_t owner, bool delivering) {
    if (!delivering) DropOldestIfFull();
    while (_nextHandle == 0 || _packets.count(_nextHandle)) ++_nextHandle;
    uint32_t handle = _nextHandle++;
    _packets.emplace(handle, Open{std::move(packet), ++_born, owner, delivering});
    return handle;
}

// Removes a packet and all that hang under it, at whatever depth. If 5 owns 6 and 6 owns 7,
// Erase(5) removes 5, finds 6 and calls itself, and that call removes 6 and then 7. An unknown
// handle does no harm.
void Service::Erase(uint32_t handle) {
    _packets.erase(handle);
    for (auto it = _packets.begin(); it != _packets.end();) {
        if (it->second.owner == handle) {
            uint32_t child = it->first;
            Erase(child);  // its own children too; restart, the map changed
            it = _packets.begin();
        } else {
            ++it;
        }
    }
}

void Service::DropOldestIfFull() {
    // Callers never free packets, so unsent ones would pile up without end: the oldest goes.
    size_t open = 0;
    uint32_t oldest = 0;
    uint64_t oldestBorn = UINT64_MAX;
    for (auto& [handle, o] : _packets) {
        if (o.delivering) continue;
        ++open;
        // Children count towards the limit but are not candidates themselves, since dropping a
        // parent takes them along. Age comes from the rising birth number, because handles stop
        // being in order once they wrap.
        if (o.owner == 0 && o.born < oldestBorn) {
            oldestBorn = o.born;
            oldest = handle;
        }
    }
    if (open >= CVIM_MAX_OPEN_PACKETS && oldest) Erase(oldest);
}

uint32_t Service::NewPacket() {
    std::lock_guard lock(_mutex);
    return Insert(Packet{}, 0, false);
}

uint32_t Service::NewChildPacket(uint32_t parent) {
    std::lock_guard lock(_mutex);
    auto it = _packets.find(parent);
    // An unknown parent gives 0, the handle that means no packet.
    if (it == _packets.end()) return 0;
    bool delivering = it->second.delivering;  // a child of an answer goes with the answer
    return Insert(Packet{}, parent, delivering);
}

// --- commands ---------------------------------------------------------------------------------

int32_t Service::SendCmd(int32_t type, uint32_t cmdid, uint32_t parser) {
    std::lock_guard lock(_mutex);
    if (!_running) return CVIM_ERR_NOT_INITIALISED;
    auto it = _packets.find(parser);
    // Answers being delivered and child packets cannot be sent. A refusal up to this point leaves
    // the packet as it was.
    if (it == _packets.end() || it->second.delivering || it->second.owner != 0) return CVIM_ERR_BAD_PACKET;
    // A sent packet is the service's from now on: the caller never frees it.
    Packet req = std::move(it->second.packet);
    // From here on the packet is used up whatever the result, CVIM_ERR_BUSY included, so a retry
    // needs a fresh one. Its children go as well; objects stored in it are copies and are not
    // affected.
    Erase(parser);
    // Logged before the checks below, so refused commands show up in the journal too.
    _journal.push_back({type, cmdid, req.Describe()});
    if (_journal.size() > kJournalSize) _journal.pop_front();

    // A planned failure applies once and comes before the check of the id, so it works for unknown
    // commands as well.
    if (auto f = _failSend.find(cmdid); f != _failSend.end()) {
        int32_t result = f->second;
        _failSend.erase(f);
        return result;
    }
    // Id always sets the bits above 15 to 1, and the channel inside the id must match the one
    // given. 0x19000 sent on channel 1 is refused because its own channel is 9.
    if ((cmdid >> 16) != 1 || ChannelOf(cmdid) != type) return CVIM_ERR_BAD_COMMAND;
    // Checked before Dispatch, so a command refused for lack of room has not changed any state.
    if (_queue.size() >= CVIM_MAX_QUEUED_ANSWERS) return CVIM_ERR_BUSY;

    Answers answers;
    int32_t result = Dispatch(cmdid, req, answers);
    // All answers of one command form a single queue entry and stay together. Commands such as
    // SetLanguage produce none, and nothing is queued for them.
    if (result == CVIM_OK && !answers.empty()) {
        _queue.push_back(std::move(answers));
        _wake.notify_one();
    }
    return result;
}

int32_t Service::Dispatch(uint32_t cmdid, const Packet& req, Answers& out) {
    // Handlers run with _mutex held and report problems in two ways: a result other than CVIM_OK
    // refuses the command at once, while a failure of the simulated work returns CVIM_OK and
    // travels in the answer.
    switch (cmdid) {
        case kThirdLoginReq: return ThirdLogin(req, out);
        case kLogoutReq: return Logout(out);
        case kRecordStartReq: return RecordStart(req, out);
        case kRecordStopReq: return RecordStop(out);
        case kStartPlayReq: return StartPlay(req, out);
        case kStopPlayReq: return CVIM_OK;  // playback ends as it is started: nothing to stop
        case kSpeechStartReq: return SpeechStart(req, out);
        case kSetLanguageReq: return SetLanguage(req);
        case kUploadReq: return UploadFile(req, out);
        case kDownloadReq: return DownloadFile(req, out);
        case kSetInfoReq: return RecordSetInfo(req);
        case kHasCacheFile: return HasCacheFile(req);
        case kTextToVoiceReq: return TextToVoice(req, out);
        default: return CVIM_ERR_BAD_COMMAND;
    }
}

// Hands out a planned failure and forgets it, so the next command with the same id behaves
// normally.
std::optional<Service::Failure> Service::TakeFailure(uint32_t cmdid) {
    auto it = _failAnswer.find(cmdid);
    if (it == _failAnswer.end()) return std::nullopt;
    Failure f = std::move(it->second);
    _failAnswer.erase(it);
    return f;
}

// 1 token, 2 game server, 3 channels to join (repeated), 4 read status.
int32_t Service::ThirdLogin(const Packet& req, Answers& out) {
    const std::string token = Text(req, 1);
    auto fail = TakeFailure(kThirdLoginReq);
    // A planned failure wins over the missing token; either way the caller gets an answer with
    // user id 0 and the login state does not change.
    if (!fail && token.empty()) fail = Failure{CVIM_ERR_MISSING_FIELD, "no third-party token"};
    if (fail) {
        AnswerBuilder(out, kLogin, kThirdLoginResp).I(1, fail->result).S(2, fail->msg).I(3, 0);
        return CVIM_OK;
    }
    // Clearing the top bit keeps the id from turning negative as an int32_t. The same token gives
    // the same user each time.
    int32_t userId = static_cast<int32_t>(Fnv1a(token) & 0x7FFFFFFF);
    _loggedIn = true;
    AnswerBuilder(out, kLogin, kNetStateNotify).I(1, kNetConnect);
    AnswerBuilder(out, kLogin, kThirdLoginResp)
        .I(1, CVIM_OK)
        .S(2, "")
        .I(3, userId)
        .S(4, "player " + std::to_string(userId))
        .S(5, "https://cvim.invalid/icons/" + std::to_string(userId) + ".png")
        .S(6, token)
        .S(7, "user of " + Text(req, 2));
    AnswerBuilder ch(out, kChannel, kChannelLoginResp);
    ch.I(1, CVIM_OK).S(2, "");
    // Echoes the requested channels as repeated elements of field 3 and stops at the first index
    // that holds no string.
    for (int32_t i = 0; const std::string* wild = req.String(3, i); ++i) ch.S(3, *wild);
    ch.S(4, "welcome");
    return CVIM_OK;
}

int32_t Service::Logout(Answers& out) {
    // Logging out without a login is refused at once and gives no answer.
    if (!_loggedIn) return CVIM_ERR_STATE;
    _loggedIn = false;
    AnswerBuilder(out, kLogin, kNetStateNotify).I(1, kNetDisconnect);
    return CVIM_OK;
}

// 1 file path, 2 ext, 3 speech (0: record only; otherwise upload and recognise at the stop).
int32_t Service::RecordStart(const Packet& req, Answers& out) {
    const std::string path = Text(req, 1);
    if (path.empty()) return CVIM_ERR_MISSING_FIELD;
    if (_recording) return CVIM_ERR_STATE;
    int32_t speech = 0;
    // An absent or mistyped field leaves `speech` at 0, which means record only.
    req.Integer(3, &speech);
    _recording = true;
    // Path, extension and speech mode are kept for RecordStop, whose own request carries none of
    // them.
    _recordPath = path;
    _recordExt = Text(req, 2);
    _recordSpeech = speech;
    if (_volumeNotices) AnswerBuilder(out, kTools, kVolumeNotify).S(1, _recordExt).I(2, kVolume);
    return CVIM_OK;
}

int32_t Service::RecordStop(Answers& out) {
    auto fail = TakeFailure(kRecordStopReq);
    // Stopping without a recording is reported in the answer, unlike a second RecordStart, which
    // is refused by its result.
    if (!fail && !_recording) fail = Failure{CVIM_ERR_STATE, "not recording"};
    if (fail) {
        AnswerBuilder(out, kTools, kRecordStopResp)
            .I(1, 0)
            .S(2, "")
            .S(3, _recording ? _recordExt : "")
            .I(4, fail->result)
            .S(5, fail->msg);
        // A failed stop ends the recording too, so the next RecordStart is not refused because of
        // it.
        _recording = false;
        return CVIM_OK;
    }
    _recording = false;
    // The limit set by RecordSetInfo shortens the fixed length: 1 second gives 1000 ms, while 600
    // seconds leave it at 2000 ms.
    int32_t ms = std::min(kRecordedMs, _maxSeconds * 1000);
    AnswerBuilder(out, kTools, kRecordStopResp).I(1, ms).S(2, _recordPath).S(3, _recordExt).I(4, CVIM_OK).S(5, "");
    if (_recordSpeech != 0) {
        std::string id = NextFileId();
        std::string url = "https://cvim.invalid/files/" + id;
        // The speech mode adds three answers after the stop answer: upload at 40 percent without a
        // url, upload at 100 percent with it, and then the recognised words.
        AnswerBuilder(out, kTools, kUploadResp).I(1, CVIM_OK).S(2, "").S(3, id).S(4, "").I(5, 40);
        AnswerBuilder(out, kTools, kUploadResp).I(1, CVIM_OK).S(2, "").S(3, id).S(4, url).I(5, 100);
        _cache.insert(url);
        AnswerBuilder(out, kTools, kSpeechStopResp)
            .I(1, CVIM_OK)
            .S(2, "")
            .S(3, Recognise(BaseName(_recordPath)))
            .S(4, _recordExt)
            .S(5, url);
    }
    return CVIM_OK;
}

// 1 url (optional), 2 file path (may be empty when a url is given), 3 ext.
int32_t Service::StartPlay(const Packet& req, Answers& out) {
    const std::string* ext = req.String(3);
    // Both fields must be present as strings but may be empty. A missing one is refused here; an
    // empty path without a url becomes a failure in the answer.
    if (!ext || !req.String(2)) return CVIM_ERR_MISSING_FIELD;
    const std::string url = Text(req, 1), path = Text(req, 2);
    auto fail = TakeFailure(kStartPlayReq);
    if (!fail && url.empty() && path.empty()) fail = Failure{CVIM_ERR_MISSING_FIELD, "nothing to play"};
    if (fail) {
        AnswerBuilder(out, kTools, kFinishPlayResp).I(1, fail->result).S(2, fail->msg).S(3, *ext);
        return CVIM_OK;
    }
    if (!url.empty()) _cache.insert(url);  // a played url is fetched, so it is cached from now on
    AnswerBuilder(out, kTools, kPlayPercentNotify).I(1, 50).S(2, *ext);
    AnswerBuilder(out, kTools, kPlayPercentNotify).I(1, 100).S(2, *ext);
    AnswerBuilder(out, kTools, kFinishPlayResp).I(1, CVIM_OK).S(2, "finished").S(3, *ext);
    return CVIM_OK;
}

// 1 file path, 2 ext, 3 source kind (0 file, 1 file or url, 2 url, 3 live), 4 url.
int32_t Service::SpeechStart(const Packet& req, Answers& out) {
    int32_t kind = 0;
    if (!req.Integer(3, &kind)) return CVIM_ERR_MISSING_FIELD;
    if (kind < 0 || kind > 3) return CVIM_ERR_BAD_ARGUMENT;
    const std::string path = Text(req, 1), ext = Text(req, 2), url = Text(req, 4);
    // Kind 1 with "/a/b.amr" gives "b.amr", and with an empty path it gives the url. Kind 0 with
    // an empty path falls back to the url in the same way, and kind 2 ignores the path.
    std::string source = kind == 3 ? "live" : (kind == 2 || path.empty()) ? url : BaseName(path);
    auto fail = TakeFailure(kSpeechStartReq);
    if (!fail && source.empty()) fail = Failure{CVIM_ERR_MISSING_FIELD, "nothing to recognise"};
    if (fail) {
        AnswerBuilder(out, kTools, kSpeechStopResp).I(1, fail->result).S(2, fail->msg).S(3, "").S(4, ext).S(5, url);
        return CVIM_OK;
    }
    AnswerBuilder(out, kTools, kSpeechStopResp).I(1, CVIM_OK).S(2, "").S(3, Recognise(source)).S(4, ext).S(5, url);
    return CVIM_OK;
}

// 1 input language (1 Mandarin, 2 Cantonese, 3 English), 2 script (0 simplified, 1 traditional).
int32_t Service::SetLanguage(const Packet& req) {
    int32_t lang = 0, out = 0;
    if (!req.Integer(1, &lang) || !req.Integer(2, &out)) return CVIM_ERR_MISSING_FIELD;
    // Both values are checked before either is stored, so a refused request keeps the old setting.
    // Recognise uses the language as an array index without a check of its own and depends on this
    // range.
    if (lang < 1 || lang > 3 || out < 0 || out > 1) return CVIM_ERR_BAD_ARGUMENT;
    _language = lang;
    _outLanguage = out;
    return CVIM_OK;
}

std::string Service::Recognise(const std::string& source) const {
    static const char* const kLanguages[] = {"", "zh", "yue", "en"};
    std::string tag = kLanguages[_language];
    // English has no script variant. Language 2 with script 1 gives "[yue-Hant] words of ...",
    // language 3 gives "[en] words of ...".
    if (_language != 3) tag += _outLanguage ? "-Hant" : "-Hans";
    return "[" + tag + "] words of " + source;
}

std::string Service::NextFileId() { return "voice-" + std::to_string(++_fileSerial); }

// 1 file path, 2 file id (made up when empty).
int32_t Service::UploadFile(const Packet& req, Answers& out) {
    const std::string path = Text(req, 1);
    std::string id = Text(req, 2);
    // The id is settled before the failure check, so a failed upload also reports one and uses up
    // a number.
    if (id.empty()) id = NextFileId();
    auto fail = TakeFailure(kUploadReq);
    if (!fail && path.empty()) fail = Failure{CVIM_ERR_MISSING_FIELD, "no file to upload"};
    if (fail) {
        AnswerBuilder(out, kTools, kUploadResp).I(1, fail->result).S(2, fail->msg).S(3, id).S(4, "").I(5, 0);
        return CVIM_OK;
    }
    std::string url = "https://cvim.invalid/files/" + id;
    // Remembering the url lets a later HasCacheFile find it. Downloads, played urls and recordings
    // with speech add to the same set.
    _cache.insert(url);
    AnswerBuilder(out, kTools, kUploadResp).I(1, CVIM_OK).S(2, "").S(3, id).S(4, "").I(5, 40);
    AnswerBuilder(out, kTools, kUploadResp).I(1, CVIM_OK).S(2, "").S(3, id).S(4, url).I(5, 100);
    return CVIM_OK;
}

// 1 url, 2 file path to save to, 3 file id.
int32_t Service::DownloadFile(const Packet& req, Answers& out) {
    const std::string url = Text(req, 1), path = Text(req, 2), id = Text(req, 3);
    auto fail = TakeFailure(kDownloadReq);
    // Both url and path are required, and lacking either one gives a failure answer with progress
    // 0.
    if (!fail && (url.empty() || path.empty())) fail = Failure{CVIM_ERR_MISSING_FIELD, "url and file path are needed"};
    if (fail) {
        AnswerBuilder(out, kTools, kDownloadResp).I(1, fail->result).S(2, fail->msg).S(3, path).S(4, id).I(5, 0);
        return CVIM_OK;
    }
    _cache.insert(url);
    AnswerBuilder(out, kTools, kDownloadResp).I(1, CVIM_OK).S(2, "").S(3, path).S(4, id).I(5, 40);
    AnswerBuilder(out, kTools, kDownloadResp).I(1, CVIM_OK).S(2, "").S(3, path).S(4, id).I(5, 100);
    return CVIM_OK;
}

// 1 longest recording in seconds (1..600), 2 volume notices (0 or 1).
int32_t Service::RecordSetInfo(const Packet& req) {
    int32_t seconds = 0, volume = 0;
    if (!req.Integer(1, &seconds) || !req.Integer(2, &volume)) return CVIM_ERR_MISSING_FIELD;
    // The upper bound also keeps the conversion to milliseconds in RecordStop small: 600 * 1000
    // fits easily in an int32_t.
    if (seconds < 1 || seconds > 600 || (volume != 0 && volume != 1)) return CVIM_ERR_BAD_ARGUMENT;
    _maxSeconds = seconds;
    _volumeNotices = volume == 1;
    return CVIM_OK;
}

// 1 url. Answered by the send result alone.
int32_t Service::HasCacheFile(const Packet& req) {
    const std::string* url = req.String(1);
    if (!url) return CVIM_ERR_MISSING_FIELD;
    return _cache.count(*url) ? CVIM_OK : CVIM_ERR_NOT_CACHED;
}

// 1 text, 2 target type, 3 answer type, 4 ext.
int32_t Service::TextToVoice(const Packet& req, Answers& out) {
    const std::string text = Text(req, 1), ext = Text(req, 4);
    auto fail = TakeFailure(kTextToVoiceReq);
    if (!fail && text.empty()) fail = Failure{CVIM_ERR_MISSING_FIELD, "no text"};
    if (fail) {
        AnswerBuilder(out, kTools, kTextToVoiceResp).I(1, fail->result).S(2, fail->msg).S(3, "").S(4, ext);
        return CVIM_OK;
    }
    // The name depends only on the text, so equal texts give the same file. This method just
    // reports the name and writes nothing to disk. An empty folder becomes ".".
    std::string file = (_path.empty() ? std::string(".") : _path) + "/tts-" + std::to_string(Fnv1a(text)) + ".amr";
    AnswerBuilder(out, kTools, kTextToVoiceResp).I(1, CVIM_OK).S(2, "").S(3, file).S(4, ext);
    return CVIM_OK;
}

// --- test hooks -------------------------------------------------------------------------------

void Service::FailSend(uint32_t cmdid, int32_t result) {
    std::lock_guard lock(_mutex);
    // One plan is held per command id; a new one replaces the old. It stays until a command with
    // that id is sent.
    _failSend[cmdid] = result;
}

void Service::FailAnswer(uint32_t cmdid, int32_t result, const char* msg) {
    std::lock_guard lock(_mutex);
    // The key is the id of the request, not of the answer, since handlers pass the request id to
    // TakeFailure.
    _failAnswer[cmdid] = {result, msg ? std::string(msg, strnlen(msg, CVIM_MAX_STRING_BYTES)) : std::string()};
}

int32_t Service::Notify(int32_t type, uint32_t cmdid, uint32_t parser) {
    std::lock_guard lock(_mutex);
    if (!_running) return CVIM_ERR_NOT_INITIALISED;
    auto it = _packets.find(parser);
    if (it == _packets.end() || it->second.delivering || it->second.owner != 0) return CVIM_ERR_BAD_PACKET;
    // Checked before the packet is taken, so after CVIM_ERR_BUSY the same handle can be used
    // again, unlike in SendCmd.
    if (_queue.size() >= CVIM_MAX_QUEUED_ANSWERS) return CVIM_ERR_BUSY;
    Answers answers;
    // The packet goes out as an answer as it is: id and channel are not checked and the journal
    // does not record it. The callback sees it under a new handle.
    answers.push_back({type, cmdid, std::move(it->second.packet)});
    Erase(parser);
    _queue.push_back(std::move(answers));
    _wake.notify_one();
    return CVIM_OK;
}

bool Service::WaitIdle(int32_t timeoutMs) {
    std::unique_lock lock(_mutex);
    return _idle.wait_for(lock, std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs),
                          [this] { return !_running || (_queue.empty() && !_delivering); });
}

int32_t Service::RequestCount() {
    std::lock_guard lock(_mutex);
    // Counts the entries still kept, not those ever sent, so it stops rising at 64.
    return static_cast<int32_t>(_journal.size());
}

int32_t Service::Request(int32_t index, int32_t* type, uint32_t* cmdid, char* out, int32_t capacity) {
    std::lock_guard lock(_mutex);
    // Index 0 is the oldest entry kept, so once the journal is full each new command shifts the
    // numbering by one.
    if (index < 0 || static_cast<size_t>(index) >= _journal.size()) return -1;
    const Logged& r = _journal[static_cast<size_t>(index)];
    if (type) *type = r.type;
    if (cmdid) *cmdid = r.cmdid;
    if (out && capacity > 0) {
        // One byte is reserved for the NUL. With "1:i=5" and a capacity of 4, "1:i" is copied.
        size_t n = std::min(r.fields.size(), static_cast<size_t>(capacity) - 1);
        std::memcpy(out, r.fields.data(), n);
        out[n] = '\0';
    }
    // The full length is returned even when the copy was cut, so a result of `capacity` or more
    // tells the caller to ask again with more room.
    return static_cast<int32_t>(r.fields.size());
}

}  // namespace cvim
