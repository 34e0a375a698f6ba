#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "army/bullets_controller.h"
#include "army/bullets_row.h"
#include "core/burst.h"
#include "core/floating_number.h"
#include "gun/bullet_pool.h"
#include "platform/ui.h"
#include "tests/army/army_fixture.h"

namespace salvo::testing {
namespace {

// One gate on a fresh army. Rows show 1 + w rounds after the build; `shownAfter` is every row's
// count after the gate, `rowsAfter` the listed rows.
struct GateCase {
    const char* name;
    bool length;  // a length gate, else a width gate
    int value;
    int w, l;
    int totalAfter, wAfter, lAfter, rowsAfter, shownAfter;
    int loose;        // loose rounds spawned
    const char* log;  // a line the gate writes, or ""
    const char* clip;
    bool fails = false;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const GateCase& c, std::ostream* out) {
    *out << c.name;
}

class GateTable : public ArmyTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(GateTable, ReshapesTheArmy) {
    const GateCase& c = GetParam();
    Build(c.w, c.l);
    ASSERT_EQ(army->_totalBullets, c.w * c.l);
    if (c.length)
        army->UpdateLength(c.value);
    else
        army->UpdateWidth(c.value);
    EXPECT_EQ(army->_totalBullets, c.totalAfter);
    EXPECT_EQ(army->w, c.wAfter);
    EXPECT_EQ(army->l, c.lAfter);
    EXPECT_EQ(army->length(), c.lAfter);
    ASSERT_EQ(Rows(), c.rowsAfter);
    for (int i = 0; i < Rows(); ++i) EXPECT_EQ(Shown(i), c.shownAfter) << "row " << i;
    EXPECT_EQ(LooseBullets(), c.loose);
    if (*c.log) {
        EXPECT_TRUE(Logged(c.log)) << c.log;
    }
    EXPECT_EQ(Played(c.clip), 1);
    EXPECT_EQ(State() == GameState::Levelfail, c.fails);
}

INSTANTIATE_TEST_SUITE_P(
    Gates, GateTable,
    ::testing::Values(
        // name, length, value, w, l, total, w, l, rows, shown, loose, log, clip
        GateCase{"WidthGainNotAboveL", false, 5, 2, 10, 25, 3, 10, 10, 4, 0, "val = 5Rows = 10",
                 "gateEnterPositive"},
        GateCase{"WidthGainZeroStillWidens", false, 0, 2, 4, 8, 3, 4, 4, 4, 0, "val = 0Rows = 4",
                 "gateEnterPositive"},
        GateCase{"WidthGainAboveLRaisesTheTotalOnly", false, 5, 2, 3, 11, 2, 3, 3, 3, 0, "",
                 "gateEnterPositive"},
        GateCase{"WidthLossTakesOneFromEveryRow", false, -5, 2, 10, 15, 2, 10, 10, 2, 10, "",
                 "gateEnterNegative"},
        GateCase{"WidthLossAboveLTakesTenths", false, -25, 4, 10, 15, 2, 10, 10, 3, 20, "DECREASED..2",
                 "gateEnterNegative"},
        GateCase{"SmallWidthLossAboveLRemovesNothing", false, -5, 2, 3, 1, 2, 3, 3, 3, 0, "DECREASED..0",
                 "gateEnterNegative"},
        GateCase{"WidthLossOfTheLastRoundsGoesNegative", false, -30, 0, 2, -30, -3, 2, 2, 1, 0,
                 "DECREASED..3", "gateEnterNegative"},
        GateCase{"LengthGain", true, 2, 2, 5, 14, 2, 7, 7, 3, 0, "", "gateEnterPositive"},
        GateCase{"LengthLoss", true, -2, 2, 5, 6, 2, 3, 3, 3, 0, "", "gateEnterNegative"},
        GateCase{"LengthLossOfEveryRowFails", true, -5, 2, 5, 10, 2, 5, 0, 0, 0, "", "gateEnterNegative",
                 true},
        GateCase{"LengthZeroRecountsOnly", true, 0, 2, 5, 10, 2, 5, 5, 3, 0, "", "gateEnterNegative"}),
    [](const ::testing::TestParamInfo<GateCase>& param) { return std::string(param.param.name); });

TEST_F(ArmyTest, BuildsWOnEachOfTheFirstLRowsOnly) {
    Build(3, 4, 6);
    EXPECT_EQ(Rows(), 6);
    EXPECT_EQ(army->_totalBullets, 12);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Shown(i), 4);
    for (int i = 4; i < 6; ++i) EXPECT_EQ(Shown(i), 1);
    Frames(1);
    EXPECT_EQ(army->bulletsCounterText, nullptr);  // no label in this army: nothing to show
}

TEST_F(ArmyTest, NewRowsAppendBehindTheLastActiveRowAndChaseIt) {
    Build(2, 5);
    Entity* last = army->_bulletRowsList.back().Get();
    army->UpdateLength(2);
    Entity* first = army->_bulletRowsList[5].Get();
    Entity* second = army->_bulletRowsList[6].Get();
    EXPECT_EQ(first->Parent(), &army->GetEntity());
    EXPECT_EQ(first->SiblingIndex(), army->GetEntity().ChildCount() - 2);
    EXPECT_EQ(first->Position(), last->Position());
    EXPECT_EQ(first->GetComponent<Follower>()->target.Get(), last);
    EXPECT_EQ(second->GetComponent<Follower>()->target.Get(), first);
    // Removed rows leave the army where they stood, switched off.
    army->UpdateLength(-3);
    EXPECT_EQ(Rows(), 4);
    EXPECT_EQ(second->Parent(), nullptr);
    EXPECT_FALSE(second->ActiveSelf());
}

TEST_F(ArmyTest, ARowHandedOutAgainIsResetAndListedOnce) {
    Build(2, 4);
    army->UpdateLength(1);
    Entity* pooled = army->_bulletRowsList.back().Get();
    army->UpdateWidth(3);  // every row one wider, the pooled row too
    EXPECT_EQ(Shown(4), 4);
    army->UpdateLength(-1);  // the pooled row goes back to the pool
    army->UpdateLength(1);
    ASSERT_EQ(army->_bulletRowsList.back().Get(), pooled);
    EXPECT_EQ(Shown(4), 1 + army->w);  // as wide as the rest, not wider
    EXPECT_EQ(Rows(), 5);

    // A spent row (inactive, still listed) that the pool hands out moves to the back of the list.
    pooled->SetActive(false);
    army->UpdateLength(1);
    EXPECT_EQ(Rows(), 5);
    EXPECT_EQ(army->_bulletRowsList.back().Get(), pooled);
    EXPECT_TRUE(pooled->ActiveSelf());
}

// A length loss seen over the army: the rows it takes burst where they stood, and the change
// rises over the counter, also when every row goes and the total is recounted, not lowered.
struct LossCase {
    const char* name;
    int w, l, value;
    int shown;    // the number that rises over the army
    int counter;  // what the counter then reads
    int bursts;
};

void PrintTo(const LossCase& c, std::ostream* out) {
    *out << c.name;
}

class LossTable : public ArmyTest, public ::testing::WithParamInterface<LossCase> {};

TEST_P(LossTable, SaysTheLossAndBurstsTheRows) {
    const LossCase& c = GetParam();
    Build(c.w, c.l);
    Label* counter = nullptr;
    {
        Engine::BuildScope scope(engine);
        counter = &engine.ActiveScene().CreateEntity("Counter", &army->GetEntity()).AddComponent<Label>();
    }
    army->bulletsCounterText = counter;
    Frames(1);
    army->UpdateLength(c.value);
    Frames(1);
    std::vector<FloatingNumber*> numbers = engine.FindComponents<FloatingNumber>();
    ASSERT_EQ(numbers.size(), 1u) << "one number, not the loss and a recount";
    EXPECT_EQ(numbers[0]->Value(), c.shown);
    EXPECT_EQ(counter->Text(), std::to_string(c.counter));
    EXPECT_EQ(static_cast<int>(engine.FindComponents<Burst>().size()), c.bursts);
}

INSTANTIATE_TEST_SUITE_P(Losses, LossTable,
                         ::testing::Values(LossCase{"SomeRows", 3, 5, -2, -6, 9, 2},
                                           LossCase{"EveryRow", 3, 5, -50, -15, 15, 5},
                                           // A long army bursts at a spread of its rows, not at each.
                                           LossCase{"ALongArmy", 2, 60, -60, -120, 120, 20}),
                         [](const ::testing::TestParamInfo<LossCase>& param) {
                             return std::string(param.param.name);
                         });

TEST_F(ArmyTest, AnEmptiedArmyIgnoresLaterGates) {
    Build(2, 3);
    army->UpdateLength(-3);
    ASSERT_EQ(Rows(), 0);
    army->UpdateWidth(2);
    army->UpdateWidth(-25);
    army->UpdateLength(4);
    EXPECT_EQ(Rows(), 0);
    EXPECT_EQ(army->l, 3);
    EXPECT_EQ(LooseBullets(), 0);
}

TEST_F(ArmyTest, ALengthGainSkipsRowsThePoolDoesNotHold) {
    Build(2, 3);
    army->bulletRowPrefab = "No Such Row";
    army->UpdateLength(2);
    EXPECT_EQ(Rows(), 3);
    EXPECT_EQ(army->l, 5);  // the length is the gate's; the rows that could not be had are skipped
}

TEST_F(ArmyTest, SlowWideningAddsARowAStepAndWidthAtTheEnd) {
    Build(2, 10);
    army->UpdateWidth(15);
    EXPECT_EQ(army->_totalBullets, 35);
    // The first step runs at once; then one more row a tick (each step waits 0.01 s, less than a
    // tick), and the width counts the round a tick after its last row.
    for (int tick = 0; tick < 10; ++tick) {
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(Shown(i), i <= tick ? 4 : 3) << "after " << tick << " ticks, row " << i;
        EXPECT_EQ(army->w, 2);
        Frames(1);
    }
    EXPECT_EQ(army->w, 3);
    EXPECT_EQ(army->_totalBullets, 35);
    EXPECT_EQ(Played("gateEnterPositive"), 1);
}

// A row gained halfway through the widening is built at the width the army has now, and the
// widening, reading the length afresh, reaches it too: at the end every row has the new width.
TEST_F(ArmyTest, ALengthGateDuringTheWideningGetsTheWidthTheArmyEndsWith) {
    Build(2, 10);
    army->UpdateWidth(15);
    Frames(5);  // rows 0 to 5 widened, one a tick
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Shown(i), i <= 5 ? 4 : 3) << "row " << i;
    army->UpdateLength(1);
    ASSERT_EQ(Rows(), 11);
    EXPECT_EQ(Shown(10), 3);  // built at the width the army has until the widening ends
    Frames(5);                // rows 6 to 10, the new one last
    EXPECT_EQ(army->w, 2);
    Frames(1);
    EXPECT_EQ(army->w, 3);
    for (int i = 0; i < 11; ++i) EXPECT_EQ(Shown(i), 4) << "row " << i;
}

