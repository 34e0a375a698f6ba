/*
 * Checks what a gate shows and what the army's head does when it touches things. The gate cases
 * build one from level data, run a frame and read its labels and panel colour. The head cases make
 * tagged trigger colliders and pass them straight to the contact handler, then read the effect on
 * the army, the saved money, the game state and the touched entity.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "army/bullet_interactions.h"
#include "army/gate_element.h"
#include "core/ui_controller.h"
#include "gun/effects_controller.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "tests/army/army_fixture.h"

namespace salvo::testing {
namespace {

struct GateLook {
    GateType type;
    int value;
    const char* valueText;
    const char* typeText;
    // Pointing at the element's own colour field lets a case say which colour is chosen without
    // repeating its components.
    glm::vec4 GateElement::*colour;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const GateLook& g, std::ostream* out) {
    *out << g.typeText << ' ' << g.valueText;
}

class GateLooks : public ::testing::TestWithParam<GateLook> {};

TEST_P(GateLooks, LabelAndPanelShowTheKindAndSignedValue) {
    const GateLook& c = GetParam();
    Engine engine;
    Scene& scene = engine.ActiveScene();
    LevelGate data{{0.0f, 0.0f}, c.type, c.value};
    Entity& gate = BuildGate(scene, data, 3.0f);
    // The labels and the panel are read only after a frame has run on the new gate.
    engine.Frame();
    auto& element = *gate.GetComponent<GateElement>();
    EXPECT_EQ(element.valueText->Text(), c.valueText);
    EXPECT_EQ(element.gateTypeText->Text(), c.typeText);
    EXPECT_EQ(element.visual->GetColor(), element.*c.colour);
}

// Zero is the edge case: its text takes a plus sign like a gain, but its panel is red like a loss,
// for both kinds.
INSTANTIATE_TEST_SUITE_P(Gates, GateLooks,
                         ::testing::Values(GateLook{GateType::宽度, 5, "+5", "宽度", &GateElement::blue},
                                           GateLook{GateType::长度, 3, "+3", "长度", &GateElement::green},
                                           GateLook{GateType::宽度, 0, "+0", "宽度", &GateElement::red},
                                           GateLook{GateType::长度, 0, "+0", "长度", &GateElement::red},
                                           GateLook{GateType::宽度, -5, "-5", "宽度", &GateElement::red},
                                           GateLook{GateType::长度, -2, "-2", "长度", &GateElement::red}));

// The head's contacts, delivered by hand (no physics world here).
class HeadTest : public ArmyTest {
  protected:
    // Each call also points `collider` at the newest thing's collider, so a test that needs it
    // must read it before making another.
    Entity& Thing(const std::string& name, const std::string& tag = "Untagged") {
        Entity& e = engine.ActiveScene().CreateEntity(name);
        e.SetTag(tag);
        collider = &e.AddComponent<BoxCollider>();
        collider->isTrigger = true;
        return e;
    }
    void Touch(Entity& e) { head->OnTriggerContact(*e.GetComponent<Collider>()); }
    BoxCollider* collider = nullptr;
};

TEST_F(HeadTest, GatesReshapeTheArmyOnceAndPickupsAddARoundWithTwoClips) {
    Build(2, 6);
    Entity& width = Thing("Width Gate");
    auto& w = width.AddComponent<GateElement>();
    // The kind is not set here, so the test relies on a new element being a width gate.
    w.value = 3;
    Entity& length = Thing("Length Gate");
    auto& l = length.AddComponent<GateElement>();
    l.gateType = GateType::长度;
    l.value = -2;
    Touch(width);
    // A width gain adds one round to each row whatever its value: 3 takes the width from 2 to 3,
    // not to 5.
    EXPECT_EQ(army->w, 3);
    EXPECT_FALSE(width.ActiveSelf());
    Touch(length);
    EXPECT_EQ(army->l, 4);
    EXPECT_FALSE(length.ActiveSelf());

    Entity& pickup = Thing("Bullet Pickup", "BulletCollectible");
    // The width gate has already played this clip, so the pickup's two plays are counted from
    // here.
    int before = Played("gateEnterPositive");
    Touch(pickup);
    EXPECT_FALSE(pickup.ActiveSelf());
    EXPECT_EQ(army->w, 4);
    EXPECT_EQ(Played("gateEnterPositive"), before + 2);
}

TEST_F(HeadTest, MoneyPaysTwoAndTheFinishActsOnceAndAfterAFailOnlyMoneyAndDecorationsAct) {
    Build(2, 4);
    Entity& canvas = engine.ActiveScene().CreateEntity("Canvas");
    {
        Engine::BuildScope scope(engine);
        auto& hud = canvas.AddComponent<UIController>();
        hud.canvas = canvas;
        engine.ActiveScene().CreateEntity("EffectsController").AddComponent<EffectsController>();
    }
    engine.Frame();
    Entity& dollar = Thing("Dollar", "Dollar");
    Touch(dollar);
    EXPECT_FALSE(dollar.ActiveSelf());
    EXPECT_EQ(engine.Prefs().GetInt("TotalMoney", 0), 2);
    EXPECT_EQ(Played("money"), 1);

    Entity& finish = Thing("Finish Line", "Finish");
    Touch(finish);
    EXPECT_EQ(State(), GameState::FinishReached);
    // `collider` is still the finish line's, the last thing made; switched off, it can't start the
    // finish a second time.
    EXPECT_FALSE(collider->Enabled());

    MainController::instance->SetActionType(GameState::Levelfail);
    Entity& gate = Thing("Width Gate");
    gate.AddComponent<GateElement>().value = 5;
    Entity& pickup = Thing("Bullet Pickup", "BulletCollectible");
    Entity& later = Thing("Dollar", "Dollar");
    Entity& hump = Thing("Hump");
    auto& paint = hump.AddComponent<MeshRenderer>();
    // Starting half transparent shows that the touch sets the alpha to 1 as well as the colour.
    paint.material.color = {0, 0, 0, 0.5f};
    for (Entity* e : {&gate, &pickup, &later, &hump}) Touch(*e);
    EXPECT_TRUE(gate.ActiveSelf());
    EXPECT_TRUE(pickup.ActiveSelf());
    EXPECT_EQ(army->w, 2);
    EXPECT_FALSE(later.ActiveSelf());
    // The second dollar adds 2 to the 2 already saved, even after the fail.
    EXPECT_EQ(engine.Prefs().GetInt("TotalMoney", 0), 4);
    glm::vec4 first = paint.material.color;
    EXPECT_EQ(first.a, 1.0f);
    Touch(hump);
    EXPECT_NE(paint.material.color, first);  // every touch draws a new colour
}

}  // namespace
}  // namespace salvo::testing
