// Ready, inactive copies of a few templates, handed out by template name, so that steady fire and
// a growing army reuse entities instead of spawning new ones. A copy is free while it is not active
// in the scene (itself or through a parent); deactivating a copy frees it.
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
    // Copies made of each template on the first frame.
    int poolSize = 20;
    // The copies of each template, in spawn order.
    std::map<std::string, std::vector<Ref<Entity>>, std::less<>> bulletPools;

    // A free copy (handed out inactive) or, when every copy is in use, a new copy appended to the
    // list. Null for a name that is not pooled.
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
