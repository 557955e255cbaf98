#pragma once
// The band-limited single-cycle waveforms every oscillator reads: a sawtooth set and a triangle
// set of 22 tables each, table i holding the first N_i harmonics (N_i = 2048 / sqrt(2)^i rounded):
// each step down the list lowers the top harmonic by half an octave. An
// oscillator picks the table whose top harmonic stays near Nyquist at its pitch.
//
// One bank per process, built on first use and kept until the library is unloaded; read-only
// afterwards, so any thread may read it without a lock.

#include <array>
#include <cstddef>

namespace tarvo {

class WaveTableBank {
public:
    static constexpr int kTables = 22;
    static constexpr int kLength = 4096;
    // Harmonics of table i: the nearest integer to 2048 / sqrt(2)^i.
    static constexpr std::array<int, kTables> kHarmonics = {
        2048, 1448, 1024, 724, 512, 362, 256, 181, 128, 91, 64,
        45,   32,   23,   16,  11,  8,   6,   4,   3,   2,  1};

    using Table = std::array<double, kLength>;

    // The process-wide bank (BuildWaveTables on the first call, which takes some tens of
    // milliseconds; concurrent first callers wait for the one build). Not from the audio path.
    static const WaveTableBank &Instance();

    // Builds a bank of one's own; only tests and benchmarks need more than Instance().
    WaveTableBank();

    const Table &Saw(int i) const { return saw_[static_cast<std::size_t>(i)]; }
    const Table &Triangle(int i) const { return triangle_[static_cast<std::size_t>(i)]; }

private:
    std::array<Table, kTables> saw_;
    std::array<Table, kTables> triangle_;
};

} // namespace tarvo
