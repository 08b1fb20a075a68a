#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

// The GLES block of the capability record: read only by GLES and GL code. The GLES capability
// probe fills it at device initialisation; the record's constructor zeroes it, so fields the
// probe never sets stay false.
struct GraphicsCapabilitiesGLES
{
    int32_t level;  // context level: 1 ES 2.0, 2-4 ES 3.x, 6-13 desktop core
    bool forceClamped;  // features come from the level alone ("force-clamped")
    int32_t maxVertexAttributes;
    int32_t maxSamples;
    int32_t hasVertexTextures;  // a 32-bit flag
    int32_t maxUniformBufferBindings;
    int32_t maxTransformFeedbackBuffers;
    int32_t maxShaderStorageBufferBindings;
    int32_t maxAtomicCounterBufferBindings;
    int32_t maxUniformBlockSize;
    int32_t maxVertexUniformComponents;
    int32_t versionStringMajor;  // from an "OpenGL ES x.y" version string, else 0
    const char* shaderAPINames[10];  // names by which shader text refers to this renderer
    int32_t shaderAPINameCount;
    int32_t backBufferFormat;  // a render-texture format
    int32_t uploadBufferTarget;  // buffer-target index used only to upload into a buffer
    bool isPowerVR;
    bool isMali;
    bool isAdreno;
    bool isTegra;
    bool isIntel;
    bool isAMD;
    bool invalidateOnTargetBind;
    bool clearOnTargetBind;
    bool hasSRGB;
    bool hasSRGBDecode;
    bool hasSRGBS3TC;
    bool hasSRGBPVRTC;
    bool runsES20Programs;
    bool runsES30Programs;
    bool runsES31Programs;
    bool retrieveProgramBinaries;
    bool hasGeometryShaders;
    bool hasTessellationShaders;
    bool hasUniformBuffers;
    bool hasBufferStorage;
    bool useUniformBuffers;
    bool hasDebugOutputNotification;
    bool hasDebugOutput;
    bool hasDebugLabel;
    bool hasBlitFramebuffer;
    bool hasMultisampleResolve;
    bool hasSRGBWriteControl;
    bool hasBlitScaledResolve;
    bool hasInvalidateFramebuffer;
    bool hasDrawBuffers;
    bool drawBufferNoneForDepthOnly;
    bool hasDepth24;
    int32_t colorSwizzleMode;  // 0 none, 1 BGRA formats, 2 texture swizzle
    bool hasTextureStorage;
    bool isES;
    bool hasHalfFloatLinearFiltering;
    bool hasFloatLinearFiltering;
    bool hasMultisampleTextures;
    bool hasTextureBaseLevel;
    bool usesDesktopContext;
    bool hasSamplerObjects;
    bool hasMapBufferRange;
    bool hasQueryBufferObject;
    bool hasCopyBuffer;
    bool hasIndirectParameters;
    bool hasClearBufferObject;
    bool dynamicBuffersUseMapBufferRange;
    bool useVertexArrayObjects;
    bool hasDrawIndirect;
    bool hasBaseVertex;
    bool hasPackedDepthStencil;
    bool rebindFramebuffersForBlit;
    bool fragmentDefaultHighp;
    bool hasShaderTextureLod;
    bool noTextureStorageForETC;
    bool mapOnlyDynamicBuffers;
    bool uploadToOwnTarget;
    bool isDesktop;
    bool hasES2Compatibility;
    bool useES2ReadFormat;
    bool hasDirectStateAccess;
    bool hasNVDepthNonlinear;
    bool hasNVCoverageSample;
    bool canRenderToMipLevels;
    // The context offers compute shaders, storage buffers and image units (the level's rule).
    // GL state that exists only then (storage and counter bindings, program resources) follows
    // this; `hasComputeShaders` also needs the device's compute operations.
    bool contextHasCompute;
    int32_t glMajorVersion;
    int32_t glMinorVersion;
    // Never set by the probe: the paths behind them stay off on this device.
    bool hasPolygonMode;
    bool hasSeamlessCubemap;
};
static_assert(std::is_trivially_copyable_v<GraphicsCapabilitiesGLES>, "the record's constructor zeroes the block");

// What the graphics device can do. One process-wide record: the real device fills it at
// initialisation; until then it holds the defaults of its constructor.
struct GraphicsCapabilities
{
    enum
    {
        kTextureFormatCount = 62,
        kRenderTextureFormatCount = 22,
    };

    GraphicsCapabilities();

    std::string rendererString;
    std::string vendorString;
    std::string versionString;
    std::string fixedVersionString;
    std::string driverVersionString;

