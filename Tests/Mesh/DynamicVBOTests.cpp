/*
 * Checks how GenericDynamicVBO places short-lived chunks of vertices and indices in its buffers
 * within a frame and from one frame to the next. A chunk is asked for with an upper bound,
 * released with the amounts really written, and can then be inspected or drawn; ending the frame
 * makes its handle stale and lets the buffers be used again. The tests cover packing in mode 2,
 * one buffer per chunk in mode 1, and indices generated for quads. Buffers live in the memory of a
 * recording device, so offsets, sizes and index values can be read back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Graphics/GfxDeviceOperations.h"
#include "Runtime/Graphics/GfxResources.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Mesh/GenericDynamicVBO.h"
#include "Tests/Graphics/RecordingGfxDevice.h"

namespace
{
class DynamicVBOTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetGfxDevice(&m_Device);
        // The capabilities are global, so the old value is kept for TearDown. Quads are switched
        // off so that the VBO has to turn them into triangles.
        m_NativeQuads = GetGraphicsCaps().hasNativeQuad;
        GetGraphicsCaps().hasNativeQuad = false;
        NewFrame();
    }
    void TearDown() override
    {
        GetGraphicsCaps().hasNativeQuad = m_NativeQuads;
        SetGfxDevice(nullptr);
    }
    // Advances the global frame number and, once a test has set m_VBO, hands it to EndFrame. In
    // SetUp there is no VBO yet and just the number moves.
    void NewFrame()
    {
        if (m_VBO != nullptr)
            m_VBO->EndFrame(DynamicVBO::NextFrame());
        else
            DynamicVBO::NextFrame();
    }
    // A chunk asked for, written with `written` vertices (and indices) and released.
    DynamicVBOChunkState Chunk(uint32_t stride, uint32_t asked, uint32_t written, uint32_t indices = 0, uint32_t writtenIndices = 0,
                               int32_t topology = kPrimitiveTriangles)
    {
        DynamicVBOChunkHandle handle;
        // An EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(m_VBO->GetChunk(stride, asked, indices, topology, handle));
        m_Last = handle;
        m_VBO->ReleaseChunk(handle, written, writtenIndices);
        // Returned by value, so a test can still compare an earlier chunk after later chunks or
        // frames have changed the VBO.
        return *m_VBO->GetChunkState(handle, false);
    }
    std::vector<uint16_t> IndicesOf(const DynamicVBOChunkState& state)
    {
        // The offset is in bytes and the count in 16-bit indices, hence the factor 2 in the copy.
        const auto* buffer = static_cast<const RecordingBuffer*>(state.indexBuffer);
        std::vector<uint16_t> out(state.indexCount);
        std::memcpy(out.data(), buffer->memory.data() + state.indexOffset, out.size() * 2);
        return out;
    }

    RecordingGfxDevice m_Device;
    GenericDynamicVBO* m_VBO = nullptr;
    DynamicVBOChunkHandle m_Last;
    bool m_NativeQuads = false;
};
}

TEST_F(DynamicVBOTest, PackedChunksShareBuffersUntilOneIsFull)
{
    GenericDynamicVBO vbo(m_Device, 2, 0x100000, 0x10000);
    m_VBO = &vbo;
    const DynamicVBOChunkState first = Chunk(24, 100, 100);
    const DynamicVBOChunkState second = Chunk(24, 100, 100);
    EXPECT_EQ(first.vertexOffset, 0u);
    // The first chunk wrote 100 vertices of 24 bytes, so the second begins at 2400.
    EXPECT_EQ(second.vertexOffset, 2400u);
    EXPECT_EQ(first.vertexBuffer, second.vertexBuffer);
    EXPECT_EQ(first.vertexBuffer->GetBufferSize(), 0x100000u) << "never below the minimum";

    // A request that exactly fills the rest of the buffer moves to the next one.
    NewFrame();
    const DynamicVBOChunkState again = Chunk(16, 32768, 32768);  // 512 KB at 0
    EXPECT_EQ(again.vertexOffset, 0u) << "a new frame starts at 0";
    const DynamicVBOChunkState exact = Chunk(16, 32768, 32768);  // 512 KB more reaches 1 MB
    // 524288 + 524288 equals the buffer size of 1048576, and reaching the size already counts as
    // full: a chunk has to end below it to stay in the buffer.
    EXPECT_NE(exact.vertexBuffer, again.vertexBuffer);
    EXPECT_EQ(exact.vertexOffset, 0u);
    EXPECT_EQ(vbo.GetVertexBuffers().size(), 2u);

    // Asked for 1000, wrote 10: the next chunk starts 10 vertices on.
    NewFrame();
    Chunk(16, 1000, 10);
    // The cursor moves by what was written, 10 * 16 = 160 bytes, and not by the 16000 bytes asked
    // for.
    EXPECT_EQ(Chunk(16, 10, 10).vertexOffset, 160u);
    NewFrame();
}

TEST_F(DynamicVBOTest, EveryChunkTakesTheNextBufferSizedExactlyInModeOne)
{
    // With a minimum of 0 nothing rounds the sizes up, so each buffer shows its chunk's exact 100
    // * stride bytes.
    GenericDynamicVBO vbo(m_Device, 1, 0, 0);
    m_VBO = &vbo;
    const DynamicVBOChunkState first = Chunk(24, 100, 100);
    const DynamicVBOChunkState second = Chunk(8, 100, 100);
    EXPECT_NE(first.vertexBuffer, second.vertexBuffer);
    EXPECT_EQ(first.vertexBuffer->GetBufferSize(), 2400u);
    EXPECT_EQ(second.vertexBuffer->GetBufferSize(), 800u);
    // The cursor starts the frame at 0 and every chunk advances it first: the frame's first chunk
    // takes the second buffer, reallocated to exactly its size.
    NewFrame();
    const DynamicVBOChunkState reused = Chunk(24, 100, 100);
    EXPECT_EQ(reused.vertexBuffer, second.vertexBuffer);
    // The second buffer held 800 bytes from the last frame, too few for 100 vertices of 24 bytes,
    // so it was given new storage while the buffer object stayed the same.
    EXPECT_EQ(reused.vertexBuffer->GetBufferSize(), 2400u);
    EXPECT_EQ(vbo.GetVertexBuffers().size(), 2u);
    NewFrame();
}

TEST_F(DynamicVBOTest, StaleHandlesQuadsAndEmptyIndexedChunks)
{
    GenericDynamicVBO vbo(m_Device, 2, 4096, 1024);
    m_VBO = &vbo;
    DynamicVBOChunkHandle handle;
    ASSERT_TRUE(vbo.GetChunk(12, 3, 0, kPrimitiveTriangles, handle));
    vbo.ReleaseChunk(handle, 3, 0);
    NewFrame();
    // The handle was valid until NewFrame; ending the frame is what makes it stale.
    EXPECT_FALSE(DynamicVBO::IsChunkHandleValid(vbo, handle));
    ASSERT_TRUE(vbo.GetChunk(12, 3, 0, kPrimitiveTriangles, handle));
    EXPECT_TRUE(DynamicVBO::IsChunkHandleValid(vbo, handle)) << "a stale handle is renewed";
    vbo.ReleaseChunk(handle, 3, 0);

    // Quads without indices on a device without quads: triangles two per complete quad.
    const DynamicVBOChunkState eight = Chunk(12, 8, 8, 0, 0, kPrimitiveQuads);
    EXPECT_EQ(eight.topology, kPrimitiveTriangles);
    // Quad q gives the indices 4q, 4q+1, 4q+2 and 4q, 4q+2, 4q+3. Eight vertices make two quads
    // and twelve indices; six make 6 / 4 = 1 quad and six indices.
    EXPECT_EQ(IndicesOf(eight), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    const DynamicVBOChunkState six = Chunk(12, 6, 6, 0, 0, kPrimitiveQuads);
    EXPECT_EQ(IndicesOf(six), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3})) << "the last two vertices are not drawn";

    // An indexed chunk released with no indices draws nothing.
    Chunk(12, 4, 4, 6, 0);
    // Clears what filling the chunks recorded, so the counts below come from DrawChunk alone.
    m_Device.ClearCalls();
    VertexChannelBindings bindings;
    bindings.Clear();
    vbo.DrawChunk(m_Last, bindings, 0x01, nullptr, nullptr);
    EXPECT_TRUE(m_Device.CallsOf(kGfxOpDrawBuffers).empty());
    // The same request, now released with six indices. Their values are never written, which does
    // not matter here because the draw is merely counted.
    Chunk(12, 4, 4, 6, 6);
    vbo.DrawChunk(m_Last, bindings, 0x01, nullptr, nullptr);
    EXPECT_EQ(m_Device.CallsOf(kGfxOpDrawBuffers).size(), 1u);
    // Ends the frame while the local VBO still exists; m_VBO points at it and must not be used
    // after the test body returns.
    NewFrame();
}
