#include "gun/effects_controller.h"

#include "core/ui_controller.h"
#include "gun/bullet_pool.h"
#include "platform/camera.h"
#include "platform/loop.h"
#include "platform/tween.h"

namespace salvo {

SALVO_DEFINE_KIND(EffectsController);

void EffectsController::OnCreate() {
    ClaimInstance(this);
}

void EffectsController::OnFirstFrame() {
    _camera = Camera::Main();
    if (UIController* hud = UIController::instance) {
        _moneyIconRt = hud->moneyIcon;
        _canvasTransform = hud->canvas;
    }
}

namespace {
// Sends each icon of a bundle to `destination`, the i-th over `base` + i / 10 whole seconds, and
// switches it off where it lands. The bundle stays on the canvas, its icons off, until the scene
// ends: a level makes a bounded number of them (one a pickup, fifty at the finish).
void FlyIcons(Engine& engine, Entity& bundle, glm::vec3 destination, float base) {
    for (int i = 0; i < bundle.ChildCount(); ++i) {
        Ref<Entity> icon = bundle.Child(i)->Handle();
        engine.Tweens().Move(*icon, destination, base + static_cast<float>(i / 10)).OnComplete([icon] {
            SetActive(icon, false);
        });
    }
}
}  // namespace

void EffectsController::PlayMoneyCollectionEffect(glm::vec3 playerPos) {
    Engine& engine = GetEngine();
    if (_camera && _canvasTransform && _moneyIconRt && !moneyUiBundlePrefab.empty()) {
        glm::vec3 screen = _camera->WorldToScreenPoint(playerPos);
        Entity* bundle = engine.Spawn(moneyUiBundlePrefab, {screen.x, screen.y, 0.0f}, glm::quat(1, 0, 0, 0),
                                      _canvasTransform.Get());
        if (bundle) FlyIcons(engine, *bundle, _moneyIconRt->Position(), 0.5f);
    }
    if (UIController::instance) UIController::instance->UpdateMoneyCount(2);
}

Routine EffectsController::PlayBulletsCollectionEffect(int val) {
    // The stream is the same whatever the number of rows.
    (void)val;
    Engine& engine = GetEngine();
    for (int pass = 0; pass < kBulletPasses; ++pass) {
        Entity* canvas = _canvasTransform.Get();
        Entity* bundle = canvas ? SpawnAsBuilt(engine, bulletBundlePrefab) : nullptr;
        if (bundle) {
            bundle->SetParent(canvas, false);
            FlyIcons(engine, *bundle, bulletIcon ? bulletIcon->Position() : bundle->Position(), 0.25f);
        }
        co_await Seconds(0.02);
    }
}

}  // namespace salvo
