// Physics step costs: a level full of resting triggers crossed by one moving sensor (time per
// iteration is one step), and a heap of dynamic pieces falling onto a ground (us_per_step).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "platform/loop.h"
#include "platform/physics.h"

namespace salvo {
namespace {

void RestingTriggersOneSensor(benchmark::State& state) {
    Engine engine;
    engine.AddSubsystem(std::make_unique<PhysicsWorld>());
    PhysicsWorld& world = *engine.FindSubsystem<PhysicsWorld>();
    Scene& scene = engine.ActiveScene();
    // 1,000 gates and pickups along a 20-lane track, 3 units apart.
    for (int i = 0; i < 1000; ++i) {
        Entity& e = scene.CreateEntity("Trigger");
        e.SetPosition({static_cast<float>(i % 20) * 3.0f, 0.5f, static_cast<float>(i / 20) * 3.0f});
        auto& box = e.AddComponent<BoxCollider>();
        box.size = {2.0f, 1.0f, 0.2f};
        box.isTrigger = true;
    }
    Entity& sensor = scene.CreateEntity("Sensor");
    auto& sphere = sensor.AddComponent<SphereCollider>();
    sphere.radius = 0.4f;
    sphere.isTrigger = true;
    sensor.AddComponent<RigidBody>().isKinematic = true;

    float z = 0.0f;
    auto move = [&] {
        z += 0.3f;  // 15 units/s
        if (z > 147.0f) z = 0.0f;
        sensor.SetPosition({28.5f, 0.5f, z});
    };
    for (int i = 0; i < 100; ++i) {
        move();
        world.PhysicsStep(0.02f);
    }
    for (auto _ : state) {
        move();
        world.PhysicsStep(0.02f);
    }
}
BENCHMARK(RestingTriggersOneSensor)->Unit(benchmark::kMicrosecond);

// Each iteration builds a heap of pieces and times the first `steps` steps of its fall.
void FallingPieces(benchmark::State& state) {
    const int pieces = static_cast<int>(state.range(0));
    const int steps = 150;
    double totalSeconds = 0.0;
    int64_t totalSteps = 0;
    for (auto _ : state) {
        Engine engine;
        engine.AddSubsystem(std::make_unique<PhysicsWorld>());
        PhysicsWorld& world = *engine.FindSubsystem<PhysicsWorld>();
        Scene& scene = engine.ActiveScene();
        Entity& ground = scene.CreateEntity("Ground");
        ground.SetPosition({0.0f, -0.5f, 0.0f});
        ground.AddComponent<BoxCollider>().size = {100.0f, 1.0f, 100.0f};
        for (int i = 0; i < pieces; ++i) {
            Entity& e = scene.CreateEntity("Piece");
            e.SetPosition({static_cast<float>(i % 10) * 0.6f - 3.0f, 1.0f + static_cast<float>(i / 50) * 0.6f,
                           static_cast<float>((i / 10) % 5) * 0.6f - 1.5f});
            e.SetEulerAngles({static_cast<float>(i * 37 % 90), static_cast<float>(i * 53 % 90), 0.0f});
            e.AddComponent<BoxCollider>().size = glm::vec3(0.4f);
            e.AddComponent<RigidBody>().mass = 0.5f;
        }
        world.PhysicsStep(0.02f);  // builds the bodies
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < steps; ++i) world.PhysicsStep(0.02f);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        totalSeconds += seconds;
        totalSteps += steps;
    }
    state.counters["us_per_step"] = totalSeconds * 1e6 / static_cast<double>(totalSteps);
}
BENCHMARK(FallingPieces)->Arg(200)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace salvo

BENCHMARK_MAIN();
