// The texture unit's graphics helpers on the recording device: the unit quad's corners and
// texture coordinates, flipped and not; clears through the device or the built-in clear shader.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Runtime/Graphics/GfxDeviceOperations.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/GraphicsHelper.h"
#include "Tests/Graphics/RecordingGfxDevice.h"
#include "Tests/Textures/RecordingTextureTest.h"

namespace
{
// (u, v, x, y) per corner, in emission order.
std::vector<std::vector<double>> Corners(const RecordingGfxDevice& device)
{
    std::vector<std::vector<double>> corners;
    // A texture coordinate stays in force until the next one, so u and v live outside the loop. A
    // vertex recorded before any coordinate would be listed with (0, 0).
    double u = 0.0, v = 0.0;
    for (const GfxCall& call : device.calls)
    {
        if (call.slot == kGfxOpImmediateTexCoordAll)
        {
            u = call.Float(0);
            v = call.Float(1);
        }
        else if (call.slot == kGfxOpImmediateVertex)
        {
            // Depth is checked here because the returned tuple has no place for it. A mismatch
            // fails the calling test, but the corner is still collected.
            EXPECT_FLOAT_EQ(static_cast<float>(call.Float(2)), 0.1f);
            corners.push_back({u, v, call.Float(0), call.Float(1)});
        }
    }
    return corners;
}
}

TEST(GraphicsHelper, UnitQuadWithAndWithoutVerticalFlip)
{
    RecordingGfxDevice device(kRendererOpenGLES3);
    DrawQuadImmediate(device, nullptr, false, 0.5f, 0.25f);
    // The two float arguments are the texture coordinates at the far edges: u runs from 0 to 0.5
    // along x, v from 0 to 0.25 along y.
    EXPECT_EQ(Corners(device), (std::vector<std::vector<double>>{{0, 0, 0, 0}, {0, 0.25, 0, 1}, {0.5, 0.25, 1, 1}, {0.5, 0, 1, 0}}));
    // Corners reads the whole recording, so without this the second list would hold eight corners.
    device.calls.clear();
    DrawQuadImmediate(device, nullptr, true, 0.5f, 0.25f);
    // The flip exchanges only v: corners at y = 0 now carry 0.25 and those at y = 1 carry 0.
    // Positions and emission order stay the same.
    EXPECT_EQ(Corners(device), (std::vector<std::vector<double>>{{0, 0.25, 0, 0}, {0, 0, 0, 1}, {0.5, 0, 1, 1}, {0.5, 0.25, 1, 0}}));
}

namespace
{
// The built-in resource file as the catalogue sees it: file ID -> instance ID of a test object.
std::map<int64_t, int32_t> g_BuiltinObjects;

// The file name is ignored, so the map is keyed by file ID alone. An ID that no test registered
// gives 0.
int32_t LookupBuiltin(const std::string&, int64_t fileID)
{
    auto it = g_BuiltinObjects.find(fileID);
    return it != g_BuiltinObjects.end() ? it->second : 0;
}

int32_t NoStoredClass(int32_t)
{
    return -1;
}

class GraphicsHelperClearTest : public RecordingTextureTest
{
protected:
    void SetUp() override
    {
        RecordingTextureTest::SetUp();
        InstallRecordingGraphics();
        GetGraphicsCaps().gles.level = 2;
        // This is the same text, trailing space included, as the SubProgram tags written by
        // InstallClearShader. Change the two together.
        GetGraphicsCaps().gles.shaderAPINames[0] = "gles3 ";
        GetGraphicsCaps().gles.shaderAPINameCount = 1;
        // The partial clear test depends on this being off: it expects a quad and no device clear
        // for a viewport smaller than the target.
        GetGraphicsCaps().clearWithDeviceForPartialViewport = false;
        // Only a pointer to the fixture's own member is handed over, so TearDown has to unset it
        // before the fixture is destroyed.
        SetResourcePersistenceHooks(&m_Hooks);
        // A 200 x 200 back buffer.
        RenderSurfaceBase* back = device.GetBackBufferColorSurface();
        // The tests measure viewports against this size: 100 x 100 covers a quarter of the target,
        // 200 x 200 all of it.
        back->width = back->height = 200;
    }
    void TearDown() override
    {
        GetBuiltinResources().UnloadAll();
        // The map is a global and would otherwise carry instance IDs of one test's shader into the
        // next test.
        g_BuiltinObjects.clear();
        SetResourcePersistenceHooks(nullptr);
        Shader::CleanupShaderRuntime();
        RemoveRecordingGraphics();
        RecordingTextureTest::TearDown();
    }

