// Tweens: reaching targets on time, from-tweens, callbacks, lifetimes, loops, easing and the
// TweenAnimation component.
#include "platform/tween.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "platform/render.h"
#include "platform/ui.h"
#include "tests/platform/engine_fixture.h"

namespace salvo {
namespace {

using testing::EngineTest;

// Compares four components with a tolerance, so one helper serves both colours and three-part
// values widened by V; the streamed index names the component that is off.
void ExpectNear(glm::vec4 actual, glm::vec4 expected, float tolerance = 1e-4f) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
}

// Widens a vec3 with w = 0 so that positions, scales, angles and colours can share the Read type.
// This is why the rows of the case table that read a vec3 have 0 as their fourth number.
glm::vec4 V(glm::vec3 v) {
    return glm::vec4(v, 0.0f);
}

// Runs a table of tween kinds at two tick rates, checking the value half way, that the tween is
// still alive one tick before its end, and that it lands and completes on the tick its duration
// falls on.
TEST(TweenTargets, EachKindReachesItsTargetExactlyAtItsDuration) {
    using Start = std::function<Tween&(TweenManager&, Entity&)>;
    using Read = std::function<glm::vec4(Entity&)>;
    // A row pairs the call that starts a tween with the reader of what it changes. The value
    // expected at half the duration is mid, and end is the value on the last tick; both assume
    // linear easing.
    struct Case {
        const char* what;
        Start start;
        Read read;
        glm::vec4 mid;
        glm::vec4 end;
    };
    // Position is read in world space and LocalPosition relative to the parent. With the parent at
    // x = 10 the two differ, so a tween that mixed up the spaces would miss its numbers.
    const Read position = [](Entity& e) { return V(e.Position()); };
    const Read local = [](Entity& e) { return V(e.LocalPosition()); };
    const Read scale = [](Entity& e) { return V(e.LocalScale()); };
    const Read euler = [](Entity& e) { return V(e.LocalEulerAngles()); };
    const Read color = [](Entity& e) { return e.GetComponent<Image>()->color; };
    using M = TweenManager;
    // The target is in world space: from (10, 0, 0) to (12, 2, 0) the half-way point is (11, 1,
    // 0), while the entity's local x only goes from 0 to 2.
    const Start move = [](M& t, Entity& e) -> Tween& { return t.Move(e, {12, 2, 0}, 1.0f); };
    const Start localMove = [](M& t, Entity& e) -> Tween& { return t.LocalMove(e, {2, 4, 6}, 1.0f); };
    // Changes y alone, so the expected x stays at the parent's 10.
    const Start moveY = [](M& t, Entity& e) -> Tween& { return t.MoveY(e, 5.0f, 1.0f); };
    const Start scaleTo = [](M& t, Entity& e) -> Tween& { return t.Scale(e, 3.0f, 1.0f); };
    const Start rotate = [](M& t, Entity& e) -> Tween& { return t.LocalRotate(e, {0, 90, 0}, 1.0f); };
    // Changes alpha alone: from 1 to 0.2, half way is 0.6, and the other three channels must stay
    // at 1.
    const Start fade = [](M& t, Entity& e) -> Tween& { return t.Fade(e, 0.2f, 1.0f); };
    const Start tint = [](M& t, Entity& e) -> Tween& { return t.Color(e, {0, 0.5f, 1, 0}, 1.0f); };
    // One jump of height 3 along the way from x = 10 to x = 14. Half way, x is 12 and y is 3, and
    // y is back at 0 on landing.
    const Start jump = [](M& t, Entity& e) -> Tween& { return t.Jump(e, {14, 0, 0}, 3.0f, 1, 1.0f); };
    // Has no property of its own to move: the callback receives the number between 2 and 4 and
    // writes it into local x, where the reader picks it up. Half way that is 3.
    const Start value = [](M& t, Entity& e) -> Tween& {
        return t.Value(e, 2.0f, 4.0f, 1.0f, [&e](float v) { e.SetLocalPosition({v, 0, 0}); });
    };
    // Each entity starts at local (0, 0, 0) under a parent at (10, 0, 0), scale 1, white.
    const Case cases[] = {
        {"Move", move, position, {11, 1, 0, 0}, {12, 2, 0, 0}},
        {"LocalMove", localMove, local, {1, 2, 3, 0}, {2, 4, 6, 0}},
        {"MoveY", moveY, position, {10, 2.5f, 0, 0}, {10, 5, 0, 0}},
        {"Scale", scaleTo, scale, {2, 2, 2, 0}, {3, 3, 3, 0}},
        {"LocalRotate", rotate, euler, {0, 45, 0, 0}, {0, 90, 0, 0}},
        {"Fade", fade, color, {1, 1, 1, 0.6f}, {1, 1, 1, 0.2f}},
        {"Color", tint, color, {0.5f, 0.75f, 1, 0.5f}, {0, 0.5f, 1, 0}},
        {"Jump", jump, position, {12, 3, 0, 0}, {14, 0, 0, 0}},  // mid-arc: the jump's full height
        {"Value", value, local, {3, 0, 0, 0}, {4, 0, 0, 0}},
    };
    // At the game's tick and at another: a tween's ticks are counted in the tick it runs at.
    for (double fps : {50.0, 60.0}) {
        // Each row gets its own engine, so no tween or clock carries over from the row before.
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(static_cast<int>(fps)) + " fps");
            Engine engine;
            // Set before the tween is started, because the same one-second duration has to come
            // out as 50 ticks here and 60 in the other pass.
            engine.SetTickLength(1.0 / fps);
            Entity& parent = engine.ActiveScene().CreateEntity("parent");
            parent.SetPosition({10, 0, 0});
            Entity& e = engine.ActiveScene().CreateEntity("e", &parent);
            e.AddComponent<Image>();
            int completions = 0;
            // Linear easing is forced because the mid values are plain averages of start and end;
            // another curve would pass through different numbers.
            Tween& tween =
                c.start(engine.Tweens(), e).SetEase(Ease::Linear).OnComplete([&] { ++completions; });
            int frames = static_cast<int>(fps);
            // Both rates are even, so half the frames, 25 or 30, falls exactly on half the
            // duration.
            for (int i = 0; i < frames / 2; ++i) engine.Frame();
            ExpectNear(c.read(e), c.mid);
            // Stops one frame short of the end, after 49 or 59 frames in all, so that the next
            // single frame is the one that must complete the tween.
            for (int i = frames / 2; i < frames - 1; ++i) engine.Frame();
            EXPECT_FALSE(tween.IsComplete()) << "ended early";
            engine.Frame();
            EXPECT_EQ(completions, 1) << "not ended at its duration";
            ExpectNear(c.read(e), c.end);
            // One frame more shows that completion is reported once and that the manager no longer
            // counts the finished tween.
            engine.Frame();
            EXPECT_EQ(completions, 1);
            EXPECT_EQ(engine.Tweens().Count(), 0u);
        }
    }
}

