#!/usr/bin/env python3
"""Reads a RIFF WAV file of 32-bit float samples and reports it in blocks of 1024 frames.

Usage: check_wav.py FILE.wav [--silent] [--blocks N[,M...]] [--click-check] [--hum-check]
  --silent       every sample must be 0.0
  --blocks       the whole blocks the file must hold (one of the listed counts)
  --click-check  the mix of ScriptTests.SourceProbe (48,000 Hz stereo): silence, then from an
                 onset on a whole block the sample's click (12,000 frames of a 1 kHz sine at
                 amplitude 0.5) x 0.35355339 on both sides; silence; a second onset 896 frames
                 past a block, 95,104 or 96,128 frames after the first, left 0 and right the click
                 x 0.5; silence to the end. Every sample within 4e-5 of the sine.
  --hum-check    the mix of ScriptTests.SourceProbe with ScriptTests.HumProbe: the clicks of
                 --click-check at half their level (the listener's halving filter), then silence
                 until a block with a sample that is not 0; from that block on every sample of both
                 channels is 0.125 (the hum generator's 0.25 halved) within 1e-7, to the end.
Prints "blocks=<n> frames=<n> channels=<n> rate=<n> peak=<p>"; exit 1 when a check fails.
"""

import math
import struct
import sys

CLICK_FRAMES = 12000
CLICK_TOLERANCE = 4e-5


def click(frame):
    """The sample click as its definition gives it: a 1 kHz sine at amplitude 0.5, 48,000 Hz."""
    return 0.5 * math.sin(2.0 * math.pi * 1000.0 * frame / 48000.0)


def click_check(channels, rate, values, scale=1.0, hum=False):
    """The problems found in the source probe's mix (an empty list when it is right); `scale` is
    the clicks' level, `hum` the hum probe's generator after them."""
    if channels != 2 or rate != 48000:
        return ["not 48,000 Hz stereo (%d channels at %d Hz)" % (channels, rate)]
    frames = len(values) // 2
    left = values[0::2]
    right = values[1::2]
    # The click's first frame is 0: an onset is one frame before the first sample that is not.
    lead = next(f for f in range(CLICK_FRAMES) if click(f) != 0.0)

    def first_sound(start):
        return next((f for f in range(start, frames) if left[f] != 0.0 or right[f] != 0.0), None)

    def compare(onset, gain_left, gain_right, what):
        if onset + CLICK_FRAMES > frames:
            return ["the %s click runs past the end of the file" % what]
        for f in range(CLICK_FRAMES):
            want_left, want_right = gain_left * click(f), gain_right * click(f)
            l, r = left[onset + f], right[onset + f]
            if (gain_left == 0.0 and l != 0.0) or abs(l - want_left) > CLICK_TOLERANCE or abs(r - want_right) > CLICK_TOLERANCE:
                return ["the %s click's frame %d is (%.8g, %.8g), not (%.8g, %.8g)" % (what, f, l, r, want_left, want_right)]
        return []

    heard = first_sound(0)
    if heard is None:
        return ["the mix is silent"]
    first = heard - lead
    problems = []
    if first < 0 or first % 1024 != 0:
        problems.append("the first onset (frame %d) is not on a whole block" % first)
    problems += compare(max(first, 0), 0.35355339 * scale, 0.35355339 * scale, "first")
    heard = first_sound(first + CLICK_FRAMES)
    if heard is None:
        return problems + ["no second onset"]
    second = heard - lead
    if second % 1024 != 896:
        problems.append("the second onset (frame %d) is %d frames past a block, not 896" % (second, second % 1024))
    if second - first not in (95104, 96128):
        problems.append("the onsets are %d frames apart, not 95,104 or 96,128" % (second - first))
    problems += compare(second, 0.0, 0.5 * scale, "second")
    after = first_sound(second + CLICK_FRAMES)
    if hum:
        if after is None:
            return problems + ["no hum after the second click"]
        block = after - after % 1024
        if block < second + CLICK_FRAMES:
            return problems + ["the hum (frame %d) starts in a block of the second click" % after]
        for f in range(block, frames):
            if abs(left[f] - 0.125) > 1e-7 or abs(right[f] - 0.125) > 1e-7:
                return problems + ["the hum's frame %d is (%.8g, %.8g), not (0.125, 0.125)" % (f, left[f], right[f])]
        if not problems:
            print("hum-check: the hum from frame %d (block %d) to the end" % (block, block // 1024))
    elif after is not None:
        problems.append("sound after the second click, at frame %d" % after)
    if not problems:
        print("click-check: onsets at frames %d and %d, %d frames apart" % (first, second, second - first))
    return problems


def read_wav(path):
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 12 or data[0:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError("not a RIFF WAVE file")
    at = 12
    fmt = None
    samples = None
    while at + 8 <= len(data):
        chunk, size = data[at:at + 4], struct.unpack_from("<I", data, at + 4)[0]
        body = data[at + 8:at + 8 + size]
        if len(body) < size:
            raise ValueError("chunk %r runs past the end of the file" % chunk)
        if chunk == b"fmt ":
            if size < 16:
                raise ValueError("short fmt chunk")
            fmt = struct.unpack_from("<HHIIHH", body, 0)
        elif chunk == b"data":
            samples = body
        at += 8 + size + (size & 1)
    if fmt is None or samples is None:
        raise ValueError("missing fmt or data chunk")
    tag, channels, rate, _, align, bits = fmt
    # 3 is IEEE float; the extensible tag (0xFFFE) carries the same samples here.
    if tag not in (3, 0xFFFE) or bits != 32 or channels < 1 or align != 4 * channels:
        raise ValueError("not 32-bit float samples (tag %d, %d bits, %d channels)" % (tag, bits, channels))
    count = len(samples) // 4
    values = struct.unpack("<%df" % count, samples[:count * 4])
    return channels, rate, values


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    path = argv[1]
    silent = "--silent" in argv
    allowed = None
    if "--blocks" in argv:
        allowed = [int(n) for n in argv[argv.index("--blocks") + 1].split(",")]
    try:
        channels, rate, values = read_wav(path)
    except (OSError, ValueError, struct.error) as error:
        print("check_wav: %s: %s" % (path, error), file=sys.stderr)
        return 1
    frames = len(values) // channels
    blocks, rest = divmod(frames, 1024)
    peak = max((abs(v) for v in values), default=0.0)
    print("blocks=%d frames=%d channels=%d rate=%d peak=%g" % (blocks, frames, channels, rate, peak))
    ok = rest == 0
    if rest:
        print("check_wav: %d frames past the last whole block" % rest, file=sys.stderr)
    if silent and peak != 0.0:
        print("check_wav: not silent (peak %g)" % peak, file=sys.stderr)
        ok = False
    if allowed is not None and blocks not in allowed:
        print("check_wav: %d blocks, expected %s" % (blocks, " or ".join(map(str, allowed))), file=sys.stderr)
        ok = False
    if "--click-check" in argv or "--hum-check" in argv:
        hum = "--hum-check" in argv
        for problem in click_check(channels, rate, values, 0.5 if hum else 1.0, hum):
            print("check_wav: %s" % problem, file=sys.stderr)
            ok = False
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
