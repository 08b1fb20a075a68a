// palvo-glinfo: what the GLES layer sees of a GL context. Run it first when graphics misbehave.
//
//   palvo-glinfo [-context gles3|gles31|gles30|gles2|glcore] [-level N] [-extensions]
//                [-no-extensions] [-force-clamped]
//
// It makes a headless context, probes it exactly as the device does and prints the level,
// the driver strings, the limits, the feature flags and the format support tables.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Platform/GLContext/PlatformGLContext.h"
#include "Runtime/GfxDeviceGLES/ApiWrapperGLES.h"
#include "Runtime/GfxDeviceGLES/TexturesGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Utilities/Argv.h"

namespace
{
bool g_ShowDriverOutput;

// The probe prints the extension list; it is shown only when asked for.
int FilterConsole(int, const char*, va_list) { return g_ShowDriverOutput ? 1 : 0; }

// Names of the formats that have one; the others are shown by their GL format.
const char* TextureFormatName(int format)
{
    switch (format)
    {
        case 1: return "Alpha8";
        case 2: return "ARGB4444";
        case 3: return "RGB24";
        case 4: return "RGBA32";
        case 5: return "ARGB32";
        case 6: return "ARGBFloat";
        case 7: return "RGB565";
        case 8: return "BGR24";
        case 13: return "RGBA4444";
        case 14: return "BGRA32";
        case 15: return "RHalf";
        case 16: return "RGHalf";
        case 17: return "RGBAHalf";
        case 18: return "RFloat";
        case 19: return "RGFloat";
        case 20: return "RGBAFloat";
        case 23: return "RGBFloat";
        default: return "";
    }
}

const char* RenderTextureFormatNote(int format)
{
    switch (format)
    {
        case 1: return "depth";
        case 3: return "shadow map";
        case 7: return "device default";
        case 9: return "device default HDR";
        default: return "";
    }
}

void Flag(const char* name, bool value) { std::printf("  %-34s %s\n", name, value ? "yes" : "no"); }
void Number(const char* name, long value) { std::printf("  %-34s %ld\n", name, value); }
}

