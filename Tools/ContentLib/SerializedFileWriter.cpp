/*
 * Builds a serialized file in memory from live objects, in format versions 9 to 15 and either byte
 * order. Callers first register objects, scripts, external references, replacement writers and
 * type-tree edits. Write then sorts the objects, numbers the script types, generates one tree per
 * type, serializes each object and lays out header, metadata and data. References become file
 * index and path ID through a hook installed only while object data is written, so their targets
 * must be registered before Write.
 */
#include "Tools/ContentLib/SerializedFileWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/ObjectStreams.h"
#include "Runtime/Serialize/TypeTreeStorage.h"

namespace
{
constexpr uint32_t kHeaderSize = 20;
constexpr size_t kObjectAlignment = 8;

size_t AlignUp(size_t value, size_t alignment) { return (value + alignment - 1) / alignment * alignment; }

// Appends values in one byte order.
struct ByteWriter
{
    std::vector<uint8_t>& out;
    bool bigEndian;
    size_t base = 0;   // where padding is counted from

    template<class T>
    void Put(T value)
    {
        uint8_t bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        // The bytes were copied in host order, taken to be little-endian; reversing them stores a
        // 32-bit 1 as 00 00 00 01.
        if (bigEndian)
            std::reverse(bytes, bytes + sizeof(T));
        out.insert(out.end(), bytes, bytes + sizeof(T));
    }
    void PutString(const std::string& text) { out.insert(out.end(), text.c_str(), text.c_str() + text.size() + 1); }
    void Align4()
    {
        while ((out.size() - base) % 4 != 0)
            out.push_back(0);
    }
};

void PutBigEndian32(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    out[at] = uint8_t(value >> 24);
    out[at + 1] = uint8_t(value >> 16);
    out[at + 2] = uint8_t(value >> 8);
    out[at + 3] = uint8_t(value);
}

// Writes a node, then its children depth first. The child count goes ahead of them because nothing
// else in this form marks where a subtree ends. Version 2 has an extra word; version 3 leaves out
// the index and the flags.
void WriteRecursiveNode(const TypeTree& tree, int index, int fileVersion, ByteWriter& w)
{
    const TypeTreeNode& node = tree[index];
    w.PutString(node.type);
    w.PutString(node.name);
    int32_t childCount = 0;
    for (int c = tree.FirstChild(index); c != -1; c = tree.NextSibling(c))
        ++childCount;
    w.Put<int32_t>(node.byteSize);
    if (fileVersion == 2)
        w.Put<int32_t>(0);
    if (fileVersion != 3)
        w.Put<int32_t>(node.index);
    w.Put<int32_t>(node.isArray);
    w.Put<int32_t>(static_cast<uint16_t>(node.version));
    if (fileVersion != 3)
        w.Put<uint32_t>(node.metaFlags);
    w.Put<int32_t>(childCount);
    for (int c = tree.FirstChild(index); c != -1; c = tree.NextSibling(c))
        WriteRecursiveNode(tree, c, fileVersion, w);
}

// A 32-bit colour is four bytes, r first, in either byte order: its word is not reversed.
bool KeepsStoredByteOrder(const TypeTree& tree, int index)
{
    const int child = tree.FirstChild(index);
    // Only a ColorRGBA whose single child is named rgba qualifies; one with separate channel
    // children is swapped like any other structure.
    return tree[index].type == "ColorRGBA" && child != -1 && tree[child].name == "rgba" && tree.NextSibling(child) == -1;
}

// Swaps one node's data in place, starting at `position`; answers the position after it.
bool SwapNode(const TypeTree& tree, int index, std::vector<uint8_t>& data, size_t& position)
{
    // Each case that consumes bytes first checks that they are there, so a tree claiming more than
    // the data holds fails. What was swapped before a failure stays swapped.
    const TypeTreeNode& node = tree[index];
    if (KeepsStoredByteOrder(tree, index))
    {
        const int32_t size = tree[tree.FirstChild(index)].byteSize;
        if (size < 0 || position + size_t(size) > data.size())
            return false;
        position += size_t(size);
    }
    else if (node.isArray)
    {
        int sizeNode = tree.FirstChild(index);
        int elementNode = sizeNode != -1 ? tree.NextSibling(sizeNode) : -1;
        if (elementNode == -1 || position + 4 > data.size())
            return false;
        // The count must be read before its bytes are reversed, or 3 would come out as 50331648.
        uint32_t count;
        std::memcpy(&count, &data[position], 4);
        std::reverse(data.begin() + long(position), data.begin() + long(position) + 4);
        position += 4;
        for (uint32_t i = 0; i < count; ++i)
        {
            if (!SwapNode(tree, elementNode, data, position))
                return false;
        }
    }
    else if (tree.FirstChild(index) != -1)
    {
        for (int c = tree.FirstChild(index); c != -1; c = tree.NextSibling(c))
        {
            if (!SwapNode(tree, c, data, position))
                return false;
        }
    }
    else
    {
        if (node.byteSize < 0 || position + size_t(node.byteSize) > data.size())
            return false;
        std::reverse(data.begin() + long(position), data.begin() + long(position) + node.byteSize);
        position += size_t(node.byteSize);
    }
    // Padding is skipped, not swapped: a string of one char ends at 4 + 1 = 5 and moves on to 8.
    // The clamp accepts data that ends without its last padding.
    if ((node.metaFlags & kMetaFlagAlignBytes) != 0)
        position = std::min(AlignUp(position, 4), data.size());
    return true;
}

// While a file is written, references ask the writer for their (file index, path ID).
const SerializedFileWriter* s_CurrentWriter;
}

