#pragma once
// A sound held in memory: one channel of float samples at a rate. Clips made by code are
// loaded from the start; a clip read from a file waits until someone asks for its data, so a
// scene can name long tracks without reading them all before the first frame.
#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Core/Asset.h"

namespace Tessaron::Engine {

enum class AudioDataLoadState : uint8_t { Unloaded, Loading, Loaded, Failed };

class AudioClip final : public Asset {
public:
    // One channel; the samples are clamped to -1..1 on the way in, and a rate outside
    // 1..384000 is refused (null).
    static AudioClip* Create(std::string name, std::vector<float> samples, int sampleRate);
    // A clip whose data is read from a wave file on LoadAudioData; several channels are mixed
    // down to one.
    static AudioClip* FromFile(std::string name, std::string path);

    int Channels() const { return 1; }
    int Frequency() const { return rate_; }
    int SampleCount() const { return static_cast<int>(samples_.size()); }
    float Length() const { return rate_ > 0 ? static_cast<float>(samples_.size()) / static_cast<float>(rate_) : 0.0f; }
    const std::vector<float>& Samples() const { return samples_; }
    // Clips are never streamed: their data sits in memory whole.
    bool Streamed() const { return false; }

    AudioDataLoadState LoadState() const { return state_; }
    // Reads a file clip's data now; true when it is loaded (at once for clips made by code).
    bool LoadAudioData();

    // The device's copy of the samples; 0 before the first play on a device.
    uint32_t DeviceBuffer();
    void ForgetDeviceBuffer();  // the device closed: its buffer is gone

    AudioClip(std::string name, std::vector<float> samples, int sampleRate);
    ~AudioClip() override;

private:
    std::vector<float> samples_;
    int rate_ = 0;
    std::string path_;
    AudioDataLoadState state_ = AudioDataLoadState::Loaded;
    uint32_t buffer_ = 0;
};

}  // namespace Tessaron::Engine
