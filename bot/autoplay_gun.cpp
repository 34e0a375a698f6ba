// The bot's second half of a level: the gun run after the finish line, and the win screen.
#include <algorithm>
#include <cmath>

#include "AdEvent/power_up_controller.h"
#include "AdEvent/win_view.h"
#include "bot/autoplay_bot.h"
#include "core/ui_controller.h"
#include "gun/gun_movement.h"
#include "gun/shooter_gate_element.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/loop.h"
#include "platform/ui.h"

namespace salvo {

namespace {
constexpr float kDegToRad = 0.017453292f;
// Gates this close along the gun's track stand in one row: one choice.
constexpr float kRowSpan = 1.5f;
// How far ahead the bot lines up for the next row of gates (early, so its bullets raise the gate
// it will fly through), and for money.
constexpr float kGateLookAhead = 30.0f;
constexpr float kMoneyLookAhead = 14.0f;
}  // namespace

int AutoplayBot::GunGateScore(ShooterGateElement::ShooterGateType type, int value, bool splitActivated) {
    using T = ShooterGateElement::ShooterGateType;
    switch (type) {
        case T::耐用:
            return 1000 + value;
        case T::射速:
        case T::范围:
            return 600 + value;
        case T::分裂:
            return splitActivated ? 900 : 50;
        case T::伤害:
            return 0;
    }
    return 0;
}

void AutoplayBot::LiftFinger() {
    if (!_holding) return;
    _holding = false;
    GetEngine().GetInput().PointerUp(_pointer);
}

void AutoplayBot::DragBy(float dx, float xSpeed) {
    Input& input = GetEngine().GetInput();
    if (!_holding) {
        // Put the finger down again where it rests, without a jump that would read as a drag.
        if (glm::length(_pointer - restPoint) > 0.5f) {
            _pointer = restPoint;
            input.PointerMove(_pointer);
        } else {
            _holding = true;
            input.PointerDown(_pointer);
        }
        return;
    }
    if (std::abs(dx) < 0.02f || xSpeed <= 0.0f) return;
    const float most = maxDragPixelsPerSecond * GetEngine().GetTime().deltaTime;
    float pixels = std::clamp(dx * kPixelsPerAxisUnit / (xSpeed * kDegToRad), -most, most);
    glm::vec2 next = _pointer + glm::vec2(pixels, 0.0f);
    if (next.x < 40.0f || next.x > kScreenWidth - 40.0f) {
        LiftFinger();
        return;
    }
    _pointer = next;
    input.PointerMove(_pointer);
}

float AutoplayBot::GunTargetX(float gunX, float gunZ) {
    Engine& engine = GetEngine();
    // The nearest row of gates still ahead, and the best gate in it.
    float rowZ = 1e9f;
    std::vector<ShooterGateElement*> gates = engine.FindComponents<ShooterGateElement>();
    // Only the gates that have shown on the screen are known (one the gun comes close to beside the
    // road leaves the screen's edge, and is remembered).
    for (ShooterGateElement* gate : gates) {
        Entity& e = gate->GetEntity();
        bool known = std::any_of(_seenGunGates.begin(), _seenGunGates.end(),
                                 [&e](const Ref<Entity>& seen) { return seen.Get() == &e; });
        if (!known && OnScreen(e.TransformPoint({0.0f, 1.6f, 0.0f}))) _seenGunGates.push_back(e.Handle());
    }
    std::erase_if(gates, [this](ShooterGateElement* gate) {
        return std::none_of(_seenGunGates.begin(), _seenGunGates.end(),
                            [gate](const Ref<Entity>& seen) { return seen.Get() == &gate->GetEntity(); });
    });
    for (ShooterGateElement* gate : gates) {
        float z = gate->GetEntity().Position().z;
        if (z > gunZ + 0.3f) rowZ = std::min(rowZ, z);
    }
    if (rowZ - gunZ <= kGateLookAhead) {
        const ShooterGateElement* best = nullptr;
        int bestScore = -1;
        for (ShooterGateElement* gate : gates) {
            if (std::abs(gate->GetEntity().Position().z - rowZ) > kRowSpan) continue;
            int score = GunGateScore(gate->shooterGateType, gate->value, gate->SplitActivated());
            if (score > bestScore) best = gate, bestScore = score;
        }
        if (best) return best->GetEntity().Position().x;
    }
    // No row close ahead: the nearest money on the way.
    float moneyZ = 1e9f, moneyX = gunX;
    for (Entity* root : engine.ActiveScene().Roots()) {
        if (root->Name() != "Gun Track Content") continue;
        for (Entity* e : root->Children()) {
            if (!e->ActiveSelf() || !e->CompareTag("Dollar") || !OnScreen(e->Position())) continue;
            float z = e->Position().z;
            if (z > gunZ + 0.5f && z < moneyZ) moneyZ = z, moneyX = e->Position().x;
        }
    }
    return moneyZ - gunZ <= kMoneyLookAhead ? moneyX : gunX;
}

void AutoplayBot::PlayGun() {
    if (!_gun || !_gun->GetEntity().ActiveInHierarchy()) _gun = GetEngine().FindComponent<GunMovement>();
    GunMovement* gun = _gun.Get();
    // The years count first: the finger rests until the gun is under way.
    if (!gun || !gun->_canMove || gun->Stopped()) {
        LiftFinger();
        return;
    }
    glm::vec3 at = gun->GetEntity().Position();
    float wanted = hand.Steer(GetEngine(), GunTargetX(at.x, at.z));
    float target = std::clamp(wanted, gun->minX + 0.2f, gun->maxX - 0.2f);
    DragBy(target - at.x, gun->xSpeed);
}

void AutoplayBot::PlayWinScreen(int64_t now) {
    UIController* hud = UIController::instance;
    PowerUpController* offer = PowerUpController::instance;
    if (_leftWin || !hud || !offer || !hud->winCanvas || !hud->winCanvas->ActiveInHierarchy()) return;
    if (_winSince < 0) _winSince = now;
    if (now - _winSince < GetEngine().TicksFor(thinkSeconds)) return;
    if (watchOffer && _claimedAt < 0) {
        LogLine("autoplay: watching the coin multiplier video");
        _claimedAt = now;
        offer->OnClick_ClaimCoinButton();
        return;
    }
    // Claimed: the next level follows by itself once the coins are in.
    if (ClaimPending(now)) return;
    WinView* view = offer->levelCompleteView.Get();
    Entity* noThanks = view ? view->noThanksButton.Get() : nullptr;
    if (!noThanks || !noThanks->ActiveInHierarchy()) return;
    if (Button* button = noThanks->GetComponent<Button>()) {
        LogLine(_claimedAt >= 0 ? "autoplay: the multiplier paid nothing; moving on"
                                : "autoplay: no thanks to the multiplier; moving on");
        _leftWin = true;
        button->Click();
    }
}

void AutoplayBot::PlayFailScreen(int64_t now) {
    UIController* hud = UIController::instance;
    if (!retryOnFail || _leftFail || !hud || !hud->failCanvas || !hud->failCanvas->ActiveInHierarchy())
        return;
    if (_failSince < 0) _failSince = now;
    if (now - _failSince < GetEngine().TicksFor(thinkSeconds)) return;
    Entity* retry = hud->failCanvas->Find("Button");
    Button* button = retry ? retry->GetComponent<Button>() : nullptr;
    if (!button || !retry->ActiveInHierarchy()) return;
    LogLine("autoplay: the level was lost; trying it again");
    _leftFail = true;
    button->Click();
}

}  // namespace salvo
