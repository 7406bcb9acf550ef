// Pose, hierarchy, UI rectangle, colour, canvas, follow and miscellaneous operations.
#include "platform/ui/layout_group.h"
#include "ui/transform_extension.h"
#include "ui/transform_extension_lookup_behaviours.h"
#include "ui/transform_extension_lookup_canvas.h"
#include "ui/transform_extension_lookup_controls.h"
#include "ui/transform_extension_lookup_glyphs.h"
#include "ui/transform_extension_lookup_graphics.h"
#include "ui/transform_extension_lookup_physics.h"
#include "ui/transform_extension_lookup_scene.h"

using TransformLookup::Require;

// ---- Pose ----

void TransformExtension::SetGlobalPosition(engine::Transform* t, float x, float y, float z) {
    // Require turns the pointer into a reference before anything is touched, and the text passed
    // with it names the operation. Its two-argument form takes the bare method name; the
    // three-argument form, used below for a second object such as a child or a canvas, takes the
    // name with the "TransformExtension." prefix.
    Require(t, "SetGlobalPosition").SetPosition({x, y, z});
}

// The result leaves through the three references, which are written only after the position has
// been read.
void TransformExtension::GetGlobalPosition(engine::Transform* t, float& x, float& y, float& z) {
    const engine::Vector3 v = Require(t, "GetGlobalPosition").position();
    x = v.x, y = v.y, z = v.z;
}

// Works relative to the parent, although the name does not say so; SetGlobalPosition is the
// world-space counterpart. Under an unrotated, unscaled parent at (10, 0, 0), SetPosition(1, 0, 0)
// puts t at (11, 0, 0) in the world, and GetPosition reads back (1, 0, 0).
void TransformExtension::SetPosition(engine::Transform* t, float x, float y, float z) {
    Require(t, "SetPosition").SetLocalPosition({x, y, z});
}

// The local position is copied, changed in one coordinate and written back whole, which keeps the
// other two: from (1, 2, 3), a val of 7 gives (7, 2, 3). SetPositionY and SetPositionZ work the
// same way.
void TransformExtension::SetPositionX(engine::Transform* t, float val) {
    engine::Transform& self = Require(t, "SetPositionX");
    engine::Vector3 p = self.localPosition();
    p.x = val;
    self.SetLocalPosition(p);
}

void TransformExtension::SetPositionY(engine::Transform* t, float val) {
    engine::Transform& self = Require(t, "SetPositionY");
    engine::Vector3 p = self.localPosition();
    p.y = val;
    self.SetLocalPosition(p);
}

void TransformExtension::SetPositionZ(engine::Transform* t, float val) {
    engine::Transform& self = Require(t, "SetPositionZ");
    engine::Vector3 p = self.localPosition();
    p.z = val;
    self.SetLocalPosition(p);
}

void TransformExtension::GetPosition(engine::Transform* t, float& x, float& y, float& z) {
    const engine::Vector3 v = Require(t, "GetPosition").localPosition();
    x = v.x, y = v.y, z = v.z;
}

// This is the local scale, so the scales of the parents still apply on top of it.
void TransformExtension::SetScale(engine::Transform* t, float x, float y, float z) {
    Require(t, "SetScale").SetLocalScale({x, y, z});
}

void TransformExtension::GetScale(engine::Transform* t, float& x, float& y, float& z) {
    const engine::Vector3 v = Require(t, "GetScale").localScale();
    x = v.x, y = v.y, z = v.z;
}

// The angles become a quaternion before they are stored. Several sets of angles describe one
// rotation, so GetGlobalRotation need not return the numbers given here, though they describe the
// same orientation. The same holds for SetRotation and GetRotation.
void TransformExtension::SetGlobalRotation(engine::Transform* t, float x, float y, float z) {
    Require(t, "SetGlobalRotation").SetRotation(engine::Quaternion::Euler({x, y, z}));
}

void TransformExtension::GetGlobalRotation(engine::Transform* t, float& x, float& y, float& z) {
    const engine::Vector3 v = Require(t, "GetGlobalRotation").eulerAngles();
    x = v.x, y = v.y, z = v.z;
}

// Rotation relative to the parent; SetGlobalRotation is the one that ignores how the parent is
// turned.
void TransformExtension::SetRotation(engine::Transform* t, float x, float y, float z) {
    Require(t, "SetRotation").SetLocalRotation(engine::Quaternion::Euler({x, y, z}));
}

void TransformExtension::GetRotation(engine::Transform* t, float& x, float& y, float& z) {
    const engine::Vector3 v = Require(t, "GetRotation").localEulerAngles();
    x = v.x, y = v.y, z = v.z;
}

