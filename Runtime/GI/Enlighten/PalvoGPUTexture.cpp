/*
 * Places the solver's output for many GI systems into shared atlas textures. An AtlasedSystem
 * acquires an address inside its atlas for each output, MarkUpdatedOutputs flags the textures it
 * changed, and UploadDirty sends the flagged ones to the device. Systems with the same atlas hash
 * share one AtlasTextureSet, whose use count rises with each acquire and falls when the system is
 * destroyed; ReleaseUnused frees sets only once their counters are zero.
 */
#include "Runtime/GI/Enlighten/PalvoGPUTexture.h"

#include <cstdio>
#include <cstring>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/EnlightenSceneMapping.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace
{
const uint32_t kGIHideFlags = 61;

// Sets keep instance ids instead of pointers, with 0 for no texture. An id that no longer leads to
// a Texture2D gives null, and the next acquire then makes a new texture.
Texture2D* TextureOf(int32_t id)
{
    return id != 0 ? dynamic_cast<Texture2D*>(Object::IDToPointer(id)) : nullptr;
}
}  // namespace

Radiosity::Guid ToGuid(const Hash128& hash)
{
    return Radiosity::Guid::FromBytes(hash.bytes);
}

Hash128 ToHash128(const Radiosity::Guid& guid)
{
    Hash128 hash;
    guid.ToBytes(hash.bytes);
    return hash;
}

Texture2D* CreateGITexture2D(int width, int height, int format, int lightmapFormat, const char* name)
{
    Texture2D* texture = NewObjectWithInstanceID<Texture2D>(kMemTexture);
    texture->SetHideFlags(kGIHideFlags);
    if (!texture->InitTexture(width, height, format, 0, 1, -1, nullptr))
    {
        DestroyObjectLowLevel(texture);
        return nullptr;
    }
    texture->SetName(name);
    // Clamped: a system at the atlas's edge must not be filtered with the one at the other edge.
    texture->SetWrapMode(1);
    texture->SetLightmapFormat(lightmapFormat);
    texture->UnshareTextureData();
    uint8_t* data = texture->GetSharedData() != nullptr ? texture->GetSharedData()->GetData() : nullptr;
    // Texels that no system has written yet read as zero. Casting the width first keeps the whole
    // product in size_t.
    if (data != nullptr)
        std::memset(data, 0, static_cast<size_t>(width) * height * GetBytesFromTextureFormat(format));
    texture->UpdateImageData();
    return texture;
}

int32_t CreateGICubemap(int size, int format, int lightmapFormat, int mipFlag)
{
    Cubemap* cube = NewObjectWithInstanceID<Cubemap>(kMemTexture);
    cube->SetHideFlags(kGIHideFlags);
    if (!cube->InitTexture(size, size, format, mipFlag != 0 ? Texture2D::kMipChain : 0u, 6, -1, nullptr))
    {
        DestroyObjectLowLevel(cube);
        return 0;
    }
    cube->SetFilterMode(2);
    cube->SetName("Palvo GI cubemap");
    cube->SetLightmapFormat(lightmapFormat);
    cube->UnshareTextureData();
    // The size is taken from the data itself, because six faces and an optional mip chain make it
    // more than one size x size image.
    if (cube->GetSharedData() != nullptr && cube->GetSharedData()->GetData() != nullptr)
        std::memset(cube->GetSharedData()->GetData(), 0, cube->GetSharedData()->GetDataSize());
    cube->UpdateImageData();
    return cube->GetInstanceID();
}

// ---- GIAtlasTextures

