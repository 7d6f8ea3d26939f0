#!/usr/bin/env bash
# Sets up, builds under the sanitizers and runs the whole test suite headless, then the fuzz
# targets for a short fixed run. The release
# build (the game and the benchmarks, as the run command builds them) is made first, so a
# change that only links with debug settings cannot pass.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh release
scripts/setup.sh asan
# The fuzz targets (clang, libFuzzer) run a short fixed number of inputs each.
scripts/setup.sh fuzz
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
ctest --preset asan
ctest --preset fuzz
