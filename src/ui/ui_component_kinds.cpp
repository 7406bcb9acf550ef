/*
 * Registers the component kinds that templates can name, pairing each name with a component type
 * and the function that fills it from a template's fields. An apply function sets what the fields
 * themselves hold, and a few kinds add a link function, which also gets the template's objects and
 * so can resolve references between them. RegisterShellComponentKinds is the entry point: it has
 * the engine register its kinds, adds the touch, image and text kinds, and ends with
 * RegisterViewKinds. Key lists shared with the engine are joined once and kept in statics, since
 * the registered functions use them long after registration.
 */
#include "ui/ui_component_kinds.h"

#include "platform/bundles/engine_component_kinds.h"
#include "platform/bundles/kind_fields.h"
#include "ui/billboard.h"
#include "ui/circle_image.h"
#include "ui/click_event_trigger_listener.h"
#include "ui/custom_input_text_field.h"
#include "ui/drag_event_trigger_listener.h"
#include "ui/effect_controller.h"
#include "ui/emoji_text.h"
#include "ui/emoji_text_modifyer.h"
#include "ui/event_trigger_listener.h"
#include "ui/follow_target.h"
#include "ui/head_info_image.h"
#include "ui/image_etc.h"
#include "ui/image_text.h"
#include "ui/img_text.h"
#include "ui/infinite_scroll_view.h"
#include "ui/irregular_event_image.h"
#include "ui/multi_rect_mask.h"
#include "ui/no_drawing_ray_cast.h"
#include "ui/page_view.h"
#include "ui/post_effector.h"
#include "ui/scroll_view.h"
#include "ui/text_gradient.h"
#include "ui/text_spacing.h"
#include "ui/text_underline.h"
#include "ui/ui_effect_controller.h"
#include "ui/ui_sprite_logger.h"

