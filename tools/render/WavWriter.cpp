/*
 * Builds WAV headers and streams converted samples into a file. Open writes a header claiming zero
 * frames. Write interleaves each block's channels into buffer_ and appends it. Finish adds the pad
 * byte and rewrites the header with the real sizes. The path, format, channel count and frame
 * total set by Open carry through the later calls. Write and Finish refuse to run without an open
 * file, and Finish or Discard leaves the writer closed, ready for another Open.
 */
#include "WavWriter.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace tarvo::render {

namespace {

// Little-endian: low byte first, as RIFF requires.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
void PutId(std::vector<uint8_t>& out, const char* id) { out.insert(out.end(), id, id + 4); }

int32_t ToPcm(float sample, int bits) {
    if (std::isnan(sample))
        return 0;
    // For 16 bits the scale is 32768: -1.0 maps to -32768, 0.5 to 16384, and 1.0 rounds to 32768.
    const double scale = std::ldexp(1.0, bits - 1);
    // Clip before rounding: a huge value must not overflow the conversion to an integer.
    const double scaled = std::clamp(static_cast<double>(sample) * scale, -scale, scale);
    const auto code = static_cast<int32_t>(std::lround(scaled));
    // Caps the top so 1.0 or more becomes 32767 for 16 bits; the bottom needs no cap, since -scale
    // is a valid code.
    return std::min<int32_t>(code, static_cast<int32_t>(scale) - 1);
}

bool IsFloat(SampleFormat format) { return format == SampleFormat::Float32; }

// Everything before the sample data.
size_t HeaderBytes(SampleFormat format) { return IsFloat(format) ? 58 : 44; }

} // namespace

int BytesPerSample(SampleFormat format) {
    switch (format) {
    case SampleFormat::Pcm16:
        return 2;
    case SampleFormat::Pcm24:
        return 3;
    case SampleFormat::Float32:
        break;
    }
    return 4;
}

int32_t ToPcm16(float sample) { return ToPcm(sample, 16); }
int32_t ToPcm24(float sample) { return ToPcm(sample, 24); }

uint64_t MaxWavFrames(SampleFormat format, uint16_t channels) {
    const uint64_t frameBytes = static_cast<uint64_t>(BytesPerSample(format)) * channels;
    // The RIFF size counts everything after its own 8 bytes, one pad byte included.
    const uint64_t room = 0xFFFFFFFFull + 8 - HeaderBytes(format) - 1;
    // Example: float stereo has 8-byte frames and room 4294967295 + 8 - 58 - 1 = 4294967244,
    // giving 536870905 frames.
    return frameBytes ? room / frameBytes : 0;
}

std::vector<uint8_t> WavHeader(SampleFormat format, uint32_t sampleRate, uint16_t channels,
                               uint64_t frames) {
    const uint32_t sampleBytes = static_cast<uint32_t>(BytesPerSample(format));
    const uint32_t blockAlign = sampleBytes * channels;
    const uint64_t dataBytes = frames * blockAlign;
    // The pad byte counts in the RIFF size but not in the data chunk size.
    const uint64_t pad = dataBytes & 1; // chunks are word-aligned
    std::vector<uint8_t> h;
    h.reserve(HeaderBytes(format));
    PutId(h, "RIFF");
    // Everything after the first 8 bytes: for 24-bit mono with one frame, 36 + 3 + 1 = 40.
    Put32(h, static_cast<uint32_t>(HeaderBytes(format) - 8 + dataBytes + pad));
    PutId(h, "WAVE");
    PutId(h, "fmt ");
    Put32(h, IsFloat(format) ? 18 : 16);
    Put16(h, IsFloat(format) ? 3 : 1);
    Put16(h, channels);
    Put32(h, sampleRate);
    // Byte rate: frames per second times bytes per frame.
    Put32(h, sampleRate * blockAlign);
    Put16(h, blockAlign);
    Put16(h, sampleBytes * 8);
    if (IsFloat(format)) {
        Put16(h, 0); // no format extension
        PutId(h, "fact");
        Put32(h, 4);
        // The fact chunk repeats the frame count.
        Put32(h, static_cast<uint32_t>(frames));
    }
    PutId(h, "data");
    Put32(h, static_cast<uint32_t>(dataBytes));
    return h;
}

