/*
 * Draws runs of renderers through the two batching paths, mesh renderers and render nodes, and
 * reads from the recorded device calls how each run was split. A test builds meshes, renderers and
 * one entry per renderer, and for the node path also fills a queue that the entries index. It then
 * clears the call log, makes a single batch call and looks at the draws. Both paths share their
 * expectations except for the statistics calls. Entries point to renderers and renderers use the
 * meshes, so the fixture keeps all of them alive until the draw has returned.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/BatchRendering.h"
#include "Runtime/Graphics/GfxDeviceOperations.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Core/MainThread.h"
#include "Tests/Graphics/RecordingGfxDevice.h"

namespace
{
// What one renderer and its mesh are built from. Channels is a bit mask, and a static batch of 0
// means that the renderer belongs to no static group.
struct RendererShape
{
    uint32_t vertices;
    uint32_t channels;
    int32_t topology;
    uint32_t indices;
    uint32_t transformType;
    uint32_t staticBatch;
};

// The expected ranges have one number per draw call, the count of ranges merged into it: {2, 1} is
// two draws, the first covering two renderers.
struct BatchCase
{
    const char* name;
    std::vector<RendererShape> renderers;
    bool oneMesh;  // every renderer draws the same mesh
    uint32_t wanted;
    int dynamicBatches;
    std::vector<int64_t> rangesPerDraw;
};

enum class Variant
{
    kMeshRenderers,
    kRenderNodes,
};

class BatchRenderingTest : public ::testing::TestWithParam<Variant>
{
protected:
    void SetUp() override
    {
        SetCurrentThreadAsMainThread();
        m_Device = std::make_unique<RecordingGfxDevice>();
        SetGfxDevice(m_Device.get());
    }
    // The renderers go before the meshes they draw, and both while the device is still the current
    // one, so whatever they release reaches a live device.
    void TearDown() override
    {
        m_Queue.Clear();
        m_Renderers.clear();
        m_Meshes.clear();
        SetGfxDevice(nullptr);
        m_Device.reset();
    }

    Mesh& NewMesh(const RendererShape& shape)
    {
        // Each mesh has its own allocation, so references handed out earlier stay valid when the
        // vector grows.
        m_Meshes.push_back(std::make_unique<Mesh>());
        Mesh& mesh = *m_Meshes.back();
        mesh.ResizeVertices(shape.vertices, shape.channels);
        std::vector<uint16_t> indices(shape.indices);
        // The modulo keeps each index inside the mesh when there are more indices than vertices:
        // 19998 indices over 3 vertices repeat 0, 1, 2.
        for (uint32_t i = 0; i < shape.indices; ++i)
            indices[i] = static_cast<uint16_t>(i % shape.vertices);
        mesh.SetIndices(indices.data(), shape.indices, 0, shape.topology, true);
        return mesh;
    }

    // Draws the case's renderers as one run and answers {dynamic batches, ranges of each draw}.
    std::pair<int, std::vector<int64_t>> Draw(const BatchCase& c)
    {
        std::vector<BatchInstanceData> entries;
        for (size_t i = 0; i < c.renderers.size(); ++i)
        {
            const RendererShape& shape = c.renderers[i];
            // The shared mesh is the first in the list, so the list must be empty when a case
            // starts. The test's loop clears it after each case.
            Mesh& mesh = c.oneMesh && i > 0 ? *m_Meshes.front() : NewMesh(shape);
            m_Renderers.push_back(std::make_unique<MeshRenderer>());
            MeshRenderer& renderer = *m_Renderers.back();
            renderer.SetMesh(&mesh);
            Matrix4x4f matrix;
            matrix.SetTranslate(Vector3f(static_cast<float>(i), 0, 0));
            renderer.SetWorldMatrix(matrix, shape.transformType);
            renderer.SetStaticBatchInfo(shape.staticBatch, 0);
            BatchInstanceData entry = {};
            entry.matrix = matrix;
            entry.renderer = &renderer;
            entry.transformType = shape.transformType;
            entry.nodeIndex = 0;
            if (GetParam() == Variant::kRenderNodes)
            {
                // As the passes do, the node takes the drawn entry's matrix and type; a static
                // group's nodes name their combined mesh.
                const uint32_t index = renderer.FillRenderNode(m_Queue, 0, static_cast<uint32_t>(i), -1);
                RenderNode& node = m_Queue.GetNode(index);
                node.worldMatrix = matrix;
                node.transformType = shape.transformType;
                node.staticBatchMeshID = static_cast<int32_t>(shape.staticBatch);
                entry.nodeIndex = static_cast<int32_t>(index);
            }
            entries.push_back(entry);
        }
        VertexChannelBindings channels;
        channels.Clear();
        for (int channel = 0; channel < 8; ++channel)
        {
            // Binds each wanted channel to itself. The mask 0x8F has bits 0 to 3 and 7 set, which
            // makes five channels.
            if ((c.wanted >> channel) & 1u)
                channels.Bind(channel, channel);
        }
        // The last field turns dynamic batching on; the test of single draws passes 0.
        const BatchRenderRequest request = {entries.data(), static_cast<uint32_t>(entries.size()), 1};
        // Drops the calls recorded while the case was built, so only those of the batch call are
        // counted.
        m_Device->ClearCalls();
        if (GetParam() == Variant::kRenderNodes)
            DrawRenderNodeBatch(m_Queue, request, channels, false);
        else
            DrawMeshRendererBatch(request, channels, false);
        std::vector<int64_t> ranges;
        for (const GfxCall& draw : m_Device->CallsOf(kGfxOpDrawBuffers))
            ranges.push_back(draw.Int(4));
        return {static_cast<int>(m_Device->CallsOf(kGfxOpBeginDynamicBatching).size()), ranges};
    }

    std::unique_ptr<RecordingGfxDevice> m_Device;
    std::vector<std::unique_ptr<Mesh>> m_Meshes;
    std::vector<std::unique_ptr<MeshRenderer>> m_Renderers;
    RenderNodeQueue m_Queue;
};

const RendererShape kSmall300 = {300, 0x1, kPrimitiveTriangles, 300, 0, 0};
// One vertex more than kSmall300, which is enough to rule out a dynamic batch. The 303 indices
// make 101 whole triangles and let the second test tell this mesh from the one with 300.
const RendererShape kLarge301 = {301, 0x1, kPrimitiveTriangles, 303, 0, 0};
// Fewer vertices than kSmall300, but 200 x 5 channels is 1000 vertex attributes against its 300,
// so the channel count also decides whether a batch is possible.
const RendererShape kFiveChannels200 = {200, 0x8F, kPrimitiveTriangles, 201, 0, 0};
const RendererShape kMirrored300 = {300, 0x1, kPrimitiveTriangles, 300, 4, 0};
// Two of these have 39996 indices together and stay below 49152; a third would bring the sum to
// 59994. Three in a row are therefore drawn as two and one.
const RendererShape kStatic = {3, 0x1, kPrimitiveTriangles, 19998, 0, 1};
const RendererShape kLineStrip = {10, 0x1, kPrimitiveLineStrip, 10, 0, 0};
}

TEST_P(BatchRenderingTest, RunsAreSplitIntoStaticDynamicAndSingleDraws)
{
    const std::vector<BatchCase> cases = {
        {"two of 300 vertices, position only: one dynamic batch", {kSmall300, kSmall300}, false, 0x1, 1, {1}},
        {"301 vertices: two single draws", {kLarge301, kLarge301}, false, 0x1, 0, {1, 1}},
        {"200 vertices and five wanted channels: drawn alone", {kFiveChannels200, kFiveChannels200}, false, 0x8F, 0, {1, 1}},
        {"a negative scale is never batched", {kSmall300, kMirrored300}, false, 0x1, 0, {1, 1}},
        {"a single renderer is drawn directly", {kSmall300}, false, 0x1, 0, {1}},
        {"a static group is cut before 49152 indices", {kStatic, kStatic, kStatic}, true, 0x1, 0, {2, 1}},
        {"line strips are never batched", {kLineStrip, kLineStrip}, false, 0x1, 0, {1, 1}},
    };
    for (const BatchCase& c : cases)
    {
        const auto [batches, ranges] = Draw(c);
        EXPECT_EQ(batches, c.dynamicBatches) << c.name;
        EXPECT_EQ(ranges, c.rangesPerDraw) << c.name;
        const size_t statsCalls = m_Device->CallsOf(kGfxOpAddBatchedDrawStats).size();
        if (c.renderers.front().staticBatch != 0)
        {
            // The mesh renderer path reports statistics once for each static draw, here twice, and
            // the node path not at all. Other cases are not checked for it.
            EXPECT_EQ(statsCalls, GetParam() == Variant::kMeshRenderers ? c.rangesPerDraw.size() : 0u) << c.name;
        }
        m_Queue.Clear();
        m_Renderers.clear();
        m_Meshes.clear();
    }
}

// Without dynamic batching every entry is drawn alone, each with its own mesh's buffers even when
// entries of two meshes alternate.
TEST_P(BatchRenderingTest, EntriesDrawnOneByOneDrawTheirOwnMeshes)
{
    Mesh& a = NewMesh(kSmall300);
    Mesh& b = NewMesh(kLarge301);
    // Holds both changes of mesh and repeats, so buffers kept from the previous entry by mistake
    // would show up as a wrong address.
    const Mesh* order[] = {&a, &b, &b, &a, &a};
    std::vector<BatchInstanceData> entries;
    for (size_t i = 0; i < 5; ++i)
    {
        m_Renderers.push_back(std::make_unique<MeshRenderer>());
        MeshRenderer& renderer = *m_Renderers.back();
        renderer.SetMesh(const_cast<Mesh*>(order[i]));
        BatchInstanceData entry = {};
        entry.matrix.SetTranslate(Vector3f(static_cast<float>(i), 0, 0));
        entry.renderer = &renderer;
        if (GetParam() == Variant::kRenderNodes)
            entry.nodeIndex = static_cast<int32_t>(renderer.FillRenderNode(m_Queue, 0, static_cast<uint32_t>(i), -1));
        entries.push_back(entry);
    }
    VertexChannelBindings channels;
    channels.Clear();
    channels.Bind(0, 0);
    const BatchRenderRequest request = {entries.data(), 5, 0};
    m_Device->ClearCalls();
    if (GetParam() == Variant::kRenderNodes)
        DrawRenderNodeBatch(m_Queue, request, channels, false);
    else
        DrawMeshRendererBatch(request, channels, false);
    const std::vector<GfxCall> draws = m_Device->CallsOf(kGfxOpDrawBuffers);
    ASSERT_EQ(draws.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(draws[i].Address(0), order[i]->GetRenderingData().indexBuffer) << "entry " << i;
        DrawBuffersRange range;
        // The ranges are the last argument, recorded as raw bytes. They are copied into a struct
        // because the byte buffer need not be aligned for one.
        std::memcpy(&range, draws[i].Bytes(draws[i].args.size() - 1).data(), sizeof(range));
        EXPECT_EQ(range.indexCount, order[i] == &a ? 300u : 303u) << "entry " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(BothVariants, BatchRenderingTest, ::testing::Values(Variant::kMeshRenderers, Variant::kRenderNodes),
                         [](const ::testing::TestParamInfo<Variant>& info) {
                             // Names the variants in the test output, where the default would be a
                             // bare index; gtest accepts only letters, digits and underscores
                             // here.
                             return info.param == Variant::kMeshRenderers ? std::string("MeshRenderers") : std::string("RenderNodes");
                         });
