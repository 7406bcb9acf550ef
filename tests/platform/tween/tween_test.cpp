/*
 * Runs single tweens on plain floats, transforms and a material, and checks their values,
 * callbacks and lifetime as game time is stepped. FloatTo ties a tween to the fixture's value
 * through a getter and a setter, while the DO shortcuts bind to an engine object and stop when it
 * is gone. The manager updates the tweens inside Step. Tests keep the shared pointer so that they
 * can still ask a finished tween for its state.
 */
#include "platform/tween/tween.h"
#include "engine_fixture.h"
#include "platform/tween/shortcuts.h"

using namespace engine;
using namespace engine::tween;

namespace {
struct TweenTest : EngineTest {
    // Steps until `seconds` of game time have passed, in frames of `frame` seconds.
    void Run(double seconds, double frame = 0.05) {
        // The small margin absorbs rounding in the summed frame times. Without it, a sum that
        // lands just below the goal would add a whole extra frame.
        for (double t = 0; t < seconds - 1e-9; t += frame) Step(frame);
    }
    float value = 0;
    std::shared_ptr<Tweener<float>> FloatTo(float end, float duration) {
        // The start value is not passed in: the tween reads it through the getter when it starts.
        return To<float>([this] { return value; }, [this](const float& v) { value = v; }, end, duration);
    }
};

float Angle(Transform* t) { return t->localEulerAngles().z; }
}  // namespace

TEST_F(TweenTest, AValueTweenStepsByTheDefaultEaseAndCompletesOnce) {
    int completes = 0, kills = 0;
    auto t = FloatTo(10, 1);
    t->OnComplete([&] { ++completes; }).OnKill([&] { ++kills; });
    EXPECT_EQ(value, 0);  // nothing before the first update
    Step(0.5);
    // 1 - 0.5² = 0.75 of the way from 0 to 10.
    EXPECT_FLOAT_EQ(value, 7.5f);  // OutQuad at one half
    Step(0.5);
    EXPECT_FLOAT_EQ(value, 10);
    EXPECT_EQ(completes, 1);
    // Completing also kills the tween, so both callbacks come once, in the same step.
    EXPECT_EQ(kills, 1);
    EXPECT_FALSE(t->IsActive());
    Step(0.5);
    t->Restart();  // a killed tween does nothing
    Step(0.5);
    EXPECT_FLOAT_EQ(value, 10);
    EXPECT_EQ(TweenManager::TotalActiveTweens(), 0);
}

TEST_F(TweenTest, LocalRotationTravelsTheWholeAngleBeyondAFullTurnOrTheShortestWay) {
    auto* go = GameObject::Create("spinner");
    auto r = DOLocalRotate(go->transform(), {0, 0, 720}, 1, RotateMode::FastBeyond360);
    r->SetEase(Ease::Linear);
    Step(0.25);
    // Linear, 720 degrees in a second: 180 after a quarter and 270 after 0.375 seconds. Taking the
    // shortest way would not turn at all.
    EXPECT_NEAR(Angle(go->transform()), 180, 1e-2);
    Step(0.125);
    EXPECT_NEAR(Angle(go->transform()), 270, 1e-2);
    EXPECT_NEAR(r->change().z, 720, 1e-3);
    Step(0.625);
    // A rotation and its negated quaternion are the same orientation, so the sign of w is ignored
    // and 1 means back at the start.
    EXPECT_NEAR(std::fabs(go->transform()->localRotation().w), 1, 1e-4);  // two whole turns

    auto* other = GameObject::Create("fast");
    auto f = DOLocalRotate(other->transform(), {0, 0, 720}, 1);  // the shortest way: no turn at all
    Step(0.5);
    EXPECT_NEAR(f->change().z, 0, 1e-4);
    EXPECT_NEAR(other->transform()->localRotation().w, 1, 1e-5);
    auto g = DOLocalRotate(other->transform(), {0, 0, 350}, 1);
    g->SetEase(Ease::Linear);
    Step(0.5);
    // 350 degrees is reached sooner by turning back 10, so the change is -10; half way that is -5,
    // which reads as 355.
    EXPECT_NEAR(g->change().z, -10, 1e-3);
    EXPECT_NEAR(Angle(other->transform()), 355, 1e-2);
}

