// The layer's rules on a scripted driver: strings, integers and extension lists are set per
// case, and the calls the layer makes are recorded.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Runtime/GfxDeviceGLES/CapsProbeGLES.h"
#include "Runtime/GfxDeviceGLES/EnumTablesGLES.h"
#include "Runtime/GfxDeviceGLES/StateGLES.h"
#include "Runtime/GfxDeviceGLES/TexturesGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Utilities/Argv.h"
#include "Tests/GfxDeviceGLES/GLESTestContext.h"

namespace
{
// Holds both sides of the script. Tests fill in the strings, extensions and integers that the fake
// entries answer with, and the fakes append what they were called with to the lists below. The
// fixture owns a fresh one for each test.
struct FakeDriver
{
    std::string vendor = "Fake Vendor";
    std::string renderer = "Fake Renderer";
    std::string version = "OpenGL ES 3.0 Fake";
    std::string extensionString;  // what level 1 reads
    // Makes the query for the extension string return null instead of an empty string, as a driver
    // may do.
    bool noExtensionString = false;
    std::vector<std::string> extensions;  // what the other levels read
    // A name that is not set here is answered with 0, so a test lists only the limits it cares
    // about.
    std::map<GLenum, GLint> integers;
    // Names of selected calls in order. Plain uploads are not listed here: TexImage2D notes its
    // internal format in the list below instead.
    std::vector<std::string> calls;
    std::vector<GLint> texImageInternalFormats;
    std::vector<GLsizei> storageLevels;
    // Starts at 1 because GL keeps texture name 0 for the default texture.
    GLuint nextName = 1;
};
// GL entries are plain functions and carry no object, so they reach the running test's driver
// through this pointer. It is valid only between SetUp and TearDown.
FakeDriver* g_Driver;

const GLubyte* GL_APIENTRY FakeGetString(GLenum name)
{
    const std::string* text = nullptr;
    switch (name)
    {
        case GL_VENDOR: text = &g_Driver->vendor; break;
        case GL_RENDERER: text = &g_Driver->renderer; break;
        case GL_VERSION: text = &g_Driver->version; break;
        case GL_EXTENSIONS: text = g_Driver->noExtensionString ? nullptr : &g_Driver->extensionString; break;
        default: break;
    }
    // The text stays owned by the driver, so the pointer holds only until the test changes that
    // string.
    return text != nullptr ? reinterpret_cast<const GLubyte*>(text->c_str()) : nullptr;
}
const GLubyte* GL_APIENTRY FakeGetStringi(GLenum, GLuint index)
{
    // at() throws for an index past the list, so a loop that runs too far fails the test instead
    // of reading beyond the end.
    return reinterpret_cast<const GLubyte*>(g_Driver->extensions.at(index).c_str());
}
void GL_APIENTRY FakeGetIntegerv(GLenum name, GLint* value)
{
    // The count comes from the list itself, so it cannot disagree with what FakeGetStringi hands
    // out.
    if (name == GL_NUM_EXTENSIONS)
    {
        *value = static_cast<GLint>(g_Driver->extensions.size());
        return;
    }
    auto it = g_Driver->integers.find(name);
    *value = it != g_Driver->integers.end() ? it->second : 0;
}
// Writes a single name whatever count is asked for, which is enough for code that makes one
// texture at a time.
void GL_APIENTRY FakeGenTextures(GLsizei, GLuint* names) { *names = g_Driver->nextName++; }
void GL_APIENTRY FakeBindTexture(GLenum, GLuint) { g_Driver->calls.push_back("BindTexture"); }
void GL_APIENTRY FakeActiveTexture(GLenum) { g_Driver->calls.push_back("ActiveTexture"); }
void GL_APIENTRY FakeTexParameteri(GLenum, GLenum, GLint) {}
void GL_APIENTRY FakeGetTexParameteriv(GLenum, GLenum, GLint* value) { *value = 0; }
void GL_APIENTRY FakeTexImage2D(GLenum, GLint, GLint internalFormat, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)
{
    // Kept because the internal format is what differs between sized and unsized uploads;
    // FormatTableRows reads it.
    g_Driver->texImageInternalFormats.push_back(internalFormat);
}
void GL_APIENTRY FakeCompressedTexImage2D(GLenum, GLint, GLenum, GLsizei, GLsizei, GLint, GLsizei, const void*) {}
void GL_APIENTRY FakeTexStorage2D(GLenum, GLsizei levels, GLenum, GLsizei, GLsizei)
{
    // The level count is kept apart from the call name, so a test can compare how many mips were
    // really allocated.
    g_Driver->storageLevels.push_back(levels);
    g_Driver->calls.push_back("TexStorage2D");
}
void GL_APIENTRY FakeGenerateMipmap(GLenum) { g_Driver->calls.push_back("GenerateMipmap"); }
void GL_APIENTRY FakeGetInternalformativ(GLenum, GLenum, GLenum name, GLsizei, GLint* value)
{
    // Format queries share the integer map and ignore target and format. The sparse texture test
    // sets its page sizes through it.
    FakeGetIntegerv(name, value);
}
void GL_APIENTRY FakeDrawArrays(GLenum, GLint, GLsizei) { g_Driver->calls.push_back("DrawArrays"); }
void GL_APIENTRY FakeDrawArraysInstanced(GLenum, GLint, GLsizei, GLsizei) { g_Driver->calls.push_back("DrawArraysInstanced"); }
void GL_APIENTRY FakeDrawElements(GLenum, GLsizei, GLenum, const void*) { g_Driver->calls.push_back("DrawElements"); }
void GL_APIENTRY FakeDrawElementsBaseVertex(GLenum, GLsizei, GLenum, const void*, GLint)
{
    g_Driver->calls.push_back("DrawElementsBaseVertex");
}
void GL_APIENTRY FakeLabelObject(GLenum, GLuint, GLsizei, const GLchar*) { g_Driver->calls.push_back("LabelObject"); }
// Reports an empty label and leaves the text buffer untouched.
void GL_APIENTRY FakeGetObjectLabel(GLenum, GLuint, GLsizei, GLsizei* length, GLchar*) { *length = 0; }

// Entry points the lookup hands out: the three string and integer queries are the fake ones,
// every other known name gets a distinct marker address.
std::set<std::string> g_Exported;
// Holds the names asked for, including those answered with null, so a test can prove that a name
// was never tried.
std::vector<std::string> g_LookedUp;
// Only the addresses matter; they are compared and never called. The index is a name's position in
// g_Exported, so that set may hold at most 512 names.
char g_Markers[512];
void GL_APIENTRY FakeTexImage3D(GLenum, GLint, GLint, GLsizei, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*) {}
void GL_APIENTRY FakeTexSubImage3D(GLenum, GLint, GLint, GLint, GLint, GLsizei, GLsizei, GLsizei, GLenum, GLenum, const void*) {}

void* FakeLookup(const char* name)
{
    // Recorded before any answer is chosen, so failed look-ups are in the list as well.
    g_LookedUp.push_back(name);
    if (std::strcmp(name, "glGetString") == 0)
        return reinterpret_cast<void*>(&FakeGetString);
    if (std::strcmp(name, "glGetStringi") == 0)
        return reinterpret_cast<void*>(&FakeGetStringi);
    if (std::strcmp(name, "glGetIntegerv") == 0)
        return reinterpret_cast<void*>(&FakeGetIntegerv);
    if (g_Exported.count(name) == 0)
        return nullptr;
    // The position follows the sorted order of the set, so erasing a name moves the marker of
    // those behind it down by one. Compare only pointers that were loaded with the same set.
    return &g_Markers[std::distance(g_Exported.begin(), g_Exported.find(name))];
}
// Gives the address FakeLookup would hand out for the name, which has to be in g_Exported.
void* Marker(const char* name) { return &g_Markers[std::distance(g_Exported.begin(), g_Exported.find(name))]; }

class GLESApiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Must be set before anything calls a fake entry, since they read it without a check.
        g_Driver = &driver;
        // The command line and the capabilities are global to the process, so both are reset here;
        // a flag or level from an earlier test would change the outcome otherwise.
        SetupArgv(0, nullptr);
        GetGraphicsCaps() = GraphicsCapabilities();
        // Entries that are not assigned here are filled in by the tests that need them.
        api.glGetString = &FakeGetString;
        api.glGetStringi = &FakeGetStringi;
        api.glGetIntegerv = &FakeGetIntegerv;
        api.glGenTextures = &FakeGenTextures;
        api.glBindTexture = &FakeBindTexture;
        api.glActiveTexture = &FakeActiveTexture;
        api.glTexParameteri = &FakeTexParameteri;
        api.glGetTexParameteriv = &FakeGetTexParameteriv;
        api.glTexImage2D = &FakeTexImage2D;
        api.glCompressedTexImage2D = &FakeCompressedTexImage2D;
        api.glTexStorage2D = &FakeTexStorage2D;
        api.glGenerateMipmap = &FakeGenerateMipmap;
        api.glGetInternalformativ = &FakeGetInternalformativ;
        api.glDrawArrays = &FakeDrawArrays;
        api.glDrawArraysInstanced = &FakeDrawArraysInstanced;
        api.glDrawElements = &FakeDrawElements;
        api.glDrawElementsBaseVertex = &FakeDrawElementsBaseVertex;
        api.glLabelObjectEXT = &FakeLabelObject;
        api.glGetObjectLabelEXT = &FakeGetObjectLabel;
    }
    void TearDown() override
    {
        // Removes the fake look-up, which only some tests install, so that it does not stay in
        // place for later ones.
        SetGLProcAddressLookupGLES(nullptr);
        SetupArgv(0, nullptr);
        g_Driver = nullptr;
    }
    // Runs the main stage of the probe for the level; answers the final level.
    int Probe(int level)
    {
        ConsoleCapture quiet;
        // The level is stored before the probe runs, because extension checks read it from the
        // capabilities to choose between the single string and the indexed list.
        GetGraphicsCaps().gles.level = level;
        // May lower the level it is handed. The local variable carries the result back to the
        // caller.
        ProbeCapabilitiesGLES(api, GetGraphicsCaps(), level);
        // Comes after the probe, since the rows of the format table depend on the capabilities
        // just found.
        FillEnumTablesGLES(api, GetGraphicsCaps());
        return level;
    }
    void CommandLine(std::vector<const char*> arguments)
    {
        // Kept in a member because SetupArgv is given a pointer into this array, which must
        // outlive the call.
        m_Argv = std::move(arguments);
        // The first argument is the program's name, so the flags have to start at index 1.
        m_Argv.insert(m_Argv.begin(), "palvo");
        SetupArgv(static_cast<int>(m_Argv.size()), m_Argv.data());
    }

    FakeDriver driver;
    ApiWrapperGLES api;
    std::vector<const char*> m_Argv;
};
}

