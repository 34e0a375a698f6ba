#include "runner/pistol.h"

#include "platform/loop.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "runner/player.h"

namespace salvo {

SALVO_DEFINE_KIND(Pistol);

void Pistol::OnFirstFrame() {
    counter = RandomRange(0.1f, 0.4f);
    pl = GetEngine().FindComponent<Player>();
}

void Pistol::OnFrame() {
    Player* player = pl.Get();
    if (!player || !player->gamerun) return;
    if (counter <= cnt) {
        cnt = 0.0f;
        counter = RandomRange(0.1f, 0.4f);
        if (!active) return;
        Entity* muzzle = pos_bullet.Get();
        Entity& from = muzzle ? *muzzle : GetEntity();
        Entity* bullet = GetEngine().Spawn(bullet_pref, from.Position(), from.Rotation());
        if (!bullet) return;
        if (auto* body = bullet->GetComponent<RigidBody>()) body->AddImpulse({0.0f, 0.0f, speed_bullet});
    } else {
        cnt += GetEngine().GetTime().deltaTime;
    }
}

}  // namespace salvo
