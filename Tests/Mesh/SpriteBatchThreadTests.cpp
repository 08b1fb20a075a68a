// Sprites drawn on the recording device: one at a time, and batched through geometry jobs that
// run on job threads while the main thread waits for their fence.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Graphics/GfxDeviceOperations.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Tests/Graphics/RecordingGfxDevice.h"
#include "Tests/Mesh/SpriteRendererTestSupport.h"

namespace
{
// Fixture that puts the recording device in place of a real one and starts two job workers. The
// bound channels make a vertex of 24 bytes: position at 0, colour at 12 and texture coordinates at
// 16.
class SpriteDrawTest : public SpriteRendererTest
{
protected:
    void SetUp() override
    {
        SpriteRendererTest::SetUp();
        CreateJobQueue(2);
        SetGfxDevice(&device);
        channels.Clear();
        channels.Bind(kShaderChannelVertex, 0);
        channels.Bind(kShaderChannelColor, 1);
        channels.Bind(kShaderChannelTexCoord0, 2);
    }
    void TearDown() override
    {
        // The base class cleans up first, while the device and the job queue are still there. The
        // device is then unset, because it is a member and dies with the fixture.
        SpriteRendererTest::TearDown();
        SetGfxDevice(nullptr);
        DestroyJobQueue();
    }

    // A sprite of n vertices along x (vertex i at (i, 0, 0)) and n indices 0..n-1.
    Sprite* LongSprite(uint16_t n)
    {
        Sprite* sprite = NewObjectWithInstanceID<Sprite>(kMemSprites);
        SharedSpriteRenderData& shared = sprite->GetRenderData().GetSharedData();
        for (uint16_t i = 0; i < n; ++i)
        {
            shared.vertices.push_back({{static_cast<float>(i), 0.0f, 0.0f}, {0.0f, 0.0f}});
            shared.indices.push_back(i);
        }
        return sprite;
    }

    // Reads the range back from the raw bytes in the last argument of each recorded draw. Only the
    // first range of a call is taken.
    std::vector<DrawBuffersRange> Draws()
    {
        std::vector<DrawBuffersRange> out;
        for (const GfxCall& call : device.CallsOf(kGfxOpDrawBuffers))
        {
            const std::vector<uint8_t>& bytes = std::get<std::vector<uint8_t>>(call.args.back());
            DrawBuffersRange range;
            std::memcpy(&range, bytes.data(), sizeof(range));
            out.push_back(range);
        }
        return out;
    }

    // Takes a byte offset and copies, since the bytes need not be aligned for a float. There is no
    // bounds check, so callers first make sure of the size.
    static float FloatAt(const std::vector<uint8_t>& bytes, size_t offset)
    {
        float v;
        std::memcpy(&v, bytes.data() + offset, 4);
        return v;
    }
    // Unlike FloatAt, this counts in 16-bit indices, not in bytes.
    static uint16_t IndexAt(const std::vector<uint8_t>& bytes, size_t index)
    {
        uint16_t v;
        std::memcpy(&v, bytes.data() + index * 2, 2);
        return v;
    }

    RecordingGfxDevice device;
    VertexChannelBindings channels;
};
}

// A draw holds 81 sprites because 81 * 400 = 32400 vertices still fit and 82 * 400 = 32800 do not.
// A change of that limit or of the 64 sprites per job changes the numbers below.
TEST_F(SpriteDrawTest, HundredSpritesOfFourHundredVerticesDrawAsEightyOneAndNineteen)
{
    Sprite* sprite = LongSprite(400);
    std::vector<SpriteRenderer*> renderers;
    std::vector<BatchInstanceData> entries;
    for (int i = 0; i < 100; ++i)
    {
        SpriteRenderer* r = NewObjectWithInstanceID<SpriteRenderer>(kMemBaseObject);
        r->SetSprite(sprite->GetInstanceID());
        BatchInstanceData entry = {};
        entry.matrix.SetTranslate(Vector3f(0.0f, static_cast<float>(i), 0.0f));
        entry.renderer = r;
        entries.push_back(entry);
        renderers.push_back(r);
    }
    // Only sprite 70 is mirrored, so the flip must be taken per sprite and not from the renderer
    // that draws the batch.
    renderers[70]->SetFlipX(true);
    // Drops whatever the set-up recorded, so that the counts below belong to RenderBatch alone.
    device.ClearCalls();
    renderers[0]->RenderBatch(BatchRenderRequest{entries.data(), 100, 0}, channels);

    // Jobs of 64 and 17 sprites, then one of 19.
    std::vector<int64_t> jobs;
    // Argument 2 of the call is the number of jobs.
    for (const GfxCall& call : device.CallsOf(kGfxOpScheduleDynamicVBOGeometryJobs))
        jobs.push_back(call.Int(2));
    EXPECT_EQ(jobs, (std::vector<int64_t>{2, 1}));
    const std::vector<DrawBuffersRange> draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].vertexCount, 32400u);
    EXPECT_EQ(draws[0].indexCount, 32400u);
    EXPECT_EQ(draws[1].vertexCount, 7600u);
    EXPECT_EQ(draws[1].indexCount, 7600u);

    ASSERT_EQ(device.chunkWrites.size(), 2u);
    const std::vector<uint8_t>& first = device.chunkWrites[0].vertexBytes;
    ASSERT_EQ(first.size(), 32400u * 24);
    // Sprite 65 (second job), vertex 3: (3, 65, 0) in world space; sprite 70 mirrored: (-3, 70, 0).
    EXPECT_EQ(FloatAt(first, (65 * 400 + 3) * 24), 3.0f);
    EXPECT_EQ(FloatAt(first, (65 * 400 + 3) * 24 + 4), 65.0f);
    EXPECT_EQ(FloatAt(first, (70 * 400 + 3) * 24), -3.0f);
    EXPECT_EQ(FloatAt(first, (70 * 400 + 3) * 24 + 4), 70.0f);
    // White, opaque.
    EXPECT_EQ(first[(70 * 400 + 3) * 24 + 12], 0xFF);
    // Indices run on over the draw, jobs included, and start again with the next draw.
    const std::vector<uint8_t>& indices = device.chunkWrites[0].indexBytes;
    // The first index of the second job: its sprite's own index 0 plus the 64 * 400 vertices that
    // the first job covers. Without that base the job would point back at sprite 0.
    EXPECT_EQ(IndexAt(indices, 64 * 400), 25600);
    EXPECT_EQ(IndexAt(indices, 80 * 400 + 399), 32399);
    EXPECT_EQ(IndexAt(device.chunkWrites[1].indexBytes, 5), 5);
    // The second draw begins with sprite 81, whose y is 81.
    EXPECT_EQ(FloatAt(device.chunkWrites[1].vertexBytes, 4), 81.0f);
    // The world matrix is the identity: the vertices are in world space.
    const std::vector<GfxCall> worlds = device.CallsOf(kGfxOpSetWorldMatrixAndType);
    ASSERT_FALSE(worlds.empty());
    Matrix4x4f world;
    std::memcpy(&world, worlds[0].Bytes(0).data(), sizeof(world));
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(world.GetPtr()[i], identity[i]) << i;
}