TEST_F(GLESApiTest, DesktopLevelsAreLoweredToWhatTheContextProvides)
{
    struct Case
    {
        int requested, major, minor, final;
    };
    // Level 13 falls to what the version offers: 6 on 3.1 and 3.2, 7 on 3.3, 10 on 4.2, and it
    // stays 13 from 4.5 on. A better context never raises a request, as 8 on 4.5 shows, and the
    // requests for 4, 2 and 1 come back unchanged.
    const Case cases[] = {
        {13, 3, 1, 6}, {13, 3, 2, 6}, {13, 3, 3, 7}, {13, 4, 2, 10}, {13, 4, 5, 13}, {13, 5, 0, 13},
        {8, 4, 5, 8},  {7, 4, 0, 7},  {4, 3, 0, 4},  {2, 3, 2, 2},   {1, 3, 2, 1},
    };
    for (const Case& c : cases)
    {
        driver.integers[GL_MAJOR_VERSION] = c.major;
        driver.integers[GL_MINOR_VERSION] = c.minor;
        EXPECT_EQ(c.final, Probe(c.requested)) << c.requested << " on " << c.major << "." << c.minor;
        // The returned level and the stored one must not drift apart, as other code reads the
        // stored one.
        EXPECT_EQ(c.final, GetGraphicsCaps().gles.level);
    }
    // ES 2.0 reads no version integers.
    EXPECT_EQ(2, GetGraphicsCaps().gles.glMajorVersion);
    // The last case scripted 3.2 and ran at level 1. The 0 shows that the scripted minor number 2
    // was not picked up.
    EXPECT_EQ(0, GetGraphicsCaps().gles.glMinorVersion);
}

