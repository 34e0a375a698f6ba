/*
 * Flies bullets as sensors in the physics world, with one record each in _flying instead of an
 * entity. A contact removes the bullet and then passes the hit to the target its tag names, while
 * OnFrame removes those whose time is up. Drawing reads the same records and takes positions from
 * the sensors. Records stay in firing order and _unsetFrom is the index of the first without an
 * end time, so removals go through spend(), which keeps both right.
 */
#include "runner/bullets.h"

#include "platform/loop.h"
#include "platform/render.h"
#include "runner/barrell_obstacle.h"
#include "runner/car.h"
#include "runner/devil_enemy.h"
#include "runner/enemy.h"
#include "runner/wall_obstacle.h"

namespace salvo {

SALVO_DEFINE_KIND(Bullets);

// The velocity is along world z whatever the rotation, which is only kept for drawing. The end
// time stays empty until OnFrame sets it in a later tick.
void Bullets::fire(glm::vec3 position, glm::quat rotation, float speed) {
    PhysicsWorld* world = FindPhysics();
    if (!world || !IsActiveAndEnabled()) return;
    const SensorId sensor = world->AddSensor(position, radius, layer, *this);
    world->SetSensorVelocity(sensor, {0.0f, 0.0f, speed});
    _flying.push_back({sensor, rotation, GetEngine().GetTime().realTicks, std::nullopt});
}

// Erasing shifts the later records down, so the mark moves with them: with _unsetFrom at 3,
// spending index 1 leaves the first unset bullet at index 2.
void Bullets::spend(size_t index) {
    if (PhysicsWorld* world = FindPhysics()) world->RemoveSensor(_flying[index].sensor);
    _flying.erase(_flying.begin() + static_cast<std::ptrdiff_t>(index));
    if (index < _unsetFrom) --_unsetFrom;
}

void Bullets::clear_all() {
    while (!_flying.empty()) spend(_flying.size() - 1);
}

std::vector<glm::vec3> Bullets::in_flight() const {
    std::vector<glm::vec3> out;
    if (PhysicsWorld* world = FindPhysics())
        for (const Flying& f : _flying) out.push_back(world->SensorPosition(f.sensor));
    return out;
}

bool Bullets::takes_bullets(const Collider& other) {
    const Entity& e = other.GetEntity();
    return e.CompareTag("wall") || e.CompareTag("barrell") || e.CompareTag("enemy") ||
           e.CompareTag("devil") || e.CompareTag("car");
}

// The bullet is already gone here, so a tagged collider without the matching component still uses
// it up. Walls and barrels are looked for from the collider's parent upwards.
void Bullets::strike(Collider& other) {
    Entity& e = other.GetEntity();
    Entity* parent = e.Parent();
    if (e.CompareTag("wall")) {
        if (WallObstacle* wall = parent ? parent->GetComponentInParent<WallObstacle>() : nullptr)
            wall->decrease_wall();
    } else if (e.CompareTag("barrell")) {
        if (BarrellObstacle* barrel = parent ? parent->GetComponentInParent<BarrellObstacle>() : nullptr)
            barrel->decrease_barrell();
    } else if (e.CompareTag("enemy")) {
        if (Enemy* enemy = e.GetComponent<Enemy>()) enemy->enemy_death();
    } else if (e.CompareTag("devil")) {
        if (DevilEnemy* devil = e.GetComponent<DevilEnemy>()) devil->enemy_death();
    } else if (e.CompareTag("car")) {
        if (Car* car = e.GetComponentInParent<Car>()) car->decrease_car();
    }
}

// A sensor no longer in _flying matches nothing, so a further contact of a spent bullet is
// ignored.
void Bullets::OnSensorContact(SensorId sensor, Collider& other) {
    if (!takes_bullets(other)) return;
    for (size_t i = 0; i < _flying.size(); ++i)
        if (_flying[i].sensor == sensor) {
            // Spent first, so one bullet counts one hit.
            spend(i);
            // The target's reaction may change _flying, for example by deactivating this
            // component, so the loop must not go on after it.
            strike(other);
            return;
        }
}

void Bullets::OnFrame() {
    // A bullet lasts 1.2 s from the tick after the one it was fired in, as a delayed destruction
    // counts, and goes at the end of the tick that reaches it: no step comes in between.
    const Engine& engine = GetEngine();
    const Time& time = engine.GetTime();
    // Those fired before this tick count their life from it; they end in the order they were fired.
    for (; _unsetFrom < _flying.size() && _flying[_unsetFrom].firedTick < time.realTicks; ++_unsetFrom)
        _flying[_unsetFrom].spentAt = time.gameTicks + engine.TicksFor(kLifeSeconds);
    // End times never decrease along the list, so checking the front is enough. If a bullet gets
    // its end at game tick 500 and its life is 72 ticks, it goes at tick 572. An unset front stops
    // the loop.
    while (!_flying.empty() && _flying.front().spentAt && *_flying.front().spentAt <= time.gameTicks)
        spend(0);
}

// The mesh's source holds a Ref, not a bare pointer, so once this component is gone it yields no
// copies.
void Bullets::OnFirstFrame() {
    if (MeshInstances* mesh = look.Get())
        mesh->source = [self = Ref<Bullets>(*this)](std::vector<MeshInstances::Copy>& copies) {
            if (const Bullets* bullets = self.Get())
                bullets->show(copies);
            else
                copies.clear();
        };
}

void Bullets::show(std::vector<MeshInstances::Copy>& copies) const {
    copies.clear();
    if (PhysicsWorld* world = FindPhysics())
        for (const Flying& f : _flying) copies.push_back({world->SensorPosition(f.sensor), f.rotation});
}

// The sensors belong to the physics world and would fly on there; fire() adds none while inactive.
void Bullets::OnDeactivate() {
    clear_all();
}

}  // namespace salvo
