/*
 * Merges small meshes into one dynamic chunk and checks the bytes, draw calls and counters that
 * come out. Control runs in a fixed order: BeginDynamicBatching reserves room, DynamicBatchMesh
 * appends transformed vertices and rebased indices for one mesh, and EndDynamicBatching releases
 * the chunk and draws it. The recording device keeps the released bytes in chunkWrites and the
 * calls by operation, so results are read back after the end call. StripIndicesRebase, the index
 * step, is also tested alone on plain arrays.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Graphics/DynamicBatching.h"
#include "Runtime/Graphics/GfxDeviceOperations.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Graphics/VertexData.h"
#include "Runtime/Core/MainThread.h"
#include "Tests/Graphics/RecordingGfxDevice.h"

namespace
{
// One row of the rebase table. Each source index becomes index - firstVertex + batchBase; strips
// may get extra joining indices on top of that.
struct RebaseCase
{
    const char* name;
    std::vector<uint16_t> source;
    uint32_t firstVertex;
    uint32_t batchBase;
    bool strip;
    uint16_t before;  // the index already in the batch before the destination
    std::vector<uint16_t> expected;
};

// Positions only, one float3 a vertex.
void FillPositions(VertexData& vertices, const std::vector<Vector3f>& positions)
{
    // The remaining seven entries are zero-initialised, so just the first channel has a format.
    const ChannelFormatDimension formats[8] = {{kChannelFormatFloat, 3}};
    vertices.Resize(static_cast<uint32_t>(positions.size()), 1u, 0xFEu, kSingleStreamMasks, formats);
    // One block copy works because a single stream of float3 positions has the same 12-byte step
    // as the Vector3f array.
    std::memcpy(vertices.GetDataPtr(), positions.data(), positions.size() * sizeof(Vector3f));
}

std::vector<float> Floats(const std::vector<uint8_t>& bytes)
{
    // Four bytes make one float, and a trailing partial value is dropped by the division. Copying
    // avoids reading the byte array through a float pointer.
    std::vector<float> values(bytes.size() / 4);
    std::memcpy(values.data(), bytes.data(), values.size() * 4);
    return values;
}

std::vector<uint16_t> Indices(const std::vector<uint8_t>& bytes)
{
    std::vector<uint16_t> values(bytes.size() / 2);
    std::memcpy(values.data(), bytes.data(), values.size() * 2);
    return values;
}

// gtest builds a new fixture for each test, so the device starts with no recorded calls or chunks.
class DynamicBatchingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetCurrentThreadAsMainThread();
        m_Bindings.Clear();
        m_Bindings.Bind(0, 0);
    }
    RecordingGfxDevice m_Device;
    VertexChannelBindings m_Bindings;
};
}

// The later odd strip shows all the joining rules. With 7 already in the batch and base 10, the
// output is 7 again, the first new index 10 once extra, then 10 to 14, then 14 again because five
// indices are odd: 2 + 5 + 1 = 8. The even count keeps the winding of whatever strip follows. The
// downward row has an offset of 1 - 5 = -4, so 5, 7, 6 become 1, 3, 2.
TEST(StripIndicesRebaseTest, RebasesJoinsStripsAndKeepsTheirParity)
{
    const std::vector<RebaseCase> cases = {
        {"first strip: no join", {0, 1, 2, 3}, 0, 0, true, 0, {0, 1, 2, 3}},
        {"odd strip: last index repeated", {0, 1, 2, 3, 4}, 0, 0, true, 0, {0, 1, 2, 3, 4, 4}},
        {"later odd strip: joined and repeated", {0, 1, 2, 3, 4}, 0, 10, true, 7, {7, 10, 10, 11, 12, 13, 14, 14}},
        {"list: plain rebase", {2, 3, 4}, 2, 4, false, 0, {4, 5, 6}},
        {"downward rebase keeps each half", {5, 7, 6}, 5, 1, false, 0, {1, 3, 2}},
    };
    for (const RebaseCase& c : cases)
    {
        // Two elements more than expected: one in front for the index already in the batch, one
        // behind as a guard value.
        std::vector<uint16_t> destination(c.expected.size() + 2, 0xDEAD);
        destination[0] = c.before;
        // The destination starts at element 1 because joining a strip reads the index just before
        // it.
        const uint32_t written = StripIndicesRebase(destination.data() + 1, c.source.data(), 0, static_cast<uint32_t>(c.source.size()),
                                                    c.firstVertex, c.batchBase, c.strip);
        EXPECT_EQ(written, c.expected.size()) << c.name;
        EXPECT_EQ(std::vector<uint16_t>(destination.begin() + 1, destination.begin() + 1 + written), c.expected) << c.name;
        EXPECT_EQ(destination[1 + c.expected.size()], 0xDEAD) << c.name << ": nothing written past the count";
    }
}

TEST_F(DynamicBatchingTest, TwoMeshesBecomeOneDrawOfTheirTransformedVertices)
{
    VertexData triangle;
    FillPositions(triangle, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    const uint16_t indices[3] = {0, 1, 2};
    Matrix4x4f moved, scaled;
    moved.SetTranslate(Vector3f(10, 0, 0));
    scaled.SetScale(Vector3f(2, 2, 2));
    // Sets the y translation on top of the scale, so (0, 1, 0) becomes (0, 2, 0) and then (0, 7,
    // 0).
    scaled.Get(1, 3) = 5.0f;

    // 12 is the byte size of one float3 vertex. The two sixes reserve exactly the vertices and
    // indices of both triangles, so this also covers a completely full batch.
    m_Device.BeginDynamicBatching(m_Bindings, 1u, 12, nullptr, 6, 6, kPrimitiveTriangles);
    m_Device.DynamicBatchMesh(moved, triangle, 0, 3, indices, 3, 0);
    m_Device.DynamicBatchMesh(scaled, triangle, 0, 3, indices, 3, 0);
    m_Device.EndDynamicBatching(0);

    ASSERT_EQ(m_Device.chunkWrites.size(), 1u);
    EXPECT_EQ(Floats(m_Device.chunkWrites[0].vertexBytes),
              (std::vector<float>{10, 0, 0, 11, 0, 0, 10, 1, 0, 0, 5, 0, 2, 5, 0, 0, 7, 0}));
    // The second mesh also passes 0, 1, 2; three vertices were already written, so its indices
    // move up to 3, 4, 5.
    EXPECT_EQ(Indices(m_Device.chunkWrites[0].indexBytes), (std::vector<uint16_t>{0, 1, 2, 3, 4, 5}));
    const std::vector<GfxCall> draws = m_Device.CallsOf(kGfxOpDrawBuffers);
    ASSERT_EQ(draws.size(), 1u);
    const std::vector<GfxCall> worlds = m_Device.CallsOf(kGfxOpSetWorldMatrixAndType);
    ASSERT_EQ(worlds.size(), 1u);
    Matrix4x4f identity;
    identity.SetIdentity();
    // The vertices are already in world space when drawn, so another world matrix would transform
    // them twice. 64 bytes are the sixteen floats of the matrix.
    EXPECT_EQ(std::memcmp(worlds[0].Bytes(0).data(), identity.GetPtr(), 64), 0) << "drawn with an identity world matrix";
    const std::vector<GfxCall> stats = m_Device.CallsOf(kGfxOpAddDrawCallStats);
    ASSERT_EQ(stats.size(), 1u);
    EXPECT_EQ(stats[0].Int(0), 2) << "primitives";
    EXPECT_EQ(stats[0].Int(1), 6) << "vertices";
    EXPECT_EQ(stats[0].Int(2), 2) << "meshes";
    EXPECT_EQ(m_Device.GetFrameStats().GetDrawStats().directCalls, 1);
    EXPECT_FALSE(m_Device.GetDynamicBatchState().active);
}

// A quad a, b, c, d is written as a, b, c and a, c, d, so 4, 5, 6, 7 becomes 4, 5, 6, 4, 6, 7.
TEST_F(DynamicBatchingTest, QuadIndicesBecomeTwoTrianglesEach)
{
    VertexData quads;
    FillPositions(quads, std::vector<Vector3f>(8, Vector3f(0, 0, 0)));
    const uint16_t indices[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    Matrix4x4f identity;
    identity.SetIdentity();
    m_Device.BeginDynamicBatching(m_Bindings, 1u, 12, nullptr, 8, 8, kPrimitiveQuads);
    // The caller reserves in quad indices but the state counts triangle indices: 8 / 4 quads times
    // 6 gives 12.
    EXPECT_EQ(m_Device.GetDynamicBatchState().indexCapacity, 12u);
    m_Device.DynamicBatchMesh(identity, quads, 0, 8, indices, 8, 0);
    m_Device.EndDynamicBatching(0);
    ASSERT_EQ(m_Device.chunkWrites.size(), 1u);
    EXPECT_EQ(Indices(m_Device.chunkWrites[0].indexBytes), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    const std::vector<GfxCall> stats = m_Device.CallsOf(kGfxOpAddDrawCallStats);
    ASSERT_EQ(stats.size(), 1u);
    EXPECT_EQ(stats[0].Int(0), 4) << "two quads drawn as four triangles";
}

TEST_F(DynamicBatchingTest, ABatchWithoutAChunkDrawsAndCountsNothing)
{
    VertexData triangle;
    FillPositions(triangle, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    const uint16_t indices[3] = {0, 1, 2};
    Matrix4x4f identity;
    identity.SetIdentity();
    // More than the recording device's dynamic buffer holds.
    m_Device.BeginDynamicBatching(m_Bindings, 1u, 12, nullptr, 200000, 3, kPrimitiveTriangles);
    EXPECT_FALSE(m_Device.GetDynamicBatchState().active);
    // Callers need not check whether the batch began: adding a mesh and ending must both do
    // nothing while the state is inactive.
    m_Device.DynamicBatchMesh(identity, triangle, 0, 3, indices, 3, 0);
    m_Device.EndDynamicBatching(0);
    EXPECT_TRUE(m_Device.CallsOf(kGfxOpDrawBuffers).empty());
    EXPECT_TRUE(m_Device.CallsOf(kGfxOpAddDrawCallStats).empty());
    EXPECT_EQ(m_Device.GetFrameStats().GetDrawStats().directCalls, 0);
}

namespace
{
// The log callback is a plain function with no user pointer, so the messages have to go through a
// global.
std::vector<std::string> g_BatchLog;
void RecordBatchLog(const std::string& message, std::string&, std::string&, int, std::string&, int&, int, int)
{
    g_BatchLog.push_back(message);
}
int QuietBatchConsole(int, const char*, va_list) { return 0; }
// Only development builds say it.
#if PALVO_DEVELOPMENT
constexpr size_t kSkipLines = 1;
#else
// Zero multiplies the expected log counts below down to zero, so one table serves both kinds of
// build.
constexpr size_t kSkipLines = 0;
#endif
}

TEST_F(DynamicBatchingTest, AMeshThatDoesNotFitIsLeftOutAndSaidOncePerMesh)
{
    // The first mesh takes 3 vertices and 3 indices of the reserve. A second mesh that would pass
    // the reserved vertices or the reserved indices is left out (nothing is written past the chunk); the skip is said once per mesh, however often it
    // comes back, and again for another mesh.
    VertexData triangle, bigTriangle, otherTriangle;
    // The three meshes hold identical positions, so a second message can only come from the mesh
    // being a different object, not from its contents.
    FillPositions(triangle, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    FillPositions(bigTriangle, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    FillPositions(otherTriangle, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    const uint16_t indices[3] = {0, 1, 2};
    Matrix4x4f identity;
    identity.SetIdentity();
    g_BatchLog.clear();
    RunInitCallbacks();  // makes the logger's set of messages said once
    SetLogPreprocessCallback(&RecordBatchLog);
    SetConsoleLogCallback(&QuietBatchConsole);
    struct Case
    {
        const char* what;
        size_t reservedVertices, reservedIndices;
        const VertexData* mesh;
        uint32_t vertexCount, indexCount;
        // Running total after the row, not the lines this row adds, because the log is not cleared
        // between rows.
        size_t logLines;
    };
    // The first triangle uses 3 vertices and 3 indices. In the first two rows 3 + 3 = 6 vertices
    // exceed 4. In the last, 3 + 1 = 4 vertices just fit, but 3 + 3 = 6 indices exceed 3, so the
    // index limit is tested by itself.
    const Case cases[] = {
        {"vertices past the reserve", 4, 6, &bigTriangle, 3, 3, 1},
        {"the same mesh again", 4, 6, &bigTriangle, 3, 3, 1},
        {"indices past the reserve, another mesh", 4, 3, &otherTriangle, 1, 3, 2},
    };
    for (const Case& c : cases)
    {
        m_Device.BeginDynamicBatching(m_Bindings, 1u, 12, nullptr, c.reservedVertices, c.reservedIndices, kPrimitiveTriangles);
        m_Device.DynamicBatchMesh(identity, triangle, 0, 3, indices, 3, 0);
        m_Device.DynamicBatchMesh(identity, *c.mesh, 0, c.vertexCount, indices, c.indexCount, 0);
        // The counts are those of the first mesh alone: a skipped mesh must not advance them, or
        // the next one would land at the wrong offset.
        EXPECT_EQ(m_Device.GetDynamicBatchState().meshes, 1u) << c.what;
        EXPECT_EQ(m_Device.GetDynamicBatchState().verticesWritten, 3u) << c.what;
        EXPECT_EQ(m_Device.GetDynamicBatchState().indicesWritten, 3u) << c.what;
        m_Device.EndDynamicBatching(0);
        EXPECT_EQ(g_BatchLog.size(), kSkipLines * c.logLines) << c.what;
    }
    // The callbacks are global, so they are removed before later tests log anything.
    SetLogPreprocessCallback(nullptr);
    SetConsoleLogCallback(nullptr);
    RunCleanupCallbacks();
    ASSERT_EQ(g_BatchLog.size(), 2 * kSkipLines);
    // The log is empty in this build, so the element reads below must not be reached.
    if (kSkipLines == 0)
        return;
    // A find result of 0 means the message starts with this text; what follows it may vary.
    EXPECT_EQ(g_BatchLog[0].find("Dynamic batching left out a mesh that does not fit what the batch reserved"), 0u) << g_BatchLog[0];
    EXPECT_NE(g_BatchLog[0], g_BatchLog[1]) << "each mesh is named";
}
