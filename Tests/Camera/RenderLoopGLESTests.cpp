// Temporaries, blits, image filter chains and command buffers on the GLES device of a real
// headless context, read back. The copy shader is the one the content tool ships.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Camera/RenderingCommandBuffer.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/BaseClasses/TransferStreams.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Textures/GraphicsHelper.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/GfxDeviceGLES/GLESTestContext.h"
#include "Tests/Serialize/ObjectStreamTestSupport.h"
#include "Tools/ContentLib/ShaderBaker.h"

namespace
{
// Four bytes a pixel, in the order red, green, blue, alpha, with no padding between rows, so a 4 x
// 4 picture is 64 bytes and pixel (x, y) starts at byte (y * 4 + x) * 4.
typedef std::vector<uint8_t> Pixels;

// A 4 x 4 picture, bottom row first, as the device stores and reads it.
const Pixels kPicture = {
    255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255,  //
    10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255, 100, 110, 120, 255,  //
    200, 100, 50, 255, 50, 100, 200, 255, 0, 0, 0, 255, 128, 64, 32, 255,  //
    1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 250, 251, 252, 255,
};
// The picture inverted, then with red and blue swapped.
const Pixels kInvertedSwapped = {
    255, 255, 0, 255, 255, 0, 255, 255, 0, 255, 255, 255, 0, 0, 0, 255,  //
    225, 235, 245, 255, 195, 205, 215, 255, 165, 175, 185, 255, 135, 145, 155, 255,  //
    205, 155, 55, 255, 55, 155, 205, 255, 255, 255, 255, 255, 223, 191, 127, 255,  //
    252, 253, 254, 255, 249, 250, 251, 255, 246, 247, 248, 255, 3, 4, 5, 255,
};

// Reads the whole file in binary mode, so line ends stay as stored. A file that can't be opened
// gives an empty string and no error here.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Appends a 32-bit word low byte first, whatever the host's byte order: 0x00000102 becomes 02 01
// 00 00.
void Word(Bytes& out, uint32_t w)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(w >> (8 * i)));
}

// Appends a string as its length word, its bytes and zeros up to the next multiple of four. The
// padding counts from the start of the buffer, so the buffer must hold nothing but the stream.
// "abc" gives 3 0 0 0 'a' 'b' 'c' 0, and an empty string gives just its zero length word.
void Text(Bytes& out, const std::string& s)
{
    Word(out, static_cast<uint32_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
    while (out.size() % 4 != 0)
        out.push_back(0);
}

// The shipped copy shader, baked for the context's dialect and read as a stored shader.
Shader* LoadBlitCopyShader()
{
    const std::string dir = std::string(PALVO_SOURCE_DIR) + "/Tools/palvo-content/Shaders/";
    const std::string text = ReadFile(dir + "Internal-BlitCopy.shader");
    const std::string glsl = TestProgramHeadGLES() + ReadFile(dir + "Internal-BlitCopy.glsl");
    const uint32_t type = static_cast<uint32_t>(TestProgramTypeGLES());
    // Four records, stage by stage and two to a stage. Both of stage 0 carry the complete GLSL
    // text, while those of stage 1 have empty source, so the order of the two loops decides which
    // record holds the program.
    std::vector<BakedProgramRecord> records;
    for (int stage = 0; stage < 2; ++stage)
        for (int api = 0; api < 2; ++api)
            records.push_back(stage == 0 ? BakedProgramRecord{type, {}, glsl, {{0, 0}, {3, 3}}} : BakedProgramRecord{type, {}, std::string(), {}});
    const std::vector<uint8_t> blob = MakeShaderBlob(records);
    // An LZ4 block of literals only.
    Bytes block{0xF0};
    // The high half of the first byte, 15, means 15 literals plus the length bytes that follow,
    // each 255 asking for one more. A 300-byte blob leaves 285, written as 255 and 30. The
    // subtraction is unsigned, so the blob must have at least 15 bytes.
    size_t rest = blob.size() - 15;
    for (; rest >= 255; rest -= 255)
        block.push_back(255);
    // The closing length byte is below 255 and is written even when it is 0, because a reader
    // stops only at a byte other than 255: a rest of exactly 255 becomes 255, 0.
    block.push_back(static_cast<uint8_t>(rest));
    block.insert(block.end(), blob.begin(), blob.end());
    Bytes stored;
    Text(stored, "");
    Text(stored, text);
    Text(stored, "");
    // The unpacked size comes first, then the packed size. The second counts the block without the
    // zeros added after it for alignment.
    Word(stored, static_cast<uint32_t>(blob.size()));
    Word(stored, static_cast<uint32_t>(block.size()));
    stored.insert(stored.end(), block.begin(), block.end());
    while (stored.size() % 4 != 0)
        stored.push_back(0);
    Word(stored, 0);
    Word(stored, 1);
    Shader* shader = NewObjectWithInstanceID<Shader>(kMemShader);
    // The fields are read from the stream first, since the two load steps after it work on what
    // was read. SetUp asserts afterwards that a runtime shader came out of this.
    ReadObjectStream<StreamedReadTransfer>(*shader, stored);
    shader->PrepareAfterLoad();
    shader->OnAfterLoad(0);
    return shader;
}

// Makes a 4 x 4 texture with one level from the given bytes. The copy takes its length from the
// vector, so callers must pass exactly 64 bytes. Apply comes after the copy, so that it works on
// the filled image.
Texture2D* MakePicture(const Pixels& pixels)
{
    Texture2D* texture = NewObjectWithInstanceID<Texture2D>(kMemTexture);
    EXPECT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, -1, nullptr));
    ImageReference level;
    EXPECT_TRUE(texture->GetWriteImageReference(level, 0, 0));
    std::memcpy(level.GetData(), pixels.data(), pixels.size());
    texture->SetFilterMode(0);
    texture->Apply(false, false);
    return texture;
}

