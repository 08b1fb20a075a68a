/*
 * Exercises the GLES device layer on a live GL context and checks three sources against each
 * other: the capability record, the layer's shadow of GL state, and what GL returns from queries
 * and pixel reads. The fixture supplies api and level, and expectations that differ by context
 * kind sit in PerContext tables resolved by the context's name, so one test body serves ES 3.2, ES
 * 2.0 and desktop core. Call counters show where the shadow suppresses a driver call. Several
 * tests depend on binding order, because the helpers leave their framebuffer bound and the shadow
 * carries over from step to step.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDeviceGLES/CapsProbeGLES.h"
#include "Runtime/GfxDeviceGLES/FramebuffersGLES.h"
#include "Runtime/GfxDeviceGLES/ShadersGLES.h"
#include "Runtime/GfxDeviceGLES/StateGLES.h"
#include "Runtime/GfxDeviceGLES/TexturesGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Utilities/Argv.h"
#include "Tests/GfxDeviceGLES/GLCallCounter.h"
#include "Tests/GfxDeviceGLES/GLESTestContext.h"

namespace
{
// One expectation per context kind: ES 3.2, ES 2.0, desktop 4.5 core.
template <typename T>
struct PerContext
{
    // Tables fill these by position, so the order is ES 3.2, ES 2.0, desktop. Reordering the
    // fields would silently swap expectations without a compile error when the values share a
    // type.
    T gles3, gles2, glcore;
    T Get() const
    {
        // Only two names are compared; a context with any other name takes the gles3 column.
        const std::string& name = GetGLESTestContext().name;
        return name == "gles2" ? gles2 : name == "glcore" ? glcore : gles3;
    }
};

// The two faulty sources fail at different stages: brokenFragment uses an undeclared name and
// fails to compile, while vertexWithoutMain compiles and fails only when a program is linked.
struct Sources
{
    const char* vertex;
    const char* fragment;
    const char* brokenFragment;
    const char* vertexWithoutMain;
};

Sources ShaderSources()
{
    // Each source starts with its #version line, which GLSL requires before any other statement.
    // The ES fragment sources also declare a float precision, because GLSL ES gives fragment
    // shaders no default one; the desktop column doesn't need it.
    static const PerContext<Sources> kSources = {
        {"#version 300 es\nin vec4 p;\nvoid main() { gl_Position = p; }\n",
         "#version 300 es\nprecision mediump float;\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n",
         "#version 300 es\nprecision mediump float;\nout vec4 c;\nvoid main() { c = undefined_colour; }\n",
         "#version 300 es\nin vec4 p;\nvoid not_main() { gl_Position = p; }\n"},
        {"#version 100\nattribute vec4 p;\nvoid main() { gl_Position = p; }\n",
         "#version 100\nprecision mediump float;\nvoid main() { gl_FragColor = vec4(1.0); }\n",
         "#version 100\nprecision mediump float;\nvoid main() { gl_FragColor = undefined_colour; }\n",
         "#version 100\nattribute vec4 p;\nvoid not_main() { gl_Position = p; }\n"},
        {"#version 330 core\nin vec4 p;\nvoid main() { gl_Position = p; }\n",
         "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n",
         "#version 330 core\nout vec4 c;\nvoid main() { c = undefined_colour; }\n",
         "#version 330 core\nin vec4 p;\nvoid not_main() { gl_Position = p; }\n"},
    };
    return kSources.Get();
}

class GLESLayerTest : public GLESContextTest
{
protected:
    // Takes a row from the format table, not a texture format number, and allocates a single mip
    // level.
    GLuint Texture2D(int row, int width, int height)
    {
        return CreateTextureGLES(*api, kTexDim2D, row, 1, width, height, 1, false);
    }
    // Leaves the new framebuffer bound for drawing, so a caller that needs another binding has to
    // set it afterwards. The attachment goes through framebufferTargets[0] because that enum
    // differs between contexts.
    GLuint FramebufferWithColour(GLuint texture)
    {
        GLuint framebuffer = CreateFramebufferGLES(*api);
        BindFramebufferGLES(*api, 0, framebuffer);
        api->glFramebufferTexture2D(api->enums->framebufferTargets[0], GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        return framebuffer;
    }
    // Leaves the framebuffer bound for both reading and drawing, so callers unbind both before
    // deleting it.
    std::vector<uint8_t> ReadPixels(GLuint framebuffer, int width, int height)
    {
        BindFramebufferGLES(*api, 1, framebuffer);
        BindFramebufferGLES(*api, 0, framebuffer);
        // The 0xCD fill makes a read that writes nothing differ from black or zeroed texels. At
        // four bytes a pixel, rows always meet GL's default pack alignment of 4, so no padding is
        // needed.
        std::vector<uint8_t> pixels(static_cast<size_t>(width * height * 4), 0xCD);
        api->glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
};
}

TEST_F(GLESLayerTest, ProbeAnswersFromTheContext)
{
    // Filled by position from the table below. The first row, for example, reads as level 4, GL
    // 3.2, shader level 50 and 4 samples, followed by the flags in declaration order.
    struct Expected
    {
        int level, major, minor, shaderLevel, maxSamples;
        bool contextCompute, openGLES, es20, storage, blit, vertexArrays;
        int versionMajor;
        const char* shaderAPIName;
        const char* fixedVersionStart;
        const char* driverVersionStart;
    };
    const Expected e = PerContext<Expected>{
        {4, 3, 2, 50, 4, true, true, false, true, true, true, 3, "gles3 ", "OpenGL ES 3.2", "Mesa "},
        {1, 2, 0, 30, 1, false, true, true, false, false, false, 2, "gles ", "OpenGL ES 2.0", "Mesa "},
        {13, 4, 5, 50, 4, true, false, false, true, true, true, 0, "glcore ", "OpenGL 4.5 (Core Profile)", "n/a"},
    }.Get();
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    const GraphicsCapabilitiesGLES& g = caps.gles;
    // The fixture's level and the one in the record are compared separately, so a probe that
    // returns one level and stores another is caught.
    EXPECT_EQ(e.level, level);
    EXPECT_EQ(e.level, g.level);
    EXPECT_EQ(e.major, g.glMajorVersion);
    EXPECT_EQ(e.minor, g.glMinorVersion);
    EXPECT_EQ(e.shaderLevel, caps.shaderLevel);
    EXPECT_EQ(e.maxSamples, g.maxSamples);
    EXPECT_EQ(e.contextCompute, g.contextHasCompute);
    EXPECT_EQ(e.contextCompute, caps.hasComputeShaders) << "the device runs compute wherever the context has it";
    EXPECT_EQ(e.contextCompute, caps.hasRandomWrite);
    EXPECT_EQ(e.openGLES, caps.isOpenGLES);
    EXPECT_EQ(e.es20, caps.isES20);
    EXPECT_EQ(e.storage, g.hasTextureStorage);
    EXPECT_EQ(e.blit, g.hasBlitFramebuffer);
    EXPECT_EQ(e.vertexArrays, g.useVertexArrayObjects);
    // On desktop this is 0 while glMajorVersion is 4, so the two fields can't stand in for each
    // other.
    EXPECT_EQ(e.versionMajor, g.versionStringMajor);
    // An ASSERT, because the next line indexes the first name and needs at least one to exist.
    ASSERT_EQ(1, g.shaderAPINameCount);
    EXPECT_STREQ(e.shaderAPIName, g.shaderAPINames[0]);
    // rfind with position 0 can match only at the start, which makes this a prefix test. Whatever
    // the driver appends after the version is ignored.
    EXPECT_EQ(0u, caps.fixedVersionString.rfind(e.fixedVersionStart, 0)) << caps.fixedVersionString;
    EXPECT_EQ(0u, caps.driverVersionString.rfind(e.driverVersionStart, 0)) << caps.driverVersionString;
    // Compares just the eight letters of the name and ignores the details after it. The expected
    // sample counts and format tables in these tests belong to this software renderer.
    EXPECT_EQ("llvmpipe", caps.rendererString.substr(0, 8));
    EXPECT_TRUE(g.isPowerVR);  // set whatever the renderer
    EXPECT_FALSE(g.isMali || g.isAdreno || g.isTegra || g.isIntel || g.isAMD);
    EXPECT_TRUE(g.clearOnTargetBind);
    EXPECT_EQ(11, g.maxVertexAttributes);  // the driver has more
    EXPECT_EQ(32, caps.maxTextureUnits);
    EXPECT_TRUE(caps.usesOpenGLClipSpace);
    EXPECT_EQ(134u, caps.requiredVertexChannels);
    EXPECT_TRUE(GetUnsupportedGPUMessage().empty());
}

TEST_F(GLESLayerTest, LowerLevelsOnTheSameContext)
{
    struct Case
    {
        int requested, final, shaderLevel;
        bool contextCompute;
    };
    // The resulting level can be higher than the requested one: on ES 3.2 a request for 2 ends at
    // 3, and on desktop 6 ends at 7 and 10 at 11. The ES 2.0 list is empty, so the loop does
    // nothing there.
    const std::vector<Case> cases = PerContext<std::vector<Case>>{
        {{2, 2, 40, false}, {3, 3, 50, true}},
        {},
        {{6, 6, 40, true}, {7, 7, 40, true}, {10, 10, 41, true}, {11, 11, 50, true}},
    }.Get();
    for (const Case& c : cases)
    {
        // Initialising again replaces both level and the capability record, so each case is
        // checked before the next one starts. The record is fetched anew in each check for the
        // same reason.
        InitWrapper(c.requested);
        EXPECT_EQ(c.final, level) << "requested " << c.requested;
        EXPECT_EQ(c.shaderLevel, GetGraphicsCaps().shaderLevel) << "requested " << c.requested;
        // The context is the same in every pass, yet on ES 3.2 this is false for request 2 and
        // true for request 3. The flag therefore follows the requested level and not only what the
        // driver offers.
        EXPECT_EQ(c.contextCompute, GetGraphicsCaps().gles.contextHasCompute) << "requested " << c.requested;
        EXPECT_EQ(c.contextCompute, GetGraphicsCaps().hasComputeShaders) << "requested " << c.requested;
    }
}

TEST_F(GLESLayerTest, NoExtensionsTurnsEveryExtensionAnswerOff)
{
    // One extension for each context kind that the driver really reports. The ASSERT matters: if
    // the extension were absent from the start, the false answer after the switch would prove
    // nothing.
    const char* present = PerContext<const char*>{"GL_EXT_texture_compression_s3tc", "GL_OES_depth24", "GL_ARB_compute_shader"}.Get();
    ASSERT_TRUE(HasExtensionGLES(*api, present));

    // Index 0 is the program name, so the switch has to sit at index 1.
    const char* argv[] = {"palvo", "-no-extensions"};
    SetupArgv(2, argv);
    // Already false before the wrapper is initialised again, so the query looks at the switch on
    // each call and not only during the probe.
    EXPECT_FALSE(HasExtensionGLES(*api, present));
    // The capability record still holds answers from the earlier probe until this rebuilds it.
    InitWrapper();
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    EXPECT_FALSE(caps.hasS3TC);
    EXPECT_FALSE(caps.supportsTextureFormat[kTexFormatDXT1]);
    EXPECT_FALSE(caps.gles.hasDebugLabel);
    EXPECT_FALSE(caps.hasAnisotropicFiltering);
    // On ES 2.0 3D textures, depth textures, shadow maps and half-float formats come from
    // extensions, so they go with the switch. In the other contexts they belong to the API level
    // and stay.
    if (IsES2())
    {
        EXPECT_FALSE(caps.gles.hasDepth24);
        EXPECT_FALSE(caps.has3DTextures);
        EXPECT_FALSE(caps.hasNativeShadowMaps);
        EXPECT_FALSE(caps.hasDepthRenderTextures);
        EXPECT_FALSE(caps.supportsRenderTextureFormat[1]);
        EXPECT_FALSE(caps.supportsRenderTextureFormat[3]);
        EXPECT_FALSE(caps.supportsTextureFormat[kTexFormatRGBAHalf]);
        EXPECT_EQ(1, caps.npotSupport);
        // The probe still answers from the level.
        EXPECT_EQ(kGfxLevelES2, level);
    }
    else
    {
        // Level features stay; only what came from an extension goes.
        EXPECT_TRUE(caps.has3DTextures);
        EXPECT_TRUE(caps.supportsTextureFormat[kTexFormatRGBAHalf]);
        EXPECT_TRUE(caps.gles.contextHasCompute);
    }
}

TEST_F(GLESLayerTest, BrokenShaderReportsTheDriversLog)
{
    const Sources sources = ShaderSources();
    GLuint shader;
    {
        ConsoleCapture console;
        // Stage 4 is the fragment stage and 0 the vertex stage. Compiling returns a usable name
        // even for broken source; the failure shows only in CheckShaderGLES, which logs it and
        // overwrites the caller's variable with kUnknownNameGLES.
        shader = CompileShaderGLES(*api, 4, sources.brokenFragment);
        ASSERT_NE(0u, shader);
        EXPECT_FALSE(CheckShaderGLES(*api, shader));
        EXPECT_EQ(kUnknownNameGLES, shader);
        const std::string& text = console.Text();
        EXPECT_EQ(0u, text.find("-------- Shader compilation failed\n")) << text;
        // The match runs from the last line of the source into the stage label, which proves that
        // the whole source is printed before the failure line. Two spellings are accepted because
        // the ES 2.0 source writes gl_FragColor and the others write c.
        EXPECT_NE(std::string::npos, text.find("void main() { c = undefined_colour; }\n-------- failed compiling:\n"
                                               "fragment evaluation shader\n") ||
                  text.find("void main() { gl_FragColor = undefined_colour; }\n-------- failed compiling:\n"
                            "fragment evaluation shader\n") != std::string::npos)
            << text;
        // The driver's own message names the problem.
        EXPECT_NE(std::string::npos, text.find("undefined_colour", text.find("fragment evaluation shader"))) << text;
    }

    // A shader that compiles is checked with one query.
    GLuint vertex = CompileShaderGLES(*api, 0, sources.vertex);
    {
        // Created after the compile so that only the check is counted. One glGetShaderiv means the
        // status is read and no log is fetched on success.
        GLCallCounter counter(*api);
        EXPECT_TRUE(CheckShaderGLES(*api, vertex));
        EXPECT_EQ(1, counter.Total());
        EXPECT_EQ(1, counter.Count(kEntryGetShaderiv));
    }
    DeleteShaderGLES(*api, vertex);
    EXPECT_EQ(kUnknownNameGLES, vertex);
}

TEST_F(GLESLayerTest, LinkFailureIsLoggedAndTheProgramDeleted)
{
    const Sources sources = ShaderSources();
    // This shader has no main but compiles, as the ASSERT below confirms, so the error can only
    // appear at link time.
    GLuint vertex = CompileShaderGLES(*api, 0, sources.vertexWithoutMain);
    GLuint fragment = CompileShaderGLES(*api, 4, sources.fragment);
    ASSERT_TRUE(CheckShaderGLES(*api, vertex));
    ASSERT_TRUE(CheckShaderGLES(*api, fragment));
    // The three zeros are the stages between vertex and fragment, left out of this program.
    GLuint program = CreateProgramWithShadersGLES(*api, vertex, 0, 0, 0, fragment);
    LinkProgramGLES(*api, program);
    // Made current before the check, so that the failure path has to drop the program from the
    // shadow as well as delete it.
    UseProgramGLES(*api, program, false);
    // Capturing starts after the link because the link log is written by CheckProgramGLES, not by
    // LinkProgramGLES.
    ConsoleCapture console;
    EXPECT_FALSE(CheckProgramGLES(*api, program));
    EXPECT_EQ(kUnknownNameGLES, program);
    EXPECT_EQ(0u, console.Text().find("-------- GLSL link error: ")) << console.Text();
    // The program was current: the shadow forgot it, so any program is sent again.
    EXPECT_EQ(0u, api->state.program);
    // Starting at -1 means a query that writes nothing can't pass for the expected 0.
    GLint current = -1;
    api->glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(0, current);
    // Deleting a program doesn't delete its shaders, so both names are still owned here.
    DeleteShaderGLES(*api, vertex);
    DeleteShaderGLES(*api, fragment);
}

TEST_F(GLESLayerTest, EveryFormatAllocatesOrIsReportedUnsupported)
{
    struct Support
    {
        int format;
        PerContext<bool> supported;
    };
    // Columns follow PerContext: ES 3.2, ES 2.0, desktop. BGR24, for example, is expected on
    // desktop only, and the ETC2 and EAC entries everywhere but ES 2.0.
    const Support table[] = {
        {kTexFormatAlpha8, {true, true, true}},      {kTexFormatARGB4444, {false, false, false}},
        {kTexFormatARGB32, {false, false, false}},   {kTexFormatARGBFloat, {false, false, false}},
        {kTexFormatRGB565, {true, true, true}},      {kTexFormatBGR24, {false, false, true}},
        {9, {true, false, true}},                    {kTexFormatDXT1, {true, true, true}},
        {kTexFormatDXT5, {true, true, true}},        {kTexFormatBGRA32, {true, true, true}},
        {kTexFormatRGBAHalf, {true, true, true}},    {kTexFormatRGBAFloat, {true, true, true}},
        {kTexFormatPVRTC_RGB4, {false, false, false}}, {kTexFormatETC_RGB4, {true, true, true}},
        {kTexFormatATC_RGB4, {false, false, false}}, {kTexFormatETC2_RGBA8, {true, false, true}},
        {kTexFormatEAC_R, {true, false, true}},      {kTexFormatASTC_RGB_4x4, {true, true, true}},
    };
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    for (const Support& s : table)
        EXPECT_EQ(s.supported.Get(), caps.supportsTextureFormat[s.format]) << "format " << s.format;

    // Every format with a row: supported ones allocate without a GL error (in both colour spaces
    // where the context has sRGB textures); compressed ones that are not supported take the
    // decompression path instead. Compressed levels come from their uploads, so those allocate
    // one level here.
    for (int format = 1; format < kTexFormatCount; ++format)
    {
        // Row 0 means the format has no GL equivalent, so there is nothing to allocate.
        if (GetFormatRowGLES(format, false) == 0)
            continue;
        if (!caps.supportsTextureFormat[format])
        {
            // Checks both directions: an unsupported compressed format must be flagged for
            // decompression, and an unsupported uncompressed one must not be.
            EXPECT_EQ(IsCompressedTextureFormat(format), IsUnsupportedCompressedFormat(format)) << "format " << format;
            continue;
        }
        // The linear pass comes first, so the break below skips only the sRGB pass.
        for (bool sRGB : {false, true})
        {
            if (sRGB && !caps.gles.hasSRGB)
                break;
            const int row = GetFormatRowGLES(format, sRGB);
            // Three levels of a 16x16 texture are 16, 8 and 4 texels wide.
            const int mips = IsCompressedTextureFormat(format) ? 1 : 3;
            GLuint texture = CreateTextureGLES(*api, kTexDim2D, row, mips, 16, 16, 1, false);
            // Read after each allocation, because GL holds an error until it is queried and would
            // otherwise blame a later format.
            EXPECT_EQ(GLenum(GL_NO_ERROR), Error()) << "format " << format << " row " << row;
            DeleteTextureGLES(*api, texture);
        }
    }
    for (int depthFormat : {1, 2})
    {
        if (!caps.hasDepthRenderTextures)
            break;
        // Depth formats have their own numbering and their own row lookup; the row then goes
        // through the same texture creation as colour.
        GLuint texture = Texture2D(GetDepthFormatRowGLES(depthFormat), 16, 16);
        EXPECT_EQ(GLenum(GL_NO_ERROR), Error()) << "depth format " << depthFormat;
        DeleteTextureGLES(*api, texture);
    }
    EXPECT_EQ(0, GetFormatRowGLES(kTexFormatRGBFloat + 6, false));  // 29: no GL format
}

TEST_F(GLESLayerTest, RenderTextureFormatsAreTestedByRendering)
{
    struct Support
    {
        int format;
        PerContext<bool> renderable;
    };
    // The first number is a render texture format, numbered separately from the texture formats.
    // Format 10 is the one entry expected to fail in all three contexts.
    const Support table[] = {
        {0, {true, true, true}},   {1, {true, true, true}},   {2, {true, true, true}},    {3, {true, false, true}},
        {4, {true, true, true}},   {8, {true, false, true}},  {10, {false, false, false}}, {11, {true, false, true}},
        {13, {true, true, true}},  {16, {true, true, true}},  {17, {true, false, true}},  {19, {true, false, true}},
    };
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    for (const Support& s : table)
        EXPECT_EQ(s.renderable.Get(), caps.supportsRenderTextureFormat[s.format]) << "render texture format " << s.format;
    // The device defaults are left as the record's constructor set them.
    EXPECT_TRUE(caps.supportsRenderTextureFormat[7]);
    EXPECT_TRUE(caps.supportsRenderTextureFormat[9]);
    // Image unit formats, with compute only: six render-texture formats everywhere, six more on
    // desktop core.
    const bool compute = caps.hasComputeShaders;
    const bool core = GetGLESTestContext().name == "glcore";
    // Visits every format, so those in neither list must report false.
    for (int f = 0; f < GraphicsCapabilities::kRenderTextureFormatCount; ++f)
    {
        const bool everywhere = f == 0 || f == 2 || f == 11 || f == 14 || f == 17 || f == 19;
        const bool coreOnly = f == 8 || f == 12 || f == 13 || f == 15 || f == 16 || f == 18;
        // Without compute every entry must be false, as on ES 2.0. Format 8 is in the second list
        // only, so it is false on ES 3.2 and true on desktop core.
        EXPECT_EQ(compute && (everywhere || (core && coreOnly)), caps.supportsRandomWriteFormat[f]) << "render texture format " << f;
    }
}

TEST_F(GLESLayerTest, RGBA8UploadsReadBackEqual)
{
    // Channels differ within most texels, so swapped channels, rows or columns would show. Texels
    // such as DD EE FF 00 keep colour under zero alpha, which multiplying by alpha would destroy.
    const uint8_t texels[4 * 4 * 4] = {
        0xFF, 0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x10, 0x20, 0x30, 0x40,
        0x01, 0x02, 0x03, 0x04, 0x80, 0x80, 0x80, 0x80, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00,
        0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x00,
        0x7F, 0x00, 0x7F, 0x00, 0x00, 0x7F, 0x00, 0x7F, 0xC0, 0xC1, 0xC2, 0xC3, 0xFE, 0xFD, 0xFC, 0xFB,
    };
    const int row = GetFormatRowGLES(kTexFormatRGBA32, false);
    // Pins the row number, because other tests pass a literal 3 where they want this format.
    EXPECT_EQ(3, row);
    GLuint texture = Texture2D(row, 4, 4);
    // The level upload takes no texture name and works on what is bound, so this bind has to come
    // first. The region upload further down is given the texture itself.
    BindTextureToUnitGLES(*api, 0, texture, kTexDim2D);
    UploadTextureLevelGLES(*api, kTexDim2D, -1, row, 0, 4, 4, 1, sizeof(texels), texels);
    GLuint framebuffer = FramebufferWithColour(texture);
    ASSERT_TRUE(CheckFramebufferGLES(*api, framebuffer, kFramebufferReport));
    // No vertical flip is needed: upload and read-back both start at texel row 0.
    EXPECT_EQ(std::vector<uint8_t>(texels, texels + sizeof(texels)), ReadPixels(framebuffer, 4, 4));

    // A 2x2 region at (1, 2) replaces just those texels.
    const uint8_t region[2 * 2 * 4] = {0xA0, 0xA1, 0xA2, 0xA3, 0xB0, 0xB1, 0xB2, 0xB3, 0xC0, 0xC1, 0xC2, 0xC3, 0xD0, 0xD1, 0xD2, 0xD3};
    UploadTextureRegionGLES(*api, texture, kTexDim2D, row, 0, 1, 2, 0, 2, 2, 1, sizeof(region), region);
    std::vector<uint8_t> expected(texels, texels + sizeof(texels));
    // Texel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36, and the row after it at 52. Each copy is 8
    // bytes, the two texels of one region row.
    std::memcpy(&expected[(2 * 4 + 1) * 4], region, 8);
    std::memcpy(&expected[(3 * 4 + 1) * 4], region + 8, 8);
    EXPECT_EQ(expected, ReadPixels(framebuffer, 4, 4));
    EXPECT_EQ(GLenum(GL_NO_ERROR), Error());

    // ReadPixels left the framebuffer at both bindings, so both are released before it is deleted.
    BindFramebufferGLES(*api, 0, 0);
    BindFramebufferGLES(*api, 1, 0);
    DeleteFramebufferGLES(*api, framebuffer, 0);
    DeleteTextureGLES(*api, texture);
}

TEST_F(GLESLayerTest, FramebufferCompletenessReports)
{
    // GL reports completeness for a bound framebuffer, so the check has to bind the one it tests.
    // This value shows that it puts the earlier binding back.
    const GLuint before = GetBoundFramebufferGLES(*api, 0);
    std::string report;

    GLuint empty = CreateFramebufferGLES(*api);
    EXPECT_FALSE(CheckFramebufferGLES(*api, empty, kFramebufferReport, &report));
    EXPECT_EQ("OPENGL ERROR, framebuffer fail: INCOMPLETE_MISSING_ATTACHMENT\nDetailed description:\n", report);
    EXPECT_EQ(before, GetBoundFramebufferGLES(*api, 0));

    // A texture without storage is an incomplete attachment; the report names it, and the
    // renderbuffer on the depth attachment.
    GLuint bare = GenTextureGLES(*api);
    // GL turns a generated name into a texture object at its first bind. Without this the name
    // couldn't be attached as a 2D texture.
    BindTextureToUnitGLES(*api, 0, bare, kTexDim2D);
    GLuint depth = CreateRenderbufferGLES(*api, 1, GetDepthFormatRowGLES(1), 8, 8);
    GLuint broken = FramebufferWithColour(bare);
    api->glFramebufferRenderbuffer(api->enums->framebufferTargets[0], GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    // Building the framebuffer left it bound. Going back to the earlier binding gives the
    // comparison after the check its meaning.
    BindFramebufferGLES(*api, 0, before);
    report.clear();
    EXPECT_FALSE(CheckFramebufferGLES(*api, broken, kFramebufferReport, &report));
    // The report contains GL object names, which are known only at run time, so the expected text
    // is assembled here. Colour is listed before depth.
    const std::string expected = "OPENGL ERROR, framebuffer fail: INCOMPLETE_ATTACHMENT\nDetailed description:\nGL_COLOR_ATTACHMENT0 Type:GL_TEXTURE Value:" +
                                 std::to_string(bare) + "\nGL_DEPTH_ATTACHMENT Type:GL_RENDERBUFFER Value:" + std::to_string(depth) + "\n";
    EXPECT_EQ(expected, report);
    EXPECT_EQ(before, GetBoundFramebufferGLES(*api, 0));

    // Without the flag nothing is composed.
    report.clear();
    EXPECT_FALSE(CheckFramebufferGLES(*api, broken, 0, &report));
    EXPECT_TRUE(report.empty());

    // A complete framebuffer composes no report, whatever the flags.
    GLuint texture = Texture2D(3, 8, 8);
    GLuint complete = FramebufferWithColour(texture);
    report.clear();
    EXPECT_TRUE(CheckFramebufferGLES(*api, complete, kFramebufferReport, &report));
    EXPECT_TRUE(report.empty());

    // Deleting what is bound for drawing and reading leaves the replacement 0 at both.
    BindFramebufferGLES(*api, 1, complete);
    BindFramebufferGLES(*api, 0, complete);
    // The framebuffer is named as its own replacement. It can't stay bound once deleted, so both
    // bindings must fall back to 0.
    DeleteFramebufferGLES(*api, complete, complete);
    EXPECT_EQ(kUnknownNameGLES, complete);
    EXPECT_EQ(0u, GetBoundFramebufferGLES(*api, 0));
    EXPECT_EQ(0u, GetBoundFramebufferGLES(*api, 1));
    GLint bound = -1;
    api->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(0, bound);

    DeleteFramebufferGLES(*api, empty, 0);
    DeleteFramebufferGLES(*api, broken, 0);
    DeleteRenderbufferGLES(*api, depth);
    EXPECT_EQ(kUnknownNameGLES, depth);
    DeleteTextureGLES(*api, bare);
    DeleteTextureGLES(*api, texture);
}

TEST_F(GLESLayerTest, ResetLeavesTheShadowMatchingGL)
{
    GLboolean enabled = GL_TRUE;
    enabled = api->glIsEnabled(GL_DEPTH_TEST);
    EXPECT_EQ(GL_FALSE, enabled);
    // glIsEnabled and glGetIntegerv ask GL itself, not the shadow, so these checks show what the
    // reset really sent.
    EXPECT_EQ(GL_FALSE, api->glIsEnabled(GL_BLEND));
    EXPECT_EQ(GL_TRUE, api->glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(GL_TRUE, api->glIsEnabled(GL_DITHER));
    GLint value = -1;
    api->glGetIntegerv(GL_ACTIVE_TEXTURE, &value);
    EXPECT_EQ(GL_TEXTURE0, value);
    api->glGetIntegerv(GL_CULL_FACE_MODE, &value);
    EXPECT_EQ(GL_BACK, value);
    api->glGetIntegerv(GL_FRONT_FACE, &value);
    // Clockwise front faces, enabled culling and an unpack alignment of 1 all differ from GL's
    // defaults, so these values can't be left over from context creation.
    EXPECT_EQ(GL_CW, value);
    api->glGetIntegerv(GL_UNPACK_ALIGNMENT, &value);
    EXPECT_EQ(1, value);
    EXPECT_TRUE(api->state.cacheValid);
    // Shadow numbering: 0 is no culling, 1 front and 2 back, so this matches the GL_BACK read
    // above.
    EXPECT_EQ(2, api->state.cullMode);

    // The shadow knows that both capabilities are off after the reset, so enabling depth test
    // costs one call and disabling blend none.
    GLCallCounter counter(*api);
    EnableCapGLES(*api, kCapDepthTest);
    DisableCapGLES(*api, kCapBlend);
    EXPECT_EQ(1, counter.Total());
    EXPECT_EQ(1, counter.Count(kEntryEnable));
    EXPECT_EQ(GL_TRUE, api->glIsEnabled(GL_DEPTH_TEST));
}

TEST_F(GLESLayerTest, StateShadowSkipsRedundantCalls)
{
    GLCallCounter counter(*api);
    struct Step
    {
        const char* what;
        // A plain function pointer, so the lambdas in the table can't capture anything.
        void (*run)(ApiWrapperGLES&);
        int calls;
    };
    // Static so that the lambdas can use it without a capture. It is assigned separately, since a
    // static initialiser would run only once and a repeated run would reuse a deleted name.
    static GLuint s_Texture;
    s_Texture = GenTextureGLES(*api);
    // The order matters, since each count depends on the state left by the steps before it.
    // Binding on unit 3 costs two calls, one to switch the active unit and one to bind; deleting 0
    // or kUnknownNameGLES costs none.
    const Step steps[] = {
        {"enable scissor", [](ApiWrapperGLES& a) { EnableCapGLES(a, kCapScissorTest); }, 1},
        {"enable scissor again", [](ApiWrapperGLES& a) { EnableCapGLES(a, kCapScissorTest); }, 0},
        {"disable scissor", [](ApiWrapperGLES& a) { DisableCapGLES(a, kCapScissorTest); }, 1},
        {"bind on unit 0", [](ApiWrapperGLES& a) { BindTextureToUnitGLES(a, 0, s_Texture, kTexDim2D); }, 1},
        {"bind on unit 0 again", [](ApiWrapperGLES& a) { BindTextureToUnitGLES(a, 0, s_Texture, kTexDim2D); }, 0},
        {"bind on unit 3", [](ApiWrapperGLES& a) { BindTextureToUnitGLES(a, 3, s_Texture, kTexDim2D); }, 2},
        {"cull front", [](ApiWrapperGLES& a) { SetCullModeGLES(a, 1); }, 1},  // already enabled by the reset
        {"cull front again", [](ApiWrapperGLES& a) { SetCullModeGLES(a, 1); }, 0},
        {"cull none", [](ApiWrapperGLES& a) { SetCullModeGLES(a, 0); }, 1},
        {"cull mode 3", [](ApiWrapperGLES& a) { SetCullModeGLES(a, 3); }, 0},
        {"program 0 again", [](ApiWrapperGLES& a) { UseProgramGLES(a, 0, true); }, 0},
        {"submit kind 2", [](ApiWrapperGLES& a) { SubmitGLES(a, 2); }, 0},
        {"flush", [](ApiWrapperGLES& a) { SubmitGLES(a, 0); }, 1},
        {"finish", [](ApiWrapperGLES& a) { SubmitGLES(a, 1); }, 1},
        {"delete shader 0", [](ApiWrapperGLES& a) { GLuint n = 0; DeleteShaderGLES(a, n); }, 0},
        {"delete program -1", [](ApiWrapperGLES& a) { GLuint n = kUnknownNameGLES; DeleteProgramGLES(a, n); }, 0},
        {"delete texture 0", [](ApiWrapperGLES& a) { GLuint n = 0; DeleteTextureGLES(a, n); }, 0},
        {"bind framebuffer 0 again", [](ApiWrapperGLES& a) { BindFramebufferGLES(a, 0, 0); }, 0},
    };
    for (const Step& step : steps)
    {
        counter.Reset();
        step.run(*api);
        EXPECT_EQ(step.calls, counter.Total()) << step.what;
    }
    // Mode 3 is remembered although it sent nothing, and GL still has culling disabled from the
    // step before it, as checked below.
    EXPECT_EQ(3, api->state.cullMode);
    // Program 0 was already current, so the call returned before storing the true it was given.
    EXPECT_FALSE(api->state.programUsesTessellation);  // the old flag stays
    GLint bound = -1;
    // GL answers for the active unit, which is unit 3 since the last bind step.
    api->glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLint>(s_Texture), bound);
    EXPECT_EQ(GL_FALSE, api->glIsEnabled(GL_CULL_FACE));
    DeleteTextureGLES(*api, s_Texture);
    EXPECT_EQ(GLenum(GL_NO_ERROR), Error());
}

TEST_F(GLESLayerTest, FramebufferBindingFollowsTheContextsTargets)
{
    GLuint a = CreateFramebufferGLES(*api);
    GLCallCounter counter(*api);
    BindFramebufferGLES(*api, 0, a);
    BindFramebufferGLES(*api, 0, a);
    EXPECT_EQ(1, counter.Count(kEntryBindFramebuffer));
    // ES 2.0 here has one framebuffer target: the read binding moves with the draw binding.
    EXPECT_EQ(IsES2() ? a : 0u, GetBoundFramebufferGLES(*api, 1));
    // The enum has to suit the context: ES 2.0 core knows only GL_FRAMEBUFFER, while the others
    // separate draw from read.
    EXPECT_EQ(GLenum(IsES2() ? GL_FRAMEBUFFER : GL_DRAW_FRAMEBUFFER), api->enums->framebufferTargets[0]);
    BindFramebufferGLES(*api, 0, 0);
    BindFramebufferGLES(*api, 1, 0);
    DeleteFramebufferGLES(*api, a, 0);
}

TEST_F(GLESLayerTest, DeleteTextureUnbindsItFromEveryUnit)
{
    GLuint texture = Texture2D(3, 4, 4);
    BindTextureToUnitGLES(*api, 0, texture, kTexDim2D);
    BindTextureToUnitGLES(*api, 5, texture, kTexDim2D);
    // Unit 3 has no binding to this texture, so the test covers units that are not active at the
    // time of the delete.
    SetActiveTextureGLES(*api, 3);
    DeleteTextureGLES(*api, texture);
    EXPECT_EQ(kUnknownNameGLES, texture);
    for (int unit : {0, 5})
    {
        EXPECT_EQ(0u, api->state.unitTexture[unit]);
        // GL reports a texture binding only for the active unit, so the loop switches units
        // directly, which the shadow doesn't see.
        api->glActiveTexture(GL_TEXTURE0 + unit);
        GLint bound = -1;
        api->glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(0, bound) << "unit " << unit;
    }
    // Puts GL back on unit 3 so that it agrees again with the shadow, which still holds 3.
    api->glActiveTexture(GL_TEXTURE0 + 3);
    EXPECT_EQ(3, api->state.activeUnit);
}

TEST_F(GLESLayerTest, MipGenerationOnlyWithoutImmutableStorage)
{
    GLCallCounter counter(*api);
    GLuint texture = CreateTextureGLES(*api, kTexDim2D, 3, 4, 16, 16, 1, false);
    // Four levels of 16x16 are 16, 8, 4 and 2. Immutable storage allocates them all in one
    // glTexStorage2D call; otherwise one glGenerateMipmap call fills in the chain.
    EXPECT_EQ(GetGraphicsCaps().gles.hasTextureStorage ? 0 : 1, counter.Count(kEntryGenerateMipmap));
    EXPECT_EQ(GetGraphicsCaps().gles.hasTextureStorage ? 1 : 0, counter.Count(kEntryTexStorage2D));
    DeleteTextureGLES(*api, texture);
    EXPECT_EQ(GLenum(GL_NO_ERROR), Error());
}

TEST_F(GLESLayerTest, MultisampleBlitResolvesThroughTheIntermediateWhenScaled)
{
    const GraphicsCapabilitiesGLES& g = GetGraphicsCaps().gles;
    EXPECT_EQ(!IsES2(), g.hasBlitFramebuffer);
    if (!g.hasBlitFramebuffer)
        return;  // ES 2.0 here has no framebuffer blit: nothing to resolve with

    // A 4-sample 64x48 source cleared to a colour, resolved at half size into a texture.
    GLuint colour = CreateRenderbufferGLES(*api, 4, 3, 64, 48);
    GLuint source = CreateFramebufferGLES(*api);
    BindFramebufferGLES(*api, 0, source);
    api->glFramebufferRenderbuffer(api->enums->framebufferTargets[0], GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    ASSERT_TRUE(CheckFramebufferGLES(*api, source, kFramebufferReport));
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    // Clears whatever is bound for drawing, so it has to run while source is still bound.
    ClearGLES(*api, GL_COLOR_BUFFER_BIT, red, 1.0f, 0);

    GLuint intermediateTexture = Texture2D(3, 64, 48);
    // Same size as the source, because the fallback first resolves at equal size and then scales
    // the single-sample result.
    GLuint intermediate = FramebufferWithColour(intermediateTexture);
    GLuint targetTexture = Texture2D(3, 32, 24);
    GLuint target = FramebufferWithColour(targetTexture);
    BindFramebufferGLES(*api, 0, 0);

    GLCallCounter counter(*api);
    BlitDescGLES blit = {source, 3, target, intermediate, {0, 0, 64, 48}, {0, 0, 32, 24}, 0};
    BlitFramebufferGLES(*api, blit);
    // With scaled resolve one blit goes straight from 64x48 to 32x24. Without it there are two:
    // 64x48 into the intermediate, then the reduction into the target.
    EXPECT_EQ(g.hasBlitScaledResolve ? 1 : 2, counter.Count(kEntryBlitFramebuffer));
    EXPECT_EQ(0u, GetBoundFramebufferGLES(*api, 0));
    const std::vector<uint8_t> pixels = ReadPixels(target, 32, 24);
    // Checks all 768 pixels. The source is one solid colour, so filtering during the reduction
    // can't change the expected value.
    for (size_t i = 0; i < pixels.size(); i += 4)
        ASSERT_EQ((std::vector<uint8_t>{0xFF, 0x00, 0x00, 0xFF}), std::vector<uint8_t>(pixels.begin() + i, pixels.begin() + i + 4)) << i;

    // The same size resolves in one call.
    counter.Reset();
    BlitSameSizeGLES(*api, source, 3, intermediate, 64, 48, 0);
    EXPECT_EQ(1, counter.Count(kEntryBlitFramebuffer));
    EXPECT_EQ((std::vector<uint8_t>{0xFF, 0x00, 0x00, 0xFF}), std::vector<uint8_t>(ReadPixels(intermediate, 1, 1)));
    EXPECT_EQ(GLenum(GL_NO_ERROR), Error());

    BindFramebufferGLES(*api, 0, 0);
    BindFramebufferGLES(*api, 1, 0);
    // Iterates over pointers so that each delete works on the real variable and not on a copy of
    // the name.
    for (GLuint* f : {&source, &intermediate, &target})
        DeleteFramebufferGLES(*api, *f, 0);
    DeleteRenderbufferGLES(*api, colour);
    DeleteTextureGLES(*api, intermediateTexture);
    DeleteTextureGLES(*api, targetTexture);
}

TEST_F(GLESLayerTest, VertexAttributesGoThroughTheShadow)
{
    GLuint buffer = 0;
    api->glGenBuffers(1, &buffer);
    GLCallCounter counter(*api);
    // The first use of an attribute costs three calls: bind the buffer, set the pointer, enable
    // the array.
    SetVertexAttribGLES(*api, 2, buffer, 0, 3, 0, 12, 0);
    EXPECT_EQ(1, counter.Count(kEntryEnableVertexAttribArray));
    EXPECT_EQ(1, counter.Count(kEntryVertexAttribPointer));
    EXPECT_EQ(1, counter.Count(kEntryBindBuffer));
    counter.Reset();
    SetVertexAttribGLES(*api, 2, buffer, 0, 3, 0, 12, 0);
    EXPECT_EQ(0, counter.Total());
    // Only the layout changes and the buffer is still bound, so a new pointer is sent without
    // another bind.
    SetVertexAttribGLES(*api, 2, buffer, 1, 4, 2, 16, 4);  // normalized bytes at another offset
    EXPECT_EQ(1, counter.Count(kEntryVertexAttribPointer));
    EXPECT_EQ(0, counter.Count(kEntryBindBuffer));
    counter.Reset();
    DisableVertexAttribGLES(*api, 2);
    // The shadow already has the attribute disabled, so the second request sends nothing.
    DisableVertexAttribGLES(*api, 2);
    EXPECT_EQ(1, counter.Count(kEntryDisableVertexAttribArray));
    api->glDeleteBuffers(1, &buffer);
    EXPECT_EQ(GLenum(GL_NO_ERROR), Error());
}

TEST_F(GLESLayerTest, TextureAndSamplerParameters)
{
    GLuint texture = CreateTextureGLES(*api, kTexDim2D, 3, 3, 16, 16, 1, false);
    BindTextureToUnitGLES(*api, 0, texture, kTexDim2D);
    // Works on the bound texture. Filter 1 gives linear with the nearest mip, wrap 1 clamps to the
    // edge, and 4 is the anisotropy read back below.
    SetTextureParamsGLES(*api, kTexDim2D, 1, 1, 4, true, 1, 0.0f, 0);
    struct Parameter
    {
        GLenum name;
        GLint value;
    };
    const Parameter expected[] = {{GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE},
                                  {GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE},
                                  {GL_TEXTURE_MAG_FILTER, GL_LINEAR},
                                  {GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST},
                                  {GL_TEXTURE_MAX_ANISOTROPY_EXT, 4}};
    for (const Parameter& p : expected)
    {
        GLint value = -1;
        api->glGetTexParameteriv(GL_TEXTURE_2D, p.name, &value);
        EXPECT_EQ(p.value, value) << std::hex << p.name;
    }
    // Filter 2 blends between mip levels and wrap 0 repeats, which shows that new values replace
    // the earlier ones.
    SetTextureParamsGLES(*api, kTexDim2D, 2, 0, 0, true, 1, 0.0f, 2);
    GLint value = -1;
    api->glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
    EXPECT_EQ(GL_LINEAR_MIPMAP_LINEAR, value);
    api->glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &value);
    EXPECT_EQ(GL_REPEAT, value);

    if (GetGraphicsCaps().gles.colorSwizzleMode == 2)
    {
        // Each output channel is redirected, so sampling red returns the texture's alpha, green
        // its red, blue its green and alpha its blue.
        SetTextureSwizzleGLES(*api, kTexDim2D, 8);  // alpha, red, green, blue
        const GLint swizzle[4] = {GL_ALPHA, GL_RED, GL_GREEN, GL_BLUE};
        const GLenum names[4] = {GL_TEXTURE_SWIZZLE_R, GL_TEXTURE_SWIZZLE_G, GL_TEXTURE_SWIZZLE_B, GL_TEXTURE_SWIZZLE_A};
        for (int i = 0; i < 4; ++i)
        {
            api->glGetTexParameteriv(GL_TEXTURE_2D, names[i], &value);
            EXPECT_EQ(swizzle[i], value) << i;
        }
    }
    if (GetGraphicsCaps().gles.hasSamplerObjects)
    {
        // Fetched by name for this check; the ASSERT stops the test before a null pointer could be
        // called.
        auto getSamplerParameter = reinterpret_cast<PFNGLGETSAMPLERPARAMETERIVPROC>(GetGLProcAddressGLES("glGetSamplerParameteriv"));
        ASSERT_NE(nullptr, getSamplerParameter);
        // Filter 0 and wrap 1, the same numbering as the texture parameters: nearest filtering,
        // clamped to the edge.
        GLuint sampler = CreateSamplerGLES(*api, 0, 1, 0);
        getSamplerParameter(sampler, GL_TEXTURE_MIN_FILTER, &value);
        EXPECT_EQ(GL_NEAREST, value);
        getSamplerParameter(sampler, GL_TEXTURE_WRAP_T, &value);
        EXPECT_EQ(GL_CLAMP_TO_EDGE, value);
        DeleteSamplerGLES(*api, sampler);
        EXPECT_EQ(kUnknownNameGLES, sampler);
    }
    // GL keeps an error until it is read, so this one check covers the parameter, swizzle and
    // sampler calls above.
    EXPECT_EQ(GLenum(GL_NO_ERROR), Error());
    DeleteTextureGLES(*api, texture);
}
