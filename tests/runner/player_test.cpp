// The runner's count: gates, the pistols it shows, and how a run ends.
#include <climits>

#include "core/floating_number.h"
#include "platform/ui.h"
#include "runner/bullets.h"
#include "runner/car.h"
#include "runner/devil_enemy.h"
#include "runner/runner_count.h"
#include "runner_fixture.h"

namespace salvo::testing {
namespace {

// Checks the runner by calling its contact handler directly and stepping frames, then reading the
// count, its label, the pistols and the end panels. Where a test needs a run in progress, it
// builds the scene, steps frames and only then sets gamerun by hand, sometimes with a starting
// count. Doors change the count, the finish starts a countdown, and an ending shows its panel,
// which the tests look for after some more frames. The steering tests feed pointer positions
// instead and read the runner's x.
struct GateCase {
    const char* name;
    int before;
    type_operation type;
    int number;
    int after;
    bool lost;
    const char* told;  // what rises over the runner
    bool gain;         // green, else red
};

class GateOperation : public RunnerTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(GateOperation, AppliesOnceAndShowsTheCount) {
    const GateCase& c = GetParam();
    Build();
    Frames(1);
    player->gamerun = true;
    player->counter = c.before;
    OperationType& door = Door(c.type, c.number);
    Touch(door);
    EXPECT_EQ(player->counter, c.after);
    EXPECT_EQ(CountLabel(), short_count(c.after));
    EXPECT_EQ(player->gamerun, !c.lost);
    std::vector<FloatingNumber*> told = engine.FindComponents<FloatingNumber>();
    // No frame runs between the touch and this search, so the number has to be created inside the
    // contact call itself. The assertion also keeps told[0] from being read out of an empty
    // vector.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0]->GetEntity().Parent(), &player->GetEntity()) << "it travels with the runner";
    const Label& label = *told[0]->GetComponent<Label>();
    EXPECT_EQ(label.Text(), c.told);
    EXPECT_EQ(label.color.g > label.color.r, c.gain);
    EXPECT_FALSE(door.active);
    // In the cases that are not lost, the same wait shows that no lose panel turns up late.
    RunFor(2.1);
    EXPECT_EQ(Showing(ui->losepanel), c.lost);
    // A door counts once.
    Touch(door);
    // With Plus, a second application would read 27 instead of 15. Times one and divide by one
    // leave 6 either way, so for them the check on active above is what shows the door used up.
    EXPECT_EQ(player->counter, c.after);
}

// Integer division gives 7 / 2 = 3 and 3 / 4 = 0, and a count of zero or below loses. The
// saturating rows would leave the int range: 2^30 times 4 is 2^32, so the result has to be clamped
// to INT_MAX. The colour follows the kind of operation, not its effect: ×1 is green and ÷1 red
// though both leave 6.
INSTANTIATE_TEST_SUITE_P(
    Runner, GateOperation,
    ::testing::Values(
        GateCase{"Plus", 3, type_operation::increase, 12, 15, false, "+12", true},
        GateCase{"DivisionTruncates", 7, type_operation::div, 2, 3, false, "÷2", false},
        GateCase{"DivisionToZeroLoses", 3, type_operation::div, 4, 0, true, "÷4", false},
        GateCase{"MinusBelowZeroShowsTheNegativeCount", 5, type_operation::decrease, 9, -4, true, "-9",
                 false},
        GateCase{"TimesOneIsUsedUp", 6, type_operation::multi, 1, 6, false, "×1", true},
        GateCase{"DivideByOneIsUsedUp", 6, type_operation::div, 1, 6, false, "÷1", false},
        GateCase{"PlusSaturates", INT_MAX - 1, type_operation::increase, 5, INT_MAX, false, "+5", true},
        GateCase{"TimesSaturates", 1 << 30, type_operation::multi, 4, INT_MAX, false, "×4", true},
        GateCase{"MinusSaturates", INT_MIN + 2, type_operation::decrease, 40, INT_MIN, true, "-40", false}),
    [](const auto& p) { return std::string(p.param.name); });

// The count's badge: in full up to four digits, then short, cut rather than rounded, and on one
// line at any size.
TEST(RunnerCount, ReadsShortOnItsBadge) {
    struct Case {
        int count;
        const char* shown;
    };
    // 万 is ten thousand and 亿 a hundred million, so 26658 is 2.6658万 and is cut to 2.6万. 10000
    // shows no ".0", and 1234567 drops its tenth altogether. INT_MIN is listed because its
    // magnitude does not fit an int, so a plain negation would overflow.
    for (Case c :
         {Case{0, "0"}, Case{9999, "9999"}, Case{10000, "1万"}, Case{26658, "2.6万"}, Case{123456, "12.3万"},
          Case{999999, "99.9万"}, Case{1234567, "123万"}, Case{99999999, "9999万"}, Case{120000000, "1.2亿"},
          Case{INT_MAX, "21亿"}, Case{-4, "-4"}, Case{-26658, "-2.6万"}, Case{INT_MIN, "-21亿"}})
        EXPECT_EQ(short_count(c.count), c.shown) << c.count;
    EXPECT_FLOAT_EQ(count_fit("9999", 84.0f, 220.0f), 1.0f);
    // The factor scales the font: 1 means the text fits as it is. A longer text must shrink, yet
    // stay above half size.
    const float fit = count_fit("-9999万", 84.0f, 220.0f);
    EXPECT_LT(fit, 1.0f);
    EXPECT_GT(fit, 0.5f);
}

TEST_F(RunnerTest, TheCountStaysOnOneLineOfItsBadge) {
    Build();
    Frames(1);
    ui->counter_ui(99999999);
    EXPECT_EQ(CountLabel(), "9999万");
    EXPECT_FALSE(ui->counter->wrap);
    EXPECT_LT(ui->counter->fontSize, ui->counter_font_size);
    ui->counter_ui(12);
    // A short count after a long one gets the full size back, so the fit has to start from
    // counter_font_size and not from the size already shrunk.
    EXPECT_FLOAT_EQ(ui->counter->fontSize, ui->counter_font_size);
}

TEST_F(RunnerTest, OnlyTheFirstDoorOfAPairCounts) {
    Build();
    Frames(1);
    player->gamerun = true;
    OperationType& left = Door(type_operation::increase, 10, "Left");
    OperationType& right = Door(type_operation::multi, 3, "Right");
    // Door makes lone doors, so the pair is linked by hand, in both directions because either side
    // may be touched first.
    left.other_collider = right;
    right.other_collider = left;
    Touch(left);
    Touch(right);
    // The runner starts with 1, so the left door gives 1 + 10 = 11. If the right one counted as
    // well, this would be 33.
    EXPECT_EQ(player->counter, 11);
    EXPECT_FALSE(left.active);
    EXPECT_FALSE(right.active);
}

TEST_F(RunnerTest, StartsWithOnlyTheFirstPistolShown) {
    Build(5);
    Frames(2);
    EXPECT_EQ(player->counter, 1);
    EXPECT_EQ(Shown(), 1);
    EXPECT_EQ(player->pistols[0]->Name(), "Pistol");
    // Build fills pistols with bare slots; after the first frames the same indices hold the
    // spawned pistols. Child 0 is the template's model, whose renderer is off while the pistol is
    // not shown.
    EXPECT_EQ(player->pistols[3]->Name(), "pistol3");
    EXPECT_FALSE(player->pistols[3]->Child(0)->GetComponent<MeshRenderer>()->Enabled());
    // The copies stand where the slots are, under the row.
    EXPECT_EQ(player->pistols[2]->Parent(), player->pistols_parent.Get());
    // The fixture puts slot i at x = i, so the third pistol belongs at 2.
    EXPECT_FLOAT_EQ(player->pistols[2]->LocalPosition().x, 2.0f);
}

struct VisibleCase {
    int count;
    int shown;
};

class PistolsVisible : public RunnerTest, public ::testing::WithParamInterface<VisibleCase> {};

TEST_P(PistolsVisible, ShowAsManyAsTheCountUpToTheSlots) {
    Build(4);
    Frames(2);
    player->gamerun = true;
    // From zero, the door's number becomes the count itself; the usual start of 1 would make it
    // one too high.
    player->counter = 0;
    Touch(Door(type_operation::increase, GetParam().count));
    EXPECT_EQ(Shown(), GetParam().shown);
    EXPECT_EQ(CountLabel(), std::to_string(GetParam().count));
}

INSTANTIATE_TEST_SUITE_P(Runner, PistolsVisible,
                         ::testing::Values(VisibleCase{3, 3}, VisibleCase{4, 4}, VisibleCase{9, 4}),
                         [](const auto& p) { return "Count" + std::to_string(p.param.count); });

TEST_F(RunnerTest, AStoredSkinOutsideTheTemplatesUsesSkinZero) {
    // With this marker present the starting values are not written, so the 7 stored next survives
    // the first frame. The fixture has one template, which leaves 0 as the only valid skin.
    Prefs().SetInt("firsttime_genaral", 0);
    Prefs().SetInt("activSkin", 7);
    Build(2);
    Frames(2);
    EXPECT_EQ(player->pistols.size(), 2u);
    EXPECT_TRUE(player->pistols[0]);
    EXPECT_TRUE(LogHas(engine, "activSkin 7"));
    // The fallback applies to this run only; the stored choice is left as it was.
    EXPECT_EQ(Prefs().GetInt("activSkin"), 7);
}

TEST_F(RunnerTest, BarrelsAndWallsEndTheRunButAnInactiveDevilIsPassed) {
    Build();
    Frames(1);
    player->gamerun = true;
    Entity& devil = Tagged("devil");
    DevilEnemy* d;
    {
        Engine::BuildScope scope(engine);
        d = &devil.AddComponent<DevilEnemy>();
    }
    Frames(1);
    d->active = false;
    Touch(devil);
    EXPECT_TRUE(player->gamerun);
    d->active = true;
    Touch(devil);
    EXPECT_FALSE(player->gamerun);

    // After the run is over nothing more happens: no second ending.
    Touch(Tagged("barrell"));
    Touch(Door(type_operation::increase, 5));
    EXPECT_EQ(player->counter, 1);
    // Long enough for a win panel too, which the countdown test sees within 3.1 seconds of the
    // run's end.
    RunFor(3.5);
    EXPECT_TRUE(Showing(ui->losepanel));
    EXPECT_FALSE(Showing(ui->winpanel));
}

TEST_F(RunnerTest, TheCountdownRunsAtAHundredASecondAndClearsTheBullets) {
    Build();
    Frames(1);
    player->gamerun = true;
    player->counter = 150;
    Entity& finish = Tagged("finish");
    Touch(finish);
    EXPECT_TRUE(player->is_final);
    engine.AddSubsystem(std::make_unique<PhysicsWorld>());
    Bullets* bullets;
    {
        Engine::BuildScope scope(engine);
        bullets = &SceneNow().CreateEntity("Bullets").AddComponent<Bullets>();
    }
    // One bullet has to be in flight, or the check for an empty list below would prove nothing.
    bullets->fire({0.0f, 0.0f, 0.0f}, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), 1.0f);
    RunFor(1.0);
    // 150 less a hundred a second leaves 50 after one second; the margin of 3 allows for whole
    // frames. The count runs out at 1.5 seconds, so the next 0.6 pass the end.
    EXPECT_NEAR(std::stoi(CountLabel()), 50, 3);
    EXPECT_TRUE(player->gamerun);
    RunFor(0.6);
    EXPECT_FALSE(player->gamerun);
    EXPECT_EQ(CountLabel(), "0");
    EXPECT_TRUE(bullets->in_flight().empty());
    RunFor(3.1);
    EXPECT_TRUE(Showing(ui->winpanel));
}

TEST_F(RunnerTest, SteeringStopsAtTheRoadsEdges) {
    Build();
    Frames(1);
    player->gamerun = true;
    Input& input = engine.GetInput();
    input.PointerDown({540.0f, 600.0f});
    Frames(1);
    for (float x : {1080.0f, 0.0f}) {
        for (int i = 0; i < 40; ++i) {
            input.PointerMove({x, 600.0f});
            Frames(1);
            // Back to the middle, so that each round ends with a fresh outward drag. The last one
            // goes left, which is why the runner must finish on the left edge.
            input.PointerMove({540.0f, 600.0f});
            Frames(1);
            input.PointerMove({x, 600.0f});
            Frames(1);
        }
        EXPECT_LE(std::abs(player->GetEntity().Position().x), 15.0f);
    }
    // The bound inside the loop would also hold for a runner that never moved; this shows that the
    // edge is really reached.
    EXPECT_FLOAT_EQ(player->GetEntity().Position().x, -15.0f);
}

class SteeringAtFrameRate : public RunnerTest, public ::testing::WithParamInterface<int> {};

TEST_P(SteeringAtFrameRate, TheSameDragMovesTheRunnerAlike) {
    Build();
    Frames(1);
    player->gamerun = true;
    // The tick length is the parameter here: the gain must not depend on it.
    engine.SetTickLength(1.0 / GetParam());
    Input& input = engine.GetInput();
    input.PointerDown({540.0f, 600.0f});
    engine.Frame();
    // 120 pixels to the right over a tenth of a second, in steps of the frame.
    int steps = GetParam() / 10;
    // At 30 frames a second this is 3 steps of 40 pixels, at 60 it is 6 of 20, and at 120 it is 12
    // of 10. The drag and its duration are the same each time.
    for (int i = 1; i <= steps; ++i) {
        input.PointerMove({540.0f + 120.0f * i / steps, 600.0f});
        engine.Frame();
    }
    EXPECT_NEAR(player->GetEntity().Position().x, 120.0f * player->steer_per_pixel(), 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Runner, SteeringAtFrameRate, ::testing::Values(30, 60, 120),
                         [](const auto& p) { return std::to_string(p.param) + "fps"; });

}  // namespace
}  // namespace salvo::testing
