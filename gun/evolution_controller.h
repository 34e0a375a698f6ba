// The gun's year. At the finish line its routine counts the years up from 1600 to the level's
// target year on the evolution screen while the row of gun pictures slides, then starts the gun;
// durability gates on the gun's track raise the year further.
#pragma once

#include <vector>

#include "platform/entity.h"
#include "platform/instance.h"
#include "platform/routine.h"

namespace salvo {

class Label;

class EvolutionController : public Component, public LatestInstance<EvolutionController> {
  public:
    SALVO_KIND(EvolutionController, Component);
    // The row of gun pictures on the evolution screen, and how far it slides to the left.
    Ref<Entity> gunsRow;
    float slidingVal = 0.0f;
    // The years of the row's pictures, left to right, `eraSpacing` apart. Given them, the row slides
    // a picture along each time the count reaches the next one's year (never past slidingVal), so
    // the picture under the screen's frame is the one the count has reached; without them it
    // slides slidingVal over 1.5 s as the count begins.
    std::vector<int> eraYears;
    float eraSpacing = 0.0f;
    static constexpr float kEraSlideSeconds = 0.35f;
    // On the evolution screen; null once the screen is freed.
    Label* yearsText = nullptr;
    int targetYear = 1600;
    int _currentYear = 1600;
    float _calculationDuration = 3.0f;

    int CurrentYear() const { return _currentYear; }
    void IncreaseYear(int val);
    // Counts one year every 0.1 s up to targetYear, waits 1.5 s, starts the scene's gun and closes
    // the evolution screen for good (it is freed). Start it on this controller.
    Routine FinishLineCalculateYears();
    // A tap on the evolution screen: the count shows its last year at once, and goes on as it
    // would have from there (the 1.5 s wait, then the gun). Does nothing outside the count.
    void SkipCount();
    bool Counting() const { return _counting; }

    void OnCreate() override;

  private:
    // Slides the row to the picture of the year the count shows; `last` is the picture it is at.
    void FollowCount(float startX, int& last);
    bool _counting = false;
};

}  // namespace salvo
