#include "Platform/Application/DataAsset.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/Application/SystemVersion.h"
#include "Platform/Folders/PlatformFolders.h"

namespace
{
const uint8_t kNoBytes[1] = {0};

bool IsRegularFile(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
}

PlatformDataAsset::~PlatformDataAsset()
{
    if (m_Mapped)
        ::munmap(const_cast<uint8_t*>(m_Bytes), static_cast<size_t>(m_Length));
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
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return nullptr;
    struct stat st;
    std::unique_ptr<PlatformDataAsset> asset;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
    {
        asset.reset(new PlatformDataAsset());
        if (st.st_size == 0)
            asset->m_Bytes = kNoBytes;
        else
        {
            void* bytes = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (bytes == MAP_FAILED)
                asset.reset();
            else
            {
                asset->m_Bytes = static_cast<const uint8_t*>(bytes);
                asset->m_Length = static_cast<uint64_t>(st.st_size);
                asset->m_Mapped = true;
            }
        }
    }
    ::close(fd);
    return asset;
}

std::string PlatformAssetCatalogFolder()
{
    return PalvoGetBundlePath() + "/AssetCatalog";
}

bool PlatformIsCatalogName(const std::string& name)
{
    if (name.empty() || name.find('\0') != std::string::npos)
        return false;
    size_t start = 0;
    while (start <= name.size())
    {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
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
