// The engine's lifecycle: spawning and build scopes, the frame's stages, activation, destruction,
// handles, scene loads and finding.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/render.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "tests/platform/engine_fixture.h"

namespace salvo {
namespace {

using testing::EngineTest;
using testing::Journal;
using testing::Lines;
using testing::Recorder;

// glm::quat takes w first, so these numbers are the identity rotation: an entity spawned with it
// is placed but not turned.
const glm::quat kNoRotation{1.0f, 0.0f, 0.0f, 0.0f};

// Waits before it writes, so each line falls in the frame's routine stage and starting the routine
// writes nothing. The loop has no end of its own. The pointer is copied into the coroutine's frame
// but the journal isn't, so the journal must outlive the routine.
Routine TickEachFrame(Journal* journal) {
    while (true) {
        co_await NextFrame();
        journal->Add("routine");
    }
}

// Writes the engine-level stages of the frame.
class StageProbe : public Subsystem {
  public:
    SALVO_KIND(StageProbe, Subsystem);
    // The engine owns the probe once AddSubsystem takes it, while the journal is only borrowed, so
    // the journal has to outlive the engine's use of the probe.
    explicit StageProbe(Journal& journal) : _journal(journal) {}
    // These hooks write to the same journal as the Recorder components. That puts engine stages
    // and component stages into one sequence, so a single comparison checks how they interleave.
    void BeforeInput() override { _journal.Add("feed"); }
    void AfterInput() override { _journal.Add("input"); }
    void PhysicsStep(float) override { _journal.Add("world"); }
    void CameraStep() override { _journal.Add("camera"); }
    void EndTick() override { _journal.Add("end"); }
    void Draw() override { _journal.Add("draw"); }

