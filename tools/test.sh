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
# A compiler cache, where the machine has one, makes repeated runs cheap; nothing depends on it.
if command -v ccache >/dev/null 2>&1; then
  export CMAKE_CXX_COMPILER_LAUNCHER=ccache CMAKE_C_COMPILER_LAUNCHER=ccache
  # Depend mode keys every result on the bytes of each header read, comments included. Its
  # preprocessor mode would hand back a precompiled header built from an older header that
  # differs only in comments, and the compiler, finding that header changed, reads it a second
  # time over the precompiled one.
  export CCACHE_DEPEND=1
fi
presets="${MALVO_TEST_PRESETS:-asan}"
if [ $# -gt 0 ]; then presets="$*"; fi
for preset in $presets; do
  echo "=== preset $preset ==="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