TEST_F(GLESApiTest, VersionStringParsing)
{
    struct Case
    {
        const char* version;
        int major;
        const char* driver;
        const char* fixed;
    };
    // Only text that begins with OpenGL ES gives a major version and a driver part, which is what
    // follows the version number; extra spaces between the words are accepted. Other text gives 0
    // and n/a, and gets "OpenGL " put in front unless it is there already, so the empty string
    // becomes "OpenGL ".
    const Case cases[] = {
        {"OpenGL ES 3.0 Vendor build 1.2 (x)", 3, "Vendor build 1.2 (x)", "OpenGL ES 3.0 Vendor build 1.2 (x)"},
        {"OpenGL ES 2.0", 2, "n/a", "OpenGL ES 2.0"},
        {"OpenGL  ES  3.1 v7", 3, "v7", "OpenGL  ES  3.1 v7"},
        {"4.1 Driver 10.2", 0, "n/a", "OpenGL 4.1 Driver 10.2"},
        {"OpenGL 4.5", 0, "n/a", "OpenGL 4.5"},
        {"", 0, "n/a", "OpenGL "},
    };
    for (const Case& c : cases)
    {
        // Starts at a value no case expects, so a parser that left it unwritten would be noticed.
        int major = -1;
        std::string driverVersion, fixed;
        ParseVersionStringGLES(c.version, major, driverVersion, fixed);
        EXPECT_EQ(c.major, major) << c.version;
        EXPECT_EQ(c.driver, driverVersion) << c.version;
        EXPECT_EQ(c.fixed, fixed) << c.version;
    }
}

TEST_F(GLESApiTest, ExtensionTests)
{
    // No probe runs in this test, so the level that selects how extensions are read is set by
    // hand.
    GetGraphicsCaps().gles.level = kGfxLevelES2;
    // The longer name stands first on purpose. A search for GL_OES_texture_float first hits the
    // start of GL_OES_texture_float_linear and has to go on to the whole word behind it.
    driver.extensionString = "GL_OES_texture_float_linear GL_OES_texture_float GL_EXT_x";
    struct Case
    {
        const char* name;
        bool present;
    };
    // A name counts only as a whole word: a prefix, a cut-off name, a name without its GL_ and the
    // empty name are all absent.
    const Case single[] = {{"GL_OES_texture_float", true},  {"GL_OES_texture_float_linear", true}, {"GL_OES_texture", false},
                           {"GL_OES_texture_float_lin", false}, {"GL_EXT_x", true},                  {"EXT_x", false},
                           {"", false}};
    for (const Case& c : single)
        EXPECT_EQ(c.present, HasExtensionGLES(api, c.name)) << c.name;
    EXPECT_EQ("GL_OES_texture_float_linear GL_OES_texture_float GL_EXT_x", GetExtensionStringGLES(api));
    driver.noExtensionString = true;
    // A null string from the driver reads as having no extensions.
    EXPECT_FALSE(HasExtensionGLES(api, "GL_EXT_x"));
    EXPECT_EQ("", GetExtensionStringGLES(api));

    GetGraphicsCaps().gles.level = kGfxLevelES3;
    // At this level the indexed list is what gets read, and it is still empty here.
    EXPECT_EQ("", GetExtensionStringGLES(api));
    driver.extensions = {"GL_OES_texture_float_linear", "GL_EXT_x"};
    EXPECT_FALSE(HasExtensionGLES(api, "GL_OES_texture_float"));  // names compare whole
    EXPECT_TRUE(HasExtensionGLES(api, "GL_EXT_x"));
    // The text is joined with a space in front of each name, hence the leading one.
    EXPECT_EQ(" GL_OES_texture_float_linear GL_EXT_x", GetExtensionStringGLES(api));

    // Written in capitals to show that the flag is matched without regard to case; other tests
    // pass it in lower case.
    CommandLine({"-NO-EXTENSIONS"});
    EXPECT_FALSE(HasExtensionGLES(api, "GL_EXT_x"));
}

TEST_F(GLESApiTest, VendorFlagsFromTheRenderer)
{
    struct Case
    {
        const char* renderer;
        int level;
        std::vector<std::string> extensions;
        bool highp, stencilWithDepth, invalidate, clearOnBind, amd, etc2;
    };
    // At level 1 the Mali and PowerVR rows expect no default highp, while Adreno and Tegra do.
    // Adreno alone expects invalidation on binding, and it gets stencil with a depth texture only
    // when the cube map depth extension is listed. At level 2 the ETC2 formats are expected,
    // except on the two AMD names.
    const Case cases[] = {
        {"Adreno (TM) 530", 1, {}, true, false, true, true, false, false},
        {"Adreno (TM) 530", 1, {"GL_OES_depth_texture_cube_map"}, true, true, true, true, false, false},
        {"Mali-T880", 1, {}, false, true, false, true, false, false},
        {"NVIDIA Tegra", 1, {}, true, true, false, true, false, false},
        {"PowerVR SGX 543", 1, {}, false, true, false, true, false, false},
        {"AMD Radeon Pro", 2, {}, true, true, false, true, true, false},
        {"ATI Radeon", 2, {}, true, true, false, true, true, false},
        {"Mali-G71", 2, {}, true, true, false, true, false, true},
    };
    for (const Case& c : cases)
    {
        driver.renderer = c.renderer;
        driver.extensions = c.extensions;
        // Both sources are filled from the same list, so a case holds the same extensions whether
        // its level reads the string or the indexed list.
        driver.extensionString.clear();
        for (const std::string& e : c.extensions)
            driver.extensionString += e + " ";
        Probe(c.level);
        const GraphicsCapabilities& caps = GetGraphicsCaps();
        EXPECT_EQ(c.highp, caps.gles.fragmentDefaultHighp) << c.renderer;
        EXPECT_EQ(c.stencilWithDepth, caps.hasStencilWithDepthTexture) << c.renderer;
        EXPECT_EQ(c.invalidate, caps.gles.invalidateOnTargetBind) << c.renderer;
        EXPECT_EQ(c.clearOnBind, caps.gles.clearOnTargetBind) << c.renderer;
        EXPECT_EQ(c.amd, caps.gles.isAMD) << c.renderer;
        EXPECT_TRUE(caps.gles.isPowerVR) << c.renderer;
        // Relies on the EAC and ETC2 formats being consecutive values; a format put between them
        // would be tested along with them.
        for (int f = kTexFormatEAC_R; f <= kTexFormatETC2_RGBA8; ++f)
            EXPECT_EQ(c.etc2, caps.supportsTextureFormat[f]) << c.renderer << " format " << f;
    }
}

