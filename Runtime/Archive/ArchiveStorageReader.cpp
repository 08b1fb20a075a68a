#include "Runtime/Archive/ArchiveStorageReader.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "Platform/System/PlatformSystem.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Archive/LegacyArchive.h"
#include "Runtime/Compression/Compression.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Utilities/DefaultInitAllocator.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/VirtualFileSystem/IFileAdapter.h"
#include "Runtime/VirtualFileSystem/MemoryFile.h"

namespace
{
constexpr uint32_t kFreeBlock = 0xFFFFFFFFu;
constexpr double kMinimumReuseAge = 0.5;
// The 8-byte size of the legacy LZMA stream follows its 5 property bytes.
constexpr uint64_t kLegacyLzmaPropertiesSize = 5;
constexpr uint64_t kLegacyLzmaSizeField = 8;
constexpr uint64_t kStreamedDirectoryBlockSize = 8192;
constexpr int kBlockListUnreadable = 2;
constexpr uint64_t kLargePageArchiveGranules = 4;

// The compressed bytes of the blocks after the one being decoded, read with it in one positional
// read: a walk through an archive of small blocks then costs one system call per span instead of
// one per block. Kept by the decoding thread, so decoding never waits on another thread's span.
struct ReadAheadSpan
{
    uint64_t reader = 0;   // the serial of the reader whose file the bytes are from; 0 for none
    uint64_t fileStart = 0;
    uint64_t length = 0;
    std::vector<uint8_t, DefaultInitAllocator<uint8_t>> bytes;
};
constexpr uint64_t kReadAheadSize = 256 * 1024;
thread_local ReadAheadSpan t_ReadAhead;
std::atomic<uint64_t> s_NextReaderSerial{1};

double Now()
{
    return PalvoGetTimeSinceStartup();
}

// Large-page slabs of big-archive readers that have gone, kept for the next one: their pages are
// already backed, so decoding into them costs no page faults. What passes the bound goes back to
// the system.
struct KeptArchiveSlabs
{
    static constexpr size_t kMaxBytes = size_t(128) << 20;
    std::mutex mutex;
    std::vector<std::pair<void*, size_t>> slabs;
    size_t bytes = 0;
};

KeptArchiveSlabs& GetKeptArchiveSlabs()
{
    static KeptArchiveSlabs* kept = new KeptArchiveSlabs();   // never destroyed: readers may outlive statics
    return *kept;
}

void KeepOrFreeArchiveSlab(void* slab, size_t size)
{
    KeptArchiveSlabs& kept = GetKeptArchiveSlabs();
    {
        std::lock_guard<std::mutex> lock(kept.mutex);
        if (kept.bytes + size <= KeptArchiveSlabs::kMaxBytes)
        {
            kept.slabs.push_back({slab, size});
            kept.bytes += size;
            return;
        }
    }
    PalvoFreeLargePages(slab, size);
}

// A kept slab of at least `size` bytes (its own size in `size`), or null.
void* TakeKeptArchiveSlab(size_t& size)
{
    KeptArchiveSlabs& kept = GetKeptArchiveSlabs();
    std::lock_guard<std::mutex> lock(kept.mutex);
    for (size_t i = kept.slabs.size(); i-- > 0;)
    {
        if (kept.slabs[i].second < size)
            continue;
        const std::pair<void*, size_t> slab = kept.slabs[i];
        kept.slabs.erase(kept.slabs.begin() + static_cast<std::ptrdiff_t>(i));
        kept.bytes -= slab.second;
        size = slab.second;
        return slab.first;
    }
    return nullptr;
}

bool CompareAndSet(std::atomic<int>& value, int expected, int desired)
{
    return value.compare_exchange_strong(expected, desired);
}

// A read-only accessor over bytes that the caller keeps alive.
struct BufferStream
{
    FileAccessor accessor;
    BufferStream(const void* data, uint64_t size)
    {
        accessor.Open(CreateMemoryFileEntry(kMemFile, kReadPermission, const_cast<void*>(data), size, false), kReadPermission);
    }
    ~BufferStream() { accessor.Close(); }
};
}

struct ArchiveStorageReader::CachedBlock
{
    // Decoded and input bytes are always overwritten after a resize: not cleared first.
    using Bytes = std::vector<uint8_t, DefaultInitAllocator<uint8_t>>;

    // Decoded bytes: from the reader's large-page arena for big archives, else from the heap. The
    // capacity never shrinks; a window or block needs its room reserved (ReserveDecoded) before it
    // is resized into it, and its previous contents are not kept across a reservation.
    struct Decoded
    {
        uint8_t* bytes = nullptr;
        size_t length = 0;
        size_t capacity = 0;
        Bytes heap;
        size_t size() const { return length; }
        uint8_t* data() { return bytes; }
        void clear() { length = 0; }
        void resize(size_t n) { length = n <= capacity ? n : capacity; }
    };

