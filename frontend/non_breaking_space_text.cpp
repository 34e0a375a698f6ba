#include "frontend/non_breaking_space_text.h"

namespace salvo {

SALVO_DEFINE_KIND(NonBreakingSpaceText);

std::string NonBreakingSpaceText::WithoutBreakingSpaces(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == ' ')
            out += no_breaking_space;
        else
            out += c;
    }
    return out;
}

void NonBreakingSpaceText::OnFirstFrame() {
    mytext = GetComponent<Label>();
    if (!mytext) return;
    mytext->onRebuild.push_back([this](Label&) { SetMyText(); });
    // A label whose text was set before this frame may rebuild before anything changes it again.
    if (!mytext->IsDirty()) SetMyText();
}

void NonBreakingSpaceText::SetMyText() {
    if (!mytext || mytext->Text().find(' ') == std::string::npos) return;
    mytext->SetText(WithoutBreakingSpaces(mytext->Text()));
}

}  // namespace salvo
