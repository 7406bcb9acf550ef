// The operations on scene objects that scripts call, as methods of the object's transform. Every
// operation is static and takes the transform it works on first.
//
// Rules common to every operation:
//   1. Look-up. An operation that needs a component takes the first component of that kind on
//      t's own object (not on its children or parents unless it says so). A kind matches the
//      kinds derived from it: a look-up for a text graphic also finds the shell's rich text, one
//      for an image graphic finds the shell's images built on it, one for a graphic finds every
//      graphic (NoDrawingRayCast included), one for an input field finds the shell's own field.
//      The look-ups live in transform_extension_lookup.h and its family headers, one per kind.
//   2. Missing component: the operation does nothing, or gives its default result (0, false,
//      null, the empty text, or 0 for each out value).
//   3. Only the operations that say so add a component when it is missing.
//   4. Handlers passed to the listener operations are held as script function references.
//   5. Index conventions, where indices cross, are stated by the operations that take them.
//   6. A null t, or a null object argument the operation uses itself, raises
//      std::invalid_argument, which the binding layer turns into the script's error result
//      (false and the error's text). So do a plain transform where t must be a UI rectangle,
//      and values outside the range an operation states.
//
// Colours from scripts are bytes 0 to 255 per channel (graphic colours) or floats (materials,
// and the fade of DOAlphaF). A float colour becomes bytes by clamping each channel to [0, 1],
// multiplying by 255 and truncating, so a colour read back through bytes may lose a little: an
// operation that keeps the current alpha keeps it as a byte (0.5 becomes 127/255).
// Main thread only: the operations touch engine objects.
//
// The declarations come in sections, one per group of operations; each section's definitions
// live in the .cpp file it names.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/math.h"
#include "platform/engine/transform.h"
#include "platform/tween/tween.h"
#include "ui/event_delegates.h"

namespace engine {
class Material;
class RuntimeAnimatorController;
class Sprite;
class Texture;
}  // namespace engine

namespace engine::ui {
class Canvas;
}

class PostEffector;
struct lua_State;

class TransformExtension {
public:
    TransformExtension() = delete;

    // The listeners' forms (ClickEventTriggerListener's and DragEventTriggerListener's).
    using EventVoidDelegate = EventDelegates::EventVoidDelegate;
    using EventIntDelegate = EventDelegates::EventIntDelegate;
    using EventPosDelegate = EventDelegates::EventPosDelegate;
    using EventStringDelegate = EventDelegates::EventStringDelegate;
    using DragPosDelegate = EventDelegates::EventPosDelegate;

    // ---- Pose (transform_extension_objects.cpp) ----
    // Angles in degrees; local values relative to the parent, world values in scene space.

    static void SetGlobalPosition(engine::Transform* t, float x, float y, float z);
    static void GetGlobalPosition(engine::Transform* t, float& x, float& y, float& z);
    static void SetPosition(engine::Transform* t, float x, float y, float z);
    // One axis of the local position; the other two are kept.
    static void SetPositionX(engine::Transform* t, float val);
    static void SetPositionY(engine::Transform* t, float val);
    static void SetPositionZ(engine::Transform* t, float val);
    static void GetPosition(engine::Transform* t, float& x, float& y, float& z);
    static void SetScale(engine::Transform* t, float x, float y, float z);
    static void GetScale(engine::Transform* t, float& x, float& y, float& z);
    static void SetGlobalRotation(engine::Transform* t, float x, float y, float z);
    // The engine's Euler angles of the world rotation, each in [0, 360).
    static void GetGlobalRotation(engine::Transform* t, float& x, float& y, float& z);
    static void SetRotation(engine::Transform* t, float x, float y, float z);
    static void GetRotation(engine::Transform* t, float& x, float& y, float& z);
    // Local rotation := forward along (x, y, z), world up as up (identity for a zero direction).
    static void SetLookDir(engine::Transform* t, float x, float y, float z);
    // Turns the forward axis towards the world point (x, y, z), world up as up.
    static void SetLookAt(engine::Transform* t, float x, float y, float z);

