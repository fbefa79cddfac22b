#!/usr/bin/env bash
# Builds the uninstaller and the sample machine, runs the uninstaller on a simulated machine
# with the suite installed, and shows a summary: the exit code, what the removal did, what
# remains and why. With a terminal the uninstaller shows its dialogs there (answer them with the
# keyboard); without one, or with --quiet, it runs quietly. The machine stays afterwards in
# build/debug/demo-machine; --fresh removes the one of an earlier run first.
# Usage: tools/demo.sh [--install] [--quiet] [--purge] [--certified] [--fresh]
#   --install    the round trip instead: the update service installed on a fresh machine through
#                the package workers' install steps, then removed by the uninstaller; it shows the
#                install's changes, the removal's, and what differs from the machine before
#   --purge      the update service's downloads, profile and dumps go too ("/purge")
#   --certified  a certified build: it writes the removal's record into the audit table
#   --fresh      removes the machine of an earlier run and starts on a fresh one
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
. tools/compiler-cache.sh

# The compiler's output goes to the log; the terminal shows one line of progress.
log=build/demo-build.log
mkdir -p build
: >"$log"
terminal=false
if [ -t 1 ]; then terminal=true; fi
progress() {
  local line step text width
  width=$(tput cols 2>/dev/null || echo 80)
  while IFS= read -r line; do
    printf '%s\n' "$line" >>"$log"
    # Ninja's "[12/240] Building CXX object src/Uninstall/CMakeFiles/Uninstall.dir/Cleanup.cpp.o"
    # is shown as "Building [12/240] src/Uninstall/Cleanup.cpp".
    if $terminal && [[ $line =~ ^(\[[0-9]+/[0-9]+\])\ .*\ ([^ ]+)$ ]]; then
      step="${BASH_REMATCH[1]}"
      text="${BASH_REMATCH[2]%.o}"
      if [[ $text =~ ^(.*)CMakeFiles/[^/]*\.dir/(.*)$ ]]; then text="${BASH_REMATCH[1]}${BASH_REMATCH[2]}"; fi
      text="Building $step $text"
      printf '\r\033[K%s' "${text:0:$((width - 1))}"
    fi
  done
}
if $terminal; then
  printf 'Building the uninstaller and the demo (compiler output: %s)' "$log"
else
  echo "Building the uninstaller and the demo (compiler output: $log)"
fi
set +e
{ cmake --preset debug && cmake --build --preset debug --target uninstall_demo -j "$(nproc)"; } 2>&1 | progress
status=${PIPESTATUS[0]}
set -e
if $terminal; then printf '\r\033[K'; fi
if [ "$status" -ne 0 ]; then
  echo "The build failed; the last lines of its log, $PWD/$log:" >&2
  tail -n 30 "$log" >&2
  exit "$status"
fi
exec build/debug/tools/demo/uninstall_demo "$@"
