/*
 * Eases the camera by a share of the distance left. The first frame stores the offset from the
 * target, whose y and z the follow then keeps. Glide and follow have separate flags; with both
 * set, the follow moves the camera last.
 */
#include "runner/cam_follow.h"

#include <algorithm>

#include "platform/loop.h"
#include "platform/maths.h"

namespace salvo {

SALVO_DEFINE_KIND(CamFollow);

void CamFollow::OnFirstFrame() {
    if (Entity* t = target.Get()) ofsset = GetEntity().Position() - t->Position();
}

void CamFollow::OnLateFrame() {
    Entity& cam = GetEntity();
    const Time& time = GetEngine().GetTime();
    if (is_final) {
        if (!final_pos)
            if (Entity* tagged = GetEngine().FindWithTag("final_pos")) final_pos = *tagged;
        if (Entity* goal = final_pos.Get()) {
            float t = std::clamp(time.deltaTime, 0.0f, 1.0f);
            cam.SetPosition(glm::mix(cam.Position(), goal->Position(), t));
        }
        glm::quat wanted = EulerToQuat({38.0f, 0.0f, 0.0f});
        glm::quat now = cam.Rotation();
        float angle = glm::degrees(Angle(glm::normalize(glm::inverse(now) * wanted)));
        // Half a degree a second at most: 0.01 degrees in a 0.02 s frame. A smaller remaining
        // angle is set outright, so most / angle stays below 1.
        float most = 0.5f * time.deltaTime;
        if (angle <= most || angle < 1e-3f)
            cam.SetRotation(wanted);
        else
            cam.SetRotation(Slerp(now, wanted, most / angle));
    }
    if (is_active) {
        Entity* t = target.Get();
        if (!t) return;
        glm::vec3 goal{0.0f, t->Position().y + ofsset.y, t->Position().z + ofsset.z};
        // At speed 6 and 0.02 s, k is 0.12; the clamp prevents overshooting on a long frame.
        float k = std::clamp(speed * time.smoothDeltaTime, 0.0f, 1.0f);
        cam.SetPosition(glm::mix(cam.Position(), goal, k));
    }
}

}  // namespace salvo
