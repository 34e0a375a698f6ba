// The toast: one overlay, spawned from the "Notification" template on first use and kept across
// scene loads, that shows a text on a coloured background for some seconds.
#pragma once

#include <glm/glm.hpp>
#include <mutex>
#include <string>

#include "core/ad_placements.h"
#include "platform/entity.h"
#include "platform/instance.h"
#include "platform/routine.h"
#include "platform/ui.h"

namespace salvo {

class Notification : public Component, public LatestInstance<Notification> {
  public:
    SALVO_KIND(Notification, Component);
    static std::mutex SyncRoot;

    Ref<Entity> obj;  // the toast body, active only while a notice shows
    Image* image = nullptr;
    Label* text = nullptr;
    glm::vec4 primaryColor{1.0f};

    // The notification, spawned on first access; null (and a log line) if the template is missing.
    static Notification* Instance();

    void Notify(const std::string& s, float seconds);
    void Notify(const std::string& s, glm::vec4 bgColor, float seconds);
    Routine AsyncNotify(float seconds);

    void OnCreate() override;
};

// Requests an interstitial at `placement` each time its entity is activated.
class ShowAdSrc : public Component {
  public:
    SALVO_KIND(ShowAdSrc, Component);
    std::string placement = ad_placements::kMenu;
    void OnActivate() override;
};

// Does nothing on activation: a marker for treasure-box placements.
class ShowBoxSrc : public Component {
  public:
    SALVO_KIND(ShowBoxSrc, Component);
};

// A flag for testers; nothing reads it.
class AutoTester : public Component {
  public:
    SALVO_KIND(AutoTester, Component);
    bool 模拟激励 = true;
};

}  // namespace salvo
