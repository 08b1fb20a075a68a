// GUI textures (and the cube passes) with the shipped shaders on the GLES device of real headless
// contexts, read back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CubemapPasses.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Camera/MeshFilter.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/GraphicsHelper.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/GfxDeviceGLES/GLESTestContext.h"
#include "Tests/Lighting/StoredShaderSupport.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

namespace
{
// Draws with the shipped shaders on a real GLES device, reads the pixels back and compares them
// with colours worked out by hand. The base fixture brings up the device, the temporary buffer
// pool and an empty script mapper. A test must first register the shaders it needs, because
// drawing code finds them by name in that mapper. The derived fixture adds a small scene and a
// camera for the cube map renders. Making a target active is shared device state: the helpers that
// read or clear a surface leave it active. Most tests close by checking both the log and the GL
// error flag.
typedef std::vector<uint8_t> Pixels;

class CameraEffectsGLESTest : public ObjectModelTest
{
protected:
    // The device exists before the object model is set up. A failed ASSERT here returns from this
    // function only, so an overriding SetUp has to test for it before going on.
    void SetUp() override
    {
        const GLESTestContextInfo& context = GetGLESTestContext();
        ASSERT_TRUE(context.created) << "No headless GL context \"" << context.name << "\": " << context.error;
        device = CreateTestDeviceGLES(context.level);
        ASSERT_NE(device, nullptr);
        ObjectModelTest::SetUp();
        // Cleared after the base set-up, so that ExpectNoErrors reports just what was logged from
        // here on.
        LoggedLines().clear();
        CreateTempBufferPool();
        mapper = NewObjectWithInstanceID<ScriptMapper>(kMemBaseObject);
        SetManagerByIndex(kScriptMapper, mapper);
    }
    // Takes things down roughly against the order of SetUp: hooks and built-in resources first,
    // while the objects still exist, then the pool and the mapper's manager slot, then the
    // objects. The shader runtime and the render texture surfaces follow, and the device goes last
    // because they were made on it.
    void TearDown() override
    {
        SetResourcePersistenceHooks(nullptr);
        GetBuiltinResources().UnloadAll();
        GetCameraRegistry().SetCurrentCamera(nullptr);
        DestroyTempBufferPool();
        SetManagerByIndex(kScriptMapper, nullptr);
        ObjectModelTest::TearDown();
        Shader::CleanupShaderRuntime();
        RenderTextureSurfaceMap::Destroy();
        DestroyTestDeviceGLES(device);
    }

