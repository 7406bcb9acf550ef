// The UI layer's graphics and masks.
#include "platform/lua_engine/bind_lists.h"
#include "platform/lua_engine/bind_support.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/mask.h"
#include "platform/ui/text.h"

namespace engine::script {

namespace {
using scriptbind::Class;
using namespace engine::ui;
}  // namespace

// The calls run from base to derived, Graphic, then MaskableGraphic, then Image, RawImage and
// Text, because a class names its base as the second template argument and that base has to be
// registered by then. UIBehaviour is not registered here, so an earlier entry of the UI list must
// have done it.
void BindGraphics(lua_State* L) {
    // Entries given a getter alone, such as canvas and depth, offer scripts no setter.
    ComponentClass<Graphic, UIBehaviour>(L, "engine.ui.Graphic")
        .Property("color", &Graphic::color, &Graphic::SetColor)
        .Property("raycastTarget", &Graphic::raycastTarget, &Graphic::SetRaycastTarget)
        .Property("material", &Graphic::material, &Graphic::SetMaterial)
        .Property("mainTexture", &Graphic::mainTexture)
        .Property("canvas", &Graphic::canvas)
        .Property("depth", &Graphic::depth)
        .Method("SetAllDirty", &Graphic::SetAllDirty)
        .Method("SetVerticesDirty", &Graphic::SetVerticesDirty)
        .Method("SetMaterialDirty", &Graphic::SetMaterialDirty)
        .Method("SetLayoutDirty", &Graphic::SetLayoutDirty)
        .Method("SetNativeSize", &Graphic::SetNativeSize);
    // The maskable flag sits on this middle class so that Image, RawImage and Text share one
    // binding of it.
    ComponentClass<MaskableGraphic, Graphic>(L, "engine.ui.MaskableGraphic")
        .Property("maskable", &MaskableGraphic::maskable, &MaskableGraphic::SetMaskable);
    using I = Image;
    // Both enums are registered inside the class, as they belong to Image alone. Each EnumSetter
    // is handed the last enumerator of its table, Filled and Radial360, so a value appended to a
    // table needs that argument changed with it.
    ComponentClass<I, MaskableGraphic>(L, "engine.ui.Image")
        .Enum<I::Type>("Type", {{"Simple", I::Type::Simple},
                                {"Sliced", I::Type::Sliced},
                                {"Tiled", I::Type::Tiled},
                                {"Filled", I::Type::Filled}})
        .Enum<I::FillMethod>("FillMethod", {{"Horizontal", I::FillMethod::Horizontal},
                                            {"Vertical", I::FillMethod::Vertical},
                                            {"Radial90", I::FillMethod::Radial90},
                                            {"Radial180", I::FillMethod::Radial180},
                                            {"Radial360", I::FillMethod::Radial360}})
        .Property("sprite", &I::sprite, &I::SetSprite)
        .Property("overrideSprite", &I::overrideSprite, &I::SetOverrideSprite)
        .Property("type", &I::type, EnumSetter(&I::SetType, I::Type::Filled, "image type"))
        .Property("preserveAspect", &I::preserveAspect, &I::SetPreserveAspect)
        .Property("fillCenter", &I::fillCenter, &I::SetFillCenter)
        .Property("fillMethod", &I::fillMethod, EnumSetter(&I::SetFillMethod, I::FillMethod::Radial360, "fill method"))
        .Property("fillAmount", &I::fillAmount, &I::SetFillAmount)
        .Property("fillClockwise", &I::fillClockwise, &I::SetFillClockwise)
        .Property("fillOrigin", &I::fillOrigin,
                  [](I* image, int origin) {
                      // The origin is a plain integer with no enum behind it, so its range is
                      // checked by hand: 0 and 3 pass, while -1 and 4 throw before the image is
                      // touched, with the rejected number in the message.
                      if (origin < 0 || origin > 3)
                          throw scriptbind::Error("fill origin " + std::to_string(origin) + " is not one of 0 to 3");
                      image->SetFillOrigin(origin);
                  })
        .Property("alphaHitTestMinimumThreshold", &I::alphaHitTestMinimumThreshold, &I::SetAlphaHitTestMinimumThreshold)
        .Property("pixelsPerUnit", &I::pixelsPerUnit);
    // Derives from MaskableGraphic and not from Image, so it shares colour, material and maskable
    // but has no sprite, type or fill members.
    ComponentClass<RawImage, MaskableGraphic>(L, "engine.ui.RawImage")
        .Property("texture", &RawImage::texture, &RawImage::SetTexture)
        .Property("uvRect", &RawImage::uvRect, &RawImage::SetUVRect);
    // Registered on its own and not inside Text, because the childAlignment of layout groups takes
    // the same enum. LowerRight must stay the last value, as the setters here and in BindLayout
    // name it as such.
    scriptbind::Enum<TextAnchor>(L, "engine.ui.TextAnchor",
                                 {{"UpperLeft", TextAnchor::UpperLeft},
                                  {"UpperCenter", TextAnchor::UpperCenter},
                                  {"UpperRight", TextAnchor::UpperRight},
                                  {"MiddleLeft", TextAnchor::MiddleLeft},
                                  {"MiddleCenter", TextAnchor::MiddleCenter},
                                  {"MiddleRight", TextAnchor::MiddleRight},
                                  {"LowerLeft", TextAnchor::LowerLeft},
                                  {"LowerCenter", TextAnchor::LowerCenter},
                                  {"LowerRight", TextAnchor::LowerRight}});
    // This name sits directly under engine, unlike the other enums here, which are under
    // engine.ui.
    scriptbind::Enum<FontStyle>(L, "engine.FontStyle",
                                {{"Normal", FontStyle::Normal},
                                 {"Bold", FontStyle::Bold},
                                 {"Italic", FontStyle::Italic},
                                 {"BoldAndItalic", FontStyle::BoldAndItalic}});
    // The horizontal and vertical modes are separate types although both have an Overflow, so each
    // property below gets a setter for its own enum.
    scriptbind::Enum<HorizontalWrapMode>(
        L, "engine.ui.HorizontalWrapMode",
        {{"Wrap", HorizontalWrapMode::Wrap}, {"Overflow", HorizontalWrapMode::Overflow}});
    scriptbind::Enum<VerticalWrapMode>(
        L, "engine.ui.VerticalWrapMode",
        {{"Truncate", VerticalWrapMode::Truncate}, {"Overflow", VerticalWrapMode::Overflow}});
    using T = Text;
    // The text setter goes through a lambda that fixes the script's argument as a string, whatever
    // parameter type SetText takes. The preferred sizes have getters only: scripts read them but
    // set the font, size and wrap modes instead.
    ComponentClass<T, MaskableGraphic>(L, "engine.ui.Text")
        .Property("text", &T::text, [](T* t, const std::string& s) { t->SetText(s); })
        .Property("font", &T::font, &T::SetFont)
        .Property("fontSize", &T::fontSize, &T::SetFontSize)
        .Property("fontStyle", &T::fontStyle, EnumSetter(&T::SetFontStyle, FontStyle::BoldAndItalic, "font style"))
        .Property("lineSpacing", &T::lineSpacing, &T::SetLineSpacing)
        .Property("supportRichText", &T::supportRichText, &T::SetSupportRichText)
        .Property("alignment", &T::alignment, EnumSetter(&T::SetAlignment, TextAnchor::LowerRight, "text anchor"))
        .Property("alignByGeometry", &T::alignByGeometry, &T::SetAlignByGeometry)
        .Property("horizontalOverflow", &T::horizontalOverflow,
                  EnumSetter(&T::SetHorizontalOverflow, HorizontalWrapMode::Overflow, "horizontal wrap mode"))
        .Property("verticalOverflow", &T::verticalOverflow,
                  EnumSetter(&T::SetVerticalOverflow, VerticalWrapMode::Overflow, "vertical wrap mode"))
        .Property("preferredWidth", &T::preferredWidth)
        .Property("preferredHeight", &T::preferredHeight);
}

// Both masks derive from UIBehaviour and not from Graphic, so they have no colour or material of
// their own; a script reaches those of a Mask through its graphic property. MaskEnabled is bound
// as a method, so scripts call it, while showMaskGraphic is read and assigned like a field.
void BindMasks(lua_State* L) {
    ComponentClass<Mask, UIBehaviour>(L, "engine.ui.Mask")
        .Property("showMaskGraphic", &Mask::showMaskGraphic, &Mask::SetShowMaskGraphic)
        .Property("graphic", &Mask::graphic)
        .Method("MaskEnabled", &Mask::MaskEnabled);
    // Not derived from Mask, so a script that looks for one kind does not find the other by its
    // base.
    ComponentClass<RectMask2D, UIBehaviour>(L, "engine.ui.RectMask2D")
        .Property("padding", &RectMask2D::padding, &RectMask2D::SetPadding);
}

}  // namespace engine::script
