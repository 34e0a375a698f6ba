// A win is kept however the player leaves the window from the win screen: by closing it, or by
// Back and then 确定; the next start from the menu opens the next level. The game itself, as a
// player starts it, under a display (xvfb-run).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace salvo {
namespace {

namespace fs = std::filesystem;

class WinKept : public ::testing::Test {
  protected:
    WinKept() {
        work = fs::path(::testing::TempDir()) / ("salvo-win-" + std::to_string(::getpid()));
        fs::create_directories(work);
    }
    ~WinKept() override { fs::remove_all(work); }

    // Runs the game in `work` with these arguments and returns its report.
    nlohmann::json Run(const std::string& args) {
        std::string command = "cd '" + work.string() + "' && '" SALVO_BINARY "' " + args +
                              " --seed 1 --report report.json >out.txt 2>err.txt";
        int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << args << "\n" << Read("err.txt");
        return nlohmann::json::parse(Read("report.json"));
    }
    std::string Read(const std::string& name) {
        std::ifstream in(work / name);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static bool Shown(const nlohmann::json& report, const std::string& path) {
        for (const auto& e : report["entities"])
            if (e["path"] == path) return e["active"].get<bool>();
        return false;
    }
    static void ExpectNextLevelStored(const nlohmann::json& report) {
        EXPECT_EQ(report["prefs"]["level"], 3);
        EXPECT_EQ(report["prefs"]["levelnumber"], 3);
        EXPECT_EQ(report["prefs"]["lastLevelPlayed"], 2);
    }

    fs::path work;
};

TEST_F(WinKept, LeavingTheWindowFromTheWinScreenKeepsTheWin) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display (run the tests under xvfb-run)";
    // When the bot wins the first level; its win screen shows 1.5 s later.
    const double won =
        Run("--headless --scene 2 --autoplay --until-state Levelwin --prefs :memory:")["time"].get<double>();
    const std::string onWinScreen = std::to_string(won + 2.0);

    // Closed on the win screen (a screenshot run ends there, as a closed window does).
    nlohmann::json closed = Run(
        "--scene 2 --autoplay --prefs closed.sqlite --size 180x320 --screenshot win.png --at " + onWinScreen);
    EXPECT_EQ(closed["state"], "Levelwin");
    EXPECT_TRUE(Shown(closed, "Canvas/WinCanvas"));
    ExpectNextLevelStored(closed);
    // Opened again on the menu, whose start the bot taps: the next level.
    nlohmann::json reopened = Run("--headless --scene 1 --autoplay --prefs closed.sqlite --seconds 3");
    EXPECT_EQ(reopened["scene"]["index"], 3);

    // Back and 确定 on the win screen: the menu, from which the bot starts the next level.
    std::ofstream(work / "back.json")
        << "[{\"t\": " << onWinScreen << ", \"back\": true}, {\"t\": " << std::to_string(won + 2.5)
        << ", \"click\": \"LeaveCanvas/LeaveQuestion/Panel/Confirm\"}]";
    nlohmann::json left =
        Run("--scene 2 --autoplay --prefs :memory: --input back.json --size 180x320 "
            "--screenshot next.png --at " +
            std::to_string(won + 4.0));
    EXPECT_EQ(left["scene"]["index"], 3);
    ExpectNextLevelStored(left);
}

}  // namespace
}  // namespace salvo
