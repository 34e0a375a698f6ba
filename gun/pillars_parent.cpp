/*
 * Walks the children once, in order, handing each pillar a rising health.
 */
#include "gun/pillars_parent.h"

#include "core/money.h"
#include "gun/pillar_element.h"

namespace salvo {

SALVO_DEFINE_KIND(PillarsParent);

void PillarsParent::OnFirstFrame() {
    Entity& run = GetEntity();
    for (int i = 0; i + 1 < run.ChildCount(); ++i) {
        if (PillarElement* pillar = run.Child(i)->GetComponent<PillarElement>()) pillar->SetupValue(_value);
        // Children without a PillarElement count too, so the step falls after every third child.
        if (++_counter >= 3) {
            _value = SaturatingAdd(_value, valueDifference);
            _counter = 0;
        }
    }
}

}  // namespace salvo