    // "Internal-Clear.shader" (file ID 68) with that many passes.
    void InstallClearShader(int passes)
    {
        std::string text = "Shader \"Hidden/Internal-Clear\" { SubShader {";
        for (int i = 0; i < passes; ++i)
            text += " Pass { Program \"vp\" { SubProgram \"gles3 \" { \"v\" } } Program \"fp\" { SubProgram \"gles3 \" { \"f\" } } }";
        text += " } }";
        Shader* shader = NewObjectWithInstanceID<Shader>(kMemShader);
        ASSERT_TRUE(shader->SetScript(text));
        // The entry is made before Build, so that any lookup from there on already finds the
        // shader.
        g_BuiltinObjects[68] = shader->GetInstanceID();
        GetBuiltinResources().Build();
        // This proves that the clear shader found through the built-in resources is the object
        // just made, so the tests below really exercise its pass count.
        ASSERT_EQ(Shader::GetClearShader(), shader);
    }

    bool Has(int slot) const
    {
        for (const GfxCall& call : device.calls)
            if (call.slot == slot)
                return true;
        return false;
    }

    ResourcePersistenceHooks m_Hooks{&LookupBuiltin, &NoStoredClass};
};
}

TEST_F(GraphicsHelperClearTest, PartOfTheTargetIsClearedWithTheClearShadersQuad)
{
    InstallClearShader(8);
    Matrix4x4f projection;
    // This projection differs from the identity, so the comparison at the end can tell a restored
    // matrix from one left over from the clear.
    projection.SetOrtho(0.0f, 200.0f, 0.0f, 200.0f, -1.0f, 1.0f);
    device.SetProjectionMatrix(projection);
    device.SetWireframe(true);
    device.SetViewport(RectInt{0, 0, 100, 100});
    device.calls.clear();
    GraphicsHelper::Clear(1, ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f), 1.0f, 0);
    EXPECT_FALSE(Has(kGfxOpClear)) << "a device clear would wipe the whole target";
    std::vector<std::vector<double>> vertices;
    std::vector<std::vector<double>> colours;
    int begins = 0;
    for (const GfxCall& call : device.calls)
    {
        if (call.slot == kGfxOpImmediateBegin)
        {
            ++begins;
            EXPECT_EQ(call.Int(0), 2) << "a quad";
        }
        else if (call.slot == kGfxOpImmediateVertex)
            vertices.push_back({call.Float(0), call.Float(1), call.Float(2)});
        else if (call.slot == kGfxOpImmediateColor)
            colours.push_back({call.Float(0), call.Float(1), call.Float(2), call.Float(3)});
    }
    EXPECT_EQ(begins, 1);
    // The quad spans 0 to 1 at depth -100, while the projection set above covers 0 to 200 with
    // depths from -1 to 1. It can therefore only fill the viewport under matrices that Clear sets
    // for itself, which is why their restoration is checked below.
    EXPECT_EQ(vertices, (std::vector<std::vector<double>>{{0, 0, -100}, {0, 1, -100}, {1, 1, -100}, {1, 0, -100}}));
    // The expected value is four copies of one colour, so the colour has to be sent once for each
    // vertex.
    EXPECT_EQ(colours, (std::vector<std::vector<double>>(4, {1.0, 0.5, 0.25, 1.0})));
    // Wireframe off for the quad, then back; the matrices back as they were.
    EXPECT_TRUE(device.GetWireframe());
    const Matrix4x4f& restored = device.GetProjectionMatrix();
    EXPECT_EQ(std::vector<float>(restored.m_Data, restored.m_Data + 16), std::vector<float>(projection.m_Data, projection.m_Data + 16));
    EXPECT_EQ(device.GetViewport(), (RectInt{0, 0, 100, 100}));

    // The viewport now equals the back buffer, so the same installed shader is passed over in
    // favour of the device.
    device.SetViewport(RectInt{0, 0, 200, 200});
    device.calls.clear();
    GraphicsHelper::Clear(3, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    EXPECT_TRUE(Has(kGfxOpClear)) << "the whole target is cleared by the device";
    EXPECT_FALSE(Has(kGfxOpImmediateBegin));
}

TEST_F(GraphicsHelperClearTest, AClearShaderWithoutEightPassesDrawsNothing)
{
    InstallClearShader(7);
    device.SetViewport(RectInt{0, 0, 100, 100});
    device.calls.clear();
    GraphicsHelper::Clear(1, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, 0);
    // There is no fallback to a device clear when the shader is unusable, since that would also
    // reach pixels outside the viewport.
    EXPECT_FALSE(Has(kGfxOpClear));
    EXPECT_FALSE(Has(kGfxOpImmediateBegin));
}