// From() swaps the ends: the value given to the call becomes the start, and the value the entity
// had becomes the target. The start is applied during the call, so no frame is drawn at the old
// place.
TEST_F(EngineTest, FromTweenShowsItsStartAtOnceAndEndsAtTheCurrentValue) {
    Entity& e = SceneNow().CreateEntity("e");
    e.SetPosition({1, 1, 1});
    e.SetLocalScale(glm::vec3(2.0f));
    engine.Tweens().Move(e, {5, 0, 0}, 0.5f).From();
    // OutBack overshoots on its way, yet the scale must still finish on exactly 2, which is why
    // the checks after the frames compare for equality and not nearness.
    engine.Tweens().Scale(e, 0.0f, 0.5f).SetEase(Ease::OutBack).From();
    EXPECT_EQ(e.Position(), glm::vec3(5, 0, 0)) << "shown before the first frame";
    EXPECT_EQ(e.LocalScale(), glm::vec3(0.0f));
    // Half a second at 60 ticks a second.
    Frames(30);
    EXPECT_EQ(e.Position(), glm::vec3(1, 1, 1));
    EXPECT_EQ(e.LocalScale(), glm::vec3(2.0f));
}

// The timeline is 30 ticks of delay and then 60 of movement. The start is read at tick 30, not
// when the tween is made, so the move begins from wherever the entity is by then.
TEST_F(EngineTest, DelayedTweenReadsItsStartWhenTheDelayEnds) {
    Entity& e = SceneNow().CreateEntity("e");
    Tween& t = engine.Tweens().MoveX(e, 10.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f);
    Frames(24);
    EXPECT_EQ(e.Position().x, 0.0f);
    e.SetPosition({4, 0, 0});  // moved by something else while the tween waits
    Frames(6);
    EXPECT_NEAR(e.Position().x, 4.0f, 1e-4f) << "moved before its delay ended";
    // Half of the movement from the new start: 4 + (10 - 4) / 2 = 7. Had the start been read at
    // creation, x would be 5 here.
    Frames(30);
    EXPECT_NEAR(e.Position().x, 7.0f, 1e-4f);
    // Reaches tick 89 of 90, the last one on which the tween may still be unfinished.
    Frames(29);
    EXPECT_FALSE(t.IsComplete());
    Frames(1);
    EXPECT_EQ(e.Position().x, 10.0f);
}