// Redirects reference lookups to one writer and puts the previous hooks back on every way out,
// including an early return from Write. The hooks are registered by address, so the scope must
// stay in place while they are in use.
struct WriterReferenceScope
{
    explicit WriterReferenceScope(const SerializedFileWriter& writer) : previous(GetPersistentManagerHooks())
    {
        // Starting from a copy of the installed hooks changes the reference lookup alone and keeps
        // the others working.
        hooks = previous != nullptr ? *previous : PersistentManagerHooks{};
        // The lambda captures nothing and finds the writer through the static pointer, so only one
        // write may run at a time.
        hooks.instanceIDToLocalIdentifier = [](int32_t id) { return s_CurrentWriter->ToLocal(id); };
        s_CurrentWriter = &writer;
        SetPersistentManagerHooks(&hooks);
    }
    ~WriterReferenceScope()
    {
        SetPersistentManagerHooks(previous);
        s_CurrentWriter = nullptr;
    }
    const PersistentManagerHooks* previous;
    PersistentManagerHooks hooks;
};

// Older versions get the recursive form. The binary form is the node count, the string buffer's
// size, 24 bytes per node and then the strings.
void WriteTypeTree(const TypeTree& tree, int fileVersion, bool bigEndian, std::vector<uint8_t>& out)
{
    ByteWriter w{out, bigEndian};
    if (!UsesBinaryTypeTree(fileVersion))
    {
        WriteRecursiveNode(tree, 0, fileVersion, w);
        return;
    }
    std::vector<char> strings;
    std::vector<uint32_t> typeOffsets, nameOffsets;
    // All strings are interned before anything is written, because the buffer's size comes ahead
    // of the nodes.
    for (const TypeTreeNode& node : tree.Nodes())
    {
        typeOffsets.push_back(InternTypeTreeString(strings, node.type.c_str()));
        nameOffsets.push_back(InternTypeTreeString(strings, node.name.c_str()));
    }
    w.Put<uint32_t>(uint32_t(tree.NodeCount()));
    w.Put<uint32_t>(uint32_t(strings.size()));
    for (int i = 0; i < tree.NodeCount(); ++i)
    {
        const TypeTreeNode& node = tree[i];
        w.Put<uint16_t>(uint16_t(node.version));
        out.push_back(node.level);
        out.push_back(node.isArray);
        w.Put<uint32_t>(typeOffsets[size_t(i)]);
        w.Put<uint32_t>(nameOffsets[size_t(i)]);
        w.Put<int32_t>(node.byteSize);
        w.Put<int32_t>(node.index);
        w.Put<uint32_t>(node.metaFlags);
    }
    out.insert(out.end(), strings.begin(), strings.end());
}

// Converts one object's data from little-endian to big-endian in place. The walk must end exactly
// at the last byte, so a tree describing too little fails just like one describing too much. An
// empty tree leaves the data as it is and answers true.
bool SwapObjectData(const TypeTree& tree, std::vector<uint8_t>& data)
{
    size_t position = 0;
    return tree.IsEmpty() || (SwapNode(tree, 0, data, position) && position == data.size());
}

SerializedFileWriter::SerializedFileWriter(const SerializedFileWriterOptions& options) : m_Options(options)
{
}

