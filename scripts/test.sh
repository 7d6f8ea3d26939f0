#!/usr/bin/env bash
# Sets up, builds under the sanitizers and runs the whole test suite headless.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh asan
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
ctest --preset asan
