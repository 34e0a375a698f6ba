#include "platform/loop.h"

#include <algorithm>
#include <cstdio>

#include "platform/ads.h"
#include "platform/audio.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/recording_saver.h"
#include "platform/render.h"
#include "platform/scripted_ads.h"
#include "platform/ticks.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "platform/vibration.h"

namespace salvo {

SALVO_DEFINE_ROOT_KIND(Subsystem);
SALVO_DEFINE_KIND(RecordingSaver);

namespace {
Engine* g_current = nullptr;
}  // namespace

Engine::Engine(EngineServices services) : _scheduler(_clock) {
    if (g_current) {
        std::fprintf(stderr, "salvo: a second engine was made while one runs\n");
        std::abort();
    }
    g_current = this;
    _prefs = services.prefs ? std::move(services.prefs) : std::make_unique<PrefStore>(PrefStore::kInMemory);
    _ads = services.ads ? std::move(services.ads) : std::make_unique<ScriptedAdService>();
    _audio = services.audio ? std::move(services.audio) : std::make_unique<NullAudio>();
    _log = std::make_unique<Log>();
    _vibration = std::make_unique<Vibration>();
    _random = std::make_unique<Random>(services.seed);
    _input = std::make_unique<Input>();
    _tweens = std::make_unique<TweenManager>();
    _active = std::make_unique<Scene>(*this, "", -1);
    _persistent = std::make_unique<Scene>(*this, "DontDestroyOnLoad", -1);
    // The ad service is given what it works with; it looks nothing up for itself.
    _ads->Attach({&_time, _prefs.get(), _persistent.get()});
    SetTickLength(kTick);
    AddSubsystem(std::make_unique<UiSystem>());
    AddSubsystem(std::make_unique<DrawLists>());
}

Engine::~Engine() {
    // Scene content first, while every service is still there for the components' last calls.
    UnloadActive();
    while (!_persistent->_roots.empty()) DestroyTree(*_persistent->_roots.back());
    _subsystems.clear();
    g_current = nullptr;
}

Engine& Engine::Get() {
    if (!g_current) {
        std::fprintf(stderr, "salvo: no engine is running\n");
        std::abort();
    }
    return *g_current;
}

bool Engine::Exists() {
    return g_current != nullptr;
}

// ---- scenes ----

bool Engine::LoadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= _build.Count()) {
        _log->Write("LoadScene: no scene with build index " + std::to_string(buildIndex));
        return false;
    }
    _pendingLoad = buildIndex;
    return true;
}

bool Engine::LoadScene(std::string_view name) {
    int index = _build.IndexOf(name);
    if (index < 0) {
        _log->Write("LoadScene: no scene named \"" + std::string(name) + "\"");
        return false;
    }
    _pendingLoad = index;
    return true;
}

void Engine::LoadSceneNow(int buildIndex) {
    _pendingLoad = buildIndex;
    ApplyPendingLoad();
}

void Engine::UnloadActive() {
    for (auto& s : _subsystems) s->SceneUnloading(*_active);
    while (!_active->_roots.empty()) DestroyTree(*_active->_roots.back());
}

void Engine::ApplyPendingLoad() {
    if (!_pendingLoad) return;
    int index = *_pendingLoad;
    _pendingLoad.reset();
    for (const auto& check : _sceneLoadChecks) check(index);
    UnloadActive();
    const SceneEntry& entry = _build.At(index);
    _active = std::make_unique<Scene>(*this, entry.name, index);
    _ads->SceneOpened(entry.name);
    BuildScope scope(*this);
    if (entry.build) entry.build(*_active);
    for (const auto& hook : _sceneLoadedHooks) hook(*_active);
}

// ---- entities ----

void Engine::Destroy(Entity& entity, float delaySeconds) {
    if (delaySeconds <= 0.0f) entity._destroying = true;
    _destroyQueue.push_back({entity.Handle(), _time.gameTicks + TicksFor(delaySeconds)});
}

void Engine::DestroyImmediate(Entity& entity) {
    DestroyTree(entity);
}

void Engine::KeepAcrossLoads(Entity& entity) {
    Entity& root = *entity.Root();
    if (&root.GetScene() == _persistent.get()) return;
    auto& roots = root.GetScene()._roots;
    roots.erase(std::remove(roots.begin(), roots.end(), &root), roots.end());
    root.GetScene().MoveSubtreeTo(root, *_persistent);
    _persistent->_roots.push_back(&root);
}

Entity& Engine::Spawn(const TemplateBuilder& build, glm::vec3 position, glm::quat rotation, Entity* parent) {
    BuildScope scope(*this);
    Entity& root = build(*_active);
    if (parent) root.SetParent(parent, false);
    root.SetPosition(position);
    root.SetRotation(rotation);
    return root;
}