    int32_t shaderLevel;
    int32_t requestedAPILevel;  // the level the GL device was created for
    int32_t driverMajorVersion;
    int32_t driverMinorVersion;
    float videoMemoryMB;
    int32_t maxAnisotropy;
    int32_t maxTextureUnits;
    int32_t maxTextureBindPoints;
    int32_t maxTexCoords;
    int32_t maxTextureSize;
    int32_t maxCubeMapSize;
    int32_t maxRenderTextureSize;
    int32_t maxRenderTargets;
    int32_t npotSupport;  // 0 none, 1 restricted, 2 full
    bool compressedTexturesMustBePOT = false;  // compressed edges rounded to powers of two without full NPOT
    // Vertex channels (bit n = channel n) a device must always be fed; a batch fills them with
    // defaults when a mesh lacks them.
    uint32_t requiredVertexChannels;

    bool supportsTextureFormat[kTextureFormatCount];
    bool supportsRenderTextureFormat[kRenderTextureFormatCount];
    bool supportsRandomWriteFormat[kRenderTextureFormatCount];
    // Sample counts a render texture of each format can have (bit n = n samples), in linear and
    // sRGB form, and each depth format (0 none, 1 16-bit, 2 four bytes) beside it. One sample unless
    // the device says more.
    uint32_t renderTextureSampleMasks[kRenderTextureFormatCount];
    uint32_t renderTextureSampleMasksSRGB[kRenderTextureFormatCount];
    uint32_t depthSampleMasks[3];

    bool usesOpenGLClipSpace;  // device projections keep the -1..1 depth range
    bool clearWithDeviceForPartialViewport;
    bool isDesktopGL;
    bool hasShadows;
    bool hasRenderToTexture;  // "hasRenderTextures" of the GLES probe
    bool hasRenderToCubemap;
    bool hasStencil;
    bool hasTwoSidedStencil;
    bool hasSRGBReadWrite;
    bool hasComputeShaders;
    bool hasRandomWrite;  // random-write targets can be bound
    bool hasInstancing;
    bool hasSparseTextures;
    bool hasVertexHalfFloat;
    bool hasTimerQuery;
    bool has3DTextures;
    bool hasDepthRenderTextures;
    bool hasNativeShadowMaps;
    bool clearNewRenderTargets;
    bool hasAnisotropicFiltering;
    bool hdrWithRenderingPath3;
    bool hasMipBias;
    bool hasTextureMaxLevel;
    bool hasMultisampleRenderTargets;
    bool hasMultisampledRenderToTexture;
    bool hasBlendColorFactors;
    bool hasSeparateAlphaBlend;
    bool hasBlendSubtract;
    bool hasBlendMinMax;
    bool hasAdvancedBlend;
    bool hasCoherentAdvancedBlend;
    bool hasS3TC;
    bool hasMipmappedRenderTextures;
    bool isOpenGLES;
    int32_t npotRenderTextureSupport;
    bool hasVolumeRenderTextures;
    bool hasStencilWithDepthTexture;
    bool noSeparateDepthTextures;  // a colour render texture's depth buffer cannot also be a texture
    bool hasDepthStencilTextures;
    bool skipDefaultOpaqueSorting;
    bool hasTransformFeedback;
    bool isES20;
    bool hasNativeQuad;  // the device draws quads itself
    bool immediateUsesDynamicVBO;  // immediate mode collects into the dynamic vertex buffer object
    bool immediateAlternativeBindings;  // immediate mode feeds the alternative input numbering
    bool rtNeedsNoFlip;  // render textures need no vertical projection flip
    bool defaultTrueFlag;  // set by the constructor; nothing changes it
    // Derived once the device exists (FinishGraphicsCapsInit).
    bool hasPrePassRenderLoop;
    bool hasDeferredShading;
    bool needsHalfTexelOffset = false;  // pixel-exact drawing shifts projections by half a pixel
    bool gbufferLinearAlbedoTargets = false;  // G-buffer albedo targets written linear; no device sets it
    bool genericVertexInputSlots = false;  // light meshes feed inputs 12 and 13; no device sets it
    // Drivers that draw into a cube face or one of its mips wrongly unless it is cleared first
    // (the cube passes clear it); no driver the probe meets needs it.
    bool clearBeforeCubeFaceDraw = false;
    bool clearBeforeCubeMipDraw = false;

    GraphicsCapabilitiesGLES gles;  // last member
};

GraphicsCapabilities& GetGraphicsCaps();
inline GraphicsCapabilities& GetGraphicsCapabilities() { return GetGraphicsCaps(); }

// Decides the deferred paths once a device exists.
void FinishGraphicsCapsInit(GraphicsCapabilities& caps);
void CheckDeferredSupport(GraphicsCapabilities& caps);
// The same with the physical memory given (MiB; 0 when it could not be read).
void CheckDeferredSupport(GraphicsCapabilities& caps, int physicalMemoryMB);

// Why the GPU cannot run the GL level its device was created for; empty when it can.
std::string CheckGraphicsAPIRequirements(const GraphicsCapabilities& caps, int32_t rendererKind);
// The same for the current device; empty without one.
std::string GetUnsupportedGPUMessage();
