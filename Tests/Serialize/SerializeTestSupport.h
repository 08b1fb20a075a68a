#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ObjectModelHooks.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/BaseClasses/TransferStreams.h"

typedef std::vector<uint8_t> Bytes;

// Error lines the logger received while a test ran.
inline std::vector<std::string>& SerializeErrors()
{
    static std::vector<std::string> lines;
    return lines;
}
inline void RecordSerializeError(const std::string& message, std::string&, std::string&, int, std::string&, int&, int mode, int)
{
    if (mode & kLogError)
        SerializeErrors().push_back(message);
}
inline int SilentConsole(int, const char*, va_list) { return 0; }

struct CapturedLog
{
    CapturedLog()
    {
        SerializeErrors().clear();
        SetLogPreprocessCallback(&RecordSerializeError);
        SetConsoleLogCallback(&SilentConsole);
    }
    ~CapturedLog()
    {
        SetLogPreprocessCallback(nullptr);
        SetConsoleLogCallback(nullptr);
    }
};

// Writes one value with the streamed writer (small blocks, so values cross boundaries).
template<class T>
Bytes WriteStreamed(T& value, unsigned flags = 0, size_t blockSize = 8)
{
    Bytes out;
    MemoryCacheWriter sink(out, blockSize);
    StreamedWriteTransfer writer(flags);
    writer.GetCache().InitWrite(sink);
    writer.Transfer(value, "value");
    writer.GetCache().CompleteWriting();
    return out;
}

// Reads one value with a streamed reader over the given bytes.
template<class Reader, class T>
void ReadStreamed(const Bytes& bytes, T& value, unsigned flags = 0, size_t blockSize = 8)
{
    MemoryCacheReader source(bytes.data(), bytes.size(), blockSize);
    Reader reader(flags);
    reader.GetCache().InitRead(source, 0, bytes.size());
    reader.Transfer(value, "value");
}

// Reverses each listed field of a little-endian byte string to make its big-endian twin.
inline Bytes SwapFields(const Bytes& bytes, std::initializer_list<size_t> fieldSizes)
{
    Bytes out = bytes;
    size_t at = 0;
    for (size_t size : fieldSizes)
    {
        for (size_t i = 0; i < size / 2; ++i)
            std::swap(out[at + i], out[at + size - 1 - i]);
        at += size;
    }
    return out;
}

// The persistent manager as the streams see it: object 600 is (file 2, path 9).
class ReferenceTest : public ::testing::Test
{
protected:
    static LocalSerializedObjectIdentifier ToLocal(int32_t id) { return id == 600 ? LocalSerializedObjectIdentifier{2, 9} : LocalSerializedObjectIdentifier{0, 0}; }
    static int32_t ToInstanceID(LocalSerializedObjectIdentifier pair) { return pair.fileID == 2 && pair.pathID == 9 ? 600 : 0; }
    void SetUp() override
    {
        m_Hooks = PersistentManagerHooks{};
        m_Hooks.instanceIDToLocalIdentifier = &ToLocal;
        m_Hooks.localIdentifierToInstanceID = &ToInstanceID;
        SetPersistentManagerHooks(&m_Hooks);
    }
    void TearDown() override { SetPersistentManagerHooks(nullptr); }
    PersistentManagerHooks m_Hooks;
};

// One node of a hand-written stored tree.
struct StoredNode
{
    int level;
    const char* type;
    const char* name;
    int32_t byteSize;
    uint32_t metaFlags = 0;
    bool isArray = false;
    int version = 1;
};

template<class Nodes>
TypeTree MakeStoredTreeFrom(const Nodes& nodes)
{
    TypeTree tree;
    int index = 0;
    for (const StoredNode& n : nodes)
    {
        TypeTreeNode node;
        node.level = static_cast<uint8_t>(n.level);
        node.type = n.type;
        node.name = n.name;
        node.byteSize = n.byteSize;
        node.metaFlags = n.metaFlags;
        node.isArray = n.isArray ? 1 : 0;
        node.version = static_cast<int16_t>(n.version);
        node.index = index++;
        tree.AddNode(node);
    }
    return tree;
}

inline TypeTree MakeStoredTree(std::initializer_list<StoredNode> nodes)
{
    return MakeStoredTreeFrom(nodes);
}

// Reads a record against a stored tree, as a class's checked transfer would be run.
template<class T>
void ReadChecked(const TypeTree& tree, const Bytes& bytes, T& record, unsigned flags = 0, const char* rootType = "Rec",
                 size_t blockSize = 8)
{
    MemoryCacheReader source(bytes.data(), bytes.size(), blockSize);
    CheckedReadTransfer transfer(flags);
    transfer.GetCache().InitRead(source, 0, bytes.size());
    transfer.Setup(TypeTreeCursor{&tree, 0}, 0, bytes.size(), flags, 0);
    transfer.BeginNode("Base", rootType, nullptr, true);
    record.Transfer(transfer);
    transfer.EndNode();
    EXPECT_FALSE(transfer.HasOpenNode());
    EXPECT_EQ(transfer.GetOpenArrayCount(), 0u);
}
