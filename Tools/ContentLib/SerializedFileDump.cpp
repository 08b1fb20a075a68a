/*
 * Turns an opened serialized file into readable text and lists inconsistencies found in it.
 * DumpSerializedFile appends section after section to one string through a printf-style helper.
 * FindSerializedFileDamage makes three passes, over object entries, neighbouring entries and
 * stored type trees, and answers an empty list when none of its checks fails.
 */
#include "Tools/ContentLib/SerializedFileDump.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/SerializedFile.h"

namespace
{
// The attribute lets the compiler check the arguments of a call against its format string; 2 and 3
// are the positions of the format and of the first variable argument.
void Append(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string& out, const char* format, ...)
{
    // vsnprintf stops at the buffer's end, so one call adds at most 1023 characters.
    char buffer[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    out += buffer;
}

// Falls back to "?" for an ID without a name, so the result can go straight to %s.
const char* ClassName(int32_t classID)
{
    const char* name = Object::GetClassNameByID(classID);
    return name != nullptr && name[0] != '\0' ? name : "?";
}

// Leading zeros give each word eight digits, so the words stay distinguishable without separators:
// 0x1f becomes 0000001f.
std::string HashText(const Hash128Words& hash)
{
    std::string text;
    for (uint32_t word : hash.words)
        Append(text, "%08x", word);
    return text;
}

void DumpTree(const TypeTree& tree, std::string& out)
{
    for (const TypeTreeNode& node : tree.Nodes())
    {
        // The nodes come as a flat list, so depth is shown by indentation: level 0 gets 6 spaces,
        // level 2 gets 10.
        out.append(6 + 2 * size_t(node.level), ' ');
        Append(out, "%s %s size %d index %d version %d flags 0x%x%s\n", node.type.c_str(), node.name.c_str(), node.byteSize, node.index,
               int(uint16_t(node.version)), node.metaFlags, node.isArray ? " array" : "");
    }
}
}

std::string DumpSerializedFile(const SerializedFile& file)
{
    std::string out;
    Append(out, "header\n  metadata size: %u\n  file size: %u\n  version: %d\n  data offset: %u\n  byte order: %s\n",
           file.GetMetadataSize(), file.GetFileSize(), file.GetVersion(), file.GetDataOffset(),
           file.IsSwapped() ? "big-endian" : "little-endian");
    Append(out, "engine version: \"%s\"\nbuild target: %d\ntype trees: %s\n", file.GetEngineVersion().c_str(), file.GetBuildTarget(),
           file.HasTypeTrees() ? "yes" : "no");

    Append(out, "types: %zu\n", file.GetTypes().size());
    for (const auto& [typeID, type] : file.GetTypes())
    {
        Append(out, "  type %d (%s)\n", typeID, IsScriptTypeID(typeID) ? "script" : ClassName(typeID));
        if (IsScriptTypeID(typeID))
            Append(out, "    script hash: %s\n", HashText(type.scriptHash).c_str());
        Append(out, "    type hash: %s\n", HashText(type.typeHash).c_str());
        // A type can be listed without a stored tree; its hashes are then all that is shown.
        if (type.storedTree != nullptr)
        {
            Append(out, "    tree: %d nodes\n", type.storedTree->NodeCount());
            DumpTree(*type.storedTree, out);
        }
    }

    Append(out, "objects: %zu\n", file.GetObjects().size());
    for (const ObjectEntry& entry : file.GetObjects())
    {
        Append(out, "  path %" PRId64 ": class %u (%s), type %d, start %u, size %u", entry.pathID, entry.classID, ClassName(entry.classID),
               entry.typeID, entry.byteStart, entry.byteSize);
        // -1 marks an object without a script; other values refer to the script references listed
        // below, which count from 0.
        if (entry.scriptTypeIndex != -1)
            Append(out, ", script %d", entry.scriptTypeIndex);
        if (entry.stripped != 0)
            out += ", stripped";
        out += "\n";
    }

    Append(out, "script references: %zu\n", file.GetScriptReferences().size());
    int index = 0;
    for (const ScriptTypeReference& reference : file.GetScriptReferences())
        Append(out, "  %d: file %d, path %" PRId64 "\n", index++, reference.fileIndex, reference.pathID);

    Append(out, "externals: %zu\n", file.GetExternals().size());
    // Externals count from 1, because file index 0 in a reference means the file itself.
    index = 1;
    for (const ExternalFileReference& external : file.GetExternals())
        Append(out, "  %d: \"%s\" type %d guid %08x%08x%08x%08x\n", index++, external.path.c_str(), external.type, external.guid[0],
               external.guid[1], external.guid[2], external.guid[3]);
    return out;
}

namespace
{
// Sizes of the plain types a stored tree names; -1 for the others.
int PlainTypeSize(const std::string& type)
{
    // Names must match exactly. A type missing here answers -1 and its nodes are not checked,
    // which lets structures and containers of varying size pass.
    static const struct
    {
        const char* name;
        int size;
    } kSizes[] = {{"bool", 1},   {"char", 1},          {"SInt8", 1},     {"UInt8", 1},           {"SInt16", 2},
                  {"UInt16", 2}, {"short", 2},         {"unsigned short", 2}, {"int", 4},        {"unsigned int", 4},
                  {"SInt32", 4}, {"UInt32", 4},        {"float", 4},     {"SInt64", 8},          {"UInt64", 8},
                  {"double", 8}, {"long long", 8},     {"unsigned long long", 8}, {"FileSize", 8}};
    for (const auto& entry : kSizes)
    {
        if (type == entry.name)
            return entry.size;
    }
    return -1;
}
}

std::vector<std::string> FindSerializedFileDamage(const SerializedFile& file)
{
    std::vector<std::string> damage;
    std::string line;
    const std::vector<ObjectEntry>& objects = file.GetObjects();
    for (size_t i = 0; i < objects.size(); ++i)
    {
        const ObjectEntry& entry = objects[i];
        // A type ID of zero or more is the class ID itself, so the two must agree. A negative one
        // belongs to a script, whose objects must have the MonoBehaviour class: type -2 with that
        // class passes, type 4 with class 1 is reported.
        if ((entry.typeID >= 0 && entry.classID != entry.typeID) || (entry.typeID < 0 && entry.classID != kMonoBehaviourClassID))
        {
            line.clear();
            Append(line, "object entry %zu: path %" PRId64 " has class %u, not that of its type %d", i, entry.pathID, entry.classID,
                   entry.typeID);
            damage.push_back(line);
        }
    }
    // Starts at 1 because each entry is compared with the one before it. IDs must strictly rise,
    // so a duplicate counts too: 1, 3, 3, 2 gives two lines, for entries 1 and 2 and for entries 2
    // and 3.
    for (size_t i = 1; i < objects.size(); ++i)
    {
        if (objects[i].pathID > objects[i - 1].pathID)
            continue;
        line.clear();
        Append(line, "object entries %zu and %zu are out of path-ID order (path %" PRId64 ", then path %" PRId64 ")", i - 1, i,
               objects[i - 1].pathID, objects[i].pathID);
        damage.push_back(line);
    }
    for (const auto& [typeID, type] : file.GetTypes())
    {
        if (type.storedTree == nullptr)
            continue;
        for (const TypeTreeNode& node : type.storedTree->Nodes())
        {
            const int size = PlainTypeSize(node.type);
            // An int node of size 8 is reported as "has size 8, not 4".
            if (size < 0 || node.byteSize == size)
                continue;
            line.clear();
            Append(line, "type %d: node %s %s has size %d, not %d", typeID, node.type.c_str(), node.name.c_str(), node.byteSize, size);
            damage.push_back(line);
        }
    }
    return damage;
}
