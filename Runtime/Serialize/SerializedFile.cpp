#include "Runtime/Serialize/SerializedFile.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/BaseClasses/CacheStream.h"
#include "Runtime/Serialize/TypeTreeStorage.h"
#include "Runtime/Utilities/Word.h"
#include <cstdarg>
#include <cstdio>

namespace
{
constexpr uint32_t kHeaderSize = 20;
constexpr int32_t kBuiltinScriptClassID = 218;
constexpr int64_t kBuiltinScriptPathID = 12000;
const char* const kDefaultResourcesPath = "library/palvo default resources";

// Walks the metadata block; every read checks that it stays inside the block.
struct MetadataCursor
{
    const uint8_t* begin;
    const uint8_t* position;
    const uint8_t* end;
    bool swap;

    size_t Left() const { return static_cast<size_t>(end - position); }

    template<class T>
    bool Read(T& value)
    {
        if (Left() < sizeof(T))
            return false;
        std::memcpy(&value, position, sizeof(T));
        position += sizeof(T);
        if (swap)
        {
            if constexpr (sizeof(T) == 2)
                value = static_cast<T>(__builtin_bswap16(static_cast<uint16_t>(value)));
            else if constexpr (sizeof(T) == 4)
                value = static_cast<T>(__builtin_bswap32(static_cast<uint32_t>(value)));
            else if constexpr (sizeof(T) == 8)
                value = static_cast<T>(__builtin_bswap64(static_cast<uint64_t>(value)));
        }
        return true;
    }
    bool ReadHash(Hash128Words& hash)
    {
        for (uint32_t& word : hash.words)
        {
            if (!Read(word))
                return false;
        }
        return true;
    }
    // A count that cannot be negative and cannot describe more entries than bytes are left.
    // A count whose records cannot fit in what is left fails before anything is allocated for it.
    bool ReadCount(int32_t& count, size_t minRecordSize = 1)
    {
        return Read(count) && count >= 0 && static_cast<size_t>(count) <= Left() / minRecordSize;
    }
    bool Skip(size_t count)
    {
        if (Left() < count)
            return false;
        position += count;
        return true;
    }
    // To the next multiple of 4 from the start of the block.
    bool Align4()
    {
        size_t offset = static_cast<size_t>(position - begin);
        return Skip((4 - offset % 4) % 4);
    }
    // Up to the NUL or the end of the block; the position moves past the NUL.
    void ReadString(std::string& out)
    {
        if (Left() == 0)
        {
            out.clear();
            return;
        }
        size_t length = strnlen(reinterpret_cast<const char*>(position), Left());
        out.assign(reinterpret_cast<const char*>(position), length);
        position += length < Left() ? length + 1 : length;
    }
};

uint32_t FromBigEndian(const uint8_t* at)
{
    return (uint32_t(at[0]) << 24) | (uint32_t(at[1]) << 16) | (uint32_t(at[2]) << 8) | uint32_t(at[3]);
}

bool EngineVersionAccepted(const std::string& version)
{
    size_t lineFeed = version.find('\n');
    if (lineFeed != std::string::npos)
        return version.compare(lineFeed + 1, std::string::npos, "2") == 0;
    return version == "5.3.1f1";
}
}

void LogSerializeError(const char* format, ...)
{
    char buffer[2048];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    ErrorString(buffer);
}

void ReadFromCacher(CacheReaderBase& cacher, void* destination, size_t position, size_t size)
{
    const size_t blockSize = cacher.GetCacheSize();
    uint8_t* out = static_cast<uint8_t*>(destination);
    while (size != 0)
    {
        int32_t block = static_cast<int32_t>(position / blockSize);
        uint8_t* begin = nullptr;
        uint8_t* end = nullptr;
        cacher.LockCacheBlock(block, &begin, &end);
        size_t offset = position - static_cast<size_t>(block) * blockSize;
        size_t available = begin != nullptr && static_cast<size_t>(end - begin) > offset ? static_cast<size_t>(end - begin) - offset : 0;
        size_t count = std::min(size, available);
        if (count == 0)
        {
            // Past the end of the source: nothing more to copy.
            cacher.UnlockCacheBlock(block);
            std::memset(out, 0, size);
            return;
        }
        std::memcpy(out, begin + offset, count);
        cacher.UnlockCacheBlock(block);
        out += count;
        position += count;
        size -= count;
    }
}

