/*
 * Pins down the state a graphics device keeps for itself: start values, the built-in shader value
 * block, projection handling, default vertex buffers, render surfaces, buffer lists and draw
 * counters. Apart from the rectangle test, each test builds its own RecordingGfxDevice on the
 * stack, so device state does not pass from one test to the next. State is changed through the
 * device's methods and read back through its getters. Where the outcome is a call to the platform
 * layer, the test reads it from the recorded calls with CallsOf, after ClearCalls if earlier calls
 * would be counted too.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GfxDeviceStats.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Graphics/ImmediateMode.h"
#include "Tests/Graphics/RecordingGfxDevice.h"

namespace
{
// Element i holds i + 1, so the sixteen values differ and a negated, swapped or averaged element
// can be told from its neighbours. With column-major storage, row 1 is 2, 6, 10, 14.
Matrix4x4f Numbered()
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m[i] = static_cast<float>(i + 1);
    return m;
}

// The index counts 32-bit words, not bytes: word 2 starts at byte 8. Copying with memcpy avoids
// reading the byte array through a uint32_t pointer, which would break the aliasing rules. There
// is no bounds check, so callers assert the size of the array first.
uint32_t Word(const std::vector<uint8_t>& bytes, size_t index)
{
    uint32_t w;
    std::memcpy(&w, bytes.data() + 4 * index, 4);
    return w;
}
}

TEST(GfxDeviceState, ConstructionGivesTheDefaults)
{
    RecordingGfxDevice device;
    EXPECT_FALSE(device.IsInsideFrame());
    EXPECT_FALSE(device.IsRecording());
    EXPECT_FALSE(device.IsDeviceReady());
    EXPECT_EQ(device.GetRenderTargetValue(), -1);
    EXPECT_EQ(device.GetForceCullMode(), -1);
    EXPECT_EQ(device.GetStencilRefBits(), 0);
    EXPECT_EQ(device.GetDeviceMode(), 0);
    // Addresses are compared, not contents: on a new device each stage refers to the device's own
    // matrix table.
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
        EXPECT_EQ(device.GetStageMatrixBindings(stage), &device.GetOwnMatrixBindings());
    for (const BuiltinMatrixParamBinding& b : device.GetOwnMatrixBindings().params)
        EXPECT_EQ(b.index, -1);
    EXPECT_EQ(device.GetDynamicBatchState().chunk.id, -1);
    EXPECT_EQ(device.GetDynamicBatchState().bindings.source[0], -1);
    EXPECT_FALSE(device.HasDynamicVBO());
    // Immediate mode: white current colour, default inputs position 0, normal 2, colour 1, uv 4-7.
    const ImmediateModeData* immediate = device.GetImmediateModeData();
    ASSERT_NE(immediate, nullptr);
    EXPECT_EQ(immediate->current.color[0], 1.0f);
    EXPECT_EQ(immediate->current.position[0], 0.0f);
    // Indexed by target, holding the source. Targets 1 and 2 read sources 2 and 1, target 3 has no
    // source (-1), and from target 4 on the source is the target minus one.
    const int8_t expected[8] = {0, 2, 1, -1, 3, 4, 5, 6};
    for (int target = 0; target < 8; ++target)
        EXPECT_EQ(immediate->defaultBindings.source[target], expected[target]) << target;
}

// 118 vectors, 17 matrices and 24 texture entries in 3360 bytes: zero but for the light
// positions' first component and the texture entries {0, 0, 5, -1}.
TEST(GfxDeviceState, BuiltinBlockDefaultsAndCopy)
{
    BuiltinShaderParamValues values;
    std::vector<uint8_t> bytes(sizeof(values));
    std::memcpy(bytes.data(), &values, sizeof(values));
    // An exact size also rules out padding, which would make the word-by-word comparison below
    // meaningless. In words: 118 * 4 + 17 * 16 + 24 * 4 = 840, or 3360 bytes.
    ASSERT_EQ(bytes.size(), 3360u);
    for (size_t word = 0; word < 840; ++word)
    {
        uint32_t expected = 0;
        // word / 4 is the vector's number and word % 4 its component, so this picks x of vectors 8
        // to 15: words 32, 36 and so on up to 60.
        if (word < 472 && word % 4 == 0 && word / 4 >= 8 && word / 4 <= 15)
            expected = 0x3F800000u;  // 1.0f
        // The texture entries start after 472 words of vectors and 272 words of matrices.
        if (word >= 744)
        {
            const uint32_t entry[4] = {0, 0, 5, 0xFFFFFFFFu};
            expected = entry[(word - 744) % 4];
        }
        ASSERT_EQ(Word(bytes, word), expected) << "word " << word;
    }

    RecordingGfxDevice source;
    RecordingGfxDevice target;
    source.GetBuiltinParamValues().GetVector(70) = Vector4f(1, 2, 3, 4);
    // Entry 23 is the last of the 24, so a copy that stopped short of the block's end would fail
    // the comparison.
    source.GetBuiltinParamValues().GetTexEnv(23).values[0] = 99;
    target.CopyBuiltinParams(source);
    EXPECT_EQ(std::memcmp(&target.GetBuiltinParamValues(), &source.GetBuiltinParamValues(), 3360), 0);
}

TEST(GfxDeviceState, ProjectionFlipNegatesOnceAndRestores)
{
    RecordingGfxDevice device;
    device.GetBuiltinParamValues().GetMatrix(kBuiltinMatrixProjection) = Numbered();
    device.SetInvertProjectionMatrix(true);
    // The repeated call must change nothing. If each call negated, the second would undo the first
    // and element 5 would be back at 6.
    device.SetInvertProjectionMatrix(true);
    // Being a reference into the device's block, this also sees the change made by the later call
    // that turns the flip off.
    const Matrix4x4f& projection = device.GetBuiltinParamValues().GetMatrix(kBuiltinMatrixProjection);
    EXPECT_EQ(projection[5], -6.0f);
    EXPECT_EQ(projection[13], -14.0f);
    // Elements 1 and 5 are both in row 1, yet only 5 changes sign here. This differs from
    // CalculateDeviceProjectionMatrix, which negates the whole row.
    EXPECT_EQ(projection[1], 2.0f);
    EXPECT_EQ(device.GetBuiltinParamValues().GetVector(kBuiltinVectorProjectionParams).x, -1.0f);
    device.SetInvertProjectionMatrix(false);
    EXPECT_EQ(projection[5], 6.0f);
    EXPECT_EQ(projection[13], 14.0f);
    EXPECT_EQ(device.GetBuiltinParamValues().GetVector(kBuiltinVectorProjectionParams).x, 1.0f);
}

TEST(GfxDeviceState, LODFadeQuantisesToSixteenSteps)
{
    struct Case
    {
        float value, x, y;
    };
    // y is the value rounded down to a sixteenth and capped at 15/16. So 0.99 * 16 = 15.84 gives
    // 15/16 = 0.9375, and 1.0 gives 0.9375 rather than 1. Rounding goes towards minus infinity:
    // -0.01 * 16 = -0.16 gives -1/16 = -0.0625, not 0.
    const Case cases[] = {{1.0f, 1.0f, 0.9375f}, {0.5f, 0.5f, 0.5f}, {0.99f, 0.99f, 0.9375f}, {-0.01f, -0.01f, -0.0625f}, {0.0f, 0.0f, 0.0f}};
    RecordingGfxDevice device;
    for (const Case& c : cases)
    {
        // Filling the vector with nines shows that z and w are written as zero, not left as they
        // were.
        device.GetBuiltinParamValues().GetVector(kBuiltinVectorLODFade) = Vector4f(9, 9, 9, 9);
        device.SetLODFadeValue(c.value);
        const Vector4f& fade = device.GetBuiltinParamValues().GetVector(kBuiltinVectorLODFade);
        EXPECT_EQ(fade, Vector4f(c.x, c.y, 0.0f, 0.0f)) << c.value;
    }
}

TEST(GfxDeviceState, DeviceProjectionMapsDepthAndFlipsY)
{
    RecordingGfxDevice device;
    Matrix4x4f kept = Numbered();
    // The first flag wins over the second: with the depth range kept, the requested flip is not
    // applied either.
    device.CalculateDeviceProjectionMatrix(kept, true, true);
    const Matrix4x4f original = Numbered();
    EXPECT_EQ(std::memcmp(kept.GetPtr(), original.GetPtr(), 64), 0) << "keep-depth-range leaves it bit-identical";

    Matrix4x4f m = Numbered();
    device.CalculateDeviceProjectionMatrix(m, false, true);
    // Row 1 negated; row 2 the mean of rows 2 and 3 (column-major: m[4c + r]).
    const float expected[16] = {1, -2, 3.5f, 4, 5, -6, 7.5f, 8, 9, -10, 11.5f, 12, 13, -14, 15.5f, 16};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m[i], expected[i]) << i;
    Matrix4x4f noFlip = Numbered();
    device.CalculateDeviceProjectionMatrix(noFlip, false, false);
    EXPECT_EQ(noFlip[1], 2.0f);
    EXPECT_EQ(noFlip[2], 3.5f);
}

TEST(GfxDeviceState, DefaultVertexBuffersGrowToPowersOfTwoOnly)
{
    struct Case
    {
        int kind, count;
        bool uploads;
        uint32_t entries;
    };
    // Kind 0 holds {0xFFFFFFFF, 0}, kind 1 {0x00FF0000, 0x000000FF} per entry.
    const Case cases[] = {{0, 0, true, 1}, {0, 1, false, 0}, {0, 3, true, 4}, {0, 2, false, 0}, {1, 5, true, 8}, {1, 8, false, 0}};
    RecordingGfxDevice device;
    for (const Case& c : cases)
    {
        device.ClearCalls();
        GfxBuffer* buffer = device.GetDefaultVertexBuffer(c.kind, c.count);
        ASSERT_NE(buffer, nullptr);
        const std::vector<GfxCall> uploads = device.CallsOf(kGfxOpUpdateBuffer);
        ASSERT_EQ(uploads.size(), c.uploads ? 1u : 0u) << c.kind << "/" << c.count;
        if (!c.uploads)
            continue;
        EXPECT_EQ(uploads[0].Int(1), 0) << "static";
        EXPECT_EQ(uploads[0].Int(2), 1);
        // Eight bytes per entry: for a count of 3 the buffer has 4 entries, so 32 bytes.
        EXPECT_EQ(uploads[0].Int(3), int64_t(8 * c.entries));
        const std::vector<uint8_t>& data = uploads[0].Bytes(6);
        ASSERT_EQ(data.size(), 8u * c.entries);
        for (uint32_t e = 0; e < c.entries; ++e)
        {
            EXPECT_EQ(Word(data, 2 * e), c.kind == 0 ? 0xFFFFFFFFu : 0x00FF0000u);
            EXPECT_EQ(Word(data, 2 * e + 1), c.kind == 0 ? 0u : 0x000000FFu);
        }
    }
}

TEST(GfxDeviceState, RenderSurfacesAndTheBackBuffer)
{
    RecordingGfxDevice device;
    RenderSurfaceBase* color = device.CreateRenderColorSurface(21, 64, 32, 1, 1, 2, 7, 0x10);
    EXPECT_EQ(color->textureID, 21);
    EXPECT_EQ(color->width, 64);
    EXPECT_EQ(color->height, 32);
    EXPECT_EQ(color->flags, 0x10u);
    EXPECT_EQ(color->colorSurface, 1);
    EXPECT_EQ(color->backBuffer, 0);
    RenderSurfaceBase* depth = device.CreateRenderDepthSurface(21, 64, 32, 4, 2, 1, 0);
    EXPECT_EQ(depth->depth, 1);
    EXPECT_EQ(depth->samples, 4);
    EXPECT_EQ(depth->colorSurface, 0);

    // A failed platform creation still returns the description, marked without a device object.
    device.platformSurfaceResult = false;
    RenderSurfaceBase* failed = device.CreateRenderColorSurface(22, 8, 8, 1, 1, 2, 7, 0x10);
    EXPECT_EQ(failed->flags, 0x10u | kSurfaceNoDeviceObject);

    device.ClearCalls();
    RenderSurfaceBase* none = nullptr;
    // A null surface is accepted and causes no platform call.
    device.DestroyRenderSurface(none);
    RenderSurfaceBase* back = device.GetBackBufferColorSurface();
    // DestroyRenderSurface takes the pointer by reference and nulls it once the surface is gone.
    // Passing a second variable keeps the original address for the comparison.
    RenderSurfaceBase* backRef = back;
    device.DestroyRenderSurface(backRef);
    EXPECT_EQ(backRef, back) << "back-buffer surfaces survive";
    EXPECT_TRUE(device.CallsOf(kGfxOpDestroyRenderSurfacePlatform).empty());
    device.DestroyRenderSurface(color);
    EXPECT_EQ(color, nullptr);
    EXPECT_EQ(device.CallsOf(kGfxOpDestroyRenderSurfacePlatform).size(), 1u);
    device.DestroyRenderSurface(depth);
    device.DestroyRenderSurface(failed);

    // Setting the back buffer copies the descriptions and marks them.
    RenderSurfaceBase* newColor = device.AllocRenderSurface(true);
    newColor->width = 320;
    newColor->height = 200;
    // The depth argument may be null. The description is copied, which is why newColor can be
    // deallocated below while the device still reports 320 by 200.
    device.SetBackBufferColorDepthSurface(newColor, nullptr);
    EXPECT_EQ(device.GetBackBufferColorSurface()->width, 320);
    EXPECT_EQ(device.GetBackBufferColorSurface()->backBuffer, 1);
    device.DeallocRenderSurface(newColor);
    EXPECT_EQ(device.GetActiveRenderTargetWidth(), 320) << "colour surface 0 is the back buffer";
    EXPECT_EQ(device.GetActiveRenderTargetHeight(), 200);
}

TEST(GfxDeviceState, InvalidateStateResetsTheSharedState)
{
    RecordingGfxDevice device;
    device.SetUserBackfaceMode(true);
    device.SetForceCullMode(2);
    device.GetImmediateModeData()->current.color[0] = 0.25f;
    device.InvalidateState();
    EXPECT_FALSE(device.GetUserBackfaceMode());
    EXPECT_EQ(device.GetForceCullMode(), -1);
    EXPECT_EQ(device.GetImmediateModeData()->current.color[0], 1.0f);
}

TEST(GfxDeviceState, BufferListsFollowCreationAndDeletion)
{
    RecordingGfxDevice device;
    GfxBuffer* v1 = device.CreateVertexBuffer();
    GfxBuffer* i1 = device.CreateIndexBuffer();
    GfxBuffer* v2 = device.CreateVertexBuffer();
    auto list = [&](int kind) {
        std::vector<GfxBuffer*> buffers;
        device.ForEachRegisteredBuffer(kind, [&](GfxBuffer* b) { buffers.push_back(b); });
        return buffers;
    };
    // The list runs from newest to oldest, and vertex buffers (kind 0) are kept apart from index
    // buffers (kind 1).
    EXPECT_EQ(list(0), (std::vector<GfxBuffer*>{v2, v1}));
    EXPECT_EQ(list(1), (std::vector<GfxBuffer*>{i1}));
    device.RegisterBuffer(v1);  // again: moves to the front
    EXPECT_EQ(list(0), (std::vector<GfxBuffer*>{v1, v2}));
    device.UnregisterBuffer(nullptr);
    // Deleting also takes the buffer off its list, so no dangling pointer is left for
    // ForEachRegisteredBuffer to visit.
    device.DeleteBuffer(v1);
    EXPECT_EQ(list(0), (std::vector<GfxBuffer*>{v2}));
    EXPECT_EQ(static_cast<RecordingBuffer*>(i1)->order, 2) << "objects are named by creation order";
}

TEST(GfxDeviceState, FlipRectVertically)
{
    struct Case
    {
        RectInt in;
        int height;
        RectInt out;
    };
    // The new y is height - (y + rect height), so 100 - (10 + 30) = 60. A negative result is cut
    // to 0 and the overhang taken off the height: 100 - (90 + 30) = -20 leaves 30 - 20 = 10. A
    // rectangle wholly outside ends with height 0, never a negative one.
    const Case cases[] = {{{0, 10, 20, 30}, 100, {0, 60, 20, 30}}, {{0, 90, 20, 30}, 100, {0, 0, 20, 10}}, {{5, 0, 7, 100}, 100, {5, 0, 7, 100}},
                          {{0, 120, 4, 10}, 100, {0, 0, 4, 0}}};
    for (const Case& c : cases)
        EXPECT_EQ(FlipRectVertically(c.in, c.height), c.out) << c.in.y;
}

TEST(GfxDeviceState, StatisticsCountersAndSavedCopy)
{
    RecordingGfxDevice device;
    device.AddDrawCallStats(10, 30, 2);
    device.AddBatchedDrawStats(5, 15, 3);
    device.AddSetPassCall();
    // A reference to the live counters, so the checks after the reset and the restore read the
    // current numbers without fetching them again.
    const GfxDeviceStats::DrawStats& s = device.GetFrameStats().GetDrawStats();
    EXPECT_EQ(s.directCalls, 1);
    EXPECT_EQ(s.directMerged, 2);
    EXPECT_EQ(s.directTriangles, 10);
    EXPECT_EQ(s.directVertices, 30);
    EXPECT_EQ(s.batchedCalls, 1);
    EXPECT_EQ(s.batchedMerged, 3);
    EXPECT_EQ(s.setPassCalls, 1);
    // The saved copy must be taken before the reset. Restoring puts it back over the zeroed
    // counters, direct and batched alike.
    device.SaveFrameStats();
    device.ResetFrameStats();
    EXPECT_EQ(s.directCalls, 0);
    device.RestoreFrameStats();
    EXPECT_EQ(s.directCalls, 1);
    EXPECT_EQ(s.batchedVertices, 15);
}

TEST(GfxDeviceState, ThreadableDeviceRefusesMainThreadShaders)
{
    RecordingGfxDevice device;
    ConsoleCapture console;
    device.SetShadersMainThread(nullptr, nullptr, nullptr);
    EXPECT_NE(console.Text().find("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead"), std::string::npos)
        << console.Text();
}
