#include <gtest/gtest.h>

#include <ostream>

#include "core/ui_controller.h"
#include "gun_fixture.h"

namespace salvo::testing {
namespace {

using T = ShooterGateElement::ShooterGateType;

// The count at the finish line: one year every 0.1 s up to the target, then 1.5 s, then the gun.
// A tap on the screen (SkipCount) shows the last year at once; the wait under way ends as it
// would, then the 1.5 s and the gun follow.
struct CountCase {
    const char* name;
    int target;
    int lastYear;
    double gunStartsAt;    // seconds after the routine begins
    double skipAt = -1.0;  // when the player taps, if ever
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const CountCase& c, std::ostream* out) {
    *out << c.name;
}

class YearCount : public GunTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(YearCount, CountsTheYearsThenStartsTheGunAndClosesTheScreen) {
    const CountCase& c = GetParam();
    Build();
    Label* years = nullptr;
    Entity* row = nullptr;
    Entity* screen = nullptr;
    {
        Engine::BuildScope scope(engine);
        Entity& canvas = engine.ActiveScene().CreateEntity("Canvas");
        auto& hud = canvas.AddComponent<UIController>();
        screen = &engine.ActiveScene().CreateEntity("Evolution", &canvas);
        hud.gunEvolutionCanvas = *screen;
        years = &engine.ActiveScene().CreateEntity("Years", screen).AddComponent<Label>();
        years->SetText("1600");
        row = &engine.ActiveScene().CreateEntity("Guns", screen);
        row->SetPosition({500, 900, 0});
    }
    evolution->yearsText = years;
    evolution->gunsRow = *row;
    // The screen, its label and its row are freed when it closes.
    const Ref<Entity> screenRef = screen->Handle();
    const Ref<Label> yearsRef = years;
    const Ref<Entity> rowRef = row->Handle();
    evolution->slidingVal = 300.0f;
    evolution->targetYear = c.target;
    engine.Frame();

    std::vector<std::string> shown;
    auto watch = [&] {
        if (yearsRef && (shown.empty() || shown.back() != yearsRef->Text()))
            shown.push_back(yearsRef->Text());
    };
    evolution->StartRoutine(evolution->FinishLineCalculateYears());
    watch();
    const int64_t start = engine.GetTime().gameTicks;
    auto since = [&] { return engine.GetTime().gameTicks - start; };
    int64_t gunAt = -1;
    bool skipped = false;
    while (since() < engine.TicksFor(c.gunStartsAt + 1.0)) {
        engine.Frame();
        if (c.skipAt >= 0 && !skipped && since() >= engine.TicksFor(c.skipAt)) {
            evolution->SkipCount();
            skipped = true;
            EXPECT_EQ(yearsRef->Text(), std::to_string(c.target)) << "the last year shows at once";
        }
        watch();
        if (gunAt < 0 && gun->currentGun->ActiveSelf()) {
            gunAt = since();
            EXPECT_FALSE(screenRef) << "the evolution screen closes for good as the gun starts";
            EXPECT_EQ(evolution->yearsText, nullptr);
        }
        // The slide ends at 1.5 s; a screen that closes at that moment takes its tween with it.
        if (since() >= engine.TicksFor(1.5) && screenRef) {
            EXPECT_NEAR(rowRef->Position().x, 200.0f, 1e-3f) << "the row has slid";
        }
    }
    EXPECT_EQ(gunAt, engine.TicksFor(c.gunStartsAt));
    EXPECT_EQ(evolution->CurrentYear(), c.lastYear);
    if (c.skipAt >= 0) {
        EXPECT_EQ(shown.back(), std::to_string(c.target));
        evolution->SkipCount();  // after the count: nothing
        EXPECT_EQ(evolution->CurrentYear(), c.lastYear);
    } else if (c.target > 1600) {
        ASSERT_EQ(shown.size(), static_cast<size_t>(c.target - 1600));
        EXPECT_EQ(shown.front(), "1601");
        EXPECT_EQ(shown.back(), std::to_string(c.target));
    } else {
        EXPECT_EQ(shown, std::vector<std::string>{"1600"});
    }
}

INSTANTIATE_TEST_SUITE_P(Gun, YearCount,
                         ::testing::Values(CountCase{"to_1700", 1700, 1700, 11.5},
                                           CountCase{"to_1620", 1620, 1620, 3.5},
                                           CountCase{"at_the_current_year", 1600, 1600, 1.5},
                                           CountCase{"below_the_current_year", 1500, 1600, 1.5},
                                           CountCase{"skipped_at_2s", 1700, 1700, 3.6, 2.0},
                                           CountCase{"skipped_mid_wait", 1700, 1700, 3.6, 2.05}));

// With the row's picture years given, the row slides a picture along as the count reaches each
// one's year, never past slidingVal; a skip takes it to where the count ends.
TEST_F(GunTest, TheRowFollowsTheCountPictureByPicture) {
    Build();
    Entity* row = nullptr;
    {
        Engine::BuildScope scope(engine);
        row = &engine.ActiveScene().CreateEntity("Guns");
        row->SetPosition({500, 900, 0});
    }
    evolution->gunsRow = *row;
    evolution->eraYears = {1600, 1700, 1800, 1900};
    evolution->eraSpacing = 100.0f;
    evolution->slidingVal = 150.0f;
    evolution->targetYear = 1850;
    engine.Frame();
    evolution->StartRoutine(evolution->FinishLineCalculateYears());
    auto runUntil = [&](int year) {
        while (evolution->CurrentYear() < year) engine.Frame();
        for (int i = 0; i < 30; ++i) engine.Frame();  // the slide to a picture takes 0.35 s
    };
    runUntil(1613);
    EXPECT_FLOAT_EQ(row->Position().x, 500.0f) << "still on the first picture";
    runUntil(1702);
    EXPECT_NEAR(row->Position().x, 400.0f, 1e-3f);
    evolution->SkipCount();
    for (int i = 0; i < 30; ++i) engine.Frame();
    EXPECT_NEAR(row->Position().x, 350.0f, 1e-3f) << "the last picture is as far as slidingVal goes";
}

TEST_F(GunTest, GatesShowTheirTitleAndValueAndGrowByFivePerHit) {
    Build();
    ShooterGateElement& range = Gate(T::范围, 10);
    EXPECT_EQ(range.gateTitleText->Text(), "范围");
    EXPECT_EQ(range.valueText->Text(), "+10");
    for (int i = 0; i < 4; ++i) range.UpdateValueOnShoot();
    EXPECT_EQ(range.valueText->Text(), "+30");
    EXPECT_FALSE(range.splitVisual->ActiveSelf());
    EXPECT_TRUE(range.capsText->GetEntity().ActiveSelf());
    EXPECT_EQ(Gate(T::伤害, 0).gateTitleText->Text(), "伤害");

    ShooterGateElement& split = Gate(T::分裂, 0);
    EXPECT_EQ(split.gateTitleText->Text(), "分裂");
    EXPECT_TRUE(split.splitVisual->ActiveSelf());
    EXPECT_FALSE(split.valueText->GetEntity().ActiveSelf());
    EXPECT_FALSE(split.capsText->GetEntity().ActiveSelf());
    float maskY = split.splitMask->Position().y;
    for (int hit = 1; hit <= 4; ++hit) {
        split.UpdateValueOnShoot();
        EXPECT_EQ(split.SplitActivated(), hit >= 3) << hit;
        EXPECT_NEAR(split.splitMask->Position().y, maskY + 0.4f * static_cast<float>(hit), 1e-5f);
    }
}

}  // namespace
}  // namespace salvo::testing
