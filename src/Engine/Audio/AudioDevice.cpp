#include "Engine/Audio/AudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Engine/Audio/AudioClip.h"
#include "Engine/Audio/AudioSource.h"
#include "Engine/Core/Log.h"

namespace Tessaron::Engine {

namespace {

struct DeviceState {
    bool tried = false;  // Open ran since the last Close
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::string name = "null";
    std::chrono::steady_clock::time_point opened = std::chrono::steady_clock::now();
    std::vector<AudioSource*> sources;
    std::vector<AudioClip*> clips;
};

// Never destroyed: assets and voices still leave it during the exit's static destruction.
DeviceState& State() {
    static DeviceState* s = new DeviceState;
    return *s;
}

// While the device opens, the sound libraries below OpenAL Soft (ALSA's configuration among
// them) write their own lines of complaint straight to the error stream when there is no
// sound card; the game says so itself in one line. Someone asking for OpenAL Soft's own log
// (ALSOFT_LOGLEVEL) gets everything.
class QuietErrorStream {
public:
    QuietErrorStream() {
        const char* asked = std::getenv("ALSOFT_LOGLEVEL");
        if (asked && *asked) return;
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        const int sink = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ < 0 || sink < 0 || ::dup2(sink, STDERR_FILENO) < 0) {
            if (sink >= 0) ::close(sink);
            if (saved_ >= 0) ::close(saved_);
            saved_ = -1;
            return;
        }
        ::close(sink);
    }
    ~QuietErrorStream() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    QuietErrorStream(const QuietErrorStream&) = delete;
    QuietErrorStream& operator=(const QuietErrorStream&) = delete;

private:
    int saved_ = -1;
};

}  // namespace

bool AudioDevice::Open() {
    DeviceState& s = State();
    if (s.tried) return s.context != nullptr;
    s.tried = true;
    s.opened = std::chrono::steady_clock::now();
    {
        QuietErrorStream quiet;
        s.device = alcOpenDevice(nullptr);
        if (s.device) s.context = alcCreateContext(s.device, nullptr);
    }
    if (s.device) {
        if (s.context && alcMakeContextCurrent(s.context)) {
            const ALCchar* name = alcGetString(s.device, ALC_DEVICE_SPECIFIER);
            s.name = name ? name : "OpenAL";
            alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
            alListenerf(AL_GAIN, 1.0f);
            return true;
        }
        if (s.context) alcDestroyContext(s.context);
        alcCloseDevice(s.device);
    }
    s.device = nullptr;
    s.context = nullptr;
    s.name = "null";
    Log::Info("[Audio] No sound device found: the game runs without sound.");
    return false;
}

void AudioDevice::Close() {
    DeviceState& s = State();
    if (!s.tried) return;
    if (s.context) {
        for (AudioSource* source : s.sources) source->ForgetDeviceSource();
        for (AudioClip* clip : s.clips) clip->ForgetDeviceBuffer();
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(s.context);
        alcCloseDevice(s.device);
    } else {
        for (AudioSource* source : s.sources) source->ForgetDeviceSource();
    }
    s.context = nullptr;
    s.device = nullptr;
    s.name = "null";
    s.tried = false;
}

bool AudioDevice::IsNull() { return !Open(); }
bool AudioDevice::IsOpen() { return State().context != nullptr; }
std::string AudioDevice::DeviceName() {
    Open();
    return State().name;
}

double AudioDevice::DspTime() {
    Open();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - State().opened).count();
}

void AudioDevice::Add(AudioSource* source) { State().sources.push_back(source); }
void AudioDevice::Remove(AudioSource* source) {
    auto& v = State().sources;
    v.erase(std::remove(v.begin(), v.end(), source), v.end());
}
void AudioDevice::Add(AudioClip* clip) { State().clips.push_back(clip); }
void AudioDevice::Remove(AudioClip* clip) {
    auto& v = State().clips;
    v.erase(std::remove(v.begin(), v.end(), clip), v.end());
    // A device buffer cannot be deleted while a source holds it.
    for (AudioSource* source : State().sources) source->ReleaseClip(clip);
}

}  // namespace Tessaron::Engine
