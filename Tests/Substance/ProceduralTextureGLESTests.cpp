// Procedural textures on the GLES device of a real headless context, read back: the placeholder,
// generated uploads and their options, stored pixels, read-back refusals and reloading from the
// stored file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/TextureBlitterGLES.h"
#include "Runtime/Substance/ProceduralMaterial.h"
#include "Runtime/Substance/ProceduralTexture.h"
#include "Runtime/Substance/SubstanceArchive.h"
#include "Runtime/Graphics/Image.h"
#include "Tests/GfxDeviceGLES/GLESTestContext.h"
#include "Tests/Serialize/PersistentManagerTestSupport.h"
#include "Tests/Substance/SubstanceKitDouble.h"

// Runs procedural textures on a real GLES device and judges them by pixels read back from the GPU
// or copied out with ExtractImage. Textures are either filled directly, with pixels built by the
// fixture and passed to UploadGenerated, or loaded so that the substance system generates them or
// stored pixels are used. Sampling draws a texture into a render target of the wanted level's size
// and captures that target. The device has to exist before the system and outlive it, because
// loading, uploading and cleaning up all go through it. Log lines are collected as well, since
// refused reads and bad stored data are reported there.
PALVO_IMPLEMENT_TRANSFERS(StoredAsset)

namespace
{
// Tightly packed bytes, four per texel in the order red, green, blue, alpha.
typedef std::vector<uint8_t> Pixels;

// Joins the persistent manager fixture, needed for the test that loads from a file, with a GLES
// device and a running substance system.
class ProceduralTextureGLESTest : public PersistentManagerTest
{
protected:
    // A failed ASSERT leaves this method early, but TearDown still runs, which is why the members
    // start as null and TearDown checks the system.
    void SetUp() override
    {
        const GLESTestContextInfo& context = GetGLESTestContext();
        ASSERT_TRUE(context.created) << "No headless GL context \"" << context.name << "\": " << context.error;
        device = CreateTestDeviceGLES(context.level);
        ASSERT_NE(device, nullptr);
        PersistentManagerTest::SetUp();
        system = new SubstanceSystem();
        system->SetKit(&kit);
        SetSubstanceSystem(system);
        system->Start();
        system->WaitForAll();
    }
    // The order matters: pending work ends first, then the base fixture cleans up while the system
    // and device still exist, then the system is stopped, taken out of the global slot and
    // deleted. Render surfaces go before the device that made them.
    void TearDown() override
    {
        if (system != nullptr)
            system->WaitForAll();
        PersistentManagerTest::TearDown();
        if (system != nullptr)
        {
            system->Stop();
            SetSubstanceSystem(nullptr);
            delete system;
        }
        for (RenderSurfaceBase*& surface : surfaces)
            device->DestroyRenderSurface(surface);
        DestroyTestDeviceGLES(device);
    }

