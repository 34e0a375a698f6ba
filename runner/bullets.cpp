#include "runner/bullet.h"

#include "platform/loop.h"
#include "platform/physics.h"
#include "runner/barrell_obstacle.h"
#include "runner/car.h"
#include "runner/devil_enemy.h"
#include "runner/enemy.h"
#include "runner/wall_obstacle.h"

namespace salvo {

SALVO_DEFINE_KIND(Bullet);

bool Bullet::spend() {
    if (_spent) return false;
    _spent = true;
    Destroy(GetEntity());
    return true;
}

void Bullet::OnFirstFrame() {
    Destroy(GetEntity(), 1.2f);
}

void Bullet::OnTriggerContact(Collider& other) {
    Entity& e = other.GetEntity();
    Entity* parent = e.Parent();
    if (e.CompareTag("wall")) {
        if (!spend()) return;
        if (WallObstacle* wall = parent ? parent->GetComponentInParent<WallObstacle>() : nullptr)
            wall->decrease_wall();
    } else if (e.CompareTag("barrell")) {
        if (!spend()) return;
        if (BarrellObstacle* barrel = parent ? parent->GetComponentInParent<BarrellObstacle>() : nullptr)
            barrel->decrease_barrell();
    } else if (e.CompareTag("enemy")) {
        if (!spend()) return;
        if (Enemy* enemy = e.GetComponent<Enemy>()) enemy->enemy_death();
    } else if (e.CompareTag("devil")) {
        if (!spend()) return;
        if (DevilEnemy* devil = e.GetComponent<DevilEnemy>()) devil->enemy_death();
    } else if (e.CompareTag("car")) {
        if (!spend()) return;
        if (Car* car = e.GetComponentInParent<Car>()) car->decrease_car();
    }
}

}  // namespace salvo
