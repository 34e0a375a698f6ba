// The scene "levels" as built: what its doors show.
#include "platform/physics.h"
#include "platform/render.h"
#include "runner/operations_one_door.h"
#include "runner/operations_two_doors.h"
#include "runner_fixture.h"
#include "scenes/game_scenes.h"

namespace salvo::testing {
namespace {

// Loads the real "levels" scene and compares what each door shows with the operation it holds. The
// constructor adds the physics world, registers the game and loads the scene; the test then steps
// two frames before it reads the doors. One check serves paired and single doors alike, and pairs
// have further rules about which two may stand together.
class RunnerSceneTest : public ::testing::Test {
  protected:
    RunnerSceneTest() {
        engine.AddSubsystem(std::make_unique<PhysicsWorld>());
        RegisterGame(engine);
        engine.LoadSceneNow(engine.Build().IndexOf("levels"));
    }
    Engine engine;
};

TEST_F(RunnerSceneTest, EveryDoorShowsItsOperationInTheColourOfItsKind) {
    engine.Frame();
    engine.Frame();
    auto pairs = engine.FindComponents<OperationsTwoDoors>();
    auto singles = engine.FindComponents<OperationsOneDoor>();
    // Without a pair the loop below would pass without checking anything.
    ASSERT_FALSE(pairs.empty());
    auto check = [&](const Label& label, const OperationType& op, const MeshRenderer& panel,
                     const auto& gate) {
        const std::string& text = label.Text();
        bool harmful = op.type == type_operation::decrease || op.type == type_operation::div;
        EXPECT_EQ(panel.GetColor(), text == "?" ? gate.clr3 : harmful ? gate.clr1 : gate.clr2) << text;
        // A door showing "?" hides its operation, so only its colour is checked, not its text or
        // number.
        if (text == "?") return;
        EXPECT_EQ(text, std::string(operation_symbol(op.type)) + std::to_string(op.number));
        bool small = op.type == type_operation::multi || op.type == type_operation::div;
        EXPECT_GE(op.number, 1);
        // Multiplying and dividing stay within 1 to 4, adding and subtracting within 1 to 49.
        EXPECT_LE(op.number, small ? 4 : 49);
    };
    for (OperationsTwoDoors* p : pairs) {
        check(*p->text_1, *p->collider1, *p->sprite1, *p);
        check(*p->text_2, *p->collider2, *p->sprite2, *p);
        // Judged by colour, so a harmful operation hidden behind "?" does not count here.
        bool harmful1 = p->sprite1->GetColor() == p->clr1, harmful2 = p->sprite2->GetColor() == p->clr1;
        EXPECT_FALSE(harmful1 && harmful2);
        EXPECT_FALSE(p->text_1->Text() == "?" && p->text_2->Text() == "?");
        if (p->is_start_op) {
            EXPECT_NE(p->collider1->type, p->collider2->type);
            for (OperationType* op : {p->collider1.Get(), p->collider2.Get()}) {
                if (op->type == type_operation::increase) {
                    EXPECT_LE(op->number, 24);
                }
            }
        }
    }
    for (OperationsOneDoor* d : singles) check(*d->text, *d->collider, *d->sprite1, *d);
}

}  // namespace
}  // namespace salvo::testing