class SniperSpend : public ArmyTest, public ::testing::WithParamInterface<int> {};

TEST_P(SniperSpend, SpendsTheBackHalfThenOpensTheShooting) {
    const int rows = GetParam();
    Build(2, rows);
    Entity& environment = engine.ActiveScene().CreateEntity("Shooting Environment");
    environment.SetActive(false);
    army->shootingEnvironment = environment;
    int total = army->_totalBullets;
    MainController::instance->SetActionType(GameState::BulletCollection);
    int spent = rows - rows / 2;
    for (int k = 1; k <= spent; ++k) {
        // Row rows-k went off in this step; the rest of the back half follows, one a frame.
        EXPECT_FALSE(RowOn(rows - k));
        if (k < spent) {
            EXPECT_TRUE(RowOn(rows - k - 1));
        }
        Frames(1);
    }
    EXPECT_EQ(army->_totalBullets, total - spent);
    EXPECT_TRUE(RowOn(rows / 2 - 1));
    EXPECT_EQ(Rows(), rows);  // spent rows stay listed
    EXPECT_EQ(army->l, rows);
    for (int i = 0; i < 88; ++i) Frames(1);  // 1.47 s
    EXPECT_EQ(State(), GameState::BulletCollection);
    Frames(3);
    EXPECT_EQ(State(), GameState::Shooting);
    EXPECT_TRUE(environment.ActiveSelf());
}

