/*
 * Keeps the state that all texture kinds share: a map from device texture ids to texture objects,
 * the global anisotropy limits and the hook for procedural textures. A texture takes its device id
 * when constructed and gives it back in CleanupBeforeDestroy, while the concrete kinds do the
 * uploading. The setters store one value and push the whole sampling state to the device through
 * the virtual ApplySettings. A change of the anisotropy mode or of the mip skip collects the
 * existing textures and re-applies or uploads them again.
 */
#include "Runtime/Textures/Texture.h"

#include <map>
#include <vector>

#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Graphics/TextureUpload.h"
#include "Runtime/Utilities/Word.h"

PALVO_IMPLEMENT_CLASS(Texture)
PALVO_IMPLEMENT_TRANSFERS(Texture)

namespace
{
std::map<TextureID, Texture*>* s_TexturesByID;
int s_MinAniso = 1;
int s_MaxAniso = 16;
int s_AnisoMode = 1;
constexpr int kForcedMinAniso = 9;
constexpr int kForcedMaxAniso = 16;
constexpr int32_t kProceduralTextureClassID = 186;
Texture::ProceduralReloadHook s_ProceduralReload = nullptr;
}

Texture::Texture(int32_t memoryLabel, ObjectCreationMode mode) : NamedObject(memoryLabel, mode)
{
    // Without a device the id stays 0, which ApplySettings and CleanupBeforeDestroy take to mean
    // that there is no device texture.
    if (GfxDevice* device = GetRealGfxDevicePtr())
        m_TexID = device->CreateTextureID();
}

Texture::~Texture() = default;

void Texture::InitializeClass()
{
    if (s_TexturesByID == nullptr)
        s_TexturesByID = new std::map<TextureID, Texture*>();
}

void Texture::CleanupClass()
{
    delete s_TexturesByID;
    s_TexturesByID = nullptr;
    // What the quality levels pushed to every texture goes too: a later start begins from the
    // defaults, as the first did.
    s_MinAniso = 1;
    s_MaxAniso = 16;
    s_AnisoMode = 1;
    ::SetTextureQualityMipSkip(0);
}

void Texture::CleanupBeforeDestroy()
{
    // The map holds bare pointers, so the entry has to go before the object does; otherwise
    // FindTextureByID would return a destroyed texture.
    UnregisterTextureID(m_TexID);
    if (m_TexID != 0)
        if (GfxDevice* device = GetRealGfxDevicePtr())
            device->FreeTextureID(m_TexID);
    m_TexID = 0;
    Super::CleanupBeforeDestroy();
}

void Texture::SetProceduralReloadHook(ProceduralReloadHook hook)
{
    s_ProceduralReload = hook;
}

bool Texture::ExtractImage(ImageReference&, int, bool, int32_t) const
{
    return false;
}

void Texture::CheckConsistency()
{
    ClampSamplingSettings();
}

void Texture::ClampSamplingSettings()
{
    // The device indexes its tables with these; a damaged value is clamped and said, never silent.
    const auto clamp = [this](int32_t& value, int32_t highest, const char* field) {
        // With highest 2, a value of 7 becomes 2 and -1 becomes 0; a value already in range
        // returns without a warning.
        const int32_t clamped = value < 0 ? 0 : (value > highest ? highest : value);
        if (clamped == value)
            return;
        WarningStringObject(FormatString("Texture '%s': %s %d is out of range 0..%d; %d is used.", GetName(), field, value, highest, clamped)
                                .c_str(),
                            GetInstanceID());
        value = clamped;
    };
    clamp(m_TextureSettings.m_FilterMode, 2, "m_FilterMode");
    clamp(m_TextureSettings.m_WrapMode, 1, "m_WrapMode");
}

void Texture::ResetToDefaults()
{
    m_LightmapFormat = 0;
    m_ColorSpace = 0;
}

int Texture::GetEffectiveAniso(const GLTextureSettings& settings)
{
    // Point filtering or a level of 0 opts out even when anisotropy is forced. Any other level is
    // held within the limits: under (9, 16) a level of 1 gives 9 and 12 stays 12, under (1, 1) a
    // level of 8 gives 1.
    if (settings.m_FilterMode == 0 || settings.m_Aniso == 0)
        return 1;
    if (settings.m_Aniso < s_MinAniso)
        return s_MinAniso;
    return settings.m_Aniso > s_MaxAniso ? s_MaxAniso : settings.m_Aniso;
}

