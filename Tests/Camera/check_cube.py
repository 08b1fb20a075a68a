"""Checks the sample's cube in a player screenshot (an 8-bit RGB PNG), with the standard library only.

Usage: check_cube.py PNG [--at X,Y,Z]... [--gone X,Y,Z]... [--clear R,G,B] [--camera X,Y,Z,PITCH,FOV]

--at X,Y,Z    the sample cube (unit size) centred there: its top face shows (64, 128, 191) +-2;
--gone X,Y,Z  no cube there: the point shows the clear colour +-1;
--clear R,G,B the main camera's clear colour (default 49, 77, 121);
--camera      the main camera: position, downward pitch in degrees, vertical field of view in
              degrees (default the sample's rig: 0,1,-10, 0, 60).
Given any of --at, --gone, --clear, the script checks those and the picture's corners: (0, 0),
(0, H-1), (W-1, H-1) the background and (W-1, 0) white (the inset camera's background), and
nothing else. Prints one line per failed check; exit 0 when all hold.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'Classes'))
from png_pixels import read_rows  # noqa: E402

TOP = (64, 128, 191)
WHITE = (255, 255, 255)


def triple(text, kind):
    parts = text.split(',')
    if len(parts) != 3:
        raise SystemExit('%s needs three comma-separated numbers, not %r' % (kind, text))
    return tuple(kind_value(p, kind) for p in parts)


def kind_value(text, kind):
    try:
        return int(text) if kind == '--clear' else float(text)
    except ValueError:
        raise SystemExit('%s: %r is not a number' % (kind, text))


def project(point, camera, w, h):
    """Pixel (x from the left, y from the top) of a world point for a camera looking along +z,
    pitched down by `pitch` degrees; None behind the camera."""
    cx, cy, cz, pitch, fov = camera
    dx, dy, dz = point[0] - cx, point[1] - cy, point[2] - cz
    p = math.radians(pitch)
    # Into the camera's frame: undo the pitch about x.
    y = dy * math.cos(p) + dz * math.sin(p)
    z = -dy * math.sin(p) + dz * math.cos(p)
    if z <= 0:
        return None
    f = 1.0 / math.tan(math.radians(fov) / 2)
    ndc_x = dx * f * h / w / z
    ndc_y = y * f / z
    return int(round((ndc_x + 1) / 2 * (w - 1))), int(round((1 - ndc_y) / 2 * (h - 1)))


def main(argv):
    if not argv or argv[0].startswith('--'):
        raise SystemExit(__doc__)
    path, at, gone, clear, camera = argv[0], [], [], (49, 77, 121), (0.0, 1.0, -10.0, 0.0, 60.0)
    i = 1
    while i < len(argv):
        name = argv[i]
        if i + 1 >= len(argv):
            raise SystemExit('%s needs a value' % name)
        value = argv[i + 1]
        if name == '--at':
            at.append(triple(value, name))
        elif name == '--gone':
            gone.append(triple(value, name))
        elif name == '--clear':
            clear = triple(value, name)
        elif name == '--camera':
            parts = [kind_value(p, name) for p in value.split(',')]
            if len(parts) != 5:
                raise SystemExit('--camera needs X,Y,Z,PITCH,FOV')
            camera = tuple(parts)
        else:
            raise SystemExit('unknown option %s' % name)
        i += 2
    w, h, rows = read_rows(path)

    def pixel(x, y):
        return tuple(rows[y][3 * x:3 * x + 3])

    failures = []

    def expect(what, x, y, colour, tolerance):
        if not (0 <= x < w and 0 <= y < h):
            failures.append('%s: (%d, %d) is outside the %dx%d picture' % (what, x, y, w, h))
            return
        got = pixel(x, y)
        if any(abs(a - b) > tolerance for a, b in zip(got, colour)):
            failures.append('%s at (%d, %d): %s, expected %s +-%d' % (what, x, y, got, colour, tolerance))

    for centre in at:
        # The middle of the top face, a little towards the camera so the face is not seen edge-on.
        top = (centre[0], centre[1] + 0.5, centre[2] - 0.25)
        where = project(top, camera, w, h)
        if where is None:
            failures.append('cube at %s is behind the camera' % (centre,))
        else:
            expect('cube top %s' % (centre,), where[0], where[1], TOP, 2)
    for point in gone:
        where = project(point, camera, w, h)
        if where is None:
            failures.append('point %s is behind the camera' % (point,))
        else:
            expect('no cube at %s' % (point,), where[0], where[1], clear, 1)
    for x, y in ((0, 0), (0, h - 1), (w - 1, h - 1)):
        expect('background corner', x, y, clear, 1)
    expect('inset camera corner', w - 1, 0, WHITE, 1)
    for line in failures:
        print(line)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
