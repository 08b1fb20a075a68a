// Sprites: the stored form read from hand-typed bytes and written back, bounds, pivot,
// texture-coordinate regeneration per packing rotation, copy-on-write, the script-facing UVs.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/Textures/RecordingTextureTest.h"
#include "Tests/Graphics/RecordingGfxDevice.h"
#include "Tests/Serialize/ObjectStreamTestSupport.h"

namespace
{
// Checks Sprite and its SpriteRenderData against bytes and numbers worked out by hand. The fixture
// makes sprites and textures on the recording device, and two small writers build the stored form
// that is read into a sprite and must come back out byte for byte. Texture coordinates live in a
// counted block that other holders can share, so regenerating them depends both on the dirty flag
// and on who else holds the block.
class SpriteTest : public RecordingTextureTest
{
protected:
    Sprite* Make() { return NewObjectWithInstanceID<Sprite>(kMemSprites); }
    Texture2D* Texture(int width, int height)
    {
        Texture2D* texture = NewObjectWithInstanceID<Texture2D>(kMemTexture);
        EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1, -1, nullptr));
        return texture;
    }
};

void F(Bytes& out, float v)
{
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    out.insert(out.end(), b, b + 4);
}
void I(Bytes& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
}

TEST_F(SpriteTest, StreamedFormReadFromTypedBytesAndWrittenBack)
{
    Bytes bytes;
    I(bytes, 0);  // empty name
    for (float v : {0.0f, 0.0f, 32.0f, 16.0f, 1.0f, 2.0f, 4.0f, 4.0f, 4.0f, 4.0f, 100.0f})
        F(bytes, v);  // rect, offset, border, pixels per unit
    I(bytes, 1);      // extrude
    bytes.insert(bytes.end(), {1, 0, 0, 0});  // polygon, aligned
    // Two null references of 12 bytes each, the 64-bit path id written as two zero halves.
    for (int i = 0; i < 2; ++i)
    {
        I(bytes, 0);  // file id
        I(bytes, 0);  // path id
        I(bytes, 0);
    }
    // Only positions are stored, three floats a vertex; the vertices' uv has no bytes in the
    // stream.
    I(bytes, 2);  // two vertices
    for (float v : {0.16f, 0.08f, 0.0f, -0.16f, -0.08f, 0.0f})
        F(bytes, v);
    // Three 16-bit indices 0, 1, 1 take 6 bytes, so two zeros follow to reach a multiple of 4.
    I(bytes, 3);  // three indices, then alignment
    bytes.insert(bytes.end(), {0, 0, 1, 0, 1, 0, 0, 0});
    for (float v : {0.0f, 0.0f, 32.0f, 16.0f, 0.0f, 0.0f})
        F(bytes, v);  // texture rect, its offset
    // 0x11 is 1 + (4 << 2): bit 0 marks the sprite packed and the rotation starts at bit 2.
    I(bytes, 0x11);   // packed tightly, rotation 4
    for (float v : {100.0f, 16.0f, 100.0f, 8.0f})
        F(bytes, v);

    Sprite* sprite = Make();
    ReadObjectStream<StreamedReadTransfer>(*sprite, bytes);
    EXPECT_EQ(sprite->GetRect().width, 32.0f);
    EXPECT_EQ(sprite->GetOffset().y, 2.0f);
    EXPECT_EQ(sprite->GetBorder().w, 4.0f);
    EXPECT_EQ(sprite->GetPixelsToUnits(), 100.0f);
    SpriteRenderData& rd = sprite->GetRenderData();
    ASSERT_EQ(rd.GetSharedData().vertices.size(), 2u);
    EXPECT_EQ(rd.GetSharedData().vertices[1].pos.x, -0.16f);
    EXPECT_EQ(rd.GetSharedData().indices, (std::vector<uint16_t>{0, 1, 1}));
    EXPECT_TRUE(rd.IsPacked());
    EXPECT_EQ(rd.GetPackingRotation(), 4);
    EXPECT_EQ(rd.uvTransform.w, 8.0f);
    // The round trip also covers fields without a check above, such as extrude and the texture
    // rect.
    EXPECT_EQ(WriteObjectStream(*sprite), bytes);
}

TEST_F(SpriteTest, BoundsAndPivot)
{
    Sprite* sprite = Make();
    sprite->SetRect(Rectf(0.0f, 0.0f, 100.0f, 50.0f));
    AABB bounds = sprite->GetBounds(Vector2f(0.0f, 0.0f));
    EXPECT_FLOAT_EQ(bounds.m_Center.x, 0.0f);
    // Half of 100 pixels at 100 pixels per unit is 0.5; the depth of 0.1 does not come from the
    // rect.
    EXPECT_FLOAT_EQ(bounds.m_Extent.x, 0.5f);
    EXPECT_FLOAT_EQ(bounds.m_Extent.y, 0.25f);
    EXPECT_FLOAT_EQ(bounds.m_Extent.z, 0.1f);
    sprite->SetOffset(Vector2f(10.0f, 0.0f));
    bounds = sprite->GetBounds(Vector2f(0.0f, 0.0f));
    // The centre moves against the offset: -10 / 100 = -0.1.
    EXPECT_FLOAT_EQ(bounds.m_Center.x, -0.1f);
    EXPECT_FLOAT_EQ(bounds.m_Center.y, 0.0f);
    // A negative width still gives a positive half-size.
    sprite->SetRect(Rectf(0.0f, 0.0f, -100.0f, 50.0f));
    EXPECT_FLOAT_EQ(sprite->GetBounds(Vector2f(0.0f, 0.0f)).m_Extent.x, 0.5f);

    sprite->SetOffset(Vector2f(0.0f, 0.0f));
    sprite->GetRenderData().textureRect = Rectf(8.0f, 4.0f, 32.0f, 16.0f);
    EXPECT_FLOAT_EQ(sprite->GetPivot().x, 0.5f);
    EXPECT_FLOAT_EQ(sprite->GetPivot().y, 0.5f);
    // Bits 4 to 6 are masked out of the request: 0xFF becomes 0x8F.
    EXPECT_EQ(Sprite::GetDrawChannels(0xFF), 0x8Fu);
}

