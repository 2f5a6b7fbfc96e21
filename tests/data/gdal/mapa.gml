<?xml version="1.0" encoding="utf-8" ?>
<ogr:FeatureCollection
     gml:id="aFeatureCollection"
     xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"
     xsi:schemaLocation="http://ogr.maptools.org/ mapa.xsd"
     xmlns:ogr="http://ogr.maptools.org/"
     xmlns:gml="http://www.opengis.net/gml/3.2">
  <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>-23.9 -46.6</gml:lowerCorner><gml:upperCorner>-22.65 -43</gml:upperCorner></gml:Envelope></gml:boundedBy>
                                                                                                                                                               
  <ogr:featureMember>
    <ogr:mapa gml:id="mapa.0">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>-22.9068 -43.1729</gml:lowerCorner><gml:upperCorner>-22.9068 -43.1729</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Point srsName="urn:ogc:def:crs:EPSG::4326" gml:id="mapa.geom.0"><gml:pos>-22.9068 -43.1729</gml:pos></gml:Point></ogr:geometryProperty>
      <ogr:nome>Rio de Janeiro</ogr:nome>
      <ogr:codigo>1</ogr:codigo>
    </ogr:mapa>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:mapa gml:id="mapa.1">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>-23.5 -46.6</gml:lowerCorner><gml:upperCorner>-22.8 -43.2</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:LineString srsName="urn:ogc:def:crs:EPSG::4326" gml:id="mapa.geom.1"><gml:posList>-22.8 -43.2 -23 -45 -23.5 -46.6</gml:posList></gml:LineString></ogr:geometryProperty>
      <ogr:nome>Via Dutra</ogr:nome>
      <ogr:codigo>2</ogr:codigo>
    </ogr:mapa>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:mapa gml:id="mapa.2">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>-22.95 -43.3</gml:lowerCorner><gml:upperCorner>-22.65 -43</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:Polygon srsName="urn:ogc:def:crs:EPSG::4326" gml:id="mapa.geom.2"><gml:exterior><gml:LinearRing><gml:posList>-22.95 -43.3 -22.95 -43 -22.65 -43 -22.65 -43.3 -22.95 -43.3</gml:posList></gml:LinearRing></gml:exterior><gml:interior><gml:LinearRing><gml:posList>-22.85 -43.2 -22.85 -43.1 -22.75 -43.1 -22.85 -43.2</gml:posList></gml:LinearRing></gml:interior></gml:Polygon></ogr:geometryProperty>
      <ogr:nome>Baía de Guanabara</ogr:nome>
      <ogr:codigo>3</ogr:codigo>
    </ogr:mapa>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:mapa gml:id="mapa.3">
      <gml:boundedBy><gml:Envelope srsName="urn:ogc:def:crs:EPSG::4326"><gml:lowerCorner>-23.9 -45.4</gml:lowerCorner><gml:upperCorner>-23.05 -44.1</gml:upperCorner></gml:Envelope></gml:boundedBy>
      <ogr:geometryProperty><gml:MultiSurface srsName="urn:ogc:def:crs:EPSG::4326" gml:id="mapa.geom.3"><gml:surfaceMember><gml:Polygon gml:id="mapa.geom.3.0"><gml:exterior><gml:LinearRing><gml:posList>-23.2 -44.3 -23.2 -44.1 -23.05 -44.1 -23.2 -44.3</gml:posList></gml:LinearRing></gml:exterior></gml:Polygon></gml:surfaceMember><gml:surfaceMember><gml:Polygon gml:id="mapa.geom.3.1"><gml:exterior><gml:LinearRing><gml:posList>-23.9 -45.4 -23.9 -45.2 -23.7 -45.2 -23.9 -45.4</gml:posList></gml:LinearRing></gml:exterior></gml:Polygon></gml:surfaceMember></gml:MultiSurface></ogr:geometryProperty>
      <ogr:nome>Ilhas</ogr:nome>
      <ogr:codigo>4</ogr:codigo>
    </ogr:mapa>
  </ogr:featureMember>
  <ogr:featureMember>
    <ogr:mapa gml:id="mapa.4">
      <ogr:nome>Sem geometria</ogr:nome>
      <ogr:codigo>5</ogr:codigo>
    </ogr:mapa>
  </ogr:featureMember>
</ogr:FeatureCollection>
