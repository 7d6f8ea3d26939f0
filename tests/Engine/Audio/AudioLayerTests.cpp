// The audio layer: clips of mono samples and their load states, voices that play, loop, stop,
// report their position and stop at a scheduled time on the audio clock, and wave files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "Engine/Audio/AudioClip.h"
#include "Engine/Audio/AudioDevice.h"
#include "Engine/Audio/AudioSource.h"
#include "Engine/Audio/WaveFile.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Scene.h"

using namespace Tessaron::Engine;
namespace fs = std::filesystem;

namespace {

// A sawtooth that restarts every 100 samples and runs from -0.5 to 0.49, so sample 150 is 50 / 100
// - 0.5 = 0. It stays inside [-1, 1], where clamping cannot alter it.
std::vector<float> Ramp(size_t n) {
    std::vector<float> s(n);
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<float>(i % 100) / 100.0f - 0.5f;
    return s;
}

// Blocks in real time, because voices and the audio clock advance without the scene running a
// frame.
void Sleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

TEST(AudioClip, HoldsMonoSamplesAtItsRateAndRefusesWhatCannotPlay) {
    // Out-of-range samples are clamped to [-1, 1] and NaN becomes 0, so 2.0 is stored as 1.0 and
    // -3.0 as -1.0.
    AudioClip* clip = AudioClip::Create("c", {0.5f, 2.0f, -3.0f, NAN}, 22050);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Channels(), 1);
    EXPECT_EQ(clip->Frequency(), 22050);
    EXPECT_FALSE(clip->Streamed());
    EXPECT_EQ(clip->LoadState(), AudioDataLoadState::Loaded);
    EXPECT_EQ(clip->Samples(), (std::vector<float>{0.5f, 1.0f, -1.0f, 0.0f}));
    EXPECT_FLOAT_EQ(AudioClip::Create("l", std::vector<float>(11025), 22050)->Length(), 0.5f);
    // An unusable rate, whether zero or too high, gives a null clip, so callers have to check the
    // result.
    EXPECT_EQ(AudioClip::Create("bad", {0.0f}, 0), nullptr);
    EXPECT_EQ(AudioClip::Create("bad", {0.0f}, 1000000), nullptr);
}

TEST(AudioClip, AFileClipLoadsWhenAskedAndAMissingOneFails) {
    // The process id keeps test processes running at the same time from sharing one file.
    const fs::path file = fs::temp_directory_path() / ("tessaron-clip-" + std::to_string(::getpid()) + ".wav");
    const auto bytes = WaveFile::EncodeMono16(Ramp(441), 44100);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the clip reads it.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    AudioClip* clip = AudioClip::FromFile("f", file.string());
    // Creating the clip reads no samples: the count stays 0 until LoadAudioData is called.
    EXPECT_EQ(clip->LoadState(), AudioDataLoadState::Unloaded);
    EXPECT_EQ(clip->SampleCount(), 0);
    EXPECT_TRUE(clip->LoadAudioData());
    EXPECT_EQ(clip->LoadState(), AudioDataLoadState::Loaded);
    EXPECT_EQ(clip->SampleCount(), 441);
    EXPECT_EQ(clip->Frequency(), 44100);
    fs::remove(file);

    AudioClip* missing = AudioClip::FromFile("m", file.string());
    EXPECT_FALSE(missing->LoadAudioData());
    EXPECT_EQ(missing->LoadState(), AudioDataLoadState::Failed);
    EXPECT_FALSE(missing->LoadAudioData()) << "not tried again";
}

TEST(AudioSource, PlaysOnceOrLoopsStopsAndKnowsWhereItIs) {
    auto scene = Scene::Load(nullptr);
    auto* voice = scene->CreateObject("Voice")->AddComponent<AudioSource>();
    EXPECT_FALSE(voice->IsPlaying());
    voice->Play();
    EXPECT_FALSE(voice->IsPlaying()) << "nothing to play";

    AudioClip* shortClip = AudioClip::Create("short", Ramp(2205), 22050);  // 0.1 s
    voice->SetClip(shortClip);
    voice->SetVolume(3.0f);
    EXPECT_EQ(voice->Volume(), 1.0f);
    // Pitch has a floor of 0.01.
    voice->SetPitch(0.0f);
    EXPECT_EQ(voice->Pitch(), 0.01f);
    // Needed before playing: at pitch 0.01 the 0.1 s clip would last about 10 s and still be
    // playing after the sleep below.
    voice->SetPitch(1.0f);
    voice->Play();
    EXPECT_TRUE(voice->IsPlaying());
    Sleep(0.3);
    EXPECT_FALSE(voice->IsPlaying()) << "a clip that is not looped ends";

    voice->SetLoop(true);
    voice->Play();
    Sleep(0.3);
    EXPECT_TRUE(voice->IsPlaying());
    EXPECT_GE(voice->Time(), 0.0f);
    // After 0.3 s the loop has wrapped several times, so the position is measured within the 0.1 s
    // clip, not since Play. The extra 1e-3 allows for rounding.
    EXPECT_LT(voice->Time(), 0.1f + 1e-3f);
    voice->Stop();
    EXPECT_FALSE(voice->IsPlaying());

    voice->SetTime(0.05f);
    EXPECT_FLOAT_EQ(voice->Time(), 0.05f) << "where the next play starts";
    // Play resets the end to infinity, meaning none is set, so an end time has to be given after
    // Play, as is done next.
    voice->SetScheduledEndTime(0.0);
    voice->Play();
    EXPECT_TRUE(std::isinf(voice->ScheduledEndTime())) << "a new play clears the scheduled end";
    // The end is an absolute time on the audio clock. The voice still loops, so the clip's own
    // length cannot be what stops it.
    voice->SetScheduledEndTime(AudioDevice::DspTime() + 0.1);
    scene->RunFrame(0.02f);
    EXPECT_TRUE(voice->IsPlaying());
    Sleep(0.15);
    scene->RunFrame(0.02f);
    EXPECT_FALSE(voice->IsPlaying()) << "stopped at its scheduled end";

    voice->Play();
    Object::DestroyImmediate(shortClip);
    EXPECT_EQ(voice->Clip(), nullptr);
    EXPECT_FALSE(voice->IsPlaying()) << "a destroyed clip stops its voices";
}