// Two tweens alike except for SetRealTime run while the time scale is 0; the second one shows that
// game time really stands still over these frames.
TEST_F(EngineTest, RealTimeTweenRunsWhileGameTimeIsStopped) {
    Entity& e = SceneNow().CreateEntity("e");
    engine.Tweens().MoveX(e, 1.0f, 0.5f).SetRealTime();
    Entity& still = SceneNow().CreateEntity("still");
    engine.Tweens().MoveX(still, 1.0f, 0.5f);
    engine.GetTime().timeScale = 0.0f;
    Frames(30);
    EXPECT_EQ(e.Position().x, 1.0f);
    EXPECT_EQ(still.Position().x, 0.0f);
}

// A tween ends silently when its target, or the component set as its owner, is destroyed or stops
// being active, and it must not resume when the entity is switched on again.
TEST_F(EngineTest, TweenDiesWithItsTargetOrOwnerWithoutCallingBack) {
    // viaOwner ties the tween to the owner component. Rows that act on the owner need it, because
    // without the tie nothing links the owner to the tween.
    struct Case {
        const char* what;
        bool viaOwner;
        std::function<void(Engine&, Entity& target, Entity& owner)> end;
    };
    // The rows include indirect causes: a target that is only inactive through its parent, and an
    // owner component disabled while its entity stays active.
    const Case cases[] = {
        {"target destroyed", false, [](Engine&, Entity& t, Entity&) { Destroy(t); }},
        {"target deactivated", false, [](Engine&, Entity& t, Entity&) { t.SetActive(false); }},
        {"target's parent deactivated", false,
         [](Engine&, Entity& t, Entity&) { t.Parent()->SetActive(false); }},
        {"owner destroyed", true, [](Engine&, Entity&, Entity& o) { Destroy(o); }},
        {"owner deactivated", true, [](Engine&, Entity&, Entity& o) { o.SetActive(false); }},
        {"owner disabled", true,
         [](Engine&, Entity&, Entity& o) { o.GetComponent<Component>()->SetEnabled(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Entity& parent = SceneNow().CreateEntity("parent");
        Entity& target = SceneNow().CreateEntity("target", &parent);
        Entity& ownerEntity = SceneNow().CreateEntity("owner");
        // A bare Component is enough to act as an owner, since only its being alive, active and
        // enabled matters here.
        auto& owner = ownerEntity.AddComponent<Component>();
        bool called = false;
        Tween& t = engine.Tweens().MoveX(target, 10.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] {
            called = true;
        });
        if (c.viaOwner) t.SetOwner(owner);
        // Lets the tween get under way, about a sixth of its 60 ticks, so that a stop can be told
        // from a tween that never began.
        Frames(10);
        // References that can be tested later, since some rows destroy one of the two entities and
        // it must not be touched after that.
        Ref<Entity> kept = target, keptOwner = ownerEntity;
        c.end(engine, target, ownerEntity);
        Frames(1);
        // The baseline is taken after the frame in which the row's action is handled. The 0 for a
        // destroyed target is never compared.
        const float x = kept ? kept->Position().x : 0.0f;
        // Handed out again, as a pool does.
        parent.SetActive(true);
        if (kept) kept->SetActive(true);
        // Longer than what was left of the tween, so one that had survived would have moved the
        // target and called back by now.
        Frames(60);
        EXPECT_FALSE(called);
        EXPECT_EQ(engine.Tweens().Count(), 0u);
        if (kept) {
            EXPECT_EQ(kept->Position().x, x) << "moved after its tween should have died";
        }
        // Clears the scene for the next row. The owner needs the test first because one row has
        // already destroyed it.
        engine.DestroyImmediate(parent);
        if (keptOwner) engine.DestroyImmediate(*keptOwner);
    }
}

// Being inactive already when SetOwner is called counts the same as becoming inactive later. Ten
// frames exceed the 6 ticks of the tween, and x staying exactly 0 shows that it never took a step.
TEST_F(EngineTest, ATweenOwnedByAComponentThatIsNotRunningEndsAtOnce) {
    Entity& target = SceneNow().CreateEntity("target");
    Entity& ownerEntity = SceneNow().CreateEntity("owner");
    auto& owner = ownerEntity.AddComponent<Component>();
    ownerEntity.SetActive(false);
    bool called = false;
    engine.Tweens().MoveX(target, 10.0f, 0.1f).SetOwner(owner).OnComplete([&] { called = true; });
    Frames(10);
    EXPECT_FALSE(called);
    EXPECT_EQ(target.Position().x, 0.0f);
}

// Kill() neither jumps to the target nor reports completion. The easing is left at its default, so
// the test compares with the x read right after the kill instead of a computed number.
TEST_F(EngineTest, KilledTweenStopsWhereItIs) {
    Entity& e = SceneNow().CreateEntity("e");
    bool called = false;
    Tween& t = engine.Tweens().MoveX(e, 10.0f, 1.0f).OnComplete([&] { called = true; });
    Frames(10);
    t.Kill();
    float x = e.Position().x;
    Frames(60);
    EXPECT_EQ(e.Position().x, x);
    EXPECT_FALSE(called);
}

// SetLoops counts legs, so two yoyo loops are one trip out and one back, and -1 runs on without an
// end.
TEST_F(EngineTest, LoopsRestartOrGoBackAndForth) {
    struct Case {
        LoopType type;
        int loops;
        double at;  // seconds
        float x;
        bool complete;
    };
    // One leg is 1 s from x = 0 to x = 10, linear.
    const Case cases[] = {
        {LoopType::Yoyo, 2, 1.0, 10.0f, false},   {LoopType::Yoyo, 2, 1.5, 5.0f, false},
        {LoopType::Yoyo, 2, 2.0, 0.0f, true},     {LoopType::Restart, 3, 1.25, 2.5f, false},
        {LoopType::Restart, 3, 2.5, 5.0f, false}, {LoopType::Restart, 3, 3.0, 10.0f, true},
        {LoopType::Yoyo, -1, 10.0, 0.0f, false},  {LoopType::Yoyo, -1, 9.5, 5.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.loops) + (c.type == LoopType::Yoyo ? " yoyo at " : " restart at ") +
                     std::to_string(c.at));
        Entity& e = SceneNow().CreateEntity("e");
        int completions = 0;
        engine.Tweens().MoveX(e, 10.0f, 1.0f).SetEase(Ease::Linear).SetLoops(c.loops, c.type).OnComplete([&] {
            ++completions;
        });
        // Turns the seconds of the row into ticks, for example 1.25 s into 75 frames at 60 a
        // second.
        Frames(static_cast<int>(engine.TicksFor(c.at)));
        EXPECT_NEAR(e.Position().x, c.x, 1e-3f);
        // Completion comes once after the last leg, not once for each loop, and an endless tween
        // does not report it.
        EXPECT_EQ(completions, c.complete ? 1 : 0);
        // Unfinished rows still have a tween whose callback refers to completions, so its target
        // is removed before that variable goes out of scope.
        engine.DestroyImmediate(e);
    }
}

// A sway drifts as a looping yoyo tween begun in the same tick moves its target, tick by tick, and
// rests while off.
TEST_F(EngineTest, ASwayDriftsAsALoopingYoyoTweenMoves) {
    Entity& e = SceneNow().CreateEntity("Bobbing");
    e.SetLocalPosition({0.0f, 0.1f, 0.0f});
    // The swing of 0.12 matches the tween below, which goes from a local y of 0.1 to 0.22. Both
    // must also agree on how many ticks 0.16 s makes, or they would drift apart leg by leg.
    Sway sway;
    sway.swing = {0.0f, 0.12f, 0.0f};
    sway.halfTicks = engine.TicksFor(0.16);
    // While off, the offset is zero whatever tick is asked for.
    EXPECT_EQ(sway.At(engine.GetTime().gameTicks + 5), glm::vec3(0.0f));
    sway.on = true;
    // Takes the same tick as the start of the tween; a different one would shift the phase and
    // fail the comparison below.
    sway.fromTick = engine.GetTime().gameTicks;
    Tweens().LocalMoveY(e, 0.22f, 0.16f).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);
    for (int i = 0; i < 45; ++i) {
        // At() gives only the offset, so the resting height of 0.1 is taken off the entity's
        // position. Comparing before stepping includes the starting tick, and 45 ticks span
        // several legs in both directions.
        EXPECT_NEAR(sway.At(engine.GetTime().gameTicks).y, e.LocalPosition().y - 0.1f, 1e-6f) << "tick " << i;
        Frames(1);
    }
}