SerializedFile::SerializedFile() = default;

SerializedFile::~SerializedFile()
{
    for (CacheReaderBase*& image : m_ResourceImages.images)
    {
        delete image;
        image = nullptr;
    }
}

void SerializedFile::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

int SerializedFile::OpenFromReader(std::unique_ptr<CacheReaderBase> reader, const ResourceImageSlots& slots, uint32_t options,
                                   uint32_t startOffset, int64_t size)
{
    m_StartOffset = startOffset;
    m_Reader = std::move(reader);
    uint64_t streamSize = size == -1 ? m_Reader->GetFileLength() : static_cast<uint64_t>(size);
    m_StreamSize = static_cast<uint32_t>(std::min<uint64_t>(streamSize, 0xFFFFFFFFu));
    m_ResourceImages = slots;
    m_Options = options | kSerializedFileOpenedOption;
    m_ByteSwap = (m_Options & kSerializedFileSwapOption) != 0 ? 1 : 0;
    return ReadHeader();
}

int SerializedFile::ReadHeader()
{
    const int result = ReadHeaderAndMetadata();
    if (result != kSerializedFileOpened && m_OpenFailure.empty())
        m_OpenFailure = "its metadata is damaged or cut short";
    return result;
}

int SerializedFile::Refuse(int result, const std::string& reason)
{
    m_OpenFailure = reason;
    return result;
}

int SerializedFile::ReadHeaderAndMetadata()
{
    if (m_StreamSize < kHeaderSize)
        return Refuse(kSerializedFileInvalid, FormatString("it holds %u bytes, fewer than a serialized file header", m_StreamSize));
    uint8_t header[kHeaderSize];
    ReadFromCacher(*m_Reader, header, m_StartOffset, kHeaderSize);
    m_MetadataSize = FromBigEndian(header);
    m_FileSize = FromBigEndian(header + 4);
    m_Version = static_cast<int>(FromBigEndian(header + 8));
    m_DataOffset = FromBigEndian(header + 12);
    const uint64_t fileEnd = uint64_t(m_StartOffset) + m_FileSize;

    if (m_MetadataSize == 0xFFFFFFFFu || m_Version == 1)
        return Refuse(kSerializedFileInvalid, "it does not begin with a serialized file header");
    if (static_cast<uint32_t>(m_Version) > uint32_t(kCurrentSerializedFileVersion))
        return Refuse(kSerializedFileTooNew, FormatString("its format version %u is newer than this player reads", uint32_t(m_Version)));
    const std::string truncated = FormatString("it is truncated: its header gives %u bytes, %llu are there", m_FileSize,
                                               static_cast<unsigned long long>(m_StreamSize > m_StartOffset ? m_StreamSize - m_StartOffset : 0));

    uint8_t endianness = 0;
    uint64_t metadataStart = 0;
    uint32_t metadataSize = 0;
    uint32_t objectLimit = 0;
    if (m_Version >= 9)
    {
        if (fileEnd > m_StreamSize)
            return Refuse(kSerializedFileInvalid, truncated);
        // The metadata block must lie inside the file.
        if (m_DataOffset > m_FileSize || uint64_t(kHeaderSize) + m_MetadataSize > m_FileSize)
            return Refuse(kSerializedFileInvalid, "its header places its metadata or data beyond its end");
        // The metadata ends before the objects begin; a size that runs into them is a damaged
        // header, though the metadata itself may still parse.
        if (uint64_t(kHeaderSize) + m_MetadataSize > m_DataOffset)
            return Refuse(kSerializedFileInvalid, "its header places its metadata over its data");
        endianness = header[16];
        metadataStart = kHeaderSize;
        metadataSize = m_MetadataSize;
        objectLimit = m_FileSize;
    }
    else
    {
        m_DataOffset = 0;
        if (fileEnd > m_StreamSize)
            return Refuse(kSerializedFileInvalid, truncated);
        if (m_MetadataSize == 0 || m_MetadataSize > m_FileSize)
            return Refuse(kSerializedFileInvalid, "its header places its metadata beyond its end");
        ReadFromCacher(*m_Reader, &endianness, m_StartOffset + m_FileSize - m_MetadataSize, 1);
        metadataStart = m_FileSize - m_MetadataSize + 1;
        metadataSize = m_MetadataSize - 1;
        objectLimit = m_FileSize - m_MetadataSize;
    }
    if (endianness > 1)
        return Refuse(kSerializedFileInvalid, "its byte-order flag is neither 0 nor 1");
    m_ByteSwap = endianness;

    std::vector<uint8_t> metadata(metadataSize);
    if (metadataSize != 0)
        ReadFromCacher(*m_Reader, metadata.data(), m_StartOffset + metadataStart, metadataSize);
    bool parsed = ReadMetadata(metadata.data(), metadata.data() + metadata.size(), objectLimit);
    std::vector<uint8_t>().swap(metadata);
    if (!parsed)
        return kSerializedFileInvalid;
    if (m_Version <= 10 && !ExtractScriptReferences())
        return Refuse(kSerializedFileInvalid, "the script reference of a script behaviour cannot be located");
    UpgradeLegacyClassIDs();
    return kSerializedFileOpened;
}

