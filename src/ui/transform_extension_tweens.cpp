// Tweens of scene objects.
#include "tween/shortcuts.h"
#include "ui/transform_extension.h"
#include "ui/transform_extension_lookup.h"

std::shared_ptr<engine::tween::RotationTweener> TransformExtension::DORotateUI(engine::Transform* target, float val,
                                                                               float duration) {
    engine::Transform& self = TransformLookup::Require(target, "DORotateUI");
    return engine::tween::DOLocalRotate(&self, engine::Vector3{0, 0, val}, duration,
                                        engine::tween::RotateMode::FastBeyond360);
}
