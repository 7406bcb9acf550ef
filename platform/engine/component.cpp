/*
 * Turns changes of the enabled flag, the object's activity and its destruction into the callbacks
 * Awake, OnEnable, OnDisable and OnDestroy, and runs the timed calls. Behaviour compares the
 * wanted state with the last one it reported, and MonoBehaviour puts Awake and the stopping of
 * coroutines ahead of that step. Behaviours and timed calls sit in two lists of the current
 * instance set, which hold weak pointers and so keep no behaviour alive. Timed calls are stored by
 * method name and looked up again when they fall due.
 */
#include "platform/engine/component.h"

#include <algorithm>

#include "platform/engine/behaviour_list.h"
#include "platform/engine/instance_set.h"
#include "platform/engine/log.h"
#include "platform/engine/time.h"
#include "platform/engine/transform.h"

namespace engine {

Transform* Component::transform() const { return _gameObject ? _gameObject->transform() : nullptr; }

void Component::OnObjectDestroyed() {
    if (_gameObject) _gameObject->Detach(this);
}

bool Behaviour::isActiveAndEnabled() const {
    return _enabled && !IsDestroyed() && gameObject() && gameObject()->activeInHierarchy();
}

// On an inactive object only the flag changes; the callback follows when the object is activated.
void Behaviour::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    SyncEnabled();
}

void Behaviour::SyncEnabled() {
    bool want = isActiveAndEnabled();
    if (want == _enableCalled) return;
    // Set before the callback, so that a SetEnabled call made inside OnEnable or OnDisable
    // compares against the new state and does not repeat the same callback.
    _enableCalled = want;
    if (want)
        OnEnable();
    else
        OnDisable();
}

void Behaviour::OnHierarchyActiveChanged(bool active) {
    (void)active;
    SyncEnabled();
}

MonoBehaviour::MonoBehaviour() = default;
MonoBehaviour::~MonoBehaviour() = default;

void MonoBehaviour::EnsureAwake() {
    if (_awoken) return;
    // Set first, so an Awake that leads back here is not run a second time.
    _awoken = true;
    RunGuarded([this] { Awake(); });
}

void Behaviour::OnAttached() { SyncEnabled(); }

void MonoBehaviour::OnAttached() {
    // Awake comes first, and only on an active object; OnEnable follows it.
    if (gameObject()->activeInHierarchy()) EnsureAwake();
    Behaviour::OnAttached();
}

// Coroutines stop before OnDisable runs. Timed calls are not cancelled here and go on while the
// object is inactive.
void MonoBehaviour::OnHierarchyActiveChanged(bool active) {
    if (active) {
        EnsureAwake();
    } else {
        StopAllCoroutines();
    }
    Behaviour::OnHierarchyActiveChanged(active);
}

void MonoBehaviour::OnObjectDestroyed() {
    StopAllCoroutines();
    CancelInvoke();
    if (_awoken) {
        RunGuarded([this] {
            // Tests the flag and the object directly, because isActiveAndEnabled is false for
            // anything already marked destroyed.
            if (enabled() && gameObject() && gameObject()->activeInHierarchy()) OnDisable();
            OnDestroy();
        });
    }
    // Comes last: it detaches the component from its object, which the callbacks above may still
    // use.
    Component::OnObjectDestroyed();
}

// Only the object has to be active: a disabled behaviour can still start one. On refusal the task
// is dropped and the handle is empty.
TaskHandle MonoBehaviour::StartCoroutine(Task task) {
    if (IsDestroyed() || !gameObject() || !gameObject()->activeInHierarchy()) {
        Debug::LogError("Coroutine couldn't be started because the game object '" +
                        (gameObject() ? gameObject()->name() : std::string("?")) + "' is inactive!");
        return {};
    }
    return TaskRunner::Main().Start(std::move(task), this);
}

void MonoBehaviour::StopCoroutine(const TaskHandle& handle) { TaskRunner::Main().Stop(handle); }
void MonoBehaviour::StopAllCoroutines() { TaskRunner::Main().StopOwnedBy(this); }

void MonoBehaviour::DeclareInvokable(std::string name, std::function<void()> fn) {
    // Declaring a name again replaces its function, also for calls already scheduled, since they
    // look the name up when due.
    _invokables[std::move(name)] = std::move(fn);
}

// A rate of 0 marks a call that runs once.
void MonoBehaviour::Invoke(const std::string& method, float delay) { InvokeRepeating(method, delay, 0); }

void MonoBehaviour::InvokeRepeating(const std::string& method, float delay, float repeatRate) {
    if (!_invokables.count(method)) {
        Debug::LogError("Trying to Invoke method: " + method + " couldn't be called.");
        return;
    }
    BehaviourList::AddInvoke(this, method, delay, repeatRate);
}

