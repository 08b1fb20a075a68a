"""Reads an 8-bit RGB PNG (the player's screenshots) with nothing but the standard library.

Usage: png_pixels.py FILE [x,y | centre] ...
Prints "W H", then one line "<point> r g b" per point asked, in order.
"""
import struct
import sys
import zlib


def read_rows(path):
    d = open(path, 'rb').read()
    assert d[:8] == b'\x89PNG\r\n\x1a\n'
    w, h, depth, kind = struct.unpack('>IIBB', d[16:26])
    assert depth == 8 and kind == 2, (depth, kind)
    i, idat = 8, b''
    while i < len(d):
        n = struct.unpack('>I', d[i:i + 4])[0]
        if d[i + 4:i + 8] == b'IDAT':
            idat += d[i + 8:i + 8 + n]
        i += 12 + n
    raw, stride, rows, prev = zlib.decompress(idat), w * 3 + 1, [], bytearray(w * 3)
    for y in range(h):
        f, line = raw[y * stride], bytearray(raw[y * stride + 1:(y + 1) * stride])
        for x in range(len(line)):
            a = line[x - 3] if x >= 3 else 0
            b, c = prev[x], prev[x - 3] if x >= 3 else 0
            p = a + b - c
            pr = a if abs(p - a) <= abs(p - b) and abs(p - a) <= abs(p - c) else (b if abs(p - b) <= abs(p - c) else c)
            line[x] = (line[x] + [0, a, b, (a + b) // 2, pr][f]) & 255
        rows.append(line)
        prev = line
    return w, h, rows


def main():
    w, h, rows = read_rows(sys.argv[1])
    print(w, h)
    for point in sys.argv[2:]:
        x, y = (w // 2, h // 2) if point == 'centre' else map(int, point.split(','))
        print(point, *rows[y][3 * x:3 * x + 3])


if __name__ == '__main__':
    main()