TEST_F(SpriteTest, TextureCoordinatesPerRotationAndCopyOnWrite)
{
    Sprite* sprite = Make();
    SpriteRenderData& rd = sprite->GetRenderData();
    rd.texture = Texture(128, 64);
    rd.GetSharedData().vertices = {SpriteVertex{Vector3f(64.0f, 32.0f, 0.0f), Vector2f()}, SpriteVertex{Vector3f(16.0f, 32.0f, 0.0f), Vector2f()}};
    SharedSpriteRenderData* held = &rd.GetSharedData();
    // With a second holder the block may not be written in place, so GenerateUVs has to move the
    // sprite to its own copy.
    held->AddRef();  // a renderer holding the arrays
    rd.GenerateUVs(Vector2f(0.5f, 0.5f), Rectf(), false);
    EXPECT_FALSE(rd.uvDirty);
    EXPECT_NE(&rd.GetSharedData(), held);
    EXPECT_EQ(held->vertices[0].uv.x, 0.0f);
    // Comes after the check on held, because the sprite has left this block and the release may
    // free it.
    held->Release(kMemSprites);
    EXPECT_FLOAT_EQ(rd.GetSharedData().vertices[0].uv.x, 0.5f);
    EXPECT_FLOAT_EQ(rd.GetSharedData().vertices[0].uv.y, 0.5f);
    // Position over texture size: 16 / 128 = 0.125.
    EXPECT_FLOAT_EQ(rd.GetSharedData().vertices[1].uv.x, 0.125f);

    // Rotation 4 swaps x and y; nothing happens until the flag is set again.
    rd.settingsRaw = 4u << 2;
    rd.GenerateUVs(Vector2f(0.5f, 0.5f), Rectf(), false);
    EXPECT_FLOAT_EQ(rd.GetSharedData().vertices[1].uv.x, 0.125f);
    Sprite::InvalidateAllRenderData();
    EXPECT_TRUE(rd.uvDirty);
    rd.GenerateUVs(Vector2f(0.5f, 0.5f), Rectf(), false);
    // Vertex (16, 32) is read as (32, 16): 32 / 128 and 16 / 64 are both 0.25.
    EXPECT_FLOAT_EQ(rd.GetSharedData().vertices[1].uv.x, 0.25f);
    EXPECT_FLOAT_EQ(rd.GetSharedData().vertices[1].uv.y, 0.25f);

    // Rotation 1 mirrors horizontally: L = 0 + 32 + 0 - 40 * 0.5 = 12; u = (12 - 32) / 128 + 12 / 128 - 64 / 128.
    rd.settingsRaw = 1u << 2;
    rd.textureRect = Rectf(0.0f, 0.0f, 32.0f, 16.0f);
    // The flag is still clear from the last call; passing true regenerates regardless.
    rd.GenerateUVs(Vector2f(0.5f, 0.5f), Rectf(0.0f, 0.0f, 40.0f, 20.0f), true);
    EXPECT_FLOAT_EQ(rd.GetSharedData().vertices[0].uv.x, -72.0f / 128.0f);
    EXPECT_FLOAT_EQ(rd.GetSharedData().vertices[0].uv.y, 0.5f);
}

TEST_F(SpriteTest, ScriptFacingRectangles)
{
    Sprite* sprite = Make();
    SpriteRenderData& rd = sprite->GetRenderData();
    sprite->SetRect(Rectf(0.0f, 0.0f, 40.0f, 20.0f));
    sprite->SetBorder(Vector4f(4.0f, 3.0f, 2.0f, 1.0f));
    rd.textureRect = Rectf(8.0f, 4.0f, 32.0f, 16.0f);
    rd.textureRectOffset = Vector2f(2.0f, 1.0f);
    auto expect4 = [](const Vector4f& v, float x, float y, float z, float w) {
        EXPECT_FLOAT_EQ(v.x, x);
        EXPECT_FLOAT_EQ(v.y, y);
        EXPECT_FLOAT_EQ(v.z, z);
        EXPECT_FLOAT_EQ(v.w, w);
    };
    expect4(sprite->GetOuterUV(), 0.0f, 0.0f, 1.0f, 1.0f);  // no texture
    expect4(sprite->GetInnerUV(), 0.0f, 0.0f, 1.0f, 1.0f);
    rd.texture = Texture(128, 64);
    // 8 / 128, 4 / 64, then the far edges 40 / 128 and 20 / 64.
    expect4(sprite->GetOuterUV(), 0.0625f, 0.0625f, 0.3125f, 0.3125f);
    // Borders count from the untrimmed rect, which starts at 8 - 2 = 6: left 6 + 4 = 10, right 6 +
    // 40 - 2 = 44, both over 128.
    expect4(sprite->GetInnerUV(), 0.078125f, 0.09375f, 0.34375f, 0.34375f);
    // Right is 40 - 32 - 2 = 6 and top is 20 - 16 - 1 = 3.
    expect4(sprite->GetPadding(), 2.0f, 1.0f, 6.0f, 3.0f);
    // Opposite borders added: 4 + 2 and 3 + 1.
    EXPECT_FLOAT_EQ(sprite->GetMinSize().x, 6.0f);
    EXPECT_FLOAT_EQ(sprite->GetMinSize().y, 4.0f);
}
