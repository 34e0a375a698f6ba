// The main camera and the virtual camera rig that drives it.
//
// Screen points are in pixels of the 1080 × 1920 portrait screen, origin at the bottom left (as
// input.h). The camera looks along its entity's forward axis (+z), y up.
#pragma once

#include <functional>
#include <glm/glm.hpp>

#include "platform/entity.h"
#include "platform/loop.h"

namespace salvo {

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
};

class Camera : public Component {
  public:
    SALVO_KIND(Camera, Component);
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.1f;
    float farClip = 1000.0f;
    glm::vec2 screenSize{1080.0f, 1920.0f};

    glm::mat4 ViewMatrix() const;
    glm::mat4 ProjectionMatrix() const;
    // x, y in screen pixels; z is the distance in front of the camera (negative behind it).
    glm::vec3 WorldToScreenPoint(glm::vec3 world) const;
    Ray ScreenPointToRay(glm::vec2 screen) const;

    // The camera of the entity tagged "MainCamera", or else the first active camera.
    static Camera* Main();
};

// The state a virtual camera hands to the main camera; extensions may change it.
struct CameraState {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float fieldOfView = 60.0f;
};

class VirtualCamera : public Component {
  public:
    SALVO_KIND(VirtualCamera, Component);
    int priority = 10;
    Ref<Entity> follow;
    glm::vec3 followOffset{0.0f, 5.0f, -8.0f};
    // Seconds to close most of the gap to the follow point; 0 follows rigidly.
    float followDamping = 0.0f;
    float fieldOfView = 60.0f;
    // Called at the final stage of the camera update, after following.
    std::function<void(VirtualCamera&, CameraState&, float dt)> finalStage;

    // The state last computed for this camera.
    const CameraState& State() const { return _state; }
    void OnActivate() override;
    void OnDeactivate() override;

  private:
    friend class CameraRig;
    CameraState _state;
    bool _primed = false;
};

// Each frame, after late ticks: the active virtual camera of highest priority (the latest
// activated among equals) follows its target, runs its final stage, and moves the main camera.
class CameraRig : public Subsystem {
  public:
    SALVO_KIND(CameraRig, Subsystem);
    void CameraStep() override;
    VirtualCamera* Live() const;
};

}  // namespace salvo
