#!/usr/bin/env python3
"""Damages the sample shader stored in a loose serialized file, in place, keeping every size:

  patch_shader_asset.py FILE TEXTFILE garbage         the shader text becomes bytes that do not parse
  patch_shader_asset.py FILE TEXTFILE size VALUE      "decompressedSize" becomes VALUE (0x... or decimal)

The text is found by its bytes; "decompressedSize" follows it (aligned to 4) and the empty path.
"""
import struct
import sys

path, text_path, what = sys.argv[1], sys.argv[2], sys.argv[3]
data = bytearray(open(path, "rb").read())
text = open(text_path, "rb").read()
start = data.find(text)
if start < 4 or struct.unpack_from("<I", data, start - 4)[0] != len(text):
    sys.exit("the shader text is not in " + path)
if what == "garbage":
    data[start:start + len(text)] = (b"\x01;garbage;" * len(text))[:len(text)]
else:
    at = (start + len(text) + 3) & ~3
    if struct.unpack_from("<I", data, at)[0] != 0:
        sys.exit("the path field is not empty")
    size_at = at + 4
    stored = struct.unpack_from("<I", data, size_at)[0]
    compressed = struct.unpack_from("<I", data, size_at + 4)[0]
    if stored == 0 or compressed == 0:
        sys.exit("the shader has no blob")
    value = sys.argv[4]
    value = stored + int(value[1:]) if value.startswith("+") else int(value, 0)
    struct.pack_into("<I", data, size_at, value & 0xFFFFFFFF)
open(path, "wb").write(data)
