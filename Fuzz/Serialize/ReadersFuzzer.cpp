// Feeds arbitrary bytes to the streamed readers (both byte orders) and to the checked reader
// against a fixed stored tree with arrays of strings and records, converted fields and
// references. The same bytes are then opened as a whole serialized file, and every object it
// lists is read with the checked reader against its own stored tree (a physics manager by its
// own field names). Readers must stay inside their buffer whatever the bytes say.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/BaseClasses/TransferStreams.h"
#include "Runtime/Serialize/TypeTreeStorage.h"

namespace
{
// Each input makes several passes over the same bytes: Record through both streamed readers,
// Record through the checked reader against the tree from MakeStoredTree, then a SerializedFile
// whose objects are read against the trees stored for them. The record structs list their fields
// once in a Transfer template, and the reader passed in decides how each is fetched. The streamed
// readers get no tree, so the order of the Transfer calls is their layout. The values read are not
// compared with anything; a failure shows as a crash or a sanitizer report.
struct Inner
{
    // MakeStoredTree gives the elements of inners this same type name, so the two must change
    // together.
    static constexpr const char* kTransferTypeName = "Inner";
    uint8_t b = 0;
    int32_t c = 0;
    std::string name;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(b, "b");
        // The single byte b would leave the stream at an odd position; aligning here moves it to
        // the boundary before the wider c.
        transfer.Align();
        transfer.Transfer(c, "c");
        transfer.Transfer(name, "name");
    }
};

// Mixes the field shapes a reader has to treat differently: strings, nested records, a map, narrow
// and wide numbers and raw bytes. The names passed in Transfer are the ones MakeStoredTree uses,
// so renaming a field on one side alone would stop the checked pass from matching it.
struct Record
{
    std::vector<std::string> names;
    std::vector<Inner> inners;
    vector_map<int32_t, float> pairs;
    std::vector<uint16_t> shorts;
    int64_t wide = 0;
    double real = 0;
    bool flag = false;
    std::vector<uint8_t> blob;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(names, "names");
        transfer.Transfer(inners, "inners");
        transfer.Transfer(pairs, "pairs");
        transfer.Transfer(shorts, "shorts");
        transfer.Transfer(wide, "wide");
        transfer.Transfer(real, "real");
        transfer.Transfer(flag, "flag");
        // Raw bytes take their own call. In the stored tree the matching TypelessData node is
        // itself the array, without the Array child that the vectors have.
        transfer.TransferTypelessData(blob, "blob");
    }
};

// The stored fields of the physics manager (the seeds hold one written by palvo-content): read by
// name against whatever tree the file stores for it.
struct StoredVector3
{
    static constexpr const char* kTransferTypeName = "Vector3f";
    float x = 0, y = 0, z = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
    }
};

struct StoredMaterialReference
{
    // The type name as a stored tree spells it, which differs from the name of the struct.
    static constexpr const char* kTransferTypeName = "PPtr<PhysicMaterial>";
    int32_t fileID = 0;
    int64_t pathID = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(fileID, "m_FileID");
        transfer.Transfer(pathID, "m_PathID");
    }
};

struct PhysicsSettingsRecord
{
    StoredVector3 gravity;
    StoredMaterialReference material;
    float bounce = 0, sleep = 0, offset = 0;
    int32_t iterations = 0;
    bool queriesHitTriggers = false, adaptiveForce = false;
    std::vector<uint32_t> layers;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(gravity, "m_Gravity");
        transfer.Transfer(material, "m_DefaultMaterial");
        transfer.Transfer(bounce, "m_BounceThreshold");
        transfer.Transfer(sleep, "m_SleepThreshold");
        transfer.Transfer(offset, "m_DefaultContactOffset");
        transfer.Transfer(iterations, "m_SolverIterationCount");
        transfer.Transfer(queriesHitTriggers, "m_QueriesHitTriggers");
        transfer.Transfer(adaptiveForce, "m_EnableAdaptiveForce");
        // Two one-byte flags come just before this, so the stream is brought back to its boundary
        // before the layer array starts.
        transfer.Align();
        transfer.Transfer(layers, "m_LayerCollisionMatrix");
    }
};

