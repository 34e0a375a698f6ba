#include "gun/split_bullet.h"

namespace salvo {

SALVO_DEFINE_KIND(SplitBullet);

void SplitBullet::OnCreate() {
    // Creation comes with the first activation, before the first launch moves any child.
    for (Entity* child : GetEntity().Children())
        _homes.push_back({child->Handle(), child->LocalPosition(), child->LocalRotation()});
}

void SplitBullet::Rearm() {
    for (const Home& home : _homes) {
        Entity* child = home.child.Get();
        if (!child) continue;
        child->SetLocalPosition(home.position);
        child->SetLocalRotation(home.rotation);
        child->SetActive(true);
    }
}

void SplitBullet::OnFrame() {
    for (Entity* child : GetEntity().Children())
        if (child->ActiveSelf()) return;
    GetEntity().SetActive(false);
}

}  // namespace salvo