// Two triangles over clip space.
Mesh* MakeClipQuad()
{
    // The corners lie at -1 and 1, so with identity matrices the two triangles cover the target
    // completely, sharing the diagonal from corner 0 to corner 2. No texture coordinates are set,
    // which is why the tests drawing this mesh use a texture of a single colour.
    Mesh* mesh = NewObjectWithInstanceID<Mesh>(kMemGeometry);
    const Vector3f positions[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    mesh->SetVertices(positions, 4);
    mesh->SetSubMeshCount(1, false);
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles, true);
    return mesh;
}

// The fixture's device, for the free functions that have no access to the fixture: ReadBack uses
// it, also from inside the filter callbacks. It is set in SetUp before any of them can run and
// cleared in TearDown.
GfxDeviceGLES* s_Device = nullptr;

// Reads a 4 x 4 target as RGBA bytes, bottom row first. The texture stays the active target
// afterwards, so anything a test wants to know about the active target must be checked before this
// call. The buffer starts out as 0xCD so that pixels the device failed to write don't pass for
// black. The 16 is the length of a row in bytes.
Pixels ReadBack(RenderTexture* texture)
{
    RenderTexture::SetActive(texture);
    Pixels pixels(4 * 4 * 4, 0xCD);
    ImageReference image(4, 4, 16, kTexFormatRGBA32, pixels.data());
    EXPECT_TRUE(s_Device->ReadbackImage(image, 0, 0, 4, 4, 0, 0));
    return pixels;
}

// Native filters: each reads its source back, changes every pixel and copies the result in.
Pixels Transformed(const Pixels& in, bool invert)
{
    // Starting from a copy keeps alpha as it was in both modes. The pixel 10, 20, 30, 255 inverts
    // to 245, 235, 225, 255, and swapping red and blue then gives 225, 235, 245, 255, the first
    // pixel of the second row in kInvertedSwapped.
    Pixels out = in;
    for (size_t i = 0; i < out.size(); i += 4)
    {
        if (invert)
            for (size_t c = 0; c < 3; ++c)
                out[i + c] = static_cast<uint8_t>(255 - in[i + c]);
        else
            std::swap(out[i], out[i + 2]);
    }
    return out;
}

// The source is read back completely before the blit starts, so the filter works from a copy of
// the pixels. Both objects are cast unchecked and must be render textures of the 4 x 4 size that
// ReadBack and MakePicture assume.
void RunNativeFilter(Object* source, Object* destination, bool invert)
{
    Texture2D* scratch = MakePicture(Transformed(ReadBack(static_cast<RenderTexture*>(source)), invert));
    Graphics::Blit(scratch, static_cast<RenderTexture*>(destination));
}

