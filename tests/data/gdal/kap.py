#!/usr/bin/env python3
"""Writes a small BSB 3 nautical chart (.kap) by the format's published
layout: a text header ended by 0x1A 0x00, the bits per pixel, run-length
rows (each after its 1-based number, ended by 0x00), then the big-endian
offsets of the rows and of that table. GDAL's BSB driver only reads."""
import struct
import sys

WIDTH, HEIGHT, BITS = 120, 90, 2
# The chart covers 43.30 W - 43.00 W, 23.00 S - 22.80 S on WGS 84, Mercator.
WEST, EAST, NORTH, SOUTH = -43.30, -43.00, -22.80, -23.00
SEA, LAND, LINE = 1, 2, 3
PALETTE = {SEA: (170, 210, 240), LAND: (120, 80, 40), LINE: (200, 60, 40)}


def pixel(x, y):
    if y == 45:
        return LINE
    return LAND if 30 <= x < 70 and 20 <= y < 60 else SEA


def number(value):
    """A row number: 7 bits a byte, high bits first, 0x80 on all but the last."""
    groups = [value & 0x7F]
    value >>= 7
    while value:
        groups.insert(0, 0x80 | (value & 0x7F))
        value >>= 7
    return bytes(groups)


def run(colour, length):
    """One run: the colour in the top bits after the flag, the count - 1 in
    the rest, continued 7 bits a byte."""
    shift = 7 - BITS
    count = length - 1
    tail = []
    while count >= (1 << shift):
        tail.insert(0, count & 0x7F)
        count >>= 7
    first = colour << shift | count
    out = [first | (0x80 if tail else 0)]
    for i, byte in enumerate(tail):
        out.append(byte | (0x80 if i < len(tail) - 1 else 0))
    return bytes(out)


def row_bytes(y):
    out = bytearray(number(y + 1))
    x = 0
    while x < WIDTH:
        colour, start = pixel(x, y), x
        while x < WIDTH and pixel(x, y) == colour:
            x += 1
        out += run(colour, x - start)
    out.append(0)
    return bytes(out)


header = [
    "! Carta de teste escrita por kap.py (formato BSB 3)",
    "VER/3.0",
    "BSB/NA=Baia de Teste,NU=TESTE1,RA=%d,%d,DU=254" % (WIDTH, HEIGHT),
    "KNP/SC=100000,GD=WGS84,PR=MERCATOR,PP=-22.9,PI=UNKNOWN,SP=UNKNOWN,SK=0.0,TA=90.0,UN=METERS,SD=MLLW,DX=254.0,DY=254.0",
]
for i, (x, y, lat, lon) in enumerate(
    [(0, 0, NORTH, WEST), (WIDTH, 0, NORTH, EAST), (WIDTH, HEIGHT, SOUTH, EAST), (0, HEIGHT, SOUTH, WEST)], 1
):
    header.append("REF/%d,%d,%d,%.6f,%.6f" % (i, x, y, lat, lon))
header.append("PLY/1,%.6f,%.6f" % (NORTH, WEST))
header.append("PLY/2,%.6f,%.6f" % (NORTH, EAST))
header.append("PLY/3,%.6f,%.6f" % (SOUTH, EAST))
header.append("PLY/4,%.6f,%.6f" % (SOUTH, WEST))
for index, (r, g, b) in sorted(PALETTE.items()):
    header.append("RGB/%d,%d,%d,%d" % (index, r, g, b))

data = bytearray(("\r\n".join(header) + "\r\n").encode("ascii"))
data += b"\x1a\x00" + bytes([BITS])
offsets = []
for y in range(HEIGHT):
    offsets.append(len(data))
    data += row_bytes(y)
table = len(data)
for offset in offsets:
    data += struct.pack(">I", offset)
data += struct.pack(">I", table)
with open(sys.argv[1], "wb") as out:
    out.write(data)
