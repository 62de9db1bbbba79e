#!/usr/bin/env python3
"""Whether a strip of a screenshot shows real characters or the boxes a font without them draws.

    glyphs.py STRIP.pgm MINIMUM

STRIP.pgm is a grey image (binary PGM, as ImageMagick's `convert ... pgm:` writes it, 8 or 16 bits) of one line
of captions, e.g. the tab bar. The dark pixels are cut into shapes at the columns holding none;
each shape is compared by its pixels. Chinese captions make many different shapes; a font that
lacks the characters draws the same empty box for each, so only a few shapes differ (the box, the
tab borders). Prints the counts and fails when fewer than MINIMUM different shapes are found.
"""
import sys


def read_pgm(path):
    data = open(path, 'rb').read()
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b'#':
            while data[pos:pos + 1] not in (b'\n', b''):
                pos += 1
            continue
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    if fields[0] != b'P5':
        raise SystemExit(f'{path}: not a binary PGM image')
    width, height, maximum = int(fields[1]), int(fields[2]), int(fields[3])
    size = 1 if maximum < 256 else 2
    raw = data[pos + 1:pos + 1 + width * height * size]
    values = raw if size == 1 else [raw[i] << 8 | raw[i + 1] for i in range(0, len(raw), 2)]
    pixels = [v * 255 // maximum for v in values] # grey levels scaled to 0..255
    return width, height, pixels


def main():
    path, minimum = sys.argv[1], int(sys.argv[2])
    width, height, pixels = read_pgm(path)
    dark = [[pixels[y * width + x] < 128 for x in range(width)] for y in range(height)]
    shapes = []
    x = 0
    while x < width:
        if not any(dark[y][x] for y in range(height)):
            x += 1
            continue
        start = x
        while x < width and any(dark[y][x] for y in range(height)):
            x += 1
        rows = [tuple(dark[y][start:x]) for y in range(height)]
        while rows and not any(rows[0]):
            rows.pop(0)
        while rows and not any(rows[-1]):
            rows.pop()
        if x - start >= 4: # a border or a dot is no character
            shapes.append(tuple(rows))
    different = len(set(shapes))
    print(f'{len(shapes)} shapes, {different} different')
    if different < minimum:
        print(f'fewer than {minimum} different shapes: the captions are not drawn as characters')
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
