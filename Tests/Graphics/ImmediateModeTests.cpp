/*
 * Runs the same immediate-mode checks over two ways of handing vertices to the device, the shared
 * dynamic buffer and a buffer of its own, selected by a capability flag. Each test issues Begin,
 * attribute, Vertex and End calls, or a built-in shape, on a recording device and then reads back
 * the draws and the raw vertex bytes. The fixture hides where each path leaves its bytes, so the
 * expectations are shared; only the quad index buffer is checked on one path alone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/Graphics/GfxDeviceOperations.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Graphics/ImmediateMode.h"
#include "Runtime/Core/MainThread.h"
#include "Tests/Graphics/RecordingGfxDevice.h"

namespace
{
enum class Path
{
    kDynamicBuffer,
    kOwnBuffer,
};

class ImmediateModeTest : public ::testing::TestWithParam<Path>
{
protected:
    void SetUp() override
    {
        SetCurrentThreadAsMainThread();
        // The capabilities are global, so they are set before the device is made and already match
        // the path whenever it reads them. Without native quads, quads have to be drawn as indexed
        // triangles, which the shape test relies on.
        GetGraphicsCaps().immediateUsesDynamicVBO = GetParam() == Path::kDynamicBuffer;
        GetGraphicsCaps().hasNativeQuad = false;
        m_Device = std::make_unique<RecordingGfxDevice>();
    }
    void TearDown() override { m_Device.reset(); }

    // The vertex bytes of each buffer that was ended, in order.
    std::vector<std::vector<uint8_t>> EndedBuffers() const
    {
        std::vector<std::vector<uint8_t>> buffers;
        // The dynamic path records its data as chunk writes, the other as an argument of the call
        // that ends the buffer write.
        if (GetParam() == Path::kDynamicBuffer)
        {
            for (const RecordedChunkWrite& write : m_Device->chunkWrites)
                buffers.push_back(write.vertexBytes);
        }
        else
        {
            for (const GfxCall& call : m_Device->CallsOf(kGfxOpEndBufferWrite))
                buffers.push_back(call.Bytes(2));
        }
        return buffers;
    }

    std::vector<DrawBuffersRange> Draws() const
    {
        std::vector<DrawBuffersRange> ranges;
        for (const GfxCall& call : m_Device->CallsOf(kGfxOpDrawBuffers))
        {
            DrawBuffersRange range;
            // The range is recorded as plain bytes, so it is copied out rather than cast. One
            // range is read per draw call.
            std::memcpy(&range, call.Bytes(7).data(), sizeof(range));
            ranges.push_back(range);
        }
        return ranges;
    }

    static ImmediateModeVertex Vertex(const std::vector<uint8_t>& bytes, size_t index)
    {
        ImmediateModeVertex vertex;
        std::memcpy(&vertex, bytes.data() + index * sizeof(vertex), sizeof(vertex));
        return vertex;
    }

    std::unique_ptr<RecordingGfxDevice> m_Device;
};
}

TEST_P(ImmediateModeTest, BeginWhileCollectingIsIgnored)
{
    m_Device->ImmediateBegin(kPrimitiveTriangles, nullptr);
    for (int i = 0; i < 3; ++i)
        m_Device->ImmediateVertex(static_cast<float>(i), 0, 0);
    // The second Begin neither ends the batch nor changes its topology. Its three vertices join
    // the first three, giving one draw of six vertices as triangles.
    m_Device->ImmediateBegin(kPrimitiveLines, nullptr);
    for (int i = 3; i < 6; ++i)
        m_Device->ImmediateVertex(static_cast<float>(i), 0, 0);
    m_Device->ImmediateEnd();
    const std::vector<DrawBuffersRange> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].topology, kPrimitiveTriangles);
    EXPECT_EQ(draws[0].vertexCount, 6u);
    ASSERT_EQ(EndedBuffers().size(), 1u);
    EXPECT_EQ(Vertex(EndedBuffers()[0], 5).position[0], 5.0f);
}

TEST_P(ImmediateModeTest, AStripOfEightHundredVerticesGoesOnSeamlesslyAfterTheFullBuffer)
{
    // One buffer holds 768 vertices of 88 bytes. A strip triangle needs the two vertices before
    // it, so the next buffer starts with copies of indices 766 and 767, then takes 768 to 799: 2 +
    // 32 = 34. The first draw yields 768 - 2 = 766 triangles, an even number, so the winding order
    // carries on unchanged in the second.
    m_Device->ImmediateBegin(kPrimitiveTriangleStrip, nullptr);
    for (int i = 0; i < 800; ++i)
        m_Device->ImmediateVertex(static_cast<float>(i), 1, 2);
    m_Device->ImmediateEnd();
    const std::vector<DrawBuffersRange> draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(GetPrimitiveCount(draws[0].topology, draws[0].vertexCount), 766u);
    EXPECT_EQ(draws[1].vertexCount, 34u) << "vertices 767 and 768 again, then the 32 after them";
    const std::vector<std::vector<uint8_t>> buffers = EndedBuffers();
    ASSERT_EQ(buffers.size(), 2u);
    EXPECT_EQ(buffers[0].size(), 768u * 88u);
    EXPECT_EQ(Vertex(buffers[1], 0).position[0], 766.0f);
    EXPECT_EQ(Vertex(buffers[1], 1).position[0], 767.0f);
    EXPECT_EQ(Vertex(buffers[1], 2).position[0], 768.0f);
    EXPECT_EQ(Vertex(buffers[1], 33).position[0], 799.0f);
}

TEST_P(ImmediateModeTest, AttributesDefaultsAndIgnoredUnits)
{
    m_Device->ImmediateBegin(kPrimitiveQuads, nullptr);
    m_Device->ImmediateColor(0.5f, 0.25f, 0, 1);
    // Units 0 to 3 exist. A set on unit 4 must be dropped, not wrapped round to unit 0 or written
    // past the array.
    m_Device->ImmediateTexCoord(4, 9, 9, 9);
    m_Device->ImmediateTexCoord(1, 1, 2, 3);
    for (int i = 0; i < 3; ++i)
        m_Device->ImmediateVertex(0, 0, 0);
    m_Device->ImmediateEnd();
    EXPECT_TRUE(Draws().empty()) << "3 vertices make no quad";
    // The buffer write is still ended even though too few vertices came for a draw. The colour and
    // coordinates set once before the loop apply to every vertex after them, so the third one is
    // read.
    ASSERT_EQ(EndedBuffers().size(), 1u);
    const ImmediateModeVertex v = Vertex(EndedBuffers()[0], 2);
    EXPECT_EQ(std::vector<float>(v.color, v.color + 4), (std::vector<float>{0.5f, 0.25f, 0, 1}));
    EXPECT_EQ(std::vector<float>(v.texCoords[0], v.texCoords[0] + 3), (std::vector<float>{0, 0, 0})) << "unit 4 changes nothing";
    EXPECT_EQ(std::vector<float>(v.texCoords[1], v.texCoords[1] + 3), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(std::vector<float>(v.texCoords[3], v.texCoords[3] + 3), (std::vector<float>{0, 0, 0}));
}

TEST_P(ImmediateModeTest, BuiltInShapes)
{
    m_Device->ImmediateShape(1, 2, 3, 0.5f, 0);
    std::vector<DrawBuffersRange> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].topology, kPrimitiveTriangles) << "quads drawn as triangles";
    // Six faces of 4 vertices make 24, and two triangles per face make 36 indices.
    EXPECT_EQ(draws[0].indexCount, 36u);
    EXPECT_EQ(draws[0].vertexCount, 24u);
    std::vector<uint8_t> cube = EndedBuffers().at(0);
    EXPECT_EQ(cube.size(), 24u * 88u);
    const ImmediateModeVertex first = Vertex(cube, 0);
    // The size argument is the distance from centre to face: around (1, 2, 3) with 0.5, x is 1 +
    // 0.5 and y is 2 - 0.5. Normals stay zero as the shape sets none.
    EXPECT_EQ(std::vector<float>(first.position, first.position + 3), (std::vector<float>{1.5f, 1.5f, 2.5f}));
    const ImmediateModeVertex last = Vertex(cube, 23);
    EXPECT_EQ(std::vector<float>(last.position, last.position + 3), (std::vector<float>{1.5f, 2.5f, 3.5f}));
    EXPECT_EQ(std::vector<float>(first.normal, first.normal + 3), (std::vector<float>{0, 0, 0}));
    if (GetParam() == Path::kOwnBuffer)
    {
        // The quad index buffer: b+1, b+2, b, b+2, b+3, b for quad q (b = 4q), 192 quads.
        const std::vector<GfxCall> updates = m_Device->CallsOf(kGfxOpUpdateBuffer);
        ASSERT_EQ(updates.size(), 2u);
        const std::vector<uint8_t>& bytes = updates[1].Bytes(6);
        // 192 quads x 6 indices x 2 bytes = 2304, enough for the 768 vertices of a full buffer.
        // The 12 indices compared below cover the first two quads.
        ASSERT_EQ(bytes.size(), 2304u);
        std::vector<uint16_t> indices(12);
        std::memcpy(indices.data(), bytes.data(), 24);
        EXPECT_EQ(indices, (std::vector<uint16_t>{1, 2, 0, 2, 3, 0, 5, 6, 4, 6, 7, 4}));
    }

    // Drops the cube's records, so that index 0 below refers to the new shape.
    m_Device->ClearCalls();
    m_Device->ImmediateShape(0, 0, 0, 1, 1);
    draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].topology, kPrimitiveTriangles);
    // 108 vertices are 36 separate triangles, drawn without the quad indices.
    EXPECT_EQ(draws[0].vertexCount, 108u);
    const ImmediateModeVertex corner = Vertex(EndedBuffers().at(0), 0);
    EXPECT_FLOAT_EQ(corner.position[0], 0.607f * 1.258408f);
    EXPECT_FLOAT_EQ(corner.position[1], 0.0f);
    EXPECT_FLOAT_EQ(corner.position[2], 0.795f * 1.258408f);

    m_Device->ClearCalls();
    // The capture has to exist before the call whose message it should catch. An unknown shape
    // logs and draws nothing.
    ConsoleCapture console;
    m_Device->ImmediateShape(0, 0, 0, 1, 2);
    EXPECT_NE(console.Text().find("Unknown ImmediateShape"), std::string::npos);
    EXPECT_TRUE(Draws().empty());
}

INSTANTIATE_TEST_SUITE_P(BothPaths, ImmediateModeTest, ::testing::Values(Path::kDynamicBuffer, Path::kOwnBuffer),
                         [](const ::testing::TestParamInfo<Path>& info) {
                             return info.param == Path::kDynamicBuffer ? std::string("DynamicBuffer") : std::string("OwnBuffer");
                         });
