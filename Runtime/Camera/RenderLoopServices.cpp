/*
 * Lends out temporary render textures from a pool and holds the process-wide camera registry, the
 * per-camera hook and the vertical-sync lookup. A texture is on the taken list while lent, moves
 * to the free list on release, and goes back when a request matches all its properties.
 * GarbageCollect advances the pool's frame count and destroys free textures that have waited too
 * long. Both lists keep instance IDs instead of pointers, so a texture destroyed elsewhere is
 * simply not found at the next lookup.
 */
#include "Runtime/Camera/RenderLoopServices.h"

#include "Runtime/Camera/QualitySettings.h"

#include <cstdio>
#include <limits>

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Core/Allocator/MemoryPool.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
// Null before CreateTempBufferPool and after DestroyTempBufferPool; the script entry points accept
// both states.
TempBufferPool* s_TempBufferPool;

// The free list's 24-byte entries; never given back to the system.
MemoryPool& FreeEntryPool()
{
    // Blocks are 24 bytes, so FreeEntry must not grow beyond that without a change here.
    static MemoryPool* const s_Pool = new MemoryPool(false, "mempoolalloc", 24, 0x8000, kMemPoolAlloc, 8);
    return *s_Pool;
}

RenderTexture* FindRenderTexture(int32_t id)
{
    Object* object = Object::IDToPointer(id);
    // The type check covers an ID that names some other kind of object; the caller then sees null,
    // as for a destroyed texture.
    return object != nullptr && object->IsDerivedFrom<RenderTexture>() ? static_cast<RenderTexture*>(object) : nullptr;
}

void DestroyByID(int32_t id)
{
    if (RenderTexture* texture = FindRenderTexture(id))
        DestroyObjectLowLevel(texture);
}

bool IsPowerOfTwoSize(int value)
{
    // A power of two shares no bit with its predecessor: 64 & 63 is 0, while 96 & 95 is 64.
    return value > 0 && (value & (value - 1)) == 0;
}

// -n asks for the camera size divided by n; 0 and INT_MIN (whose negation overflows) fail.
bool SizeFromCamera(int requested, int cameraSize, int& out)
{
    if (requested == std::numeric_limits<int>::min())
        return false;
    // For a camera 1920 wide, -2 gives 960 and -7 gives 274, the remainder being dropped; a value
    // that is not negative takes the whole camera size.
    out = requested < 0 ? cameraSize / -requested : cameraSize;
    return true;
}
}

TempBufferPool::~TempBufferPool()
{
    ReleaseAll();
}

size_t TempBufferPool::GetTakenCount() const
{
    size_t count = 0;
    for (const TakenNode* node = m_Taken; node != nullptr; node = node->next)
        ++count;
    return count;
}

bool TempBufferPool::IsTaken(int32_t id) const
{
    // The list ascends by ID, so the walk can stop at the first larger one.
    for (const TakenNode* node = m_Taken; node != nullptr && node->instanceID <= id; node = node->next)
        if (node->instanceID == id)
            return true;
    return false;
}

void TempBufferPool::InsertTaken(int32_t id)
{
    // Walking the links instead of the nodes lets an insert at the head work like any other.
    TakenNode** link = &m_Taken;
    while (*link != nullptr && (*link)->instanceID < id)
        link = &(*link)->next;
    // An ID already present is left alone, so each appears at most once.
    if (*link != nullptr && (*link)->instanceID == id)
        return;
    TakenNode* node = static_cast<TakenNode*>(GetSharedNodePool().Allocate(sizeof(TakenNode)));
    node->instanceID = id;
    node->next = *link;
    *link = node;
}

// The result tells ReleaseTempBuffer whether the texture was really lent out.
bool TempBufferPool::EraseTaken(int32_t id)
{
    for (TakenNode** link = &m_Taken; *link != nullptr && (*link)->instanceID <= id; link = &(*link)->next)
        if ((*link)->instanceID == id)
        {
            TakenNode* node = *link;
            *link = node->next;
            GetSharedNodePool().Deallocate(node);
            return true;
        }
    return false;
}

void TempBufferPool::UnlinkFree(FreeEntry* entry)
{
    // The list is a ring through m_FreeHead, so both neighbours exist even for a sole entry. The
    // entry is freed here, so callers must read what they need from it first.
    entry->prev->next = entry->next;
    entry->next->prev = entry->prev;
    FreeEntryPool().Deallocate(entry);
    --m_FreeCount;
}