    uint32_t blockIndex = kFreeBlock;
    uint32_t windowStart = 0;
    uint32_t slot = 0;                    // position in the cache array
    CachedBlock* nextOfBlock = nullptr;   // the next entry (in array order) holding the same block
    Decoded decoded;
    std::atomic<int> users{0};
    std::atomic<int> busy{0};
    std::atomic<double> lastUse{0.0};
    void* streamState = nullptr;
    uint32_t streamKind = 0;   // the kind whose decompressor made the stream state
    Bytes input;
    uint32_t inputConsumed = 0;
    uint32_t compressedRead = 0;
};

const ArchiveNodeList ArchiveStorageReader::s_NoNodes;

ArchiveStorageReader::ArchiveStorageReader() : ThreadSharedObject(kMemFile), m_Serial(s_NextReaderSerial.fetch_add(1))
{
}

ArchiveStorageReader::~ArchiveStorageReader()
{
    if (m_StreamedDirectory != nullptr)
        m_StreamedDirectory->Release();
    for (CachedBlock* entry : m_Cache)
    {
        // A failed entry is marked free but keeps its stream state.
        if (entry->streamState != nullptr)
        {
            if (IDecompressor* decompressor = GetDecompressor(entry->streamKind))
                decompressor->ReleaseStreamState(entry->streamState);
        }
        PALVO_DELETE(entry, kMemFile);
    }
    for (IDecompressor*& decompressor : m_Decompressors)
        PALVO_DELETE(decompressor, kMemFile);
    for (const auto& [slab, size] : m_ArenaSlabs)
        KeepOrFreeArchiveSlab(slab, size);
    if (m_Locked)
        m_LockEntry.Lock(kFileLockUnlock);
    m_Accessor.Close();
}

int ArchiveStorageReader::Open(const char* path)
{
    return OpenEntry(FileEntry(path));
}

int ArchiveStorageReader::OpenEntry(const FileEntry& entry)
{
    m_Entry = entry;
    if (!m_Accessor.Open(m_Entry, kReadPermission))
    {
        ErrorString(FormatString("Unable to open archive file: %s", m_Entry.Path()).c_str());
        m_Accessor.Close();
        return kArchiveReadInvalid;
    }
    const int result = ReadHeaderAndDirectory();
    if (result != kArchiveReadOK)
    {
        if (result == kArchiveReadInvalid)
            ErrorString(FormatString("Unable to read header from archive file: %s", m_Entry.Path()).c_str());
        m_Accessor.Close();
        return result;
    }
    if (m_Entry.GetFileSystemHandler() != nullptr)
    {
        // Advisory only: a file another process holds still opens.
        m_LockEntry = m_Entry;
        m_Locked = m_LockEntry.Lock(kFileLockExclusive);
    }
    m_UncompressedStarts.assign(1, 0);
    m_CompressedStarts.assign(1, 0);
    for (const ArchiveBlockInfo& block : m_Blocks)
    {
        m_UncompressedStarts.push_back(m_UncompressedStarts.back() + block.uncompressedSize);
        m_CompressedStarts.push_back(m_CompressedStarts.back() + block.compressedSize);
    }
    m_EntriesOfBlock.assign(m_Blocks.size(), nullptr);
    // Decoding many megabytes into fresh small pages costs a page fault every 4 KiB; a big
    // archive's decoded blocks come from large pages instead (they are kept until the reader goes).
    m_UseLargePages = GetUncompressedTotal() >= kLargePageArchiveGranules * PalvoLargePageSize();
    return kArchiveReadOK;
}

