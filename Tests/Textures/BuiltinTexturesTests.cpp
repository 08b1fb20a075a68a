// The textures made in code, on the recording device: texel values worked out from their
// formulas, formats by device support, and the device's built-in texture properties.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/Graphics/BuiltinShaderParams.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/Textures/RecordingTextureTest.h"
#include "Tests/Graphics/RecordingGfxDevice.h"

namespace
{
class BuiltinTexturesTest : public RecordingTextureTest
{
protected:
    void TearDown() override
    {
        // The built-in textures live beyond a single test, so they are released here, before the
        // base fixture is taken down, and the next test can make them again under other
        // capabilities.
        CleanupBuiltinTextures();
        RecordingTextureTest::TearDown();
    }
    // Searches all live objects, since some built-in textures have no getter. Cubemap derives from
    // Texture2D, so a cube map of that name would match too. Null when no name matches.
    Texture2D* Named(const char* name)
    {
        std::vector<int32_t> ids;
        CollectAllLiveInstanceIDs(ids);
        for (int32_t id : ids)
            if (auto* texture = dynamic_cast<Texture2D*>(Object::IDToPointer(id)); texture != nullptr && std::string(texture->GetName()) == name)
                return texture;
        return nullptr;
    }
    static const uint8_t* Texels(Texture2D* texture) { return texture->GetSharedData()->GetData(); }
};
}

TEST_F(BuiltinTexturesTest, WithoutVolumeTexturesOrSixteenBitFormat)
{
    // Capabilities must be set before the textures are made, because formats and the volume
    // defaults are chosen at that point.
    GetGraphicsCaps().has3DTextures = false;
    GetGraphicsCaps().supportsTextureFormat[9] = false;
    InitializeBuiltinTextures();

    Texture2D* halo = GetBuiltinHaloTexture();
    ASSERT_NE(halo, nullptr);
    EXPECT_EQ(Texels(halo)[0], 0);
    // Row 32, column 16, with 64 one-byte texels to a row.
    EXPECT_EQ(Texels(halo)[32 * 64 + 16], 195);
    Texture2D* attenuation = GetBuiltinAttenuationTexture();
    ASSERT_EQ(attenuation->GetTextureFormat(), kTexFormatAlpha8);
    EXPECT_EQ(Texels(attenuation)[0], 255);
    EXPECT_EQ(Texels(attenuation)[512], 19);
    EXPECT_EQ(attenuation->GetSettings().m_WrapMode, 1);

    // Patterns 7 and 8 of the dither mask set 7 and 9 texels.
    const uint8_t* dither = Texels(Named("PalvoDitherMask2D"));
    int seven = 0, eight = 0;
    for (int j = 0; j < 16; ++j)
    {
        // A pattern takes 16 bytes in a row, so pattern 7 starts at byte 112 and pattern 8 at 128.
        // Each comparison adds 1 for a set texel.
        seven += dither[16 * 7 + j] == 255;
        eight += dither[16 * 8 + j] == 255;
    }
    EXPECT_EQ(seven, 7);
    EXPECT_EQ(eight, 9);
    EXPECT_EQ(Named("PalvoDitherMask2D")->GetSettings().m_FilterMode, 0);

    // The first generator step: w = 0x714AC516, angle 2pi * 0x4AC516 / 0x7FFFFF.
    const uint8_t* rotation = Texels(Named("PalvoRandomRotation"));
    // The angle is about 210.3 degrees, with cosine -0.8635 and sine -0.5044. Mapping -1..1 to
    // 0..255 gives 17.4 for the cosine, 191.8 for minus the sine and 63.2 for the sine, so the
    // four bytes hold cos, -sin, sin, cos.
    EXPECT_EQ(std::vector<uint8_t>(rotation, rotation + 4), (std::vector<uint8_t>{17, 192, 63, 17}));

    EXPECT_EQ(Named("PalvoRed")->GetSharedData()->GetMipCount(), 3);
    EXPECT_EQ(Named("PalvoWhite")->GetSharedData()->GetMipCount(), 1);
    EXPECT_EQ(Named("PalvoWhite")->GetSettings().m_Aniso, 0);
    EXPECT_EQ(GetBuiltinWhiteTexture()->GetStoredColorSpace(), 1);

    const TextureID default2D = Named("PalvoDefault2D")->GetTextureID();
    // Index 3 is the volume default, which stays 0 when the device has no volume textures.
    EXPECT_EQ(GetDefaultTextureID(3), 0);
    EXPECT_EQ(GetDefaultTextureID(2), default2D);
    EXPECT_EQ(GetDefaultTextureID(5), default2D);
    EXPECT_EQ(GetDefaultTexEnv(2).textureID, default2D);
    // The two lookups differ for index 5: the ID lookup falls back to the 2D default, while the
    // texture environment stays without a texture.
    EXPECT_EQ(GetDefaultTexEnv(5).textureID, 0);
    EXPECT_NE(GetDefaultTextureID(4), 0);

    const BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    // In an environment the first value is the texture and the second its dimension. Without
    // volume textures the dither mask property has neither.
    EXPECT_EQ(values.GetTexEnv(15).values[0], 0);  // "_DitherMaskLOD"
    EXPECT_EQ(values.GetTexEnv(15).values[1], 0);
    EXPECT_EQ(values.GetTexEnv(0).values[0], GetBuiltinWhiteTexture()->GetTextureID());
    EXPECT_EQ(values.GetTexEnv(0).values[1], kTexDim2D);
    EXPECT_EQ(values.GetTexEnv(19).values[0], GetBuiltinBlackCubeTextureID());
    EXPECT_EQ(values.GetTexEnv(19).values[1], kTexDimCube);
    EXPECT_EQ(GetBuiltinBlackCubeTexture()->GetSettings().m_WrapMode, 1);
}

TEST_F(BuiltinTexturesTest, SixteenBitUnitsAndVolumeDefaults)
{
    GetGraphicsCaps().has3DTextures = true;
    GetGraphicsCaps().supportsTextureFormat[9] = true;
    InitializeBuiltinTextures();
    Texture2D* attenuation = GetBuiltinAttenuationTexture();
    ASSERT_EQ(attenuation->GetTextureFormat(), 9);
    uint16_t texel = 0;
    // Texels are two bytes wide here, so texel 512 starts at byte 1024. Copying avoids reading a
    // 16-bit value through a byte pointer.
    std::memcpy(&texel, Texels(attenuation) + 2 * 512, 2);
    // The same brightness as in the 8-bit case: 4854 / 65535 is 0.0741, and 0.0741 x 255 = 18.9
    // rounds to the 19 expected there.
    EXPECT_EQ(texel, 4854);
    EXPECT_NE(GetDefaultTextureID(3), 0);
    EXPECT_EQ(device.GetBuiltinParamValues().GetTexEnv(15).values[1], kTexDim3D);
    // A second call makes nothing new.
    const TextureID white = GetBuiltinWhiteTexture()->GetTextureID();
    // Must keep the existing textures: IDs already handed to the device's built-in properties
    // would otherwise go stale.
    InitializeBuiltinTextures();
    EXPECT_EQ(GetBuiltinWhiteTexture()->GetTextureID(), white);
}
