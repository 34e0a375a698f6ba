// The skin shop: buying, selecting and the rewarded video; and the sound table's pitch series.
#include "platform/ads.h"
#include "platform/scripted_ads.h"
#include "runner/manageskin.h"
#include "runner_fixture.h"

namespace salvo::testing {
namespace {

// Runs the skin shop on a panel built by hand, with the progress store as the record of coins,
// owned skins and the one in use. BuildShop writes that store first, then creates the cards and
// steps a frame, after which the shop shows prices and ownership. Tests call the button handlers
// as a tap would and read back the store, the cards, the sounds and the log. The rewarded video
// runs through the scripted ad service. The last test leaves the shop and checks the pitch of
// repeated pickup sounds.
class ShopTest : public RunnerTest {
  protected:
    manageskin* shop = nullptr;

    // Six cards (child 2 owned, child 3 sale with its price label) and six highlights.
    void BuildShop(int coins) {
        Build(0);
        // The marker keeps the first start from writing its own values over the coins set here, so
        // all of this has to be stored before the frame below.
        Prefs().SetInt("firsttime_genaral", 0);
        Prefs().SetInt("skin0", 1);
        Prefs().SetInt("count", 1);
        Prefs().SetInt("coin", coins);
        Scene& s = SceneNow();
        {
            Engine::BuildScope scope(engine);
            Entity& panel = s.CreateEntity("ShopPanel");
            shop = &panel.AddComponent<manageskin>();
            for (int i = 0; i < 6; ++i) {
                Entity& card = s.CreateEntity("Card" + std::to_string(i), &panel);
                // The order of creation gives the index the shop uses, so a child added in front
                // would move Owned and Sale. The price label goes under index 3 on the next line.
                for (const char* child : {"Preview", "Name", "Owned", "Sale"}) s.CreateEntity(child, &card);
                s.CreateEntity("Price", card.Child(3)).AddComponent<Label>();
                shop->players.push_back(card);
                Entity& highlight = s.CreateEntity("Highlight", &panel);
                highlight.SetActive(false);
                shop->activebackground.push_back(highlight);
            }
            shop->coincorner = s.CreateEntity("Coins", &panel).AddComponent<Label>();
            shop->shortOfCoins = s.CreateEntity("ShortOfCoins", &panel);
            // Five prices serve six cards because skin 0 is free: skin i costs price[i - 1], so
            // skin 2 costs 200.
            shop->price = {100, 200, 300, 400, 500};
        }
        Frames(1);
    }
    // The index must be that of a real card. A negative one would turn into a huge size_t and read
    // outside the vector.
    bool Owned(int i) { return shop->players[static_cast<size_t>(i)]->Child(2)->ActiveSelf(); }
    bool Highlighted(int i) { return shop->activebackground[static_cast<size_t>(i)]->ActiveSelf(); }
    int Coins() { return Prefs().GetInt("coin"); }
};

TEST_F(ShopTest, OpensWithPricesOwnershipAndTheSkinInUse) {
    BuildShop(150);
    EXPECT_EQ(shop->players[3]->Child(3)->Child(0)->GetComponent<Label>()->Text(), "300");
    EXPECT_EQ(shop->coincorner->Text(), "150");
    EXPECT_FALSE(Owned(1));
    EXPECT_TRUE(shop->players[1]->Child(3)->ActiveSelf());
    EXPECT_TRUE(Highlighted(0));
}

struct BuyCase {
    const char* name;
    int coins;
    int skin;
    bool bought;
    int coinsAfter;
};

class ShopBuy : public ShopTest, public ::testing::WithParamInterface<BuyCase> {};

TEST_P(ShopBuy, SpendsOnlyWhatIsHeldOnASkinNotOwned) {
    const BuyCase& c = GetParam();
    BuildShop(c.coins);
    shop->btn_buy(c.skin);
    EXPECT_EQ(Coins(), c.coinsAfter);
    EXPECT_EQ(Played(engine, "openskin"), c.bought ? 1 : 0);
    // "count" is the number of skins owned, 1 at the start with skin 0 alone.
    EXPECT_EQ(Prefs().GetInt("count"), c.bought ? 2 : 1);
    // Also keeps Owned away from the skins 6 and -1, which have no card.
    if (c.bought) {
        EXPECT_TRUE(Owned(c.skin));
        EXPECT_EQ(Prefs().GetInt("skin" + std::to_string(c.skin)), 1);
        EXPECT_EQ(Prefs().GetInt("activSkin"), 0);  // buying does not select
        EXPECT_EQ(shop->coincorner->Text(), std::to_string(c.coinsAfter));
    }
}

// Skin 2 costs 200, so 200 coins just pay for it and 199 do not. The last three rows have plenty
// of coins, so only the index can be what stops the purchase. Valid skins run from 0 to 5.
INSTANTIATE_TEST_SUITE_P(Runner, ShopBuy,
                         ::testing::Values(BuyCase{"ExactPrice", 200, 2, true, 0},
                                           BuyCase{"OneCoinShort", 199, 2, false, 199},
                                           BuyCase{"TheFreeSkin", 1000, 0, false, 1000},
                                           BuyCase{"PastTheLastSkin", 1000, 6, false, 1000},
                                           BuyCase{"Negative", 1000, -1, false, 1000}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(ShopTest, AnOwnedSkinIsNotBoughtTwice) {
    BuildShop(1000);
    shop->btn_buy(1);
    shop->btn_buy(1);
    // One purchase takes 100 from 1000; a second would leave 800 and raise the number of skins to
    // 3.
    EXPECT_EQ(Coins(), 900);
    EXPECT_EQ(Prefs().GetInt("count"), 2);
}

// A store without "skin0" (written by hand, or by an older build) still owns the first skin: after
// a purchase its card offers it for use, and it can be chosen again.
TEST_F(ShopTest, TheFirstSkinIsOwnedEvenWithoutItsKey) {
    BuildShop(1000);
    Prefs().DeleteKey("skin0");
    shop->btn_buy(1);
    EXPECT_TRUE(Owned(0));
    EXPECT_FALSE(shop->players[0]->Child(3)->ActiveSelf());
    // Skin 0 is already in use, so choosing it at once would prove nothing. Going to skin 1 first
    // makes the return a real change.
    shop->selectSkin(1);
    shop->selectSkin(0);
    EXPECT_EQ(Prefs().GetInt("activSkin"), 0);
    EXPECT_TRUE(Highlighted(0));
    EXPECT_FALSE(Highlighted(1));
}

// A tap on a skin the coins do not pay for shows the notice for a moment and shakes the card,
// which comes back to its place; nothing is spent or stored.
TEST_F(ShopTest, ATapWithTooFewCoinsShowsItAndChangesNothing) {
    BuildShop(150);
    Entity& card = *shop->players[2];
    const glm::vec3 home = card.LocalPosition();
    shop->btn_buy(2);
    // The second tap comes before any frame has run, so two shakes are asked for at once. The card
    // must still end exactly at home, with no offset left over.
    shop->btn_buy(2);
    // Six frames fall inside the shake, when the card is off its place and the notice is still up.
    Frames(6);
    EXPECT_TRUE(shop->shortOfCoins->ActiveSelf());
    EXPECT_NE(card.LocalPosition().x, home.x);
    RunFor(1.5);
    EXPECT_FALSE(shop->shortOfCoins->ActiveSelf());
    EXPECT_EQ(card.LocalPosition(), home);
    EXPECT_EQ(Coins(), 150);
    EXPECT_EQ(Prefs().GetInt("count"), 1);
    EXPECT_FALSE(Owned(2));
}

TEST_F(ShopTest, OnlyAnOwnedSkinCanBeSelected) {
    BuildShop(1000);
    // Skin 3 exists but is not owned, while -1 and 6 have no card. All are turned down without a
    // click sound.
    for (int i : {3, -1, 6}) shop->selectSkin(i);
    EXPECT_EQ(Prefs().GetInt("activSkin"), 0);
    EXPECT_EQ(Played(engine, "click"), 0);
    shop->btn_buy(3);
    shop->selectSkin(3);
    EXPECT_EQ(Prefs().GetInt("activSkin"), 3);
    EXPECT_TRUE(Highlighted(3));
    EXPECT_FALSE(Highlighted(0));
}

TEST_F(ShopTest, TheVideoPaysFortyOnceAndOnlyWhenAskedForAndWatched) {
    BuildShop(10);
    auto& ads = static_cast<ScriptedAdService&>(engine.Ads());
    // Nobody is subscribed at this point, so the report has to go by without paying.
    ads.Rewards().Report("1001");  // nobody asked
    Frames(1);
    EXPECT_EQ(Coins(), 10);

    ads.SetAnswer(ScriptedAdService::Answer::Close);
    shop->btn_reward_coins();
    Frames(2);
    EXPECT_EQ(Coins(), 10);
    // Closing the video early pays nothing but leaves the request open, so the next tap is made
    // with one still pending.
    EXPECT_TRUE(shop->RewardPending());

    ads.SetAnswer(ScriptedAdService::Answer::Reward);
    shop->btn_reward_coins();
    ads.Rewards().Report("1001");  // a second report of the same request
    Frames(2);
    // 10 + 40 = 50. Paying for both reports, or for the closed request as well, would give 90 or
    // more.
    EXPECT_EQ(Coins(), 50);
    EXPECT_EQ(shop->coincorner->Text(), "50");
    EXPECT_FALSE(ads.Rewards().IsSubscribed("1001"));
    EXPECT_TRUE(LogHas(engine, "Closed rewarded from:  -> Completed True"));
}

TEST_F(ShopTest, AnIncompleteVideoIsLoggedAndPaysNothing) {
    BuildShop(10);
    shop->CompleteMethod(false, "net");
    EXPECT_EQ(Coins(), 10);
    EXPECT_TRUE(LogHas(engine, "Closed rewarded from: net -> Completed False"));
}

TEST_F(ShopTest, LeavingTheShopDropsAPendingVideo) {
    BuildShop(10);
    shop->btn_reward_coins();
    EXPECT_TRUE(engine.Ads().Rewards().IsSubscribed("1001"));
    // Switching the panel off is how the shop is left. The subscription has to end with it, or a
    // late report could still pay.
    shop->GetEntity().SetActive(false);
    EXPECT_FALSE(engine.Ads().Rewards().IsSubscribed("1001"));
}

// The pitch of every "collect_cube" heard, in order.
std::vector<float> PickupPitches(Engine& engine) {
    std::vector<float> pitches;
    // The history holds all sounds in the order they were started, so filtering by name keeps the
    // series in order.
    for (const auto& p : static_cast<NullAudio&>(engine.Audio()).History())
        if (p.clip == "collect_cube") pitches.push_back(p.pitch);
    return pitches;
}

TEST_F(RunnerTest, PickupsRiseInPitchWithinASeriesAndStartAgainAfterAPause) {
    Build(0);
    Frames(1);
    for (int i = 0; i < 5; ++i) {
        SoundManager::instance->Play("collect_cube");
        // Ten frames between pickups are short enough to keep the series going, and each pickup
        // adds 0.01. The 1.3 seconds after the loop end it, so the sixth starts again at 1.00.
        Frames(10);
    }
    RunFor(1.3);
    SoundManager::instance->Play("collect_cube");
    Frames(1);
    std::vector<float> pitches = PickupPitches(engine);
    std::vector<float> expected = {1.00f, 1.01f, 1.02f, 1.03f, 1.04f, 1.00f};
    // The loop below indexes both vectors, so a missing pickup has to stop the test here.
    ASSERT_EQ(pitches.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(pitches[i], expected[i], 1e-4f) << i;
    SoundManager::instance->Play("no such sound");
    // This counts the whole history, not only pickups: an unknown name must start no sound at all.
    EXPECT_EQ(static_cast<NullAudio&>(engine.Audio()).History().size(), expected.size());
}

}  // namespace
}  // namespace salvo::testing
