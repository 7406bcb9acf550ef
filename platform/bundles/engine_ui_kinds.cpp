// The UI layer's kinds: canvases, graphics, controls, layout and masks (engine_component_kinds.h).
#include <string>

#include "platform/bundles/engine_component_kinds.h"
#include "platform/bundles/kind_fields.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/layout.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/mask.h"
#include "platform/ui/mesh_effect.h"
#include "platform/ui/raycaster.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"

namespace engine::kinds {

using namespace engine::ui;

// Concatenates the lists in the order given and keeps duplicates, which do no harm because
// OnlyKeys just asks whether a key occurs. The elements are copied, so the source lists are not
// needed afterwards. The pointers are followed without a check and must not be null.
FieldNames Join(std::initializer_list<const FieldNames*> sets) {
    FieldNames all;
    for (const FieldNames* s : sets) all.insert(all.end(), s->begin(), s->end());
    return all;
}

// The static is built on the first call and lives until the program ends, so callers may keep the
// reference. A key that ApplyGraphic reads has to stand here too, or the key check refuses it
// before ApplyGraphic runs.
const FieldNames& GraphicFields() {
    static const FieldNames names{"color", "raycastTarget", "material", "maskable"};
    return names;
}

// Most setters take the object's present value as the fallback, so an absent key leaves that
// property as it was. Colour and material are guarded by Has instead: without the guard an absent
// key would write a default colour or a null material.
void ApplyGraphic(Graphic& g, const Fields& f) {
    if (f.Has("color")) g.SetColor(f.ColorValue("color"));
    g.SetRaycastTarget(f.Bool("raycastTarget", g.raycastTarget()));
    // Has tells whether the key is written, not whether the asset is found: a reference that does
    // not resolve still sets a null material. A JSON null counts as absent and leaves the present
    // one.
    if (f.Has("material")) g.SetMaterial(f.Reference<Material>("material"));
    // A graphic that is not a MaskableGraphic fails the cast, and the key is then ignored without
    // an error although the list allows it.
    if (auto* m = dynamic_cast<MaskableGraphic*>(&g)) m->SetMaskable(f.Bool("maskable", m->maskable()));
}

// Holds just the image's own keys. RegisterUIKinds joins them with GraphicFields, because
// ApplyImage reads both sets.
const FieldNames& ImageFields() {
    static const FieldNames names{"sprite",        "type",       "preserveAspect",
                                  "fillCenter",    "fillMethod", "fillAmount",
                                  "fillClockwise", "fillOrigin", "alphaHitTestMinimumThreshold"};
    return names;
}

// Applies the shared graphic part first, then the image's own properties. It does not check for
// unknown keys itself; the Checked wrapper does that before this runs.
void ApplyImage(Image& image, const Fields& f) {
    ApplyGraphic(image, f);
    if (f.Has("sprite")) image.SetSprite(f.Reference<Sprite>("sprite"));
    image.SetType(EnumField(f, "type", image.type(), Image::Type::Filled));
    image.SetPreserveAspect(f.Bool("preserveAspect", image.preserveAspect()));
    image.SetFillCenter(f.Bool("fillCenter", image.fillCenter()));
    image.SetFillMethod(EnumField(f, "fillMethod", image.fillMethod(), Image::FillMethod::Radial360));
    // Float tests only that the number is finite and fits a float, so 1.5 passes the reader and
    // goes to the setter as written.
    image.SetFillAmount(f.Float("fillAmount", image.fillAmount()));
    image.SetFillClockwise(f.Bool("fillClockwise", image.fillClockwise()));
    // The limits passed are 0 and 3, whatever fill method was set above, so a method with fewer
    // origins gets no tighter check here.
    image.SetFillOrigin(IntInRange(f, "fillOrigin", image.fillOrigin(), 0, 3));
    image.SetAlphaHitTestMinimumThreshold(
        f.Float("alphaHitTestMinimumThreshold", image.alphaHitTestMinimumThreshold()));
}

// Includes "text", which ApplyText reads last; the order of the names in this list has no bearing
// on the order in which they are applied.
const FieldNames& TextFields() {
    static const FieldNames names{"text",     "font",      "fontSize",        "fontStyle",          "lineSpacing",
                                  "richText", "alignment", "alignByGeometry", "horizontalOverflow", "verticalOverflow"};
    return names;
}

// The text's own keys follow the shared graphic ones, each falling back to the present setting.
// Anything that affects layout belongs before the final SetText.
void ApplyText(Text& text, const Fields& f) {
    ApplyGraphic(text, f);
    if (f.Has("font")) text.SetFont(f.Reference<Font>("font"));
    text.SetFontSize(IntInRange(f, "fontSize", text.fontSize(), 0, 10000));
    text.SetFontStyle(EnumField(f, "fontStyle", text.fontStyle(), FontStyle::BoldAndItalic));
    text.SetLineSpacing(f.Float("lineSpacing", text.lineSpacing()));
    text.SetSupportRichText(f.Bool("richText", text.supportRichText()));
    text.SetAlignment(EnumField(f, "alignment", text.alignment(), TextAnchor::LowerRight));
    text.SetAlignByGeometry(f.Bool("alignByGeometry", text.alignByGeometry()));
    text.SetHorizontalOverflow(
        EnumField(f, "horizontalOverflow", text.horizontalOverflow(), HorizontalWrapMode::Overflow));
    text.SetVerticalOverflow(EnumField(f, "verticalOverflow", text.verticalOverflow(), VerticalWrapMode::Overflow));
    // The text last: it lays out with the settings above.
    if (f.Has("text")) text.SetText(f.String("text"));
}

// "targetGraphic" is listed although ApplySelectable does not read it: the key check runs once, in
// the apply step, and must also let through the keys that LinkSelectable uses.
const FieldNames& SelectableFields() {
    static const FieldNames names{"interactable", "navigation", "targetGraphic"};
    return names;
}

// Sets what needs no other object. Button, Slider and InputField share it, the last two through
// their own apply functions.
void ApplySelectable(Selectable& s, const Fields& f) {
    s.SetInteractable(f.Bool("interactable", s.interactable()));
    if (f.Has("navigation")) {
        // Navigation is read, changed and written back as a whole, so that only the mode changes
        // and its other members keep their present values. The JSON value under "navigation" is
        // the mode itself, not an object.
        Navigation n = s.navigation();
        n.mode = EnumField(f, "navigation", n.mode, Navigation::Mode::Explicit);
        s.SetNavigation(n);
    }
}

// Kept apart from ApplySelectable because the target is another object of the template, found
// through TemplateObjects, which only the link functions receive.
void LinkSelectable(Selectable& s, const Fields& f, const TemplateObjects& objects) {
    if (f.Has("targetGraphic")) s.SetTargetGraphic(objects.Get<Graphic>(f, "targetGraphic"));
}

// Covers both steps: "text", "textComponent" and "placeholder" are read by LinkInputField, the
// others by ApplyInputField. The selectable keys are joined on at registration.
const FieldNames& InputFieldFields() {
    static const FieldNames names{"text", "characterLimit", "lineType", "readOnly", "textComponent", "placeholder"};
    return names;
}

// Leaves the text and the two object links to LinkInputField, so an "text" key has no effect in
// this step.
void ApplyInputField(InputField& field, const Fields& f) {
    ApplySelectable(field, f);
    // The limits passed are 0 and 1 << 24, which is 16777216.
    field.SetCharacterLimit(IntInRange(f, "characterLimit", field.characterLimit(), 0, 1 << 24));
    field.SetLineType(EnumField(f, "lineType", field.lineType(), InputField::LineType::MultiLineNewline));
    field.SetReadOnly(f.Bool("readOnly", field.readOnly()));
}

// Links the selectable part, then the label and placeholder, and sets the text at the end. A new
// link that affects how the text is shown should go before that last step.
void LinkInputField(InputField& field, const Fields& f, const TemplateObjects& objects) {
    LinkSelectable(field, f, objects);
    if (f.Has("textComponent")) field.SetTextComponent(objects.Get<Text>(f, "textComponent"));
    if (f.Has("placeholder")) field.SetPlaceholder(objects.Get<Graphic>(f, "placeholder"));
    // The text after its label exists, so the label shows it.
    if (f.Has("text")) field.SetTextWithoutNotify(f.String("text"));
}

// Checks its own keys, so it is registered without Checked. "content" and "viewport" are allowed
// here but read by LinkScroll; dropping them from the list would make a scroll view that names
// them fail.
void ApplyScroll(ScrollRect& s, const Fields& f) {
    f.OnlyKeys({"content", "viewport", "horizontal", "vertical", "movementType", "elasticity", "inertia",
                "decelerationRate", "scrollSensitivity"});
    s.SetHorizontal(f.Bool("horizontal", s.horizontal()));
    s.SetVertical(f.Bool("vertical", s.vertical()));
    s.SetMovementType(EnumField(f, "movementType", s.movementType(), ScrollRect::MovementType::Clamped));
    s.SetElasticity(f.Float("elasticity", s.elasticity()));
    s.SetInertia(f.Bool("inertia", s.inertia()));
    s.SetDecelerationRate(f.Float("decelerationRate", s.decelerationRate()));
    s.SetScrollSensitivity(f.Float("scrollSensitivity", s.scrollSensitivity()));
}

// Does no key check of its own, since ApplyScroll's list already covers these two. An absent key
// leaves the present link alone.
void LinkScroll(ScrollRect& s, const Fields& f, const TemplateObjects& objects) {
    if (f.Has("content")) s.SetContent(objects.Get<RectTransform>(f, "content"));
    if (f.Has("viewport")) s.SetViewport(objects.Get<RectTransform>(f, "viewport"));
}

namespace {

// The key check comes first, so an unknown key raises before the transform has been changed. The
// same order holds in the other apply functions that call OnlyKeys.
void ApplyRect(RectTransform& rt, const Fields& f) {
    f.OnlyKeys({"anchorMin", "anchorMax", "pivot", "sizeDelta", "anchoredPosition"});
    rt.SetAnchorMin(f.Vec2("anchorMin", rt.anchorMin()));
    rt.SetAnchorMax(f.Vec2("anchorMax", rt.anchorMax()));
    rt.SetPivot(f.Vec2("pivot", rt.pivot()));
    rt.SetSizeDelta(f.Vec2("sizeDelta", rt.sizeDelta()));
    // Comes after the anchors, pivot and size. Vec2 without a fallback gives a default vector for
    // an absent key, so Has keeps such a rect from being moved.
    if (f.Has("anchoredPosition")) rt.SetAnchoredPosition(f.Vec2("anchoredPosition"));
}

void ApplyCanvas(Canvas& c, const Fields& f) {
    f.OnlyKeys({"renderMode", "planeDistance", "overrideSorting", "sortingOrder", "sortingLayerID", "pixelPerfect",
                "referencePixelsPerUnit"});
    c.SetRenderMode(EnumField(f, "renderMode", c.renderMode(), RenderMode::WorldSpace));
    c.SetPlaneDistance(f.Float("planeDistance", c.planeDistance()));
    c.SetOverrideSorting(f.Bool("overrideSorting", c.overrideSorting()));
    // From here on the properties are written only when given. Without the guards an absent key
    // would read as 0 or false and overwrite the canvas's present value.
    if (f.Has("sortingOrder")) c.SetSortingOrder(f.Int("sortingOrder"));
    if (f.Has("sortingLayerID")) c.SetSortingLayerID(f.Int("sortingLayerID"));
    if (f.Has("pixelPerfect")) c.SetPixelPerfect(f.Bool("pixelPerfect"));
    if (f.Has("referencePixelsPerUnit")) c.SetReferencePixelsPerUnit(f.Float("referencePixelsPerUnit"));
}

// "referencePixelsPerUnit" is also a key of the canvas, but each component reads it from its own
// fields; giving it here does not set it on the canvas through this function.
void ApplyScaler(CanvasScaler& s, const Fields& f) {
    f.OnlyKeys({"uiScaleMode", "referenceResolution", "screenMatchMode", "matchWidthOrHeight", "scaleFactor",
                "referencePixelsPerUnit"});
    s.SetUiScaleMode(EnumField(f, "uiScaleMode", s.uiScaleMode(), CanvasScaler::ScaleMode::ConstantPhysicalSize));
    s.SetReferenceResolution(f.Vec2("referenceResolution", s.referenceResolution()));
    s.SetScreenMatchMode(EnumField(f, "screenMatchMode", s.screenMatchMode(), CanvasScaler::ScreenMatchMode::Shrink));
    s.SetMatchWidthOrHeight(f.Float("matchWidthOrHeight", s.matchWidthOrHeight()));
    s.SetScaleFactor(f.Float("scaleFactor", s.scaleFactor()));
    s.SetReferencePixelsPerUnit(f.Float("referencePixelsPerUnit", s.referencePixelsPerUnit()));
}

void ApplyGroup(CanvasGroup& g, const Fields& f) {
    f.OnlyKeys({"alpha", "interactable", "blocksRaycasts", "ignoreParentGroups"});
    // The reader does not hold alpha to 0 to 1; any finite number that fits a float is passed on.
    g.SetAlpha(f.Float("alpha", g.alpha()));
    g.SetInteractable(f.Bool("interactable", g.interactable()));
    g.SetBlocksRaycasts(f.Bool("blocksRaycasts", g.blocksRaycasts()));
    g.SetIgnoreParentGroups(f.Bool("ignoreParentGroups", g.ignoreParentGroups()));
}

// Wraps an apply function so that the key check runs before it, for kinds whose allowed keys are
// joined from several lists. The list is captured by reference and not copied, so it must live as
// long as the returned function; pass a static one, never a local or a temporary.
template <class G>
std::function<void(G&, const Fields&)> Checked(const FieldNames& names, void (*apply)(G&, const Fields&)) {
    return [&names, apply](G& g, const Fields& f) {
        f.OnlyKeys(names);
        apply(g, f);
    };
}

// The UV rect is guarded by Has because RectValue would otherwise return an empty default rect and
// replace the present one.
void ApplyRawImage(RawImage& r, const Fields& f) {
    ApplyGraphic(r, f);
    if (f.Has("texture")) r.SetTexture(f.Reference<Texture>("texture"));
    if (f.Has("uvRect")) r.SetUVRect(f.RectValue("uvRect"));
}

// Sets the range, whole-number mode and direction. "value", "fillRect" and "handleRect" are left
// to LinkSlider, so the value is set against a range that is already in place.
void ApplySlider(Slider& s, const Fields& f) {
    ApplySelectable(s, f);
    s.SetMinValue(f.Float("minValue", s.minValue()));
    s.SetMaxValue(f.Float("maxValue", s.maxValue()));
    s.SetWholeNumbers(f.Bool("wholeNumbers", s.wholeNumbers()));
    s.SetDirection(EnumField(f, "direction", s.direction(), Slider::Direction::TopToBottom));
}

// Links the fill and handle before the value. With the order turned round, the value would be set
// while the slider still had its former rects.
void LinkSlider(Slider& s, const Fields& f, const TemplateObjects& objects) {
    LinkSelectable(s, f, objects);
    if (f.Has("fillRect")) s.SetFillRect(objects.Get<RectTransform>(f, "fillRect"));
    if (f.Has("handleRect")) s.SetHandleRect(objects.Get<RectTransform>(f, "handleRect"));
    // The value once its visuals exist.
    if (f.Has("value")) s.SetValueWithoutNotify(f.Float("value"));
}

// The order is left, right, top, bottom: [5, 6, 7, 8] gives left 5 and bottom 8. Ints returns an
// empty list for an absent key as well as for [], and both fail the count, so callers must test
// Has first.
RectOffset Padding(const Fields& f) {
    std::vector<int> p = f.Ints("padding");
    if (p.size() != 4) f.Fail("padding", "expected [left, right, top, bottom]");
    return {p[0], p[1], p[2], p[3]};
}

// The part shared by line and grid groups. It checks no keys: ApplyLine and ApplyGrid each name
// "padding" and "childAlignment" in their own lists.
void ApplyLayoutGroup(LayoutGroup& g, const Fields& f) {
    if (f.Has("padding")) g.SetPadding(Padding(f));
    g.SetChildAlignment(EnumField(f, "childAlignment", g.childAlignment(), TextAnchor::LowerRight));
}

// Takes the common base class, so one function serves both the horizontal and the vertical group.
// Spacing is a single number here.
void ApplyLine(HorizontalOrVerticalLayoutGroup& g, const Fields& f) {
    f.OnlyKeys({"padding", "childAlignment", "spacing", "childForceExpandWidth", "childForceExpandHeight",
                "childControlWidth", "childControlHeight", "childScaleWidth", "childScaleHeight",
                "reverseArrangement"});
    ApplyLayoutGroup(g, f);
    g.SetSpacing(f.Float("spacing", g.spacing()));
    g.SetChildForceExpandWidth(f.Bool("childForceExpandWidth", g.childForceExpandWidth()));
    g.SetChildForceExpandHeight(f.Bool("childForceExpandHeight", g.childForceExpandHeight()));
    g.SetChildControlWidth(f.Bool("childControlWidth", g.childControlWidth()));
    g.SetChildControlHeight(f.Bool("childControlHeight", g.childControlHeight()));
    g.SetChildScaleWidth(f.Bool("childScaleWidth", g.childScaleWidth()));
    g.SetChildScaleHeight(f.Bool("childScaleHeight", g.childScaleHeight()));
    g.SetReverseArrangement(f.Bool("reverseArrangement", g.reverseArrangement()));
}

// Unlike in ApplyLine, "spacing" is a pair [x, y] here; a single number fails in Vec2.
void ApplyGrid(GridLayoutGroup& g, const Fields& f) {
    f.OnlyKeys({"padding", "childAlignment", "startCorner", "startAxis", "cellSize", "spacing", "constraint",
                "constraintCount"});
    ApplyLayoutGroup(g, f);
    g.SetStartCorner(EnumField(f, "startCorner", g.startCorner(), GridLayoutGroup::Corner::LowerRight));
    g.SetStartAxis(EnumField(f, "startAxis", g.startAxis(), GridLayoutGroup::Axis::Vertical));
    g.SetCellSize(f.Vec2("cellSize", g.cellSize()));
    g.SetSpacing(f.Vec2("spacing", g.spacing()));
    g.SetConstraint(EnumField(f, "constraint", g.constraint(), GridLayoutGroup::Constraint::FixedRowCount));
    // The range passed starts at 1, so 0 lies outside it, and ends at 1 << 20, which is 1048576.
    g.SetConstraintCount(IntInRange(f, "constraintCount", g.constraintCount(), 1, 1 << 20));
}

// The two axes are independent: giving only "horizontalFit" keeps the present vertical mode.
void ApplyFitter(ContentSizeFitter& c, const Fields& f) {
    f.OnlyKeys({"horizontalFit", "verticalFit"});
    c.SetHorizontalFit(EnumField(f, "horizontalFit", c.horizontalFit(), ContentSizeFitter::FitMode::PreferredSize));
    c.SetVerticalFit(EnumField(f, "verticalFit", c.verticalFit(), ContentSizeFitter::FitMode::PreferredSize));
}

// The sizes may be negative as far as the reader is concerned: -1 is a finite number and reaches
// the setter unchanged.
void ApplyElement(LayoutElement& e, const Fields& f) {
    f.OnlyKeys({"ignoreLayout", "minWidth", "minHeight", "preferredWidth", "preferredHeight", "flexibleWidth",
                "flexibleHeight", "layoutPriority"});
    e.SetIgnoreLayout(f.Bool("ignoreLayout", e.ignoreLayout()));
    e.SetMinWidth(f.Float("minWidth", e.minWidth()));
    e.SetMinHeight(f.Float("minHeight", e.minHeight()));
    e.SetPreferredWidth(f.Float("preferredWidth", e.preferredWidth()));
    e.SetPreferredHeight(f.Float("preferredHeight", e.preferredHeight()));
    e.SetFlexibleWidth(f.Float("flexibleWidth", e.flexibleWidth()));
    e.SetFlexibleHeight(f.Float("flexibleHeight", e.flexibleHeight()));
    e.SetLayoutPriority(f.Int("layoutPriority", e.layoutPriority()));
}

void ApplyShadow(Shadow& s, const Fields& f) {
    f.OnlyKeys({"effectColor", "effectDistance", "useGraphicAlpha"});
    // A colour of three numbers gets alpha 1, not the alpha of the present colour; the fallback is
    // used only when the whole key is absent.
    s.SetEffectColor(f.ColorValue("effectColor", s.effectColor()));
    s.SetEffectDistance(f.Vec2("effectDistance", s.effectDistance()));
    s.SetUseGraphicAlpha(f.Bool("useGraphicAlpha", s.useGraphicAlpha()));
}

// Converting to a std::function over T& lets an apply function that takes a base class serve a
// derived component, as ApplyLine does for both line groups.
template <class T, class Apply>
void Add(std::string name, Apply apply) {
    ComponentKinds::Register(ComponentKindOf<T>(std::move(name), std::function<void(T&, const Fields&)>(apply)));
}

// The overload for components that refer to other objects of the template. The link function is
// stored beside the apply function, not called here.
template <class T, class Apply, class Link>
void Add(std::string name, Apply apply, Link link) {
    ComponentKinds::Register(ComponentKindOf<T>(std::move(name), std::function<void(T&, const Fields&)>(apply),
                                                std::function<void(T&, const Fields&, const TemplateObjects&)>(link)));
}

}  // namespace

// RectTransform goes into the registry of transforms, the rest into that of components. Kinds
// whose functions call OnlyKeys are added directly; those with joined lists go through Checked.
void RegisterUIKinds() {
    TransformKinds::Register(TransformKindOf<RectTransform>("RectTransform", ApplyRect));
    Add<Canvas>("Canvas", ApplyCanvas);
    Add<CanvasScaler>("CanvasScaler", ApplyScaler);
    Add<CanvasGroup>("CanvasGroup", ApplyGroup);
    Add<GraphicRaycaster>("GraphicRaycaster", [](GraphicRaycaster& r, const Fields& f) {
        f.OnlyKeys({"ignoreReversedGraphics"});
        r.SetIgnoreReversedGraphics(f.Bool("ignoreReversedGraphics", r.ignoreReversedGraphics()));
    });
    Add<PhysicsRaycaster>("PhysicsRaycaster", [](PhysicsRaycaster& r, const Fields& f) {
        f.OnlyKeys({"eventMask"});
        // The mask is read as a signed 32-bit integer, so a mask with the top bit set has to be
        // written as a negative number: -1 sets all bits, while 4294967295 is refused as out of
        // range.
        r.SetEventMask(f.Int("eventMask", r.eventMask()));
    });

    // These lists are static because the registered functions hold references to them and outlive
    // this call. The own keys have to be initialised before the Join that reads them.
    static const FieldNames rawOwn{"texture", "uvRect"};
    static const FieldNames image = Join({&GraphicFields(), &ImageFields()});
    static const FieldNames raw = Join({&GraphicFields(), &rawOwn});
    static const FieldNames text = Join({&GraphicFields(), &TextFields()});
    Add<Image>("Image", Checked<Image>(image, ApplyImage));
    Add<RawImage>("RawImage", Checked<RawImage>(raw, ApplyRawImage));
    Add<Text>("Text", Checked<Text>(text, ApplyText));

    // Holds the keys of both ApplySlider and LinkSlider, since the check in the apply step sees
    // them together.
    static const FieldNames sliderOwn{"minValue", "maxValue", "wholeNumbers", "direction",
                                      "value",    "fillRect", "handleRect"};
    static const FieldNames slider = Join({&SelectableFields(), &sliderOwn});
    static const FieldNames input = Join({&SelectableFields(), &InputFieldFields()});
    // A button adds no keys of its own, so the selectable functions serve it as they are.
    // SelectableFields returns a reference to a static, which Checked may keep.
    Add<Button>("Button", Checked<Selectable>(SelectableFields(), ApplySelectable), LinkSelectable);
    Add<Slider>("Slider", Checked<Slider>(slider, ApplySlider), LinkSlider);
    Add<InputField>("InputField", Checked<InputField>(input, ApplyInputField), LinkInputField);
    Add<ScrollRect>("ScrollRect", ApplyScroll, LinkScroll);

    Add<HorizontalLayoutGroup>("HorizontalLayoutGroup", ApplyLine);
    Add<VerticalLayoutGroup>("VerticalLayoutGroup", ApplyLine);
    Add<GridLayoutGroup>("GridLayoutGroup", ApplyGrid);
    Add<ContentSizeFitter>("ContentSizeFitter", ApplyFitter);
    Add<LayoutElement>("LayoutElement", ApplyElement);
    Add<Mask>("Mask", [](Mask& m, const Fields& f) {
        f.OnlyKeys({"showMaskGraphic"});
        m.SetShowMaskGraphic(f.Bool("showMaskGraphic", m.showMaskGraphic()));
    });
    Add<RectMask2D>("RectMask2D", [](RectMask2D& m, const Fields& f) {
        f.OnlyKeys({"padding"});
        // This padding is four floats, not the four integers of a layout group: 1.5 is accepted
        // here and refused there.
        m.SetPadding(f.Vec4("padding", m.padding()));
    });
    Add<Shadow>("Shadow", ApplyShadow);
    // Outline shares the shadow's function, so a key added to ApplyShadow becomes valid for both.
    Add<Outline>("Outline", ApplyShadow);
}

}  // namespace engine::kinds

namespace engine {

void RegisterEngineComponentKinds() {
    // Registering skips names already taken, so a second call changes nothing.
    kinds::RegisterUIKinds();
    // Runs after the UI kinds, so if both sets ever used one name in the same registry, the UI
    // kind would keep it.
    kinds::RegisterRenderKinds();
}

}  // namespace engine
