// A canvas's batch build on the job system, with and without workers: many records in blocks,
// merged in record order; renderers and canvases that go while a build runs.
#include <gtest/gtest.h>

#include "Runtime/Jobs/JobQueue.h"
#include "Tests/UI/UITestSupport.h"

using UI::Canvas;
using UI::CanvasRenderer;
using UI::UIVertex;

namespace
{
class CanvasJobsTest : public CanvasTest, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        CreateJobQueue(GetParam());
    }
    void TearDown() override
    {
        DestroyJobQueue();
        CanvasTest::TearDown();
    }

    // Five quads of 10 x 10 side by side from the origin: 20 vertices, 30 indices.
    Mesh* FiveQuads()
    {
        Mesh* mesh = NewObjectWithInstanceID<Mesh>(kMemGeometry);
        std::vector<Vector3f> positions;
        std::vector<uint16_t> indices;
        for (int q = 0; q < 5; ++q)
        {
            const float x = 10.0f * static_cast<float>(q);
            const uint16_t b = static_cast<uint16_t>(positions.size());
            positions.insert(positions.end(), {{x, 0, 0}, {x + 10, 0, 0}, {x, 10, 0}, {x + 10, 10, 0}});
            indices.insert(indices.end(), {b, static_cast<uint16_t>(b + 2), static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 1),
                                           static_cast<uint16_t>(b + 2), static_cast<uint16_t>(b + 3)});
        }
        mesh->SetVertices(positions.data(), static_cast<uint32_t>(positions.size()));
        mesh->SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), 0, kPrimitiveTriangles, true);
        mesh->RecalculateBounds();
        return mesh;
    }

    // Element i at (60 (i mod 64), 20 (i div 64)): none overlaps another.
    static Vector3f Place(int i) { return Vector3f(60.0f * static_cast<float>(i % 64), 20.0f * static_cast<float>(i / 64), 0.0f); }

    // Element i of the canvas: the mesh at Place(i) with one material.
    CanvasRenderer* Element(Canvas* canvas, Mesh* mesh, int i, Material* with)
    {
        UI::RectTransform* node = Node("E", &TransformOf(*canvas));
        node->SetLocalPosition(Place(i));
        CanvasRenderer* r = Add<CanvasRenderer>(*node);
        r->SetMesh(mesh);
        r->SetMaterialCount(1);
        r->SetMaterial(with, 0);
        return r;
    }
};
}  // namespace

// 4,100 records of 20 vertices: the element job runs in blocks (of 1,024 or more records), the
// combine step keeps record order, and the sub-batch ends at 3,276 elements (65,520 vertices).
TEST_P(CanvasJobsTest, ManyRecordsKeepTheirOrder)
{
    constexpr int kElements = 4100;
    Canvas* canvas = MakeCanvas("World", UI::kCanvasInWorld);
    Mesh* mesh = FiveQuads();
    for (int i = 0; i < kElements; ++i)
    {
        Element(canvas, mesh, i, material);
    }
    for (int round = 0; round < 2; ++round)
    {
        canvas->GetRenderRecords().SetFlags(UI::kCanvasBatchesDirty);
        device.ClearCalls();
        Update(*canvas);
        ASSERT_EQ(canvas->GetDrawData().GetDrawGroups().size(), 1u);
        EXPECT_EQ(SubBatches(*canvas), (std::vector<ui_test::SubBatchView>{{0, 98280, 0, 65520}, {196560, 24720, 65520, 16480}}));
        const std::vector<UIVertex> vertices = Written<UIVertex>(canvas->GetDrawData().GetVertexBuffer());
        ASSERT_EQ(vertices.size(), 82000u);
        for (int i : {0, 1, 1023, 1024, 3275, 3276, 4099})
        {
            const Vector3f at = Place(i);
            EXPECT_EQ(vertices[static_cast<size_t>(20 * i)].position.x, at.x) << i;
            EXPECT_EQ(vertices[static_cast<size_t>(20 * i)].position.y, at.y) << i;
        }
        const std::vector<uint16_t> indices = Written<uint16_t>(canvas->GetDrawData().GetIndexBuffer());
        ASSERT_EQ(indices.size(), 123000u);
        EXPECT_EQ(indices[98279], 65519) << "the last of the first sub-batch";
        EXPECT_EQ(indices[98280], 0) << "the second counts from its own first vertex";
        EXPECT_EQ(indices.back(), 16479);
    }
}

// Every other element of the first 2,048 unseen (alpha 0): the blocks after them move up in the
// combine step and keep record order, numbered anew.
TEST_P(CanvasJobsTest, BlocksMovedUpKeepTheirOrder)
{
    constexpr int kElements = 4100;
    Canvas* canvas = MakeCanvas("World", UI::kCanvasInWorld);
    Mesh* mesh = FiveQuads();
    for (int i = 0; i < kElements; ++i)
    {
        CanvasRenderer* r = Element(canvas, mesh, i, material);
        if (i < 2048 && i % 2 == 0)
            r->SetColor(ColorRGBAf(1, 1, 1, 0));
    }
    for (int round = 0; round < 2; ++round)
    {
        canvas->GetRenderRecords().SetFlags(UI::kCanvasBatchesDirty);
        Update(*canvas);
        // 1,024 + 2,052 elements of 20 vertices.
        EXPECT_EQ(SubBatches(*canvas), (std::vector<ui_test::SubBatchView>{{0, 92280, 0, 61520}}));
        const std::vector<UIVertex> vertices = Written<UIVertex>(canvas->GetDrawData().GetVertexBuffer());
        ASSERT_GE(vertices.size(), 61520u);
        // Drawn element k: record 2k + 1 below 1,024, then record 2,048 + (k - 1,024).
        for (const auto& [k, i] : std::vector<std::pair<int, int>>{{0, 1}, {1, 3}, {1023, 2047}, {1024, 2048}, {2000, 3024}, {3075, 4099}})
        {
            const Vector3f at = Place(i);
            EXPECT_EQ(vertices[static_cast<size_t>(20 * k)].position.x, at.x) << k;
            EXPECT_EQ(vertices[static_cast<size_t>(20 * k)].position.y, at.y) << k;
        }
    }
}

