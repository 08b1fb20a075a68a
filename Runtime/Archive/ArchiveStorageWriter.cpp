#include "Runtime/Archive/ArchiveStorageWriter.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Compression/Compression.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Utilities/Hashes.h"
#include "Runtime/Utilities/Word.h"

namespace
{
constexpr uint64_t kCopyPieceSize = 32 * 1024;
constexpr uint32_t kMaxBlockSize = 0xFFFFFFFFu;
}

ArchiveStorageWriter::ArchiveStorageWriter()
{
}

ArchiveStorageWriter::~ArchiveStorageWriter()
{
    ReleaseCompressor();
    if (m_OutputOpen)
        m_Output.Close();
}

bool ArchiveStorageWriter::Fail(const char* format, const std::string& path)
{
    ErrorString(FormatString(format, path.c_str()).c_str());
    return false;
}

void ArchiveStorageWriter::ReleaseCompressor()
{
    if (m_Compressor != nullptr && m_StreamState != nullptr)
        m_Compressor->ReleaseStreamState(m_StreamState);
    m_StreamState = nullptr;
    PALVO_DELETE(m_Compressor, kMemFile);
    m_Compressor = nullptr;
}

bool ArchiveStorageWriter::ReserveHeader(const std::string&)
{
    if (!m_Output.SetLength(m_Header.GetHeaderSize()) || !m_Output.Seek(0, kEnd))
        return Fail("Unable to reserve header in the archive file: '%s'", m_Path);
    return true;
}

bool ArchiveStorageWriter::Open(const char* path, bool directoryAfterHeader, bool legacyWebSignature)
{
    m_Path = path;
    m_Nodes.clear();
    m_NodePaths.clear();
    m_Blocks.clear();
    m_UncompressedTotal = m_StoredTotal = 0;
    m_Crc = CRC32Begin();
    m_Header = ArchiveHeader();
    m_DirectoryAtEnd = !directoryAfterHeader;
    m_Header.flags = m_DirectoryAtEnd ? static_cast<uint32_t>(kArchiveDirectoryAtEnd) : 0u;
    if (legacyWebSignature)
        m_Header.UseLegacyWebSignature();

    m_OutputPath = directoryAfterHeader ? m_Path + ".tmp" : m_Path;
    if (!m_Output.Open(m_OutputPath.c_str(), kWritePermission))
    {
        m_Output.Close();
        ErrorString(FormatString("Unable to open archive file for writing: '%s'", m_OutputPath.c_str()).c_str());
        return false;
    }
    m_OutputOpen = true;
    return m_DirectoryAtEnd ? ReserveHeader(m_Path) : true;
}

bool ArchiveStorageWriter::BeginBlock(bool streamed, uint32_t compression, uint32_t level, uint32_t blockSize)
{
    if (m_BlockBegun && !FinishBlock(true))
        return false;
    if (!streamed && blockSize == 0)
        return false;
    if (m_Compressor != nullptr && m_Compressor->GetCompressionType() != compression)
        ReleaseCompressor();
    if (compression != kCompressionNone && m_Compressor == nullptr)
    {
        m_Compressor = CreateCompressor(compression, kMemFile);
        if (m_Compressor == nullptr)
            return false;
    }
    if (streamed && m_Compressor != nullptr && m_StreamState == nullptr &&
        !m_Compressor->CreateStreamState(&m_StreamState, static_cast<int>(level)))
    {
        m_StreamState = nullptr;
        return false;
    }
    m_Level = level;
    m_BlockSize = blockSize;
    m_Block = ArchiveBlockInfo();
    m_Block.flags = static_cast<uint16_t>((streamed ? kArchiveStreamedBlock : 0) | (compression & kArchiveBlockCompressionMask));
    m_BlockBegun = true;
    return true;
}

void ArchiveStorageWriter::SetPending(const uint8_t* data, uint64_t size)
{
    m_PendingOwned.clear();
    m_Pending = data;
    m_PendingSize = size;
    m_PendingCounted = 0;
}

void ArchiveStorageWriter::AppendPending(const uint8_t* data, uint64_t size)
{
    if (m_Pending != m_PendingOwned.data() || m_PendingOwned.size() != m_PendingSize)
        m_PendingOwned.assign(m_Pending, m_Pending + m_PendingSize);
    m_PendingOwned.insert(m_PendingOwned.end(), data, data + size);
    m_Pending = m_PendingOwned.data();
    m_PendingSize = m_PendingOwned.size();
}

void ArchiveStorageWriter::ClearPending()
{
    m_PendingOwned.clear();
    m_Pending = nullptr;
    m_PendingSize = 0;
    m_PendingCounted = 0;
}