int ArchiveStorageReader::ReadHeaderAndDirectory()
{
    if (ReadArchiveSignature(m_Accessor, m_Header) != kArchiveReadOK)
        return kArchiveReadInvalid;
    bool complete = false;
    const std::string signature = m_Header.signature;
    int result;
    if (signature == kArchiveLegacySignature)
    {
        result = ReadLegacyArchiveHeader(m_Accessor, m_Header, m_Nodes, m_Blocks);
        if (result != kArchiveReadOK)
            return result;
        complete = true;
    }
    else if (signature == kArchiveRawSignature)
    {
        result = ReadLegacyWebHeader(m_Accessor, m_Header, m_Blocks);
        if (result != kArchiveReadOK)
            return result;
        if (!m_Accessor.Seek(static_cast<int64_t>(m_Header.GetDataOffset()), kBeginning))
            return kArchiveReadTruncated;
        complete = ReadNodes(m_Accessor, m_Header, m_Nodes) == kArchiveReadOK;
    }
    else if (signature == kArchiveWebSignature)
    {
        result = ReadLegacyWebHeader(m_Accessor, m_Header, m_Blocks);
        if (result != kArchiveReadOK)
            return result;
    }
    else
    {
        result = ReadArchiveHeader(m_Accessor, m_Header);
        if (result != kArchiveReadOK)
            return result;
        const uint64_t directoryOffset = m_Header.GetDirectoryOffset();
        if (directoryOffset == kArchiveUnknownOffset || !m_Accessor.Seek(static_cast<int64_t>(directoryOffset), kBeginning))
            return kArchiveReadTruncated;
        const uint32_t compression = m_Header.GetDirectoryCompression();
        if (compression != kCompressionNone)
        {
            IDecompressor* decompressor = GetDecompressor(compression);
            if (decompressor == nullptr)
                return kArchiveReadInvalid;
            // Sizes are checked against the bytes there and what the kind can expand to before
            // anything is allocated; a directory too small for its block list cannot be read.
            if (m_Header.uncompressedDirectorySize > GetMaxDecompressedSize(compression, m_Header.compressedDirectorySize))
                return kArchiveReadInvalid;
            if (m_Header.uncompressedDirectorySize < kArchiveBlockListHeaderSize ||
                m_Header.compressedDirectorySize > GetRemainingArchiveBytes(m_Accessor))
                return kArchiveReadTruncated;
            std::vector<uint8_t> compressed(m_Header.compressedDirectorySize);
            uint64_t read = 0;
            if (!m_Accessor.Read(compressed.size(), compressed.data(), &read) || read != compressed.size())
                return kArchiveReadTruncated;
            std::vector<uint8_t> directory(m_Header.uncompressedDirectorySize);
            uint32_t sourceSize = static_cast<uint32_t>(compressed.size());
            uint32_t produced = static_cast<uint32_t>(directory.size());
            if (!decompressor->Decompress(compressed.data(), &sourceSize, directory.data(), &produced) ||
                produced != directory.size())
                return kArchiveReadTruncated;
            BufferStream stream(directory.data(), directory.size());
            result = ReadDirectory(stream.accessor);
        }
        else
        {
            result = ReadDirectory(m_Accessor);
        }
        if (result == kBlockListUnreadable)
            return kArchiveReadTruncated;
        complete = result == kArchiveReadOK;
    }
    m_DataOffset = m_Header.GetDataOffset();
    if (!m_Accessor.Seek(static_cast<int64_t>(m_DataOffset), kBeginning))
        return kArchiveReadTruncated;
    m_FilePosition.store(m_Accessor.Tell());

    if (signature == kArchiveWebSignature && !m_Blocks.empty() && m_Blocks[0].compressedSize > kLegacyLzmaSizeField)
    {
        m_LegacyLzmaHeaderSkip = true;
        m_Blocks[0].compressedSize -= kLegacyLzmaSizeField;
    }
    m_DirectoryComplete.store(complete, std::memory_order_release);
    return kArchiveReadOK;
}

// 0 with the whole directory, 1 when the node list could not be read, 2 when the block list
// could not be read.
int ArchiveStorageReader::ReadDirectory(FileAccessor& stream)
{
    if (ReadBlocksInfo(stream, m_Reserved, m_Blocks) != kArchiveReadOK)
    {
        m_Blocks.clear();
        return kBlockListUnreadable;
    }
    if ((m_Header.flags & kArchiveDirectoryWithBlocks) == 0)
        return kArchiveReadOK;
    return ReadNodes(stream, m_Header, m_Nodes) == kArchiveReadOK ? kArchiveReadOK : kArchiveReadTruncated;
}

bool ArchiveStorageReader::HasCompressedStreamedBlocks() const
{
    for (const ArchiveBlockInfo& block : m_Blocks)
        if (block.GetCompression() != kCompressionNone && block.IsStreamed())
            return true;
    return false;
}

IDecompressor* ArchiveStorageReader::GetDecompressor(uint32_t kind)
{
    const uint32_t slot = std::min(kind, kArchiveCompressionKinds - 1);
    std::lock_guard<std::mutex> lock(m_DecompressorMutex);
    if (m_Decompressors[slot] == nullptr)
        m_Decompressors[slot] = CreateDecompressor(slot, kMemFile);
    return m_Decompressors[slot];
}

size_t ArchiveStorageReader::GetCachedBlockCount()
{
    std::lock_guard<std::mutex> lock(m_CacheMutex);
    return m_Cache.size();
}

// ---------------------------------------------------------------------------------------------
// Reads of the data space

