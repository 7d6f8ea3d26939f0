/*
 * Decodes RIFF wave bytes into mono floats and encodes mono floats as 16-bit PCM. Parse walks the
 * chunks until it has both format and data, checks the format, then averages the channels of each
 * frame; Read passes it a whole file. The small helpers work byte by byte, so the little-endian
 * layout holds on any host. The reading ones check no bounds: Parse establishes the range before
 * it calls them.
 */
#include "Engine/Audio/WaveFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace Tessaron::Engine {

namespace {

uint32_t U32(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
           (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t U16(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

float SampleAt(std::span<const uint8_t> d, size_t at, int bits, bool isFloat) {
    if (isFloat) {
        const uint32_t raw = U32(d, at);
        float f;
        std::memcpy(&f, &raw, sizeof f);
        return std::isfinite(f) ? f : 0.0f;
    }
    switch (bits) {
        // 8-bit wave samples are unsigned with silence at 128: 0 gives -1, 128 gives 0 and 255
        // about 0.992.
        case 8: return (static_cast<float>(d[at]) - 128.0f) / 128.0f;
        case 16: return static_cast<float>(static_cast<int16_t>(U16(d, at))) / 32768.0f;
        case 24: {
            int32_t v = static_cast<int32_t>(d[at] | (d[at + 1] << 8) | (d[at + 2] << 16));
            // Extends the sign from bit 23: bytes FF FF FF read as 16777215 and become -1.
            if (v & 0x800000) v -= 0x1000000;
            return static_cast<float>(v) / 8388608.0f;
        }
        default: return static_cast<float>(static_cast<int32_t>(U32(d, at))) / 2147483648.0f;
    }
}

}  // namespace

std::optional<WaveData> WaveFile::Parse(std::span<const uint8_t> b) {
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return std::nullopt;
    int format = 0, channels = 0, rate = 0, bits = 0;
    bool haveFormat = false;
    std::span<const uint8_t> data;
    bool haveData = false;
    size_t at = 12;
    while (at + 8 <= b.size()) {
        const uint32_t size = U32(b, at + 4);
        const size_t body = at + 8;
        // A writer that never finished its header leaves the data size too large (or 0 /
        // all ones): take what is there.
        const size_t avail = b.size() - body;
        const size_t len = std::min<size_t>(size, avail);
        if (std::memcmp(b.data() + at, "fmt ", 4) == 0) {
            if (len < 16) return std::nullopt;
            format = U16(b, body);
            channels = U16(b, body + 2);
            rate = static_cast<int>(U32(b, body + 4));
            bits = U16(b, body + 14);
            // The extensible format keeps its real code in the first two bytes of the sub-format
            // GUID, 24 bytes into the body. A chunk too short for that keeps 0xFFFE and is refused
            // below.
            if (format == 0xFFFE && len >= 26) format = U16(b, body + 24);  // extensible
            haveFormat = true;
        } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
            data = b.subspan(body, (size == 0 || size == 0xFFFFFFFFu) ? avail : len);
            haveData = true;
        }
        if (haveFormat && haveData) break;
        // Chunks are padded to an even length: a 5-byte body at 20 puts the next chunk at 26. Each
        // step advances at least 8 bytes, so the walk ends.
        at = body + len + (len & 1);
    }
    // A stored rate of 2^31 or more turns negative in the int and is refused here too.
    if (!haveFormat || !haveData || channels < 1 || channels > 16 || rate < 1) return std::nullopt;
    const bool isFloat = format == 3;
    if (isFloat ? bits != 32 : (format != 1 || (bits != 8 && bits != 16 && bits != 24 && bits != 32)))
        return std::nullopt;
    const size_t frameBytes = static_cast<size_t>(bits / 8) * static_cast<size_t>(channels);
    // Division drops an incomplete last frame: 10 bytes of 16-bit stereo make 2 frames. The checks
    // above keep frameBytes above zero.
    const size_t frames = data.size() / frameBytes;
    WaveData out;
    out.sampleRate = rate;
    out.channels = channels;
    out.mono.resize(frames);
    for (size_t f = 0; f < frames; ++f) {
        float sum = 0.0f;
        for (int c = 0; c < channels; ++c)
            sum += SampleAt(data, f * frameBytes + static_cast<size_t>(c) * static_cast<size_t>(bits / 8), bits, isFloat);
        // Averaging 0.5 and -0.25 gives 0.125. The clamp matters for float files, whose samples
        // may exceed 1.
        out.mono[f] = std::clamp(sum / static_cast<float>(channels), -1.0f, 1.0f);
    }
    return out;
}

std::optional<WaveData> WaveFile::Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Parse(bytes);
}

std::vector<uint8_t> WaveFile::EncodeMono16(std::span<const float> samples, int sampleRate) {
    std::vector<uint8_t> out;
    const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
    out.reserve(44 + dataBytes);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own 8-byte header, so it is 44 - 8 plus the data: 100 samples
    // give 236.
    Put32(out, 36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(out, 16);
    // In order: PCM, one channel, rate, bytes per second, bytes per frame, bits per sample. A rate
    // of 44100 gives 88200 bytes per second.
    Put16(out, 1);
    Put16(out, 1);
    Put32(out, static_cast<uint32_t>(sampleRate));
    Put32(out, static_cast<uint32_t>(sampleRate) * 2);
    Put16(out, 2);
    Put16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put32(out, dataBytes);
    for (float s : samples) {
        const float c = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
        Put16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lrint(c * 32767.0f))));
    }
    return out;
}

}  // namespace Tessaron::Engine
