// The generated-texture cache: one folder per material of loading behaviour 4 or 5 in the current
// asset-bundle cache, one LZ4 file per output, listed in the folder's info file.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include "Platform/Folders/PlatformFolders.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Compression/Compression.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Misc/BundleCache.h"
#include "Runtime/Substance/SubstanceSystem.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/LocalFileSystem.h"

namespace
{
constexpr uint32_t kCacheSignature = 0xF0000D01u;
constexpr size_t kCacheHeaderSize = 20;

bool UsesCache(const ProceduralMaterialData& record)
{
    return (record.loadingBehavior == 4 || record.loadingBehavior == 5) && (record.flags & kProceduralModified) == 0;
}

uint32_t Get32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// U of the layout: every level the description names, in the output's upload format.
uint32_t UncompressedSize(int32_t width, int32_t height, int32_t format, int32_t mipCount)
{
    const int32_t levels = mipCount == 0 ? CalculateMipMapCount3D(width, height, 1) : mipCount;
    return CalculateImageMipMapSize(width, height, format, levels);
}

void RemoveName(std::vector<std::string>& names, const std::string& path)
{
    names.erase(std::remove(names.begin(), names.end(), path), names.end());
}

// A cache file on the local disk is read through one descriptor with positioned reads; elsewhere
// (a mounted file system such as the memory one) through the file-system layer.
class CacheFileReader
{
public:
    ~CacheFileReader()
    {
        if (m_Fd >= 0)
            ::close(m_Fd);
        if (m_File.IsOpen())
            m_File.Close();
    }

    // On the local disk the size is asked for only when a read did not show it (Size).
    bool Open(const std::string& path)
    {
        if (OnLocalDisk(path))
        {
            m_Fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            return m_Fd >= 0;
        }
        if (!m_File.Open(path, kReadPermission))
            return false;
        m_Size = m_File.GetFileLength();
        m_SizeKnown = true;
        return true;
    }

    // The file's size; false when it is not a regular file or cannot be asked.
    bool Size(uint64_t* size)
    {
        if (!m_SizeKnown)
        {
            struct stat status;
            if (::fstat(m_Fd, &status) != 0 || !S_ISREG(status.st_mode))
                return false;
            m_Size = uint64_t(status.st_size);
            m_SizeKnown = true;
        }
        *size = m_Size;
        return true;
    }

    // One read of the parts in order from `offset` (a short count on the local disk is the end of
    // the file); -1 on failure.
    int64_t ReadOnce(struct iovec* parts, int count, uint64_t offset)
    {
        if (m_Fd < 0)
        {
            int64_t total = 0;
            for (int i = 0; i < count; ++i)
            {
                const uint64_t got = m_File.Read(offset, parts[i].iov_base, parts[i].iov_len);
                total += int64_t(got);
                offset += got;
                if (got != parts[i].iov_len)
                    break;
            }
            return total;
        }
        ssize_t got;
        do
            got = ::preadv(m_Fd, parts, count, static_cast<off_t>(offset));
        while (got < 0 && errno == EINTR);
        return got;
    }

    // The parts in order from `offset`; false unless every byte came.
    bool Read(struct iovec* parts, int count, uint64_t offset)
    {
        if (m_Fd < 0)
        {
            for (int i = 0; i < count; ++i)
            {
                if (m_File.Read(offset, parts[i].iov_base, parts[i].iov_len) != parts[i].iov_len)
                    return false;
                offset += parts[i].iov_len;
            }
            return true;
        }
        while (count > 0)
        {
            const ssize_t got = ::preadv(m_Fd, parts, count, static_cast<off_t>(offset));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            offset += uint64_t(got);
            size_t left = size_t(got);
            while (count > 0 && left >= parts[0].iov_len)
            {
                left -= parts[0].iov_len;
                ++parts;
                --count;
            }
            if (count > 0)
            {
                parts[0].iov_base = static_cast<uint8_t*>(parts[0].iov_base) + left;
                parts[0].iov_len -= left;
            }
        }
        return true;
    }

private:
    static bool OnLocalDisk(const std::string& path)
    {
        FileSystem* fs = GetFileSystemPtr();
        if (fs == nullptr)
            return false;
        FileSystemHandler* handler = fs->GetHandlerForPath(path.c_str());
        if (handler == &fs->GetLocalFileSystem())
            return true;
        // The player's data archive joins the local disk in a chain at the root.
        HandlerChain* chain = handler == fs->GetRootHandler() ? dynamic_cast<HandlerChain*>(handler) : nullptr;
        if (chain == nullptr)
            return false;
        for (FileSystemHandler* inner : chain->GetHandlers())
            if (inner != &fs->GetLocalFileSystem() && inner->IsPathHandled(path.c_str()))
                return false;
        return true;
    }

    int m_Fd = -1;
    File m_File;
    uint64_t m_Size = 0;
    bool m_SizeKnown = false;
};

const SubstanceOutput* FindOutput(const ProceduralMaterialData& record, int32_t textureInstanceID)
{
    for (const SubstanceOutput& output : record.outputs)
        if (output.textureInstanceID == textureInstanceID)
            return &output;
    return nullptr;
}
}  // namespace

