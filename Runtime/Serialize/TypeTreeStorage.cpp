/*
 * Reads stored type trees into TypeTree, interns and looks up their names, and compares or
 * searches the trees. ReadTypeTree picks the reader by file version: the binary form has a flat
 * node table followed by a string block, while the recursive form puts each node directly before
 * its children. Both readers check the remaining length before they take a value and report
 * failure through their result. Name offsets share one encoding, in which a single bit tells the
 * common string buffer from the tree's own.
 */
#include "Runtime/Serialize/TypeTreeStorage.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Serialize/CommonStringBuffer.h"

namespace
{
constexpr uint32_t kMaxChildren = 5000;
constexpr int kMaxDepth = 50;
constexpr size_t kStoredNodeSize = 24;

uint32_t Swap32(uint32_t v) { return __builtin_bswap32(v); }

// The copy through memcpy makes the load valid at any alignment. A swap reverses the bytes, so a
// 16-bit 0x0102 becomes 0x0201. Types that are not two bytes wide take the 32-bit branch.
template<class T>
T LoadValue(const uint8_t* at, bool swap)
{
    T value;
    std::memcpy(&value, at, sizeof(T));
    if (swap)
    {
        if constexpr (sizeof(T) == 2)
            value = static_cast<T>(__builtin_bswap16(static_cast<uint16_t>(value)));
        else
            value = static_cast<T>(Swap32(static_cast<uint32_t>(value)));
    }
    return value;
}

// Moves `position` on success alone. A bad name offset is found midway, so a failed call can leave
// the tree cleared and partly filled.
bool ReadBinaryTree(TypeTree& tree, const uint8_t*& position, const uint8_t* end, bool swap)
{
    if (end - position < 8)
        return false;
    // Held in 64 bits so that the size sum below cannot wrap, even with the largest 32-bit counts.
    // Two nodes and 10 string bytes need 8 + 48 + 10 = 66 bytes.
    const uint64_t nodeCount = LoadValue<uint32_t>(position, swap);
    const uint64_t stringSize = LoadValue<uint32_t>(position + 4, swap);
    if (static_cast<uint64_t>(end - position) < 8 + kStoredNodeSize * nodeCount + stringSize)
        return false;
    const uint8_t* nodes = position + 8;
    const char* strings = reinterpret_cast<const char*>(nodes + kStoredNodeSize * nodeCount);
    tree.Clear();
    for (uint64_t i = 0; i < nodeCount; ++i)
    {
        const uint8_t* at = nodes + kStoredNodeSize * i;
        TypeTreeNode node;
        node.version = static_cast<int16_t>(LoadValue<uint16_t>(at, swap));
        node.level = at[2];
        node.isArray = at[3];
        const char* type = TypeTreeStringAt(LoadValue<uint32_t>(at + 4, swap), strings, stringSize);
        const char* name = TypeTreeStringAt(LoadValue<uint32_t>(at + 8, swap), strings, stringSize);
        if (type == nullptr || name == nullptr)
            return false;
        // Names in the own buffer may run to its end without a terminator.
        const char* stringsEnd = strings + stringSize;
        // Common names do not lie in this tree's string block, so the distance to its end means
        // nothing for them; they are copied up to their terminator.
        auto bounded = [&](const char* s) {
            if (IsInCommonStringBuffer(s))
                return std::string(s);
            return std::string(s, strnlen(s, static_cast<size_t>(stringsEnd - s)));
        };
        node.type = bounded(type);
        node.name = bounded(name);
        node.byteSize = LoadValue<int32_t>(at + 12, swap);
        node.index = LoadValue<int32_t>(at + 16, swap);
        node.metaFlags = LoadValue<uint32_t>(at + 20, swap);
        tree.AddNode(node);
    }
    position = reinterpret_cast<const uint8_t*>(strings) + stringSize;
    return true;
}

// `position` refers to the caller's pointer, so the bytes consumed show there even when reading
// fails partway.
struct RecursiveReader
{
    const uint8_t*& position;
    const uint8_t* end;
    int version;
    bool swap;

    std::string ReadName()
    {
        // At the end of the data the name is simply empty; ReadNode then fails on the number it
        // reads next.
        if (position == end)
            return std::string();
        size_t length = strnlen(reinterpret_cast<const char*>(position), static_cast<size_t>(end - position));
        std::string text(reinterpret_cast<const char*>(position), length);
        // Steps over the terminator when there is one: "int" and its zero byte move the position
        // by 4. A name cut off by the end moves it by its length.
        position += length < static_cast<size_t>(end - position) ? length + 1 : length;
        return text;
    }
    bool ReadValue(uint32_t& value)
    {
        if (end - position < 4)
            return false;
        value = LoadValue<uint32_t>(position, swap);
        position += 4;
        return true;
    }

