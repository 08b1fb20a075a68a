#pragma once

#include "Runtime/GfxDeviceGLES/ApiWrapperGLES.h"
#include "Runtime/Graphics/GfxDeviceTypes.h"

struct GraphicsCapabilities;

// Capabilities the wrapper enables and disables, by index into the capability table.
enum CapGLES : int
{
    kCapBlend = 0,
    kCapColorLogicOp,
    kCapCullFace,
    kCapDebugOutput,
    kCapDebugOutputSynchronous,
    kCapDepthClamp,
    kCapDepthTest,
    kCapDither,
    kCapFramebufferSRGB,
    kCapLineSmooth,
    kCapMultisample,
    kCapPolygonOffsetFill,
    kCapPolygonOffsetLine,
    kCapPolygonOffsetPoint,
    kCapPolygonSmooth,
    kCapPrimitiveRestart,
    kCapPrimitiveRestartFixedIndex,
    kCapRasterizerDiscard,
    kCapSampleAlphaToCoverage,
    kCapSampleAlphaToOne,
    kCapSampleCoverage,
    kCapSampleShading,
    kCapSampleMask,
    kCapScissorTest,
    kCapStencilTest,
    kCapTextureCubeMapSeamless,
    kCapProgramPointSize,
    kCapCountGLES
};

// Buffer targets by index; 0-9 have one binding each, 10-13 are indexed.
enum BufferTargetGLES : int
{
    kBufferTargetElementArray = 0,
    kBufferTargetArray = 1,
    kBufferTargetCopyWrite = 2,
    kBufferTargetCopyRead = 3,
    kBufferTargetPixelPack = 4,
    kBufferTargetPixelUnpack = 5,
    kBufferTargetDispatchIndirect = 6,
    kBufferTargetDrawIndirect = 7,
    kBufferTargetParameter = 8,
    kBufferTargetQuery = 9,
    kBufferTargetUniform = 10,
    kBufferTargetTransformFeedback = 11,
    kBufferTargetShaderStorage = 12,
    kBufferTargetAtomicCounter = 13,
};

// Tables shared by every wrapper, indexed by the engine's enum values.
extern const GLenum kCompareFunctionGLES[9];
extern const GLenum kStencilOperationGLES[8];
extern const GLenum kBlendFactorGLES[11];
extern const GLenum kBlendOperationGLES[36];
extern const GLenum kShaderStageGLES[6];
extern const GLenum kTopologyGLES[6];
extern const GLenum kReadDrawBufferGLES[11];  // index 1: no call is made
extern const GLenum kMinFilterGLES[2][3];  // [has mips][point, bilinear, trilinear]
extern const GLenum kMagFilterGLES[3];
extern const GLenum kWrapModeGLES[2];
extern const GLbitfield kBlitMaskGLES[4];
extern const GLenum kCapabilityGLES[kCapCountGLES];
extern const GLbitfield kMemoryBarrierGLES[13];

// An engine value's entry in a table; `fallback` for a value past either end. Values reach the
// device from stored data and scripts, so no table is indexed with an unchecked one.
template<class T, size_t N>
constexpr T TableEntryGLES(const T (&table)[N], long long value, T fallback)
{
    return value >= 0 && static_cast<unsigned long long>(value) < N ? table[value] : fallback;
}

