/*
 * Links a reward id to an action by subscribing the id with the ad service, and keeps the events
 * in one registry. Create makes an event and hands it to the manager, which subscribes it and then
 * stores it. The manager is built on first use under a lock, and unsubscribes everything it holds
 * when it is deactivated.
 */
#include "AdEvent/auto_event.h"

#include <cstdio>

#include "AdEvent/ad_event_utils.h"
#include "platform/ads.h"
#include "platform/loop.h"
#include "platform/random.h"

namespace salvo {

SALVO_DEFINE_KIND(AdEventManager);

namespace {
const glm::vec4 kLogColor{0.0f, 1.0f, 1.0f, 1.0f};
}

std::string AutoEvent::NewUuid() {
    Random& random = Engine::Get().GetRandom();
    uint64_t high = random.Bits();
    uint64_t low = random.Bits();
    // The mask clears bits 12 to 15 before the 4 goes in, so the third group always starts with 4.
    high = (high & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull;  // version 4
    // Fixes the top two bits to binary 10, so the fourth group starts with 8, 9, a or b.
    low = (low & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;    // RFC 4122 variant
    // Room for 32 digits, 4 hyphens and the terminating zero.
    char text[37];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(high >> 32),
                  static_cast<unsigned>((high >> 16) & 0xFFFF), static_cast<unsigned>(high & 0xFFFF),
                  static_cast<unsigned>(low >> 48), static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFull));
    return text;
}

std::shared_ptr<AutoEvent> AutoEvent::Create(Action action) {
    // The constructor is private, which std::make_shared cannot reach, hence the plain new.
    std::shared_ptr<AutoEvent> event(new AutoEvent(NewUuid(), std::move(action)));
    AdEventManager::Register(event);
    return event;
}

void AutoEvent::Register() {
    // The callback captures copies of the id and the action, so it stays valid whether or not this
    // event still exists.
    std::string id = _eventId;
    Action action = _action;
    Ads().Rewards().Subscribe(id, [id, action](const std::string& message) {
        if (message == id && action) action();
    });
    AdEventUtils::Log(AdEventUtils::SetColor("event:" + _eventId + " register", kLogColor));
}

void AutoEvent::Unregister() {
    Ads().Rewards().Unsubscribe(_eventId);
    AdEventUtils::Log(AdEventUtils::SetColor("event:" + _eventId + " unregister", kLogColor));
}

bool AutoEvent::Equals(const AutoEvent* other) const {
    if (!other) return false;
    if (other == this) return true;
    return Equals(*other);
}

// ---- AdEventManager ----

std::mutex AdEventManager::SyncRoot;

AdEventManager& AdEventManager::Instance() {
    // Checked again under the lock, since another thread may have made the manager between the two
    // tests.
    if (instance) return *instance;
    std::lock_guard<std::mutex> lock(SyncRoot);
    if (!instance) {
        Engine& engine = Engine::Get();
        Entity& e = engine.ActiveScene().CreateEntity("AdEventManager");
        engine.KeepAcrossLoads(e);
        AdEventManager& manager = e.AddComponent<AdEventManager>();
        // OnCreate does not claim the instance, and the return below dereferences it, so it is
        // claimed here.
        manager.ClaimInstance(&manager);
    }
    return *instance;
}

void AdEventManager::OnCreate() {
    events.clear();
    GetEntity().SetAsFirstSibling();
}

void AdEventManager::OnDeactivate() {
    // Dropping the pointers alone would leave the subscriptions in place, as they hold their own
    // copies of the action.
    for (auto& event : events) event->Unregister();
    events.clear();
}

std::shared_ptr<AutoEvent> AdEventManager::Register(AutoEvent::Action action) {
    std::shared_ptr<AutoEvent> event = AutoEvent::Create(std::move(action));
    // Create has registered the event already; this call finds the equal id, takes that entry out
    // and subscribes anew, so the list still holds the event once.
    Register(event);
    return event;
}

void AdEventManager::Register(const std::shared_ptr<AutoEvent>& event) {
    Instance().InternalRegister(event);
}

void AdEventManager::InternalRegister(const std::shared_ptr<AutoEvent>& event) {
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i]->Equals(*event)) {
            // Unsubscribing goes by id, so the old entry must go before the new one subscribes, or
            // the new subscription would be removed with it. One match is enough, as every
            // insertion here first removes its equal.
            events[i]->Unregister();
            events.erase(events.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    event->Register();
    events.push_back(event);
}

}  // namespace salvo
