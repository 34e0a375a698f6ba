/*
 * Turns a gate's type and value into label texts and a panel colour on the first frame; a later
 * change needs another SetupGate call to show.
 */
#include "army/gate_element.h"

#include "core/texts.h"
#include "platform/ui.h"

namespace salvo {

SALVO_DEFINE_KIND(GateElement);

const char* GateTypeName(GateType type) {
    return type == GateType::长度 ? texts::kGateLength : texts::kGateWidth;
}

std::string GateValueText(int value) {
    // Built by append: g++ 12 at -O3 warns falsely (-Wrestrict) on "literal" + std::string.
    std::string text = value >= 0 ? "+" : "";
    text += std::to_string(value);
    return text;
}

void GateElement::SetupGate() {
    if (valueText) valueText->SetText(GateValueText(value));
    if (gateTypeText) gateTypeText->SetText(GateTypeName(gateType));
    // The sign is tested first, so a length gate of -3 is red.
    if (visual) visual->SetColor(value <= 0 ? red : gateType == GateType::长度 ? green : blue);
}

void GateElement::OnFirstFrame() {
    SetupGate();
}

}  // namespace salvo
