// The engine and its tick.
//
// The game advances in ticks of a fixed length (kTick, 1/60 s; headless and scripted runs may
// choose another with --dt), and time in the engine is a count of them: two 64-bit counts, game
// ticks (which stand still at time scale 0) and real ticks. Rules, routines, delayed calls,
// tweens, delayed destruction, physics and input all move tick by tick, so the display's rate
// never changes the game; a "frame" of the game is one tick. Seconds become ticks once, where
// they enter (TicksFor, ticks.h); speeds stay in units a second, and Time::deltaTime (the
// seconds of one tick) is what moves things. The window (and any other host) hands the real time
// that passed to AdvanceRealTime, which runs as many ticks as it asks and then draws the latest
// state once; headless and scripted runs call Frame, one tick and its drawing.
//
// One tick, in this order:
//   1. the pending scene load, if one was requested during the last tick; then the counts
//      advance: one real tick, and as many game ticks as the time scale gives (one at scale 1,
//      none at 0); the sound backend learns the new time, so sounds started this tick are timed
//      from it;
//   2. the subsystems' input feeds (a script), the input snapshot, then the subsystems' input
//      work (UI presses and clicks) and the ad service's queued reward messages;
//   3. first-frame calls (OnFirstFrame) of components that have not had one;
//   4. one physics step for each game tick of this tick (so one a tick at scale 1, and every
//      body moves every tick), of one tick's length: components' OnPhysicsStep, the world step,
//      then the trigger contacts of that step;
//   5. frame ticks (OnFrame);
//   6. staged routines and delayed calls that are due;
//   7. tweens;
//   8. late ticks (OnLateFrame);
//   9. the camera rig;
//  10. the subsystems' end of tick (labels whose text changed rebuild);
//  11. end-of-tick destruction.
// Drawing follows the tick (Frame) or the last of the ticks (AdvanceRealTime) and changes nothing
// in the game.
// Components tick in the order they were added. A tween made during a tick takes its first step
// in the next one. Routine waits end on tick boundaries, one wait a tick at most (routine.h).
// Everything that runs over time on an entity (routines, delayed calls, tweens) ends when its
// owner is deactivated or destroyed.
// While the ad service covers the screen with a full-screen ad, a tick runs none of the above but
// the input snapshot, the UI's presses (the ad's own buttons), the end of tick and destruction:
// the game's counts stand still and its sounds are held, and the ad's own clock runs.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads.h"
#include "platform/audio.h"
#include "platform/entity.h"
#include "platform/game_time.h"
#include "platform/ordered_list.h"
#include "platform/prefs.h"
#include "platform/routine.h"
#include "platform/scene.h"

namespace salvo {

class Input;
class Log;
class Random;
class TweenManager;
class Vibration;

// Engine-level work that runs at fixed points of the frame: the physics world, the UI's pointer
// handling, the camera rig and the renderer plug in here so the loop need not know them.
class Subsystem {
  public:
    SALVO_ROOT_KIND(Subsystem);
    virtual ~Subsystem() = default;
    // Before the input snapshot: feeds that push the tick's input (a script) or read it.
    virtual void BeforeInput() {}
    virtual void AfterInput() {}
    // One physics step of `dt` seconds (one tick).
    virtual void PhysicsStep(float dt) { (void)dt; }
    virtual void CameraStep() {}
    // The last work of a tick, before its destruction.
    virtual void EndTick() {}
    // Drawing: shows the state, never changes it.
    virtual void Draw() {}
    virtual void SceneUnloading(Scene& scene) { (void)scene; }

