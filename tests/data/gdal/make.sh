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

# Charts: a GeoTIFF in UTM 23S on SIRGAS 2000 (RGB, the features burnt in
# red), a paletted GeoTIFF in Web Mercator and a PNG with a world file and
# its .aux.xml giving the coordinate system.
rm -f utm.tif paleta.tif carta.png carta.wld carta.png.aux.xml
gdal_create -of GTiff -ot Byte -outsize 240 180 -bands 3 -burn 230 -burn 240 -burn 250 \
  -a_srs EPSG:31983 -a_ullr 660000 7480000 708000 7444000 -co COMPRESS=DEFLATE utm.tif
gdal_rasterize -q -b 1 -b 2 -b 3 -burn 200 -burn 60 -burn 40 -l feicoes mapa.gpkg utm.tif
gdal_create -of GTiff -ot Byte -outsize 160 120 -bands 1 -burn 0 \
  -a_srs EPSG:3857 -a_ullr -4830000 -2600000 -4790000 -2630000 indices.tif
gdal_rasterize -q -b 1 -burn 1 -l feicoes mapa.gpkg indices.tif
cat > paleta.vrt <<'VRT'
<VRTDataset rasterXSize="160" rasterYSize="120">
  <SRS>EPSG:3857</SRS>
  <GeoTransform>-4830000, 250, 0, -2600000, 0, -250</GeoTransform>
  <VRTRasterBand dataType="Byte" band="1">
    <ColorInterp>Palette</ColorInterp>
    <ColorTable>
      <Entry c1="170" c2="210" c3="240" c4="255"/>
      <Entry c1="120" c2="80" c3="40" c4="255"/>
    </ColorTable>
    <SimpleSource><SourceFilename relativeToVRT="1">indices.tif</SourceFilename><SourceBand>1</SourceBand></SimpleSource>
  </VRTRasterBand>
</VRTDataset>
VRT
gdal_translate -q -co COMPRESS=DEFLATE paleta.vrt paleta.tif
rm -f paleta.vrt indices.tif
gdal_translate -q -of PNG -co WORLDFILE=YES utm.tif carta.png

# More vector formats: FlatGeobuf (in Web Mercator, in the source's order:
# no spatial index; it keeps no feature without geometry) and GML (with its .xsd) by ogr2ogr. The CSV of ports and
# the OpenStreetMap file are hand-written: GDAL's OSM driver only reads.
rm -f mapa.fgb mapa.gml mapa.xsd
ogr2ogr -f FlatGeobuf -lco SPATIAL_INDEX=NO -t_srs EPSG:3857 mapa.fgb mapa.geojson
ogr2ogr -f GML mapa.gml mapa.geojson

# A nautical chart: GDAL's BSB driver only reads, so kap.py writes one by
# the format's published layout; gdalinfo and gdallocationinfo check it.
python3 kap.py carta.kap
gdalinfo carta.kap > /dev/null

# A chart of several pyramid levels (1200 x 900 pixels of 40 m in UTM 23S),
# the features burnt in red.
rm -f grande.tif
gdal_create -of GTiff -ot Byte -outsize 1200 900 -bands 3 -burn 230 -burn 240 -burn 250 \
  -a_srs EPSG:31983 -a_ullr 660000 7480000 708000 7444000 -co COMPRESS=DEFLATE grande.tif
gdal_rasterize -q -b 1 -b 2 -b 3 -burn 200 -burn 60 -burn 40 -l feicoes mapa.gpkg grande.tif
