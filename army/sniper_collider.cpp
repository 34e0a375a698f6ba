#include "army/sniper_collider.h"

namespace salvo {

SALVO_DEFINE_KIND(SniperCollider);

}  // namespace salvo
