#!/usr/bin/env bash
# Remakes the GDAL test files from the two hand-written GeoJSON files with
# GDAL 3.6.2's ogr2ogr (see README.md).
set -euo pipefail
cd "$(dirname "$0")"
rm -f mapa.gpkg mapa.kml trilha.gpx
ogr2ogr -f GPKG -t_srs EPSG:31983 -nln feicoes mapa.gpkg mapa.geojson
ogr2ogr -f GPKG -update -t_srs EPSG:31983 -nln pontos -where "codigo = 1" mapa.gpkg mapa.geojson
ogr2ogr -f KML -dsco NameField=nome mapa.kml mapa.geojson
ogr2ogr -f GPX -lco FORCE_GPX_TRACK=YES -nlt MULTILINESTRING trilha.gpx trilha.geojson
