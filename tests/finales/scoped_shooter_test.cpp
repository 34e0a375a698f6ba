#include <gtest/gtest.h>

#include "core/burst.h"
#include "finales/finale_view.h"
#include "finales/fps_shooter.h"
#include "finales/mini_gun_heli_shooter.h"
#include "platform/tween.h"
#include "tests/finales/finale_fixture.h"

namespace salvo::testing {
namespace {

class ScopedShooterTest : public FinaleTest {
  protected:
    Entity* scope = nullptr;
    Label* kills = nullptr;

    template <class Shooter>
    Shooter& Make(int targetKills) {
        Scene& scene = engine.ActiveScene();
        scope = &ui::Fill(scene, *canvas, "ScopeView");
        scope->SetActive(false);
        kills = &ui::AddLabel(ui::Box(scene, *canvas, "Kills", {0.5f, 0.9f}, {0, 0}, {300, 100}), "", 60);
        auto& shooter = scene.CreateEntity("Shooter", canvas).AddComponent<Shooter>();
        shooter.targetKills = targetKills;
        shooter.targetFov = 20.0f;
        shooter.zoomSpeed = 60.0f;
        shooter.scopeView = *scope;
        shooter.scopeButton = *button;
        shooter.killCounterText = kills;
        SetState(GameState::Shooting);
        Frames(1);
        return shooter;
    }
    void PressButton() {
        In().PointerDown(ButtonPoint());
        Frames(1);
    }
    bool Hit(EnemyElement& enemy) const { return !enemy.GetComponent<Collider>()->Enabled(); }
    // How far off the centre of the rig's view a target stands, as a share of the view's half
    // width and half height at `fov`.
    glm::vec2 Off(EnemyElement& enemy, float fov) {
        return finale_view::OffCentre(eye->GetEntity(), fov, finale_view::AimPoint(enemy.GetEntity()));
    }
    std::vector<Burst*> Puffs() { return engine.FindComponents<Burst>(); }
    // The view stands level: its right is horizontal.
    float Roll() const { return eye->GetEntity().Right().y; }
    // A wall across the view `distance` ahead, for shots to land on.
    void Wall(float distance) {
        Entity& wall = engine.ActiveScene().CreateEntity("Wall");
        wall.SetPosition({0.0f, 0.0f, distance});
        wall.AddComponent<BoxCollider>().size = {200.0f, 200.0f, 1.0f};
    }
};

TEST_F(ScopedShooterTest, TheSniperFiresOnReleaseAtTheCentreAndCountsTheKillLater) {
    auto& sniper = Make<FpsShooter>(2);
    EnemyElement& enemy = Enemy(0.0f, 20.0f);
    EXPECT_EQ(kills->Text(), "0\\2");

    // A press off the scope button does nothing, and neither does its release.
    In().PointerDown({900, 1500});
    Frames(1);
    EXPECT_FALSE(sniper._isScoped);
    In().PointerUp({900, 1500});
    Frames(1);
    EXPECT_FALSE(Hit(enemy));

    PressButton();
    EXPECT_TRUE(sniper._isScoped);
    EXPECT_FALSE(button->ActiveSelf());
    EXPECT_TRUE(scope->ActiveSelf());
    // Released far from the centre: the shot still goes down the middle of the view.
    In().PointerMove({60, 1850});
    In().PointerUp({60, 1850});
    Frames(1);
    EXPECT_TRUE(Hit(enemy));
    EXPECT_FALSE(sniper._isScoped);
    // The kill must arrive between these two waits: still 0 after 0.3 s, and 1 after a further 0.1
    // s.
    Seconds(0.3);
    EXPECT_EQ(sniper._killCounter, 0);
    Seconds(0.1);
    EXPECT_EQ(sniper._killCounter, 1);
    EXPECT_EQ(kills->Text(), "1\\2");
    EXPECT_TRUE(enemy.IsDead());
    EXPECT_TRUE(enemy.bloodFx->ActiveSelf());
    EXPECT_EQ(Played("sniperShoot"), 1);
    // The button comes back once the view has zoomed out.
    Seconds(1.5);
    EXPECT_TRUE(button->ActiveSelf());
    EXPECT_FALSE(scope->ActiveSelf());
    EXPECT_FLOAT_EQ(eye->fieldOfView, sniper._defaultFov);
}

TEST_F(ScopedShooterTest, AReleaseDuringTheZoomLetsBothRunAndTheViewNeverClosesBelowOneDegree) {
    auto& sniper = Make<FpsShooter>(1);
    PressButton();
    // One frame at 60 degrees a second and 60 frames a second takes off one degree: 60 becomes 59.
    EXPECT_FLOAT_EQ(eye->fieldOfView, 59.0f);
    // After the press and these nine frames the view is near 50 degrees, still far from its target
    // of 20 when the release comes.
    Frames(9);
    In().PointerUp(ButtonPoint());
    Frames(1);
    EXPECT_FALSE(sniper._isScoped);
    // The zoom goes on to its target and turns the aim back on; the zoom-out waits its second.
    float narrowest = 60.0f;
    // Fifty frames are about 0.83 s: long enough for the remaining 30 degrees or so, and short
    // enough to end before the zoom-out's second is over.
    for (int i = 0; i < 50; ++i) {
        Frames(1);
        narrowest = std::min(narrowest, eye->fieldOfView);
    }
    EXPECT_LE(narrowest, 20.0f);
    // The zoom moves in steps of one degree, so it may pass 20 by less than one step.
    EXPECT_GT(narrowest, 19.0f);
    EXPECT_TRUE(sniper._isScoped);
    Seconds(2.0);
    EXPECT_GE(eye->fieldOfView, 60.0f);
    EXPECT_TRUE(button->ActiveSelf());

    // A target below a degree would turn the view inside out: it stops at one.
    sniper.targetFov = -10.0f;
    // Ten degrees a frame: from 60 the view would pass zero after about six frames, well inside
    // the half second below.
    sniper.zoomSpeed = 600.0f;
    PressButton();
    Seconds(0.5);
    EXPECT_FLOAT_EQ(eye->fieldOfView, ScopedShooter::kMinFov);
    EXPECT_TRUE(sniper._isScoped);
}

TEST_F(ScopedShooterTest, TheMinigunFiresEveryHeldFrameAndNotOnTheRelease) {
    auto& minigun = Make<MiniGunHeliShooter>(5);
    Entity& flash = engine.ActiveScene().CreateEntity("Muzzle Flash");
    flash.SetActive(false);
    minigun.muzzleFlash = flash;
    auto& spin = engine.ActiveScene().CreateEntity("Barrels").AddComponent<TweenAnimation>();
    spin.autoPlay = false;
    spin.kind = TweenAnimation::Kind::Rotate;
    spin.to = {0.0f, 0.0f, 360.0f};
    minigun.firingMuzzleAnim = &spin;
    // The three stand one behind another on the line of fire. A hit switches off the nearest
    // collider and opens the way to the next, so the number of enemies hit tells how many frames
    // fired.
    EnemyElement& a = Enemy(0.0f, 10.0f);
    EnemyElement& b = Enemy(0.0f, 20.0f);
    EnemyElement& c = Enemy(0.0f, 30.0f);

    PressButton();  // fires in the press frame
    EXPECT_TRUE(Hit(a));
    EXPECT_FALSE(Hit(b));
    EXPECT_TRUE(flash.ActiveSelf());
    EXPECT_FALSE(spin.IsPaused());
    Frames(1);  // held
    EXPECT_TRUE(Hit(b));
    In().PointerUp(ButtonPoint());
    Frames(1);
    EXPECT_FALSE(Hit(c));
    EXPECT_FALSE(flash.ActiveSelf());
    // The barrels wind down after the release, and come to rest.
    EXPECT_FALSE(spin.IsPaused());
    Seconds(MiniGunHeliShooter::kBarrelWindDownSeconds + 0.05);
    EXPECT_TRUE(spin.IsPaused());
    // Leaves time for the delayed count. Two hits were made, one in the press frame and one in the
    // held frame.
    Seconds(0.5);
    EXPECT_EQ(minigun._killCounter, 2);
    // Its zoom-out brings the button back but leaves the reticle up.
    Seconds(2.0);
    EXPECT_TRUE(button->ActiveSelf());
    EXPECT_TRUE(scope->ActiveSelf());
}

TEST_F(ScopedShooterTest, LateClosingsNeverPullTheLevelBack) {
    auto& minigun = Make<MiniGunHeliShooter>(1);
    for (float d : {10.0f, 20.0f, 30.0f}) Enemy(0.0f, d);
    int toGameplay = 0;
    // Counts changes into Gameplay, so a second one is noticed even if the state has moved on
    // again by the time it is read.
    MainController::GameStateChanged.Subscribe(
        this, [&](GameState n, GameState) { toGameplay += n == GameState::Gameplay; });
    PressButton();
    // With the press frame this makes three firing frames, one for each enemy. All three kills
    // count although the target is 1, which is why the text reads 3\1.
    Frames(2);
    In().PointerUp(ButtonPoint());
    Seconds(0.5);
    EXPECT_EQ(minigun._killCounter, 3);
    EXPECT_EQ(kills->Text(), "3\\1");
    // Three closings: the first returns the level to Gameplay; the level moves on meanwhile.
    for (int i = 0; i < 400 && State() != GameState::Gameplay; ++i) Frames(1);
    ASSERT_EQ(State(), GameState::Gameplay);
    EXPECT_FALSE(rig->ActiveSelf());
    // The kills fell on successive frames, so the other closings come due soon after the first.
    // They must leave this later state alone.
    SetState(GameState::FinishReached);
    Seconds(1.0);
    EXPECT_EQ(State(), GameState::FinishReached);
    EXPECT_EQ(toGameplay, 1);
    // The event belongs to the class, not to this test, and the handler holds a reference to a
    // local variable. It has to go before the function returns.
    MainController::GameStateChanged.Unsubscribe(this);
}

TEST_F(ScopedShooterTest, WithoutAnActiveCameraRigTheShooterSaysSoAndDoesNothing) {
    // Switched off before Make, because the shooter looks for its camera no later than the first
    // frame.
    rig->SetActive(false);
    auto& sniper = Make<FpsShooter>(1);
    EXPECT_TRUE(Logged("no active \"ShootCam\""));
    EXPECT_EQ(sniper.shooterCam, nullptr);
    EnemyElement& enemy = Enemy(0.0f, 10.0f);
    PressButton();
    In().PointerUp(ButtonPoint());
    Seconds(1.0);
    EXPECT_FALSE(enemy.IsDead());
}

TEST_F(ScopedShooterTest, AHitWithoutAnEnemyComponentOrOnACorpseCountsNothing) {
    auto& sniper = Make<FpsShooter>(3);
    Entity& decoy = engine.ActiveScene().CreateEntity("Enemy Decoy");
    decoy.SetPosition({0.0f, 0.0f, 8.0f});
    // A collider is enough to stop the shot. With no EnemyElement behind it the shooter logs the
    // hit and leaves the collider on.
    decoy.AddComponent<BoxCollider>();
    PressButton();
    In().PointerUp(ButtonPoint());
    Frames(1);
    EXPECT_TRUE(Logged("has no EnemyElement"));
    EXPECT_TRUE(decoy.GetComponent<Collider>()->Enabled());

    // At distance 8 the decoy would stop the next shot before it reached the corpse at 12.
    decoy.SetActive(false);
    EnemyElement& corpse = Enemy(0.0f, 12.0f);
    // Death returns true for the first call and false for a repeat, which tells a fresh kill from
    // a corpse.
    EXPECT_TRUE(corpse.Death());
    EXPECT_FALSE(corpse.Death());
    // Gives the view time to zoom out and the scope button time to return, without which the next
    // press would have nothing to hit.
    Seconds(2.0);
    PressButton();
    In().PointerUp(ButtonPoint());
    Seconds(1.0);
    EXPECT_EQ(sniper._killCounter, 0);
}

TEST_F(ScopedShooterTest, ATankCountsAtOnceAndBlowsApartAndBuildingPartsFall) {
    auto& sniper = Make<FpsShooter>(5);
    TankElement& tank = Tank(15.0f);
    Frames(1);
    glm::vec3 before = tank.GetEntity().Position();
    PressButton();
    In().PointerUp(ButtonPoint());
    Frames(1);
    // Read in the frame of the shot: a tank does not wait for the delay that an enemy's kill has.
    EXPECT_EQ(sniper._killCounter, 1);
    EXPECT_TRUE(tank.Blasted());
    EXPECT_FALSE(tank.arrowHelp->ActiveSelf());
    EXPECT_TRUE(tank.blastFx->ActiveSelf());
    EXPECT_TRUE(tank.presentEnemy->IsDead());
    EXPECT_NE(tank.presentEnemy->GetComponent<RigidBody>(), nullptr);
    // Taken after the blast frame, so the distance measured later is flight and not the first
    // jolt.
    glm::vec3 partBefore = tank.blastObjects[0]->Position();
    for (const Ref<Entity>& part : tank.blastObjects) {
        EXPECT_TRUE(part->GetComponent<Collider>()->Enabled());
        EXPECT_FALSE(part->GetComponent<RigidBody>()->isKinematic);
    }
    Seconds(0.5);
    EXPECT_NEAR(glm::length(tank.GetEntity().Position() - before), 0.0f, 0.1f);   // stopped on its track
    EXPECT_GT(glm::length(tank.blastObjects[0]->Position() - partBefore), 0.3f);  // thrown

    // The tank stands at 15, in front of the building part at 25, and would take the second shot.
    tank.GetEntity().SetActive(false);
    Entity& building = engine.ActiveScene().CreateEntity("Building 0");
    Entity& part = engine.ActiveScene().CreateEntity("Part 0", &building);
    part.SetPosition({0.0f, 0.0f, 25.0f});
    part.AddComponent<BoxCollider>();
    part.AddComponent<RigidBody>().isKinematic = true;
    Seconds(2.0);
    PressButton();
    In().PointerUp(ButtonPoint());
    Frames(1);
    EXPECT_FALSE(part.GetComponent<RigidBody>()->isKinematic);
    // The part is released to fall but adds nothing, so the count stays at the tank's 1.
    EXPECT_EQ(sniper._killCounter, 1);
}

TEST_F(ScopedShooterTest, TheSnipersOneFingerDragTurnsTheRigButNotOnReleaseOrWithTwoFingers) {
    auto& sniper = Make<FpsShooter>(1);
    glm::vec2 p = ButtonPoint();
    In().TouchDown(0, p);
    Frames(1);
    ASSERT_TRUE(sniper._isScoped);
    glm::vec3 start = rig->LocalEulerAngles();
    In().TouchMove(0, p + glm::vec2(100.0f, 40.0f));
    Frames(1);
    // The factor depends on frame time and rotation speed. A drag of 100 by 40 pixels turns the
    // rig by 100k about y and by -40k about z.
    float k = FpsShooter::DragDegreesPerPixel(static_cast<float>(kFrame), sniper.rotationSpeed);
    glm::vec3 turned = rig->LocalEulerAngles();
    EXPECT_NEAR(Turn(turned.y - start.y), k * 100.0f, 1e-3f);
    EXPECT_NEAR(Turn(turned.z - start.z), -k * 40.0f, 1e-3f);

    // The second finger lands in the same frame as a drag of 200 pixels, and that alone must stop
    // the turn.
    In().TouchDown(1, {800, 900});
    In().TouchMove(0, p + glm::vec2(300.0f, 40.0f));
    Frames(1);
    EXPECT_NEAR(rig->LocalEulerAngles().y, turned.y, 1e-4f);
    // Lifting one finger, dragging on and letting go all fall into one frame. The release wins, so
    // neither the 50 nor the further 150 pixels turn the rig.
    In().TouchUp(1, {800, 900});
    In().TouchMove(0, p + glm::vec2(350.0f, 40.0f));
    In().TouchUp(0, p + glm::vec2(500.0f, 40.0f));
    Frames(1);
    EXPECT_FALSE(sniper._isScoped);
    EXPECT_NEAR(rig->LocalEulerAngles().y, turned.y, 1e-4f);

    // With a mouse, the held button drags the aim the same way.
    Seconds(2.5);
    In().PointerDown(p);
    Frames(1);
    ASSERT_TRUE(sniper._isScoped);
    In().PointerMove(p + glm::vec2(-50.0f, 0.0f));
    Frames(1);
    // Compared with the angle before the touch release, so this also shows that the pause between
    // did not move the aim.
    EXPECT_NEAR(Turn(rig->LocalEulerAngles().y - turned.y), -k * 50.0f, 1e-3f);
}

TEST_F(ScopedShooterTest, AFinaleWithAnEnemyInViewOpensAsItWasBuilt) {
    // In view already (straight ahead): the opening leaves the rig as it was.
    Enemy(0.0f, 20.0f);
    Enemy(30.0f, 20.0f);
    Make<FpsShooter>(1);
    EXPECT_NEAR(glm::length(glm::vec3(rig->Forward()) - glm::vec3(0, 0, 1)), 0.0f, 1e-5f);
}

TEST_F(ScopedShooterTest, AFinaleWithNoEnemyInViewOpensOnTheNearest) {
    EnemyElement& near = Enemy(20.0f, 20.0f);  // 45 degrees to the right
    EnemyElement& far = Enemy(-30.0f, 10.0f);
    Make<FpsShooter>(1);
    EXPECT_TRUE(finale_view::InView(eye->GetEntity(), 60.0f, finale_view::AimPoint(near.GetEntity()),
                                    finale_view::kViewShare + 0.02f));
    EXPECT_FALSE(finale_view::InView(eye->GetEntity(), 60.0f, finale_view::AimPoint(far.GetEntity())));
    EXPECT_NEAR(Roll(), 0.0f, 1e-4f);
}

TEST_F(ScopedShooterTest, ThePressFramesTheNearestStandingEnemyAndAReleaseBringsTheViewBackToOne) {
    auto& sniper = Make<FpsShooter>(3);
    // Enemies appear after the opening: one just outside the view, the other further round.
    EnemyElement& nearest = Enemy(16.0f, 40.0f);
    EnemyElement& other = Enemy(-40.0f, 20.0f);
    EXPECT_GT(std::abs(Off(nearest, 60.0f).x), 1.0f);
    PressButton();
    Seconds(0.8);
    ASSERT_TRUE(sniper._isScoped);
    // Framed inside the middle of the zoomed view, not on the crosshair: the last bit of aim is
    // the player's.
    glm::vec2 off = Off(nearest, sniper.targetFov);
    EXPECT_LE(std::abs(off.x), ScopedShooter::kAimFrame * 1.2f);
    EXPECT_LE(std::abs(off.y), ScopedShooter::kAimFrame * 1.2f);
    EXPECT_GT(std::abs(off.x) + std::abs(off.y), 0.05f);
    EXPECT_NEAR(Roll(), 0.0f, 1e-4f);

    // Dragged far off onto the sky, then released: the view comes back to a standing enemy.
    rig->SetLocalEulerAngles({-60.0f, 150.0f, 0.0f});
    In().PointerUp(ButtonPoint());
    Seconds(1.2);
    EXPECT_FALSE(Hit(nearest));
    const bool back = finale_view::InView(eye->GetEntity(), sniper._defaultFov,
                                          finale_view::AimPoint(nearest.GetEntity()), 0.35f) ||
                      finale_view::InView(eye->GetEntity(), sniper._defaultFov,
                                          finale_view::AimPoint(other.GetEntity()), 0.35f);
    EXPECT_TRUE(back);
    EXPECT_NEAR(Roll(), 0.0f, 1e-4f);
}

TEST_F(ScopedShooterTest, TheClosingHidesTheScopeAndItsButtonForGood) {
    auto& sniper = Make<FpsShooter>(1);
    Entity& hint = engine.ActiveScene().CreateEntity("Hint", canvas);
    sniper.overlay.push_back(hint.Handle());
    Enemy(0.0f, 20.0f);
    PressButton();
    In().PointerUp(ButtonPoint());
    Seconds(2.0);
    EXPECT_TRUE(button->ActiveSelf());  // back after the zoom-out, while the closing waits
    Seconds(1.0);                       // 2.5 s after the kill: the scope, its button and the rig go
    EXPECT_FALSE(scope->ActiveSelf());
    EXPECT_FALSE(button->ActiveSelf());
    EXPECT_FALSE(rig->ActiveSelf());
    EXPECT_FALSE(hint.ActiveSelf());
    EXPECT_TRUE(sniper.Closed());
    // Nothing brings them back over the army's road.
    sniper.StartRoutine(sniper.ScopeOut());
    In().PointerDown(ButtonPoint());
    Frames(1);
    In().PointerUp(ButtonPoint());
    Seconds(2.0);
    EXPECT_FALSE(scope->ActiveSelf());
    EXPECT_FALSE(button->ActiveSelf());
    EXPECT_FALSE(sniper._isScoped);
}

TEST_F(ScopedShooterTest, AShotThatStrikesNoTargetShowsAPuffWhereItLanded) {
    Make<FpsShooter>(2);
    Wall(30.0f);
    PressButton();
    In().PointerUp(ButtonPoint());
    Frames(1);
    ASSERT_EQ(Puffs().size(), 1u);
    EXPECT_NEAR(Puffs()[0]->GetEntity().Position().z, 29.4f, 0.1f);  // on the wall's face
    Seconds(1.0);
    EXPECT_TRUE(Puffs().empty()) << "a puff fades and goes";

    // A shot that strikes an enemy shows none.
    Seconds(1.5);
    EnemyElement& enemy = Enemy(0.0f, 15.0f);
    PressButton();
    In().PointerUp(ButtonPoint());
    Frames(1);
    EXPECT_TRUE(Hit(enemy));
    EXPECT_TRUE(Puffs().empty());
}

TEST_F(ScopedShooterTest, TheMinigunsStreamOfMissesPuffsAtAPaceNotEveryFrame) {
    Make<MiniGunHeliShooter>(1);
    Wall(30.0f);
    PressButton();
    int most = 0;
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        most = std::max(most, static_cast<int>(Puffs().size()));
    }
    // Half a second of fire: a puff every 0.08 s, each gone after its own half second.
    EXPECT_GE(most, 5);
    EXPECT_LE(most, 8);
}

}  // namespace
}  // namespace salvo::testing
