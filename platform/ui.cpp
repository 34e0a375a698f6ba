#include "platform/ui.h"

#include <algorithm>
#include <charconv>

#include "platform/input.h"

namespace salvo {

SALVO_DEFINE_KIND(BackHandler);
SALVO_DEFINE_KIND(Button);
SALVO_DEFINE_KIND(Canvas);
SALVO_DEFINE_KIND(Image);
SALVO_DEFINE_KIND(Label);
SALVO_DEFINE_KIND(RectTransform);
SALVO_DEFINE_KIND(Slider);
SALVO_DEFINE_KIND(UiSystem);

void Canvas::OnCreate() {
    // A screen canvas covers the reference screen, its pivot at the centre.
    Entity& e = GetEntity();
    if (!e.Parent()) e.SetLocalPosition(glm::vec3(kScreenWidth / 2, kScreenHeight / 2, 0.0f));
    _created = ++Ui()._canvasesMade;
}

void Canvas::OnActivate() {
    Ui()._canvases.push_back(this);
}

void Canvas::OnDeactivate() {
    std::erase(Ui()._canvases, this);
}

// ---- RectTransform ----

glm::vec2 RectTransform::ParentSize() const {
    Entity* parent = GetEntity().Parent();
    if (parent)
        if (auto* rt = parent->GetComponent<RectTransform>()) return rt->Size();
    return {kScreenWidth, kScreenHeight};
}

glm::vec2 RectTransform::Size() const {
    // With equal anchors, sizeDelta is the size itself. With anchors 0 to 1 under a 1080 × 1920
    // parent, a sizeDelta of (-40, -40) gives 1040 × 1880.
    return (anchorMax - anchorMin) * ParentSize() + sizeDelta;
}

Rect RectTransform::LocalRect() const {
    glm::vec2 size = Size();
    return {-pivot * size, (glm::vec2(1.0f) - pivot) * size};
}

// From the parent's pivot to the point the anchors and this pivot name in the parent's rect.
glm::vec2 RectTransform::ParentPivotOffset() const {
    glm::vec2 parentSize = ParentSize();
    glm::vec2 parentPivot(0.5f);
    if (Entity* parent = GetEntity().Parent())
        if (auto* rt = parent->GetComponent<RectTransform>()) parentPivot = rt->pivot;
    glm::vec2 anchorPoint = glm::mix(anchorMin, anchorMax, pivot);
    // Anchors both at (0, 1), the top left, and a parent pivot of 0.5 give (-0.5, 0.5) of the
    // parent's size: (-540, 960) in 1080 × 1920.
    return (anchorPoint - parentPivot) * parentSize;
}

glm::vec2 RectTransform::AnchoredPosition() const {
    return glm::vec2(GetEntity().LocalPosition()) - ParentPivotOffset();
}

void RectTransform::SetAnchoredPosition(glm::vec2 position) {
    glm::vec2 local = position + ParentPivotOffset();
    GetEntity().SetLocalPosition(glm::vec3(local, GetEntity().LocalPosition().z));
}

std::array<glm::vec2, 4> RectTransform::ScreenCorners() const {
    Rect r = LocalRect();
    const glm::mat4& m = GetEntity().LocalToWorld();
    auto at = [&](float x, float y) { return glm::vec2(m * glm::vec4(x, y, 0.0f, 1.0f)); };
    return {at(r.min.x, r.min.y), at(r.min.x, r.max.y), at(r.max.x, r.max.y), at(r.max.x, r.min.y)};
}

bool RectTransform::ContainsScreenPoint(glm::vec2 screen) const {
    const glm::mat4& inverse = GetEntity().WorldToLocal();
    // Taking the point into the rect's own space lets a plain min/max test work for a rotated or
    // scaled element.
    glm::vec2 local = glm::vec2(inverse * glm::vec4(screen, 0.0f, 1.0f));
    return LocalRect().Contains(local);
}

glm::vec2 RectTransform::ScreenCenter() const {
    Rect r = LocalRect();
    return glm::vec2(GetEntity().TransformPoint(glm::vec3(r.Center(), 0.0f)));
}

RectTransform& Layout(Entity& entity, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 anchoredPosition,
                      glm::vec2 sizeDelta, glm::vec2 pivot) {
    auto* rt = entity.GetComponent<RectTransform>();
    if (!rt) rt = &entity.AddComponent<RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->pivot = pivot;
    rt->sizeDelta = sizeDelta;
    // Comes last, as the offset is worked out from the anchors and pivot set above and from the
    // parent's rect. Lay out the parent first: later changes to these don't move the entity.
    rt->SetAnchoredPosition(anchoredPosition);
    return *rt;
}

bool ParseHexColor(std::string_view text, glm::vec4& color) {
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 8) return false;
    float channels[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < text.size() / 2; ++i) {
        unsigned value = 0;
        auto [end, error] = std::from_chars(text.data() + 2 * i, text.data() + 2 * i + 2, value, 16);
        // from_chars stops at the first character that isn't a hex digit, so "G1" gives an error
        // and "1G" ends early; both are refused with `color` untouched.
        if (error != std::errc() || end != text.data() + 2 * i + 2) return false;
        channels[i] = static_cast<float>(value) / 255.0f;
    }
    color = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

// ---- Label, Button, Slider ----

void Label::SetText(std::string text) {
    if (text == _text) return;
    _text = std::move(text);
    // Text set by a rebuild callback belongs to the rebuild under way, and a label already dirty
    // needs no second entry. An inactive label just keeps its flag, and OnActivate() queues it.
    if (_rebuilding || _dirty) return;
    _dirty = true;
    if (IsActiveAndEnabled()) Ui().MarkDirty(*this);
}

TextStyle Label::Style() const {
    TextStyle style;
    style.color = color;
    style.size = fontSize;
    style.wrap = wrap;
    style.richText = richText;
    int a = static_cast<int>(align);  // rows of three: top, middle, bottom; then left, centre, right
    static constexpr HAlign kH[3] = {HAlign::Left, HAlign::Center, HAlign::Right};
    static constexpr VAlign kV[3] = {VAlign::Top, VAlign::Middle, VAlign::Bottom};
    // BottomLeft is 6: column 6 % 3 = 0 is left, row 6 / 3 = 2 is bottom. Reordering TextAlign
    // would break this.
    style.halign = kH[a % 3];
    style.valign = kV[a / 3];
    return style;
}

void Label::OnActivate() {
    Ui()._labels.Add(*this);
    if (_dirty) Ui().MarkDirty(*this);
}

void Label::OnDeactivate() {
    Ui()._labels.Remove(*this);
}

void Label::Rebuild() {
    // A label deactivated and activated again while dirty is queued twice; the second entry ends
    // here.
    if (!_dirty) return;
    _rebuilding = true;
    for (auto& callback : onRebuild) callback(*this);
    _rebuilding = false;
    _dirty = false;
    ++_rebuilds;
}

void Button::Click() {
    if (!interactable) return;
    // A copy: a listener may change the list (or destroy the button's scene).
    auto listeners = onClick;
    for (auto& listener : listeners) listener();
}

void Slider::SetValue(float value) {
    value = std::clamp(value, std::min(minValue, maxValue), std::max(minValue, maxValue));
    bool changed = value != _value;
    _value = value;
    // The fill is written even for an unchanged value, so a call after the range changes refreshes
    // it, and before the listeners run, so they see it up to date.
    if (Entity* f = fill.Get())
        if (auto* image = f->GetComponent<Image>()) image->fillAmount = Normalized();
    if (changed)
        for (auto& listener : onValueChanged) listener(value);
}

float Slider::Normalized() const {
    return maxValue == minValue ? 0.0f : (_value - minValue) / (maxValue - minValue);
}

// ---- UiSystem ----

namespace {
// A parent goes in before its children, so children draw over it. An inactive entity hides its
// whole subtree; one without a rect is left out, but its children are still visited.
void CollectUi(Entity* e, std::vector<Entity*>& out) {
    if (!e->ActiveInHierarchy()) return;
    if (e->GetComponent<RectTransform>()) out.push_back(e);
    for (Entity* child : e->Children()) CollectUi(child, out);
}

// A canvas inside another is reached by the outer one's walk; starting from it too would list its
// elements twice. Its own sortOrder therefore has no effect.
bool Nested(const Canvas& c) {
    for (Entity* p = c.GetEntity().Parent(); p; p = p->Parent())
        if (p->GetComponent<Canvas>()) return true;
    return false;
}
}  // namespace

std::vector<Entity*> UiSystem::DrawOrder() const {
    Engine& engine = Engine::Get();
    // Outermost canvases by sort order; among equals, the loaded scene's before the kept ones,
    // each in the order they were made.
    std::vector<Canvas*> canvases;
    for (Canvas* c : _canvases)
        if (!Nested(*c)) canvases.push_back(c);
    Scene* kept = &engine.PersistentScene();
    std::stable_sort(canvases.begin(), canvases.end(), [kept](const Canvas* a, const Canvas* b) {
        if (a->sortOrder != b->sortOrder) return a->sortOrder < b->sortOrder;
        const bool ka = &a->GetEntity().GetScene() == kept, kb = &b->GetEntity().GetScene() == kept;
        if (ka != kb) return kb;
        return a->_created < b->_created;
    });
    std::vector<Entity*> order;
    for (Canvas* c : canvases) CollectUi(&c->GetEntity(), order);
    return order;
}

Entity* UiSystem::HitTest(glm::vec2 screen) const {
    auto order = DrawOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        Entity* e = *it;
        auto* image = e->GetComponent<Image>();
        auto* button = e->GetComponent<Button>();
        bool target = (image && image->IsActiveAndEnabled() && image->raycastTarget) ||
                      (button && button->IsActiveAndEnabled());
        if (!target) continue;
        if (e->GetComponent<RectTransform>()->ContainsScreenPoint(screen)) return e;
    }
    return nullptr;
}

