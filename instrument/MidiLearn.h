#pragma once
// The controller map (controller 0..119 → parameter index) and the learn state machine that fills
// it: arm the switch, then touch a parameter and move a controller, in either order.
//
// Threads: all of it under the instance mutex (audio thread for controllers, UI thread for the
// switch and the configuration commands).

#include <array>
#include <cstdint>

namespace tarvo {

class MidiLearn {
public:
    static constexpr int kControllers = 120;

    MidiLearn() { map_.fill(-1); }

    // The learn switch was toggled: `on` arms, `unlearnFace` chooses removal instead of
    // assignment. Captured values are cleared either way.
    void SwitchClicked(bool on, bool unlearnFace);
    void CaptureController(int controller) { controller_ = controller; }
    void CaptureParameter(int index) { parameter_ = index; }
    // Completes learning or unlearning once enough is captured. Returns true when this step
    // disarmed, so the switch must be turned off.
    bool Step();
    void Disarm() {
        armed_ = false;
        unlearn_ = false;
    }

    bool Armed() const { return armed_; }
    bool UnlearnMode() const { return unlearn_; }
    // Parameter mapped to `controller`, or -1 (also for controllers outside 0..119).
    int32_t Target(int controller) const {
        return controller >= 0 && controller < kControllers ? map_[controller] : -1;
    }
    void SetTarget(int controller, int32_t parameter) {
        if (controller >= 0 && controller < kControllers)
            map_[controller] = parameter;
    }
    void ClearMap() { map_.fill(-1); }
    const std::array<int32_t, kControllers>& Map() const { return map_; }

private:
    void Unmap(int32_t parameter);

    std::array<int32_t, kControllers> map_;
    bool armed_ = false;
    bool unlearn_ = false;
    int controller_ = -1;
    int parameter_ = -1;
};

} // namespace tarvo
