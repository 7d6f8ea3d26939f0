#pragma once
// The per-user data folder and the packaged folder in a fresh temporary folder while the object
// lives, the real ones again afterwards; the folders go with it. Declare it before a scene that
// may write into them, so the scene goes first.
#include <filesystem>

#include "Engine/Platform/Paths.h"
#include "Engine/Platform/TempFolder.h"

namespace Tessaron::Testing {

class ScratchDataFolders {
public:
    ScratchDataFolders() {
        std::filesystem::create_directories(User());
        std::filesystem::create_directories(Packaged());
        Engine::Paths::OverrideUserDataFolder(User());
        Engine::Paths::OverridePackagedDataFolder(Packaged());
    }
    ~ScratchDataFolders() {
        Engine::Paths::OverrideUserDataFolder({});
        Engine::Paths::OverridePackagedDataFolder({});
    }
    ScratchDataFolders(const ScratchDataFolders&) = delete;
    ScratchDataFolders& operator=(const ScratchDataFolders&) = delete;

    const std::filesystem::path& Root() const { return temp_.Path(); }
    std::filesystem::path User() const { return Root() / "user"; }
    std::filesystem::path Packaged() const { return Root() / "packaged"; }

private:
    Engine::TestSupport::TempFolder temp_;
};

}  // namespace Tessaron::Testing
