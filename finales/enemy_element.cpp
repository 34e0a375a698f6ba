#include "finales/enemy_element.h"

#include "core/game_controller.h"
#include "platform/animation.h"

namespace salvo {

SALVO_DEFINE_KIND(EnemyElement);

namespace {
constexpr float kPutAwaySeconds = 2.5f;
}  // namespace

bool EnemyElement::Death() {
    if (_dead) return false;
    _dead = true;
    SetActive(bloodFx, true);
    if (Animator* animator = GetComponent<Animator>()) animator->SetTrigger("death");
    // On the game controller, so the wait runs on while this enemy goes away.
    if (GameController* game = GameController::instance)
        game->StartRoutine(game->DumpUnUsed(GetEntity().Handle(), kPutAwaySeconds));
    return true;
}

}  // namespace salvo
