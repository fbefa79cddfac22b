#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test under AddressSanitizer and
# UndefinedBehaviorSanitizer (the asan preset), which checks everything a plain debug run does
# and more; a second full build would double the time on a two-core machine.
# Usage: tools/test.sh [preset...]   e.g. "tools/test.sh debug" for a plain debug run, or
# "tools/test.sh tsan" for the ThreadSanitizer run (on two cores its build and tests alone take
# well over half an hour).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
jobs=$(nproc)
. tools/compiler-cache.sh
presets="${MALVO_TEST_PRESETS:-asan}"
if [ $# -gt 0 ]; then presets="$*"; fi
for preset in $presets; do
  echo "=== preset $preset ==="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
