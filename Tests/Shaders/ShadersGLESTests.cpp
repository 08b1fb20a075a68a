// Pass application on the GLES device of real headless contexts: every case is drawn through
// the shader runtime and read back.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/Graphics/GfxDeviceCreation.h"
#include "Runtime/Graphics/GpuProgram.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Graphics/Threaded/GfxDeviceClient.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Shaders/BuiltinTimeParams.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderCaseScene.h"
#include "Runtime/Shaders/ShaderProgramBlob.h"
#include "Runtime/Shaders/VozoreVarProgram.h"
#include "Runtime/Shaders/VozoreVarShader.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/Serialize/ObjectStreamTestSupport.h"
#include "Tests/GfxDeviceGLES/GLESTestContext.h"
#include "Tests/Shaders/ShaderTestConsole.h"

namespace
{
// Draws small shaders through the runtime's pass application on a GLES device with a live context,
// then compares pixels read back from a 640 x 480 target. The fixture brings up the object model,
// the device and the console capture; a test binds and clears the target, applies a pass, which
// yields the vertex bindings for an immediate quad, and reads the result. Shaders come from the
// shared case scene, from a pass put together in memory, or from a serialized shader that goes
// through loading. What is made on a device has to be destroyed before that device, which sets the
// order of the clean-ups.
constexpr int kWidth = 640;
constexpr int kHeight = 480;

struct Rgba
{
    int r, g, b, a;
};

// The start-up registrations run (names, keywords, the global state), the device on the test
// context draws into a 640 x 480 target with a depth-stencil buffer.
class ShaderGLESTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        // A failed context check leaves SetUp here with device still null. gtest then skips the
        // test body but still runs TearDown, where the null device keeps the surface calls from
        // running.
        const GLESTestContextInfo& context = GetGLESTestContext();
        ASSERT_TRUE(context.created) << "No headless GL context \"" << context.name << "\" (EGL surfaceless platform on Mesa): "
                                     << context.error;
        ObjectModelTest::SetUp();
        device = CreateTestDeviceGLES(context.level);
        ASSERT_NE(device, nullptr);
        // After the device: its creation captures the console for itself.
        SetConsoleLogCallback(&KeepShaderTestConsole);
        SetBuiltinTimeAndColorSpaceParams(-1.0f);
    }
    void TearDown() override
    {
        // The scene is released first, while the device it was built on still exists.
        scene.reset();
        // Null after a failed set-up, and also after the threaded test, which destroys the
        // surfaces through its client.
        if (device != nullptr)
        {
            device->DestroyRenderSurface(color);
            device->DestroyRenderSurface(depth);
        }
        DestroyTestDeviceGLES(device);
        // The text lives in a function static shared by the whole test program; left in place, it
        // would add to the failures a later test counts.
        Console().clear();
        ObjectModelTest::TearDown();
    }

    static std::string& Console() { return ShaderTestConsole(); }

    // Binds the target on the current device (the client when one is current) and clears it.
    void BindTarget(GfxDevice& d, const ColorRGBAf& clear)
    {
        // The surfaces are made on the first call and reused after it, so a later call just binds
        // and clears them again. They belong to the device passed first and must be destroyed
        // through it.
        if (color == nullptr)
        {
            color = d.CreateRenderColorSurface(d.CreateTextureID(), kWidth, kHeight, 1, 1, kTexDim2D, 0, 0);
            depth = d.CreateRenderDepthSurface(0, kWidth, kHeight, 1, kTexDim2D, 2, 0);
        }
        RenderSurfaceSetup setup;
        // Fields not assigned below stay zero.
        std::memset(&setup, 0, sizeof(setup));
        setup.color[0] = color;
        setup.depth = depth;
        setup.colorCount = 1;
        setup.cubemapFace = -1;
        d.SetRenderTargets(setup);
        d.SetViewport(RectInt{0, 0, kWidth, kHeight});
        d.Clear(7, clear, 1.0f, 0);
    }
    // The target's pixels, rows from the top.
    std::vector<uint8_t> Read(GfxDevice& d)
    {
        d.BeforeDrawCall();
        // The fill shows a capture that wrote nothing: 0xCD is 205, which is not within 1 of any
        // channel value expected here.
        std::vector<uint8_t> bottomUp(static_cast<size_t>(kWidth) * kHeight * 4, 0xCD);
        d.CaptureScreenshot(0, 0, kWidth, kHeight, bottomUp.data());
        std::vector<uint8_t> pixels(bottomUp.size());
        // The capture starts with the bottom row, so rows are copied in reverse: row 0 of the
        // result is row 479 of the capture, row 479 is row 0.
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(&pixels[static_cast<size_t>(y) * kWidth * 4], &bottomUp[static_cast<size_t>(kHeight - 1 - y) * kWidth * 4], kWidth * 4);
        return pixels;
    }
    static Rgba At(const std::vector<uint8_t>& pixels, int x, int y)
    {
        // Four bytes a pixel, rows without padding: the pixel at 48,240 starts at byte (240 * 640
        // + 48) * 4 = 614592.
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * kWidth + x) * 4];
        return Rgba{p[0], p[1], p[2], p[3]};
    }
    // Allows a difference of 1 a channel for rounding. Alpha is not compared, so the fourth number
    // of the wanted colour has no effect; a test that cares about alpha has to read it through At.
    static void ExpectRgb(const std::vector<uint8_t>& pixels, int x, int y, Rgba want, const char* what)
    {
        const Rgba got = At(pixels, x, y);
        EXPECT_NEAR(got.r, want.r, 1) << what << " at " << x << "," << y;
        EXPECT_NEAR(got.g, want.g, 1) << what << " at " << x << "," << y;
        EXPECT_NEAR(got.b, want.b, 1) << what << " at " << x << "," << y;
    }

    // The scene's twelve squares, checked at their centres (and both halves of the stencil case).
    void ExpectCases(const std::vector<uint8_t>& pixels)
    {
        // k is the scene's own case number and gives the square's place. Case 4, the stencil one,
        // has no row in the table because its two halves differ in colour; they are read at x 48
        // and x 112 after the loop.
        struct Case
        {
            int k;
            Rgba centre;
            const char* what;
        };
        const Case cases[] = {
            {0, {255, 128, 64, 255}, "local colour"},
            {1, {0, 255, 0, 255}, "global colour"},
            {2, {255, 0, 0, 255}, "blend One Zero from the material"},
            {3, {128, 0, 128, 255}, "blend SrcAlpha OneMinusSrcAlpha from the material"},
            {5, {0, 0, 255, 255}, "back face, Cull Back"},
            {6, {255, 255, 255, 255}, "back face, Cull Off"},
            {7, {255, 0, 0, 255}, "keyword off"},
            {8, {0, 255, 0, 255}, "global keyword on"},
            {9, {255, 0, 0, 255}, "broken variant: the next best"},
            {10, {255, 0, 255, 255}, "every variant broken: the stand-in"},
            {11, {128, 128, 128, 255}, "colour-space grey in gamma space"},
        };
        for (const Case& c : cases)
        {
            // The rectangle is taken in the same top-down coordinates as the pixels; 64 in from
            // its corner is the centre.
            const RectInt square = ShaderCaseScene::SquareRect(c.k);
            ExpectRgb(pixels, square.x + 64, square.y + 64, c.centre, c.what);
        }
        ExpectRgb(pixels, 48, 240, {0, 255, 0, 255}, "stencil 1: green passes");
        ExpectRgb(pixels, 112, 240, {0, 0, 255, 255}, "stencil 0: green fails");
        ExpectRgb(pixels, 4, 4, {0, 0, 0, 255}, "outside the squares");
    }

    // Counts the failure notes printed for one shader since the console was last cleared. The
    // closing quote is part of the searched text, so "Broken variant" does not also count the
    // notes of "Broken variants".
    int CreationFailures(const char* shader) const
    {
        const std::string note = std::string("Creation of internal variant of shader '") + shader + "' failed";
        int count = 0;
        for (size_t at = Console().find(note); at != std::string::npos; at = Console().find(note, at + 1))
            ++count;
        return count;
    }

    // Puts fresh player settings in the manager slot, then asks for the active colour space; the
    // tests assert the cached value straight afterwards. The linear tests set hasSRGBReadWrite
    // before they call this.
    void UseLinearColorSpace(bool linear)
    {
        PlayerSettings* settings = NewObjectWithInstanceID<PlayerSettings>(kMemBaseObject);
        settings->m_ActiveColorSpace = linear ? 1 : 0;
        SetManagerByIndex(kPlayerSettings, settings);
        GetActiveColorSpace();
    }

    // Owned by the fixture until the threaded test hands it to a client; that test sets it to null
    // once the client is gone.
    GfxDeviceGLES* device = nullptr;
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    // Held by the fixture and not by the test body, so a fatal assertion that leaves a test early
    // still has the scene released before the device.
    std::unique_ptr<ShaderCaseScene> scene;
};

