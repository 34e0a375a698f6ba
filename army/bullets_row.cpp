/*
 * Shows a row's width by switching its ready-made bullets on and off, and moves each row after its
 * target. Nothing is created or freed here: the state first recorded is what a reused row returns
 * to.
 */
#include "army/bullets_row.h"

#include <algorithm>

#include "platform/loop.h"
#include "platform/maths.h"

namespace salvo {

SALVO_DEFINE_KIND(BulletsRow);
SALVO_DEFINE_KIND(Follower);

void BulletsRow::OnCreate() {
    RecordTemplate();
}

// Called before each width change as well as on creation, so the template is recorded before the
// first switch; the flag stops later calls from overwriting it.
void BulletsRow::RecordTemplate() {
    if (_recorded) return;
    _recorded = true;
    _templateActive.clear();
    for (const Ref<Entity>& bullet : childBullets) _templateActive.push_back(bullet && bullet->ActiveSelf());
}

void BulletsRow::IncreaseWidth() {
    RecordTemplate();
    for (const Ref<Entity>& bullet : childBullets) {
        if (bullet && !bullet->ActiveSelf()) {
            bullet->SetActive(true);
            return;
        }
    }
}

glm::vec3 BulletsRow::DecreaseWidth(bool* removed) {
    RecordTemplate();
    if (removed) *removed = false;
    // Stops at index 1, so the first bullet stays on.
    for (size_t i = childBullets.size(); i-- > 1;) {
        Entity* bullet = childBullets[i].Get();
        if (!bullet || !bullet->ActiveSelf()) continue;
        glm::vec3 position = bullet->Position();
        bullet->SetActive(false);
        if (removed) *removed = true;
        return position;
    }
    return glm::vec3(0.0f);
}

void BulletsRow::ResetToTemplate() {
    if (!_recorded) return;  // never widened: it still shows its template
    for (size_t i = 0; i < childBullets.size() && i < _templateActive.size(); ++i)
        if (childBullets[i]) childBullets[i]->SetActive(_templateActive[i]);
}

void Follower::OnFirstFrame() {
    if (target) return;
    Entity& self = GetEntity();
    Entity* parent = self.Parent();
    if (!parent) return;
    int index = self.SiblingIndex();
    if (index > 0) target = parent->Child(index - 1);
}

void Follower::OnFrame() {
    Entity* chased = target.Get();
    if (!chased) return;
    Entity& self = GetEntity();
    glm::vec3 p = self.Position();
    glm::vec3 t = chased->Position();
    if (glm::length(t - p) <= stoppingDist) return;
    // At speed 10 and a 0.02 s frame, k is 0.2, a fifth of the gap. Clamping to 1 keeps a long
    // frame from overshooting the target.
    float k = std::clamp(followSpeed * GetEngine().GetTime().deltaTime, 0.0f, 1.0f);
    self.SetPosition(p + (t - p) * k);
    if (faceTarget) {
        glm::vec3 flat(t.x - p.x, 0.0f, t.z - p.z);
        // A target straight above or below gives no heading, and normalizing a near-zero vector
        // would break the rotation.
        if (glm::length(flat) > 1e-4f) {
            glm::vec3 f = glm::normalize(flat);
            glm::quat facing =
                glm::quat_cast(glm::mat3(glm::cross(glm::vec3(0, 1, 0), f), glm::vec3(0, 1, 0), f));
            self.SetRotation(Slerp(self.Rotation(), facing, k));
        }
    }
}

}  // namespace salvo
