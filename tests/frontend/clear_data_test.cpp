// Clearing the application's data from the menu: nothing goes without a confirmation.
#include <gtest/gtest.h>

#include <memory>

#include "platform/simulated_ads.h"
#include "tests/frontend/front_fixture.h"

namespace salvo::testing {
namespace {

TEST(ClearData, OnlyAConfirmationEmptiesTheStoreAndRestartsOnTheConsentForm) {
    for (bool window : {false, true}) {
        SCOPED_TRACE(window ? "simulated service" : "scripted service");
        EngineServices services;
        if (window) services.ads = std::make_unique<SimulatedAdService>();
        Engine engine(std::move(services));
        RegisterGame(engine);
        engine.Prefs().SetInt("levelnumber", 5);
        engine.Prefs().SetInt("TotalMoney", 900);
        Open(engine, kMainScene);
        Must(engine, "Canvas/Links/Clean").GetComponent<Button>()->Click();
        engine.Frame(kFrame);
        ASSERT_TRUE(Active(engine, "ClearDataDialog"));
        EXPECT_EQ(engine.Prefs().All().size(), 2u);

        Must(engine, "ClearDataDialog/Panel/Cancel").GetComponent<Button>()->Click();
        RunFor(engine, 0.1);
        EXPECT_EQ(engine.Find("ClearDataDialog"), nullptr);
        EXPECT_EQ(engine.Prefs().GetInt("TotalMoney"), 900);
        EXPECT_EQ(engine.ActiveScene().Name(), "Main");

        Must(engine, "Canvas/Links/Clean").GetComponent<Button>()->Click();
        engine.Frame(kFrame);
        Must(engine, "ClearDataDialog/Panel/Confirm").GetComponent<Button>()->Click();
        RunFor(engine, 0.1);
        EXPECT_TRUE(engine.Prefs().All().empty());
        EXPECT_EQ(engine.ActiveScene().Name(), "Start");
        EXPECT_EQ(engine.Find("ClearDataDialog"), nullptr);
        EXPECT_EQ(engine.Ads().CountCalls("clear package data"), 2u);
        EXPECT_EQ(engine.Ads().CountCalls("package data cleared"), 1u);
    }
}

}  // namespace
}  // namespace salvo::testing
