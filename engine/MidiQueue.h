#pragma once
// Incoming MIDI, sorted by sample offset, waiting for the control tick it belongs to.

#include "core/MidiMessage.h"

#include <cstdint>
#include <vector>

namespace tarvo {

class MidiQueue {
public:
    // Least capacity, so a burst of events in one block never needs the allocator.
    static constexpr int kMinCapacity = 4096;
    static constexpr int kGrowthUnit = 512;

    // UI thread (reset path). Capacity: the smallest multiple of 512 messages not below the block
    // size or the messages still queued, and never below kMinCapacity. Read messages are removed.
    void Reset(int blockSize);

    // Audio or UI thread, instance mutex held. Stable: after every message with an equal or
    // smaller offset. Returns false when the queue is full (the message is dropped: growing here
    // would allocate on the audio thread).
    bool Insert(const MidiMessage& message);

    int Count() const { return count_ - read_; }
    bool HasDue(int32_t period) const { return read_ < count_ && items_[read_].offset < period; }
    const MidiMessage& Next() const { return items_[read_]; }
    void Pop() { ++read_; }
    // After a tick: drop what was read, and move the rest one control period closer.
    void EndTick(int32_t period);

    void Clear() { read_ = count_ = 0; }
    int Capacity() const { return static_cast<int>(items_.size()); }

private:
    void Compact();

    std::vector<MidiMessage> items_;
    int read_ = 0;
    int count_ = 0;
};

} // namespace tarvo