WavWriter::~WavWriter() { Discard(); }

bool WavWriter::Open(const std::string& path, SampleFormat format, uint32_t sampleRate,
                     uint16_t channels, std::string& error) {
    // Reopening first closes and deletes any unfinished previous file.
    Discard();
    if (channels == 0) {
        error = "a WAV file needs at least one channel";
        return false;
    }
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    path_ = path;
    format_ = format;
    sampleRate_ = sampleRate;
    channels_ = channels;
    frames_ = 0;
    // A placeholder header, so the samples start at their final offset; Finish overwrites it.
    const std::vector<uint8_t> header = WavHeader(format, sampleRate, channels, 0);
    if (std::fwrite(header.data(), 1, header.size(), file_) != header.size()) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        Discard();
        return false;
    }
    return true;
}

bool WavWriter::Write(const float* const* channels, size_t frames, std::string& error) {
    if (!file_) {
        error = "no WAV file is open";
        return false;
    }
    // The subtraction cannot wrap, because each accepted write keeps frames_ within the maximum.
    if (frames > MaxWavFrames(format_, channels_) - frames_) {
        error = "the audio is too long for a WAV file (over 4 GiB)";
        return false;
    }
    const int sampleBytes = BytesPerSample(format_);
    // The buffer is kept between calls, so equal block sizes do not reallocate.
    buffer_.resize(frames * channels_ * sampleBytes);
    uint8_t* out = buffer_.data();
    for (size_t f = 0; f < frames; ++f) {
        for (uint16_t c = 0; c < channels_; ++c) {
            // Frame-major order: every channel's sample for one frame, then the next frame.
            const float x = channels[c][f];
            uint32_t bits = 0;
            switch (format_) {
            case SampleFormat::Float32:
                std::memcpy(&bits, &x, 4);
                break;
            case SampleFormat::Pcm16:
                bits = static_cast<uint32_t>(ToPcm16(x));
                break;
            case SampleFormat::Pcm24:
                bits = static_cast<uint32_t>(ToPcm24(x));
                break;
            }
            // Writes the low bytes first; a negative 24-bit code such as -1 (0xFFFFFFFF) becomes
            // FF FF FF, its two's complement in three bytes.
            for (int b = 0; b < sampleBytes; ++b)
                *out++ = static_cast<uint8_t>(bits >> (8 * b));
        }
    }
    // On failure frames_ is not advanced, and the file stays open until Discard or the destructor
    // deletes it.
    if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) {
        error = "cannot write " + path_ + ": " + std::strerror(errno);
        return false;
    }
    frames_ += frames;
    return true;
}

bool WavWriter::Finish(std::string& error) {
    if (!file_) {
        error = "no WAV file is open";
        return false;
    }
    const uint64_t dataBytes = frames_ * channels_ * BytesPerSample(format_);
    bool ok = true;
    // An odd data length needs one zero byte so the chunk ends on a word boundary.
    if (dataBytes & 1)
        ok = std::fputc(0, file_) != EOF;
    const std::vector<uint8_t> header = WavHeader(format_, sampleRate_, channels_, frames_);
    ok = ok && std::fseek(file_, 0, SEEK_SET) == 0 &&
         std::fwrite(header.data(), 1, header.size(), file_) == header.size();
    // fclose runs even after an earlier failure, so the handle is always released.
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    if (!ok) {
        error = "cannot write " + path_ + ": " + std::strerror(errno);
        // A file whose final sizes could not be written is removed rather than left on disk.
        std::remove(path_.c_str());
        return false;
    }
    return true;
}

void WavWriter::Discard() {
    if (!file_)
        return;
    std::fclose(file_);
    file_ = nullptr;
    // Only files still open are removed; after Finish succeeds, file_ is null and the file is
    // kept.
    std::remove(path_.c_str());
}

} // namespace tarvo::render
