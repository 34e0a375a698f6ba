// The tap-to-fill treasure box: a bar that drains by itself and fills with every tap. Once it is
// half full, a rewarded video is asked for and the box closes. Each activation starts afresh.
#pragma once

#include "platform/entity.h"
#include "platform/routine.h"
#include "platform/ui.h"

namespace salvo {

class TreasureBoxManager : public Component {
  public:
    SALVO_KIND(TreasureBoxManager, Component);
    Slider* BoxSlider = nullptr;
    float MaxValue = 10.0f;
    float LostSpeed = 2.0f;
    float Increment = 1.0f;
    bool IsFinish = false;

    void Init();
    void OnClickOpenBox();
    static void IncreaseSliderValue(Slider* slider, float amount);
    static float GetCurrentSliderValue(const Slider* slider);
    void CheckIsFinish();
    Routine LoseProgress();

    void OnActivate() override;
    void OnFrame() override;
};

}  // namespace salvo
