// The tweening library: tweens and sequences (shared with scripts: a tween lives while the
// library runs it or a script holds it), eases and loop types, the library's controls, and the
// shortcuts that start tweens of transforms and materials. A tween's setters return the tween,
// so calls chain: t:DOMove(v, 1):SetEase(engine.tween.Ease.Linear):SetLoops(2).
#include <cmath>

#include "platform/lua_engine/bind_lists.h"
#include "platform/lua_engine/bind_support.h"
#include "platform/tween/shortcuts.h"
#include "platform/tween/tween.h"

namespace engine::script {

namespace {

using scriptbind::Class;
using scriptbind::FunctionRef;
using namespace engine::tween;

// Gives a shared owner that joins the tween's existing ownership. Building a new shared_ptr from
// the raw pointer would start a second count and delete the tween twice. The tween must already be
// held by a shared_ptr; otherwise shared_from_this throws std::bad_weak_ptr.
std::shared_ptr<Tween> Self(Tween* t) { return t->shared_from_this(); }
// Chosen for a Sequence*, so that Append, Join and the other sequence setters return the sequence
// type and not just a Tween. The cast shares the same ownership count.
std::shared_ptr<Sequence> Self(Sequence* s) { return std::static_pointer_cast<Sequence>(s->shared_from_this()); }

// A script function as a tween callback; nil clears the callback.
Tween::Callback ScriptCallback(const FunctionRef& fn) {
    // The lambda below captures its own copy of the reference, so the callback does not depend on
    // the argument of the setter that made it.
    if (!fn) return {};
    return [fn] { fn.Call(); };
}

// Passes a valid time through unchanged, so it can wrap an argument in place. Delays, intervals
// and shortcut durations all go through it, and the error is raised before the call that would
// have used the value.
float Duration(float seconds) {
    // The negated comparison also catches NaN, which seconds < 0 would let through. Positive
    // infinity passes the comparison and needs its own test. So 0 and 0.5 are accepted, while
    // -0.5, NaN and infinity raise.
    if (!(seconds >= 0) || std::isinf(seconds))
        throw scriptbind::Error("a tween's duration must be a finite number of at least 0");
    return seconds;
}

// Turns an empty pointer into a script error before a sequence sees it. Append, Join and Insert
// wrap their tween argument in this.
std::shared_ptr<Tween> Required(std::shared_ptr<Tween> t) {
    if (!t) throw scriptbind::Error("there is no tween to place");
    return t;
}

// An omitted mode counts as 0. LocalAxisAdd is the upper bound, so a mode placed after it in the
// enumeration would be refused until the bound moves too.
RotateMode Mode(std::optional<lua_Integer> mode) {
    return EnumArg(mode.value_or(0), RotateMode::LocalAxisAdd, "rotate mode");
}

// The accepted values have gaps, so EnumArg's range test does not fit: with 8 as the last value it
// would let 1, 3 and 5 through. Combinations are refused as well, so 6 (2 + 4) raises. An omitted
// constraint counts as 0.
AxisConstraint Constraint(std::optional<lua_Integer> c) {
    lua_Integer v = c.value_or(0);
    if (v != 0 && v != 2 && v != 4 && v != 8)
        throw scriptbind::Error("axis constraint " + std::to_string(v) + " is not one of 0, 2, 4, 8");
    return static_cast<AxisConstraint>(v);
}

// One callback to a line.
// clang-format off
template <class B>
void AddCallbacks(Class<Tween, B>& cls) {
    // Each setter passes the script function through ScriptCallback and returns the tween, so
    // callbacks chain like the other setters. The base B is a template parameter, so a class
    // object with any declared base can be passed.
    cls.Method("OnStart", [](Tween* t, FunctionRef fn) { t->OnStart(ScriptCallback(fn)); return Self(t); })
        .Method("OnUpdate", [](Tween* t, FunctionRef fn) { t->OnUpdate(ScriptCallback(fn)); return Self(t); })
        .Method("OnStepComplete", [](Tween* t, FunctionRef fn) { t->OnStepComplete(ScriptCallback(fn)); return Self(t); })
        .Method("OnComplete", [](Tween* t, FunctionRef fn) { t->OnComplete(ScriptCallback(fn)); return Self(t); })
        .Method("OnKill", [](Tween* t, FunctionRef fn) { t->OnKill(ScriptCallback(fn)); return Self(t); });
}
// clang-format on

}  // namespace

// Publishes the names that scripts use for the integer arguments below. The checks in this code
// are written against particular last members, so adding a member to an enumeration means updating
// both its table here and the bound where the value is read.
void BindTweenEnums(lua_State* L) {
    // InOutBounce is the bound used by both SetEase and the manager's defaultEase. An ease placed
    // after it needs both of those changed.
    scriptbind::Enum<Ease>(L, "engine.tween.Ease",
                           {{"Unset", Ease::Unset},           {"Linear", Ease::Linear},
                            {"InSine", Ease::InSine},         {"OutSine", Ease::OutSine},
                            {"InOutSine", Ease::InOutSine},   {"InQuad", Ease::InQuad},
                            {"OutQuad", Ease::OutQuad},       {"InOutQuad", Ease::InOutQuad},
                            {"InCubic", Ease::InCubic},       {"OutCubic", Ease::OutCubic},
                            {"InOutCubic", Ease::InOutCubic}, {"InQuart", Ease::InQuart},
                            {"OutQuart", Ease::OutQuart},     {"InOutQuart", Ease::InOutQuart},
                            {"InQuint", Ease::InQuint},       {"OutQuint", Ease::OutQuint},
                            {"InOutQuint", Ease::InOutQuint}, {"InExpo", Ease::InExpo},
                            {"OutExpo", Ease::OutExpo},       {"InOutExpo", Ease::InOutExpo},
                            {"InCirc", Ease::InCirc},         {"OutCirc", Ease::OutCirc},
                            {"InOutCirc", Ease::InOutCirc},   {"InElastic", Ease::InElastic},
                            {"OutElastic", Ease::OutElastic}, {"InOutElastic", Ease::InOutElastic},
                            {"InBack", Ease::InBack},         {"OutBack", Ease::OutBack},
                            {"InOutBack", Ease::InOutBack},   {"InBounce", Ease::InBounce},
                            {"OutBounce", Ease::OutBounce},   {"InOutBounce", Ease::InOutBounce}});
    // SetLoops uses Incremental as its upper bound.
    scriptbind::Enum<LoopType>(
        L, "engine.tween.LoopType",
        {{"Restart", LoopType::Restart}, {"Yoyo", LoopType::Yoyo}, {"Incremental", LoopType::Incremental}});
    scriptbind::Enum<RotateMode>(L, "engine.tween.RotateMode",
                                 {{"Fast", RotateMode::Fast},
                                  {"FastBeyond360", RotateMode::FastBeyond360},
                                  {"WorldAxisAdd", RotateMode::WorldAxisAdd},
                                  {"LocalAxisAdd", RotateMode::LocalAxisAdd}});
    // This one is checked by Constraint against a fixed list of values, not by a range, so a new
    // constraint must be added to that list too.
    scriptbind::Enum<AxisConstraint>(
        L, "engine.tween.AxisConstraint",
        {{"None", AxisConstraint::None}, {"X", AxisConstraint::X}, {"Y", AxisConstraint::Y}, {"Z", AxisConstraint::Z}});
}

// Declares the tween class first, then the sequence and the typed tweeners that name it as their
// base, and last the manager's functions, which are called without a tween.
void BindTweens(lua_State* L) {
    // Kept in a variable because AddCallbacks takes the class object by reference once the chain
    // below has ended.
    Class<Tween> tween(L, "engine.tween.Tween");
    // Omitted flags get their defaults here: Restart includes the delay, Kill does not complete
    // the tween, Goto does not start it playing, and Duration, Elapsed and ElapsedPercentage pass
    // true for loops. Changing one of these changes every script call that leaves the argument
    // out.
    tween
        .Method("SetEase",
                [](Tween* t, lua_Integer e) {
                    // The integer is checked before the tween is touched, so SetEase(-1) raises
                    // and leaves the current ease in place.
                    t->SetEase(EnumArg(e, Ease::InOutBounce, "ease"));
                    return Self(t);
                })
        .Method("SetLoops",
                [](Tween* t, int loops, std::optional<lua_Integer> type) {
                    // With the type left out, SetLoops(2) passes loop type 0.
                    t->SetLoops(loops, EnumArg(type.value_or(0), LoopType::Incremental, "loop type"));
                    return Self(t);
                })
        .Method("SetDelay",
                [](Tween* t, float seconds) {
                    // A delay follows the same rule as a duration: SetDelay(0) is accepted,
                    // SetDelay(-1) raises.
                    t->SetDelay(Duration(seconds));
                    return Self(t);
                })
        .Method("SetAutoKill",
                [](Tween* t, bool v) {
                    t->SetAutoKill(v);
                    return Self(t);
                })
        .Method("SetUpdate",
                [](Tween* t, bool independent) {
                    t->SetUpdate(independent);
                    return Self(t);
                })
        .Method("SetTarget",
                [](Tween* t, Object* target) {
                    t->SetTarget(target);
                    return Self(t);
                })
        .Method("SetId",
                [](Tween* t, std::string id) {
                    // The id arrived by value, so it can be moved on without a second copy.
                    t->SetId(std::move(id));
                    return Self(t);
                })
        .Method("Play", &Tween::Play)
        .Method("Pause", &Tween::Pause)
        .Method("TogglePause", &Tween::TogglePause)
        .Method("Restart", [](Tween* t, std::optional<bool> includeDelay) { t->Restart(includeDelay.value_or(true)); })
        .Method("Rewind", &Tween::Rewind)
        .Method("Complete", &Tween::Complete)
        .Method("Kill", [](Tween* t, std::optional<bool> complete) { t->Kill(complete.value_or(false)); })
        .Method("Goto", [](Tween* t, float position,
                           std::optional<bool> andPlay) { t->Goto(position, andPlay.value_or(false)); })
        .Method("IsActive", &Tween::IsActive)
        .Method("IsPlaying", &Tween::IsPlaying)
        .Method("IsComplete", &Tween::IsComplete)
        .Method("Duration", [](Tween* t, std::optional<bool> loops) { return t->Duration(loops.value_or(true)); })
        .Method("Elapsed", [](Tween* t, std::optional<bool> loops) { return t->Elapsed(loops.value_or(true)); })
        .Method("ElapsedPercentage",
                [](Tween* t, std::optional<bool> loops) { return t->ElapsedPercentage(loops.value_or(true)); })
        .Method("CompletedLoops", &Tween::CompletedLoops)
        .Method("Loops", &Tween::Loops)
        .Property("delay", &Tween::delay)
        .Property("id", &Tween::id)
        .Property("target", &Tween::target)
        .Property("ease", &Tween::ease)
        .Property("loopType", &Tween::loopType);
    // Called for Tween alone. Sequences and tweeners get the callback setters through their base,
    // so a sequence's OnComplete runs the lambda written for Tween*.
    AddCallbacks(tween);

    using S = Sequence;
    // A sequence's own setters return Self(s), which picks the Sequence overload, so
    // s:Append(a):Join(b):AppendInterval(1) can go on using sequence methods at each step.
    Class<S, Tween>(L, "engine.tween.Sequence")
        .Method("Append",
                [](S* s, std::shared_ptr<Tween> t) {
                    // A nil tween raises here, before the sequence is changed.
                    s->Append(Required(t));
                    return Self(s);
                })
        .Method("Join",
                [](S* s, std::shared_ptr<Tween> t) {
                    s->Join(Required(t));
                    return Self(s);
                })
        .Method("Insert",
                [](S* s, float at, std::shared_ptr<Tween> t) {
                    s->Insert(at, Required(t));
                    return Self(s);
                })
        .Method("AppendInterval",
                [](S* s, float seconds) {
                    // The interval is checked as a duration, so a negative or non-finite gap
                    // raises.
                    s->AppendInterval(Duration(seconds));
                    return Self(s);
                })
        .Method("AppendCallback",
                [](S* s, FunctionRef fn) {
                    s->AppendCallback(ScriptCallback(fn));
                    return Self(s);
                })
        .Method("InsertCallback",
                [](S* s, float at, FunctionRef fn) {
                    s->InsertCallback(at, ScriptCallback(fn));
                    return Self(s);
                })
        .Property("childCount", [](S* s) { return static_cast<int>(s->childCount()); });

    // The typed tweeners add just their start and end values, each with a getter and no setter.
    // Everything else comes from Tween.
    Class<Tweener<float>, Tween>(L, "engine.tween.FloatTweener")
        .Property("startValue", &Tweener<float>::startValue)
        .Property("endValue", &Tweener<float>::endValue);
    Class<Tweener<int>, Tween>(L, "engine.tween.IntTweener")
        .Property("startValue", &Tweener<int>::startValue)
        .Property("endValue", &Tweener<int>::endValue);
    Class<Tweener<Color>, Tween>(L, "engine.tween.ColorTweener")
        .Property("startValue", &Tweener<Color>::startValue)
        .Property("endValue", &Tweener<Color>::endValue);

    // These are functions of the class itself, called with a dot and not on an object.
    Class<TweenManager>(L, "engine.tween.TweenManager")
        .Function("Sequence", &MakeSequence)
        .Function("DelayedCall",
                  [](float delay, FunctionRef fn) {
                      // ScriptCallback would turn nil into an empty callback, so nil has to be
                      // refused before the conversion.
                      if (!fn) throw scriptbind::Error("a delayed call needs a function");
                      return DelayedCall(Duration(delay), ScriptCallback(fn));
                  })
        .Function("KillAll",
                  [](std::optional<bool> complete) { return TweenManager::KillAll(complete.value_or(false)); })
        .Function("Kill",
                  [](Object* target, std::optional<bool> complete) {
                      // A nil target never reaches the manager: nothing is killed and the result
                      // is 0. The overload below takes a string id instead of an object.
                      return target ? TweenManager::Kill(target, complete.value_or(false)) : 0;
                  })
        .Function("Kill", [](const std::string& id,
                             std::optional<bool> complete) { return TweenManager::Kill(id, complete.value_or(false)); })
        .Function("TotalActiveTweens", &TweenManager::TotalActiveTweens)
        .Function("TotalPlayingTweens", &TweenManager::TotalPlayingTweens)
        .StaticProperty("defaultEase", &TweenManager::defaultEase,
                        [](lua_Integer e) { TweenManager::SetDefaultEase(EnumArg(e, Ease::InOutBounce, "ease")); })
        .StaticProperty("defaultAutoKill", &TweenManager::defaultAutoKill, &TweenManager::SetDefaultAutoKill);
}

// Adds methods to Transform and Material, which are opened here without a script name. Each
// shortcut returns the tween it starts, so setters can follow directly. Durations are checked
// while the arguments are evaluated, so a bad one raises before any tween is made.
void BindTweenShortcuts(lua_State* L) {
    // DOScale has two forms: t:DOScale(2, 1) takes the float overload, and a Vector3 as the first
    // argument takes the other.
    Class<Transform>(L)
        .Method("DOMove", [](Transform* t, Vector3 end, float d) { return DOMove(t, end, Duration(d)); })
        .Method("DOLocalMove", [](Transform* t, Vector3 end, float d) { return DOLocalMove(t, end, Duration(d)); })
        .Method("DOScale", [](Transform* t, float end, float d) { return DOScale(t, end, Duration(d)); })
        .Method("DOScale", [](Transform* t, Vector3 end, float d) { return DOScale(t, end, Duration(d)); })
        .Method("DORotate", [](Transform* t, Vector3 end, float d,
                               std::optional<lua_Integer> mode) { return DORotate(t, end, Duration(d), Mode(mode)); })
        .Method("DOLocalRotate",
                [](Transform* t, Vector3 end, float d, std::optional<lua_Integer> mode) {
                    // The same optional mode as DORotate: left out it is 0, and a value out of
                    // range raises.
                    return DOLocalRotate(t, end, Duration(d), Mode(mode));
                })
        .Method("DOLookAt",
                [](Transform* t, Vector3 towards, float d, std::optional<lua_Integer> constraint,
                   std::optional<Vector3> up) {
                    // The two optional arguments are independent of the call's meaning for the
                    // rest: t:DOLookAt(p, 1) passes constraint 0 and Vector3::up().
                    return DOLookAt(t, towards, Duration(d), Constraint(constraint), up.value_or(Vector3::up()));
                })
        // Kills the tweens bound to the transform; the number killed.
        .Method("DOKill", [](Transform* t, std::optional<bool> complete) {
            // Finished values are not forced unless the script passes true.
            return TweenManager::Kill(t, complete.value_or(false));
        });
    // Material properties by id or by name; the id overloads are bound first, so an integer picks them.
    auto id = [](const std::string& name) { return Shader::PropertyToID(name); };
    // Lua can convert a number to a string, which is why the order of each pair matters. The name
    // overloads capture the helper by value because they outlive this function, and they look the
    // name up on each call. The argument order is end value, property, duration: m:DOFloat(1,
    // "name", 0.5).
    Class<Material>(L)
        .Method("DOFloat", [](Material* m, float end, int pid, float d) { return DOFloat(m, end, pid, Duration(d)); })
        .Method("DOFloat", [id](Material* m, float end, const std::string& name,
                                float d) { return DOFloat(m, end, id(name), Duration(d)); })
        .Method("DOInt", [](Material* m, int end, int pid, float d) { return DOInt(m, end, pid, Duration(d)); })
        .Method("DOInt", [id](Material* m, int end, const std::string& name,
                              float d) { return DOInt(m, end, id(name), Duration(d)); })
        .Method("DOColor", [](Material* m, Color end, int pid, float d) { return DOColor(m, end, pid, Duration(d)); })
        .Method("DOColor", [id](Material* m, Color end, const std::string& name, float d) {
            return DOColor(m, end, id(name), Duration(d));
        });
}

}  // namespace engine::script