    // Gives a material with an archive but without outputs, and does not load it. Output adds the
    // textures, and each test decides when loading happens.
    ProceduralMaterial* MakeMaterial(uint32_t flags, int behavior = 1)
    {
        ProceduralMaterial* material = NewObjectWithInstanceID<ProceduralMaterial>(kMemMaterial);
        material->SetName("Stone");
        material->GetArchive() = NewObjectWithInstanceID<SubstanceArchive>(kMemSubstance);
        material->SetFlags(flags);
        material->SetLoadingBehavior(behavior);
        return material;
    }
    // With a null material the texture stands alone. Otherwise it is linked both ways, by its own
    // reference and by the material's texture list.
    ProceduralTexture* Output(ProceduralMaterial* material, int format)
    {
        ProceduralTexture* texture = NewObjectWithInstanceID<ProceduralTexture>(kMemTexture);
        texture->SetName("Stone_Diffuse");
        texture->GetMaterialReference() = material;
        texture->GetOutput().format = format;
        // Point filtering keeps neighbouring texels from blending, so sampled bytes can be
        // compared exactly.
        GLTextureSettings point;
        point.m_FilterMode = 0;
        texture->SetSettings(point);
        if (material != nullptr)
            material->GetTextures().push_back(texture);
        return texture;
    }
    // A mip count of 0 asks for the full chain. The field keeps the 0, while the buffer is sized
    // for the real number of levels, such as 9 for 256x128. Each level gets the same colour.
    SubstanceGeneratedTexture Generated(int width, int height, int mips, const uint8_t rgba[4])
    {
        SubstanceGeneratedTexture texture;
        texture.width = static_cast<uint16_t>(width);
        texture.height = static_cast<uint16_t>(height);
        texture.mipCount = static_cast<uint8_t>(mips);
        const size_t size = CalculateImageMipMapSize(width, height, kTexFormatRGBA32, mips == 0 ? CalculateMipMapCount3D(width, height, 1) : mips);
        // Taken from the system's allocator because the tests hand the pixels back through
        // ReleasePixels.
        texture.pixels = static_cast<uint8_t*>(system->OnMalloc(size, 16));
        for (size_t i = 0; i < size; i += 4)
            std::memcpy(texture.pixels + i, rgba, 4);
        return texture;
    }
    // Samples a level with point filtering: a blit into a target of the level's size.
    Pixels SampleLevel(TextureID texture, int width, int height, int level)
    {
        // Halving can reach zero on the shorter side, so it is held at 1: level 8 of 256x128 gives
        // 1 and 0, which becomes a 1x1 target. The level is not passed to the blit; it is chosen
        // through the size of the target.
        const int w = std::max(width >> level, 1), h = std::max(height >> level, 1);
        RenderSurfaceBase* target = device->CreateRenderColorSurface(device->CreateTextureID(), w, h, 1, 1, kTexDim2D, 0, 0);
        // Kept until TearDown, which destroys the targets while the device is still alive.
        surfaces.push_back(target);
        RenderSurfaceSetup setup;
        std::memset(&setup, 0, sizeof(setup));
        setup.color[0] = target;
        setup.colorCount = 1;
        setup.cubemapFace = -1;
        device->SetRenderTargets(setup);
        device->BeforeDrawCall();
        TextureBlitterGLES& blitter = device->GetFramebufferManager().GetTextureBlitter();
        EXPECT_TRUE(blitter.Init(*device, 1, false));
        blitter.Blit(*device, texture);
        // The filler differs from the colours the tests expect, so a capture that writes nothing
        // cannot pass.
        Pixels pixels(static_cast<size_t>(w * h * 4), 0xCD);
        device->CaptureScreenshot(0, 0, w, h, pixels.data());
        return pixels;
    }
    static Pixels Repeat(Pixels texel, int count)
    {
        Pixels out;
        for (int i = 0; i < count; ++i)
            out.insert(out.end(), texel.begin(), texel.end());
        return out;
    }
    // Reduces the collected log to its texts, so a test can compare the exact messages and their
    // order.
    std::vector<std::string> Messages()
    {
        std::vector<std::string> out;
        for (const LoggedLine& line : LoggedLines())
            out.push_back(line.message);
        return out;
    }

