#include "bundles/async_operation.h"

#include <deque>

#include "bundles/asset_bundle.h"
#include "engine/log.h"
#include "engine/player.h"
#include "engine/time.h"

namespace engine {

namespace {
struct Pending {
    std::shared_ptr<AsyncOperation> op;
    std::function<void()> work;
    int frame;  // the frame it was started in
};
}  // namespace

class AsyncPump {
public:
    static AsyncPump& Instance() {
        static AsyncPump pump;
        return pump;
    }

    void Add(std::shared_ptr<AsyncOperation> op, std::function<void()> work) {
        // The player drops every hook (and restarts its frame count) between tests: register
        // again, and let what waited under the old count complete at the next pump.
        auto& player = Player::Instance();
        if (_hook == 0 || !player.HasHook(_hook)) {
            for (auto& p : _queue) p.frame = -1;
            _hook = player.AddHook(FramePhase::Messages, [this] { Run(); });
        }
        _queue.push_back({std::move(op), std::move(work), Time::frameCount()});
    }

private:
    void Run() {
        const int now = Time::frameCount();
        // Work may start new operations; they are appended and wait for a later frame.
        while (!_queue.empty() && _queue.front().frame < now) {
            Pending p = std::move(_queue.front());
            _queue.pop_front();
            RunGuarded(p.work);
            p.op->_done = true;
        }
    }

    std::deque<Pending> _queue;
    Player::HookId _hook = 0;
};

void AsyncOperation::Schedule(std::shared_ptr<AsyncOperation> op, std::function<void()> work) {
    AsyncPump::Instance().Add(std::move(op), std::move(work));
}

AssetBundle* AssetBundleCreateRequest::assetBundle() const { return static_cast<AssetBundle*>(_bundle.Get()); }

}  // namespace engine
