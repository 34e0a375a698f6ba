// Every text the pistol runner shows the player.
#pragma once

#include <array>

namespace salvo::runner_text {

// Level labels read "关卡 " followed by the level number.
inline constexpr const char* kLevelPrefix = "关卡 ";
inline constexpr const char* kStartHint = "按住并左右拖动";
inline constexpr const char* kStartTap = "点击开始";
inline constexpr const char* kShopButton = "皮肤";
inline constexpr const char* kWinTitle = "胜利！";
inline constexpr const char* kLoseTitle = "失败";
inline constexpr const char* kNext = "下一关";
inline constexpr const char* kRetry = "重试";
// The end panels: the coins of the run ("本局金币 +15"), and what ended a lost run.
inline constexpr const char* kCoinsEarnedPrefix = "本局金币 +";
inline constexpr const char* kLostToBarrel = "撞上了油桶";
inline constexpr const char* kLostToWall = "撞上了墙";
inline constexpr const char* kLostToDevil = "被恶魔抓住了";
inline constexpr const char* kLostAllPistols = "手枪数量归零了";
inline constexpr const char* kShopTitle = "皮肤商店";
inline constexpr const char* kBack = "返回";
// Asks about leaving the run for the main menu, as the Back key does.
inline constexpr const char* kMenu = "菜单";
inline constexpr const char* kSelect = "选择";
inline constexpr const char* kInUse = "使用中";
// Shown for a moment when a tap asks for a skin the coins do not pay for.
inline constexpr const char* kShortOfCoins = "金币不足";
inline constexpr const char* kRewardCoins = "看视频 +40";
inline constexpr const char* kHiddenDoor = "?";
// Large counts read in ten-thousands and hundred-millions: "2.6万", "3亿".
inline constexpr const char* kTenThousand = "万";
inline constexpr const char* kHundredMillion = "亿";

// The six pistol skins, by skin index.
inline constexpr std::array<const char*, 6> kSkinNames = {"经典", "黄金", "霓虹", "迷彩", "冰晶", "熔岩"};

}  // namespace salvo::runner_text
