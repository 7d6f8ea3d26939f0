#pragma once
// The one audio output. It opens on first use (OpenAL's default device, or the one the
// ALSOFT_DRIVERS environment names); when nothing opens, the null device stands in and every
// voice keeps its state without sound. Main thread only.
#include <string>

namespace Tessaron::Engine {

class AudioClip;
class AudioSource;

class AudioDevice {
public:
    AudioDevice() = delete;

    // Opens the device when it is not open yet; false when only the null device is there.
    static bool Open();
    // Closes it, letting every voice and clip go of its device side (voices read stopped).
    // The next use opens it again.
    static void Close();
    static bool IsNull();
    static bool IsOpen();
    static std::string DeviceName();
    // Seconds on the audio clock: steady time since the device (or the null device) opened.
    static double DspTime();

    // Voices and clips register so that Close reaches them.
    static void Add(AudioSource* source);
    static void Remove(AudioSource* source);
    static void Add(AudioClip* clip);
    static void Remove(AudioClip* clip);
};

}  // namespace Tessaron::Engine
