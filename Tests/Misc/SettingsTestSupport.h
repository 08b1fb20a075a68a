#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/ObjectStreams.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"

typedef std::vector<uint8_t> Bytes;

// Types a stored object field by field, little-endian, aligning as the stored form does.
struct ByteFixture
{
    Bytes bytes;

    ByteFixture& Int(int32_t v) { return Raw(&v, 4); }
    ByteFixture& UInt(uint32_t v) { return Raw(&v, 4); }
    ByteFixture& Long(int64_t v) { return Raw(&v, 8); }
    ByteFixture& Float(float v) { return Raw(&v, 4); }
    ByteFixture& Bool(bool v)
    {
        bytes.push_back(v ? 1 : 0);
        return *this;
    }
    ByteFixture& Byte(uint8_t v)
    {
        bytes.push_back(v);
        return *this;
    }
    // Length, bytes, then padding to 4.
    ByteFixture& String(const std::string& s)
    {
        Int(static_cast<int32_t>(s.size()));
        Raw(s.data(), s.size());
        return Align();
    }
    // An object reference outside serialized files: the instance ID, then a 64-bit 0.
    ByteFixture& Ref(int32_t instanceID) { return Int(instanceID).Long(0); }
    ByteFixture& Align()
    {
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        return *this;
    }
    ByteFixture& Raw(const void* data, size_t size)
    {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
        return *this;
    }
};

// Reads an object with the streamed reader and checks every byte was used.
inline void ReadObjectStreamed(Object& object, const Bytes& bytes)
{
    MemoryCacheReader source(bytes.data(), bytes.size(), 16);
    StreamedReadTransfer reader(0, kMemBaseObject);
    reader.GetCache().InitRead(source, 0, bytes.size());
    object.TransferStreamedRead(reader);
    EXPECT_EQ(reader.GetCache().GetPosition(), bytes.size());
}

// Reads an object with the checked reader against a stored tree.
inline void ReadObjectAgainstTree(Object& object, const TypeTree& tree, const Bytes& bytes)
{
    MemoryCacheReader source(bytes.data(), bytes.size(), 16);
    CheckedReadTransfer reader;
    reader.GetCache().InitRead(source, 0, bytes.size());
    ReadObjectChecked(object, reader, TypeTreeCursor{&tree, 0}, 0, bytes.size(), 0);
}

inline TypeTree TreeOf(Object& object)
{
    TypeTree tree;
    GenerateTypeTree(object, tree, 0);
    return tree;
}

// The index of the direct child of `parent` with that name, or -1.
inline int FindNode(const TypeTree& tree, const char* name, int parent = 0)
{
    return tree.FindChild(parent, name);
}

// Drops a node and everything below it from a tree (a stored form that lacks the field).
inline TypeTree WithoutNode(const TypeTree& tree, int index)
{
    TypeTree out;
    const int level = tree[index].level;
    int end = index + 1;
    while (end < tree.NodeCount() && tree[end].level > level)
        ++end;
    for (int i = 0; i < tree.NodeCount(); ++i)
    {
        if (i < index || i >= end)
            out.AddNode(tree[i]);
    }
    return out;
}

inline Bytes WriteObject(Object& object)
{
    Bytes out;
    MemoryCacheWriter sink(out, 16);
    StreamedWriteTransfer writer(0);
    writer.GetCache().InitWrite(sink);
    object.TransferStreamedWrite(writer);
    writer.GetCache().CompleteWriting();
    return out;
}