// Takes a direction, not a point, and stores the result as the local rotation, so the direction
// counts in the parent's frame. SetLookAt below takes a point to face instead.
void TransformExtension::SetLookDir(engine::Transform* t, float x, float y, float z) {
    Require(t, "SetLookDir").SetLocalRotation(engine::Quaternion::LookRotation({x, y, z}, engine::Vector3::up()));
}

void TransformExtension::SetLookAt(engine::Transform* t, float x, float y, float z) {
    Require(t, "SetLookAt").LookAt({x, y, z}, engine::Vector3::up());
}

// ---- Hierarchy and visibility ----

namespace {

// Walks the whole subtree depth first. The transform passed in keeps its own layer; only its
// descendants change, so SetLayer sets the root itself before calling this.
void SetLayerBelow(engine::Transform& t, int layer) {
    for (int i = 0; i < t.childCount(); ++i) {
        engine::Transform* child = t.GetChild(i);
        child->gameObject()->SetLayer(layer);
        SetLayerBelow(*child, layer);
    }
}

}  // namespace

void TransformExtension::SetVisible(engine::Transform* t, bool visible) {
    Require(t, "SetVisible").gameObject()->SetActive(visible);
}

// Both transforms are checked before the hierarchy changes, t first. The result is what SetParent
// reports, so a script can tell whether the child was attached.
bool TransformExtension::AddChild(engine::Transform* t, engine::Transform* obj) {
    engine::Transform& self = Require(t, "AddChild");
    return Require(obj, "TransformExtension.AddChild", "the child").SetParent(&self, false);
}

bool TransformExtension::AddChild(engine::Transform* t, engine::Transform* obj, const std::string& name) {
    engine::Transform& self = Require(t, "AddChild");
    engine::Transform& child = Require(obj, "TransformExtension.AddChild", "the child");
    // The empty path names t itself: a script that lost the name would hang obj under t.
    if (name.empty()) throw std::invalid_argument("TransformExtension.AddChild: the name of the parent is empty");
    // A name that matches nothing is an ordinary outcome, not an error: the null parent stops the
    // && before SetParent runs, so obj stays where it was and the result is false. A refusal by
    // SetParent gives the same false.
    engine::Transform* parent = self.Find(name);
    return parent && child.SetParent(parent, false);
}

int TransformExtension::SetLayer(engine::Transform* t, int layerName) { return SetLayer(t, layerName, false); }

// layerName is the number of a layer, and it is checked before any object changes. The result is
// the former layer of t alone. With t on 5 and a child on 8, SetLayer(t, 9, true) returns 5;
// passing that 5 back with true puts the child on 5 as well, not on 8.
int TransformExtension::SetLayer(engine::Transform* t, int layerName, bool changeChildren) {
    engine::Transform& self = Require(t, "SetLayer");
    TransformLookup::RequireLayer(layerName, "TransformExtension.SetLayer");
    int previous = self.gameObject()->layer();
    self.gameObject()->SetLayer(layerName);
    if (changeChildren) SetLayerBelow(self, layerName);
    return previous;
}

// Resets the local pose only, so t ends up coinciding with its parent's frame, wherever that is in
// the world.
void TransformExtension::ResetPRS(engine::Transform* t) {
    engine::Transform& self = Require(t, "ResetPRS");
    self.SetLocalPosition(engine::Vector3::zero());
    self.SetLocalEulerAngles(engine::Vector3::zero());
    self.SetLocalScale(engine::Vector3::one());
}

// Only the direct children are queued, since what hangs below them goes with their game objects; t
// itself stays. A caller that reads childCount right after this call still sees the old number.
void TransformExtension::ClearAllChild(engine::Transform* t) {
    engine::Transform& self = Require(t, "ClearAllChild");
    // Destruction waits for the end of the frame: the children keep their indices meanwhile.
    for (int i = 0; i < self.childCount(); ++i) engine::Object::Destroy(self.GetChild(i)->gameObject());
}

// ---- Pivot of t as a UI rectangle ----

void TransformExtension::SetPivotX(engine::Transform* t, float x) {
    // The three pivot methods insist on a UI rectangle through RequireRect. SetUIPivot sets the
    // same property but quietly does nothing when the look-up finds no rectangle.
    engine::ui::RectTransform& rect = TransformLookup::RequireRect(t, "SetPivotX");
    engine::Vector2 pivot = rect.pivot();
    pivot.x = x;
    rect.SetPivot(pivot);
}

