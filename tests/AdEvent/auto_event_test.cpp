// Reward events and their registry.
#include "AdEvent/auto_event.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "AdEvent/ad_event_utils.h"
#include "platform/ads.h"
#include "platform/log.h"
#include "platform/loop.h"
#include "platform/scripted_ads.h"

namespace salvo {
namespace {

// The scripted service answers each rewarded video with a reward, so a test needs just PostEvent
// and a Frame to see an action run.
EngineServices PayingAds() {
    EngineServices services;
    services.ads = std::make_unique<ScriptedAdService>(ScriptedAdService::Answer::Reward);
    return services;
}

// GoogleTest makes a new fixture for every test, so each one starts with its own engine. The exact
// lists and subscription counts below depend on nothing being carried over from an earlier test.
class AutoEventTest : public ::testing::Test {
  protected:
    Engine engine{PayingAds()};

    AdService& Ads() { return engine.Ads(); }
    std::vector<std::string> Listed() {
        std::vector<std::string> ids;
        // Going through Instance() makes the manager if there is none yet, so a test about its
        // creation must not call this first.
        for (const auto& e : AdEventManager::Instance().events) ids.push_back(e->EventId());
        return ids;
    }
    // The registry's log lines about one event, without the colour markup.
    std::vector<std::string> LogOf(const std::string& id) {
        const std::string open = "<color=#00FFFFFF>event:" + id + " ", close = "</color>";
        std::vector<std::string> found;
        // A line counts if it starts with `open` and ends with `close`. The size check makes sure
        // the two do not overlap and that something stands between them;
        // "<color=#00FFFFFF>event:ID register</color>" yields "register". The space that ends
        // `open` keeps an id from matching a longer one that begins with it.
        for (const std::string& line : engine.GetLog().Lines())
            if (line.rfind(open, 0) == 0 && line.size() > open.size() + close.size() &&
                line.compare(line.size() - close.size(), close.size(), close) == 0)
                found.push_back(line.substr(open.size(), line.size() - open.size() - close.size()));
        return found;
    }
};

TEST(AutoEventId, IsARandomVersion4Uuid) {
    Engine engine;
    const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<std::string> ids;
    std::set<char> variants;
    for (int i = 0; i < 1000; ++i) {
        std::string id = AutoEvent::NewUuid();
        ASSERT_EQ(id.size(), 36u);
        ASSERT_TRUE(std::regex_match(id, form)) << id;
        ids.insert(id);
        // Index 19 opens the fourth group (8 + 4 + 4 digits and three dashes come before it), the
        // digit that holds the UUID's variant.
        variants.insert(id[19]);
    }
    EXPECT_EQ(ids.size(), 1000u);
    // All four variant digits must turn up, not just valid ones. With 1000 random ids the chance
    // of missing one is negligible, so this does not make the test flaky.
    EXPECT_EQ(variants, (std::set<char>{'8', '9', 'a', 'b'}));
}

TEST_F(AutoEventTest, TheManagerIsMadeOnFirstUseAndOutlivesSceneLoads) {
    engine.Build().Add("A", nullptr);
    engine.Build().Add("B", nullptr);
    engine.LoadSceneNow(0);
    // Reads the raw pointer, since Instance() would create the manager and spoil the check.
    ASSERT_EQ(AdEventManager::instance, nullptr);
    AdEventManager& manager = AdEventManager::Instance();
    EXPECT_EQ(&AdEventManager::Instance(), &manager);
    Entity& e = manager.GetEntity();
    EXPECT_EQ(e.Name(), "AdEventManager");
    // Living in the persistent scene is what carries the manager and its events over the second
    // LoadSceneNow.
    EXPECT_EQ(&e.GetScene(), &engine.PersistentScene());
    EXPECT_EQ(e.SiblingIndex(), 0);
    auto event = AdEventManager::Register([] {});
    engine.LoadSceneNow(1);
    EXPECT_EQ(&AdEventManager::Instance(), &manager);
    EXPECT_EQ(Listed(), std::vector<std::string>{event->EventId()});
}

TEST_F(AutoEventTest, EventsWithTheSameActionGetTheirOwnIdsAndSubscriptions) {
    int runs = 0;
    auto action = [&runs] { ++runs; };
    auto a = AutoEvent::Create(action);
    auto b = AutoEvent::Create(action);
    EXPECT_NE(a->EventId(), b->EventId());
    // Equality follows the event and not its action: these two share one action and still differ.
    EXPECT_FALSE(a->Equals(b.get()));
    EXPECT_TRUE(a->Equals(a.get()));
    EXPECT_FALSE(a->Equals(nullptr));
    EXPECT_NE(a->GetHashCode(), 0u);
    EXPECT_TRUE(Ads().Rewards().IsSubscribed(a->EventId()));
    EXPECT_TRUE(Ads().Rewards().IsSubscribed(b->EventId()));
    EXPECT_EQ(Listed(), (std::vector<std::string>{a->EventId(), b->EventId()}));
    EXPECT_EQ(LogOf(a->EventId()), std::vector<std::string>{"register"});
}

TEST_F(AutoEventTest, RegisteringAListedEventAgainMovesItToTheEnd) {
    auto a = AutoEvent::Create(nullptr);
    auto b = AutoEvent::Create(nullptr);
    AdEventManager::Register(a);
    EXPECT_EQ(Listed(), (std::vector<std::string>{b->EventId(), a->EventId()}));
    EXPECT_TRUE(Ads().Rewards().IsSubscribed(a->EventId()));
    // Registering again first takes the event out, which the log shows as "unregister". It ends up
    // subscribed and listed once, and the other event's log has no new line.
    EXPECT_EQ(LogOf(a->EventId()), (std::vector<std::string>{"register", "unregister", "register"}));
    EXPECT_EQ(LogOf(b->EventId()), std::vector<std::string>{"register"});
}

TEST_F(AutoEventTest, RegisterWithAnActionListsOneSubscribedEvent) {
    int runs = 0;
    auto event = AdEventManager::Register([&runs] { ++runs; });
    EXPECT_EQ(Listed(), std::vector<std::string>{event->EventId()});
    EXPECT_EQ(Ads().Rewards().SubscriptionCount(), 1u);
    // The same three lines as for an event registered twice: creating it already registers it, and
    // Register then does so again. The count of one above shows that the first subscription did
    // not linger, so a single reward runs the action once.
    EXPECT_EQ(LogOf(event->EventId()), (std::vector<std::string>{"register", "unregister", "register"}));
    AdEventUtils::PostEvent(*event);
    engine.Frame();
    EXPECT_EQ(runs, 1);
}

TEST_F(AutoEventTest, ARewardRunsTheActionOnTheFrameThreadAtTheNextFrame) {
    // Taken on the thread that calls Frame(), to be compared inside the action.
    const auto frameThread = std::this_thread::get_id();
    int runs = 0;
    auto event = AutoEvent::Create([&] {
        EXPECT_EQ(std::this_thread::get_id(), frameThread);
        ++runs;
    });
    AdEventUtils::PostEvent(*event);
    // Stops the test here if no call was made, since back() on an empty list is undefined.
    ASSERT_FALSE(Ads().Calls().empty());
    EXPECT_EQ(Ads().Calls().back().what, "rewarded video");
    EXPECT_EQ(Ads().Calls().back().args, std::vector<std::string>{event->EventId()});
    EXPECT_EQ(runs, 0) << "the reward arrives with the next frame";
    engine.Frame();
    EXPECT_EQ(runs, 1);
    // No record of use: every report while subscribed runs the action again.
    AdEventUtils::PostEvent(*event);
    engine.Frame();
    EXPECT_EQ(runs, 2);
    // An event without an action takes its reward quietly.
    auto empty = AutoEvent::Create(nullptr);
    AdEventUtils::PostEvent(*empty);
    engine.Frame();
    EXPECT_EQ(runs, 2);
}

TEST_F(AutoEventTest, AReportAfterUnregisterRunsNothing) {
    int runs = 0;
    auto event = AutoEvent::Create([&runs] { ++runs; });
    AdEventUtils::PostEvent(*event);  // the report is queued for the next frame
    // Unregistered between the report and its delivery. The action stays quiet, so the
    // subscription must count when the report is delivered and not when it was posted.
    event->Unregister();
    engine.Frame();
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(Ads().Rewards().IsSubscribed(event->EventId()));
    EXPECT_EQ(Listed(), std::vector<std::string>{event->EventId()}) << "unregistering leaves it listed";
}

TEST_F(AutoEventTest, DeactivatingTheManagerEmptiesItAndLaterEventsRegisterNormally) {
    int runs = 0;
    auto a = AutoEvent::Create([&runs] { ++runs; });
    auto b = AutoEvent::Create([&runs] { ++runs; });
    b->Unregister();  // already unsubscribed: unsubscribing again is harmless
    AdEventUtils::PostEvent(*a);
    // Switching the entity off clears the list and ends every subscription, so the report already
    // queued for the first event finds no one at the next frame.
    AdEventManager::Instance().GetEntity().SetActive(false);
    EXPECT_TRUE(AdEventManager::Instance().events.empty());
    EXPECT_EQ(Ads().Rewards().SubscriptionCount(), 0u);
    EXPECT_EQ(LogOf(a->EventId()), (std::vector<std::string>{"register", "unregister"}));
    engine.Frame();
    EXPECT_EQ(runs, 0);

    // Nothing in this test switches the entity on again, yet a new event must still be listed and
    // get its reward. The final count of 1 comes from this event alone, as the two before it share
    // the counter and never ran.
    auto c = AutoEvent::Create([&runs] { ++runs; });
    EXPECT_EQ(Listed(), std::vector<std::string>{c->EventId()});
    AdEventUtils::PostEvent(*c);
    engine.Frame();
    EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace salvo