// The end points hold even for curves that leave the range from 0 to 1 in between, which is what
// lets a tween finish on its target.
TEST(Easing, EveryEaseStartsAtZeroAndEndsAtOne) {
    const Ease all[] = {Ease::Linear,  Ease::InSine,    Ease::OutSine,   Ease::InOutSine, Ease::InQuad,
                        Ease::OutQuad, Ease::InOutQuad, Ease::InCubic,   Ease::OutCubic,  Ease::InOutCubic,
                        Ease::InBack,  Ease::OutBack,   Ease::InOutBack, Ease::OutBounce, Ease::OutElastic};
    for (Ease ease : all) {
        SCOPED_TRACE(static_cast<int>(ease));
        EXPECT_NEAR(Evaluate(ease, 0.0f), 0.0f, 1e-6f);
        EXPECT_NEAR(Evaluate(ease, 1.0f), 1.0f, 1e-6f);
        EXPECT_EQ(Evaluate(ease, -0.5f), Evaluate(ease, 0.0f)) << "progress is clamped";
        EXPECT_EQ(Evaluate(ease, 1.5f), Evaluate(ease, 1.0f));
    }
    // Starting from the opposite ends lets the samples, taken in steps of 0.01, replace both
    // values.
    float highest = 0.0f, lowest = 1.0f;
    for (int i = 0; i <= 100; ++i) {
        highest = std::max(highest, Evaluate(Ease::OutBack, static_cast<float>(i) / 100.0f));
        lowest = std::min(lowest, Evaluate(Ease::InBack, static_cast<float>(i) / 100.0f));
    }
    EXPECT_GT(highest, 1.05f) << "OutBack does not overshoot";
    EXPECT_LT(lowest, -0.05f) << "InBack does not pull back";
    EXPECT_FLOAT_EQ(Evaluate(Ease::Linear, 0.25f), 0.25f);
    // Tells the In and Out forms apart: at half time the square curve gives 0.25 when easing in
    // and 0.75 when easing out.
    EXPECT_LT(Evaluate(Ease::InQuad, 0.5f), 0.5f);
    EXPECT_GT(Evaluate(Ease::OutQuad, 0.5f), 0.5f);
}

