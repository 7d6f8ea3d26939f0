// Build step: renders the game's three music loops into a folder as wave files.
// Usage: tessaron_music_render FOLDER
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "Audio/ChipMusic.h"
#include "Audio/ChipSynth.h"
#include "Engine/Audio/WaveFile.h"

int main(int argc, char** argv) {
    using namespace Tessaron;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        // Exit code 2 means wrong usage, 1 a failed write and 0 success.
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    std::error_code ec;
    // The error code form does not throw; a folder that could not be made shows up below as a
    // failed write.
    std::filesystem::create_directories(folder, ec);
    for (Core::MusicTrack track : {Core::MusicTrack::Menu, Core::MusicTrack::Battle, Core::MusicTrack::Intro}) {
        // Rendering and encoding must use the same rate, or the loop would play at the wrong speed
        // and pitch.
        const auto samples = Core::ChipMusic::Render(track, Core::ChipSynth::SampleRate);
        const auto bytes = Engine::WaveFile::EncodeMono16(samples, Core::ChipSynth::SampleRate);
        const std::filesystem::path file = folder / (std::string(Core::ChipMusic::FileName(track)) + ".wav");
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // A failed open also leaves the stream in a failed state, so this check catches it too.
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
            return 1;
        }
    }
    return 0;
}
