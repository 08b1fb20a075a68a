#!/usr/bin/env python3
"""Reads a RIFF WAV file of 32-bit float samples and reports it in blocks of 1024 frames.

Usage: check_wav.py FILE.wav [--silent] [--blocks N[,M...]]
  --silent   every sample must be 0.0
  --blocks   the whole blocks the file must hold (one of the listed counts)
Prints "blocks=<n> frames=<n> channels=<n> rate=<n> peak=<p>"; exit 1 when a check fails.
"""

import struct
import sys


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
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