// Winding down slows the animation evenly to a stop: over one second from full speed it covers
// half the way it would have, then holds; Play() brings back full speed.
TEST_F(EngineTest, TweenAnimationWindsDownToAStop) {
    Entity& e = SceneNow().CreateEntity("spinner");
    {
        // The target and duration are filled in before the scope closes; the distances checked
        // below depend on the animation playing with these values.
        Engine::BuildScope scope(engine);
        auto& anim = e.AddComponent<TweenAnimation>();
        anim.to = {100, 0, 0};
        anim.duration = 10.0f;
    }
    auto& anim = *e.GetComponent<TweenAnimation>();
    Frames(60);  // a second
    // 100 units in 10 seconds is 10 units a second.
    EXPECT_NEAR(e.LocalPosition().x, 10.0f, 1e-2f);
    anim.WindDown(1.0f);
    // Half way through winding down the speed has fallen from 10 to 5, an average of 7.5 over half
    // a second, so x is 10 + 3.75.
    Frames(30);
    EXPECT_FALSE(anim.IsPaused());
    EXPECT_NEAR(e.LocalPosition().x, 13.75f, 2e-2f);
    // One frame beyond the full second, so that the pause has surely set in. The whole second
    // averages 5 units a second and ends at x = 15.
    Frames(31);
    EXPECT_TRUE(anim.IsPaused());
    EXPECT_NEAR(e.LocalPosition().x, 15.0f, 2e-2f);
    Frames(30);
    EXPECT_NEAR(e.LocalPosition().x, 15.0f, 2e-2f) << "moved after winding down";
    // Resumes from where it was held, without winding up: a second at full speed adds 10 to the
    // 15.
    anim.Play();
    Frames(60);
    EXPECT_NEAR(e.LocalPosition().x, 25.0f, 2e-2f);
}

