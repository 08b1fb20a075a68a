// Rebuilding one canvas's batches: 2,000 quads of 10 x 10 apart from each other in four materials
// (taken in turn), the element, sort, batch and geometry jobs to completion, on the recording
// device; against a plain single-threaded batcher over the same quads that sorts them by material
// and texture, merges the runs into draws and writes the same vertices and indices into the same
// buffers.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Benchmarks/Common/ObjectModelStartup.h"
#include "Benchmarks/Common/RatioReport.h"
#include "Runtime/Graphics/GfxResources.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Tests/Graphics/RecordingGfxDevice.h"

namespace
{
// Compares a canvas's own batch rebuild with a simple batcher written out below. Both use one
// lazily built scene, and the second reads its quads from the canvas's render records and writes
// into the canvas's own buffers, so the scene must have completed one rebuild before it starts.
// Scene takes care of that on its first call, whichever benchmark makes it. The timed loops cover
// the full work to finished vertices and indices, including the wait for jobs on the canvas side.
constexpr int kQuads = 2000;
constexpr int kMaterials = 4;

struct CanvasBenchScene
{
    RecordingGfxDevice* device = nullptr;
    UI::Canvas* canvas = nullptr;
};

// Builds the scene on the first call and returns it afterwards; a non-null canvas is the sign that
// it exists. The object model, scene, job queue and device are set up in that order before any
// object is created.
CanvasBenchScene& Scene()
{
    static CanvasBenchScene scene;
    if (scene.canvas != nullptr)
        return scene;
    BenchStartup::StartObjectModel();
    GetRuntimeSceneManager()->CreateInitialScene();
    // The environment variable sets the worker argument, for example 1 for a single-worker run;
    // without it -1 is passed. Text that is not a number becomes 0, as atoi gives.
    CreateJobQueue(std::getenv("PALVO_UI_BENCH_WORKERS") != nullptr ? std::atoi(std::getenv("PALVO_UI_BENCH_WORKERS")) : -1);
    scene.device = new RecordingGfxDevice(kRendererOpenGLES3);
    SetGfxDevice(scene.device);
    SetRealGfxDevice(scene.device);

    Shader* shader = NewObjectWithInstanceID<Shader>(kMemShader);
    shader->SetScript("Shader \"UI/Default\" { SubShader { Pass { } } }");
    Material* materials[kMaterials];
    // The reference lets the loop fill the array itself. All four share one shader but are
    // separate objects, so they have separate IDs to batch by.
    for (Material*& m : materials)
        m = Material::CreateMaterial(shader, 0);

    // Each element its own quad, as UI elements hand over meshes of their own.
    auto makeQuad = [] {
        Mesh* quad = NewObjectWithInstanceID<Mesh>(kMemGeometry);
        // Corners are numbered left to right, bottom row first, so the triangles 0, 2, 1 and 1, 2,
        // 3 share the diagonal from corner 1 to corner 2.
        const Vector3f positions[4] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}};
        const float uv[8] = {0, 0, 1, 0, 0, 1, 1, 1};
        const uint16_t triangles[6] = {0, 2, 1, 1, 2, 3};
        quad->SetVertices(positions, 4);
        quad->SetUVs(0, uv, 2, 4);
        quad->SetIndices(triangles, 6, 0, kPrimitiveTriangles, true);
        quad->RecalculateBounds();
        return quad;
    };

    auto node = [](const char* name, Transform* parent) {
        Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
        go->SetName(name);
        auto* rect = NewObjectWithInstanceID<UI::RectTransform>(kMemBaseObject);
        rect->ResetToDefaults();
        go->AddComponentInternal(rect);
        go->Activate();
        // The root is made with a null parent and skips this step.
        if (parent != nullptr)
            rect->SetParent(parent, kKeepLocalValues);
        return rect;
    };
    UI::RectTransform* root = node("World Canvas", nullptr);
    scene.canvas = NewObjectWithInstanceID<UI::Canvas>(kMemBaseObject);
    scene.canvas->SetStoredRenderMode(UI::kCanvasInWorld);
    root->GetGameObject().AddComponentInternal(scene.canvas);
    scene.canvas->OnAfterLoad(4);
    for (int i = 0; i < kQuads; ++i)
    {
        UI::RectTransform* element = node("Quad", root);
        // Fifty quads a row at a spacing of 20, which leaves gaps of 10: quad 1234 sits in column
        // 34 of row 24, at (680, 480). As no quads touch, reordering them by material does not
        // change the picture.
        element->SetLocalPosition(Vector3f(20.0f * static_cast<float>(i % 50), 20.0f * static_cast<float>(i / 50), 0.0f));
        auto* renderer = NewObjectWithInstanceID<UI::CanvasRenderer>(kMemBaseObject);
        element->GetGameObject().AddComponentInternal(renderer);
        renderer->OnAfterLoad(4);
        renderer->SetMesh(makeQuad());
        renderer->SetMaterialCount(1);
        // Neighbours in the hierarchy differ in material, so merging in hierarchy order would give
        // 2,000 draws, while grouping gives four of 500 quads.
        renderer->SetMaterial(materials[i % kMaterials], 0);
        renderer->SetColor(ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
    }
    // The first rebuild is finished here, outside the timing, so that the records and buffers
    // BM_PlainBatcher reads are filled in.
    scene.canvas->UpdateBatches(false);
    scene.canvas->GetDrawData().WaitForJobs();
    scene.device->ClearCalls();
    return scene;
}