BackHandler* UiSystem::TopBackHandler() const {
    auto order = DrawOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (auto* handler = (*it)->GetComponent<BackHandler>(); handler && handler->IsActiveAndEnabled())
            return handler;
    return nullptr;
}

void UiSystem::AfterInput() {
    Input& input = Engine::Get().GetInput();
    if (input.BackPressed()) {
        if (BackHandler* handler = TopBackHandler()) {
            input.TakeBack();
            if (handler->onBack) handler->onBack();
        }
    }
    Input::Pointer pointer = input.Raw();
    if (pointer.pressed) {
        Entity* hit = HitTest(pointer.position);
        Button* button = hit ? hit->GetComponentInParent<Button>() : nullptr;
        if (button && (!button->IsActiveAndEnabled() || !button->interactable)) button = nullptr;
        _pressed = button ? Ref<Button>(button) : Ref<Button>();
        if (button) button->_pressed = true;
        _selected = button ? Ref<Entity>(button->GetEntity()) : Ref<Entity>(hit);
        // A press on the UI is the UI's alone: it does not also start or steer the game.
        if (hit && !(button && button->passPressToGame)) input.ClaimPointer();
        if (button)
            for (auto& listener : std::vector<std::function<void()>>(button->onPress)) listener();
    }
    if (pointer.released) {
        Button* button = _pressed.Get();
        _pressed = Ref<Button>();
        if (button) {
            button->_pressed = false;
            Entity* hit = HitTest(pointer.position);
            Button* under = hit ? hit->GetComponentInParent<Button>() : nullptr;
            if (under == button && button->IsActiveAndEnabled()) button->Click();
        }
    }
}

void UiSystem::EndTick() {
    auto dirty = std::move(_dirty);
    _dirty.clear();
    for (Ref<Label>& ref : dirty)
        if (Label* label = ref.Get(); label && label->IsActiveAndEnabled()) label->Rebuild();
    // Folded whether or not a renderer draws the labels, so a run without a window stays small.
    _labels.Fold();
}

UiSystem& Ui() {
    return *Engine::Get().FindSubsystem<UiSystem>();
}

void PrepareGlyphs(Engine& engine, Font& font) {
    // A box no text fills: every glyph is placed, whatever the wrapping.
    const glm::vec2 unbounded(1e6f, 1e6f);
    for (const Label* label : engine.FindComponents<Label>(true)) {
        TextStyle style = label->Style();
        // Layout() is called for the glyphs it places in the atlas; its result is dropped.
        if (!label->Text().empty()) font.Layout(label->Text(), style, unbounded);
        style.richText = false;
        font.Layout("0123456789+-×÷%", style, unbounded);
    }
}

}  // namespace salvo
