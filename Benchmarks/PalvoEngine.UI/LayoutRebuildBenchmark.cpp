// ForceRebuildLayoutImmediate of a vertical group of 500 children with layout elements (sizes
// from the lookup, the rebuilder's four passes, placement through SetInsetAndSizeFromParentEdge),
// against C++ computing the same distribution and writing the same anchors, sizes and positions
// through the rect transforms' setters. The ratio of the medians is printed.
#include <benchmark/benchmark.h>

#include <algorithm>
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
// Sets the size of the scene, the length of the native side's size tables and the item count. The
// group's height of 20,000 is tied to it: 500 preferred heights of 30, 499 gaps of 10 and 10 of
// padding.
constexpr int kChildren = 500;

// Both sides write to these same rect transforms. The children are kept in creation order, and the
// native loop relies on that order when it stacks them from the top.
struct Scene
{
    UI::RectTransform* group = nullptr;
    std::vector<UI::RectTransform*> children;
};

// The script call takes the managed object, so the native transform is exchanged for its wrapper.
// ScriptLayout does this inside its loop, which makes the lookup part of the script side's time.
PalvoEngine_RectTransform* Managed(UI::RectTransform* rect)
{
    return reinterpret_cast<PalvoEngine_RectTransform*>(GetOrCreateManagedWrapper(rect));
}

// A vertical group (padding 5, spacing 10, full width, heights not expanded) of 500 children, each
// with a layout element of min height 20 and preferred 30, in a 100 x 20,000 rect; laid out once.
Scene& TheScene()
{
    // The initialiser runs on the first call only, and later calls return the same scene. Each
    // benchmark calls this before its loop, so the building is not timed.
    static Scene scene = [] {
        UIBench::StartUIScriptHost();

        Scene s;
        UI::RectTransform* root = UIBench::NewRect("UI", nullptr);
        auto* canvas = NewObjectWithInstanceID<UI::Canvas>(kMemBaseObject);
        root->GetGameObject().AddComponentInternal(canvas);
        canvas->OnAfterLoad(4);
        s.group = UIBench::NewRect("Menu", root);
        // With both anchors on one point, the size delta is the rect's actual size, whatever the
        // size of the root.
        s.group->SetAnchorMin(Vector2f(0, 0));
        s.group->SetAnchorMax(Vector2f(0, 0));
        s.group->SetSizeDelta(Vector2f(100, 20000));
        auto* group = reinterpret_cast<PalvoEngine_UI_VerticalLayoutGroup*>(UIBench::AddUIScript(s.group->GetGameObject(), "VerticalLayoutGroup"));
        PalvoEngine_RectOffset* padding = PalvoEngine_UI_LayoutGroup_get_padding(group, nullptr);
        PalvoEngine_RectOffset_set_left(padding, 5, nullptr);
        PalvoEngine_RectOffset_set_right(padding, 5, nullptr);
        PalvoEngine_RectOffset_set_top(padding, 5, nullptr);
        PalvoEngine_RectOffset_set_bottom(padding, 5, nullptr);
        PalvoEngine_UI_LinearLayoutGroup_set_spacing(group, 10, nullptr);
        PalvoEngine_UI_LinearLayoutGroup_set_childForceExpandHeight(group, false, nullptr);
        for (int i = 0; i < kChildren; ++i)
        {
            UI::RectTransform* child = UIBench::NewRect("Item", s.group);
            auto* element = reinterpret_cast<PalvoEngine_UI_LayoutElement*>(UIBench::AddUIScript(child->GetGameObject(), "LayoutElement"));
            PalvoEngine_UI_LayoutElement_set_minHeight(element, 20, nullptr);
            PalvoEngine_UI_LayoutElement_set_preferredHeight(element, 30, nullptr);
            s.children.push_back(child);
        }
        // This first layout keeps one-time work of the rebuild out of the timed loops.
        PalvoEngine_UI_LayoutRebuilder_ForceRebuildLayoutImmediate(Managed(s.group), nullptr);
        return s;
    }();
    return scene;
}

