#!/usr/bin/env bash
# Runs every fuzz target for SECONDS (default 1800), FUZZ_JOBS of them at a
# time (default 1), at a low priority, each over its seed corpus and the
# finds kept in build/fuzz/corpus-TARGET; prints the executions and finds of
# each.
#   [FUZZ_JOBS=N] fuzz/run-all.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-1800}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(env lyr md shp_source mif_source shp dbf mif nmea wpt rot carta gpx survey telnet gpsd)

run_one() {
  local t=$1 seconds=$2 build=build/fuzz
  local seeds=fuzz/corpus/$t
  [ "$t" = nmea ] && seeds=tests/data/nmea
  mkdir -p "$build/corpus-$t" "$build/finds-$t"
  local extra=()
  [ "$t" = nmea ] && extra=(-max_len=4096)
  [ "$t" = survey ] && extra=(-max_len=32768)
  nice -n 15 "$build/${t}_fuzz" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$build/finds-$t/" "${extra[@]}" "$build/corpus-$t" "$seeds" \
    > "$build/$t.log" 2>&1 || true
  local runs finds
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/$t.log" | grep -o '[0-9]*$' || echo 0)
  finds=$(find "$build/finds-$t" -type f | wc -l)
  echo "$t: $runs executions in ${seconds}s, $finds finds (log $build/$t.log)"
}
export -f run_one
printf '%s\n' "${targets[@]}" | xargs -P "${FUZZ_JOBS:-1}" -I{} bash -c 'run_one "$1" "$2"' _ {} "$seconds"
