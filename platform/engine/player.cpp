#include "platform/engine/player.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/engine/application.h"
#include "platform/engine/behaviour_list.h"
#include "platform/engine/game_object.h"
#include "platform/engine/instance_set.h"
#include "platform/engine/log.h"
#include "platform/engine/task.h"
#include "platform/engine/time.h"

namespace engine {

namespace {
// Process-wide, so that a facility holding the id of an ended player's hook never finds
// another hook under it.
std::atomic<Player::HookId> g_nextHook{1};

struct Message {
    std::string object, method, argument;
};
struct MessageQueue {
    std::mutex mutex;
    std::deque<Message> messages;
};
MessageQueue& Messages() { return InstanceSet::Get<MessageQueue>(); }
}  // namespace

Player& Player::Instance() {
    return InstanceSet::Get<Player>([] { return new Player(); });
}

Player::Player() {
    // The scene ends before anything of the set goes: objects and tasks may use any of it.
    InstanceSet::AtClose([] { Player::Instance().EndScene(); });
}

Player::~Player() = default;

Player::HookId Player::AddHook(FramePhase phase, std::function<void()> fn) {
    auto id = g_nextHook++;
    _hooks.push_back({id, phase, std::move(fn)});
    return id;
}

void Player::RemoveHook(HookId id) {
    std::erase_if(_hooks, [id](const Hook& h) { return h.id == id; });
}

bool Player::HasHook(HookId id) const {
    return std::any_of(_hooks.begin(), _hooks.end(), [id](const Hook& h) { return h.id == id; });
}

void Player::RunHooks(FramePhase phase) {
    for (auto& h : std::vector(_hooks))
        if (h.phase == phase) RunGuarded(h.fn);
}

void Player::RunFrame() {
    Application::SetMainThread(std::this_thread::get_id());
    Time::BeginFrame();

    Debug::DeliverPending();
    PlatformMessages::DeliverPending();
    RunHooks(FramePhase::Messages);

    RunHooks(FramePhase::Input);

    auto behaviours = BehaviourList::Snapshot();
    for (auto& b : behaviours)
        if (b->isActiveAndEnabled() && !b->_started) {
            b->_started = true;
            RunGuarded([&] { b->Start(); });
        }
    for (auto& b : behaviours)
        if (b->_started && b->isActiveAndEnabled()) RunGuarded([&] { b->Update(); });
    RunHooks(FramePhase::Update);

    TaskRunner::Main().RunFramePass();
    RunHooks(FramePhase::Tasks);

    BehaviourList::RunInvokes();
    RunHooks(FramePhase::Invokes);

    RunHooks(FramePhase::Tweens);

    for (auto& b : BehaviourList::Snapshot())
        if (b->_started && b->isActiveAndEnabled()) RunGuarded([&] { b->LateUpdate(); });
    RunHooks(FramePhase::LateUpdate);

    RunHooks(FramePhase::Layout);

    RunHooks(FramePhase::Render);

    for (auto& b : BehaviourList::Snapshot())
        if (b->_started && b->isActiveAndEnabled()) RunGuarded([&] { b->OnGUI(); });
    RunHooks(FramePhase::Gui);

    TaskRunner::Main().RunEndOfFramePass();
    RunHooks(FramePhase::EndOfFrame);

    Object::ProcessPendingDestroys();
    RunHooks(FramePhase::Destroy);
}

int Player::Run(int maxFrames) {
    int frames = 0;
    auto next = std::chrono::steady_clock::now();
    while (!Application::IsQuitRequested() && (maxFrames < 0 || frames < maxFrames)) {
        RunFrame();
        ++frames;
        int fps = Application::targetFrameRate();
        if (fps > 0) {
            next += std::chrono::microseconds(1000000 / fps);
            auto now = std::chrono::steady_clock::now();
            if (next > now)
                std::this_thread::sleep_until(next);
            else
                next = now;  // running late: do not try to catch up
        }
    }
    Shutdown();
    return frames;
}

void Player::Shutdown() {
    if (_shutDown) return;
    _shutDown = true;
    for (auto& b : BehaviourList::Snapshot())
        if (b->_awoken) RunGuarded([&] { b->OnApplicationQuit(); });
    EndScene();
    Debug::DeliverPending();
}

void Player::EndScene() {
    Object::DestroyAll();
    TaskRunner::Main().StopAll();
}

void Player::SetPaused(bool paused) {
    for (auto& b : BehaviourList::Snapshot())
        if (b->isActiveAndEnabled()) RunGuarded([&] { b->OnApplicationPause(paused); });
}

void Player::SetFocus(bool focus) {
    for (auto& b : BehaviourList::Snapshot())
        if (b->isActiveAndEnabled()) RunGuarded([&] { b->OnApplicationFocus(focus); });
}

void PlatformMessages::Send(std::string objectName, std::string method, std::string argument) {
    MessageQueue& q = Messages();
    std::lock_guard lock(q.mutex);
    q.messages.push_back({std::move(objectName), std::move(method), std::move(argument)});
}

void PlatformMessages::DeliverPending() {
    std::deque<Message> batch;
    {
        MessageQueue& q = Messages();
        std::lock_guard lock(q.mutex);
        batch.swap(q.messages);
    }
    for (auto& m : batch) {
        GameObject* go = GameObject::Find(m.object);
        if (!go) {
            Debug::LogWarning("SendMessage: no scene object named " + m.object);
            continue;
        }
        bool handled = false;
        for (auto* b : go->GetComponents<MonoBehaviour>())
            RunGuarded([&] { handled |= b->ReceiveMessage(m.method, m.argument); });
        if (!handled) Debug::LogWarning("SendMessage " + m.method + " has no receiver on " + m.object);
    }
}

}  // namespace engine
