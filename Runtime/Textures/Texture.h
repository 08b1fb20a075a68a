#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/Graphics/GfxDeviceTypes.h"

class ImageReference;

// Sampling settings of a texture.
struct GLTextureSettings
{
    static constexpr const char* kTransferTypeName = "GLTextureSettings";

    int32_t m_FilterMode = 1;  // 0 point, 1 bilinear, 2 trilinear
    int32_t m_Aniso = 1;
    float m_MipBias = 0.0f;
    int32_t m_WrapMode = 0;  // 0 repeat, 1 clamp

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_FilterMode, "m_FilterMode");
        transfer.Transfer(m_Aniso, "m_Aniso");
        transfer.Transfer(m_MipBias, "m_MipBias");
        transfer.Transfer(m_WrapMode, "m_WrapMode");
    }
};

// The base of every texture kind: the id the device knows it by, its sampling settings, texel
// size, mip count, colour space and data encoding.
class Texture : public NamedObject
{
    PALVO_DECLARE_ABSTRACT_CLASS(Texture, NamedObject, 27)
    PALVO_DECLARE_TRANSFERS()

public:
    Texture(int32_t memoryLabel, ObjectCreationMode mode);
    ~Texture() override;

    static void InitializeClass();
    static void CleanupClass();

    void CleanupBeforeDestroy() override;
    void CheckConsistency() override;
    // Filter mode into 0..2 and wrap mode into 0..1, with a warning naming the texture and the
    // field for each value changed; every texture kind calls it when its settings are read.
    void ClampSamplingSettings();
    void ResetToDefaults() override;
    bool HasNoObjectReferences() const override { return true; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }

    // 2 2D, 3 volume, 4 cube.
    virtual int GetDimension() const = 0;
    // 0 compare, 1 no comparison, 2 leave the device's state.
    virtual int GetShadowSamplingMode() const { return 2; }
    virtual TextureID GetUnscaledTextureID() const { return m_TexID; }
    virtual int GetDataWidth() const = 0;
    virtual int GetDataHeight() const = 0;
    virtual bool IsNPOTAllowed() const { return false; }
    virtual int GetGLWidth() const { return GetDataWidth(); }
    virtual int GetGLHeight() const { return GetDataHeight(); }
    virtual bool HasMipMaps() const { return m_MipCount > 1; }
    virtual int GetMipCount() const { return m_MipCount; }
    // Hands the sampling settings to the device used for resources.
    virtual void ApplySettings();
    virtual void UnloadFromGfxDevice(bool force) = 0;
    virtual void UploadToGfxDevice() = 0;
    // Copies pixels into destination; false when they are not in memory or cannot be decoded.
    virtual bool ExtractImage(ImageReference& destination, int blitMode, bool chooseMip, int32_t image) const;

    TextureID GetTextureID() const { return m_TexID; }
    const GLTextureSettings& GetSettings() const { return m_TextureSettings; }
    float GetTexelSizeX() const { return m_TexelSizeX; }
    float GetTexelSizeY() const { return m_TexelSizeY; }
    int32_t GetLightmapFormat() const { return m_LightmapFormat; }
    int32_t GetStoredColorSpace() const { return m_ColorSpace; }

    // Each stores the value and applies the settings when it changed.
    void SetFilterMode(int mode);
    void SetWrapMode(int mode);
    // Replaces every sampling setting at once; the caller applies them.
    void SetSettings(const GLTextureSettings& settings) { m_TextureSettings = settings; }
    void SetLightmapFormat(int format);
    void SetColorSpace(int colorSpace);
    void SetStoredColorSpace(int colorSpace) { m_ColorSpace = colorSpace; }

    // The texture registered under a device texture id; null when none.
    static Texture* FindTextureByID(TextureID id);
    // Keeps an existing entry.
    static void RegisterTextureID(TextureID id, Texture* texture);
    static void UnregisterTextureID(TextureID id);

    // Anisotropy a settings record is sampled with under the global limits.
    static int GetEffectiveAniso(const GLTextureSettings& settings);
    static void SetGlobalAnisoLimits(int minimum, int maximum);
    static void GetGlobalAnisoLimits(int& minimum, int& maximum);
    // 0 off (1, 1), 1 per texture (1, 16), 2 forced (9, 16); a change (or force) re-applies every
    // texture's sampling settings.
    static void SetAnisotropicFilteringMode(int mode, bool force);
    static int GetAnisotropicFilteringMode();
    // Top mip levels left out of 2D uploads; a change with reupload set uploads every texture again.
    static void SetTextureQualityMipSkip(int32_t levels, bool reupload);
    // Regenerates or re-uploads procedural textures (unload, reload); set by their module.
    typedef void (*ProceduralReloadHook)(bool unload, bool reload);
    static void SetProceduralReloadHook(ProceduralReloadHook hook);

protected:
    GLTextureSettings m_TextureSettings;
    TextureID m_TexID = 0;
    int32_t m_LightmapFormat = 0;
    int32_t m_ColorSpace = 0;
    float m_TexelSizeX = 1.0f;
    float m_TexelSizeY = 1.0f;
    int32_t m_MipCount = 1;
};