bool SerializedFile::ReadMetadata(const uint8_t* begin, const uint8_t* end, uint32_t objectLimit)
{
    const int v = m_Version;
    MetadataCursor in{begin, begin, end, m_ByteSwap != 0};

    if (v >= 7)
        in.ReadString(m_EngineVersion);
    if (v >= 8)
    {
        int32_t target = 0;
        if (!in.Read(target))
            return false;
        m_BuildTarget = target;
        if (target != kPlayerBuildTarget)
        {
            LogSerializeError("The file can not be loaded because it was created for another build target that is not compatible with "
                               "this platform.\nPlease make sure to build AssetBundles using the build target platform that it is used "
                               "by.\nFile's Build target is: %d\n",
                               target);
            m_OpenFailure = FormatString("it was built for another build target (%d)", target);
            return false;
        }
    }

    // Types.
    if (v >= 13)
    {
        int32_t count = 0;
        if (!in.Read(m_HasTypeTrees) || !in.ReadCount(count))
            return false;
        for (int32_t i = 0; i < count; ++i)
        {
            int32_t typeID = 0;
            if (!in.Read(typeID))
                return false;
            SerializedType& type = GetOrCreateType(typeID);
            if (IsScriptTypeID(typeID) && !in.ReadHash(type.scriptHash))
                return false;
            if (!in.ReadHash(type.typeHash))
                return false;
            if (m_HasTypeTrees)
            {
                std::unique_ptr<TypeTree> tree(new TypeTree());
                if (!ReadTypeTree(*tree, in.position, in.end, v, in.swap))
                    return false;
                MendPlainNodeSizes(typeID, *tree);
                type.storedTree = std::move(tree);
            }
        }
    }
    else
    {
        int32_t count = 0;
        if (!in.ReadCount(count))
            return false;
        m_HasTypeTrees = count > 0 ? 1 : 0;
        for (int32_t i = 0; i < count; ++i)
        {
            int32_t classID = 0;
            if (!in.Read(classID))
                return false;
            std::unique_ptr<TypeTree> tree(new TypeTree());
            if (!ReadTypeTree(*tree, in.position, in.end, v, in.swap))
                return false;
            MendPlainNodeSizes(classID, *tree);
            GetOrCreateType(classID).storedTree = std::move(tree);
        }
    }
    if (v >= 7 && v <= 13 && !in.Skip(4))
        return false;

    // Objects.
    // An object record takes at least 20 bytes, a script reference 8, an external 21 (from
    // version 5 on: GUID, type and the path's NUL).
    int32_t objectCount = 0;
    if (!in.ReadCount(objectCount, 20))
        return false;
    m_Objects.reserve(static_cast<size_t>(objectCount));
    for (int32_t i = 0; i < objectCount; ++i)
    {
        ObjectEntry entry;
        if (v >= 14)
        {
            if (!in.Align4() || !in.Read(entry.pathID))
                return false;
        }
        else
        {
            int32_t pathID = 0;
            if (!in.Read(pathID))
                return false;
            entry.pathID = pathID;
        }
        if (!in.Read(entry.byteStart) || !in.Read(entry.byteSize) || !in.Read(entry.typeID) || !in.Read(entry.classID))
            return false;
        if (v >= 11)
        {
            if (!in.Read(entry.scriptTypeIndex))
                return false;
        }
        else if (!in.Skip(2))
            return false;
        if (v >= 15 && !in.Read(entry.stripped))
            return false;
        uint64_t start = uint64_t(entry.byteStart) + m_DataOffset;
        if (start + entry.byteSize > 0xFFFFFFFFu || start + entry.byteSize > objectLimit)
            return false;
        entry.byteStart = static_cast<uint32_t>(start);
        // An engine object's type is its class, a script type's class is MonoBehaviour: a class
        // that disagrees would produce an object of another kind from the type's data.
        if ((m_Options & kSerializedFileAsStored) == 0 &&
            ((entry.typeID >= 0 && entry.classID != entry.typeID) || (entry.typeID < 0 && entry.classID != kMonoBehaviourClassID)))
        {
            m_OpenFailure = FormatString("object entry %d (path ID %lld) has class ID %u, which is not that of its type %d", i,
                                         static_cast<long long>(entry.pathID), entry.classID, entry.typeID);
            return false;
        }
        // Lookups bisect the table: an entry out of order would hide itself and its neighbours.
        if (!m_Objects.empty() && entry.pathID <= m_Objects.back().pathID && (m_Options & kSerializedFileAsStored) == 0)
        {
            m_OpenFailure = FormatString("its object table is not in ascending path-ID order: entry %d has path ID %lld after %lld", i,
                                         static_cast<long long>(entry.pathID), static_cast<long long>(m_Objects.back().pathID));
            return false;
        }
        m_Objects.push_back(entry);
    }

    if (!m_Objects.empty() && !m_HasTypeTrees && (m_Options & kSerializedFileBuiltinResources) == 0 &&
        !EngineVersionAccepted(m_EngineVersion))
    {
        LogSerializeError("Invalid serialized file version. File: \"%s\". Expected version: 5.3.1f1. Actual version: %s.",
                           m_Reader->GetPathName().c_str(), m_EngineVersion.c_str());
        m_OpenFailure = "its engine version " + m_EngineVersion + " is not one this player reads";
        return false;
    }

    if (v >= 11)
    {
        int32_t count = 0;
        if (!in.ReadCount(count, 8))
            return false;
        m_ScriptReferences.resize(static_cast<size_t>(count));
        for (ScriptTypeReference& reference : m_ScriptReferences)
        {
            if (!in.Read(reference.fileIndex))
                return false;
            if (v >= 14)
            {
                if (!in.Align4() || !in.Read(reference.pathID))
                    return false;
            }
            else
            {
                int32_t pathID = 0;
                if (!in.Read(pathID))
                    return false;
                reference.pathID = pathID;
            }
        }
    }

    int32_t externalCount = 0;
    if (!in.ReadCount(externalCount, v >= 5 ? 21 : 1))
        return false;
    m_Externals.resize(static_cast<size_t>(externalCount));
    for (ExternalFileReference& external : m_Externals)
    {
        std::string skipped;
        if (v >= 6)
            in.ReadString(skipped);
        if (v >= 5)
        {
            for (uint32_t& word : external.guid)
            {
                if (!in.Read(word))
                    return false;
            }
            if (!in.Read(external.type))
                return false;
        }
        in.ReadString(external.path);
    }
    if (v >= 5)
    {
        std::string skipped;
        in.ReadString(skipped);
    }
    return true;
}

