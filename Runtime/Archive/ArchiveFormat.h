#pragma once

#include <cstdint>
#include <string>
#include <vector>

class FileAccessor;

// The "PalvoFS" archive: header, directory (block list and node list) and data area. Every
// integer in the header and directory is big-endian; strings end with one NUL.

enum ArchiveHeaderFlags : uint32_t
{
    kArchiveDirectoryCompressionMask = 0x3F,
    kArchiveDirectoryWithBlocks = 0x40,
    kArchiveDirectoryAtEnd = 0x80,
    kArchiveLegacyWebSignature = 0x100,
    kArchiveMaxHeaderFlags = 0x1FF,
};

enum ArchiveBlockFlags : uint16_t
{
    kArchiveBlockCompressionMask = 0x3F,
    kArchiveStreamedBlock = 0x40,
};

enum ArchiveNodeFlags : uint32_t
{
    kArchiveNodeDirectory = 0x1,
    kArchiveNodeSerializedFile = 0x4,
};

// Result codes of the header and directory readers: the caller may retry a truncated input once
// more bytes exist; invalid content stays invalid.
enum ArchiveReadResult : int
{
    kArchiveReadOK = 0,
    kArchiveReadTruncated = 1,
    kArchiveReadInvalid = -1,
};

constexpr uint32_t kArchiveFormatVersion = 6;
constexpr uint32_t kArchiveCompressionKinds = 5;   // 0..3 known, 4 stands for every unknown kind
extern const char* const kArchiveSignature;        // "PalvoFS"
extern const char* const kArchiveWebSignature;     // "PalvoWeb"
extern const char* const kArchiveRawSignature;     // "PalvoRaw"
extern const char* const kArchiveLegacySignature;  // "PalvoArchive"
// The longest of them: a signature is never looked for further into a stream.
constexpr size_t kArchiveSignatureMaxLength = 12;

struct ArchiveHeader
{
    std::string signature;
    uint32_t formatVersion;
    std::string playerVersion;
    std::string engineVersion;
    uint64_t totalSize = 0;
    uint32_t compressedDirectorySize = 0;
    uint32_t uncompressedDirectorySize = 0;
    uint32_t flags = 0;

    ArchiveHeader();
    void UseLegacyWebSignature();

    bool IsFormat6() const { return signature == kArchiveSignature; }
    bool IsWebOrRaw() const { return signature == kArchiveWebSignature || signature == kArchiveRawSignature; }
    uint32_t GetDirectoryCompression() const { return flags & kArchiveDirectoryCompressionMask; }

    uint64_t GetHeaderSize() const;
    uint64_t GetDirectoryOffset() const;   // all bits set when unknown
    uint64_t GetDataOffset() const;
    uint64_t GetBytesNeededForDirectory() const;
};

struct ArchiveBlockInfo
{
    uint32_t uncompressedSize = 0;
    uint32_t compressedSize = 0;
    uint16_t flags = 0;

    uint32_t GetCompression() const { return flags & kArchiveBlockCompressionMask; }
    bool IsStreamed() const { return (flags & kArchiveStreamedBlock) != 0; }
};

struct ArchiveNode
{
    uint64_t offset = 0;
    uint64_t size = 0;
    uint32_t flags = 0;
    std::string path;
};

typedef std::vector<ArchiveBlockInfo> ArchiveBlockList;
typedef std::vector<ArchiveNode> ArchiveNodeList;

constexpr uint64_t kArchiveUnknownOffset = ~0ull;
constexpr uint32_t kArchiveBlockListHeaderSize = 20;   // reserved bytes and count
constexpr uint32_t kArchiveBlockRecordSize = 10;
constexpr uint32_t kArchiveNodeRecordSize = 21;        // without the path

// Sequential big-endian reads from an accessor; false on a short read.
bool ReadArchiveU16(FileAccessor& stream, uint16_t& value);
bool ReadArchiveU32(FileAccessor& stream, uint32_t& value);
// A node count and that many node records (offset, size, flags, path), appended to nodes.
int ReadNodeRecords(FileAccessor& stream, ArchiveNodeList& nodes);
bool ReadArchiveU64(FileAccessor& stream, uint64_t& value);
// Reads bytes up to and including a NUL; false when a read fails before it, or when more than
// maxLength bytes come before it.
bool ReadArchiveString(FileAccessor& stream, std::string& value, size_t maxLength = SIZE_MAX);
bool SkipArchiveBytes(FileAccessor& stream, uint64_t count);
// Bytes between the stream's position and its end: a count read from the stream is checked
// against them before anything is allocated for it.
uint64_t GetRemainingArchiveBytes(FileAccessor& stream);

void AppendArchiveU16(std::vector<uint8_t>& out, uint16_t value);
void AppendArchiveU32(std::vector<uint8_t>& out, uint32_t value);
void AppendArchiveU64(std::vector<uint8_t>& out, uint64_t value);
void AppendArchiveString(std::vector<uint8_t>& out, const std::string& value);

int ReadArchiveSignature(FileAccessor& stream, ArchiveHeader& header);
bool IsArchiveSignature(FileAccessor& stream);
// Reads what follows the signature of a format-6 header.
int ReadArchiveHeader(FileAccessor& stream, ArchiveHeader& header);
bool WriteArchiveHeader(FileAccessor& stream, const ArchiveHeader& header);
void SerializeArchiveHeader(std::vector<uint8_t>& out, const ArchiveHeader& header);

int ReadBlocksInfo(FileAccessor& stream, uint8_t reserved[16], ArchiveBlockList& blocks);
bool WriteBlocksInfo(FileAccessor& stream, const uint8_t reserved[16], const ArchiveBlockList& blocks);
void SerializeBlocksInfo(std::vector<uint8_t>& out, const uint8_t reserved[16], const ArchiveBlockList& blocks);

// A "PalvoRaw" or "PalvoWeb" header reads the legacy node list; a "PalvoArchive" header has its
// nodes read with the header and gives -1.
int ReadNodes(FileAccessor& stream, const ArchiveHeader& header, ArchiveNodeList& nodes);
bool WriteNodes(FileAccessor& stream, const ArchiveNodeList& nodes);
void SerializeNodes(std::vector<uint8_t>& out, const ArchiveNodeList& nodes);

uint64_t GetBlocksInfoSize(const ArchiveBlockList& blocks);
uint64_t GetNodesSize(const ArchiveNodeList& nodes);
