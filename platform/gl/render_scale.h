// How much of the screen's resolution the world is drawn at, from how long the frames take: a
// step down while they run long, and a step back up, tried after a while of frames at the display's
// pace, that stays if they keep to it (a step that made them long again is tried after twice the
// wait). A slow GPU keeps its frame rate by drawing the world coarser; the screen's UI is drawn
// at full resolution over it either way. A step down that did not shorten the frames by a tenth is
// taken back, and none is tried again for the longest wait: frames that run long for another
// reason (a GPU slow at its vertices or its calls, not its pixels) keep the full picture. Pure
// arithmetic, no GL.
#pragma once

namespace salvo {

class RenderScale {
  public:
    // The coarsest the world is drawn: half the resolution each way, a quarter of the pixels.
    static constexpr float kLowest = 0.5f;
    static constexpr float kStep = 0.1f;
    // Frames longer than this on average take the scale down: a quarter over the game's tick.
    static constexpr double kLongMs = 1000.0 / 60.0 * 1.25;
    // A frame longer than this is a stall (a scene loading, the page hidden), not counted.
    static constexpr double kStallMs = 250.0;
    // Frames on average within this keep to the display's pace (at 60 Hz or faster).
    static constexpr double kPacedMs = 1000.0 / 60.0 * 1.1;
    // Frames to wait after a change before the next step down, and frames in a row at the
    // display's pace before a step up (at first; twice as many after each step up that failed).
    static constexpr int kSettleFrames = 20;
    static constexpr int kFirstProbeFrames = 120;
    static constexpr int kLongestProbeFrames = 120 * 32;

    // Takes one frame's time (the real time since the frame before) and returns the scale.
    float Update(double frameMs);
    float Scale() const { return static_cast<float>(_steps) * -kStep + 1.0f; }
    // Whether the frames have run long whatever the scale: a step down did not shorten them, or
    // they stay long at the coarsest. What they cost then is not the world's pixels; a host may
    // take fewer pixels for the whole screen.
    bool LongAtAnyScale() const { return _longAtAnyScale; }

  private:
    int _steps = 0;            // steps below full resolution
    double _beforeDown = 0.0;  // the frames' mean before the last step down, while it is judged
    int _downBlocked = 0;      // frames left before a step down may be tried again
    double _average = 0.0;
    int _since = 0;  // frames since the last change
    int _paced = 0;  // frames in a row since then at the display's pace
    void Restart();
    int _probeWait = kFirstProbeFrames;
    bool _lastWasUp = false;
    bool _longAtAnyScale = false;
};

}  // namespace salvo
