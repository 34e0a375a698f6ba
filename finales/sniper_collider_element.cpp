/*
 * Runs the two shows of a shooting stop as routines on this component. OnFirstFrame prepares them
 * by making the sound player and looking up the stars by child position. CollectBullets then sends
 * the bullets off while IncreaseCount, which it starts, counts alongside and ends the sound.
 * AfterShootEffects later swaps the counter for the stars.
 */
#include "finales/sniper_collider_element.h"

#include <string>

#include "core/sounds_controller.h"
#include "platform/audio.h"
#include "platform/loop.h"
#include "platform/render.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace salvo {

SALVO_DEFINE_KIND(SniperColliderElement);

void SniperColliderElement::OnFirstFrame() {
    SoundPlayer& player = GetEntity().AddComponent<SoundPlayer>();
    player.loop = true;
    if (SoundsController::instance) player.clip = SoundsController::instance->bulletCollection;
    player.SetEnabled(false);
    audioSource = &player;

    Entity& self = GetEntity();
    Entity* display = self.ChildCount() > 1 ? self.Child(1) : nullptr;
    Entity* stars = display && display->ChildCount() > 0 ? display->Child(0) : nullptr;
    // The sound player is already set up by now, so a layout without stars still gets its
    // collection loop.
    if (!stars) return;
    starsParent = stars;
    for (int i = 0; i < 3 && i < stars->ChildCount(); ++i) _starsList.push_back(stars->Child(i));

    Entity* label = display->ChildCount() > 2 ? display->Child(2) : nullptr;
    if (label && label->Name() == "Ready Text") {
        // A disabled component neither draws nor lays out: the label never shows.
        if (Label* text = label->GetComponent<Label>()) text->SetEnabled(false);
        if (MeshRenderer* mesh = label->GetComponent<MeshRenderer>()) mesh->SetEnabled(false);
    }
}

Routine SniperColliderElement::CollectBullets() {
    if (audioSource) audioSource->SetEnabled(true);
    StartRoutine(IncreaseCount());
    TweenManager& tweens = GetEngine().Tweens();
    for (int i = 0; i < kJumpingBullets; ++i) {
        Entity* bullet = i < static_cast<int>(bulletsList.size()) ? bulletsList[i].Get() : nullptr;
        Entity* to = i < static_cast<int>(positionList.size()) ? positionList[i].Get() : nullptr;
        if (bullet && to) {
            bullet->SetActive(true);
            tweens.Jump(*bullet, to->Position(), 1.0f, 1, 0.5f);
        }
        // The wait sits outside the test, so a missing bullet or landing point keeps its place in
        // the rhythm: with 50 bullets, steps 50 to 81 only wait.
        co_await Seconds(0.01);
    }
}

Routine SniperColliderElement::IncreaseCount() {
    for (int n = 1; n <= kCountedBullets; ++n) {
        if (collectedBulletText)
            collectedBulletText->SetText(std::to_string(n) + "/" + std::to_string(kCountedBullets));
        co_await Seconds(0.01);
    }
    // Disabling the player stops the loop at the very moment the count is done.
    if (audioSource) audioSource->SetEnabled(false);
    if (collectedBulletText) collectedBulletText->SetText("--");
}

Routine SniperColliderElement::AfterShootEffects() {
    if (_starsShown) co_return;
    // Set before the first wait, so a second call during the animation ends at the test above.
    _starsShown = true;
    if (collectedBulletText) {
        Entity& counter = collectedBulletText->GetEntity();
        counter.SetActive(false);
        Entity* parent = counter.Parent();
        int next = counter.SiblingIndex() + 1;
        if (parent && next < parent->ChildCount()) parent->Child(next)->SetActive(false);
    }
    SetActive(starsParent, true);
    TweenManager& tweens = GetEngine().Tweens();
    // Counts down without wrapping the unsigned index: three stars appear in the order 2, 1, 0,
    // and an empty list skips the loop.
    for (size_t i = _starsList.size(); i-- > 0;) {
        Entity* star = _starsList[i].Get();
        if (!star) continue;
        star->SetActive(true);
        glm::vec3 scale = star->LocalScale();
        star->SetLocalScale(glm::vec3(0.0f));
        tweens.Scale(*star, scale, 0.35f).SetEase(Ease::OutBack);
        // The wait equals the tween's length, so each star starts as the one before it settles;
        // three take 1.05 s.
        co_await Seconds(0.35);
    }
}

}  // namespace salvo
