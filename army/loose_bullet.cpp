/*
 * Starts a hop, a roll and a shrink of equal length on the first frame, then schedules the
 * entity's destruction.
 */
#include "army/loose_bullet.h"

#include "platform/loop.h"
#include "platform/random.h"
#include "platform/tween.h"

namespace salvo {

SALVO_DEFINE_KIND(LooseBullet);

void LooseBullet::OnFirstFrame() {
    Entity& e = GetEntity();
    Engine& engine = GetEngine();
    float side = RandomRange(0, 2) == 0 ? -1.0f : 1.0f;
    glm::vec3 to = e.Position() + glm::vec3(side * hopDistance, -0.3f, RandomRange(-0.4f, 0.4f));
    engine.Tweens().Jump(e, to, hopHeight, 1, seconds).SetEase(Ease::Linear);
    engine.Tweens().Rotate(e, {0.0f, 0.0f, side * -100.0f}, seconds);
    engine.Tweens().Scale(e, 0.0f, seconds).SetEase(Ease::InCubic);
    // The extra 0.05 s lets the tweens finish before their entity goes.
    engine.Destroy(e, seconds + 0.05f);
}

}  // namespace salvo