    // The shipped shader, named in the script mapper.
    Shader* UseShippedShader(const char* name)
    {
        std::string text;
        Bytes blob;
        // EXPECT and not ASSERT, since ASSERT needs a function returning void and this one returns
        // the shader.
        EXPECT_TRUE(GetBakedShader(name, text, blob)) << name;
        Shader* shader = LoadStoredShader(text, blob);
        EXPECT_NE(shader->GetRuntimeShader(), nullptr) << name;
        // Until this entry exists a lookup by name finds nothing; ConvolvingCubes relies on that
        // for its first call.
        mapper->GetShaders().Add(shader->GetInstanceID(), name);
        return shader;
    }
    RenderTexture* MakeTarget(int width, int height)
    {
        RenderTexture* texture = NewObjectWithInstanceID<RenderTexture>(kMemTexture);
        texture->SetWidth(width);
        texture->SetHeight(height);
        EXPECT_TRUE(texture->Create());
        return texture;
    }
    // Returns tightly packed RGBA rows, so pixel (x, y) starts at byte (y * width + x) * 4. The
    // texture stays the active target afterwards.
    Pixels ReadBack(RenderTexture* texture, int width, int height)
    {
        RenderTexture::SetActive(texture);
        // The fill value 0xCD (205) is no channel value that these tests expect, so pixels the
        // read-back did not write show up as mismatches.
        Pixels pixels(static_cast<size_t>(width) * height * 4, 0xCD);
        ImageReference image(width, height, width * 4, kTexFormatRGBA32, pixels.data());
        EXPECT_TRUE(device->ReadbackImage(image, 0, 0, width, height, 0, 0));
        return pixels;
    }
    // A cube render texture of one colour on every face; mips when asked (not generated).
    RenderTexture* MakeCube(int size, bool mips, const ColorRGBAf* color)
    {
        RenderTexture* texture = NewObjectWithInstanceID<RenderTexture>(kMemTexture);
        texture->SetWidth(size);
        texture->SetHeight(size);
        texture->SetDimension(kTexDimCube);
        texture->SetDepthFormat(0);
        texture->SetMipMap(mips);
        // With generation off, each level holds just what was cleared or drawn into it. For size 8
        // with mips the loop below clears sizes 8, 4, 2 and 1 on every face and stops at mip 4,
        // where 8 >> 4 is 0.
        texture->SetGenerateMips(false);
        EXPECT_TRUE(texture->Create());
        // Without a colour nothing is cleared and the contents are undefined, which suits a cube
        // whose faces are about to be rendered.
        if (color != nullptr)
            for (int face = 0; face < 6; ++face)
                for (int mip = 0; (mips || mip == 0) && (size >> mip) > 0; ++mip)
                {
                    EXPECT_TRUE(RenderTexture::SetActive(texture, mip, face));
                    device->Clear(1, *color, 1.0f, 0);
                }
        return texture;
    }
    // Every pixel of every face of the mip is that colour.
    void ExpectCubeMip(RenderTexture* texture, int mip, const std::vector<uint8_t>& rgba, int tolerance = 1)
    {
        // Halved once per level: mip 3 of a cube of size 8 is a single pixel per face.
        const int size = texture->GetWidth() >> mip;
        for (int face = 0; face < 6; ++face)
        {
            ASSERT_TRUE(RenderTexture::SetActive(texture, mip, face));
            Pixels pixels(static_cast<size_t>(size) * size * 4, 0xCD);
            ImageReference image(size, size, size * 4, kTexFormatRGBA32, pixels.data());
            ASSERT_TRUE(device->ReadbackImage(image, 0, 0, size, size, 0, 0));
            // The ASSERT leaves the helper at the first wrong channel. One bad face gives one
            // message and not hundreds, but the faces after it go unchecked, and the calling test
            // carries on with its next line.
            for (size_t i = 0; i < pixels.size(); i += 4)
                for (int c = 0; c < 4; ++c)
                    ASSERT_NEAR(pixels[i + c], rgba[c], tolerance) << "face " << face << " mip " << mip << " pixel " << i / 4 << " channel " << c;
        }
    }
    // Covers two separate channels: errors the runtime logged since the log was last cleared, and
    // an error flag raised in GL without any message. A test that provokes errors on purpose must
    // clear the log before calling this.
    void ExpectNoErrors()
    {
        for (const std::string& error : LoggedErrors())
            ADD_FAILURE() << error;
        EXPECT_EQ(device->GetApi().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    // Null until SetUp has created it; TearDown destroys it.
    GfxDeviceGLES* device = nullptr;
    ScriptMapper* mapper = nullptr;
};

// The built-in resources: the error shader and the GUI texture shader at their file IDs.
int32_t s_ErrorShaderID = 0;
// The hooks are plain function pointers and can capture nothing, so the IDs live at file level.
// Both are filled in before the hooks are installed: while they are 0, GUIShaderClass would accept
// the ID 0 as a shader.
int32_t s_GUIShaderID = 0;
// Ignores the string and goes by file ID alone: 9002 gives the GUI shader, 17 the error shader,
// and any other ID gives 0.
int32_t GUIShaderByFileID(const std::string&, int64_t fileID) { return fileID == 9002 ? s_GUIShaderID : fileID == 17 ? s_ErrorShaderID : 0; }
// Answers 48 for the two registered shaders and -1 for every other ID.
int32_t GUIShaderClass(int32_t id) { return id == s_GUIShaderID || id == s_ErrorShaderID ? 48 : -1; }
const ResourcePersistenceHooks kGUIShaderHooks{&GUIShaderByFileID, &GUIShaderClass};
}

// Stretches a 16 x 16 texture over 64 x 32 pixels with borders of 4. Scaled as a whole, the red
// edge would grow to 4 * 64 / 16 = 16 columns and 4 * 32 / 16 = 8 rows. Kept at its own size it
// stays 4 pixels wide on each side, and only the 8 x 8 blue middle is stretched.
TEST_F(CameraEffectsGLESTest, ANinePartRectangleKeepsItsBorders)
{
    // The built-in GUI texture shader, as the resources file holds it.
    s_GUIShaderID = UseShippedShader("Hidden/Internal-GUITexture")->GetInstanceID();
    // Both IDs are known before the hooks go in and the built-in resources are built, because the
    // hooks answer from them.
    s_ErrorShaderID = UseShippedShader("Hidden/InternalErrorShader")->GetInstanceID();
    SetResourcePersistenceHooks(&kGUIShaderHooks);
    GetBuiltinResources().Build();

    // 16 x 16: a red border of 4 texels around blue.
    Texture2D* texture = NewObjectWithInstanceID<Texture2D>(kMemTexture);
    ASSERT_TRUE(texture->InitTexture(16, 16, kTexFormatRGBA32, 0, 1, 1, nullptr));
    ImageReference level;
    ASSERT_TRUE(texture->GetWriteImageReference(level, 0, 0));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            // Texels 0 to 3 and 12 to 15 in either direction are border, leaving 4 to 11 for the
            // blue middle.
            const bool border = x < 4 || x >= 12 || y < 4 || y >= 12;
            const uint8_t texel[4] = {static_cast<uint8_t>(border ? 255 : 0), 0, static_cast<uint8_t>(border ? 0 : 255), 255};
            std::memcpy(level.GetData() + (y * 16 + x) * 4, texel, 4);
        }
    // The checks below are exact on both sides of the seam, red at column 3 and blue at column 4,
    // so sampling must not mix neighbouring texels.
    texture->SetFilterMode(0);
    texture->Apply(false, false);