void TransformExtension::SetPivotY(engine::Transform* t, float y) {
    engine::ui::RectTransform& rect = TransformLookup::RequireRect(t, "SetPivotY");
    engine::Vector2 pivot = rect.pivot();
    pivot.y = y;
    rect.SetPivot(pivot);
}

void TransformExtension::SetPivot(engine::Transform* t, float x, float y) {
    TransformLookup::RequireRect(t, "SetPivot").SetPivot({x, y});
}

// ---- UI rectangle found by look-up ----

void TransformExtension::SetUIPosition(engine::Transform* t, float x, float y) {
    // A transform without a UI rectangle is accepted here: the look-up gives null and the call has
    // no effect. The other SetUI methods follow the same rule.
    if (auto* rect = TransformLookup::Rect(Require(t, "SetUIPosition"))) rect->SetAnchoredPosition({x, y});
}

void TransformExtension::GetUIPosition(engine::Transform* t, float& x, float& y) {
    // x and y are assigned on both paths, so without a rectangle the caller gets a default Vector2
    // rather than whatever its variables held before.
    engine::Vector2 p;
    if (auto* rect = TransformLookup::Rect(Require(t, "GetUIPosition"))) p = rect->anchoredPosition();
    x = p.x, y = p.y;
}

void TransformExtension::SetUIPosition3D(engine::Transform* t, float x, float y, float z) {
    if (auto* rect = TransformLookup::Rect(Require(t, "SetUIPosition3D"))) rect->SetAnchoredPosition3D({x, y, z});
}

void TransformExtension::SetUIAnchorMin(engine::Transform* t, float x, float y) {
    if (auto* rect = TransformLookup::Rect(Require(t, "SetUIAnchorMin"))) rect->SetAnchorMin({x, y});
}

void TransformExtension::SetUIAnchorMax(engine::Transform* t, float x, float y) {
    if (auto* rect = TransformLookup::Rect(Require(t, "SetUIAnchorMax"))) rect->SetAnchorMax({x, y});
}

void TransformExtension::SetUISize(engine::Transform* t, float x, float y) {
    if (auto* rect = TransformLookup::Rect(Require(t, "SetUISize"))) rect->SetSizeDelta({x, y});
}

// SetUISize writes the size delta, while this reads the laid-out rectangle or the text's preferred
// size, so the numbers need not match those set. A text that prefers 80 by 20 inside a 200 by 50
// rectangle reports 80 by 20.
void TransformExtension::GetUISize(engine::Transform* t, float& x, float& y) {
    engine::Transform& self = Require(t, "GetUISize");
    engine::Vector2 size;
    if (auto* rect = TransformLookup::Rect(self)) {
        // A text is as large as its laid-out text wants, whatever its rectangle says.
        if (engine::ui::Text* text = TransformLookup::Text(self)) {
            size = {text->preferredWidth(), text->preferredHeight()};
        } else {
            engine::Rect r = rect->rect();
            size = {r.width, r.height};
        }
    }
    x = size.x, y = size.y;
}

void TransformExtension::SetUIPivot(engine::Transform* t, float x, float y) {
    if (auto* rect = TransformLookup::Rect(Require(t, "SetUIPivot"))) rect->SetPivot({x, y});
}

void TransformExtension::SetUIOffset(engine::Transform* t, float minX, float minY, float maxX, float maxY) {
    if (auto* rect = TransformLookup::Rect(Require(t, "SetUIOffset"))) {
        rect->SetOffsetMin({minX, minY});
        rect->SetOffsetMax({maxX, maxY});
    }
}

// ---- Colour and canvas ----
// A colour read back goes through bytes, so what is kept of it is kept as a byte.

void TransformExtension::SetColor(engine::Transform* t, uint8_t r, uint8_t g, uint8_t b) {
    // The graphic and the glyphs are looked up independently, and both are recoloured when both
    // exist. This overload keeps each one's own alpha, which is why it has to read the colour
    // first. The alpha is rounded to a byte on the way: 0.5 has no exact byte, so it comes back as
    // a neighbouring step of 1/255.
    engine::Transform& self = Require(t, "SetColor");
    if (engine::ui::Graphic* graphic = TransformLookup::Graphic(self)) {
        engine::Color32 c = engine::Color32::FromColor(graphic->color());
        c.r = r, c.g = g, c.b = b;
        graphic->SetColor(c.ToColor());
    }
    if (::ImgText* glyphs = TransformLookup::ImgText(self)) {
        engine::Color32 c = engine::Color32::FromColor(glyphs->color());
        c.r = r, c.g = g, c.b = b;
        glyphs->SetColor(c.ToColor());
    }
}

