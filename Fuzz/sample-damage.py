#!/usr/bin/env python3
# The damage families of a damaged-bundle run over a built sample's Data folder, for
# Fuzz/mutate-sample.sh: what each family damages, and applying one damage to a copy.
#   sample-damage.py list TOOL DATA        one line per damage (TOOL: palvo-content): "family|file|kind|argument"
#   sample-damage.py apply DATA FILE KIND ARGUMENT
#   sample-damage.py inert DATA FILE KIND ARGUMENT   exit 0 when the damage only renames an object
#                                                  within the table's order
# Families (all on the loose sample but "archive", which is the packed one):
#   table    one byte of an object entry flipped: a path ID's low and sixth byte (order), the
#            size's top byte (range), the class ID's low byte
#   data     the first byte of an object's data flipped (its name's length)
#   tree     a stored type-tree node of a plain type given another byte size
#   range    a sampling, topology or orientation field set out of its range
#   zeroed   the last 256 bytes of a file's metadata zeroed
#   swapped  two data files swapped
#   special  a data file made a FIFO or a link to /dev/zero
#   archive  the packed sample's archive made a FIFO or a link to /dev/zero
# Kinds: flip OFFSET, poke OFFSET:HEX, zero OFFSET:LENGTH, swap OTHER, fifo -, devzero -.
import os
import re
import struct
import subprocess
import sys
import tempfile

SERIALIZED = ["globalgamemanagers", "globalgamemanagers.assets", "level0", "level1", "sharedassets0.assets", "sharedassets1.assets"]
PLAIN = {"bool": 1, "char": 1, "SInt8": 1, "UInt8": 1, "SInt16": 2, "UInt16": 2, "short": 2, "unsigned short": 2, "int": 4,
         "unsigned int": 4, "SInt32": 4, "UInt32": 4, "float": 4, "SInt64": 8, "UInt64": 8, "double": 8, "long long": 8,
         "unsigned long long": 8}
COMMON = {76: "bool", 81: "char", 117: "double", 161: "float", 222: "int", 231: "long long", 789: "short", 800: "SInt16",
          807: "SInt32", 814: "SInt64", 821: "SInt8", 907: "UInt16", 914: "UInt32", 921: "UInt64", 928: "UInt8",
          934: "unsigned int", 947: "unsigned long long", 966: "unsigned short", 427: "m_Name"}


class Stored:
    """A version 15 little-endian serialized file, as the content tool writes it."""

    def __init__(self, data):
        self.data = data
        self.metadata_size, _, self.version, self.data_offset = struct.unpack_from(">IIII", data, 0)
        at = 20
        at = data.index(b"\0", at) + 1            # engine version
        at += 4                                   # build target
        trees = data[at]
        at += 1
        count = struct.unpack_from("<i", data, at)[0]
        at += 4
        self.nodes = []   # (offset of the node's byte size, type name, byte size)
        self.types = {}   # type ID: [(byte size offset, type, size, name)]
        for _ in range(count):
            type_id = struct.unpack_from("<i", data, at)[0]
            at += 4 + (16 if type_id < 0 else 0) + 16
            if trees:
                nodes, strings = struct.unpack_from("<ii", data, at)
                at += 8
                buffer = data[at + 24 * nodes:at + 24 * nodes + strings]
                for n in range(nodes):
                    node = at + 24 * n
                    type_offset, name_offset, size = struct.unpack_from("<IIi", data, node + 4)
                    self.nodes.append((node + 12, self.name(type_offset, buffer), size))
                    self.types.setdefault(type_id, []).append((node + 12, self.name(type_offset, buffer), size,
                                                               self.name(name_offset, buffer)))
                at += 24 * nodes + strings
        objects = struct.unpack_from("<i", data, at)[0]
        at += 4
        self.entries = []   # (entry offset, path ID, start, size, type ID, class ID)
        for _ in range(objects):
            at = (at - 20 + 3) // 4 * 4 + 20
            path, start, size, type_id, class_id = struct.unpack_from("<qIIiH", data, at)
            self.entries.append((at, path, start + self.data_offset, size, type_id, class_id))
            at += 25

    @staticmethod
    def name(offset, buffer):
        if offset & 0x80000000:
            return COMMON.get(offset & 0x7FFFFFFF, "?")
        end = buffer.find(b"\0", offset)
        return buffer[offset:end].decode("latin-1")


def field_offsets(tool, folder, name, class_name, field):
    """The file offsets of a field in every object of a class, found along the file's own type
    trees (the content tool's dump, read by the tests' bundle_fields.py)."""
    here = os.path.dirname(os.path.abspath(__file__))
    fields = os.path.join(here, "..", "Tests", "Player", "bundle_fields.py")
    path = os.path.join(folder, name)
    dump = subprocess.run([tool, "dump", path], capture_output=True, text=True, check=True).stdout
    with tempfile.NamedTemporaryFile("w", suffix=".dump") as text:
        text.write(dump)
        text.flush()
        out = []
        for line in dump.splitlines():
            found = re.match(r"  path (-?\d+): class \d+ \((\w+)\)", line)
            if found and found.group(2) == class_name:
                result = subprocess.run([sys.executable, fields, text.name, path, "field", found.group(1), field], capture_output=True,
                                        text=True)
                if result.returncode == 0:
                    out.append(int(result.stdout))
        return out