bool ArchiveStorageWriter::AddData(const void* data, uint64_t length)
{
    if (!m_BlockBegun)
        return Fail("BeginBlock must be called before adding any data to the archive '%s'!", m_Path);
    const uint8_t* in = static_cast<const uint8_t*>(data);
    if (IsStreamed())
    {
        if (m_PendingSize != 0)
        {
            ErrorString("Compression buffer must not be used for the streamed block!");
            return false;
        }
        SetPending(in, length);
        const bool ok = WriteStreamed(false);
        ClearPending();
        return ok;
    }
    uint64_t done = 0;
    while (done < length)
    {
        const uint64_t n = std::min<uint64_t>(length - done, m_BlockSize - m_PendingSize);
        if (m_PendingSize == 0 && n == m_BlockSize)
            SetPending(in + done, n);
        else if (m_PendingSize == 0)
        {
            SetPending(nullptr, 0);
            AppendPending(in + done, n);
        }
        else
            AppendPending(in + done, n);
        done += n;
        if (m_PendingSize >= m_BlockSize && !WriteWholeBlock())
            return false;
    }
    // Caller memory is only used in place while this call runs.
    if (m_PendingSize != 0 && m_Pending != m_PendingOwned.data())
        AppendPending(nullptr, 0);
    return true;
}

bool ArchiveStorageWriter::WriteBytes(const void* data, uint64_t size)
{
    uint64_t written = 0;
    return m_Output.Write(size, data, &written) && written == size;
}

bool ArchiveStorageWriter::WriteWholeBlock()
{
    if (m_PendingSize == 0)
        return true;
    m_Crc = CRC32Update(m_Crc, m_Pending, m_PendingSize);
    const uint32_t length = static_cast<uint32_t>(m_PendingSize);
    const uint8_t* bytes = m_Pending;
    uint32_t stored = length;
    if (m_Compressor != nullptr)
    {
        m_Compressed.resize(length);
        uint32_t produced = length;
        if (m_Compressor->Compress(m_Pending, length, m_Compressed.data(), &produced, static_cast<int>(m_Level)) && produced < length)
        {
            bytes = m_Compressed.data();
            stored = produced;
        }
    }
    if (!WriteBytes(bytes, stored))
        return Fail("Failed to write compressed chunk to the archive '%s'!", m_Path);
    m_UncompressedTotal += length;
    m_StoredTotal += stored;
    m_Block.uncompressedSize = length;
    m_Block.compressedSize = stored;
    m_Blocks.push_back(m_Block);
    m_Block.uncompressedSize = m_Block.compressedSize = 0;
    ClearPending();
    return true;
}

bool ArchiveStorageWriter::WriteStreamPiece(bool final)
{
    if (m_PendingCounted < m_PendingSize)
        m_Crc = CRC32Update(m_Crc, m_Pending + m_PendingCounted, m_PendingSize - m_PendingCounted);
    m_PendingCounted = m_PendingSize;
    uint64_t consumed = 0;
    uint64_t written = 0;
    if (m_Compressor == nullptr)
    {
        if (m_PendingSize > 0 && !WriteBytes(m_Pending, m_PendingSize))
            return Fail("Failed to write compressed stream to the archive '%s'!", m_Path);
        consumed = written = m_PendingSize;
    }
    else
    {
        m_Compressed.resize(kStreamPieceSize);
        for (;;)
        {
            const uint64_t left = m_PendingSize - consumed;
            uint32_t sourceSize = static_cast<uint32_t>(std::min<uint64_t>(left, kMaxBlockSize));
            uint32_t outputSize = kStreamPieceSize;
            if (!m_Compressor->CompressStream(m_StreamState, m_Pending + consumed, &sourceSize, m_Compressed.data(), &outputSize,
                                              final && left == 0))
                return Fail("Failed to compress stream when creating archive '%s'!", m_Path);
            if (outputSize == 0 && sourceSize == 0)
                break;
            if (outputSize > 0 && !WriteBytes(m_Compressed.data(), outputSize))
                return Fail("Failed to write compressed stream to the archive '%s'!", m_Path);
            consumed += sourceSize;
            written += outputSize;
        }
    }
    m_UncompressedTotal += consumed;
    m_StoredTotal += written;
    m_Block.uncompressedSize += static_cast<uint32_t>(consumed);
    m_Block.compressedSize += static_cast<uint32_t>(written);
    if (final && m_Block.uncompressedSize > 0)
    {
        m_Blocks.push_back(m_Block);
        m_Block.uncompressedSize = m_Block.compressedSize = 0;
    }
    return true;
}

bool ArchiveStorageWriter::WriteStreamed(bool final)
{
    // A block record counts at most 4 GiB - 1 bytes: what passes that goes on in a new record.
    while (m_Block.uncompressedSize + m_PendingSize > kMaxBlockSize)
    {
        const uint64_t fits = kMaxBlockSize - m_Block.uncompressedSize;
        const uint8_t* rest = m_Pending + fits;
        const uint64_t restSize = m_PendingSize - fits;
        m_PendingSize = fits;
        if (!WriteStreamPiece(true))
            return false;
        m_Pending = rest;
        m_PendingSize = restSize;
        m_PendingCounted = 0;
        if (m_Compressor != nullptr && !m_Compressor->CreateStreamState(&m_StreamState, static_cast<int>(m_Level)))
            return false;
    }
    return WriteStreamPiece(final);
}

