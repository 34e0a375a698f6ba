// Inactive copies of a few templates, handed out by template name, so that steady fire and a
// growing army reuse entities instead of spawning new ones. A copy is free while it is not active
// in the scene (itself or through a parent); deactivating a copy frees it. Copies are made when
// they are first asked for, not at the start: a level that never fires its twentieth round never
// builds it, and the scene's first frame does not wait for rounds it may never use.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/entity.h"
#include "platform/instance.h"

namespace salvo {

class BulletPool : public Component, public LatestInstance<BulletPool> {
  public:
    SALVO_KIND(BulletPool, Component);
    // Template names; they must differ from one another.
    std::vector<std::string> bulletPrefabs;
    // Copies of each template made inactive, as free copies are handed out; a request past them
    // (every copy in use) gets a copy made in use.
    int poolSize = 20;
    // The copies of each template, in spawn order.
    std::map<std::string, std::vector<Ref<Entity>>, std::less<>> bulletPools;

    // A free copy (handed out inactive) or, when every copy is in use, a new copy appended to the
    // list: inactive while the list holds fewer than poolSize, else active. Null for a name that
    // is not pooled.
    Entity* GetBullet(std::string_view prefabName);
    // Whether `entity` is one of the pool's copies: a spent copy is left inactive for the pool to
    // hand out again, anything else spent is freed.
    bool Holds(const Entity& entity) const;

    void OnCreate() override;
    void OnFirstFrame() override;
};

// A copy of a template where and as its builder makes it (its own position and rotation), at the
// scene's root; inactive from the start when `active` is false, so it is not even switched on
// once. Null when no template has that name.
Entity* SpawnAsBuilt(Engine& engine, std::string_view templateName, bool active = true);

}  // namespace salvo