// All four channels are given, so nothing is read back and the same colour goes to the graphic and
// to the glyphs.
void TransformExtension::SetColor(engine::Transform* t, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    engine::Transform& self = Require(t, "SetColor");
    const engine::Color colour = engine::Color32{r, g, b, a}.ToColor();
    if (engine::ui::Graphic* graphic = TransformLookup::Graphic(self)) graphic->SetColor(colour);
    if (::ImgText* glyphs = TransformLookup::ImgText(self)) glyphs->SetColor(colour);
}

// Unlike SetColor, this changes one component at most: the glyphs are tried only when there is no
// graphic. Red, green and blue are kept, but pass through bytes.
void TransformExtension::SetAlpha(engine::Transform* t, uint8_t a) {
    engine::Transform& self = Require(t, "SetAlpha");
    if (engine::ui::Graphic* graphic = TransformLookup::Graphic(self)) {
        engine::Color32 c = engine::Color32::FromColor(graphic->color());
        c.a = a;
        graphic->SetColor(c.ToColor());
    } else if (::ImgText* glyphs = TransformLookup::ImgText(self)) {
        engine::Color32 c = engine::Color32::FromColor(glyphs->color());
        c.a = a;
        glyphs->SetColor(c.ToColor());
    }
}

void TransformExtension::SetCanvasGroupAlpha(engine::Transform* t, float value) {
    if (auto* group = TransformLookup::CanvasGroup(Require(t, "SetCanvasGroupAlpha"))) group->SetAlpha(value);
}

void TransformExtension::SetCanvasDistance(engine::Transform* t, float value) {
    if (auto* canvas = TransformLookup::Canvas(Require(t, "SetCanvasDistance"))) canvas->SetPlaneDistance(value);
}

// A canvas on t takes the order alone and ends the call, so includeInactive matters only without
// one. In that case the order goes to every renderer the search returns, and the flag decides
// whether inactive objects are searched.
void TransformExtension::SetSortingOrder(engine::Transform* t, int sortingOrder, bool includeInactive) {
    engine::Transform& self = Require(t, "SetSortingOrder");
    if (auto* canvas = TransformLookup::Canvas(self)) {
        canvas->SetSortingOrder(sortingOrder);
        return;
    }
    for (engine::Renderer* r : self.gameObject()->GetComponentsInChildren<engine::Renderer>(includeInactive))
        r->SetSortingOrder(sortingOrder);
}

// Applies to a canvas only; there is no fallback to renderers as in SetSortingOrder.
void TransformExtension::SetSortingLayer(engine::Transform* t, int layerID) {
    if (auto* canvas = TransformLookup::Canvas(Require(t, "SetSortingLayer"))) canvas->SetSortingLayerID(layerID);
}

// 0 stands for "no canvas found" as well as for a canvas whose order is 0, so the result cannot
// tell the two apart.
int TransformExtension::GetParentCanvasSortingOrder(engine::Transform* t) {
    auto* canvas = Require(t, "GetParentCanvasSortingOrder").gameObject()->GetComponentInParent<engine::ui::Canvas>();
    return canvas ? canvas->sortingOrder() : 0;
}

// ---- Following and billboards ----

void TransformExtension::SetFollowTarget(engine::Transform* t, engine::Transform* targeTransform) {
    // Passing false twice also switches off rotation and scale following that an earlier call had
    // turned on.
    SetFollowTarget(t, targeTransform, false, false);
}

void TransformExtension::SetFollowTarget(engine::Transform* t, engine::Transform* targeTransform, bool followRotation,
                                         bool followScale) {
    // The component is added on first use and reused afterwards, so repeated calls retarget the
    // same one. _enable and _offset are left as they are. The target is stored unchecked, so null
    // is accepted here.
    auto* follow = TransformLookup::GetOrAdd<::FollowTarget>(Require(t, "SetFollowTarget"));
    follow->_target = targeTransform;
    follow->_followRotation = followRotation;
    follow->_followScale = followScale;
}

void TransformExtension::SetFollowEnable(engine::Transform* t, bool enable) {
    // Adds the component when it is missing, so the flag can be set before a target is.
    TransformLookup::GetOrAdd<::FollowTarget>(Require(t, "SetFollowEnable"))->_enable = enable;
}

void TransformExtension::SetFollowTargetOffset(engine::Transform* t, float x, float y, float z) {
    // Does not add the component, unlike the two methods above: an offset given before
    // SetFollowTarget or SetFollowEnable has created it is dropped without a word.
    if (auto* follow = TransformLookup::FollowTarget(Require(t, "SetFollowTargetOffset"))) follow->_offset = {x, y, z};
}