void BM_CanvasRebuild(benchmark::State& state)
{
    CanvasBenchScene& scene = Scene();
    for (auto _ : state)
    {
        // Marks the batches as dirty so that each iteration has a rebuild to do.
        scene.canvas->GetRenderRecords().SetFlags(UI::kCanvasBatchesDirty);
        scene.canvas->UpdateBatches(false);
        // The jobs may still be running when UpdateBatches returns; waiting inside the loop puts
        // their time into the measurement.
        scene.canvas->GetDrawData().WaitForJobs();
        // Drops the recorded calls so they do not pile up over the iterations; the plain batcher
        // does the same.
        scene.device->ClearCalls();
    }
    benchmark::DoNotOptimize(scene.canvas->GetDrawData().GetSubBatchesInUse());
}
BENCHMARK(BM_CanvasRebuild);

// --- The plain batcher --------------------------------------------------------------------------------

struct PlainQuad
{
    int32_t material;
    uint32_t texture;
    // Borrowed from the canvas's record, not owned; it relies on the scene staying alive.
    const SharedMeshData* mesh;
    SubMesh subMesh;
    Matrix4x4f matrix;
    ColorRGBAf color;
};

struct PlainDraw
{
    int32_t material;
    uint32_t texture;
    // The first is a byte offset, the others count elements. Indices of a draw are stored relative
    // to baseVertex.
    uint32_t firstIndexByte, indexCount, baseVertex, vertexCount;
};