Entity* Engine::Spawn(std::string_view templateName, glm::vec3 position, glm::quat rotation, Entity* parent) {
    const TemplateBuilder* build = _templates.Find(templateName);
    if (!build) return nullptr;
    return &Spawn(*build, position, rotation, parent);
}

Entity* Engine::FindWithTag(std::string_view tag) const {
    if (Entity* found = _active->FindWithTag(tag)) return found;
    return _persistent->FindWithTag(tag);
}

Entity* Engine::Find(std::string_view path) const {
    if (Entity* found = _active->Find(path)) return found;
    return _persistent->Find(path);
}

Engine::BuildScope::BuildScope(Engine& engine) : _engine(engine), _first(engine._buildQueue.size()) {
    ++_engine._buildDepth;
}

Engine::BuildScope::~BuildScope() {
    if (--_engine._buildDepth > 0) return;
    // A hook run here may open a scope of its own (a spawn from OnCreate): that scope wakes what
    // it built when it closes, from its own start, and leaves the entries below it to this loop.
    for (size_t i = _first; i < _engine._buildQueue.size(); ++i) {
        Component* c = _engine._buildQueue[i];
        if (c) _engine.Awaken(*c);
    }
    _engine._buildQueue.resize(_first);
}

// ---- lifecycle ----

void Engine::ComponentAdded(Component& component) {
    component._addOrder = _nextAddOrder++;
    if (component._entity->ActiveInHierarchy()) EnterFound(component);
    if (_buildDepth > 0) {
        component._buildSlot = _buildQueue.size();
        _buildQueue.push_back(&component);
    } else {
        Awaken(component);
    }
}

// ---- the lists of active components by kind ----

void Engine::EnterFound(Component& c) {
    const KindId kind = c.KindIdOf();
    if (kind >= _activeByKind.size()) _activeByKind.resize(kind + 1);
    if (!_activeByKind[kind]) _activeByKind[kind] = std::make_unique<OrderedList<Component>>(&FindSlot);
    _activeByKind[kind]->Add(c);
}

void Engine::LeaveFound(Component& c) {
    const KindId kind = c.KindIdOf();
    if (kind >= _activeByKind.size() || !_activeByKind[kind]) return;
    OrderedList<Component>& list = *_activeByKind[kind];
    list.Remove(c);
    // A kind nobody asks for is never folded by ActiveOfKind: it folds here once its holes pass
    // its members. Nothing walks these lists while a component leaves one (a lookup runs no hook).
    if (list.Sparse()) list.Fold();
}

size_t Engine::EntriesByKind() const {
    size_t entries = 0;
    for (const auto& list : _activeByKind)
        if (list) entries += list->Entries();
    return entries;
}

const std::vector<Component*>& Engine::ActiveOfKind(KindId kind) {
    static const std::vector<Component*> kNone;
    if (kind >= _activeByKind.size() || !_activeByKind[kind]) return kNone;
    OrderedList<Component>& list = *_activeByKind[kind];
    list.Fold();
    return list.Items();
}

// ---- tick lists ----

void Engine::EnterTicks(Component& c) {
    for (int hook = 0; hook < 3; ++hook)
        if (c._tickHooks & (1u << hook)) _ticks[hook].Add(c);
}

void Engine::LeaveTicks(Component& c) {
    for (OrderedList<Component>& list : _ticks) list.Remove(c);
}

template <class Hook>
void Engine::RunHook(int hook, Hook call) {
    OrderedList<Component>& list = _ticks[hook];
    list.Fold();
    // Components that start ticking during the pass wait for the next one; those that stop leave
    // a hole that the pass skips.
    const std::vector<Component*>& items = list.Items();
    const size_t count = items.size();
    for (size_t i = 0; i < count; ++i)
        if (Component* c = items[i]) call(*c);
}

void Engine::Awaken(Component& c) {
    c._born = true;
    if (!c._entity->ActiveInHierarchy()) return;
    if (!c._created) {
        c._created = true;
        c.OnCreate();
    }
    if (c._enabled && !c._active && c._entity->ActiveInHierarchy()) Activate(c);
}

void Engine::Activate(Component& c) {
    if (c._active) return;
    c._active = true;
    c.OnActivate();
    if (c._started) {
        if (c._active) EnterTicks(c);
    } else if (!c._queuedStart) {
        c._queuedStart = true;
        c._startSlot = _startQueue.size();
        _startQueue.push_back(&c);
    }
}

void Engine::Deactivate(Component& c) {
    if (!c._active) return;
    c._active = false;
    LeaveTicks(c);
    _scheduler.StopOwner(&c);
    _tweens->KillOwnedBy(c);
    c.OnDeactivate();
}