RenderTexture* TempBufferPool::GetTempBuffer(int width, int height, int depthFormat, int colorFormat, uint32_t flags, int readWrite, int antiAliasing)
{
    GfxDevice* device = IsGfxDevice() ? &GetGfxDevice() : nullptr;
    const int defaultHDR = device != nullptr ? device->GetDefaultHDRRTFormat() : 2;
    // Formats 9 and 7 ask for the device's defaults. They are resolved before the search because
    // pooled textures are compared by their actual format.
    if (colorFormat == 9)
        colorFormat = defaultHDR;
    else if (colorFormat == 7)
        colorFormat = device != nullptr ? device->GetDefaultRTFormat() : 0;
    const bool linear = GetActiveColorSpace() == 1;
    // A readWrite of 2 asks for sRGB, 0 follows the active colour space, and the default HDR
    // format never gets it.
    const bool srgb = (readWrite == 2 || (readWrite == 0 && linear)) && colorFormat != defaultHDR;
    // A render texture keeps the sRGB flag only in linear rendering; match on what it keeps.
    const bool storedSRGB = srgb && linear;

    const bool cube = (flags & kTempBufferCube) != 0;
    if (width < 1 || height < 1)
    {
        Camera* camera = GetCameraRegistry().GetCurrentCamera();
        // Camera-relative sizes need a current camera, and are refused for cubes.
        if (cube || camera == nullptr)
            return nullptr;
        const RectInt pixels = RectfToRectInt(camera->GetScreenViewportRect());
        if (!SizeFromCamera(width, pixels.width, width) || !SizeFromCamera(height, pixels.height, height))
            return nullptr;
    }
    if (antiAliasing != 1 && antiAliasing != 2 && antiAliasing != 4 && antiAliasing != 8)
        return nullptr;
    if (cube && (width != height || !IsPowerOfTwoSize(width)))
        return nullptr;
    const int dimension = cube ? kTexDimCube : kTexDim2D;
    const bool depthOption = (flags & kTempBufferDepthOption) != 0;

    // Entries are appended on release, so the search meets the longest-waiting match first. An
    // entry whose texture is gone is skipped and stays until GarbageCollect ages it out.
    for (FreeEntry* entry = m_FreeHead.next; entry != &m_FreeHead; entry = entry->next)
    {
        RenderTexture* texture = FindRenderTexture(entry->instanceID);
        if (texture == nullptr || texture->GetDepthFormat() != depthFormat || texture->GetColorFormat() != colorFormat ||
            texture->GetDimension() != dimension || texture->GetSRGB() != storedSRGB || texture->GetAntiAliasing() != antiAliasing ||
            texture->GetDepthSurfaceOption() != depthOption || texture->GetWidth() != width || texture->GetHeight() != height)
            continue;
        // The ID must be copied to the taken list before UnlinkFree returns the entry's memory.
        InsertTaken(entry->instanceID);
        UnlinkFree(entry);
        GLTextureSettings settings;
        // The last borrower may have changed the sampling settings, so a reused texture is reset
        // to fixed ones.
        settings.m_FilterMode = 1;
        settings.m_Aniso = 0;
        settings.m_MipBias = 0.0f;
        settings.m_WrapMode = 1;
        texture->SetSettings(settings);
        texture->ApplySettings();
        // Only script requests discard the old contents; other callers should not count on a
        // reused texture being empty.
        if ((flags & kTempBufferScript) != 0)
            RenderTexture::DiscardContents(texture, true, true);
        return texture;
    }

    ++m_CreatedCount;
    RenderTexture* texture = NewObjectWithInstanceID<RenderTexture>(kMemTexture);
    texture->ResetToDefaults();
    texture->SetHideFlags(61);
    char name[64];
    std::snprintf(name, sizeof(name), "TempBuffer %d %ix%i", m_CreatedCount, width, height);
    texture->SetName(name);
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->SetColorFormat(colorFormat);
    texture->SetDepthFormat(depthFormat);
    texture->SetDimension(dimension);
    texture->SetSRGBReadWrite(srgb);
    texture->SetAntiAliasing(antiAliasing);
    texture->SetCreationOptions(false, false, false, depthOption);
    texture->OnAfterLoad(4);
    // For script requests the pool leaves out the explicit Create call.
    if ((flags & kTempBufferScript) == 0)
        texture->Create();
    InsertTaken(texture->GetInstanceID());
    return texture;
}

void TempBufferPool::ReleaseTempBuffer(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    const int32_t id = texture->GetInstanceID();
    // A second release of the same texture fails here, which keeps an ID from entering the free
    // list twice.
    if (!EraseTaken(id))
    {
        ErrorStringObject("Attempting to release RenderTexture that were not gotten as a temp buffer", id);
        return;
    }
    FreeEntry* entry = static_cast<FreeEntry*>(FreeEntryPool().Allocate(sizeof(FreeEntry)));
    // The stamp is the time of release, from which GarbageCollect measures age.
    entry->frame = m_Frame;
    entry->instanceID = id;
    // Linking just before the head puts the entry at the tail, so the list stays in release order.
    entry->next = &m_FreeHead;
    entry->prev = m_FreeHead.prev;
    m_FreeHead.prev->next = entry;
    m_FreeHead.prev = entry;
    ++m_FreeCount;
}