// A stored layout that differs from the record: other types, another order, extra fields.
TypeTree MakeStoredTree()
{
    // One row of the table below, in plain types so that the tree can be written as an aggregate;
    // the loop turns each row into a TypeTreeNode.
    struct N
    {
        int level;
        const char* type;
        const char* name;
        int32_t size;
        uint32_t flags;
        bool array;
    };
    // Rows run depth first, and level alone gives the nesting: a node belongs to the nearest
    // earlier row one level up, so moving a row can change its parent. A size of -1 stands where
    // the length depends on the data, while a pair has 8, its int and float of 4 each. Several
    // types differ from Record to force conversions: real is a float read into a double, c an
    // SInt16 read into an int32_t, and shorts holds UInt8 elements behind a 64-bit count.
    const N nodes[] = {
        {0, "Record", "Base", -1, 0x8000, false},
        {1, "float", "real", 4, 0, false},
        {1, "vector", "inners", -1, 0x8000, false},
        {2, "Array", "Array", -1, 0x8000, true},
        {3, "int", "size", 4, 0, false},
        {3, "Inner", "data", -1, 0x8000, false},
        {4, "UInt8", "b", 1, 0x4000, false},
        {4, "SInt16", "c", 2, 0, false},
        {4, "string", "name", -1, 0x8000, false},
        {5, "Array", "Array", -1, 0x4001, true},
        {6, "int", "size", 4, 1, false},
        {6, "char", "data", 1, 1, false},
        {1, "vector", "names", -1, 0x8000, false},
        {2, "Array", "Array", -1, 0x8000, true},
        {3, "int", "size", 4, 0, false},
        {3, "string", "data", -1, 0x8000, false},
        {4, "Array", "Array", -1, 0x4001, true},
        {5, "int", "size", 4, 1, false},
        {5, "char", "data", 1, 1, false},
        {1, "map", "pairs", -1, 0, false},
        {2, "Array", "Array", -1, 0, true},
        {3, "int", "size", 4, 0, false},
        {3, "pair", "data", 8, 0, false},
        {4, "int", "first", 4, 0, false},
        {4, "float", "second", 4, 0, false},
        {1, "vector", "shorts", -1, 0, false},
        {2, "Array", "Array", -1, 0, true},
        {3, "UInt64", "size", 8, 0, false},
        {3, "UInt8", "data", 1, 0, false},
        {1, "int", "wide", 4, 0, false},
        {1, "UInt8", "flag", 1, 0x4000, false},
        {1, "TypelessData", "blob", -1, 0x4000, true},
        {2, "int", "size", 4, 0, false},
        {2, "UInt8", "data", 1, 0, false},
    };
    TypeTree tree;
    for (const N& n : nodes)
    {
        TypeTreeNode node;
        node.level = static_cast<uint8_t>(n.level);
        node.type = n.type;
        node.name = n.name;
        node.byteSize = n.size;
        node.metaFlags = n.flags;
        node.isArray = n.array ? 1 : 0;
        tree.AddNode(node);
    }
    return tree;
}

int Quiet(int, const char*, va_list) { return 0; }
void DropLog(const std::string&, std::string&, std::string&, int, std::string&, int&, int, int) {}