TEST_F(GLESApiTest, ClampedKeepsOnlyWhatTheLevelGives)
{
    driver.extensions = {"GL_EXT_geometry_shader",   "GL_EXT_tessellation_shader", "GL_KHR_texture_compression_astc_ldr",
                         "GL_KHR_blend_equation_advanced", "GL_EXT_texture_compression_s3tc", "GL_IMG_texture_compression_pvrtc",
                         "GL_EXT_texture_filter_anisotropic", "GL_EXT_debug_label"};
    // The driver's maximum. It is expected only where the anisotropy extension may be used;
    // otherwise the limit is 1.
    driver.integers[GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT] = 16;
    struct Case
    {
        int level;
        bool clamped, extensionPack, others;
    };
    // Unclamped, both levels take whatever the driver lists. Clamped, level 4 keeps the geometry,
    // tessellation, advanced blend and ASTC features but loses S3TC, PVRTC and anisotropy, while
    // level 2 loses both groups.
    const Case cases[] = {{4, false, true, true}, {4, true, true, false}, {2, false, true, true}, {2, true, false, false}};
    for (const Case& c : cases)
    {
        // Both branches set the command line, since the flag of the previous case would otherwise
        // still be there.
        if (c.clamped)
            CommandLine({"-force-clamped"});
        else
            SetupArgv(0, nullptr);
        Probe(c.level);
        const GraphicsCapabilities& caps = GetGraphicsCaps();
        const std::string what = "level " + std::to_string(c.level) + (c.clamped ? " clamped" : "");
        EXPECT_EQ(c.clamped, caps.gles.forceClamped) << what;
        EXPECT_EQ(c.extensionPack, caps.gles.hasGeometryShaders) << what;
        EXPECT_EQ(c.extensionPack, caps.gles.hasTessellationShaders) << what;
        EXPECT_EQ(c.extensionPack, caps.hasAdvancedBlend) << what;
        EXPECT_EQ(c.extensionPack, caps.supportsTextureFormat[kTexFormatASTC_RGBA_4x4]) << what;
        EXPECT_EQ(c.others, caps.hasS3TC) << what;
        EXPECT_EQ(c.others, caps.supportsTextureFormat[kTexFormatPVRTC_RGB4]) << what;
        EXPECT_EQ(c.others ? 16 : 1, caps.maxAnisotropy) << what;
        EXPECT_TRUE(caps.gles.hasDebugLabel) << what;  // asked even when clamped
        EXPECT_TRUE(caps.gles.hasTextureStorage) << what;  // the ES 3 levels have it
    }
}

TEST_F(GLESApiTest, DebugLabelsNeedTheExtensionAndBothEntries)
{
    // A listed extension whose functions the process cannot find used to be reported, and every
    // label call then did nothing.
    struct Case
    {
        // What the driver lists, which of the two functions can be found, and whether the
        // capability may be reported.
        bool listed, setter, getter, reported;
    };
    // Only the first row, with all three present, reports labels. The others each take away one of
    // them.
    const Case cases[] = {
        {true, true, true, true}, {true, false, true, false}, {true, true, false, false}, {false, true, true, false},
    };
    for (const Case& c : cases)
    {
        driver.extensions = c.listed ? std::vector<std::string>{"GL_EXT_debug_label"} : std::vector<std::string>{};
        // Null is how an entry looks that the look-up could not find.
        api.glLabelObjectEXT = c.setter ? &FakeLabelObject : nullptr;
        api.glGetObjectLabelEXT = c.getter ? &FakeGetObjectLabel : nullptr;
        Probe(kGfxLevelES3);
        const std::string what = std::string(c.listed ? "listed" : "not listed") + (c.setter ? ", setter" : "") + (c.getter ? ", getter" : "");
        EXPECT_EQ(c.reported, GetGraphicsCaps().gles.hasDebugLabel) << what;
        // Cleared after the probe, so that only the label call is counted.
        driver.calls.clear();
        SetObjectLabelGLES(api, 8, 1, 4, "Name");
        // A reported capability must lead to exactly one driver call, and an unreported one to
        // none; checking the flag alone would not show that.
        EXPECT_EQ(c.reported ? 1u : 0u, driver.calls.size()) << what;
    }
}

TEST_F(GLESApiTest, NoExtensionsAtES2)
{
    driver.version = "OpenGL ES 2.0";
    driver.extensionString = "GL_OES_depth24 GL_OES_texture_3D GL_EXT_shadow_samplers GL_OES_depth_texture GL_OES_packed_depth_stencil";
    api.glTexImage3D = &FakeTexImage3D;  // volume textures need the extension's entries too
    api.glTexSubImage3D = &FakeTexSubImage3D;
    Probe(kGfxLevelES2);
    // A reference to the global capabilities, so the checks after the second probe read the new
    // values without fetching it again.
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    EXPECT_TRUE(caps.gles.hasDepth24 && caps.has3DTextures && caps.hasNativeShadowMaps && caps.hasDepthRenderTextures);
    // The driver still lists the same extensions; from here on only the flag keeps them from being
    // used.
    CommandLine({"-no-extensions"});
    Probe(kGfxLevelES2);
    EXPECT_FALSE(caps.gles.hasDepth24);
    EXPECT_FALSE(caps.has3DTextures);
    EXPECT_FALSE(caps.hasNativeShadowMaps);
    EXPECT_FALSE(caps.hasDepthRenderTextures);
    EXPECT_FALSE(caps.gles.hasPackedDepthStencil);
    // A capability that is off must also leave its target out of the table, so that no code gets
    // an enum GL would refuse.
    EXPECT_EQ(kNoGLEnumGLES, api.enums->textureTargets[kTexDim3D]);
    // Row 30 falls back to 16-bit depth without packed depth-stencil or 24-bit depth.
    EXPECT_EQ(GLenum(GL_DEPTH_COMPONENT16), api.enums->formats[30].internalFormat);
    // The type has to go with the 16-bit format as well; the packed 24 and 8 bit type is not valid
    // for it.
    EXPECT_EQ(GLenum(GL_UNSIGNED_SHORT), api.enums->formats[30].type);
}