TEST_F(SpriteDrawTest, OneSpriteWritesItsNormalAndFlipAndWarnsForASecondMaterial)
{
    SpriteRenderer* r = MakeRenderer("Badge", MakeSprite());
    r->SetFlipX(true);
    r->SetColor(ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    // Adds 12 bytes between position and colour: the vertex is now 36 bytes, with the colour at 24
    // and the texture coordinates at 28.
    channels.Bind(kShaderChannelNormal, 3);
    device.ClearCalls();
    r->Render(0, channels);
    ASSERT_EQ(device.chunkWrites.size(), 1u);
    const std::vector<uint8_t>& v = device.chunkWrites[0].vertexBytes;
    ASSERT_EQ(v.size(), 4u * 36);
    // Vertex 1 (0.16, -0.08) mirrored; normal (0, 0, -1); red; uv (1, 0).
    const float expected[] = {-0.16f, -0.08f, 0.0f, 0.0f, 0.0f, -1.0f};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(FloatAt(v, 36 + 4 * i), expected[i]) << i;
    EXPECT_EQ((std::vector<uint8_t>(v.begin() + 36 + 24, v.begin() + 36 + 28)), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(FloatAt(v, 36 + 28), 1.0f);
    // Six indices of two bytes for the quad's two triangles.
    EXPECT_EQ(device.chunkWrites[0].indexBytes.size(), 12u);
    EXPECT_EQ(Draws().size(), 1u);

    device.ClearCalls();
    // Cleared so that the single line expected below can only come from this Render call.
    LoggedLines().clear();
    r->Render(1, channels);
    EXPECT_TRUE(Draws().empty());
    ASSERT_EQ(LoggedLines().size(), 1u);
    EXPECT_EQ(LoggedLines()[0].message,
              "Badge has more than 1 material attached to its SpriteRenderer. Use Debug Inspector to reset the SpriteRenderer's material list.");
}

TEST_F(SpriteDrawTest, ASpriteTooBigForABatchIsDrawnAloneAndSpritesWithoutDataAreSkipped)
{
    Sprite* small = LongSprite(3);
    Sprite* huge = LongSprite(33000);
    std::vector<BatchInstanceData> entries;
    // The cast gives all list elements the same type, which the deduction of the list needs.
    for (Sprite* sprite : {small, static_cast<Sprite*>(nullptr), huge, small})
    {
        SpriteRenderer* r = NewObjectWithInstanceID<SpriteRenderer>(kMemBaseObject);
        r->SetSprite(sprite != nullptr ? sprite->GetInstanceID() : 0);
        BatchInstanceData entry = {};
        // All sprites sit at y = 5, so it can be told whether the offset went into the vertices or
        // into the world matrix.
        entry.matrix.SetTranslate(Vector3f(0.0f, 5.0f, 0.0f));
        entry.renderer = r;
        entries.push_back(entry);
    }
    device.ClearCalls();
    entries[0].renderer->RenderBatch(BatchRenderRequest{entries.data(), 4, 1}, channels);
    const std::vector<DrawBuffersRange> draws = Draws();
    // The big sprite splits the batch: the small one before it is drawn first, then the big one,
    // then the last small one. The entry without a sprite adds no draw.
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].vertexCount, 3u);
    EXPECT_EQ(draws[1].vertexCount, 33000u);
    EXPECT_EQ(draws[2].vertexCount, 3u);
    // The big one draws in local space with its own world matrix, which the batch then resets.
    const std::vector<GfxCall> worlds = device.CallsOf(kGfxOpSetWorldMatrixAndType);
    ASSERT_EQ(worlds.size(), 3u);
    Matrix4x4f own;
    std::memcpy(&own, worlds[1].Bytes(0).data(), sizeof(own));
    // Row 1, column 3 is the y translation.
    EXPECT_EQ(own.Get(1, 3), 5.0f);
    // The big sprite keeps y = 0 in its vertices and gets the 5 from its matrix, while the batched
    // sprite after it has the 5 written into its vertices. Leaving the big sprite's matrix set
    // would move that one twice, to 10.
    EXPECT_EQ(FloatAt(device.chunkWrites[1].vertexBytes, 4), 0.0f);
    EXPECT_EQ(FloatAt(device.chunkWrites[2].vertexBytes, 4), 5.0f);
}
