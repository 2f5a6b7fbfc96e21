#!/usr/bin/env bash
# Runs the benchmarks of the release build RUNS times (default 3) and prints
# the tables of bench/README.md: each figure is the median of the runs, each
# ratio is taken within one run, and the spread is the lowest and highest run.
#
# Usage: bash bench/run.sh [RUNS] [light]
#   light: only what needs no fetched data (the shipped world layer, the
#   projection, chain drawing, layer file and NMEA benchmarks).
# The fetched layers are checked against bench/data.sha256 before use.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-3}"
mode="${2:-full}"
bin=build/release/bench
tool=build/release/tools/brumex-tool
data="${BRUMEX_BENCH_DATA:-/tmp/bench-data}"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

benches=(geo view layer nmea globe)
globe_filter=.
if [ "$mode" = light ]; then
  globe_filter='world50m'
else
  benches+=(shapefile track_memory)
fi

for run in $(seq "$runs"); do
  for name in "${benches[@]}"; do
    filter=.
    [ "$name" = globe ] && filter="$globe_filter"
    echo "run $run: ${name}_bench" >&2
    # Five repetitions a run, each after the benchmark's own warm-up; the
    # run's figure is their median.
    nice -n 10 "$bin/${name}_bench" --benchmark_filter="$filter" \
      --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
      --benchmark_out="$out/$name-$run.json" --benchmark_out_format=json >/dev/null
  done
  if [ "$mode" != light ]; then
    # Peak memory of 100 full-globe frames of the coastline, default cache.
    bash bench/data-check.sh "$data" countries_coastline_1m.shp
    nice -n 10 /usr/bin/time -f %M -o "$out/rss-$run.txt" "$tool" render \
      "$data/countries_coastline_1m.shp" "$out/frame.png" --size 1024x768 --repeat 100 >/dev/null
  fi
done
python3 bench/figures.py "$out" "$runs"
