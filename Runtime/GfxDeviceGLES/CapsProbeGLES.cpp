/*
 * Asks a live GL context what it can do and stores the answers in the shared capability record,
 * whose `gles` part other code reads through a file-level pointer. ProbeCapabilitiesGLES comes
 * first: it settles the context level, reads the identification strings, then derives limits,
 * features and texture formats from the level plus the extension list.
 * ProbeRenderTextureFormatsGLES builds on those results, tries formats out on a small framebuffer
 * and finishes with the sample counts. Most extension tests answer false when the run is clamped
 * by the `force-clamped` argument, which leaves mainly what the level itself guarantees.
 */
#include "Runtime/GfxDeviceGLES/CapsProbeGLES.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Platform/System/PlatformSystem.h"
#include "Runtime/GfxDeviceGLES/FramebuffersGLES.h"
#include "Runtime/GfxDeviceGLES/StateGLES.h"
#include "Runtime/GfxDeviceGLES/TexturesGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Points into the record handed to ProbeCapabilitiesGLES and is not owned here. It is null until
// the first probe, and the record has to outlive every reader of the pointer.
GraphicsCapabilitiesGLES* s_CapsGLES;

// Extension tests for one probe run. `Has` always asks; `Unclamped` answers false when clamped
// (the row's extensions are skipped); `Level4` asks at level 4 even when clamped.
struct Extensions
{
    // Held by reference, so an Extensions object is meant to live no longer than the probe
    // function that builds it.
    ApiWrapperGLES& api;
    int level;
    bool clamped;

    bool Has(const char* name) const { return HasExtensionGLES(api, name); }
    bool Unclamped(const char* name) const { return !clamped && Has(name); }
    // At kGfxLevelES31AEP the extension list is asked even in a clamped run; a clamped run at
    // kGfxLevelES3 answers false without asking.
    bool Level4(const char* name) const { return (!clamped || level == kGfxLevelES31AEP) && Has(name); }
};

// Reads one integer, so it suits only names that return a single value. GL leaves the output
// untouched when it rejects a name, which makes an unknown limit read as 0; callers can rely on
// that, but the GL error is not collected here.
GLint Query(ApiWrapperGLES& api, GLenum name)
{
    GLint value = 0;
    api.glGetIntegerv(name, &value);
    return value;
}

// Answers 4 for an ES back buffer whose first three bit counts are 5, 6 and 5, and 0 for anything
// else, for example 8, 8, 8. Core levels return before the framebuffer is queried.
int BackBufferFormat(ApiWrapperGLES& api, int level)
{
    if (!IsLevelES(level))
        return 0;
    const FramebufferBitsGLES bits = QueryFramebufferBitsGLES(api);
    return bits.values[0] == 5 && bits.values[1] == 6 && bits.values[2] == 5 ? 4 : 0;
}

// Doubles from 1 until the value is reached: 3000 gives 4096, 4096 stays 4096, and 0 or a negative
// value gives 1. The value must not exceed 2^30, the largest power of two an int holds.
int RoundUpToPowerOfTwo(int value)
{
    int result = 1;
    while (result < value)
        result <<= 1;
    return result;
}
}

GraphicsCapabilitiesGLES* GetGraphicsCapsGLES() { return s_CapsGLES; }

// Translates a reported version into a core level. The 4.x levels are consecutive, so 4.3 becomes
// kGfxLevelCore40 + 3; 3.3 gives kGfxLevelCore33 and lower 3.x versions give kGfxLevelCore32. Any
// other major, including the 0 of a failed query, gives the top level, so that the caller's
// std::min leaves the requested level alone.
int CoreLevelForVersionGLES(int major, int minor)
{
    if (major == 4)
        return kGfxLevelCore40 + minor;
    if (major == 3)
        return minor > 2 ? kGfxLevelCore33 : kGfxLevelCore32;
    return kGfxLevelCore45;
}

// Takes "OpenGL ES 3.2 build7" apart into major 3 and driver version "build7"; atoi stops at the
// dot. A desktop string such as "4.5.0 build7" does not match, so major stays 0 and the driver
// version "n/a".
void ParseVersionStringGLES(const std::string& version, int& major, std::string& driverVersion, std::string& fixedVersion)
{
    major = 0;
    driverVersion = "n/a";
    std::vector<std::string> tokens;
    SplitLimited(version, ' ', tokens, 4);
    if (tokens.size() >= 3 && tokens[0] == "OpenGL" && tokens[1] == "ES")
    {
        major = std::atoi(tokens[2].c_str());
        if (tokens.size() >= 4)
            driverVersion = tokens[3];
    }
    // The prefix is added only where it is absent: "4.5.0 build7" becomes "OpenGL 4.5.0 build7",
    // while an ES string passes unchanged.
    fixedVersion = !tokens.empty() && tokens[0] == "OpenGL" ? version : "OpenGL " + version;
}

// Core and ES 3 levels include the one- and two-channel formats, so the answer is true there even
// in a clamped run. Only lower levels depend on the extensions.
bool HasRGTexturesGLES(ApiWrapperGLES& api, int level, bool clamped)
{
    if (IsLevelCore(level) || IsLevelES3(level))
        return true;
    return !clamped && (HasExtensionGLES(api, "GL_EXT_texture_rg") || HasExtensionGLES(api, "GL_ARB_texture_rg"));
}

