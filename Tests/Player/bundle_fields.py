#!/usr/bin/env python3
# Where things lie in a little-endian serialized file of the sample, from what the content tool's
# dump says of it (its type trees and object table), so that a test can damage exactly one of them.
#   bundle_fields.py DUMP FILE field PATH_ID FIELD   the file offset of a field of an object; FIELD
#                                                  is a path of names ("m_SubMeshes/topology": the
#                                                  first element's)
#   bundle_fields.py DUMP FILE entry PATH_ID         the file offset of the object's entry in the
#                                                  object table (its 64-bit path ID)
#   bundle_fields.py DUMP FILE object CLASS_NAME     the path ID of the first object of that class
import re
import struct
import sys


def parse_dump(text):
    types, objects, current = {}, [], None
    for line in text.splitlines():
        m = re.match(r"  type (-?\d+) ", line)
        if m:
            current = int(m.group(1))
            types[current] = []
            continue
        m = re.match(r"( +)(.+) (\S+) size (-?\d+) index \d+ version \d+ flags 0x([0-9a-f]+)( array)?$", line)
        if m and current is not None and len(m.group(1)) >= 6:
            types[current].append({"level": (len(m.group(1)) - 6) // 2, "type": m.group(2), "name": m.group(3),
                                   "size": int(m.group(4)), "flags": int(m.group(5), 16), "array": bool(m.group(6))})
            continue
        m = re.match(r"  path (-?\d+): class \d+ \((\w+)\), type (-?\d+), start (\d+), size (\d+)", line)
        if m:
            objects.append({"path": int(m.group(1)), "class": m.group(2), "type": int(m.group(3)),
                            "start": int(m.group(4)), "size": int(m.group(5))})
    return types, objects


def children(nodes, index):
    level, out = nodes[index]["level"], []
    for i in range(index + 1, len(nodes)):
        if nodes[i]["level"] <= level:
            break
        if nodes[i]["level"] == level + 1:
            out.append(i)
    return out


def walk(nodes, index, data, at, path, record, found):
    """Reads node `index` at `at` (its name path `path`), noting where each named field starts."""
    node, kids = nodes[index], children(nodes, index)
    if record and path:
        found.setdefault(path, at)
    if node["array"]:
        count = struct.unpack_from("<i", data, at)[0]
        at += 4
        element = nodes[kids[1]]
        for n in range(count):
            if n > 0 and element["size"] >= 0:
                at += element["size"] * (count - n)
                break
            at = walk(nodes, kids[1], data, at, path, record and n == 0, found)
    elif not kids:
        at += node["size"]
    else:
        for k in kids:
            # An array node stands for its field: its elements' fields go under the field's name.
            child = path if nodes[k]["array"] else (path + "/" if path else "") + nodes[k]["name"]
            at = walk(nodes, k, data, at, child, record, found)
    if node["flags"] & 0x4000:
        at = (at + 3) & ~3
    return at


def main():
    dump, file, command = sys.argv[1], sys.argv[2], sys.argv[3]
    types, objects = parse_dump(open(dump).read())
    data = open(file, "rb").read()
    if command == "object":
        print(next(o["path"] for o in objects if o["class"] == sys.argv[4]))
        return
    target = next(o for o in objects if o["path"] == int(sys.argv[4]))
    if command == "entry":
        data_offset = struct.unpack_from(">I", data, 12)[0]
        entry = struct.pack("<qII", target["path"], target["start"] - data_offset, target["size"])
        at = data.find(entry)
        assert at > 0 and data.count(entry) == 1, "the object's entry is not found once"
        print(at)
        return
    nodes = types[target["type"]]
    found = {}
    end = walk(nodes, 0, data, target["start"], "", True, found)
    assert end == target["start"] + target["size"], "the tree does not walk the object's bytes (%d, %d)" % (end, target["size"])
    print(found[sys.argv[5]])


main()
