/*
 * Finds or spawns the single toast and shows notices on it. OnCreate looks up the body, background
 * and label once; Notify then fills them in and starts a routine that switches the body on, waits
 * and switches it off. A part the template lacks is skipped.
 */
#include "AdEvent/notification.h"

#include "AdEvent/ad_event_utils.h"
#include "platform/log.h"
#include "platform/loop.h"

namespace salvo {

SALVO_DEFINE_KIND(AutoTester);
SALVO_DEFINE_KIND(Notification);
SALVO_DEFINE_KIND(ShowAdSrc);
SALVO_DEFINE_KIND(ShowBoxSrc);

std::mutex Notification::SyncRoot;

Notification* Notification::Instance() {
    if (instance) return instance;
    std::lock_guard<std::mutex> lock(SyncRoot);
    // Another thread may have spawned the toast while this one waited for the lock.
    if (instance) return instance;
    Engine& engine = Engine::Get();
    Entity* copy = engine.Spawn("Notification", glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    if (!copy) {
        LogLine("Notification: no \"Notification\" template to show a notice with");
        return nullptr;
    }
    engine.KeepAcrossLoads(*copy);
    Notification* n = copy->GetComponent<Notification>();
    // A template without the component still works: it is added to the spawned copy.
    if (!n) n = &copy->AddComponent<Notification>();
    n->ClaimInstance(n);
    return instance;
}

void Notification::OnCreate() {
    ClaimInstance(this);
    Entity& e = GetEntity();
    e.SetAsLastSibling();
    // The body is the first child, so hiding it leaves this entity, which runs the routine,
    // active.
    obj = e.ChildCount() > 0 ? Ref<Entity>(e.Child(0)) : Ref<Entity>();
    image = e.GetComponentInChildren<Image>(true);
    text = e.GetComponentInChildren<Label>(true);
    // Keeps the template's own colour, so a notice without a colour returns to it after a coloured
    // one.
    if (image) primaryColor = image->color;
}

void Notification::Notify(const std::string& s, float seconds) {
    Notify(s, primaryColor, seconds);
}

void Notification::Notify(const std::string& s, glm::vec4 bgColor, float seconds) {
    if (text) text->SetText(s);
    if (image) image->color = bgColor;
    StartRoutine(AsyncNotify(seconds));
}

Routine Notification::AsyncNotify(float seconds) {
    if (Entity* body = obj.Get()) body->SetActive(true);
    co_await Seconds(seconds);
    if (Entity* body = obj.Get()) body->SetActive(false);
}

void ShowAdSrc::OnActivate() {
    AdEventUtils::ShowInterstitialAd(placement);
}

}  // namespace salvo
