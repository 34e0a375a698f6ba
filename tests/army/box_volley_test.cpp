// The army's volley at shootable boxes: shots, bullets, the box's health, label and flattening.
#include <climits>
#include <string>

#include "tests/army/volley_fixture.h"

namespace salvo::testing::volley {
namespace {

// The army's trigger meets the box's front collider through the physics world; the shots fly,
// hit the box and cost the army one bullet each; a remainder of the health is never shot.
TEST_F(VolleyTest, ABoxVolleyFiresTheLargestMultipleOfTheMuzzlesNotAboveTheHealth) {
    struct Case {
        int points, health, shots;
        const char* text;
        bool standing;
    };
    const Case cases[] = {
        {4, 10, 8, "-2", true},   // the remainder stays
        {5, 12, 10, "-2", true},  //
        {4, 12, 12, "0", false},  // an exact multiple clears the box
        {5, 3, 0, "-3", true},    // below the muzzle count: no shot at all
        {0, 6, 0, "-6", true},    // no muzzles: no shot
    };
    float z = 12.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.points << " points, health " << c.health);
        SetShootPoints(c.points);
        const int shotsBefore = Fired();
        const int spentBefore = BulletsSpent();
        BoxShootableElement& placed = PlaceBox(c.health, z);
        const Ref<BoxShootableElement> box = placed;
        const Ref<Label> text = placed.healthText;
        Frames(1);
        ASSERT_EQ(shooter->_boxShootableElement.Get(), &placed) << "the trigger met the box";
        EXPECT_EQ(text->Text(), "-" + std::to_string(c.health));
        EXPECT_FLOAT_EQ(movement->moveSpeed, c.shots > 0 ? kArmySpeed / 2.5f : kArmySpeed)
            << "slowed while shooting; with no shot, slowed and restored in the same frame";
        RunFor(c.shots * 0.05 + 0.3);
        EXPECT_EQ(Fired() - shotsBefore, c.shots);
        EXPECT_EQ(BulletsSpent() - spentBefore, c.shots);
        EXPECT_EQ(static_cast<bool>(box), c.standing) << "a broken box is freed with its parts";
        if (c.standing) {
            EXPECT_EQ(box->Health(), c.health - c.shots) << "every shot hit";
            EXPECT_EQ(text->Text(), c.text);
            EXPECT_TRUE(box->GetEntity().ActiveSelf());
        }
        EXPECT_TRUE(Projectiles().empty()) << "each copy is freed where it hit";
        EXPECT_FLOAT_EQ(movement->moveSpeed, kArmySpeed);
        // The front collider is spent: off and out of the box.
        Entity* front = S().Find("BoxShootable");
        ASSERT_NE(front, nullptr) << "the front collider stands alone at the root";
        EXPECT_FALSE(front->GetComponent<BoxCollider>()->Enabled());
        front->SetName("SpentFront");
        // The next box stands further on, out of reach of the boxes before it.
        if (box) box->GetEntity().SetActive(false);
        z += 4.0f;
    }
}

// Hits take 1 / health of the local z scale each and count the health down; the box goes in the
// frame its health reaches zero. A box with no health flattens by nothing.
TEST_F(VolleyTest, DamageFlattensTheBoxAndCountsItsHealthDown) {
    struct Case {
        int health, hits;
        float scaleZ;
        const char* text;
        bool standing;
    };
    const Case cases[] = {
        {4, 1, 0.75f, "-3", true},  {4, 3, 0.25f, "-1", true}, {4, 4, 0.0f, "0", false},
        {12, 12, 0.0f, "0", false}, {0, 1, 1.0f, "1", false},  {-3, 0, 1.0f, "3", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "health " << c.health << ", " << c.hits << " hits");
        // Far off to the side: nothing meets it but the calls below.
        BoxShootableElement& box = PlaceBox(c.health, 12.0f, -40.0f);
        box.GetEntity().SetPosition({60.0f, 0.0f, 0.0f});
        Frames(1);
        for (int i = 0; i < c.hits; ++i) box.Damage();
        EXPECT_NEAR(box.GetEntity().LocalScale().z, c.scaleZ, 1e-5f);
        EXPECT_FLOAT_EQ(box.GetEntity().LocalScale().x, 1.0f);
        EXPECT_FLOAT_EQ(box.GetEntity().LocalScale().y, 1.0f);
        EXPECT_EQ(box.healthText->Text(), c.text);
        EXPECT_EQ(box.GetEntity().ActiveSelf(), c.standing);
        if (c.hits > 0) {
            EXPECT_TRUE(box.hitFx->ActiveSelf()) << "the hit effect is on after a hit";
        }
        box.GetEntity().SetActive(false);
    }
}

TEST_F(VolleyTest, OnlyShotsDamageABoxAndEachOnce) {
    BoxShootableElement& box = PlaceBox(5, 12.0f, -40.0f);
    box.GetEntity().SetPosition({60.0f, 0.0f, 0.0f});
    Frames(1);
    // A trigger standing in the box does nothing to it.
    Entity& stranger = S().CreateEntity("Stranger");
    stranger.SetPosition({60.0f, 1.0f, 0.0f});
    auto& strangerCollider = stranger.AddComponent<SphereCollider>();
    strangerCollider.isTrigger = true;
    Frames(2);
    EXPECT_EQ(box.Health(), 5);
    // A shot fired into it is spent there, once.
    shooter->shots->Fire({60.0f, 1.0f, 0.0f}, std::nullopt, 0.0f);
    EXPECT_EQ(ActiveProjectiles(), 1);
    Frames(3);
    EXPECT_EQ(box.Health(), 4);
    EXPECT_EQ(ActiveProjectiles(), 0);
}

// Two box volleys share the target point: the rest of the earlier volley flies to the newer box,
// and each volley slows the army again until the first restore.
TEST_F(VolleyTest, ANewerBoxTakesTheRestOfAnEarlierVolley) {
    BoxShootableElement& first = PlaceBox(20, 12.0f, -40.0f);
    BoxShootableElement& second = PlaceBox(10, 16.0f, -40.0f);
    second.GetEntity().SetPosition({4.0f, 0.0f, 16.0f});
    const Ref<Entity> secondBox = second.GetEntity().Handle();
    Frames(1);
    auto front = [](BoxShootableElement& box) -> Collider& {
        return *box.GetEntity().Find("BoxShootable")->GetComponent<Collider>();
    };
    shooter->OnTriggerContact(front(first));
    RunFor(0.2);
    const int firedAtFirst = Fired();
    ASSERT_GT(firedAtFirst, 0);
    shooter->OnTriggerContact(front(second));
    EXPECT_FLOAT_EQ(movement->moveSpeed, kArmySpeed / 2.5f / 2.5f);
    RunFor(1.5);
    EXPECT_EQ(Fired(), 30);
    EXPECT_EQ(BulletsSpent(), 30);
    EXPECT_EQ(20 - first.Health(), firedAtFirst)
        << "only the shots fired before the second box reached the first";
    EXPECT_TRUE(first.GetEntity().ActiveSelf());
    EXPECT_FALSE(secondBox) << "the broken box is freed";
    EXPECT_FLOAT_EQ(movement->moveSpeed, kArmySpeed);
}

}  // namespace
}  // namespace salvo::testing::volley
