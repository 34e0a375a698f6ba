// Reward events: an id (a random version-4 UUID) and an action that runs when the ad service
// reports that id. The registry holds them for the whole run.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/entity.h"
#include "platform/instance.h"

namespace salvo {

class AutoEvent {
  public:
    using Action = std::function<void()>;

    // Makes an event with a new id and registers it with the manager.
    static std::shared_ptr<AutoEvent> Create(Action action);

    const std::string& EventId() const { return _eventId; }
    const Action& action() const { return _action; }

    // Subscribes the event's id with the ad service.
    void Register();
    void Unregister();

    bool Equals(const AutoEvent* other) const;
    bool Equals(const AutoEvent& other) const { return _eventId == other._eventId; }
    size_t GetHashCode() const { return _eventId.empty() ? 0 : std::hash<std::string>{}(_eventId); }

    // A new random version-4 UUID: 36 lower-case characters, 8-4-4-4-12.
    static std::string NewUuid();

  private:
    AutoEvent(std::string id, Action action) : _eventId(std::move(id)), _action(std::move(action)) {}
    const std::string _eventId;
    const Action _action;
};

class AdEventManager : public Component, public LatestInstance<AdEventManager> {
  public:
    SALVO_KIND(AdEventManager, Component);
    static std::mutex SyncRoot;

    std::vector<std::shared_ptr<AutoEvent>> events;

    // The manager, made on first access on its own entity kept across loads.
    static AdEventManager& Instance();
    static std::shared_ptr<AutoEvent> Register(AutoEvent::Action action);
    static void Register(const std::shared_ptr<AutoEvent>& event);

    void OnCreate() override;
    void OnDeactivate() override;

  private:
    void InternalRegister(const std::shared_ptr<AutoEvent>& event);
};

}  // namespace salvo