bool ArchiveStorageWriter::FinishBlock(bool final)
{
    if (!m_BlockBegun)
        return Fail("BeginBlock must be called before adding any data to the archive '%s'!", m_Path);
    if (!IsStreamed())
        return WriteWholeBlock();
    const bool ok = WriteStreamed(final);
    ClearPending();
    return ok;
}

bool ArchiveStorageWriter::AddNode(const char* path, uint32_t flags, uint64_t offset, uint64_t size)
{
    if (!m_NodePaths.insert(path).second)
    {
        ErrorString(FormatString("Node '%s' already exists in the archive", path).c_str());
        return false;
    }
    for (const ArchiveNode& node : m_Nodes)
    {
        if (node.offset < offset + size && offset < node.offset + node.size)
        {
            m_NodePaths.erase(path);
            ErrorString(FormatString("Node '%s' overlaps with existing node '%s' in the archive", path, node.path.c_str()).c_str());
            return false;
        }
    }
    ArchiveNode node;
    node.offset = offset;
    node.size = size;
    node.flags = flags;
    node.path = path;
    m_Nodes.push_back(node);
    return true;
}

bool ArchiveStorageWriter::Finish(uint32_t* crc)
{
    if (!FinishBlock(true))
        return Fail("Unable to process final block of to archive file: '%s'", m_Path);
    m_BlockBegun = false;
    ReleaseCompressor();

    if (!m_DirectoryAtEnd)
    {
        if (!m_Output.Close())
            return Fail("Failed to close temporary archive file: '%s'", m_OutputPath);
        m_OutputOpen = false;
        if (!m_Output.Open(m_Path.c_str(), kWritePermission))
        {
            m_Output.Close();
            return Fail("Unable to open final archive file for writing: %s", m_Path);
        }
        m_OutputOpen = true;
        if (!ReserveHeader(m_Path))
            return false;
    }
    m_Crc = CRC32End(m_Crc);

    std::vector<uint8_t> directory;
    SerializeBlocksInfo(directory, m_Reserved, m_Blocks);
    SerializeNodes(directory, m_Nodes);
    const uint32_t plainSize = static_cast<uint32_t>(directory.size());
    uint32_t storedSize = plainSize;
    uint32_t compression = kCompressionNone;
    // The directory kind has no compressor, so directories are stored as they are.
    if (ICompressor* compressor = CreateCompressor(kCompressionLz4HC, kMemFile))
    {
        std::vector<uint8_t> packed(plainSize);
        uint32_t produced = plainSize;
        if (compressor->Compress(directory.data(), plainSize, packed.data(), &produced, 1) && produced < plainSize)
        {
            packed.resize(produced);
            directory.swap(packed);
            storedSize = produced;
            compression = kCompressionLz4HC;
        }
        PALVO_DELETE(compressor, kMemFile);
    }
    m_Header.compressedDirectorySize = storedSize;
    m_Header.uncompressedDirectorySize = plainSize;
    m_Header.flags = (m_Header.flags & ~0x7Fu) | kArchiveDirectoryWithBlocks | compression;
    m_Header.totalSize = storedSize + m_Header.GetHeaderSize() + m_StoredTotal;
    if (!WriteBytes(directory.data(), directory.size()))
        return Fail("Unable to write directory to archive file: '%s'", m_Path);

    if (!m_DirectoryAtEnd)
    {
        FileAccessor temporary;
        if (!temporary.Open(m_OutputPath.c_str(), kReadPermission))
        {
            temporary.Close();
            return Fail("Unable to open temporary archive file for reading: '%s'", m_OutputPath);
        }
        std::vector<uint8_t> piece(kCopyPieceSize);
        uint64_t copied = 0;
        for (;;)
        {
            uint64_t read = 0;
            if (!temporary.Read(piece.size(), piece.data(), &read) || read == 0)
                break;
            if (!WriteBytes(piece.data(), read))
                break;
            copied += read;
            if (read < piece.size())
                break;
        }
        temporary.Close();
        if (copied != m_StoredTotal)
            return Fail("Copying data failed when creating archive file: '%s'", m_Path);
        DeleteFileOrDirectory(m_OutputPath);
    }

    if (!m_Output.Seek(0, kBeginning))
        return Fail("Unable to seek archive file: '%s'", m_Path);
    if (!WriteArchiveHeader(m_Output, m_Header))
        return Fail("Unable to write header to archive file: '%s'", m_Path);
    const uint64_t expected = m_Header.GetHeaderSize() + m_StoredTotal + m_Header.compressedDirectorySize;
    const uint64_t actual = m_Output.Size();
    if (actual != expected)
    {
        ErrorString(FormatString("Mismatching archive size: '%s'. Expected %llu, got %llu", m_Path.c_str(),
                                 static_cast<unsigned long long>(expected), static_cast<unsigned long long>(actual)).c_str());
        return false;
    }
    m_OutputOpen = false;
    if (!m_Output.Close())
        return Fail("Failed to close archive file: '%s'", m_Path);
    if (crc != nullptr)
        *crc = m_Crc;
    return true;
}
