#pragma once
// The keys held down, by note number, with their velocities. A fixed table: notes are 0..127.

#include <array>
#include <cstdint>

namespace tarvo {

class HeldNoteMap {
public:
    void Press(int note, int velocity) {
        if (note < 0 || note > 127)
            return;
        velocity_[note] = static_cast<int16_t>(velocity);
        held_[note] = true;
    }
    void Release(int note) {
        if (note >= 0 && note <= 127)
            held_[note] = false;
    }
    void Clear() { held_.fill(false); }
    bool Empty() const { return Highest() < 0; }
    // Highest held note, or -1.
    int Highest() const {
        for (int n = 127; n >= 0; --n) {
            if (held_[n])
                return n;
        }
        return -1;
    }
    int Velocity(int note) const { return note >= 0 && note <= 127 ? velocity_[note] : 0; }

private:
    std::array<bool, 128> held_{};
    std::array<int16_t, 128> velocity_{};
};

} // namespace tarvo
