// GL and Material.SetPass through the runtime on the recording device: the modes of GL.Begin and
// the primitive kinds they give, the channels of the last pass applied, the three matrix stacks,
// the clears, and what happens without a device.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Graphics/GfxDeviceOperations.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/PalvoEngine/GraphicsApiTestSupport.h"

namespace gl_api_tests
{
using namespace kovra::vm::translated;
using ManagedGL = GraphicsApiTest;

Matrix4x4f Scaled(float s)
{
    Matrix4x4f m;
    m.SetIdentity();
    m.Get(0, 0) = s;
    m.Get(1, 3) = s;
    return m;
}

PalvoEngine_Matrix4x4 ManagedMatrix(const Matrix4x4f& m)
{
    PalvoEngine_Matrix4x4 out;
    std::memcpy(&out, &m, sizeof(out));
    return out;
}

bool SameMatrix(const std::vector<uint8_t>& bytes, const Matrix4x4f& m)
{
    return bytes.size() == sizeof(m) && std::memcmp(bytes.data(), &m, sizeof(m)) == 0;
}

// Modes 1, 4, 5 and 7 give lines, triangles, a strip and quads with the channels of the last pass
// that applied; a pass index past the count logs and changes nothing of that.
TEST_F(ManagedGL, BeginTakesItsKindAndTheLastAppliedPassesChannels)
{
    Shader* shader = UseShippedShader("Sample/Unlit Color");
    Material* native = Material::CreateMaterial(shader, 0);
    native->SetName("Unlit");
    PalvoEngine_Material* material = Wrapper<PalvoEngine_Material>(native);
    ASSERT_TRUE(PalvoEngine_Material_SetPass(material, 0, nullptr));
    const VertexChannelBindings* channels = native->SetPass(0, GetGlobalShaderState(), 0);
    ASSERT_NE(channels, nullptr);

    LoggedLines().clear();
    const int32_t count = native->GetPassCount();
    EXPECT_FALSE(PalvoEngine_Material_SetPass(material, count, nullptr));
    EXPECT_FALSE(PalvoEngine_Material_SetPass(material, -1, nullptr));
    EXPECT_EQ(LoggedErrors(), (std::vector<std::string>{
                                  "Trying to access pass 2, but material 'Unlit' subshader (0) has only 2 valid passes.",
                                  "Trying to access pass -1, but material 'Unlit' subshader (0) has only 2 valid passes.",
                              }));

    device.ClearCalls();
    const std::pair<int32_t, int64_t> modes[] = {{1, 3}, {4, 0}, {5, 1}, {7, 2}};
    for (const auto& [mode, kind] : modes)
    {
        PalvoEngine_GL_Begin(mode, nullptr);
        PalvoEngine_GL_End(nullptr);
    }
    const std::vector<GfxCall> begins = Calls(kGfxOpImmediateBegin);
    ASSERT_EQ(begins.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(begins[i].Int(0), modes[i].second) << modes[i].first;
        EXPECT_EQ(begins[i].Address(1), channels) << modes[i].first;
    }
    EXPECT_EQ(Calls(kGfxOpImmediateEnd).size(), 4u);
}

// Every other mode raises before the device hears of it.
TEST_F(ManagedGL, OtherModesRaise)
{
    device.ClearCalls();
    for (int32_t mode : {0, 2, 3, 6, 8})
        EXPECT_EQ(RaisedText([&] { PalvoEngine_GL_Begin(mode, nullptr); }), "PalvoException: Invalid mode for GL.Begin") << mode;
    EXPECT_TRUE(Calls(kGfxOpImmediateBegin).empty());
}

// A vertex reaches the device unchanged; MultMatrix replaces the world matrix (no product); the
// back-face and plug-in calls go straight through.
TEST_F(ManagedGL, VerticesMatricesAndPlainCallsReachTheDevice)
{
    device.ClearCalls();
    PalvoEngine_GL_Begin(4, nullptr);
    PalvoEngine_GL_Vertex(PalvoEngine_Vector3{1.5f, -2.0f, 3.25f}, nullptr);
    PalvoEngine_GL_End(nullptr);
    const std::vector<GfxCall> vertices = Calls(kGfxOpImmediateVertex);
    ASSERT_EQ(vertices.size(), 1u);
    EXPECT_EQ((std::vector<double>{vertices[0].Float(0), vertices[0].Float(1), vertices[0].Float(2)}), (std::vector<double>{1.5, -2.0, 3.25}));

    device.SetWorldMatrix(Scaled(3.0f));
    PalvoEngine_GL_MultMatrix(ManagedMatrix(Scaled(2.0f)), nullptr);
    EXPECT_TRUE(SameMatrix(Calls(kGfxOpSetWorldMatrix).back().Bytes(0), Scaled(2.0f)));
    const Matrix4x4f doubled = Scaled(2.0f);
    EXPECT_EQ(std::memcmp(&device.GetWorldMatrix(), &doubled, sizeof(Matrix4x4f)), 0);

    PalvoEngine_GL_SetRevertBackfacing(true, nullptr);
    PalvoEngine_GL_IssuePluginEvent(77, nullptr);
    ASSERT_EQ(Calls(kGfxOpSetUserBackfaceMode).size(), 1u);
    EXPECT_EQ(Calls(kGfxOpSetUserBackfaceMode)[0].Int(0), 1);
    ASSERT_EQ(Calls(kGfxOpIssuePluginEvent).size(), 1u);
    EXPECT_EQ(Calls(kGfxOpIssuePluginEvent)[0].Int(0), 77);
}

// Fifteen pushes fit; the sixteenth logs once for each of the three stacks and saves nothing. A
// pop gives back what its push saved, view, world and projection in that order; a pop without
// its push logs for each stack and still applies what the bottoms hold.
TEST_F(ManagedGL, TheMatrixStacksHoldFifteenPushesAndPopBackInOrder)
{
    device.SetWorldMatrix(Scaled(2.0f));
    device.SetViewMatrix(Scaled(3.0f));
    device.SetProjectionMatrix(Scaled(4.0f));
    PalvoEngine_GL_PushMatrix(nullptr);
    device.SetWorldMatrix(Scaled(5.0f));
    for (int i = 1; i < 15; ++i)
        PalvoEngine_GL_PushMatrix(nullptr);
    EXPECT_TRUE(LoggedErrors().empty());
    PalvoEngine_GL_PushMatrix(nullptr);
    EXPECT_EQ(LoggedErrors(), (std::vector<std::string>(3, "Matrix stack full depth reached")));
    for (int i = 1; i < 15; ++i)
        PalvoEngine_GL_PopMatrix(nullptr);

    device.ClearCalls();
    LoggedLines().clear();
    PalvoEngine_GL_PopMatrix(nullptr);
    EXPECT_TRUE(LoggedErrors().empty());
    std::vector<int> order;
    for (int slot : device.Slots())
        if (slot == kGfxOpSetViewMatrix || slot == kGfxOpSetWorldMatrix || slot == kGfxOpSetProjectionMatrix)
            order.push_back(slot);
    EXPECT_EQ(order, (std::vector<int>{kGfxOpSetViewMatrix, kGfxOpSetWorldMatrix, kGfxOpSetProjectionMatrix}));
    EXPECT_TRUE(SameMatrix(Calls(kGfxOpSetWorldMatrix)[0].Bytes(0), Scaled(2.0f)));
    EXPECT_TRUE(SameMatrix(Calls(kGfxOpSetViewMatrix)[0].Bytes(0), Scaled(3.0f)));
    EXPECT_TRUE(SameMatrix(Calls(kGfxOpSetProjectionMatrix)[0].Bytes(0), Scaled(4.0f)));

    device.ClearCalls();
    device.SetWorldMatrix(Scaled(6.0f));
    PalvoEngine_GL_PopMatrix(nullptr);
    EXPECT_EQ(LoggedErrors(), (std::vector<std::string>(3, "Matrix stack empty")));
    ASSERT_EQ(Calls(kGfxOpSetWorldMatrix).size(), 2u);
    EXPECT_TRUE(SameMatrix(Calls(kGfxOpSetWorldMatrix)[1].Bytes(0), Scaled(2.0f)));
}

// Three arguments clear with depth 1.0; colour is flag 1, depth clears depth and stencil (6).
TEST_F(ManagedGL, ClearsPassTheirFlagsAndDepth)
{
    device.ClearCalls();
    const PalvoEngine_Color blue{0.0f, 0.0f, 1.0f, 1.0f};
    PalvoEngine_GL_Clear_Boolean_Boolean_Color(true, true, blue, nullptr);
    PalvoEngine_GL_Clear_Boolean_Boolean_Color_Single(true, false, blue, 0.25f, nullptr);
    PalvoEngine_GL_Clear_Boolean_Boolean_Color(false, true, blue, nullptr);
    const std::vector<GfxCall> clears = Calls(kGfxOpClear);
    ASSERT_EQ(clears.size(), 3u);
    EXPECT_EQ((std::vector<int64_t>{clears[0].Int(0), clears[1].Int(0), clears[2].Int(0)}), (std::vector<int64_t>{7, 6, 1}));
    EXPECT_EQ((std::vector<double>{clears[0].Float(2), clears[1].Float(2)}), (std::vector<double>{1.0, 0.25}));
    ColorRGBAf color;
    std::memcpy(&color, clears[0].Bytes(1).data(), sizeof(color));
    EXPECT_EQ((std::vector<float>{color.r, color.g, color.b, color.a}), (std::vector<float>{0, 0, 1, 1}));
    EXPECT_EQ(clears[0].Int(3), 0);
}

// The headless player has no device: the calls do nothing, SetPass answers false and the native
// texture 0; GL.Begin still checks its mode.
TEST_F(ManagedGL, WithoutADeviceNothingIsCalled)
{
    Shader* shader = UseShippedShader("Sample/Unlit Color");
    PalvoEngine_Material* material = Wrapper<PalvoEngine_Material>(Material::CreateMaterial(shader, 0));
    Texture2D* texture = NewObjectWithInstanceID<Texture2D>(kMemTexture);
    device.ClearCalls();
    SetGfxDevice(nullptr);
    const PalvoEngine_Color red{1.0f, 0.0f, 0.0f, 1.0f};
    EXPECT_EQ(RaisedText([&] {
                  PalvoEngine_GL_Begin(7, nullptr);
                  PalvoEngine_GL_Vertex(PalvoEngine_Vector3{1, 2, 3}, nullptr);
                  PalvoEngine_GL_End(nullptr);
                  PalvoEngine_GL_PushMatrix(nullptr);
                  PalvoEngine_GL_PopMatrix(nullptr);
                  PalvoEngine_GL_MultMatrix(ManagedMatrix(Scaled(2.0f)), nullptr);
                  PalvoEngine_GL_SetRevertBackfacing(true, nullptr);
                  PalvoEngine_GL_Clear_Boolean_Boolean_Color(true, true, red, nullptr);
                  PalvoEngine_GL_IssuePluginEvent(1, nullptr);
              }),
              "");
    EXPECT_FALSE(PalvoEngine_Material_SetPass(material, 0, nullptr));
    EXPECT_EQ(PalvoEngine_Texture_GetNativeTextureID(Wrapper<PalvoEngine_Texture>(texture), nullptr), 0);
    EXPECT_EQ(RaisedText([&] { PalvoEngine_GL_Begin(2, nullptr); }), "PalvoException: Invalid mode for GL.Begin");
    SetGfxDevice(&device);
    EXPECT_TRUE(device.calls.empty());
    EXPECT_TRUE(LoggedErrors().empty());
}
}
