#include "bot/runner_bot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/scene_indices.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/loop.h"
#include "platform/maths.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "runner/barrell_obstacle.h"
#include "runner/devil_enemy.h"
#include "runner/enemy.h"
#include "runner/game_manager.h"
#include "runner/manageskin.h"
#include "runner/operation_type.h"
#include "runner/operations_one_door.h"
#include "runner/operations_two_doors.h"
#include "runner/player.h"
#include "runner/ui_manager.h"
#include "runner/wall_obstacle.h"

namespace salvo {

SALVO_DEFINE_KIND(RunnerBot);

namespace {

constexpr float kRunnerHalf = 1.1f;
constexpr float kSteerLimit = 14.5f;
constexpr float kLookAhead = 75.0f;
// Things this close along z stand in one row.
constexpr float kRowSpan = 3.0f;
// A row stays the one to mind until the runner is this far past it: the deepest barrel and the
// runner's own body still overlap before that.
constexpr float kPassed = 3.2f;
// Shots a pistol fires a second (intervals of 0.1 to 0.4 s), and how far its bullets carry.
constexpr float kShotsPerSecond = 4.0f;
constexpr float kBulletReach = 60.0f;
constexpr double kDeath = -1e9;
// A row closer than this is too near to cross in front of: moving sideways means passing beside it.
constexpr float kCrossingReach = 6.0f;

// How far `x` lies from the span [lo, hi].
float SegmentGap(float x, float lo, float hi) {
    return x < lo ? lo - x : (x > hi ? x - hi : 0.0f);
}

bool Shown(const Ref<Entity>& e) {
    return e && e->ActiveInHierarchy();
}

// Skin `s` (1 to 5) is on sale, not owned yet, and the coins held pay for it.
bool CanBuy(const GameManager& gm, const manageskin& shop, int s) {
    return s >= 1 && static_cast<size_t>(s - 1) < shop.price.size() && !gm.owns_skin(s) &&
           gm.getcoin() >= shop.price[static_cast<size_t>(s - 1)];
}

// Something the runner will meet in the row ahead.
struct Thing {
    enum class Kind { Door, Block, Enemy } kind;
    float x, half, z;
    std::string label;     // doors: what the label reads
    int number = 0;        // blocks: hits still needed
    double outcome = 0.0;  // doors: the count after passing through, read from the label once
};

// Where a sliding door will be after `seconds`: it goes back and forth between x = 0 and 15.
float SlideAhead(const OperationsOneDoor& door, float seconds) {
    float x = door.GetEntity().Position().x, dir = door.Direction().x;
    float left = door.speed * seconds;
    for (int bounces = 0; left > 0.0f && bounces < 64; ++bounces) {
        float room = dir > 0.0f ? 15.0f - x : x;
        if (room >= left || room < 0.0f) return room < 0.0f ? x : x + dir * left;
        x += dir * room;
        left -= room;
        dir = -dir;
    }
    return x;
}

void Gather(Engine& engine, float fromZ, float speed, std::vector<Thing>& out) {
    auto ahead = [&](const Entity& e) {
        float z = e.Position().z;
        return z > fromZ - kPassed && z < fromZ + kLookAhead;
    };
    auto door = [&](const Ref<Label>& label, const Ref<OperationType>& op, float half, float x) {
        if (!label || !op || !op->active) return;
        const Entity& e = op->GetEntity();
        if (ahead(e)) out.push_back({Thing::Kind::Door, x, half, e.Position().z, label->Text()});
    };
    for (OperationsTwoDoors* pair : engine.FindComponents<OperationsTwoDoors>()) {
        for (const auto& [label, op] :
             {std::pair{pair->text_1, pair->collider1}, std::pair{pair->text_2, pair->collider2}})
            if (op) door(label, op, 7.4f, op->GetEntity().Position().x);
    }
    for (OperationsOneDoor* single : engine.FindComponents<OperationsOneDoor>()) {
        auto* box = single->collider ? single->collider->GetComponent<BoxCollider>() : nullptr;
        float x = single->GetEntity().Position().x;
        if (single->animated) x = SlideAhead(*single, (single->GetEntity().Position().z - fromZ) / speed);
        door(single->text, single->collider, box ? box->size.x * 0.5f : 6.0f, x);
    }
    for (BarrellObstacle* barrel : engine.FindComponents<BarrellObstacle>())
        if (!barrel->Burst() && ahead(barrel->GetEntity()))
            out.push_back({Thing::Kind::Block, barrel->GetEntity().Position().x, 1.7f,
                           barrel->GetEntity().Position().z, "", barrel->number});
    for (WallObstacle* wall : engine.FindComponents<WallObstacle>()) {
        if (wall->Burst() || !ahead(wall->GetEntity())) continue;
        auto* box = wall->obstacle ? wall->obstacle->GetComponentInChildren<BoxCollider>() : nullptr;
        out.push_back({Thing::Kind::Block, wall->GetEntity().Position().x, box ? box->size.x * 0.5f : 5.0f,
                       wall->GetEntity().Position().z, "", wall->number});
    }
    for (DevilEnemy* devil : engine.FindComponents<DevilEnemy>())
        if (devil->active && ahead(devil->GetEntity()))
            out.push_back({Thing::Kind::Block, devil->GetEntity().Position().x, 5.5f,
                           devil->GetEntity().Position().z, "", devil->number});
    for (Enemy* enemy : engine.FindComponents<Enemy>())
        if (enemy->active && ahead(enemy->GetEntity()))
            out.push_back({Thing::Kind::Enemy, enemy->GetEntity().Position().x, 1.0f,
                           enemy->GetEntity().Position().z, "", 0});
}

}  // namespace

RunnerBot* AddRunnerBot(Scene& scene, bool replay, bool steers) {
    if (scene.Name() != kRunnerSceneName) return nullptr;
    auto& bot = scene.CreateEntity("Autoplay").AddComponent<RunnerBot>();
    bot.replay = replay;
    bot.steers = steers;
    return &bot;
}

double RunnerBot::Outcome(const std::string& label, int count) {
    double c = count;
    if (label.empty()) return c;
    if (label == "?") {
        // The four operations are equally likely: + and - of 1 to 49, × and ÷ of 1 to 4.
        double plus = c + 25.0, minus = c - 25.0, times = c * 2.5, divided = std::trunc(c / 2.08);
        double mean = (plus + minus + times + divided) / 4.0;
        // A hidden door that may end the run is worth less than its mean.
        return minus <= 0.0 ? mean - 0.5 * (25.0 - c + 1.0) : mean;
    }
    auto number = [&](size_t symbolBytes) { return std::atof(label.c_str() + symbolBytes); };
    if (label.rfind("+", 0) == 0) return c + number(1);
    if (label.rfind("-", 0) == 0) return c - number(1);
    if (label.rfind("×", 0) == 0) return c * number(std::string("×").size());
    if (label.rfind("÷", 0) == 0) {
        double n = number(std::string("÷").size());
        return n > 0.0 ? std::trunc(c / n) : c;
    }
    return c;
}

void RunnerBot::Tap(Entity& element) {
    auto* rect = element.GetComponent<RectTransform>();
    _tapAt = rect ? rect->ScreenCenter() : glm::vec2(540.0f, 960.0f);
    if (_holding) {
        GetEngine().GetInput().PointerUp(_tapAt);
        _holding = false;
    }
    GetEngine().GetInput().PointerDown(_tapAt);
    _tapPhase = 1;
}

bool RunnerBot::Tapping() {
    if (_tapPhase != 1) return false;
    GetEngine().GetInput().PointerUp(_tapAt);
    _tapPhase = 0;
    return true;
}

void RunnerBot::OnFrame() {
    if (Tapping()) return;
    UiManager* ui = UiManager::instance;
    if (!_player || !_player->GetEntity().ActiveInHierarchy()) _player = GetEngine().FindComponent<Player>();
    Player* player = _player.Get();
    if (!ui || !player) return;
    const int64_t now = GetEngine().GetTime().gameTicks;
    std::string screen = Shown(ui->select_weapons) ? "shop"
                         : Shown(ui->swipe)        ? "start"
                         : Shown(ui->winpanel)     ? "win"
                         : Shown(ui->losepanel)    ? "lose"
                                                   : "run";
    if (screen != _screen) {
        _screen = screen;
        _since = now;
    }
    bool thought = now - _since >= GetEngine().TicksFor(thinkSeconds);

    if (player->counter != _lastCount) {
        LogLine("bot: count " + std::to_string(_lastCount) + " -> " + std::to_string(player->counter) +
                " at z " + std::to_string(static_cast<int>(player->GetEntity().Position().z)));
        _lastCount = player->counter;
    }
    if (screen == "run") {
        if (player->gamerun && steers) Steer(*player);
        return;
    }
    if (_holding) {
        GetEngine().GetInput().PointerUp(GetEngine().GetInput().MousePosition());
        _holding = false;
    }
    if (!thought) return;
    if (screen == "win" || screen == "lose") {
        if (!replay) return;
        Entity* panel = (screen == "win" ? ui->winpanel : ui->losepanel).Get();
        if (Entity* button = panel->Find(screen == "win" ? "NextButton" : "RetryButton")) Tap(*button);
        _since = now;
        return;
    }
    if (screen == "shop") {
        Shop();
        _since = now;
        return;
    }
    // The start panel: shop first when a skin can be bought, then start.
    GameManager* gm = GameManager::instance;
    manageskin* shop = ui->select_weapons ? ui->select_weapons->GetComponent<manageskin>() : nullptr;
    if (replay && !_shopDone && gm && shop) {
        for (int s = 1; s < kSkinCount; ++s)
            if (CanBuy(*gm, *shop, s)) {
                if (Entity* button = ui->swipe->Find("ShopButton")) Tap(*button);
                _shopDone = true;
                _since = now;
                return;
            }
    }
    if (ui->swipe->Find("StartButton")) {
        _tapAt = {540.0f, 700.0f};
        GetEngine().GetInput().PointerDown(_tapAt);
        _tapPhase = 1;
    }
    _since = now;
}

void RunnerBot::Shop() {
    GameManager* gm = GameManager::instance;
    Entity* panel = UiManager::instance->select_weapons.Get();
    manageskin* shop = panel ? panel->GetComponent<manageskin>() : nullptr;
    if (!gm || !shop) return;
    // Buy the dearest skin the coins allow, then use it, then leave.
    for (int s = kSkinCount - 1; s >= 1; --s) {
        Entity* card = s < static_cast<int>(shop->players.size())
                           ? shop->players[static_cast<size_t>(s)].Get()
                           : nullptr;
        if (!card || !CanBuy(*gm, *shop, s)) continue;
        if (Entity* buy = card->Find("Sale")) return Tap(*buy);
    }
    for (int s = kSkinCount - 1; s >= 0; --s) {
        if (!gm->owns_skin(s)) continue;
        if (gm->getactivSkin() != s && s < static_cast<int>(shop->players.size()))
            if (Entity* select = shop->players[static_cast<size_t>(s)]->Find("Owned")) return Tap(*select);
        break;
    }
    if (Entity* back = panel->Find("Back")) Tap(*back);
}

float RunnerBot::ChooseX(Player& player) {
    Entity& runner = player.GetEntity();
    float z = runner.Position().z;
    std::vector<Thing> things;
    Gather(GetEngine(), z, std::max(player.speed_player, 1.0f), things);
    if (things.empty()) return _targetX;
    for (Thing& t : things)
        if (t.kind == Thing::Kind::Door) t.outcome = Outcome(t.label, player.counter);
    float rowZ = std::numeric_limits<float>::max();
    for (const Thing& t : things)
        if (t.z > z - kPassed) rowZ = std::min(rowZ, t.z);
    // Where the firing pistols sit across the row, from the runner's x.
    std::vector<float> muzzles;
    int firing = std::clamp(player.counter, 0, static_cast<int>(player.pistols.size()));
    for (int i = 0; i < firing; ++i)
        if (Entity* pistol = player.pistols[static_cast<size_t>(i)].Get())
            muzzles.push_back(pistol->LocalPosition().x);
    float distance = std::max(0.0f, rowZ - z - 2.5f);
    float speed = std::max(player.speed_player, 1.0f);
    // Seconds of fire the row takes before the runner reaches it: from when it comes in reach.
    float fire = std::max(0.0f, std::min(distance, kBulletReach) / speed - 0.15f);
    double best = -std::numeric_limits<double>::infinity();
    float bestX = runner.Position().x;
    const float fromX = runner.Position().x;
    const bool near = rowZ - z < kCrossingReach;
    for (float x = -kSteerLimit; x <= kSteerLimit + 1e-3f; x += 0.5f) {
        double score = -0.02 * std::abs(x - runner.Position().x);
        // Every door the runner would brush counts; the worst of them is what to expect.
        double count = player.counter;
        bool throughDoor = false;
        for (const Thing& t : things) {
            if (t.z > rowZ + kRowSpan) continue;
            float gap = std::abs(x - t.x);
            if (t.kind == Thing::Kind::Door) {
                if (gap < t.half + kRunnerHalf + 0.4f) {
                    count = throughDoor ? std::min(count, t.outcome) : t.outcome;
                    throughDoor = true;
                }
            } else if (t.kind == Thing::Kind::Block) {
                // Beside a row, the way over to x counts too: the runner would brush what it crosses.
                if (near) gap = SegmentGap(t.x, std::min(x, fromX), std::max(x, fromX));
                if (gap >= t.half + kRunnerHalf + 0.5f) continue;
                int aligned = 0;
                for (float m : muzzles) aligned += std::abs(x + m - t.x) < t.half + 0.3f ? 1 : 0;
                double hits = aligned * kShotsPerSecond * fire;
                score += hits > t.number * 2.5 ? -0.5 * t.number : kDeath;
            } else if (gap < 2.5f) {
                score += 2.0;
            }
        }
        score += count <= 0.0 ? kDeath : 3.0 * Log(count / std::max(1.0, double(player.counter)));
        if (score > best + 1e-9) {
            best = score;
            bestX = x;
        }
    }
    return bestX;
}

void RunnerBot::Steer(Player& player) {
    Input& input = GetEngine().GetInput();
    if (!_holding) {
        input.PointerDown({540.0f, 600.0f});
        _holding = true;
        return;
    }
    _targetX = ChooseX(player);
    float x = player.GetEntity().Position().x;
    float perPixel = player.steer_per_pixel();
    if (perPixel <= 0.0f) return;
    float most = maxDragPixelsPerSecond * GetEngine().GetTime().deltaTime;
    float dx = std::clamp((_targetX - x) / perPixel, -most, most);
    glm::vec2 p = input.MousePosition();
    if (p.x + dx < 20.0f || p.x + dx > kScreenWidth - 20.0f) {
        // Lift the finger and put it down in the middle again, as a player would.
        input.PointerUp(p);
        _holding = false;
        return;
    }
    input.PointerMove({p.x + dx, p.y});
}

}  // namespace salvo