// Keeps a pointer, so the object must stay alive until Write has finished. Recording its instance
// ID lets ToLocal resolve references to it.
void SerializedFileWriter::AddObject(Object& object, int64_t pathID)
{
    m_Objects.push_back(Stored{&object, pathID});
    m_LocalIDs[object.GetInstanceID()] = pathID;
}

// Replaces the object's own TransferStreamedWrite for this path ID. The bytes must still follow
// the type's tree, edited if need be, since a big-endian write swaps along it and fails on a
// mismatch.
void SerializedFileWriter::SetObjectWriter(int64_t pathID, std::function<void(StreamedWriteTransfer&)> write)
{
    m_Writers[pathID] = std::move(write);
}

void SerializedFileWriter::SetTypeTreeEdit(int32_t classID, std::function<void(TypeTree&)> edit)
{
    // Several edits of one class run in the order given (a recipe's parts each add their own).
    std::function<void(TypeTree&)>& slot = m_TreeEdits[classID];
    // The earlier edit is moved into the new function before the slot is overwritten, so a third
    // call wraps the first two.
    if (!slot)
        slot = std::move(edit);
    else
        slot = [first = std::move(slot), then = std::move(edit)](TypeTree& tree) {
            first(tree);
            then(tree);
        };
}

// Only records the script; its type ID is settled in Write. By then ToLocal must know the script
// through AddObject or AddExternalObject, or its reference is written as 0, 0.
void SerializedFileWriter::SetObjectScript(int64_t pathID, int32_t scriptInstanceID, const Hash128& scriptHash)
{
    m_Scripts[pathID] = ScriptInfo{scriptInstanceID, scriptHash};
}

void SerializedFileWriter::AddExternalObject(int32_t instanceID, const ExternalFileReference& file, int64_t pathID)
{
    // Files are matched by path alone, so objects of one file share an entry, which keeps the type
    // and guid first given.
    auto it = std::find_if(m_Externals.begin(), m_Externals.end(), [&](const ExternalFileReference& e) { return e.path == file.path; });
    if (it == m_Externals.end())
        it = m_Externals.insert(m_Externals.end(), file);
    // File indices count from 1, as 0 stands for the file being written: the first external gets
    // 1.
    m_ExternalIDs[instanceID] = {int32_t(it - m_Externals.begin()) + 1, pathID};
}

// Objects of this file win over externals. An unregistered ID becomes file 0, path 0, the null
// reference, without an error.
LocalSerializedObjectIdentifier SerializedFileWriter::ToLocal(int32_t instanceID) const
{
    auto local = m_LocalIDs.find(instanceID);
    if (local != m_LocalIDs.end())
        return LocalSerializedObjectIdentifier{0, local->second};
    auto external = m_ExternalIDs.find(instanceID);
    if (external != m_ExternalIDs.end())
        return LocalSerializedObjectIdentifier{external->second.first, external->second.second};
    return LocalSerializedObjectIdentifier{0, 0};
}