uint8_t* GIAtlasTextures::AcquireAtlasTexture(const Hash128& systemGuid, int kind, int width, int height, int& rowPitch,
    AtlasTextureSet*& set)
{
    set = nullptr;
    rowPitch = 0;
    const EnlightenSystemInformation* system = m_Mapping != nullptr ? m_Mapping->FindSystem(systemGuid) : nullptr;
    const EnlightenSystemAtlasInformation* atlas = system != nullptr ? m_Mapping->GetSystemAtlas(*system) : nullptr;
    if (atlas == nullptr)
        return nullptr;
    // Held in 64 bits so that the sums in the bounds check and the byte offsets further down do
    // not overflow int.
    const int64_t size = atlas->atlasSize;
    const Radiosity::RGBXTexture* rgb = nullptr;
    if (kind == 1 && m_Data != nullptr)
        if (RadiosityData* data = m_Data->GetSystem(system->radiositySystemHash))
            rgb = data->directionality;
    // The far edge may touch the atlas border but not cross it: in an atlas of 1024, offset 960
    // with width 64 fits and width 65 does not. The stored directionality is checked separately,
    // as it has its own width and height.
    auto fits = [&](int64_t w, int64_t h) {
        return system->atlasOffsetX >= 0 && system->atlasOffsetY >= 0 && w >= 0 && h >= 0 && system->atlasOffsetX + w <= size &&
            system->atlasOffsetY + h <= size;
    };
    // A rectangle beyond the atlas would be written past the texture: it gets none.
    if (size <= 0 || !fits(width, height) || (rgb != nullptr && !fits(rgb->width, rgb->height)))
    {
        char message[256];
        std::snprintf(message, sizeof(message), "GI system %s does not fit its atlas of %d.", Hash128ToString(systemGuid).c_str(),
            atlas->atlasSize);
        ErrorString(message);
        return nullptr;
    }

    auto it = m_Sets.find(atlas->atlasHash);
    if (it == m_Sets.end())
    {
        set = new AtlasTextureSet();
        set->useCount.store(1);
        // The two steps leave secondCount at 0, so a new set starts with a single use, that of
        // this caller.
        set->secondCount.store(1);
        set->secondCount.fetch_add(-1);
        m_Sets[atlas->atlasHash] = set;
    }
    else
    {
        set = it->second;
        // Uses are counted per output, not per system: a system with two outputs holds two, and
        // its destructor gives back one for each slot that has a texture.
        set->useCount.fetch_add(1, std::memory_order_seq_cst);
    }
    // Kind 1 writes to texture 1 and also fills texture 2 with directionality; every other kind
    // shares texture 0.
    const int t = kind == 1 ? 1 : 0;
    if (TextureOf(set->textures[t]) == nullptr)
    {
        Texture2D* texture = CreateGITexture2D(atlas->atlasSize, atlas->atlasSize, kTexFormatRGBA32, 2, "Palvo GI SystemTex RGBM");
        set->textures[t] = texture != nullptr ? texture->GetInstanceID() : 0;
        set->dirty[t].store(1);
    }
    if (kind == 1)
    {
        if (TextureOf(set->textures[2]) == nullptr)
        {
            Texture2D* texture = CreateGITexture2D(atlas->atlasSize, atlas->atlasSize, kTexFormatRGBA32, 0, "Palvo GI SystemTex Directionality");
            set->textures[2] = texture != nullptr ? texture->GetInstanceID() : 0;
        }
        Texture2D* directionality = TextureOf(set->textures[2]);
        if (directionality != nullptr && rgb != nullptr && rgb->pixels.Size() > 0)
        {
            directionality->UnshareTextureData();
            uint8_t* base = directionality->GetSharedData()->GetData();
            // Source rows are packed, while atlas rows are size texels apart, so each row is
            // copied on its own. With size 1024 and offset (64, 2), row 1 lands at byte (3 * 1024
            // + 64) * 4 = 12544.
            for (uint32_t y = 0; y < rgb->height; ++y)
                std::memcpy(base + ((static_cast<size_t>(system->atlasOffsetY) + y) * size + system->atlasOffsetX) * 4,
                    &rgb->pixels[static_cast<size_t>(y) * rgb->width * 4], static_cast<size_t>(rgb->width) * 4);
            set->dirty[2].store(1);
        }
    }
    Texture2D* texture = TextureOf(set->textures[t]);
    if (texture == nullptr || texture->GetSharedData() == nullptr)
        return nullptr;
    texture->UnshareTextureData();
    // The pitch is that of the whole atlas, not of the system's rectangle: 4096 bytes for a size
    // of 1024. Stepping by it from the returned address, the system's first texel, stays in the
    // same columns.
    rowPitch = static_cast<int>(size * 4);
    return texture->GetSharedData()->GetData() + (static_cast<size_t>(system->atlasOffsetY) * size + system->atlasOffsetX) * 4;
}

bool GIAtlasTextures::ReleaseSet(AtlasTextureSet* set)
{
    if (set->useCount.load() > 0)
    {
        ErrorString("Attempting to release atlas texture that is in use. Cannot release texture.");
        return false;
    }
    // Only the textures go; the set itself is left for the caller to delete.
    for (int32_t& id : set->textures)
    {
        if (Texture2D* texture = TextureOf(id))
            DestroyObjectLowLevel(texture);
        id = 0;
    }
    return true;
}

bool GIAtlasTextures::UploadDirty()
{
    bool uploaded = false;
    for (auto& entry : m_Sets)
        for (int t = 0; t < 3; ++t)
        {
            AtlasTextureSet& set = *entry.second;
            // Reading and clearing in one step keeps a mark that is set during the upload for the
            // next call.
            if (set.dirty[t].exchange(0) == 0)
                continue;
            if (Texture2D* texture = TextureOf(set.textures[t]))
            {
                texture->Apply(false, false);
                uploaded = true;
            }
        }
    return uploaded;
}