TEST_F(GLESApiTest, LimitsAreClamped)
{
    // The probe lowers most of these to the layer's own maximum: 16 attributes become 11, 72
    // uniform buffers 64, 48 texture units 32, 12 attachments 8, 96 storage buffers 24 and 9
    // atomic counter buffers 8. The 8 samples are within the limit and stay.
    driver.integers = {{GL_MAX_VERTEX_ATTRIBS, 16},         {GL_MAX_UNIFORM_BUFFER_BINDINGS, 72},
                       {GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, 48}, {GL_MAX_COLOR_ATTACHMENTS, 12},
                       {GL_MAX_SHADER_STORAGE_BUFFER_BINDINGS, 96}, {GL_MAX_ATOMIC_COUNTER_BUFFER_BINDINGS, 9},
                       {GL_MAX_VERTEX_UNIFORM_VECTORS, 256},    {GL_MAX_SAMPLES, 8}};
    Probe(kGfxLevelES31);
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    EXPECT_EQ(11, caps.gles.maxVertexAttributes);
    EXPECT_EQ(64, caps.gles.maxUniformBufferBindings);
    EXPECT_EQ(32, caps.maxTextureUnits);
    // Follows the combined texture units, as there is no scripted value of its own.
    EXPECT_EQ(32, caps.maxTextureBindPoints);
    EXPECT_EQ(8, caps.maxRenderTargets);
    EXPECT_EQ(24, caps.gles.maxShaderStorageBufferBindings);
    EXPECT_EQ(8, caps.gles.maxAtomicCounterBufferBindings);
    EXPECT_EQ(8, caps.gles.maxSamples);
    driver.version = "OpenGL ES 2.0";
    // The scripted integers are unchanged. At this level the driver's 8 samples and 12 attachments
    // are both answered with 1, and the 256 uniform vectors become 1024 components.
    Probe(kGfxLevelES2);
    EXPECT_EQ(1024, caps.gles.maxVertexUniformComponents);  // four per vector
    EXPECT_EQ(1, caps.gles.maxSamples);
    EXPECT_EQ(1, caps.maxRenderTargets);
}

TEST_F(GLESApiTest, EntryPointFallbacks)
{
    SetGLProcAddressLookupGLES(&FakeLookup);
    // These are the only names besides the string and integer queries that the look-up finds. All
    // three multisample names are there, so the check below shows which is preferred: at ES 2 it
    // is the EXT one, even over the name without a suffix.
    g_Exported = {"glRenderbufferStorageMultisample", "glRenderbufferStorageMultisampleEXT", "glRenderbufferStorageMultisampleIMG",
                  "glDrawBuffersEXT", "glDrawBuffersNV", "glTexImage3DOES", "glBindVertexArrayOES", "glQueryCounterNV",
                  "glGetQueryObjectui64vEXT", "glPatchParameteriEXT", "glDiscardFramebufferEXT"};
    // LoadEntryPointsGLES asks for extensions, and those checks read the level from the
    // capabilities and not from its argument.
    GetGraphicsCaps().gles.level = kGfxLevelES2;
    driver.extensionString = "GL_EXT_draw_buffers GL_NV_draw_buffers GL_OES_texture_3D GL_EXT_discard_framebuffer";
    LoadEntryPointsGLES(api, kGfxLevelES2);
    EXPECT_EQ(Marker("glRenderbufferStorageMultisampleEXT"), reinterpret_cast<void*>(api.glRenderbufferStorageMultisample));
    EXPECT_EQ(Marker("glDrawBuffersEXT"), reinterpret_cast<void*>(api.glDrawBuffers));
    EXPECT_EQ(Marker("glTexImage3DOES"), reinterpret_cast<void*>(api.glTexImage3D));
    EXPECT_EQ(nullptr, reinterpret_cast<void*>(api.glBindVertexArray));  // its extension is not listed
    // No timer query or tessellation extension is listed, yet these suffixed names are taken: for
    // them it is enough that the function exists.
    EXPECT_EQ(Marker("glQueryCounterNV"), reinterpret_cast<void*>(api.glQueryCounter));
    EXPECT_EQ(Marker("glGetQueryObjectui64vEXT"), reinterpret_cast<void*>(api.glGetQueryObjectui64v));
    EXPECT_EQ(Marker("glPatchParameteriEXT"), reinterpret_cast<void*>(api.glPatchParameteri));
    // The discard function goes into the slot of its later ES 3 counterpart, so callers use one
    // entry for both.
    EXPECT_EQ(Marker("glDiscardFramebufferEXT"), reinterpret_cast<void*>(api.glInvalidateFramebuffer));

    // With the EXT draw-buffers extension listed, the NV name is never tried, even when the
    // EXT function is missing.
    g_Exported.erase("glDrawBuffersEXT");
    // Only the names asked for by the second load are to be counted.
    g_LookedUp.clear();
    // A new wrapper, so that a pointer from the first load cannot pass for a result of the second.
    ApiWrapperGLES second;
    LoadEntryPointsGLES(second, kGfxLevelES2);
    EXPECT_EQ(nullptr, reinterpret_cast<void*>(second.glDrawBuffers));
    // Checks the look-up record, because a null slot alone would not tell whether the NV name was
    // tried and missed or never tried.
    EXPECT_EQ(0u, std::count(g_LookedUp.begin(), g_LookedUp.end(), "glDrawBuffersNV"));

    // Without extensions only the names that need none are tried.
    CommandLine({"-no-extensions"});
    g_LookedUp.clear();
    ApiWrapperGLES third;
    LoadEntryPointsGLES(third, kGfxLevelES2);
    EXPECT_EQ(nullptr, reinterpret_cast<void*>(third.glTexImage3D));
    // The multisample fallback still works without extensions, as it depends only on the function
    // being found.
    EXPECT_EQ(Marker("glRenderbufferStorageMultisampleEXT"), reinterpret_cast<void*>(third.glRenderbufferStorageMultisample));
    // Names tied to an extension must not even be asked for, whether or not the look-up would find
    // them.
    for (const char* name : {"glTexImage3DOES", "glDrawBuffersEXT", "glDrawBuffersNV", "glDiscardFramebufferEXT", "glMapBufferRangeEXT"})
        EXPECT_EQ(0u, std::count(g_LookedUp.begin(), g_LookedUp.end(), name)) << name;
}

