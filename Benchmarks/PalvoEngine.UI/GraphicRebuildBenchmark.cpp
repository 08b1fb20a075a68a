// The rebuild queue's pass over 1,000 dirty quads of the vertex-helper path (each filled into the
// shared work mesh through the mesh's list setters and handed over with SetMesh), against C++
// writing the same four vertices and six indices of each quad through the native mesh setters and
// making the same SetMesh calls on the same renderers. Dirtying the quads is outside the timed
// body. The ratio of the medians is printed.
#include <benchmark/benchmark.h>

#include <vector>

#include "Benchmarks/Common/RatioReport.h"
#include "Benchmarks/PalvoEngine.UI/UIBenchStartup.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"

#include "KovraSet/Methods.h"
#include "libkovra/vm/TranslatedCode.h"

namespace
{
constexpr int kQuads = 1000;

struct Scene
{
    std::vector<PalvoEngine_UI_Graphic*> graphics;
    std::vector<UI::CanvasRenderer*> renderers;
    std::vector<UI::RectTransform*> rects;
};

// An overlay canvas with 1,000 images of 10 x 10 units in rows, each with its renderer, rebuilt
// once so that every list and the work mesh have their room.
Scene& TheScene()
{
    static Scene scene = [] {
        UIBench::StartUIScriptHost();

        Scene s;
        UI::RectTransform* root = UIBench::NewRect("UI", nullptr);
        auto* canvas = NewObjectWithInstanceID<UI::Canvas>(kMemBaseObject);
        root->GetGameObject().AddComponentInternal(canvas);
        canvas->OnAfterLoad(4);
        for (int i = 0; i < kQuads; ++i)
        {
            UI::RectTransform* rect = UIBench::NewRect("Quad", root);
            rect->SetAnchorMin(Vector2f(0, 0));
            rect->SetAnchorMax(Vector2f(0, 0));
            rect->SetPivot(Vector2f(0, 0));
            rect->SetSizeDelta(Vector2f(10, 10));
            rect->SetAnchoredPosition(Vector2f(float(i % 40) * 12, float(i / 40) * 12));
            auto* renderer = NewObjectWithInstanceID<UI::CanvasRenderer>(kMemBaseObject);
            rect->GetGameObject().AddComponentInternal(renderer);
            renderer->OnAfterLoad(4);
            auto* graphic = reinterpret_cast<PalvoEngine_UI_Graphic*>(UIBench::AddUIScript(rect->GetGameObject(), "Image"));
            s.graphics.push_back(graphic);
            s.renderers.push_back(renderer);
            s.rects.push_back(rect);
        }
        PalvoEngine_UI_CanvasRebuildQueue_get_instance(nullptr);
        PalvoEngine_Canvas_SendWillRenderCanvases(nullptr);
        return s;
    }();
    return scene;
}

void ScriptRebuild(benchmark::State& state)
{
    Scene& s = TheScene();
    for (auto _ : state)
    {
        state.PauseTiming();
        for (PalvoEngine_UI_Graphic* g : s.graphics)
            PalvoEngine_UI_Graphic_SetVerticesDirty(g, nullptr);
        state.ResumeTiming();
        PalvoEngine_Canvas_SendWillRenderCanvases(nullptr);
        benchmark::ClobberMemory();
    }
    if (!s.graphics.back()->m_VertsDirty && s.renderers.back()->GetSubMeshes().size() == 1)
        state.SetItemsProcessed(state.iterations() * kQuads);
    else
        state.SkipWithError("the quads were not rebuilt");
}

// The same quads written by C++: the base geometry of each rectangle, the default normal and
// tangent, through one mesh, handed to each renderer.
void NativeRebuild(benchmark::State& state)
{
    Scene& s = TheScene();
    Mesh* mesh = NewObjectWithInstanceID<Mesh>(kMemBaseObject);
    const ColorRGBA32 white(255, 255, 255, 255);
    for (auto _ : state)
    {
        for (int q = 0; q < kQuads; ++q)
        {
            const Rectf& r = s.rects[size_t(q)]->GetCachedRect();
            const float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
            const Vector3f positions[4] = {{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}};
            const ColorRGBA32 colors[4] = {white, white, white, white};
            const float uv0[8] = {0, 0, 0, 1, 1, 1, 1, 0};
            const float uv1[8] = {};
            const Vector3f normals[4] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
            const Vector4f tangents[4] = {{1, 0, 0, -1}, {1, 0, 0, -1}, {1, 0, 0, -1}, {1, 0, 0, -1}};
            const uint32_t indices[6] = {0, 1, 2, 2, 3, 0};
            mesh->Clear(true);
            mesh->SetVertices(positions, 4);
            mesh->SetColors32(colors, 4);
            mesh->SetUVs(0, uv0, 2, 4);
            mesh->SetUVs(1, uv1, 2, 4);
            mesh->SetNormals(normals, 4);
            mesh->SetTangents(tangents, 4);
            mesh->SetTriangles(indices, 6, 0);
            mesh->RecalculateBounds();
            s.renderers[size_t(q)]->SetMesh(mesh);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kQuads);
}
}  // namespace

int main(int argc, char** argv)
{
    for (auto* b : {benchmark::RegisterBenchmark("ScriptRebuild", ScriptRebuild), benchmark::RegisterBenchmark("NativeRebuild", NativeRebuild)})
        b->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();
    return BenchRatios::RunInterleavedAndPrintRatios(
        argc, argv, {{"rebuild of 1,000 dirty quads, rebuild queue / C++ mesh setters and SetMesh", "ScriptRebuild", "NativeRebuild", "<= 1.5"}});
}
