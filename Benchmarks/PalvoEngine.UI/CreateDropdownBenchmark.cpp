// The default controls factory's CreateDropdown 100 times against Object.Instantiate of one
// factory-made drop-down 100 times: the same tree of 13 objects, its components and references.
// The made drop-downs are destroyed outside the timed body. The medians' ratio is printed.
#include <benchmark/benchmark.h>

#include <vector>

#include "Benchmarks/Common/RatioReport.h"
#include "Benchmarks/PalvoEngine.UI/UIBenchStartup.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"

#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"
#include "libkovra/vm/TranslatedCode.h"

namespace
{
using namespace kovra::vm::translated;
// Runs one timing routine over two ways of making the same drop-down, passed in as function
// pointers. Original starts the script host and builds the source drop-down once, and Measure
// calls it before timing so that neither side pays for that. Each pass makes kCopies objects, then
// pauses the clock to check each tree's size and destroy them all.
constexpr int kCopies = 100;
// The object count a complete drop-down must have; a copy with any other count fails the
// benchmark.
constexpr int kTreeSize = 13;

// Counts the transform itself plus all its descendants, so a leaf gives 1.
int TreeSize(Transform& t)
{
    int n = 1;
    for (int i = 0; i < t.GetChildCount(); ++i)
        n += TreeSize(t.GetChild(i));
    return n;
}

// The cast is unchecked, so the object passed must wrap a game object.
Palvo::GameObject& Native(PalvoEngine_Object* o) { return *static_cast<Palvo::GameObject*>(ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObject*>(o))); }

// The script host, the UI classes' scripts (a clone binds its behaviours through them) and the
// drop-down every copy is cloned from.
PalvoEngine_GameObject* Original()
{
    // The lambda runs on the first call only. The host has to be up before the scripts are added,
    // and the scripts before the drop-down is made.
    static PalvoEngine_GameObject* original = [] {
        UIBench::StartUIScriptHost();
        for (const char* name : {"Image", "Text", "Toggle", "Scrollbar", "ScrollRect", "Mask", "Dropdown"})
            GetMonoManager().AddScript(*MonoScript::CreateForClass(FindScriptingClass("PalvoEngine.UI.dll", "PalvoEngine.UI", name)));
        PalvoEngine_GameObject* go = PalvoEngine_UI_DefaultControls_CreateDropdown(PalvoEngine_UI_DefaultControls_ControlResources{}, nullptr);
        // The pinned handle keeps the collector from freeing or moving the source between clones.
        ScriptingGCHandleNewPinned(reinterpret_cast<KovraObject*>(go));
        return go;
    }();
    return original;
}

// Clearing keeps the vector's capacity, so later passes do not allocate for it.
void DestroyAll(std::vector<PalvoEngine_Object*>& made)
{
    for (PalvoEngine_Object* o : made)
        PalvoEngine_Object_DestroyImmediate_Object(o, nullptr);
    made.clear();
}

void Measure(benchmark::State& state, PalvoEngine_Object* (*make)())
{
    Original();
    std::vector<PalvoEngine_Object*> made;
    made.reserve(kCopies);
    bool whole = true;
    for (auto _ : state)
    {
        for (int i = 0; i < kCopies; ++i)
            made.push_back(make());
        state.PauseTiming();
        // The null test comes before the tree walk, and one bad copy keeps the flag false for the
        // rest of the run.
        for (PalvoEngine_Object* o : made)
            whole = whole && o != nullptr && TreeSize(*static_cast<Transform*>(Native(o).FindTransform())) == kTreeSize;
        DestroyAll(made);
        state.ResumeTiming();
    }
    if (!whole)
        state.SkipWithError("a copy is not the drop-down's whole tree");
    state.SetItemsProcessed(state.iterations() * kCopies);
}

PalvoEngine_Object* Create()
{
    return reinterpret_cast<PalvoEngine_Object*>(PalvoEngine_UI_DefaultControls_CreateDropdown(PalvoEngine_UI_DefaultControls_ControlResources{}, nullptr));
}
PalvoEngine_Object* Clone() { return PalvoEngine_Object_Instantiate_Object_2(reinterpret_cast<PalvoEngine_Object*>(Original()), nullptr); }

void CreateDropdown(benchmark::State& state) { Measure(state, Create); }
void InstantiateDropdown(benchmark::State& state) { Measure(state, Clone); }
}  // namespace

int main(int argc, char** argv)
{
    for (auto* b : {benchmark::RegisterBenchmark("CreateDropdown", CreateDropdown), benchmark::RegisterBenchmark("InstantiateDropdown", InstantiateDropdown)})
        b->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();
    return BenchRatios::RunInterleavedAndPrintRatios(
        argc, argv, {{"CreateDropdown 100 times / instantiating one factory-made drop-down 100 times", "CreateDropdown", "InstantiateDropdown", "<= 2"}});
}
