#include "gun/bullet_pool.h"

#include <gtest/gtest.h>

#include "platform/loop.h"

namespace salvo {
namespace {

class PoolTest : public ::testing::Test {
  protected:
    PoolTest() {
        engine.GetTemplates().Register("Shot", [this](Scene& s) -> Entity& {
            ++built;
            Entity& e = s.CreateEntity("Shot");
            e.SetLocalPosition({1, 2, 3});
            return e;
        });
        Engine::BuildScope scope(engine);
        pool = &engine.ActiveScene().CreateEntity("BulletPool").AddComponent<BulletPool>();
        pool->bulletPrefabs = {"Shot"};
    }
    Engine engine;
    BulletPool* pool = nullptr;
    int built = 0;
};

TEST_F(PoolTest, MakesItsCopiesInactiveAndHandsOutFreeOnesFirst) {
    engine.Frame();
    EXPECT_EQ(built, 0);  // nothing is made before it is asked for
    ASSERT_TRUE(pool->bulletPools.contains("Shot"));
    std::vector<Entity*> taken;
    for (int i = 0; i < 20; ++i) {
        Entity* e = pool->GetBullet("Shot");
        ASSERT_NE(e, nullptr);
        EXPECT_FALSE(e->ActiveSelf());                 // handed out inactive; the caller switches it on
        EXPECT_EQ(e->Position(), glm::vec3(1, 2, 3));  // where the template puts it
        e->SetActive(true);
        taken.push_back(e);
    }
    EXPECT_EQ(built, 20);
    EXPECT_EQ(pool->bulletPools.at("Shot").size(), 20u);
    Entity* extra = pool->GetBullet("Shot");  // every copy in use: a new one, not switched off
    EXPECT_EQ(built, 21);
    EXPECT_TRUE(extra->ActiveSelf());
    EXPECT_EQ(pool->bulletPools.at("Shot").size(), 21u);

    taken[7]->SetActive(false);
    taken[3]->SetActive(false);
    EXPECT_EQ(pool->GetBullet("Shot"), taken[3]);  // the earliest free copy in the list

    // A copy under an inactive parent is free, whatever its own flag says.
    taken[3]->SetActive(true);
    Entity& holder = engine.ActiveScene().CreateEntity("Holder");
    taken[5]->SetParent(&holder);
    holder.SetActive(false);
    EXPECT_TRUE(taken[5]->ActiveSelf());
    EXPECT_EQ(pool->GetBullet("Shot"), taken[5]);

    EXPECT_EQ(pool->GetBullet("Nothing Pooled"), nullptr);
}

}  // namespace
}  // namespace salvo
