/*
 * Unread messages sit in items_[read_, count_): Pop only advances read_, Compact slides them to
 * the front, Insert sorts from the back, and EndTick rebases offsets to the next tick.
 */
#include "engine/MidiQueue.h"

#include <algorithm>

namespace tarvo {

void MidiQueue::Reset(int blockSize) {
    Compact();
    const int need = std::max({blockSize, count_, 1});
    // For a block of 5000 with nothing queued, this rounds up to 5120, which is above the 4096
    // floor.
    const int capacity = std::max((need + kGrowthUnit - 1) / kGrowthUnit * kGrowthUnit,
                                  kMinCapacity);
    if (capacity > Capacity())
        items_.resize(static_cast<size_t>(capacity));
}

void MidiQueue::Compact() {
    if (read_ == 0)
        return;
    std::move(items_.begin() + read_, items_.begin() + count_, items_.begin());
    count_ -= read_;
    read_ = 0;
}

bool MidiQueue::Insert(const MidiMessage& message) {
    if (count_ == Capacity()) {
        Compact();
        if (count_ == Capacity())
            return false;
    }
    int at = count_;
    // Stops at read_ so consumed slots stay put; the strict comparison keeps equal offsets in
    // arrival order.
    while (at > read_ && items_[at - 1].offset > message.offset) {
        items_[at] = items_[at - 1];
        --at;
    }
    items_[at] = message;
    ++count_;
    return true;
}

void MidiQueue::EndTick(int32_t period) {
    Compact();
    for (int i = 0; i < count_; ++i)
        items_[i].offset -= period;
}

} // namespace tarvo
