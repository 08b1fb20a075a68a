#pragma once

#include <cstdint>

#include "Runtime/Textures/Texture.h"

class ShaderPropertySheet;

// A texture the GPU renders into: its description (size, formats, dimension, anti-aliasing) and
// the device surfaces made from it. Every live render texture sits in one list so that all can be
// released together; every surface maps back to its owner.
class RenderTexture : public Texture
{
    PALVO_DECLARE_CLASS(RenderTexture, Texture, 84)
    PALVO_DECLARE_TRANSFERS()

public:
    RenderTexture(int32_t memoryLabel, ObjectCreationMode mode);
    ~RenderTexture() override;

    // The texture-id map's start-up and clean-up belong to Texture alone.
    static void InitializeClass() = delete;
    static void CleanupClass() = delete;

    void CleanupBeforeDestroy() override;
    void OnAfterLoad(int mode) override;
    size_t GetAllocatedMemorySize() const override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.SetVersion(1);
        transfer.Transfer(m_Width, "m_Width");
        transfer.Transfer(m_Height, "m_Height");
        transfer.Transfer(m_AntiAliasing, "m_AntiAliasing");
        transfer.Transfer(m_DepthFormat, "m_DepthFormat");
        transfer.Transfer(m_ColorFormat, "m_ColorFormat");
        transfer.Transfer(m_MipMap, "m_MipMap");
        transfer.Transfer(m_GenerateMips, "m_GenerateMips");
        transfer.Transfer(m_SRGB, "m_SRGB");
        transfer.Align();
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");
        if (transfer.IsReading())
            ClampSamplingSettings();
    }

    int GetDimension() const override { return m_Dimension; }
    int GetShadowSamplingMode() const override { return m_ShadowSamplingMode; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    void ApplySettings() override;
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}

    // Makes the device surfaces; false (and an error) when the description cannot be made.
    bool Create();
    void Release();
    // Bytes of a description's surfaces (the colour part with its mips, the depth buffer).
    static int32_t GetRenderTextureMemorySize(int width, int height, int volumeDepth, int colorFormat, int depthFormat, int dimension,
                                              bool mipMapped);
    bool IsCreated() const { return m_ColorSurface != nullptr || m_DepthSurface != nullptr; }

    // Makes the texture (null: the back buffer) the active render target, with its viewport and
    // projection flip. False when nothing could be activated.
    static bool SetActive(RenderTexture* texture, int mipLevel = 0, int cubeFace = -1, uint32_t flags = 0);
    // The render texture owning the device's active colour surface of that index (null for the
    // back buffer); without such a surface, the owner of the active depth surface.
    static RenderTexture* GetActive(int colorIndex = 0);

    // Copies a rectangle of the current render target into this texture.
    void GrabPixels(int x, int y, int width, int height);
    // Texel height positive with flag bit 0, negative without; unchanged where render textures need no flip.
    void SetTexelSizeYSign(int flag);
    // The texture on a texture property of the sheet, scale (1, 1) and offset (0, 0).
    void BindToProperty(ShaderPropertySheet& sheet, int32_t name);

    // The lower half of SetActive for callers that hold surfaces.
    static bool SetRenderTargets(int colorCount, RenderSurfaceBase* const* colorSurfaces, RenderSurfaceBase* depthSurface,
                                 RenderTexture* texture, int mipLevel, int cubeFace, uint32_t flags);
    // Several colour surfaces with their owning textures (null: the back buffer) and a depth
    // surface made current at once; empty colour entries and a missing depth surface are the
    // back buffer's.
    static bool SetActiveMultiple(int colorCount, RenderSurfaceBase* const* colorSurfaces, RenderSurfaceBase* depthSurface,
                                  RenderTexture* const* textures, int mipLevel, int cubeFace, uint32_t flags);
    // Makes the back buffer active, then releases every render texture.
    static void ReleaseAll();
    // Tells the device the contents are not needed; null: the back buffer's.
    static void DiscardContents(RenderTexture* texture, bool color, bool depth);
    bool IsMipMapAllowed(bool requested) const;

    // Setters refused once surfaces exist.
    void SetWidth(int width);
    void SetHeight(int height);
    void SetAntiAliasing(int samples);
    void SetColorFormat(int format);
    void SetDepthFormat(int format);
    void SetDimension(int dimension);
    void SetMipMap(bool mipMap);
    void SetGenerateMips(bool generate);
    void SetSRGBReadWrite(bool srgb);
    void SetShadowSamplingMode(int mode);
    void SetVolumeDepth(int depth) { m_VolumeDepth = depth; }
    // Creation options of the temporary pool (A: no anisotropy, B, C: device hint, D).
    void SetCreationOptions(bool a, bool b, bool c, bool d) { m_OptionA = a; m_OptionB = b; m_OptionC = c; m_OptionD = d; }

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetAntiAliasing() const { return m_AntiAliasing; }
    int GetColorFormat() const { return m_ColorFormat; }
    int GetDepthFormat() const { return m_DepthFormat; }
    bool GetMipMap() const { return m_MipMap; }
    bool GetSRGB() const { return m_SRGB; }
    // The depth-surface creation option (D) the temporary pool matches on.
    bool GetDepthSurfaceOption() const { return m_OptionD; }
    int32_t GetCountedMemory() const { return m_CountedMemory; }
    RenderSurfaceBase* GetColorSurface() const { return m_ColorSurface; }
    RenderSurfaceBase* GetResolveSurface() const { return m_ResolveSurface; }
    RenderSurfaceBase* GetDepthSurface() const { return m_DepthSurface; }
    TextureID GetSecondTextureID() const { return m_SecondTexID; }

private:
    void UpdateTexelSizeAndMipCount(bool mipMapped);
    void DestroySurfaces();
    void Link();
    void Unlink();

    int32_t m_Width = 256;
    int32_t m_Height = 256;
    int32_t m_AntiAliasing = 1;
    int32_t m_VolumeDepth = 1;
    int32_t m_ColorFormat = 0;
    int32_t m_DepthFormat = 2;
    int32_t m_Dimension = 2;
    int32_t m_ShadowSamplingMode = 2;
    bool m_MipMap = false;
    bool m_GenerateMips = true;
    bool m_SRGB = false;
    bool m_ProjectionFlip = true;
    bool m_OptionA = false;
    bool m_OptionB = false;
    bool m_OptionC = false;
    bool m_OptionD = false;
    bool m_DepthTexture = false;
    TextureID m_SecondTexID = 0;
    RenderSurfaceBase* m_ColorSurface = nullptr;
    RenderSurfaceBase* m_ResolveSurface = nullptr;
    RenderSurfaceBase* m_DepthSurface = nullptr;
    int32_t m_CountedMemory = 0;
    bool m_Destroying = false;  // cameras forget a texture that goes silently
    RenderTexture* m_Prev = nullptr;
    RenderTexture* m_Next = nullptr;
};
