// The level state and its broadcast.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/main_controller.h"
#include "platform/loop.h"

namespace salvo {
namespace {

using Lines = std::vector<std::string>;

// Subscribes on activation and unsubscribes on deactivation, like every level listener, and
// writes "<name>:<new><-<old>" for each change it hears; `then` runs after the line.
class Listener : public Component {
  public:
    SALVO_KIND(Listener, Component);
    Listener(Lines& lines, std::string name) : _lines(&lines), _name(std::move(name)) {}
    std::function<void(GameState)> then;

    void OnActivate() override {
        MainController::GameStateChanged.Subscribe(this, [this](GameState n, GameState o) { Heard(n, o); });
    }
    void OnDeactivate() override { MainController::GameStateChanged.Unsubscribe(this); }

  private:
    void Heard(GameState n, GameState o) {
        // The new state is stored before anyone hears of it.
        EXPECT_EQ(MainController::instance->GameState(), n);
        _lines->push_back(_name + ":" + GameStateName(n) + "<-" + GameStateName(o));
        if (then) then(n);
    }
    Lines* _lines;
    std::string _name;
};
SALVO_DEFINE_KIND(Listener);

class StateTest : public ::testing::Test {
  protected:
    StateTest() {
        Entity& e = engine.ActiveScene().CreateEntity("GameManager");
        main = &e.AddComponent<MainController>();
    }
    Listener& Make(const std::string& name) {
        return engine.ActiveScene().CreateEntity(name).AddComponent<Listener>(lines, name);
    }
    Lines Take() { return std::exchange(lines, {}); }

    Engine engine;
    MainController* main = nullptr;
    Lines lines;
};

TEST_F(StateTest, ChangesReachEveryListenerInOrderWithTheOldState) {
    Make("A");
    Make("B");
    engine.Frame();  // the first frame asks for None, which it already is
    EXPECT_EQ(main->GameState(), GameState::None);
    EXPECT_EQ(Take(), Lines{});

    main->SetActionType(GameState::Create);
    EXPECT_EQ(Take(), (Lines{"A:Create<-None", "B:Create<-None"}));
    main->SetActionType(GameState::Gameplay);
    main->SetActionType(GameState::Gameplay);
    EXPECT_EQ(Take(), (Lines{"A:Gameplay<-Create", "B:Gameplay<-Create"}));
    main->SetActionType(GameState::Shooting);
    main->SetActionType(GameState::Gameplay);
    EXPECT_EQ(Take(), (Lines{"A:Shooting<-Gameplay", "B:Shooting<-Gameplay", "A:Gameplay<-Shooting",
                             "B:Gameplay<-Shooting"}));
    // No guards: any state may follow any other.
    main->SetActionType(GameState::Levelfail);
    main->SetActionType(GameState::Create);
    main->CreateGame();
    EXPECT_EQ(Take(), (Lines{"A:Levelfail<-Gameplay", "B:Levelfail<-Gameplay", "A:Create<-Levelfail",
                             "B:Create<-Levelfail", "A:None<-Create", "B:None<-Create"}));
}

TEST_F(StateTest, ADeactivatedListenerHearsNothingUntilActiveAgain) {
    Make("A");
    Listener& b = Make("B");
    b.GetEntity().SetActive(false);
    main->SetActionType(GameState::Create);
    EXPECT_EQ(Take(), Lines{"A:Create<-None"});
    b.GetEntity().SetActive(true);
    main->SetActionType(GameState::Gameplay);
    // B subscribed again, so it now comes after A.
    EXPECT_EQ(Take(), (Lines{"A:Gameplay<-Create", "B:Gameplay<-Create"}));
    engine.DestroyImmediate(b.GetEntity());
    main->SetActionType(GameState::Levelwin);
    EXPECT_EQ(Take(), Lines{"A:Levelwin<-Gameplay"});
}

TEST_F(StateTest, ListenersRemovedOrAddedDuringABroadcast) {
    Listener& a = Make("A");
    Listener& b = Make("B");
    Listener& c = Make("C");
    c.GetEntity().SetActive(false);
    a.then = [&](GameState) {
        b.GetEntity().SetActive(false);  // its turn has not come: skipped
        c.GetEntity().SetActive(true);   // first called at the next change
    };
    main->SetActionType(GameState::Create);
    EXPECT_EQ(Take(), Lines{"A:Create<-None"});
    a.then = nullptr;
    main->SetActionType(GameState::Gameplay);
    EXPECT_EQ(Take(), (Lines{"A:Gameplay<-Create", "C:Gameplay<-Create"}));

    // A listener that removes one who has already been called changes nothing for this change.
    c.then = [&](GameState) { a.GetEntity().SetActive(false); };
    main->SetActionType(GameState::Shooting);
    EXPECT_EQ(Take(), (Lines{"A:Shooting<-Gameplay", "C:Shooting<-Gameplay"}));
    main->SetActionType(GameState::Gameplay);
    EXPECT_EQ(Take(), Lines{"C:Gameplay<-Shooting"});
}

TEST_F(StateTest, TheLaterCreatedControllerIsTheInstanceUntilItGoes) {
    ASSERT_EQ(MainController::instance, main);
    MainController& second = engine.ActiveScene().CreateEntity("Second").AddComponent<MainController>();
    EXPECT_EQ(MainController::instance, &second);
    engine.DestroyImmediate(main->GetEntity());
    EXPECT_EQ(MainController::instance, &second) << "the earlier one leaves the instance alone";
    engine.DestroyImmediate(second.GetEntity());
    EXPECT_EQ(MainController::instance, nullptr);
}

TEST(GameStateNames, RoundTrip) {
    for (int i = 0; i <= 7; ++i) {
        auto state = static_cast<GameState>(i);
        EXPECT_EQ(ParseGameState(GameStateName(state)), state);
    }
    EXPECT_EQ(ParseGameState("gameplay"), std::nullopt);
}

}  // namespace
}  // namespace salvo