TEST_F(ShaderGLESTest, EveryCaseDrawsThroughPassApplication)
{
    BindTarget(*device, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    scene = std::make_unique<ShaderCaseScene>();
    ASSERT_TRUE(scene->Build());
    // The second frame is drawn over the first without a clear. It is there for the counts below:
    // variants tried again in each frame would give 2 and 4 failures in place of 1 and 2.
    for (int frame = 0; frame < 2; ++frame)
    {
        scene->Draw(kWidth, kHeight);
        SCOPED_TRACE(frame == 0 ? "first frame" : "second frame");
        ExpectCases(Read(*device));
    }
    // A variant that cannot be made is tried once and then never chosen again.
    EXPECT_EQ(CreationFailures("Broken variant"), 1) << Console();
    EXPECT_EQ(CreationFailures("Broken variants"), 2) << Console();
}

TEST_F(ShaderGLESTest, AThreadedClientDrawsTheSame)
{
    // The client's real device is the test device; the worker thread takes its context over.
    static GfxDeviceGLES* s_Real;
    // The factory is a plain function pointer, so its lambda cannot capture; a static can be named
    // in it without a capture.
    s_Real = device;
    SetGLESGfxDeviceFactory([](int) -> GfxDevice* { return s_Real; });
    GfxDevice* client = CreateClientGfxDevice(GetCurrentRendererKind(), kGfxCreateThreaded);
    ASSERT_NE(client, nullptr);
    // From here the scene, the passes and the built-in values must go through the client, so it is
    // made current before they are set up; the time and colour-space values are set a second time
    // for it.
    SetGfxDevice(client);
    SetBuiltinTimeAndColorSpaceParams(-1.0f);
    BindTarget(*client, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    scene = std::make_unique<ShaderCaseScene>();
    ASSERT_TRUE(scene->Build());
    scene->Draw(kWidth, kHeight);
    ExpectCases(Read(*client));
    // The scene and the surfaces were made through the client and are released through it, before
    // it is deleted.
    scene.reset();
    client->DestroyRenderSurface(color);
    client->DestroyRenderSurface(depth);
    // The worker destroys the real device with the client.
    PALVO_DELETE(client, kMemGfxDevice);
    // Already destroyed with the client. Null makes TearDown skip the surfaces, which are gone as
    // well.
    device = nullptr;
    SetGfxDevice(nullptr);
    // The test's factory would hand out the destroyed device, so the regular one is put back for
    // later tests.
    SetGLESGfxDeviceFactory(&CreateGfxDeviceGLES);
}

// One pass with the given fragment colour over the whole target.
struct FullQuadPass
{
    // Builds one GLSL text with both stages under #ifdef VERTEX and #ifdef FRAGMENT. The
    // declarations come before both blocks and so are seen by both stages; colour is a GLSL
    // expression, not a statement, and is assigned to the output.
    FullQuadPass(const char* declarations, const char* colour)
    {
        // The program type and the text's dialect are chosen by the same test on the renderer and
        // have to agree. A renderer that is neither ES 2 nor core GL gets the ES 3 form.
        const int type = GetCurrentRendererKind() == kRendererOpenGLES2 ? kShaderGpuProgramGLES
                         : GetCurrentRendererKind() == kRendererOpenGLCore ? kShaderGpuProgramGLCore32
                                                                            : kShaderGpuProgramGLES3;
        // GLSL wants #version ahead of everything else, so this header starts the text. VIN and
        // FRAG_COLOR hide the dialects: version 100 has attribute and gl_FragColor, the newer ones
        // use in and an output that must be declared, here for the fragment stage alone.
        std::string text = GetCurrentRendererKind() == kRendererOpenGLES2 ? "#version 100\n#define VIN attribute\n#define FRAG_COLOR gl_FragColor\n"
                           : GetCurrentRendererKind() == kRendererOpenGLCore
                               ? "#version 330\n#define VIN in\n#define FRAG_COLOR fragColor\n#ifdef FRAGMENT\nout vec4 fragColor;\n#endif\n"
                               : "#version 300 es\n#define VIN in\n#define FRAG_COLOR fragColor\n#ifdef FRAGMENT\nout vec4 fragColor;\n#endif\n";
        // GLSL ES gives fragment floats no default precision, so this has to stand before the
        // declarations, where a uniform vec4 may already need it.
        text += "precision highp float;\n";
        text += declarations;
        text += "\n#ifdef VERTEX\nVIN vec4 in_POSITION0;\nvoid main() { gl_Position = vec4(in_POSITION0.xy, 0.0, 1.0); }\n#endif\n"
                "#ifdef FRAGMENT\nvoid main() { FRAG_COLOR = ";
        text += colour;
        text += "; }\n#endif\n";
        pass = new VozoreVar::Pass(VozoreVar::kPassNormal);
        VozoreVar::Program* vertex = PALVO_NEW(VozoreVar::Program, kMemShader, 1, kShaderStageVertex);
        vertex->AddSubProgram(new VozoreVar::SubProgram(type, text.data(), text.size(), nullptr));
        VozoreVar::Program* fragment = PALVO_NEW(VozoreVar::Program, kMemShader, 1, kShaderStageFragment);
        // The vertex sub-program carries the text of both stages; the fragment one has the same
        // type and no text.
        fragment->AddSubProgram(new VozoreVar::SubProgram(type, nullptr, 0, nullptr));
        VozoreVar::PassState& state = pass->GetState();
        state.SetProgram(kShaderStageVertex, vertex);
        state.SetProgram(kShaderStageFragment, fragment);
        // Drops the references from creation. The pass state keeps the programs in use from here
        // on.
        vertex->Release();
        fragment->Release();
        // 15 writes all four channels. The alpha test lowers it to 14.
        state.blend[VozoreVar::kBlendColorMask].SetConstant(15.0f);
        state.blend[VozoreVar::kBlendSrc].SetConstant(1.0f);
        state.blend[VozoreVar::kBlendSrcAlpha].SetConstant(1.0f);
        state.depthFunc.SetConstant(8.0f);
    }
    // A quad is local to a test body, so its pass goes before TearDown destroys the device.
    ~FullQuadPass() { pass->Release(); }
    // The pass must be applied before the quad begins, since applying it returns the bindings the
    // vertices are sent with. The vertex program passes positions through unchanged, so corners at
    // -1 and 1 cover the viewport.
    void Draw(const ShaderPropertySheet* local)
    {
        GfxDevice& d = GetGfxDevice();
        const VertexChannelBindings* bindings = pass->ApplyPass(0, local, GetGlobalShaderState(), nullptr, 0);
        d.ImmediateBegin(kPrimitiveQuads, bindings);
        d.ImmediateVertex(-1.0f, -1.0f, 0.0f);
        d.ImmediateVertex(1.0f, -1.0f, 0.0f);
        d.ImmediateVertex(1.0f, 1.0f, 0.0f);
        d.ImmediateVertex(-1.0f, 1.0f, 0.0f);
        d.ImmediateEnd();
    }
    // Open to the tests, so that render state can be changed between construction and Draw.
    VozoreVar::Pass* pass;
};

TEST_F(ShaderGLESTest, AColourPropertyIsStoredLinearWhenRenderingIsLinear)
{
    // The GLES device never reports sRGB writes, so linear rendering is asked for here as a device
    // with them would answer. The target is not sRGB: the stored linear value is read back.
    GetGraphicsCaps().hasSRGBReadWrite = true;
    // Has to follow the capability set above; the assertion stops the test if the colour space did
    // not become linear, as the expected value would then mean nothing.
    UseLinearColorSpace(true);
    ASSERT_EQ(GetCachedActiveColorSpace(), 1);
    BindTarget(*device, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    FullQuadPass quad("uniform vec4 _Color;", "_Color");
    ShaderPropertySheet sheet;
    // The flag marks the vector as a colour, which is what gets it converted. Passed on
    // unconverted, 0.5 would read back as about 128, far from the 55 expected.
    sheet.SetVector(FastPropertyName::FromString("_Color"), Vector4f(0.5f, 0.5f, 0.5f, 1.0f), ShaderPropertySheet::kColorFlag);
    quad.Draw(&sheet);
    // 0.5 is stored as 0.21404114: 54.58 of 255.
    ExpectRgb(Read(*device), kWidth / 2, kHeight / 2, {55, 55, 55, 255}, "0.5 grey");
}

TEST_F(ShaderGLESTest, TimeReachesTheProgramThroughTheBuiltinValues)
{
    BindTarget(*device, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    SetBuiltinTimeAndColorSpaceParams(0.5f);
    FullQuadPass quad("uniform vec4 _Time;", "vec4(_Time.x, _Time.y, 0.0, 1.0)");
    // No property sheet is given, so _Time does not come from the draw's own properties. A channel
    // of 127.5 may round to 127 or 128; the tolerance of 1 takes both.
    quad.Draw(nullptr);
    // _Time = (0.025, 0.5, 1, 1.5): 6.375 and 127.5 of 255.
    ExpectRgb(Read(*device), kWidth / 2, kHeight / 2, {6, 128, 0, 255}, "_Time");
}

TEST_F(ShaderGLESTest, AColourMaskWithoutAlphaKeepsTheTargetsAlpha)
{
    // A clear alpha of 0.25 is stored as 64 (63.75 rounded). The program outputs alpha 1, so a
    // write that got through would read 255.
    BindTarget(*device, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.25f));
    FullQuadPass quad("", "vec4(1.0, 1.0, 1.0, 1.0)");
    // 15 without its lowest bit, the one for alpha; red, green and blue are still written.
    quad.pass->GetState().blend[VozoreVar::kBlendColorMask].SetConstant(14.0f);
    quad.Draw(nullptr);
    const Rgba pixel = At(Read(*device), kWidth / 2, kHeight / 2);
    EXPECT_EQ(pixel.r, 255);
    EXPECT_EQ(pixel.g, 255);
    EXPECT_EQ(pixel.b, 255);
    EXPECT_NEAR(pixel.a, 64, 1) << "alpha is not written";
}

// A shader as stored: one pass whose vertex and fragment programs list one record per variant
// (the vertex record with the whole GLSL text, the fragment record empty) in a blob of the
// current dialect, read and loaded like a file's.
class StoredShader
{
public:
    struct Variant
    {
        const char* keyword;  // "" for none
        std::string glsl;
    };

    // Writes the shader text and a blob of program records, packs the blob, lays out the object's
    // stream by hand and loads it. At least one variant is needed: the packing below counts on a
    // blob of 15 bytes or more.
    StoredShader(const char* name, const std::vector<Variant>& variants, const std::string& properties = "")
    {
        const int type = GetCurrentRendererKind() == kRendererOpenGLES2 ? kShaderGpuProgramGLES
                         : GetCurrentRendererKind() == kRendererOpenGLCore ? kShaderGpuProgramGLCore32
                                                                            : kShaderGpuProgramGLES3;
        std::string stages[2];
        std::vector<Bytes> records;
        for (size_t i = 0; i < variants.size(); ++i)
            for (int stage = 0; stage < 2; ++stage)
            {
                // The index is the place the next record is about to take: variant 0 gets 0 for
                // vertex and 1 for fragment, variant 1 gets 2 and 3. All three API names point to
                // the same record, so the entry is found whichever of them the device uses.
                for (const char* api : {"gles ", "gles3 ", "glcore "})
                    stages[stage] += std::string("SubProgram \"") + api + "\" { GpuProgramIndex " + std::to_string(records.size()) + " } ";
                records.push_back(Record(type, variants[i].keyword, stage == 0 ? variants[i].glsl : std::string()));
            }
        const std::string text = std::string("Shader \"") + name + "\" { " + properties + " SubShader { Pass { Cull Off ZTest Always\nProgram \"vp\" { " + stages[0] +
                                 "}\nProgram \"fp\" { " + stages[1] + "}\n} } }";
        Bytes blob;
        Word(blob, static_cast<uint32_t>(records.size()));
        // The blob starts with the record count and an offset and length for each record, then the
        // records themselves. Offsets count from the blob's start: with two records the first lies
        // at 4 + 8 * 2 = 20.
        uint32_t offset = 4 + 8 * static_cast<uint32_t>(records.size());
        for (const Bytes& r : records)
        {
            Word(blob, offset);
            Word(blob, static_cast<uint32_t>(r.size()));
            offset += static_cast<uint32_t>(r.size());
        }
        for (const Bytes& r : records)
            blob.insert(blob.end(), r.begin(), r.end());
        // An LZ4 block of literals only.
        Bytes block{0xF0};
        // The token 0xF0 says 15 literals with more length to follow, given as bytes of 255 and a
        // last smaller one. A blob of 600 bytes leaves 585, written as 255, 255, 75.
        size_t rest = blob.size() - 15;
        for (; rest >= 255; rest -= 255)
            block.push_back(255);
        // Written even when it is 0: a byte below 255 is what ends the length.
        block.push_back(static_cast<uint8_t>(rest));
        block.insert(block.end(), blob.begin(), blob.end());

        Bytes stored;
        String(stored, "");
        String(stored, text);
        String(stored, "");
        // The unpacked size comes before the packed one.
        Word(stored, static_cast<uint32_t>(blob.size()));
        Word(stored, static_cast<uint32_t>(block.size()));
        stored.insert(stored.end(), block.begin(), block.end());
        // The block can end at any byte; the words after it start on a multiple of 4.
        while (stored.size() % 4 != 0)
            stored.push_back(0);
        Word(stored, 0);
        Word(stored, 1);
        shader = NewObjectWithInstanceID<Shader>(kMemShader);
        ReadObjectStream<StreamedReadTransfer>(*shader, stored);
        shader->PrepareAfterLoad();
        shader->OnAfterLoad(0);
    }

    // Low byte first, whatever the host's own order: 0x12345678 becomes 78 56 34 12.
    static void Word(Bytes& out, uint32_t w)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(w >> (8 * i)));
    }
    // The length leaves out the padding: "abcde" is stored as 5, five characters and three zeros,
    // 12 bytes in all. Padding is measured from the buffer's start, so the buffer must itself
    // begin at an aligned place.
    static void String(Bytes& out, const std::string& s)
    {
        Word(out, static_cast<uint32_t>(s.size()));
        out.insert(out.end(), s.begin(), s.end());
        while (out.size() % 4 != 0)
            out.push_back(0);
    }
    static Bytes Record(int type, const char* keyword, const std::string& program)
    {
        Bytes r;
        for (uint32_t w : {kGpuProgramBlobMagic, static_cast<uint32_t>(type), 0u, 0u, 0u})
            Word(r, w);
        // The keyword count. A variant without a keyword stores 0 and no string, not an empty
        // string.
        Word(r, *keyword != '\0' ? 1 : 0);
        if (*keyword != '\0')
            String(r, keyword);
        String(r, program);
        for (uint32_t w : {0u, 0u, 0u, 0u})
            Word(r, w);
        return r;
    }

    // The pass over the whole target, as a renderer applies it.
    void Draw()
    {
        GfxDevice& d = GetGfxDevice();
        // Fetched anew at each draw, because a shader that failed has its runtime shader replaced
        // by the default one.
        VozoreVar::Pass& pass = shader->GetRuntimeShader()->GetActiveSubShader().GetPass(0);
        const VertexChannelBindings* bindings = pass.ApplyPass(0, nullptr, GetGlobalShaderState(), shader, 0);
        d.ImmediateBegin(kPrimitiveQuads, bindings);
        d.ImmediateVertex(-1.0f, -1.0f, 0.0f);
        d.ImmediateVertex(1.0f, -1.0f, 0.0f);
        d.ImmediateVertex(1.0f, 1.0f, 0.0f);
        d.ImmediateVertex(-1.0f, 1.0f, 0.0f);
        d.ImmediateEnd();
    }

    // There is no destructor to release it: the tests destroy it themselves, in the order their
    // shaders depend on one another.
    Shader* shader;
};

// Wraps a fragment body in the dialect of the current renderer, for use as a stored variant.
// Unlike the colour of FullQuadPass, body is made of whole statements and assigns FRAG_COLOR
// itself.
std::string DialectGlsl(const char* body)
{
    std::string text = GetCurrentRendererKind() == kRendererOpenGLES2 ? "#version 100\n#define VIN attribute\n#define FRAG_COLOR gl_FragColor\n"
                       : GetCurrentRendererKind() == kRendererOpenGLCore
                           ? "#version 330\n#define VIN in\n#define FRAG_COLOR fragColor\n#ifdef FRAGMENT\nout vec4 fragColor;\n#endif\n"
                           : "#version 300 es\n#define VIN in\n#define FRAG_COLOR fragColor\n#ifdef FRAGMENT\nout vec4 fragColor;\n#endif\n";
    text += "precision highp float;\n#ifdef VERTEX\nVIN vec4 in_POSITION0;\nvoid main() { gl_Position = vec4(in_POSITION0.xy, 0.0, 1.0); }\n#endif\n"
            "#ifdef FRAGMENT\nvoid main() { ";
    text += body;
    text += " }\n#endif\n";
    return text;
}

TEST_F(ShaderGLESTest, AShaderWhoseProgramFailsDrawsTheErrorShaderUntilItIsReset)
{
    StoredShader error("Hidden/InternalErrorShader", {{"", DialectGlsl("FRAG_COLOR = vec4(1.0, 0.0, 1.0, 1.0);")}});
    ASSERT_TRUE(error.shader->IsSupported()) << Console();
    // The default must be in place before the broken shaders load, as the first of them takes it
    // during loading.
    VozoreVar::SetDefaultRuntimeShader(error.shader->GetRuntimeShader());

    // A shader whose first record fails as it loads is on the error shader at once.
    const std::string broken = DialectGlsl("FRAG_COLOR = this is not a program;");
    StoredShader atLoad("Test/Broken at load", {{"", broken}});
    EXPECT_FALSE(atLoad.shader->IsSupported());
    EXPECT_NE(Console().find("WARNING: Shader Unsupported: 'Test/Broken at load' - Setting to default shader."), std::string::npos);

    // Only the first record is made as the shader loads: the other fails when it is drawn.
    StoredShader later("Test/Broken when drawn", {{"_OTHER", broken}, {"", broken}});
    ASSERT_TRUE(later.shader->IsSupported()) << Console();
    for (StoredShader* s : {&atLoad, &later})
    {
        // Cleared to blue, so a draw that leaves the target untouched does not pass for the
        // magenta of the error shader.
        BindTarget(*device, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
        s->Draw();
        ExpectRgb(Read(*device), kWidth / 2, kHeight / 2, {255, 0, 255, 255}, s->shader->GetName());
    }
    EXPECT_TRUE(later.shader->IsSupported()) << "until the pending update";
    // The failed draw already shows magenta but leaves the shader marked as supported; this call
    // is what moves it to the default runtime shader.
    Shader::UpdatePendingShaders();
    EXPECT_FALSE(later.shader->IsSupported());
    EXPECT_EQ(later.shader->GetRuntimeShader(), error.shader->GetRuntimeShader());

    // The shaders on the stand-in go while it is still theirs; the error shader then owns its own,
    // and goes while the device can still destroy its programs.
    DestroyObjectLowLevel(atLoad.shader);
    DestroyObjectLowLevel(later.shader);
    VozoreVar::SetDefaultRuntimeShader(nullptr);
    DestroyObjectLowLevel(error.shader);
}

TEST_F(ShaderGLESTest, SampleMaterialColourDrawsLinearWhenRenderingIsLinear)
{
    GetGraphicsCaps().hasSRGBReadWrite = true;
    UseLinearColorSpace(true);
    ASSERT_EQ(GetCachedActiveColorSpace(), 1);
    std::string glsl = DialectGlsl("FRAG_COLOR = _Color;");
    const std::string precision = "precision highp float;\n";
    // Inserted right after the precision statement and before the first stage block, where
    // FullQuadPass puts its declarations too.
    glsl.insert(glsl.find(precision) + precision.size(), "uniform vec4 _Color;\n");
    StoredShader stored("Sample/Unlit Color", {{"", glsl}}, "Properties { _Color (\"Color\", Color) = (1, 0.5, 0.25, 1) }");
    Shader* shader = stored.shader;
    ASSERT_TRUE(shader->IsSupported()) << Console();
    Material* material = Material::CreateMaterial(shader, 0);
    // Differs from the property's default (1, 0.5, 0.25), which would read back as about 255, 55,
    // 13, so the test also shows that the material's own value is used.
    material->SetColor(FastPropertyName::FromString("_Color"), ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));

    BindTarget(*device, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    // Applied through the material, which holds the colour; StoredShader's Draw passes no
    // properties.
    const VertexChannelBindings* bindings = material->SetPass(0, GetGlobalShaderState(), 0);
    device->ImmediateBegin(kPrimitiveQuads, bindings);
    device->ImmediateVertex(-1.0f, -1.0f, 0.0f);
    device->ImmediateVertex(1.0f, -1.0f, 0.0f);
    device->ImmediateVertex(1.0f, 1.0f, 0.0f);
    device->ImmediateVertex(-1.0f, 1.0f, 0.0f);
    device->ImmediateEnd();
    // (0.25, 0.5, 0.75) saved in gamma space reach the program as 0.0508, 0.2140, 0.5225.
    ExpectRgb(Read(*device), kWidth / 2, kHeight / 2, {13, 55, 133, 255}, "the sample colour, linear");
    DestroyObjectLowLevel(material);
    DestroyObjectLowLevel(shader);
}
}
