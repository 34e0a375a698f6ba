#include <gtest/gtest.h>

#include <ostream>

#include "gun_fixture.h"
#include "platform/log.h"
#include "platform/vibration.h"

namespace salvo::testing {
namespace {

using T = ShooterGateElement::ShooterGateType;

// What flying through gates does to the gun, gate by gate.
struct GateCase {
    const char* name;
    std::vector<std::pair<T, int>> gates;
    int hitsEach;  // bullets each gate takes before the gun flies through it
    float fireRate;
    int splitType;
    int year;  // the evolution year afterwards (the gun shows it when a durability gate passed)
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const GateCase& c, std::ostream* out) {
    *out << c.name;
}

class GateEffects : public GunTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(GateEffects, ChangeTheGunAsItFliesThrough) {
    const GateCase& c = GetParam();
    Build();
    for (const auto& [type, value] : c.gates) {
        ShooterGateElement& gate = Gate(type, value);
        for (int i = 0; i < c.hitsEach; ++i) gate.UpdateValueOnShoot();
        shooter->UpdateShooting(gate);
    }
    EXPECT_NEAR(shooter->fireRate, c.fireRate, 1e-5f);
    EXPECT_EQ(shooter->bulletSplitType, c.splitType);
    EXPECT_EQ(evolution->CurrentYear(), c.year);
    bool durability = false;
    for (const auto& g : c.gates) durability = durability || g.first == T::耐用;
    if (durability) {
        EXPECT_EQ(shooter->_currentYear, c.year);
        EXPECT_EQ(yearLabel->Text(), std::to_string(c.year));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Gun, GateEffects,
    ::testing::Values(GateCase{"four_fire_rate_gates",
                               {{T::射速, 1}, {T::射速, 1}, {T::射速, 1}, {T::射速, 1}},
                               0,
                               0.8f,
                               1,
                               1600},
                      GateCase{"range_acts_as_fire_rate", {{T::范围, 1}, {T::射速, 1}}, 0, 0.9f, 1, 1600},
                      GateCase{"durability_50_at_1600", {{T::耐用, 50}}, 0, 1.0f, 1, 1650},
                      GateCase{"durability_shot_four_times", {{T::耐用, 10}}, 4, 1.0f, 1, 1630},
                      GateCase{"damage_does_nothing", {{T::伤害, 40}}, 3, 1.0f, 1, 1600},
                      GateCase{"split_after_two_hits_stays_single", {{T::分裂, 0}}, 2, 1.0f, 1, 1600},
                      GateCase{"split_after_three_hits", {{T::分裂, 0}}, 3, 1.0f, 2, 1600}));

TEST_F(GunTest, FiresItsFirstVolleyOneIntervalAfterTheSwingInAndAtMostOneAFrame) {
    Build();
    StartGun();  // 0.4 s past the start: the swing (0.35 s) is over
    const auto& copies = pool->bulletPools.at(kShot);
    auto flying = [&] {
        int n = 0;
        for (const auto& c : copies) n += c->ActiveInHierarchy();
        return n;
    };
    Frames(48);
    EXPECT_EQ(flying(), 0);
    Frames(18);
    EXPECT_EQ(flying(), 1);     // 1 s after shooting was allowed
    shooter->fireRate = -1.0f;  // after twenty-odd fire-rate gates
    Frames(5);
    EXPECT_EQ(flying(), 6);
}

TEST_F(GunTest, ABulletThatHitsNothingIsSpentAfterItsRangeEveryTimeItIsUsed) {
    Build();
    engine.Frame();
    for (int use = 0; use < 3; ++use) {
        Entity* bullet = pool->GetBullet(kShot);
        ASSERT_EQ(bullet, pool->bulletPools.at(kShot).front().Get()) << "the same copy comes back";
        bullet->SetPosition({0, 0, 0});
        bullet->SetActive(true);
        bullet->GetComponent<BulletElement>()->StartMovement({0, 0, 1}, 0.4f);
        Frames(23);
        EXPECT_TRUE(bullet->ActiveSelf()) << use;
        EXPECT_NEAR(bullet->Position().z, 11.5f, 0.05f);  // 30 units a second for 23 ticks
        Frames(1);
        EXPECT_FALSE(bullet->ActiveSelf()) << use;
    }
    EXPECT_EQ(engine.GetLog().Last(1).front(), "disabling..");
}

TEST_F(GunTest, ABulletSpentOnAGateRaisesItAndItsMissTimerEnds) {
    Build();
    ShooterGateElement& gate = Gate(T::射速, 10);
    Entity* bullet = pool->GetBullet(kShot);
    bullet->SetActive(true);
    auto* element = bullet->GetComponent<BulletElement>();
    element->StartMovement({0, 0, 1}, 0.4f);
    element->OnTriggerContact(*gate.GetComponent<Collider>());
    EXPECT_FALSE(bullet->ActiveSelf());
    EXPECT_EQ(gate.value, 15);
    EXPECT_EQ(engine.GetVibration().Pulses().back().milliseconds, 27);
    // Handed out again at once: its old timer must not cut the new flight short.
    Frames(10);
    ASSERT_EQ(pool->GetBullet(kShot), bullet);
    bullet->SetActive(true);
    element->StartMovement({0, 0, 1}, 0.4f);
    Frames(15);
    EXPECT_TRUE(bullet->ActiveSelf());
}

// The gun firing every frame into nothing for a minute: every bullet is spent after its range, so
// the pool stops growing once the first ones come back, with single and with split bullets.
TEST_F(GunTest, ALongBurstIntoNothingKeepsThePoolBounded) {
    Build();
    StartGun();
    shooter->fireRate = 0.0f;
    const std::string names[2] = {kShot, kSplitShot};
    for (int splitType : {1, 2}) {
        shooter->bulletSplitType = splitType;
        const std::string& name = names[splitType - 1];
        Frames(60 * 60);
        size_t copies = pool->bulletPools.at(name).size();
        // 0.4 s of flight at a volley a tick: about 25 in the air at once.
        EXPECT_LE(copies, 28u) << name;
        Frames(60 * 20);
        EXPECT_EQ(pool->bulletPools.at(name).size(), copies) << name;
    }
}

TEST_F(GunTest, AReusedSplitBulletFliesWithEveryChildFromItsTemplatePlace) {
    Build();
    engine.Frame();
    Entity* split = pool->GetBullet(kSplitShot);
    Entity* first = split;
    for (int use = 0; use < 2; ++use) {
        ASSERT_EQ(split, first);
        split->GetComponent<SplitBullet>()->Rearm();
        split->SetPosition({0, 0, 0});
        split->SetActive(true);
        for (Entity* child : split->Children()) {
            EXPECT_TRUE(child->ActiveSelf());
            EXPECT_NEAR(child->LocalPosition().z, 0.0f, 1e-5f);
            child->GetComponent<BulletElement>()->StartMovement({0, 0, 1}, 0.4f);
        }
        split->Child(0)->SetActive(false);  // spent on a gate
        Frames(12);
        EXPECT_TRUE(split->ActiveSelf()) << "in use while a child flies";
        EXPECT_GT(split->Child(2)->LocalPosition().z, 5.0f);
        Frames(14);
        EXPECT_FALSE(split->ActiveSelf()) << "freed with its last child";
        split = pool->GetBullet(kSplitShot);
    }
}

}  // namespace
}  // namespace salvo::testing
