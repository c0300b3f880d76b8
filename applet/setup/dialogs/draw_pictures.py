#!/usr/bin/env python3
# Draws the pictures of the PVC and address dialogs' buttons as small PNG
# files in res/ (line rate, OK, Cancel, Add, Modify, Delete). Run it again
# after changing a picture; the resource script pulls in the PNG files.
import os
import struct
import zlib

INK = {'.': None, 'k': (0, 0, 0), 'g': (0, 128, 0), 'r': (192, 0, 0), 'b': (0, 0, 160), 'y': (200, 160, 0)}


def png(rows):
    h, w = len(rows), len(rows[0])
    raw = b''
    for row in rows:
        raw += b'\0'
        for c in row:
            rgb = INK[c]
            raw += bytes(rgb + (255,)) if rgb else b'\0\0\0\0'

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))


PICTURES = {
    'linerate': ["............", "..bbbbbbbb..", "......b.....", ".....bb.....", "....bbbbbbb.",
                 "...bbbbbbbb.", "....bbbbbbb.", ".....bb.....", "......b.....", "..bbbbbbbb..",
                 "............", "............"],
    'ok': ["............", "..........g.", ".........gg.", "........gg..", ".......gg...", "g.....gg....",
           "gg...gg.....", ".gg.gg......", "..ggg.......", "...g........", "............", "............"],
    'cancel': ["............", ".r........r.", "..r......r..", "...r....r...", "....r..r....", ".....rr.....",
               ".....rr.....", "....r..r....", "...r....r...", "..r......r..", ".r........r.", "............"],
    'add': ["............", ".....gg.....", ".....gg.....", ".....gg.....", ".....gg.....", ".gggggggggg.",
            ".gggggggggg.", ".....gg.....", ".....gg.....", ".....gg.....", ".....gg.....", "............"],
    'modify': ["............", ".........kk.", "........kyyk", ".......kyyk.", "......kyyk..", ".....kyyk...",
               "....kyyk....", "...kyyk.....", "..kkyk......", "..kkk.......", "..k.........", "............"],
    'delete': ["............", "............", "............", "............", "............", ".rrrrrrrrrr.",
               ".rrrrrrrrrr.", "............", "............", "............", "............", "............"],
}

if __name__ == '__main__':
    here = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'res')
    os.makedirs(here, exist_ok=True)
    for name, rows in PICTURES.items():
        with open(os.path.join(here, name + '.png'), 'wb') as f:
            f.write(png(rows))
