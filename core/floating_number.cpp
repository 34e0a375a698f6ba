/*
 * Shows a change as a world-space label that climbs, fades and destroys its own entity. Spawn
 * builds the label and Show writes its text and color; TryMerge changes the value and calls Show
 * again, while OnFrame handles only movement, alpha and the end. Age is counted in game ticks from
 * the spawn, and a merge does not restart it.
 */
#include "core/floating_number.h"

#include <algorithm>

#include "core/money.h"
#include "platform/loop.h"
#include "platform/ui.h"

namespace salvo {

SALVO_DEFINE_KIND(FloatingNumber);

namespace {
constexpr glm::vec4 kGain{0.35f, 1.0f, 0.45f, 1.0f};
constexpr glm::vec4 kLoss{1.0f, 0.35f, 0.3f, 1.0f};
constexpr float kRiseSpeed = 1.6f;  // world units a second
}  // namespace

FloatingNumber& FloatingNumber::Spawn(glm::vec3 at, glm::quat rotation, int value, const std::string& caption,
                                      Entity* parent) {
    Engine& engine = Engine::Get();
    Engine::BuildScope scope(engine);
    Entity& e = engine.ActiveScene().CreateEntity("FloatingNumber", parent);
    e.SetPosition(at);
    e.SetRotation(rotation);
    auto& label = e.AddComponent<Label>();
    label.worldSpace = true;
    label.fontSize = 110.0f;
    label.worldBox = {520.0f, 150.0f};
    label.outline = true;
    label.wrap = false;
    // Near the army or the gun: always whole, whatever the labels far ahead do.
    label.fadeEnd = 0.0f;
    auto& number = e.AddComponent<FloatingNumber>();
    number._label = &label;
    number._value = value;
    number._caption = caption;
    number._bornAt = engine.GetTime().gameTicks;
    number.Show();
    return number;
}

FloatingNumber& FloatingNumber::SpawnText(glm::vec3 at, glm::quat rotation, const std::string& text,
                                          bool gain, Entity* parent) {
    // The 1 or -1 only stands in until the words are set; the second Show replaces the text it
    // gave.
    FloatingNumber& number = Spawn(at, rotation, gain ? 1 : -1, "", parent);
    number._told = text;
    number._gain = gain;
    number.Show();
    return number;
}

bool FloatingNumber::TryMerge(int more) {
    const Engine& engine = GetEngine();
    // Zero counts with the losses here, as it does in Show. A +3 soon after a +5 makes +8, but a
    // -2 is refused and the caller gets false. The merge window closes before the fade begins, so
    // the full alpha Show sets causes no flash.
    if (!_told.empty() || engine.GetTime().gameTicks - _bornAt > engine.TicksFor(kMergeSeconds) || (more > 0) != (_value > 0))
        return false;
    _value = SaturatingAdd(_value, more);
    Show();
    return true;
}

void FloatingNumber::Show() {
    if (!_label) return;
    if (!_told.empty()) {
        _label->SetText(_told);
        _label->color = _gain ? kGain : kLoss;
        return;
    }
    // Negative values bring their own minus sign, so only the plus has to be added.
    std::string text = (_value > 0 ? "+" : "") + std::to_string(_value);
    if (!_caption.empty()) text += " " + _caption;
    _label->SetText(text);
    _label->color = _value > 0 ? kGain : kLoss;
}

void FloatingNumber::OnFrame() {
    const Engine& engine = GetEngine();
    const float dt = engine.GetTime().deltaTime;
    const int64_t age = engine.GetTime().gameTicks - _bornAt;
    const auto seconds = static_cast<float>(static_cast<double>(age) * engine.TickLength());
    Entity& e = GetEntity();
    e.SetPosition(e.Position() + glm::vec3(0.0f, kRiseSpeed * dt, 0.0f));
    // Opaque for the first half of its life, then linear: at 0.75 s the alpha is 0.5, at 1 s it is
    // 0.
    if (_label)
        _label->color.a =
            std::clamp(1.0f - (seconds - 0.5f * kLifeSeconds) / (0.5f * kLifeSeconds), 0.0f, 1.0f);
    if (age >= engine.TicksFor(kLifeSeconds)) Destroy(e);
}

}  // namespace salvo