void TempBufferPool::GarbageCollect(int maxAge)
{
    // Unsigned arithmetic makes the counter wrap without signed overflow.
    m_Frame = static_cast<int32_t>(static_cast<uint32_t>(m_Frame) + 1u);
    for (FreeEntry* entry = m_FreeHead.next; entry != &m_FreeHead;)
    {
        // Saved first because UnlinkFree may free the current entry.
        FreeEntry* next = entry->next;
        // With maxAge 2, a texture released at frame 10 survives frames 11 and 12 and is destroyed
        // at 13, when its age is 3.
        const int32_t age = static_cast<int32_t>(static_cast<uint32_t>(m_Frame) - static_cast<uint32_t>(entry->frame));
        if (age > maxAge || age < 0)
        {
            DestroyByID(entry->instanceID);
            UnlinkFree(entry);
        }
        entry = next;
    }
}

// Textures still lent out are destroyed too, so borrowers must not use their pointers afterwards.
// Each node leaves its list before its texture is destroyed, which keeps the lists whole
// throughout.
void TempBufferPool::ReleaseAll()
{
    while (m_Taken != nullptr)
    {
        TakenNode* node = m_Taken;
        m_Taken = node->next;
        const int32_t id = node->instanceID;
        GetSharedNodePool().Deallocate(node);
        DestroyByID(id);
    }
    while (m_FreeHead.next != &m_FreeHead)
    {
        FreeEntry* entry = m_FreeHead.next;
        const int32_t id = entry->instanceID;
        UnlinkFree(entry);
        DestroyByID(id);
    }
}

RenderTexture* GetTemporaryForScript(int width, int height, int depthBuffer, int format, int readWrite, int antiAliasing)
{
    TempBufferPool* pool = GetTempBufferPool();
    if (pool == nullptr)
        return nullptr;
    // Depth bits map to a format: 0 or less gives 0, 1 to 16 gives 1, and more, such as 24, gives
    // 2.
    const int depthFormat = depthBuffer <= 0 ? 0 : depthBuffer <= 16 ? 1 : 2;
    return pool->GetTempBuffer(width, height, depthFormat, format, kTempBufferScript, readWrite, antiAliasing);
}

void ReleaseTemporaryForScript(RenderTexture* texture)
{
    if (TempBufferPool* pool = GetTempBufferPool())
        pool->ReleaseTempBuffer(texture);
}

void CreateTempBufferPool()
{
    if (s_TempBufferPool == nullptr)
        s_TempBufferPool = new TempBufferPool();  // the process-wide operator: label NewDelete
}

void DestroyTempBufferPool()
{
    // The destructor releases every texture of the pool, so this must run while objects can still
    // be looked up and destroyed.
    delete s_TempBufferPool;
    s_TempBufferPool = nullptr;
}

TempBufferPool* GetTempBufferPool()
{
    return s_TempBufferPool;
}

namespace
{
GIPerCameraHook s_GIPerCameraHook = nullptr;
}

// There is one slot: a new hook replaces the former one, and null removes it.
void SetGIPerCameraHook(GIPerCameraHook hook)
{
    s_GIPerCameraHook = hook;
}

bool HasGIPerCameraHook()
{
    return s_GIPerCameraHook != nullptr;
}

void RunGIPerCameraHook(Camera& camera)
{
    if (s_GIPerCameraHook != nullptr)
        s_GIPerCameraHook(camera);
}

namespace
{
CameraRegistry* s_CameraRegistry;
}

void CreateCameraRegistry()
{
    if (s_CameraRegistry == nullptr)
        s_CameraRegistry = new CameraRegistry();
}

void DestroyCameraRegistry()
{
    delete s_CameraRegistry;
    s_CameraRegistry = nullptr;
}

// Unlike GetCameraRegistry, this does not create the registry and may return null.
CameraRegistry* GetCameraRegistryPtr()
{
    return s_CameraRegistry;
}

CameraRegistry& GetCameraRegistry()
{
    // Created on demand, so a call after DestroyCameraRegistry starts a new, empty registry that
    // needs destroying again.
    CreateCameraRegistry();
    return *s_CameraRegistry;
}

int GetCurrentVSyncCount()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    const QualitySetting* level = quality != nullptr ? quality->GetCurrentPtr() : nullptr;
    // Without settings or a valid level the count is 0.
    return level != nullptr ? level->vSyncCount : 0;
}
