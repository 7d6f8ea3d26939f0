#pragma once
// A voice: plays one clip at a time at a volume and pitch, once or looping, without position
// (every voice is heard the same wherever things are). Each voice has one device source while
// a device is open; on the null device the voice keeps the same state by the audio clock, so
// the game and its tests behave the same with no sound card.
#include <cstdint>
#include <limits>

#include "Engine/Core/Component.h"
#include "Engine/Core/Object.h"

namespace Tessaron::Engine {

class AudioClip;

class AudioSource final : public Behaviour {
public:
    AudioSource();
    ~AudioSource() override;

    AudioClip* Clip() const { return clip_.Get(); }
    void SetClip(AudioClip* clip);  // stops the voice when the clip changes
    float Volume() const { return volume_; }
    void SetVolume(float volume);  // clamped to 0..1
    float Pitch() const { return pitch_; }
    void SetPitch(float pitch);  // clamped to 0.01..4
    bool Loop() const { return loop_; }
    void SetLoop(bool loop);
    // Kept for the scene's settings; every voice is non-positional.
    bool playOnAwake = false;

    // From the start (or from the position set since the last stop); nothing without a loaded
    // clip. A voice that plays already starts again.
    void Play();
    void Stop();
    bool IsPlaying() const;
    // Seconds into the clip; setting it while stopped sets where the next Play starts.
    float Time() const;
    void SetTime(float seconds);
    // Stops the voice once the audio clock (AudioDevice::DspTime) reaches the time; a new
    // Play clears it.
    void SetScheduledEndTime(double dspTime);
    double ScheduledEndTime() const { return scheduledEnd_; }

    // The device closed: its source is gone (the voice reads stopped).
    void ForgetDeviceSource();
    // A clip is being destroyed: let go of it.
    void ReleaseClip(const AudioClip* clip);

protected:
    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    uint32_t EnsureSource();
    void ApplyGainAndPitch();

    Handle<AudioClip> clip_;
    const AudioClip* boundClip_ = nullptr;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool loop_ = false;
    uint32_t source_ = 0;
    // For the null device: when the voice started on the audio clock and from where.
    bool nullPlaying_ = false;
    double nullStart_ = 0.0;
    float startAt_ = 0.0f;
    double scheduledEnd_ = std::numeric_limits<double>::infinity();
};

}  // namespace Tessaron::Engine
