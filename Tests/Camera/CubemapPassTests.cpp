// The cube passes on the recording device: each face's quad and corner directions, what the
// blend draws, the clamped blend value, the driver-workaround clears and the missing shaders.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/CubemapPasses.h"
#include "Runtime/Graphics/GfxDeviceOperations.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Tests/Camera/ShippedShaderSupport.h"

namespace
{
// Runs the cube map passes on a device that records its calls, then checks the recorded list
// instead of pixels. The fixture makes the cube textures and picks out the calls that describe the
// quads; the tests load the shaders a pass needs, run it and look at the calls, the material
// values or the state left behind. A shader has to be loaded before the pass that looks it up, and
// the call list is cleared between passes whose calls are counted separately.
class CubemapPassTest : public ShippedShaderFixture
{
protected:
    void SetUp() override
    {
        ShippedShaderFixture::SetUp();
        GetGraphicsCaps().hasMipmappedRenderTextures = true;
    }
    RenderTexture* MakeCube(int size, bool mips)
    {
        RenderTexture* texture = NewObjectWithInstanceID<RenderTexture>(kMemTexture);
        texture->SetWidth(size);
        texture->SetHeight(size);
        texture->SetDimension(kTexDimCube);
        texture->SetMipMap(mips);
        // The passes draw the mip levels themselves, so automatic generation is off.
        texture->SetGenerateMips(false);
        EXPECT_TRUE(texture->Create());
        return texture;
    }
    // The immediate quad's texture coordinates and vertices, in call order.
    std::vector<std::vector<double>> QuadCalls()
    {
        std::vector<std::vector<double>> out;
        for (const GfxCall& call : device.calls)
        {
            // Both kinds go into one list, so the comparison also checks that a vertex follows its
            // own texture coordinate.
            if (call.slot != kGfxOpImmediateTexCoordAll && call.slot != kGfxOpImmediateVertex)
                continue;
            std::vector<double> values;
            for (const GfxArg& arg : call.args)
                values.push_back(std::get<double>(arg));
            out.push_back(values);
        }
        return out;
    }
};
}

TEST_F(CubemapPassTest, EachFaceIsAQuadOfItsCornerDirections)
{
    UseShippedShader("Hidden/CubeCopy");
    RenderTexture* cube = MakeCube(4, false);
    Material* copy = Material::CreateMaterial(mapper->FindShaderByName("Hidden/CubeCopy"), 0);
    CubePassContext context(device);
    context.SetMaterial(copy);
    // c0..c3 of faces 0 (+X), 3 (-Y) and 5 (-Z); drawn as (0, 0) c0, (0, 1) c3, (1, 1) c2, (1, 0) c1.
    struct Face
    {
        int face;
        double c[4][3];
    } faces[] = {
        {0, {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}}},
        {3, {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}}},
        {5, {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}}},
    };
    const float z = 0.5f;
    for (const Face& f : faces)
    {
        SCOPED_TRACE(f.face);
        device.ClearCalls();
        DrawCubeFace(device, context, cube, 0, f.face, z);
        const double* c0 = f.c[0];
        const double* c1 = f.c[1];
        const double* c2 = f.c[2];
        const double* c3 = f.c[3];
        // Texture coordinates carry the direction and vertices the place in the unit square. For
        // face 0 the list starts (1, 1, 1), (0, 0, 0.5), (1, -1, 1), (0, 1, 0.5).
        const std::vector<std::vector<double>> expected = {
            {c0[0], c0[1], c0[2]}, {0, 0, z}, {c3[0], c3[1], c3[2]}, {0, 1, z},
            {c2[0], c2[1], c2[2]}, {1, 1, z}, {c1[0], c1[1], c1[2]}, {1, 0, z},
        };
        EXPECT_EQ(QuadCalls(), expected);
        ASSERT_EQ(device.CallsOf(kGfxOpImmediateBegin).size(), 1u);
        EXPECT_EQ(std::get<int64_t>(device.CallsOf(kGfxOpImmediateBegin)[0].args[0]), 2);
        EXPECT_EQ(device.GetActiveSetup().cubemapFace, f.face);
        // Without the capability set below, the face is drawn with no clear.
        EXPECT_TRUE(device.CallsOf(kGfxOpClear).empty());
    }
    // A driver that needs it gets the face cleared to (1, 0, 0, 0) first.
    GetGraphicsCaps().clearBeforeCubeMipDraw = true;
    device.ClearCalls();
    DrawCubeFace(device, context, cube, 0, 1, z);
    ASSERT_EQ(device.CallsOf(kGfxOpClear).size(), 1u);
    EXPECT_EQ(std::get<int64_t>(device.CallsOf(kGfxOpClear)[0].args[0]), 1);
    GetGraphicsCaps().clearBeforeCubeMipDraw = false;
}