void Engine::ActivateTree(Entity& root) {
    // Flags first, so that hooks see the whole subtree active; then the hooks, top down.
    std::vector<Entity*> order;
    std::vector<Entity*> stack{&root};
    while (!stack.empty()) {
        Entity* e = stack.back();
        stack.pop_back();
        bool now = e->_activeSelf && (!e->_parent || e->_parent->_activeInHierarchy);
        if (!now || e->_activeInHierarchy) continue;
        e->_activeInHierarchy = true;
        order.push_back(e);
        for (auto it = e->_children.rbegin(); it != e->_children.rend(); ++it) stack.push_back(*it);
    }
    for (Entity* e : order)
        for (const auto& c : e->_components) EnterFound(*c);
    for (Entity* e : order) {
        for (size_t i = 0; i < e->_components.size(); ++i) {
            Component& c = *e->_components[i];
            if (!c._born || !e->_activeInHierarchy) continue;
            if (!c._created) {
                c._created = true;
                c.OnCreate();
            }
            if (c._enabled && e->_activeInHierarchy) Activate(c);
        }
    }
}

void Engine::DeactivateTree(Entity& root) {
    std::vector<Entity*> order;
    std::vector<Entity*> stack{&root};
    while (!stack.empty()) {
        Entity* e = stack.back();
        stack.pop_back();
        if (!e->_activeInHierarchy) continue;
        e->_activeInHierarchy = false;
        order.push_back(e);
        for (auto it = e->_children.rbegin(); it != e->_children.rend(); ++it) stack.push_back(*it);
    }
    // What drives an entity that is no longer active ends with it: its tweens, and the routines,
    // calls and tweens its components own.
    for (Entity* e : order)
        for (const auto& c : e->_components) LeaveFound(*c);
    for (Entity* e : order) {
        _tweens->KillAll(*e);
        for (size_t i = 0; i < e->_components.size(); ++i) Deactivate(*e->_components[i]);
    }
}

void Engine::DestroyTree(Entity& root) {
    if (root._activeInHierarchy) {
        // Deactivation runs the hooks; the flags say "inactive" afterwards.
        root._activeSelf = false;
        DeactivateTree(root);
    }
    // Children first, last to first, then this entity.
    while (!root._children.empty()) DestroyTree(*root._children.back());
    for (auto it = root._components.rbegin(); it != root._components.rend(); ++it) {
        Component& c = **it;
        _scheduler.StopOwner(&c);
        _tweens->KillOwnedBy(c);
        if (c._created) c.OnDestroy();
        LeaveTicks(c);
        LeaveFound(c);
        // Only a component waiting for its first frame or its creation is in those queues; its
        // slot says where (the first-frame queue may have become this frame's due list).
        auto strike = [&c](std::vector<Component*>& queue, size_t slot) {
            if (slot < queue.size() && queue[slot] == &c) queue[slot] = nullptr;
        };
        if (c._queuedStart) {
            strike(_startQueue, c._startSlot);
            strike(_firstFrameDue, c._startSlot);
        }
        if (!c._born) strike(_buildQueue, c._buildSlot);
    }
    _tweens->KillAll(root);
    // Scenes are taken apart from the last child up, so the one to remove is usually last.
    auto& siblings = root.SiblingList();
    if (!siblings.empty() && siblings.back() == &root)
        siblings.pop_back();
    else
        siblings.erase(std::find(siblings.begin(), siblings.end(), &root));
    root._life->alive = false;
    root.GetScene().Release(root);  // the returned owner deletes the entity here
}

void Engine::RunFirstFrames() {
    // Components that become active during these calls wait for the next frame's turn. The due
    // list is a member so that a destruction during these calls can strike its components out.
    _firstFrameDue.swap(_startQueue);
    for (size_t i = 0; i < _firstFrameDue.size(); ++i) {
        Component* c = _firstFrameDue[i];
        if (!c) continue;
        if (!c->_active) {
            // Not active now: it will be queued again on its next activation.
            c->_queuedStart = false;
            continue;
        }
        c->_started = true;
        c->_queuedStart = false;
        c->OnFirstFrame();
        // Ticking from the next pass, if it is still running after its first frame.
        if (c->_active) EnterTicks(*c);
    }
    _firstFrameDue.clear();
}

void Engine::ProcessDestroyQueue() {
    std::vector<PendingDestroy> waiting;
    auto queue = std::move(_destroyQueue);
    _destroyQueue.clear();
    for (auto& pending : queue) {
        Entity* e = pending.entity.Get();
        if (!e) continue;
        if (pending.atGameTick <= _time.gameTicks)
            DestroyTree(*e);
        else
            waiting.push_back(pending);
    }
    for (auto& w : _destroyQueue) waiting.push_back(w);
    _destroyQueue = std::move(waiting);
    // The tick lists keep holes where components left; close them once a tick.
    for (OrderedList<Component>& list : _ticks) list.Fold();
}

// ---- the tick ----