void TransformExtension::SetBillboardCamera(engine::Transform* t, engine::Transform* cameraTransform) {
    if (auto* billboard = TransformLookup::Billboard(Require(t, "SetBillboardCamera")))
        billboard->_followCameraTransform = cameraTransform;
}

// ---- Miscellaneous ----

void TransformExtension::SetSliderValue(engine::Transform* t, float v) {
    if (auto* slider = TransformLookup::Slider(Require(t, "SetSliderValue"))) slider->SetValue(v);
}

void TransformExtension::AddRect(engine::Transform* t, float x, float y, float z, float w) {
    // Only hands the four numbers to the mask; UpdatePoints is a separate step that a script
    // reaches through UpdateRects.
    if (auto* mask = TransformLookup::MultiRectMask(Require(t, "AddRect"))) mask->AddPoints(x, y, z, w);
}

void TransformExtension::UpdateRects(engine::Transform* t) {
    if (auto* mask = TransformLookup::MultiRectMask(Require(t, "UpdateRects"))) mask->UpdatePoints();
}

void TransformExtension::ClearRects(engine::Transform* t) {
    if (auto* mask = TransformLookup::MultiRectMask(Require(t, "ClearRects"))) mask->ClearPoints();
}

void TransformExtension::SetBoxColliderCenter(engine::Transform* t, float x, float y, float z) {
    if (auto* box = TransformLookup::BoxCollider(Require(t, "SetBoxColliderCenter"))) box->SetCenter({x, y, z});
}

void TransformExtension::SetBoxColliderSize(engine::Transform* t, float x, float y, float z) {
    if (auto* box = TransformLookup::BoxCollider(Require(t, "SetBoxColliderSize"))) box->SetSize({x, y, z});
}

// The range is checked before the camera is looked up, so a bad value throws even on an object
// without a camera. The negated test also catches NaN, for which both comparisons are false: 60
// passes, while 0, 180 and NaN throw.
void TransformExtension::SetFov(engine::Transform* t, float fov) {
    engine::Transform& self = Require(t, "SetFov");
    // 0 makes every distance derived from it infinite, and NaN every projected point NaN.
    if (!(fov > 0 && fov < 180))
        throw std::invalid_argument("TransformExtension.SetFov: the field of view " + std::to_string(fov) +
                                    " is not between 0 and 180 degrees");
    if (auto* camera = TransformLookup::Camera(self)) camera->SetFieldOfView(fov);
}

// Takes the world position of current to screen space, then to the local space of the canvas's
// rectangle. The canvas must have a world camera, and both steps use that same camera, since a
// screen point only has meaning for the camera that produced it.
void TransformExtension::TransformToCanvasLocalPosition(engine::Transform* current, engine::ui::Canvas* canvas,
                                                        float& resultX, float& resultY) {
    static constexpr const char* kOperation = "TransformExtension.TransformToCanvasLocalPosition";
    engine::Transform& self = Require(current, "TransformToCanvasLocalPosition");
    engine::ui::Canvas& target = Require(canvas, kOperation, "the canvas");
    engine::Camera& camera = Require(target.worldCamera(), kOperation, "the canvas's world camera");
    auto* rect = dynamic_cast<engine::ui::RectTransform*>(target.transform());
    engine::Vector3 screen = camera.WorldToScreenPoint(self.position());
    engine::Vector2 local;
    // The conversion itself happens inside this condition. When it reports failure, local is
    // cleared so that no partial result gets out; without a rectangle it is not attempted and
    // local keeps its default.
    if (rect && !engine::ui::RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, {screen.x, screen.y},
                                                                                      &camera, local))
        local = {};
    resultX = local.x, resultY = local.y;
}

// Can be called repeatedly: an effector already on the object is returned instead of adding a
// second. Callers must expect null, the result for an object with neither an effector nor a
// camera.
PostEffector* TransformExtension::EnablePostEffect(engine::Transform* t) {
    engine::Transform& self = Require(t, "EnablePostEffect");
    if (auto* effector = TransformLookup::PostEffector(self)) return effector;
    // The hook hands a camera's rendering on: an object without a camera gets none.
    if (!TransformLookup::Camera(self)) return nullptr;
    return self.gameObject()->AddComponent<PostEffector>();
}

// Destroys only the effector component; the camera and the game object stay. Without an effector
// nothing happens.
void TransformExtension::DisablePostEffect(engine::Transform* t) {
    if (auto* effector = TransformLookup::PostEffector(Require(t, "DisablePostEffect")))
        engine::Object::Destroy(effector);
}