  private:
    Journal& _journal;
};
SALVO_DEFINE_KIND(StageProbe);

// ---- spawning ----

TEST_F(EngineTest, SpawnCreatesAndActivatesAfterTheBuilderInTheOrderAdded) {
    // Starts at zero, so a create hook that never ran, or ran before the root was placed, leaves
    // (0, 0, 0) and fails against (1, 2, 3) below.
    glm::vec3 seenAtCreate{0.0f};
    TemplateBuilder build = [&](Scene& scene) -> Entity& {
        Entity& root = scene.CreateEntity("root");
        auto& a = root.AddComponent<Recorder>(journal, "A");
        a.on["create"] = [&] { seenAtCreate = a.GetEntity().Position(); };
        Entity& child = scene.CreateEntity("child", &root);
        child.AddComponent<Recorder>(journal, "C");
        // Added to the root only after the child has its component. An engine that woke components
        // entity by entity would give A, B, C; the expected A, C, B holds only if it follows the
        // order of adding across the whole tree.
        root.AddComponent<Recorder>(journal, "B");
        EXPECT_TRUE(journal.lines.empty()) << "a hook ran inside the builder";
        return root;
    };
    Entity& root = engine.Spawn(build, {1, 2, 3}, kNoRotation);
    EXPECT_EQ(journal.Take(),
              (Lines{"A.create", "A.activate", "C.create", "C.activate", "B.create", "B.activate"}));
    EXPECT_EQ(seenAtCreate, glm::vec3(1, 2, 3)) << "creation ran before the spawn placed the root";
    // The child was given no offset of its own, so its world position equals the root's once the
    // root has been placed.
    EXPECT_EQ(root.Find("child")->Position(), glm::vec3(1, 2, 3));
}

TEST_F(EngineTest, SpawnByTemplateNamePlacesUnderTheParent) {
    engine.GetTemplates().Register("coin", [&](Scene& scene) -> Entity& {
        Entity& e = scene.CreateEntity("coin");
        e.AddComponent<Recorder>(journal, "coin");
        return e;
    });
    Entity& holder = SceneNow().CreateEntity("holder");
    // Moved off the origin so that world and local positions differ. Spawn takes a world position:
    // (12, 1, 0) under a parent at (10, 0, 0) leaves a local position of (2, 1, 0). Under a parent
    // at the origin the two checks below could not be told apart.
    holder.SetPosition({10, 0, 0});
    Entity* coin = engine.Spawn("coin", {12, 1, 0}, kNoRotation, &holder);
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->Parent(), &holder);
    EXPECT_EQ(coin->Position(), glm::vec3(12, 1, 0));
    EXPECT_EQ(coin->LocalPosition(), glm::vec3(2, 1, 0));
    EXPECT_EQ(journal.Take(), (Lines{"coin.create", "coin.activate"}));
    // An unregistered name gives null instead of an entity, so a caller that spawns by name has to
    // be ready for it.
    EXPECT_EQ(engine.Spawn("no such template", {}, kNoRotation), nullptr);
}

TEST_F(EngineTest, EntitySpawnedInactiveIsCreatedAtItsFirstActivation) {
    Entity* hidden = nullptr;
    engine.Spawn(
        [&](Scene& scene) -> Entity& {
            Entity& root = scene.CreateEntity("root");
            // The false turns off the Recorder's lines for each tick: over the two frames below A
            // writes its firstframe line and no physics, frame or late. The lists can then hold
            // lifecycle lines alone.
            root.AddComponent<Recorder>(journal, "A", false);
            hidden = &scene.CreateEntity("hidden", &root);
            // Switched off while still inside the builder, before the spawn wakes what was built.
            // The spawn therefore passes it by, and its creation stays owed until SetActive(true).
            hidden->SetActive(false);
            hidden->AddComponent<Recorder>(journal, "H", false);
            return root;
        },
        {}, kNoRotation);
    EXPECT_EQ(journal.Take(), (Lines{"A.create", "A.activate"}));
    Frames(2);
    EXPECT_EQ(journal.Take(), (Lines{"A.firstframe"}));

    hidden->SetActive(true);
    EXPECT_EQ(journal.Take(), (Lines{"H.create", "H.activate"}));
    Frames(1);
    EXPECT_EQ(journal.Take(), (Lines{"H.firstframe"}));
    // Off and on again with no frame between. Creation and the first frame belong to the
    // component's whole life, not to each activation, so only the deactivate and activate lines
    // may appear.
    hidden->SetActive(false);
    hidden->SetActive(true);
    Frames(1);
    EXPECT_EQ(journal.Take(), (Lines{"H.deactivate", "H.activate"})) << "created or started twice";

    // Never active, never created: destroying it calls nothing.
    Entity& never = SceneNow().CreateEntity("never");
    // Switched off before the component is added, so that the component is not active at any
    // moment. Added to an active entity, it would have been created and would owe a destroy line.
    never.SetActive(false);
    never.AddComponent<Recorder>(journal, "N");
    engine.DestroyImmediate(never);
    EXPECT_TRUE(journal.Take().empty());
}

TEST_F(EngineTest, SpawnInsideCreationCompletesBeforeTheSpawnReturns) {
    engine.GetTemplates().Register("inner", [&](Scene& scene) -> Entity& {
        Entity& e = scene.CreateEntity("inner");
        e.AddComponent<Recorder>(journal, "C");
        return e;
    });
    engine.Spawn(
        [&](Scene& scene) -> Entity& {
            Entity& e = scene.CreateEntity("outer");
            auto& a = e.AddComponent<Recorder>(journal, "A");
            a.on["create"] = [&] {
                engine.Spawn("inner", {}, kNoRotation);
                // Written once the nested Spawn has returned. C.create and C.activate standing
                // before this line show that the nested spawn wakes its own entity itself and
                // leaves nothing for the outer one to finish.
                journal.Add("A.spawned");
            };
            e.AddComponent<Recorder>(journal, "B");
            return e;
        },
        {}, kNoRotation);
    // The inner spawn wakes only what it built; A activates after its own creation, then B.
    EXPECT_EQ(journal.Take(), (Lines{"A.create", "C.create", "C.activate", "A.spawned", "A.activate",
                                     "B.create", "B.activate"}));
}

// ---- the frame ----

TEST_F(EngineTest, FrameRunsItsStagesInOrder) {
    engine.AddSubsystem(std::make_unique<StageProbe>(journal));
    Recorder& a = Make("A");
    Recorder& b = Make("B", nullptr, false);
    a.StartRoutine(TickEachFrame(&journal));
    // Due at once and then every 0.05 s, which is three ticks of 1/60 s. The first frame therefore
    // has a "call" line and the second has none.
    a.InvokeRepeating([&] { journal.Add("call"); }, 0.0f, 0.05f);
    // Ten seconds long, so the tween is still running in both frames and writes one line in each.
    engine.Tweens().Value(a.GetEntity(), 0.0f, 1.0f, 10.0f, [&](float) { journal.Add("tween"); });
    Entity* victim = &b.GetEntity();
    // Asks for B's destruction in the middle of the first frame. B's lines still come only after
    // "end" and before "draw", so a frame never draws what was destroyed during it. Clearing the
    // pointer keeps the second frame from touching an entity that is gone.
    a.on["frame"] = [&] {
        if (victim) Destroy(*victim);
        victim = nullptr;
    };
    // Drops the create and activate lines that Make produced, so the comparison starts with the
    // frame itself.
    journal.Take();

    // Physics steps on the tick: one step a tick.
    engine.Frame();
    EXPECT_EQ(journal.Take(), (Lines{"feed", "input", "A.firstframe", "B.firstframe", "A.physics", "world",
                                     "A.frame", "routine", "call", "tween", "A.late", "camera", "end",
                                     "B.deactivate", "B.destroy", "draw"}));
    // The second frame shows which lines are not repeated: the first-frame lines, the call that is
    // not yet due, and B's.
    engine.Frame();
    EXPECT_EQ(journal.Take(), (Lines{"feed", "input", "A.physics", "world", "A.frame", "routine", "tween",
                                     "A.late", "camera", "end", "draw"}));
}

// Real time handed over at once runs the ticks it asks for, and only the last state is drawn.
TEST_F(EngineTest, AdvancingRealTimeRunsWholeTicksThenDrawsOnce) {
    engine.AddSubsystem(std::make_unique<StageProbe>(journal));
    journal.Take();
    // Two whole ticks fit into 2.5, and the half left over is carried, not dropped. The later call
    // adds another half, 0.5 + 0.5 = 1, and so runs one tick more.
    EXPECT_EQ(engine.AdvanceRealTime(2.5 * Engine::kTick), 2);
    Lines lines = journal.Take();
    // "feed" is written once a tick and "draw" once a picture, so their counts tell ticks from
    // draws: two ticks were simulated but only the state after the second was drawn.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "feed"), 2);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "draw"), 1);
    EXPECT_EQ(lines.back(), "draw");
    // Game time moves by the ticks that ran, not by the real time handed over: it stands at 2
    // ticks, not 2.5.
    EXPECT_NEAR(engine.GetTime().time, 2 * Engine::kTick, 1e-12);
    EXPECT_EQ(engine.AdvanceRealTime(0.5 * Engine::kTick), 1) << "the half tick left over was kept";
}

// Physics steps once for each game tick, of one tick's length: every tick at time scale 1 (at any
// tick length), none while the game stands still, every other tick at half speed, and no more than
// kMaxPhysicsSteps however fast the game runs.
TEST(EngineFrame, PhysicsStepsOnceAGameTick) {
    // One row: the tick length in seconds, the time scale, how many frames to run and how many
    // physics steps they must make in all.
    struct Case {
        double tick;
        float timeScale;
        int ticks;
        int steps;
    };
    // The scale changes the number of steps. At 0.5, ten frames make 5 steps; at 2 they make 20.
    // At 100 a single frame would ask for 100 steps and is cut to kMaxPhysicsSteps, which keeps
    // one frame's work bounded.
    for (Case c :
         {Case{Engine::kTick, 1.0f, 10, 10}, Case{0.05, 1.0f, 4, 4}, Case{Engine::kTick, 0.0f, 10, 0},
          Case{Engine::kTick, 0.5f, 10, 5}, Case{Engine::kTick, 2.0f, 10, 20},
          Case{Engine::kTick, 100.0f, 1, Engine::kMaxPhysicsSteps}}) {
        SCOPED_TRACE(std::to_string(c.tick) + " s ticks at time scale " + std::to_string(c.timeScale));
        // Every case gets a fresh engine, so part of a step left over at one scale can't add to
        // the count of the next. The journal is declared before the engine and so destroyed after
        // it, which keeps it alive for the recorder inside.
        Journal journal;
        Engine engine;
        engine.SetTickLength(c.tick);
        engine.GetTime().timeScale = c.timeScale;
        auto& r = engine.ActiveScene().CreateEntity("r").AddComponent<Recorder>(journal, "r");
        int steps = 0;
        // Checked inside the step: at any time scale a step covers one full tick length. Scaling
        // the length instead of the count would make the simulation itself depend on the game's
        // speed.
        r.on["physics"] = [&] {
            ++steps;
            EXPECT_EQ(engine.GetTime().fixedDeltaTime, static_cast<float>(c.tick));
        };
        for (int i = 0; i < c.ticks; ++i) engine.Frame();
        EXPECT_EQ(steps, c.steps);
    }
}

TEST_F(EngineTest, ComponentsTickInTheOrderAddedThroughDeactivationAndDestruction) {
    Recorder& a = Make("A");
    Recorder& b = Make("B");
    Make("C");
    Frames(1);
    // Leaving and coming back must not move A behind B and C. Otherwise a component's turn would
    // depend on its history of activation and not on when it was added.
    a.GetEntity().SetActive(false);
    a.GetEntity().SetActive(true);  // back in its place, not at the end
    // B's turn comes before C's in the frame pass, so C is gone before its own turn. Its physics
    // line, from an earlier stage of the same frame, is already written; its frame and late lines
    // are missing.
    b.on["frame"] = [&] {
        // Deactivated later in this pass: it does not tick again until reactivated.
        engine.Find("C")->SetActive(false);
        b.on.erase("frame");
    };
    journal.Take();
    Frames(1);
    EXPECT_EQ(journal.Take(), (Lines{"A.physics", "B.physics", "C.physics", "A.frame", "B.frame",
                                     "C.deactivate", "A.late", "B.late"}));
    engine.Find("C")->SetActive(true);
    // Takes effect only at the end of the next frame, so that frame still ticks A. Its lines are
    // thrown away, and the frame after it shows B and C alone, with C back behind B.
    Destroy(a.GetEntity());
    Frames(1);
    journal.Take();
    Frames(1);
    EXPECT_EQ(journal.Take(), (Lines{"B.physics", "C.physics", "B.frame", "C.frame", "B.late", "C.late"}));
}

TEST_F(EngineTest, DrawListsHoldTheActiveRenderersInTheOrderAdded) {
    // What a frame draws comes from lists the renderers keep as they come and go.
    auto names = [this] {
        DrawLists& lists = *engine.FindSubsystem<DrawLists>();
        OrderedList<Label>& labels = engine.FindSubsystem<UiSystem>()->Labels();
        // Renderers that came or went since the last fold are not yet reflected in the lists, so
        // both are folded before Items is read. Without it the names could be out of date.
        lists.Fold();
        labels.Fold();
        std::vector<std::string> out;
        for (MeshRenderer* r : lists.meshes.Items()) out.push_back("mesh " + r->GetEntity().Name());
        for (SpriteRenderer* r : lists.sprites.Items()) out.push_back("sprite " + r->GetEntity().Name());
        for (Label* r : labels.Items()) out.push_back("label " + r->GetEntity().Name());
        return out;
    };
    Entity& a = Make("A").GetEntity();
    a.AddComponent<MeshRenderer>();
    Entity& b = Make("B").GetEntity();
    b.AddComponent<MeshRenderer>();
    b.AddComponent<SpriteRenderer>();
    // A child of A with a label of its own, so that switching A off has to reach a renderer on
    // another entity and in another list.
    Entity& c = Make("C", &a).GetEntity();
    c.AddComponent<Label>();
    Frames(1);
    EXPECT_EQ(names(), (std::vector<std::string>{"mesh A", "mesh B", "sprite B", "label C"}));

    a.SetActive(false);  // takes its child along
    // Disables one component while its entity stays active: B's sprite leaves its list and B's
    // mesh remains in the other.
    b.GetComponent<SpriteRenderer>()->SetEnabled(false);
    EXPECT_EQ(names(), (std::vector<std::string>{"mesh B"}));
    b.GetComponent<SpriteRenderer>()->SetEnabled(true);
    a.SetActive(true);  // back in its place, not at the end
    EXPECT_EQ(names(), (std::vector<std::string>{"mesh A", "mesh B", "sprite B", "label C"}));
    // Needs the frame that follows, since the destruction waits for its end. Only then do B's mesh
    // and sprite leave the lists for good.
    Destroy(b);
    Frames(1);
    EXPECT_EQ(names(), (std::vector<std::string>{"mesh A", "label C"}));
}

TEST_F(EngineTest, DrawListsStaySmallWhenNothingDraws) {
    // Headless, no renderer folds the lists: the frame does once enough came and went (an eighth
    // of the list and a few dozen more), or every renderer that came and went would stay in them.
    DrawLists& lists = *engine.FindSubsystem<DrawLists>();
    OrderedList<Label>& labels = engine.FindSubsystem<UiSystem>()->Labels();
    // Each round brings three renderers and destroys them, 1500 in all, and none is left at the
    // end. Whatever the lists still hold is therefore remains that no fold has cleared.
    for (int i = 0; i < 500; ++i) {
        Entity& e = Make("Passing").GetEntity();
        e.AddComponent<MeshRenderer>();
        e.AddComponent<SpriteRenderer>();
        e.AddComponent<Label>();
        Frames(1);
        Destroy(e);
        Frames(1);
    }
    // Both sides of a list are bounded, the changes waiting for a fold and the entries it holds.
    // Three lists together may keep at most 67 of each, where lists that never folded would keep
    // hundreds.
    EXPECT_LE(lists.meshes.Waiting() + lists.sprites.Waiting() + labels.Waiting(), 2 * 33u + 1u);
    EXPECT_LE(lists.meshes.Items().size() + lists.sprites.Items().size() + labels.Items().size(),
              2 * 33u + 1u);
}

TEST_F(EngineTest, FirstFrameRunsOnceBeforeTheFirstTick) {
    Make("A");
    journal.Take();
    Frames(3);
    EXPECT_EQ(journal.Take(), (Lines{"A.firstframe", "A.physics", "A.frame", "A.late", "A.physics", "A.frame",
                                     "A.late", "A.physics", "A.frame", "A.late"}));
}

TEST_F(EngineTest, ComponentActivatedDuringAFrameStartsNextFrame) {
    Recorder& a = Make("A");
    Recorder& b = Make("B");
    // Switched off before any frame has run, so B has been created but still owes its first frame.
    b.GetEntity().SetActive(false);
    bool woken = false;
    // Wakes B after the physics stage and before the late stage. Activation happens at once,
    // inside the hook, but B gets neither a frame nor a late line in this frame. The next frame
    // opens with B.firstframe, so a component never ticks before its first frame has run. The flag
    // makes the hook act only once.
    a.on["frame"] = [&] {
        if (!woken) b.GetEntity().SetActive(true);
        woken = true;
    };
    journal.Take();
    Frames(1);
    EXPECT_EQ(journal.Take(), (Lines{"A.firstframe", "A.physics", "A.frame", "B.activate", "A.late"}));
    Frames(1);
    EXPECT_EQ(journal.Take(),
              (Lines{"B.firstframe", "A.physics", "B.physics", "A.frame", "B.frame", "A.late", "B.late"}));
}

TEST_F(EngineTest, ParentActivationReachesActiveChildrenOnly) {
    Recorder& p = Make("P", nullptr, false);
    Entity& parent = p.GetEntity();
    Make("C", &parent, false);
    Recorder& d = Make("D", &parent, false);
    // D's own switch goes off while the parent is still on. Toggling the parent afterwards must
    // leave D alone, or a panel hidden on purpose would reappear with its parent.
    d.GetEntity().SetActive(false);
    journal.Take();

    parent.SetActive(false);
    EXPECT_EQ(journal.Take(), (Lines{"P.deactivate", "C.deactivate"}));
    // ActiveSelf is the entity's own switch, which the parent doesn't change. ActiveInHierarchy
    // also needs every parent to be on. Keeping the two apart is what lets C come back by itself
    // when the parent does.
    EXPECT_TRUE(parent.Find("C")->ActiveSelf());
    EXPECT_FALSE(parent.Find("C")->ActiveInHierarchy());
    parent.SetActive(true);
    EXPECT_EQ(journal.Take(), (Lines{"P.activate", "C.activate"}));
    EXPECT_FALSE(d.GetEntity().ActiveInHierarchy());
    d.GetEntity().SetActive(true);
    EXPECT_EQ(journal.Take(), (Lines{"D.activate"}));
}

TEST_F(EngineTest, DisablingAComponentDeactivatesOnlyIt) {
    Recorder& a = Make("A", nullptr, false);
    Entity& e = a.GetEntity();
    e.AddComponent<Recorder>(journal, "B", false);
    journal.Take();
    // The component's switch is separate from the entity's. With A disabled, turning the entity
    // off and on reaches only B, and A stays off until it is enabled again.
    a.SetEnabled(false);
    e.SetActive(false);
    e.SetActive(true);
    EXPECT_EQ(journal.Take(), (Lines{"A.deactivate", "B.deactivate", "B.activate"}));
    EXPECT_FALSE(a.IsActiveAndEnabled());
    a.SetEnabled(true);
    EXPECT_EQ(journal.Take(), (Lines{"A.activate"}));
}

// ---- destruction ----

TEST_F(EngineTest, DestroyTakesEffectAtTheEndOfTheFrame) {
    Recorder& a = Make("A");
    Recorder& b = Make("B");
    Make("Bchild", &b.GetEntity(), false);
    // A handle instead of a plain reference, because it is read again after the entity is gone and
    // has to turn empty then.
    Ref<Entity> target = b.GetEntity();
    Frames(1);
    journal.Take();
    a.on["frame"] = [&] {
        // Only marks B. B.frame and B.late still run in this frame, so code later in the frame may
        // go on using an entity that is already being destroyed. At the end deactivation goes from
        // parent to child and destruction from child to parent, so a child can still reach its
        // parent while it is destroyed.
        Destroy(*target);
        EXPECT_TRUE(target->IsDestroying());
        a.on.erase("frame");
    };
    Frames(1);
    EXPECT_EQ(journal.Take(), (Lines{"A.physics", "B.physics", "A.frame", "B.frame", "A.late", "B.late",
                                     "B.deactivate", "Bchild.deactivate", "Bchild.destroy", "B.destroy"}));
    EXPECT_FALSE(target);
    EXPECT_EQ(SceneNow().EntityCount(), 1u);
}

// A delay becomes ticks of the tick length it is given at: the destruction comes at the end of the
// first tick at or after it.
TEST_F(EngineTest, DelayedDestroyWaitsItsGameTime) {
    // One row: the tick length in seconds, the delay in seconds, and the frame at whose end the
    // entity must be gone.
    struct Case {
        double tick;
        float delay;
        int frames;
    };
    // The delay divided by the tick: 1.0 / 0.02 = 50, 0.5 * 60 = 30, 0.3 * 60 = 18, 0.3 / 0.1 = 3.
    // The float 0.3f lies a hair above 0.3, so a bare rounding up would give 19 and 4; the
    // conversion has to forgive that error. A delay shorter than a tick still takes one.
    for (Case c : {Case{0.02, 1.0f, 50}, Case{Engine::kTick, 0.5f, 30}, Case{Engine::kTick, 0.3f, 18},
                   Case{0.1, 0.3f, 3}, Case{Engine::kTick, 0.001f, 1}}) {
        SCOPED_TRACE(std::to_string(c.tick) + " s ticks, " + std::to_string(c.delay) + " s");
        // Set before Destroy, because the delay is turned into ticks with the length in force at
        // that moment.
        engine.SetTickLength(c.tick);
        Entity& e = SceneNow().CreateEntity("doomed");
        Ref<Entity> ref = e;
        Destroy(e, c.delay);
        // Stops one frame short of the due one to catch an early destruction. For the shortest
        // delay this runs no frame at all.
        Frames(c.frames - 1);
        EXPECT_TRUE(ref) << "destroyed early";
        Frames(1);
        EXPECT_FALSE(ref) << "not destroyed on time";
    }
}

TEST_F(EngineTest, DestroyImmediateDuringFirstFramesSkipsTheDestroyed) {
    Recorder& a = Make("A", nullptr, false);
    Recorder& b = Make("B", nullptr, false);
    Entity* victim = &b.GetEntity();
    // Destroys B while the engine is still working through the components that owe a first frame.
    // B is next in line, so the pass must notice that it is gone and not call it. The second frame
    // shows that nothing is called late either.
    a.on["firstframe"] = [&] { engine.DestroyImmediate(*victim); };
    journal.Take();
    Frames(2);
    EXPECT_EQ(journal.Take(), (Lines{"A.firstframe", "B.deactivate", "B.destroy"}));
}

TEST_F(EngineTest, HandlesReadEmptyOnceTheirEntityIsGone) {
    Recorder& p = Make("P", nullptr, false);
    Recorder& c = Make("C", &p.GetEntity(), false);
    Ref<Entity> parent = p.GetEntity();
    Ref<Entity> child = c.GetEntity();
    Ref<Recorder> childComponent = c;
    Ref<Entity> copy = child;
    EXPECT_TRUE(child);
    EXPECT_EQ(childComponent.Get(), &c);
    EXPECT_TRUE(copy == child);
    EXPECT_FALSE(Ref<Entity>());
    EXPECT_FALSE(Ref<Entity>(nullptr));

    // Only the parent is named, but the child and its component go with it, so the handles to all
    // three must turn empty together.
    Destroy(*parent);
    EXPECT_TRUE(child) << "gone before the end of the frame";
    Frames(1);
    for (const Ref<Entity>* r : {&parent, &child, &copy}) {
        EXPECT_FALSE(*r);
        EXPECT_EQ(r->Get(), nullptr);
        EXPECT_TRUE(*r == nullptr);
    }
    EXPECT_FALSE(childComponent);
    EXPECT_EQ(childComponent.Get(), nullptr);
}

// ---- scene loads ----

class SceneLoadTest : public EngineTest {
  protected:
    void SetUp() override {
        // Scenes get their build index in the order they are added: Start is 0 and Main is 1. The
        // tests load by these numbers.
        engine.Build().Add("Start", [this](Scene& scene) {
            Entity& title = scene.CreateEntity("title");
            title.AddComponent<Recorder>(journal, "S");
        });
        engine.Build().Add("Main", [this](Scene& scene) {
            Entity& menu = scene.CreateEntity("menu");
            menu.AddComponent<Recorder>(journal, "M", false);
        });
        engine.LoadSceneNow(0);
        Frames(1);
        journal.Take();
    }
    // Looked up anew at each call, since every load of Start builds another title. Call it only
    // while Start is the active scene: the result of Find is dereferenced unchecked.
    Recorder& Title() { return *engine.Find("title")->GetComponent<Recorder>(); }
};

TEST_F(SceneLoadTest, LoadTakesEffectAtTheStartOfTheNextFrame) {
    struct Case {
        const char* how;
        std::function<bool(Engine&)> request;
    };
    const Case cases[] = {{"by index", [](Engine& e) { return e.LoadScene(1); }},
                          {"by name", [](Engine& e) { return e.LoadScene("Main"); }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // The previous case ended in Main, so Start is loaded again. LoadSceneNow acts at once,
        // without waiting for a frame as LoadScene does.
        engine.LoadSceneNow(0);
        Frames(1);
        journal.Take();
        Recorder& title = Title();
        Ref<Entity> titleRef = title.GetEntity();
        bool accepted = false;
        std::string sceneAtLate;
        // Asks from inside a component of the very scene that is to go. If the load acted at once,
        // it would destroy the component whose hook is running, and the late hook could not run
        // afterwards.
        title.on["frame"] = [&] { accepted = c.request(engine); };
        title.on["late"] = [&] { sceneAtLate = engine.ActiveScene().Name(); };
        Frames(1);
        EXPECT_TRUE(accepted);
        EXPECT_EQ(sceneAtLate, "Start") << "the old scene must last out the frame of the request";
        EXPECT_TRUE(titleRef);
        EXPECT_TRUE(engine.HasPendingLoad());
        journal.Take();

        // One frame does it all: the old scene is taken down first, then the new one is built,
        // woken and given its first frame. M writes no tick lines because its recorder was made
        // with false.
        Frames(1);
        EXPECT_EQ(engine.ActiveScene().Name(), "Main");
        EXPECT_EQ(engine.ActiveScene().BuildIndex(), 1);
        EXPECT_FALSE(titleRef) << "a handle into the unloaded scene still reads";
        EXPECT_EQ(journal.Take(),
                  (Lines{"S.deactivate", "S.destroy", "M.create", "M.activate", "M.firstframe"}));
        EXPECT_FALSE(engine.HasPendingLoad());
    }
}

TEST_F(SceneLoadTest, UnknownSceneIsRefusedAndChangesNothing) {
    struct Case {
        const char* how;
        std::function<bool(Engine&)> request;
        const char* logged;
    };
    // With two scenes the valid indexes are 0 and 1, so 2 is the first one past the end.
    const Case cases[] = {{"index past the end", [](Engine& e) { return e.LoadScene(2); }, "2"},
                          {"negative index", [](Engine& e) { return e.LoadScene(-1); }, "-1"},
                          {"unknown name", [](Engine& e) { return e.LoadScene("Nowhere"); }, "Nowhere"}};
    Ref<Entity> title = Title().GetEntity();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Emptied for each case, so that exactly one line is expected and the text checked belongs
        // to this request.
        engine.GetLog().Clear();
        EXPECT_FALSE(c.request(engine));
        EXPECT_FALSE(engine.HasPendingLoad());
        // ASSERT and not EXPECT: the next check reads the last line, which an empty log doesn't
        // have.
        ASSERT_EQ(engine.GetLog().Lines().size(), 1u);
        EXPECT_NE(engine.GetLog().Lines().back().find(c.logged), std::string::npos)
            << engine.GetLog().Lines().back();
        Frames(1);
        EXPECT_EQ(engine.ActiveScene().Name(), "Start");
        EXPECT_TRUE(title);
    }
    // A refused request leaves an accepted one in place.
    EXPECT_TRUE(engine.LoadScene("Main"));
    EXPECT_FALSE(engine.LoadScene("Nowhere"));
    Frames(1);
    EXPECT_EQ(engine.ActiveScene().Name(), "Main");
}

// Counts frames in two independent ways, by a routine and by a repeated call, so a scene load that
// dropped either of them would show in its own counter.
class Counter : public Component {
  public:
    SALVO_KIND(Counter, Component);
    int beats = 0;
    int calls = 0;
    void OnCreate() override {
        StartRoutine(Count());
        // First due at once, then after every tick of the default length, which makes one call a
        // frame, in step with the routine.
        InvokeRepeating([this] { ++calls; }, 0.0f, static_cast<float>(Engine::kTick));
    }
    Routine Count() {
        while (true) {
            co_await NextFrame();
            ++beats;
        }
    }
};
SALVO_DEFINE_KIND(Counter);

TEST_F(SceneLoadTest, KeptEntitiesSurviveLoadsWithTheirRoutines) {
    Entity& keeper = SceneNow().CreateEntity("keeper");
    Entity& child = SceneNow().CreateEntity("child", &keeper);
    auto& kept = child.AddComponent<Counter>();
    // The same component on an entity that isn't kept, for contrast: its routine and its repeated
    // call must end with the scene.
    auto& lost = Title().GetEntity().AddComponent<Counter>();
    Ref<Counter> lostRef = lost;
    engine.KeepAcrossLoads(child);  // keeps the whole tree from its root
    EXPECT_EQ(&keeper.GetScene(), &engine.PersistentScene());
    EXPECT_EQ(&child.GetScene(), &engine.PersistentScene());
    // One routine for each Counter. After the load the count falls to 1, so a destroyed
    // component's routine is removed and doesn't go on running against freed memory.
    EXPECT_EQ(engine.GetScheduler().RoutineCount(), 2u);

    ASSERT_TRUE(engine.LoadScene("Main"));
    Frames(1);
    EXPECT_FALSE(lostRef);
    EXPECT_EQ(engine.GetScheduler().RoutineCount(), 1u);
    EXPECT_EQ(engine.GetScheduler().DelayedCallCount(), 1u);
    EXPECT_EQ(engine.Find("keeper/child"), &child);
    // The counts are taken before the second load. The first of the three frames below carries out
    // that load, and the kept counter must still gain 3, so a load doesn't cost a kept entity a
    // tick.
    int beats = kept.beats, calls = kept.calls;
    ASSERT_TRUE(engine.LoadScene(0));
    Frames(3);
    EXPECT_EQ(kept.beats, beats + 3);
    EXPECT_EQ(kept.calls, calls + 3);
    EXPECT_EQ(engine.ActiveScene().Name(), "Start");
    EXPECT_EQ(engine.PersistentScene().Roots(), (std::vector<Entity*>{&keeper}));
}

// ---- finding ----

class Marker : public Component {
  public:
    SALVO_KIND(Marker, Component);
    explicit Marker(int id) : id(id) {}
    int id;
};
SALVO_DEFINE_KIND(Marker);

TEST_F(EngineTest, FindsByPathTagAndType) {
    Scene& scene = SceneNow();
    Entity& canvas = scene.CreateEntity("Canvas");
    Entity& hud = scene.CreateEntity("HUD", &canvas);
    Entity& money = scene.CreateEntity("Money", &hud);
    Entity& hidden = scene.CreateEntity("Hidden", &hud);
    // Shares its name with the first root but has other children. "Canvas/Deep" finds nothing
    // under the first Canvas, so a search that stopped at the first match of each name would
    // return null.
    Entity& other = scene.CreateEntity("Canvas");  // a second root of the same name
    Entity& deep = scene.CreateEntity("Deep", &other);
    hidden.SetActive(false);
    money.SetTag("Cash");
    hidden.SetTag("Secret");
    hud.AddComponent<Marker>(1);
    hidden.AddComponent<Marker>(2);
    deep.AddComponent<Marker>(3);
    Entity& kept = scene.CreateEntity("Kept");
    kept.AddComponent<Marker>(4);
    kept.SetTag("Cash");
    // Moves Kept out of the active scene, so lookups reach it last: its marker 4 ends the lists
    // below, and its tag is found only when no active entity of the scene itself carries it.
    engine.KeepAcrossLoads(kept);

    EXPECT_EQ(engine.Find("Canvas/HUD/Money"), &money);
    EXPECT_EQ(engine.Find("Canvas/Deep"), &deep) << "the path goes on to the next root of that name";
    EXPECT_EQ(engine.Find("Canvas/HUD/Nope"), nullptr);
    EXPECT_EQ(engine.Find("Kept"), &kept);
    // A path names an entity, active or not: it is how hidden panels are reached to be shown.
    EXPECT_EQ(engine.Find("Canvas/HUD/Hidden"), &hidden);
    EXPECT_EQ(hud.Find("Money"), &money);

    EXPECT_EQ(engine.FindWithTag("Cash"), &money);
    // Tag lookups pass over inactive entities unless asked otherwise by the second argument,
    // unlike paths, which reach them by default.
    EXPECT_EQ(engine.FindWithTag("Secret"), nullptr);
    EXPECT_EQ(scene.FindWithTag("Secret", true), &hidden);
    money.SetActive(false);
    EXPECT_EQ(engine.FindWithTag("Cash"), &kept) << "the kept scene is searched after the active one";
    // The first depth first, whatever order they were tagged in; a new tag moves an entity over.
    Entity& later = scene.CreateEntity("Later", &deep);
    later.SetTag("Coin");
    Entity& earlier = scene.CreateEntity("Earlier", &hud);
    earlier.SetTag("Coin");
    EXPECT_EQ(engine.FindWithTag("Coin"), &earlier);
    earlier.SetTag("Spent");
    EXPECT_EQ(engine.FindWithTag("Coin"), &later);
    EXPECT_EQ(engine.FindWithTag("Spent"), &earlier);

    EXPECT_EQ(engine.FindComponent<Marker>()->id, 1);
    std::vector<int> ids;
    for (Marker* m : engine.FindComponents<Marker>()) ids.push_back(m->id);
    EXPECT_EQ(ids, (std::vector<int>{1, 3, 4}));
    ids.clear();
    for (Marker* m : engine.FindComponents<Marker>(true)) ids.push_back(m->id);
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4}));
    // Takes markers 1 and 2 out of the active set, as both are on or below the HUD. The first
    // active one left is 3, while a lookup that includes inactive entities still starts at 1.
    hud.SetActive(false);
    EXPECT_EQ(engine.FindComponent<Marker>()->id, 3);
    EXPECT_EQ(engine.FindComponent<Marker>(true)->id, 1);
}