int main(int argc, char** argv)
{
    SetupArgv(argc, argv);
    const std::string contextName = HasCommandLineArgument("context") ? GetFirstValueForCommandLineArgument("context") : "gles3";
    PlatformGLContextRequest request;
    if (!PlatformParseGLContextName(contextName.c_str(), request))
    {
        std::fprintf(stderr, "palvo-glinfo: unknown context \"%s\" (gles3, gles31, gles30, gles2 or glcore)\n", contextName.c_str());
        return 2;
    }
    std::string error;
    PlatformGLContext* context = PlatformCreateHeadlessGLContext(request, error);
    if (context == nullptr)
    {
        std::fprintf(stderr, "palvo-glinfo: no GL context: %s\n", error.c_str());
        return 1;
    }

    int level = request.api == kPlatformGLCore ? kGfxLevelCore45 : request.major == 2 ? kGfxLevelES2 : request.minor >= 2 ? kGfxLevelES31AEP : request.minor == 1 ? kGfxLevelES31 : kGfxLevelES3;
    if (HasCommandLineArgument("level"))
        level = std::atoi(GetFirstValueForCommandLineArgument("level").c_str());

    g_ShowDriverOutput = HasCommandLineArgument("extensions");
    SetConsoleLogCallback(&FilterConsole);
    GraphicsCapabilities& caps = GetGraphicsCaps();
    ApiWrapperGLES* api = new ApiWrapperGLES();
    const int requested = level;
    level = InitApiWrapperGLES(*api, level, caps);
    SetConsoleLogCallback(nullptr);
    const GraphicsCapabilitiesGLES& g = caps.gles;

    std::printf("Context:   %s (level %d requested, %d in use)\n", contextName.c_str(), requested, level);
    std::printf("Renderer:  %s\nVendor:    %s\nVersion:   %s\n", caps.rendererString.c_str(), caps.vendorString.c_str(),
                caps.versionString.c_str());
    std::printf("Fixed:     %s\nDriver:    %s\nGL:        %d.%d\n", caps.fixedVersionString.c_str(), caps.driverVersionString.c_str(),
                g.glMajorVersion, g.glMinorVersion);
    std::printf("Shader API name: \"%s\"\n", g.shaderAPINameCount > 0 ? g.shaderAPINames[0] : "");
    if (HasCommandLineArgument("no-extensions"))
        std::printf("Extensions turned off (-no-extensions)\n");
    if (g.forceClamped)
        std::printf("Clamped to the context level (-force-clamped)\n");

    std::printf("\nLimits\n");
    Number("shader level", caps.shaderLevel);
    Number("max texture size", caps.maxTextureSize);
    Number("max cube map size", caps.maxCubeMapSize);
    Number("max render texture size", caps.maxRenderTextureSize);
    Number("max texture units", caps.maxTextureUnits);
    Number("max render targets", caps.maxRenderTargets);
    Number("max samples", g.maxSamples);
    Number("max anisotropy", caps.maxAnisotropy);
    Number("max vertex attributes", g.maxVertexAttributes);
    Number("max vertex uniform components", g.maxVertexUniformComponents);
    Number("max uniform buffer bindings", g.maxUniformBufferBindings);
    Number("max uniform block size", g.maxUniformBlockSize);
    Number("max transform feedback buffers", g.maxTransformFeedbackBuffers);
    Number("max shader storage bindings", g.maxShaderStorageBufferBindings);
    Number("max atomic counter bindings", g.maxAtomicCounterBufferBindings);
    Number("colour swizzle mode", g.colorSwizzleMode);
    Number("non-power-of-two support", caps.npotSupport);

    std::printf("\nFeatures\n");
    Flag("compute shaders", caps.hasComputeShaders);
    Flag("context has compute", g.contextHasCompute);
    Flag("geometry shaders", g.hasGeometryShaders);
    Flag("tessellation shaders", g.hasTessellationShaders);
    Flag("instancing", caps.hasInstancing);
    Flag("3D textures", caps.has3DTextures);
    Flag("texture storage", g.hasTextureStorage);
    Flag("sRGB textures", g.hasSRGB);
    Flag("sRGB write control", g.hasSRGBWriteControl);
    Flag("S3TC", caps.hasS3TC);
    Flag("multisample render targets", caps.hasMultisampleRenderTargets);
    Flag("multisampled render to texture", caps.hasMultisampledRenderToTexture);
    Flag("framebuffer blit", g.hasBlitFramebuffer);
    Flag("scaled multisample resolve", g.hasBlitScaledResolve);
    Flag("draw buffers", g.hasDrawBuffers);
    Flag("invalidate framebuffer", g.hasInvalidateFramebuffer);
    Flag("uniform buffers", g.hasUniformBuffers);
    Flag("map buffer range", g.hasMapBufferRange);
    Flag("buffer storage", g.hasBufferStorage);
    Flag("copy buffer", g.hasCopyBuffer);
    Flag("vertex array objects", g.useVertexArrayObjects);
    Flag("sampler objects", g.hasSamplerObjects);
    Flag("base vertex", g.hasBaseVertex);
    Flag("draw indirect", g.hasDrawIndirect);
    Flag("depth render textures", caps.hasDepthRenderTextures);
    Flag("native shadow maps", caps.hasNativeShadowMaps);
    Flag("packed depth stencil", g.hasPackedDepthStencil);
    Flag("blend min/max", caps.hasBlendMinMax);
    Flag("advanced blend", caps.hasAdvancedBlend);
    Flag("timer queries", caps.hasTimerQuery);
    Flag("debug labels", g.hasDebugLabel);
    Flag("sparse textures", caps.hasSparseTextures);
    Flag("transform feedback", caps.hasTransformFeedback);

    std::printf("\nTexture formats (number, name, supported, GL row and internal format)\n");
    for (int f = 1; f < GraphicsCapabilities::kTextureFormatCount; ++f)
    {
        const int row = GetFormatRowGLES(f, false);
        if (row == 0 && TextureFormatName(f)[0] == '\0')
            continue;
        std::printf("  %2d %-10s %-3s row %2d  0x%04X\n", f, TextureFormatName(f), caps.supportsTextureFormat[f] ? "yes" : "no", row,
                    api->enums->formats[row].internalFormat);
    }
    std::printf("\nRender texture formats (number, renderable, random write, GL internal format)\n");
    for (int f = 0; f < GraphicsCapabilities::kRenderTextureFormatCount; ++f)
    {
        const int row = GetRenderTextureFormatRowGLES(f, false);
        std::printf("  %2d %-3s %-3s ", f, caps.supportsRenderTextureFormat[f] ? "yes" : "no", caps.supportsRandomWriteFormat[f] ? "yes" : "no");
        if (row != 0)
            std::printf("0x%04X\n", api->enums->formats[row].internalFormat);
        else
            std::printf("%s\n", RenderTextureFormatNote(f));
    }

    delete api;
    PlatformDestroyGLContext(context);
    return 0;
}
