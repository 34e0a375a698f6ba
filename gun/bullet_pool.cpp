/*
 * Keeps one list of copies per pooled template name and hands out the first copy that is inactive,
 * building a new one only when none is. OnFirstFrame must have made the lists before GetBullet can
 * find a name.
 */
#include "gun/bullet_pool.h"

#include <algorithm>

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
    // Indexing creates an empty list; that entry alone is what makes a name known to GetBullet.
    for (const std::string& name : bulletPrefabs) bulletPools[name];
}

Entity* BulletPool::GetBullet(std::string_view prefabName) {
    auto found = bulletPools.find(prefabName);
    if (found == bulletPools.end()) return nullptr;
    std::vector<Ref<Entity>>& copies = found->second;
    // Handing out does not mark a copy: until the caller activates it, the next request gets the
    // same one.
    for (const Ref<Entity>& copy : copies)
        if (copy && !copy->ActiveInHierarchy()) return copy.Get();
    // The first poolSize copies are made inactive, as a free copy is handed out; past them a copy
    // is made in use.
    const bool ready = copies.size() < static_cast<size_t>(std::max(poolSize, 0));
    // With poolSize 20, the 20th copy is built inactive (19 in the list) and the 21st active.
    Entity* fresh = SpawnAsBuilt(GetEngine(), prefabName, !ready);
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
