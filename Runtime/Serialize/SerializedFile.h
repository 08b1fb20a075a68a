#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/CacheStream.h"
#include "Runtime/BaseClasses/TypeTree.h"
#include "Runtime/Utilities/Hash128.h"

class CacheReaderBase;

// One opened serialized file: its header, the type records with their stored trees, the object
// table sorted by path ID, the script references and the other files its references point into.
// Opened once and then only read; the persistent manager holds it by reference count.

enum SerializedFileOpenResult : int
{
    kSerializedFileInvalid = -1,
    kSerializedFileOpened = 0,
    kSerializedFileTooNew = 1,
};

enum SerializedFileOptions : uint32_t
{
    kSerializedFileOpenedOption = 0x100,  // set on every opened file
    kSerializedFileSwapOption = 0x200,    // initial byte order; the header decides
    kSerializedFileBuiltinResources = 0x1000000,
    // Inspection only: an object table out of path-ID order or with classes that are not their
    // types', and damaged node sizes in stored trees, are kept as stored (lookups may then miss
    // entries) so that a tool can show them.
    kSerializedFileAsStored = 0x2000000,
};

constexpr int kCurrentSerializedFileVersion = 15;
constexpr int kPlayerBuildTarget = 9;
constexpr int32_t kMonoBehaviourClassID = 114;

// A stored hash as four words; each word holds four of the hash's bytes, the first in its low byte.
struct Hash128Words
{
    uint32_t words[4] = {0, 0, 0, 0};
    bool operator==(const Hash128Words& other) const = default;

    Hash128 ToHash128() const
    {
        Hash128 hash;
        for (int i = 0; i < 16; ++i)
            hash.bytes[i] = static_cast<uint8_t>(words[i / 4] >> (8 * (i % 4)));
        return hash;
    }
    static Hash128Words FromHash128(const Hash128& hash)
    {
        Hash128Words out;
        for (int i = 0; i < 16; ++i)
            out.words[i / 4] |= static_cast<uint32_t>(hash.bytes[i]) << (8 * (i % 4));
        return out;
    }
};

struct SerializedType
{
    Hash128Words scriptHash;   // zero for engine classes
    Hash128Words typeHash;
    std::unique_ptr<TypeTree> storedTree;   // null when the file has no type trees
    int layoutState = -1;      // -1 not compared yet, 0 equals the running class, 1 differs
};

struct ObjectEntry
{
    int64_t pathID = 0;
    uint32_t byteStart = 0;    // counted from the serialized file's start (data offset included)
    uint32_t byteSize = 0;
    int32_t typeID = 0;
    uint16_t classID = 0;
    int16_t scriptTypeIndex = -1;
    uint8_t stripped = 0;
};

struct ScriptTypeReference
{
    int32_t fileIndex = 0;
    int64_t pathID = 0;
    bool operator==(const ScriptTypeReference& other) const = default;
};

struct ExternalFileReference
{
    std::string path;
    int32_t type = 0;
    uint32_t guid[4] = {0, 0, 0, 0};
};

inline bool IsScriptTypeID(int32_t typeID) { return typeID < 0; }

class SerializedFile
{
public:
    typedef std::map<int32_t, SerializedType> TypeMap;

    SerializedFile();
    SerializedFile(const SerializedFile&) = delete;
    SerializedFile& operator=(const SerializedFile&) = delete;