// The level parameter is unnamed because no level guarantees this feature; it rests on the
// extensions alone and is false in every clamped run.
bool HasMultisampledRenderToTextureGLES(ApiWrapperGLES& api, int, bool clamped)
{
    return !clamped && (HasExtensionGLES(api, "GL_EXT_multisampled_render_to_texture") ||
                        HasExtensionGLES(api, "GL_IMG_multisampled_render_to_texture"));
}

// As above, no level implies S3TC. The WebGL names are the same feature as listed by browsers, so
// one match is enough.
bool HasS3TCGLES(ApiWrapperGLES& api, int, bool clamped)
{
    return !clamped && (HasExtensionGLES(api, "GL_EXT_texture_compression_s3tc") ||
                        HasExtensionGLES(api, "WEBGL_compressed_texture_s3tc") ||
                        HasExtensionGLES(api, "WEBKIT_WEBGL_compressed_texture_s3tc"));
}

// The tests run from strongest to weakest: the level, then clamping, then the extensions. Core
// levels below 4.2 and ES 2 have to list an extension.
bool HasTextureStorageGLES(ApiWrapperGLES& api, int level, bool clamped, bool es2WithoutMaxLevel, int versionStringMajor)
{
    if (level >= kGfxLevelCore42 && level <= kGfxLevelCore45)
        return true;
    if (IsLevelES3(level))
        return true;
    if (clamped)
        return false;
    if (HasExtensionGLES(api, "GL_ARB_texture_storage"))
        return true;
    if (!HasExtensionGLES(api, "GL_EXT_texture_storage"))
        return false;
    // On ES 2 without a maximum mip level the EXT extension counts only if the driver's own
    // version string announces ES 3 or later: "OpenGL ES 3.0" passes, "OpenGL ES 2.0" does not.
    // The string must therefore be parsed before this is called.
    if (es2WithoutMaxLevel)
        return versionStringMajor > 2;
    return true;
}

// Clamping is ignored here, so an ES 2 context still gets its extensions asked. The NV route needs
// both names, one for the draw-buffer call and one for the additional colour attachments.
bool HasDrawBuffersGLES(ApiWrapperGLES& api, int level, bool)
{
    if (IsLevelES3(level) || IsLevelCore(level))
        return true;
    if (IsLevelES2(level))
        return HasExtensionGLES(api, "WEBGL_draw_buffers") ||
               (HasExtensionGLES(api, "GL_NV_draw_buffers") && HasExtensionGLES(api, "GL_NV_fbo_color_attachments"));
    return false;
}

bool HasMapBufferRangeGLES(ApiWrapperGLES& api, int level, bool clamped)
{
    if (IsLevelCore(level) || IsLevelES3(level))
        return true;
    return !clamped && (HasExtensionGLES(api, "GL_EXT_map_buffer_range") || HasExtensionGLES(api, "GL_ARB_map_buffer_range"));
}

