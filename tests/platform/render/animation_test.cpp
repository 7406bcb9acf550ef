/*
 * Drives animators, particle systems and audio sources by hand-stepped game time and reads back
 * their state, time and counts. The fixture builds two clips and one controller, and MakeAnimator
 * hands out an animator already bound to that controller. Step moves the engine on by a number of
 * seconds, so the expected numbers are sums of the steps before them divided by a clip's length.
 * Log checks cover calls that are refused.
 */
#include "engine_fixture.h"
#include "platform/render/animator.h"
#include "platform/render/audio_source.h"
#include "platform/render/camera.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderer.h"

using namespace engine;

namespace {
// The clip lengths are the divisors behind the expected normalized times: idle lasts 2 seconds and
// loops, attack lasts 0.5 and does not. Idle stands first in the states, which makes it the state
// a new animator plays.
struct AnimationTest : EngineTest {
    void SetUp() override {
        EngineTest::SetUp();
        idle = Object::New<AnimationClip>("idle", 2.0f, true);
        attack = Object::New<AnimationClip>("attack", 0.5f);
        controller = Object::New<RuntimeAnimatorController>("ctrl");
        controller->states = {{"Idle", idle}, {"Attack", attack}};
    }
    // The controller is shared by the animators of a test; the model object has no renderer, so a
    // test about visibility has to add one below it.
    Animator* MakeAnimator() {
        auto* a = GameObject::Create("model")->AddComponent<Animator>();
        a->SetRuntimeAnimatorController(controller);
        return a;
    }
    AnimationClip *idle, *attack;
    RuntimeAnimatorController* controller;
};
}  // namespace

TEST_F(AnimationTest, StateHashesAreCrc32AndTheEmptyNameHashesToZero) {
    // This is the standard CRC-32 check of "abc". The constant is unsigned while hashes are int,
    // hence the cast.
    EXPECT_EQ(Animator::StringToHash("abc"), static_cast<int>(0x352441C2u));
    EXPECT_EQ(Animator::StringToHash(""), 0);
    AnimatorStateInfo info;
    // IsName hashes its argument and compares, so a filled-in hash is enough here and no animator
    // is needed.
    info.shortNameHash = Animator::StringToHash("Idle");
    EXPECT_TRUE(info.IsName("Idle"));
}

TEST_F(AnimationTest, TheFirstStatePlaysAndNormalizedTimeFollowsScaledTime) {
    Animator* a = MakeAnimator();
    Step(0.5);
    auto s = a->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(s.IsName("Idle"));
    // Normalized time is seconds over clip length: 0.5 / 2 = 0.25. At speed 2 the next half second
    // counts as one second and adds 0.5, giving 0.75; at speed 0 nothing is added.
    EXPECT_FLOAT_EQ(s.normalizedTime, 0.25f);
    a->SetSpeed(2);
    Step(0.5);
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.75f);
    a->SetSpeed(0);
    Step(0.5);
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.75f);
    a->SetSpeed(1);
    // The step taken while disabled must not show up either. The time is read right after
    // enabling, without a step, so the rewind has to happen in SetEnabled itself.
    a->SetEnabled(false);
    Step(0.5);
    a->SetEnabled(true);  // enabling starts over from the first state
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
}

TEST_F(AnimationTest, PlayWithoutStartTimeKeepsARunningStateAndPlayFromZeroRestarts) {
    Animator* a = MakeAnimator();
    int attackHash = Animator::StringToHash("Attack");
    a->Play(attackHash);
    Step(0.25);
    a->Play(attackHash);  // already playing: goes on
    Step(0.5);
    auto s = a->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(s.IsName("Attack"));
    // Both steps count: (0.25 + 0.5) / 0.5 = 1.5. Had the second Play restarted the state, this
    // would be 1.0.
    EXPECT_FLOAT_EQ(s.normalizedTime, 1.5f);  // past the end of a clip that does not loop
    // An explicit start time is what forces the restart. It takes effect at once, before the next
    // step.
    a->Play(attackHash, 0, 0.0f);
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
    // A state is also found by the hash of its name with the layer's name in front. Layer -1
    // leaves the choice of layer open, and 0.5 is a normalized start, half way through the clip.
    a->Play(Animator::StringToHash("Base Layer.Idle"), -1, 0.5f);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);
    a->PlayInFixedTime(0, 0, 0.0f);  // hash 0: the current state, from its start
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);

    // An unknown state and a layer that does not exist are refused with a warning each, and the
    // state playing before, Idle, stays current.
    a->Play(Animator::StringToHash("Missing"));
    a->Play(attackHash, 3);
    EXPECT_TRUE(Logged(LogType::Warning, "State could not be found"));
    EXPECT_TRUE(Logged(LogType::Warning, "out of bounds"));
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
}

