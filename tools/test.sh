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
# The room left on the disks of the build and of the tests' files: a disk that fills up fails
# tests in ways that say nothing of it.
room() {
  echo "=== room $1: $(df -Ph . | awk 'NR==2 {print $4}') free for the build, $(df -Ph "${TMPDIR:-/tmp}" | awk 'NR==2 {print $4}') for the tests' files"
}
for preset in $presets; do
  echo "=== preset $preset ==="
  room "before the build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  room "before the tests"
  ctest --preset "$preset" -j "$jobs" || { rc=$?; room "after the tests"; exit $rc; }
done
