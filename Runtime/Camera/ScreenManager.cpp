/*
 * Holds the process-wide screen manager, made by an installed factory or as a plain 0 by 0 screen,
 * together with the behaviour that needs no platform code. A resolution change is first stored by
 * RequestResolution, can be turned by SetRequestedOrientation while it waits, and reaches
 * SetResolutionImmediate when ApplyRequestedResolution runs. The manager also owns a blit texture
 * made on demand and tracked by instance id; AttachNativeTexture sizes such a texture and ties its
 * texture id to a native record from the caller. The factory must be installed before
 * CreateScreenManager, which must run before GetScreenManager.
 */
#include "Runtime/Camera/ScreenManager.h"

#include <new>
#include <utility>

#include "Platform/Application/PlatformServices.h"
#include "Runtime/Camera/LowerResBlitTexture.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GfxDeviceTypes.h"
#include "Runtime/Graphics/GfxTextureMap.h"

namespace
{
ScreenManager* s_Screen;
ScreenManagerFactory s_Factory;
}

void SetScreenManagerFactory(ScreenManagerFactory factory)
{
    s_Factory = factory;
}

void CreateScreenManager()
{
    // A second call keeps the existing manager, so a factory installed later has no effect until
    // DestroyScreenManager has run.
    if (s_Screen == nullptr)
        s_Screen = s_Factory != nullptr ? s_Factory() : new ScreenManager(0, 0);
}

void DestroyScreenManager()
{
    delete s_Screen;
    s_Screen = nullptr;
}

ScreenManager* GetScreenManagerPtr()
{
    return s_Screen;
}

ScreenManager& GetScreenManager()
{
    // There is no null check: callers must know that the manager exists, and use
    // GetScreenManagerPtr when it may not.
    return *s_Screen;
}

ScreenManager::~ScreenManager()
{
    if (LowerResBlitTexture* texture = GetLowerResBlitTexturePtr())
        DestroyObjectLowLevel(texture);
}

bool ScreenManager::ApplyRequestedResolution()
{
    if (m_RequestedWidth == -1 && m_RequestedHeight == -1 && m_RequestedFullScreen == -1 && m_RequestedRefreshRate == -1)
        return false;
    // Open fields are filled when the request is applied, not when it is made. A request of 1280,
    // -1, -1, 60 on a 1920 by 1080 window becomes 1280 by 1080, windowed, at 60.
    const int width = m_RequestedWidth != -1 ? m_RequestedWidth : GetWidth();
    const int height = m_RequestedHeight != -1 ? m_RequestedHeight : GetHeight();
    const bool fullScreen = m_RequestedFullScreen != -1 ? m_RequestedFullScreen == 1 : IsFullscreen();
    const int refreshRate = m_RequestedRefreshRate != -1 ? m_RequestedRefreshRate : GetCurrentResolution().refreshRate;
    SetResolutionImmediate(width, height, fullScreen, refreshRate);
    // The request is dropped whatever SetResolutionImmediate returned, so a refused size is not
    // tried again on the next frame.
    m_RequestedWidth = m_RequestedHeight = m_RequestedFullScreen = m_RequestedRefreshRate = -1;
    return true;
}

void ScreenManager::RequestResolution(int width, int height, int fullScreen, int refreshRate)
{
    m_RequestedWidth = width;
    m_RequestedHeight = height;
    m_RequestedFullScreen = fullScreen;
    m_RequestedRefreshRate = refreshRate;
}

bool ScreenManager::SetResolutionImmediate(int, int, bool, int)
{
    return false;
}

void ScreenManager::SetCursorInsideWindow(bool inside)
{
    m_CursorInsideWindow = inside;
    // The current visibility is part of the condition, so a hidden cursor stays hidden and a
    // locked one gets hidden.
    SetShowCursor(GetShowCursor() && GetCursorLockMode() != 1);
}

void ScreenManager::SetAllowCursorLock(bool allow)
{
    m_AllowCursorLock = allow;
    if (!allow)
        SetCursorLockMode(0);
}

void ScreenManager::SetAllowedOrientationsFromPlayerSettings(bool portrait, bool portraitUpsideDown, bool landscapeRight, bool landscapeLeft)
{
    SetAllowedOrientation(1, portrait);
    SetAllowedOrientation(2, portraitUpsideDown);
    SetAllowedOrientation(8, landscapeRight);
    SetAllowedOrientation(4, landscapeLeft);
}

