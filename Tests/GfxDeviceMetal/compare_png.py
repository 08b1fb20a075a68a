"""Compares two player screenshots (8-bit RGB PNGs) pixel by pixel, with the standard library only.

Usage: compare_png.py A.png B.png [--tol N]

Exit 0 when both pictures have one size and every channel of every pixel differs by at most N
(default 0). Otherwise prints the sizes, or the worst pixel ("x,y" from the top left, both colours
and the difference) and how many pixels are off, and exits 1.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'Classes'))
from png_pixels import read_rows  # noqa: E402


def main(argv):
    paths, tolerance, i = [], 0, 0
    while i < len(argv):
        if argv[i] == '--tol':
            if i + 1 >= len(argv) or not argv[i + 1].isdigit():
                raise SystemExit('--tol needs a whole number')
            tolerance = int(argv[i + 1])
            i += 2
        elif argv[i].startswith('--'):
            raise SystemExit('unknown option %s' % argv[i])
        else:
            paths.append(argv[i])
            i += 1
    if len(paths) != 2:
        raise SystemExit(__doc__)
    (wa, ha, a), (wb, hb, b) = read_rows(paths[0]), read_rows(paths[1])
    if (wa, ha) != (wb, hb):
        print('sizes differ: %dx%d and %dx%d' % (wa, ha, wb, hb))
        return 1
    worst, where, off = -1, None, 0
    for y in range(ha):
        ra, rb = a[y], b[y]
        if ra == rb:
            continue
        for x in range(wa):
            d = max(abs(ra[3 * x + c] - rb[3 * x + c]) for c in range(3))
            if d > tolerance:
                off += 1
            if d > worst:
                worst, where = d, (x, y)
    if off == 0:
        return 0
    x, y = where
    print('worst pixel %d,%d: %s and %s, difference %d (tolerance %d); %d pixels off' %
          (x, y, tuple(a[y][3 * x:3 * x + 3]), tuple(b[y][3 * x:3 * x + 3]), worst, tolerance, off))
    return 1


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
