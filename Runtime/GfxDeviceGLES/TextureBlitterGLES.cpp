/*
 * Copies a texture into the current target by drawing one oversized triangle with a shader
 * generated for the context level. Init must succeed before a blit: it compiles the program, makes
 * the two buffers and fetches the fixed render states. The blit calls all end in BlitWithUV, which
 * binds everything and draws; BlitRect adds a destination viewport around it and restores the old
 * one. Destroy gives up the GL objects and allows a new Init.
 */
#include "Runtime/GfxDeviceGLES/TextureBlitterGLES.h"

#include "Runtime/GfxDeviceGLES/BuffersGLES.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/ShadersGLES.h"
#include "Runtime/GfxDeviceGLES/StateGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// GLSL wants the version directive ahead of other code, so both source builders print this string
// first.
const char* VersionLine(int level)
{
    if (IsLevelCore(level))
        return "#version 150";
    return IsLevelES3(level) ? "#version 300 es" : "";
}

// These macros let one shader body serve the attribute/varying dialect and the in/out dialect,
// where the fragment output must be declared by the shader.
const char* Defines(int level)
{
    if (IsLevelES2(level))
        return "#define ATTRIBUTE_IN attribute\n#define VARYING_IN varying\n#define VARYING_OUT varying\n#define DECLARE_FRAG_COLOR\n"
               "#define FRAG_COLOR gl_FragColor\n#define SAMPLE_TEXTURE_2D texture2D\n";
    return "#define ATTRIBUTE_IN in\n#define VARYING_IN in\n#define VARYING_OUT out\n#define DECLARE_FRAG_COLOR out vec4 fragColor;\n"
           "#define FRAG_COLOR fragColor\n#define SAMPLE_TEXTURE_2D texture\n";
}

// Each vertex holds a clip position and a texture coordinate. The triangle (-1,3), (-1,-1), (3,-1)
// contains the whole clip square, and its coordinates run so that clip (-1,-1) gets 0,0 and clip
// (1,1) gets 1,1; what lies beyond is clipped away.
const float kVertices[12] = {-1, 3, 0, 2, -1, -1, 0, 0, 3, -1, 2, 0};
const uint16_t kIndices[3] = {0, 1, 2};

// Restores the viewport and scissor however the blit is left.
struct ViewportScope
{
    GfxDevice& device;
    RectInt viewport;
    bool scissor;
    RectInt scissorRect;
    explicit ViewportScope(GfxDevice& d)
        : device(d), viewport(d.GetViewport()), scissor(d.IsScissorEnabled()), scissorRect(d.GetScissorRect())
    {
    }
    ~ViewportScope()
    {
        // BlitRect turns the scissor off, so a scissor that was on is set again here and one that
        // was off stays off.
        device.SetViewport(viewport);
        if (scissor)
            device.SetScissorRect(scissorRect);
    }
};
}

std::string TextureBlitterVertexSourceGLES(int level)
{
    return FormatString("%s\n%s\nprecision highp float;\nATTRIBUTE_IN vec4 vertex;\nuniform vec4 uvOffsetAndScale;\nVARYING_OUT vec2 texCoord;\n"
                        "void main()\n{\n    gl_Position = vec4(vertex.xy, 0.0, 1.0);\n"
                        "    texCoord = vertex.zw * uvOffsetAndScale.zw + uvOffsetAndScale.xy;\n}\n",
                        VersionLine(level), Defines(level));
}

std::string TextureBlitterFragmentSourceGLES(int level, int variant, bool sRGB)
{
    // Encodes each channel separately: step selects the linear part below 0.00313 and the power
    // curve from there on. For example 0.002 becomes about 0.026, and 0.5 becomes about 0.735.
    // Alpha is left out of the encoding.
    const char* function = sRGB ? "vec3 LinearToSRGB(vec3 c)\n{\n    return mix(c * 12.92, pow(c, vec3(0.41666)) * 1.055 - vec3(0.055), "
                                  "step(vec3(0.003130), c));\n}\n"
                                : "";
    const char* colour = sRGB ? (variant == 0 ? "vec4(LinearToSRGB(c.rgb), 1.0)" : "vec4(LinearToSRGB(c.rgb), c.a)")
                              : (variant == 0 ? "vec4(c.rgb, 1.0)" : "c");
    return FormatString("%s\n%s\nprecision mediump float;\nVARYING_IN vec2 texCoord;\nDECLARE_FRAG_COLOR\nuniform sampler2D tex;\n%s"
                        "void main()\n{\n    vec4 c = SAMPLE_TEXTURE_2D(tex, texCoord);\n    FRAG_COLOR = %s;\n}\n",
                        VersionLine(level), Defines(level), function, colour);
}