// The tables above and the wrapper's own, each through a checked value. A value with no entry
// gives kNoGLEnumGLES where GL would refuse the call (the caller then makes none), else the
// harmless value named.
inline GLenum TopologyGLES(int topology) { return TableEntryGLES(kTopologyGLES, topology, GLenum(kNoGLEnumGLES)); }
inline GLenum CompareFunctionGLES(int function) { return TableEntryGLES(kCompareFunctionGLES, function, GLenum(GL_ALWAYS)); }
inline GLenum StencilOperationGLES(int operation) { return TableEntryGLES(kStencilOperationGLES, operation, GLenum(GL_KEEP)); }
inline GLenum BlendFactorGLES(int factor) { return TableEntryGLES(kBlendFactorGLES, factor, GLenum(GL_ZERO)); }
inline GLenum BlendOperationGLES(int operation) { return TableEntryGLES(kBlendOperationGLES, operation, GLenum(GL_FUNC_ADD)); }
inline GLenum ShaderStageGLES(int stage) { return TableEntryGLES(kShaderStageGLES, stage, GLenum(kNoGLEnumGLES)); }
inline GLenum ReadDrawBufferGLES(int index) { return TableEntryGLES(kReadDrawBufferGLES, index, GLenum(GL_NONE)); }
// Filter and wrap values out of range are clamped, as textures clamp them on load.
inline int ClampFilterModeGLES(int filter) { return filter < 0 ? 0 : (filter > 2 ? 2 : filter); }
inline int ClampWrapModeGLES(int wrap) { return wrap < 0 ? 0 : (wrap > 1 ? 1 : wrap); }
inline GLenum MinFilterGLES(bool hasMips, int filter) { return kMinFilterGLES[hasMips ? 1 : 0][ClampFilterModeGLES(filter)]; }
inline GLenum MagFilterGLES(int filter) { return kMagFilterGLES[ClampFilterModeGLES(filter)]; }
inline GLenum WrapModeGLES(int wrap) { return kWrapModeGLES[ClampWrapModeGLES(wrap)]; }
inline GLbitfield BlitMaskGLES(int kind) { return TableEntryGLES(kBlitMaskGLES, kind, GLbitfield(0)); }
inline GLenum CapabilityGLES(int cap) { return TableEntryGLES(kCapabilityGLES, cap, GLenum(kNoGLEnumGLES)); }
inline GLbitfield MemoryBarrierGLES(int kind) { return TableEntryGLES(kMemoryBarrierGLES, kind, GLbitfield(0)); }
inline GLenum TextureTargetGLES(const EnumTableGLES& t, int dimension) { return TableEntryGLES(t.textureTargets, dimension, GLenum(0)); }
inline GLenum VertexTypeGLES(const EnumTableGLES& t, int format) { return TableEntryGLES(t.vertexTypes, format, GLenum(kNoGLEnumGLES)); }
inline GLenum BufferTargetGLES(const EnumTableGLES& t, int target) { return TableEntryGLES(t.bufferTargets, target, GLenum(kNoGLEnumGLES)); }
inline GLenum LabelNamespaceGLES(const EnumTableGLES& t, int kind) { return TableEntryGLES(t.labelNamespaces, kind, GLenum(kNoGLEnumGLES)); }
inline GLenum FramebufferTargetGLES(const EnumTableGLES& t, int index) { return TableEntryGLES(t.framebufferTargets, index, GLenum(GL_FRAMEBUFFER)); }
// Row 0 is the empty row: no format.
inline const FormatDescGLES& FormatRowGLES(const EnumTableGLES& t, int row) { return t.formats[row >= 0 && row < kFormatRowCountGLES ? row : 0]; }

// Fills the wrapper's own tables for the final level and the probed capabilities (the texture
// format rows included).
void FillEnumTablesGLES(ApiWrapperGLES& api, const GraphicsCapabilities& caps);

// Construction contents of the state shadow.
void InitStateShadowGLES(StateShadowGLES& state);

struct BlendStateGLES
{
    GfxBlendStateDesc source;  // copied unchanged
    uint16_t srcColor, dstColor, srcAlpha, dstAlpha;
    uint16_t colorEquation, alphaEquation;
    uint32_t requirements;  // bit 0 min/max, bit 1 advanced equations
};

struct StencilStateGLES
{
    GfxStencilStateDesc source;  // copied unchanged
    uint16_t funcFront, passFront, failFront, depthFailFront;
    uint16_t funcBack, passBack, failBack, depthFailBack;
};

BlendStateGLES TranslateBlendStateGLES(const GfxBlendStateDesc& desc);
StencilStateGLES TranslateStencilStateGLES(const GfxStencilStateDesc& desc);
