// The engine's own component kinds and its RectTransform, so that templates (UI layouts, models,
// effects) can be made in bundles. Registering is the host's step: the layer that instantiates
// templates calls RegisterEngineComponentKinds once before it does (a second call changes
// nothing).
//
// Every field may be left out and keeps the component's default; a field the kind does not know
// fails the instantiation. Numbers of enumerations are the engine's. References are
// {"asset": ...} or {"bundle": ..., "asset": ...}; paths ("Viewport/Content") name objects of
// the same template from its root, set once the whole tree exists.
//
//   RectTransform (transform)  anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition ([x, y])
//   Canvas               renderMode, planeDistance, overrideSorting, sortingOrder, sortingLayerID,
//                        pixelPerfect, referencePixelsPerUnit
//   CanvasScaler         uiScaleMode, referenceResolution, screenMatchMode, matchWidthOrHeight,
//                        scaleFactor, referencePixelsPerUnit
//   CanvasGroup          alpha, interactable, blocksRaycasts, ignoreParentGroups
//   GraphicRaycaster     ignoreReversedGraphics;  PhysicsRaycaster  eventMask
//   (every graphic)      color, raycastTarget, material (ref), maskable
//   Image                + sprite (ref), type, preserveAspect, fillCenter, fillMethod, fillAmount,
//                        fillClockwise, fillOrigin, alphaHitTestMinimumThreshold
//   RawImage             + texture (ref), uvRect ([x, y, w, h])
//   Text                 + text, font (ref), fontSize, fontStyle, lineSpacing, richText, alignment,
//                        alignByGeometry, horizontalOverflow, verticalOverflow
//   (every selectable)   interactable, navigation (mode number), targetGraphic (path)
//   Button               the selectable's fields
//   Slider               + minValue, maxValue, wholeNumbers, direction, value, fillRect (path),
//                        handleRect (path)
//   InputField           + text, characterLimit, lineType, readOnly, textComponent (path),
//                        placeholder (path)
//   ScrollRect           content (path), viewport (path), horizontal, vertical, movementType,
//                        elasticity, inertia, decelerationRate, scrollSensitivity
//   HorizontalLayoutGroup, VerticalLayoutGroup  padding ([left, right, top, bottom]),
//                        childAlignment, spacing, childForceExpandWidth, childForceExpandHeight,
//                        childControlWidth, childControlHeight, childScaleWidth, childScaleHeight,
//                        reverseArrangement
//   GridLayoutGroup      padding, childAlignment, startCorner, startAxis, cellSize, spacing ([x, y]),
//                        constraint, constraintCount
//   ContentSizeFitter    horizontalFit, verticalFit
//   LayoutElement        ignoreLayout, minWidth, minHeight, preferredWidth, preferredHeight,
//                        flexibleWidth, flexibleHeight, layoutPriority
//   Mask                 showMaskGraphic;  RectMask2D  padding ([left, bottom, right, top])
//   Shadow, Outline      effectColor, effectDistance, useGraphicAlpha
//   BoxCollider          enabled, isTrigger, center, size;  SphereCollider  enabled, isTrigger,
//                        center, radius
//   MeshFilter           mesh (ref)
//   MeshRenderer, SkinnedMeshRenderer (+ mesh), SpriteRenderer (+ sprite, color, flipX, flipY)
//                        materials (list of refs), sortingOrder, sortingLayerID, enabled
//   Animator             controller (ref), speed, cullingMode
//   ParticleSystem       duration, loop, startLifetime, rateOverTime, maxParticles,
//                        simulationSpeed, useUnscaledTime, playOnAwake
//   AudioSource          clip (ref), loop, volume, mute, playOnAwake
//   Camera               clearFlags, backgroundColor, cullingMask, nearClipPlane, farClipPlane,
//                        orthographic, orthographicSize, fieldOfView, depth, allowHDR, allowMSAA,
//                        rect ([x, y, w, h])
//
// The appliers of the base kinds are open to the kinds of derived components (an image that
// takes its alpha from another texture applies the image's fields, then its own): each reads
// only its own fields, and the kind checks the whole set with the names below.
#pragma once

#include <string_view>
#include <vector>

#include "platform/bundles/component_kinds.h"
#include "platform/ui/graphic.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"

namespace engine {

void RegisterEngineComponentKinds();

namespace kinds {

using FieldNames = std::vector<std::string_view>;
// The names of several sets together, for a derived kind's check.
FieldNames Join(std::initializer_list<const FieldNames*> sets);

const FieldNames& GraphicFields();
void ApplyGraphic(ui::Graphic& g, const Fields& f);
const FieldNames& ImageFields();  // without the graphic's
void ApplyImage(ui::Image& image, const Fields& f);
const FieldNames& TextFields();  // without the graphic's
void ApplyText(ui::Text& text, const Fields& f);
const FieldNames& SelectableFields();
void ApplySelectable(ui::Selectable& s, const Fields& f);
void LinkSelectable(ui::Selectable& s, const Fields& f, const TemplateObjects& objects);
const FieldNames& InputFieldFields();  // without the selectable's
void ApplyInputField(ui::InputField& field, const Fields& f);
void LinkInputField(ui::InputField& field, const Fields& f, const TemplateObjects& objects);
// The scroll area's fields are all its own: its applier checks them itself.
void ApplyScroll(ui::ScrollRect& s, const Fields& f);
void LinkScroll(ui::ScrollRect& s, const Fields& f, const TemplateObjects& objects);

// The kinds of the UI layer, and of rendering, physics, animation and sound.
void RegisterUIKinds();
void RegisterRenderKinds();

}  // namespace kinds

}  // namespace engine
