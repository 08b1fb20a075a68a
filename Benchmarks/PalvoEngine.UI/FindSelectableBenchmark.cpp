// The neighbour search FindSelectable over 500 enabled selectables in a grid, from one control in
// their middle, against C++ running the same scoring loop (each candidate's rectangle centre to
// world space, dot over squared distance, the best kept) on the same rect transforms. The goal's line
// comes from the two sides taking turns inside one run; the ratio of their medians is printed.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "Benchmarks/Common/RatioReport.h"
#include "Benchmarks/PalvoEngine.UI/UIBenchStartup.h"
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

// 25 columns by 20 rows of 10 x 10 selectables 12 apart; the search starts at the one in row 10,
// column 12, to the right.
Scene& TheScene()
{
    static Scene scene = [] {
        UIBench::StartUIScriptHost();

        Scene s;
        UI::RectTransform* root = UIBench::NewRect("UI", nullptr);
        root->SetSizeDelta(Vector2f(0, 0));
        s.fromIndex = 10 * 25 + 12;
        for (int i = 0; i < kSelectables; ++i)
        {
            UI::RectTransform* rect = UIBench::NewRect("Selectable", root);
            rect->SetAnchorMin(Vector2f(0, 0));
            rect->SetAnchorMax(Vector2f(0, 0));
            rect->SetPivot(Vector2f(0, 0));
            rect->SetSizeDelta(Vector2f(10, 10));
            rect->SetAnchoredPosition(Vector2f(float(i % 25) * 12, float(i / 25) * 12));
            auto* sel = reinterpret_cast<PalvoEngine_UI_Selectable*>(UIBench::AddUIScript(rect->GetGameObject(), "Selectable"));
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

PalvoEngine_UI_Selectable* ScriptSearch(const Scene& s)
{
    return PalvoEngine_UI_Selectable_FindSelectable(s.from, PalvoEngine_Vector3{1, 0, 0}, nullptr);
}

// The same loop: start at the middle of the right edge, each candidate's centre to world space,
// positive dots scored by dot over squared distance.
int NativeSearch(const Scene& s)
{
    const Rectf& own = s.fromRect->GetCachedRect();
    const Vector3f start = s.fromRect->TransformPointToWorld(Vector3f(own.x + own.width, own.y + own.height * 0.5f, 0));
    float bestScore = -INFINITY;
    int best = -1;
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
    return best;
}

void ScriptFindSelectable(benchmark::State& state)
{
    Scene& s = TheScene();
    PalvoEngine_UI_Selectable* found = nullptr;
    for (auto _ : state)
    {
        found = ScriptSearch(s);
        benchmark::DoNotOptimize(found);
    }
    if (found == nullptr)
        state.SkipWithError("FindSelectable found nothing");
    state.SetItemsProcessed(state.iterations() * kSelectables);
}

void NativeScoringLoop(benchmark::State& state)
{
    Scene& s = TheScene();
    int best = -1;
    for (auto _ : state)
    {
        best = NativeSearch(s);
        benchmark::DoNotOptimize(best);
    }
    if (best != s.fromIndex + 1)
        state.SkipWithError("the C++ loop did not find the right neighbour");
    state.SetItemsProcessed(state.iterations() * kSelectables);
}

// The two sides taking turns inside one run, 10 searches a sample, so that both meet the same
// machine: a repetition of either side alone is short enough for one burst of load to move it
// alone. Counters: the median search of each side, wall and thread CPU time.
constexpr int kSearchesPerSample = 10;

void FindSelectableBesideNative(benchmark::State& state)
{
    Scene& s = TheScene();
    PalvoEngine_UI_Selectable* found = nullptr;
    int best = -1;
    std::vector<double> wall[2], cpu[2];
    BenchRatios::TakeTurns(
        state, wall, cpu, [](int) {},
        [&](int side) {
            for (int i = 0; i < kSearchesPerSample; ++i)
            {
                if (side == 0)
                    benchmark::DoNotOptimize(found = ScriptSearch(s));
                else
                    benchmark::DoNotOptimize(best = NativeSearch(s));
            }
        });
    if (found == nullptr || best != s.fromIndex + 1)
    {
        state.SkipWithError("a side did not find the right neighbour");
        return;
    }
    const double perSearch = 1e6 / kSearchesPerSample;
    static const char* const kSides[2] = {"script", "native"};
    BenchRatios::SetSideCounters(state, wall, cpu, kSides, "us", perSearch);
}
}  // namespace

int main(int argc, char** argv)
{
    for (auto* b : {benchmark::RegisterBenchmark("ScriptFindSelectable", ScriptFindSelectable), benchmark::RegisterBenchmark("NativeScoringLoop", NativeScoringLoop)})
        b->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();
    // 300 pairs of samples per repetition, whatever the minimum time asked.
    benchmark::RegisterBenchmark("FindSelectableBesideNative", FindSelectableBesideNative)->Iterations(300)->Unit(benchmark::kMillisecond);
    return BenchRatios::RunAndPrintRatios(argc, argv,
                                          {{"FindSelectable over 500 enabled selectables / the same scoring loop in C++", "FindSelectableBesideNative",
                                            "FindSelectableBesideNative", "<= 1.5", "script_us", "native_us"},
                                           {"the same, each side's repetitions run apart", "ScriptFindSelectable", "NativeScoringLoop", "report"}});
}
