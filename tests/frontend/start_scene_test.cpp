// The start scene: consent, splash and the way to the menu.
#include <gtest/gtest.h>

#include <string>

#include "frontend/constant_data.h"
#include "frontend/non_breaking_space_text.h"
#include "frontend/start_ui_manage.h"
#include "tests/frontend/front_fixture.h"

namespace salvo::testing {
namespace {

class StartSceneTest : public FrontEndTest {
  protected:
    // The constructor runs anew for each test, so a test starts on the consent form with no
    // earlier tap or stored value behind it.
    StartSceneTest() { Open(engine, kStartScene); }
    bool FormShown() { return Active(engine, "Canvas/AgreeForm"); }
    bool SplashShown() { return Active(engine, "Canvas/SplashForm"); }
};

TEST_F(StartSceneTest, ShowsTheConsentTextAndAsksForNothingBeforeAgreement) {
    EXPECT_TRUE(FormShown());
    EXPECT_FALSE(SplashShown());
    const std::string& text =
        Must(engine, "Canvas/AgreeForm/Panel/Scroll/Content").GetComponent<Label>()->Text();
    // With a start position of 0, rfind can match at index 0 or not at all, so this tests for a
    // prefix without scanning the text.
    EXPECT_EQ(text.rfind("用户隐私政策\r\n", 0), 0u) << "the title line comes first";
    // Five seconds is longer than the three-second splash, so a countdown that began without
    // agreement would have run out by the checks below.
    RunFor(engine, 5.0);
    EXPECT_TRUE(engine.Ads().Calls().empty());
    EXPECT_TRUE(engine.Prefs().All().empty());
}

TEST_F(StartSceneTest, AgreeShowsTheSplashAndOpensTheMenuThreeSecondsLaterOnce) {
    Tap("Canvas/AgreeForm/Panel/Agree");
    EXPECT_FALSE(FormShown());
    EXPECT_TRUE(SplashShown());
    // A second agreement during the splash (the button is gone, so through the component).
    RunFor(engine, 1.0);
    engine.FindComponent<StartUiManage>()->OnClickAgree();
    // This brings the clock to 2.9 s after the first agreement, just short of the three seconds;
    // the 0.2 s that follow carry it to 3.1 s.
    RunFor(engine, 1.9);
    EXPECT_EQ(SceneName(), "Start");
    RunFor(engine, 0.2);
    EXPECT_EQ(SceneName(), "Main");
    // Had the second agreement scheduled a load, the menu would open again (it logs each opening).
    RunFor(engine, 4.0);
    // The second agreement came at 1 s, so a load of its own would fall due at 4 s; the clock now
    // stands at about 7.1 s.
    EXPECT_EQ(SceneName(), "Main");
    int openings = 0;
    // The whole line must equal the scene count followed by the suffix, as + binds tighter than
    // ==; a match adds 1 and a mismatch 0.
    for (const std::string& line : engine.GetLog().Lines())
        openings += line == std::to_string(engine.Build().Count()) + "数量";
    EXPECT_EQ(openings, 1);
}

// Refusing starts nothing and stores nothing, but it says why the game does not go on.
TEST_F(StartSceneTest, RefuseLeavesTheFormOpenAndSaysWhy) {
    // Looks the notice up on each call. Find also returns inactive entities, which the test relies
    // on, since the notice exists but is off before the refusal.
    auto notice = [&] { return engine.ActiveScene().Find("Canvas/AgreeForm/Panel/RefusedNotice"); };
    ASSERT_NE(notice(), nullptr);
    EXPECT_FALSE(notice()->ActiveSelf());
    Tap("Canvas/AgreeForm/Panel/Refuse");
    RunFor(engine, 10.0);
    EXPECT_EQ(SceneName(), "Start");
    EXPECT_TRUE(FormShown());
    EXPECT_FALSE(SplashShown());
    EXPECT_TRUE(notice()->ActiveSelf());
    EXPECT_EQ(notice()->GetComponent<Label>()->Text(), "需要您同意用户协议与隐私政策后才能开始游戏");
    EXPECT_TRUE(engine.Prefs().All().empty());
}

TEST_F(StartSceneTest, BackDoesNothingOnTheConsentForm) {
    Back();
    RunFor(engine, 1.0);
    EXPECT_EQ(SceneName(), "Start");
    EXPECT_TRUE(FormShown());
    EXPECT_FALSE(engine.QuitRequested());
}

TEST(ConsentText, KeepsItsOrderWithTheBuildValuesAndCrLfLineEnds) {
    // Five distinct words, so that a value put in another's place turns up on the wrong line
    // below.
    ConsentValues v{"TITLE", "COMPANY", "ADDRESS", "DATE", "PLACE"};
    std::string text = ConstantData::MakeAgreeString(v);
    // Every line break is CR LF.
    for (size_t i = 0; i < text.size(); ++i) {
        // Testing i > 0 first keeps text[i - 1] from being read before the start of the string.
        if (text[i] == '\n') {
            EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << "bare LF at " << i;
        }
        if (text[i] == '\r') {
            EXPECT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "bare CR at " << i;
        }
    }
    std::vector<std::string> lines;
    // Splits at CR LF. For "a\r\nb" the first pass stores "a" and moves to index 3; the second
    // finds no break, and substr cuts the oversized length to the end, storing "b". The exit comes
    // after the push so that this last piece is kept.
    for (size_t from = 0;;) {
        size_t to = text.find("\r\n", from);
        lines.push_back(text.substr(from, to - from));
        if (to == std::string::npos) break;
        from = to + 2;
    }
    // Fatal, because the fixed indexes below need those lines to exist.
    ASSERT_GT(lines.size(), 14u);
    EXPECT_EQ(lines[0], "用户隐私政策");
    EXPECT_NE(lines[1].find("COMPANY"), std::string::npos);
    EXPECT_NE(lines[2].find("ADDRESS"), std::string::npos);
    EXPECT_NE(lines[3].find("DATE"), std::string::npos);
    // Zero doubles as "not found"; a missing line then fails the comparisons after the loop.
    size_t storage = 0, title = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find("PLACE") != std::string::npos) storage = i;
        if (lines[i] == "TITLE") title = i;
    }
    EXPECT_GT(storage, 3u);
    // Fatal, because a title left at 0 would make title - 1 wrap around as an unsigned index.
    ASSERT_GT(title, storage);
    // Three empty lines stand before the product's title; the reminder follows it.
    EXPECT_EQ(lines[title - 1] + lines[title - 2] + lines[title - 3], "");
    EXPECT_NE(lines.back().find("《隐私政策》"), std::string::npos);
    EXPECT_EQ(ConstantData::AgreeString, ConstantData::MakeAgreeString(ConstantData::BuildValues()));
}

TEST_F(FrontEndTest, NonBreakingSpacesReplaceSpacesWheneverTheLabelRebuilds) {
    engine.LoadSceneNow(kStartScene);
    Entity* e;
    {
        Engine::BuildScope scope(engine);
        e = &engine.ActiveScene().CreateEntity("Label");
        Layout(*e, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 100});
        e->AddComponent<Label>().SetText("a b  c");
        e->AddComponent<NonBreakingSpaceText>();
    }
    // The replacement happens as frames run, so each new text gets a frame before it is read back.
    // Spaces are replaced one for one: the double space becomes two non-breaking ones.
    Frames(1);
    Label& label = *e->GetComponent<Label>();
    EXPECT_EQ(label.Text(), "a\u00A0b\u00A0\u00A0c");
    label.SetText("新 的 文字");
    Frames(1);
    EXPECT_EQ(label.Text(), "新\u00A0的\u00A0文字");
    label.SetText("无空格");
    Frames(1);
    EXPECT_EQ(label.Text(), "无空格");
}

}  // namespace
}  // namespace salvo::testing