// 10 rows spend rows 9 to 5; 9 rows spend rows 8 to 4.
INSTANTIATE_TEST_SUITE_P(Rows, SniperSpend, ::testing::Values(10, 9));

TEST_F(ArmyTest, TheFinishSwitchesTheRowsOffFromTheBackOnePerFrame) {
    Build(2, 12);
    for (int i : {0, 2, 4, 6, 8, 10, 11}) army->_bulletRowsList[static_cast<size_t>(i)]->SetActive(false);
    army->StartRoutine(army->ReachedFinishLine());
    EXPECT_EQ(State(), GameState::FinishReached);
    int on = 0;
    for (int i = 0; i < 12; ++i) on += RowOn(i);
    EXPECT_EQ(on, 4);  // row 9 went off at once
    Frames(4);
    EXPECT_FALSE(RowOn(1));
    EXPECT_FALSE(Logged("COUNT = 12"));
    Frames(1);
    EXPECT_TRUE(Logged("COUNT = 12"));
    EXPECT_EQ(army->_totalBullets, 24);  // the finish spends nothing
}

// Rows spent at the finish line or lost to a length gate are freed at the end of the frame, and
// their entries stay listed; a row the pool holds is only switched off, for the pool to hand out
// again.
TEST_F(ArmyTest, SpentRowsAreFreedUnlessThePoolHoldsThem) {
    Build(2, 4);
    army->UpdateLength(1);  // the pool makes the row it hands out
    const size_t before = engine.EntityCount();
    const Ref<Entity> pooled = army->_bulletRowsList.back();
    ASSERT_TRUE(BulletPool::instance->Holds(*pooled));
    const Ref<Entity> lost = army->_bulletRowsList[3];
    army->UpdateLength(-1);  // the pooled row goes back to the pool
    army->UpdateLength(-1);  // a row of the army's own
    Frames(1);
    // The bursts where the two rows stood fade and go in their own time.
    while (!engine.FindComponents<Burst>().empty()) Frames(1);
    EXPECT_TRUE(pooled) << "kept for the pool";
    EXPECT_FALSE(pooled->ActiveSelf());
    EXPECT_FALSE(lost) << "freed";
    ASSERT_EQ(Rows(), 3);

    army->StartRoutine(army->ReachedFinishLine());
    Frames(4);
    EXPECT_EQ(Rows(), 3) << "spent rows stay listed";
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(army->_bulletRowsList[static_cast<size_t>(i)]) << "row " << i;
    const size_t rowSize = 1 + static_cast<size_t>(row.bullets);
    EXPECT_EQ(engine.EntityCount(), before - 4 * rowSize) << "only the pool's row is left";
}

}  // namespace
}  // namespace salvo::testing