// With only a target and duration set, the animation runs linearly and goes back and forth, as the
// positions checked here show: 5, then 10, then 5 again.
TEST_F(EngineTest, TweenAnimationPlaysOnActivationAndPauses) {
    Entity& e = SceneNow().CreateEntity("bobber");
    {
        Engine::BuildScope scope(engine);
        auto& anim = e.AddComponent<TweenAnimation>();
        anim.to = {10, 0, 0};
        anim.duration = 1.0f;
    }
    auto& anim = *e.GetComponent<TweenAnimation>();
    Frames(30);
    EXPECT_NEAR(e.LocalPosition().x, 5.0f, 1e-3f);
    anim.Pause();
    EXPECT_TRUE(anim.IsPaused());
    Frames(30);
    EXPECT_NEAR(e.LocalPosition().x, 5.0f, 1e-3f) << "moved while paused";
    anim.Play();
    EXPECT_FALSE(anim.IsPaused());
    Frames(30);
    EXPECT_NEAR(e.LocalPosition().x, 10.0f, 1e-3f);
    Frames(30);
    EXPECT_NEAR(e.LocalPosition().x, 5.0f, 1e-3f) << "a yoyo loop goes back";

    // Deactivation kills the tween; activation plays it again from the start.
    e.SetActive(false);
    EXPECT_EQ(anim.Current(), nullptr);
    e.SetActive(true);
    // The start is shown by the activation itself, before a frame runs, although the entity was
    // left at x = 5.
    EXPECT_EQ(e.LocalPosition().x, 0.0f);
    // 12 ticks are a fifth of the one-second leg, so x is 2.
    Frames(12);
    EXPECT_NEAR(e.LocalPosition().x, 2.0f, 1e-3f);
}

}  // namespace
}  // namespace salvo
