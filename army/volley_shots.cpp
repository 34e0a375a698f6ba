/*
 * Fire adds a physics sensor and a matching Shot record; late frames move the sensors along their
 * lines or spend shots that have aged out, and a contact spends its own shot. Current positions
 * live in the physics world, where InFlight and Show read them. Spend drops sensor and record
 * together.
 */
#include "army/volley_shots.h"

#include "army/box_shootable_element.h"
#include "army/enemies_group.h"
#include "platform/loop.h"
#include "platform/render.h"

namespace salvo {

SALVO_DEFINE_KIND(VolleyShots);

void VolleyShots::Fire(glm::vec3 from, std::optional<glm::vec3> to, float seconds) {
    PhysicsWorld* world = FindPhysics();
    if (!world || !IsActiveAndEnabled()) return;
    const Time& time = GetEngine().GetTime();
    _shots.push_back({world->AddSensor(from, radius, layer, *this), from, to, GetEngine().TicksFor(seconds),
                      time.gameTicks, time.realTicks});
}

std::vector<glm::vec3> VolleyShots::InFlight() const {
    std::vector<glm::vec3> out;
    if (PhysicsWorld* world = FindPhysics())
        for (const Shot& s : _shots) out.push_back(world->SensorPosition(s.sensor));
    return out;
}

// Erasing in place keeps the list oldest first.
void VolleyShots::Spend(size_t index) {
    if (PhysicsWorld* world = FindPhysics()) world->RemoveSensor(_shots[index].sensor);
    _shots.erase(_shots.begin() + static_cast<std::ptrdiff_t>(index));
}

void VolleyShots::OnSensorContact(SensorId sensor, Collider& other) {
    Entity& e = other.GetEntity();
    BoxShootableElement* box = e.GetComponent<BoxShootableElement>();
    SmallEnemyElement* enemy = e.GetComponent<SmallEnemyElement>();
    if (!box && !enemy) return;
    // A contact whose shot is already spent finds no match and harms nothing.
    for (size_t i = 0; i < _shots.size(); ++i)
        if (_shots[i].sensor == sensor) {
            // Spent before the hit lands, so one shot cannot strike twice, whatever Damage or Fall
            // sets off.
            Spend(i);
            if (box) box->Damage();
            if (enemy) enemy->Fall();
            return;
        }
}

void VolleyShots::OnLateFrame() {
    const Engine& engine = GetEngine();
    const Time& time = engine.GetTime();
    PhysicsWorld* world = FindPhysics();
    if (!world) return;
    const int64_t life = engine.TicksFor(kLifeSeconds);
    for (size_t i = 0; i < _shots.size();) {
        Shot& s = _shots[i];
        // Freed at the end of the first tick a second after the one it was fired in.
        if (time.gameTicks >= s.firedGameTick + life) {
            // No step forward here: the next shot has slid into index i.
            Spend(i);
            continue;
        }
        // Where a straight tween begun in the firing tick stands after this tick: its game ticks
        // since, over the flight's, from the muzzle to the point.
        if (s.to && time.realTicks > s.firedRealTick) {
            const double elapsed = static_cast<double>(time.gameTicks - s.firedGameTick);
            const double flight = static_cast<double>(s.flightTicks);
            // Five ticks into a 20-tick flight gives 0.25; a flight of 0 ticks gives 1 without
            // dividing by zero.
            const float t = elapsed < flight ? static_cast<float>(elapsed / flight) : 1.0f;
            world->MoveSensor(s.sensor, glm::mix(s.from, *s.to, t));
        }
        ++i;
    }
}

void VolleyShots::OnFirstFrame() {
    // Each source holds a Ref, not a bare this, so a mesh that outlasts this component clears its
    // copies instead of reading a dead one.
    for (const Ref<MeshInstances>& look : looks)
        if (MeshInstances* mesh = look.Get())
            mesh->source = [self = Ref<VolleyShots>(*this)](std::vector<MeshInstances::Copy>& copies) {
                if (const VolleyShots* shots = self.Get())
                    shots->Show(copies);
                else
                    copies.clear();
            };
}

void VolleyShots::Show(std::vector<MeshInstances::Copy>& copies) const {
    copies.clear();
    if (PhysicsWorld* world = FindPhysics())
        for (const Shot& s : _shots)
            copies.push_back({world->SensorPosition(s.sensor), glm::quat(1.0f, 0.0f, 0.0f, 0.0f)});
}

// Going from the back, no erase has to shift the shots that remain.
void VolleyShots::OnDeactivate() {
    while (!_shots.empty()) Spend(_shots.size() - 1);
}

}  // namespace salvo
