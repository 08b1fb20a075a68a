/*
 * Reads and writes the parts of an archive that describe its contents: the header, the block list
 * and the node list. Integers are stored big-endian and strings end with a NUL.
 * ReadArchiveSignature comes first and ReadArchiveHeader continues right behind it, relying on the
 * signature it left in the header. Readers return a result code that separates cut-short data from
 * invalid data, and writers build all their bytes in memory before one write. Each reader, its
 * serialiser and the size functions must agree on field order and widths.
 */
#include "Runtime/Archive/ArchiveFormat.h"

#include <cstring>

#include "Runtime/Archive/LegacyArchive.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

const char* const kArchiveSignature = "PalvoFS";
const char* const kArchiveWebSignature = "PalvoWeb";
const char* const kArchiveRawSignature = "PalvoRaw";
const char* const kArchiveLegacySignature = "PalvoArchive";

namespace
{
// A short read counts as a failure, so callers do not see partly filled values.
bool ReadExactly(FileAccessor& stream, void* buffer, uint64_t size)
{
    uint64_t read = 0;
    return stream.Read(size, buffer, &read) && read == size;
}

template<class T>
bool ReadBigEndian(FileAccessor& stream, T& value)
{
    uint8_t bytes[sizeof(T)];
    if (!ReadExactly(stream, bytes, sizeof(T)))
        return false;
    T result = 0;
    // The first byte ends up highest: 0x01 then 0x02 gives 0x0102, or 258. The value is assigned
    // after a complete read, so a failure leaves it as it was.
    for (uint8_t b : bytes)
        result = static_cast<T>((result << 8) | b);
    value = result;
    return true;
}

template<class T>
void AppendBigEndian(std::vector<uint8_t>& out, T value)
{
    // The shift is signed so that the loop can end below zero. A 16-bit 258 is written with shifts
    // 8 and 0, as the bytes 1 and 2.
    for (int shift = static_cast<int>(sizeof(T) * 8) - 8; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

bool WriteAll(FileAccessor& stream, const std::vector<uint8_t>& bytes)
{
    uint64_t written = 0;
    return stream.Write(bytes.size(), bytes.data(), &written) && written == bytes.size();
}
}

bool ReadArchiveU16(FileAccessor& stream, uint16_t& value) { return ReadBigEndian(stream, value); }
bool ReadArchiveU32(FileAccessor& stream, uint32_t& value) { return ReadBigEndian(stream, value); }
bool ReadArchiveU64(FileAccessor& stream, uint64_t& value) { return ReadBigEndian(stream, value); }

// The limit does not count the NUL: with 4, "abcd" is accepted and a fifth character fails. On
// failure the value holds the characters read so far.
bool ReadArchiveString(FileAccessor& stream, std::string& value, size_t maxLength)
{
    value.clear();
    char c;
    for (;;)
    {
        if (!ReadExactly(stream, &c, 1))
            return false;
        if (c == '\0')
            return true;
        if (value.size() == maxLength)
            return false;
        value.push_back(c);
    }
}

// Skips by reading, so running out of data is noticed: 150 bytes go as 64, 64 and 22.
bool SkipArchiveBytes(FileAccessor& stream, uint64_t count)
{
    uint8_t scratch[64];
    while (count > 0)
    {
        const uint64_t n = count < sizeof(scratch) ? count : sizeof(scratch);
        if (!ReadExactly(stream, scratch, n))
            return false;
        count -= n;
    }
    return true;
}

// A position at or past the end gives 0 rather than wrapping. The record count checks below depend
// on that.
uint64_t GetRemainingArchiveBytes(FileAccessor& stream)
{
    const uint64_t size = stream.Size();
    const uint64_t position = stream.Tell();
    return position < size ? size - position : 0;
}

void AppendArchiveU16(std::vector<uint8_t>& out, uint16_t value) { AppendBigEndian(out, value); }
void AppendArchiveU32(std::vector<uint8_t>& out, uint32_t value) { AppendBigEndian(out, value); }
void AppendArchiveU64(std::vector<uint8_t>& out, uint64_t value) { AppendBigEndian(out, value); }

// A NUL inside the value would end the string early when it is read back.
void AppendArchiveString(std::vector<uint8_t>& out, const std::string& value)
{
    out.insert(out.end(), value.begin(), value.end());
    out.push_back(0);
}

// ---------------------------------------------------------------------------------------------
// Header

ArchiveHeader::ArchiveHeader()
    : signature(kArchiveSignature), formatVersion(kArchiveFormatVersion), playerVersion("5.x.x"), engineVersion("5.3.1f1")
{
}

void ArchiveHeader::UseLegacyWebSignature()
{
    signature = kArchiveWebSignature;
    flags |= kArchiveLegacyWebSignature;
}

uint64_t ArchiveHeader::GetHeaderSize() const
{
    // Three NULs and 4 + 8 + 4 + 4 + 4 bytes of integers; the web signature is what the file holds.
    const uint64_t versions = playerVersion.size() + engineVersion.size();
    if (flags & kArchiveLegacyWebSignature)
        return versions + std::strlen(kArchiveWebSignature) + 28;
    // The default versions take 5 and 7 characters and the signature 7, so a default header is 5 +
    // 7 + 7 + 27 = 46 bytes.
    return versions + signature.size() + 27;
}

uint64_t ArchiveHeader::GetDirectoryOffset() const
{
    if (!IsFormat6())
        return compressedDirectorySize;
    // Counted back from the end: 1000 bytes in total with an 80-byte directory put it at 920. A
    // total of 0 means the size is not known, and so neither is the offset.
    if (flags & kArchiveDirectoryAtEnd)
        return totalSize == 0 ? kArchiveUnknownOffset : totalSize - compressedDirectorySize;
    return GetHeaderSize();
}

uint64_t ArchiveHeader::GetDataOffset() const
{
    // Legacy headers keep where their data starts as the directory size.
    if (!IsFormat6())
        return compressedDirectorySize;
    // With a 46-byte header and an 80-byte directory, data starts at 126 if the directory follows
    // the header and at 46 if it is at the end.
    uint64_t offset = GetHeaderSize();
    if ((flags & kArchiveDirectoryAtEnd) == 0)
        offset += compressedDirectorySize;
    return offset;
}

// How much of the archive, counted from its start, must be present before the directory can be
// read. For a directory at the end this comes to the total size, and 0 is the answer while that is
// unknown.
uint64_t ArchiveHeader::GetBytesNeededForDirectory() const
{
    if (IsWebOrRaw())
        return compressedDirectorySize;
    if ((flags & kArchiveDirectoryAtEnd) && totalSize == 0)
        return 0;
    return GetDirectoryOffset() + compressedDirectorySize;
}

// Leaves the stream just behind the signature on success, where ReadArchiveHeader expects it. The
// low seven flag bits are reset for the older signatures, whose directory layout is set here and
// not read from a flags word.
int ReadArchiveSignature(FileAccessor& stream, ArchiveHeader& header)
{
    // Bounded: a stream still arriving that is not an archive is refused at once, not read to its end.
    if (!ReadArchiveString(stream, header.signature, kArchiveSignatureMaxLength))
        return kArchiveReadInvalid;
    if (header.signature == kArchiveSignature)
        return kArchiveReadOK;
    if (header.signature == kArchiveLegacySignature || header.signature == kArchiveRawSignature)
    {
        header.flags = (header.flags & ~0x7Fu) | kArchiveDirectoryWithBlocks;
        return kArchiveReadOK;
    }
    if (header.signature == kArchiveWebSignature)
    {
        const uint64_t afterSignature = stream.Tell();
        uint32_t version = 0;
        // A web signature can stand before a header of the current format. The integer behind it
        // tells: if it is the current format version, the signature is replaced, so that
        // ReadArchiveHeader accepts it, and the flag records what the file holds.
        if (ReadArchiveU32(stream, version) && version == kArchiveFormatVersion)
        {
            header.signature = kArchiveSignature;
            header.flags |= kArchiveLegacyWebSignature;
        }
        // The version was only looked at, so the stream goes back for the header reader to read it
        // again.
        stream.Seek(static_cast<int64_t>(afterSignature), kBeginning);
        header.flags &= ~0x7Fu;
        return kArchiveReadOK;
    }
    return kArchiveReadInvalid;
}

// Consumes the bytes it reads, so a caller that goes on to parse the archive has to seek back
// first.
bool IsArchiveSignature(FileAccessor& stream)
{
    std::string signature;
    if (!ReadArchiveString(stream, signature, kArchiveSignatureMaxLength))
        return false;
    return signature == kArchiveSignature || signature == kArchiveWebSignature || signature == kArchiveRawSignature ||
           signature == kArchiveLegacySignature;
}

int ReadArchiveHeader(FileAccessor& stream, ArchiveHeader& header)
{
    // The signature must already be in the header, so ReadArchiveSignature has to run before this.
    if (header.signature != kArchiveSignature)
        return kArchiveReadInvalid;
    uint32_t flags = 0;
    if (!ReadArchiveU32(stream, header.formatVersion) || !ReadArchiveString(stream, header.playerVersion) ||
        !ReadArchiveString(stream, header.engineVersion) || !ReadArchiveU64(stream, header.totalSize) ||
        !ReadArchiveU32(stream, header.compressedDirectorySize) || !ReadArchiveU32(stream, header.uncompressedDirectorySize) ||
        !ReadArchiveU32(stream, flags))
        return kArchiveReadTruncated;
    // The web-signature mark comes from the signature, not from the stored word.
    header.flags = flags | (header.flags & kArchiveLegacyWebSignature);
    // The limit is applied to the stored word, before the web-signature mark is merged in. On an
    // invalid result the header's fields have already been overwritten.
    if (header.formatVersion > kArchiveFormatVersion || header.compressedDirectorySize > header.uncompressedDirectorySize ||
        flags > kArchiveMaxHeaderFlags)
        return kArchiveReadInvalid;
    return kArchiveReadOK;
}

// The field order is the one ReadArchiveSignature and ReadArchiveHeader read; a change here needs
// the same change there.
void SerializeArchiveHeader(std::vector<uint8_t>& out, const ArchiveHeader& header)
{
    AppendArchiveString(out, header.signature);
    AppendArchiveU32(out, header.formatVersion);
    AppendArchiveString(out, header.playerVersion);
    AppendArchiveString(out, header.engineVersion);
    AppendArchiveU64(out, header.totalSize);
    AppendArchiveU32(out, header.compressedDirectorySize);
    AppendArchiveU32(out, header.uncompressedDirectorySize);
    AppendArchiveU32(out, header.flags);
}

bool WriteArchiveHeader(FileAccessor& stream, const ArchiveHeader& header)
{
    std::vector<uint8_t> bytes;
    SerializeArchiveHeader(bytes, header);
    return WriteAll(stream, bytes);
}

// ---------------------------------------------------------------------------------------------
// Directory

int ReadBlocksInfo(FileAccessor& stream, uint8_t reserved[16], ArchiveBlockList& blocks)
{
    blocks.clear();
    uint32_t count = 0;
    // The count is checked against the bytes left before anything is reserved, so a damaged count
    // fails here instead of causing a huge allocation. The product is taken in 64 bits because it
    // could wrap in 32.
    if (!ReadExactly(stream, reserved, 16) || !ReadArchiveU32(stream, count) ||
        uint64_t(count) * kArchiveBlockRecordSize > GetRemainingArchiveBytes(stream))
        return kArchiveReadTruncated;
    blocks.reserve(count);
    // If a record fails, the list keeps the blocks read up to then, so callers should go by the
    // result code.
    for (uint32_t i = 0; i < count; ++i)
    {
        ArchiveBlockInfo block;
        if (!ReadArchiveU32(stream, block.uncompressedSize) || !ReadArchiveU32(stream, block.compressedSize) ||
            !ReadArchiveU16(stream, block.flags))
            return kArchiveReadTruncated;
        blocks.push_back(block);
    }
    return kArchiveReadOK;
}

void SerializeBlocksInfo(std::vector<uint8_t>& out, const uint8_t reserved[16], const ArchiveBlockList& blocks)
{
    // The 16 reserved bytes are passed through unchanged, as ReadBlocksInfo hands them out.
    out.insert(out.end(), reserved, reserved + 16);
    AppendArchiveU32(out, static_cast<uint32_t>(blocks.size()));
    for (const ArchiveBlockInfo& block : blocks)
    {
        AppendArchiveU32(out, block.uncompressedSize);
        AppendArchiveU32(out, block.compressedSize);
        AppendArchiveU16(out, block.flags);
    }
}

bool WriteBlocksInfo(FileAccessor& stream, const uint8_t reserved[16], const ArchiveBlockList& blocks)
{
    std::vector<uint8_t> bytes;
    SerializeBlocksInfo(bytes, reserved, blocks);
    return WriteAll(stream, bytes);
}

int ReadNodes(FileAccessor& stream, const ArchiveHeader& header, ArchiveNodeList& nodes)
{
    if (header.signature == kArchiveLegacySignature)
        return kArchiveReadInvalid;
    if (header.IsWebOrRaw())
        return ReadLegacyNodes(stream, nodes);
    // Needed because ReadNodeRecords appends to the list and does not clear it.
    nodes.clear();
    return ReadNodeRecords(stream, nodes);
}

int ReadNodeRecords(FileAccessor& stream, ArchiveNodeList& nodes)
{
    uint32_t count = 0;
    // Paths vary in length, so this checks just the fixed part of the records; a path that runs
    // past the end is caught in the loop.
    if (!ReadArchiveU32(stream, count) || uint64_t(count) * kArchiveNodeRecordSize > GetRemainingArchiveBytes(stream))
        return kArchiveReadTruncated;
    for (uint32_t i = 0; i < count; ++i)
    {
        ArchiveNode node;
        if (!ReadArchiveU64(stream, node.offset) || !ReadArchiveU64(stream, node.size) || !ReadArchiveU32(stream, node.flags) ||
            !ReadArchiveString(stream, node.path))
            return kArchiveReadTruncated;
        nodes.push_back(std::move(node));
    }
    return kArchiveReadOK;
}

void SerializeNodes(std::vector<uint8_t>& out, const ArchiveNodeList& nodes)
{
    AppendArchiveU32(out, static_cast<uint32_t>(nodes.size()));
    for (const ArchiveNode& node : nodes)
    {
        AppendArchiveU64(out, node.offset);
        AppendArchiveU64(out, node.size);
        AppendArchiveU32(out, node.flags);
        AppendArchiveString(out, node.path);
    }
}

bool WriteNodes(FileAccessor& stream, const ArchiveNodeList& nodes)
{
    std::vector<uint8_t> bytes;
    SerializeNodes(bytes, nodes);
    return WriteAll(stream, bytes);
}

uint64_t GetBlocksInfoSize(const ArchiveBlockList& blocks)
{
    // Has to match what SerializeBlocksInfo writes: 16 reserved bytes and a 4-byte count, then 10
    // bytes for each block, so three blocks take 50.
    return kArchiveBlockListHeaderSize + kArchiveBlockRecordSize * static_cast<uint64_t>(blocks.size());
}

uint64_t GetNodesSize(const ArchiveNodeList& nodes)
{
    // The 4 bytes are the node count. SerializeNodes then writes 20 bytes of integers, the path
    // and its NUL for each node, so a single node "level0" takes 4 + 20 + 6 + 1 = 31 bytes.
    uint64_t size = 4;
    for (const ArchiveNode& node : nodes)
        size += kArchiveNodeRecordSize + node.path.size();
    return size;
}
