/*
 * Checks how pillars lose health, break open, give up their prize and shake, and how a parent
 * hands out health along a run of them. Most tests build the gun scene, add pillars through a
 * helper that runs their first frame, and then call the pillar directly or send it a pooled
 * bullet. No physics world is added, so contacts are delivered by hand. What a pillar frees is
 * followed through handles taken beforehand.
 */
#include <gtest/gtest.h>

#include "gun/pillar_element.h"
#include "gun/pillars_parent.h"
#include "gun_fixture.h"
#include "platform/animation.h"

namespace salvo::testing {
namespace {

// Build() has to run before either helper, since Hit() draws its bullets from the pool made there.
class PillarTest : public GunTest {
  protected:
    // A pillar with its label, parts and a weapon prize, through its first frame.
    PillarElement& Pillar(int health, Entity* parent = nullptr) {
        Scene& scene = engine.ActiveScene();
        PillarElement* pillar = nullptr;
        {
            Engine::BuildScope scope(engine);
            Entity& e = scene.CreateEntity("Pillar", parent);
            pillar = &e.AddComponent<PillarElement>();
            e.AddComponent<BoxCollider>().isTrigger = true;
            e.AddComponent<Animator>();
            pillar->healthText = &scene.CreateEntity("Health", &e).AddComponent<Label>();
            pillar->showCasePart = scene.CreateEntity("ShowCase", &e);
            Entity& prize = scene.CreateEntity("Weapon", &e);
            auto& body = prize.AddComponent<RigidBody>();
            // The prize starts held still, with its collider and constant force off. Dropping it
            // has to flip all three, which the weapon test checks one by one.
            body.isKinematic = true;
            prize.AddComponent<BoxCollider>().SetEnabled(false);
            prize.AddComponent<ConstantForce>().SetEnabled(false);
            pillar->dropObjectRb = body;
            Entity& money = scene.CreateEntity("MoneyFx", &e);
            money.SetActive(false);
            pillar->moneyFx = money;
        }
        // Health is set before the first frame, and the label must already be attached by then.
        pillar->SetupValue(health);
        engine.Frame();
        return *pillar;
    }
    void Hit(PillarElement& pillar) {
        // The pool hands its copy out inactive, so it is switched on first; otherwise the check
        // that the pillar spent it would pass without any contact.
        Entity* bullet = pool->GetBullet(kShot);
        bullet->SetActive(true);
        // As the bullet's sensor tells its meeting with the pillar.
        bullet->GetComponent<BulletElement>()->OnTriggerContact(*pillar.GetComponent<Collider>());
        EXPECT_FALSE(bullet->ActiveSelf()) << "a pillar spends the bullets that hit it";
    }
};

// Health may end below zero: 21 goes to 11, 1 and then -9, breaking on the third hit. Starting
// from 30 the third hit lands exactly on 0, which also breaks the pillar.
TEST_F(PillarTest, EveryHitTakesTenAndTheBreakingOneOpensThePillar) {
    struct Case {
        int health, hitsToBreak, after;
    };
    Build();
    for (Case c : {Case{1, 1, -9}, Case{21, 3, -9}, Case{30, 3, 0}}) {
        SCOPED_TRACE(c.health);
        PillarElement& pillar = Pillar(c.health);
        // The pillar drops its own pointer to the label when it breaks, so this handle is what
        // shows that the label is first switched off and then freed.
        const Ref<Label> label = pillar.healthText;
        for (int i = 1; i < c.hitsToBreak; ++i) Hit(pillar);
        EXPECT_FALSE(pillar.Broken());
        EXPECT_EQ(pillar.healthText->Text(), std::to_string(c.health - 10 * (c.hitsToBreak - 1)));
        EXPECT_TRUE(pillar.GetComponent<Collider>()->Enabled());
        Hit(pillar);
        EXPECT_EQ(pillar.health, c.after);
        EXPECT_FALSE(pillar.GetComponent<Collider>()->Enabled()) << "the gun passes a broken pillar";
        EXPECT_EQ(pillar.healthText, nullptr);
        EXPECT_FALSE(label->GetEntity().ActiveSelf());
        EXPECT_FALSE(pillar.showCasePart->ActiveSelf());
        // Breaking hides the label and the intact look at once, but they are freed only by the end
        // of the next frame.
        Frames(1);
        EXPECT_FALSE(label) << "the spent label is freed";
        EXPECT_FALSE(pillar.showCasePart) << "the intact look is freed";
        // The breaking hit shakes the pillar too, so three hits give three "Shake" entries and
        // then one "DollarDrop".
        std::vector<std::string> expected(static_cast<size_t>(c.hitsToBreak), "Shake");
        expected.push_back("DollarDrop");
        EXPECT_EQ(pillar.GetComponent<Animator>()->History(), expected);
    }
}

TEST_F(PillarTest, ItsPrizeIsMoneyOrAWeaponThatFallsAway) {
    Build();
    PillarElement& money = Pillar(1);
    money.pillarType = PillarElement::PillarType::Money;
    // Called directly, without breaking the pillar, so only the choice of prize is tested.
    money.DecideCollectionType();
    EXPECT_TRUE(money.moneyFx->ActiveSelf());
    EXPECT_TRUE(money.dropObjectRb->isKinematic);

    // This one keeps its default pillarType, which takes the weapon branch.
    PillarElement& weapon = Pillar(1);
    weapon.DecideCollectionType();
    Entity& prize = weapon.dropObjectRb->GetEntity();
    EXPECT_FALSE(weapon.dropObjectRb->isKinematic);
    EXPECT_TRUE(prize.GetComponent<Collider>()->Enabled());
    EXPECT_TRUE(prize.GetComponent<ConstantForce>()->Enabled());
    EXPECT_FALSE(weapon.moneyFx->ActiveSelf());
}

TEST_F(PillarTest, ShakesAboutItsPlaceForAMomentAndSettlesBack) {
    Build();
    PillarElement& pillar = Pillar(50);
    pillar.shakeMagnitude = 0.5f;
    Frames(10);
    glm::vec3 home = pillar.originalPosition;
    EXPECT_EQ(pillar.GetEntity().LocalPosition(), home);
    pillar.Shake();
    engine.Frame();
    glm::vec3 moved = pillar.GetEntity().LocalPosition();
    EXPECT_NE(moved, home);
    // The offset is measured from the resting place, so it must stay within shakeMagnitude at any
    // tick; the small margin allows for float rounding.
    EXPECT_LE(glm::length(moved - home), 0.5f + 1e-5f);
    // With the frame above this makes nine ticks, 0.15 s at sixty a second, and the pillar is
    // still off its place. The tenth tick must put it back exactly, with no drift left over.
    Frames(8);
    EXPECT_NE(pillar.GetEntity().LocalPosition(), home) << "0.15 s is nine ticks of shake";
    Frames(1);
    EXPECT_EQ(pillar.GetEntity().LocalPosition(), home);
}

// Health rises by valueDifference after every third pillar, as 1 + 20 × (i / 3) in whole numbers:
// i = 2 gives 1 and i = 3 gives 21. By that rule the seventh would get 41, but as the last child
// it keeps its 777.
TEST_F(PillarTest, TheRunGetsItsHealthInStepsOfThreeAndLeavesItsLastChildAlone) {
    Build();
    std::vector<PillarElement*> pillars;
    {
        Engine::BuildScope scope(engine);
        Entity& run = engine.ActiveScene().CreateEntity("Pillars");
        run.AddComponent<PillarsParent>().valueDifference = 20;
        for (int i = 0; i < 7; ++i) {
            Entity& e = engine.ActiveScene().CreateEntity("Pillar", &run);
            pillars.push_back(&e.AddComponent<PillarElement>());
            pillars.back()->healthText =
                &engine.ActiveScene().CreateEntity("Health", &e).AddComponent<Label>();
        }
        pillars.back()->health = 777;  // as the scene set it
    }
    // The parent hands out the health during this frame, so the values can be read only after it.
    engine.Frame();
    std::vector<int> health;
    for (PillarElement* p : pillars) health.push_back(p->health);
    EXPECT_EQ(health, (std::vector<int>{1, 1, 1, 21, 21, 21, 777}));
    EXPECT_EQ(pillars[3]->healthText->Text(), "21");
}

}  // namespace
}  // namespace salvo::testing