    // Opens the file at `path` (through the file system) from `startOffset`; `size` -1 reads to
    // the end of the underlying file. Answers a SerializedFileOpenResult.
    int Open(const std::string& path, const ResourceImageSlots& slots, size_t cacheBlockSize, int cacheSetting, uint32_t options,
             uint32_t startOffset = 0, int64_t size = -1);
    // The same over a block source the file takes ownership of (memory files, tests, tools).
    int OpenFromReader(std::unique_ptr<CacheReaderBase> reader, const ResourceImageSlots& slots, uint32_t options,
                       uint32_t startOffset = 0, int64_t size = -1);

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_acq_rel); }
    // Drops one reference; the last one destroys the file.
    void Release();
    int GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }

    bool HasObject(int64_t pathID) const { return FindObject(pathID) != nullptr; }
    // -1 when the table holds no such object.
    int32_t GetClassIDOfObject(int64_t pathID) const
    {
        const ObjectEntry* entry = FindObject(pathID);
        return entry != nullptr ? entry->classID : -1;
    }
    bool GetObjectInfo(int64_t pathID, int32_t& classID, ScriptTypeReference& script, int32_t& memoryLabel) const;
    const TypeTree* GetStoredTypeTree(int64_t pathID) const;
    int64_t GetHighestPathID() const { return m_Objects.empty() ? 0 : m_Objects.back().pathID; }
    // Path IDs of the objects whose class can be produced.
    void ListLoadableObjects(std::vector<int64_t>& out) const;
    SerializedType& GetOrCreateType(int32_t typeID) { return m_Types[typeID]; }
    void AddExternal(const ExternalFileReference& external) { m_Externals.push_back(external); }
    // The table entry of a path ID (bisection), or null.
    const ObjectEntry* FindObject(int64_t pathID) const;

    const TypeMap& GetTypes() const { return m_Types; }
    const std::vector<ObjectEntry>& GetObjects() const { return m_Objects; }
    const std::vector<ScriptTypeReference>& GetScriptReferences() const { return m_ScriptReferences; }
    const std::deque<ExternalFileReference>& GetExternals() const { return m_Externals; }
    CacheReaderBase* GetReader() const { return m_Reader.get(); }
    const ResourceImageSlots& GetResourceImages() const { return m_ResourceImages; }
    uint32_t GetStartOffset() const { return m_StartOffset; }
    bool IsSwapped() const { return m_ByteSwap != 0; }
    uint32_t GetOptions() const { return m_Options; }
    bool HasTypeTrees() const { return m_HasTypeTrees != 0; }
    int GetBuildTarget() const { return m_BuildTarget; }
    int32_t GetObjectMemoryLabel() const { return m_ObjectMemoryLabel; }
    // What the header and metadata said, for inspection.
    int GetVersion() const { return m_Version; }
    uint32_t GetFileSize() const { return m_FileSize; }
    uint32_t GetMetadataSize() const { return m_MetadataSize; }
    uint32_t GetDataOffset() const { return m_DataOffset; }
    const std::string& GetEngineVersion() const { return m_EngineVersion; }
    // Why opening failed, in words ("it is truncated: ..."); empty after a successful open.
    const std::string& GetOpenFailure() const { return m_OpenFailure; }

    // The persistent manager's marks for unloading unused files.
    bool keepLoaded = false;
    bool openedAsExternalStream = false;

private:
    ~SerializedFile();
    int ReadHeader();
    int ReadHeaderAndMetadata();
    int Refuse(int result, const std::string& reason);
    // Nodes of a plain type whose stored size is not that type's are damage: said and mended.
    void MendPlainNodeSizes(int32_t typeID, TypeTree& tree);
    bool ReadMetadata(const uint8_t* begin, const uint8_t* end, uint32_t objectLimit);
    bool ExtractScriptReferences();
    void UpgradeLegacyClassIDs();

    TypeMap m_Types;
    uint32_t m_StartOffset = 0;
    uint32_t m_StreamSize = 0;
    std::vector<ObjectEntry> m_Objects;
    // Where the last search ended: loads look objects up in stored order.
    mutable std::atomic<size_t> m_FindHint{0};
    uint8_t m_ByteSwap = 0;
    uint32_t m_Options = 0;
    uint8_t m_HasTypeTrees = 0;
    int m_BuildTarget = -2;
    int32_t m_ObjectMemoryLabel = 49;
    std::vector<ScriptTypeReference> m_ScriptReferences;
    std::deque<ExternalFileReference> m_Externals;   // records never move
    std::string m_OpenFailure;
    std::unique_ptr<CacheReaderBase> m_Reader;
    ResourceImageSlots m_ResourceImages;
    std::atomic<int> m_RefCount{1};

    int m_Version = 0;
    uint32_t m_FileSize = 0;
    uint32_t m_MetadataSize = 0;
    uint32_t m_DataOffset = 0;
    std::string m_EngineVersion;
};

// Copies bytes at an absolute position of a block source, block by block.
void ReadFromCacher(CacheReaderBase& cacher, void* destination, size_t position, size_t size);
// Logs an error through the central log, formatted like printf.
void LogSerializeError(const char* format, ...) __attribute__((format(printf, 1, 2)));
