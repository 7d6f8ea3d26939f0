#pragma once
// RIFF wave files: reads 8-, 16-, 24- and 32-bit PCM and 32-bit float, mixing every channel
// down to one; writes one channel of 16-bit PCM.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Tessaron::Engine {

struct WaveData {
    int sampleRate = 0;
    int channels = 0;
    std::vector<float> mono;  // -1..1
};

struct WaveFile {
    WaveFile() = delete;
    // None for anything that is not a well-formed wave file of a supported format.
    static std::optional<WaveData> Parse(std::span<const uint8_t> bytes);
    static std::optional<WaveData> Read(const std::string& path);
    static std::vector<uint8_t> EncodeMono16(std::span<const float> samples, int sampleRate);
};

}  // namespace Tessaron::Engine
