#include "runner/pistol.h"

#include "platform/loop.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "runner/bullets.h"
#include "runner/player.h"

namespace salvo {

SALVO_DEFINE_KIND(Pistol);

void Pistol::OnFirstFrame() {
    counter = RandomRange(0.1f, 0.4f);
    pl = GetEngine().FindComponent<Player>();
    bullets = GetEngine().FindComponent<Bullets>();
}

void Pistol::OnFrame() {
    Player* player = pl.Get();
    if (!player || !player->gamerun) {
        _countFrom.reset();
        return;
    }
    const Engine& engine = GetEngine();
    const int64_t now = engine.GetTime().gameTicks;
    // `cnt` grows by a tick in every frame of the run but one that ends an interval: it counts the
    // ticks from the first frame of the run, and from the frame after an interval ends.
    if (!_countFrom) _countFrom = now;
    cnt = static_cast<float>(static_cast<double>(now - *_countFrom) * engine.TickLength());
    if (counter != _intervalSeconds) {
        _intervalSeconds = counter;
        _intervalTicks = engine.TicksFor(counter);
    }
    if (now - *_countFrom >= _intervalTicks) {
        cnt = 0.0f;
        _countFrom = now + 1;
        counter = RandomRange(0.1f, 0.4f);
        if (!active) return;
        Entity* muzzle = pos_bullet.Get();
        Entity& from = muzzle ? *muzzle : GetEntity();
        if (Bullets* flying = bullets.Get()) flying->fire(from.Position(), from.Rotation(), speed_bullet);
    }
}

}  // namespace salvo
