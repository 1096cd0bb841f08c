#!/usr/bin/env bash
# The forced-kill test with many kills:  scripts/kill-test.sh [KILLS] [SEED]
# Needs a build in ./build (cmake --build build --target test_reliability).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export SKRYTNIK_KILLS=${1:-100}
export SKRYTNIK_KILL_SEED=${2:-$RANDOM}
export QT_QPA_PLATFORM=offscreen
echo "kills: $SKRYTNIK_KILLS  seed: $SKRYTNIK_KILL_SEED"
time "$root/build/tests/test_reliability" --gtest_filter='ForcedKill.*'
