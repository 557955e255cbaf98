#pragma once
// Writes a RIFF/WAVE file block by block: 32-bit IEEE float (format tag 3) or 16/24-bit PCM
// (format tag 1) with rounding and clipping. The sizes in the header are filled in by Finish;
// until then the header says zero frames.

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tarvo::render {

enum class SampleFormat { Float32, Pcm16, Pcm24 };

// Bytes per sample of a format (4, 2 or 3).
int BytesPerSample(SampleFormat format);

// Float sample to PCM: scaled by 2^(bits-1) (so -1.0 maps to the most negative code), rounded to
// the nearest code with halves away from zero, and clipped to the code range; NaN becomes 0.
int32_t ToPcm16(float sample);
int32_t ToPcm24(float sample);

// The header for `frames` frames: "RIFF", "WAVE", "fmt " (16 bytes for PCM; 18 for float, whose
// format requires the extension size field and a "fact" chunk with the frame count), "data".
std::vector<uint8_t> WavHeader(SampleFormat format, uint32_t sampleRate, uint16_t channels,
                               uint64_t frames);

// The largest frame count whose file still fits the 32-bit RIFF size field.
uint64_t MaxWavFrames(SampleFormat format, uint16_t channels);

class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter(); // an unfinished file is closed and deleted
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    bool Open(const std::string& path, SampleFormat format, uint32_t sampleRate, uint16_t channels,
              std::string& error);
    // `channels` holds one pointer per channel with `frames` samples each.
    bool Write(const float* const* channels, size_t frames, std::string& error);
    // Writes the final sizes and closes the file; it stays on disk.
    bool Finish(std::string& error);
    // Closes and deletes the file.
    void Discard();

    uint64_t Frames() const { return frames_; }

private:
    std::FILE* file_ = nullptr;
    std::string path_;
    SampleFormat format_ = SampleFormat::Float32;
    uint32_t sampleRate_ = 0;
    uint16_t channels_ = 0;
    uint64_t frames_ = 0;
    std::vector<uint8_t> buffer_;
};

} // namespace tarvo::render
