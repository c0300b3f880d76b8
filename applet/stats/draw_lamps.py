#!/usr/bin/env python3
# Draws the statistics pages' lamp pictures and the notebook's icon as small
# PNG files in res/: a round green lamp on the page's grey (the kit greys
# it when the lamp is disabled) and a bar-chart icon. Run it
# again after changing a picture; the resource script pulls the files in.
import os
import struct
import zlib

GREY = (192, 192, 192)


def png(w, h, pixel):
    raw = b''
    for y in range(h):
        raw += b'\x00' + b''.join(bytes(pixel(x, y)) for x in range(w))
    def chunk(kind, data):
        c = kind + data
        return struct.pack('>I', len(data)) + c + struct.pack('>I', zlib.crc32(c) & 0xffffffff)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))


def lamp(colour, size=14):
    c = (size - 1) / 2
    def pixel(x, y):
        d = ((x - c) ** 2 + (y - c) ** 2) ** 0.5
        if d > c:
            return GREY
        if d > c - 1.2:
            return (64, 64, 64)
        shine = d < c / 3 and x < c and y < c
        return tuple(min(255, v + 80) for v in colour) if shine else colour
    return png(size, size, pixel)


def icon():
    def pixel(x, y):
        bars = [(3, 10), (7, 5), (11, 8), (15, 2), (19, 6), (23, 12), (27, 4)]
        for x0, top in bars:
            if x0 <= x < x0 + 3 and y >= top + 2 and y < 30:
                return (0, 0, 128)
        return (0, 128, 0) if y == 30 else GREY
    return png(32, 32, pixel)


PICTURES = {
    'lamp.png': lamp((0, 192, 0)),
    'stats.png': icon(),
}

if __name__ == '__main__':
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'res')
    os.makedirs(out, exist_ok=True)
    for name, data in PICTURES.items():
        with open(os.path.join(out, name), 'wb') as f:
            f.write(data)
