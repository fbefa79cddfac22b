#!/usr/bin/env bash
# Builds the uninstaller, installs it on a fresh simulated machine the way the suite's installer
# places it ("<install root>\InstallUpdate\Uninstall.exe"), runs it quietly, and shows what it did:
# its exit code, its log of the day and what is left in the install root.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake --preset debug >/dev/null
cmake --build --preset debug --target uninstaller -j "$(nproc)"

machine=$(mktemp -d)
trap 'rm -rf "$machine"' EXIT
root="$machine/fs/C/Program Files/MALVO"
mkdir -p "$root/InstallUpdate"
cp build/debug/src/Uninstall/Uninstall.exe "$root/InstallUpdate/"

run() {
  echo "== Uninstall.exe $* (machine: $machine)"
  set +e
  WSI_MACHINE="$machine" "$root/InstallUpdate/Uninstall.exe" "$@" </dev/null
  local code=$?
  set -e
  echo "exit code: $code"
  for log in "$root"/InstallUpdate/uninstall_log_*.txt; do
    [ -e "$log" ] || continue
    echo "-- log ${log##*/}:"
    cat "$log"
  done
  echo "-- C:\\Program Files\\MALVO holds:"
  (cd "$root" && find . -mindepth 1 | sort)
}

run /quiet

# The same machine with a user who is not an administrator: the program refuses and says so.
sed -i 's/^administrator=1$/administrator=0/' "$machine/machine.ini"
rm -f "$root"/InstallUpdate/uninstall_log_*.txt
run /quiet
