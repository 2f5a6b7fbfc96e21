#!/usr/bin/env bash
# GPX import and export of waypoint and route files beside gpsbabel's own
# GPX-to-GPX conversion of the same file: CPU seconds (user + system) of each
# whole process, for routes and waypoint sets of N points.
#   bench/gpx-timings.sh [N...]          (default 16000 64000)
# BRUMEX_TOOL names the tool (default build/release/tools/brumex-tool).
set -euo pipefail
cd "$(dirname "$0")/.."
tool=${BRUMEX_TOOL:-build/release/tools/brumex-tool}
counts=("$@")
[ ${#counts[@]} -eq 0 ] && counts=(16000 64000)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A GPX of n route points or n waypoints scattered over the globe, named.
make_gpx() {
  python3 - "$1" "$2" "$3" <<'PY'
import random, sys
kind, n, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
random.seed(n)
tag = 'rtept' if kind == 'route' else 'wpt'
with open(out, 'w') as f:
    f.write('<?xml version="1.0"?>\n<gpx version="1.1" creator="bench" xmlns="http://www.topografix.com/GPX/1/1">\n')
    if kind == 'route':
        f.write('<rte><name>Rota</name>\n')
    for i in range(n):
        f.write(f'<{tag} lat="{random.uniform(-80, 80):.7f}" lon="{random.uniform(-179.9, 179.9):.7f}"><name>P{i}</name></{tag}>\n')
    if kind == 'route':
        f.write('</rte>\n')
    f.write('</gpx>\n')
PY
}

# CPU seconds of a command, its output discarded.
cpu() {
  /usr/bin/time -f '%U %S' -o "$work/time" "$@" > /dev/null 2>&1
  awk '{ printf "%.2f", $1 + $2 }' "$work/time"
}

echo "| points | kind | gpsbabel GPX→GPX | brumex import | brumex export | (import + export) ÷ gpsbabel |"
echo "|---|---|---|---|---|---|"
for n in "${counts[@]}"; do
  for kind in route waypoints; do
    gpx=$work/$kind-$n.gpx
    make_gpx "$kind" "$n" "$gpx"
    if [ "$kind" = route ]; then babel_kind=-r; file=$work/r.Rot; else babel_kind=-w; file=$work/w.Wpt; fi
    babel=$(cpu gpsbabel "$babel_kind" -i gpx -f "$gpx" -o gpx -F "$work/babel.gpx")
    import=$(cpu "$tool" gpx import "$gpx" "$file")
    export=$(cpu "$tool" gpx export "$file" "$work/back.gpx")
    ratio=$(awk -v a="$import" -v b="$export" -v g="$babel" 'BEGIN { printf "%.1f", (a + b) / (g > 0.005 ? g : 0.005) }')
    echo "| $n | $kind | $babel s | $import s | $export s | $ratio × |"
  done
done
