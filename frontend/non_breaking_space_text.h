// Keeps a label from breaking lines at its spaces: every time the label rebuilds, its ordinary
// spaces become no-break spaces, so lines wrap only between other characters.
#pragma once

#include <string>

#include "platform/entity.h"
#include "platform/ui.h"

namespace salvo {

class NonBreakingSpaceText : public Component {
  public:
    SALVO_KIND(NonBreakingSpaceText, Component);
    // U+00A0 in UTF-8.
    static inline const std::string no_breaking_space = "\u00A0";

    Label* mytext = nullptr;

    void OnFirstFrame() override;
    void SetMyText();

    // The text with every U+0020 replaced by U+00A0.
    static std::string WithoutBreakingSpaces(const std::string& text);
};

}  // namespace salvo
