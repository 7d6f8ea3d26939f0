#!/usr/bin/env bash
# Sets up, builds under the sanitizers and runs the whole test suite headless. The release
# build (the game and the benchmarks, as the run command builds them) is made first, so a
# change that only links with debug settings cannot pass.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh release
scripts/setup.sh asan
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
ctest --preset asan
