#!/usr/bin/env bash
# Sets up, builds the game and starts it. Extra arguments go to the game (--help lists them).
# Only the game, its packaged data and the online services server (build/release/services/
# tessaron_services, for online play) are built here; scripts/test.sh builds the rest.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -x build/release/src/tessaron ]; then
  echo "Building Tessaron for the first time; this takes a few minutes..."
fi
scripts/setup.sh release tessaron tessaron_services
exec build/release/src/tessaron "$@"
