/*
 * Adds pointer and touch drags to the entity's local pitch and yaw each frame; the touch step
 * reads the angles again, so it builds on what the pointer step wrote.
 */
#include "finales/cam_rotation.h"

#include "platform/input.h"
#include "platform/loop.h"

namespace salvo {

SALVO_DEFINE_KIND(CamRotation);

void CamRotation::OnFrame() {
    Input& input = GetEngine().GetInput();
    Entity& self = GetEntity();
    if (input.GetMouseButton(0)) {
        float mx = input.GetAxis("Mouse X"), my = input.GetAxis("Mouse Y");
        glm::vec3 e = self.LocalEulerAngles();
        self.SetLocalEulerAngles({e.x - my * rotationSpeed, e.y + mx * rotationSpeed, e.z});
    }
    if (input.TouchCount() == 1) {
        const Touch& touch = input.GetTouch(0);
        if (touch.phase == TouchPhase::Began) {
            touchStartPos = touch.position;
        } else if (touch.phase == TouchPhase::Moved) {
            touchDelta = touch.position - touchStartPos;
            // At rotationSpeed 1 and a frame of 1/60 s, k is about 0.0058, so a move of 100 units
            // turns 0.58 degrees.
            float k = GetTime().deltaTime * rotationSpeed * 20.0f * 0.017453292f;
            glm::vec3 e = self.LocalEulerAngles();
            self.SetLocalEulerAngles({e.x - k * touchDelta.y, e.y + k * touchDelta.x, e.z});
            // Restarting from here makes the next delta cover new movement only.
            touchStartPos = touch.position;
        }
    }
}

}  // namespace salvo