TEST_F(AnimationTest, CrossFadeMakesTheNextStateCurrentWhenTheFadeEnds) {
    Animator* a = MakeAnimator();
    // The fade lasts 0.2 seconds and Attack enters 0.1 seconds into its clip. InFixedTime means
    // both numbers are seconds, not fractions of a clip.
    a->CrossFadeInFixedTime(Animator::StringToHash("Attack"), 0.2f, -1, 0.1f);
    EXPECT_TRUE(a->IsInTransition(0));
    Step(0.1);
    // Half way through the fade the old state still counts as the current one, and the target is
    // reported as the next.
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    EXPECT_TRUE(a->GetNextAnimatorStateInfo(0).IsName("Attack"));
    Step(0.1);
    EXPECT_FALSE(a->IsInTransition(0));
    auto s = a->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(s.IsName("Attack"));
    // The incoming state runs on during the fade, so its offset and the fade time add up: 0.3
    // seconds of a 0.5 second clip is 0.6.
    EXPECT_NEAR(s.normalizedTime, (0.1f + 0.2f) / 0.5f, 1e-5);
}

TEST_F(AnimationTest, OverrideControllerReplacesClipsByNameAndKeepsTheOthers) {
    // The clip to replace is found by the clip name "attack", not by the state name "Attack"; the
    // replacement carries the same name but lasts 1.5 seconds.
    auto* heroAttack = Object::New<AnimationClip>("attack", 1.5f);
    auto* over = Object::New<AnimatorOverrideController>(controller);
    over->SetClip("attack", heroAttack);
    ASSERT_EQ(over->states.size(), 2u);
    EXPECT_EQ(over->states[0].clip.Get(), idle);
    EXPECT_EQ(over->states[1].clip.Get(), heroAttack);
    EXPECT_EQ(controller->states[1].clip.Get(), attack);  // the base is untouched
    Animator* a = MakeAnimator();
    a->SetRuntimeAnimatorController(over);
    a->Play("Attack", 0, 0.0f);
    // The length tells the clips apart: 1.5 comes from the override, 0.5 would be the base clip.
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).length, 1.5f);
    // A null clip removes the replacement, and the state falls back to the clip of the base
    // controller.
    over->SetClip("attack", nullptr);
    EXPECT_EQ(over->states[1].clip.Get(), attack);
}

TEST_F(AnimationTest, CullCompletelyStopsTheAnimatorWhileNothingOfItIsVisible) {
    Animator* a = MakeAnimator();
    a->SetCullingMode(AnimatorCullingMode::CullCompletely);
    auto* body = GameObject::Create("body");
    body->transform()->SetParent(a->transform());
    // The renderer sits on a child, so the animator has to look for visible renderers below its
    // own object as well.
    body->AddComponent<MeshRenderer>();
    Step(0.5);  // no camera
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
    GameObject::Create("cam")->AddComponent<Camera>();
    Step(0.5);
    // Time skipped while culled is not made up: of the two half seconds only the one with a camera
    // counts, 0.5 / 2 = 0.25.
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f);
    a->SetCullingMode(AnimatorCullingMode::AlwaysAnimate);
    // With its only renderer inactive nothing of the model can be seen, yet AlwaysAnimate moves
    // the time on to 0.5.
    body->SetActive(false);
    Step(0.5);
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);
}