    // Fills a node that the caller has already added, then adds and reads its children depth
    // first, so the nodes end up in the order they are stored.
    bool ReadNode(TypeTree& tree, int nodeIndex, int depth)
    {
        TypeTreeNode& node = tree[nodeIndex];
        node.type = ReadName();
        // Both spellings are brought to one, since EqualTypeTrees compares type names as plain
        // strings.
        if (node.type == "SInt32")
            node.type = "int";
        else if (node.type == "UInt32")
            node.type = "unsigned int";
        node.name = ReadName();

        uint32_t byteSize = 0, index = 0xFFFFFFFFu, isArray = 0, typeVersion = 0, metaFlags = 0, childCount = 0, skipped = 0;
        // The && chain stops at the first value that does not fit. Version 3 stores neither index
        // nor meta flags, which leaves -1 and 0 for them; version 2 holds one extra value that is
        // read and dropped.
        bool ok = ReadValue(byteSize);
        if (version == 3)
            ok = ok && ReadValue(isArray) && ReadValue(typeVersion) && ReadValue(childCount);
        else if (version == 2)
            ok = ok && ReadValue(skipped) && ReadValue(index) && ReadValue(isArray) && ReadValue(typeVersion) && ReadValue(metaFlags) &&
                 ReadValue(childCount);
        else
            ok = ok && ReadValue(index) && ReadValue(isArray) && ReadValue(typeVersion) && ReadValue(metaFlags) && ReadValue(childCount);
        if (!ok)
            return false;
        TypeTreeNode& filled = tree[nodeIndex];
        filled.byteSize = static_cast<int32_t>(byteSize);
        filled.index = static_cast<int32_t>(index);
        filled.isArray = static_cast<uint8_t>(isArray & 0xFF);
        filled.version = static_cast<int16_t>(typeVersion & 0xFFFF);
        filled.metaFlags = metaFlags;

        // Tested before a child is added, so a damaged count cannot grow the tree. A node at depth
        // 50 fails even without children, which also keeps depth + 1 within the 8-bit level.
        if (childCount > kMaxChildren || depth >= kMaxDepth)
        {
            ErrorString("Fatal error while reading file. Header is invalid!");
            return false;
        }
        for (uint32_t i = 0; i < childCount; ++i)
        {
            TypeTreeNode child;
            child.level = static_cast<uint8_t>(depth + 1);
            child.byteSize = -1;
            int childIndex = tree.AddNode(child);
            // The child is passed by index because the recursion adds more nodes to the same tree.
            if (!ReadNode(tree, childIndex, depth + 1))
                return false;
        }
        return true;
    }
};
}

// Common names need no space in the own buffer. Others are found by walking its zero-terminated
// names: if "abc" is the first one it gets offset 0, and the next new name starts at 4.
uint32_t InternTypeTreeString(std::vector<char>& ownBuffer, const char* text)
{
    int32_t common = CommonStringLookup(text);
    if (common >= 0)
        return static_cast<uint32_t>(common) | kCommonStringBit;
    size_t length = std::strlen(text);
    for (size_t at = 0; at < ownBuffer.size();)
    {
        size_t nameLength = strnlen(ownBuffer.data() + at, ownBuffer.size() - at);
        if (nameLength == length && std::memcmp(ownBuffer.data() + at, text, length) == 0)
            return static_cast<uint32_t>(at);
        at += nameLength + 1;
    }
    uint32_t offset = static_cast<uint32_t>(ownBuffer.size());
    // Growing to at least twice the capacity keeps a run of appended names from reallocating each
    // time.
    if (ownBuffer.capacity() < ownBuffer.size() + length + 1)
        ownBuffer.reserve(std::max(ownBuffer.capacity() * 2, ownBuffer.size() + length + 1));
    ownBuffer.insert(ownBuffer.end(), text, text + length + 1);
    return offset;
}

const char* TypeTreeStringAt(uint32_t offset, const char* ownBuffer, size_t ownSize)
{
    if ((offset & kCommonStringBit) != 0)
    {
        uint32_t at = offset & ~kCommonStringBit;
        return at < kCommonStringBufferSize ? kCommonStringBuffer + at : nullptr;
    }
    return offset < ownSize ? ownBuffer + offset : nullptr;
}

bool ReadTypeTree(TypeTree& tree, const uint8_t*& position, const uint8_t* end, int fileVersion, bool swap)
{
    if (UsesBinaryTypeTree(fileVersion))
        return ReadBinaryTree(tree, position, end, swap);
    // ReadNode fills an existing node, so an empty tree needs its root first.
    if (tree.IsEmpty())
    {
        TypeTreeNode root;
        root.byteSize = -1;
        tree.AddNode(root);
    }
    RecursiveReader reader{position, end, fileVersion, swap};
    return reader.ReadNode(tree, 0, 0);
}

bool EqualTypeTrees(TypeTreeCursor a, TypeTreeCursor b)
{
    if (!a.IsValid() || !b.IsValid())
        return a.IsValid() == b.IsValid();
    const TypeTreeNode& x = *a;
    const TypeTreeNode& y = *b;
    // The index, the array flag and the other meta flags are not compared; trees that differ just
    // there still count as equal.
    if (x.byteSize != y.byteSize || x.version != y.version || x.type != y.type || x.name != y.name ||
        (x.metaFlags & kMetaFlagAlignBytes) != (y.metaFlags & kMetaFlagAlignBytes))
        return false;
    TypeTreeCursor ca = a.FirstChild();
    TypeTreeCursor cb = b.FirstChild();
    while (ca.IsValid() && cb.IsValid())
    {
        if (!EqualTypeTrees(ca, cb))
            return false;
        ca = ca.NextSibling();
        cb = cb.NextSibling();
    }
    // A child left over on one side means the child counts differ.
    return !ca.IsValid() && !cb.IsValid();
}

// The start node itself is not matched: "a.b" looks for a child "a" of the cursor's node, then for
// "b" below that.
TypeTreeCursor FindNodeByPath(TypeTreeCursor cursor, const char* path)
{
    if (!cursor.IsValid() || path == nullptr)
        return TypeTreeCursor{};
    const char* component = path;
    while (true)
    {
        const char* dot = std::strchr(component, '.');
        std::string name = dot != nullptr ? std::string(component, dot) : std::string(component);
        int child = cursor.tree->FindChild(cursor.index, name.c_str());
        if (child == -1)
            return TypeTreeCursor{};
        cursor.index = child;
        if (dot == nullptr)
            return cursor;
        component = dot + 1;
    }
}