TEST_F(GLESApiTest, AllocationKeepsMipsAboveTheSmallestBlock)
{
    driver.version = "OpenGL ES 3.0";
    Probe(kGfxLevelES3);
    struct Case
    {
        // The format table row, the texture dimension, the mip count asked for and the count
        // expected to be allocated.
        int row, dimension, mips, kept;
    };
    // From 256, level n is 256 >> n wide. Stopping at 8 keeps levels 0 to 5, so 6; stopping at 16
    // keeps 5, and stopping at 4 keeps 7. The last row asks for only 4 mips in the 2bpp format:
    // taking off four, as 9 to 5 does, would leave nothing, so one level is kept.
    const Case cases[] = {
        {41, kTexDim2D, 9, 6},   // PVRTC 4bpp: down to 8x8
        {41, kTexDimCube, 9, 5},  // as a cube: down to 16x16
        {39, kTexDim2D, 9, 5},   // PVRTC 2bpp: 16x16
        {51, kTexDim2D, 9, 7},   // ETC2: 4x4 blocks
        {3, kTexDim2D, 9, 9},    {3, kTexDim2D, 1, 1}, {39, kTexDim2D, 4, 1},
    };
    for (const Case& c : cases)
    {
        driver.storageLevels.clear();
        GLuint texture = GenTextureGLES(api);
        // The answer has to match the count passed to the driver, checked below; a caller that
        // uploads by the returned number would otherwise write levels that do not exist.
        EXPECT_EQ(c.kept, AllocateTextureGLES(api, texture, c.dimension, c.row, c.mips, 256, 256, 1, false)) << "row " << c.row;
        ASSERT_EQ(1u, driver.storageLevels.size());
        EXPECT_EQ(c.kept, driver.storageLevels[0]) << "row " << c.row;
    }
}

TEST_F(GLESApiTest, FormatTableRows)
{
    struct Row
    {
        int row;
        // The same row as it should look at either level. In all of these pairs the fourth value
        // gains bit 0x4 at ES 3.0, and the sized or renamed formats appear only there.
        FormatDescGLES es2, es3;
    };
    // ES 2.0 with BGRA formats and no texture storage; ES 3.0 with storage and swizzles.
    const Row rows[] = {
        {3, {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 0x0, 4}, {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 0x4, 4}},
        {4, {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 0x0, 4}, {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, 0x4, 4}},
        {7, {GL_BGRA_EXT, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 0x0, 6}, {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 0x4, 6}},
        {13, {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 0x0, 7}, {GL_R8, GL_RED, GL_UNSIGNED_BYTE, 0x4, 7}},
        {21, {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT_OES, 0x40, 4}, {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 0x44, 4}},
        {30, {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 0x18, 4},
         {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 0x1C, 4}},
        {33, {0x83F0, 0, 0, 0x1, 3}, {0x83F0, 0, 0, 0x5, 3}},
        {49, {0x8D64, 0, 0, 0x3, 3}, {0x9274, 0, 0, 0x7, 3}},
        {61, {0x93B0, 0, 0, 0x1, 4}, {0x93B0, 0, 0, 0x5, 4}},
    };
    // With these two extensions the ES 2.0 table has BGRA in row 7 and a packed 24 and 8 bit depth
    // format in row 30; NoExtensionsAtES2 shows row 30 without them.
    driver.version = "OpenGL ES 2.0";
    driver.extensionString = "GL_EXT_texture_format_BGRA8888 GL_OES_packed_depth_stencil";
    Probe(kGfxLevelES2);
    // Compares the whole row byte by byte, so a wrong value in any field fails, though the message
    // names only the row.
    for (const Row& r : rows)
        EXPECT_EQ(0, std::memcmp(&r.es2, &api.enums->formats[r.row], sizeof(FormatDescGLES))) << "ES 2.0 row " << r.row;
    // ES 2.0 without storage takes unsized formats: the external format goes in as internal.
    driver.texImageInternalFormats.clear();
    GLuint texture = CreateTextureGLES(api, kTexDim2D, 3, 1, 4, 4, 1, false);
    // Row 3 holds GL_RGBA8 as its internal format, yet the driver must have been given GL_RGBA.
    ASSERT_EQ(1u, driver.texImageInternalFormats.size());
    EXPECT_EQ(GL_RGBA, driver.texImageInternalFormats[0]);
    (void)texture;

    driver.version = "OpenGL ES 3.0";
    // Fills the table again for the new level, which changes the rows already checked above.
    Probe(kGfxLevelES3);
    for (const Row& r : rows)
        EXPECT_EQ(0, std::memcmp(&r.es3, &api.enums->formats[r.row], sizeof(FormatDescGLES))) << "ES 3.0 row " << r.row;

    struct Lookup
    {
        int format;
        bool sRGB;
        int row;
    };
    // The sRGB flag selects a neighbouring row where there is one, as row 2 instead of 1 for
    // RGB24. Formats 25 and 62 have no row of their own and get row 0.
    const Lookup lookups[] = {{kTexFormatRGB24, true, 2},  {kTexFormatRGB24, false, 1}, {kTexFormatRGB565, true, 15},
                              {kTexFormatDXT5, true, 38},  {kTexFormatARGB32, true, 10}, {kTexFormatASTC_RGBA_4x4, false, 61},
                              {kTexFormatETC_RGB4, true, 50}, {25, false, 0},           {62, false, 0}};
    for (const Lookup& l : lookups)
        EXPECT_EQ(l.row, GetFormatRowGLES(l.format, l.sRGB)) << "format " << l.format;
    EXPECT_EQ(21, GetRenderTextureFormatRowGLES(2, false));
    EXPECT_EQ(4, GetRenderTextureFormatRowGLES(0, true));
    EXPECT_EQ(30, GetDepthFormatRowGLES(2));
    // Goes from a GL internal format back to a row. A value that is not known, such as 0x1234,
    // falls back to row 3, which is plain RGBA8.
    const std::pair<GLenum, int> reverse[] = {{GL_SRGB8_ALPHA8, 4}, {GL_R16F, 19}, {GL_DEPTH24_STENCIL8, 30}, {0x93DD, 72},
                                              {GL_COMPRESSED_SRGB8_ETC2, 3}, {0x1234, 3}};
    for (const auto& r : reverse)
        EXPECT_EQ(r.second, GetFormatRowFromGLFormatGLES(r.first)) << std::hex << r.first;
}

