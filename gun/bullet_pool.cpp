#include "gun/bullet_pool.h"

#include "platform/loop.h"

namespace salvo {

SALVO_DEFINE_KIND(BulletPool);

Entity* SpawnAsBuilt(Engine& engine, std::string_view templateName, bool active) {
    const TemplateBuilder* build = engine.GetTemplates().Find(templateName);
    if (!build) return nullptr;
    Engine::BuildScope scope(engine);
    Entity& root = (*build)(engine.ActiveScene());
    if (!active) root.SetActive(false);
    return &root;
}

void BulletPool::OnCreate() {
    ClaimInstance(this);
}

void BulletPool::OnFirstFrame() {
    bulletPools.clear();
    for (const std::string& name : bulletPrefabs) {
        std::vector<Ref<Entity>>& copies = bulletPools[name];
        for (int i = 0; i < poolSize; ++i)
            if (Entity* copy = SpawnAsBuilt(GetEngine(), name, false)) copies.push_back(copy->Handle());
    }
}

Entity* BulletPool::GetBullet(std::string_view prefabName) {
    auto found = bulletPools.find(prefabName);
    if (found == bulletPools.end()) return nullptr;
    std::vector<Ref<Entity>>& copies = found->second;
    for (const Ref<Entity>& copy : copies)
        if (copy && !copy->ActiveInHierarchy()) return copy.Get();
    Entity* fresh = SpawnAsBuilt(GetEngine(), prefabName, true);
    if (fresh) copies.push_back(fresh->Handle());
    return fresh;
}

bool BulletPool::Holds(const Entity& entity) const {
    for (const auto& [name, copies] : bulletPools)
        for (const Ref<Entity>& copy : copies)
            if (copy == &entity) return true;
    return false;
}

}  // namespace salvo