void SerializedFile::MendPlainNodeSizes(int32_t typeID, TypeTree& tree)
{
    if ((m_Options & kSerializedFileAsStored) != 0)
        return;
    static const struct
    {
        const char* type;
        int32_t size;
    } kPlainSizes[] = {{"bool", 1},   {"char", 1},   {"SInt8", 1},  {"UInt8", 1},  {"SInt16", 2},       {"UInt16", 2},
                       {"short", 2},  {"unsigned short", 2},        {"int", 4},    {"unsigned int", 4}, {"SInt32", 4},
                       {"UInt32", 4}, {"float", 4},  {"SInt64", 8}, {"UInt64", 8}, {"double", 8},       {"long long", 8},
                       {"unsigned long long", 8}};
    for (TypeTreeNode& node : tree.Nodes())
    {
        for (const auto& plain : kPlainSizes)
        {
            if (node.type != plain.type || node.byteSize == plain.size)
                continue;
            // Read with the stored size, every field after it would be read from the wrong place.
            WarningString(FormatString("The serialized file '%s' is damaged: the stored type tree of type %d gives the %s %s a size of %d; "
                                       "%d is used.",
                                       m_Reader->GetPathName().c_str(), typeID, node.type.c_str(), node.name.c_str(), node.byteSize,
                                       plain.size)
                              .c_str());
            node.byteSize = plain.size;
        }
    }
}

