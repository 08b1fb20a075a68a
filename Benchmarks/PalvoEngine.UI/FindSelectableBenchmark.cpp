// The neighbour search FindSelectable over 500 enabled selectables in a grid, from one control in
// their middle, against C++ running the same scoring loop (each candidate's rectangle centre to
// world space, dot over squared distance, the best kept) on the same rect transforms. The medians'
// ratio is printed.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Benchmarks/Common/RatioReport.h"
#include "Benchmarks/Common/ScriptHostStartup.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Transform/RectTransform.h"

#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"
#include "libkovra/vm/TranslatedCode.h"

namespace
{
constexpr int kSelectables = 500;

struct Candidate
{
    UI::RectTransform* rect;
    bool interactable;
    int mode;
};

struct Scene
{
    PalvoEngine_UI_Selectable* from = nullptr;
    UI::RectTransform* fromRect = nullptr;
    std::vector<Candidate> candidates;
    int fromIndex = 0;
};

UI::RectTransform* NewRect(const char* name, UI::RectTransform* parent)
{
    Palvo::GameObject* go = CreateGameObject(name, "RectTransform", nullptr);
    auto* rect = static_cast<UI::RectTransform*>(go->FindTransform());
    if (parent != nullptr)
        rect->SetParent(parent, kKeepLocalValues);
    return rect;
}

KovraObject* AddScript(Palvo::GameObject& go, const char* name)
{
    std::string error;
    auto* behaviour = static_cast<MonoBehaviour*>(
        AddComponentWithScriptClass(go, MonoBehaviour::kClassID, FindScriptingClass("PalvoEngine.UI.dll", "PalvoEngine.UI", name), &error));
    if (behaviour == nullptr)
        std::abort();
    KovraObject* o = behaviour->GetInstance();
    ScriptingGCHandleNewPinned(o);
    return o;
}

// 25 columns by 20 rows of 10 x 10 selectables 12 apart; the search starts at the one in row 10,
// column 12, to the right.
Scene& TheScene()
{
    static Scene scene = [] {
        SetCurrentThreadAsMainThread();
        InitializeMainThreadMemory();
        BenchStartup::StartObjectModel();
        const char* argv[] = {""};
        if (!InitializeScriptingRuntime(PALVO_PRODUCT_DATA, PALVO_PRODUCT_DATA, 1, argv))
            std::abort();
        auto* manager = static_cast<MonoManager*>(Object::Produce(MonoManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        manager->m_AssemblyNames = {"PalvoEngine.dll", "PalvoEngine.UI.dll", "ScriptTests.dll"};
        SetManagerByIndex(kMonoManager, manager);
        manager->OnAfterLoad(0);
        auto* tags = static_cast<TagManager*>(Object::Produce(TagManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        tags->ResetToDefaults();
        SetManagerByIndex(kTagManager, tags);

        Scene s;
        UI::RectTransform* root = NewRect("UI", nullptr);
        root->SetSizeDelta(Vector2f(0, 0));
        s.fromIndex = 10 * 25 + 12;
        for (int i = 0; i < kSelectables; ++i)
        {
            UI::RectTransform* rect = NewRect("Selectable", root);
            rect->SetAnchorMin(Vector2f(0, 0));
            rect->SetAnchorMax(Vector2f(0, 0));
            rect->SetPivot(Vector2f(0, 0));
            rect->SetSizeDelta(Vector2f(10, 10));
            rect->SetAnchoredPosition(Vector2f(float(i % 25) * 12, float(i / 25) * 12));
            auto* sel = reinterpret_cast<PalvoEngine_UI_Selectable*>(AddScript(rect->GetGameObject(), "Selectable"));
            s.candidates.push_back(Candidate{rect, true, 3});
            if (i == s.fromIndex)
            {
                s.from = sel;
                s.fromRect = rect;
            }
        }
        return s;
    }();
    return scene;
}

void ScriptFindSelectable(benchmark::State& state)
{
    Scene& s = TheScene();
    PalvoEngine_UI_Selectable* found = nullptr;
    for (auto _ : state)
    {
        found = PalvoEngine_UI_Selectable_FindSelectable(s.from, PalvoEngine_Vector3{1, 0, 0}, nullptr);
        benchmark::DoNotOptimize(found);
    }
    if (found == nullptr)
        state.SkipWithError("FindSelectable found nothing");
    state.SetItemsProcessed(state.iterations() * kSelectables);
}

// The same loop: start at the middle of the right edge, each candidate's centre to world space,
// positive dots scored by dot over squared distance.
void NativeScoringLoop(benchmark::State& state)
{
    Scene& s = TheScene();
    int best = -1;
    for (auto _ : state)
    {
        const Rectf& own = s.fromRect->GetCachedRect();
        const Vector3f start = s.fromRect->TransformPointToWorld(Vector3f(own.x + own.width, own.y + own.height * 0.5f, 0));
        float bestScore = -INFINITY;
        best = -1;
        for (int i = 0; i < int(s.candidates.size()); ++i)
        {
            const Candidate& c = s.candidates[i];
            if (i == s.fromIndex || !c.interactable || c.mode == 0)
                continue;
            const Rectf& r = c.rect->GetCachedRect();
            const Vector3f centre = c.rect->TransformPointToWorld(Vector3f(r.x + r.width * 0.5f, r.y + r.height * 0.5f, 0));
            const Vector3f v = centre - start;
            const float dot = v.x;
            if (!(dot > 0))
                continue;
            const float score = dot / (v.x * v.x + v.y * v.y + v.z * v.z);
            if (score > bestScore)
            {
                bestScore = score;
                best = i;
            }
        }
        benchmark::DoNotOptimize(best);
    }
    if (best != s.fromIndex + 1)
        state.SkipWithError("the C++ loop did not find the right neighbour");
    state.SetItemsProcessed(state.iterations() * kSelectables);
}
}  // namespace

int main(int argc, char** argv)
{
    for (auto* b : {benchmark::RegisterBenchmark("ScriptFindSelectable", ScriptFindSelectable), benchmark::RegisterBenchmark("NativeScoringLoop", NativeScoringLoop)})
        b->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();
    return BenchRatios::RunInterleavedAndPrintRatios(
        argc, argv, {{"FindSelectable over 500 enabled selectables / the same scoring loop in C++", "ScriptFindSelectable", "NativeScoringLoop", "<= 1.5"}});
}
