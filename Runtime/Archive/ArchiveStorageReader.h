#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Archive/ArchiveFormat.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/Threads/ThreadSharedObject.h"

class IDecompressor;
class MemoryFileData;

// One opened archive: its header and directory, and reads at any offset of its uncompressed
// data space through a cache of decoded blocks that any number of threads share.
class ArchiveStorageReader : public ThreadSharedObject
{
    struct CachedBlock;

public:
    static constexpr uint32_t kStreamWindowSize = 128 * 1024;

    // The place of one sequential reader (an open node file). The whole block it is reading
    // through stays held between its reads (no cache lookup per read); once let go it is kept
    // from reuse for half a second like any other. Given back with EndCursor.
    struct Cursor
    {
        CachedBlock* entry = nullptr;
    };

    ArchiveStorageReader();
    ~ArchiveStorageReader() override;

    // 0 opened, 1 truncated or unreadable after the header, -1 not an archive or not openable.
    int Open(const char* path);
    int OpenEntry(const FileEntry& entry);

    bool Read(uint64_t offset, uint64_t size, void* buffer, uint64_t* bytesRead);
    bool Read(uint64_t offset, uint64_t size, void* buffer, uint64_t* bytesRead, Cursor* cursor);
    void EndCursor(Cursor& cursor);
    bool HasCompressedStreamedBlocks() const;

    const ArchiveHeader& GetHeader() const { return m_Header; }
    const ArchiveBlockList& GetBlocks() const { return m_Blocks; }
    // The node list: empty until IsDirectoryComplete(), and never changed after that, so any
    // thread that holds the reader may walk it, or keep references into it, while other threads
    // read data (reads are what complete a streamed directory).
    const ArchiveNodeList& GetNodes() const { return IsDirectoryComplete() ? m_Nodes : s_NoNodes; }
    bool IsDirectoryComplete() const { return m_DirectoryComplete.load(std::memory_order_acquire); }
    uint64_t GetUncompressedTotal() const { return m_UncompressedStarts.empty() ? 0 : m_UncompressedStarts.back(); }
    uint64_t GetDataOffset() const { return m_DataOffset; }
    // Where block i starts in the data space and in the data area (i up to the block count).
    uint64_t GetUncompressedStart(size_t i) const { return m_UncompressedStarts[i]; }
    uint64_t GetCompressedStart(size_t i) const { return m_CompressedStarts[i]; }
    // The file offset that the raw data-area offset maps to.
    uint64_t GetFileOffsetOfRaw(uint64_t offset) const;
    // Where the last raw read of the archive file ended.
    uint64_t GetFilePosition() const { return m_FilePosition.load(std::memory_order_acquire); }
    const uint8_t* GetReservedBytes() const { return m_Reserved; }
    const std::string& GetMountPrefix() const { return m_MountPrefix; }
    void SetMountPrefix(const std::string& prefix) { m_MountPrefix = prefix; }
    const FileEntry& GetFileEntry() const { return m_Entry; }
    // Cache entries made so far (decoded blocks are kept until the reader goes).
    size_t GetCachedBlockCount();

private:
    int ReadHeaderAndDirectory();
    int ReadDirectory(FileAccessor& stream);
    bool ReadFromBlock(uint32_t blockIndex, uint64_t offsetInBlock, uint64_t length, uint8_t* out, uint64_t* produced, Cursor* cursor);
    CachedBlock* FindCachedBlock(uint32_t blockIndex, uint64_t offsetInBlock);
    CachedBlock* AcquireCachedBlock(uint32_t blockIndex, bool* appeared);
    void ReleaseCachedBlock(CachedBlock* entry);
    void ResetCachedBlock(CachedBlock* entry, uint32_t blockIndex);
    void LinkCachedBlock(CachedBlock* entry);
    void UnlinkCachedBlock(CachedBlock* entry);
    bool ReserveDecoded(CachedBlock* entry, size_t size);
    uint8_t* TakeFromArena(size_t size);
    int DecodeWholeBlock(CachedBlock* entry);
    int DecodeNextWindow(CachedBlock* entry);
    const uint8_t* FromReadAhead(uint64_t fileStart, uint64_t size, uint64_t knownFileSize);
    bool ReadRaw(uint64_t offset, uint64_t length, void* buffer, uint64_t* bytesRead);
    void ReadRawUnlocked(uint64_t offset, uint64_t length, uint8_t* buffer, uint64_t* bytesRead, bool* ok);
    void AddToStreamedDirectory(uint64_t offset, const void* data, uint64_t size);
    IDecompressor* GetDecompressor(uint32_t kind);

    const uint64_t m_Serial;   // never reused: tells a thread's read-ahead span whose it is
    ArchiveHeader m_Header;
    uint8_t m_Reserved[16] = {};
    ArchiveBlockList m_Blocks;
    ArchiveNodeList m_Nodes;   // written only while the directory is incomplete
    static const ArchiveNodeList s_NoNodes;
    std::vector<uint64_t> m_UncompressedStarts;
    std::vector<uint64_t> m_CompressedStarts;
    MemoryFileData* m_StreamedDirectory = nullptr;
    std::mutex m_DirectoryMutex;
    std::atomic<bool> m_DirectoryComplete{false};

    FileEntry m_Entry;
    FileEntry m_LockEntry;
    FileAccessor m_Accessor;
    bool m_Locked = false;
    uint64_t m_DataOffset = 0;
    std::atomic<uint64_t> m_KnownFileSize{0};   // the archive file holds at least this much
    std::atomic<uint64_t> m_FilePosition{0};
    std::mutex m_FileMutex;
    bool m_LegacyLzmaHeaderSkip = false;
    std::string m_MountPrefix;

    std::vector<CachedBlock*> m_Cache;
    // Per block, the first cache entry holding it (entries of one block are chained in array
    // order), so that a lookup never walks the whole cache.
    std::vector<CachedBlock*> m_EntriesOfBlock;
    std::mutex m_CacheMutex;
    double m_NoVictimBefore = 0.0;   // under the cache mutex: no entry can be recycled before then
    std::mutex m_DecompressorMutex;
    IDecompressor* m_Decompressors[kArchiveCompressionKinds] = {};

    // Large-page slabs that decoded bytes are carved from, freed with the reader.
    bool m_UseLargePages = false;
    std::mutex m_ArenaMutex;
    std::vector<std::pair<void*, size_t>> m_ArenaSlabs;
    uint8_t* m_ArenaNext = nullptr;
    size_t m_ArenaLeft = 0;
};
