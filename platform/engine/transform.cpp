/*
 * Stores each pose relative to the parent and works out world values on demand by walking up the
 * parent chain; nothing is cached. World setters convert through the parent's inverse and store
 * local values. A parent's child list and each child's parent pointer mirror each other, so code
 * that changes one must change the other. Changes end in Changed, which raises the versions that
 * watchers compare.
 */
#include "platform/engine/transform.h"

#include <algorithm>

namespace engine {

namespace {
Vector3 Reciprocal(Vector3 s) {
    // A zero scale has no inverse; giving 0 keeps infinities out of local positions and scales.
    auto inv = [](float v) { return v == 0 ? 0.0f : 1.0f / v; };
    return {inv(s.x), inv(s.y), inv(s.z)};
}
}  // namespace

void Transform::Changed() {
    // Ancestors are bumped too, so watching a parent reveals changes below it. Descendants are not
    // bumped, and OnPoseChanged runs on this transform alone.
    for (Transform* t = this; t; t = t->_parent) ++t->_version;
    OnPoseChanged();
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->_parent) t = t->_parent;
    return t;
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->_parent)
        if (t == ancestor) return true;
    return false;
}

bool Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent && parent->IsChildOf(this)) return false;
    // The world pose and active state depend on the old parent chain, so they are read before
    // detaching.
    Vector3 worldPos = position();
    Quaternion worldRot = rotation();
    Vector3 worldScale = lossyScale();
    bool wasActive = gameObject() ? gameObject()->activeInHierarchy() : true;
    DetachFromParent();
    _parent = parent;
    if (parent) parent->_children.push_back(this);
    if (worldPositionStays) {
        Quaternion parentRot = parent ? parent->rotation() : Quaternion::identity();
        Vector3 parentScale = parent ? parent->lossyScale() : Vector3::one();
        // World x = 3 under an unrotated parent at x = 1 with scale 2 becomes local x = (3 - 1) /
        // 2 = 1, and a world scale of 1 becomes 0.5.
        _localPosition = parent ? parent->InverseTransformPoint(worldPos) : worldPos;
        _localRotation = parentRot.Inverse() * worldRot;
        _localScale = Vector3::Scale(worldScale, Reciprocal(parentScale));
    }
    Changed();
    if (gameObject()) gameObject()->NotifyActiveChanged(wasActive);
    return true;
}

void Transform::DetachFromParent() {
    if (!_parent) return;
    auto& siblings = _parent->_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    // Runs while _parent is still set; the later Changed in SetParent climbs only the new chain.
    _parent->Changed();
    _parent = nullptr;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return _children[index];
}

int Transform::GetSiblingIndex() const {
    if (!_parent) return 0;
    auto& s = _parent->_children;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!_parent) return;
    auto& s = _parent->_children;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    // Clamped after the removal, so the index counts the other siblings: moving A to 2 in A, B, C
    // gives B, C, A. SetAsLastSibling relies on this, as it passes one more than the last valid
    // index.
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
    _parent->Changed();
}

void Transform::SetAsLastSibling() {
    if (_parent) SetSiblingIndex(_parent->childCount());
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    // An empty path gives this transform, and empty parts are skipped, so "a//b" equals "a/b". The
    // first child with a matching name wins, with no return to a later namesake if the rest of the
    // path fails.
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (name.empty()) continue;
        const Transform* next = nullptr;
        for (Transform* c : cur->_children)
            if (c->gameObject() && c->gameObject()->name() == name) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Transform*>(cur);
}

Vector3 Transform::position() const { return _parent ? _parent->TransformPoint(_localPosition) : _localPosition; }

void Transform::SetPosition(Vector3 world) {
    _localPosition = _parent ? _parent->InverseTransformPoint(world) : world;
    Changed();
}

Quaternion Transform::rotation() const { return _parent ? _parent->rotation() * _localRotation : _localRotation; }

void Transform::SetRotation(Quaternion world) {
    _localRotation = _parent ? _parent->rotation().Inverse() * world : world;
    Changed();
}

Vector3 Transform::lossyScale() const {
    // Multiplies axis by axis and ignores rotation, so it is only approximate under rotated
    // parents with uneven scale.
    return _parent ? Vector3::Scale(_parent->lossyScale(), _localScale) : _localScale;
}

void Transform::SetPositionAndRotation(Vector3 position, Quaternion rotation) {
    SetPosition(position);
    SetRotation(rotation);
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    Vector3 p = rotation() * Vector3::Scale(lossyScale(), local);
    return p + position();
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    // Undoes TransformPoint in reverse order: translation, then rotation, then scale.
    Vector3 d = rotation().Inverse() * (world - position());
    return Vector3::Scale(d, Reciprocal(lossyScale()));
}

void Transform::LookAt(Vector3 worldPoint, Vector3 worldUp) {
    Vector3 dir = worldPoint - position();
    // Too short a direction has no usable heading, so the rotation and version stay as they are.
    if (dir.Magnitude() < 1e-6f) return;
    SetRotation(Quaternion::LookRotation(dir, worldUp));
}

void Transform::TakeOver(Transform& from) {
    _localPosition = from._localPosition;
    _localRotation = from._localRotation;
    _localScale = from._localScale;
    _parent = from._parent;
    // Replacing in place keeps the sibling index. This transform's own earlier links are
    // overwritten without being undone, so it must come in with no parent or children.
    if (_parent) std::replace(_parent->_children.begin(), _parent->_children.end(), &from, this);
    _children = std::move(from._children);
    for (Transform* c : _children) c->_parent = this;
    from._parent = nullptr;
    // A moved-from vector has unspecified contents, so it is emptied explicitly.
    from._children.clear();
    Changed();
}

}  // namespace engine
