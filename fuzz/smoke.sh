#!/usr/bin/env bash
# Builds every fuzz target and runs each for a few SECONDS (default 3) over
# its seeds: CI's guard that the targets still build against the sources and
# that no seed crashes. Fails on any find.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-3}
cmake -S fuzz -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
nice -n 10 cmake --build build/fuzz
rm -rf build/fuzz/finds-*
bash fuzz/run-all.sh "$seconds"
finds=$(find build/fuzz -path 'build/fuzz/finds-*' -type f | wc -l)
if [ "$finds" -ne 0 ]; then
  echo "fuzz smoke: $finds finds" >&2
  exit 1
fi
