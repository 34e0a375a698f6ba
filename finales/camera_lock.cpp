/*
 * Wraps the camera's final stage once, at creation. The wrapper stays in place, so it checks on
 * each update that the lock still exists and is enabled.
 */
#include "finales/camera_lock.h"

#include "platform/camera.h"
#include "platform/log.h"

namespace salvo {

SALVO_DEFINE_KIND(CameraLock);

void CameraLock::OnCreate() {
    VirtualCamera* camera = GetComponent<VirtualCamera>();
    if (!camera) {
        LogLine("CameraLock: no virtual camera on \"" + GetEntity().Name() + "\"");
        return;
    }
    // Runs after whatever final stage the camera already had.
    auto earlier = std::move(camera->finalStage);
    // A handle rather than a bare pointer, since the camera keeps the closure and may outlive the
    // lock.
    Ref<CameraLock> self(this);
    camera->finalStage = [earlier, self](VirtualCamera& cam, CameraState& state, float dt) {
        if (earlier) earlier(cam, state, dt);
        if (CameraLock* lock = self.Get(); lock && lock->IsActiveAndEnabled())
            state.position.x = lock->m_XPosition;
    };
}

}  // namespace salvo
