// A scripted duel heard through OpenAL Soft's wave-file backend: the file it writes must carry
// sound where the round starts, where shots are fired and where they hit, and nothing where
// nothing happens. The duel runs at the pace of the real clock, since the backend mixes in
// real time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Audio/ChipSynth.h"
#include "Audio/GameAudio.h"
#include "Audio/ShipAudio.h"
#include "Audio/SoundLibrary.h"
#include "Dynamics/Flight/ShipController.h"
#include "Dynamics/Weapons/ProjectilePool.h"
#include "Dynamics/Weapons/ShipWeapons.h"
#include "Engine/Audio/AudioClip.h"
#include "Engine/Audio/AudioDevice.h"
#include "Engine/Audio/WaveFile.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Scene.h"
#include "Support/ShipFactory.h"

using namespace Tessaron;
using namespace Tessaron::Engine;
using Tessaron::Core::GameAudio;
using Tessaron::Dynamics::SoundCue;

namespace {

// Loudest absolute sample within [from, to) seconds of the file.
float PeakIn(const WaveData& wave, double from, double to) {
    const auto begin = static_cast<size_t>(std::max(0.0, from) * wave.sampleRate);
    const auto end = std::min(wave.mono.size(), static_cast<size_t>(std::max(0.0, to) * wave.sampleRate));
    float peak = 0.0f;
    for (size_t i = begin; i < end; ++i) peak = std::max(peak, std::fabs(wave.mono[i]));
    return peak;
}

struct WaveOutput {
    std::filesystem::path folder;
    std::filesystem::path file;

