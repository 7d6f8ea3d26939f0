/*
 * Keeps a clip's samples in memory and passes them to OpenAL on demand. Create and FromFile both
 * hand the clip to the asset store; a file clip then stays unloaded until LoadAudioData reads its
 * path. DeviceBuffer converts loaded samples once and caches the result in buffer_ until the
 * device closes or the clip dies.
 */
#include "Engine/Audio/AudioClip.h"

#include <AL/al.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "Engine/Audio/AudioDevice.h"
#include "Engine/Audio/WaveFile.h"
#include "Engine/Core/Assets.h"
#include "Engine/Core/Log.h"

namespace Tessaron::Engine {

namespace {
constexpr int MaxRate = 384000;

// std::clamp lets NaN through, since its comparisons are false, so non-finite values become
// silence here; infinity gives 0, not 1.
void ClampSamples(std::vector<float>& samples) {
    for (float& s : samples) s = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
}
}  // namespace

AudioClip::AudioClip(std::string name, std::vector<float> samples, int sampleRate)
    : Asset(std::move(name)), samples_(std::move(samples)), rate_(sampleRate) {
    ClampSamples(samples_);
    AudioDevice::Add(this);
}

AudioClip::~AudioClip() {
    // Must precede the delete: it makes voices bound to this clip stop and detach the buffer.
    AudioDevice::Remove(this);
    if (buffer_ != 0 && AudioDevice::IsOpen()) alDeleteBuffers(1, &buffer_);
}

AudioClip* AudioClip::Create(std::string name, std::vector<float> samples, int sampleRate) {
    if (sampleRate < 1 || sampleRate > MaxRate) return nullptr;
    return Assets::Adopt(std::make_unique<AudioClip>(std::move(name), std::move(samples), sampleRate));
}

AudioClip* AudioClip::FromFile(std::string name, std::string path) {
    // Rate 0 bypasses Create's range check; Length reads 0 until loading sets a real rate.
    AudioClip* clip = Assets::Adopt(std::make_unique<AudioClip>(std::move(name), std::vector<float>{}, 0));
    clip->path_ = std::move(path);
    clip->state_ = AudioDataLoadState::Unloaded;
    return clip;
}

bool AudioClip::LoadAudioData() {
    if (state_ == AudioDataLoadState::Loaded) return true;
    // A failed read is final: later calls do not try the file again.
    if (state_ == AudioDataLoadState::Failed) return false;
    state_ = AudioDataLoadState::Loading;
    std::optional<WaveData> wave = WaveFile::Read(path_);
    if (!wave || wave->sampleRate < 1 || wave->sampleRate > MaxRate) {
        Log::Warning("[Audio] cannot read " + path_);
        state_ = AudioDataLoadState::Failed;
        return false;
    }
    samples_ = std::move(wave->mono);
    ClampSamples(samples_);
    rate_ = wave->sampleRate;
    state_ = AudioDataLoadState::Loaded;
    return true;
}

uint32_t AudioClip::DeviceBuffer() {
    if (buffer_ != 0) return buffer_;
    if (state_ != AudioDataLoadState::Loaded || samples_.empty() || !AudioDevice::Open()) return 0;
    // 16-bit is the one mono format every OpenAL device takes.
    std::vector<int16_t> pcm(samples_.size());
    // Clamped input cannot overflow: 1.0 gives 32767 and -1.0 gives -32767.
    for (size_t i = 0; i < samples_.size(); ++i)
        pcm[i] = static_cast<int16_t>(std::lrint(static_cast<double>(samples_[i]) * 32767.0));
    alGenBuffers(1, &buffer_);
    alBufferData(buffer_, AL_FORMAT_MONO16, pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), rate_);
    if (alGetError() != AL_NO_ERROR) {
        if (buffer_ != 0) alDeleteBuffers(1, &buffer_);
        // Zero makes the next call try again.
        buffer_ = 0;
    }
    return buffer_;
}

void AudioClip::ForgetDeviceBuffer() {
    if (buffer_ != 0 && AudioDevice::IsOpen()) alDeleteBuffers(1, &buffer_);
    buffer_ = 0;
}

}  // namespace Tessaron::Engine