void MonoBehaviour::CancelInvoke(const std::string& method) { BehaviourList::CancelInvokes(this, &method); }
void MonoBehaviour::CancelInvoke() { BehaviourList::CancelInvokes(this, nullptr); }
bool MonoBehaviour::IsInvoking(const std::string& method) const { return BehaviourList::IsInvoking(this, method); }

// --- the list of behaviours and the timed calls ---

namespace {
struct InvokeEntry {
    std::weak_ptr<MonoBehaviour> target;
    // Only compared, never dereferenced, so entries can be matched without locking the weak
    // pointer.
    const MonoBehaviour* key;
    std::string method;
    double due;
    float rate;  // 0: once
    bool cancelled = false;
};

struct Behaviours {
    std::vector<std::weak_ptr<MonoBehaviour>> list;
    std::vector<InvokeEntry> invokes;
};

std::vector<std::weak_ptr<MonoBehaviour>>& List() { return InstanceSet::Get<Behaviours>().list; }
std::vector<InvokeEntry>& Invokes() { return InstanceSet::Get<Behaviours>().invokes; }
}  // namespace

void BehaviourList::Add(MonoBehaviour* b) {
    // shared_from_this needs a shared_ptr that already owns the behaviour, so this cannot be
    // called from its constructor.
    auto sp = std::static_pointer_cast<MonoBehaviour>(b->shared_from_this());
    List().push_back(sp);
}

std::vector<std::shared_ptr<MonoBehaviour>> BehaviourList::Snapshot() {
    std::vector<std::shared_ptr<MonoBehaviour>> out;
    auto& list = List();
    out.reserve(list.size());
    size_t w = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        auto sp = list[i].lock();
        if (!sp || sp->IsDestroyed()) continue;
        out.push_back(sp);
        // Drops dead entries in place while keeping the order: with A, a destroyed B and C, C
        // moves to slot 1 and the list shrinks to 2.
        list[w++] = list[i];
    }
    list.resize(w);
    return out;
}

void BehaviourList::AddInvoke(MonoBehaviour* b, std::string method, float delay, float rate) {
    // A negative delay counts as 0 and a negative rate as 0, which means once.
    Invokes().push_back({std::static_pointer_cast<MonoBehaviour>(b->shared_from_this()), b, std::move(method),
                         Time::timeAsDouble() + static_cast<double>(std::max(delay, 0.0f)), std::max(rate, 0.0f)});
}

void BehaviourList::CancelInvokes(const MonoBehaviour* b, const std::string* method) {
    // Entries are only marked, because this may be called from within RunInvokes, where erasing
    // would shift the indices it is walking; RunInvokes erases them at its end.
    for (auto& e : Invokes())
        if (e.key == b && (!method || e.method == *method)) e.cancelled = true;
}

bool BehaviourList::IsInvoking(const MonoBehaviour* b, const std::string& method) {
    return std::any_of(Invokes().begin(), Invokes().end(),
                       [&](const InvokeEntry& e) { return !e.cancelled && e.key == b && e.method == method; });
}

void BehaviourList::RunInvokes() {
    double now = Time::timeAsDouble() + Time::kTimerEpsilon;
    auto& all = Invokes();
    // Entries added by the calls below wait for a later frame.
    size_t count = all.size();
    for (size_t i = 0; i < count; ++i) {
        // Copy what the call needs: the call may add entries and move the vector.
        if (all[i].cancelled || all[i].due > now) continue;
        // The strong reference keeps the behaviour in memory through its own call, even if that
        // call destroys it.
        auto target = all[i].target.lock();
        if (!target || target->IsDestroyed()) {
            all[i].cancelled = true;
            continue;
        }
        if (all[i].rate > 0) {
            all[i].due += all[i].rate;
            // With a rate of 0.5 and a due time of 1.0, a run at 1.2 moves it to 1.5; a run at 3.0
            // finds 1.5 already past and sets 3.5, leaving out the missed calls.
            if (all[i].due <= now) all[i].due = now + all[i].rate;  // fell behind: no bursts
        } else {
            // Marked before the call, so IsInvoking is already false inside it and the method can
            // schedule itself anew.
            all[i].cancelled = true;
        }
        std::string method = all[i].method;
        auto it = target->_invokables.find(method);
        if (it == target->_invokables.end()) continue;
        // A copy, since the call may declare the same name again and replace the function that is
        // running.
        auto fn = it->second;
        RunGuarded(fn);
    }
    std::erase_if(all, [](const InvokeEntry& e) { return e.cancelled; });
}

}  // namespace engine
