#include "platform/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "platform/input.h"

namespace salvo {

SALVO_DEFINE_KIND(ScrollView);

namespace {
Rect ScreenBounds(const RectTransform& rt) {
    auto corners = rt.ScreenCorners();
    Rect r{corners[0], corners[0]};
    for (glm::vec2 c : corners) {
        r.min = glm::min(r.min, c);
        r.max = glm::max(r.max, c);
    }
    return r;
}
}  // namespace

float ScrollView::MaxOffset() const {
    auto* viewport = GetComponent<RectTransform>();
    auto* rt = content ? content->GetComponent<RectTransform>() : nullptr;
    if (!viewport || !rt) return 0.0f;
    // The content's own margin from the top counts at the bottom too.
    float margin = std::abs(_rested ? _restY : rt->AnchoredPosition().y);
    return std::max(0.0f, rt->Size().y + 2.0f * margin - viewport->Size().y);
}

void ScrollView::ScrollTo(float offset) {
    _offset = std::clamp(offset, 0.0f, MaxOffset());
    auto* rt = content ? content->GetComponent<RectTransform>() : nullptr;
    if (!rt) return;
    if (!_rested) {
        _restY = rt->AnchoredPosition().y;
        _rested = true;
    }
    rt->SetAnchoredPosition({rt->AnchoredPosition().x, _restY + _offset});
}

void ScrollView::FitContentToText() {
    Entity* c = content.Get();
    auto* label = c ? c->GetComponent<Label>() : nullptr;
    auto* rt = c ? c->GetComponent<RectTransform>() : nullptr;
    if (!label || !rt || (_hasMeasured && label->Text() == _measured)) return;
    _measured = label->Text();
    _hasMeasured = true;
    try {
        // Laid out in a box as wide as the content and without a height limit.
        TextLayout layout = Font::Default().Layout(label->Text(), label->Style(), {rt->Size().x, 1e6f});
        rt->sizeDelta.y = layout.size.y + label->fontSize * 0.5f;
    } catch (const FontError&) {
        return;  // no font, no layout: the content keeps its built height
    }
    ScrollTo(_offset);
}

void ScrollView::OnFrame() {
    FitContentToText();
    auto* viewport = GetComponent<RectTransform>();
    if (!viewport) return;
    // A UI element: it reads the pointer as it is, presses the UI keeps from the game included.
    Input::Pointer pointer = GetEngine().GetInput().Raw();
    if (pointer.pressed && viewport->ContainsScreenPoint(pointer.position)) {
        _dragging = true;
        _lastY = pointer.position.y;
    }
    if (_dragging && pointer.held) {
        // Dragging up (y grows upwards on screen) shows what lies further down.
        ScrollTo(_offset + (pointer.position.y - _lastY));
        _lastY = pointer.position.y;
    }
    if (!pointer.held) _dragging = false;
}

bool ClipRectFor(const Entity& entity, Rect& clip) {
    for (const Entity* e = entity.Parent(); e; e = e->Parent()) {
        auto* view = e->GetComponent<ScrollView>();
        auto* rt = e->GetComponent<RectTransform>();
        if (view && rt) {
            clip = ScreenBounds(*rt);
            return true;
        }
    }
    return false;
}

}  // namespace salvo
