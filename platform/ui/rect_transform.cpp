/*
 * Computes a rectangle from anchors, pivot and size, and keeps it in step with the transform's
 * local position. The layout setters store a value and call Refresh, which moves the transform,
 * compares the rectangle with the last one seen and passes a change on to components and then to
 * child rectangles. Pose changes from elsewhere arrive in OnPoseChanged, which works the other way
 * and reads the anchored position back from the local one. The _applying flag separates the two
 * directions, so the class does not react to its own writes. The utility functions at the end cast
 * screen points onto the rectangle's plane.
 */
#include "platform/ui/rect_transform.h"

#include "platform/engine/game_object.h"
#include "platform/render/camera.h"
#include "platform/ui/ui_behaviour.h"

namespace engine::ui {

namespace {
template <class F>
void ForEachUIBehaviour(GameObject* go, F&& f) {
    if (!go) return;
    // The loop walks a copy of the component list, because a callback may add or remove
    // components. The destroyed test runs just before each call, so it also catches a component
    // destroyed by an earlier callback.
    for (auto& c : std::vector(go->components()))
        if (auto* b = dynamic_cast<UIBehaviour*>(c.get()); b && !b->IsDestroyed()) f(b);
}
}  // namespace

RectTransform* UIBehaviour::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

void UIBehaviour::OnAttached() {
    // The swap comes before the base call, so whatever that call triggers already finds a
    // RectTransform.
    if (needsRectTransform() && !rectTransform()) gameObject()->ReplaceTransform<RectTransform>();
    MonoBehaviour::OnAttached();
}

Rect RectTransform::parentRect() const {
    auto* p = dynamic_cast<const RectTransform*>(parent());
    return p ? p->rect() : Rect{};
}

int RectTransform::depth() const {
    int d = 0;
    for (const Transform* t = parent(); t; t = t->parent()) ++d;
    return d;
}

// With a parent 200 wide, anchors at 0 and 1, sizeDelta -20 and pivot 0.5, the width is 200 * 1 -
// 20 = 180 and x is -90.
Rect RectTransform::rect() const {
    Rect pr = parentRect();
    float w = pr.width * (_anchorMax.x - _anchorMin.x) + _sizeDelta.x;
    float h = pr.height * (_anchorMax.y - _anchorMin.y) + _sizeDelta.y;
    return {-_pivot.x * w, -_pivot.y * h, w, h};
}

// The point in the parent's space from which anchoredPosition is measured: the pivot's fraction of
// the way between the anchors. For a parent spanning -100 to 100, anchors 0.25 and 0.75 and pivot
// 0, it is -100 + 200 * 0.25 = -50.
Vector2 RectTransform::AnchorReference() const {
    Rect pr = parentRect();
    float ax = _anchorMin.x + (_anchorMax.x - _anchorMin.x) * _pivot.x;
    float ay = _anchorMin.y + (_anchorMax.y - _anchorMin.y) * _pivot.y;
    return {pr.x + pr.width * ax, pr.y + pr.height * ay};
}

// The inverse of ApplyPosition: the local position is taken as given and the anchored position
// follows from it.
void RectTransform::SyncAnchored() {
    Vector3 lp = localPosition();
    Vector2 ref = AnchorReference();
    _anchoredPosition = {lp.x - ref.x, lp.y - ref.y};
}

void RectTransform::ApplyPosition() {
    Vector2 ref = AnchorReference();
    Vector3 lp = localPosition();
    Vector3 want{ref.x + _anchoredPosition.x, ref.y + _anchoredPosition.y, lp.z};
    if (want == lp) return;
    // While this is set, OnPoseChanged returns at once; otherwise the write would be handled as a
    // move from outside.
    _applying = true;
    SetLocalPosition(want);
    _applying = false;
}

void RectTransform::NotifyDimensions() {
    ForEachUIBehaviour(gameObject(), [](UIBehaviour* b) { b->OnRectTransformDimensionsChange(); });
}

void RectTransform::RectMaybeChanged() {
    Rect r = rect();
    if (r == _lastRect) return;
    // Stored before anything is notified, so a callback that leads back here with the same
    // rectangle stops at the test above. That test also ends the walk down the tree at a child
    // whose rectangle did not change, since its own children depend on nothing higher up.
    _lastRect = r;
    _applying = true;
    Changed();  // the version tells caches (drawing order, clipping) that the rectangle moved
    _applying = false;
    NotifyDimensions();
    // Children depend on this rectangle: they keep their anchored positions and follow.
    for (int i = 0; i < childCount(); ++i)
        if (auto* c = dynamic_cast<RectTransform*>(GetChild(i))) c->Refresh();
}

void RectTransform::Refresh() {
    ApplyPosition();
    RectMaybeChanged();
}

void RectTransform::SetAnchorMin(Vector2 v) {
    if (v == _anchorMin) return;
    _anchorMin = v;
    Refresh();
}

void RectTransform::SetAnchorMax(Vector2 v) {
    if (v == _anchorMax) return;
    _anchorMax = v;
    Refresh();
}

// The anchored position is kept, so the rectangle itself shifts: with a width of 100 and both
// anchors at one point, going from pivot 0.5 to 0 moves it right by 50.
void RectTransform::SetPivot(Vector2 v) {
    if (v == _pivot) return;
    _pivot = v;
    Refresh();
}

void RectTransform::SetSizeDelta(Vector2 v) {
    if (v == _sizeDelta) return;
    _sizeDelta = v;
    Refresh();
}

void RectTransform::SetAnchoredPosition(Vector2 v) {
    _anchoredPosition = v;
    // Position plays no part in rect(), so there is no size change to look for.
    ApplyPosition();
}

void RectTransform::SetAnchoredPosition3D(Vector3 v) {
    _anchoredPosition = {v.x, v.y};
    Vector2 ref = AnchorReference();
    _applying = true;
    SetLocalPosition({ref.x + v.x, ref.y + v.y, v.z});
    _applying = false;
}

// At anchored position 10, size 100 and pivot 0.5, offsetMin is -40 and offsetMax is 60.
Vector2 RectTransform::offsetMin() const {
    return {_anchoredPosition.x - _sizeDelta.x * _pivot.x, _anchoredPosition.y - _sizeDelta.y * _pivot.y};
}

Vector2 RectTransform::offsetMax() const {
    return {_anchoredPosition.x + _sizeDelta.x * (1 - _pivot.x), _anchoredPosition.y + _sizeDelta.y * (1 - _pivot.y)};
}

// Moving the lower-left corner by d takes d off the size and moves the pivot by its share, which
// leaves the other corner in place. From -40 to -20 in the example above, d is 20, the size
// becomes 80 and the position 20, so offsetMax is still 20 + 40 = 60.
void RectTransform::SetOffsetMin(Vector2 v) {
    Vector2 d = v - offsetMin();
    _sizeDelta = _sizeDelta - d;
    _anchoredPosition = _anchoredPosition + Vector2{d.x * (1 - _pivot.x), d.y * (1 - _pivot.y)};
    Refresh();
}

// The mirror case: size grows by d and the pivot moves by pivot * d, so offsetMin stays.
void RectTransform::SetOffsetMax(Vector2 v) {
    Vector2 d = v - offsetMax();
    _sizeDelta = _sizeDelta + d;
    _anchoredPosition = _anchoredPosition + Vector2{d.x * _pivot.x, d.y * _pivot.y};
    Refresh();
}

std::array<Vector3, 4> RectTransform::GetLocalCorners() const {
    Rect r = rect();
    return {Vector3{r.x, r.y, 0}, Vector3{r.x, r.y + r.height, 0}, Vector3{r.x + r.width, r.y + r.height, 0},
            Vector3{r.x + r.width, r.y, 0}};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
    auto c = GetLocalCorners();
    for (auto& p : c) p = TransformPoint(p);
    return c;
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    int i = static_cast<int>(axis);
    Rect pr = parentRect();
    float parentSize = i == 0 ? pr.width : pr.height;
    float anchorSpan = i == 0 ? _anchorMax.x - _anchorMin.x : _anchorMax.y - _anchorMin.y;
    // Solves the formula in rect() for sizeDelta: 150 wide in a parent of 200 with anchors 0 and 1
    // needs 150 - 200 = -50.
    Vector2 sd = _sizeDelta;
    (i == 0 ? sd.x : sd.y) = size - parentSize * anchorSpan;
    SetSizeDelta(sd);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    bool vertical = edge == Edge::Top || edge == Edge::Bottom;
    bool fromEnd = edge == Edge::Top || edge == Edge::Right;
    float anchor = fromEnd ? 1.0f : 0.0f;
    Vector2 amin = _anchorMin, amax = _anchorMax, sd = _sizeDelta, ap = _anchoredPosition;
    if (vertical) {
        amin.y = amax.y = anchor;
        sd.y = size;
        // The position is that of the pivot, measured inward from the edge, hence negative from
        // the top or right. With inset 10, size 100 and pivot 0.5 it is -60 from the top, which
        // puts the near side at -10.
        ap.y = fromEnd ? -inset - size * (1 - _pivot.y) : inset + size * _pivot.y;
    } else {
        amin.x = amax.x = anchor;
        sd.x = size;
        ap.x = fromEnd ? -inset - size * (1 - _pivot.x) : inset + size * _pivot.x;
    }
    // The fields are written directly and refreshed once, so listeners do not see a half-applied
    // mix of old and new values.
    _anchorMin = amin;
    _anchorMax = amax;
    _sizeDelta = sd;
    _anchoredPosition = ap;
    Refresh();
}

// Mixes the child pointers in order, so a reordering changes the result as well as an addition or
// a removal.
uint64_t RectTransform::ChildSignature() const {
    uint64_t h = 1469598103934665603ull;
    for (int i = 0; i < childCount(); ++i) {
        h ^= reinterpret_cast<uintptr_t>(GetChild(i));
        h *= 1099511628211ull;
    }
    return h ^ static_cast<uint64_t>(childCount());
}

void RectTransform::CheckChildren() {
    uint64_t sig = ChildSignature();
    if (sig == _childSignature) return;
    // Stored before the callbacks, so one that leads back here does not report the same change
    // again.
    _childSignature = sig;
    ForEachUIBehaviour(gameObject(), [](UIBehaviour* b) { b->OnTransformChildrenChanged(); });
}

void RectTransform::NotifyParentChanged() {
    // The whole subtree has new ancestors: canvases, masks and layout above it may differ.
    std::vector<Transform*> stack{this};
    while (!stack.empty()) {
        // Visits plain transforms as well, since UI objects may sit below them.
        Transform* t = stack.back();
        stack.pop_back();
        ForEachUIBehaviour(t->gameObject(), [](UIBehaviour* b) { b->OnTransformParentChanged(); });
        for (int i = 0; i < t->childCount(); ++i) stack.push_back(t->GetChild(i));
    }
}

void RectTransform::OnPoseChanged() {
    if (_applying) return;
    // With the same parent this is a move or a change among the children. The rectangle does not
    // depend on the pose, so it needs no check.
    if (parent() == _lastParent) {
        SyncAnchored();
        CheckChildren();  // a child left, or the siblings were reordered
        return;
    }
    auto* oldParent = dynamic_cast<RectTransform*>(_lastParent);
    _lastParent = parent();
    // The anchored position is measured again from the new parent before any callback can read it.
    // Both the old and the new parent then compare their child lists.
    SyncAnchored();
    RectMaybeChanged();
    NotifyParentChanged();
    if (oldParent && !oldParent->IsDestroyed()) oldParent->CheckChildren();
    if (auto* p = dynamic_cast<RectTransform*>(parent())) p->CheckChildren();
}

void RectTransform::TakeOver(Transform& from) {
    _applying = true;
    Transform::TakeOver(from);
    _applying = false;
    _lastParent = parent();
    SyncAnchored();
    // The present rectangle and children become the baseline, so taking over is not itself
    // reported as a change on this object.
    _lastRect = rect();
    _childSignature = ChildSignature();
    // The children now have a rectangle for a parent.
    for (int i = 0; i < childCount(); ++i)
        if (auto* c = dynamic_cast<RectTransform*>(GetChild(i))) {
            // Without this, a child's next pose change would look like a move to another parent.
            c->_lastParent = this;
            c->SyncAnchored();
            c->RectMaybeChanged();
        }
}

// --- screen points ---

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform* rect, Vector2 sp,
                                                              const Camera* camera, Vector3& world) {
    world = {};
    if (!rect) return false;
    Ray ray = camera ? camera->ScreenPointToRay({sp.x, sp.y, 0}) : Ray{{sp.x, sp.y, -100}, {0, 0, 1}};
    Vector3 normal = rect->rotation() * Vector3::forward();
    float denom = Vector3::Dot(normal, ray.direction);
    if (std::fabs(denom) < 1e-6f) return false;
    float d = Vector3::Dot(normal, rect->position() - ray.origin) / denom;
    // Without a camera a negative d is accepted: the ray starts at z = -100, and a rectangle at z
    // = -150 gives d = -50 yet still lies under the pointer.
    if (d < 0 && camera) return false;
    world = ray.GetPoint(d);
    return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 sp,
                                                              const Camera* camera, Vector2& local) {
    local = {};
    Vector3 world;
    if (!ScreenPointToWorldPointInRectangle(rect, sp, camera, world)) return false;
    Vector3 l = rect->InverseTransformPoint(world);
    // The point lies in the rectangle's plane, so its local z carries nothing and is dropped.
    local = {l.x, l.y};
    return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform* rect, Vector2 sp, const Camera* camera) {
    Vector2 local;
    if (!ScreenPointToLocalPointInRectangle(rect, sp, camera, local)) return false;
    return rect->rect().Contains(local);
}

Vector2 RectTransformUtility::WorldToScreenPoint(const Camera* camera, Vector3 world) {
    if (!camera) return {world.x, world.y};
    Vector3 s = camera->WorldToScreenPoint(world);
    return {s.x, s.y};
}

}  // namespace engine::ui
