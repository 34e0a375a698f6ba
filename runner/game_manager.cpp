#include "runner/game_manager.h"

#include "platform/loop.h"
#include "platform/prefs.h"

namespace salvo {

using namespace runner_keys;

GameManager::~GameManager() {
    if (instance == this) instance = nullptr;
}

void GameManager::OnCreate() {
    if (instance && instance != this) {
        Destroy(GetEntity());
    } else {
        instance = this;
        GetEngine().KeepAcrossLoads(GetEntity());
    }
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
    return Prefs().GetInt(kSkinPrefix + std::to_string(i), 0);
}
void GameManager::setskin(int i, int value) {
    Prefs().SetInt(kSkinPrefix + std::to_string(i), value);
}
int GameManager::getactivSkin() const {
    return Prefs().GetInt(kActiveSkin, 0);
}
void GameManager::setactivSkin(int skin) {
    Prefs().SetInt(kActiveSkin, skin);
}
int GameManager::getcountActive() const {
    return Prefs().GetInt(kCount, 0);
}
void GameManager::setcountActive(int count) {
    Prefs().SetInt(kCount, count);
}
int GameManager::get_devil_count() const {
    return Prefs().GetInt(kDevil, 0);
}
void GameManager::set_devil_count(int count) {
    Prefs().SetInt(kDevil, count);
}

void GameManager::onstartfirsttime() {
    PrefStore& prefs = Prefs();
    if (prefs.HasKey(kFirstTime)) return;
    prefs.SetInt(kLevel, 0);
    prefs.SetInt(kFirstTime, 0);
    prefs.SetInt(kDevil, 0);
    prefs.SetInt(kCoin, 0);
    prefs.SetInt(std::string(kSkinPrefix) + "0", 1);
    prefs.SetInt(kActiveSkin, 0);
    prefs.SetInt(kCount, 1);
}

void GameManager::resetall() {
    Prefs().DeleteKey(kFirstTime);
    GetEngine().LoadScene(GetEngine().ActiveScene().BuildIndex());
}

}  // namespace salvo
