/*
 * Holds the process-wide capability record and draws conclusions from it. The constructor sets a
 * low baseline that stands until a device fills in its real abilities. After that,
 * FinishGraphicsCapsInit derives the deferred paths from the filled fields, so running it earlier
 * would judge the baseline. The requirement check compares the driver version with the API level
 * the device was created for and returns a message, or an empty string when nothing is wrong.
 */
#include "Runtime/Graphics/GraphicsCaps.h"

#include <cstdio>
#include <cstring>

#include "Platform/System/PlatformSystem.h"
#include "Runtime/Graphics/GfxDevice.h"

GraphicsCapabilities::GraphicsCapabilities()
    : shaderLevel(20), requestedAPILevel(0), driverMajorVersion(0), driverMinorVersion(0), videoMemoryMB(16.0f),
      maxAnisotropy(1), maxTextureUnits(8), maxTextureBindPoints(1), maxTexCoords(1), maxTextureSize(256),
      maxCubeMapSize(64), maxRenderTextureSize(128), maxRenderTargets(1), npotSupport(0), requiredVertexChannels(4)
{
    // Formats 0 to 21 count as supported from the start, 22 to 61 only once a device says so.
    for (int i = 0; i < kTextureFormatCount; ++i)
        supportsTextureFormat[i] = i <= 21;
    for (int i = 0; i < kRenderTextureFormatCount; ++i)
    {
        supportsRenderTextureFormat[i] = i == 7 || i == 9;
        supportsRandomWriteFormat[i] = false;
        // Bit 1 stands for one sample, so the mask is 2.
        renderTextureSampleMasks[i] = renderTextureSampleMasksSRGB[i] = 1u << 1;
    }
    for (uint32_t& mask : depthSampleMasks)
        mask = 1u << 1;
    usesOpenGLClipSpace = false;
    clearWithDeviceForPartialViewport = true;
    isDesktopGL = true;
    hasShadows = true;
    hasRenderToTexture = hasRenderToCubemap = hasStencil = hasTwoSidedStencil = false;
    hasSRGBReadWrite = hasComputeShaders = hasRandomWrite = hasInstancing = hasSparseTextures = false;
    hasVertexHalfFloat = hasTimerQuery = has3DTextures = hasDepthRenderTextures = hasNativeShadowMaps = false;
    clearNewRenderTargets = hasNativeQuad = immediateUsesDynamicVBO = immediateAlternativeBindings = false;
    rtNeedsNoFlip = false;
    hasAnisotropicFiltering = hdrWithRenderingPath3 = hasMipBias = hasTextureMaxLevel = false;
    hasMultisampleRenderTargets = hasMultisampledRenderToTexture = false;
    hasBlendColorFactors = hasSeparateAlphaBlend = hasBlendSubtract = hasBlendMinMax = false;
    hasAdvancedBlend = hasCoherentAdvancedBlend = hasS3TC = hasMipmappedRenderTextures = isOpenGLES = false;
    npotRenderTextureSupport = 0;
    hasVolumeRenderTextures = hasStencilWithDepthTexture = hasDepthStencilTextures = noSeparateDepthTextures = false;
    skipDefaultOpaqueSorting = hasTransformFeedback = isES20 = false;
    defaultTrueFlag = true;
    hasPrePassRenderLoop = hasDeferredShading = false;
    // Leaves the GLES level at 0 and the compatibility flags false, a state in which no GL program
    // type passes the checks of CreateGpuProgram.
    std::memset(&gles, 0, sizeof(gles));
}

// The record is constructed on the first call, and all callers share and may modify the same
// object.
GraphicsCapabilities& GetGraphicsCaps()
{
    static GraphicsCapabilities s_Caps;
    return s_Caps;
}

void CheckDeferredSupport(GraphicsCapabilities& caps)
{
    CheckDeferredSupport(caps, PalvoGetPhysicalMemoryMB());
}

void CheckDeferredSupport(GraphicsCapabilities& caps, int memoryMB)
{
    // A memory size of 0 means unknown and does not rule the path out; otherwise 449 fails and 450
    // passes. The shader level, render texture format 1 and both stencil abilities are needed as
    // well.
    caps.hasPrePassRenderLoop = caps.shaderLevel >= 30 && caps.hasRenderToTexture && caps.supportsRenderTextureFormat[1] &&
                                caps.hasStencil && caps.hasTwoSidedStencil && (memoryMB == 0 || memoryMB >= 450);
    // Overwrites whatever was there, so deferred shading is off after this call.
    caps.hasDeferredShading = false;
}

void FinishGraphicsCapsInit(GraphicsCapabilities& caps)
{
    CheckDeferredSupport(caps);
}

std::string CheckGraphicsAPIRequirements(const GraphicsCapabilities& caps, int32_t rendererKind)
{
    const int major = caps.driverMajorVersion;
    const int minor = caps.driverMinorVersion;
    // Makes versions comparable as one number: 3.1 becomes 31.
    const int version = major * 10 + minor;
    const char* format = nullptr;
    if (rendererKind == kRendererOpenGLES2 || rendererKind == kRendererOpenGLES3)
    {
        // Level 1 needs 2.0, level 2 needs 3.0, and levels 3 and 4 both need 3.1; other levels are
        // not checked. A 3.0 driver gives 30, which passes level 2 and fails level 3.
        switch (caps.requestedAPILevel)
        {
            case 3:
            case 4:
                if (version <= 30)
                    format = "OpenGL ES 3.1 is required. Your GPU (%s) or OpenGL ES drivers only supports OpenGL %i.%i";
                break;
            case 1:
                if (version <= 19)
                    format = "OpenGL ES 2.0 is required. Your GPU (%s) or OpenGL ES drivers only supports OpenGL %i.%i";
                break;
            case 2:
                // A version of 0.0, the constructor's value, gets a text without numbers. It uses
                // only the first argument of the snprintf below, which ignores the rest.
                if (version == 0)
                    format = "Your GPU (%s) or driver doesn't support OpenGL ES 3";
                else if (version <= 29)
                    format = "OpenGL ES 3.0 is required. Your GPU (%s) or OpenGL ES drivers only supports OpenGL %i.%i";
                break;
            default:
                break;
        }
    }
    else if (rendererKind == kRendererOpenGLCore && version < 32)
    {
        // Desktop 3.1 gives 31 and ends up here, while 3.2 passes.
        format = "OpenGL 3.2 is required. Your GPU (%s) or OpenGL drivers only supports OpenGL %i.%i";
    }
    if (format == nullptr)
        return std::string();
    char buffer[512];
    // A long renderer name cuts the message at 511 characters instead of overrunning the buffer.
    std::snprintf(buffer, sizeof(buffer), format, caps.rendererString.c_str(), major, minor);
    return buffer;
}

std::string GetUnsupportedGPUMessage()
{
    // Comes first because the renderer kind is read from the device.
    if (!IsGfxDevice())
        return std::string();
    return CheckGraphicsAPIRequirements(GetGraphicsCaps(), GetGfxDevice().GetRenderer());
}