// `level` is both input and output. A core level is lowered to what the context reports, and
// everything below works with the lowered value. The order of the assignments matters throughout,
// since later fields are computed from earlier ones.
void ProbeCapabilitiesGLES(ApiWrapperGLES& api, GraphicsCapabilities& caps, int& level)
{
    GraphicsCapabilitiesGLES& g = caps.gles;
    // Published before the fields are filled, so anyone going through GetGraphicsCapsGLES sees a
    // partly written record until this function returns.
    s_CapsGLES = &g;

    // Context level.
    g.glMajorVersion = g.glMinorVersion = 0;
    // ES 2 does not know the GL_MAJOR_VERSION and GL_MINOR_VERSION queries, hence the constants.
    if (IsLevelES2(level))
    {
        g.glMajorVersion = 2;
        g.glMinorVersion = 0;
    }
    else
    {
        g.glMajorVersion = Query(api, GL_MAJOR_VERSION);
        g.glMinorVersion = Query(api, GL_MINOR_VERSION);
        // A request for kGfxLevelCore45 on a 4.1 context ends as kGfxLevelCore41; a request below
        // the context's version is kept. Bare comparisons such as `level >= kGfxLevelCore43` mean
        // "core and at least this version", which holds only while the ES levels are numbered
        // below the core ones.
        if (level >= kGfxLevelCore32)
            level = std::min(level, CoreLevelForVersionGLES(g.glMajorVersion, g.glMinorVersion));
    }
    g.level = level;
    caps.driverMajorVersion = g.glMajorVersion;
    caps.driverMinorVersion = g.glMinorVersion;

    // Taken after the level was lowered; computing these flags earlier would describe the
    // requested context and not the actual one.
    const bool core = IsLevelCore(level);
    const bool es = IsLevelES(level);
    const bool es2 = IsLevelES2(level);
    const bool es3 = IsLevelES3(level);
    const bool es31 = IsLevelES31(level);

    // Identification.
    if (level >= kGfxLevelCore43)
        caps.shaderLevel = 50;
    else if (level >= kGfxLevelCore41)
        caps.shaderLevel = 41;
    else if (core)
        caps.shaderLevel = 40;
    else if (es31)
        caps.shaderLevel = 50;
    else if (level == kGfxLevelES3)
        caps.shaderLevel = 40;
    else
        caps.shaderLevel = 30;
    // 134 is 2 + 4 + 128, a mask with three bits set, one for each channel.
    caps.requiredVertexChannels = 134;  // NORMAL, COLOR and TANGENT
    g.hasDebugOutputNotification = g.hasDebugOutput = false;
    g.backBufferFormat = BackBufferFormat(api, level);

    caps.vendorString = GetStringGLES(api, 0);
    caps.rendererString = GetStringGLES(api, 1);
    caps.versionString = GetStringGLES(api, 2);
    // Has to be read before the first test that honours clamping, and is stored because
    // ProbeRenderTextureFormatsGLES needs the same answer later.
    g.forceClamped = HasCommandLineArgument("force-clamped");
    const bool clamped = g.forceClamped;
    ParseVersionStringGLES(caps.versionString, g.versionStringMajor, caps.driverVersionString, caps.fixedVersionString);

    // Vendor.
    const std::string& renderer = caps.rendererString;
    // These flags come from a case-sensitive search in the renderer string, not the vendor string,
    // and steer several choices further down.
    auto contains = [&renderer](const char* text) { return renderer.find(text) != std::string::npos; };
    g.isMali = contains("Mali");
    g.isAdreno = contains("Adreno");
    g.isTegra = contains("Tegra");
    g.isIntel = contains("Intel");
    g.isAMD = contains("AMD") || contains("ATI");
    g.isPowerVR = true;
    g.invalidateOnTargetBind = g.isAdreno;
    g.clearOnTargetBind = g.isPowerVR || g.isMali;

    const Extensions ext{api, level, clamped};

    g.hasTextureStorage = HasTextureStorageGLES(api, level, clamped, es2 && !ext.Has("GL_APPLE_texture_max_level"), g.versionStringMajor);

    // Multisampling.
    caps.hasMultisampledRenderToTexture = HasMultisampledRenderToTextureGLES(api, level, clamped);
    // ES 3 and core have multisampled renderbuffers built in. Below that, render-to-texture
    // support is sufficient by itself; otherwise one of the framebuffer extensions must be listed.
    // In a clamped ES 2 run both fields end up false and the sample maximum becomes 1.
    if (es3 || core)
        caps.hasMultisampleRenderTargets = true;
    else if (clamped || caps.hasMultisampledRenderToTexture)
        caps.hasMultisampleRenderTargets = caps.hasMultisampledRenderToTexture;
    else
        caps.hasMultisampleRenderTargets = ext.Has("GL_ARB_framebuffer_object") || ext.Has("GL_APPLE_framebuffer_multisample") ||
                                           (ext.Has("GL_NV_framebuffer_multisample") && ext.Has("GL_NV_framebuffer_blit"));
    // The IMG extension defines its own enum for the maximum, so the query name has to follow the
    // extension.
    if (caps.hasMultisampledRenderToTexture || caps.hasMultisampleRenderTargets)
        g.maxSamples = Query(api, ext.Has("GL_IMG_multisampled_render_to_texture") ? GL_MAX_SAMPLES_IMG : GL_MAX_SAMPLES);
    else
        g.maxSamples = 1;

    // Limits.
    g.maxVertexAttributes = std::min<int>(Query(api, GL_MAX_VERTEX_ATTRIBS), kMaxVertexAttribsGLES);
    g.hasVertexTextures = Query(api, GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS) > 0 ? 1 : 0;
    g.hasUniformBuffers = core || es3 || ext.Unclamped("GL_ARB_uniform_buffer_object");
    // The limit is queried only where uniform buffers exist, since GL rejects the name elsewhere.
    // The result is capped: a context reporting 84 bindings yields 64.
    g.maxUniformBufferBindings = g.hasUniformBuffers ? std::min<int>(Query(api, GL_MAX_UNIFORM_BUFFER_BINDINGS), 64) : 0;
    // The buffer count can be queried only from GL 4.0 on or with GL_ARB_transform_feedback3. Core
    // 3.2 and 3.3 without that extension, and ES 3, therefore get 1. Queried values are capped at
    // 4, and 0 turns caps.hasTransformFeedback off below.
    if (es2)
        g.maxTransformFeedbackBuffers = 0;
    else if (level >= kGfxLevelCore40 ||
             ((level == kGfxLevelCore32 || level == kGfxLevelCore33) && ext.Unclamped("GL_ARB_transform_feedback3")))
        g.maxTransformFeedbackBuffers = std::min<int>(Query(api, GL_MAX_TRANSFORM_FEEDBACK_BUFFERS), 4);
    else if (core || es3)
        g.maxTransformFeedbackBuffers = 1;
    else
        g.maxTransformFeedbackBuffers = 0;

    // Core levels below 4.3 need all three extensions together, because compute without image
    // access or storage buffers would not be enough.
    if (level >= kGfxLevelCore43 || es31)
        g.contextHasCompute = true;
    else if (core)
        g.contextHasCompute = ext.Unclamped("GL_ARB_compute_shader") && ext.Unclamped("GL_ARB_shader_image_load_store") &&
                              ext.Unclamped("GL_ARB_shader_storage_buffer_object");
    else
        g.contextHasCompute = false;
    // Two separate answers: contextHasCompute is what GL offers, hasComputeShaders also needs the
    // device to run compute. The binding limits below follow the former, so they can be above 0
    // while hasComputeShaders is false.
    caps.hasComputeShaders = g.contextHasCompute && kDeviceRunsComputeGLES;
    caps.hasRandomWrite = caps.hasComputeShaders;
    g.maxShaderStorageBufferBindings = g.contextHasCompute ? std::min<int>(Query(api, GL_MAX_SHADER_STORAGE_BUFFER_BINDINGS), 24) : 0;
    g.maxAtomicCounterBufferBindings = g.contextHasCompute ? std::min<int>(Query(api, GL_MAX_ATOMIC_COUNTER_BUFFER_BINDINGS), 8) : 0;
    g.maxUniformBlockSize = g.hasUniformBuffers ? Query(api, GL_MAX_UNIFORM_BLOCK_SIZE) : 0;
    // ES 2 counts uniforms in four-component vectors, the other contexts in single components.
    // Multiplying by 4 gives one unit: 128 vectors become 512 components.
    g.maxVertexUniformComponents = es2 ? 4 * Query(api, GL_MAX_VERTEX_UNIFORM_VECTORS) : Query(api, GL_MAX_VERTEX_UNIFORM_COMPONENTS);

    // Restarting the count at 0 keeps a repeated probe from appending a second name.
    g.shaderAPINameCount = 0;
    g.shaderAPINames[g.shaderAPINameCount++] = core ? "glcore " : es2 ? "gles " : "gles3 ";

    g.hasCopyBuffer = core || es3 || ext.Unclamped("GL_ARB_copy_buffer");
    g.uploadBufferTarget = g.hasCopyBuffer ? 2 : 1;

    // Texture features.
    caps.hasS3TC = HasS3TCGLES(api, level, clamped);
    g.hasSRGB = core || es3 || ext.Unclamped("GL_EXT_sRGB") || ext.Unclamped("GL_EXT_texture_sRGB");
    g.hasSRGBDecode = ext.Unclamped("GL_EXT_texture_sRGB_decode");
    g.hasSRGBS3TC = (core && caps.hasS3TC) || ext.Has("GL_NV_sRGB_formats");
    g.hasSRGBPVRTC = es && ext.Has("GL_EXT_pvrtc_sRGB");
    g.runsES20Programs = false;
    g.runsES30Programs = core && ext.Has("GL_ARB_ES3_compatibility");
    g.runsES31Programs = core && ext.Has("GL_ARB_ES3_1_compatibility");
    g.retrieveProgramBinaries = false;
    // Level4 is used because the ES 3.1 extension pack includes geometry and tessellation shaders,
    // so at that level clamping must not hide them.
    g.hasGeometryShaders = core || ext.Level4("GL_ARB_geometry_shader4") || ext.Level4("GL_OES_geometry_shader") ||
                           ext.Level4("GL_EXT_geometry_shader");
    g.hasTessellationShaders = level >= kGfxLevelCore40 || ext.Level4("GL_ARB_tessellation_shader") ||
                               ext.Level4("GL_OES_tessellation_shader") || ext.Level4("GL_EXT_tessellation_shader");
    g.hasBufferStorage = level >= kGfxLevelCore44 || ext.Unclamped("GL_ARB_buffer_storage") || ext.Unclamped("GL_EXT_buffer_storage");
    // hasUniformBuffers states what the context supports, useUniformBuffers whether to rely on it;
    // they differ when isAdreno is set.
    g.useUniformBuffers = g.hasUniformBuffers && !g.isAdreno;
    // Listed is not enough: the label calls need both entries (LoadEntryPointsGLES).
    g.hasDebugLabel = ext.Has("GL_EXT_debug_label") && api.glLabelObjectEXT != nullptr && api.glGetObjectLabelEXT != nullptr;
    // The NV route needs two extensions, since a blit requires a separately selectable read
    // buffer; the ARB extension brings both.
    if (core || es3)
        g.hasBlitFramebuffer = true;
    else
        g.hasBlitFramebuffer = (ext.Unclamped("GL_NV_framebuffer_blit") && ext.Unclamped("GL_NV_read_buffer")) ||
                               ext.Unclamped("GL_ARB_framebuffer_blit");
    // The APPLE extension has a resolve call of its own, which allows resolving on contexts that
    // cannot blit.
    g.hasMultisampleResolve = g.hasBlitFramebuffer || ext.Has("GL_APPLE_framebuffer_multisample");
    // ES 3 is not enough here: it has sRGB targets but no switch to turn the encoding off without
    // the extension.
    g.hasSRGBWriteControl = core || ext.Unclamped("GL_EXT_sRGB_write_control") || ext.Unclamped("GL_ARB_framebuffer_sRGB");
    g.hasBlitScaledResolve = ext.Unclamped("GL_EXT_framebuffer_multisample_blit_scaled");
    g.hasInvalidateFramebuffer = level >= kGfxLevelCore43 || es3 || ext.Unclamped("GL_ARB_invalidate_subdata") ||
                                 ext.Unclamped("GL_EXT_discard_framebuffer");
    g.hasDrawBuffers = HasDrawBuffersGLES(api, level, clamped);
    // Desktop GL before ES 2 compatibility treats a framebuffer without colour attachments as
    // incomplete unless its draw buffer is GL_NONE. The isIntel and isAMD flags keep this on even
    // when the extension is listed, and so does a clamped core run.
    g.drawBufferNoneForDepthOnly = core && (!ext.Unclamped("GL_ARB_ES2_compatibility") || g.isIntel || g.isAMD);
    g.hasDepth24 = !es2 || ext.Has("GL_OES_depth24");
    // Mode 2 goes with swizzling as texture state, mode 1 with BGRA formats, and 0 means neither.
    // ES 3 and core 3.3 have the state built in, core 3.2 is given mode 1 without asking, and a
    // clamped ES 2 run gets 0. Texture formats 9 and 14 below depend on this value.
    if ((es3) || (level >= kGfxLevelCore33 && core))
        g.colorSwizzleMode = 2;
    else if (level == kGfxLevelCore32)
        g.colorSwizzleMode = 1;
    else if (clamped)
        g.colorSwizzleMode = 0;
    else if (ext.Has("GL_ARB_texture_swizzle") || ext.Has("GL_EXT_texture_swizzle"))
        g.colorSwizzleMode = 2;
    else if (ext.Has("GL_APPLE_texture_format_BGRA8888") || ext.Has("GL_EXT_texture_format_BGRA8888") ||
             ext.Has("GL_IMG_texture_format_BGRA8888"))
        g.colorSwizzleMode = 1;
    else
        g.colorSwizzleMode = 0;
    g.isES = !core;
    g.hasHalfFloatLinearFiltering = !es2 || ext.Has("GL_OES_texture_half_float_linear") || ext.Has("GL_ARB_texture_float");
    // Linear filtering of full floats is not part of ES 3, unlike that of half floats, so ES 3 has
    // to list an extension here.
    g.hasFloatLinearFiltering = core || ext.Has("GL_OES_texture_float_linear") || ext.Has("GL_ARB_texture_float");
    g.hasMultisampleTextures = core || es31 || ext.Unclamped("GL_ARB_texture_multisample");
    g.hasTextureBaseLevel = !es2;
    g.usesDesktopContext = core || HasCommandLineArgument("force-desktop-glcontext");
    g.hasSamplerObjects = level >= kGfxLevelCore33 || es3 || ext.Unclamped("GL_ARB_sampler_objects");
    g.hasMapBufferRange = HasMapBufferRangeGLES(api, level, clamped);
    g.hasQueryBufferObject = level >= kGfxLevelCore44 || ext.Unclamped("GL_ARB_query_buffer_object") ||
                             ext.Unclamped("GL_AMD_query_buffer_object");
    g.hasIndirectParameters = ext.Unclamped("GL_ARB_indirect_parameters");
    g.hasClearBufferObject = level >= kGfxLevelCore44 || ext.Unclamped("GL_ARB_clear_buffer_object");
    g.dynamicBuffersUseMapBufferRange = g.hasMapBufferRange;
    // A core profile cannot draw without a vertex array object bound. ES 3.0 also has them but
    // stays at false here.
    g.useVertexArrayObjects = core || es31;
    g.hasDrawIndirect = level >= kGfxLevelCore40 || es31 || ext.Unclamped("GL_ARB_draw_indirect");
    g.hasBaseVertex = core || ext.Unclamped("GL_EXT_draw_elements_base_vertex") || ext.Unclamped("GL_OES_draw_elements_base_vertex") ||
                      ext.Unclamped("GL_ARB_draw_elements_base_vertex");
    g.hasPackedDepthStencil = es3 || core || ext.Has("GL_OES_packed_depth_stencil") || ext.Has("GL_EXT_packed_depth_stencil");
    // Folds the version into one number, so 4.5 is 45 and 4.4 is 44. It uses the version the
    // context reports, not the level: a 4.6 context run at kGfxLevelCore33 still counts as 46.
    g.rebindFramebuffersForBlit = 10 * g.glMajorVersion + g.glMinorVersion >= 45 && g.isAMD;
    // High precision in fragment shaders is optional in ES 2, so there the default depends on the
    // renderer; later versions guarantee it.
    g.fragmentDefaultHighp = es2 ? (g.isTegra || g.isAdreno) : true;
    g.hasShaderTextureLod = !es2 || ext.Has("GL_EXT_shader_texture_lod");
    g.noTextureStorageForETC = false;
    g.mapOnlyDynamicBuffers = false;
    g.uploadToOwnTarget = g.isMali;
    g.isDesktop = core;
    g.hasES2Compatibility = level >= kGfxLevelCore41 || es || ext.Unclamped("GL_ARB_ES2_compatibility");
    if (es)
        g.useES2ReadFormat = true;
    else if (level >= kGfxLevelCore41 || ext.Unclamped("GL_ARB_ES2_compatibility"))
        g.useES2ReadFormat = !g.isIntel;
    else
        g.useES2ReadFormat = false;
    g.hasDirectStateAccess = level == kGfxLevelCore45 || ext.Unclamped("GL_ARB_direct_state_access");
    g.hasNVDepthNonlinear = ext.Unclamped("GL_NV_depth_nonlinear");
    g.hasNVCoverageSample = ext.Unclamped("GL_NV_coverage_sample");
    g.canRenderToMipLevels = true;

    // Shared fields.
    const int memoryMB = PalvoGetPhysicalMemoryMB();
    // GL has no standard query for video memory, so this is an estimate: physical memory rounded
    // up to a power of two, then a quarter of it. 3700 MB becomes 4096 and yields 1024.
    caps.videoMemoryMB = static_cast<float>(RoundUpToPowerOfTwo(memoryMB) >> 2);
    caps.usesOpenGLClipSpace = true;
    // The maximum may be queried only with the extension present. The fallback of 1 means no
    // anisotropy, which the field below turns into false.
    if (!clamped && (ext.Has("GL_EXT_texture_filter_anisotropic") || ext.Has("WEBKIT_EXT_texture_filter_anisotropic")))
        caps.maxAnisotropy = Query(api, GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT);
    else
        caps.maxAnisotropy = 1;
    caps.hasAnisotropicFiltering = caps.maxAnisotropy > 1;
    caps.maxTextureUnits = caps.maxTextureBindPoints = std::min<int>(Query(api, GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS), kMaxTextureUnitsGLES);
    caps.maxTextureSize = Query(api, GL_MAX_TEXTURE_SIZE);
    caps.maxCubeMapSize = Query(api, GL_MAX_CUBE_MAP_TEXTURE_SIZE);
    caps.maxRenderTextureSize = Query(api, GL_MAX_RENDERBUFFER_SIZE);
    // Without draw buffers one target remains. The lower bound of 1 also catches a failed query
    // that reads as 0.
    caps.maxRenderTargets = g.hasDrawBuffers ? std::clamp<int>(Query(api, GL_MAX_COLOR_ATTACHMENTS), 1, 8) : 1;
    g.backBufferFormat = BackBufferFormat(api, level);
    caps.hdrWithRenderingPath3 = !es2;
    caps.hasMipBias = core;
    caps.hasTextureMaxLevel = !es2 || ext.Has("GL_APPLE_texture_max_level");
    caps.hasBlendColorFactors = caps.hasSeparateAlphaBlend = caps.hasBlendSubtract = true;
    caps.hasBlendMinMax = !es2 || ext.Has("GL_EXT_blend_minmax");
    caps.hasAdvancedBlend = ext.Level4("GL_KHR_blend_equation_advanced") || ext.Level4("GL_NV_blend_equation_advanced");
    caps.hasCoherentAdvancedBlend = ext.Unclamped("GL_KHR_blend_equation_advanced_coherent") ||
                                    ext.Unclamped("GL_NV_blend_equation_advanced_coherent");
    caps.hasTimerQuery = level >= kGfxLevelCore33 || ext.Unclamped("GL_ARB_timer_query") || ext.Unclamped("GL_NV_timer_query") ||
                         ext.Unclamped("GL_EXT_disjoint_timer_query") || ext.Unclamped("GL_INTEL_timer_query");
    caps.hasMipmappedRenderTextures = true;
    caps.isOpenGLES = es;
    // On ES 2 a listed extension is not sufficient: both entry points must have been loaded too,
    // or the first upload would call through a null pointer.
    caps.has3DTextures = !es2 || (ext.Has("GL_OES_texture_3D") && api.glTexImage3D != nullptr && api.glTexSubImage3D != nullptr);
    // ES 2 on its own takes other sizes only with clamped wrapping and no mipmaps, hence 1 instead
    // of 0; 2 stands for unrestricted use.
    if (core || es3)
        caps.npotSupport = 2;
    else
        caps.npotSupport = ext.Unclamped("GL_OES_texture_npot") || ext.Unclamped("GL_ARB_texture_non_power_of_two") ? 2 : 1;
    caps.npotRenderTextureSupport = caps.npotSupport;
    caps.hasSRGBReadWrite = false;
    caps.hasInstancing = core || es3 || ext.Unclamped("GL_NV_draw_instanced") || ext.Unclamped("GL_EXT_draw_instanced") ||
                         ext.Unclamped("GL_ARB_draw_instanced");

    ConsolePrintf("Renderer: %s\n", caps.rendererString.c_str());
    ConsolePrintf("Vendor:   %s\n", caps.vendorString.c_str());
    ConsolePrintf("Version:  %s\n", caps.versionString.c_str());
    // Prints 0 on desktop contexts, whose version string does not begin with "OpenGL ES".
    ConsolePrintf("GLES:     %d\n", g.versionStringMajor);
    const std::string extensions = GetExtensionStringGLES(api);
    if (extensions.empty())
        ConsolePrintf("glGetString(GL_EXTENSIONS) - failure\n");
    else
        PrintLongText(extensions.c_str());

    caps.clearWithDeviceForPartialViewport = false;
    caps.hasRenderToTexture = caps.hasRenderToCubemap = true;
    caps.hasVolumeRenderTextures = caps.has3DTextures && caps.hasComputeShaders;
    caps.hasStencil = true;
    caps.hasNativeShadowMaps = !es2 || ext.Has("GL_EXT_shadow_samplers");
    caps.hasShadows = caps.hasNativeShadowMaps;
    // On ES 2 with isAdreno set, the cube map depth extension is required as well. The value feeds
    // hasDepthStencilTextures below, which also needs depth textures and the packed format.
    if (es3 || core)
        caps.hasStencilWithDepthTexture = true;
    else if (es2)
        caps.hasStencilWithDepthTexture = !g.isAdreno || ext.Has("GL_OES_depth_texture_cube_map");
    else
        caps.hasStencilWithDepthTexture = false;
    caps.hasDepthRenderTextures = !es2 || ext.Has("GL_OES_depth_texture") || ext.Has("GL_GOOGLE_depth_texture") ||
                                  ext.Has("WEBGL_depth_texture") || ext.Has("GL_WEBGL_depth_texture") || ext.Has("GL_ARB_depth_texture");
    caps.hasDepthStencilTextures = caps.hasDepthRenderTextures && caps.hasStencilWithDepthTexture && g.hasPackedDepthStencil;
    caps.clearNewRenderTargets = caps.skipDefaultOpaqueSorting = caps.hasTwoSidedStencil = true;
    caps.isDesktopGL = core;
    caps.hasTransformFeedback = g.maxTransformFeedbackBuffers > 0;
    caps.hasVertexHalfFloat = core || es3 || ext.Unclamped("GL_OES_vertex_half_float");
    caps.hasSparseTextures = ext.Unclamped("GL_ARB_sparse_texture") || ext.Unclamped("GL_EXT_sparse_texture");
    caps.isES20 = es2;

    // Texture formats; entries not named keep the record's defaults.
    bool* tf = caps.supportsTextureFormat;
    const bool rg = HasRGTexturesGLES(api, level, clamped);
    const bool floatTextures = core || es3 || ext.Unclamped("GL_OES_texture_float") || ext.Unclamped("GL_ARB_texture_float");
    const bool halfTextures = core || es3 || ext.Unclamped("GL_OES_texture_half_float") || ext.Unclamped("GL_ARB_texture_float");
    tf[2] = tf[5] = tf[6] = false;
    tf[7] = true;
    tf[8] = core;
    tf[9] = g.colorSwizzleMode == 2 && (core || ext.Has("GL_EXT_texture_norm16"));
    // The general S3TC extension covers all three formats from here on. Without it each can still
    // be enabled alone, so a context may offer 10 but not 11 and 12.
    tf[10] = caps.hasS3TC || ext.Unclamped("GL_EXT_texture_compression_dxt1") || ext.Unclamped("GL_ANGLE_texture_compression_dxt1");
    tf[11] = caps.hasS3TC || ext.Unclamped("GL_CHROMIUM_texture_compression_dxt3") || ext.Unclamped("GL_ANGLE_texture_compression_dxt3");
    tf[12] = caps.hasS3TC || ext.Unclamped("GL_CHROMIUM_texture_compression_dxt5") || ext.Unclamped("GL_ANGLE_texture_compression_dxt5");
    tf[14] = g.colorSwizzleMode != 0;
    // Formats 15 and 16 need the RG formats besides half floats, while 17 needs half floats alone.
    // An ES 2 context with half floats but no RG support thus gets only 17; 18 to 20 repeat the
    // pattern for full floats.
    tf[15] = tf[16] = rg && halfTextures;
    tf[17] = halfTextures;
    tf[18] = tf[19] = rg && floatTextures;
    tf[20] = floatTextures;
    const bool pvrtc = ext.Unclamped("GL_IMG_texture_compression_pvrtc") || ext.Unclamped("WEBGL_compressed_texture_pvrtc");
    for (int f = 30; f <= 33; ++f)
        tf[f] = pvrtc;
    // Stays false whenever isAMD is set, even at levels that include ETC2.
    bool etc2 = false;
    if (!g.isAMD)
        etc2 = level >= kGfxLevelCore43 || es3 || ext.Unclamped("GL_ARB_ES3_compatibility") ||
               ext.Unclamped("WEBGL_compressed_texture_es3");
    // ETC2 decoders also read ETC1 data, so ETC2 support is enough for this entry.
    tf[34] = ext.Unclamped("GL_OES_compressed_ETC1_RGB8_texture") || ext.Unclamped("WEBGL_compressed_texture_etc1") || etc2;
    const bool atc = ext.Unclamped("GL_AMD_compressed_ATC_texture") || ext.Unclamped("GL_ATI_texture_compression_atitc") ||
                     ext.Unclamped("WEBGL_compressed_texture_atc");
    tf[35] = tf[36] = atc;
    for (int f = 41; f <= 47; ++f)
        tf[f] = etc2;
    const bool astc = ext.Level4("GL_KHR_texture_compression_astc_ldr") || ext.Level4("WEBGL_compressed_texture_astc_ldr");
    for (int f = 48; f <= 59; ++f)
        tf[f] = astc;

    // Cleared explicitly, so the entries set below are the only true ones even when the record is
    // probed again. Core contexts add six formats to the six they share with ES, whose list for
    // shader image access is shorter.
    for (bool& w : caps.supportsRandomWriteFormat)
        w = false;
    if (caps.hasComputeShaders)
    {
        for (int f : {0, 2, 11, 14, 17, 19})
            caps.supportsRandomWriteFormat[f] = true;
        if (core)
        {
            for (int f : {8, 12, 13, 15, 16, 18})
                caps.supportsRandomWriteFormat[f] = true;
        }
    }
}

