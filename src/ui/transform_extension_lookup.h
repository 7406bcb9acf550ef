// The component look-ups of the scene-object operations (rule 1 of transform_extension.h): the
// first component of a kind on t's own object, derived kinds included. One function per kind:
// the shell's components that do not derive from the engine kind an operation looks for (the
// circular image, the two glyph texts) have look-ups of their own, and the operations that name
// them take their branches through those.
//
// Also the checks of rule 6: the object an operation works on, and the object arguments it uses
// itself, must exist; a failed check raises std::invalid_argument naming the operation.
#pragma once

#include <stdexcept>
#include <string>

#include "engine/transform.h"
#include "render/animator.h"
#include "render/audio_source.h"
#include "render/camera.h"
#include "render/renderer.h"
#include "ui/billboard.h"
#include "ui/canvas.h"
#include "ui/canvas_group.h"
#include "ui/circle_image.h"
#include "ui/click_event_trigger_listener.h"
#include "ui/drag_event_trigger_listener.h"
#include "ui/effect_controller.h"
#include "ui/emoji_text.h"
#include "ui/emoji_text_modifyer.h"  // emoji_text.h needs it complete
#include "ui/follow_target.h"
#include "ui/get_or_add.h"
#include "ui/graphic.h"
#include "ui/image.h"
#include "ui/image_etc.h"
#include "ui/image_text.h"
#include "ui/img_text.h"
#include "ui/infinite_scroll_view.h"
#include "ui/input_field.h"
#include "ui/material_controller.h"
#include "ui/multi_rect_mask.h"
#include "ui/page_view.h"
#include "ui/physics.h"
#include "ui/post_effector.h"
#include "ui/rect_transform.h"
#include "ui/scroll_rect.h"
#include "ui/scroll_view.h"
#include "ui/selectable.h"
#include "ui/text.h"