bool ArchiveStorageReader::Read(uint64_t offset, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return Read(offset, size, buffer, bytesRead, nullptr);
}

void ArchiveStorageReader::EndCursor(Cursor& cursor)
{
    if (cursor.entry != nullptr)
        ReleaseCachedBlock(cursor.entry);
    cursor.entry = nullptr;
}

bool ArchiveStorageReader::Read(uint64_t offset, uint64_t size, void* buffer, uint64_t* bytesRead, Cursor* cursor)
{
    if (bytesRead != nullptr)
        *bytesRead = 0;
    if (m_Blocks.empty() || offset >= GetUncompressedTotal())
        return false;
    const auto upper = std::upper_bound(m_UncompressedStarts.begin(), m_UncompressedStarts.end(), offset);
    if (upper == m_UncompressedStarts.begin())
        return false;
    const uint32_t first = static_cast<uint32_t>(upper - m_UncompressedStarts.begin() - 1);

    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint64_t produced = 0;
    for (uint32_t index = first; index < m_Blocks.size() && produced < size; ++index)
    {
        const uint64_t inBlock = index == first ? offset - m_UncompressedStarts[index] : 0;
        const uint64_t length = std::min<uint64_t>(size - produced, m_Blocks[index].uncompressedSize - inBlock);
        if (length == 0)
            continue;
        uint64_t got = 0;
        if (!ReadFromBlock(index, inBlock, length, out + produced, &got, cursor))
            return false;
        produced += got;
        // A short block ends the read: the next block's bytes do not follow these.
        if (got < length)
            break;
    }
    if (produced > 0 && !IsDirectoryComplete())
        AddToStreamedDirectory(offset, buffer, produced);
    if (bytesRead != nullptr)
        *bytesRead = produced;
    return true;
}

bool ArchiveStorageReader::ReadFromBlock(uint32_t blockIndex, uint64_t offsetInBlock, uint64_t length, uint8_t* out, uint64_t* produced,
                                         Cursor* cursor)
{
    const ArchiveBlockInfo& block = m_Blocks[blockIndex];
    if (block.GetCompression() == kCompressionNone)
        return ReadRaw(m_CompressedStarts[blockIndex] + offsetInBlock, length, out, produced);

    // Only whole blocks are held by a cursor: a streamed block's entry belongs to one reader
    // while it is busy, and it is found by its window anyway.
    if (block.IsStreamed())
        cursor = nullptr;
    CachedBlock* entry = nullptr;
    if (cursor != nullptr && cursor->entry != nullptr)
    {
        // A held entry has users, so it still holds its block.
        if (cursor->entry->blockIndex == blockIndex)
        {
            entry = cursor->entry;
            cursor->entry = nullptr;
        }
        else
        {
            EndCursor(*cursor);
        }
    }
    while (entry == nullptr)
    {
        entry = FindCachedBlock(blockIndex, offsetInBlock);
        if (entry != nullptr)
            break;
        bool appeared = false;
        entry = AcquireCachedBlock(blockIndex, &appeared);
        if (entry == nullptr && !appeared)
            return false;
    }

    bool ok = true;
    uint64_t done = 0;
    while (done < length)
    {
        const uint64_t position = offsetInBlock + done;
        const uint64_t windowEnd = entry->windowStart + static_cast<uint64_t>(entry->decoded.size());
        if (position >= entry->windowStart && position < windowEnd)
        {
            const uint64_t n = std::min(length - done, windowEnd - position);
            std::memcpy(out + done, entry->decoded.data() + (position - entry->windowStart), n);
            done += n;
            continue;
        }
        if (!block.IsStreamed())
            break;
        const int result = DecodeNextWindow(entry);
        if (result < 0)
            ok = false;
        if (result != 0)
        {
            // What a partial window holds is still delivered.
            const uint64_t end = entry->windowStart + static_cast<uint64_t>(entry->decoded.size());
            if (ok && position >= entry->windowStart && position < end)
                continue;
            break;
        }
    }
    *produced = done;
    if (cursor != nullptr)
    {
        const bool toEnd = offsetInBlock + done >= block.uncompressedSize;
        if (ok && !toEnd)
        {
            cursor->entry = entry;
            return ok;
        }
        ReleaseCachedBlock(entry);
        return ok;
    }
    ReleaseCachedBlock(entry);
    return ok;
}