TEST_F(AnimationTest, ParticleSystemsPlayPauseStopAndSimulate) {
    auto* root = GameObject::Create("fx");
    auto* ps = root->AddComponent<ParticleSystem>();  // plays on awake, loops
    auto* child = GameObject::Create("sparks");
    child->transform()->SetParent(root->transform());
    auto* sparks = child->AddComponent<ParticleSystem>();
    EXPECT_TRUE(ps->isPlaying());
    Step(1.0);
    // Ten particles after one second gives the default emission rate that the later counts build
    // on.
    EXPECT_EQ(ps->particleCount(), 10);
    EXPECT_FLOAT_EQ(ps->time(), 1.0f);

    // Called without an argument, Pause takes the systems on child objects along. Play then
    // resumes from 1.0 instead of starting over, so the next step ends at 2.0.
    ps->Pause();
    EXPECT_TRUE(ps->isPaused() && sparks->isPaused());
    Step(1.0);
    EXPECT_FLOAT_EQ(ps->time(), 1.0f);
    ps->Play();
    Step(1.0);
    EXPECT_FLOAT_EQ(ps->time(), 2.0f);

    ps->Stop(false);  // the children keep playing; the particles alive fade out
    EXPECT_TRUE(ps->isStopped());
    EXPECT_TRUE(sparks->isPlaying());
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_EQ(ps->particleCount(), 20);
    Step(4.0);
    // Twenty particles were emitted during the first two seconds. Four seconds after the stop, the
    // ten from the first second are gone and the ten from the second are left, which fits a
    // lifetime of five seconds.
    EXPECT_EQ(ps->particleCount(), 10);
    EXPECT_TRUE(ps->IsAlive(false));
    ps->Clear(false);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->IsAlive(false));

    // The child kept playing through the stop above, so its time of zero shows that the rewind
    // reaches the children too.
    ps->Simulate(0, true, true);  // rewound and paused, as the effect controller replays
    EXPECT_TRUE(ps->isPaused() && sparks->isPaused());
    EXPECT_FLOAT_EQ(sparks->time(), 0.0f);
    ps->Play();
    EXPECT_TRUE(ps->isPlaying() && sparks->isPlaying());
}

TEST_F(AnimationTest, AParticleSystemThatDoesNotLoopStopsAfterItsLastParticle) {
    auto* ps = GameObject::Create("burst")->AddComponent<ParticleSystem>();
    ps->SetPlayOnAwake(false);
    // The system began to play when it was added, before play on awake could be switched off, so
    // it is stopped before it is set up.
    ps->Stop();
    ps->SetLoop(false);
    ps->SetDuration(1);
    ps->SetStartLifetime(0.5f);
    ps->Play();
    Step(1.0);
    EXPECT_FALSE(ps->isEmitting());
    // Emission ends after the duration of 1 second, but the system counts as playing until the
    // last particle, 0.5 seconds old at most, has died at 1.5.
    EXPECT_TRUE(ps->isPlaying());
    Step(0.5);
    EXPECT_TRUE(ps->isStopped());
    EXPECT_EQ(ps->particleCount(), 0);
    ps->gameObject()->SetActive(false);
    ps->gameObject()->SetActive(true);  // not playing on awake: stays stopped
    EXPECT_TRUE(ps->isStopped());
}

TEST_F(AnimationTest, AudioSourcesPlayAfterTheirDelayAndStopAtTheEndOfTheClip) {
    auto* clip = Object::New<AudioClip>("click", 1.0f);
    auto* src = GameObject::Create("snd")->AddComponent<AudioSource>();
    src->SetClip(clip);
    src->PlayDelayed(0.5f);
    // A source waiting out its delay already counts as playing, though its time stays at zero.
    EXPECT_TRUE(src->isPlaying());
    Step(0.25);
    EXPECT_FLOAT_EQ(src->time(), 0.0f);
    Step(0.5);
    // The delay ends inside this step and the rest of it is played: 0.75 - 0.5 = 0.25. One second
    // more passes the clip's end at 1.0.
    EXPECT_FLOAT_EQ(src->time(), 0.25f);
    Step(1.0);
    EXPECT_FALSE(src->isPlaying());

    src->SetLoop(true);
    src->Play();
    Step(1.5);
    EXPECT_TRUE(src->isPlaying());
    // A looping source wraps its time at the clip's length: 1.5 seconds into a 1 second clip is
    // 0.5.
    EXPECT_FLOAT_EQ(src->time(), 0.5f);
    src->Stop();
    EXPECT_FALSE(src->isPlaying());

    src->SetEnabled(false);
    src->Play();
    EXPECT_FALSE(src->isPlaying());
    EXPECT_TRUE(Logged(LogType::Warning, "Can not play a disabled audio source"));
    // Volume is clamped to a top of 1, so 3 is stored as 1.
    src->SetVolume(3);
    EXPECT_FLOAT_EQ(src->volume(), 1.0f);
}