TEST_F(CubemapPassTest, TheBlendDrawsEveryFaceOfEveryMipWithItsValueClamped)
{
    RenderTexture* a = MakeCube(8, false);
    RenderTexture* b = MakeCube(8, false);
    RenderTexture* mipped = MakeCube(8, true);
    RenderTexture* plain = MakeCube(8, false);
    EXPECT_FALSE(CubeBlend(a, b, mipped, 0.5f)) << "no blend shader";
    EXPECT_TRUE(device.CallsOf(kGfxOpImmediateEnd).empty());
    UseShippedShader("Hidden/CubeBlend");
    ASSERT_TRUE(CubeBlend(a, b, mipped, 1.7f));
    // Size 8 has the levels 8, 4, 2 and 1, so there are 4 x 6 = 24 quads, one per face and level.
    EXPECT_EQ(device.CallsOf(kGfxOpImmediateEnd).size(), 24u) << "6 faces of 4 mips";
    const int32_t value = FastPropertyName::FromString("_value");
    Material* material = nullptr;
    std::vector<int32_t> ids;
    // The blend does not hand out its material, so it is found by listing the live materials;
    // there must be exactly one. The same pointer is read after the second blend, which therefore
    // has to reuse that material.
    Object::CollectObjectIDsOfClass(Material::kClassID, ids, false);
    ASSERT_EQ(ids.size(), 1u);
    material = static_cast<Material*>(Object::IDToPointer(ids[0]));
    EXPECT_EQ(material->GetFloat(value), 1.0f);
    // Cleared so that the 6 quads counted below are not added to the 24 above.
    device.ClearCalls();
    ASSERT_TRUE(CubeBlend(a, b, plain, -0.5f));
    EXPECT_EQ(material->GetFloat(value), 0.0f);
    EXPECT_EQ(device.CallsOf(kGfxOpImmediateEnd).size(), 6u) << "a texture without mips has one level";
    EXPECT_EQ(RenderTexture::GetActive(0), nullptr);
}

TEST_F(CubemapPassTest, TheBlendNamesItsPropertiesAgainAfterTheEngineStartsAgain)
{
    UseShippedShader("Hidden/CubeBlend");
    ASSERT_TRUE(CubeBlend(MakeCube(4, false), MakeCube(4, false), MakeCube(4, false), 0.25f));
    // Stops and restarts the engine inside one test, as a process that starts it twice would. The
    // shader and the textures are made anew afterwards, and the framework's own TearDown then
    // closes the second start.
    TearDown();
    SetUp();
    // Names interned first in this start take the ids the blend's names had in the last one.
    for (const char* name : {"_ShiftA", "_ShiftB", "_ShiftC", "_ShiftD", "_ShiftE", "_ShiftF", "_ShiftG", "_ShiftH"})
        FastPropertyName::FromString(name);
    UseShippedShader("Hidden/CubeBlend");
    RenderTexture* a = MakeCube(4, false);
    RenderTexture* b = MakeCube(4, false);
    ASSERT_TRUE(CubeBlend(a, b, MakeCube(4, false), 0.75f));
    std::vector<int32_t> ids;
    Object::CollectObjectIDsOfClass(Material::kClassID, ids, false);
    ASSERT_EQ(ids.size(), 1u);
    Material* material = static_cast<Material*>(Object::IDToPointer(ids[0]));
    EXPECT_EQ(material->GetFloat(FastPropertyName::FromString("_value")), 0.75f);
    EXPECT_EQ(material->GetTexture(FastPropertyName::FromString("_TexA")), a);
    EXPECT_EQ(material->GetTexture(FastPropertyName::FromString("_TexB")), b);
    // An id cached from the first start would now belong to one of these names, and the blend's
    // texture would turn up under it.
    for (const char* shifted : {"_ShiftA", "_ShiftB", "_ShiftC", "_ShiftD", "_ShiftE", "_ShiftF", "_ShiftG", "_ShiftH"})
        EXPECT_EQ(material->GetTexture(FastPropertyName::FromString(shifted)), nullptr) << shifted;
}

TEST_F(CubemapPassTest, ConvolvingWithoutItsShadersOrTextures)
{
    RenderTexture* a = MakeCube(8, true);
    RenderTexture* b = MakeCube(8, true);
    // The mask has one bit per face: 0x3F is all six, and 0x21 = 32 + 1 further down is faces 5
    // and 0. The refused calls add what is needed step by step: no shader, the copy shader alone,
    // then both shaders but no second texture.
    EXPECT_EQ(ConvolveCubemap(a, b, false, 0x3F, 1, 3, true), -1);
    UseShippedShader("Hidden/CubeCopy");
    EXPECT_EQ(ConvolveCubemap(a, b, false, 0x3F, 1, 3, true), -1) << "the blur shader is missing";
    UseShippedShader("Hidden/CubeBlur");
    EXPECT_EQ(ConvolveCubemap(a, nullptr, false, 0x3F, 1, 3, true), -1);
    // A refused call must not have drawn anything on the way.
    EXPECT_TRUE(device.CallsOf(kGfxOpImmediateEnd).empty());
    // Levels 1-3 blurred on faces 0 and 5; the chain's end copies every mip back.
    EXPECT_EQ(ConvolveCubemap(a, b, false, 0x21, 1, 3, true), 1);
    EXPECT_FALSE(device.CallsOf(kGfxOpImmediateEnd).empty());
    EXPECT_FALSE(device.IsInsideFrame()) << "the frame it began is over";
}