// Kinds of a small family: a lookup of a class finds the classes derived from it, and only those.
struct Shape : Component {
    SALVO_KIND(Shape, Component);
};
struct Round : Shape {
    SALVO_KIND(Round, Shape);
};
struct Ball final : Round {
    SALVO_KIND(Ball, Round);
};
struct Block : Shape {
    SALVO_KIND(Block, Shape);
};
// Not a Component, and it brings its own virtual functions and data. In PaintedBlock it is a
// second base, so a pointer to it generally differs from one to the Block part.
struct Tint {
    virtual ~Tint() = default;
    int hue = 7;
};
struct PaintedBlock : Block, Tint {
    // Names Block alone as the parent kind, so component lookups follow that line and Tint takes
    // no part in them.
    SALVO_KIND(PaintedBlock, Block);
};
SALVO_DEFINE_KIND(Shape);
SALVO_DEFINE_KIND(Round);
SALVO_DEFINE_KIND(Ball);
SALVO_DEFINE_KIND(Block);
SALVO_DEFINE_KIND(PaintedBlock);

TEST_F(EngineTest, LookupsFindAClassAndTheClassesDerivedFromIt) {
    Scene& scene = engine.ActiveScene();
    Entity& a = scene.CreateEntity("A");
    Entity& b = scene.CreateEntity("B");
    Entity& hidden = scene.CreateEntity("Hidden");
    hidden.SetActive(false);
    Ball& ball = a.AddComponent<Ball>();
    Block& block = a.AddComponent<Block>();
    PaintedBlock& painted = b.AddComponent<PaintedBlock>();
    Shape& plain = b.AddComponent<Shape>();
    hidden.AddComponent<Round>();

    // Both Ball and Block are Shapes; with several matches the one added first is returned.
    EXPECT_EQ(a.GetComponent<Shape>(), &ball);
    EXPECT_EQ(a.GetComponent<Block>(), &block);
    EXPECT_EQ(a.GetComponent<Round>(), &ball);
    EXPECT_EQ(b.GetComponent<Round>(), nullptr);
    EXPECT_EQ(b.GetComponent<Block>(), &painted) << "a class of two bases is found by either";
    // Goes from the found component to its second base. Reading 7 shows that the lookup returned a
    // properly typed pointer, from which the cast can work out the right place.
    EXPECT_EQ(static_cast<Tint*>(b.GetComponent<PaintedBlock>())->hue, 7);
    EXPECT_EQ(b.GetComponents<Shape>(), (std::vector<Shape*>{&painted, &plain}));
    EXPECT_EQ(a.GetComponent<Component>(), &ball);

    // Scene-wide, in the order they were added, on active entities only, kept up to date.
    EXPECT_EQ(engine.FindComponents<Shape>(), (std::vector<Shape*>{&ball, &block, &painted, &plain}));
    EXPECT_EQ(engine.FindComponents<Block>(), (std::vector<Block*>{&block, &painted}));
    EXPECT_EQ(engine.FindComponents<Round>(), (std::vector<Round*>{&ball}));
    EXPECT_EQ(engine.FindComponents<Round>(true).size(), 2u);
    a.SetActive(false);
    EXPECT_EQ(engine.FindComponents<Shape>(), (std::vector<Shape*>{&painted, &plain}));
    EXPECT_EQ(engine.FindComponent<Round>(), nullptr);
    // The hidden Round is switched on before A returns, yet the ball must come first afterwards.
    // The order is that of adding, not of activation.
    hidden.SetActive(true);
    a.SetActive(true);
    EXPECT_EQ(engine.FindComponent<Round>(), &ball) << "the earlier added comes first";
    EXPECT_EQ(engine.FindComponents<Round>().size(), 2u);
    engine.DestroyImmediate(a);
    // A's destruction removes the ball and the block. The painted block, the plain shape and the
    // Round on the now active Hidden remain.
    EXPECT_EQ(engine.FindComponents<Shape>().size(), 3u);
    EXPECT_EQ(engine.FindComponents<Block>(), (std::vector<Block*>{&painted}));
}