TEST(AudioDevice, VoicesKeepTheirStateAcrossTheDeviceClosing) {
    auto scene = Scene::Load(nullptr);
    auto* voice = scene->CreateObject("Voice")->AddComponent<AudioSource>();
    voice->SetClip(AudioClip::Create("loop", Ramp(2205), 22050));
    voice->SetLoop(true);
    voice->Play();
    // Closing stops the voice, but its clip and loop setting stay on the component, so Play works
    // again without setting them up.
    AudioDevice::Close();
    EXPECT_FALSE(voice->IsPlaying());
    voice->Play();
    EXPECT_TRUE(voice->IsPlaying()) << "on whichever device opens next, or the null one";
    EXPECT_FALSE(AudioDevice::DeviceName().empty());
    const double a = AudioDevice::DspTime();
    Sleep(0.01);
    EXPECT_GT(AudioDevice::DspTime(), a);
}

TEST(WaveFile, ReadsWhatItWritesAndRefusesWhatIsNotAWave) {
    const std::vector<float> samples = {0.0f, 0.5f, -0.5f, 1.0f, -1.0f};
    const auto bytes = WaveFile::EncodeMono16(samples, 8000);
    auto wave = WaveFile::Parse(bytes);
    ASSERT_TRUE(wave.has_value());
    EXPECT_EQ(wave->sampleRate, 8000);
    EXPECT_EQ(wave->channels, 1);
    ASSERT_EQ(wave->mono.size(), samples.size());
    // One 16-bit step of tolerance: 0.5 * 32767 is 16383.5, which has no exact integer form.
    for (size_t i = 0; i < samples.size(); ++i) EXPECT_NEAR(wave->mono[i], samples[i], 1.0f / 32767.0f);

    // Two channels of 32-bit float are mixed to one.
    std::vector<uint8_t> stereo = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                                   3, 0, 2, 0, 0x44, 0xAC, 0, 0, 0, 0, 0, 0, 8, 0, 32, 0, 'd', 'a', 't', 'a', 8, 0, 0, 0};
    // Appends the float's bytes in host order, which matches the file's little-endian layout on a
    // little-endian machine. Two calls fill the 8 data bytes the header declares: one stereo
    // frame.
    auto put = [&](float f) {
        uint8_t b[4];
        std::memcpy(b, &f, 4);
        stereo.insert(stereo.end(), b, b + 4);
    };
    put(0.5f);
    put(-0.25f);
    wave = WaveFile::Parse(stereo);
    ASSERT_TRUE(wave.has_value());
    EXPECT_EQ(wave->sampleRate, 44100);
    ASSERT_EQ(wave->mono.size(), 1u);
    // Channels are averaged: (0.5 - 0.25) / 2 = 0.125.
    EXPECT_FLOAT_EQ(wave->mono[0], 0.125f);

    // Thirty bytes hold the 12-byte RIFF header, the 8-byte chunk header and only 10 of the 16
    // format bytes.
    std::vector<uint8_t> truncated(bytes.begin(), bytes.begin() + 30);
    EXPECT_FALSE(WaveFile::Parse(truncated).has_value()) << "no whole format chunk";
    std::vector<uint8_t> notWave = bytes;
    // Each case from here alters one byte of a valid file, so nothing else can cause the refusal.
    // Byte 8 starts the WAVE tag.
    notWave[8] = 'X';
    EXPECT_FALSE(WaveFile::Parse(notWave).has_value());
    std::vector<uint8_t> compressed = bytes;
    compressed[20] = 2;  // ADPCM
    EXPECT_FALSE(WaveFile::Parse(compressed).has_value());
    std::vector<uint8_t> noChannels = bytes;
    // Low byte of the channel count, which was 1; with zero channels there is nothing to average.
    noChannels[22] = 0;
    EXPECT_FALSE(WaveFile::Parse(noChannels).has_value());
    EXPECT_FALSE(WaveFile::Parse({}).has_value());
}

}  // namespace