def listing(tool, folder):
    out = []
    for name in SERIALIZED:
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            continue
        stored = Stored(open(path, "rb").read())
        for at, path_id, start, size, type_id, class_id in stored.entries:
            out += ["table|%s|flip|%d" % (name, at), "table|%s|flip|%d" % (name, at + 5), "table|%s|flip|%d" % (name, at + 15),
                    "table|%s|flip|%d" % (name, at + 20)]
            # A named object's data begins with its name's length; others with a plain value, whose
            # change no reader can tell.
            nodes = stored.types.get(type_id, [])
            if size > 0 and len(nodes) > 1 and nodes[1][3] == "m_Name":
                out.append("data|%s|flip|%d" % (name, start))
        seen = set()
        for size_at, type_name, size in stored.nodes:
            if type_name in PLAIN and size == PLAIN[type_name] and type_name not in seen:
                seen.add(type_name)
                out.append("tree|%s|poke|%d:%s" % (name, size_at, struct.pack("<i", 251).hex()))
        end = 20 + stored.metadata_size
        out.append("zeroed|%s|zero|%d:256" % (name, end - 256))
    ranges = (("sharedassets0.assets", "Texture2D", "m_TextureSettings/m_WrapMode", (2, -1, 0x01000000)),
              ("sharedassets0.assets", "Texture2D", "m_TextureSettings/m_FilterMode", (3, -1, 0x7F000000)),
              ("sharedassets0.assets", "Mesh", "m_SubMeshes/topology", (6, 99, -1, 0x10000000)),
              ("globalgamemanagers", "PlayerSettings", "defaultScreenOrientation", (5, -1)))
    for name, class_name, field, values in ranges:
        for at in field_offsets(tool, folder, name, class_name, field):
            out += ["range|%s|poke|%d:%s" % (name, at, struct.pack("<i", value).hex()) for value in values]
    # (Two scenes swapped are two sound scenes in other places: nothing a reader can tell.)
    for a, b in (("sharedassets0.assets", "sharedassets1.assets"), ("sharedassets0.assets", "level0"), ("globalgamemanagers", "level0"),
                 ("globalgamemanagers.assets", "sharedassets0.assets")):
        out.append("swapped|%s|swap|%s" % (a, b))
    for name in SERIALIZED + ["sharedassets0.assets.resG", "sharedassets0.resource", "Managed/Metadata/global-metadata.dat"]:
        if os.path.exists(os.path.join(folder, name)):
            out += ["special|%s|fifo|-" % name, "special|%s|devzero|-" % name]
    out += ["archive|data.palvo3d|fifo|-", "archive|data.palvo3d|devzero|-"]
    print("\n".join(out))


def apply(folder, name, kind, argument):
    path = os.path.join(folder, name)
    if kind in ("fifo", "devzero"):
        os.remove(path)
        if kind == "fifo":
            os.mkfifo(path)
        else:
            os.symlink("/dev/zero", path)
        return
    if kind == "swap":
        other = os.path.join(folder, argument)
        os.rename(path, path + ".swap")
        os.rename(other, path)
        os.rename(path + ".swap", other)
        return
    data = bytearray(open(path, "rb").read())
    if kind == "flip":
        data[int(argument)] ^= 0xFF
    elif kind == "poke":
        at, value = argument.split(":")
        value = bytes.fromhex(value)
        data[int(at):int(at) + len(value)] = value
    elif kind == "zero":
        at, length = (int(x) for x in argument.split(":"))
        data[at:at + length] = bytes(length)
    open(path, "wb").write(data)


def inert(folder, name, kind, argument):
    """Whether the damage is a path ID changed within the table's order: the object then loads the
    same under another ID, and only a reference naming it could tell (the run's output shows)."""
    if kind != "flip" or name not in SERIALIZED:
        return False
    at = int(argument)
    stored = Stored(open(os.path.join(folder, name), "rb").read())
    paths = [entry[1] for entry in stored.entries]
    for i, entry in enumerate(stored.entries):
        if entry[0] <= at < entry[0] + 8:
            data = bytearray(struct.pack("<q", entry[1]))
            data[at - entry[0]] ^= 0xFF
            paths[i] = struct.unpack("<q", bytes(data))[0]
            return all(a < b for a, b in zip(paths, paths[1:]))
    return False


if sys.argv[1] == "inert":
    sys.exit(0 if inert(*sys.argv[2:6]) else 1)
if sys.argv[1] == "list":
    listing(sys.argv[2], sys.argv[3])
else:
    apply(*sys.argv[2:6])
