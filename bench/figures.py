#!/usr/bin/env python3
"""Prints the figure tables of bench/README.md from the JSON of bench/run.sh.

Each benchmark's figure in a run is the median of its repetitions (CPU time).
A ratio is taken within one run, then the median of the runs is shown with
the spread (lowest and highest run). Usage: figures.py FOLDER RUNS"""
import json
import re
import statistics
import sys
from pathlib import Path

folder, runs = Path(sys.argv[1]), int(sys.argv[2])


def base_name(run_name):
    return re.sub(r"/(min_time|real_time|iterations|repeats).*$", "", run_name)


def load(run):
    """Benchmark name -> median aggregate entry, for every bench of the run."""
    medians = {}
    for file in folder.glob(f"*-{run}.json"):
        for entry in json.loads(file.read_text())["benchmarks"]:
            if entry.get("aggregate_name") == "median" and not entry.get("error_occurred"):
                medians[base_name(entry["run_name"])] = entry
    return medians


per_run = [load(run) for run in range(1, runs + 1)]
rss = [folder / f"rss-{run}.txt" for run in range(1, runs + 1)]


def cpu(run, name):
    entry = per_run[run].get(name)
    return entry["cpu_time"] if entry else None


def counter(run, name, key):
    entry = per_run[run].get(name)
    return entry.get(key) if entry else None


def ratio(a, b):
    return lambda run: (cpu(run, a) / cpu(run, b)) if cpu(run, a) and cpu(run, b) else None


def counter_ratio(a, b, key):
    def value(run):
        x, y = counter(run, a, key), counter(run, b, key)
        return x / y if x and y else None
    return value


def peak_rss_mb(run):
    file = rss[run]
    return int(file.read_text().split()[-1]) / 1024 if file.exists() else None


def at_most(limit):
    return lambda v: v <= limit


# (work, value of a run, unit, target text, target test)
ROWS = [
    ("coastline, full globe, repaint ÷ floor of rotated unit vectors",
     ratio("Repaint/coast_shp_sphere", "Floor/coast_sphere_rotated"), "×", "≤ 0.25 ×", at_most(0.25)),
    ("4 × coastline ÷ coastline, full globe, repaint",
     ratio("Repaint/coast4_shp_sphere", "Repaint/coast_shp_sphere"), "×", "≤ 1.5 ×", at_most(1.5)),
    ("world 1:50m as shipped, sphere, repaint ÷ floor of rotated unit vectors",
     ratio("Repaint/world50m_sphere", "Floor/world50m_sphere_rotated"), "×", "≤ 1.0 ×", at_most(1.0)),
    ("dragging the coastline in the window: CPU ms a frame",
     lambda run: cpu(run, "Drag/coast_shp_sphere"), "ms", "≤ 16 ms", at_most(16.0)),
    ("dragging the coastline in the window: frames a second (1000 ÷ CPU ms)",
     lambda run: 1000 / cpu(run, "Drag/coast_shp_sphere") if cpu(run, "Drag/coast_shp_sphere") else None,
     "frames/s", "≥ 60 frames/s", lambda v: v >= 60),
    ("world 1:50m as shipped, sphere, repaint ÷ floor",
     ratio("Repaint/world50m_sphere", "Floor/world50m_sphere"), "×", "≤ 1.0 ×", at_most(1.0)),
    ("Natural Earth 1:10m, sphere, repaint ÷ floor",
     ratio("Repaint/ne10m_sphere", "Floor/ne10m_sphere"), "×", "≤ 0.7 ×", at_most(0.7)),
    ("coastline shapefile, default cache, sphere, repaint ÷ floor",
     ratio("Repaint/coast_shp_sphere", "Floor/coast_sphere"), "×", "≤ 1.0 ×", at_most(1.0)),
    ("coastline layer file, default cache, sphere, repaint ÷ floor",
     ratio("Repaint/coast_lyr_sphere", "Floor/coast_sphere"), "×", "≤ 1.0 ×", at_most(1.0)),
    ("coastline, cache that holds it, sphere, repaint ÷ floor",
     ratio("Repaint/coast_shp_sphere_holds_all", "Floor/coast_sphere"), "×", "≤ 0.5 ×", at_most(0.5)),
    ("coastline, flat map, default cache, repaint ÷ floor",
     ratio("Repaint/coast_shp_flat", "Floor/coast_flat"), "×", "≤ 1.0 ×", at_most(1.0)),
    ("coastline, flat map, cache that holds it, repaint ÷ floor",
     ratio("Repaint/coast_shp_flat_holds_all", "Floor/coast_flat"), "×", "≤ 1.0 ×", at_most(1.0)),
    ("3-D point cache off, 1:50m, repaint ÷ floor",
     ratio("Repaint/world50m_sphere_no3D", "Floor/world50m_sphere"), "×", "≤ 2 ×", at_most(2.0)),
    ("3-D point cache off, 1:10m, repaint ÷ floor",
     ratio("Repaint/ne10m_sphere_no3D", "Floor/ne10m_sphere"), "×", "≤ 2 ×", at_most(2.0)),
    ("RenderToCanvas ÷ repaint, 1:50m",
     ratio("RenderToCanvas/world50m_sphere", "Repaint/world50m_sphere"), "×", "same cost (0.9–1.1 ×)",
     lambda v: 0.9 <= v <= 1.1),
    ("1:100,000 over open sea, coastline loaded, CPU ms a repaint",
     lambda run: cpu(run, "Repaint/coast_shp_open_sea_1to100000"), "ms", "≤ 2 ms", at_most(2.0)),
    ("coastline open, whole process: `brumex-tool info` ÷ `ogr2ogr -f Memory`",
     counter_ratio("BM_ToolInfoWholeProcess", "BM_Ogr2ogrMemory", "cpu_s_per_open"), "×", "≤ 1.0 ×",
     at_most(1.0)),
    ("100 full-globe frames of the coastline, default cache: peak RSS",
     peak_rss_mb, "MB", "budget + one frame", None),
]


def figure(value, unit):
    text = f"{value:.3g}" if value < 100 else f"{value:,.0f}"
    return f"{text} {unit}"


def summary(values, unit):
    """The median of the runs, as a number and as text, and the spread's text."""
    median = statistics.median(values)
    return median, figure(median, unit), f"{figure(min(values), unit)} – {figure(max(values), unit)}"


def row(work, values, unit, target, meets):
    found = [v for v in values if v is not None]
    if not found:
        return f"| {work} | not measured in these runs | | {target} | |"
    median, median_text, spread = summary(found, unit)
    verdict = "" if meets is None else ("meets" if meets(median) else "**misses**")
    runs_text = f" ({len(found)} runs)" if len(found) != runs else ""
    return f"| {work} | {median_text}{runs_text} | {spread} | {target} | {verdict} |"


print(f"| work | median of {runs} runs | spread | target | |")
print("|---|---|---|---|---|")
for work, value, unit, target, meets in ROWS:
    print(row(work, [value(run) for run in range(runs)], unit, target, meets))

print()
print(f"| benchmark | median CPU of {runs} runs | spread |")
print("|---|---|---|")
names = sorted({name for medians in per_run for name in medians})
for name in names:
    entries = [medians[name] for medians in per_run if name in medians]
    unit = entries[0]["time_unit"]
    _, median_text, spread = summary([e["cpu_time"] for e in entries], unit)
    print(f"| `{name}` | {median_text} | {spread} |")
