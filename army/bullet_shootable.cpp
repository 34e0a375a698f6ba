/*
 * Registers the marker component's kind; it has no behaviour of its own.
 */
#include "army/bullet_shootable.h"

namespace salvo {

SALVO_DEFINE_KIND(BulletShootable);

}  // namespace salvo
