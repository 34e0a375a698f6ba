// The gun half's scene pieces: what the scene binds to the pillars and gates.
#include "scenes/gun_templates.h"

#include <gtest/gtest.h>

#include "gun/bullet_element.h"
#include "gun/pillar_element.h"
#include "gun/shooter_gate_element.h"
#include "platform/loop.h"
#include "platform/physics.h"
#include "platform/ui.h"

namespace salvo {
namespace {

// Builds single pieces of the gun half with the level's own builders and checks the parts those
// builders bind to the components. `Make` builds a piece and runs a frame, so a test receives it
// already started. Pillars are then hit by a spawned bullet whose contact handler is called
// directly, so neither aim nor flight matters. Gates are only inspected, for the texts and
// pictures that their type gives them.
class GunPieces : public ::testing::Test {
  protected:
    // `Shoot` spawns its bullet by template name, so the templates must be registered before any
    // test body runs.
    GunPieces() { RegisterGunTemplates(engine, LevelGun{}); }
    Engine engine;

    template <class Build>
    Entity& Make(Build build) {
        Entity* e = nullptr;
        {
            // The inner block closes the build scope before the frame below runs.
            Engine::BuildScope scope(engine);
            e = &build(engine.ActiveScene());
        }
        engine.Frame();
        return *e;
    }
    // The ticks `seconds` last.
    void RunFor(double seconds) {
        for (int64_t n = engine.TicksFor(seconds); n > 0; --n) engine.Frame();
    }
    // A gun bullet's hit on the pillar, as its sensor tells the bullet of it.
    void Shoot(PillarElement& pillar) {
        Entity* b = engine.Spawn(kGunBulletTemplate, glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
        b->GetComponent<BulletElement>()->OnTriggerContact(*pillar.GetComponent<Collider>());
    }
};

// Every hit shakes the pillar; the hit that breaks it releases its prize.
TEST_F(GunPieces, APillarShakesAtEveryHitAndReleasesItsPrizeWhenItBreaks) {
    using Type = PillarElement::PillarType;
    for (Type prize : {Type::Money, Type::Weapon}) {
        Entity& e = Make([&](Scene& s) -> Entity& { return BuildPillar(s, prize, 10.0f, 0); });
        auto* pillar = e.GetComponent<PillarElement>();
        // A bullet of the default gun takes 10 off, so 11 leaves 1 after the first hit, and the
        // second breaks the pillar.
        pillar->SetupValue(11);
        RunFor(0.2);  // the shake of the level's start is over
        // Without this check a shake left over from the start could be mistaken for the one the
        // hit causes.
        ASSERT_LE(pillar->shakeDuration, 0.0f);
        Shoot(*pillar);
        // Read before any frame runs, while the shake still has its full length.
        EXPECT_FLOAT_EQ(pillar->shakeDuration, 0.15f);
        EXPECT_EQ(pillar->healthText->Text(), "1");
        EXPECT_FALSE(pillar->moneyFx || pillar->dropObjectRb) << "the prize is made when the pillar breaks";
        Shoot(*pillar);
        // An assertion that stops the test, because the prize read below exists only once the
        // pillar has broken.
        ASSERT_TRUE(pillar->Broken());
        if (prize == Type::Money) {
            EXPECT_TRUE(pillar->moneyFx->ActiveInHierarchy());
            // A moment within the pop, when the money has left 0 but has not yet reached 0.8.
            RunFor(0.25);
            const float y = pillar->moneyFx->LocalPosition().y;
            EXPECT_GT(y, 0.0f) << "the money pops up";
            EXPECT_LT(y, 0.8f);
        } else {
            Entity& weapon = pillar->dropObjectRb->GetEntity();
            EXPECT_TRUE(weapon.ActiveInHierarchy());
            // The weapon is handed over to physics, and its constant force acts on it from then
            // on.
            EXPECT_FALSE(pillar->dropObjectRb->isKinematic);
            EXPECT_TRUE(weapon.GetComponent<ConstantForce>()->Enabled());
        }
    }
}

TEST_F(GunPieces, ASplitGateShowsItsPictureInPlaceOfItsValue) {
    LevelUpgradeGate split;
    split.type = ShooterGateElement::ShooterGateType::分裂;
    Entity& e = Make([&](Scene& s) -> Entity& { return BuildUpgradeGate(s, split, 4.0f); });
    auto* gate = e.GetComponent<ShooterGateElement>();
    EXPECT_TRUE(gate->splitVisual->ActiveInHierarchy());
    EXPECT_TRUE(gate->splitMask->ActiveInHierarchy());
    // The texts are not merely empty or hidden: the builder leaves these pointers null for a split
    // gate, so code that uses them has to check first.
    EXPECT_EQ(gate->valueText, nullptr) << "a split gate shows no value";
    EXPECT_EQ(gate->capsText, nullptr);
    EXPECT_EQ(gate->gateTitleText->Text(), "分裂");

    // The opposite case: a gate with a value has its text, with a plus sign before a positive
    // number, and its split pictures stay unset.
    LevelUpgradeGate years;
    years.type = ShooterGateElement::ShooterGateType::耐用;
    years.value = 25;
    Entity& other = Make([&](Scene& s) -> Entity& { return BuildUpgradeGate(s, years, 4.0f); });
    auto* durability = other.GetComponent<ShooterGateElement>();
    EXPECT_EQ(durability->valueText->Text(), "+25");
    EXPECT_FALSE(durability->splitVisual) << "a gate that never splits has no split picture";
    EXPECT_FALSE(durability->splitMask);
}

}  // namespace
}  // namespace salvo
