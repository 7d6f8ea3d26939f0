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
# The scripted runs of the game executable (release build, real time, minutes long) play
# beside the sanitizer run; their outcome is read once both are over.
process_log="$(mktemp)"
ctest --test-dir build/release -L process --output-on-failure -j 2 >"$process_log" 2>&1 &
process_pid=$!
asan_status=0
ctest --preset asan || asan_status=$?
process_status=0
wait "$process_pid" || process_status=$?
cat "$process_log"
rm -f "$process_log"
[ "$asan_status" -eq 0 ] || exit "$asan_status"
[ "$process_status" -eq 0 ] || exit "$process_status"
ctest --preset fuzz