TEST_F(TweenTest, KillingStopsWhereItIsOrCompletesFirst) {
    auto* go = GameObject::Create("x");
    auto a = DOLocalMove(go->transform(), {10, 0, 0}, 1);
    a->SetEase(Ease::Linear);
    bool completed = false;
    a->OnComplete([&] { completed = true; });
    Step(0.25);
    // A plain Kill leaves the object at 2.5, a quarter of the way, and skips the completion
    // callback.
    a->Kill();
    Step(0.25);
    EXPECT_FLOAT_EQ(go->transform()->localPosition().x, 2.5f);
    EXPECT_FALSE(completed);

    auto b = DOLocalMove(go->transform(), {20, 0, 0}, 1);
    Step(0.25);
    // Kill(true) jumps to the end value at once, without waiting for another step.
    b->Kill(true);
    EXPECT_FLOAT_EQ(go->transform()->localPosition().x, 20);

    // An endless tween has no end: completing it does nothing, killing it stops it.
    auto c = DOLocalMove(go->transform(), {30, 0, 0}, 1);
    c->SetLoops(-1).SetEase(Ease::Linear);
    Step(0.5);
    c->Complete();
    EXPECT_TRUE(c->IsActive());
    c->Kill(true);
    EXPECT_FALSE(c->IsActive());
    // Half way from 20 to 30. Had Kill(true) tried to complete the endless tween, x would have
    // left 25.
    EXPECT_FLOAT_EQ(go->transform()->localPosition().x, 25);
    // Killing by target returns the number of tweens it stopped; none is left on this transform.
    EXPECT_EQ(TweenManager::Kill(go->transform()), 0);
}

TEST_F(TweenTest, LoopsRestartYoyoOrGoOnIncrementally) {
    struct Case {
        LoopType type;
        // The value half way through the second loop, and the one after both loops.
        float at15, end;
    };
    // Going from 0 to 10: Restart runs the same way again, Yoyo comes back to 0, and Incremental
    // starts the second loop at 10 and goes on to 20.
    const Case cases[] = {{LoopType::Restart, 5, 10}, {LoopType::Yoyo, 5, 0}, {LoopType::Incremental, 15, 20}};
    for (const Case& c : cases) {
        // Reset before the tween is made. The tween of the last case is finished by then, as 2.5
        // seconds were run for its 2, so it cannot write over this.
        value = 0;
        int steps = 0, completes = 0;
        auto t = FloatTo(10, 1);
        t->SetEase(Ease::Linear).SetLoops(2, c.type);
        t->OnStepComplete([&] { ++steps; }).OnComplete([&] { ++completes; });
        Run(1.5);
        SCOPED_TRACE(static_cast<int>(c.type));
        EXPECT_NEAR(value, c.at15, 1e-3);
        EXPECT_EQ(t->CompletedLoops(), 1);
        Run(1.0);
        EXPECT_NEAR(value, c.end, 1e-3);
        // The last loop counts as a step too, while completion comes once for the tween as a
        // whole.
        EXPECT_EQ(steps, 2);
        EXPECT_EQ(completes, 1);
    }
}

TEST_F(TweenTest, DelaysWaitAndTheStartValueIsTakenWhenTheTweenStarts) {
    auto t = FloatTo(10, 1);
    t->SetDelay(0.5f).SetEase(Ease::Linear);
    Step(0.25);
    // Reading the start value at creation would miss this change and begin from 0.
    value = 4;  // moved while the tween waits
    Step(0.25);
    // The delay is used up in this step, with no time left over for moving.
    EXPECT_FLOAT_EQ(value, 4);
    Step(0.5);
    EXPECT_NEAR(value, 7, 1e-4);  // half way from 4 to 10
    EXPECT_FLOAT_EQ(t->startValue(), 4);
}

TEST_F(TweenTest, TweensRunOnScaledTimeUnlessIndependent) {
    float other = 0;
    auto scaled = FloatTo(10, 1);
    scaled->SetEase(Ease::Linear);
    auto independent = To<float>([&] { return other; }, [&](const float& v) { other = v; }, 10, 1);
    independent->SetEase(Ease::Linear).SetUpdate(true);
    Time::SetTimeScale(0.5f);
    // At half speed 0.25 seconds pass for the scaled tween, giving 2.5; the independent one gets
    // the full 0.5 and reaches 5.
    Step(0.5);
    EXPECT_NEAR(value, 2.5f, 1e-4);
    EXPECT_NEAR(other, 5, 1e-4);
    Time::SetTimeScale(0);
    Step(0.5);
    EXPECT_NEAR(value, 2.5f, 1e-4);
    // The time scale is static, so it is put back to normal before the test ends.
    Time::SetTimeScale(1);
}