// Has the shape of an image filter callback. The first argument is ignored, as the filter needs no
// state of its own.
void InvertFilter(void*, Object* source, Object* destination)
{
    RunNativeFilter(source, destination, true);
}

void SwapRedBlueFilter(void*, Object* source, Object* destination)
{
    RunNativeFilter(source, destination, false);
}

// Gives each test a real device with the copy shader registered, and takes both away again
// afterwards. The tests write to 4 x 4 targets and compare exact bytes, then end in
// ExpectNoErrors, so a logged error or a pending GL error fails them even when the pixels match.
class RenderLoopGLESTest : public ObjectModelTest
{
protected:
    // The device is created before the object system starts, and the log is cleared after that
    // start but before the shader is loaded. Errors from loading the shader therefore still count
    // in ExpectNoErrors. A failed assertion here keeps the test body from running.
    void SetUp() override
    {
        const GLESTestContextInfo& context = GetGLESTestContext();
        ASSERT_TRUE(context.created) << "No headless GL context \"" << context.name << "\": " << context.error;
        device = CreateTestDeviceGLES(context.level);
        ASSERT_NE(device, nullptr);
        s_Device = device;
        ObjectModelTest::SetUp();
        LoggedLines().clear();
        CreateTempBufferPool();
        ScriptMapper* mapper = NewObjectWithInstanceID<ScriptMapper>(kMemBaseObject);
        SetManagerByIndex(kScriptMapper, mapper);
        Shader* shader = LoadBlitCopyShader();
        ASSERT_NE(shader->GetRuntimeShader(), nullptr);
        // The name is what the mesh and renderer tests pass to ScriptMapper::FindShader.
        mapper->GetShaders().Add(shader->GetInstanceID(), "Hidden/BlitCopy");
    }
    // Takes things down roughly in reverse: the current camera, the pool and the mapper first,
    // then the objects, then the shader runtime and the surface map. The device goes last, since
    // what is released before it may still need it.
    void TearDown() override
    {
        GetCameraRegistry().SetCurrentCamera(nullptr);
        DestroyTempBufferPool();
        SetManagerByIndex(kScriptMapper, nullptr);
        ObjectModelTest::TearDown();
        Shader::CleanupShaderRuntime();
        RenderTextureSurfaceMap::Destroy();
        DestroyTestDeviceGLES(device);
        s_Device = nullptr;
    }
    // Creates the surface at once, so a failure shows up here and not at the first draw. The size
    // must match the one fixed in ReadBack.
    RenderTexture* MakeTarget()
    {
        RenderTexture* texture = NewObjectWithInstanceID<RenderTexture>(kMemTexture);
        texture->SetWidth(4);
        texture->SetHeight(4);
        EXPECT_TRUE(texture->Create());
        return texture;
    }
    // Reports every logged error as a failure of its own, with its text. GL keeps an error until
    // it is asked for, so the last check can also catch one raised by a much earlier call.
    void ExpectNoErrors()
    {
        for (const std::string& error : LoggedErrors())
            ADD_FAILURE() << error;
        EXPECT_EQ(device->GetApi().glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    GfxDeviceGLES* device = nullptr;
};
}

TEST_F(RenderLoopGLESTest, BlitCopiesAPictureUnchanged)
{
    // No two of the sixteen pixels are alike, so a flipped, shifted or channel-swapped copy can't
    // compare equal.
    Texture2D* picture = MakePicture(kPicture);
    RenderTexture* target = MakeTarget();
    Graphics::Blit(picture, target);
    EXPECT_EQ(ReadBack(target), kPicture);
    ExpectNoErrors();
}

TEST_F(RenderLoopGLESTest, TwoNativeFiltersChainThroughOneTemporary)
{
    // The camera covers a 4 x 4 screen.
    SetScreenManagerFactory([]() { return new ScreenManager(4, 4); });
    CreateScreenManager();
    Camera* camera = NewObjectWithInstanceID<Camera>(kMemBaseObject);
    camera->SetScreenViewportRect(Rectf(0.0f, 0.0f, 4.0f, 4.0f));
    GetCameraRegistry().SetCurrentCamera(camera);
    ImageFilters filters;
    filters.AddImageFilter(ImageFilter{nullptr, &InvertFilter, 0, false, false});
    filters.AddImageFilter(ImageFilter{nullptr, &SwapRedBlueFilter, 1, false, false});
    // Prepare has to run after the filters are added and before the first target is asked for. The
    // picture blitted into that target stands in for a rendered scene.
    filters.Prepare(false, false, 1);
    ASSERT_NE(filters.GetFirstTarget(), nullptr);
    Graphics::Blit(MakePicture(kPicture), filters.GetFirstTarget());
    RenderTexture* destination = MakeTarget();
    filters.DoRender(destination, false, false, false, false);
    // Traced for the first pixel: red 255, 0, 0 inverts to 0, 255, 255 and leaves the swap as 255,
    // 255, 0.
    EXPECT_EQ(ReadBack(destination), kInvertedSwapped);
    // The camera's two targets and the one temporary the chain took, all given back.
    EXPECT_EQ(GetTempBufferPool()->GetEntryCount(), 3u);
    EXPECT_EQ(GetTempBufferPool()->GetTakenCount(), 0u);
    ExpectNoErrors();
    // The registry lets go of the camera before it is destroyed, so it never points to a dead
    // object.
    GetCameraRegistry().SetCurrentCamera(nullptr);
    DestroyObjectLowLevel(camera);
    DestroyScreenManager();
    SetScreenManagerFactory(nullptr);
}

TEST_F(RenderLoopGLESTest, ACommandBufferClearsATemporaryAndBlitsItIntoATexture)
{
    RenderTexture* result = MakeTarget();
    RenderTexture* before = MakeTarget();
    // A target unrelated to the buffer is made active, to show that Execute puts it back after
    // switching to the temporary.
    RenderTexture::SetActive(before);
    const int32_t tmp = FastPropertyName::FromString("_Tmp");
    const int32_t global = FastPropertyName::FromString("_Result");
    // Each row is one command: its number, then its arguments. Floats are stored as their bits,
    // 0x3F800000 being 1.0f, and render targets are given by property name or by instance ID. The
    // rows have 9, 6, 8, 9 and 5 words, 37 in all or 148 bytes. Their order matters: the temporary
    // must exist before it becomes the target, and be cleared before it is copied.
    const int32_t words[] = {
        8, tmp, 4, 4, 0, 0, 1, 1, 1,  // take a 4 x 4 temporary
        4, 0, 0, tmp, 0, -1,  // make it the target
        7, 0x3F800000, 0, 0, 0x3F800000, 1, 0x3F800000, 0,  // clear it red
        6, 0, 0, tmp, result->GetInstanceID(), 0, -1, 0, 0xFFFF,  // blit it into the result
        13, global, result->GetInstanceID(), 0, -1,  // the result as a global texture
    };
    RenderingCommandBuffer* buffer = PALVO_NEW(RenderingCommandBuffer, kMemRenderer);
    buffer->GetStream().resize(sizeof(words));
    std::memcpy(buffer->GetStream().data(), words, sizeof(words));
    GlobalShaderState& state = GetGlobalShaderState();
    buffer->Execute(state);
    // This must come before ReadBack, which changes the active target itself.
    EXPECT_EQ(RenderTexture::GetActive(0), before) << "the target in place before the buffer";
    Pixels red;
    for (int i = 0; i < 16; ++i)
        red.insert(red.end(), {255, 0, 0, 255});
    EXPECT_EQ(ReadBack(result), red);
    const int offset = state.properties.FindTextureOffset(global);
    ASSERT_GE(offset, 0);
    EXPECT_EQ(state.properties.GetTextureAt(offset).textureID, result->GetTextureID());
    // No command in the buffer returns the temporary, so it is handed back here, and the pool then
    // counts one free entry.
    buffer->ReleaseTemporaryRenderTextures();
    EXPECT_EQ(GetTempBufferPool()->GetFreeCount(), 1u);
    buffer->Release();
    ExpectNoErrors();
}

TEST_F(RenderLoopGLESTest, ACommandBufferDrawsAMeshOverTheWholeTarget)
{
    RenderTexture* target = MakeTarget();
    ASSERT_TRUE(RenderTexture::SetActive(target));
    // Black differs from the drawn colour, so a pixel the mesh misses shows in the comparison.
    GraphicsHelper::Clear(1, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    Matrix4x4f identity;
    identity.SetIdentity();
    device->SetViewMatrix(identity);
    device->SetProjectionMatrix(identity);
    // The copy material samples a texture of one colour.
    Mesh* mesh = MakeClipQuad();
    Material* material = Material::CreateMaterial(ScriptMapper::FindShader("Hidden/BlitCopy"), 0);
    Pixels green;
    for (int i = 0; i < 16; ++i)
        green.insert(green.end(), {10, 200, 30, 255});
    material->SetTexture(FastPropertyName::FromString("_MainTex"), MakePicture(green));
    // Command 1 takes 21 words, or 84 bytes: its number, 16 for the matrix, and four more. In the
    // word 0xFFFF0000 the low half is sub-mesh 0 and the high half, read as a signed 16-bit
    // number, is pass -1.
    std::vector<int32_t> words = {1};
    for (int i = 0; i < 16; ++i)
        words.push_back(i % 5 == 0 ? 0x3F800000 : 0);  // the identity, row by row
    // Mesh, material, sub-mesh 0 and pass -1 in one word, no property block.
    for (int32_t w : {mesh->GetInstanceID(), material->GetInstanceID(), static_cast<int32_t>(0xFFFF0000u), 0})
        words.push_back(w);
    RenderingCommandBuffer* buffer = PALVO_NEW(RenderingCommandBuffer, kMemRenderer);
    buffer->GetStream().resize(words.size() * 4);
    std::memcpy(buffer->GetStream().data(), words.data(), words.size() * 4);
    buffer->Execute(GetGlobalShaderState());
    buffer->Release();
    EXPECT_EQ(ReadBack(target), green);
    ExpectNoErrors();
}

TEST_F(RenderLoopGLESTest, ACommandBufferDrawsARendererWithItsWorldMatrix)
{
    RenderTexture* target = MakeTarget();
    ASSERT_TRUE(RenderTexture::SetActive(target));
    GraphicsHelper::Clear(1, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    Matrix4x4f identity;
    identity.SetIdentity();
    device->SetViewMatrix(identity);
    device->SetProjectionMatrix(identity);
    Mesh* mesh = MakeClipQuad();
    MeshRenderer* renderer = NewObjectWithInstanceID<MeshRenderer>(kMemBaseObject);
    renderer->SetMesh(mesh);
    // Its transform information taken once (no marks left), then moved right by half the target:
    // only the right two columns are covered.
    AABB bounds;
    renderer->GetWorldAABB(bounds);
    Matrix4x4f world;
    // The quad spans -1 to 1 in x, so moving it by 1 makes it span 0 to 2. The part up to 1 is
    // visible, which is columns 2 and 3 of the four.
    world.SetTranslate(Vector3f(1.0f, 0.0f, 0.0f));
    renderer->SetWorldMatrix(world, 0);
    Material* material = Material::CreateMaterial(ScriptMapper::FindShader("Hidden/BlitCopy"), 0);
    Pixels blue;
    for (int i = 0; i < 16; ++i)
        blue.insert(blue.end(), {20, 40, 220, 255});
    material->SetTexture(FastPropertyName::FromString("_MainTex"), MakePicture(blue));
    // Renderer, material, material slot 0 and pass 0.
    const int32_t words[] = {0, renderer->GetInstanceID(), material->GetInstanceID(), 0};
    // Four words are enough here, as the matrix comes from the renderer. The leading 0 is the
    // command number, and the last word holds slot and pass together.
    RenderingCommandBuffer* buffer = PALVO_NEW(RenderingCommandBuffer, kMemRenderer);
    buffer->GetStream().resize(sizeof(words));
    std::memcpy(buffer->GetStream().data(), words, sizeof(words));
    buffer->Execute(GetGlobalShaderState());
    buffer->Release();
    // Each row keeps two cleared pixels on the left and has two drawn ones on the right. If the
    // world matrix were ignored, all four would be blue.
    Pixels expected;
    for (int row = 0; row < 4; ++row)
        expected.insert(expected.end(), {0, 0, 0, 255, 0, 0, 0, 255, 20, 40, 220, 255, 20, 40, 220, 255});
    EXPECT_EQ(ReadBack(target), expected);
    ExpectNoErrors();
}