// The failing returns come before `out` is touched, so its old contents survive them; success
// replaces them.
bool SerializedFileWriter::Write(std::vector<uint8_t>& out)
{
    const int v = m_Options.version;
    if (v < 9 || v > kCurrentSerializedFileVersion)
    {
        ErrorString("The serialized-file writer writes format versions 9 to 15");
        return false;
    }

    // Data section: objects grouped by class, by path ID within a class.
    std::vector<Stored> byType = m_Objects;
    std::stable_sort(byType.begin(), byType.end(), [](const Stored& a, const Stored& b) {
        int32_t ca = a.object->GetClassID(), cb = b.object->GetClassID();
        return ca != cb ? ca < cb : a.pathID < b.pathID;
    });
    // Script components take one type per script, numbered -1, -2... in the order of the
    // script-reference table.
    std::vector<LocalSerializedObjectIdentifier> scriptReferences;
    std::map<int32_t, Hash128> scriptHashes;
    std::map<int64_t, int32_t> scriptIndexOf;
    {
        // If components with path IDs 5, 7 and 9 use scripts A, B and A, the table is A, B, the
        // indices are 0, 1, 0 and the type IDs -1, -2, -1.
        for (const Stored& s : byType)
        {
            auto script = m_Scripts.find(s.pathID);
            if (script == m_Scripts.end())
                continue;
            const LocalSerializedObjectIdentifier reference = ToLocal(script->second.instanceID);
            auto known = std::find_if(scriptReferences.begin(), scriptReferences.end(), [&](const LocalSerializedObjectIdentifier& r) {
                return r.fileID == reference.fileID && r.pathID == reference.pathID;
            });
            // Taken before push_back, which may invalidate `known`. Without a match the distance
            // equals the table's size, the very index the new entry gets.
            const int32_t index = int32_t(known - scriptReferences.begin());
            if (known == scriptReferences.end())
            {
                scriptReferences.push_back(reference);
                scriptHashes[-1 - index] = script->second.hash;
            }
            scriptIndexOf[s.pathID] = index;
        }
    }
    auto typeIDOf = [&](const Stored& s) {
        auto script = scriptIndexOf.find(s.pathID);
        return script != scriptIndexOf.end() ? -1 - script->second : s.object->GetClassID();
    };
    std::map<int32_t, TypeTree> trees;
    for (const Stored& s : byType)
    {
        const int32_t typeID = typeIDOf(s);
        // The first object of a type supplies the tree for all of them, so an edit has to fit
        // every object of that type.
        if (trees.find(typeID) == trees.end())
        {
            GenerateTypeTree(*s.object, trees[typeID], 0);
            // A script's tree takes the edits of its object's class (the script components').
            auto edit = m_TreeEdits.find(typeID);
            // An edit registered for the type ID itself is used instead of the class's, not in
            // addition to it.
            if (edit == m_TreeEdits.end() && typeID < 0)
                edit = m_TreeEdits.find(s.object->GetClassID());
            if (edit != m_TreeEdits.end())
                edit->second(trees[typeID]);
        }
    }

    struct Placed
    {
        int64_t pathID;
        uint32_t start;
        uint32_t size;
        int32_t classID;
        int32_t typeID;
        int16_t scriptIndex;
    };
    std::vector<Placed> placed;
    std::vector<uint8_t> data;
    {
        WriterReferenceScope scope(*this);
        for (const Stored& s : byType)
        {
            std::vector<uint8_t> bytes;
            MemoryCacheWriter sink(bytes);
            // The swap flag tells objects that store opaque blocks (mesh indices and vertices) to
            // write them in the other order; every typed value is swapped along the type tree below.
            StreamedWriteTransfer transfer(kTransferSerializedFile | (m_Options.bigEndian ? kTransferSwapBytes : 0u));
            transfer.GetCache().InitWrite(sink);
            auto writer = m_Writers.find(s.pathID);
            if (writer != m_Writers.end())
                writer->second(transfer);
            else
                s.object->TransferStreamedWrite(transfer);
            transfer.GetCache().CompleteWriting();
            const int32_t typeID = typeIDOf(s);
            if (m_Options.bigEndian && !SwapObjectData(trees[typeID], bytes))
            {
                ErrorString("An object's data does not follow its type tree; it cannot be written big-endian");
                return false;
            }
            // The zeros go in before the start is recorded, and sizes leave them out: after a
            // 13-byte object the next one starts at 16.
            data.resize(AlignUp(data.size(), kObjectAlignment), 0);
            auto script = scriptIndexOf.find(s.pathID);
            placed.push_back(Placed{s.pathID, uint32_t(data.size()), uint32_t(bytes.size()), s.object->GetClassID(), typeID,
                                    int16_t(script != scriptIndexOf.end() ? script->second : -1)});
            data.insert(data.end(), bytes.begin(), bytes.end());
        }
    }
    // The table is ordered by path ID while the data stays grouped by class; this works because
    // each entry carries its own start. FindSerializedFileDamage reports a table out of this
    // order.
    std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.pathID < b.pathID; });

    // Metadata, in the order the reader walks it.
    std::vector<uint8_t> metadata;
    ByteWriter w{metadata, m_Options.bigEndian};
    w.PutString(m_Options.engineVersion);
    w.Put<int32_t>(m_Options.buildTarget);
    // From version 13 types and their hashes are listed even when trees are left out, and a flag
    // byte tells which. Negative script IDs sort first in the map, -2 ahead of -1.
    if (v >= 13)
    {
        metadata.push_back(m_Options.typeTrees ? 1 : 0);
        w.Put<int32_t>(int32_t(trees.size()));
        for (const auto& [typeID, tree] : trees)
        {
            w.Put<int32_t>(typeID);
            if (IsScriptTypeID(typeID))
                for (uint32_t word : Hash128Words::FromHash128(scriptHashes[typeID]).words)
                    w.Put<uint32_t>(word);
            const Hash128Words hash = Hash128Words::FromHash128(ComputeTypeTreeHash(tree));
            for (uint32_t word : hash.words)
                w.Put<uint32_t>(word);
            if (m_Options.typeTrees)
                WriteTypeTree(tree, v, m_Options.bigEndian, metadata);
        }
    }
    else
    {
        w.Put<int32_t>(m_Options.typeTrees ? int32_t(trees.size()) : 0);
        if (m_Options.typeTrees)
        {
            for (const auto& [classID, tree] : trees)
            {
                w.Put<int32_t>(classID);
                WriteTypeTree(tree, v, m_Options.bigEndian, metadata);
            }
        }
    }
    if (v <= 13)
        w.Put<int32_t>(0);
    w.Put<int32_t>(int32_t(placed.size()));
    for (const Placed& p : placed)
    {
        if (v >= 14)
        {
            // Padding counts from the start of the metadata, and the 20-byte header keeps the ID
            // on a multiple of 4 in the file too. A version 14 entry takes 24 bytes and leaves the
            // next one aligned; the extra byte of version 15 makes 25, so 3 zeros follow.
            w.Align4();
            w.Put<int64_t>(p.pathID);
        }
        else
            w.Put<int32_t>(int32_t(p.pathID));
        w.Put<uint32_t>(p.start);
        w.Put<uint32_t>(p.size);
        w.Put<int32_t>(v >= 13 ? p.typeID : p.classID);
        w.Put<uint16_t>(uint16_t(p.classID));
        w.Put<int16_t>(v >= 11 ? p.scriptIndex : int16_t(-1));
        if (v >= 15)
            metadata.push_back(0);
    }
    if (v >= 11)
    {
        // The table must keep the order in which indices were assigned, since script indices and
        // script type IDs are positions in it.
        w.Put<int32_t>(int32_t(scriptReferences.size()));
        for (const LocalSerializedObjectIdentifier& reference : scriptReferences)
        {
            w.Put<int32_t>(reference.fileID);
            if (v >= 14)
            {
                w.Align4();
                w.Put<int64_t>(reference.pathID);
            }
            else
                w.Put<int32_t>(int32_t(reference.pathID));
        }
    }
    w.Put<int32_t>(int32_t(m_Externals.size()));
    for (const ExternalFileReference& e : m_Externals)
    {
        w.PutString("");
        for (uint32_t word : e.guid)
            w.Put<uint32_t>(word);
        w.Put<int32_t>(e.type);
        w.PutString(e.path);
    }
    w.PutString("");

    // With 101 bytes of metadata the sum is 121, so data starts at 128. Object starts are relative
    // to this offset.
    const size_t dataOffset = AlignUp(kHeaderSize + metadata.size(), kObjectAlignment);
    out.assign(dataOffset, 0);
    // The header's numbers are big-endian whatever the option says; the flag at byte 16 describes
    // the metadata and data after it.
    PutBigEndian32(out, 0, uint32_t(metadata.size()));
    PutBigEndian32(out, 4, uint32_t(dataOffset + data.size()));
    PutBigEndian32(out, 8, uint32_t(v));
    PutBigEndian32(out, 12, uint32_t(dataOffset));
    out[16] = m_Options.bigEndian ? 1 : 0;
    std::copy(metadata.begin(), metadata.end(), out.begin() + kHeaderSize);
    out.insert(out.end(), data.begin(), data.end());
    return true;
}

