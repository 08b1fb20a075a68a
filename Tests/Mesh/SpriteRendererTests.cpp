// The sprite renderer: its stored form, bounds that ignore the flip, the forced transform type,
// scene membership through the renderer base, and the tint's bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Tests/Graphics/RecordingGfxDevice.h"
#include "Tests/Mesh/SpriteRendererTestSupport.h"
#include "Tests/Serialize/ObjectStreamTestSupport.h"

namespace
{
// Appends the low byte first, so 1 becomes 01 00 00 00; the expected stream in the first test is
// built from these little-endian words.
void U32(Bytes& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Copies the bit pattern with memcpy rather than converting the value, so 1.0f goes out as 00 00
// 80 3F and the comparison is exact to the last bit.
void F32(Bytes& out, float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    U32(out, bits);
}
}

// Builds the expected stream by hand, field by field, and compares it with what the renderer
// writes. The same bytes, changed in one place, then go through the reader into a second renderer.
// A field added, moved or realigned in the transfer shows up here as a mismatch.
TEST_F(SpriteRendererTest, StreamedFormWithFlipX)
{
    Sprite* sprite = MakeSprite();
    SpriteRenderer* r = MakeRenderer("Badge", sprite);
    r->SetColor(ColorRGBAf(0.5f, 0.25f, 1.0f, 0.75f));
    r->SetFlipX(true);
    // With this flag the stream starts straight at m_Enabled, with no reference to the owning game
    // object before it. The read below has to pass the same flag, or it would expect a different
    // layout.
    const Bytes bytes = WriteObjectStream(*r, kTransferNoGameObjectLinks);

    Bytes expected = {1, 0, 0, 0,               // m_Enabled, aligned
                      0, 0, 0, 0,               // no shadows cast or received, aligned
                      0xFF, 0xFF, 0xFF, 0xFF};  // both lightmap indices
    // Two groups of four floats, 1, 1, 0, 0 in each, so 32 bytes in total.
    for (float v : {1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f})
        F32(expected, v);  // both lightmap tiling offsets
    for (uint32_t v : {1u, 0u, 0u, 0u,  // one material slot, empty (no default material yet)
                       0u,              // no subset table
                       0u, 0u, 0u})     // static batch root
        U32(expected, v);
    expected.insert(expected.end(), {0, 0, 0, 0});  // light probes off, aligned
    for (uint32_t v : {0u,              // m_ReflectionProbeUsage
                       0u, 0u, 0u,      // m_ProbeAnchor
                       0u})             // m_SortingLayerID
        U32(expected, v);
    expected.insert(expected.end(), {0, 0, 0, 0});  // m_SortingOrder, aligned
    // A reference takes three words in this stream: the instance ID, then two zero words. The
    // empty material slot above has the same three-word shape, all zero.
    U32(expected, static_cast<uint32_t>(sprite->GetInstanceID()));
    U32(expected, 0);
    U32(expected, 0);
    for (float v : {0.5f, 0.25f, 1.0f, 0.75f})
        F32(expected, v);
    // The two flips are the last bytes and no padding follows them. That is why the last byte of
    // the stream can be addressed as m_FlipY further down.
    expected.insert(expected.end(), {1, 0});  // m_FlipX, m_FlipY
    EXPECT_EQ(bytes, expected);

    // Made without a sprite and with no colour or flip set, so the values checked below have to
    // come from the stream.
    SpriteRenderer* read = MakeRenderer("Read", nullptr);
    Bytes stored = expected;
    stored[stored.size() - 1] = 1;  // m_FlipY too
    ReadObjectStream<StreamedReadTransfer>(*read, stored, kTransferNoGameObjectLinks);
    EXPECT_TRUE(read->GetFlipX());
    EXPECT_TRUE(read->GetFlipY());
    EXPECT_EQ(read->GetSpriteID(), sprite->GetInstanceID());
    EXPECT_EQ(read->GetColor(), ColorRGBAf(0.5f, 0.25f, 1.0f, 0.75f));
    EXPECT_EQ(read->GetMaterialCount(), 1);
}

// Registers the renderer through the dirty-renderer update, then compares the box held by the
// scene with the box the renderer computes after flips and a mirrored scale.
TEST_F(SpriteRendererTest, JoinsTheSceneWithTheSpriteBoundsWhateverTheFlip)
{
    Sprite* sprite = MakeSprite();
    SpriteRenderer* r = MakeRenderer("Badge", sprite);
    Transform& t = *static_cast<Transform*>(r->GetGameObject().FindTransform());
    t.SetLocalPosition(Vector3f(-1.5f, 0.5f, 0.0f));
    // Setting the position does not add the renderer to the scene; the index stays -1 until the
    // dirty renderers are updated.
    EXPECT_EQ(r->GetSceneIndex(), -1);
    Renderer::UpdateDirtyRenderers(true);
    // An ASSERT, because the next line reads element 0 of the scene's bounds and must not run if
    // the renderer did not join.
    ASSERT_EQ(r->GetSceneIndex(), 0);
    const AABB& bounds = GetRendererScene().GetBounds()[0];
    ExpectNear(bounds.m_Center, Vector3f(-1.5f, 0.5f, 0.0f));
    // Extents are half sizes: around x = -1.5 the box runs from -1.66 to -1.34.
    ExpectNear(bounds.m_Extent, Vector3f(0.16f, 0.08f, 0.1f));

    // Mirrored both ways, by flips and by a negative scale: the same box, and a transform type
    // that is non-uniform and never mirrored.
    r->SetFlipX(true);
    r->SetFlipY(true);
    t.SetLocalScale(Vector3f(-1.0f, 1.0f, 1.0f));
    AABB world;
    // Asks the renderer itself, so the result does not wait for another UpdateDirtyRenderers.
    r->GetWorldAABB(world);
    ExpectNear(world.m_Center, Vector3f(-1.5f, 0.5f, 0.0f));
    ExpectNear(world.m_Extent, Vector3f(0.16f, 0.08f, 0.1f));
    // Compares the low three bits only; whatever other bits the transform type carries do not
    // matter to this check.
    EXPECT_EQ(r->GetTransformType() & 7u, 2u);

    // Without a sprite: centre and extent zero.
    r->SetSprite(0);
    // Reuses the box filled above, so a zero extent also shows that the call overwrites its output
    // when there is no sprite.
    r->GetWorldAABB(world);
    ExpectNear(world.m_Extent, Vector3f(0.0f, 0.0f, 0.0f));
}

TEST_F(SpriteRendererTest, NewRendererStartsWithoutShadowsOrProbes)
{
    SpriteRenderer* r = MakeRenderer("Badge", nullptr);
    EXPECT_EQ(r->GetRendererKind(), kRendererKindSprite);
    EXPECT_EQ(r->GetLightProbeUsage(), 0);
    EXPECT_EQ(r->GetMaterialCount(), 1);
    EXPECT_EQ(r->GetSpriteRenderData(), nullptr);
    // A sprite whose arrays are empty gives no render data either.
    Sprite* empty = NewObjectWithInstanceID<Sprite>(kMemSprites);
    // The sprite is handed over by instance ID, not by pointer; 0 stands for no sprite, as in the
    // bounds test.
    r->SetSprite(empty->GetInstanceID());
    EXPECT_EQ(r->GetSpriteRenderData(), nullptr);
}

// Needs no fixture, since the conversion takes just a colour and a colour space number and touches
// no renderer.
TEST(SpriteVertexColorTest, LinearSpaceConvertsTheTintFromGamma)
{
    struct Case
    {
        ColorRGBAf color;
        int colorSpace;
        ColorRGBA32 expected;
    };
    // In the rows, 1 selects linear space and 0 leaves the tint in gamma. For 0.5 in linear space:
    // ((0.5 + 0.055) / 1.055)^2.4 = 0.214, times 255 is 54.6, rounded to 55. In gamma space 0.5 *
    // 255 = 127.5 rounds up to 128, which is also what alpha gives in both spaces.
    const Case cases[] = {
        {{0.5f, 0.5f, 0.5f, 0.5f}, 1, {55, 55, 55, 128}},   // 0.214 of 255; alpha kept
        {{0.5f, 0.5f, 0.5f, 0.5f}, 0, {128, 128, 128, 128}},
        {{0.02f, 1.0f, 0.0f, 1.0f}, 1, {0, 255, 0, 255}},   // 0.02 / 12.92 = 0.0015: 0.9 of a byte
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetSpriteVertexColor(c.color, c.colorSpace), c.expected) << c.color.r << " in space " << c.colorSpace;
}


// Follows the property sheet through a change of sprite: main texture, texel size and alpha split
// have to switch together as soon as SetSprite returns, with no update call in between.
TEST_F(SpriteRendererTest, TheSheetFollowsTheSpritesTexturesAndAlphaSplit)
{
    // Installed before the first texture is created and taken out after the last one is destroyed,
    // so texture work in this test goes to the recording device.
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    auto texture = [](int width, int height) {
        Texture2D* t = NewObjectWithInstanceID<Texture2D>(kMemTexture);
        // EXPECT and not ASSERT: gtest's ASSERT macros return without a value, which does not
        // compile in a lambda that returns a pointer.
        EXPECT_TRUE(t->InitTexture(width, height, kTexFormatRGBA32, 0, 1, -1, nullptr));
        return t;
    };
    Texture2D* main = texture(32, 16);
    Texture2D* alpha = texture(32, 16);
    // A different size from the main texture, so a texel size left over from the first sprite
    // would be noticed.
    Texture2D* other = texture(64, 8);
    ASSERT_NE(main->GetTextureID(), other->GetTextureID());
    Sprite* split = MakeSprite();
    split->GetRenderData().texture = PPtr<Texture2D>(main);
    split->GetRenderData().alphaTexture = PPtr<Texture2D>(alpha);
    Sprite* plain = MakeSprite();
    plain->GetRenderData().texture = PPtr<Texture2D>(other);

    SpriteRenderer* r = MakeRenderer("Badge", split);
    const int32_t mainTex = FastPropertyName::FromString("_MainTex");
    const int32_t texelSize = FastPropertyName::FromString("_MainTex_TexelSize");
    const int32_t alphaTex = FastPropertyName::FromString("_AlphaTex");
    const int32_t alphaSplit = FastPropertyName::FromString("_AlphaSplitEnabled");
    // Fetches the sheet anew on each call instead of keeping a pointer across SetSprite. The
    // ASSERT inside leaves just this lambda, not the test.
    auto check = [&](Texture2D* expectedMain, Vector4f expectedTexel, float expectedSplit) {
        const ShaderPropertySheet* sheet = r->GetCustomProperties();
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->GetTextureAt(sheet->FindTextureOffset(mainTex)).textureID, expectedMain->GetTextureID());
        const Vector4f texel = sheet->GetVectorAt(sheet->FindVectorOffset(texelSize));
        // Exact float comparison is sound here because the sizes are powers of two: 1/32 and 1/16
        // have exact binary forms.
        EXPECT_EQ((std::vector<float>{texel.x, texel.y, texel.z, texel.w}),
                  (std::vector<float>{expectedTexel.x, expectedTexel.y, expectedTexel.z, expectedTexel.w}));
        EXPECT_EQ(sheet->GetFloatAt(sheet->FindFloatOffset(alphaSplit)), expectedSplit);
    };
    check(main, Vector4f(1.0f / 32, 1.0f / 16, 32, 16), 1.0f);
    EXPECT_EQ(r->GetCustomProperties()->GetTextureAt(r->GetCustomProperties()->FindTextureOffset(alphaTex)).textureID,
              alpha->GetTextureID());
    const uint32_t hash = r->GetCustomProperties()->GetHash();
    // Another sprite (as animation sets it): the other texture at once, the split off again.
    r->SetSprite(plain->GetInstanceID());
    // The plain sprite was given no alpha texture, so the split value must fall back from 1 to 0
    // rather than keep the earlier sprite's setting.
    check(other, Vector4f(1.0f / 64, 1.0f / 8, 64, 8), 0.0f);
    // A hash that stayed the same would hide the texture change from code that compares sheets by
    // hash.
    EXPECT_NE(r->GetCustomProperties()->GetHash(), hash);
    // Destroys the users before what they refer to: the renderer, then the sprites, then the
    // textures. The device is removed last because the textures were created on it.
    for (Object* o : std::initializer_list<Object*>{r, split, plain, main, alpha, other})
        DestroyObjectLowLevel(o);
    SetGfxDevice(nullptr);
}
