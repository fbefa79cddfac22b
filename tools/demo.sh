#!/usr/bin/env bash
# Builds the uninstaller and the sample machine, runs the uninstaller on a simulated machine
# with the suite installed, and shows what it removed, what remains and the day's log.
# With a terminal the uninstaller shows its dialogs there (answer them with the keyboard);
# without one, or with --quiet, it runs quietly.
# Usage: tools/demo.sh [--quiet] [--purge] [--certified]
#   --purge      the update service's downloads, profile and dumps go too ("/purge")
#   --certified  a certified build: it writes the removal's record into the audit table
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
if command -v ccache >/dev/null 2>&1; then
  export CMAKE_CXX_COMPILER_LAUNCHER=ccache CMAKE_C_COMPILER_LAUNCHER=ccache
fi
cmake --preset debug >/dev/null
cmake --build --preset debug --target uninstall_demo -j "$(nproc)"
exec build/debug/tools/demo/uninstall_demo "$@"
