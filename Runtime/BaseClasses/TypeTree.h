#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The in-memory type tree: the flat, depth-first list of field nodes that a class's transfer
// declares. A node's children are the following nodes one level deeper. Stored trees are read
// into the same structure.

// Meta flags with a fixed meaning to the streams.
enum TransferMetaFlags : uint32_t
{
    kMetaFlagNone = 0,
    kMetaFlagHideInEditor = 0x1,
    kMetaFlagDontNumber = 0x1000,         // left unnumbered when the stream asks for it
    kMetaFlagAlignBytes = 0x4000,         // the data is padded to a multiple of 4 after this node
    kMetaFlagAnyChildUsesAlignBytes = 0x8000,  // a node below carries kMetaFlagAlignBytes
};

struct TypeTreeNode
{
    int16_t version = 1;
    uint8_t level = 0;
    uint8_t isArray = 0;
    std::string type;
    std::string name;
    int32_t byteSize = 0;  // -1: variable size
    int32_t index = -1;    // running number in declaration order, -1 when unnumbered
    uint32_t metaFlags = 0;

    bool IsAligned() const { return (metaFlags & (kMetaFlagAlignBytes | kMetaFlagAnyChildUsesAlignBytes)) != 0; }
};

// Offset of a field inside the object it belongs to; bit 31 marks an offset into the second
// range (a script's managed instance).
constexpr uint32_t kNoFieldOffset = 0xFFFFFFFFu;
constexpr uint32_t kSecondRangeOffsetBit = 0x80000000u;

class TypeTree
{
public:
    std::vector<TypeTreeNode>& Nodes() { return m_Nodes; }
    const std::vector<TypeTreeNode>& Nodes() const { return m_Nodes; }
    std::vector<uint32_t>& Offsets() { return m_Offsets; }
    const std::vector<uint32_t>& Offsets() const { return m_Offsets; }

    bool IsEmpty() const { return m_Nodes.empty(); }
    int NodeCount() const { return static_cast<int>(m_Nodes.size()); }
    const TypeTreeNode& operator[](int index) const { return m_Nodes[index]; }
    TypeTreeNode& operator[](int index) { return m_Nodes[index]; }

    // Appends a node and answers its index.
    int AddNode(const TypeTreeNode& node)
    {
        m_Nodes.push_back(node);
        m_Offsets.push_back(kNoFieldOffset);
        return static_cast<int>(m_Nodes.size()) - 1;
    }
    void Clear()
    {
        m_Nodes.clear();
        m_Offsets.clear();
    }

    // -1 when there is none.
    int FirstChild(int index) const
    {
        int next = index + 1;
        return next < NodeCount() && m_Nodes[next].level == m_Nodes[index].level + 1 ? next : -1;
    }
    int NextSibling(int index) const
    {
        int level = m_Nodes[index].level;
        for (int i = index + 1; i < NodeCount(); ++i)
        {
            if (m_Nodes[i].level == level)
                return i;
            if (m_Nodes[i].level < level)
                return -1;
        }
        return -1;
    }
    int Parent(int index) const
    {
        int level = m_Nodes[index].level;
        for (int i = index - 1; i >= 0; --i)
        {
            if (m_Nodes[i].level < level)
                return i;
        }
        return -1;
    }
    // The child with this name, or -1.
    int FindChild(int index, const char* name) const
    {
        for (int c = FirstChild(index); c != -1; c = NextSibling(c))
        {
            if (m_Nodes[c].name == name)
                return c;
        }
        return -1;
    }

private:
    std::vector<TypeTreeNode> m_Nodes;
    std::vector<uint32_t> m_Offsets;
};

// A node of a tree.
struct TypeTreeCursor
{
    const TypeTree* tree = nullptr;
    int index = -1;

    bool IsValid() const { return tree != nullptr && index >= 0 && index < tree->NodeCount(); }
    const TypeTreeNode& operator*() const { return (*tree)[index]; }
    const TypeTreeNode* operator->() const { return &(*tree)[index]; }
    TypeTreeCursor FirstChild() const { return TypeTreeCursor{tree, tree->FirstChild(index)}; }
    TypeTreeCursor NextSibling() const { return TypeTreeCursor{tree, tree->NextSibling(index)}; }
};
