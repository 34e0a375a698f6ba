// Clearing the application's data from the menu: nothing goes without a confirmation.
#include <gtest/gtest.h>

#include <memory>

#include "frontend/texts.h"
#include "platform/simulated_ads.h"
#include "tests/frontend/front_fixture.h"

namespace salvo::testing {
namespace {

// Runs the whole scenario twice, once with the engine's default ad service and once with
// SimulatedAdService, so both ways of raising the dialog meet the same checks. Each pass stores
// two values, cancels the question, then asks again and confirms. The cancelled half has to come
// first, because confirming empties the store and leaves the menu.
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
        engine.Frame();
        ASSERT_TRUE(Active(engine, "ClearDataDialog"));
        // The two values stored above are still the whole store, so neither opening the menu nor
        // raising the question has added or removed a key.
        EXPECT_EQ(engine.Prefs().All().size(), 2u);
        // Either service writes the dialog in the game's words.
        auto text = [&](const char* path) { return Must(engine, path).GetComponent<Label>()->Text(); };
        EXPECT_EQ(text("ClearDataDialog/Panel/Title"), "清除数据");
        EXPECT_EQ(text("ClearDataDialog/Panel/Body"), frontend_texts::kClearDataWarning);
        EXPECT_EQ(text("ClearDataDialog/Panel/Cancel/Text"), "取消");
        EXPECT_EQ(text("ClearDataDialog/Panel/Confirm/Text"), "确定");

        Must(engine, "ClearDataDialog/Panel/Cancel").GetComponent<Button>()->Click();
        RunFor(engine, 0.1);
        EXPECT_EQ(engine.Find("ClearDataDialog"), nullptr);
        EXPECT_EQ(engine.Prefs().GetInt("TotalMoney"), 900);
        EXPECT_EQ(engine.ActiveScene().Name(), "Main");

        Must(engine, "Canvas/Links/Clean").GetComponent<Button>()->Click();
        engine.Frame();
        Must(engine, "ClearDataDialog/Panel/Confirm").GetComponent<Button>()->Click();
        RunFor(engine, 0.1);
        EXPECT_TRUE(engine.Prefs().All().empty());
        EXPECT_EQ(engine.ActiveScene().Name(), "Start");
        EXPECT_EQ(engine.Find("ClearDataDialog"), nullptr);
        // Both clicks on Clean reach the service as a request, but only the confirmed one is
        // followed by a clearing: two requests, one clearing.
        EXPECT_EQ(engine.Ads().Calls().Count("clear package data"), 2u);
        EXPECT_EQ(engine.Ads().Calls().Count("package data cleared"), 1u);
    }
}

}  // namespace
}  // namespace salvo::testing
