// The base of everything the engine manages: scene objects, their components and assets.
//
// Objects are always owned by a shared pointer held by the engine (the object registry, a
// scene object, or the asset bundle that loaded them). Everyone else holds a Ref, a weak
// handle that reads as null once the object is destroyed: the engine's null check.
// Destroy is deferred to the end of the frame; until then the object still reads as alive.
#pragma once

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace engine {

// Raised when a destroyed or missing object is used through a Ref.
class NullReferenceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AssetStore;

class Object : public std::enable_shared_from_this<Object> {
public:
    explicit Object(std::string name = {});
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    int GetInstanceID() const { return _instanceId; }
    bool IsDestroyed() const { return _destroyed; }
    // The engine's text form of an object: "name (Type)".
    virtual std::string ToString() const;
    virtual const char* TypeName() const { return "Object"; }

    // Makes a free-standing object (an asset made at run time, such as a material copy) and
    // keeps it in the registry until it is destroyed.
    template <class T, class... Args>
    static T* New(Args&&... args) {
        auto p = std::make_shared<T>(std::forward<Args>(args)...);
        T* raw = p.get();
        Keep(std::move(p));
        return raw;
    }

    // Destroys the object at the end of the frame, or at the end of the first frame at least
    // `delay` seconds of game time later. Assets that an asset bundle owns refuse.
    static void Destroy(Object* obj, float delay = 0.0f);
    // Destroys at once. For code that must not wait for the end of the frame.
    static void DestroyImmediate(Object* obj);
    // Runs the destroys that are due; the player calls it last in each frame.
    static void ProcessPendingDestroys();
    // Destroys every registered object (the quit path, and the end of an instance set).
    static void DestroyAll();
    static size_t RegisteredCount();

    // Objects that an asset bundle owns can only go away with their bundle.
    void MarkOwnedByBundle() { _ownedByBundle = true; }
    bool IsOwnedByBundle() const { return _ownedByBundle; }

    // Alive: not null and not destroyed.
    static bool IsAlive(const Object* obj) { return obj != nullptr && !obj->_destroyed; }
    // Why Destroy would refuse this object (it logs the reason and does nothing), or null when
    // it may go: for callers that report the refusal themselves.
    const char* DestroyRefusalReason() const { return DestroyRefusal(); }
    // The Refs that point at the object now (the engine's own owner is not one).
    int handleCount() const { return _handleCount.load(std::memory_order_relaxed); }

protected:
    // A reason why Destroy must refuse this object, or null when it may go.
    virtual const char* DestroyRefusal() const {
        return _ownedByBundle ? "Destroying assets is not permitted to avoid data loss" : nullptr;
    }
    // Runs once, when the object is destroyed; subclasses release what they hold.
    virtual void OnObjectDestroyed() {}
    // Registers an object made outside New (scene objects do this).
    static void Keep(std::shared_ptr<Object> obj);
    static void Forget(Object* obj);
    // Marks destroyed and runs OnObjectDestroyed; subclasses cascade through this.
    void DestroyNow();

private:
    // The asset loader registers what it loads and destroys it with its bundle, past the
    // refusal above (platform/bundles).
    friend class AssetStore;
    template <class T>
    friend class Ref;
    std::string _name;
    int _instanceId;
    bool _destroyed = false;
    bool _ownedByBundle = false;
    mutable std::atomic<int> _handleCount{0};
};

// A weak handle to an object: null once the object is destroyed. Every handle is counted on
// its object (handleCount), so the loader can tell an asset that someone holds from one that
// nothing refers to any more.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* obj) {
        if (!obj) return;
        auto owner = const_cast<Object*>(static_cast<const Object*>(obj))->weak_from_this().lock();
        if (!owner) return;  // an object not owned by the engine reads as null
        _owner = owner;
        _obj = obj;
        owner->_handleCount.fetch_add(1, std::memory_order_relaxed);
    }
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.Get()) {}
    Ref(const Ref& other) : _owner(other._owner), _obj(other._obj) { Hold(); }
    Ref(Ref&& other) noexcept : _owner(std::move(other._owner)), _obj(std::exchange(other._obj, nullptr)) {}
    Ref& operator=(Ref other) noexcept {
        std::swap(_owner, other._owner);
        std::swap(_obj, other._obj);
        return *this;
    }
    ~Ref() { Release(); }

    // The object, or null when it was never set or has been destroyed.
    T* Get() const {
        auto p = _owner.lock();
        return (p && !p->IsDestroyed()) ? _obj : nullptr;
    }
    // The object; raises NullReferenceError when it is gone.
    T* operator->() const {
        T* p = Get();
        if (!p) throw NullReferenceError("The object has been destroyed or was never set");
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* o) const { return Get() == o; }
    void Reset() {
        Release();
        _owner.reset();
        _obj = nullptr;
    }

private:
    // An object already freed holds no count to give back.
    void Hold() const {
        if (auto p = _owner.lock()) p->_handleCount.fetch_add(1, std::memory_order_relaxed);
    }
    void Release() const {
        if (auto p = _owner.lock()) p->_handleCount.fetch_sub(1, std::memory_order_relaxed);
    }
    std::weak_ptr<Object> _owner;
    T* _obj = nullptr;  // the object as a T; read only while the owner lives
};

}  // namespace engine