TEST_F(GLESApiTest, SparseTextureSizeMustFitTheTile)
{
    driver.extensions.push_back("GL_ARB_sparse_texture");
    Probe(kGfxLevelES3);
    // Answered through FakeGetInternalformativ, so the tile is 64 by 64 for whatever format is
    // asked.
    driver.integers[GL_VIRTUAL_PAGE_SIZE_X_ARB] = 64;
    driver.integers[GL_VIRTUAL_PAGE_SIZE_Y_ARB] = 64;
    ConsoleCapture console;
    int tileWidth = 0, tileHeight = 0, levels = 0;
    // Forgets the calls made so far, so that the final check covers the creation attempt alone.
    driver.calls.clear();
    // 100 is not a multiple of 64, since 64 + 36 = 100, so creation fails. The tile size is still
    // written to the outputs, which lets a caller pick a size that fits.
    EXPECT_FALSE(CreateSparseTextureGLES(api, kTexDim2D, 3, 1, 100, 100, tileWidth, tileHeight, levels));
    EXPECT_EQ(64, tileWidth);
    EXPECT_EQ(64, tileHeight);
    EXPECT_NE(std::string::npos, console.Text().find("Sparse textures on OpenGL must be multiple of tile size. Tile size for this "
                                                     "format is 64x64; trying to create texture of size 100x100"))
        << console.Text();
    EXPECT_TRUE(driver.calls.empty());  // nothing created
}

TEST_F(GLESApiTest, DrawsPickTheirEntryPoint)
{
    Probe(kGfxLevelES2);  // no base-vertex drawing here
    // Set by hand after the probe, because the scripted ES 2.0 driver lists no instancing
    // extension.
    GetGraphicsCaps().hasInstancing = true;
    struct Case
    {
        bool elements;
        int baseVertex, instances;
        const char* call;
    };
    // One instance takes the plain call and three take the instanced one. The last row has a base
    // vertex of 5 but no support for it, and so ends up in plain DrawElements.
    const Case cases[] = {{false, 0, 1, "DrawArrays"},   {false, 0, 3, "DrawArraysInstanced"}, {true, 0, 1, "DrawElements"},
                          {true, 5, 1, "DrawElements"}};
    for (const Case& c : cases)
    {
        driver.calls.clear();
        if (c.elements)
            DrawElementsGLES(api, 0, 0, 6, c.baseVertex, c.instances);
        else
            DrawArraysGLES(api, 0, 0, 6, c.instances);
        ASSERT_EQ(1u, driver.calls.size());
        EXPECT_EQ(c.call, driver.calls[0]) << c.baseVertex << " " << c.instances;
    }
    // The same draw as the last case, with only the capability changed, now has to use the
    // base-vertex entry.
    GetGraphicsCaps().gles.hasBaseVertex = true;
    driver.calls.clear();
    DrawElementsGLES(api, 0, 0, 6, 5, 1);
    EXPECT_EQ(std::vector<std::string>{"DrawElementsBaseVertex"}, driver.calls);
}

TEST_F(GLESApiTest, BlendAndStencilTranslation)
{
    // Write mask first, then colour factors 5 and 10, alpha factors 1 and 0, and the operations 3
    // for colour and 21 for alpha. They become source alpha, one minus source alpha, one, zero,
    // minimum and multiply in the checks below.
    GfxBlendStateDesc blend = {0xF, 5, 10, 1, 0, 3, 21, {0, 0}};
    const BlendStateGLES b = TranslateBlendStateGLES(blend);
    EXPECT_EQ(0xFu, b.source.renderTargetWriteMask);
    EXPECT_EQ(GL_SRC_ALPHA, b.srcColor);
    EXPECT_EQ(GL_ONE_MINUS_SRC_ALPHA, b.dstColor);
    EXPECT_EQ(GL_ONE, b.srcAlpha);
    EXPECT_EQ(GL_ZERO, b.dstAlpha);
    EXPECT_EQ(GL_MIN, b.colorEquation);
    EXPECT_EQ(0x9294, b.alphaEquation);  // multiply
    // Two requirement bits are set for this pair of operations. With operations 1 and 2 in their
    // place the value drops to 0.
    EXPECT_EQ(3u, b.requirements);
    blend.blendOp = 1;
    blend.blendOpAlpha = 2;
    EXPECT_EQ(0u, TranslateBlendStateGLES(blend).requirements);

    // The front side has function 3 with pass 2, fail 1 and depth fail 6; the back side has
    // function 8 with 0, 5 and 7 in the same order. The two sides differ throughout, so values
    // swapped between them would show.
    const GfxStencilStateDesc stencil = {1, 0xF0, 0x0F, 3, 2, 1, 6, 8, 0, 5, 7, 0};
    const StencilStateGLES s = TranslateStencilStateGLES(stencil);
    EXPECT_EQ(GL_EQUAL, s.funcFront);
    EXPECT_EQ(GL_REPLACE, s.passFront);
    EXPECT_EQ(GL_ZERO, s.failFront);
    EXPECT_EQ(GL_INCR_WRAP, s.depthFailFront);
    EXPECT_EQ(GL_ALWAYS, s.funcBack);
    EXPECT_EQ(GL_KEEP, s.passBack);
    EXPECT_EQ(GL_INVERT, s.failBack);
    EXPECT_EQ(GL_DECR_WRAP, s.depthFailBack);
    EXPECT_EQ(GL_ALWAYS, kCompareFunctionGLES[0]);  // 0 is "test off"
    EXPECT_EQ(kNoGLEnumGLES, kTopologyGLES[2]);  // quads
    // Some values inside a table have no GL counterpart either and are marked with the same
    // constant as a missing one.
    EXPECT_EQ(kNoGLEnumGLES, kBlendOperationGLES[5]);
}

