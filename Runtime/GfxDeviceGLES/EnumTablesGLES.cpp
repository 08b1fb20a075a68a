/*
 * Translates the engine's enum values into GL enums. The constant tables hold what is the same for
 * every context, while FillEnumTablesGLES writes the entries that depend on the level and probed
 * capabilities into the wrapper's own table, so it has to run after the probe. The position of an
 * entry is its engine value, which makes the order of each table part of its meaning: inserting or
 * moving an entry changes what stored states translate to. The blend and stencil translators go
 * through the header's checked lookups and keep the source description beside the result.
 */
#include "Runtime/GfxDeviceGLES/EnumTablesGLES.h"

#include <cstring>

#include "Runtime/GfxDeviceGLES/TexturesGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"

// Values 0 and 8 both mean that the comparison passes, so a description left at 0 does not reject
// anything.
const GLenum kCompareFunctionGLES[9] = {GL_ALWAYS, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
const GLenum kStencilOperationGLES[8] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
// The order is the engine's and does not follow GL's numbering. Ordinary alpha blending is source
// 5 and destination 10, giving GL_SRC_ALPHA and GL_ONE_MINUS_SRC_ALPHA.
const GLenum kBlendFactorGLES[11] = {GL_ZERO,
                                     GL_ONE,
                                     GL_DST_COLOR,
                                     GL_SRC_COLOR,
                                     GL_ONE_MINUS_DST_COLOR,
                                     GL_SRC_ALPHA,
                                     GL_ONE_MINUS_SRC_COLOR,
                                     GL_DST_ALPHA,
                                     GL_ONE_MINUS_DST_ALPHA,
                                     GL_SRC_ALPHA_SATURATE,
                                     GL_ONE_MINUS_SRC_ALPHA};
// Values 0 to 4 are the basic equations, 5 to 20 the logical operations and 21 to 35 the advanced
// equations. TranslateBlendStateGLES tests these ranges by number, so moving an entry means
// changing its checks too.
const GLenum kBlendOperationGLES[36] = {
    GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX,
    // The sixteen logical operations have no GL blend equation.
    kNoGLEnumGLES, kNoGLEnumGLES, kNoGLEnumGLES, kNoGLEnumGLES, kNoGLEnumGLES, kNoGLEnumGLES, kNoGLEnumGLES, kNoGLEnumGLES,
    kNoGLEnumGLES, kNoGLEnumGLES, kNoGLEnumGLES, kNoGLEnumGLES, kNoGLEnumGLES, kNoGLEnumGLES, kNoGLEnumGLES, kNoGLEnumGLES,
    GL_MULTIPLY_KHR, GL_SCREEN_KHR, GL_OVERLAY_KHR, GL_DARKEN_KHR, GL_LIGHTEN_KHR, GL_COLORDODGE_KHR, GL_COLORBURN_KHR,
    GL_HARDLIGHT_KHR, GL_SOFTLIGHT_KHR, GL_DIFFERENCE_KHR, GL_EXCLUSION_KHR, GL_HSL_HUE_KHR, GL_HSL_SATURATION_KHR,
    GL_HSL_COLOR_KHR, GL_HSL_LUMINOSITY_KHR};
const GLenum kShaderStageGLES[6] = {GL_VERTEX_SHADER,   GL_TESS_CONTROL_SHADER, GL_TESS_EVALUATION_SHADER,
                                    GL_GEOMETRY_SHADER, GL_FRAGMENT_SHADER,     GL_COMPUTE_SHADER};
// Value 2 has no topology to draw with; a caller that gets kNoGLEnumGLES has to skip the draw.
const GLenum kTopologyGLES[6] = {GL_TRIANGLES, GL_TRIANGLE_STRIP, kNoGLEnumGLES, GL_LINES, GL_LINE_STRIP, GL_POINTS};
// Colour attachment n sits at index n + 3, so index 4 is GL_COLOR_ATTACHMENT1 and the last index,
// 10, is attachment 7.
const GLenum kReadDrawBufferGLES[11] = {GL_NONE,
                                        GL_NONE,
                                        GL_BACK,
                                        GL_COLOR_ATTACHMENT0,
                                        GL_COLOR_ATTACHMENT1,
                                        GL_COLOR_ATTACHMENT2,
                                        GL_COLOR_ATTACHMENT3,
                                        GL_COLOR_ATTACHMENT4,
                                        GL_COLOR_ATTACHMENT5,
                                        GL_COLOR_ATTACHMENT6,
                                        GL_COLOR_ATTACHMENT7};
// The first row holds filters that read no mip level, so trilinear has no entry there. With mips,
// bilinear picks the nearest level and only trilinear blends between two.
const GLenum kMinFilterGLES[2][3] = {{GL_NEAREST, GL_LINEAR, kNoGLEnumGLES},
                                     {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR}};
// GL magnification has no mipmap filters, so trilinear becomes plain linear.
const GLenum kMagFilterGLES[3] = {GL_NEAREST, GL_LINEAR, GL_LINEAR};
const GLenum kWrapModeGLES[2] = {GL_REPEAT, GL_CLAMP_TO_EDGE};
// The index is a kind, not a bit mask: 2 is stencil alone and 3 is colour together with depth.
const GLbitfield kBlitMaskGLES[4] = {GL_COLOR_BUFFER_BIT, GL_DEPTH_BUFFER_BIT, GL_STENCIL_BUFFER_BIT,
                                     GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT};
// Entries must stay in the order of CapGLES. The array size comes from kCapCountGLES, so an extra
// entry fails to compile, but a forgotten one compiles and leaves a zero at the end with the later
// entries shifted.
const GLenum kCapabilityGLES[kCapCountGLES] = {GL_BLEND,
                                               GL_COLOR_LOGIC_OP,
                                               GL_CULL_FACE,
                                               GL_DEBUG_OUTPUT,
                                               GL_DEBUG_OUTPUT_SYNCHRONOUS,
                                               GL_DEPTH_CLAMP,
                                               GL_DEPTH_TEST,
                                               GL_DITHER,
                                               GL_FRAMEBUFFER_SRGB,
                                               GL_LINE_SMOOTH,
                                               GL_MULTISAMPLE,
                                               GL_POLYGON_OFFSET_FILL,
                                               GL_POLYGON_OFFSET_LINE,
                                               GL_POLYGON_OFFSET_POINT,
                                               GL_POLYGON_SMOOTH,
                                               GL_PRIMITIVE_RESTART,
                                               GL_PRIMITIVE_RESTART_FIXED_INDEX,
                                               GL_RASTERIZER_DISCARD,
                                               GL_SAMPLE_ALPHA_TO_COVERAGE,
                                               GL_SAMPLE_ALPHA_TO_ONE,
                                               GL_SAMPLE_COVERAGE,
                                               GL_SAMPLE_SHADING,
                                               GL_SAMPLE_MASK,
                                               GL_SCISSOR_TEST,
                                               GL_STENCIL_TEST,
                                               GL_TEXTURE_CUBE_MAP_SEAMLESS,
                                               GL_PROGRAM_POINT_SIZE};
// The bits skip 0x10, so index and shift part ways: indices 0 to 3 give 1 << index, and from index
// 4 on it is 1 << (index + 1). Index 4 is 0x20 and index 12 is 0x2000.
const GLbitfield kMemoryBarrierGLES[13] = {0x1, 0x2, 0x4, 0x8, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400, 0x800, 0x1000, 0x2000};

void FillEnumTablesGLES(ApiWrapperGLES& api, const GraphicsCapabilities& caps)
{
    EnumTableGLES& t = *api.enums;
    const GraphicsCapabilitiesGLES& gles = caps.gles;
    // Separate draw and read bindings come with framebuffer blits. Without them both indices name
    // GL_FRAMEBUFFER, so binding one also replaces the other.
    const bool separateTargets = gles.hasBlitFramebuffer;
    t.framebufferTargets[0] = separateTargets ? GL_DRAW_FRAMEBUFFER : GL_FRAMEBUFFER;
    t.framebufferTargets[1] = separateTargets ? GL_READ_FRAMEBUFFER : GL_FRAMEBUFFER;

    // Dimensions not set below stay 0, the same answer TextureTargetGLES gives for a value out of
    // range.
    std::memset(t.textureTargets, 0, sizeof(t.textureTargets));
    t.textureTargets[kTexDim2D] = GL_TEXTURE_2D;
    t.textureTargets[kTexDim3D] = caps.has3DTextures ? GL_TEXTURE_3D : kNoGLEnumGLES;
    t.textureTargets[kTexDimCube] = GL_TEXTURE_CUBE_MAP;

    BuildFormatTableGLES(caps, t.formats);

    // The ES 2 half-float extension uses a different enum value from the later core one, so the
    // level decides which is stored.
    const GLenum vertexTypes[5] = {GL_FLOAT, IsLevelES2(gles.level) ? GLenum(GL_HALF_FLOAT_OES) : GLenum(GL_HALF_FLOAT), GL_UNSIGNED_BYTE, GL_BYTE,
                                   GL_UNSIGNED_INT};
    std::memcpy(t.vertexTypes, vertexTypes, sizeof(vertexTypes));

    // The order follows BufferTargetGLES. Entries are written whether or not the context supports
    // the target, so a caller must check the capability before using one.
    const GLenum bufferTargets[14] = {GL_ELEMENT_ARRAY_BUFFER,      GL_ARRAY_BUFFER,         GL_COPY_WRITE_BUFFER,
                                      GL_COPY_READ_BUFFER,          GL_PIXEL_PACK_BUFFER,    GL_PIXEL_UNPACK_BUFFER,
                                      GL_DISPATCH_INDIRECT_BUFFER,  GL_DRAW_INDIRECT_BUFFER, GL_PARAMETER_BUFFER_ARB,
                                      GL_QUERY_BUFFER,              GL_UNIFORM_BUFFER,       GL_TRANSFORM_FEEDBACK_BUFFER,
                                      GL_SHADER_STORAGE_BUFFER,     GL_ATOMIC_COUNTER_BUFFER};
    std::memcpy(t.bufferTargets, bufferTargets, sizeof(bufferTargets));

    const GLenum labels[11] = {0x9151, 0x8B48, 0x8B40, 0x9154, 0x9153, 0x8A4F, 0x8E22, 0x82E6, GL_TEXTURE, GL_RENDERBUFFER, GL_FRAMEBUFFER};
    std::memcpy(t.labelNamespaces, labels, sizeof(labels));
}

// Resets only the CPU-side record and makes no GL call, so it describes a context whose units have
// nothing bound. Clearing by bytes requires StateShadowGLES to stay a plain struct: a member with
// a constructor or owned memory would be corrupted.
void InitStateShadowGLES(StateShadowGLES& state)
{
    std::memset(&state, 0, sizeof(state));
    for (int i = 0; i < kMaxTextureUnitsGLES; ++i)
    {
        state.unitTexture[i] = 0;
        state.unitSampler[i] = 0;
        // The dimension is stored as an engine value rather than a GL target, and each unit starts
        // at 2D whatever number that value has.
        state.unitDimension[i] = kTexDim2D;
    }
}

// Out-of-range input still gives a usable state: an unknown factor becomes GL_ZERO and an unknown
// operation GL_FUNC_ADD. The results are stored in 16 bits, which is enough for the GL enums in
// the factor and equation tables.
BlendStateGLES TranslateBlendStateGLES(const GfxBlendStateDesc& desc)
{
    BlendStateGLES s;
    s.source = desc;
    s.srcColor = static_cast<uint16_t>(BlendFactorGLES(desc.srcBlend));
    s.dstColor = static_cast<uint16_t>(BlendFactorGLES(desc.dstBlend));
    s.srcAlpha = static_cast<uint16_t>(BlendFactorGLES(desc.srcBlendAlpha));
    s.dstAlpha = static_cast<uint16_t>(BlendFactorGLES(desc.dstBlendAlpha));
    s.colorEquation = static_cast<uint16_t>(BlendOperationGLES(desc.blendOp));
    s.alphaEquation = static_cast<uint16_t>(BlendOperationGLES(desc.blendOpAlpha));
    auto isMinMax = [](int op) { return op == 3 || op == 4; };
    auto isAdvanced = [](int op) { return op >= 21 && op <= 35; };
    // The bits tell what the context must support before this state is applied, and either the
    // colour or the alpha operation can set them. Colour operation 4 with alpha operation 22 gives
    // 3, while plain addition in both gives 0.
    s.requirements = 0;
    if (isMinMax(desc.blendOp) || isMinMax(desc.blendOpAlpha))
        s.requirements |= 1;
    if (isAdvanced(desc.blendOp) || isAdvanced(desc.blendOpAlpha))
        s.requirements |= 2;
    return s;
}

// Front and back faces are translated separately, so two-sided stencil needs no extra step. An
// unknown comparison becomes GL_ALWAYS and an unknown operation GL_KEEP, which leaves the stencil
// buffer unchanged. Comparison 3 with pass operation 2, for example, gives GL_EQUAL and
// GL_REPLACE.
StencilStateGLES TranslateStencilStateGLES(const GfxStencilStateDesc& desc)
{
    StencilStateGLES s;
    s.source = desc;
    s.funcFront = static_cast<uint16_t>(CompareFunctionGLES(desc.stencilFuncFront));
    s.passFront = static_cast<uint16_t>(StencilOperationGLES(desc.stencilPassOpFront));
    s.failFront = static_cast<uint16_t>(StencilOperationGLES(desc.stencilFailOpFront));
    s.depthFailFront = static_cast<uint16_t>(StencilOperationGLES(desc.stencilZFailOpFront));
    s.funcBack = static_cast<uint16_t>(CompareFunctionGLES(desc.stencilFuncBack));
    s.passBack = static_cast<uint16_t>(StencilOperationGLES(desc.stencilPassOpBack));
    s.failBack = static_cast<uint16_t>(StencilOperationGLES(desc.stencilFailOpBack));
    s.depthFailBack = static_cast<uint16_t>(StencilOperationGLES(desc.stencilZFailOpBack));
    return s;
}
