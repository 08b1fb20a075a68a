#pragma once

// The solver's output textures: one set of three hidden textures per atlas, shared by the atlas's
// systems, each system writing its own rectangle; the adapters through which the kit reaches them;
// and the engine's system class.

#include <atomic>
#include <map>

#include "Platform/Radiosity/RadiositySolver.h"
#include "Runtime/GI/Enlighten/RadiosityData.h"

class EnlightenSceneMapping;
class Texture2D;

Radiosity::Guid ToGuid(const Hash128& hash);
Hash128 ToHash128(const Radiosity::Guid& guid);

struct AtlasTextureSet
{
    // 0 and 1 "Palvo GI SystemTex RGBM" (output kind 1 uses 1), 2 "Palvo GI SystemTex Directionality".
    int32_t textures[3] = {0, 0, 0};
    std::atomic<uint8_t> dirty[3] = {0, 0, 0};
    std::atomic<int32_t> useCount{0};
    std::atomic<int32_t> secondCount{0};
};

Texture2D* CreateGITexture2D(int width, int height, int format, int lightmapFormat, const char* name);
int32_t CreateGICubemap(int size, int format, int lightmapFormat, int mipFlag);

// The atlas map of the runtime manager and what reaches into it.
class GIAtlasTextures
{
public:
    ~GIAtlasTextures() { ReleaseAll(); }
    void SetSources(const EnlightenSceneMapping* mapping, RadiosityDataManager* data)
    {
        m_Mapping = mapping;
        m_Data = data;
    }

    // The first byte of the system's width x height rectangle in texture 0 (1 for output kind 1),
    // with the atlas's row pitch and set. Null without a mapping record, or for a rectangle that
    // does not fit the atlas (said once per system).
    uint8_t* AcquireAtlasTexture(const Hash128& systemGuid, int kind, int width, int height, int& rowPitch, AtlasTextureSet*& set);
    // False, keeping the textures, while outputs still write into the set.
    bool ReleaseSet(AtlasTextureSet* set);
    // Uploads every dirty texture; answers whether any was uploaded.
    bool UploadDirty();
    // Sets whose counters are both zero.
    void ReleaseUnused();
    void ReleaseAll();

    AtlasTextureSet* Find(const Hash128& atlasHash);
    size_t GetSetCount() const { return m_Sets.size(); }

private:
    const EnlightenSceneMapping* m_Mapping = nullptr;
    RadiosityDataManager* m_Data = nullptr;
    std::map<Hash128, AtlasTextureSet*, GIHashLess> m_Sets;
};

class PalvoGPUTextureUpdater : public Radiosity::IGpuTextureUpdater
{
public:
    PalvoGPUTextureUpdater(int format, int rowPitch, uint8_t* pixels, int width, int height, int colourSpace, int value, int kind)
        : m_Format(format), m_RowPitch(rowPitch), m_Width(width), m_Height(height), m_Pixels(pixels), m_ColourSpace(colourSpace),
          m_Value(value), m_Kind(kind)
    {
    }
    void Release() override;
    uint8_t* GetPixels() override { return m_Pixels; }
    int GetRowPitch() override { return m_RowPitch; }
    int GetLayer() override { return 0; }
    int GetLayerCount() override { return 1; }
    IGpuTextureUpdater* BeginWrite() override { return this; }
    IGpuTextureUpdater* EndWrite() override { return this; }
    IGpuTextureUpdater* OnUpdated() override { return this; }
    IGpuTextureUpdater* Flush() override { return this; }
    bool IsFormat(int format) override { return format == m_Format; }
    int GetColourSpace() override { return m_ColourSpace; }

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetKind() const { return m_Kind; }

private:
    int32_t m_Format;
    int32_t m_RowPitch;
    int32_t m_Width;
    int32_t m_Height;
    uint8_t* m_Pixels;
    int32_t m_ColourSpace;
    int32_t m_Value;
    int32_t m_Kind;
};

class PalvoGPUTexture : public Radiosity::IGpuTexture
{
public:
    explicit PalvoGPUTexture(PalvoGPUTextureUpdater* updater) : m_Updater(updater) {}
    void Release() override;
    Radiosity::IGpuTextureUpdater* GetUpdater() override { return m_Updater; }

private:
    PalvoGPUTextureUpdater* m_Updater;
};

class PalvoGPUTextureAllocator : public Radiosity::IGpuTextureAllocator
{
public:
    Radiosity::IGpuTexture* CreateTexture2D(int, int, int) override { return nullptr; }
    Radiosity::IGpuTexture* CreateTexture3D(int, int, int, int) override { return nullptr; }
    Radiosity::IGpuTexture* CreateCubeMap(int size) override;
    Radiosity::IGpuTexture* CreateTextureArray(int, int, int, int) override { return nullptr; }
};

class AtlasedSystem : public Radiosity::CpuSystem
{
public:
    AtlasedSystem(const Radiosity::SystemCore* core, const Radiosity::InputWorkspace* input,
        const Radiosity::VisibilityData* visibility, const Radiosity::MaterialData* materials, uint32_t outputMask,
        GIAtlasTextures* atlases);
    ~AtlasedSystem() override;
    Radiosity::IGpuTexture* CreateOutputTexture(int kind, int format) override;
    void MarkUpdatedOutputs() override;

    AtlasTextureSet* GetAtlasSet() const { return m_Set; }

private:
    GIAtlasTextures* m_Atlases;
    AtlasTextureSet* m_Set = nullptr;
};
