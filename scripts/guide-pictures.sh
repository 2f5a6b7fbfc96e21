#!/usr/bin/env bash
# Takes the pictures of the user guide (docs/guia.md) again from the real
# main window: builds the picture program (preset "dev" unless another is
# named) and runs it offscreen at a fixed size, zone, locale and screen
# resolution, writing docs/guia/*.png. A step of the guide that no longer
# works fails here, naming the step.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-dev}"
cmake --preset "$preset" >/dev/null
nice -n 10 cmake --build --preset "$preset" -j 2 --target guide_pictures
mkdir -p docs/guia
TZ=America/Sao_Paulo LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen QT_FONT_DPI=96 \
    BRUMEX_GUIDE_PICTURES="$PWD/docs/guia" "build/$preset/guide_pictures"
ls -l docs/guia
