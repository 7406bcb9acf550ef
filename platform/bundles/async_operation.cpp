#include "platform/bundles/async_operation.h"

#include <deque>

#include "platform/bundles/asset_bundle.h"
#include "platform/bundles/loader_pool.h"
#include "platform/engine/log.h"
#include "platform/engine/player.h"
#include "platform/engine/time.h"

namespace engine {

namespace {
struct Pending {
    std::shared_ptr<AsyncOperation> op;
    std::shared_ptr<LoaderJob> job;  // none for an operation without thread work
    std::function<void()> complete;
    int frame;  // the frame it was started in
};

// Tests step a manual clock; the player runs on the system clock.
bool FramesAreSteppedByHand() { return dynamic_cast<const ManualClock*>(&Time::clock()) != nullptr; }
}  // namespace

class AsyncPump {
public:
    static AsyncPump& Instance() {
        static AsyncPump pump;
        return pump;
    }

    void Add(std::shared_ptr<AsyncOperation> op, std::shared_ptr<LoaderJob> job, std::function<void()> complete) {
        // A player of a fresh instance set has none of the old one's hooks and counts frames
        // from 0 again: register again, and let what waited under the old count complete at
        // the next pump.
        auto& player = Player::Instance();
        if (_hook == 0 || !player.HasHook(_hook)) {
            for (auto& p : _queue) p.frame = -1;
            _hook = player.AddHook(FramePhase::Messages, [this] { Run(); });
        }
        if (job) LoaderPool::Submit(job);
        _queue.push_back({std::move(op), std::move(job), std::move(complete), Time::frameCount()});
    }

private:
    void Run() {
        const int now = Time::frameCount();
        const bool wait = FramesAreSteppedByHand();
        LoaderPool::Flush(wait);  // jobs Submit could not hand over at once
        Stopwatch watch;
        watch.Restart();
        // A completion may start new operations; they are appended and wait for a later frame.
        while (!_queue.empty() && _queue.front().frame < now) {
            if (watch.ElapsedSeconds() > AsyncOperation::kPumpBudgetSeconds) break;
            Pending& head = _queue.front();
            if (head.job && !head.job->IsDone()) {
                if (!wait) break;  // the order holds: nothing behind it completes first
                head.job->Wait();
            }
            Pending p = std::move(head);
            _queue.pop_front();
            RunGuarded(p.complete);
            p.op->_done = true;
        }
    }

    std::deque<Pending> _queue;
    Player::HookId _hook = 0;
};

void AsyncOperation::Schedule(std::shared_ptr<AsyncOperation> op, std::function<void()> complete) {
    AsyncPump::Instance().Add(std::move(op), nullptr, std::move(complete));
}

void AsyncOperation::Schedule(std::shared_ptr<AsyncOperation> op, std::function<void()> work,
                              std::function<void()> complete) {
    auto job = work ? std::make_shared<LoaderJob>(std::move(work)) : nullptr;
    AsyncPump::Instance().Add(std::move(op), std::move(job), std::move(complete));
}

AssetBundle* AssetBundleCreateRequest::assetBundle() const { return static_cast<AssetBundle*>(_bundle.Get()); }

}  // namespace engine
