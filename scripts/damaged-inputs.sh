#!/usr/bin/env bash
# Damages the real files of the tests and seeds (emptied, zeroed, random
# bytes, UTF-16, cut in half, bytes flipped) and hands each to every
# brumex-tool command that reads its kind. No run may end in a sanitizer
# report or a signal, or outlast RUN_SECONDS (default 120); garbage (empty,
# zeroed, random, UTF-16) must fail. The random bytes come from SEED (default
# 31), so that a fault found is found again.
#   [SEED=N] [RUN_SECONDS=N] scripts/damaged-inputs.sh [TOOL]
#   (TOOL by default build/asan/tools/brumex-tool; the test suite runs it
#   on the brumex-tool of its own build)
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
tool=$(realpath "${1:-build/asan/tools/brumex-tool}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
seed=${SEED:-31}
run_seconds=${RUN_SECONDS:-120}
faults=0
runs=0

# Writes the damaged copy of $1 named by damage $2 to $3.
damage() {
  local from=$1 kind=$2 to=$3 size
  size=$(stat -c %s "$from")
  case $kind in
    empty) : > "$to" ;;
    zeros) head -c "$size" /dev/zero > "$to" ;;
    random) python3 -c 'import random, sys; sys.stdout.buffer.write(random.Random(int(sys.argv[1])).randbytes(int(sys.argv[2])))' \
      "$seed" "$size" > "$to" ;;
    utf16) iconv -f WINDOWS-1252 -t UTF-16 "$from" > "$to" ;;
    half) head -c $((size / 2)) "$from" > "$to" ;;
    flips) python3 - "$from" "$to" <<'PY'
import sys
data = bytearray(open(sys.argv[1], 'rb').read())
for i in range(7, len(data), 61):
    data[i] ^= 0xA5
open(sys.argv[2], 'wb').write(data)
PY
    ;;
  esac
}

# An empty waypoint or route file is the save of an empty set, and an empty
# file is an empty SQLite database (a journal without a track).
empty_is_data() {
  [ "$1" = empty ] && [[ $2 =~ \.(Wpt|Rot)$ || $3 = track ]]
}

# Runs the tool with the arguments after the damage kind; garbage must fail.
check() {
  local kind=$1 file=$2
  shift 2
  local rc
  runs=$((runs + 1))
  (cd "$work/run" && timeout "$run_seconds" "$tool" "$@" > "$work/out" 2> "$work/err")
  rc=$?
  if grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$work/err" || [ $rc -ge 124 ]; then
    echo "FAULT ($kind, status $rc): brumex-tool $*"
    head -30 "$work/err"
    faults=$((faults + 1))
  elif [ $rc -eq 0 ] && [[ $kind =~ ^(empty|zeros|random|utf16)$ ]] && ! empty_is_data "$kind" "$file" "$1"; then
    echo "SUCCESS ON GARBAGE ($kind): brumex-tool $*"
    head -5 "$work/out"
    faults=$((faults + 1))
  fi
}

# Each real file (with the files beside it copied along), the commands that
# read it (FILE stands for the damaged copy) and other files it names
# (SOURCE:NAME).
inputs=(
  "data/TGWorld.lyr|info FILE;render FILE out.png --size 160x120"
  "tests/data/naturalearth/ne_110m_countries.shp|info FILE;render FILE out.png --size 160x120;convert FILE out.lyr"
  "tests/data/naturalearth/ne_110m_countries.dbf|info ne_110m_countries.shp"
  "tests/data/naturalearth/ne_50m_countries.mif|info FILE;convert FILE out.lyr"
  "tests/data/gdal/mapa.gpkg|info FILE;render FILE out.png --size 160x120"
  "tests/data/gdal/mapa.geojson|info FILE"
  "tests/data/gdal/mapa.kml|info FILE"
  "tests/data/gdal/utm.tif|render FILE out.png --size 160x120"
  "tests/data/gdal/trilha.gpx|gpx import FILE out.Rot;info FILE"
  "fuzz/corpus/gpx/ilha.gpx|gpx import FILE out.Wpt;gpx import FILE out.Rot"
  "fuzz/corpus/wpt/pontos.Wpt|gpx export FILE out.gpx"
  "fuzz/corpus/rot/rota.Rot|gpx export FILE out.gpx"
  "fuzz/corpus/survey/BR101.DB|survey export FILE out.csv;survey export FILE out.gpx;track export out.gpx --journal FILE"
  "fuzz/corpus/env/spherical-lyr.env|render FILE out.png --size 160x120|data/TGWorld.lyr:world.lyr"
)
text_kinds="empty zeros random utf16 half flips"
binary_kinds="empty zeros random half flips"

for entry in "${inputs[@]}"; do
  IFS='|' read -r source commands named <<< "$entry"
  name=$(basename "$source")
  kinds=$binary_kinds
  [[ $name =~ \.(Wpt|Rot|mif|env)$ ]] && kinds=$text_kinds
  for kind in $kinds; do
    rm -rf "$work/run" && mkdir -p "$work/run"
    # The files beside it (a shapefile's .shx and .dbf, a MIF's .mid).
    stem=${source%.*}
    for sibling in "$stem".*; do
      cp "$sibling" "$work/run/"
    done
    for pair in $named; do
      cp "${pair%%:*}" "$work/run/${pair#*:}"
    done
    damage "$root/$source" "$kind" "$work/run/$name"
    IFS=';' read -ra list <<< "$commands"
    for command in "${list[@]}"; do
      read -ra args <<< "${command//FILE/$name}"
      check "$kind" "$name" "${args[@]}"
    done
  done
done
echo "$runs runs, $faults faults"
[ $faults -eq 0 ]