    WaveOutput() {
        folder = std::filesystem::temp_directory_path() / ("tessaron_wave_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        file = folder / "duel.wav";
        std::ofstream(folder / "alsoft.conf") << "[general]\nchannels=mono\nfrequency=22050\n[wave]\nfile=" << file.string() << "\n";
        AudioDevice::Close();
        setenv("ALSOFT_DRIVERS", "wave", 1);
        setenv("ALSOFT_CONF", (folder / "alsoft.conf").c_str(), 1);
    }
    ~WaveOutput() {
        AudioDevice::Close();
        unsetenv("ALSOFT_DRIVERS");
        unsetenv("ALSOFT_CONF");
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

// Runs frames at the pace of the real clock for `seconds`, calling `each` after every frame.
template <class F>
void RunRealTime(Scene& scene, double seconds, F each) {
    const double end = AudioDevice::DspTime() + seconds;
    double last = AudioDevice::DspTime();
    while (AudioDevice::DspTime() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(8));
        const double now = AudioDevice::DspTime();
        scene.RunFrame(static_cast<float>(now - last));
        last = now;
        each(now);
    }
}

TEST(DuelSoundCapture, TheWaveFileSoundsWhereTheRoundStartsShotsFireAndHitAndIsQuietElsewhere) {
    WaveOutput output;
    ASSERT_TRUE(AudioDevice::Open()) << "OpenAL Soft's wave backend did not open";
    const double opened = AudioDevice::DspTime();

    auto scene = Scene::Load(nullptr);
    // Round starts and impacts sound only from recorded sets: give them sets of our own.
    auto* library = Core::SoundLibrary::Create();
    library->cues.resize(Core::SoundLibrary::CueCount);
    auto record = [&](SoundCue cue, std::vector<float> samples) {
        Core::SoundSet& set = library->cues[static_cast<size_t>(cue)];
        set.name = Core::SoundLibrary::FolderFor(cue);
        set.clips.emplace_back(Core::ChipSynth::ToClip(set.name, std::move(samples), 22050));
    };
    record(SoundCue::RoundStart, Core::ChipSynth::RenderSweep(300.0f, 900.0f, 0.3f, 0.0f, 3.0f, true, 22050));
    record(SoundCue::Impact, Core::ChipSynth::RenderSweep(900.0f, 200.0f, 0.08f, 0.7f, 0.0f, false, 22050));
    GameObject* sfx = scene->CreateObject("GameAudio");
    sfx->SetActive(false);
    auto* player = sfx->AddComponent<GameAudio>();
    player->library = library;
    sfx->SetActive(true);

    // Two gun ships nose to nose; the hum is held at silence so that only the cues sound.
    const std::initializer_list<std::string> rows = {"WWW", "HEH", "ECE", "HRH"};
    std::vector<Dynamics::ShipController*> pilots;
    for (int seat = 0; seat < 2; ++seat) {
        Testing::ShipOptions options;
        options.name = seat == 0 ? "Ship P1" : "Ship P2";
        options.position = Vec3(seat == 0 ? -5.0f : 5.0f, 0.0f, 0.0f);
        VoxelSystem::ShipVoxelBody* ship = Testing::MakeShip(*scene, rows, options);
        ship->Body()->SetRotation(glm::angleAxis(seat == 0 ? -Mathf::PI * 0.5f : Mathf::PI * 0.5f, Vec3(0, 0, 1)));
        pilots.push_back(ship->gameObject().AddComponent<Dynamics::ShipController>());
        ship->gameObject().AddComponent<Dynamics::ShipWeapons>();
        ship->gameObject().AddComponent<Core::ShipAudio>()->thrusterResponse = 0.0f;
    }

    const double leadEnd = AudioDevice::DspTime() + 0.6;
    RunRealTime(*scene, 0.6, [](double) {});
    const double roundAt = AudioDevice::DspTime();
    ASSERT_TRUE(player->Play(SoundCue::RoundStart));
    RunRealTime(*scene, 0.8, [](double) {});

    std::vector<double> shots, hits;
    int shotsSeen = player->WeaponShotsPlayed();
    int hitsSeen = player->CuePlays(SoundCue::Impact);
    RunRealTime(*scene, 1.5, [&](double now) {
        for (auto* pilot : pilots) pilot->SetInput(Dynamics::ShipInput{0.0f, 0.0f, true, false, false});
        if (player->WeaponShotsPlayed() != shotsSeen) shots.push_back(now);
        if (player->CuePlays(SoundCue::Impact) != hitsSeen) hits.push_back(now);
        shotsSeen = player->WeaponShotsPlayed();
        hitsSeen = player->CuePlays(SoundCue::Impact);
    });
    for (auto* pilot : pilots) pilot->SetInput(Dynamics::ShipInput{});
    // The shots' pool appeared after the player started, and the player found it.
    EXPECT_EQ(player->HookedShotPool(), Dynamics::ProjectilePool::Instance());
    RunRealTime(*scene, 1.0, [](double) {});
    const double tailFrom = AudioDevice::DspTime();
    scene = Scene::Load(nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    const double tailTo = AudioDevice::DspTime();
    AudioDevice::Close();

    ASSERT_FALSE(shots.empty());
    ASSERT_FALSE(hits.empty());
    std::optional<WaveData> wave = WaveFile::Read(output.file.string());
    ASSERT_TRUE(wave.has_value()) << output.file;
    ASSERT_GT(wave->mono.size(), static_cast<size_t>(wave->sampleRate * 4));

    // File time is time since the device opened; the mixer runs a few updates behind.
    auto at = [&](double dsp) { return dsp - opened; };
    constexpr double Slack = 0.12;
    constexpr float Audible = 0.02f;
    constexpr float Silent = 0.002f;
    EXPECT_LT(PeakIn(*wave, at(opened) + 0.05, at(leadEnd) - 0.05), Silent) << "before anything happens";
    EXPECT_GT(PeakIn(*wave, at(roundAt), at(roundAt) + 0.3 + Slack), Audible) << "the round start";
    EXPECT_LT(PeakIn(*wave, at(roundAt) + 0.3 + Slack + 0.1, at(roundAt) + 0.8 - 0.05), Silent)
        << "between the round start and the first shot";
    for (double shot : shots) EXPECT_GT(PeakIn(*wave, at(shot) - 0.05, at(shot) + 0.1 + Slack), Audible) << "shot at " << at(shot);
    for (double hit : hits) EXPECT_GT(PeakIn(*wave, at(hit) - 0.05, at(hit) + 0.1 + Slack), Audible) << "hit at " << at(hit);
    EXPECT_LT(PeakIn(*wave, at(tailFrom) + 0.1, at(tailTo) - 0.1), Silent) << "after the scene is gone";
}

}  // namespace
