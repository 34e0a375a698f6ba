#include "bot/autoplay_bot.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "AdEvent/power_up_controller.h"
#include "army/bullet_snake_movement.h"
#include "army/bullets_controller.h"
#include "bot/menu_bot.h"
#include "core/main_controller.h"
#include "core/scene_indices.h"
#include "platform/camera.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/loop.h"
#include "platform/path.h"
#include "platform/simulated_ads.h"

namespace salvo {

SALVO_DEFINE_KIND(AutoplayBot);

namespace {
// Gates this close along the track stand side by side: one choice.
constexpr float kPairSpan = 1.0f;
// How far ahead the bot looks for the next choice of gates, and for a pickup to take.
constexpr float kLookAhead = 14.0f;
constexpr float kPickupLookAhead = 11.0f;
// A watched video that has not paid out after this long is given up on.
constexpr double kWatchPatience = 3.0;
}  // namespace

AutoplayBot* AddAutoplayBot(Scene& scene, bool watchOffer, BotSkill skill, uint64_t seed, bool retryOnFail) {
    // On the consent form and the menu, the bot taps its way to the stored level.
    if (scene.Name() == kStartSceneName || scene.Name() == kMainSceneName) {
        scene.CreateEntity("Autoplay").AddComponent<MenuBot>();
        return nullptr;
    }
    Entity* head = scene.Find("Army/Head");
    if (!head) return nullptr;
    auto& bot = scene.CreateEntity("Autoplay").AddComponent<AutoplayBot>();
    bot.head = *head;
    bot.watchOffer = watchOffer;
    bot.retryOnFail = retryOnFail;
    bot.SetSkill(skill, seed);
    return &bot;
}

void AutoplayBot::SetSkill(const BotSkill& skill, uint64_t seed) {
    hand = SteeringHand(skill, seed);
    _finale.TakeSkill(skill);
}

long long AutoplayBot::Score(GateType type, int value, int rows, int perRow, int l) {
    long long v = value;
    if (type == GateType::长度) {
        if (v <= 0 && -v >= l) return LLONG_MIN;
        return v * perRow;
    }
    // A width gain not above the length adds one bullet to every row; a larger one adds a tenth
    // of itself to every row; losses take away alike.
    long long b = v < 0 ? -v : v;
    long long perRowChange = b <= l ? 1 : b / 10;
    return (v < 0 ? -1 : 1) * perRowChange * rows;
}

namespace {
void Collect(Entity& e, std::vector<Entity*>& out) {
    if (e.CompareTag("Dollar") || e.CompareTag("BulletCollectible")) out.push_back(&e);
    for (Entity* child : e.Children()) Collect(*child, out);
}

// Where a point lies on the track: its distance along it and its sideways offset.
struct TrackSpot {
    float at, x;
};
TrackSpot SpotOnTrack(const SplinePath& path, glm::vec3 p) {
    float at = path.NearestDistance(p);
    PathFrame frame = path.FrameAt(at);
    return {at, glm::dot(p - frame.position, frame.side)};
}
}  // namespace

void AutoplayBot::OnCreate() {
    // The level's first state begins as the scene loads.
    _stateSince = GetEngine().GetTime().gameTicks;
}

void AutoplayBot::OnActivate() {
    // Thinking time counts from the moment a state begins, not from the frame the bot next looks:
    // it then answers at the same game time at any frame rate.
    MainController::GameStateChanged.Subscribe(this, [this](GameState state, GameState before) {
        const Engine& engine = GetEngine();
        _stateSince = engine.GetTime().gameTicks;
        if (state == GameState::Shooting) _shootingSince = _stateSince;
        if (before == GameState::Shooting && _shootingSince >= 0)
            _finaleSeconds = static_cast<double>(_stateSince - _shootingSince) * engine.TickLength();
        // How long the finale took, said once the level is over (the last lines a report keeps).
        if ((state == GameState::Levelwin || state == GameState::Levelfail) && _finaleSeconds >= 0.0)
            LogLine(std::string("autoplay: the level is ") + (state == GameState::Levelwin ? "won" : "lost") +
                    "; its finale took " + std::to_string(_finaleSeconds) + " s");
        if (before == GameState::Shooting) {
            _finale.Release(GetEngine());
            // The finale moved the pointer: steering starts again from the resting point.
            _pointer = glm::vec2(-1.0f);
        }
    });
}

void AutoplayBot::OnDeactivate() {
    MainController::GameStateChanged.Unsubscribe(this);
}

void AutoplayBot::OnFirstFrame() {
    PathFollower* follower = head ? head->GetComponent<PathFollower>() : nullptr;
    if (!follower || !follower->path) return;
    const SplinePath& path = *follower->path;
    for (GateElement* gate : GetEngine().FindComponents<GateElement>(true)) {
        TrackSpot spot = SpotOnTrack(path, gate->GetEntity().Position());
        _gates.push_back({spot.at, spot.x, gate->TheGateType(), gate->Value(), gate->GetEntity().Handle()});
    }
    std::stable_sort(_gates.begin(), _gates.end(),
                     [](const GateSight& a, const GateSight& b) { return a.at < b.at; });
    std::vector<Entity*> pickups;
    for (Entity* root : GetEntity().GetScene().Roots()) Collect(*root, pickups);
    for (Entity* p : pickups) {
        TrackSpot spot = SpotOnTrack(path, p->Position());
        _pickups.push_back({spot.at, spot.x, p->Handle()});
    }
    std::stable_sort(_pickups.begin(), _pickups.end(),
                     [](const PickupSight& a, const PickupSight& b) { return a.at < b.at; });
}

void AutoplayBot::OnFrame() {
    MainController* main = MainController::instance;
    if (!main) return;
    const int64_t now = GetEngine().GetTime().gameTicks;
    Input& input = GetEngine().GetInput();
    if (HandleAd(now)) return;

    switch (main->GameState()) {
        case GameState::None:
            if (ThoughtLongEnough()) {
                AnswerOffer();
            } else if (_pointer != restPoint) {
                // The finger comes to rest while the bot reads the offer, ready for the tap.
                _pointer = restPoint;
                input.PointerMove(_pointer);
            }
            break;
        case GameState::Create:
            if (!_tapped && ThoughtLongEnough()) {
                if (_pointer != restPoint) {
                    // The finger arrives first, so the press itself is no drag.
                    _pointer = restPoint;
                    input.PointerMove(_pointer);
                } else {
                    _tapped = true;
                    _holding = true;
                    input.PointerDown(_pointer);
                }
            }
            break;
        case GameState::Gameplay:
            if (PathFollower* follower = head ? head->GetComponent<PathFollower>() : nullptr)
                Steer(*follower);
            break;
        case GameState::BulletCollection:
            // The army stops: the steering finger lifts, ready for the finale.
            if (_holding) {
                _holding = false;
                input.PointerUp(_pointer);
            }
            break;
        case GameState::Shooting:
            _finale.Play(GetEngine());
            break;
        case GameState::FinishReached:
            PlayGun();
            break;
        case GameState::Levelwin:
            LiftFinger();
            PlayWinScreen(now);
            break;
        case GameState::Levelfail:
            LiftFinger();
            PlayFailScreen(now);
            break;
        default:
            break;
    }
}

bool AutoplayBot::ClaimPending(int64_t now) const {
    return _claimedAt >= 0 && now - _claimedAt < GetEngine().TicksFor(kClaimPatience);
}

bool AutoplayBot::ThoughtLongEnough() const {
    const Engine& engine = GetEngine();
    return engine.GetTime().gameTicks - _stateSince >= engine.TicksFor(thinkSeconds);
}

bool AutoplayBot::HandleAd(int64_t now) {
    SimulatedAdService* ads = GetEngine().Ads().AsSimulated();
    if (!ads || !ads->Showing()) {
        _adSince = -1;
        return false;
    }
    if (_adSince < 0) _adSince = now;
    // A rewarded video being watched closes itself when it pays; anything else is closed once its
    // countdown is over.
    PowerUpController* offer = PowerUpController::instance;
    bool watching = watchOffer && _answered && offer && offer->doubleBulletRvPanel &&
                    offer->doubleBulletRvPanel->ActiveInHierarchy();
    watching = watching || ClaimPending(now);
    if (!watching && now - _adSince >= GetEngine().TicksFor(ads->interstitialSeconds + 0.3)) ads->Close();
    return true;
}

void AutoplayBot::AnswerOffer() {
    PowerUpController* offer = PowerUpController::instance;
    bool open = offer && offer->doubleBulletRvPanel && offer->doubleBulletRvPanel->ActiveInHierarchy();
    const int64_t waited = GetEngine().GetTime().gameTicks - _stateSince;
    if (!_answered) {
        _answered = true;
        if (!open) {
            // No offer on this level: nothing else would let it start.
            LogLine("autoplay: no double-bullets offer; starting the level");
            MainController::instance->SetActionType(GameState::Create);
        } else if (watchOffer) {
            LogLine("autoplay: watching the double-bullets video");
            offer->OnClick_DoubleBullets_RvButton();
        } else {
            LogLine("autoplay: declining the double-bullets offer");
            offer->OnClick_DoubleBullet_NoThanksButton();
        }
        return;
    }
    if (open && waited >= GetEngine().TicksFor(thinkSeconds + kWatchPatience)) {
        LogLine("autoplay: the video paid nothing; declining instead");
        offer->OnClick_DoubleBullet_NoThanksButton();
    }
}

bool AutoplayBot::OnScreen(glm::vec3 world) {
    const Camera* camera = Camera::Main();
    if (!camera) return false;
    glm::vec3 p = camera->WorldToScreenPoint(world);
    return p.z > 0.0f && p.x >= 0.0f && p.x <= kScreenWidth && p.y >= 0.0f && p.y <= kScreenHeight;
}

void AutoplayBot::LookAhead(float aheadTo) {
    // A gate is read by its panel's middle, a pickup where it floats.
    for (size_t i = _nextGate; i < _gates.size() && _gates[i].at <= aheadTo; ++i)
        if (GateSight& g = _gates[i]; !g.seen && g.gate)
            g.seen = OnScreen(g.gate->TransformPoint({0.0f, 1.3f, 0.0f}));
    for (PickupSight& p : _pickups)
        if (!p.seen && p.pickup && p.at <= aheadTo)
            p.seen = OnScreen(p.pickup->TransformPoint({0.0f, 0.6f, 0.0f}));
}

void AutoplayBot::ChooseTarget(float headAt) {
    LookAhead(headAt + std::max(kLookAhead, kPickupLookAhead) + kPairSpan);
    while (_nextGate < _gates.size() && _gates[_nextGate].at < headAt - 0.6f) ++_nextGate;
    // A row the army has gone through (one of its gates taken) is behind it, even while the head is
    // still at it: steering on for the row's other gates would run into them.
    for (bool passed = true; passed && _nextGate < _gates.size();) {
        size_t end = _nextGate;
        passed = false;
        for (; end < _gates.size() && _gates[end].at - _gates[_nextGate].at < kPairSpan; ++end)
            passed = passed || !_gates[end].gate || !_gates[end].gate->ActiveInHierarchy();
        if (passed) _nextGate = end;
    }
    if (_nextGate < _gates.size() && _gates[_nextGate].at - headAt <= kLookAhead && _gates[_nextGate].seen) {
        const GateSight& first = _gates[_nextGate];
        BulletsController* army = BulletsController::instance;
        int rows = 0, perRow = 1, l = army ? army->l : 0;
        if (army) {
            for (const Ref<Entity>& row : army->_bulletRowsList) rows += row && row->ActiveSelf();
            perRow = std::max(1, rows > 0 ? army->_totalBullets / std::max(rows, 1) : 1);
        }
        const GateSight* best = nullptr;
        long long bestScore = LLONG_MIN;
        size_t count = 0;
        for (size_t i = _nextGate; i < _gates.size() && _gates[i].at - first.at < kPairSpan; ++i) {
            const GateSight& g = _gates[i];
            if (!g.gate || !g.gate->ActiveInHierarchy() || !g.seen) continue;
            ++count;
            long long score = Score(g.type, g.value, rows, perRow, l);
            if (!best || score > bestScore || (score == bestScore && g.value > best->value))
                best = &g, bestScore = score;
        }
        if (!best) return;
        // A lone gate (or the only one of its row on the screen) that does no good: go round it.
        if (count == 1 && bestScore <= 0)
            _targetX = best->x >= 0.0f ? -1e9f : 1e9f;
        else
            _targetX = best->x;
        return;
    }
    // Nothing to choose close ahead: take the nearest pickup on the way.
    for (const PickupSight& p : _pickups) {
        if (p.at < headAt + 0.5f || !p.pickup || !p.pickup->ActiveInHierarchy() || !p.seen) continue;
        if (p.at - headAt <= kPickupLookAhead) _targetX = p.x;
        break;
    }
}

void AutoplayBot::Steer(PathFollower& follower) {
    if (!hand.SteersArmy()) return;
    ChooseTarget(follower.distance);
    BulletSnakeMovement* movement = head->GetComponentInParent<BulletSnakeMovement>();
    float xSpeed = movement ? movement->xSpeed : 20.0f;
    float minX = movement ? movement->minX : -2.3f, maxX = movement ? movement->maxX : 2.3f;
    float wanted = hand.Steer(GetEngine(), _targetX);
    float target = std::clamp(wanted, minX + 0.1f, maxX - 0.1f);

    DragBy(target - follower.motionOffset.x, xSpeed);
}

}  // namespace salvo
