// The event system's RaycastAll over an overlay canvas of 1,000 graphics, 50 of them under the
// pointer, through the canvas's graphic raycaster, against C++ doing the same rectangle test (the
// engine's screen-point test on each rect transform) and a sort of the hits by depth; beside it
// the same containment on rectangles worked out beforehand, the floor. The medians' ratios are
// printed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "Benchmarks/Common/RatioReport.h"
#include "Benchmarks/PalvoEngine.UI/UIBenchStartup.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/RectTransformUtility.h"

#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"
#include "libkovra/vm/TranslatedCode.h"

namespace
{
// Times three ways of finding which rectangles lie under a point, over one shared scene. TheScene
// builds that scene on first use, before the timed loop of the benchmark that asks first, and
// later calls get the same objects. ScriptRaycastAll goes through the event system into a managed
// list, while NativeRectTests and NativeRectangles gather pairs of depth and index and sort them
// with ByDepth. Each benchmark checks after its loop that the last pass found kUnder hits, so a
// broken scene shows as an error and not as a fast time.
constexpr int kGraphics = 1000;
// Should divide kGraphics evenly, since the scene puts one graphic in kGraphics / kUnder under the
// pointer: here i = 0, 20, 40 up to 980, which makes 50. With 300 the step would be 3, 334
// graphics would land there and the checks would fail.
constexpr int kUnder = 50;
// Both coordinates of the pointer. The rows of small images end at x = 478 and y = 298, so they
// stay clear of it.
constexpr float kPointer = 600;

struct Box
{
    // The lower left and upper right corners; NativeRectangles counts a point on an edge as
    // inside.
    float x0, y0, x1, y1;
};

struct Scene
{
    // These three are raw pointers to managed objects. Each object gets a pinned handle while the
    // scene is built, so the pointers hold for the whole run.
    PalvoEngine_UI_EventSystem* system = nullptr;
    PalvoEngine_UI_PointerEventInfo* pointer = nullptr;
    System_Collections_Generic_List_1_PalvoEngine_UI_UIRaycastHit* hits = nullptr;
    // The three vectors run in parallel: entry i of each belongs to graphic i, so a hit found in
    // boxes or rects takes its depth from renderers[i].
    std::vector<UI::CanvasRenderer*> renderers;
    std::vector<Box> boxes;
    std::vector<UI::RectTransform*> rects;
};

// 950 images of 10 x 10 in rows away from the pointer and 50 of 20 x 20 stacked under it, drawn
// once so that every graphic has its depth.
Scene& TheScene()
{
    // A local static, because the benchmark library may call each function several times and the
    // scripting host is to be started once.
    static Scene scene = [] {
        using namespace kovra::vm::translated;
        UIBench::StartUIScriptHost();
        // The factory has to be in place before CreateScreenManager, so that the screen made is
        // this one, large enough to hold the pointer.
        SetScreenManagerFactory([]() -> ScreenManager* { return new ScreenManager(800, 800); });
        CreateScreenManager();

        Scene s;
        UI::RectTransform* root = UIBench::NewRect("UI", nullptr);
        auto* canvas = NewObjectWithInstanceID<UI::Canvas>(kMemBaseObject);
        canvas->SetStoredRenderMode(UI::kCanvasOverlay);
        root->GetGameObject().AddComponentInternal(canvas);
        canvas->OnAfterLoad(4);
        UIBench::AddUIScript(root->GetGameObject(), "GraphicRaycaster");
        for (int i = 0; i < kGraphics; ++i)
        {
            const bool under = i % (kGraphics / kUnder) == 0;
            UI::RectTransform* rect = UIBench::NewRect("Graphic", root);
            // With anchors and pivot at zero, the anchored position is where the lower left corner
            // goes, so the box further down can be made from the position and the size alone.
            rect->SetAnchorMin(Vector2f(0, 0));
            rect->SetAnchorMax(Vector2f(0, 0));
            rect->SetPivot(Vector2f(0, 0));
            const float size = under ? 20 : 10;
            // Graphic 41 goes to (12, 12), the second column of the second row; steps of 12 for a
            // size of 10 leave gaps of 2. A graphic under the pointer covers 590 to 610 on both
            // axes, with 600 in the middle.
            const Vector2f at = under ? Vector2f(kPointer - 10, kPointer - 10) : Vector2f(float(i % 40) * 12, float(i / 40) * 12);
            rect->SetSizeDelta(Vector2f(size, size));
            rect->SetAnchoredPosition(at);
            auto* renderer = NewObjectWithInstanceID<UI::CanvasRenderer>(kMemBaseObject);
            rect->GetGameObject().AddComponentInternal(renderer);
            renderer->OnAfterLoad(4);
            UIBench::AddUIScript(rect->GetGameObject(), "Image");
            s.renderers.push_back(renderer);
            s.boxes.push_back(Box{at.x, at.y, at.x + size, at.y + size});
            s.rects.push_back(rect);
        }
        // The order matters: the rebuild queue is asked for before the will-render call goes out,
        // and the batches are built after it. The wait comes last, so that the draw data's jobs
        // are done before a benchmark reads a depth.
        PalvoEngine_UI_CanvasRebuildQueue_get_instance(nullptr);
        PalvoEngine_Canvas_SendWillRenderCanvases(nullptr);
        canvas->UpdateBatches(false);
        canvas->GetDrawData().WaitForJobs();

        Palvo::GameObject* events = CreateGameObject("EventSystem", "Transform", nullptr);
        s.system = reinterpret_cast<PalvoEngine_UI_EventSystem*>(UIBench::AddUIScript(*events, "EventSystem"));
        s.pointer = As<PalvoEngine_UI_PointerEventInfo>(NewObject(kovra::ids::kType_PalvoEngine_UI_PointerEventInfo));
        PalvoEngine_UI_PointerEventInfo__ctor(s.pointer, s.system, nullptr);
        s.pointer->position = PalvoEngine_Vector2{kPointer, kPointer};
        ScriptingGCHandleNewPinned(reinterpret_cast<KovraObject*>(s.pointer));
        s.hits = As<System_Collections_Generic_List_1_PalvoEngine_UI_UIRaycastHit>(NewObject(kovra::ids::kType_System_Collections_Generic_List_1_PalvoEngine_UI_UIRaycastHit));
        System_Collections_Generic_List_1_PalvoEngine_UI_UIRaycastHit__ctor(s.hits, nullptr);
        ScriptingGCHandleNewPinned(reinterpret_cast<KovraObject*>(s.hits));
        return s;
    }();
    return scene;
}

void ScriptRaycastAll(benchmark::State& state)
{
    Scene& s = TheScene();
    for (auto _ : state)
    {
        PalvoEngine_UI_EventSystem_RaycastAll(s.system, s.pointer, s.hits, nullptr);
        benchmark::ClobberMemory();
    }
    // The size is that of the last call. A list that kept its earlier hits would hold 100 after
    // two passes and fail here too.
    if (s.hits->_size != kUnder)
        state.SkipWithError("RaycastAll did not find the 50 graphics under the pointer");
    state.SetItemsProcessed(state.iterations() * kGraphics);
}

// The index in second is not compared, so hits of equal depth may come out in either order.
bool ByDepth(const std::pair<int, int>& a, const std::pair<int, int>& b)
{
    return a.first > b.first;
}

// The engine's screen-point test on each rect transform, the hits sorted by depth, greatest first.
void NativeRectTests(benchmark::State& state)
{
    Scene& s = TheScene();
    std::vector<std::pair<int, int>> found;
    // Room for a hit on every graphic, taken before the timing starts; clear keeps it, so adding
    // hits does not allocate inside the loop.
    found.reserve(kGraphics);
    const Vector2f point(kPointer, kPointer);
    for (auto _ : state)
    {
        found.clear();
        for (size_t i = 0; i < s.rects.size(); ++i)
            if (UI::RectTransformUtility::RectangleContainsScreenPoint(s.rects[i], point, nullptr))
                found.emplace_back(s.renderers[i]->GetAbsoluteDepth(), int(i));
        std::sort(found.begin(), found.end(), ByDepth);
        benchmark::DoNotOptimize(found.data());
        benchmark::ClobberMemory();
    }
    if (found.size() != size_t(kUnder))
        state.SkipWithError("the rect tests did not give the 50 graphics under the pointer");
    state.SetItemsProcessed(state.iterations() * kGraphics);
}

// The same containment on rectangles worked out beforehand, the hits sorted by depth.
void NativeRectangles(benchmark::State& state)
{
    Scene& s = TheScene();
    std::vector<std::pair<int, int>> found;
    found.reserve(kGraphics);
    for (auto _ : state)
    {
        found.clear();
        for (size_t i = 0; i < s.boxes.size(); ++i)
        {
            const Box& b = s.boxes[i];
            // Four comparisons replace the rect-transform test. The depth is still read from the
            // renderer, for the hits alone, so the lookup and the sort cost the same as in
            // NativeRectTests.
            if (kPointer >= b.x0 && kPointer <= b.x1 && kPointer >= b.y0 && kPointer <= b.y1)
                found.emplace_back(s.renderers[i]->GetAbsoluteDepth(), int(i));
        }
        std::sort(found.begin(), found.end(), ByDepth);
        benchmark::DoNotOptimize(found.data());
        benchmark::ClobberMemory();
    }
    if (found.size() != size_t(kUnder))
        state.SkipWithError("the rectangles did not give the 50 graphics under the pointer");
    state.SetItemsProcessed(state.iterations() * kGraphics);
}
}  // namespace

int main(int argc, char** argv)
{
    for (auto* b : {benchmark::RegisterBenchmark("ScriptRaycastAll", ScriptRaycastAll), benchmark::RegisterBenchmark("NativeRectTests", NativeRectTests),
                    benchmark::RegisterBenchmark("NativeRectangles", NativeRectangles)})
        b->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();
    // The rows refer to the benchmarks by their registered names, so a name changed above has to
    // change here as well.
    return BenchRatios::RunInterleavedAndPrintRatios(
        argc, argv,
        {{"RaycastAll over 1,000 overlay graphics, 50 under the pointer / C++ rect-transform tests and a depth sort", "ScriptRaycastAll", "NativeRectTests", "<= 2"},
         {"RaycastAll / C++ on rectangles worked out beforehand (the floor)", "ScriptRaycastAll", "NativeRectangles", "none"}});
}
