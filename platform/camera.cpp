/*
 * Converts between world points and screen pixels, and in CameraStep moves the main camera to
 * where the winning virtual camera wants it. Virtual cameras join a shared list on activation and
 * leave it on deactivation; the rig picks one from that list, updates its stored state and copies
 * the result to the main camera.
 */
#include "platform/camera.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "platform/maths.h"

namespace salvo {

SALVO_DEFINE_KIND(Camera);
SALVO_DEFINE_KIND(CameraRig);
SALVO_DEFINE_KIND(VirtualCamera);

glm::mat4 Camera::ViewMatrix() const {
    const Entity& e = GetEntity();
    glm::vec3 eye = e.Position();
    glm::vec3 right = e.Right(), up = e.Up(), forward = e.Forward();
    // The entity's right is the screen's right and its up the screen's up; eye space looks along
    // -z. (A look-at view would put the entity's right on the screen's left: with +z forward and
    // y up, +x to the right is the other handedness.)
    glm::mat4 view(1.0f);
    for (int i = 0; i < 3; ++i) {
        view[i][0] = right[i];
        view[i][1] = up[i];
        view[i][2] = -forward[i];
    }
    // Moves the eye to the origin, measured along the rotated axes. With the eye at (0, 0, -10)
    // looking along +z, the world origin gets z = -10, which is ten units in front.
    view[3] = glm::vec4(-glm::dot(right, eye), -glm::dot(up, eye), glm::dot(forward, eye), 1.0f);
    return view;
}

glm::mat4 Camera::ProjectionMatrix() const {
    return Perspective(glm::radians(fieldOfView), screenSize.x / screenSize.y, nearClip, farClip);
}

glm::vec3 Camera::WorldToScreenPoint(glm::vec3 world) const {
    glm::vec4 clip = ProjectionMatrix() * ViewMatrix() * glm::vec4(world, 1.0f);
    float depth = glm::dot(world - GetEntity().Position(), GetEntity().Forward());
    // w nears 0 for a point level with the eye, where the division below would blow up. The depth
    // still holds there, so judge such a result by z.
    if (std::abs(clip.w) < 1e-9f) return {0.0f, 0.0f, depth};
    glm::vec3 ndc = glm::vec3(clip) / clip.w;
    return {(ndc.x * 0.5f + 0.5f) * screenSize.x, (ndc.y * 0.5f + 0.5f) * screenSize.y, depth};
}

Ray Camera::ScreenPointToRay(glm::vec2 screen) const {
    // Pixels map to -1..1: (540, 960) on a 1080 by 1920 screen gives (0, 0). The ray starts on the
    // near plane, not at the eye.
    glm::vec2 ndc = screen / screenSize * 2.0f - 1.0f;
    glm::mat4 inverse = glm::inverse(ProjectionMatrix() * ViewMatrix());
    glm::vec4 nearPoint = inverse * glm::vec4(ndc, -1.0f, 1.0f);
    glm::vec4 farPoint = inverse * glm::vec4(ndc, 1.0f, 1.0f);
    glm::vec3 a = glm::vec3(nearPoint) / nearPoint.w;
    glm::vec3 b = glm::vec3(farPoint) / farPoint.w;
    return {a, glm::normalize(b - a)};
}

Camera* Camera::Main() {
    Engine& engine = Engine::Get();
    if (Entity* tagged = engine.FindWithTag("MainCamera"))
        if (auto* camera = tagged->GetComponent<Camera>(); camera && camera->IsActiveAndEnabled())
            return camera;
    return engine.FindComponent<Camera>();
}

// ---- the rig ----

namespace {
// Active virtual cameras, in activation order (the latest last).
std::vector<VirtualCamera*>& LiveCameras() {
    static std::vector<VirtualCamera*> live;
    return live;
}
}  // namespace

void VirtualCamera::OnActivate() {
    LiveCameras().push_back(this);
    // Makes the next step jump to the follow point instead of gliding from an outdated position.
    _primed = false;
}

void VirtualCamera::OnDeactivate() {
    std::erase(LiveCameras(), this);
}

VirtualCamera* CameraRig::Live() const {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* vc : LiveCameras())
        if (!best || vc->priority >= best->priority) best = vc;
    return best;
}

void CameraRig::CameraStep() {
    VirtualCamera* vc = Live();
    Camera* camera = Camera::Main();
    if (!vc || !camera) return;
    float dt = GetTime().deltaTime;
    Entity& self = vc->GetEntity();
    CameraState& state = vc->_state;
    if (Entity* target = vc->follow.Get()) {
        glm::vec3 wanted = target->Position() + vc->followOffset;
        if (!vc->_primed || vc->followDamping <= 0.0f) {
            state.position = wanted;
        } else {
            // Exponential approach: frame-rate independent smoothing.
            float k = 1.0f - Exp(-dt * 3.0f / vc->followDamping);
            // Over followDamping seconds this closes 1 - e^-3, about 95%, of the gap to a still
            // target, however many frames that takes.
            state.position = glm::mix(state.position, wanted, k);
        }
        self.SetPosition(state.position);
    } else {
        state.position = self.Position();
    }
    vc->_primed = true;
    state.rotation = self.Rotation();
    state.fieldOfView = vc->fieldOfView;
    // The stage edits the stored state in place, so a position it changes is also where the next
    // damped step starts. Rotation and field of view are read anew each step.
    if (vc->finalStage) vc->finalStage(*vc, state, dt);
    Entity& cam = camera->GetEntity();
    cam.SetPosition(state.position);
    cam.SetRotation(state.rotation);
    camera->fieldOfView = state.fieldOfView;
}

}  // namespace salvo
