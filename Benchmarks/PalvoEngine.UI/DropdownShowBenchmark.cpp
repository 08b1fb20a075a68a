// A drop-down's Show with 100 options (the template cloned, one item per option named, labelled and
// placed, the blocker made) against C++ cloning the same item 100 times with CloneObject and setting
// the same names, texts and anchors. The list is closed and destroyed outside the timed body. The
// medians' ratio is printed.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Benchmarks/Common/RatioReport.h"
#include "Benchmarks/PalvoEngine.UI/UIBenchStartup.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/UI/Canvas.h"

#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"
#include "libkovra/vm/TranslatedCode.h"

namespace
{
using namespace kovra::vm::translated;
// Compares a script-side Show with a native loop that builds the same list of items. Both work on
// one static Scene, whose canvas, template, option strings and item names are made once before
// timing. ScriptShow lets the drop-down clone its own template, then CloseNow clears the result
// while the clock is paused. NativeClones clones the template's item directly and destroys its
// copies in the same kind of pause. Each side checks that it made kOptions items.
constexpr int kOptions = 100;

// The entries of names and texts at one index belong to the same option: the first names the
// cloned object, the second is its label's text.
struct Scene
{
    PalvoEngine_UI_Dropdown* drop = nullptr;
    UI::RectTransform* item = nullptr;
    PalvoEngine_UI_Text* label = nullptr;
    std::vector<std::string> names;
    std::vector<System_String*> texts;
};

// The braces in the calls below follow this order: lower anchor, upper anchor, pivot, size,
// position. The position may be left out and is then zero.
void Place(UI::RectTransform* r, Vector2f min, Vector2f max, Vector2f pivot, Vector2f size, Vector2f position = Vector2f(0, 0))
{
    r->SetAnchorMin(min);
    r->SetAnchorMax(max);
    r->SetPivot(pivot);
    r->SetSizeDelta(size);
    r->SetAnchoredPosition(position);
}

// A canvas 480 x 640 with "Choice" in its middle and the template of the content tool below it.
Scene& TheScene()
{
    // Built on the first call by whichever benchmark runs first; each calls it ahead of its timed
    // loop.
    static Scene scene = [] {
        UIBench::StartUIScriptHost();
        // The fades' coroutines read the clock and the delayed-call manager runs them.
        StartGameClockAndDelayedCalls();
        for (const char* name : {"Toggle", "Text", "DropdownItem"})
            GetMonoManager().AddScript(*MonoScript::CreateForClass(FindScriptingClass("PalvoEngine.UI.dll", "PalvoEngine.UI", name)));
        Scene s;
        UI::RectTransform* root = UIBench::NewRect("UI", nullptr);
        auto* canvas = NewObjectWithInstanceID<UI::Canvas>(kMemBaseObject);
        // The canvas goes onto the root before any child is made, so the whole tree is built
        // beneath it.
        root->GetGameObject().AddComponentInternal(canvas);
        canvas->OnAfterLoad(4);
        root->SetSizeDelta(Vector2f(480, 640));
        UI::RectTransform* choice = UIBench::NewRect("Choice", root);
        Place(choice, {0, 0}, {0, 0}, {0, 0}, {80, 30}, {200, 400});
        UI::RectTransform* templ = UIBench::NewRect("Template", choice);
        Place(templ, {0, 0}, {1, 0}, {0.5f, 1}, {0, 150}, {0, 2});
        UI::RectTransform* viewport = UIBench::NewRect("Viewport", templ);
        Place(viewport, {0, 0}, {1, 1}, {0, 1}, {-18, 0});
        UI::RectTransform* content = UIBench::NewRect("Content", viewport);
        Place(content, {0, 1}, {1, 1}, {0.5f, 1}, {0, 28});
        s.item = UIBench::NewRect("Item", content);
        Place(s.item, {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 20});
        UIBench::AddUIScript(s.item->GetGameObject(), "Toggle");
        // The label is the item's first child, and NativeClones relies on that when it looks for
        // the text at child 0.
        s.label = reinterpret_cast<PalvoEngine_UI_Text*>(UIBench::AddUIScript(UIBench::NewRect("Item Label", s.item)->GetGameObject(), "Text"));
        s.drop = reinterpret_cast<PalvoEngine_UI_Dropdown*>(UIBench::AddUIScript(choice->GetGameObject(), "Dropdown"));
        // The template and its item label are handed over before the options are added, so the
        // drop-down is complete by the first Show.
        PalvoEngine_UI_Dropdown_set_template(s.drop, reinterpret_cast<PalvoEngine_RectTransform*>(GetOrCreateManagedWrapper(templ)), nullptr);
        PalvoEngine_UI_Dropdown_set_itemText(s.drop, s.label, nullptr);
        auto* list = As<System_Collections_Generic_List_1_System_String>(NewObject(kovra::ids::kType_System_Collections_Generic_List_1_System_String));
        // NewObject is followed by an explicit constructor call. The constructor and Add used here
        // are the object versions, which lists of reference types share, hence the casts.
        System_Collections_Generic_List_1_System_Object__ctor(reinterpret_cast<System_Collections_Generic_List_1_System_Object*>(list), nullptr);
        // Pinned before the loop, since making the strings allocates and may start a collection.
        ScriptingGCHandleNewPinned(reinterpret_cast<KovraObject*>(list));
        for (int i = 0; i < kOptions; ++i)
        {
            const std::string text = "Option " + std::to_string(i);
            auto* str = reinterpret_cast<System_String*>(ScriptingStringNew(text.c_str()));
            // The scene holds these strings in a native vector, so the handle is what keeps each
            // one alive and in place.
            ScriptingGCHandleNewPinned(reinterpret_cast<KovraObject*>(str));
            s.texts.push_back(str);
            // For option 7 this gives "Item 7: Option 7". Building it here keeps string work out
            // of the native timed loop.
            s.names.push_back("Item " + std::to_string(i) + ": " + text);
            System_Collections_Generic_List_1_System_Object_Add(reinterpret_cast<System_Collections_Generic_List_1_System_Object*>(list), As<System_Object>(str), nullptr);
        }
        PalvoEngine_UI_Dropdown_AddOptions_List_1_System_String_(s.drop, list, nullptr);
        return s;
    }();
    return scene;
}

// Closes at once: the blocker, the items and the list destroyed as the delayed destroy would.
void CloseNow(Scene& s)
{
    PalvoEngine_Object_DestroyImmediate_Object(reinterpret_cast<PalvoEngine_Object*>(s.drop->m_Blocker), nullptr);
    // Set to null after the destroy, so that the next Show does not meet a reference to a dead
    // object.
    s.drop->m_Blocker = nullptr;
    PalvoEngine_Object_DestroyImmediate_Object(reinterpret_cast<PalvoEngine_Object*>(s.drop->m_Dropdown), nullptr);
    s.drop->m_Dropdown = nullptr;
    // The items were destroyed along with the list, so their entries are dropped as well.
    System_Collections_Generic_List_1_System_Object_Clear(reinterpret_cast<System_Collections_Generic_List_1_System_Object*>(s.drop->m_Items), nullptr);
}

void ScriptShow(benchmark::State& state)
{
    Scene& s = TheScene();
    int32_t items = 0;
    for (auto _ : state)
    {
        PalvoEngine_UI_Dropdown_Show(s.drop, nullptr);
        state.PauseTiming();
        // Read before CloseNow, which empties the list. The value kept is that of the last pass.
        items = System_Collections_Generic_List_1_System_Object_get_Count(reinterpret_cast<System_Collections_Generic_List_1_System_Object*>(s.drop->m_Items), nullptr);
        CloseNow(s);
        state.ResumeTiming();
    }
    // Checked after the loop, so the test adds nothing to the timing.
    if (items != kOptions)
        state.SkipWithError("Show made the wrong number of items");
    state.SetItemsProcessed(state.iterations() * kOptions);
}

// The same items in C++: the item cloned under its parent, named, its label's text set, its anchors,
// position and height placed.
void NativeClones(benchmark::State& state)
{
    Scene& s = TheScene();
    std::vector<Palvo::GameObject*> made;
    made.reserve(kOptions);
    size_t count = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kOptions; ++i)
        {
            // Clones the template's own item, so each copy brings its Toggle and its label child
            // with it.
            auto* go = static_cast<Palvo::GameObject*>(CloneObjectAndRename(s.item->GetGameObject()));
            auto* rect = static_cast<UI::RectTransform*>(go->FindTransform());
            // Puts the clone beside the item under the same content, keeping its local values
            // rather than its place in the world.
            rect->SetParent(s.item->GetParent(), kKeepLocalValues);
            go->SetName(s.names[size_t(i)].c_str());
            // Reaches the label through child 0 and takes its script component, whose managed
            // instance is what the text setter needs.
            auto* label = static_cast<UI::RectTransform&>(rect->GetChild(0)).GetGameObject().FindComponentOfClass(MonoBehaviour::kClassID);
            PalvoEngine_UI_Text_set_text(reinterpret_cast<PalvoEngine_UI_Text*>(static_cast<MonoBehaviour*>(label)->GetInstance()), s.texts[size_t(i)], nullptr);
            rect->SetAnchorMin(Vector2f(0, 0));
            rect->SetAnchorMax(Vector2f(1, 0));
            // Items stack from the bottom in steps of 20, with the first option on top: i = 0
            // gives 4 + 1980 + 10 = 1994 and i = 99 gives 14. The 10 is half an item's height, as
            // the pivot is at its middle, and the 4 is half of what the content's 28 leaves over
            // an item's 20.
            rect->SetAnchoredPosition(Vector2f(0, 4 + 20.0f * float(kOptions - 1 - i) + 10));
            rect->SetSizeDelta(Vector2f(0, 20));
            made.push_back(go);
        }
        state.PauseTiming();
        // Taken before the vector is cleared, for the check after the loop.
        count = made.size();
        for (Palvo::GameObject* go : made)
            DestroyObjectImmediate(go);
        made.clear();
        state.ResumeTiming();
    }
    if (count != size_t(kOptions))
        state.SkipWithError("the C++ loop made the wrong number of items");
    state.SetItemsProcessed(state.iterations() * kOptions);
}
}  // namespace

int main(int argc, char** argv)
{
    // Both report items per option, so their rates can be compared directly; real time is the
    // figure used.
    for (auto* b : {benchmark::RegisterBenchmark("ScriptShow", ScriptShow), benchmark::RegisterBenchmark("NativeClones", NativeClones)})
        b->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();
    // Show is the numerator, so a ratio above 1 means the script side is slower than the native
    // loop.
    return BenchRatios::RunInterleavedAndPrintRatios(
        argc, argv, {{"Show of a drop-down with 100 options / C++ cloning the item 100 times with the same names, texts and anchors", "ScriptShow", "NativeClones", "<= 1.3"}});
}
