/*
 * Builds sequences out of simple tweens on a two-part value and checks where the value stands
 * after given amounts of game time. X and Y make the tweens, one for either part of v, and both
 * are linear, so a position on the timeline can be turned into a value by hand. The cases cover
 * placing, looping, running backwards, killing, and the point after which a sequence is closed to
 * changes.
 */
#include "engine_fixture.h"
#include "platform/tween/shortcuts.h"
#include "platform/tween/tween.h"

using namespace engine;
using namespace engine::tween;

namespace {
struct SequenceTest : EngineTest {
    Vector2 v;
    // The getter is called when the tween starts and not when it is built, so a tween placed later
    // takes up the value the one before it left. Both lambdas hold the fixture, which must outlive
    // the tween.
    std::shared_ptr<Tweener<float>> X(float end, float duration) {
        auto t = To<float>([this] { return v.x; }, [this](const float& x) { v.x = x; }, end, duration);
        t->SetEase(Ease::Linear);
        return t;
    }
    std::shared_ptr<Tweener<float>> Y(float end, float duration) {
        auto t = To<float>([this] { return v.y; }, [this](const float& y) { v.y = y; }, end, duration);
        t->SetEase(Ease::Linear);
        return t;
    }
};
}  // namespace

TEST_F(SequenceTest, AppendJoinAndInsertPlaceTweensAndCallbacksOnOneTimeline) {
    std::vector<std::string> calls;
    // The timeline becomes: x to 1 during the first second, then x to 3 and y to 2 together during
    // the next. One callback sits at 0.5 and the other at the end, 2.
    auto s = MakeSequence();
    s->Append(X(1, 1));
    s->Append(X(3, 1));  // starts where the first ended
    s->Join(Y(2, 1));    // beside the second
    s->InsertCallback(0.5f, [&] { calls.push_back("half"); });
    s->AppendCallback([&] { calls.push_back("end"); });
    s->SetEase(Ease::Linear);
    EXPECT_FLOAT_EQ(s->Duration(), 2);
    Step(0.5);
    EXPECT_FLOAT_EQ(v.x, 0.5f);
    EXPECT_EQ(v.y, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"half"}));
    // This step runs from 0.5 to 1.5, across the border between the tweens. The first must be
    // brought to its end before the second reads its start, or x would not be half way from 1 to
    // 3.
    Step(1.0);
    EXPECT_FLOAT_EQ(v.x, 2);  // the second took the first's end as its start
    EXPECT_FLOAT_EQ(v.y, 1);
    Step(0.5);
    EXPECT_FLOAT_EQ(v.x, 3);
    EXPECT_FLOAT_EQ(v.y, 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"half", "end"}));
    EXPECT_FALSE(s->IsActive());
    // A tween in a sequence is the sequence's to control.
    auto inner = X(9, 1);
    auto s2 = MakeSequence();
    s2->Append(inner);
    // The call is turned down with a warning and the tween stays active; killing has to go through
    // the sequence.
    inner->Kill();
    EXPECT_TRUE(inner->IsActive());
    EXPECT_TRUE(Logged(LogType::Warning, "controlled by its sequence"));
}

TEST_F(SequenceTest, ARestartingSequenceStartsEveryPassFromTheBeginning) {
    auto s = MakeSequence();
    s->Append(X(1, 1)).Append(X(3, 1));
    s->SetLoops(2).SetEase(Ease::Linear);
    int passes = 0;
    s->OnStepComplete([&] { ++passes; });
    Step(1.5);
    EXPECT_FLOAT_EQ(v.x, 2);
    Step(1.0);  // 0.5 into the second pass
    // In the new pass the first tween starts from its original 0 again, not from the 3 the last
    // pass ended on: half way from 0 to 1 is 0.5.
    EXPECT_FLOAT_EQ(v.x, 0.5f);
    EXPECT_EQ(passes, 1);
    Step(1.5);
    EXPECT_FLOAT_EQ(v.x, 3);
    EXPECT_EQ(passes, 2);
}

TEST_F(SequenceTest, AYoyoSequenceRunsBackThroughItsTweens) {
    auto s = MakeSequence();
    s->Append(X(1, 1)).Append(Y(1, 1));
    s->SetLoops(2, LoopType::Yoyo).SetEase(Ease::Linear);
    // A pass lasts 2 seconds, so 2.5 is 0.5 into the way back, at position 1.5: x is still at its
    // end and y is half way down.
    Step(2.5);  // back half way through the second tween
    EXPECT_FLOAT_EQ(v.x, 1);
    EXPECT_FLOAT_EQ(v.y, 0.5f);
    // Now at position 0.5. Going back past the start of the second tween has to leave y at exactly
    // its start value, 0, while x runs down from 1.
    Step(1.0);
    EXPECT_FLOAT_EQ(v.x, 0.5f);
    EXPECT_FLOAT_EQ(v.y, 0);
}

TEST_F(SequenceTest, AnEndlessSpinnerSequenceTurnsUntilKilled) {
    auto* waiting = GameObject::Create("Waiting");
    auto spin = MakeSequence();
    spin->Append(DOLocalRotate(waiting->transform(), {0, 0, -360}, 1, RotateMode::FastBeyond360));
    spin->SetLoops(-1);
    Step(0.25);
    // The default ease runs inside each pass: -360 x OutQuad(0.25).
    EXPECT_NEAR(waiting->transform()->localEulerAngles().z, 360 - 157.5f, 1e-2);
    Step(2.0);
    EXPECT_NEAR(waiting->transform()->localEulerAngles().z, 360 - 157.5f, 1e-2);  // two passes later
    spin->Kill();
    // A killed sequence leaves the object at the angle it had reached, and nothing stays behind in
    // the manager.
    Step(0.25);
    EXPECT_NEAR(waiting->transform()->localEulerAngles().z, 360 - 157.5f, 1e-2);
    EXPECT_EQ(TweenManager::TotalActiveTweens(), 0);
}

TEST_F(SequenceTest, ASequenceCanOnlyChangeBeforeItRunsAndADelayedCallWaits) {
    auto s = MakeSequence();
    s->Append(X(1, 1));
    // One update is enough to count as running. The late Append is logged as an error and adds
    // nothing, so the duration stays at 1.
    Step(0.1);
    s->Append(X(5, 1));
    EXPECT_TRUE(Logged(LogType::Error, "only be changed before it runs"));
    EXPECT_FLOAT_EQ(s->Duration(), 1);
    int called = 0;
    // The test keeps no handle to the call, so the library itself has to hold it until it is due.
    // It fires between 0.25 and 0.55 and does not repeat.
    DelayedCall(0.5f, [&] { ++called; });
    Step(0.25);
    EXPECT_EQ(called, 0);
    Step(0.3);
    EXPECT_EQ(called, 1);
    Step(1);
    EXPECT_EQ(called, 1);
}