void GIAtlasTextures::ReleaseUnused()
{
    for (auto it = m_Sets.begin(); it != m_Sets.end();)
    {
        // The counters are tested before ReleaseSet, so sets still in use are passed over without
        // its error message.
        if (it->second->useCount.load() == 0 && it->second->secondCount.load() == 0 && ReleaseSet(it->second))
        {
            delete it->second;
            it = m_Sets.erase(it);
        }
        else
            ++it;
    }
}

void GIAtlasTextures::ReleaseAll()
{
    for (auto& entry : m_Sets)
    {
        // Every output is gone by now; what is left is released whatever its counters say.
        entry.second->useCount.store(0);
        // ReleaseSet refuses a set with uses left, and deleting the set after that would lose the
        // ids of textures that still exist.
        ReleaseSet(entry.second);
        delete entry.second;
    }
    m_Sets.clear();
}

AtlasTextureSet* GIAtlasTextures::Find(const Hash128& atlasHash)
{
    auto it = m_Sets.find(atlasHash);
    // The set stays owned by the map and no use is added, so the pointer is good only until the
    // set is released.
    return it != m_Sets.end() ? it->second : nullptr;
}

// ---- adapters

void PalvoGPUTextureUpdater::Release()
{
    Radiosity::Delete(this, "PalvoGPUTextureUpdater this");
}

void PalvoGPUTexture::Release()
{
    // The texture owns its updater, so releasing the texture is enough to free both.
    if (m_Updater != nullptr)
        m_Updater->Release();
    m_Updater = nullptr;
    Radiosity::Delete(this, "PalvoGPUTexture this");
}

Radiosity::IGpuTexture* PalvoGPUTextureAllocator::CreateCubeMap(int size)
{
    if (CreateGICubemap(size, kTexFormatRGBA32, 2, 1) == 0)
        ErrorString("Error allocating texture for dynamic cubemap.");
    return nullptr;
}

// ---- AtlasedSystem

AtlasedSystem::AtlasedSystem(const Radiosity::SystemCore* core, const Radiosity::InputWorkspace* input,
    const Radiosity::VisibilityData* visibility, const Radiosity::MaterialData* materials, uint32_t outputMask,
    GIAtlasTextures* atlases)
    : CpuSystem(core, input, visibility, materials, outputMask), m_Atlases(atlases)
{
    for (OutputSlot& slot : m_Outputs)
        slot.updated = false;
}

AtlasedSystem::~AtlasedSystem()
{
    for (OutputSlot& slot : m_Outputs)
    {
        // The system's own uses keep the set alive in ReleaseUnused up to this point. ReleaseAll
        // ignores them, so systems must be destroyed before it runs.
        if (m_Set != nullptr && slot.texture != nullptr)
            m_Set->useCount.fetch_add(-1, std::memory_order_seq_cst);
        slot.updated = false;
        if (slot.texture != nullptr)
            slot.texture->Release();
        slot.texture = nullptr;
    }
}

Radiosity::IGpuTexture* AtlasedSystem::CreateOutputTexture(int kind, int format)
{
    const int width = GetOutputWidth(), height = GetOutputHeight();
    int pitch = 0;
    AtlasTextureSet* set = nullptr;
    uint8_t* address = m_Atlases != nullptr ? m_Atlases->AcquireAtlasTexture(ToHash128(GetGuid()), kind, width, height, pitch, set) : nullptr;
    if (set != nullptr)
        m_Set = set;
    // A failed acquire does not stop this: the updater is then made with a null address and a
    // pitch of 0.
    PalvoGPUTextureUpdater* updater = Radiosity::New<PalvoGPUTextureUpdater>("PalvoGPUTextureUpdater", format, pitch, address,
        width, height, GetActiveColorSpace(), 5, kind);
    if (updater == nullptr)
        return nullptr;
    // The updater changes hands only when the texture is made; if that fails it is released here.
    PalvoGPUTexture* texture = Radiosity::New<PalvoGPUTexture>("PalvoGPUTexture", updater);
    if (texture == nullptr)
        updater->Release();
    return texture;
}

void AtlasedSystem::MarkUpdatedOutputs()
{
    for (int kind = 0; kind < Radiosity::kOutputKinds; ++kind)
    {
        OutputSlot& slot = m_Outputs[kind];
        if (!slot.updated)
            continue;
        if (slot.texture != nullptr && slot.texture->GetUpdater() != nullptr)
            slot.texture->GetUpdater()->OnUpdated();
        slot.updated = false;
        // The directionality texture is not marked here, since its contents change only in
        // AcquireAtlasTexture, which sets that mark itself.
        if (m_Set != nullptr)
            m_Set->dirty[kind == 1 ? 1 : 0].store(1);
    }
}
