#include "Runtime/Archive/LegacyArchive.h"

#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

bool IsSerializedFileExtension(const std::string& path)
{
    const std::string extension = GetFileExtension(path);
    return extension.empty() || extension == "assets" || extension == "sharedAssets";
}

int ReadLegacyWebHeader(FileAccessor& stream, ArchiveHeader& header, ArchiveBlockList& blocks)
{
    uint32_t unused = 0, headerSize = 0, countLimit = 0, pairCount = 0;
    if (!ReadArchiveU32(stream, header.formatVersion) || !ReadArchiveString(stream, header.playerVersion) ||
        !ReadArchiveString(stream, header.engineVersion))
        return kArchiveReadTruncated;
    if (header.formatVersion >= 4 && (!SkipArchiveBytes(stream, 16) || !ReadArchiveU32(stream, unused)))
        return kArchiveReadTruncated;
    if (!ReadArchiveU32(stream, unused) || !ReadArchiveU32(stream, headerSize) || !ReadArchiveU32(stream, countLimit) ||
        !ReadArchiveU32(stream, pairCount))
        return kArchiveReadTruncated;
    if (countLimit > pairCount || uint64_t(pairCount) * 8 > GetRemainingArchiveBytes(stream))
        return kArchiveReadTruncated;
    uint32_t compressedEnd = 0, uncompressedEnd = 0;
    for (uint32_t i = 0; i < pairCount; ++i)
        if (!ReadArchiveU32(stream, compressedEnd) || !ReadArchiveU32(stream, uncompressedEnd))
            return kArchiveReadTruncated;
    uint32_t totalSize = 0;
    if (header.formatVersion >= 2 && !ReadArchiveU32(stream, totalSize))
        return kArchiveReadTruncated;
    if (header.formatVersion >= 3 && !ReadArchiveU32(stream, unused))
        return kArchiveReadTruncated;

    header.totalSize = totalSize;
    header.compressedDirectorySize = headerSize;
    header.uncompressedDirectorySize = headerSize;
    header.flags = 0;
    ArchiveBlockInfo block;
    block.uncompressedSize = uncompressedEnd;
    block.compressedSize = compressedEnd;
    block.flags = static_cast<uint16_t>(kArchiveStreamedBlock | (header.signature == kArchiveWebSignature ? 1 : 0));
    blocks.assign(1, block);
    return kArchiveReadOK;
}

int ReadLegacyNodes(FileAccessor& stream, ArchiveNodeList& nodes)
{
    nodes.clear();
    uint32_t count = 0;
    // A node takes at least its path's NUL and two u32s.
    if (!ReadArchiveU32(stream, count) || uint64_t(count) * 9 > GetRemainingArchiveBytes(stream))
        return kArchiveReadTruncated;
    for (uint32_t i = 0; i < count; ++i)
    {
        ArchiveNode node;
        uint32_t offset = 0, size = 0;
        if (!ReadArchiveString(stream, node.path) || !ReadArchiveU32(stream, offset) || !ReadArchiveU32(stream, size))
            return kArchiveReadTruncated;
        node.offset = offset;
        node.size = size;
        node.flags = IsSerializedFileExtension(node.path) ? static_cast<uint32_t>(kArchiveNodeSerializedFile) : 0u;
        nodes.push_back(std::move(node));
    }
    return kArchiveReadOK;
}

int ReadLegacyArchiveHeader(FileAccessor& stream, ArchiveHeader& header, ArchiveNodeList& nodes, ArchiveBlockList& blocks)
{
    nodes.clear();
    blocks.clear();
    uint64_t headerOffset = 0;
    uint32_t unused = 0, directoryOffset = 0, dataOffset = 0;
    if (!ReadArchiveU64(stream, headerOffset) || !stream.Seek(static_cast<int64_t>(headerOffset), kBeginning) ||
        !ReadArchiveU32(stream, header.formatVersion))
        return kArchiveReadTruncated;
    if (header.formatVersion != 5)
        return kArchiveReadInvalid;
    if (!ReadArchiveString(stream, header.playerVersion) || !ReadArchiveString(stream, header.engineVersion) ||
        !SkipArchiveBytes(stream, 16) || !ReadArchiveU32(stream, unused) || !ReadArchiveU32(stream, unused) ||
        !ReadArchiveU32(stream, directoryOffset) ||
        !stream.Seek(static_cast<int64_t>(headerOffset + directoryOffset), kBeginning) || !ReadArchiveU32(stream, dataOffset))
        return kArchiveReadTruncated;

    header.flags = kArchiveDirectoryWithBlocks;
    header.compressedDirectorySize = dataOffset;
    header.uncompressedDirectorySize = dataOffset;

    const int nodesRead = ReadNodeRecords(stream, nodes);
    if (nodesRead != kArchiveReadOK)
        return nodesRead;

    uint32_t blockCount = 0;
    if (!ReadArchiveU32(stream, blockCount))
        return kArchiveReadTruncated;
    if (blockCount == 0 || blockCount == 0xFFFFFFFFu)
        return kArchiveReadOK;
    // Each of the count + 1 boundaries takes 8 + 16 bytes: a count the file cannot hold is a short read.
    if ((uint64_t(blockCount) + 1) * 24 > GetRemainingArchiveBytes(stream))
        return kArchiveReadTruncated;
    std::vector<uint64_t> boundaries(static_cast<size_t>(blockCount) + 1);
    for (uint64_t& boundary : boundaries)
        if (!ReadArchiveU64(stream, boundary))
            return kArchiveReadTruncated;
    uint64_t previousOffset = 0;
    for (uint32_t i = 0; i <= blockCount; ++i)
    {
        uint64_t offset = 0;
        uint32_t kind = 0, streamed = 0;
        if (!ReadArchiveU64(stream, offset) || !ReadArchiveU32(stream, kind) || !ReadArchiveU32(stream, streamed))
            return kArchiveReadTruncated;
        if (i > 0)
            blocks.back().compressedSize = static_cast<uint32_t>(offset - previousOffset);
        if (i < blockCount)
        {
            ArchiveBlockInfo block;
            block.uncompressedSize = static_cast<uint32_t>(boundaries[i + 1] - boundaries[i]);
            block.flags = static_cast<uint16_t>((kind & kArchiveBlockCompressionMask) + ((streamed & 1) ? kArchiveStreamedBlock : 0));
            blocks.push_back(block);
        }
        previousOffset = offset;
    }
    return kArchiveReadOK;
}