    GfxDeviceGLES* device = nullptr;
    std::vector<RenderSurfaceBase*> surfaces;
    // A member of the fixture, so it outlives the system that uses it, which TearDown deletes.
    TestSubstanceKit kit;
    SubstanceSystem* system = nullptr;
};

TEST_F(ProceduralTextureGLESTest, PlaceholderIsOpaqueBlueUntilTheFirstGeneration)
{
    // No material is needed for the placeholder: loading alone creates a 1x1 device texture and
    // makes the texture findable by its ID.
    ProceduralTexture* texture = Output(nullptr, 1);
    texture->OnAfterLoad(0);
    EXPECT_EQ(texture->GetState(), kProceduralTexturePlaceholder);
    EXPECT_EQ(texture->GetOutput().uploadFlags & kProceduralHasDeviceTexture, kProceduralHasDeviceTexture);
    EXPECT_EQ(Texture::FindTextureByID(texture->GetTextureID()), texture);
    EXPECT_EQ(SampleLevel(texture->GetTextureID(), 1, 1, 0), (Pixels{0, 0, 255, 255}));
    texture->SelectUploadFormat();
    EXPECT_EQ(texture->GetOutput().uploadFormat, kTexFormatRGBA32);

    const uint8_t orange[4] = {255, 128, 0, 255};
    SubstanceGeneratedTexture generated = Generated(2, 2, 1, orange);
    texture->UploadGenerated(generated);
    // UploadGenerated does not take over the pixels; the caller still has to release them.
    system->ReleasePixels(generated);
    EXPECT_EQ(texture->GetState(), kProceduralTextureGenerated);
    EXPECT_EQ(SampleLevel(texture->GetTextureID(), 2, 2, 0), Repeat({255, 128, 0, 255}, 4));
}

TEST_F(ProceduralTextureGLESTest, SameLayoutReusesTheDeviceTextureAnotherRecreatesIt)
{
    ProceduralTexture* texture = Output(nullptr, 1);
    texture->OnAfterLoad(0);
    struct Step
    {
        int width, height;
        uint8_t rgba[4];
        uint32_t option;
    };
    // The rows build on each other, as one texture goes through them all. The first replaces the
    // 1x1 placeholder and the third changes the width from 4 to 8, so both report option 2. The
    // second keeps 4x4 and reports 0, yet its new colour must still arrive.
    const Step steps[] = {
        {4, 4, {10, 20, 30, 255}, 2},
        {4, 4, {40, 50, 60, 255}, 0},
        {8, 4, {70, 80, 90, 255}, 2},
    };
    for (const Step& step : steps)
    {
        SubstanceGeneratedTexture generated = Generated(step.width, step.height, 1, step.rgba);
        texture->UploadGenerated(generated);
        system->ReleasePixels(generated);
        EXPECT_EQ(texture->GetLastUploadOption(), step.option) << step.width;
        EXPECT_EQ(texture->GetGLWidth(), step.width);
        EXPECT_EQ(SampleLevel(texture->GetTextureID(), step.width, step.height, 0),
                  Repeat({step.rgba[0], step.rgba[1], step.rgba[2], step.rgba[3]}, step.width * step.height));
    }
}

TEST_F(ProceduralTextureGLESTest, FullChainAskedAs0)
{
    ProceduralTexture* texture = Output(nullptr, 1);
    texture->OnAfterLoad(0);
    const uint8_t green[4] = {0, 200, 0, 255};
    SubstanceGeneratedTexture generated = Generated(256, 128, 0, green);
    texture->UploadGenerated(generated);
    system->ReleasePixels(generated);
    // The 0 passed in has been replaced by the real count: 256 halves down to 1 in nine levels.
    EXPECT_EQ(generated.mipCount, 9);
    EXPECT_EQ(texture->GetMipCount(), 9);
    EXPECT_TRUE(texture->HasMipMaps());
    device->SetTextureParams(texture->GetTextureID(), kTexDim2D, 0, 1, 0, 0.0f, true, 0, 1);
    // Level 8 is the last of the nine and a single texel; finding green there shows that the
    // upload reached the end of the chain.
    EXPECT_EQ(SampleLevel(texture->GetTextureID(), 256, 128, 8), (Pixels{0, 200, 0, 255}));
}

TEST_F(ProceduralTextureGLESTest, ReadBackRefusals)
{
    struct Case
    {
        int format;
        uint32_t flags;
        const char* warning;
    };
    // Each row breaks one condition and meets the other: the first is readable with the wrong
    // format, the second has the right format but is not readable. The specific warning comes
    // first, followed by the general message.
    const Case cases[] = {
        {0, kProceduralReadable, "Substance Stone should be set to RAW in order to use GetPixels32 on its texture outputs."},
        {1, 0, "The isReadable property of Substance Stone should be set to true in order to use GetPixels32 on its texture outputs."},
    };
    for (const Case& c : cases)
    {
        ProceduralMaterial* material = MakeMaterial(c.flags);
        ProceduralTexture* texture = Output(material, c.format);
        // A 2x2 level at four bytes per texel takes 16 bytes, which is what the data holds, so the
        // refusal cannot come from missing pixels.
        texture->GetBakedParameters() = TextureParameters{2, 2, 1, kTexFormatRGBA32};
        texture->GetBakedData().assign(16, 0x55);
        // The texture is not loaded here, so the material that ExtractImage consults is set by
        // hand.
        texture->SetMaterial(material);
        LoggedLines().clear();
        Pixels out(16, 0xCD);
        ImageReference image(2, 2, 8, kTexFormatRGBA32, out.data());
        EXPECT_FALSE(texture->ExtractImage(image, 0, false, 0));
        EXPECT_EQ(Messages(), (std::vector<std::string>{c.warning, "Texture data not accessible."}));
        EXPECT_EQ(LoggedLines().back().instanceID, texture->GetInstanceID());
        // A refused read must leave the caller's buffer untouched.
        EXPECT_EQ(out, Pixels(16, 0xCD));
    }
}

TEST_F(ProceduralTextureGLESTest, ReadableOutputReadsBackAndReloadsFromItsFile)
{
    // Stored: the material and its output with 2x2 pixels of its own.
    {
        ProceduralMaterial* material = MakeMaterial(kProceduralReadable, 1);
        ProceduralTexture* texture = Output(material, 1);
        texture->GetMaterialReference() = material;
        texture->GetBakedParameters() = TextureParameters{2, 2, 1, kTexFormatRGBA32};
        // Red, green, blue and white: four different texels, so swapped rows or columns would show
        // in the final comparison.
        texture->GetBakedData() = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        SubstanceArchive* archive = material->GetArchive();
        WriteFile("procedural.assets", {{material, 1}, {texture, 2}, {archive, 3}});
    }
    PPtr<ProceduralMaterial> reference;
    // The objects are reached through the file: the first material's path gives an instance ID,
    // and the reference turns it into an object together with its output.
    reference.SetInstanceID(pm().LookupInstanceIDByPath("procedural.assets", 1));
    ProceduralMaterial* material = reference;
    ASSERT_NE(material, nullptr);
    ASSERT_EQ(material->GetTextures().size(), 1u);
    ProceduralTexture* texture = material->GetTextures()[0];
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetMaterial(), material);
    // With behavior 1 the output is generated on load, although it has stored pixels of its own.
    system->WaitForAll();
    ASSERT_EQ(texture->GetState(), kProceduralTextureGenerated);

