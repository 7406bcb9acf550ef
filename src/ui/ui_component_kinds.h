// The component kinds that UI layouts and models in bundles may name: the engine's own
// (platform/bundles/engine_component_kinds.h) and the shell's. The UI root registers them when it starts,
// before any template is instantiated; calling again changes nothing.
//
// The shell's kinds and their fields (each may be left out; "graphic" and "image" stand for the
// engine kinds' fields of every graphic and of Image):
//   ClickEventTriggerListener   touchEnabled, passEvent
//   DragEventTriggerListener    touchEnabled
//   EventTriggerListener        touchEnabled
//   NoDrawingRayCast            graphic
//   ImageEtc                    graphic, image
//   HeadInfoImage               graphic, image, font (ref)
//   CircleImage                 graphic, sprite (ref), fillPercent, fill, thickness, segements
//   ImageText                   graphic, image, atlasBundlePath, prefix, text, spacing,
//                               alignment (0 to 8), middleHeight
//   ImgText                     atlasBundlePath, prefix, text, color, spacing, alignment (0 to 8)
//   EmojiText                   graphic, the Text kind's fields
//   MultiRectMask, IrregularEventImage   none
//   TextGradient                gradientDir (0 HOR, 1 VER), colorSrc, colorDst
//   TextSpacing                 textSpacing
//   TextUnderline               offset, thick
//   ScrollView                  the ScrollRect kind's fields
//   PageView                    smooting, sensitivity
//   FollowTarget                target (path), offset ([x, y, z]), enable, followRotation, followScale
//   CustomInputTextField        the InputField kind's fields
//   UISpriteLogger              spriteInfoList ([{transformPath, assetPath, spriteName}])
//   InfiniteScrollView, PostEffector, Billboard, EffectController, UIEffectController,
//   UIDebugLine                 none
#pragma once

namespace GameClient {

void RegisterShellComponentKinds();

}  // namespace GameClient
