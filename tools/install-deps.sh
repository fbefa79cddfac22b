#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need, only those missing.
# Usage: tools/install-deps.sh [fuzz]
# apt-get update runs at most once, and only when something has to be installed.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang
  # The linker of the build (several times faster on the large test programs).
  lld
  libboost-all-dev libssl-dev libsqlcipher-dev zlib1g-dev libminizip-dev liblzma-dev
  libmariadb-dev unixodbc-dev libpng-dev
  # The database tests run a throw-away MariaDB server of their own (mariadbd bootstrapped with
  # its system tables) and reach it, and a SQLite file, through the real ODBC drivers.
  mariadb-server-core odbc-mariadb libsqliteodbc
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # The tests read the administration database back with the command-line tool.
  sqlite3
  # The zip tests make archives with Python's zipfile, a second writer of the LZMA entries.
  python3
  # The benchmarks' peers: an XML reader and printer (header-only); Boost.Serialization
  # comes with libboost-all-dev.
  librapidxml-dev
)
# The log benchmark's peer (bench/bench_log.cpp); the libraries do not use it.
packages+=(libspdlog-dev)

# With the argument "fuzz": clang's libFuzzer and sanitizer run-time too, which the fuzz preset
# links (the clang package only recommends it).
if [ "${1:-}" = "fuzz" ]; then
  packages+=(libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