    // The generated pixels were kept: they read back, rows as stored.
    Pixels out(4 * 4 * 4, 0xCD);
    ImageReference image(4, 4, 16, kTexFormatRGBA32, out.data());
    EXPECT_TRUE(texture->ExtractImage(image, 0, false, 0));
    // One colour over 4x4 texels, not the four stored ones, shows that the read-back serves the
    // generated pixels.
    EXPECT_EQ(out, Repeat({0x10, 0x20, 0x30, 0xFF}, 16));

    // Uploading the kept pixels drops them; the next upload reads the file.
    texture->UnloadFromGfxDevice(false);
    EXPECT_EQ(texture->GetState(), kProceduralTextureNone);
    // The device texture is gone, so this upload has to use the pixels kept in memory. It empties
    // them, which sets up the next step.
    texture->UploadToGfxDevice();
    EXPECT_EQ(texture->GetState(), kProceduralTextureBaked);
    EXPECT_TRUE(texture->GetBakedData().empty());
    texture->UnloadFromGfxDevice(false);
    // With nothing left in memory, the pixels can come only from the file. The width of 2 and the
    // four colours below tell them apart from the 4x4 generated image.
    texture->UploadToGfxDevice();
    EXPECT_EQ(texture->GetState(), kProceduralTextureBaked);
    EXPECT_EQ(texture->GetGLWidth(), 2);
    EXPECT_EQ(SampleLevel(texture->GetTextureID(), 2, 2, 0), (Pixels{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}));
}

