#pragma once

#include <string>

#include "Runtime/GfxDeviceGLES/ApiWrapperGLES.h"
#include "Runtime/Graphics/GfxDeviceTypes.h"

class GfxDevice;
struct DeviceDepthState;
struct DeviceStencilState;
struct DeviceBlendState;
struct DeviceRasterState;

// Draws a texture into the current target with a built-in program: one triangle covering the
// viewport. Made on first use; Destroy returns it to the not-created state.
class TextureBlitterGLES
{
public:
    // Variant 0 writes alpha 1, variant 1 the sampled alpha; sRGB encodes the colour.
    bool Init(GfxDevice& device, int variant, bool sRGB);
    void Destroy();
    void Blit(GfxDevice& device, TextureID texture);
    void BlitWithUV(GfxDevice& device, TextureID texture, const float uvOffsetAndScale[4]);
    void BlitRect(GfxDevice& device, int textureWidth, int textureHeight, TextureID texture, const RectInt& source, const RectInt& destination);

    GLuint GetProgram() const { return m_Program; }
    const float* GetLastUV() const { return m_LastUV; }

private:
    GLuint m_Program = 0;
    GLuint m_VertexBuffer = 0;
    GLuint m_IndexBuffer = 0;
    GLint m_TexLocation = -1;
    GLint m_UVLocation = -1;
    const DeviceDepthState* m_Depth = nullptr;
    const DeviceStencilState* m_Stencil = nullptr;
    const DeviceBlendState* m_Blend = nullptr;
    const DeviceRasterState* m_Raster = nullptr;
    float m_LastUV[4] = {0, 0, 0, 0};
};

// The blitter's shader texts for a level.
std::string TextureBlitterVertexSourceGLES(int level);
std::string TextureBlitterFragmentSourceGLES(int level, int variant, bool sRGB);