// 2,000 records in two materials taken in turn: every element's vertices and indices land in its
// place, the first material's 1,000 first, then the other's, each its own sub-batch from zero.
TEST_P(CanvasJobsTest, EveryElementIsWrittenInItsPlace)
{
    constexpr int kElements = 2000;
    Canvas* canvas = MakeCanvas("World", UI::kCanvasInWorld);
    Mesh* mesh = FiveQuads();
    Material* second = NewUIMaterial();
    const bool secondFirst = second->GetInstanceID() < material->GetInstanceID();
    for (int i = 0; i < kElements; ++i)
    {
        Element(canvas, mesh, i, i % 2 == 0 ? material : second);
    }
    Update(*canvas);
    EXPECT_EQ(SubBatches(*canvas), (std::vector<ui_test::SubBatchView>{{0, 30000, 0, 20000}, {60000, 30000, 20000, 20000}}));
    const std::vector<UIVertex> vertices = Written<UIVertex>(canvas->GetDrawData().GetVertexBuffer());
    const std::vector<uint16_t> indices = Written<uint16_t>(canvas->GetDrawData().GetIndexBuffer());
    ASSERT_EQ(vertices.size(), 40000u);
    ASSERT_EQ(indices.size(), 60000u);
    const float corner[4][2] = {{0, 0}, {10, 0}, {0, 10}, {10, 10}};
    const uint16_t pattern[6] = {0, 2, 1, 1, 2, 3};
    int wrong = 0;
    for (int k = 0; k < kElements; ++k)
    {
        // Drawn element k: the k-th of the first material drawn, then the rest.
        const int half = k / 1000, within = k % 1000;
        const int record = 2 * within + ((half == 1) != secondFirst ? 1 : 0);
        const Vector3f at = Place(record);
        for (int v = 0; v < 20; ++v)
        {
            const Vector3f& p = vertices[static_cast<size_t>(20 * k + v)].position;
            const float x = at.x + 10.0f * static_cast<float>(v / 4) + corner[v % 4][0], y = at.y + corner[v % 4][1];
            wrong += p.x != x || p.y != y ? 1 : 0;
        }
        for (int i = 0; i < 30; ++i)
            wrong += indices[static_cast<size_t>(30 * k + i)] != 20 * within + 4 * (i / 6) + pattern[i % 6] ? 1 : 0;
    }
    EXPECT_EQ(wrong, 0);
}

// A renderer destroyed, or its canvas, while the canvas's jobs run: the detach waits for them.
TEST_P(CanvasJobsTest, WhatGoesWhileABuildRuns)
{
    Canvas* canvas = MakeCanvas("World", UI::kCanvasInWorld);
    Mesh* mesh = FiveQuads();
    std::vector<CanvasRenderer*> renderers;
    for (int i = 0; i < 2000; ++i)
    {
        renderers.push_back(Element(canvas, mesh, i, material));
    }
    Update(*canvas);
    for (int round = 0; round < 4; ++round)
    {
        canvas->GetRenderRecords().SetFlags(UI::kCanvasBatchesDirty);
        canvas->UpdateBatches(false);
        DestroyObjectImmediate(&renderers.back()->GetGameObject());
        renderers.pop_back();
        renderers.front()->SetColor(ColorRGBAf(1, 0, 0, 1));
    }
    Update(*canvas);
    EXPECT_EQ(canvas->GetDrawData().GetSubBatch(0).range.vertexCount, 1996u * 20u);
    canvas->GetRenderRecords().SetFlags(UI::kCanvasBatchesDirty);
    canvas->UpdateBatches(false);
    DestroyObjectImmediate(&canvas->GetGameObject());
    DestroyObjectImmediate(mesh);
}

// A small build (100 records of 20 vertices) is whole when the update returns: its vertices are
// written and its meshes, renderers and canvas may go at once, though it took no mesh references
// of its own.
TEST_P(CanvasJobsTest, ASmallBuildIsWholeWhenTheUpdateReturns)
{
    for (int round = 0; round < 3; ++round)
    {
        Canvas* canvas = MakeCanvas("World", UI::kCanvasInWorld);
        std::vector<Mesh*> meshes;
        for (int i = 0; i < 100; ++i)
        {
            meshes.push_back(FiveQuads());
            Element(canvas, meshes.back(), i, material);
        }
        device.ClearCalls();
        canvas->UpdateBatches(false);
        EXPECT_FALSE(canvas->GetDrawData().HasPendingJobs());
        const std::vector<UIVertex> vertices = Written<UIVertex>(canvas->GetDrawData().GetVertexBuffer());
        ASSERT_EQ(vertices.size(), 2000u);
        for (int i : {0, 63, 64, 99})
        {
            EXPECT_EQ(vertices[static_cast<size_t>(20 * i + 19)].position.x, Place(i).x + 50.0f) << i;
            EXPECT_EQ(vertices[static_cast<size_t>(20 * i + 19)].position.y, Place(i).y + 10.0f) << i;
        }
        for (Mesh* mesh : meshes)
            DestroyObjectImmediate(mesh);
        DestroyObjectImmediate(&canvas->GetGameObject());
    }
}

INSTANTIATE_TEST_SUITE_P(Workers, CanvasJobsTest, ::testing::Values(0, 7));
