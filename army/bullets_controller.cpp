/*
 * Keeps the army's rows, width, length and bullet total in step as gates, pickups and volleys
 * change them. The rows are gathered on the first frame, so the width and length changes count on
 * that having run. Each frame compares the total with the one last shown and announces the
 * difference, so several changes in one frame come out as one number. Length changes recount the
 * total as w × l, while width changes add or subtract the gate's value. The two spending routines
 * switch rows off but leave them listed, so code that needs a standing row must check its active
 * flag.
 */
#include "army/bullets_controller.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "army/bullets_row.h"
#include "core/burst.h"
#include "core/floating_number.h"
#include "core/main_controller.h"
#include "core/money.h"
#include "core/sounds_controller.h"
#include "core/texts.h"
#include "core/ui_controller.h"
#include "gun/bullet_pool.h"
#include "gun/effects_controller.h"
#include "gun/evolution_controller.h"
#include "platform/log.h"
#include "platform/loop.h"
#include "platform/ui.h"

namespace salvo {

SALVO_DEFINE_KIND(BulletsController);

namespace {

// Multiplies in 64 bits and clamps, so a huge army stops at the int limit instead of overflowing:
// 100000 × 100000 gives 2147483647.
int Product(int a, int b) {
    int64_t p = static_cast<int64_t>(a) * b;
    return static_cast<int>(
        std::clamp<int64_t>(p, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Null for the empty handle a freed row leaves in the list, and for a row without the component;
// callers skip both.
BulletsRow* RowOf(const Ref<Entity>& row) {
    return row ? row->GetComponent<BulletsRow>() : nullptr;
}

}  // namespace

void BulletsController::OnCreate() {
    ClaimInstance(this);
}

void BulletsController::OnActivate() {
    MainController::GameStateChanged.Subscribe(this, [this](GameState newState, GameState oldState) {
        GameManager_GameStateChanged(newState, oldState);
    });
}

void BulletsController::OnDeactivate() {
    MainController::GameStateChanged.Unsubscribe(this);
}

void BulletsController::OnFirstFrame() {
    Entity& army = GetEntity();
    for (Entity* child : army.Children()) {
        if (child->Name().find("Bullet") == std::string::npos) continue;
        // True only for the first row found, while the list is still empty. A first row at sibling
        // index 0 leaves the leader empty.
        if (_bulletRowsList.empty() && child->SiblingIndex() > 0)
            _leader = army.Child(child->SiblingIndex() - 1);
        _bulletRowsList.push_back(child->Handle());
    }
    // `l` may exceed the rows present, so the loop also stops at the end of the list. Each pass
    // over k switches on one more bullet beyond the template.
    for (int r = 0; r < l && r < static_cast<int>(_bulletRowsList.size()); ++r) {
        for (int k = 0; k < w; ++k) {
            _bulletRowsList[static_cast<size_t>(r)]->SetActive(true);
            if (BulletsRow* row = RowOf(_bulletRowsList[static_cast<size_t>(r)])) row->IncreaseWidth();
        }
    }
    _bulletPool = BulletPool::instance;
    _totalBullets = Product(w, l);
    // Starting both equal keeps the opening total from being announced as a gain.
    _shownTotal = _totalBullets;
}

void BulletsController::ShowChange(int delta) {
    if (!bulletsCounterText || delta == 0) return;
    // Without a main controller the change is shown as in normal play.
    GameState state = MainController::instance ? MainController::instance->GameState() : GameState::Gameplay;
    // Past the finish the rows go to the gun: the evolution screen counts them instead.
    if (state == GameState::FinishReached || state == GameState::Levelwin) return;
    // A number still alive absorbs the change if it can. Otherwise a new one is spawned and
    // becomes the one that later changes try first.
    if (Entity* last = _lastNumber.Get())
        if (last->GetComponent<FloatingNumber>()->TryMerge(delta)) return;
    Entity& counter = bulletsCounterText->GetEntity();
    FloatingNumber& number = FloatingNumber::Spawn(counter.Position() + glm::vec3(0.0f, 0.9f, 0.0f),
                                                   counter.Rotation(), delta, "", &counter);
    _lastNumber = number.GetEntity();
}

void BulletsController::OnFrame() {
    if (_totalBullets != _shownTotal) {
        // The difference of two ints may not fit an int, so it is taken in 64 bits and clamped.
        ShowChange(static_cast<int>(std::clamp<int64_t>(int64_t{_totalBullets} - _shownTotal,
                                                        std::numeric_limits<int>::min(),
                                                        std::numeric_limits<int>::max())));
        // Moved on even when ShowChange stays silent, so changes past the finish are not saved up
        // and shown later.
        _shownTotal = _totalBullets;
    }
    if (!bulletsCounterText) return;
    std::string text = std::to_string(_totalBullets);
    if (bulletsCounterText->Text() != text) bulletsCounterText->SetText(std::move(text));
}

void BulletsController::GameManager_GameStateChanged(GameState newState, GameState) {
    if (newState == GameState::BulletCollection) StartRoutine(SpendBulletsForSniper());
}

void BulletsController::UpdateBulletsCount(int val) {
    _totalBullets = SaturatingAdd(_totalBullets, val);
}

void BulletsController::UpdateWidth(int val) {
    if (val >= 0) {
        // With l = 8, a val of 5 gives each row one bullet and raises `w` by 1, while a val of 30
        // starts 3 rounds over the rows and raises `w` by 3 when they end. The total rises by val
        // at once in both cases.
        if (l < val) {
            _totalBullets = SaturatingAdd(_totalBullets, val);
            StartRoutine(IncreaseWidthSlow(val));
        } else {
            LogLine("val = " + std::to_string(val) + "Rows = " + std::to_string(_bulletRowsList.size()));
            for (const Ref<Entity>& row : _bulletRowsList)
                if (BulletsRow* r = RowOf(row)) r->IncreaseWidth();
            w = SaturatingAdd(w, 1);
            _totalBullets = SaturatingAdd(_totalBullets, val);
        }
        PlayGateClip(true);
        return;
    }

    // Negated in 64 bits because the lowest int has no positive int counterpart.
    int64_t b = -static_cast<int64_t>(val);
    // A loss of up to `l` takes one bullet from each row, a larger one b / 10 from each. With l =
    // 8 and b = 30 that is 3 rounds, after which `w` falls by 3 and the total by 30.
    if (l >= b) {
        for (const Ref<Entity>& row : _bulletRowsList) {
            BulletsRow* r = RowOf(row);
            if (!r) continue;
            bool removed = false;
            // A row with nothing to give returns the zero vector, so the flag and not the position
            // decides whether a loose bullet appears.
            glm::vec3 at = r->DecreaseWidth(&removed);
            SpawnLooseBullet(removed, at);
        }
    } else {
        LogLine("DECREASED.." + std::to_string(b / 10));
        for (int64_t round = 0; round < b / 10; ++round) {
            for (int j = 0; j < l && j < static_cast<int>(_bulletRowsList.size()); ++j) {
                BulletsRow* r = RowOf(_bulletRowsList[static_cast<size_t>(j)]);
                if (!r) continue;
                bool removed = false;
                glm::vec3 at = r->DecreaseWidth(&removed);
                SpawnLooseBullet(removed, at);
            }
        }
    }
    w = static_cast<int>(
        std::max<int64_t>(static_cast<int64_t>(w) - b / 10, std::numeric_limits<int>::min()));
    _totalBullets = static_cast<int>(
        std::max<int64_t>(static_cast<int64_t>(_totalBullets) - b, std::numeric_limits<int>::min()));
    PlayGateClip(false);
}

Routine BulletsController::IncreaseWidthSlow(int val) {
    // Integer division: a val of 25 runs 2 rounds and then raises `w` by 2.
    for (int round = 0; round < val / 10; ++round) {
        // The length and the list are read afresh at every step: gates may change them meanwhile.
        for (int j = 0; j < l && j < static_cast<int>(_bulletRowsList.size()); ++j) {
            if (BulletsRow* r = RowOf(_bulletRowsList[static_cast<size_t>(j)])) r->IncreaseWidth();
            co_await Seconds(0.01);
        }
    }
    w = SaturatingAdd(w, val / 10);
}

// Searches from the back and passes over spent rows, which stay listed but inactive. The result is
// null when no row is active and the leader is gone too.
Entity* BulletsController::NewRowAnchor() const {
    for (size_t i = _bulletRowsList.size(); i-- > 0;)
        if (_bulletRowsList[i] && _bulletRowsList[i]->ActiveSelf()) return _bulletRowsList[i].Get();
    return _leader.Get();
}

void BulletsController::UpdateLength(int val) {
    if (val >= 1) {
        // With no row left there is nothing to hang new rows on.
        if (_bulletRowsList.empty()) return;
        Entity& army = GetEntity();
        for (int n = 0; n < val; ++n) {
            // Chosen again on each pass: the row just added is active and last in the list, so new
            // rows chase one another in a chain.
            Entity* anchor = NewRowAnchor();
            Entity* row = _bulletPool ? _bulletPool->GetBullet(bulletRowPrefab) : nullptr;
            if (!row || !anchor) continue;
            // A reused row may still show bullets from its earlier use. Resetting it first lets
            // the `w` widening steps below start from the template, as for a new row.
            if (BulletsRow* r = row->GetComponent<BulletsRow>()) r->ResetToTemplate();
            // The pool may hand back a spent row that is still listed. Its old entry goes, so the
            // append below does not list it twice.
            auto listed = std::find_if(_bulletRowsList.begin(), _bulletRowsList.end(),
                                       [row](const Ref<Entity>& e) { return e == row; });
            if (listed != _bulletRowsList.end()) _bulletRowsList.erase(listed);
            row->SetParent(&army, true);
            row->SetPosition(anchor->Position());
            row->SetRotation(anchor->Rotation());
            row->SetAsLastSibling();
            // Set here because Follower looks for a target itself only when it has none, and a
            // reused row would go on chasing its old one.
            if (Follower* f = row->GetComponent<Follower>()) f->target = anchor;
            row->SetActive(true);
            _bulletRowsList.push_back(row->Handle());
            if (BulletsRow* r = row->GetComponent<BulletsRow>())
                for (int k = 0; k < w; ++k) r->IncreaseWidth();
        }
        l = SaturatingAdd(l, val);
        _totalBullets = Product(w, l);
        PlayGateClip(true);
        return;
    }

    int64_t b = -static_cast<int64_t>(val);
    if (b < l) {
        const size_t taken =
            static_cast<size_t>(std::min<int64_t>(b, static_cast<int64_t>(_bulletRowsList.size())));
        // The bursts need the rows' places, so they go off before RemoveRow unlists the rows. With
        // 12 rows listed and b = 5, they start at index 7, the first of the last five.
        BurstRows(_bulletRowsList.size() - taken);
        for (int64_t n = 0; n < b && !_bulletRowsList.empty(); ++n) RemoveRow(_bulletRowsList.size() - 1);
        l = static_cast<int>(l - b);
    } else {
        // A loss of `l` or more takes every listed row and ends the level as failed.
        BurstRows(0);
        while (!_bulletRowsList.empty()) RemoveRow(_bulletRowsList.size() - 1);
        // The total is recounted as w × l on this path, not lowered: the loss is said here, as
        // the whole of what the counter then reads, and the recount itself is not shown.
        _totalBullets = Product(w, l);
        _shownTotal = _totalBullets;
        ShowChange(-_totalBullets);
        if (UIController* hud = UIController::instance) hud->ShowFailReason(texts::kFailNoRows);
        if (MainController::instance) MainController::instance->SetActionType(GameState::Levelfail);
    }
    _totalBullets = Product(w, l);
    PlayGateClip(false);
}

void BulletsController::BurstRows(size_t from) {
    std::vector<glm::vec3> places;
    for (size_t i = from; i < _bulletRowsList.size(); ++i)
        if (Entity* row = _bulletRowsList[i].Get(); row && row->ActiveSelf())
            places.push_back(row->Position());
    if (places.empty()) return;
    // A long army that goes at once bursts at a spread of its rows, not at every one of them.
    const size_t step = (places.size() + kMostRowBursts - 1) / kMostRowBursts;
    // The step is rounded up to keep within the limit of 24: 24 places give step 1 and 24 bursts,
    // 25 give step 2 and 13 bursts, 50 give step 3 and 17 bursts.
    for (size_t i = 0; i < places.size(); i += step)
        Burst::Spawn(places[i] + glm::vec3(0.0f, kRowBurstHeight, 0.0f), RowBurst());
}

void BulletsController::RemoveRow(size_t index) {
    // Copied out before the erase, which removes the list's own handle. An empty handle just loses
    // its entry.
    Ref<Entity> row = _bulletRowsList[index];
    _bulletRowsList.erase(_bulletRowsList.begin() + static_cast<long>(index));
    if (!row) return;
    row->SetParent(nullptr, true);
    RetireRow(*row);
}

// Leaves the list and the parent alone. RemoveRow handles those beforehand, while the spending
// routines keep the entry so that the indices they walk do not shift.
void BulletsController::RetireRow(Entity& row) {
    row.SetActive(false);
    if (!_bulletPool || !_bulletPool->Holds(row)) Destroy(row);
}

void BulletsController::SpawnLooseBullet(bool removed, glm::vec3 position) {
    if (!removed || bulletPrefab.empty()) return;
    if (Entity* bullet = SpawnAsBuilt(GetEngine(), bulletPrefab)) bullet->SetPosition(position);
}

Routine BulletsController::SpendBulletsForSniper() {
    int i = static_cast<int>(_bulletRowsList.size());
    // Spent rows stay listed, so the halfway mark holds unless something else changes the list: 10
    // rows spend indices 9 to 5, 7 rows spend 6 to 3.
    while (--i >= static_cast<int>(_bulletRowsList.size()) / 2) {
        // The list may shrink during a wait; indices past its new end are stepped over.
        if (i >= static_cast<int>(_bulletRowsList.size())) continue;
        Ref<Entity> row = _bulletRowsList[static_cast<size_t>(i)];
        if (!row || !row->ActiveSelf()) continue;
        RetireRow(*row);
        // Shorter than a tick: one row a tick.
        co_await Seconds(0.001);
        _totalBullets = SaturatingAdd(_totalBullets, -1);
    }
    co_await Seconds(1.5);
    // Switched on before Shooting is requested, so it is already active when that request is made.
    if (shootingEnvironment) shootingEnvironment->SetActive(true);
    if (MainController::instance) MainController::instance->SetActionType(GameState::Shooting);
    if (UIController::instance && UIController::instance->sniperPanel)
        UIController::instance->sniperPanel->SetActive(false);
}

Routine BulletsController::ReachedFinishLine() {
    if (MainController::instance) MainController::instance->SetActionType(GameState::FinishReached);
    int rows = static_cast<int>(_bulletRowsList.size());
    // Both routines are started on their own controllers and not awaited, so the icons, the year
    // count and the row removal run side by side.
    if (EffectsController* effects = EffectsController::instance)
        effects->StartRoutine(effects->PlayBulletsCollectionEffect(rows));
    if (EvolutionController* evolution = EvolutionController::instance)
        evolution->StartRoutine(evolution->FinishLineCalculateYears());
    for (int i = rows - 1; i >= 0; --i) {
        if (i >= static_cast<int>(_bulletRowsList.size())) continue;
        Ref<Entity> row = _bulletRowsList[static_cast<size_t>(i)];
        // Rows spent earlier at a sniper collider may still be listed; they are passed over
        // without using up a tick.
        if (!row || !row->ActiveSelf()) continue;
        RetireRow(*row);
        // Shorter than a tick: one row a tick.
        co_await Seconds(0.001);
    }
    LogLine("COUNT = " + std::to_string(_bulletRowsList.size()));
}

void BulletsController::PlayGateClip(bool positive) const {
    SoundsController* sounds = SoundsController::instance;
    if (!sounds) return;
    sounds->PlayClip(positive ? sounds->gateEnterPositive : sounds->gateEnterNegative);
}

}  // namespace salvo
