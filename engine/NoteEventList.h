#pragma once
// Note-on, note-off and sustain messages of the current control tick, first in first out, fired
// at their sample inside the tick.

#include "core/MidiMessage.h"

#include <array>

namespace tarvo {

class NoteEventList {
public:
    static constexpr int kCapacity = 4096; // no more than the MIDI queue can hold

    bool Empty() const { return head_ == tail_; }
    const MidiMessage& Front() const { return items_[head_ % kCapacity]; }
    void PopFront() { ++head_; }
    // Returns false (message dropped) when full.
    bool PushBack(const MidiMessage& message) {
        if (tail_ - head_ >= kCapacity)
            return false;
        items_[tail_ % kCapacity] = message;
        ++tail_;
        return true;
    }
    void Clear() { head_ = tail_ = 0; }

private:
    std::array<MidiMessage, kCapacity> items_{};
    unsigned head_ = 0;
    unsigned tail_ = 0;
};

} // namespace tarvo