void Engine::SetTickLength(double seconds) {
    _tickLength = seconds;
    _time.unscaledDeltaTime = static_cast<float>(seconds);
    _time.fixedDeltaTime = static_cast<float>(seconds);
    _clock.tickSeconds = seconds;
    _ads->SetTickLength(seconds);
}

int64_t Engine::TicksFor(double seconds) const {
    return salvo::TicksFor(seconds, _tickLength);
}

int Engine::AdvanceRealTime(double seconds) {
    const int ticks = RunRealTime(seconds);
    Draw();
    return ticks;
}

int Engine::RunRealTime(double seconds) {
    _realTimeOwed += std::max(0.0, seconds);
    // The host's frame times are measured seconds: they become whole ticks by the same reading
    // as every other time (ticks.h), so 144 frames of 1/144 s are 60 ticks.
    const int64_t owed = WholeTicksIn(_realTimeOwed, _tickLength);
    int ticks = 0;
    // A quit asked for during a tick ends the run after that tick.
    while (ticks < owed && ticks < kMaxTicksPerAdvance && !_quitRequested) {
        Tick();
        ++ticks;
    }
    // Less than a tick is left, but for a stall or a quit (or a rounding below zero).
    _realTimeOwed = std::max(0.0, _realTimeOwed - static_cast<double>(ticks) * _tickLength);
    if (ticks == kMaxTicksPerAdvance && owed > ticks) {
        // Said on standard error, the program's own log: the game's log is part of its state (a
        // report shows it), which the display's pace must not change.
        if (!_stallSaid)
            std::fprintf(stderr,
                         "salvo: the game fell %.3f s behind real time and goes on from where it was "
                         "(said once)\n",
                         _realTimeOwed);
        _stallSaid = true;
        _realTimeOwed = 0.0;
    }
    return ticks;
}

void Engine::Draw() {
    for (auto& s : _subsystems) s->Draw();
}

void Engine::Tick() {
    // The ad service keeps its own clock. While a full-screen ad covers the screen no game tick
    // runs: no tick is counted, and no routine, tween, physics step or sound moves; only the
    // service's ad counts down and takes its presses (and its labels rebuild).
    _ads->Advance();
    const bool covered = _ads->CoversScreen();
    if (covered != _heldByAd) _audio->SetPaused(_heldByAd = covered);
    if (covered) {
        _input->Snapshot();
        for (auto& s : _subsystems) s->AfterInput();
        for (auto& s : _subsystems) s->EndTick();
        ProcessDestroyQueue();
        return;
    }
    ApplyPendingLoad();

    // The game ticks this tick makes: the time scale's shares, added up, in whole ticks (read as
    // every other count of ticks is: a time scale of 0.7 is a float a little under 0.7, and ten
    // ticks of it make seven game ticks).
    _gameTickShare += std::max(0.0f, _time.timeScale);
    const int64_t gameTicks = WholeTicksIn(_gameTickShare, 1.0);
    _gameTickShare -= static_cast<double>(gameTicks);
    const float scaled = static_cast<float>(_tickLength) * std::max(0.0f, _time.timeScale);
    _time.deltaTime = scaled;
    _time.smoothDeltaTime =
        _time.realTicks == 0 ? scaled : _time.smoothDeltaTime + (scaled - _time.smoothDeltaTime) * 0.2f;
    _time.gameTicks += gameTicks;
    ++_time.realTicks;
    _time.time = static_cast<double>(_time.gameTicks) * _tickLength;
    _time.realTime = static_cast<double>(_time.realTicks) * _tickLength;
    _clock.gameTicks = _time.gameTicks;
    _clock.realTicks = _time.realTicks;
    _audio->Update(_time.realTicks, _tickLength);

    for (auto& s : _subsystems) s->BeforeInput();
    _input->Snapshot();
    for (auto& s : _subsystems) s->AfterInput();
    _ads->Rewards().Deliver();

    RunFirstFrames();

    // Physics steps on the tick: one step of one tick for each game tick, so every body moves
    // every tick at scale 1, and none while the game stands still.
    const int64_t steps = std::min<int64_t>(gameTicks, kMaxPhysicsSteps);
    for (int64_t i = 0; i < steps; ++i) {
        RunHook(kTickPhysics, [](Component& c) { c.OnPhysicsStep(); });
        for (auto& s : _subsystems) s->PhysicsStep(_time.fixedDeltaTime);
    }

    RunHook(kTickFrame, [](Component& c) { c.OnFrame(); });

    _scheduler.Step();
    _tweens->Step(gameTicks);

    RunHook(kTickLate, [](Component& c) { c.OnLateFrame(); });

    for (auto& s : _subsystems) s->CameraStep();
    for (auto& s : _subsystems) s->EndTick();
    ProcessDestroyQueue();
}

}  // namespace salvo