// Damaged data and scripts hand the device any value: every table answers the first value past
// its end (and -1) with its fallback, never with what lies beyond it.
TEST_F(GLESApiTest, EveryTableTakesOnlyCheckedValues)
{
    Probe(kGfxLevelES3);
    // Refers to the table the probe has just filled; the look-ups that take it depend on the
    // level, the others use fixed tables.
    const EnumTableGLES& t = *api.enums;
    struct Case
    {
        const char* table;
        // The two look-ups run while the array below is being built, so the loop after it only
        // compares results.
        GLenum past, expectedPast, negative, expectedNegative;
    };
    // The value past the end equals the table's size, so topology 6 means that 0 to 5 are valid.
    // Where GL has a harmless default the fallback is that enum, such as GL_ALWAYS or GL_KEEP;
    // elsewhere it is the no-enum marker or 0. Filters and wrap modes go to the nearest end
    // instead: with mips, 3 gives the last mode and -1 the first.
    const Case cases[] = {
        {"topology", TopologyGLES(6), kNoGLEnumGLES, TopologyGLES(-1), kNoGLEnumGLES},
        {"compare function", CompareFunctionGLES(9), GL_ALWAYS, CompareFunctionGLES(-1), GL_ALWAYS},
        {"stencil operation", StencilOperationGLES(8), GL_KEEP, StencilOperationGLES(-1), GL_KEEP},
        {"blend factor", BlendFactorGLES(11), GL_ZERO, BlendFactorGLES(-1), GL_ZERO},
        {"blend operation", BlendOperationGLES(36), GL_FUNC_ADD, BlendOperationGLES(-1), GL_FUNC_ADD},
        {"shader stage", ShaderStageGLES(6), kNoGLEnumGLES, ShaderStageGLES(-1), kNoGLEnumGLES},
        {"read and draw buffer", ReadDrawBufferGLES(11), GL_NONE, ReadDrawBufferGLES(-1), GL_NONE},
        // Filter and wrap modes are clamped into their tables, as textures clamp them on load.
        {"min filter without mips", MinFilterGLES(false, 3), kNoGLEnumGLES, MinFilterGLES(false, -1), GL_NEAREST},
        {"min filter with mips", MinFilterGLES(true, 3), GL_LINEAR_MIPMAP_LINEAR, MinFilterGLES(true, -1), GL_NEAREST_MIPMAP_NEAREST},
        {"mag filter", MagFilterGLES(3), GL_LINEAR, MagFilterGLES(-1), GL_NEAREST},
        {"wrap mode", WrapModeGLES(2), GL_CLAMP_TO_EDGE, WrapModeGLES(-1), GL_REPEAT},
        {"wrap mode's top byte set", WrapModeGLES(0x01000000), GL_CLAMP_TO_EDGE, WrapModeGLES(INT32_MIN), GL_REPEAT},
        {"blit mask", BlitMaskGLES(4), 0, BlitMaskGLES(-1), 0},
        {"capability", CapabilityGLES(kCapCountGLES), kNoGLEnumGLES, CapabilityGLES(-1), kNoGLEnumGLES},
        {"memory barrier", MemoryBarrierGLES(13), 0, MemoryBarrierGLES(-1), 0},
        {"texture target", TextureTargetGLES(t, 6), 0, TextureTargetGLES(t, -1), 0},
        {"vertex type", VertexTypeGLES(t, 5), kNoGLEnumGLES, VertexTypeGLES(t, -1), kNoGLEnumGLES},
        {"buffer target", BufferTargetGLES(t, 14), kNoGLEnumGLES, BufferTargetGLES(t, -1), kNoGLEnumGLES},
        {"label namespace", LabelNamespaceGLES(t, 11), kNoGLEnumGLES, LabelNamespaceGLES(t, -1), kNoGLEnumGLES},
        {"framebuffer target", FramebufferTargetGLES(t, 2), GL_FRAMEBUFFER, FramebufferTargetGLES(t, -1), GL_FRAMEBUFFER},
        {"format row", FormatRowGLES(t, kFormatRowCountGLES).internalFormat, 0, FormatRowGLES(t, -1).internalFormat, 0},
        {"texture format row", static_cast<GLenum>(GetFormatRowGLES(62, false)), 0, static_cast<GLenum>(GetFormatRowGLES(-1, false)), 0},
        {"render texture format row", static_cast<GLenum>(GetRenderTextureFormatRowGLES(22, false)), 0,
         static_cast<GLenum>(GetRenderTextureFormatRowGLES(-1, false)), 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expectedPast, c.past) << c.table;
        EXPECT_EQ(c.expectedNegative, c.negative) << c.table;
    }
    // Guards against a check so strict that it also turns valid values into the fallback.
    EXPECT_EQ(GL_LINEAR_MIPMAP_NEAREST, MinFilterGLES(true, 1)) << "values inside the tables are kept";
    EXPECT_EQ(GL_LINE_STRIP, TopologyGLES(4));

    // A topology GL cannot draw makes no draw call at all.
    driver.calls.clear();
    // Tries the first value past the table, a very large one, a negative one and one inside the
    // table without a GL enum. None may reach the driver, because the marker is not a mode GL
    // accepts.
    DrawArraysGLES(api, 6, 0, 3, 1);
    DrawArraysGLES(api, 0x10000000, 0, 3, 1);
    DrawElementsGLES(api, -1, 0, 3, 0, 1);
    DrawElementsGLES(api, 2, 0, 4, 0, 1);  // quads reach GL only as their triangle lists
    DrawArraysIndirectGLES(api, 6, 0);
    EXPECT_TRUE(driver.calls.empty());
}
