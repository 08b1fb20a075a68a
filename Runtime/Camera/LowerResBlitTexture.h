#pragma once

#include "Runtime/Textures/Texture.h"

// The texture through which the platform layer shows a frame rendered at reduced size. The native
// texture belongs to the platform layer: this object only names it to the engine.
class LowerResBlitTexture : public Texture
{
public:
    LowerResBlitTexture(int32_t memoryLabel, ObjectCreationMode mode) : Texture(memoryLabel, mode) {}

    // Made outside the class factory: a fresh instance id, reset, loaded, hidden and not saved.
    static LowerResBlitTexture* Create();

    void CleanupBeforeDestroy() override;
    int GetDimension() const override { return kTexDim2D; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    int GetGLWidth() const override { return m_Width; }
    int GetGLHeight() const override { return m_Height; }
    void ApplySettings() override {}
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}

    // The platform layer sets the size (and with it the texel size) before presenting; a source
    // whose rows run from the top (Metal) has a negative vertical texel size.
    void SetSize(int width, int height, bool rowsFromTop = false);

private:
    int32_t m_Width = 0;
    int32_t m_Height = 0;
};

// Points the texture that stands for the back buffer at a native texture record: its size and
// texel size (the vertical one negative on Metal, `api` kSelectedAPIMetal, whose rows run from the
// top); on Metal the device's native-texture registration takes the record (a Metal texture),
// otherwise the texture-id map holds it under the texture's id.
void AttachNativeTexture(LowerResBlitTexture& texture, int api, void* record, int width, int height);
