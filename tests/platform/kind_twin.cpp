// A component class of the same name as one in engine_test.cpp, in this file's anonymous
// namespace: another class, so another kind.
#include "platform/entity.h"
#include "platform/loop.h"

namespace salvo::testing {

namespace {

struct Probe : Component {
    SALVO_KIND(Probe, Component);
    int hits = 3;
};
SALVO_DEFINE_KIND(Probe);

}  // namespace

Component& AddTwinProbe(Entity& entity) {
    return entity.AddComponent<Probe>();
}

Component* GetTwinProbe(Entity& entity) {
    return entity.GetComponent<Probe>();
}

std::vector<Component*> FindTwinProbes(Engine& engine) {
    std::vector<Component*> found;
    for (Probe* p : engine.FindComponents<Probe>()) found.push_back(p);
    return found;
}

}  // namespace salvo::testing