template<class Reader>
void ReadStreamed(const uint8_t* data, size_t size, size_t blockSize)
{
    // Declared before the reader, so it is destroyed after it; the reader's cache draws on this
    // source.
    MemoryCacheReader source(data, size, blockSize);
    Reader reader(0);
    reader.GetCache().InitRead(source, 0, size);
    Record record;
    reader.Transfer(record, "Base");
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Both callbacks go in before RunInitCallbacks, so that messages logged during start-up
    // already reach them.
    SetConsoleLogCallback(&Quiet);
    SetLogPreprocessCallback(&DropLog);
    RunInitCallbacks();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An empty input has no selector byte, and the --size below would wrap around to a huge
    // length.
    if (size < 1)
        return 0;
    // The first byte picks the block size and the byte order.
    const size_t blockSize = 4 + (data[0] & 0x3F);
    // Only the checked pass over the fixed tree uses this flag, since both streamed readers run on
    // every input. For example, 0x85 gives blocks of 4 + 5 = 9 bytes and swapped order; block
    // sizes run from 4 to 67.
    const unsigned flags = (data[0] & 0x80) != 0 ? unsigned(kTransferSwapBytes) : 0u;
    // The selector is not part of the payload. A one-byte input leaves a size of 0, so the passes
    // below also run over an empty range.
    ++data;
    --size;

    ReadStreamed<StreamedReadTransfer>(data, size, blockSize);
    ReadStreamed<StreamedReadSwappedTransfer>(data, size, blockSize);

    // Built on the first input and kept, as it is the same for every run; the cursors point into
    // it, so it must outlive the readers.
    static const TypeTree tree = MakeStoredTree();
    MemoryCacheReader source(data, size, blockSize);
    CheckedReadTransfer reader(flags);
    reader.GetCache().InitRead(source, 0, size);
    reader.Setup(TypeTreeCursor{&tree, 0}, 0, size, flags, 0);
    Record record;
    // The root is opened by hand with the name and type of the tree's first row, its fields are
    // read inside it, and EndNode closes it.
    reader.BeginNode("Base", "Record", nullptr, true);
    record.Transfer(reader);
    reader.EndNode();

    // The whole file: header, metadata, stored trees, then each object against its tree.
    SerializedFile* file = new SerializedFile();
    // The file takes ownership of this source through the move, so it gets one of its own instead
    // of sharing the stack reader above.
    std::unique_ptr<CacheReaderBase> fileSource(new MemoryCacheReader(data, size, blockSize));
    if (file->OpenFromReader(std::move(fileSource), ResourceImageSlots(), 0) == kSerializedFileOpened)
    {
        for (const ObjectEntry& entry : file->GetObjects())
        {
            const TypeTree* stored = file->GetStoredTypeTree(entry.pathID);
            // Without a tree the checked reader has nothing to match against; skipping here also
            // makes the access to node 0 below valid.
            if (stored == nullptr || stored->IsEmpty())
                continue;
            // The results of these two calls are dropped: they run so that path lookup and tree
            // comparison also walk trees that come from the input.
            FindNodeByPath(TypeTreeCursor{stored, 0}, "items.Array.data");
            EqualTypeTrees(TypeTreeCursor{stored, 0}, TypeTreeCursor{&tree, 0});
            // The byte order now comes from the opened file, not from the selector byte.
            const unsigned objectFlags = file->IsSwapped() ? unsigned(kTransferSwapBytes) : 0u;
            CheckedReadTransfer objectReader(objectFlags);
            objectReader.GetCache().InitRead(*file->GetReader(), entry.byteStart, entry.byteSize);
            objectReader.Setup(TypeTreeCursor{stored, 0}, entry.byteStart, entry.byteSize, objectFlags, 0);
            // The root's type name picks the record. Any other type is read as Record, so the
            // fields asked for may have little in common with the stored ones.
            if ((*stored)[0].type == "PhysicsManager")
            {
                PhysicsSettingsRecord settings;
                objectReader.BeginNode("Base", "PhysicsManager", nullptr, true);
                settings.Transfer(objectReader);
                objectReader.EndNode();
                continue;
            }
            Record object;
            objectReader.BeginNode("Base", "Record", nullptr, true);
            object.Transfer(objectReader);
            objectReader.EndNode();
        }
    }
    // Reached whether or not the file opened. The object readers use the file's own reader, so
    // this has to come after the loop.
    file->Release();
    return 0;
}
