/*
 * Plays a clip through one OpenAL source, or by arithmetic on the audio clock when no device
 * opens. A nonzero source_ means OpenAL is asked for state and position; otherwise nullPlaying_,
 * nullStart_ and startAt_ supply them. The source is made by the first Play with a loaded clip,
 * and settings made earlier wait in fields until then. boundClip_ mirrors clip_ as a plain pointer
 * for use during a clip's destruction.
 */
#include "Engine/Audio/AudioSource.h"

#include <AL/al.h>

#include <algorithm>
#include <cmath>

#include "Engine/Audio/AudioClip.h"
#include "Engine/Audio/AudioDevice.h"

namespace Tessaron::Engine {

namespace {
constexpr double Never = std::numeric_limits<double>::infinity();
}

AudioSource::AudioSource() { AudioDevice::Add(this); }

AudioSource::~AudioSource() {
    AudioDevice::Remove(this);
    ForgetDeviceSource();
}

void AudioSource::Awake() {
    if (playOnAwake) Play();
}

// A stop, not a pause: the position returns to 0, and nothing here resumes the voice on enabling.
void AudioSource::OnDisable() { Stop(); }

uint32_t AudioSource::EnsureSource() {
    if (source_ != 0) return source_;
    if (!AudioDevice::Open()) return 0;
    alGenSources(1, &source_);
    if (alGetError() != AL_NO_ERROR) {
        source_ = 0;
        return 0;
    }
    // Non-positional: the source sits on the listener whatever it moves to.
    alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source_, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(source_, AL_ROLLOFF_FACTOR, 0.0f);
    ApplyGainAndPitch();
    alSourcei(source_, AL_LOOPING, loop_ ? AL_TRUE : AL_FALSE);
    return source_;
}

void AudioSource::ApplyGainAndPitch() {
    if (source_ == 0) return;
    alSourcef(source_, AL_GAIN, volume_);
    alSourcef(source_, AL_PITCH, pitch_);
}

void AudioSource::SetClip(AudioClip* clip) {
    if (clip == clip_.Get()) return;
    Stop();
    // OpenAL refuses a buffer change on a playing source, hence the Stop first.
    if (source_ != 0) alSourcei(source_, AL_BUFFER, 0);
    clip_ = clip;
    boundClip_ = clip;
    startAt_ = 0.0f;
}

void AudioSource::SetVolume(float volume) {
    volume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    ApplyGainAndPitch();
}

void AudioSource::SetPitch(float pitch) {
    if (std::isfinite(pitch)) {
        // The null device's clock follows the pitch: carry the position across the change.
        if (nullPlaying_ && source_ == 0) {
            // Runs before pitch_ changes, because Time uses the old pitch. After 2 seconds at
            // pitch 1, a switch to 2 continues from 2; without this the position would jump to 4.
            startAt_ = Time();
            nullStart_ = AudioDevice::DspTime();
        }
        pitch_ = std::clamp(pitch, 0.01f, 4.0f);
    }
    ApplyGainAndPitch();
}

void AudioSource::SetLoop(bool loop) {
    loop_ = loop;
    if (source_ != 0) alSourcei(source_, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void AudioSource::Play() {
    AudioClip* clip = clip_.Get();
    // Cleared ahead of the clip check, so even a Play that finds nothing to play drops the old end
    // time.
    scheduledEnd_ = Never;
    if (!clip || clip->LoadState() != AudioDataLoadState::Loaded || clip->SampleCount() == 0) {
        Stop();
        return;
    }
    const float from = std::clamp(startAt_, 0.0f, clip->Length());
    if (const uint32_t src = EnsureSource()) {
        const uint32_t buffer = clip->DeviceBuffer();
        alSourceStop(src);
        alSourcei(src, AL_BUFFER, static_cast<ALint>(buffer));
        alSourcei(src, AL_LOOPING, loop_ ? AL_TRUE : AL_FALSE);
        ApplyGainAndPitch();
        // An offset set on a stopped source takes effect at the next alSourcePlay, so it goes
        // between the stop and the play.
        alSourcef(src, AL_SEC_OFFSET, from);
        alSourcePlay(src);
        // The start position is used up, so Time reads 0 once the clip runs out.
        startAt_ = 0.0f;
        return;
    }
    nullPlaying_ = true;
    nullStart_ = AudioDevice::DspTime();
    startAt_ = from;
}

void AudioSource::Stop() {
    if (source_ != 0) alSourceStop(source_);
    nullPlaying_ = false;
    startAt_ = 0.0f;
}

bool AudioSource::IsPlaying() const {
    if (source_ != 0) {
        ALint state = AL_STOPPED;
        alGetSourcei(source_, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    }
    if (!nullPlaying_) return false;
    const AudioClip* clip = clip_.Get();
    if (!clip) return false;
    if (loop_) return true;
    // Pitch scales elapsed time: starting at 1, after 2 seconds at pitch 1.5 the position is 4,
    // which ends a 4-second clip.
    const double played = startAt_ + (AudioDevice::DspTime() - nullStart_) * pitch_;
    return played < clip->Length();
}

float AudioSource::Time() const {
    const AudioClip* clip = clip_.Get();
    if (!clip) return 0.0f;
    if (source_ != 0) {
        if (!IsPlaying()) return startAt_;
        ALfloat at = 0.0f;
        alGetSourcef(source_, AL_SEC_OFFSET, &at);
        return at;
    }
    if (!nullPlaying_) return startAt_;
    const double length = clip->Length();
    double played = startAt_ + (AudioDevice::DspTime() - nullStart_) * pitch_;
    if (length <= 0.0) return 0.0f;
    // Five seconds played of a 2-second loop read as 1. The length check above keeps fmod from
    // dividing by zero.
    if (loop_) played = std::fmod(played, length);
    return static_cast<float>(std::min(played, length));
}

void AudioSource::SetTime(float seconds) {
    const AudioClip* clip = clip_.Get();
    const float at = clip && std::isfinite(seconds) ? std::clamp(seconds, 0.0f, clip->Length()) : 0.0f;
    if (source_ != 0 && IsPlaying()) {
        alSourcef(source_, AL_SEC_OFFSET, at);
        return;
    }
    startAt_ = at;
    // startAt_ is the new base, so the clock restarts with it; otherwise a seek to 1 made 3
    // seconds in would read 4.
    if (nullPlaying_) nullStart_ = AudioDevice::DspTime();
}

void AudioSource::SetScheduledEndTime(double dspTime) { scheduledEnd_ = dspTime; }

void AudioSource::Update() {
    if (scheduledEnd_ != Never && AudioDevice::DspTime() >= scheduledEnd_) {
        Stop();
        // Without the reset, each later Update would stop the voice again and wipe a position set
        // by SetTime.
        scheduledEnd_ = Never;
    }
}

void AudioSource::ForgetDeviceSource() {
    if (source_ != 0 && AudioDevice::IsOpen()) {
        alSourceStop(source_);
        // AudioDevice::Close runs this on the voices before it deletes clip buffers, which must be
        // detached by then.
        alSourcei(source_, AL_BUFFER, 0);
        alDeleteSources(1, &source_);
    }
    source_ = 0;
    nullPlaying_ = false;
}

void AudioSource::ReleaseClip(const AudioClip* clip) {
    // The handle may already read null while the clip is torn down: compare the pointer.
    if (!clip || boundClip_ != clip) return;
    Stop();
    if (source_ != 0) alSourcei(source_, AL_BUFFER, 0);
    clip_ = nullptr;
    boundClip_ = nullptr;
}

}  // namespace Tessaron::Engine
