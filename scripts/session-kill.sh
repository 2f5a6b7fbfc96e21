#!/usr/bin/env bash
# Kills a working session of the whole program 30 times (or $1 times) with
# SIGKILL at random moments and checks after each kill that the next start
# restores every layer, saved object, saved layer file and odometer reading
# the session had put on disk; prints the figures.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build/dev --target app_tests >/dev/null
BRUMEX_SESSION_KILLS="${1:-30}" QT_QPA_PLATFORM=offscreen QT_FONT_DPI=96 \
    build/dev/tests/app/app_tests --gtest_filter='SessionKillTest.*'
