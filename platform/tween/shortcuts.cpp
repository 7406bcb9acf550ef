/*
 * Builds tweens for transforms and materials out of a getter and a setter that read and write one
 * property. Each shortcut passes its tween through Bound, which records the animated object as the
 * target. The lambdas capture that object as a plain pointer and do not keep it alive, so it must
 * exist whenever they run. Rotations use their own tweener type, which is added to TweenManager
 * here.
 */
#include "platform/tween/shortcuts.h"

namespace engine::tween {

namespace {
// Templated on the tween's type so that callers get back the specific tweener they passed in, not
// a plain Tween.
template <class T>
std::shared_ptr<T> Bound(std::shared_ptr<T> t, Object* target) {
    t->SetTarget(target);
    return t;
}
}  // namespace

std::shared_ptr<Tweener<Vector3>> DOMove(Transform* t, Vector3 end, float duration) {
    return Bound(
        To<Vector3>([t] { return t->position(); }, [t](const Vector3& v) { t->SetPosition(v); }, end, duration), t);
}

std::shared_ptr<Tweener<Vector3>> DOLocalMove(Transform* t, Vector3 end, float duration) {
    return Bound(To<Vector3>([t] { return t->localPosition(); }, [t](const Vector3& v) { t->SetLocalPosition(v); }, end,
                             duration),
                 t);
}

std::shared_ptr<Tweener<Vector3>> DOScale(Transform* t, Vector3 end, float duration) {
    return Bound(
        To<Vector3>([t] { return t->localScale(); }, [t](const Vector3& v) { t->SetLocalScale(v); }, end, duration), t);
}

std::shared_ptr<Tweener<Vector3>> DOScale(Transform* t, float end, float duration) {
    return DOScale(t, Vector3{end, end, end}, duration);
}

// Sets no target, because a getter and setter pair need not belong to an Object; the transform
// shortcuts add it through Bound.
std::shared_ptr<RotationTweener> ToRotation(RotationTweener::Getter getter, RotationTweener::Setter setter,
                                            Vector3 endEuler, float duration, RotateMode mode) {
    auto r = std::make_shared<RotationTweener>(std::move(getter), std::move(setter), endEuler, duration, mode);
    TweenManager::Add(r);
    return r;
}

std::shared_ptr<RotationTweener> DORotate(Transform* t, Vector3 endEuler, float duration, RotateMode mode) {
    return Bound(ToRotation([t] { return t->rotation(); }, [t](const Quaternion& q) { t->SetRotation(q); }, endEuler,
                            duration, mode),
                 t);
}

std::shared_ptr<RotationTweener> DOLocalRotate(Transform* t, Vector3 endEuler, float duration, RotateMode mode) {
    return Bound(ToRotation([t] { return t->localRotation(); }, [t](const Quaternion& q) { t->SetLocalRotation(q); },
                            endEuler, duration, mode),
                 t);
}

std::shared_ptr<RotationTweener> DOLookAt(Transform* t, Vector3 towards, float duration, AxisConstraint constraint,
                                          Vector3 up) {
    // The end is a function of the start rotation, not a fixed angle. The transform's position is
    // read when this runs, so a move made before then counts, while the point looked at is the one
    // copied in here.
    auto end = [t, towards, constraint, up](Quaternion start) {
        Vector3 s = start.EulerAngles();
        Vector3 dir = towards - t->position();
        // A point at the transform's own position gives no direction to look in, so the start
        // angles serve as the end and nothing turns.
        if (dir.Magnitude() < 1e-6f) return s;
        Vector3 e = Quaternion::LookRotation(dir, up).EulerAngles();
        // Only the allowed axis turns; the others keep the start's angle.
        switch (constraint) {
            case AxisConstraint::None: break;
            case AxisConstraint::X: e.y = s.y, e.z = s.z; break;
            // From a start of (10, 20, 0) and a look rotation of (30, 90, 0), this leaves (10, 90,
            // 0).
            case AxisConstraint::Y: e.x = s.x, e.z = s.z; break;
            case AxisConstraint::Z: e.x = s.x, e.y = s.y; break;
        }
        return e;
    };
    // Made directly because ToRotation takes fixed end angles, so the tweener has to be added to
    // the manager here too.
    auto r = std::make_shared<RotationTweener>([t] { return t->rotation(); },
                                               [t](const Quaternion& q) { t->SetRotation(q); }, end, duration);
    TweenManager::Add(r);
    return Bound(r, t);
}

std::shared_ptr<Tweener<float>> DOFloat(Material* m, float end, int id, float duration) {
    return Bound(
        To<float>([m, id] { return m->GetFloat(id); }, [m, id](const float& v) { m->SetFloat(id, v); }, end, duration),
        m);
}

// The end value comes before the property id and both are ints, so swapping them still compiles.
std::shared_ptr<Tweener<int>> DOInt(Material* m, int end, int id, float duration) {
    return Bound(To<int>([m, id] { return m->GetInt(id); }, [m, id](const int& v) { m->SetInt(id, v); }, end, duration),
                 m);
}

std::shared_ptr<Tweener<Color>> DOColor(Material* m, Color end, int id, float duration) {
    return Bound(
        To<Color>([m, id] { return m->GetColor(id); }, [m, id](const Color& v) { m->SetColor(id, v); }, end, duration),
        m);
}

}  // namespace engine::tween