  private:
    friend class Engine;
    const Kind* _kind = &KindOf<Subsystem>();  // the class it was added as
};

// Services the engine is made with. Anything left empty gets its default: an in-memory
// preference store, a scripted ad service that closes every ad, silent sound.
struct EngineServices {
    std::unique_ptr<PrefStore> prefs;
    std::unique_ptr<AdService> ads;
    std::unique_ptr<AudioBackend> audio;
    uint64_t seed = 1;
};

class Engine {
  public:
    // The most physics steps one tick runs (a time scale above 1 asks for more than one).
    static constexpr int kMaxPhysicsSteps = 8;
    // The game's tick: one frame of the game, in seconds of real time.
    static constexpr double kTick = 1.0 / 60.0;
    // The most ticks one AdvanceRealTime runs: after a longer stall (a debugger, a slow load) the
    // game goes on from where it was instead of racing through the time it missed, and says so
    // once on standard error.
    static constexpr int kMaxTicksPerAdvance = 12;

    explicit Engine(EngineServices services = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine of this thread; there is one at a time.
    static Engine& Get();
    static bool Exists();

    // Scenes.
    BuildList& Build() { return _build; }
    Templates& GetTemplates() { return _templates; }
    // Requests a load; it takes effect at the start of the next frame. False (and a log line)
    // when the index or name is not in the build.
    bool LoadScene(int buildIndex);
    bool LoadScene(std::string_view name);
    // Loads at once, outside a frame: for start-up and tests.
    void LoadSceneNow(int buildIndex);
    // Called with every newly built scene, after its builder and inside the same build scope: a
    // session adds what plays along (the autoplay bot) to whichever scene loads.
    void AddSceneLoadedHook(std::function<void(Scene&)> hook) {
        _sceneLoadedHooks.push_back(std::move(hook));
    }
    // Called with the build index of a load about to take effect, before the active scene is
    // unloaded: a session checks there what the scene will read, and may throw to refuse the load
    // (the exception leaves the frame, or LoadSceneNow, with the active scene still in place).
    void AddSceneLoadCheck(std::function<void(int)> check) { _sceneLoadChecks.push_back(std::move(check)); }
    Scene& ActiveScene() { return *_active; }
    // Asks the window or headless run to end after the current frame (the player chose to quit).
    void Quit() { _quitRequested = true; }
    bool QuitRequested() const { return _quitRequested; }
    Scene& PersistentScene() { return *_persistent; }
    bool HasPendingLoad() const { return _pendingLoad.has_value(); }

    // Entities. A delayed destruction comes at the end of the first tick at or after the delay, in
    // game ticks; none, at the end of this tick.
    void Destroy(Entity& entity, float delaySeconds = 0.0f);
    void DestroyImmediate(Entity& entity);
    void KeepAcrossLoads(Entity& entity);
    Entity* Spawn(std::string_view templateName, glm::vec3 position, glm::quat rotation,
                  Entity* parent = nullptr);
    Entity& Spawn(const TemplateBuilder& build, glm::vec3 position, glm::quat rotation,
                  Entity* parent = nullptr);
    Entity* FindWithTag(std::string_view tag) const;
    Entity* Find(std::string_view path) const;
    // The components of a kind (or derived from it) on active entities, those of the active scene
    // first, each scene's in the order they were added. The engine keeps a list of them per kind,
    // so this costs the matches, not the scene. With `includeInactive` the scenes are walked,
    // depth first in sibling order, inactive entities too.
    template <class T>
    T* FindComponent(bool includeInactive = false) {
        if (includeInactive) {
            if (T* found = _active->FindComponent<T>(true)) return found;
            return _persistent->FindComponent<T>(true);
        }
        const Kind& kind = KindOf<T>();
        for (const Scene* scene : {_active.get(), _persistent.get()}) {
            Component* first = nullptr;
            for (KindId member : kind.Family())
                for (Component* c : ActiveOfKind(member))
                    if (c && &c->GetEntity().GetScene() == scene) {
                        if (!first || c->AddOrder() < first->AddOrder()) first = c;
                        break;
                    }
            if (first) return static_cast<T*>(first);
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindComponents(bool includeInactive = false) {
        if (includeInactive) {
            auto found = _active->FindComponents<T>(true);
            auto kept = _persistent->FindComponents<T>(true);
            found.insert(found.end(), kept.begin(), kept.end());
            return found;
        }
        // One pass over the lists, the active scene's first and the kept scene's after.
        const Kind& kind = KindOf<T>();
        size_t total = 0;
        for (KindId member : kind.Family()) total += ActiveOfKind(member).size();
        std::vector<T*> found, kept;
        found.reserve(total);
        int kinds = 0, keptKinds = 0;
        for (KindId member : kind.Family()) {
            const size_t before = found.size(), keptBefore = kept.size();
            for (Component* c : ActiveOfKind(member)) {
                if (!c) continue;
                const Scene* scene = &c->GetEntity().GetScene();
                if (scene == _active.get())
                    found.push_back(static_cast<T*>(c));
                else if (scene == _persistent.get())
                    kept.push_back(static_cast<T*>(c));
            }
            kinds += found.size() > before;
            keptKinds += kept.size() > keptBefore;
        }
        auto byOrder = [](const T* a, const T* b) { return a->AddOrder() < b->AddOrder(); };
        if (kinds > 1) std::sort(found.begin(), found.end(), byOrder);
        if (keptKinds > 1) std::sort(kept.begin(), kept.end(), byOrder);
        found.insert(found.end(), kept.begin(), kept.end());
        return found;
    }
    size_t EntityCount() const { return _active->EntityCount() + _persistent->EntityCount(); }
    // How many entries the lists of active components by kind hold (members, newcomers and the
    // holes of those gone): at most twice the members, however long the game runs.
    size_t EntriesByKind() const;

    // While a build scope is open, added components wait; closing the outermost scope runs their
    // creation and activation in the order they were added, so builders can set fields and
    // children first.
    class BuildScope {
      public:
        explicit BuildScope(Engine& engine);
        ~BuildScope();
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;

      private:
        Engine& _engine;
        // Where this scope's components start in the build queue: a scope opened while an outer
        // one is being flushed wakes only its own components.
        size_t _first;
    };

    // Runs as many ticks as `seconds` of real time ask (with what earlier calls left over), none
    // once a quit is asked for, then draws once. Returns the number of ticks run. A host with a
    // display calls it once a displayed frame, whatever the display's rate.
    int AdvanceRealTime(double seconds);
    // The ticks of AdvanceRealTime, without its drawing: for a host that draws on its own terms.
    int RunRealTime(double seconds);
    // The tick's length in seconds: kTick unless a fixed-step run (--dt) or a test chose another.
    // Set before the run starts: the counts already made keep the length they were made with.
    void SetTickLength(double seconds);
    double TickLength() const { return _tickLength; }
    // The ticks `seconds` last (TicksFor, ticks.h): where seconds become ticks.
    int64_t TicksFor(double seconds) const;
    // One tick, then drawing: how headless and scripted runs and tests step the game.
    void Frame() {
        Tick();
        Draw();
    }
    // One tick, without drawing.
    void Tick();
    // Draws the latest state.
    void Draw();

    Time& GetTime() { return _time; }
    const Time& GetTime() const { return _time; }
    Scheduler& GetScheduler() { return _scheduler; }
    TweenManager& Tweens() { return *_tweens; }
    Input& GetInput() { return *_input; }
    PrefStore& Prefs() { return *_prefs; }
    AdService& Ads() { return *_ads; }
    AudioBackend& Audio() { return *_audio; }
    Log& GetLog() { return *_log; }
    Vibration& GetVibration() { return *_vibration; }
    Random& GetRandom() { return *_random; }

    // Adds a subsystem of class T; FindSubsystem finds it by T or by a base of T with a kind.
    template <class T>
    void AddSubsystem(std::unique_ptr<T> subsystem) {
        static_assert(!std::is_same_v<T, Subsystem>,
                      "add a subsystem as its own class, so that it can be found");
        static_cast<Subsystem&>(*subsystem)._kind = &KindOf<T>();
        _subsystems.push_back(std::move(subsystem));
    }
    template <class T>
    T* FindSubsystem() const {
        for (const auto& s : _subsystems)
            if (s->_kind->Is(KindOf<T>())) return static_cast<T*>(s.get());
        return nullptr;
    }

  private:
    friend class Component;
    friend class Entity;
    friend class Scene;

    void ComponentAdded(Component& component);
    void Awaken(Component& component);
    void ActivateTree(Entity& entity);
    void DeactivateTree(Entity& entity);
    void Activate(Component& component);
    void Deactivate(Component& component);
    void DestroyTree(Entity& entity);
    void ApplyPendingLoad();
    void UnloadActive();
    void RunFirstFrames();
    void ProcessDestroyQueue();

    BuildList _build;
    Templates _templates;
    std::unique_ptr<Scene> _active;
    std::unique_ptr<Scene> _persistent;
    std::optional<int> _pendingLoad;
    std::vector<std::function<void(Scene&)>> _sceneLoadedHooks;
    std::vector<std::function<void(int)>> _sceneLoadChecks;
    bool _quitRequested = false;

    Time _time;
    Scheduler::Clock _clock;
    Scheduler _scheduler;
    double _tickLength = kTick;
    // The time scale's share of a game tick not yet whole (a time scale of 0.5 makes one every
    // other tick). Sums of a float's value, so exact.
    double _gameTickShare = 0.0;
    double _realTimeOwed = 0.0;  // real time handed to AdvanceRealTime and not yet ticked
    bool _stallSaid = false;
    bool _heldByAd = false;  // a full-screen ad covered the screen at the last frame

    // One list per per-frame hook, of the active, started components whose class overrides it,
    // in the order they were added. Folded before the hook's next pass and at the end of the
    // frame, so a frame costs the components that tick, and a change costs O(1) until then.
    OrderedList<Component> _ticks[3] = {OrderedList<Component>(&TickSlot<0>),
                                        OrderedList<Component>(&TickSlot<1>),
                                        OrderedList<Component>(&TickSlot<2>)};
    template <int Hook>
    static int32_t& TickSlot(Component& c) {
        return c._tickSlot[Hook];
    }
    uint64_t _nextAddOrder = 0;
    // By kind: the components of exactly that kind whose entity is active in the hierarchy, in the
    // order they were added (what FindComponents reads).
    std::vector<std::unique_ptr<OrderedList<Component>>> _activeByKind;
    static int32_t& FindSlot(Component& c) { return c._findSlot; }
    void EnterFound(Component& component);
    void LeaveFound(Component& component);
    const std::vector<Component*>& ActiveOfKind(KindId kind);
    void EnterTicks(Component& component);
    void LeaveTicks(Component& component);
    template <class Hook>
    void RunHook(int hook, Hook call);
    std::vector<Component*> _startQueue;
    std::vector<Component*> _firstFrameDue;  // this frame's first-frame calls, while they run
    std::vector<Component*> _buildQueue;
    int _buildDepth = 0;
    struct PendingDestroy {
        Ref<Entity> entity;
        int64_t atGameTick;
    };
    std::vector<PendingDestroy> _destroyQueue;

    std::unique_ptr<PrefStore> _prefs;
    std::unique_ptr<AdService> _ads;
    std::unique_ptr<AudioBackend> _audio;
    std::unique_ptr<Log> _log;
    std::unique_ptr<Vibration> _vibration;
    std::unique_ptr<Random> _random;
    std::unique_ptr<Input> _input;
    std::unique_ptr<TweenManager> _tweens;
    std::vector<std::unique_ptr<Subsystem>> _subsystems;
};

// Shorthands for components.
inline Time& GetTime() {
    return Engine::Get().GetTime();
}
inline void Destroy(Entity& entity, float delaySeconds = 0.0f) {
    Engine::Get().Destroy(entity, delaySeconds);
}
// The running engine's ad service.
inline AdService& Ads() {
    return Engine::Get().Ads();
}

}  // namespace salvo
