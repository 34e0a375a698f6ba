// A width or length gate: shows its kind and signed value, coloured by them, and hands both to the
// army's head when the head runs through it.
#pragma once

#include <glm/glm.hpp>
#include <string>

#include "platform/entity.h"
#include "platform/tween.h"

namespace salvo {

class Label;

// The names are the words shown on the gate.
enum class GateType { 宽度 = 0, 长度 = 1 };

// "宽度" or "长度".
const char* GateTypeName(GateType type);

class GateElement : public Component {
  public:
    SALVO_KIND(GateElement, Component);
    GateType gateType = GateType::宽度;
    int value = 0;
    Label* gateTypeText = nullptr;
    Label* valueText = nullptr;
    // The gate's panel, coloured on the first frame.
    ColorTarget* visual = nullptr;
    glm::vec4 red{0.92f, 0.24f, 0.22f, 0.55f};
    glm::vec4 green{0.2f, 0.8f, 0.36f, 0.55f};
    glm::vec4 blue{0.2f, 0.52f, 0.96f, 0.55f};

    GateType TheGateType() const { return gateType; }
    int Value() const { return value; }

    // "+N" for N ≥ 0 (so 0 reads "+0"), "-N" below; red for N ≤ 0, else green (length) or blue (width).
    void SetupGate();
    void OnFirstFrame() override;
};

// The text a gate shows for a value: "+5", "+0", "-3".
std::string GateValueText(int value);

}  // namespace salvo
