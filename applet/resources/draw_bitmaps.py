#!/usr/bin/env python3
# Draws the applet's bitmaps and icon as small PNG files in res/: the five
# action-button pictures, the banner and the applet icon, in the sixteen
# colours of the old VGA palette. Run it again after changing a picture;
# the PNG files it writes are what the resource script pulls in.
import os
import struct
import zlib

# The VGA palette, by the names the pictures use.
C = {
    '.': None,  # transparent
    'k': (0, 0, 0), 'r': (128, 0, 0), 'g': (0, 128, 0), 'y': (128, 128, 0),
    'b': (0, 0, 128), 'm': (128, 0, 128), 'c': (0, 128, 128), 'l': (192, 192, 192),
    'd': (128, 128, 128), 'R': (255, 0, 0), 'G': (0, 255, 0), 'Y': (255, 255, 0),
    'B': (0, 0, 255), 'M': (255, 0, 255), 'C': (0, 255, 255), 'w': (255, 255, 255),
}


class Canvas:
    def __init__(self, w, h, fill='.'):
        self.w, self.h = w, h
        self.px = [[fill] * w for _ in range(h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.set(x, y0, c)
            self.set(x, y1, c)
        for y in range(y0, y1 + 1):
            self.set(x0, y, c)
            self.set(x1, y, c)

    def line(self, x0, y0, x1, y1, c):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            self.set(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)

    def disc(self, cx, cy, r, c):
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r + r // 2:
                    self.set(x, y, c)

    def sprite(self, x0, y0, rows):
        for dy, row in enumerate(rows):
            for dx, ch in enumerate(row):
                if ch != '.':
                    self.set(x0 + dx, y0 + dy, ch)

    def png(self):
        raw = b''
        for row in self.px:
            raw += b'\0'
            for ch in row:
                col = C[ch]
                raw += bytes(col + (255,)) if col else b'\0\0\0\0'
        def chunk(kind, data):
            return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
        head = struct.pack('>IIBBBBB', self.w, self.h, 8, 6, 0, 0, 0)
        return b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', head) + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')


def setup():  # a spanner over a board
    c = Canvas(20, 20)
    c.rect(2, 11, 17, 17, 'g')
    c.frame(2, 11, 17, 17, 'k')
    for x in (4, 7, 10, 13):
        c.rect(x, 13, x + 1, 15, 'k')
    c.rect(3, 18, 16, 18, 'Y')
    c.line(5, 9, 14, 2, 'd')
    c.line(6, 9, 15, 2, 'l')
    c.line(5, 10, 14, 3, 'k')
    c.disc(15, 3, 2, 'd')
    c.set(16, 2, '.')
    c.set(17, 1, '.')
    c.disc(5, 9, 1, 'k')
    return c


def stats():  # a bar chart
    c = Canvas(20, 20)
    c.rect(1, 1, 18, 18, 'w')
    c.frame(1, 1, 18, 18, 'k')
    c.line(3, 16, 16, 16, 'k')
    c.line(3, 3, 3, 16, 'k')
    for x, top, col in ((5, 11, 'R'), (8, 7, 'B'), (11, 9, 'G'), (14, 4, 'Y')):
        c.rect(x, top, x + 1, 15, col)
        c.line(x + 2, top + 1, x + 2, 15, 'd')
    return c


def switch():  # two boards and the arrows between them
    c = Canvas(20, 20)
    for y0 in (1, 13):
        c.rect(1, y0, 6, y0 + 5, 'c')
        c.frame(1, y0, 6, y0 + 5, 'k')
        c.rect(13, y0, 18, y0 + 5, 'c')
        c.frame(13, y0, 18, y0 + 5, 'k')
    c.line(7, 4, 12, 4, 'R')
    c.sprite(10, 2, ['R..', 'RR.', 'RRR', 'RR.', 'R..'])
    c.line(7, 15, 12, 15, 'G')
    c.sprite(7, 13, ['..G', '.GG', 'GGG', '.GG', '..G'])
    c.line(9, 7, 9, 12, 'd')
    return c


def globe():  # the world, for settings that hold for every adapter
    c = Canvas(20, 20)
    c.disc(9, 9, 8, 'B')
    c.sprite(4, 4, ['..GGG.....', '.GGGGG..GG', 'GGGGG..GGG', '.GGG...GGG', '..GG....G.',
                    '...GG.....', '....G...GG', '.......GGG', '........G.'])
    for x in range(2, 18):
        if c.px[9][x] != '.':
            c.set(x, 9, 'C')
    for y in range(2, 18):
        if c.px[y][9] != '.':
            c.set(9, y, 'C')
    for y in range(20):
        for x in range(20):
            if c.px[y][x] != '.' and ((x - 9) ** 2 + (y - 9) ** 2) in range(57, 73):
                c.set(x, y, 'k')
    return c


def close():  # a door standing open
    c = Canvas(20, 20)
    c.rect(4, 1, 15, 18, 'k')
    c.rect(5, 2, 14, 18, 'Y')
    c.rect(5, 2, 10, 18, 'r')
    c.line(10, 2, 10, 18, 'k')
    c.sprite(5, 2, ['RRRR', 'RRR', 'RR', 'R'])
    c.disc(8, 10, 0, 'Y')
    c.rect(2, 18, 17, 18, 'd')
    return c


def banner():  # ATM cells on a fibre, with a sunrise: the applet's banner
    c = Canvas(96, 28)
    for y in range(28):
        c.rect(0, y, 95, y, 'b' if y < 14 else 'B' if y < 20 else 'c')
    c.disc(80, 20, 9, 'Y')
    c.disc(80, 20, 6, 'w')
    c.rect(0, 20, 95, 27, 'c')
    c.line(0, 21, 95, 21, 'C')
    for i, x in enumerate(range(4, 70, 12)):
        c.rect(x, 16, x + 8, 23, 'w' if i % 2 == 0 else 'Y')
        c.rect(x, 16, x + 8, 17, 'R')
        c.frame(x, 16, x + 8, 23, 'k')
    # "ATM" in blocks
    letters = ['.WW..WWWWW.W...W', 'W..W...W...WW.WW', 'WWWW...W...W.W.W', 'W..W...W...W...W', 'W..W...W...W...W']
    for dy, row in enumerate(letters):
        for dx, ch in enumerate(row):
            if ch == 'W':
                c.rect(6 + dx * 2, 3 + dy * 2, 7 + dx * 2, 4 + dy * 2, 'w')
    return c


def icon():  # an adapter card with its fibre connector
    c = Canvas(32, 32)
    c.rect(2, 6, 27, 23, 'g')
    c.frame(2, 6, 27, 23, 'k')
    c.rect(4, 24, 23, 27, 'Y')
    for x in range(5, 23, 3):
        c.line(x, 24, x, 27, 'y')
    c.rect(7, 10, 14, 17, 'k')
    c.rect(8, 11, 13, 16, 'd')
    c.rect(17, 9, 20, 12, 'k')
    c.rect(17, 15, 20, 18, 'k')
    c.rect(28, 8, 30, 20, 'l')
    c.frame(28, 8, 30, 20, 'k')
    c.rect(29, 10, 29, 12, 'R')
    c.rect(29, 15, 29, 17, 'B')
    c.line(30, 11, 31, 3, 'R')
    c.line(30, 16, 31, 29, 'B')
    return c


PICTURES = {
    'setup.png': setup, 'stats.png': stats, 'switch.png': switch, 'global.png': globe,
    'close.png': close, 'banner.png': banner, 'pelora.png': icon,
}

if __name__ == '__main__':
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'res')
    os.makedirs(out, exist_ok=True)
    for name, draw in PICTURES.items():
        with open(os.path.join(out, name), 'wb') as f:
            f.write(draw().png())
