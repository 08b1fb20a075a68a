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
