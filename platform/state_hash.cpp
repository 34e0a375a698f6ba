#include "platform/state_hash.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/camera.h"
#include "platform/random.h"

namespace salvo {

SALVO_DEFINE_KIND(StateHash);

namespace {

// The bits of a float or double (the web build's library has no std::bit_cast).
template <class Word, class Value>
Word BitsOf(Value value) {
    static_assert(sizeof(Word) == sizeof(Value));
    Word word;
    std::memcpy(&word, &value, sizeof word);
    return word;
}

}  // namespace

void StateHash::Fold(uint64_t word) {
    // One multiply and shift a word: every bit of the word reaches the high bits, and the shift
    // brings them back down for the next word.
    _value = (_value ^ word) * 0x9E37'79B9'7F4A'7C15ull;
    _value ^= _value >> 29;
}

void StateHash::FoldFloat(float value) {
    // Two builds may give a NaN different bits (its sign and payload are not fixed): one NaN.
    Fold(std::isnan(value) ? 0x7FC0'0000u : BitsOf<uint32_t>(value));
}

void StateHash::FoldVec(glm::vec3 v) {
    FoldFloat(v.x);
    FoldFloat(v.y);
    FoldFloat(v.z);
}

void StateHash::FoldQuat(glm::quat q) {
    FoldFloat(q.x);
    FoldFloat(q.y);
    FoldFloat(q.z);
    FoldFloat(q.w);
}

void StateHash::EndTick() {
    const Time& time = _engine.GetTime();
    // Under a full-screen ad the game does not tick: nothing of it moved.
    if (time.realTicks == _tick) return;
    _tick = time.realTicks;
    Fold(static_cast<uint64_t>(_tick));
    Fold(BitsOf<uint64_t>(time.time));
    FoldFloat(time.timeScale);
    Fold(_engine.GetRandom().Draws());
    Fold(_engine.EntityCount());
    Fold(static_cast<uint64_t>(_engine.ActiveScene().BuildIndex()));
    if (const auto* world = _engine.FindSubsystem<PhysicsWorld>()) {
        Fold(static_cast<uint64_t>(world->StepCount()));
        Fold(world->ColliderCount());
        Fold(world->BodyCount());
        _bodies.clear();
        world->ReadBodyStates(_bodies);
        for (const PhysicsWorld::BodyState& b : _bodies) {
            FoldVec(b.position);
            FoldQuat(b.rotation);
            FoldVec(b.velocity);
            FoldVec(b.angularVelocity);
        }
        // Shots moved by the world itself, with no body or entity of their own.
        Fold(world->SensorCount());
        for (const auto& [position, velocity] : world->SensorStates()) {
            FoldVec(position);
            FoldVec(velocity);
        }
        _colliders.clear();
        world->ReadColliderPoses(_colliders);
        for (const auto& [position, rotation] : _colliders) {
            FoldVec(position);
            FoldQuat(rotation);
        }
    }
    if (const Camera* camera = Camera::Main()) {
        const Entity& e = camera->GetEntity();
        FoldVec(e.Position());
        FoldQuat(e.Rotation());
        FoldFloat(camera->fieldOfView);
    }
    if (_perTick.size() < kKeptTicks) _perTick.push_back(static_cast<uint32_t>(_value));
}

std::string StateHash::Hex(uint64_t value) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(16, '0');
    for (int i = 15; i >= 0; --i, value >>= 4) text[static_cast<size_t>(i)] = kDigits[value & 15];
    return text;
}

std::string StateHash::TickHex(const std::vector<uint32_t>& perTick) {
    std::string text;
    text.reserve(perTick.size() * 8);
    for (uint32_t h : perTick) text += Hex(h).substr(8);
    return text;
}

std::optional<std::vector<uint32_t>> StateHash::ParseTickHex(std::string_view text) {
    std::vector<uint32_t> out;
    uint32_t value = 0;
    int digits = 0;
    for (char c : text) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            if (digits != 0) return std::nullopt;
            continue;
        }
        uint32_t d;
        if (c >= '0' && c <= '9')
            d = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            d = static_cast<uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            d = static_cast<uint32_t>(c - 'A' + 10);
        else
            return std::nullopt;
        value = value << 4 | d;
        if (++digits == 8) {
            out.push_back(value);
            value = 0;
            digits = 0;
        }
    }
    if (digits != 0) return std::nullopt;
    return out;
}

std::optional<int64_t> StateHash::FirstDifference(const std::vector<uint32_t>& a,
                                                  const std::vector<uint32_t>& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return static_cast<int64_t>(i + 1);
    return std::nullopt;
}

}  // namespace salvo
