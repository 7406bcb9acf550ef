// Ready-made tweens of transforms and materials. Each is bound to the object it changes, so it
// dies with it. Moves and scales tween positions and scales; rotations go through Euler angles
// by a RotateMode; a look-at turns the object's forward axis towards a world point (aimed from
// where the object is when the tween starts), about the allowed axes only.
#pragma once

#include <memory>

#include "platform/engine/transform.h"
#include "platform/render/shader.h"
#include "platform/tween/tween.h"

namespace engine::tween {

std::shared_ptr<Tweener<Vector3>> DOMove(Transform* t, Vector3 endWorld, float duration);
std::shared_ptr<Tweener<Vector3>> DOLocalMove(Transform* t, Vector3 endLocal, float duration);
std::shared_ptr<Tweener<Vector3>> DOScale(Transform* t, Vector3 endScale, float duration);
std::shared_ptr<Tweener<Vector3>> DOScale(Transform* t, float endScale, float duration);
std::shared_ptr<RotationTweener> DORotate(Transform* t, Vector3 endEuler, float duration,
                                          RotateMode mode = RotateMode::Fast);
std::shared_ptr<RotationTweener> DOLocalRotate(Transform* t, Vector3 endEuler, float duration,
                                               RotateMode mode = RotateMode::Fast);
std::shared_ptr<RotationTweener> DOLookAt(Transform* t, Vector3 towards, float duration,
                                          AxisConstraint constraint = AxisConstraint::None, Vector3 up = Vector3::up());

// A rotation through any getter and setter, to Euler angles.
std::shared_ptr<RotationTweener> ToRotation(RotationTweener::Getter getter, RotationTweener::Setter setter,
                                            Vector3 endEuler, float duration, RotateMode mode = RotateMode::Fast);

// Material properties by id.
std::shared_ptr<Tweener<float>> DOFloat(Material* m, float end, int propertyId, float duration);
std::shared_ptr<Tweener<int>> DOInt(Material* m, int end, int propertyId, float duration);
std::shared_ptr<Tweener<Color>> DOColor(Material* m, Color end, int propertyId, float duration);

}  // namespace engine::tween