    // ---- Hierarchy and visibility (transform_extension_objects.cpp) ----

    // Sets the active state of t's object.
    static void SetVisible(engine::Transform* t, bool visible);
    // obj becomes t's last child, keeping its local pose. True; false, changing nothing, when
    // obj is t or one of t's ancestors (the engine refuses a cycle).
    static bool AddChild(engine::Transform* t, engine::Transform* obj);
    // The same under the descendant of t at `name` (names joined by "/" descend); false, moving
    // nothing, when there is none. An empty name is refused (it would name t itself).
    static bool AddChild(engine::Transform* t, engine::Transform* obj, const std::string& name);
    // Sets the layer (0 to 31) of t's object, with changeChildren of every object below it too
    // (each before its children); the layer t's object had.
    static int SetLayer(engine::Transform* t, int layerName);
    static int SetLayer(engine::Transform* t, int layerName, bool changeChildren);
    // Local position 0, local Euler angles 0, local scale 1, in this order.
    static void ResetPRS(engine::Transform* t);
    // Destroys the object of every direct child, at the end of the frame.
    static void ClearAllChild(engine::Transform* t);

    // ---- Pivot of t, which must be a UI rectangle (transform_extension_objects.cpp) ----

    static void SetPivotX(engine::Transform* t, float x);
    static void SetPivotY(engine::Transform* t, float y);
    static void SetPivot(engine::Transform* t, float x, float y);

    // ---- UI rectangle found by look-up (transform_extension_objects.cpp) ----

    static void SetUIPosition(engine::Transform* t, float x, float y);
    // The anchored position; (0, 0) without a UI rectangle.
    static void GetUIPosition(engine::Transform* t, float& x, float& y);
    static void SetUIPosition3D(engine::Transform* t, float x, float y, float z);
    static void SetUIAnchorMin(engine::Transform* t, float x, float y);
    static void SetUIAnchorMax(engine::Transform* t, float x, float y);
    // The size delta.
    static void SetUISize(engine::Transform* t, float x, float y);
    // With a text graphic its preferred size, else the rectangle's size; (0, 0) without a rectangle.
    static void GetUISize(engine::Transform* t, float& x, float& y);
    static void SetUIPivot(engine::Transform* t, float x, float y);
    // The lower-left offset, then the upper-right one.
    static void SetUIOffset(engine::Transform* t, float minX, float minY, float maxX, float maxY);

    // ---- Colour and canvas (transform_extension_objects.cpp) ----

