// Paces advertisements by itself: the treasure-box request and interstitials on repeating timers
// set per scene, and the treasure-box panel shown on request. The first one made survives scene
// loads, so its requests go on across scenes; a later one keeps the first as Instance but runs
// its own timers.
#pragma once

#include "platform/entity.h"

namespace salvo {

class TreasureBox : public Component {
  public:
    SALVO_KIND(TreasureBox, Component);
    bool boxEnabled = false;
    int boxFirstTime = 0;
    int boxRepeatTime = 0;
    Ref<Entity> boxPanel;
    bool adEnabled = false;
    int adFirstTime = 0;
    int adRepeatTime = 0;

    // The first TreasureBox made.
    static inline TreasureBox* Instance = nullptr;

    // Shows the treasure-box panel (its TreasureBoxManager starts a fresh box).
    void ShowBoxHanler();
    void RepeatBox();
    void RepeatAd();

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnDestroy() override;

  private:
    // Calls `call` first after `first` seconds (0 if negative), then every `repeat` seconds; a
    // repeat of 0 or less would fire every frame, so it runs once.
    void Schedule(void (TreasureBox::*call)(), int first, int repeat);
};

}  // namespace salvo
