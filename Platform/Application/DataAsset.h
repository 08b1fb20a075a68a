#pragma once

// Our stand-in for the phone's asset catalog: data asset N is the file N of
// "<bundle>/AssetCatalog", catalog image N the file "N.png" there. Names are keys, not paths: a
// name that is empty, holds a NUL or has a ".." part names nothing, so no name reaches outside
// the catalog. The data-asset class exists from system 9.0 on.

#include <cstdint>
#include <memory>
#include <string>

class PlatformDataAsset
{
public:
    ~PlatformDataAsset();
    PlatformDataAsset(const PlatformDataAsset&) = delete;
    PlatformDataAsset& operator=(const PlatformDataAsset&) = delete;

    // Whether the running system has data assets (`IsIOS90OrNewer`).
    static bool ClassExists();
    // The asset (a regular file of the catalog, held open), or null when the catalog has no
    // such asset.
    static std::unique_ptr<PlatformDataAsset> Named(const std::string& name);

    // The asset's length when it was found.
    uint64_t Length() const { return m_Length; }
    // Copies up to `size` bytes from `offset` into `buffer`; `read` is what came (less only when
    // the file shrank since). False when the system fails to read.
    bool ReadAt(uint64_t offset, void* buffer, uint64_t size, uint64_t& read) const;

private:
    PlatformDataAsset() = default;
    int m_File = -1;
    uint64_t m_Length = 0;
};

// "<bundle>/AssetCatalog".
std::string PlatformAssetCatalogFolder();
// Whether `name` may name something in the catalog (see above).
bool PlatformIsCatalogName(const std::string& name);
// The path of catalog image `name` when it is a regular file there, else empty.
std::string PlatformCatalogImagePath(const std::string& name);