std::string SubstanceSystem::GetCacheFolderName(const ProceduralMaterialData& record)
{
    std::string name;
    for (uint8_t byte : record.hash.bytes)
        name += std::to_string(static_cast<int>(byte));
    return name;
}

std::string SubstanceSystem::GetCacheFileName(const SubstanceOutput& output)
{
    return std::to_string(static_cast<uint32_t>(output.textureUID >> 32)) + ".cache";
}

std::string SubstanceSystem::GetCacheFolderPath(const ProceduralMaterialData& record)
{
    return GetBundleCacheManager().GetCurrentCache().GetFolderPath(GetCacheFolderName(record), true);
}

bool SubstanceSystem::ReadCacheFile(ProceduralMaterialData&, std::string& path, SubstanceGeneratedOutputs& outputs, const std::string& folder, const SubstanceOutput& output)
{
    path = folder + "/" + GetCacheFileName(output);
    CacheFileReader file;
    if (!file.Open(path))
        return false;
    // With a kept buffer, one read asks for the header and one byte more than the buffer holds:
    // a file of exactly C + 20 bytes that fits then comes whole and shows its own end, with no
    // separate question for its size. Anything else is checked against the size first.
    uint8_t header[kCacheHeaderSize] = {};
    const size_t room = m_CacheScratch != nullptr ? m_CacheScratchSize + 1 : 0;
    struct iovec parts[2] = {{header, kCacheHeaderSize}, {m_CacheScratch, room}};
    const int64_t got = file.ReadOnce(parts, room > 0 ? 2 : 1, 0);
    const bool headed = got >= int64_t(kCacheHeaderSize);
    const uint32_t compressed = headed ? Get32(header + 12) : 0;
    const bool whole = headed && compressed <= m_CacheScratchSize && room > 0 && uint64_t(got) == uint64_t(compressed) + kCacheHeaderSize;
    bool complete = whole;
    if (!whole)
    {
        // The header again in full when the read came short of it; the body is read below.
        uint64_t size = 0;
        struct iovec head = {header, kCacheHeaderSize};
        complete = file.Size(&size) && size >= kCacheHeaderSize && (headed || file.ReadOnce(&head, 1, 0) == int64_t(kCacheHeaderSize)) &&
                   uint64_t(Get32(header + 12)) + kCacheHeaderSize == size;
    }
    const uint16_t width = static_cast<uint16_t>(header[4] | (header[5] << 8));
    const uint16_t height = static_cast<uint16_t>(header[6] | (header[7] << 8));
    const uint32_t bodySize = complete ? Get32(header + 12) : 0;
    const uint32_t uncompressed = complete ? Get32(header + 16) : 0;
    // Everything is checked against the file and the description before anything is allocated.
    const bool valid = complete && Get32(header) == kCacheSignature && bodySize != 0 && width != 0 && height != 0 && uncompressed != 0 &&
                       uncompressed == UncompressedSize(width, height, output.uploadFormat, header[10]);
    if (!valid)
        return false;
    // Kept for the next read, so under the system's label: the temporary label's memory belongs to
    // the thread that took it. One byte more than the body: the probe of the next read's end.
    if (m_CacheScratchSize < bodySize)
    {
        if (m_CacheScratch != nullptr)
            FreeLabelled(m_CacheScratch, kMemSubstance);
        m_CacheScratch = AllocateLabelled(size_t(bodySize) + 1, 16, kMemSubstance, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
        m_CacheScratchSize = m_CacheScratch != nullptr ? bodySize : 0;
    }
    void* source = m_CacheScratch;
    bool read = whole;
    if (!read && source != nullptr)
    {
        // Every byte of the body, however many reads it takes.
        uint64_t done = 0;
        while (done < bodySize)
        {
            struct iovec body = {static_cast<uint8_t*>(source) + done, size_t(bodySize - done)};
            const int64_t n = file.ReadOnce(&body, 1, kCacheHeaderSize + done);
            if (n <= 0)
                break;
            done += uint64_t(n);
        }
        read = done == bodySize;
    }
    uint8_t* pixels = read ? static_cast<uint8_t*>(OnMalloc(uncompressed, 16)) : nullptr;
    bool decompressed = false;
    if (pixels != nullptr)
    {
        uint32_t sourceSize = bodySize, destinationSize = uncompressed;
        Lz4Decompressor lz4;
        decompressed = lz4.Decompress(source, &sourceSize, pixels, &destinationSize) && destinationSize == uncompressed;
    }
    if (!decompressed)
    {
        SubstanceGeneratedTexture unused;
        unused.pixels = pixels;
        ReleasePixels(unused);
        return false;
    }
    SubstanceGeneratedTexture& texture = outputs[output.textureInstanceID];
    ReleasePixels(texture);
    texture.pixels = pixels;
    texture.width = width;
    texture.height = height;
    texture.format[0] = header[8];
    texture.format[1] = header[9];
    texture.mipCount = header[10];
    return true;
}

bool SubstanceSystem::ReadCachedTextures(ProceduralMaterialData& record, std::set<uint32_t>& cached, SubstanceGeneratedOutputs& outputs)
{
    if (!UsesCache(record))
        return false;
    const std::string folder = GetCacheFolderPath(record);
    std::vector<std::string> names;
    if (folder.empty() || !ReadBundleCacheInfoFile(folder, nullptr, &names) || names.empty())
        return false;
    bool result = true;
    for (const SubstanceOutput& output : record.outputs)
    {
        if (output.textureInstanceID == 0)
            continue;
        std::string path;
        if (ReadCacheFile(record, path, outputs, folder, output))
            cached.insert(static_cast<uint32_t>(output.textureUID >> 32));
        else
        {
            DeleteFileOrDirectory(path);
            RemoveName(names, path);
            result = false;
        }
    }
    if (names.empty())
    {
        DeleteFileOrDirectory(folder);
        return false;
    }
    const uint64_t now = GetCurrentTime();
    WriteBundleCacheInfoFileAt(folder, names, now);
    GetBundleCacheManager().GetCurrentCache().TouchFolder(GetCacheFolderName(record), now);
    return result;
}

bool SubstanceSystem::WriteCacheFile(ProceduralMaterialData&, std::string& path, const std::string& folder, const SubstanceOutput& output, const SubstanceGeneratedTexture& texture)
{
    path = folder + "/" + GetCacheFileName(output);
    if (FileExists(path) && (output.textureState == kProceduralTextureBaked || output.textureState == kProceduralTextureGenerated))
        return true;
    const uint32_t uncompressed = UncompressedSize(texture.width, texture.height, output.uploadFormat, texture.mipCount);
    File file;
    if (!file.Open(path, kWritePermission))
        return false;
    bool ok = false;
    Lz4Compressor lz4;
    const uint32_t bound = lz4.GetMaxCompressedSize(uncompressed);
    void* buffer = AllocateLabelled(bound != 0 ? bound : 1, 16, kMemTempAlloc, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    uint32_t compressed = bound;
    if (buffer == nullptr)
    {
        char message[96];
        std::snprintf(message, sizeof(message), "Could not allocate %d bytes for cache data compression", static_cast<int>(bound));
        ErrorString(message);
    }
    else if (texture.pixels == nullptr || !lz4.Compress(texture.pixels, uncompressed, buffer, &compressed, 1))
        ErrorString("LZ4 compression failure during cache data compression");
    else if (GetBundleCacheManager().GetCurrentCache().FreeSpace(int64_t(compressed) + int64_t(kCacheHeaderSize)))
    {
        uint8_t header[kCacheHeaderSize] = {};
        Put32(header, kCacheSignature);
        header[4] = static_cast<uint8_t>(texture.width);
        header[5] = static_cast<uint8_t>(texture.width >> 8);
        header[6] = static_cast<uint8_t>(texture.height);
        header[7] = static_cast<uint8_t>(texture.height >> 8);
        header[8] = texture.format[0];
        header[9] = texture.format[1];
        header[10] = texture.mipCount;
        Put32(header + 12, compressed);
        Put32(header + 16, uncompressed);
        ok = compressed != 0 && uncompressed != 0 && file.Write(header, kCacheHeaderSize) && file.Write(buffer, compressed);
        if (!ok)
            ErrorString("Error while writing compressed cache data");
    }
    if (buffer != nullptr)
        FreeLabelled(buffer, kMemTempAlloc);
    file.Close();
    PalvoSetSkipBackupAttribute(path, true);
    return ok;
}

void SubstanceSystem::WriteCachedTextures(ProceduralMaterialData& record, const SubstanceGeneratedOutputs& outputs, const std::set<uint32_t>& cached)
{
    if (!UsesCache(record) || (record.flags & kProceduralCacheWritten) != 0)
        return;
    const std::string folder = GetCacheFolderPath(record);
    if (folder.empty())
        return;
    std::vector<std::string> names;
    ReadBundleCacheInfoFile(folder, nullptr, &names);
    for (const auto& entry : outputs)
    {
        const SubstanceOutput* output = FindOutput(record, entry.first);
        if (output == nullptr || cached.count(static_cast<uint32_t>(output->textureUID >> 32)) != 0)
            continue;
        std::string path;
        if (WriteCacheFile(record, path, folder, *output, entry.second))
        {
            if (std::find(names.begin(), names.end(), path) == names.end())
                names.push_back(path);
        }
        else
        {
            DeleteFileOrDirectory(path);
            RemoveName(names, path);
        }
    }
    if (names.empty())
    {
        DeleteFileOrDirectory(folder);
        return;
    }
    WriteBundleCacheInfoFileAt(folder, names, GetCurrentTime());
    record.flags |= kProceduralCacheWritten;
}
