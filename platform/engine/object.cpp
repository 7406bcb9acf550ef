#include "platform/engine/object.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "platform/engine/instance_set.h"
#include "platform/engine/log.h"
#include "platform/engine/time.h"

namespace engine {

namespace {
int g_nextInstanceId = 1;

// Weak, so a queued destroy neither prolongs an object's life nor fails if the object goes first.
struct PendingDestroy {
    std::weak_ptr<Object> obj;
    double dueTime;
};

// Every live object. The registry of a closing instance set destroys what is left in it.
struct Registry {
    std::unordered_map<Object*, std::shared_ptr<Object>> objects;
    std::vector<PendingDestroy> pending;
    ~Registry() { Object::DestroyAll(); }
};

Registry& R() { return InstanceSet::Get<Registry>(); }
}  // namespace

Object::Object(std::string name) : _name(std::move(name)), _instanceId(g_nextInstanceId++) {}

Object::~Object() = default;

std::string Object::ToString() const { return _name + " (" + TypeName() + ")"; }

void Object::Keep(std::shared_ptr<Object> obj) {
    // The key is read before the move, which would leave the pointer null.
    Object* raw = obj.get();
    R().objects.emplace(raw, std::move(obj));
}

void Object::Forget(Object* obj) { R().objects.erase(obj); }

size_t Object::RegisteredCount() { return R().objects.size(); }

void Object::Destroy(Object* obj, float delay) {
    if (!IsAlive(obj)) return;
    if (const char* why = obj->DestroyRefusal()) {
        Debug::LogError(std::string(why) + ": " + obj->ToString());
        return;
    }
    R().pending.push_back({obj->weak_from_this(), Time::timeAsDouble() + (delay > 0 ? delay : 0)});
}

void Object::DestroyImmediate(Object* obj) {
    if (!IsAlive(obj)) return;
    if (const char* why = obj->DestroyRefusal()) {
        Debug::LogError(std::string(why) + ": " + obj->ToString());
        return;
    }
    obj->DestroyNow();
}

void Object::DestroyNow() {
    if (_destroyed) return;
    auto keep = weak_from_this().lock();  // the owner may let go of us below
    // Set before the callback, so a nested DestroyNow on this object returns at once and
    // OnObjectDestroyed runs once.
    _destroyed = true;
    OnObjectDestroyed();
    Forget(this);
}

void Object::ProcessPendingDestroys() {
    auto& pending = R().pending;
    if (pending.empty()) return;
    double now = Time::timeAsDouble() + Time::kTimerEpsilon;
    std::vector<PendingDestroy> due;
    std::vector<PendingDestroy> later;
    for (auto& p : pending) (p.dueTime <= now ? due : later).push_back(std::move(p));
    // Stored back before anything is destroyed, so a Destroy called from a callback joins the
    // queue for a later pass.
    pending = std::move(later);
    for (auto& p : due) {
        if (auto obj = p.obj.lock()) obj->DestroyNow();
    }
}

void Object::DestroyAll() {
    R().pending.clear();
    // Destroying one object may destroy others (children, components); go until none is left.
    while (!R().objects.empty()) {
        auto obj = R().objects.begin()->second;
        obj->DestroyNow();
        // Needed for an entry already marked destroyed: DestroyNow returns early for it, and the
        // loop would never end.
        R().objects.erase(obj.get());
    }
}

}  // namespace engine