bool TextureBlitterGLES::Init(GfxDevice& device, int variant, bool sRGB)
{
    // A created blitter returns at once, so a different variant or sRGB flag has no effect until
    // Destroy has run.
    if (m_Program != 0)
        return true;
    GfxDeviceGLES& gles = static_cast<GfxDeviceGLES&>(device);
    ApiWrapperGLES& api = gles.GetApi();
    const int level = GetGraphicsCaps().gles.level;
    const std::string vertexSource = TextureBlitterVertexSourceGLES(level);
    const std::string fragmentSource = TextureBlitterFragmentSourceGLES(level, variant, sRGB);
    GLuint vertex = CompileShaderGLES(api, 0, vertexSource.c_str());
    GLuint fragment = CompileShaderGLES(api, 4, fragmentSource.c_str());
    m_Program = CreateProgramWithShadersGLES(api, vertex, 0, 0, 0, fragment);
    // An attribute location takes effect at the next link, so it must be bound before
    // LinkProgramGLES. BlitWithUV feeds the vertices to attribute 0.
    api.glBindAttribLocation(m_Program, 0, "vertex");
    LinkProgramGLES(api, m_Program);
    // The linked program keeps its executable, so the shader objects are no longer needed.
    DeleteShaderGLES(api, vertex);
    DeleteShaderGLES(api, fragment);
    m_TexLocation = api.glGetUniformLocation(m_Program, "tex");
    m_UVLocation = api.glGetUniformLocation(m_Program, "uvOffsetAndScale");
    if (m_Program != 0)
    {
        m_VertexBuffer = CreateBufferGLES(api, kBufferTargetArray, sizeof(kVertices), kVertices, GL_STATIC_DRAW);
        m_IndexBuffer = CreateBufferGLES(api, kBufferTargetElementArray, sizeof(kIndices), kIndices, GL_STATIC_DRAW);
    }
    m_Depth = device.CreateDepthState(GfxDepthStateDesc{0, 0});
    m_Stencil = device.CreateStencilState(GfxStencilStateDesc{0, 0xFF, 0xFF, 8, 0, 0, 0, 8, 0, 0, 0, 0});
    m_Blend = device.CreateBlendState(GfxBlendStateDesc{15, 1, 0, 1, 0, 0, 0, {0, 0}});
    m_Raster = device.CreateRasterState(GfxRasterStateDesc{0, 0, 0.0f});
    return m_Program != 0;
}

void TextureBlitterGLES::Destroy()
{
    // Without an active API wrapper no GL deletion is made, and the names are simply dropped by
    // the reset at the end.
    ApiWrapperGLES* api = GetActiveApiWrapperGLES();
    if (api != nullptr)
    {
        if (m_Program != 0)
            DeleteProgramGLES(*api, m_Program);
        if (m_VertexBuffer != 0)
            DeleteBufferGLES(*api, m_VertexBuffer);
        if (m_IndexBuffer != 0)
            DeleteBufferGLES(*api, m_IndexBuffer);
    }
    *this = TextureBlitterGLES();
}

void TextureBlitterGLES::Blit(GfxDevice& device, TextureID texture)
{
    // Offset 0 and scale 1 show the whole texture.
    const float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    BlitWithUV(device, texture, uv);
}

void TextureBlitterGLES::BlitWithUV(GfxDevice& device, TextureID texture, const float uvOffsetAndScale[4])
{
    GfxDeviceGLES& gles = static_cast<GfxDeviceGLES&>(device);
    ApiWrapperGLES& api = gles.GetApi();
    for (int i = 0; i < 4; ++i)
        m_LastUV[i] = uvOffsetAndScale[i];
    gles.DeviceSetProgram(m_Program, false, 0);
    // The element binding belongs to the vertex array: bind it after the attributes' array.
    SetVertexAttribGLES(api, 0, m_VertexBuffer, 0, 4, 0, 0, 0);
    // A null index offset in the draw below means the start of this buffer.
    BindElementArrayBufferGLES(api, m_IndexBuffer);
    // An id without a record binds name 0, and the draw still goes ahead.
    const TextureRecordGLES* record = FindTextureRecordGLES(texture);
    gles.DeviceSetTexture(record != nullptr ? record->name : 0, kTexDim2D, 0, 4);
    // glUniform calls write to the current program, which is why the program was set first. A
    // sampler uniform takes a unit number, not a texture name.
    api.glUniform1i(m_TexLocation, 0);
    api.glUniform4fv(m_UVLocation, 1, uvOffsetAndScale);
    // These states stay set after the blit; callers must set their own before drawing further.
    device.SetBlendState(m_Blend);
    device.SetDepthState(m_Depth);
    device.SetStencilState(m_Stencil, 0);
    device.SetRasterState(m_Raster);
    DrawElementsGLES(api, kPrimitiveTriangles, 0, 3, 0, 1);
    // Unbound so that later work on this vertex array does not pick up the blitter's indices.
    BindElementArrayBufferGLES(api, 0);
}

void TextureBlitterGLES::BlitRect(GfxDevice& device, int textureWidth, int textureHeight, TextureID texture, const RectInt& source,
                                  const RectInt& destination)
{
    // Offset first, then scale, both as fractions of the texture: x 64 and width 128 in a texture
    // 256 wide give 0.25 and 0.5, so the blit samples from 0.25 to 0.75. The texture sizes must
    // not be 0.
    const float uv[4] = {static_cast<float>(source.x) / static_cast<float>(textureWidth),
                         static_cast<float>(source.y) / static_cast<float>(textureHeight),
                         static_cast<float>(source.width) / static_cast<float>(textureWidth),
                         static_cast<float>(source.height) / static_cast<float>(textureHeight)};
    // Must be constructed before the viewport changes, since it records the values to restore.
    ViewportScope scope(device);
    device.SetViewport(destination);
    device.DisableScissor();
    BlitWithUV(device, texture, uv);
}