bool SerializedFile::ExtractScriptReferences()
{
    for (ObjectEntry& entry : m_Objects)
    {
        if (entry.classID != kMonoBehaviourClassID)
            continue;
        const TypeTree* tree = GetStoredTypeTree(entry.pathID);
        bool found = false;
        int64_t offset = 0;
        if (tree != nullptr && !tree->IsEmpty())
        {
            for (int child = tree->FirstChild(0); child != -1; child = tree->NextSibling(child))
            {
                const TypeTreeNode& node = (*tree)[child];
                if (node.name == "m_Script")
                {
                    found = true;
                    break;
                }
                if (node.byteSize == -1)
                    break;
                offset += node.byteSize;
                if ((node.metaFlags & kMetaFlagAlignBytes) != 0)
                    offset = (offset + 3) & ~int64_t(3);
            }
        }
        // The reference must lie inside the object's own bytes.
        if (!found || offset < 0 || offset + 8 > int64_t(entry.byteSize))
        {
            ErrorString("Script extraction failure");
            return false;
        }
        uint8_t bytes[8];
        ReadFromCacher(*m_Reader, bytes, size_t(m_StartOffset) + entry.byteStart + size_t(offset), 8);
        uint32_t fileIndex, pathID;
        std::memcpy(&fileIndex, bytes, 4);
        std::memcpy(&pathID, bytes + 4, 4);
        if (m_ByteSwap)
        {
            fileIndex = __builtin_bswap32(fileIndex);
            pathID = __builtin_bswap32(pathID);
        }
        ScriptTypeReference reference{static_cast<int32_t>(fileIndex), static_cast<int64_t>(static_cast<int32_t>(pathID))};
        auto it = std::find(m_ScriptReferences.begin(), m_ScriptReferences.end(), reference);
        if (it == m_ScriptReferences.end())
            it = m_ScriptReferences.insert(m_ScriptReferences.end(), reference);
        entry.scriptTypeIndex = static_cast<int16_t>(it - m_ScriptReferences.begin());
    }
    return true;
}

