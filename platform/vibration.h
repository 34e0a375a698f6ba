// Device vibration. Requests are recorded (and shown as a shake of the window's frame by the
// renderer, where there is one), and passed to the device's motor where the host has one (a phone's
// browser). While switched off (the game's vibration switch), requests do nothing.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "platform/history.h"

namespace salvo {

class Vibration {
  public:
    struct Pulse {
        double at;  // real time of the request
        int milliseconds;
    };
    void Vibrate(int milliseconds, double now) {
        if (!_on) return;
        AppendKept(_pulses, {now, milliseconds}, kKeptPulses);
        if (_motor) _motor(milliseconds);
    }
    // The device's motor, given each pulse the switch lets through (none: no motor).
    void SetMotor(std::function<void(int milliseconds)> motor) { _motor = std::move(motor); }
    void SetOn(bool on) { _on = on; }
    bool On() const { return _on; }
    // The requests, oldest first: the last kKeptPulses at least, never twice as many (a window
    // asks every frame whether one is still running).
    const std::vector<Pulse>& Pulses() const { return _pulses; }
    static constexpr size_t kKeptPulses = 64;
    // True while a requested pulse is still running at real time `now` (never while switched off).
    bool IsVibrating(double now) const {
        if (!_on) return false;
        for (const Pulse& p : _pulses)
            if (now >= p.at && now < p.at + p.milliseconds / 1000.0) return true;
        return false;
    }

  private:
    std::vector<Pulse> _pulses;
    bool _on = true;
    std::function<void(int)> _motor;
};

// Vibrates the device for `milliseconds` through the running engine.
void Vibrate(int milliseconds);

}  // namespace salvo
