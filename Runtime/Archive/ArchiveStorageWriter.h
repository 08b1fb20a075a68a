#pragma once

#include <set>
#include <string>
#include <vector>

#include "Runtime/Archive/ArchiveFormat.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

class ICompressor;

// Writes a "PalvoFS" archive from data that arrives in order, cut into blocks and compressed
// block by block, and the nodes that describe it. Gives the CRC-32 of all uncompressed data.
class ArchiveStorageWriter
{
public:
    static constexpr uint32_t kStreamedBlockSize = 0xFFFFFFFFu;
    static constexpr uint32_t kStreamPieceSize = 128 * 1024;

    ArchiveStorageWriter();
    ~ArchiveStorageWriter();
    ArchiveStorageWriter(const ArchiveStorageWriter&) = delete;
    ArchiveStorageWriter& operator=(const ArchiveStorageWriter&) = delete;

    bool Open(const char* path, bool directoryAfterHeader, bool legacyWebSignature);
    bool BeginBlock(bool streamed, uint32_t compression, uint32_t level, uint32_t blockSize);
    bool AddData(const void* data, uint64_t length);
    bool AddNode(const char* path, uint32_t flags, uint64_t offset, uint64_t size);
    bool Finish(uint32_t* crc);

    const ArchiveHeader& GetHeader() const { return m_Header; }
    const ArchiveBlockList& GetBlocks() const { return m_Blocks; }
    const ArchiveNodeList& GetNodes() const { return m_Nodes; }

private:
    bool IsStreamed() const { return (m_Block.flags & kArchiveStreamedBlock) != 0; }
    bool FinishBlock(bool final);
    bool WriteWholeBlock();
    bool WriteStreamed(bool final);
    bool WriteStreamPiece(bool final);
    bool WriteBytes(const void* data, uint64_t size);
    void SetPending(const uint8_t* data, uint64_t size);
    void AppendPending(const uint8_t* data, uint64_t size);
    void ClearPending();
    void ReleaseCompressor();
    bool ReserveHeader(const std::string& path);
    bool Fail(const char* format, const std::string& path);

    std::string m_Path;
    std::string m_OutputPath;
    bool m_DirectoryAtEnd = true;
    FileAccessor m_Output;
    bool m_OutputOpen = false;
    std::set<std::string> m_NodePaths;
    ArchiveHeader m_Header;
    uint8_t m_Reserved[16] = {};
    ArchiveBlockList m_Blocks;
    ArchiveNodeList m_Nodes;
    uint64_t m_UncompressedTotal = 0;
    uint64_t m_StoredTotal = 0;
    uint32_t m_Crc = 0xFFFFFFFFu;
    uint32_t m_Level = 5;
    uint32_t m_BlockSize = 0;
    ICompressor* m_Compressor = nullptr;
    void* m_StreamState = nullptr;

    // The block being filled: caller memory used in place, or our own copy.
    const uint8_t* m_Pending = nullptr;
    uint64_t m_PendingSize = 0;
    uint64_t m_PendingCounted = 0;   // bytes already in the CRC
    std::vector<uint8_t> m_PendingOwned;
    std::vector<uint8_t> m_Compressed;

    ArchiveBlockInfo m_Block;
    bool m_BlockBegun = false;
};
