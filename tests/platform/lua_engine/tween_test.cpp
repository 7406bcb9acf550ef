// Scripts start, chain, sequence and kill tweens.
#include "engine_script_fixture.h"

// Scripts start tweens through the transform methods and the TweenManager, Step moves time on by a
// known amount, and Show reads the state back as one comma-separated string. Linear easing makes
// the expected positions plain fractions of the way. The tests go from a single tween to killing
// tweens half way, and then to sequences, delayed calls and a destroyed target.
TEST_F(EngineScriptTest, AScriptTweenRunsToItsEndAndCallsBack) {
    Run(R"(
        mover = engine.GameObject.New('mover')
        move = mover.transform:DOMove({x = 10, y = 0, z = 0}, 1)
            :SetEase(engine.tween.Ease.Linear)
            :OnComplete(function() done = true end))");
    EXPECT_EQ(Show("getmetatable(move).__name, move:IsPlaying(), move:Duration(), move.ease"),
              "engine.tween.Vector3Tweener,true,1,1");
    Step(0.25);
    // A quarter of the second at linear ease gives 10 * 0.25 = 2.5; done is still nil because the
    // callback waits for the end.
    EXPECT_EQ(Show("mover.transform.position.x, done"), "2.5,nil");
    for (int i = 0; i < 3; ++i) Step(0.25);
    // The finished tween is inactive, yet the script can still read its end value.
    EXPECT_EQ(Show("mover.transform.position.x, done, move:IsActive(), move.endValue.x"), "10,true,false,10");
}

TEST_F(EngineScriptTest, AKilledTweenStopsWhereItWas) {
    Run(R"(
        spinner = engine.GameObject.New('spinner')
        spin = spinner.transform:DORotate({x = 0, y = 90, z = 0}, 1):SetEase(engine.tween.Ease.Linear)
        grow = spinner.transform:DOScale(3, 1))");
    EXPECT_EQ(Show("getmetatable(spin).__name, getmetatable(grow).__name"),
              "engine.tween.RotationTweener,engine.tween.Vector3Tweener");
    Step(0.5);
    Run("spin:Kill() killed = spinner.transform:DOKill()");
    Step(0.5);
    // Half of 90 degrees is 45, and adding 0.5 before the floor rounds away float error. DOKill
    // reports 1 because spin was already killed, which leaves only grow to count.
    EXPECT_EQ(Show("math.floor(spinner.transform.eulerAngles.y + 0.5), spin:IsActive(), killed, grow:IsActive()"),
              "45,false,1,false");
    EXPECT_NE(
        ErrorOf("spinner.transform:DORotate({x = 0, y = 1, z = 0}, 1, 9)").find("rotate mode 9 is not one of 0 to 3"),
        std::string::npos);
    EXPECT_NE(ErrorOf("spinner.transform:DOMove({x = 0, y = 1, z = 0}, -1)").find("duration must be a finite number"),
              std::string::npos);
}

TEST_F(EngineScriptTest, SequencesAndDelayedCallsKeepTheirTimeline) {
    Run(R"(
        slider = engine.GameObject.New('slider')
        notes = {}
        seq = engine.tween.TweenManager.Sequence()
            :Append(slider.transform:DOLocalMove({x = 1, y = 0, z = 0}, 0.5))
            :AppendInterval(0.5)
            :AppendCallback(function() notes[#notes + 1] = 'sequence' end)
        engine.tween.TweenManager.DelayedCall(0.25, function() notes[#notes + 1] = 'delayed' end))");
    // The two parts of 0.5 add up to a duration of 1, so the callback takes no time of its own.
    EXPECT_EQ(Show("getmetatable(seq).__name, seq:Duration(), seq.childCount"), "engine.tween.Sequence,1,2");
    // Five steps make 1.25 seconds, past the sequence's end at 1; the delayed call was due at 0.25
    // and so notes itself first.
    for (int i = 0; i < 5; ++i) Step(0.25);
    EXPECT_EQ(Show("notes[1], notes[2], slider.transform.localPosition.x"), "delayed,sequence,1");
    // A tween bound to an object dies with it, at the first update after the object went.
    Run("move = slider.transform:DOMove({x = 5, y = 0, z = 0}, 1) engine.Object.Destroy(slider)");
    Step(0.25);
    // The second step gives the tween an update after the object has gone.
    Step(0.25);
    EXPECT_EQ(Show("move:IsActive()"), "false");
}