    // The graphic's colour := (r, g, b) with its current alpha; then, independently, the glyph
    // text ImgText's the same way with its own alpha.
    static void SetColor(engine::Transform* t, uint8_t r, uint8_t g, uint8_t b);
    // The graphic's colour and then the ImgText's := (r, g, b, a).
    static void SetColor(engine::Transform* t, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
    // The graphic's alpha; only without a graphic, the ImgText's.
    static void SetAlpha(engine::Transform* t, uint8_t a);
    static void SetCanvasGroupAlpha(engine::Transform* t, float value);
    // The canvas's plane distance.
    static void SetCanvasDistance(engine::Transform* t, float value);
    // With a canvas on t's object its sorting order and nothing else; without, every renderer on
    // the object and below it (inactive ones too with includeInactive).
    static void SetSortingOrder(engine::Transform* t, int sortingOrder, bool includeInactive);
    static void SetSortingLayer(engine::Transform* t, int layerID);
    // The sorting order of the nearest canvas on t's object or above it; 0 without one.
    static int GetParentCanvasSortingOrder(engine::Transform* t);

    // ---- Following and billboards (transform_extension_objects.cpp) ----

    // Gets or adds FollowTarget and sets its target and flags; enable and offset are kept (a
    // new one is enabled, offset 0). The target is only stored: null is allowed.
    static void SetFollowTarget(engine::Transform* t, engine::Transform* targeTransform);
    static void SetFollowTarget(engine::Transform* t, engine::Transform* targeTransform, bool followRotation,
                                bool followScale);
    // Gets or adds FollowTarget and switches it.
    static void SetFollowEnable(engine::Transform* t, bool enable);
    // An existing FollowTarget only.
    static void SetFollowTargetOffset(engine::Transform* t, float x, float y, float z);
    // An existing Billboard only.
    static void SetBillboardCamera(engine::Transform* t, engine::Transform* cameraTransform);

    // ---- Miscellaneous (transform_extension_objects.cpp) ----

    // The slider's value (its change event follows as for any change).
    static void SetSliderValue(engine::Transform* t, float v);
    // MultiRectMask's AddPoints, UpdatePoints and ClearPoints.
    static void AddRect(engine::Transform* t, float x, float y, float z, float w);
    static void UpdateRects(engine::Transform* t);
    static void ClearRects(engine::Transform* t);
    // An existing box collider's centre and size.
    static void SetBoxColliderCenter(engine::Transform* t, float x, float y, float z);
    static void SetBoxColliderSize(engine::Transform* t, float x, float y, float z);
    // The camera's vertical field of view, in degrees, between 0 and 180 (both excluded).
    static void SetFov(engine::Transform* t, float fov);
    // current's world position as a local point of the canvas's rectangle, seen through the
    // canvas's world camera (which it must have); (0, 0) when the ray misses the canvas plane.
    static void TransformToCanvasLocalPosition(engine::Transform* current, engine::ui::Canvas* canvas, float& resultX,
                                               float& resultY);
    // The object's PostEffector; without one, a new one on an object with a camera; else null.
    static PostEffector* EnablePostEffect(engine::Transform* t);
    // Destroys the object's PostEffector, if any, at the end of the frame.
    static void DisablePostEffect(engine::Transform* t);

    // ---- Images (transform_extension_media.cpp) ----

    // The image graphic's sprite := the sprite of that name in the atlas of the bundle (which
    // must be loaded); with withNativeSize the image takes the sprite's size, and an ImageEtc
    // takes the atlas's alpha page of the sprite's texture. Then, independently, a CircleImage
    // takes the sprite too. A sprite that is not found leaves the images as they were.
    static void SetSprite(engine::Transform* t, const std::string& bundlePath, const std::string& spriteName);
    static void SetSprite(engine::Transform* t, const std::string& bundlePath, const std::string& spriteName,
                          bool withNativeSize);
    // The image graphic's sprite; null without an image graphic.
    static engine::Sprite* GetSprite(engine::Transform* t);
    // A sprite over the whole of the streaming texture at assetPath (one scripts have loaded),
    // pivot (0, 0), on the image with the UI's default material "mat_ui_default" of
    // "default.ab". Without the texture nothing changes. The sprite is made once per file and
    // shared by every image it is set on; reading the file again replaces it (the old released).
    static void SetSpriteWithStreamingAsset(engine::Transform* t, const std::string& assetPath);
    static void SetSpriteWithStreamingAsset(engine::Transform* t, const std::string& assetPath, bool withNativeSize);
    // The image's type: 0 simple, 1 sliced, 2 tiled, 3 filled.
    static void SetImageType(engine::Transform* t, int imageType);
    // Hands the picture at path (a local file when is_abs_path, else a web address or a local
    // file) to the web image cache for the image; again for a CircleImage. It arrives later.
    static void SetImageByFilePathSync(engine::Transform* t, const std::string& path, bool is_abs_path);
    // The image's fill amount.
    static void SetPercent(engine::Transform* t, float value);

    // ---- Text (transform_extension_media.cpp) ----

    // The text of the first of: a text graphic (rich text included); else an input field; else
    // both glyph texts, the image one (ImageText) and the scene one (ImgText), each when present.
    static void SetText(engine::Transform* t, const std::string& str);
    // An input field's text; else a text graphic's; else the empty text.
    static std::string GetText(engine::Transform* t);
    static void SetFontSize(engine::Transform* t, int sz);
    // Only with a text graphic: gets or adds the engine's outline, colour (r, g, b, 255).
    static void SetTextOutline(engine::Transform* t, uint8_t r, uint8_t g, uint8_t b);
    // The text graphic's and, independently, ImageText's alignment: the engine's text anchor,
    // 0 upper left to 8 lower right.
    static void SetTextAlignment(engine::Transform* t, int ta);
    static void SetImageTextPrefix(engine::Transform* t, const std::string& new_prefix);
    // Only with EmojiText: replaces its link handler; the script hears the 1-based link index,
    // -1 for a click outside every link.
    static void AddClickHrefEventListener(engine::Transform* t, const EventIntDelegate& action);
    // Only with a text graphic: gets or adds TextGradient and sets direction (0 HOR, 1 VER) and
    // colours (sr, sg, sb, 255) to (dr, dg, db, 255). Marks nothing for rebuild.
    static void SetTextGradient(engine::Transform* t, int dir, uint8_t sr, uint8_t sg, uint8_t sb, uint8_t dr,
                                uint8_t dg, uint8_t db);
    // Only with an input field: one more end-of-edit handler; earlier ones stay.
    static void AddInputEndEventListener(engine::Transform* t, const EventStringDelegate& action);
    // ImgText's atlasBundlePath (written as the property is) and prefix.
    static void SetAtlasBundlePath(engine::Transform* t, const std::string& path);
    static void SetPrefix(engine::Transform* t, const std::string& prefix);

    // ---- Materials (transform_extension_media.cpp) ----
    // Colours as floats 0 to 1; durations in seconds; ids are the engine's shader property ids.

    // The first renderer's shared material.
    static void SetMaterial(engine::Transform* t, engine::Material* material);
    static void SetImageMaterial(engine::Transform* t, engine::Material* material);
    static void SetTextMaterial(engine::Transform* t, engine::Material* material);
    // Gets or adds MaterialController and switches its common material of that name.
    static void SetCommonMaterial(engine::Transform* t, const std::string& name, bool enable);
    // The controller's operations of the same names, on an existing MaterialController only.
    static void SetCommonMaterialColor(engine::Transform* t, const std::string& name, int id, float r, float g, float b,
                                       float a);
    static void SetCommonMaterialFloat(engine::Transform* t, const std::string& name, int id, float value);
    static void SetCommonMaterialInt(engine::Transform* t, const std::string& name, int id, int value);
    static void SetCommonMaterialTexture(engine::Transform* t, const std::string& name, int id,
                                         engine::Texture* texture);
    static void DoCommonMaterialColor(engine::Transform* t, const std::string& name, int id, float dur, float r,
                                      float g, float b, float a, float tr, float tg, float tb, float ta);
    static void DoCommonMaterialFloat(engine::Transform* t, const std::string& name, int id, float dur, float value,
                                      float tvalue);
    static void DoCommonMaterialInt(engine::Transform* t, const std::string& name, int id, float dur, int value,
                                    int tvalue);
    // Gets or adds the object's MaterialController and replaces its main material.
    static void SetMainMaterial(engine::Transform* t, engine::Material* material);
    static void ClearAllMaterial(engine::Transform* t, bool isDestroy);
    // A property of the renderer's own material (made from the shared one on first use).
    static void SetRendererMaterialFloat(engine::Transform* t, int id, float value);
    static void SetRendererMaterialColor(engine::Transform* t, int id, float r, float g, float b, float a);
    // Sets the property to value at once, then tweens it to tvalue; null without a renderer
    // that has a material.
    static std::shared_ptr<engine::tween::Tweener<float>> DORendererMaterialFloat(engine::Transform* t, int id,
                                                                                  float dur, float value, float tvalue);
    // Tweens the colour property from its current value; null without a renderer with a material.
    static std::shared_ptr<engine::tween::Tweener<engine::Color>> DORendererMaterialColor(engine::Transform* t, int id,
                                                                                          float dur, float r, float g,
                                                                                          float b, float a);

    // ---- Animators (transform_extension_media.cpp) ----
    // id is the engine's hash of a state name.

    // Speed, then a cross-fade over duration seconds to the state on the layer that holds it;
    // a duration of 0 or less plays it there without a start time.
    static void PlayAnimation(engine::Transform* t, int id, float speed, float duration);
    // The same on layer 0, from the state's beginning.
    static void ReplayAnimation(engine::Transform* t, int id, float speed, float duration);
    // Whether the current state of layer 0 has run one pass or more; false without an animator.
    static bool IsAnimationEnd(engine::Transform* t);
    // Culling: always animate (true) or cull completely (false).
    static void SetAlwaysAnimate(engine::Transform* t, bool value);
    static void SetAnimatorController(engine::Transform* t, engine::RuntimeAnimatorController* controller);
    static void SetAnimatorEnabled(engine::Transform* t, bool isEnabled);

    // ---- Particles, through EffectController (transform_extension_media.cpp) ----

    static void PlayParticle(engine::Transform* t);
    static void PauseParticle(engine::Transform* t);
    static void ReplayParticle(engine::Transform* t);

    // ---- Audio, first audio source of the object, and mini-map (transform_extension_media.cpp) ----

    // The clip of the loaded bundle, looping or not, played after delayTime seconds; a clip that
    // is not found changes nothing.
    static void PlayAudio(engine::Transform* t, const std::string& bundleName, const std::string& assetName,
                          float delayTime, bool isLoop);
    // Stops and clears the clip.
    static void StopAudio(engine::Transform* t);
    // The clip's length in seconds; 0 without a source or a clip.
    static float GetAudioClipLength(engine::Transform* t);
    static void SetAudioVolume(engine::Transform* t, float volume);
    // Shows the atlas sprite on the object's quad mesh: the renderer's own material takes the
    // sprite's texture as "_MainTex" and the mesh's own copy the sprite's corners reversed.
    // False, changing nothing, without a mesh renderer and filter, a mesh of four vertices, a
    // material or the sprite.
    static bool SetMiniMap(engine::Transform* t, const std::string& bundlePath, const std::string& spriteName);

    // ---- Pointer listeners (transform_extension_input.cpp) ----
    // Every Add replaces the one handler of its field; Removes clear it on an existing listener
    // and add nothing. Making an object hit-testable adds a NoDrawingRayCast to a UI rectangle
    // that has no graphic; a plain 3D transform keeps its transform and is hit through a collider
    // (the collider operations below).

    // Makes the object hit-testable, gets or adds its click listener, replaces its click handler.
    static void AddClickEventListener(engine::Transform* t, const EventPosDelegate& action);
    // t takes target's click handler, when target's object has a graphic and a click listener
    // with one; else nothing.
    static void CopyClickEventListener(engine::Transform* t, engine::Transform* target);
    static void RemoveClickEventListener(engine::Transform* t);
    // Long press (called with the repeat count) and its end: hit-testable as for clicks.
    static void AddLongPressEventListener(engine::Transform* t, const EventIntDelegate& action);
    static void RemoveLongPressEventListener(engine::Transform* t);
    static void AddLongPressEndEventListener(engine::Transform* t, const EventVoidDelegate& action);
    static void RemoveLongPressEndEventListener(engine::Transform* t);
    // Touch phases: the click listener's handlers, no hit-test graphic added.
    static void AddTouchDownListener(engine::Transform* t, const EventPosDelegate& action);
    static void AddTouchUpListener(engine::Transform* t, const EventPosDelegate& action);
    static void AddTouchMoveListener(engine::Transform* t, const EventPosDelegate& action);
    // Drag phases: the drag listener's handlers.
    static void AddDragBeginListener(engine::Transform* t, const DragPosDelegate& action);
    static void AddDragEndListener(engine::Transform* t, const DragPosDelegate& action);
    static void AddDragListener(engine::Transform* t, const DragPosDelegate& action);
    // On each that exists: the control's interactable flag, the graphic's raycast target, the
    // click and drag listeners' touch flags.
    static void SetTouchEnabled(engine::Transform* t, bool val);
    static void SetPassEventEnabled(engine::Transform* t, bool val);
    // Gets or adds a sphere collider of radius r (0 or more) centred at (0, r, 0), and the click
    // handler.
    static void AddSphereClickEventListener(engine::Transform* t, float r, const EventPosDelegate& action);
    // Adds a new box collider when the object has none, and the click handler.
    static void AddBoxClickEventListener(engine::Transform* t, const EventPosDelegate& action);
    // Destroys the first collider and the click listener, each when present.
    static void RemoveColliderClickEventListener(engine::Transform* t);

    // ---- Recycling list view and the engine's scroll area (transform_extension_input.cpp) ----
    // Positions given to the ShowItemIn operations are 1-based; slot handlers hear 1-based data
    // indices; GetSVFirstItemIndex is 0-based; InsertScrollViewItem's index is a 0-based sibling
    // position (negative: last).

    static void InitSV(engine::Transform* t);
    // itemTransform goes under the scroll area's content (keeping its local pose) at that
    // sibling position, the same under a ScrollView's content; then the list view may report
    // its bottom again.
    static void InsertScrollViewItem(engine::Transform* t, engine::Transform* itemTransform, int index);
    // A negative count counts as 0.
    static void SetScrollViewItemCount(engine::Transform* t, int itemCount);
    // Replaces every listener of the view's valueChange by one calling action.
    static void AddScrollViewEventListener(engine::Transform* t, const EventIntDelegate& action);
    static int GetSVItemCountPerPage(engine::Transform* t);
    static int GetSVFirstItemIndex(engine::Transform* t);
    // One handler per slot, in registration order: scripts call it once per slot.
    static void RegisterSVIndexChange(engine::Transform* t, const EventIntDelegate& action);
    static void ClearSVIndexChange(engine::Transform* t);
    static void ResetSV(engine::Transform* t);
    static void RefreshSV(engine::Transform* t);
    static void ShowItemInTop(engine::Transform* t, int index);
    static void ShowItemInBottom(engine::Transform* t, int index);
    static void ShowItemInLeft(engine::Transform* t, int index);
    // The cell size of the grid layout on the scroll area's content.
    static void SetSVGridCellSize(engine::Transform* t, float w, float h);
    static void SetEdgeDragable(engine::Transform* t, bool value);
    // The engine's immediate layout rebuild of t, which must be a UI rectangle.
    static void RebuildLayoutImmediate(engine::Transform* t);

    // ---- Scroll view with edge events, and page view (transform_extension_input.cpp) ----

    // These five do nothing.
    static void ScrollToTop(engine::Transform* t);
    static void RegiseterEnterTopEvent(engine::Transform* t, const EventVoidDelegate& action);
    static void RegiseterExitTopEvent(engine::Transform* t, const EventVoidDelegate& action);
    static void RegiseterExitBottomEvent(engine::Transform* t, const EventVoidDelegate& action);
    static void RebuildSVLayout(engine::Transform* t);
    static void ScrollToBottom(engine::Transform* t);
    // The bottom-reached handler of a ScrollView and, independently, of an InfiniteScrollView.
    static void RegiseterEnterBottomEvent(engine::Transform* t, const EventVoidDelegate& action);
    // Whether the ScrollView's content is at its bottom; false without one.
    static bool IsSVInBottom(engine::Transform* t);
    // The page view's handler, called with the 0-based page index.
    static void SetPageChangeCallback(engine::Transform* t, const EventIntDelegate& callback);
    static void ResetPageViewToBeginIndex(engine::Transform* t);

    // ---- Tweens (transform_extension_tweens.cpp) ----
    // Each returns the tweening library's tween, with its defaults (ease, no loops, playing)
    // unless said otherwise. A tween is bound to the object it changes and dies with it. The
    // snapping flags have no effect but in DOMoveUI.

    // The local position to (x, y, z).
    static std::shared_ptr<engine::tween::Tweener<engine::Vector3>> DOMove(engine::Transform* target, float x, float y,
                                                                           float z, float duration, bool snapping);
    // The local position to where it is now plus (x, y, z).
    static std::shared_ptr<engine::tween::Tweener<engine::Vector3>> DOMoveDelta(engine::Transform* target, float x,
                                                                                float y, float z, float duration,
                                                                                bool snapping);
    // The anchored position of the UI rectangle to (x, y); snapping selects the linear ease.
    static std::shared_ptr<engine::tween::Tweener<engine::Vector2>> DOMoveUI(engine::Transform* target, float x,
                                                                             float y, float duration, bool snapping);
    // The anchored position to where it is now plus (x, y); the rectangle must exist.
    static std::shared_ptr<engine::tween::Tweener<engine::Vector2>> DOMoveDeltaUI(engine::Transform* target, float x,
                                                                                  float y, float duration,
                                                                                  bool snapping);
    // Turns t's local rotation to the Euler angles (0, 0, val) over `duration` seconds, the
    // whole angle travelled: 720 makes two full turns.
    static std::shared_ptr<engine::tween::RotationTweener> DORotateUI(engine::Transform* target, float val,
                                                                      float duration);
    // The local rotation to (x, y, z) the shortest way.
    static std::shared_ptr<engine::tween::RotationTweener> DORotate(engine::Transform* target, float x, float y,
                                                                    float z, float duration);
    // Turns towards the world point (x, y, z), freely, world up as up.
    static std::shared_ptr<engine::tween::RotationTweener> DOLookAt(engine::Transform* target, float x, float y,
                                                                    float z, float duration);
    // The UI rectangle's local scale to (x, y, z now); the rectangle must exist.
    static std::shared_ptr<engine::tween::Tweener<engine::Vector3>> DOScaleUI(engine::Transform* target, float x,
                                                                              float y, float duration, bool snapping);
    // The graphic's red, green and blue to the bytes (r, g, b); its alpha stays as a byte.
    static std::shared_ptr<engine::tween::Tweener<engine::Color>> DOColor(engine::Transform* target, uint8_t r,
                                                                          uint8_t g, uint8_t b, float duration,
                                                                          bool snapping);
    // Fades to alpha a (0 to 1): a canvas group's alpha, else a graphic's, else ImgText's colour
    // alpha; null, starting nothing, without any of them.
    static std::shared_ptr<engine::tween::Tween> DOAlphaF(engine::Transform* target, float a, float duration,
                                                          bool snapping);
    // Plays the atlas animation aniName of bundleName's "ui_atlas_desc" on the image graphic,
    // 8 frames a second at speed 1, `times` passes. Without an image, atlas or frames, or with a
    // speed that is not above 0 (logged), a 1-second tween that changes nothing. The first frame
    // shows at the tween's first update.
    static std::shared_ptr<engine::tween::Tweener<float>> DOSpriteAnimation(engine::Transform* t,
                                                                            const std::string& bundleName,
                                                                            const std::string& aniName, float speed,
                                                                            int times);
    static std::shared_ptr<engine::tween::Tweener<float>> DOSpriteAnimation(engine::Transform* t,
                                                                            const std::string& bundleName,
                                                                            const std::string& aniName);
    // Kills the tween (which must be given), completing it first with is_complate. t is not used.
    static void KillTweener(engine::Transform* t, const std::shared_ptr<engine::tween::Tween>& tweener,
                            bool is_complate);
};

namespace GameClient {
// The script view: each section's operations as methods of the engine's transform class (the
// class may be registered by the engine's list before or after; the methods join it either way).
// A failure of rule 6 gives the script false and the error's text.
void BindTransformExtensionObjects(lua_State* L);
void BindTransformExtensionMedia(lua_State* L);
void BindTransformExtensionInput(lua_State* L);
void BindTransformExtensionTweens(lua_State* L);
}  // namespace GameClient