void Texture::SetGlobalAnisoLimits(int minimum, int maximum)
{
    s_MinAniso = minimum;
    s_MaxAniso = maximum;
    if (minimum <= 0)
        ErrorString("gUserMinAniso < 1");
    if (maximum > 16)
        ErrorString("gUserMaxAniso > 16");
}

void Texture::GetGlobalAnisoLimits(int& minimum, int& maximum)
{
    minimum = s_MinAniso;
    maximum = s_MaxAniso;
}

void Texture::SetAnisotropicFilteringMode(int mode, bool force)
{
    if (mode == s_AnisoMode && !force)
        return;
    s_AnisoMode = mode;
    if (mode == 0)
        SetGlobalAnisoLimits(1, 1);
    else if (mode == 2)
        SetGlobalAnisoLimits(kForcedMinAniso, kForcedMaxAniso);
    else
        SetGlobalAnisoLimits(1, kForcedMaxAniso);
    // The limits must be set before this walk, because ApplySettings reads them through
    // GetEffectiveAniso.
    std::vector<Object*> textures;
    Object::CollectObjectsOfClass(kClassID, textures, false);
    for (Object* texture : textures)
        static_cast<Texture*>(texture)->ApplySettings();
}

int Texture::GetAnisotropicFilteringMode()
{
    return s_AnisoMode;
}

void Texture::SetTextureQualityMipSkip(int32_t levels, bool reupload)
{
    if (levels == GetTextureQualityMipSkip())
        return;
    ::SetTextureQualityMipSkip(levels);
    if (!reupload)
        return;
    std::vector<Object*> textures;
    Object::CollectObjectsOfClass(kClassID, textures, true);
    for (Object* object : textures)
    {
        // Procedural textures are passed over here and left to the hook below, which is called
        // once for all of them.
        if (object->IsDerivedFromClassID(kProceduralTextureClassID))
            continue;
        Texture* texture = static_cast<Texture*>(object);
        // The unload is not forced, so a kind that has given up its pixels can refuse it and keep
        // the device copy it could not rebuild.
        texture->UnloadFromGfxDevice(false);
        texture->UploadToGfxDevice();
    }
    if (s_ProceduralReload != nullptr)
        s_ProceduralReload(true, true);
    Sprite::InvalidateAllRenderData();
}

void Texture::ApplySettings()
{
    if (!IsGfxDevice() || m_TexID == 0)
        return;
    // The texture's own colour space counts only while the active one is 1; otherwise the device
    // is told 0.
    const int colorSpace = GetActiveColorSpace() == 1 ? m_ColorSpace : 0;
    GetGfxDeviceForResources().SetTextureParams(m_TexID, GetDimension(), m_TextureSettings.m_FilterMode, m_TextureSettings.m_WrapMode,
                                                GetEffectiveAniso(m_TextureSettings), m_TextureSettings.m_MipBias, HasMipMaps(), colorSpace,
                                                GetShadowSamplingMode());
}

void Texture::SetFilterMode(int mode)
{
    if (m_TextureSettings.m_FilterMode == mode)
        return;
    m_TextureSettings.m_FilterMode = mode;
    ApplySettings();
}

void Texture::SetWrapMode(int mode)
{
    if (m_TextureSettings.m_WrapMode == mode)
        return;
    m_TextureSettings.m_WrapMode = mode;
    ApplySettings();
}

void Texture::SetLightmapFormat(int format)
{
    if (m_LightmapFormat == format)
        return;
    m_LightmapFormat = format;
    ApplySettings();
}

void Texture::SetColorSpace(int colorSpace)
{
    if (m_ColorSpace == colorSpace)
        return;
    m_ColorSpace = colorSpace;
    ApplySettings();
}

Texture* Texture::FindTextureByID(TextureID id)
{
    if (s_TexturesByID == nullptr)
        return nullptr;
    auto found = s_TexturesByID->find(id);
    return found != s_TexturesByID->end() ? found->second : nullptr;
}

void Texture::RegisterTextureID(TextureID id, Texture* texture)
{
    // A registration that comes before InitializeClass, or after CleanupClass, creates the map
    // itself.
    if (s_TexturesByID == nullptr)
        InitializeClass();
    // Repeated uploads register the same id again, which leaves the map as it is. An id must be
    // unregistered before it can lead to another texture.
    s_TexturesByID->emplace(id, texture);
}

void Texture::UnregisterTextureID(TextureID id)
{
    if (s_TexturesByID != nullptr)
        s_TexturesByID->erase(id);
}
