/*
 * Keeps the runner's progress in the preference store, with no cached copy, so each getter sees
 * the latest write. The first manager created claims `instance` and is kept across scene loads;
 * others schedule their own removal. Missing keys read as 0.
 */
#include "runner/game_manager.h"

#include "platform/loop.h"
#include "platform/prefs.h"

namespace salvo {

SALVO_DEFINE_KIND(GameManager);

using namespace runner_keys;

namespace {

// The key of whether skin `i` is owned: "skin0", "skin1"...
std::string SkinKey(int i) {
    return kSkinPrefix + std::to_string(i);
}

}  // namespace

GameManager::~GameManager() {
    // A duplicate being removed must not clear the pointer to the manager that stays.
    if (instance == this) instance = nullptr;
}

void GameManager::OnCreate() {
    if (instance && instance != this) {
        Destroy(GetEntity());
    } else {
        instance = this;
        GetEngine().KeepAcrossLoads(GetEntity());
    }
    // Runs for a duplicate too: one created after resetall has deleted the marker writes the
    // starting values, though the kept manager's OnCreate does not run again.
    onstartfirsttime();
}

int GameManager::getlevel() const {
    return Prefs().GetInt(kLevel, 0);
}
void GameManager::setLevel(int level) {
    Prefs().SetInt(kLevel, level);
}
int GameManager::getcoin() const {
    return Prefs().GetInt(kCoin, 0);
}
void GameManager::setcoin(int coins) {
    Prefs().SetInt(kCoin, coins);
}
int GameManager::getskin(int i) const {
    return Prefs().GetInt(SkinKey(i), 0);
}
int GameManager::getactivSkin() const {
    return Prefs().GetInt(kActiveSkin, 0);
}
void GameManager::setactivSkin(int skin) {
    Prefs().SetInt(kActiveSkin, skin);
}
int GameManager::get_devil_count() const {
    return Prefs().GetInt(kDevil, 0);
}
void GameManager::set_devil_count(int count) {
    Prefs().SetInt(kDevil, count);
}

void GameManager::onstartfirsttime() {
    PrefStore& prefs = Prefs();
    // Tests that the key exists, not its value, which is stored as 0.
    if (prefs.HasKey(kFirstTime)) return;
    prefs.Commit(PrefChange()
                     .Set(kLevel, 0)
                     .Set(kFirstTime, 0)
                     .Set(kDevil, 0)
                     .Set(kCoin, 0)
                     .Set(SkinKey(0), 1)
                     .Set(kActiveSkin, 0)
                     .Set(kCount, 1));
}

void GameManager::add_coins(int amount) {
    Prefs().Add(kCoin, amount, 0);
}

// Checks neither balance nor ownership, so the caller must, as btn_buy does. At price 100, 250
// coins become 150.
void GameManager::buy_skin(int i, int price) {
    Prefs().Commit(PrefChange().Add(kCoin, -price, 0).Set(SkinKey(i), 1).Add(kCount, 1, 0));
}

void GameManager::resetall() {
    Prefs().DeleteKey(kFirstTime);
    GetEngine().LoadScene(GetEngine().ActiveScene().BuildIndex());
}

}  // namespace salvo