TEST_F(TweenTest, ATweenNeverWritesToADestroyedTarget) {
    auto* go = GameObject::Create("x");
    Transform* t = go->transform();
    bool killed = false;
    auto move = DOLocalMove(t, {10, 0, 0}, 1);
    move->OnKill([&] { killed = true; });
    Step(0.25);
    // Destroy waits for the end of the frame, so the tween may still run normally during the next
    // step.
    Object::Destroy(go);
    Step(0.25);  // destroyed at the end of this frame
    Step(0.25);  // the tween sees it gone and stops without a step
    EXPECT_TRUE(killed);
    EXPECT_FALSE(move->IsActive());

    // Any tween can be bound; a material goes the same way.
    auto* mat = Object::New<Material>("m", Object::New<Shader>("s", std::vector<Shader::Property>{}));
    int id = Shader::PropertyToID("_Cutoff");
    auto fade = DOFloat(mat, 1, id, 1);
    // The material dies before the tween has had its first update, so the check for a dead target
    // must also cover a tween that has not started.
    Object::DestroyImmediate(mat);
    Step(0.25);
    EXPECT_FALSE(fade->IsActive());
}

TEST_F(TweenTest, AnErrorInASetterOrCallbackIsLoggedAndKillsOnlyThatTween) {
    // This tween is made before the good one, so its exception must not break off the update
    // before the later tween gets its turn.
    auto bad = To<float>([] { return 0.0f; }, [](const float&) { throw std::runtime_error("setter broke"); }, 1, 1);
    auto good = FloatTo(10, 1);
    Step(0.5);
    EXPECT_FALSE(bad->IsActive());
    EXPECT_TRUE(good->IsActive());
    EXPECT_TRUE(Logged(LogType::Warning, "setter broke"));
    auto cb = FloatTo(1, 0.1f);
    // An exception from a callback is caught and logged in the same way as one from a setter, and
    // does not escape from Step.
    cb->OnComplete([] { throw std::runtime_error("callback broke"); });
    Step(0.5);
    EXPECT_TRUE(Logged(LogType::Warning, "callback broke"));
}

TEST_F(TweenTest, LookAtTurnsTowardsThePointFromWhereTheObjectStands) {
    auto* go = GameObject::Create("eye");
    auto look = DOLookAt(go->transform(), {10, 0, 0}, 1);
    look->SetEase(Ease::Linear);
    Step(0.5);
    // The object looks along +z at first and the point lies along +x, a turn of 90 degrees about
    // Y; half way is 45.
    EXPECT_NEAR(go->transform()->eulerAngles().y, 45, 1e-2);
    Step(0.5);
    Vector3 f = go->transform()->forward();
    EXPECT_NEAR(f.x, 1, 1e-4);
    EXPECT_NEAR(f.z, 0, 1e-4);
    // Constrained to Y, a point above turns nothing about X.
    auto* other = GameObject::Create("turret");
    // The point is as far up as it is ahead, so an unconstrained look would tilt the object by 45
    // degrees.
    DOLookAt(other->transform(), {0, 10, 10}, 1, AxisConstraint::Y);
    Step(1.0);
    EXPECT_NEAR(other->transform()->eulerAngles().x, 0, 1e-3);
}

TEST_F(TweenTest, TheLibraryLivesOnAHiddenObjectThatSurvivesSceneChanges) {
    auto t = FloatTo(10, 2);
    GameObject* driver = GameObject::Find("[Tween]");
    ASSERT_NE(driver, nullptr);
    // The driver object has to outlive the scene it was made in; otherwise the updates would stop
    // and the value would stay at 0.
    SceneManager::LoadEmptyScene();
    Step(1);
    EXPECT_GT(value, 0);
    Renew();  // a fresh engine: every tween dropped without calling anything
    EXPECT_EQ(TweenManager::TotalActiveTweens(), 0);
    float before = value;
    // The tween had a second of its two left, so an unchanged value shows that it was dropped and
    // not finished.
    Step(1);
    EXPECT_EQ(value, before);
}
