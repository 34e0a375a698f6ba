// Device vibration. There is no motor on a desktop: requests are recorded (and shown as a shake
// of the window's frame by the renderer, where there is one).
#pragma once

#include <vector>

namespace salvo {

class Vibration {
  public:
    struct Pulse {
        double at;  // real time of the request
        int milliseconds;
    };
    void Vibrate(int milliseconds, double now) { _pulses.push_back({now, milliseconds}); }
    const std::vector<Pulse>& Pulses() const { return _pulses; }
    // True while a requested pulse is still running at real time `now`.
    bool IsVibrating(double now) const {
        for (const Pulse& p : _pulses)
            if (now >= p.at && now < p.at + p.milliseconds / 1000.0) return true;
        return false;
    }

  private:
    std::vector<Pulse> _pulses;
};

// Vibrates the device for `milliseconds` through the running engine.
void Vibrate(int milliseconds);

}  // namespace salvo
