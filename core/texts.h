// Every text a player reads in the level scenes (core, gun, army, finales, AdEvent and their scene
// builders), in one table so the wording can be checked and changed in one place.
#pragma once

#include <string>

namespace salvo::texts {

// HUD.
inline std::string Mission(int level) {
    return "任务 " + std::to_string(level);
}
inline constexpr const char* kHoldAndDrag = "按住并左右拖动";
inline constexpr const char* kBackToMenu = "菜单";

// Gates.
inline constexpr const char* kGateLength = "长度";
inline constexpr const char* kGateWidth = "宽度";

// The track.
inline constexpr const char* kFinish = "终点";

// End screens.
inline constexpr const char* kWin = "胜利！";
inline constexpr const char* kNextLevel = "下一关";
inline constexpr const char* kFail = "失败";
inline constexpr const char* kRetry = "重试";
// What ended a lost level, on the fail screen.
inline constexpr const char* kFailNoRows = "长度门拿走了全部子弹行";

// The double-bullets offer.
inline constexpr const char* kDoubleBullets = "双倍子弹";
inline constexpr const char* kDoubleBulletsInfo = "看一段视频，子弹大军的行数翻倍！";
inline constexpr const char* kWatchVideo = "观看视频";
inline constexpr const char* kNoThanks = "不用了，谢谢";
inline constexpr const char* kBulletsDoubled = "子弹翻倍！";

// The coin multiplier on the win screen.
inline constexpr const char* kStopTheArrow = "停住箭头，领取金币！";
inline constexpr const char* kWatchVideoForCoins = "观看视频 领取金币";
inline std::string CoinsClaimed(int coins) {
    return "太棒了，你获得 " + std::to_string(coins) + " 金钱 !!";
}

// A toast when progress could not be written to the store yet; it is kept and saved later.
inline constexpr const char* kSaveFailed = "存档失败，稍后重试";

// The gun run: the evolution screen and the upgrade gates' captions.
inline constexpr const char* kGunEvolution = "枪械进化";
inline constexpr const char* kYearsCaption = "年份";
inline constexpr const char* kTapToSkip = "点击屏幕跳过";
// Shown the first time a player reaches the gun run.
inline constexpr const char* kGunRunHint = "左右拖动，带枪械穿过升级门";
inline constexpr const char* kFasterFire = "射速提升";
inline constexpr const char* kStrongerShot = "威力提升";
inline constexpr const char* kHitThreeTimes = "命中3次";
inline constexpr const char* kGateFireRate = "射速";
inline constexpr const char* kGateRange = "范围";
inline constexpr const char* kGateDurability = "耐用";
inline constexpr const char* kGateDamage = "伤害";
inline constexpr const char* kGateSplit = "分裂";

// The shooting finales.
inline constexpr const char* kBulletCollection = "子弹收集中…";
inline constexpr const char* kScopeButton = "瞄准";
inline constexpr const char* kSniperHint = "按住瞄准键拖动，松手开枪";
inline constexpr const char* kFireButton = "开火";
inline constexpr const char* kMinigunHint = "按住开火键拖动扫射";
inline constexpr const char* kCommandoHint = "点击敌人射击";
inline constexpr const char* kKills = "击杀";
// The commando's tally of enemies down against its target.
inline std::string CommandoTally(int down, int target) {
    return "已击倒 " + std::to_string(down) + " / " + std::to_string(target);
}

}  // namespace salvo::texts
