// Build step: renders the game's own recorded sets into the packaged layout of sound folders,
// one folder per cue (FOLDER/<cue folder>/<cue folder>_<n>.wav).
// Usage: tessaron_sfx_render FOLDER
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "Audio/ChipSfx.h"
#include "Audio/ChipSynth.h"
#include "Audio/SoundLibrary.h"
#include "Engine/Audio/WaveFile.h"

namespace {

// "<folder>_<n>.wav", the name this step gives its clips.
bool IsOwnClip(const std::filesystem::path& file, const std::string& name) {
    const std::string stem = file.stem().string();
    if (file.extension() != ".wav" || stem.size() <= name.size() + 1 || stem.compare(0, name.size() + 1, name + "_") != 0)
        return false;
    return std::all_of(stem.begin() + static_cast<std::ptrdiff_t>(name.size() + 1), stem.end(),
                       [](unsigned char c) { return std::isdigit(c) != 0; });
}

}  // namespace

int main(int argc, char** argv) {
    using namespace Tessaron;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root(argv[1]);
    for (int i = 0; i < Core::SoundLibrary::CueCount; ++i) {
        const auto cue = static_cast<Dynamics::SoundCue>(i);
        if (!Core::ChipSfx::IsRecorded(cue)) continue;
        const std::string name = Core::SoundLibrary::FolderFor(cue);
        const std::filesystem::path folder = root / name;
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        // A set that had more clips in an earlier render must not keep the extra ones; any
        // other wave file in the folder is someone's recording and stays.
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
            if (IsOwnClip(entry.path(), name)) std::filesystem::remove(entry.path(), ec);
        const auto clips = Core::ChipSfx::Render(cue, Core::ChipSynth::SampleRate);
        for (size_t n = 0; n < clips.size(); ++n) {
            const auto bytes = Engine::WaveFile::EncodeMono16(clips[n], Core::ChipSynth::SampleRate);
            const std::filesystem::path file = folder / (name + "_" + std::to_string(n + 1) + ".wav");
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            if (!out) {
                std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
                return 1;
            }
        }
    }
    return 0;
}
