#pragma once

#include <cstdint>
#include <string>

// The GLES block of the capability record: read only by GLES and GL code. The GLES layer fills
// it at device initialisation.
struct GraphicsCapabilitiesGLES
{
    int32_t level;  // context level: 1 ES 2.0, 2-4 ES 3.x, 6-13 desktop core
    bool runsES20Programs;
    bool runsES30Programs;
    bool runsES31Programs;
};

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
    // Vertex channels (bit n = channel n) a device must always be fed; a batch fills them with
    // defaults when a mesh lacks them.
    uint32_t requiredVertexChannels;

    bool supportsTextureFormat[kTextureFormatCount];
    bool supportsRenderTextureFormat[kRenderTextureFormatCount];
    bool supportsRandomWriteFormat[kRenderTextureFormatCount];

    bool usesOpenGLClipSpace;  // device projections keep the -1..1 depth range
    bool clearWithDeviceForPartialViewport;
    bool isDesktopGL;
    bool hasShadows;
    bool hasRenderToTexture;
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
    bool hasNativeQuad;  // the device draws quads itself
    bool immediateUsesDynamicVBO;  // immediate mode collects into the dynamic vertex buffer object
    bool immediateAlternativeBindings;  // immediate mode feeds the alternative input numbering
    bool rtNeedsNoFlip;  // render textures need no vertical projection flip
    bool defaultTrueFlag;  // set by the constructor; nothing changes it
    // Derived once the device exists (FinishGraphicsCapsInit).
    bool hasPrePassRenderLoop;
    bool hasDeferredShading;

    GraphicsCapabilitiesGLES gles;  // last member
};

GraphicsCapabilities& GetGraphicsCaps();
inline GraphicsCapabilities& GetGraphicsCapabilities() { return GetGraphicsCaps(); }

// Decides the deferred paths once a device exists.
void FinishGraphicsCapsInit(GraphicsCapabilities& caps);
void CheckDeferredSupport(GraphicsCapabilities& caps);

// Why the GPU cannot run the GL level its device was created for; empty when it can.
std::string CheckGraphicsAPIRequirements(const GraphicsCapabilities& caps, int32_t rendererKind);
// The same for the current device; empty without one.
std::string GetUnsupportedGPUMessage();