void BM_PlainBatcher(benchmark::State& state)
{
    CanvasBenchScene& scene = Scene();
    // The same quads as the canvas's records hold them.
    std::vector<PlainQuad> quads;
    // Copied once before the loop, so gathering the quads is not part of the plain batcher's time.
    for (const UI::CanvasRenderRecord& r : scene.canvas->GetRenderRecords().records)
        quads.push_back(PlainQuad{r.materialIDs[0], r.textureID, r.meshData, r.subMeshes[0], r.matrix, r.color});
    GfxBuffer* vertexBuffer = scene.canvas->GetDrawData().GetVertexBuffer();
    GfxBuffer* indexBuffer = scene.canvas->GetDrawData().GetIndexBuffer();
    // 8,000 vertices, and 12,000 indices of two bytes each, or 24,000 bytes.
    const size_t vertexBytes = size_t(kQuads) * 4 * sizeof(UI::UIVertex), indexBytes = size_t(kQuads) * 6 * 2;
    std::vector<uint32_t> order(quads.size());
    std::vector<PlainDraw> draws;
    for (auto _ : state)
    {
        // Restores canvas order on each iteration; otherwise the sort would receive the already
        // sorted result of the last one.
        for (uint32_t i = 0; i < order.size(); ++i)
            order[i] = i;
        // std::sort is not stable, so the index comparison at the end is what keeps quads of equal
        // material and texture in canvas order.
        std::sort(order.begin(), order.end(), [&quads](uint32_t a, uint32_t b) {
            if (quads[a].material != quads[b].material)
                return quads[a].material < quads[b].material;
            if (quads[a].texture != quads[b].texture)
                return quads[a].texture < quads[b].texture;
            return a < b;
        });
        draws.clear();
        auto* vertices = static_cast<UI::UIVertex*>(scene.device->BeginBufferWrite(vertexBuffer, 0, vertexBytes));
        auto* indices = static_cast<uint16_t*>(scene.device->BeginBufferWrite(indexBuffer, 0, indexBytes));
        uint32_t vertexCursor = 0, indexCursor = 0;
        for (uint32_t k : order)
        {
            const PlainQuad& q = quads[k];
            // A draw ends when material or texture changes, or when its vertices would no longer
            // fit 16-bit indices. Here a draw reaches 500 * 4 = 2,000 vertices, so the material is
            // what splits them.
            if (draws.empty() || draws.back().material != q.material || draws.back().texture != q.texture ||
                draws.back().vertexCount + q.subMesh.vertexCount > 65535)
                draws.push_back(PlainDraw{q.material, q.texture, indexCursor * 2, 0, vertexCursor, 0});
            PlainDraw& draw = draws.back();
            const VertexData& data = q.mesh->m_VertexData;
            // This stride steps through both position and uv0 below, so the two channels have to
            // be in the same stream.
            const uint32_t stride = data.GetStream(data.GetChannel(kShaderChannelVertex).stream).stride;
            const uint8_t* position = data.GetChannelPointer(kShaderChannelVertex, q.subMesh.firstVertex);
            const uint8_t* uv = data.GetChannelPointer(kShaderChannelTexCoord0, q.subMesh.firstVertex);
            const Matrix4x4f& m = q.matrix;
            // Length of the matrix's x axis, used to normalise both directions. It fits the z axis
            // as well when the scale is uniform; a length near zero leaves the axes unscaled.
            const float length = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
            const float s = length > 0.000001f ? 1.0f / length : 1.0f;
            const Vector3f normal(-m[8] * s, -m[9] * s, -m[10] * s);
            const Vector4f tangent(m[0] * s, m[1] * s, m[2] * s, -1.0f);
            const ColorRGBA32 color = ColorRGBAfToColorRGBA32(q.color);
            for (uint32_t v = 0; v < q.subMesh.vertexCount; ++v)
            {
                UI::UIVertex& out = vertices[vertexCursor + v];
                Vector3f p;
                // Copied bytewise because the stream is raw bytes, with no Vector3f object to read
                // through a pointer.
                std::memcpy(&p, position + size_t(v) * stride, sizeof(p));
                out.position = m.MultiplyPoint3(p);
                out.normal = normal;
                std::memcpy(out.color, &color, 4);
                std::memcpy(&out.uv0, uv + size_t(v) * stride, sizeof(out.uv0));
                out.uv1 = Vector2f(0, 0);
                out.tangent = tangent;
            }
            const uint8_t* source = q.mesh->m_IndexBuffer.data() + q.subMesh.firstByte;
            for (uint32_t i = 0; i < q.subMesh.indexCount; ++i)
            {
                uint16_t index;
                std::memcpy(&index, source + size_t(i) * 2, 2);
                // Moves the index from the mesh's numbering to the draw's. For the second quad of
                // a draw that begins at vertex 2000, index 3 becomes 2004 - 2000 + 3 - 0 = 7.
                indices[indexCursor + i] = static_cast<uint16_t>(vertexCursor - draw.baseVertex + index - q.subMesh.firstVertex);
            }
            // Updated after the indices are written, together with the cursors, so the next quad's
            // limit check sees the new total.
            draw.vertexCount += q.subMesh.vertexCount;
            draw.indexCount += q.subMesh.indexCount;
            vertexCursor += q.subMesh.vertexCount;
            indexCursor += q.subMesh.indexCount;
        }
        scene.device->EndBufferWrite(vertexBuffer, vertexBytes);
        scene.device->EndBufferWrite(indexBuffer, indexBytes);
        scene.device->ClearCalls();
        benchmark::DoNotOptimize(draws.data());
    }
}
BENCHMARK(BM_PlainBatcher);
}  // namespace

int main(int argc, char** argv)
{
    // The names must match the registered functions; the canvas is the numerator, so 1.5 means it
    // takes half as long again as the plain loop.
    return BenchRatios::RunInterleavedAndPrintRatios(
        argc, argv, {{"canvas rebuild of 2,000 quads in 4 materials over a plain batcher", "BM_CanvasRebuild", "BM_PlainBatcher", "<= 1.5"}});
}