void SerializedFile::UpgradeLegacyClassIDs()
{
    for (ObjectEntry& entry : m_Objects)
    {
        if (entry.classID == kMonoBehaviourClassID && entry.scriptTypeIndex != -1 && entry.scriptTypeIndex >= 0 &&
            size_t(entry.scriptTypeIndex) < m_ScriptReferences.size())
        {
            const ScriptTypeReference& reference = m_ScriptReferences[size_t(entry.scriptTypeIndex)];
            if (reference.fileIndex >= 1 && size_t(reference.fileIndex) <= m_Externals.size())
            {
                const ExternalFileReference& external = m_Externals[size_t(reference.fileIndex - 1)];
                bool builtin = external.path == kDefaultResourcesPath ||
                               (external.guid[0] == 0 && external.guid[1] == 0 && external.guid[2] == 14 && external.guid[3] == 0);
                if (reference.pathID == kBuiltinScriptPathID && builtin)
                {
                    entry.classID = kBuiltinScriptClassID;
                    entry.scriptTypeIndex = -1;
                }
            }
            continue;
        }
        switch (entry.classID)
        {
            case 241: entry.classID = 240; break;
            case 243: entry.classID = 273; break;
            case 245: entry.classID = 272; break;
            case 1012: entry.classID = 1011; break;
            default: break;
        }
    }
}

const ObjectEntry* SerializedFile::FindObject(int64_t pathID) const
{
    // Identifiers are unique and ascending unless the file is kept as stored: then only the
    // search below is used.
    const size_t count = m_Objects.size();
    if ((m_Options & kSerializedFileAsStored) == 0)
    {
        // Runs numbered without gaps from 1, or up to the last object (what the writer appends),
        // hold each object at its identifier's distance from the run's end: references into them
        // need no search and leave the hint of sequential reads alone.
        if (pathID >= 1 && static_cast<uint64_t>(pathID) <= count && m_Objects[size_t(pathID - 1)].pathID == pathID)
            return &m_Objects[size_t(pathID - 1)];
        if (count != 0 && pathID <= m_Objects[count - 1].pathID)
        {
            const uint64_t back = static_cast<uint64_t>(m_Objects[count - 1].pathID) - static_cast<uint64_t>(pathID);
            if (back < count && m_Objects[count - 1 - size_t(back)].pathID == pathID)
                return &m_Objects[count - 1 - size_t(back)];
        }
        const size_t hint = m_FindHint.load(std::memory_order_relaxed);
        for (size_t index = hint; index < count && index < hint + 2; ++index)
        {
            if (m_Objects[index].pathID == pathID)
            {
                m_FindHint.store(index, std::memory_order_relaxed);
                return &m_Objects[index];
            }
        }
    }
    auto it = std::lower_bound(m_Objects.begin(), m_Objects.end(), pathID,
                               [](const ObjectEntry& entry, int64_t key) { return entry.pathID < key; });
    if (it == m_Objects.end() || it->pathID != pathID)
        return nullptr;
    m_FindHint.store(static_cast<size_t>(it - m_Objects.begin()), std::memory_order_relaxed);
    return &*it;
}

bool SerializedFile::GetObjectInfo(int64_t pathID, int32_t& classID, ScriptTypeReference& script, int32_t& memoryLabel) const
{
    const ObjectEntry* entry = FindObject(pathID);
    if (entry == nullptr)
        return false;
    classID = entry->classID;
    if (entry->scriptTypeIndex >= 0 && size_t(entry->scriptTypeIndex) < m_ScriptReferences.size())
        script = m_ScriptReferences[size_t(entry->scriptTypeIndex)];
    else
        script = ScriptTypeReference{-1, 0};
    memoryLabel = m_ObjectMemoryLabel;
    return true;
}

const TypeTree* SerializedFile::GetStoredTypeTree(int64_t pathID) const
{
    const ObjectEntry* entry = FindObject(pathID);
    if (entry == nullptr)
        return nullptr;
    auto it = m_Types.find(entry->typeID);
    return it != m_Types.end() ? it->second.storedTree.get() : nullptr;
}