    RenderTexture* target = MakeTarget(64, 32);
    ASSERT_TRUE(RenderTexture::SetActive(target));
    GraphicsHelper::Clear(1, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    // One unit is one pixel of the target, so the rectangle drawn next covers it exactly. It is
    // set after the target has been made active.
    LoadPixelOrthoMatrix(Rectf(0.0f, 0.0f, 64.0f, 32.0f), *device, true, false);
    DrawGUITexture(Rectf(0.0f, 0.0f, 64.0f, 32.0f), texture, 4, 4, 4, 4, ColorRGBA32(255, 255, 255, 255), nullptr);
    const Pixels pixels = ReadBack(target, 64, 32);
    // Columns 0-3 and 60-63, rows 0-3 and 28-31 red; the 56 x 24 inside blue.
    const int borderColumns[] = {0, 1, 2, 3, 60, 61, 62, 63};
    // Samples both sides of the middle right beside the border (4, 5 and 58, 59) and at the
    // centre. The picture is the same upside down, so the row order of the read-back does not
    // matter.
    const int innerColumns[] = {4, 5, 31, 32, 58, 59};
    const int borderRows[] = {0, 1, 2, 3, 28, 29, 30, 31};
    const int innerRows[] = {4, 5, 15, 16, 26, 27};
    // The 64 is the target's width; the end iterator lies four bytes on, one RGBA pixel.
    auto at = [&](int x, int y) { return std::vector<uint8_t>(pixels.begin() + (y * 64 + x) * 4, pixels.begin() + (y * 64 + x) * 4 + 4); };
    const std::vector<uint8_t> red = {255, 0, 0, 255}, blue = {0, 0, 255, 255};
    for (int y = 0; y < 32; ++y)
        for (int x : borderColumns)
            EXPECT_EQ(at(x, y), red) << x << ", " << y;
    for (int x = 0; x < 64; ++x)
        for (int y : borderRows)
            EXPECT_EQ(at(x, y), red) << x << ", " << y;
    for (int y : innerRows)
        for (int x : innerColumns)
            EXPECT_EQ(at(x, y), blue) << x << ", " << y;
    ExpectNoErrors();
}

// The destination starts out green, a colour neither source contains, so a face or mip that the
// blend skipped would be noticed. The sources have a single level while the destination has four,
// and all four must be filled.
TEST_F(CameraEffectsGLESTest, CubeBlendPastOneIsTheSecondCubeOnEveryFaceAndMip)
{
    UseShippedShader("Hidden/CubeBlend");
    const ColorRGBAf red(1, 0, 0, 1), blue(0, 0, 1, 1), green(0, 1, 0, 1);
    RenderTexture* a = MakeCube(8, false, &red);
    RenderTexture* b = MakeCube(8, false, &blue);
    RenderTexture* destination = MakeCube(8, true, &green);
    ASSERT_TRUE(CubeBlend(a, b, destination, 1.7f));
    for (int mip = 0; mip < 4; ++mip)
        ExpectCubeMip(destination, mip, {0, 0, 255, 255});
    // Halfway: the mean of the two.
    ASSERT_TRUE(CubeBlend(a, b, destination, 0.5f));
    // Half of 255 is 127.5, so 127 and 128 are both accepted by the default tolerance of 1. Only
    // the top level is looked at this time.
    ExpectCubeMip(destination, 0, {128, 0, 128, 255});
    ExpectNoErrors();
}

// Walks through the three answers in order: -1 when the shaders or a cube are not there, 0 or 1
// otherwise. The first call has to come before the shaders are registered, or it could not fail.
TEST_F(CameraEffectsGLESTest, ConvolvingCubes)
{
    const ColorRGBAf red(1, 0, 0, 1);
    RenderTexture* one = MakeCube(1, false, &red);
    RenderTexture* other = MakeCube(1, false, &red);
    EXPECT_EQ(ConvolveCubemap(one, other, false, 0x3F, 1, 6, true), -1) << "no copy and blur shaders yet";
    UseShippedShader("Hidden/CubeCopy");
    UseShippedShader("Hidden/CubeBlur");
    EXPECT_EQ(ConvolveCubemap(nullptr, other, false, 0x3F, 1, 6, true), -1);
    EXPECT_EQ(ConvolveCubemap(one, other, false, 0x3F, 1, 6, true), 0) << "1 x 1: nothing to convolve";
    EXPECT_EQ(RenderTexture::GetActive(0), nullptr) << "the back buffer is active again";

    // Red cubes' chains stay red, level by level (both red: ES 2.0 fragment shaders reach a level
    // only through a derivative bias, which at the smallest mips may take a neighbouring level);
    // the finished chain answers bit 5 of the mask.
    RenderTexture* first = MakeCube(8, true, &red);
    // Both cubes have full chains of sizes 8, 4, 2 and 1, because the passes write levels of
    // either one.
    RenderTexture* second = MakeCube(8, true, &red);
    EXPECT_EQ(ConvolveCubemap(first, second, false, 0x3F, 1, 3, true), 1);
    for (int mip = 0; mip < 4; ++mip)
        ExpectCubeMip(first, mip, {255, 0, 0, 255});
    // Bit 5 has the value 32: 0x3F contains it and gave 1 above, while 0x1F is 31 and lacks it,
    // giving 0 for the same cubes.
    EXPECT_EQ(ConvolveCubemap(first, second, false, 0x1F, 1, 3, true), 0);
    ExpectNoErrors();
}

namespace
{
// Six 2 x 2 quads three units from the origin, one across each axis, coloured by direction; a
// camera at the origin.
class RenderToCubemapGLESTest : public CameraEffectsGLESTest
{
protected:
    // Builds the scene each test renders. From three units away a quad reaches 1 unit to either
    // side, while a 90 degree cube face sees 3, so the quad fills the middle third of its face and
    // the background shows around it.
    void SetUp() override
    {
        CameraEffectsGLESTest::SetUp();
        // A failed ASSERT in the base SetUp ends only that function; without this return the code
        // below would go on without a device.
        if (HasFatalFailure())
            return;
        // CreateScreenManager builds its manager through this factory, so the factory has to be in
        // place first.
        SetScreenManagerFactory([]() { return new ScreenManager(64, 64); });
        CreateScreenManager();
        UseShippedShader("Hidden/BlitCopy");
        Shader* unlit = UseShippedShader("Sample/Unlit Color");
        const struct
        {
            int axis;
            float sign;
            ColorRGBAf color;
        } quads[6] = {
            {0, 1, {1, 0, 0, 1}}, {0, -1, {0, 1, 0, 1}}, {1, 1, {0, 0, 1, 1}},
            {1, -1, {1, 1, 0, 1}}, {2, 1, {1, 1, 1, 1}}, {2, -1, {1, 0, 1, 1}},
        };
        for (const auto& q : quads)
        {
            Vector3f corners[4];
            // The two axes in the quad's plane, found by stepping round x, y, z. For axis 1 and
            // sign -1, u is 2 and v is 0, which gives the corners (-1, -3, -1), (-1, -3, 1), (1,
            // -3, 1) and (1, -3, -1).
            const int u = (q.axis + 1) % 3, v = (q.axis + 2) % 3;
            const float cu[4] = {-1, 1, 1, -1}, cv[4] = {-1, -1, 1, 1};
            for (int i = 0; i < 4; ++i)
            {
                corners[i] = Vector3f(0, 0, 0);
                corners[i][q.axis] = 3.0f * q.sign;
                corners[i][u] = cu[i];
                corners[i][v] = cv[i];
            }
            Mesh* mesh = NewObjectWithInstanceID<Mesh>(kMemGeometry);
            mesh->SetVertices(corners, 4);
            // The winding is the same for both signs, so seen from the origin the two quads of an
            // axis turn opposite ways. The tests expect to see both, which means the shader used
            // here must draw back faces too.
            const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
            mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles, true);
            // Culling goes by bounds, so they have to be computed from the vertices set above.
            mesh->RecalculateBounds();
            Material* material = Material::CreateMaterial(unlit, 0);
            material->SetColor(FastPropertyName::FromString("_Color"), q.color);
            Palvo::GameObject* go = MakeObject();
            MeshFilter* filter = NewObjectWithInstanceID<MeshFilter>(kMemBaseObject);
            go->AddComponentInternal(filter);
            filter->SetSharedMesh(mesh->GetInstanceID());
            MeshRenderer* renderer = NewObjectWithInstanceID<MeshRenderer>(kMemBaseObject);
            go->AddComponentInternal(renderer);
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(PPtr<Material>(material), 0);
            // Activated last, once the mesh and the material are in place.
            go->Activate();
        }
        Palvo::GameObject* go = MakeObject();
        camera = NewObjectWithInstanceID<Camera>(kMemBaseObject);
        camera->SetClearFlags(Camera::kClearSolidColor);
        // Grey reads back as 128 and matches none of the six quad colours, so an empty face cannot
        // pass for a drawn one.
        camera->SetBackgroundColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
        go->AddComponentInternal(camera);
        go->Activate();
        camera->OnAfterLoad(0);
    }
    // The reverse of SetUp: the screen manager outlives the scene's objects and the device, and
    // the factory is withdrawn after the manager it made.
    void TearDown() override
    {
        CameraEffectsGLESTest::TearDown();
        DestroyScreenManager();
        SetScreenManagerFactory(nullptr);
    }
    // The object comes back with only a transform and not yet activated; callers add their
    // components and then activate it.
    static Palvo::GameObject* MakeObject()
    {
        Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
        Transform* t = NewObjectWithInstanceID<Transform>(kMemBaseObject);
        t->ResetToDefaults();
        go->AddComponentInternal(t);
        return go;
    }
    // The centre pixel of a face of a cube render texture, RGBA.
    std::vector<uint8_t> FaceCentre(RenderTexture* cube, int face)
    {
        EXPECT_TRUE(RenderTexture::SetActive(cube, 0, face));
        const int size = cube->GetWidth();
        Pixels pixels(static_cast<size_t>(size) * size * 4, 0xCD);
        ImageReference image(size, size, size * 4, kTexFormatRGBA32, pixels.data());
        EXPECT_TRUE(device->ReadbackImage(image, 0, 0, size, size, 0, 0));
        // For size 16 this is pixel (8, 8), byte (8 * 16 + 8) * 4 = 544. On a quad three units
        // away it lies about 0.19 units from the middle, well inside its 1 unit half width.
        const size_t at = (static_cast<size_t>(size / 2) * size + size / 2) * 4;
        return std::vector<uint8_t>(pixels.begin() + at, pixels.begin() + at + 4);
    }