ArchiveStorageReader::CachedBlock* ArchiveStorageReader::FindCachedBlock(uint32_t blockIndex, uint64_t offsetInBlock)
{
    const bool streamed = m_Blocks[blockIndex].IsStreamed();
    std::unique_lock<std::mutex> lock(m_CacheMutex);
    // Only the entries holding this block, in array order.
    for (CachedBlock* entry = m_EntriesOfBlock[blockIndex]; entry != nullptr; entry = entry->nextOfBlock)
    {
        if (!streamed)
        {
            // Counted as a user before the mutex goes, so that no one recycles it meanwhile.
            entry->users.fetch_add(1);
            lock.unlock();
            while (entry->busy.load() != 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            lock.lock();
            if (entry->blockIndex == blockIndex)
                return entry;
            entry->users.fetch_sub(1);
            return nullptr;
        }
        if (!CompareAndSet(entry->busy, 0, 1))
            continue;
        const uint64_t end = entry->windowStart + static_cast<uint64_t>(entry->decoded.size());
        if (offsetInBlock >= entry->windowStart && offsetInBlock <= end)
        {
            entry->users.fetch_add(1);
            return entry;
        }
        entry->busy.store(0);
    }
    return nullptr;
}

ArchiveStorageReader::CachedBlock* ArchiveStorageReader::AcquireCachedBlock(uint32_t blockIndex, bool* appeared)
{
    const bool streamed = m_Blocks[blockIndex].IsStreamed();
    std::unique_lock<std::mutex> lock(m_CacheMutex);
    // Another reader may have begun this whole block since the search: share its entry then.
    if (!streamed && m_EntriesOfBlock[blockIndex] != nullptr)
    {
        *appeared = true;
        return nullptr;
    }
    const double now = Now();
    CachedBlock* victim = nullptr;
    // Last uses only grow and a held entry is let go no earlier than now, so after a search that
    // found nothing, no entry can be old enough before the oldest free one it saw comes of age.
    const bool search = now >= m_NoVictimBefore;
    double oldestFree = now;
    const size_t searched = search ? m_Cache.size() : 0;
    for (size_t i = 0; i < searched; ++i)
    {
        CachedBlock* entry = m_Cache[i];
        // Entries in use or used lately cannot be chosen; they are passed over without taking them.
        const double seen = entry->lastUse.load();
        if (entry->users.load() == 0 && seen < oldestFree)
            oldestFree = seen;
        if (entry->users.load() != 0 || now - seen < kMinimumReuseAge || (victim != nullptr && seen >= victim->lastUse.load()))
            continue;
        if (!CompareAndSet(entry->busy, 0, 1))
            continue;
        const double lastUse = entry->lastUse.load();
        if (entry->users.load() == 0 && now - lastUse >= kMinimumReuseAge && (victim == nullptr || lastUse < victim->lastUse.load()))
        {
            if (victim != nullptr)
                victim->busy.store(0);
            victim = entry;
        }
        else
        {
            entry->busy.store(0);
        }
    }
    if (victim == nullptr && search)
        m_NoVictimBefore = oldestFree + kMinimumReuseAge;
    if (victim == nullptr)
    {
        victim = PALVO_NEW(CachedBlock, kMemFile);
        victim->busy.store(1);
        victim->slot = static_cast<uint32_t>(m_Cache.size());
        if (m_Cache.size() == m_Cache.capacity())
            m_Cache.reserve(m_Cache.empty() ? 1 : m_Cache.size() * 2);
        m_Cache.push_back(victim);
    }
    ResetCachedBlock(victim, blockIndex);
    victim->users.store(1);
    lock.unlock();

    const int result = streamed ? DecodeNextWindow(victim) : DecodeWholeBlock(victim);
    if (streamed ? result >= 0 : result == 0)
    {
        if (!streamed)
            victim->busy.store(0);
        return victim;
    }
    lock.lock();
    UnlinkCachedBlock(victim);
    // A failed entry is free at once, whatever its last use.
    m_NoVictimBefore = 0.0;
    victim->blockIndex = kFreeBlock;
    victim->users.fetch_sub(1);
    victim->busy.store(0);
    return nullptr;
}

void ArchiveStorageReader::ReleaseCachedBlock(CachedBlock* entry)
{
    // Every reader, node files included, keeps an entry from reuse for half a second after it lets
    // go: a reader coming back in small reads finds the block still decoded.
    entry->lastUse.store(Now());
    const bool streamed = m_Blocks[entry->blockIndex].IsStreamed();
    entry->users.fetch_sub(1);
    if (streamed)
        entry->busy.store(0);
}

void ArchiveStorageReader::LinkCachedBlock(CachedBlock* entry)
{
    CachedBlock** link = &m_EntriesOfBlock[entry->blockIndex];
    while (*link != nullptr && (*link)->slot < entry->slot)
        link = &(*link)->nextOfBlock;
    entry->nextOfBlock = *link;
    *link = entry;
}

void ArchiveStorageReader::UnlinkCachedBlock(CachedBlock* entry)
{
    if (entry->blockIndex == kFreeBlock)
        return;
    for (CachedBlock** link = &m_EntriesOfBlock[entry->blockIndex]; *link != nullptr; link = &(*link)->nextOfBlock)
    {
        if (*link == entry)
        {
            *link = entry->nextOfBlock;
            entry->nextOfBlock = nullptr;
            return;
        }
    }
}

void ArchiveStorageReader::ResetCachedBlock(CachedBlock* entry, uint32_t blockIndex)
{
    const ArchiveBlockInfo& block = m_Blocks[blockIndex];
    if (entry->streamState != nullptr && (!block.IsStreamed() || block.GetCompression() != entry->streamKind))
    {
        if (IDecompressor* decompressor = GetDecompressor(entry->streamKind))
            decompressor->ReleaseStreamState(entry->streamState);
        entry->streamState = nullptr;
    }
    UnlinkCachedBlock(entry);
    entry->blockIndex = blockIndex;
    LinkCachedBlock(entry);
    entry->windowStart = 0;
    entry->decoded.clear();
    entry->input.clear();
    entry->inputConsumed = 0;
    entry->compressedRead = 0;
    if (block.IsStreamed() && block.GetCompression() != kCompressionNone)
    {
        IDecompressor* decompressor = GetDecompressor(block.GetCompression());
        entry->streamKind = block.GetCompression();
        if (decompressor != nullptr && !decompressor->CreateStreamState(&entry->streamState))
            entry->streamState = nullptr;
    }
}

bool ArchiveStorageReader::ReserveDecoded(CachedBlock* entry, size_t size)
{
    CachedBlock::Decoded& decoded = entry->decoded;
    if (size <= decoded.capacity)
        return true;
    decoded.length = 0;
    if (m_UseLargePages)
    {
        if (uint8_t* bytes = TakeFromArena(size))
        {
            // Heap bytes of an earlier, smaller reservation are given back.
            CachedBlock::Bytes().swap(decoded.heap);
            decoded.bytes = bytes;
            decoded.capacity = size;
            return true;
        }
    }
    decoded.heap.resize(size);
    decoded.bytes = decoded.heap.data();
    decoded.capacity = size;
    return true;
}

uint8_t* ArchiveStorageReader::TakeFromArena(size_t size)
{
    constexpr size_t kAlign = 64;
    const size_t rounded = (size + kAlign - 1) & ~(kAlign - 1);
    std::lock_guard<std::mutex> lock(m_ArenaMutex);
    if (rounded > m_ArenaLeft)
    {
        const size_t granule = PalvoLargePageSize();
        size_t slabSize = std::max(granule, (rounded + granule - 1) / granule * granule);
        void* slab = TakeKeptArchiveSlab(slabSize);
        if (slab == nullptr)
            slab = PalvoAllocateLargePages(slabSize);
        if (slab == nullptr)
            return nullptr;
        m_ArenaSlabs.push_back({slab, slabSize});
        m_ArenaNext = static_cast<uint8_t*>(slab);
        m_ArenaLeft = slabSize;
    }
    uint8_t* bytes = m_ArenaNext;
    m_ArenaNext += rounded;
    m_ArenaLeft -= rounded;
    return bytes;
}

int ArchiveStorageReader::DecodeWholeBlock(CachedBlock* entry)
{
    const ArchiveBlockInfo& block = m_Blocks[entry->blockIndex];
    IDecompressor* decompressor = GetDecompressor(block.GetCompression());
    if (decompressor == nullptr && block.GetCompression() != kCompressionNone)
        return -1;
    entry->windowStart = 0;
    const uint64_t start = m_CompressedStarts[entry->blockIndex];
    // Nothing is allocated for bytes the file does not hold (yet) or the kind cannot produce.
    // The file only grows (a converter may still be writing it): its size is asked again only
    // when a block lies beyond what it was known to hold.
    const uint64_t fileStart = GetFileOffsetOfRaw(start);
    uint64_t fileSize = m_KnownFileSize.load(std::memory_order_relaxed);
    if (fileStart > fileSize || block.compressedSize > fileSize - fileStart)
    {
        std::lock_guard<std::mutex> lock(m_FileMutex);
        fileSize = m_Accessor.Size();
        m_KnownFileSize.store(fileSize, std::memory_order_relaxed);
    }
    if (fileStart > fileSize || block.compressedSize > fileSize - fileStart)
        return 1;
    if (decompressor != nullptr && block.uncompressedSize > GetMaxDecompressedSize(block.GetCompression(), block.compressedSize))
        return -1;
    if (!ReserveDecoded(entry, block.uncompressedSize))
        return -1;
    entry->decoded.resize(block.uncompressedSize);
    uint64_t read = 0;
    if (decompressor == nullptr || block.compressedSize == block.uncompressedSize)
    {
        if (!ReadRaw(start, block.compressedSize, entry->decoded.data(), &read))
            return -2;
        return read == block.compressedSize ? 0 : 1;
    }
    const uint8_t* source = m_LegacyLzmaHeaderSkip ? nullptr : FromReadAhead(fileStart, block.compressedSize, fileSize);
    if (source == nullptr)
    {
        // A whole block's compressed bytes are needed only while it is decoded: they go through a
        // buffer of the decoding thread, reused block after block, rather than one kept per entry.
        static thread_local CachedBlock::Bytes t_Input;
        if (t_Input.size() < block.compressedSize)
            t_Input.resize(block.compressedSize);
        if (!ReadRaw(start, block.compressedSize, t_Input.data(), &read))
            return -2;
        if (read != block.compressedSize)
            return 1;
        source = t_Input.data();
    }
    uint32_t sourceSize = block.compressedSize;
    uint32_t produced = block.uncompressedSize;
    if (!decompressor->Decompress(source, &sourceSize, entry->decoded.data(), &produced) ||
        produced != block.uncompressedSize)
        return -1;
    return 0;
}

const uint8_t* ArchiveStorageReader::FromReadAhead(uint64_t fileStart, uint64_t size, uint64_t knownFileSize)
{
    ReadAheadSpan& span = t_ReadAhead;
    if (span.reader == m_Serial && fileStart >= span.fileStart && size <= span.length && fileStart - span.fileStart <= span.length - size)
        return span.bytes.data() + (fileStart - span.fileStart);
    // Only a block that starts where the last raw read of the file ended (a walk through the
    // archive) begins a span, and only one much smaller than it.
    if (size > kReadAheadSize / 4 || fileStart != GetFilePosition())
        return nullptr;
    // Never past the data area, nor past what the file was known to hold (a converter may still
    // be writing the rest).
    const uint64_t end = std::min(knownFileSize, GetFileOffsetOfRaw(m_CompressedStarts.back()));
    if (end < fileStart || end - fileStart < size)
        return nullptr;
    const uint64_t length = std::min(kReadAheadSize, end - fileStart);
    span.reader = 0;
    if (span.bytes.size() < kReadAheadSize)
        span.bytes.resize(kReadAheadSize);
    uint64_t read = 0;
    bool ok = true;
    {
        std::lock_guard<std::mutex> lock(m_FileMutex);
        ReadRawUnlocked(fileStart, length, span.bytes.data(), &read, &ok);
    }
    // A failed or short span leaves the block to the plain read, which reports it.
    if (!ok || read < size)
        return nullptr;
    span.reader = m_Serial;
    span.fileStart = fileStart;
    span.length = read;
    return span.bytes.data();
}

int ArchiveStorageReader::DecodeNextWindow(CachedBlock* entry)
{
    const ArchiveBlockInfo& block = m_Blocks[entry->blockIndex];
    const bool stored = block.GetCompression() == kCompressionNone;
    IDecompressor* decompressor = stored ? nullptr : GetDecompressor(block.GetCompression());
    if (!stored && decompressor == nullptr)
        return -1;

    entry->windowStart += static_cast<uint32_t>(entry->decoded.size());
    const uint32_t windowSize = std::min<uint32_t>(block.uncompressedSize - entry->windowStart, kStreamWindowSize);
    if (!ReserveDecoded(entry, windowSize))
        return -1;
    entry->decoded.resize(windowSize);
    uint32_t produced = 0;
    int result = 0;
    while (produced < windowSize)
    {
        if (entry->inputConsumed == entry->input.size() && entry->compressedRead < block.compressedSize)
        {
            const uint32_t want = std::min<uint32_t>(block.compressedSize - entry->compressedRead, kStreamWindowSize);
            entry->input.resize(want);
            uint64_t read = 0;
            if (!ReadRaw(m_CompressedStarts[entry->blockIndex] + entry->compressedRead, want, entry->input.data(), &read))
            {
                entry->input.clear();
                entry->inputConsumed = 0;
                result = -2;
                break;
            }
            entry->input.resize(static_cast<size_t>(read));
            entry->inputConsumed = 0;
            entry->compressedRead += static_cast<uint32_t>(read);
        }
        const uint32_t inputLeft = static_cast<uint32_t>(entry->input.size()) - entry->inputConsumed;
        const bool final = entry->compressedRead == block.compressedSize && inputLeft == 0 &&
                           entry->windowStart + windowSize == block.uncompressedSize;
        if (inputLeft == 0 && (!final || stored))
        {
            result = 1;
            break;
        }
        uint32_t sourceSize = inputLeft;
        uint32_t outputSize = windowSize - produced;
        const uint8_t* source = entry->input.data() + entry->inputConsumed;
        if (stored)
        {
            sourceSize = outputSize = std::min(sourceSize, outputSize);
            std::memcpy(entry->decoded.data() + produced, source, sourceSize);
        }
        else if (!decompressor->DecompressStream(entry->streamState, source, &sourceSize, entry->decoded.data() + produced, &outputSize, final))
        {
            result = -1;
            break;
        }
        if (sourceSize == 0 && outputSize == 0)
        {
            result = 1;
            break;
        }
        entry->inputConsumed += sourceSize;
        produced += outputSize;
    }
    entry->decoded.resize(produced);
    return result;
}

bool ArchiveStorageReader::ReadRaw(uint64_t offset, uint64_t length, void* buffer, uint64_t* bytesRead)
{
    *bytesRead = 0;
    // Nothing to read may come with no buffer (an empty block's data()).
    if (length == 0)
        return true;
    std::lock_guard<std::mutex> lock(m_FileMutex);
    bool ok = true;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    if (m_LegacyLzmaHeaderSkip && offset < kLegacyLzmaPropertiesSize)
    {
        const uint64_t head = std::min(length, kLegacyLzmaPropertiesSize - offset);
        ReadRawUnlocked(m_DataOffset + offset, head, out, bytesRead, &ok);
        if (!ok || *bytesRead < head || head == length)
            return ok;
        uint64_t rest = 0;
        ReadRawUnlocked(m_DataOffset + kLegacyLzmaPropertiesSize + kLegacyLzmaSizeField, length - head, out + head, &rest, &ok);
        *bytesRead += rest;
        return ok;
    }
    const uint64_t skip = m_LegacyLzmaHeaderSkip ? kLegacyLzmaSizeField : 0;
    ReadRawUnlocked(m_DataOffset + offset + skip, length, out, bytesRead, &ok);
    return ok;
}

uint64_t ArchiveStorageReader::GetFileOffsetOfRaw(uint64_t offset) const
{
    const bool skipped = m_LegacyLzmaHeaderSkip && offset > kLegacyLzmaPropertiesSize;
    return m_DataOffset + offset + (skipped ? kLegacyLzmaSizeField : 0);
}

void ArchiveStorageReader::ReadRawUnlocked(uint64_t fileOffset, uint64_t length, uint8_t* buffer, uint64_t* bytesRead, bool* ok)
{
    uint64_t read = 0;
    *ok = m_Accessor.ReadAt(fileOffset, length, buffer, &read);
    *bytesRead = *ok ? read : 0;
    m_FilePosition.store(fileOffset + *bytesRead);
}

void ArchiveStorageReader::AddToStreamedDirectory(uint64_t offset, const void* data, uint64_t size)
{
    std::lock_guard<std::mutex> lock(m_DirectoryMutex);
    if (IsDirectoryComplete())
        return;
    ArchiveNodeList nodes;
    if (offset == 0 && m_StreamedDirectory == nullptr)
    {
        BufferStream stream(data, size);
        if (ReadNodes(stream.accessor, m_Header, nodes) == kArchiveReadOK)
        {
            m_Nodes = std::move(nodes);
            m_DirectoryComplete.store(true, std::memory_order_release);
            return;
        }
    }
    if (m_StreamedDirectory == nullptr)
        m_StreamedDirectory = PALVO_NEW(MultiBlocksMemoryFileData, kMemFile, kMemFile, kStreamedDirectoryBlockSize);
    const uint64_t collected = m_StreamedDirectory->GetSize();
    // Only bytes that continue what is collected; a gap would be read as zeros.
    if (offset > collected || offset + size <= collected)
        return;
    const uint64_t skip = collected - offset;
    m_StreamedDirectory->Write(collected, size - skip, static_cast<const uint8_t*>(data) + skip);

    FileAccessor accessor;
    accessor.Open(CreateFileEntryForFile(kMemFile, PALVO_NEW(MemoryFile, kMemFile, kMemFile, m_StreamedDirectory, kReadPermission), true),
                  kReadPermission);
    const bool parsed = ReadNodes(accessor, m_Header, nodes) == kArchiveReadOK;
    accessor.Close();
    if (!parsed)
        return;
    m_Nodes = std::move(nodes);
    m_StreamedDirectory->Release();
    m_StreamedDirectory = nullptr;
    m_DirectoryComplete.store(true, std::memory_order_release);
}