void ScriptLayout(benchmark::State& state)
{
    Scene& s = TheScene();
    for (auto _ : state)
    {
        PalvoEngine_UI_LayoutRebuilder_ForceRebuildLayoutImmediate(Managed(s.group), nullptr);
        benchmark::ClobberMemory();
    }
    // Item 2 sits 45 from the top: (50, -60) with height 30.
    const Vector2f p = s.children[1]->GetAnchoredPosition();
    // The second child is checked because its place depends on the first one's height and on the
    // spacing: 5 + 30 + 10 = 45 from the top, then half its own height of 30 down to its middle
    // gives -60. Across, 5 + 90 / 2 = 50.
    if (p.x == 50 && p.y == -60 && s.children[1]->GetSizeDelta().y == 30)
        state.SetItemsProcessed(state.iterations() * kChildren);
    else
        state.SkipWithError("the children were not laid out");
}

// The same distribution in C++ from the children's sizes, written through the same setters the
// group's placement uses: anchors, size delta and anchored position on each axis.
void NativeLayout(benchmark::State& state)
{
    Scene& s = TheScene();
    const float padding = 5, spacing = 10;
    // These must stay equal to the heights given to the layout elements in TheScene, or the two
    // sides compute different layouts. Reading them from arrays leaves component lookups out of
    // the native time.
    std::vector<float> mins(kChildren, 20), preferreds(kChildren, 30);
    for (auto _ : state)
    {
        const Rectf& r = s.group->GetCachedRect();
        float totalMin = 2 * padding, totalPreferred = 2 * padding;
        for (int i = 0; i < kChildren; ++i)
        {
            totalMin += mins[size_t(i)] + spacing;
            totalPreferred += preferreds[size_t(i)] + spacing;
        }
        // The loop added a gap after every child, but there is none after the last. The totals
        // become 15,000 and 20,000.
        totalMin -= spacing;
        totalPreferred -= spacing;
        // The share of the way from minimum to preferred height that the group has room for. Here
        // it is (20,000 - 15,000) / 5,000 = 1, so each child gets 30; a group 17,500 high would
        // give 0.5 and 25. Equal totals would divide by zero, hence the test.
        float t = totalMin == totalPreferred ? 0 : std::clamp((r.height - totalMin) / (totalPreferred - totalMin), 0.0f, 1.0f);
        const float width = r.width - 2 * padding;
        float pos = padding;
        for (int i = 0; i < kChildren; ++i)
        {
            UI::RectTransform* child = s.children[size_t(i)];
            const float height = mins[size_t(i)] + (preferreds[size_t(i)] - mins[size_t(i)]) * t;
            const Vector2f pivot = child->GetPivot();
            Vector2f anchorMin = child->GetAnchorMin(), anchorMax = child->GetAnchorMax();
            // Horizontal axis first: both anchors go to the left edge, so the size delta's x is
            // the width itself. The y values are carried over until the vertical writes below.
            anchorMin.x = anchorMax.x = 0;
            child->SetAnchorMin(anchorMin);
            child->SetAnchorMax(anchorMax);
            child->SetSizeDelta(Vector2f(width, child->GetSizeDelta().y));
            child->SetAnchoredPosition(Vector2f(padding + pivot.x * width, child->GetAnchoredPosition().y));
            // Both anchors go to the top edge, so positions down the group are negative.
            anchorMin.y = anchorMax.y = 1;
            child->SetAnchorMin(anchorMin);
            child->SetAnchorMax(anchorMax);
            child->SetSizeDelta(Vector2f(width, height));
            // The anchored position places the pivot, not the top edge, so the part of the height
            // above the pivot is added to the distance.
            child->SetAnchoredPosition(Vector2f(child->GetAnchoredPosition().x, -pos - (1 - pivot.y) * height));
            pos += height + spacing;
        }
        // Makes the compiler treat the written transforms as observed, so the stores cannot be
        // dropped.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kChildren);
}
}  // namespace

int main(int argc, char** argv)
{
    for (auto* b : {benchmark::RegisterBenchmark("ScriptLayout", ScriptLayout), benchmark::RegisterBenchmark("NativeLayout", NativeLayout)})
        b->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();
    // The last two names must match the registered ones, since they pick the results to divide.
    return BenchRatios::RunInterleavedAndPrintRatios(
        argc, argv, {{"layout of a vertical group of 500 children, ForceRebuildLayoutImmediate / C++ through the same setters", "ScriptLayout", "NativeLayout",
                       "<= 2; prescribed: each child is found through component collections by interface (its layout "
                       "elements and controllers twice, its ignorers, its sizes along each axis, 9 per rebuild) with about "
                       "20 interface calls and 4 list-pool takes, where the C++ side only calls the setters (queries 36% "
                       "and the pool 17% of the profile)"}});
}