    Camera* camera = nullptr;
};

// +X red, -X green, +Y blue, -Y yellow, +Z white, -Z magenta.
const std::vector<uint8_t> kFaceColors[6] = {
    {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}, {255, 255, 255, 255}, {255, 0, 255, 255},
};
}

TEST_F(RenderToCubemapGLESTest, EachFaceSeesItsDirectionInACubeRenderTexture)
{
    RenderTexture* cube = MakeCube(16, false, nullptr);
    // The field of view, aspect, path and target are all set to values a square cube face has no
    // use for, so the checks after the render show that each was put back.
    camera->SetFov(70.0f);
    camera->SetAspect(1.5f);
    camera->SetRenderingPath(3);
    RenderTexture* target = MakeTarget(32, 32);
    camera->SetTargetTexture(target);
    ASSERT_TRUE(camera->RenderToCubemap(cube, 0x3F, nullptr, nullptr));
    for (int face = 0; face < 6; ++face)
        EXPECT_EQ(FaceCentre(cube, face), kFaceColors[face]) << "face " << face;
    // The camera as it was.
    EXPECT_EQ(camera->GetFov(), 70.0f);
    EXPECT_EQ(camera->GetAspect(), 1.5f);
    EXPECT_EQ(camera->GetRenderingPath(), 3);
    EXPECT_EQ(camera->GetTargetTexture(), target);
    EXPECT_TRUE(camera->IsWorldToCameraImplicit());

    // The caller's culling callback sees every face's lists; keeping nothing leaves the background.
    int calls = 0;
    // Without a capture the lambda converts to a plain function pointer; the counter travels
    // through the data argument. Returning 0 keeps no renderer of the list.
    auto none = [](void* data, const RendererCullList&, int32_t*, uint32_t) -> uint32_t {
        ++*static_cast<int*>(data);
        return 0;
    };
    // 0x21 has bits 0 and 5 set, so only +X and -Z are rendered again; the other four keep the
    // pictures of the first render.
    ASSERT_TRUE(camera->RenderToCubemap(cube, 0x21, none, &calls));
    EXPECT_GT(calls, 0);
    // 0.5 * 255 is 127.5, stored as 128.
    EXPECT_EQ(FaceCentre(cube, 0), (std::vector<uint8_t>{128, 128, 128, 255}));
    EXPECT_EQ(FaceCentre(cube, 5), (std::vector<uint8_t>{128, 128, 128, 255}));
    EXPECT_EQ(FaceCentre(cube, 2), kFaceColors[2]) << "faces outside the mask keep their picture";
    ExpectNoErrors();
}

TEST_F(RenderToCubemapGLESTest, EachFaceSeesItsDirectionInAReadableCubemap)
{
    Cubemap* cubemap = NewObjectWithInstanceID<Cubemap>(kMemTexture);
    ASSERT_TRUE(cubemap->InitTexture(16, 16, kTexFormatARGB32, 0, 6, 1, nullptr));
    ASSERT_TRUE(camera->RenderToCubemap(cubemap, 0x3F, nullptr, nullptr));
    for (int face = 0; face < 6; ++face)
    {
        ImageReference image;
        ASSERT_TRUE(cubemap->GetWriteImageReference(image, face, 0));
        // Pixel (8, 8), the centre as in FaceCentre, but stepping by the image's own row size.
        const uint8_t* p = image.GetData() + (8 * image.GetRowBytes()) + 8 * 4;
        // ARGB32 keeps alpha first.
        const std::vector<uint8_t> rgba = {p[1], p[2], p[3], p[0]};
        EXPECT_EQ(rgba, kFaceColors[face]) << "face " << face;
    }
    EXPECT_EQ(cubemap->GetStoredColorSpace(), 1);
    ExpectNoErrors();
}

// Each texture breaks one condition: the first has the right format but is not readable, the
// second is readable but has the wrong format, the third is a render texture that is no cube, and
// the last two are no cube map of any kind.
TEST_F(RenderToCubemapGLESTest, RefusedTexturesAndAnEmptyMask)
{
    Cubemap* unreadable = NewObjectWithInstanceID<Cubemap>(kMemTexture);
    ASSERT_TRUE(unreadable->InitTexture(16, 16, kTexFormatARGB32, 0, 6, 1, nullptr));
    unreadable->SetIsReadable(false);
    Cubemap* rgba = NewObjectWithInstanceID<Cubemap>(kMemTexture);
    ASSERT_TRUE(rgba->InitTexture(16, 16, kTexFormatRGBA32, 0, 6, 1, nullptr));
    RenderTexture* flat = MakeTarget(16, 16);
    Texture2D* plain = NewObjectWithInstanceID<Texture2D>(kMemTexture);
    ASSERT_TRUE(plain->InitTexture(16, 16, kTexFormatRGBA32, 0, 1, 1, nullptr));
    struct Case
    {
        Texture* texture;
        const char* message;
    } cases[] = {
        {unreadable, "Unable to render to cubemap, make sure it's marked as'Readable'"},
        {rgba, "Unsupported cubemap format - needs to be ARGB32 or RGB24"},
        {flat, "Render texture must be a cubemap"},
        {plain, "A valid Cubemap texture or render texture must be provided"},
        {nullptr, "A valid Cubemap texture or render texture must be provided"},
    };
    for (const Case& c : cases)
    {
        // Emptied for each case, so the comparison below demands exactly one error with exactly
        // this text.
        LoggedLines().clear();
        EXPECT_FALSE(camera->RenderToCubemap(c.texture, 0x3F, nullptr, nullptr)) << c.message;
        EXPECT_EQ(LoggedErrors(), std::vector<std::string>{c.message});
    }
    // The errors above were expected; left in the log, they would fail ExpectNoErrors at the end.
    LoggedLines().clear();
    // Mask 0: true, nothing drawn, the camera unchanged.
    const ColorRGBAf grey(0.25f, 0.25f, 0.25f, 1.0f);
    // 0.25 * 255 is 63.75, stored as 64. The faces hold this known colour beforehand, so any
    // drawing or clearing would show.
    RenderTexture* cube = MakeCube(16, false, &grey);
    const float fov = camera->GetFov();
    EXPECT_TRUE(camera->RenderToCubemap(cube, 0, nullptr, nullptr));
    for (int face = 0; face < 6; ++face)
        EXPECT_EQ(FaceCentre(cube, face), (std::vector<uint8_t>{64, 64, 64, 255})) << "face " << face;
    EXPECT_EQ(camera->GetFov(), fov);
    EXPECT_EQ(camera->GetTargetTexture(), nullptr);
    ExpectNoErrors();
}

TEST_F(CameraEffectsGLESTest, AHaloIsItsColourTimesTheFalloffAddedToThePicture)
{
    UseShippedShader("Hidden/Internal-Halo");
    InitializeBuiltinTextures();
    ASSERT_NE(GetBuiltinHaloTexture(), nullptr);
    // The halo shader reads its falloff from the global properties, so the texture has to be
    // created first and then bound by this name.
    GetGlobalShaderState().properties.SetTexture(FastPropertyName::FromString("_HaloFalloff"), GetBuiltinHaloTexture());
    // A camera without a transform looks along +z; the halo 5 ahead, size 1, seen through an
    // orthographic projection of -1..1: it covers the whole 64 x 64 target.
    Camera* camera = NewObjectWithInstanceID<Camera>(kMemBaseObject);
    GetCameraRegistry().SetCurrentCamera(camera);
    RenderTexture* target = MakeTarget(64, 64);
    ASSERT_TRUE(RenderTexture::SetActive(target));
    // The green of 0.25 is stored as 64 and gives the halo something to be added to.
    GraphicsHelper::Clear(3, ColorRGBAf(0.0f, 0.25f, 0.0f, 1.0f), 1.0f, 0);
    Matrix4x4f projection;
    projection.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, 0.1f, 100.0f);
    device->SetProjectionMatrix(projection);
    const int32_t handle = GetHaloManager()->AddHalo();
    GetHaloManager()->UpdateHalo(handle, Vector3f(0.0f, 0.0f, 5.0f), ColorRGBA32(188, 188, 188, 188), 1u, nullptr, 1.0f);
    CullResults results;
    GetHaloManager()->RenderRenderable(results, GetGlobalShaderState());
    const Pixels pixels = ReadBack(target, 64, 64);
    auto at = [&](int x, int y) { return std::vector<int>(pixels.begin() + (y * 64 + x) * 4, pixels.begin() + (y * 64 + x) * 4 + 3); };
    // The centre: the falloff's middle texels are 255, so 188 added to (0, 64, 0).
    const std::vector<int> centre = at(32, 32);
    EXPECT_NEAR(centre[0], 188, 2);
    // 64 + 188 = 252 stays below 255, so the sum is not cut off and a wrong blend would show in
    // the number.
    EXPECT_NEAR(centre[1], 252, 2);
    DestroyObjectLowLevel(camera);
    CleanupBuiltinTextures();
    ExpectNoErrors();
}
