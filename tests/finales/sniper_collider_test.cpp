/*
 * Runs the two routines of the sniper collider's display: the bullet collection with its counter,
 * jumping rounds and looping sound, and the stars shown after the shooting. The fixture builds the
 * display by hand, and each test lets one frame pass before it starts a routine, so that the
 * element has set itself up. The routines are then followed frame by frame, because their timing
 * is what is being checked.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "finales/sniper_collider_element.h"
#include "platform/audio.h"
#include "platform/render.h"
#include "platform/tween.h"
#include "tests/finales/finale_fixture.h"

namespace salvo::testing {
namespace {

class SniperColliderTest : public FinaleTest {
  protected:
    SniperColliderElement* element = nullptr;
    Entity* counterNext = nullptr;
    Label* readyText = nullptr;

    SniperColliderTest() {
        Scene& scene = engine.ActiveScene();
        // Lives until the constructor ends, so the whole tree is built inside one scope.
        Engine::BuildScope build(engine);
        Entity& collider = scene.CreateEntity("Sniper Collider");
        element = &collider.AddComponent<SniperColliderElement>();
        scene.CreateEntity("Environment", &collider).SetActive(false);
        Entity& display = scene.CreateEntity("Display", &collider);
        Entity& stars = scene.CreateEntity("Stars", &display);
        for (int i = 0; i < 3; ++i) {
            Entity& star = scene.CreateEntity("Star " + std::to_string(i), &stars);
            // A scale other than 1 shows whether a star settles at its own size or at a fixed one.
            star.SetLocalScale(glm::vec3(2.0f));
            star.SetActive(false);
        }
        stars.SetActive(false);
        Entity& rack = scene.CreateEntity("Rack", &display);
        Entity& ready = scene.CreateEntity("Ready Text", &display);
        readyText = &ready.AddComponent<Label>();
        ready.AddComponent<MeshRenderer>();
        Entity& counter = scene.CreateEntity("Counter", &display);
        element->collectedBulletText = &counter.AddComponent<Label>();
        counterNext = &scene.CreateEntity("Icon", &display);
        // Ninety rounds and slots are more than the 82 that jump, so a routine that ran through
        // the whole list would be caught.
        for (int i = 0; i < 90; ++i) {
            Entity& b = scene.CreateEntity("Round", &rack);
            b.SetActive(false);
            element->bulletsList.push_back(b.Handle());
            Entity& p = scene.CreateEntity("Slot", &rack);
            // Each slot has its own x, so a round that lands on a neighbour's slot is a full unit
            // off.
            p.SetPosition({static_cast<float>(i), 2.0f, 0.0f});
            element->positionList.push_back(p.Handle());
        }
    }
    int ActiveBullets() const {
        int n = 0;
        for (const Ref<Entity>& b : element->bulletsList) n += b->ActiveSelf();
        return n;
    }
};

TEST_F(SniperColliderTest, TheCounterRunsToEightyThenTheLoopStopsAtTheDash) {
    Frames(1);
    EXPECT_FALSE(readyText->Enabled());  // the "Ready Text" label never shows
    EXPECT_FALSE(readyText->GetEntity().GetComponent<MeshRenderer>()->Enabled());
    ASSERT_NE(element->audioSource, nullptr);
    EXPECT_TRUE(element->audioSource->loop);
    EXPECT_FALSE(element->audioSource->Enabled());

    // The routine runs to its first wait inside this call. The values read before any frame
    // therefore already show 1/80 and one round.
    element->StartRoutine(element->CollectBullets());
    // One count a tick: the first at once, then 2/80 after the first tick, … 80/80 after the
    // seventy-ninth, and the dash when the eightieth wait is over; one jump a tick beside it.
    std::vector<std::string> shown{element->collectedBulletText->Text()};
    std::vector<int> jumped{ActiveBullets()};
    bool loopOnUntilDash = true;
    for (int i = 0; i < 120; ++i) {
        Frames(1);
        const std::string& t = element->collectedBulletText->Text();
        shown.push_back(t);
        jumped.push_back(ActiveBullets());
        // The sound is judged up to the dash only, since the two are meant to end together.
        if (t != "--") loopOnUntilDash = loopOnUntilDash && element->audioSource->Enabled();
    }
    for (int tick = 0; tick <= 120; ++tick) {
        const std::string expected = tick < 80 ? std::to_string(tick + 1) + "/80" : "--";
        EXPECT_EQ(shown[static_cast<size_t>(tick)], expected) << "after " << tick << " ticks";
        // The rounds run two past the counter: after 79 ticks 80/80 and 80 rounds, after 80 the
        // dash and 81, from 81 on 82.
        EXPECT_EQ(jumped[static_cast<size_t>(tick)], std::min(tick + 1, 82)) << "after " << tick << " ticks";
    }
    EXPECT_TRUE(loopOnUntilDash);
    EXPECT_FALSE(element->audioSource->Enabled());
    // 82 jump, whatever the list holds beyond them; each lands on its own point.
    EXPECT_EQ(ActiveBullets(), 82);
    Seconds(0.6);
    // Index 81 is the last round to jump. If it has landed after the wait, the earlier ones have
    // had longer still.
    EXPECT_NEAR(glm::length(element->bulletsList[81]->Position() - element->positionList[81]->Position()),
                0.0f, 1e-3f);
}

TEST_F(SniperColliderTest, StarsComeInReverseOrderWithAnOvershootAndOnlyOnce) {
    Frames(1);
    element->StartRoutine(element->AfterShootEffects());
    EXPECT_FALSE(element->collectedBulletText->GetEntity().ActiveSelf());
    EXPECT_FALSE(counterNext->ActiveSelf());
    EXPECT_TRUE(element->starsParent->ActiveSelf());
    auto shown = [&] {
        std::string s;
        for (const Ref<Entity>& star : element->_starsList) s += star->ActiveSelf() ? '1' : '0';
        return s;
    };
    // The string follows list order, so 001 means that the last star came first.
    EXPECT_EQ(shown(), "001");
    float largest = 0.0f;
    // 22 frames are about 0.37 s, past the second star's start at 0.35 s and well before the
    // third's at 0.7 s.
    for (int i = 0; i < 22; ++i) {
        Frames(1);
        largest = std::max(largest, element->_starsList[2]->LocalScale().x);
    }
    EXPECT_EQ(shown(), "011");  // 0.35 s apart
    EXPECT_GT(largest, 2.0f);   // back-out: past its own scale before settling
    Seconds(0.5);
    EXPECT_EQ(shown(), "111");
    Seconds(0.5);
    for (const Ref<Entity>& star : element->_starsList) EXPECT_NEAR(star->LocalScale().x, 2.0f, 1e-3f);

    // A second closing asks again: the show does not restart from zero.
    element->StartRoutine(element->AfterShootEffects());
    Frames(1);
    // A restarted show would have this star, the first in line, back near zero one frame after the
    // request.
    EXPECT_NEAR(element->_starsList[2]->LocalScale().x, 2.0f, 1e-3f);
}

}  // namespace
}  // namespace salvo::testing