namespace GameClient {

namespace {

using engine::Fields;
using engine::kinds::FieldNames;

// T has to be written out at each call: it cannot be deduced from a lambda, and once it is given
// the lambda converts to the std::function.
template <class T>
void Add(const char* name, std::function<void(T&, const Fields&)> apply) {
    engine::ComponentKinds::Register(engine::ComponentKindOf<T>(name, std::move(apply)));
}

// For kinds with fields that point at other objects of the template, which apply cannot look up
// because it gets no TemplateObjects.
template <class T>
void Add(const char* name, std::function<void(T&, const Fields&)> apply,
         std::function<void(T&, const Fields&, const engine::TemplateObjects&)> link) {
    engine::ComponentKinds::Register(engine::ComponentKindOf<T>(name, std::move(apply), std::move(link)));
}

// A kind without fields of its own.
template <class T>
void AddPlain(const char* name) {
    // The check stays even with nothing to read: the empty list says that no key belongs to this
    // kind.
    Add<T>(name, [](T&, const Fields& f) { f.OnlyKeys({}); });
}

// One body serves the three listener types. Only ClickEventTriggerListener takes passEvent; the if
// constexpr drops that branch for the others, so they need no _passEvent member to compile.
template <class T>
void AddTouchListener(const char* name) {
    Add<T>(name, [](T& l, const Fields& f) {
        if constexpr (std::is_same_v<T, ClickEventTriggerListener>) {
            f.OnlyKeys({"touchEnabled", "passEvent"});
            l._passEvent = f.Bool("passEvent", l._passEvent);
        } else {
            f.OnlyKeys({"touchEnabled"});
        }
        // The current value is passed as the fallback, so a field left out keeps what the
        // component was constructed with. The other direct assignments here follow the same
        // pattern.
        l._touchEnabled = f.Bool("touchEnabled", l._touchEnabled);
    });
}

// The fields of the engine's image and of its graphic, with a kind's own.
FieldNames ImageAnd(std::initializer_list<std::string_view> own) {
    // Join returns a new list, so adding the kind's own names leaves the engine's shared lists
    // untouched. The names come in as views and the results are kept for the whole run, so pass
    // string literals.
    FieldNames names = engine::kinds::Join({&engine::kinds::GraphicFields(), &engine::kinds::ImageFields()});
    names.insert(names.end(), own.begin(), own.end());
    return names;
}

// Does not check the keys itself: the caller runs OnlyKeys with the full list first. Setters run
// only for fields that are present, so a template that gives only "text" leaves prefix, spacing
// and alignment as the component has them.
void ApplyImageText(ImageText& t, const Fields& f) {
    engine::kinds::ApplyImage(t, f);
    if (f.Has("atlasBundlePath")) t.SetAtlasBundlePath(f.String("atlasBundlePath"));
    if (f.Has("prefix")) t.SetPrefix(f.String("prefix"));
    if (f.Has("spacing")) t.SetSpacing(f.Float("spacing"));
    // The arguments after the name are the fallback 6 and the bounds 0 and 8. The Has test comes
    // first, so a missing field never sets the alignment to 6.
    if (f.Has("alignment")) t.SetAlignment(engine::kinds::IntInRange(f, "alignment", 6, 0, 8));
    if (f.Has("middleHeight")) t.SetMiddleHeight(f.Bool("middleHeight"));
    if (f.Has("text")) t.SetText(f.String("text"));  // last: it lays out with the rest
}

// Unlike ImageText, this kind takes no graphic or image fields, so it lists and applies its own
// color and calls no engine apply function.
void ApplyImgText(ImgText& t, const Fields& f) {
    f.OnlyKeys({"atlasBundlePath", "prefix", "text", "color", "spacing", "alignment"});
    if (f.Has("atlasBundlePath")) t.SetAtlasBundlePath(f.String("atlasBundlePath"));
    if (f.Has("prefix")) t.SetPrefix(f.String("prefix"));
    if (f.Has("color")) t.SetColor(f.ColorValue("color"));
    if (f.Has("spacing")) t.SetSpacing(f.Float("spacing"));
    if (f.Has("alignment")) t.SetAlignment(engine::kinds::IntInRange(f, "alignment", 6, 0, 8));
    // Set after the other fields, as in ApplyImageText, so that the prefix, spacing and alignment
    // are already in place when the text arrives.
    if (f.Has("text")) t.SetText(f.String("text"));
}

void ApplyCircle(CircleImage& c, const Fields& f) {
    // The lambda runs once, on the first call, and works on a copy of the engine's graphic names.
    // The image names are not joined in: "sprite" is listed here as this kind's own field.
    static const FieldNames names = [] {
        FieldNames n = engine::kinds::GraphicFields();
        n.insert(n.end(), {"sprite", "fillPercent", "fill", "thickness", "segements"});
        return n;
    }();
    f.OnlyKeys(names);
    engine::kinds::ApplyGraphic(c, f);
    if (f.Has("sprite")) c.SetSprite(f.Reference<engine::Sprite>("sprite"));
    c.fillPercent = f.Float("fillPercent", c.fillPercent);
    c.fill = f.Bool("fill", c.fill);
    c.thickness = f.Float("thickness", c.thickness);
    // The bounds are 1 and 65536 (1 << 16), so zero segments is outside the range. The spelling
    // "segements" is the key that templates must use.
    c.segements = engine::kinds::IntInRange(f, "segements", c.segements, 1, 1 << 16);
}

// "target" has to be among the allowed keys although it is not read here: the link function given
// in RegisterViewKinds resolves it to an object.
void ApplyFollow(FollowTarget& follow, const Fields& f) {
    f.OnlyKeys({"target", "offset", "enable", "followRotation", "followScale"});
    follow._offset = f.Vec3("offset", follow._offset);
    follow._enable = f.Bool("enable", follow._enable);
    follow._followRotation = f.Bool("followRotation", follow._followRotation);
    follow._followScale = f.Bool("followScale", follow._followScale);
}

// Each entry is checked against its own three keys. The list is completed first and handed over in
// one move, in template order, so the logger never holds half of it.
void ApplySpriteLogger(UISpriteLogger& logger, const Fields& f) {
    f.OnlyKeys({"spriteInfoList"});
    std::vector<UISpriteLogger::SpriteInfo> list;
    for (const Fields& info : f.List("spriteInfoList")) {
        info.OnlyKeys({"transformPath", "assetPath", "spriteName"});
        list.push_back({info.String("transformPath"), info.String("assetPath"), info.String("spriteName")});
    }
    logger.SetSpriteInfoList(std::move(list));
}

// The list, scroll and page views, and the effect, camera, follow and input-field components.
void RegisterViewKinds() {
    AddPlain<InfiniteScrollView>("InfiniteScrollView");
    // No OnlyKeys here: the fields go to the engine's scroll functions as they are. The lambdas
    // are needed because those functions are not declared for ScrollView& exactly, as the
    // std::function signature wants.
    Add<ScrollView>(
        "ScrollView", [](ScrollView& s, const Fields& f) { engine::kinds::ApplyScroll(s, f); },
        [](ScrollView& s, const Fields& f, const engine::TemplateObjects& o) { engine::kinds::LinkScroll(s, f, o); });
    Add<PageView>("PageView", [](PageView& p, const Fields& f) {
        f.OnlyKeys({"smooting", "sensitivity"});
        p._smooting = f.Float("smooting", p._smooting);
        p._sensitivity = f.Float("sensitivity", p._sensitivity);
    });
    AddPlain<PostEffector>("PostEffector");
    AddPlain<Billboard>("Billboard");
    AddPlain<EffectController>("EffectController");
    AddPlain<UIEffectController>("UIEffectController");
    Add<FollowTarget>("FollowTarget", ApplyFollow,
                      [](FollowTarget& follow, const Fields& f, const engine::TemplateObjects& o) {
                          // Without a "target" field the follower keeps the target it already has.
                          if (f.Has("target")) follow._target = o.Find(f, "target");
                      });
    // Static, so that the lambda below can use it without a capture and it still exists when a
    // template is applied after this function has returned.
    static const FieldNames input =
        engine::kinds::Join({&engine::kinds::SelectableFields(), &engine::kinds::InputFieldFields()});
    Add<CustomInputTextField>(
        "CustomInputTextField",
        [](CustomInputTextField& field, const Fields& f) {
            f.OnlyKeys(input);
            engine::kinds::ApplyInputField(field, f);
        },
        [](CustomInputTextField& field, const Fields& f, const engine::TemplateObjects& o) {
            engine::kinds::LinkInputField(field, f, o);
        });
    Add<UISpriteLogger>("UISpriteLogger", ApplySpriteLogger);
    AddPlain<UIDebugLine>("UIDebugLine");
}

}  // namespace

void RegisterShellComponentKinds() {
    engine::RegisterEngineComponentKinds();

    AddTouchListener<ClickEventTriggerListener>("ClickEventTriggerListener");
    AddTouchListener<DragEventTriggerListener>("DragEventTriggerListener");
    AddTouchListener<EventTriggerListener>("EventTriggerListener");
    // Takes the engine's graphic fields and nothing more, so the engine's own name list serves
    // without a copy.
    Add<NoDrawingRayCast>("NoDrawingRayCast", [](NoDrawingRayCast& g, const Fields& f) {
        f.OnlyKeys(engine::kinds::GraphicFields());
        engine::kinds::ApplyGraphic(g, f);
    });

    // These four lists are static for the same reason as the input list in RegisterViewKinds: the
    // lambdas read them at apply time. An empty argument to ImageAnd gives just the graphic and
    // image names.
    static const FieldNames image = ImageAnd({});
    static const FieldNames headInfo = ImageAnd({"font"});
    static const FieldNames imageText =
        ImageAnd({"atlasBundlePath", "prefix", "text", "spacing", "alignment", "middleHeight"});
    static const FieldNames text = engine::kinds::Join({&engine::kinds::GraphicFields(), &engine::kinds::TextFields()});
    Add<ImageEtc>("ImageEtc", [](ImageEtc& i, const Fields& f) {
        f.OnlyKeys(image);
        engine::kinds::ApplyImage(i, f);
    });
    Add<HeadInfoImage>("HeadInfoImage", [](HeadInfoImage& i, const Fields& f) {
        f.OnlyKeys(headInfo);
        engine::kinds::ApplyImage(i, f);
        // The font is set only when named; the engine's image function handles the rest of the
        // list.
        if (f.Has("font")) i.SetFont(f.Reference<engine::Font>("font"));
    });
    Add<CircleImage>("CircleImage", ApplyCircle);
    // The key check sits here, before ApplyImageText, which relies on it. A new ImageText field
    // needs both an entry in the imageText list and a line in that function.
    Add<ImageText>("ImageText", [](ImageText& t, const Fields& f) {
        f.OnlyKeys(imageText);
        ApplyImageText(t, f);
    });
    Add<ImgText>("ImgText", ApplyImgText);
    Add<EmojiText>("EmojiText", [](EmojiText& t, const Fields& f) {
        f.OnlyKeys(text);
        engine::kinds::ApplyText(t, f);
    });
    AddPlain<MultiRectMask>("MultiRectMask");
    AddPlain<IrregularEventImage>("IrregularEventImage");
    Add<TextGradient>("TextGradient", [](TextGradient& g, const Fields& f) {
        f.OnlyKeys({"gradientDir", "colorSrc", "colorDst"});
        // VER is passed as the last valid value, so a direction added after it would also have to
        // change this argument.
        g.gradientDir = engine::kinds::EnumField(f, "gradientDir", g.gradientDir, TextGradient::GradientDir::VER);
        g.colorSrc = f.ColorValue("colorSrc", g.colorSrc);
        g.colorDst = f.ColorValue("colorDst", g.colorDst);
    });
    Add<TextSpacing>("TextSpacing", [](TextSpacing& s, const Fields& f) {
        f.OnlyKeys({"textSpacing"});
        // Goes through the setter, and only when the field is given, whereas TextUnderline below
        // has plain members that can be assigned back to themselves.
        if (f.Has("textSpacing")) s.SetTextSpacing(f.Float("textSpacing"));
    });
    Add<TextUnderline>("TextUnderline", [](TextUnderline& u, const Fields& f) {
        f.OnlyKeys({"offset", "thick"});
        u.offset = f.Float("offset", u.offset);
        u.thick = f.Float("thick", u.thick);
    });
    RegisterViewKinds();
}

}  // namespace GameClient