void ScreenManager::RequestOrientationFromPlayerSettings(int defaultOrientation)
{
    static const int kOrientations[] = {1, 2, 4, 3};
    if (defaultOrientation >= 0 && defaultOrientation <= 3)
        RequestOrientation(kOrientations[defaultOrientation]);
}

LowerResBlitTexture* ScreenManager::GetLowerResBlitTexturePtr() const
{
    // Only ever made by us, so the id names our class when it names anything.
    return m_LowerResBlitTextureID != 0 ? static_cast<LowerResBlitTexture*>(Object::IDToPointer(m_LowerResBlitTextureID)) : nullptr;
}

LowerResBlitTexture* ScreenManager::GetLowerResBlitTexture()
{
    LowerResBlitTexture* texture = GetLowerResBlitTexturePtr();
    if (texture == nullptr)
    {
        texture = LowerResBlitTexture::Create();
        // Once the object model has destroyed the texture, the stored id finds nothing, and the
        // next request makes a new texture under a new id.
        m_LowerResBlitTextureID = texture->GetInstanceID();
    }
    return texture;
}

LowerResBlitTexture* LowerResBlitTexture::Create()
{
    void* memory = NewLabelled(sizeof(LowerResBlitTexture), kMemTexture, alignof(LowerResBlitTexture) > kDefaultMemoryAlignment ? alignof(LowerResBlitTexture) : kDefaultMemoryAlignment, __FILE__, __LINE__);
    LowerResBlitTexture* texture = new (memory) LowerResBlitTexture(kMemTexture, kCreateObjectDefault);
    Object::AssignNewInstanceID(texture);
    texture->ResetToDefaults();
    texture->OnAfterLoad(4);
    texture->SetHideFlags(kHideFlagsHideAndDontSave);
    return texture;
}

void LowerResBlitTexture::CleanupBeforeDestroy()
{
    // The native texture is the platform layer's: forget it without deleting it. The id is ours.
    Texture::UnregisterTextureID(m_TexID);
    if (m_TexID != 0)
        if (GfxDevice* device = GetRealGfxDevicePtr())
        {
            device->UnregisterNativeTexture(m_TexID);
            device->FreeTextureID(m_TexID);
        }
    m_TexID = 0;
    NamedObject::CleanupBeforeDestroy();
}

void LowerResBlitTexture::SetSize(int width, int height, bool rowsFromTop)
{
    m_Width = width;
    m_Height = height;
    // A width of 640 gives 0.0015625. A size of zero or less gives 1, which avoids the division by
    // zero.
    m_TexelSizeX = width > 0 ? 1.0f / static_cast<float>(width) : 1.0f;
    m_TexelSizeY = height > 0 ? 1.0f / static_cast<float>(height) : 1.0f;
    if (rowsFromTop)
        m_TexelSizeY = -m_TexelSizeY;
}

void AttachNativeTexture(LowerResBlitTexture& texture, int api, void* record, int width, int height)
{
    const bool metal = api == kSelectedAPIMetal;
    // The size is stored before the id check, so it is up to date even when the texture has no id
    // to bind.
    texture.SetSize(width, height, metal);
    const TextureID id = texture.GetTextureID();
    if (id == 0)
        return;
    if (metal)
    {
        if (GfxDevice* device = GetRealGfxDevicePtr())
            device->RegisterNativeTexture(id, record, kTexDim2D);
    }
    else if (GfxTextureMap* map = GetGfxTextureMap())
        map->InsertOrAssign(id, record);
}

void ScreenManager::SetRequestedOrientation(int orientation)
{
    m_RequestedOrientation = orientation;
    if (m_RequestedWidth <= 0 || m_RequestedHeight <= 0)
        return;
    // A width and height request of 1920 by 1080 with orientation 1 becomes 1080 by 1920. A square
    // request, or one with only one of the two sizes set, is left as it is.
    const int shape = orientation == 5 ? GetScreenOrientation() : orientation;
    const bool portrait = shape == 1 || shape == 2;
    const bool landscape = shape == 3 || shape == 4;
    if ((portrait && m_RequestedHeight < m_RequestedWidth) || (landscape && m_RequestedWidth < m_RequestedHeight))
        std::swap(m_RequestedWidth, m_RequestedHeight);
}

void ScreenManager::SetAllowedOrientation(int orientationBit, bool enabled)
{
    if (enabled)
        m_AllowedOrientations |= orientationBit;
    else
        m_AllowedOrientations &= ~orientationBit;
    // The platform is asked even when the bit already had the wanted value.
    PlatformAttemptRotationToDeviceOrientation();
}
