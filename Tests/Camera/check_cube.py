"""Checks the sample's scene in a player screenshot (an 8-bit RGB PNG), with the standard library only.

Usage: check_cube.py PNG [--cube X,Y,Z]... [--lit X,Y,Z]... [--gone X,Y,Z]... [--culled X,Y,Z]...
                         [--clear R,G,B|none] [--camera X,Y,Z,PITCH,FOV] [--lit-top R,G,B] [--top R,G,B]

The points are projected through the main camera for the picture's size (its aspect is the
picture's): by default the sample's, at (0, 4.5, -4), pitched 45 degrees down, 60 degrees of
vertical field of view.
--cube X,Y,Z    a unit cube of "Sample Material" centred there: the middles of its top and front
                faces show (64, 128, 191);
--lit X,Y,Z     a unit cube of "Lit Material" centred there, the sun straight above: its top shows
                (77, 153, 230) (the colour x (ambient 0.2 + 1)), its front (13, 26, 38) (x 0.2);
--lit-top R,G,B the lit cubes' top colour when more lights reach it (the point lights' additive passes);
--top R,G,B     the unlit cubes' top colour when something is drawn over it (a halo);
--gone X,Y,Z    nothing drawn there: the point shows the background;
--culled X,Y,Z  a unit cube there lies outside the view: no corner of it projects into the picture;
--clear R,G,B   the main camera's background (default 49, 77, 121); "none" (a sky) checks no corners;
--no-corners    the corners are not checked (a scene that reaches them).
Without --cube or --lit the sample's cube (0, 0.5, 0) and lit cube (1.5, 0.5, 0) are checked.
With a background the corners (0, 0), (0, H-1) and (W-1, H-1) show it, and (W-1, 0) is white (the
inset camera's background). Each colour within 2. Prints one line per failed check; exit 0 when
all hold.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'Classes'))
from png_pixels import read_rows  # noqa: E402

UNLIT = (64, 128, 191)
LIT_TOP = (77, 153, 230)
LIT_FRONT = (13, 26, 38)
WHITE = (255, 255, 255)
TOLERANCE = 2


def numbers(text, kind, count):
    parts = text.split(',')
    if len(parts) != count:
        raise SystemExit('%s needs %d comma-separated numbers, not %r' % (kind, count, text))
    try:
        return tuple(float(p) for p in parts)
    except ValueError:
        raise SystemExit('%s: %r is not a list of numbers' % (kind, text))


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
    path = argv[0]
    cubes, lit, gone, culled = [], [], [], []
    clear = (49, 77, 121)
    camera = (0.0, 4.5, -4.0, 45.0, 60.0)
    corners = True
    lit_top = LIT_TOP
    top = UNLIT
    i = 1
    while i < len(argv):
        name = argv[i]
        if name == '--no-corners':
            corners = False
            i += 1
            continue
        if i + 1 >= len(argv):
            raise SystemExit('%s needs a value' % name)
        value = argv[i + 1]
        if name in ('--cube', '--lit', '--gone', '--culled'):
            {'--cube': cubes, '--lit': lit, '--gone': gone, '--culled': culled}[name].append(numbers(value, name, 3))
        elif name == '--clear':
            clear = None if value == 'none' else tuple(int(c) for c in numbers(value, name, 3))
        elif name == '--lit-top':
            lit_top = tuple(int(c) for c in numbers(value, name, 3))
        elif name == '--top':
            top = tuple(int(c) for c in numbers(value, name, 3))
        elif name == '--camera':
            camera = numbers(value, name, 5)
        else:
            raise SystemExit('unknown option %s' % name)
        i += 2
    if not cubes and not lit:
        cubes, lit = [(0.0, 0.5, 0.0)], [(1.5, 0.5, 0.0)]
    w, h, rows = read_rows(path)
    failures = []

    def expect(what, x, y, colour):
        if not (0 <= x < w and 0 <= y < h):
            failures.append('%s: (%d, %d) is outside the %dx%d picture' % (what, x, y, w, h))
            return
        got = tuple(rows[y][3 * x:3 * x + 3])
        if any(abs(a - b) > TOLERANCE for a, b in zip(got, colour)):
            failures.append('%s at (%d, %d): %s, expected %s +-%d' % (what, x, y, got, colour, TOLERANCE))

    def faces(centre, top_colour, front_colour, what):
        # The middles of the top face and of the front face (towards the camera, -z).
        for face, point, colour in (('top', (centre[0], centre[1] + 0.5, centre[2]), top_colour),
                                    ('front', (centre[0], centre[1], centre[2] - 0.5), front_colour)):
            where = project(point, camera, w, h)
            if where is None:
                failures.append('%s %s at %s is behind the camera' % (what, face, centre))
            else:
                expect('%s %s %s' % (what, face, centre), where[0], where[1], colour)

    for centre in cubes:
        faces(centre, top, UNLIT, 'cube')
    for centre in lit:
        faces(centre, lit_top, LIT_FRONT, 'lit cube')
    for point in gone:
        where = project(point, camera, w, h)
        if where is None:
            failures.append('point %s is behind the camera' % (point,))
        elif clear is not None:
            expect('nothing at %s' % (point,), where[0], where[1], clear)
    for centre in culled:
        points = [project((centre[0] + sx * 0.5, centre[1] + sy * 0.5, centre[2] + sz * 0.5), camera, w, h)
                   for sx in (-1, 1) for sy in (-1, 1) for sz in (-1, 1)]
        inside = [c for c in points if c is not None and 0 <= c[0] < w and 0 <= c[1] < h]
        if inside:
            failures.append('cube %s is not outside the view: a corner projects to %s' % (centre, inside[0]))
    if clear is not None and corners:
        for x, y in ((0, 0), (0, h - 1), (w - 1, h - 1)):
            expect('background corner', x, y, clear)
        expect('inset camera corner', w - 1, 0, WHITE)
    for line in failures:
        print(line)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
