/*
 * Finds named files in the bundle's catalog folder and reads them through a held descriptor. Both
 * lookups run the name check before they build a path, so they refuse the same names. A found
 * asset owns its descriptor until it is destroyed, and each read carries its own offset, so reads
 * can come in any order.
 */
#include "Platform/Application/DataAsset.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/Application/SystemVersion.h"
#include "Platform/Folders/PlatformFolders.h"

namespace
{
bool IsRegularFile(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
}

PlatformDataAsset::~PlatformDataAsset()
{
    if (m_File >= 0)
        ::close(m_File);
}

bool PlatformDataAsset::ClassExists()
{
    return IsIOS90OrNewer;
}

std::unique_ptr<PlatformDataAsset> PlatformDataAsset::Named(const std::string& name)
{
    if (!PlatformIsCatalogName(name))
        return nullptr;
    const std::string path = PlatformAssetCatalogFolder() + "/" + name;
    // Read as it is asked for, not mapped: a file that shrinks under a mapping would end the
    // process on the next read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return nullptr;
    // O_NONBLOCK keeps the open from waiting on a FIFO with no writer, so control gets here and
    // the type check refuses it. Asking the descriptor, not the path, describes the very file that
    // will be read.
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        ::close(fd);
        return nullptr;
    }
    std::unique_ptr<PlatformDataAsset> asset(new PlatformDataAsset());
    asset->m_File = fd;
    asset->m_Length = static_cast<uint64_t>(st.st_size);
    return asset;
}

bool PlatformDataAsset::ReadAt(uint64_t offset, void* buffer, uint64_t size, uint64_t& read) const
{
    read = 0;
    while (read < size)
    {
        const ssize_t n = ::pread(m_File, static_cast<char*>(buffer) + read, static_cast<size_t>(size - read), static_cast<off_t>(offset + read));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        // End of file is a success with a short count, so callers must look at `read` as well as
        // the result.
        if (n == 0)
            break;
        read += static_cast<uint64_t>(n);
    }
    return true;
}

std::string PlatformAssetCatalogFolder()
{
    return PalvoGetBundlePath() + "/AssetCatalog";
}

bool PlatformIsCatalogName(const std::string& name)
{
    // The system calls take a C string, which would end at the NUL and name another file.
    if (name.empty() || name.find('\0') != std::string::npos)
        return false;
    size_t start = 0;
    while (start <= name.size())
    {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        // Whole parts are compared: "a/../b" is refused at its second part, while "..b" passes.
        if (name.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

std::string PlatformCatalogImagePath(const std::string& name)
{
    if (!PlatformIsCatalogName(name))
        return std::string();
    const std::string path = PlatformAssetCatalogFolder() + "/" + name + ".png";
    return IsRegularFile(path) ? path : std::string();
}