TEST_F(ProceduralTextureGLESTest, StoredPixelsShorterThanTheirParametersAreRefused)
{
    struct Case
    {
        TextureParameters parameters;
        size_t bytes;
    };
    // Needed against given: 2x2 takes 16 bytes, not 8; a second level adds 4, making 20, not 16.
    // The huge width times 2 times 4 does not fit in 32 bits, so a wrapped size must not pass as
    // small. The last two rows name an unknown format and 40 levels, where 2x2 has only two.
    const Case cases[] = {
        {{2, 2, 1, kTexFormatRGBA32}, 8},
        {{2, 2, 2, kTexFormatRGBA32}, 16},
        {{0x7FFFFFFF, 2, 1, kTexFormatRGBA32}, 16},
        {{2, 2, 1, 9999}, 16},
        {{2, 2, 40, kTexFormatRGBA32}, 16},
    };
    for (const Case& c : cases)
    {
        // Readable, and with output format 1, so the two refusals tested earlier do not apply and
        // the stored data alone decides.
        ProceduralMaterial* material = MakeMaterial(kProceduralReadable, 3);
        ProceduralTexture* texture = Output(material, 1);
        texture->SetMaterial(material);
        texture->GetBakedParameters() = c.parameters;
        texture->GetBakedData().assign(c.bytes, 0x77);
        Pixels out(16, 0xCD);
        ImageReference image(2, 2, 8, kTexFormatRGBA32, out.data());
        LoggedLines().clear();
        EXPECT_FALSE(texture->ExtractImage(image, 0, false, 0));
        EXPECT_EQ(Messages(), std::vector<std::string>{"Texture data not accessible."});
        // Cleared between the two calls, so each message is tied to its own path: first reading,
        // then loading. Loading reports the texture by name and falls back to the placeholder.
        LoggedLines().clear();
        texture->OnAfterLoad(0);
        EXPECT_EQ(Messages(), std::vector<std::string>{"ProceduralTexture Stone_Diffuse: stored pixels do not cover their parameters"});
        EXPECT_EQ(LoggedLines()[0].instanceID, texture->GetInstanceID());
        EXPECT_EQ(texture->GetState(), kProceduralTexturePlaceholder);
    }
    // A texture naming a material that does not exist: the placeholder, no read-back.
    ProceduralTexture* orphan = Output(nullptr, 1);
    // An ID without an object behind it, unlike the null reference of the textures made without a
    // material.
    orphan->GetMaterialReference().SetInstanceID(999999);
    orphan->OnAfterLoad(0);
    EXPECT_EQ(orphan->GetMaterial(), nullptr);
    EXPECT_EQ(orphan->GetState(), kProceduralTexturePlaceholder);
    Pixels out(16, 0xCD);
    ImageReference image(2, 2, 8, kTexFormatRGBA32, out.data());
    // The parameters describe a valid 2x2 image, but no pixels are given to go with them.
    orphan->GetBakedParameters() = TextureParameters{2, 2, 1, kTexFormatRGBA32};
    LoggedLines().clear();
    EXPECT_FALSE(orphan->ExtractImage(image, 0, false, 0));
    EXPECT_EQ(LoggedLines().back().message, "Texture data not accessible.");

    // Output formats past the four are the first.
    ProceduralTexture* texture = Output(nullptr, 7);
    texture->SelectUploadFormat();
    EXPECT_EQ(texture->GetOutput().format, 0);
    EXPECT_EQ(texture->GetOutput().uploadFormat, 33);
}
}  // namespace