// Same-named component classes in anonymous namespaces of two files (the other in kind_twin.cpp)
// are two kinds: each file's lookups find its own class's components only.
struct Probe : Component {
    SALVO_KIND(Probe, Component);
    // The twin class holds an int instead, so a mix-up of the two would also show when the value
    // is read.
    double value = 0.5;
};
SALVO_DEFINE_KIND(Probe);

}  // namespace
namespace testing {
// Declared outside the anonymous namespace, since inside it they would name other functions that
// nothing defines. They deal in Component because the other file's class can't be named here.
Component& AddTwinProbe(Entity& entity);
Component* GetTwinProbe(Entity& entity);
std::vector<Component*> FindTwinProbes(Engine& engine);
}  // namespace testing
namespace {

TEST_F(EngineTest, SameNamedClassesOfTwoFilesAreTwoKinds) {
    Entity& e = engine.ActiveScene().CreateEntity("E");
    // The other file's first: a shared kind would find it for this file's lookups.
    Component& twin = testing::AddTwinProbe(e);
    Probe& own = e.AddComponent<Probe>();
    EXPECT_NE(own.KindIdOf(), twin.KindIdOf());
    EXPECT_EQ(e.GetComponent<Probe>(), &own);
    EXPECT_EQ(e.GetComponent<Probe>()->value, 0.5);
    EXPECT_EQ(e.GetComponents<Probe>(), (std::vector<Probe*>{&own}));
    EXPECT_EQ(engine.FindComponents<Probe>(), (std::vector<Probe*>{&own}));
    // The checked cast refuses too. It goes by the kind and not by the class name, which is the
    // same for both.
    EXPECT_EQ(twin.As<Probe>(), nullptr);
    EXPECT_EQ(testing::GetTwinProbe(e), &twin);
    EXPECT_EQ(testing::FindTwinProbes(engine), (std::vector<Component*>{&twin}));
}

struct Unasked : Component {
    SALVO_KIND(Unasked, Component);
    explicit Unasked(int id) : id(id) {}
    int id;
};
SALVO_DEFINE_KIND(Unasked);

TEST_F(EngineTest, AKindNobodyAsksForKeepsItsListSmall) {
    // A kind that no lookup reads still has its list kept as components come and go: it folds
    // once its holes pass its members, so a long game holds at most twice the members.
    Scene& scene = engine.ActiveScene();
    std::vector<Entity*> steady;
    for (int i = 0; i < 12; ++i) {
        steady.push_back(&scene.CreateEntity("Steady"));
        steady.back()->AddComponent<Unasked>(i);
    }
    // Taken with the twelve steady components already in the lists, so the growth measured later
    // comes from the loop alone.
    const size_t before = engine.EntriesByKind();
    // No frame and no lookup of this kind happens in the loop, so any folding has to come from
    // adding, removing and switching components.
    for (int round = 0; round < 2000; ++round) {
        Entity& passing = scene.CreateEntity("Passing");
        passing.AddComponent<Unasked>(100 + round);
        // Takes the steady entities in turn: round 13 picks index 13 % 12 = 1. Switching one off
        // and on leaves a hole too, so both ways of making holes are covered.
        Entity* blinking = steady[static_cast<size_t>(round) % steady.size()];
        blinking->SetActive(false);
        blinking->SetActive(true);
        engine.DestroyImmediate(passing);
    }
    // Allows as many holes as there are steady members, 12, and one more. Without folding, 2000
    // rounds would leave thousands.
    EXPECT_LE(engine.EntriesByKind(), before + 12 + 1);
    // Folded at any moment, the list still holds the members in the order they were added.
    std::vector<int> ids;
    for (Unasked* u : engine.FindComponents<Unasked>()) ids.push_back(u->id);
    EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
}

}  // namespace
}  // namespace salvo
