#pragma once

#include <cstdint>

#include "Runtime/Textures/Texture.h"

class ShaderPropertySheet;

// A texture the GPU renders into: its description (size, formats, dimension, anti-aliasing) and
// the device surfaces made from it. Only what binding, grabbing and activation need so far.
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
    }

    int GetDimension() const override { return m_Dimension; }
    int GetShadowSamplingMode() const override { return m_ShadowSamplingMode; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}

    // Makes the device surfaces; false (and an error) when the description cannot be made.
    bool Create();
    void Release();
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

    // Setters refused once surfaces exist.
    void SetWidth(int width);
    void SetHeight(int height);
    void SetColorFormat(int format);
    void SetDepthFormat(int format);
    int GetColorFormat() const { return m_ColorFormat; }
    int GetDepthFormat() const { return m_DepthFormat; }
    RenderSurfaceBase* GetColorSurface() const { return m_ColorSurface; }
    RenderSurfaceBase* GetDepthSurface() const { return m_DepthSurface; }

private:
    void UpdateTexelSizeAndMipCount();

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
    RenderSurfaceBase* m_ColorSurface = nullptr;
    RenderSurfaceBase* m_DepthSurface = nullptr;
};
