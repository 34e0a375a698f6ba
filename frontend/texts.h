// The texts of the consent form, the splash, the main menu and its panels.
#pragma once

namespace salvo::frontend_texts {

// The consent text, line by line; the build's values (company, address, date, jurisdiction and
// product title) are put in by ConstantData.
inline constexpr const char* kPolicyTitle = "用户隐私政策";
inline constexpr const char* kCompanyPrefix = "运营方：";
inline constexpr const char* kAddressPrefix = "联系地址：";
inline constexpr const char* kEffectivePrefix = "生效日期：";
inline constexpr const char* kNoticeClause =
    "为了优化个性化服务和广告投放，本游戏会收集和处理以下信息，并仅为此目的与我们的广告合作伙伴共享：";
inline constexpr const char* kDeviceInfo =
    "1. 设备信息：设备标识符、MAC地址、设备型号、品牌、应用包名、应用版本号、屏幕分辨率和像素密度；";
inline constexpr const char* kNetworkInfo = "2. 网络信息：网络连接状态、网络接入方式和类型、IP地址；";
inline constexpr const char* kUsageInfo = "3. 使用信息：广告的展示、点击和下载情况。";
inline constexpr const char* kStoragePrefix = "上述信息将被发送并存储于位于";
inline constexpr const char* kStorageSuffix =
    "的服务器，保存期限为60天，期满后删除，法律法规另有规定的除外。";
inline constexpr const char* kRefusalClause =
    "如您不同意上述信息的收集，或不同意所涉及的手机权限和功能，本软件将无法正常运行；您可以通过卸载或退出本软"
    "件来终止信息的收集和上传。";
inline constexpr const char* kReminderHeading = "温馨提示";
inline constexpr const char* kReminderIntro =
    "为遵循最新的法律法规及监管要求，我们更新了《用户协议》和《隐私政策》，主要内容如下：";
inline constexpr const char* kReminderPoint1 = "（1）《用户协议》中关于收集和使用个人设备用户信息的说明；";
inline constexpr const char* kReminderPoint2 =
    "（2）《隐私政策》中关于与集成的软件开发工具包服务商共享数据以及相关收集和使用情况的说明。";
inline constexpr const char* kReminderClose = "详情请阅读完整的《隐私政策》。";

// The consent form.
inline constexpr const char* kAgreeFormTitle = "用户协议与隐私政策";
inline constexpr const char* kAgree = "同意";
inline constexpr const char* kRefuse = "拒绝";
inline constexpr const char* kScrollHint = "上下滑动阅读全文";
// Shown after a refusal: the game stays on the form, and says why.
inline constexpr const char* kRefusedNotice = "需要您同意用户协议与隐私政策后才能开始游戏";

// The splash.
inline constexpr const char* kSplashTagline = "拖动手指，带领你的子弹大军";
inline constexpr const char* kSplashLoading = "加载中…";

// The main menu.
inline constexpr const char* kStartGame = "开始游戏";
inline constexpr const char* kRunnerMode = "手枪跑酷";
inline constexpr const char* kPrivacy = "隐私政策";
inline constexpr const char* kCustomerService = "客服";
inline constexpr const char* kMoreGames = "更多游戏";
inline constexpr const char* kClearData = "清除数据";
inline constexpr const char* kSettings = "设置";
inline constexpr const char* kTreasureBox = "宝箱";
inline constexpr const char* kLevelPrefix = "第 ";
inline constexpr const char* kLevelSuffix = " 关";
// The developer log line of the menu: the number of scenes, then this word.
inline constexpr const char* kSceneCountWord = "数量";

// The quit question of the Back key on the menu.
inline constexpr const char* kQuitQuestion = "退出游戏？";
inline constexpr const char* kQuitYes = "退出";
inline constexpr const char* kQuitNo = "继续玩";

// The question before leaving a level or a run for the menu.
inline constexpr const char* kLeaveQuestion = "退出本关？";
inline constexpr const char* kLeaveConfirm = "确定";
inline constexpr const char* kLeaveCancel = "取消";

// The settings panel.
inline constexpr const char* kSettingsTitle = "设置";
inline constexpr const char* kSound = "音效";
inline constexpr const char* kVibration = "振动";
inline constexpr const char* kOn = "开";
inline constexpr const char* kOff = "关";
inline constexpr const char* kClose = "关闭";
// Shown in a run that records its input: saves the recording so far.
inline constexpr const char* kSaveRecording = "保存录像";

// The treasure-box panel.
inline constexpr const char* kBoxTitle = "幸运宝箱";
// Opening the box plays a video and nothing more: the hint says so, and promises no coins.
inline constexpr const char* kBoxHint = "快速连续点击，装满一半即可开启宝箱：观看一段视频，不发放金币或奖励";
inline constexpr const char* kBoxTap = "点击";

// What the ad service shows over the game: its placeholder ads and its pages (titled as the
// menu's links; the close button is the settings panel's).
inline constexpr const char* kRewardedAdTitle = "激励视频广告";
inline constexpr const char* kRewardedAdBody = "看完视频即可获得奖励";
inline constexpr const char* kInterstitialAdTitle = "插屏广告";
inline constexpr const char* kTreasureBoxAdTitle = "宝箱广告";
// The video the treasure box opens carries no reward key: it pays nothing, and says so.
inline constexpr const char* kNoRewardAdBody = "观看本视频不发放游戏奖励";
// The word under the ad service's small chest on the menu.
inline constexpr const char* kTreasureBoxAdCaption = "宝箱";
inline constexpr const char* kAdPlaceholderBody = "广告位";
inline constexpr const char* kPrivacyPageSummary =
    "我们仅在您同意后，为个性化服务和广告投放收集设备、网络和广告使用信息，保存60天后删除。您可以随时通过卸载"
    "或退出本软件停止收集。";
inline constexpr const char* kCustomerServiceTitle = "客服中心";
// The customer-service page names where to write: the operator and its address from the build's
// settings are put between these parts.
inline constexpr const char* kCustomerServiceIntro = "如有问题或建议，请写信联系我们：";
inline constexpr const char* kCustomerServiceCompany = "运营方：";
inline constexpr const char* kCustomerServiceAddress = "地址：";
inline constexpr const char* kMoreGamesBody = "更多精彩游戏即将上线，敬请期待！";

// The confirmation before the application's data is cleared (titled as the menu's link).
inline constexpr const char* kClearDataWarning =
    "将删除本机保存的全部进度、金币和设置，且无法恢复。确定要清除吗？";
inline constexpr const char* kClearDataCancel = "取消";
inline constexpr const char* kClearDataConfirm = "确定";

}  // namespace salvo::frontend_texts