// The file is opened only after Write succeeds, so a failed build leaves an existing file alone.
bool SerializedFileWriter::WriteToFile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (!Write(bytes))
        return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Calling fclose first closes the file even after a short write. Its result counts because
    // buffered bytes may fail to be written only then.
    return std::fclose(file) == 0 && ok;
}

Hash128 ComputeTypeTreeHash(const TypeTree& tree)
{
    std::vector<uint8_t> bytes;
    // Hashing the current little-endian form gives a tree one hash, whatever version and byte
    // order its file uses.
    WriteTypeTree(tree, kCurrentSerializedFileVersion, false, bytes);
    Hash128 hash;
    uint64_t first = 0;
    uint64_t second = 0;
    SpookyHash::Hash128(bytes.data(), bytes.size(), &first, &second);
    hash.SetHalves(first, second);
    return hash;
}

// Produces a temporary object just to generate its tree. A class that cannot be produced gives a
// default Hash128. No edits are applied, so the result can differ from the hash Write stores for
// an edited type.
Hash128 ComputeClassTypeHash(int32_t classID)
{
    Object* object = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
    if (object == nullptr)
        return Hash128();
    TypeTree tree;
    GenerateTypeTree(*object, tree, 0);
    DestroyObjectLowLevel(object);
    return ComputeTypeTreeHash(tree);
}
