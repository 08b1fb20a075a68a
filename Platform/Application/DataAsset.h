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
    // The asset's data read whole (a regular file mapped read-only), or null when the catalog
    // has no such asset.
    static std::unique_ptr<PlatformDataAsset> Named(const std::string& name);

    const uint8_t* Bytes() const { return m_Bytes; }
    uint64_t Length() const { return m_Length; }

private:
    PlatformDataAsset() = default;
    const uint8_t* m_Bytes = nullptr;
    uint64_t m_Length = 0;
    bool m_Mapped = false;
};

// "<bundle>/AssetCatalog".
std::string PlatformAssetCatalogFolder();
// Whether `name` may name something in the catalog (see above).
bool PlatformIsCatalogName(const std::string& name);
// The path of catalog image `name` when it is a regular file there, else empty.
std::string PlatformCatalogImagePath(const std::string& name);