// Finds out by trying: a 16x16 texture of the format is attached to a temporary framebuffer, whose
// completeness is the answer. Framebuffer 0 is bound afterwards and not the previous one, so call
// this only while no render target needs to stay bound.
bool TestRenderTextureFormatGLES(ApiWrapperGLES& api, int renderTextureFormat)
{
    const int row = GetRenderTextureFormatRowGLES(renderTextureFormat, false);
    GLuint texture = CreateTextureGLES(api, kTexDim2D, row, 1, 16, 16, 1, false);
    GLuint framebuffer = CreateFramebufferGLES(api);
    // The attachment call acts on whichever framebuffer is bound, so binding has to come first.
    BindFramebufferGLES(api, 0, framebuffer);
    api.glFramebufferTexture2D(FramebufferTargetGLES(*api.enums, 0), GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    const bool complete = CheckFramebufferGLES(api, framebuffer, 0);
    // Bindings go back to 0 before the names are deleted, so no binding is left holding a dead
    // name that GL may hand out again.
    BindFramebufferGLES(api, 0, 0);
    BindTextureGLES(api, 0, kTexDim2D);
    DeleteTextureGLES(api, texture);
    DeleteFramebufferGLES(api, framebuffer, 0);
    return complete;
}

namespace
{
// The sample counts a renderbuffer of the internal format takes (bit n = n samples; one sample
// always): the context's answer where it can be asked (ES 3 and core), else every power of two
// up to the maximum.
uint32_t RenderbufferSampleMaskGLES(ApiWrapperGLES& api, GLenum internalFormat, bool query, int maxSamples)
{
    // Bit 1 is set up front, so every path reports at least one sample.
    uint32_t mask = 1u << 1;
    // A maximum of 4 yields bits 1, 2 and 4, which is 22; a maximum of 6 gives the same. Counts
    // above 8 are not assumed without the context's word.
    if (!query || api.glGetInternalformativ == nullptr)
    {
        for (int count = 2; count <= 8 && count <= maxSamples; count *= 2)
            mask |= 1u << count;
        return mask;
    }
    if (internalFormat == 0)
        return mask;
    // Count first, then the list. A rejected format leaves count at 0, so the second call is
    // skipped. The error loop at the end also discards errors queued earlier, so check for those
    // before coming here.
    GLint count = 0;
    api.glGetInternalformativ(GL_RENDERBUFFER, internalFormat, GL_NUM_SAMPLE_COUNTS, 1, &count);
    GLint samples[32] = {};
    // Keeps the count within the array that receives the list.
    count = std::clamp<GLint>(count, 0, 32);
    if (count > 0)
        api.glGetInternalformativ(GL_RENDERBUFFER, internalFormat, GL_SAMPLES, count, samples);
    // Only 1 to 31 fit as bits of the mask; a shift by 32 would be undefined. Reported counts of
    // 8, 4 and 2 give 256 + 16 + 4 + 2 = 278.
    for (GLint i = 0; i < count; ++i)
        if (samples[i] >= 1 && samples[i] <= 31)
            mask |= 1u << samples[i];
    // A format that is not renderable answers with an error rather than counts.
    while (api.glGetError() != GL_NO_ERROR)
    {
    }
    return mask;
}

// Reads supportsRenderTextureFormat, so that table has to be complete beforehand. `maxSamples`
// limits only the power-of-two guess; where the context can be asked, its own list is taken as it
// is.
void ProbeSampleMasksGLES(ApiWrapperGLES& api, GraphicsCapabilities& caps)
{
    const GraphicsCapabilitiesGLES& g = caps.gles;
    const bool multisampled = caps.hasMultisampleRenderTargets || caps.hasMultisampledRenderToTexture;
    const bool query = IsLevelES3(g.level) || IsLevelCore(g.level);
    const int maxSamples = multisampled ? g.maxSamples : 1;
    for (int format = 0; format < GraphicsCapabilities::kRenderTextureFormatCount; ++format)
    {
        caps.renderTextureSampleMasks[format] = caps.renderTextureSampleMasksSRGB[format] = 1u << 1;
        // Formats 1 and 3 depend on depth textures and shadow maps and not on a colour format, so
        // they keep the single-sample mask, as do unsupported formats.
        if (!multisampled || !caps.supportsRenderTextureFormat[format] || format == 1 || format == 3)
            continue;
        caps.renderTextureSampleMasks[format] =
            RenderbufferSampleMaskGLES(api, GetRenderTextureFormatDescGLES(api, format, false).internalFormat, query, maxSamples);
        caps.renderTextureSampleMasksSRGB[format] =
            RenderbufferSampleMaskGLES(api, GetRenderTextureFormatDescGLES(api, format, true).internalFormat, query, maxSamples);
    }
    // No depth buffer takes any count.
    caps.depthSampleMasks[0] = ~1u;
    // Without multisampling both depth formats are left with mask 2, meaning one sample only.
    for (int depth = 1; depth < 3; ++depth)
        caps.depthSampleMasks[depth] =
            multisampled ? RenderbufferSampleMaskGLES(api, api.enums->formats[GetDepthFormatRowGLES(depth)].internalFormat, query, maxSamples) : 1u << 1;
}
}

// Run after ProbeCapabilitiesGLES, whose level, clamping, depth, shadow and multisample results
// are read here. The calls to `test` stand last in each condition, so no texture or framebuffer is
// created for a format already ruled out.
void ProbeRenderTextureFormatsGLES(ApiWrapperGLES& api, GraphicsCapabilities& caps)
{
    const GraphicsCapabilitiesGLES& g = caps.gles;
    const int level = g.level;
    const bool clamped = g.forceClamped;
    const bool core = IsLevelCore(level);
    const bool es2 = IsLevelES2(level);
    const bool es3 = IsLevelES3(level);
    const Extensions ext{api, level, clamped};
    const bool rg = HasRGTexturesGLES(api, level, clamped);
    // ES 3 passes here without listing a float extension, although rendering to floats is not
    // guaranteed there; the framebuffer test then decides.
    const bool floatTargets = core || es3 || ext.Unclamped("GL_EXT_color_buffer_float") || ext.Unclamped("GL_ARB_texture_float") ||
                              ext.Unclamped("WEBGL_color_buffer_float");
    const bool halfTargets = core || es3 || ext.Unclamped("GL_EXT_color_buffer_half_float") || ext.Unclamped("GL_ARB_texture_float");
    const bool tenBitTargets = !es2 || ext.Has("GL_EXT_texture_type_2_10_10_10_REV");
    auto test = [&api](int format) { return TestRenderTextureFormatGLES(api, format); };

    bool* rt = caps.supportsRenderTextureFormat;
    // Taken as given without a test. Entries not assigned in this function, such as 7 and 9, keep
    // the value they had.
    rt[0] = true;
    rt[1] = caps.hasDepthRenderTextures;
    rt[3] = caps.hasNativeShadowMaps;
    rt[4] = test(4);
    rt[5] = test(5);
    rt[6] = test(6);
    rt[14] = rg && floatTargets && test(14);
    rt[12] = rg && floatTargets && test(12);
    rt[11] = floatTargets && test(11);
    rt[15] = rg && halfTargets && test(15);
    rt[13] = rg && halfTargets && test(13);
    rt[2] = halfTargets && test(2);
    rt[8] = tenBitTargets && test(8);
    rt[17] = !es2 && test(17);
    rt[18] = !es2 && test(18);
    rt[19] = !es2 && test(19);
    // Follows RG support alone, without a framebuffer test.
    rt[16] = rg;
    rt[10] = false;
    // Comes last because it skips the formats that the table above marks as unsupported.
    ProbeSampleMasksGLES(api, caps);
}