namespace TransformLookup {

// Rule 6 for an object argument: the object itself when it is alive; else an error naming the
// operation and what was missing ("the transform", "the target", ...).
template <class T>
T& Require(T* object, const char* operation, const char* what) {
    if (!engine::Object::IsAlive(object))
        throw std::invalid_argument(std::string(operation) + ": " + what + " is null");
    return *object;
}

// t itself, when it is alive; else the error of rule 6, naming the operation.
inline engine::Transform& Require(engine::Transform* t, const char* operation) {
    if (!engine::Object::IsAlive(t))
        throw std::invalid_argument(std::string("TransformExtension.") + operation + ": the transform is null");
    return *t;
}

// t as a UI rectangle, for the operations that use t itself as one; a plain transform is the
// caller's error as a null one is.
inline engine::ui::RectTransform& RequireRect(engine::Transform* t, const char* operation) {
    auto* rect = dynamic_cast<engine::ui::RectTransform*>(&Require(t, operation));
    if (!rect)
        throw std::invalid_argument(std::string("TransformExtension.") + operation +
                                    ": the transform is not a UI rectangle");
    return *rect;
}

// A layer number as the engine knows them: 0 to 31 (bit i of a layer mask is layer i).
inline int RequireLayer(int layer, const char* operation) {
    if (layer < 0 || layer > 31)
        throw std::invalid_argument(std::string(operation) + ": layer " + std::to_string(layer) +
                                    " is not one of 0 to 31");
    return layer;
}

template <class T>
T* First(const engine::Transform& t) {
    return t.gameObject()->GetComponent<T>();
}

// The component of that kind, added when the object has none (the operations whose rows say so).
using ::GetOrAdd;

// ---- Graphics ----
// Every graphic: images and texts of the engine and the shell, CircleImage, NoDrawingRayCast.
inline engine::ui::Graphic* Graphic(const engine::Transform& t) { return First<engine::ui::Graphic>(t); }
// The engine's image and the shell's images built on it (ImageText, ImageEtc, HeadInfoImage).
inline engine::ui::Image* Image(const engine::Transform& t) { return First<engine::ui::Image>(t); }
// The engine's text and the shell's rich text built on it (EmojiText).
inline engine::ui::Text* Text(const engine::Transform& t) { return First<engine::ui::Text>(t); }
inline ::EmojiText* EmojiText(const engine::Transform& t) { return First<::EmojiText>(t); }
// The engine's input field and the shell's own (CustomInputTextField).
inline engine::ui::InputField* InputField(const engine::Transform& t) { return First<engine::ui::InputField>(t); }
// The circular image, a graphic of its own beside the engine's image.
inline ::CircleImage* CircleImage(const engine::Transform& t) { return First<::CircleImage>(t); }
// The two glyph texts: the image one (an image graphic) and the scene one (a plain component).
inline ::ImageText* ImageText(const engine::Transform& t) { return First<::ImageText>(t); }
inline ::ImgText* ImgText(const engine::Transform& t) { return First<::ImgText>(t); }
inline ::MultiRectMask* MultiRectMask(const engine::Transform& t) { return First<::MultiRectMask>(t); }

// ---- Rectangles, canvases and controls ----
// The UI rectangle of t's object: t itself when it is one.
inline engine::ui::RectTransform* Rect(engine::Transform& t) { return dynamic_cast<engine::ui::RectTransform*>(&t); }
inline engine::ui::Canvas* Canvas(const engine::Transform& t) { return First<engine::ui::Canvas>(t); }
inline engine::ui::CanvasGroup* CanvasGroup(const engine::Transform& t) { return First<engine::ui::CanvasGroup>(t); }
inline engine::ui::Selectable* Selectable(const engine::Transform& t) { return First<engine::ui::Selectable>(t); }
inline engine::ui::Slider* Slider(const engine::Transform& t) { return First<engine::ui::Slider>(t); }
// The engine's own scroll area. The shell's ScrollView derives from it but has operations of
// its own: the look-up passes over it, so an operation meant for one never works on the other.
inline engine::ui::ScrollRect* ScrollRect(const engine::Transform& t) {
    for (engine::ui::ScrollRect* area : t.gameObject()->GetComponents<engine::ui::ScrollRect>())
        if (!dynamic_cast<::ScrollView*>(area)) return area;
    return nullptr;
}

// ---- The shell's components ----
inline ::FollowTarget* FollowTarget(const engine::Transform& t) { return First<::FollowTarget>(t); }
inline ::Billboard* Billboard(const engine::Transform& t) { return First<::Billboard>(t); }
inline ::PostEffector* PostEffector(const engine::Transform& t) { return First<::PostEffector>(t); }
inline ::EffectController* EffectController(const engine::Transform& t) { return First<::EffectController>(t); }
inline ::MaterialController* MaterialController(const engine::Transform& t) {
    return First<::MaterialController>(t);
}
inline ::InfiniteScrollView* InfiniteScrollView(const engine::Transform& t) {
    return First<::InfiniteScrollView>(t);
}
inline ::ScrollView* ScrollView(const engine::Transform& t) { return First<::ScrollView>(t); }
inline ::PageView* PageView(const engine::Transform& t) { return First<::PageView>(t); }
inline ::ClickEventTriggerListener* ClickListener(const engine::Transform& t) {
    return First<::ClickEventTriggerListener>(t);
}
inline ::DragEventTriggerListener* DragListener(const engine::Transform& t) {
    return First<::DragEventTriggerListener>(t);
}

// ---- Scene kinds ----
inline engine::Camera* Camera(const engine::Transform& t) { return First<engine::Camera>(t); }
// Every renderer: mesh, skinned mesh and sprite renderers.
inline engine::Renderer* Renderer(const engine::Transform& t) { return First<engine::Renderer>(t); }
inline engine::Animator* Animator(const engine::Transform& t) { return First<engine::Animator>(t); }
inline engine::AudioSource* AudioSource(const engine::Transform& t) { return First<engine::AudioSource>(t); }
// A collider of any kind.
inline engine::Collider* Collider(const engine::Transform& t) { return First<engine::Collider>(t); }
inline engine::BoxCollider* BoxCollider(const engine::Transform& t) { return First<engine::BoxCollider>(t); }

}  // namespace TransformLookup
