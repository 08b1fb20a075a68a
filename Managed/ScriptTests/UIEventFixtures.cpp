// Hand-written translated code of the UI event fixtures.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "libkovra/vm/TranslatedCode.h"

using namespace kovra::vm::translated;
namespace ids = kovra::ids;

namespace
{
// Turns UI callbacks into text. The simple receivers, input modules and trigger logs append a line
// for a call to the list ProbeLines() returns, headed by their id. PointerLog gathers the events
// of a press in the static Presses() map, keyed by its own address, and joins them to one line at
// pointer exit, unless eachEvent asks for a line per event. UIEventProbe attaches PointerLogs to
// named objects in Start, and its fifth Update prints the selected object and what raycasts at
// four points hit. Fixtures with a raise flag store the event before they throw, so the record
// includes the call that failed.
void Log(int32_t id, const char* what)
{
    ProbeLines().push_back(std::to_string(id) + " " + what);
}

// Shared body of the receiver's handlers. The line goes in before the raise flag is looked at, so
// a receiver that throws still shows up in the log at its place in the order. With id 7 and
// "enter" the line is "7 enter".
void Receive(ScriptTests_EventReceiverProbe* p, const char* what)
{
    Log(NullCheck(p)->id, what);
    if (p->raise)
    {
        // Allocation and construction are two calls here, so the constructor has to run before
        // Raise hands the object on. The variable has the base type because Raise takes it that
        // way, hence the cast back for the constructor.
        auto* e = As<System_Exception>(NewObject(ids::kType_System_InvalidOperationException));
        System_InvalidOperationException__ctor_0(reinterpret_cast<System_InvalidOperationException*>(e), nullptr);
        Raise(e);
    }
}
} // namespace

void ScriptTests_EventReceiverProbe__ctor(ScriptTests_EventReceiverProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}
void ScriptTests_EventReceiverProbe_OnPointerEnter(ScriptTests_EventReceiverProbe* __this, PalvoEngine_UI_PointerEventInfo*, const KovraMethodInfo*) { Receive(__this, "enter"); }
void ScriptTests_EventReceiverProbe_OnPointerExit(ScriptTests_EventReceiverProbe* __this, PalvoEngine_UI_PointerEventInfo*, const KovraMethodInfo*) { Receive(__this, "exit"); }
void ScriptTests_EventReceiverProbe_OnPointerDown(ScriptTests_EventReceiverProbe* __this, PalvoEngine_UI_PointerEventInfo*, const KovraMethodInfo*) { Receive(__this, "down"); }
void ScriptTests_EventReceiverProbe_OnDeselect(ScriptTests_EventReceiverProbe* __this, PalvoEngine_UI_EventInfo*, const KovraMethodInfo*) { Receive(__this, "deselect"); }
void ScriptTests_EventReceiverProbe_OnMove(ScriptTests_EventReceiverProbe* __this, PalvoEngine_UI_AxisEventInfo*, const KovraMethodInfo*) { Receive(__this, "move"); }
void ScriptTests_EventReceiverProbe_OnUpdateSelected(ScriptTests_EventReceiverProbe* __this, PalvoEngine_UI_EventInfo*, const KovraMethodInfo*) { Receive(__this, "update-selected"); }
void ScriptTests_EventReceiverProbe_OnSubmit(ScriptTests_EventReceiverProbe* __this, PalvoEngine_UI_EventInfo*, const KovraMethodInfo*) { Receive(__this, "submit"); }
void ScriptTests_EventReceiverProbe_OnCancel(ScriptTests_EventReceiverProbe* __this, PalvoEngine_UI_EventInfo*, const KovraMethodInfo*) { Receive(__this, "cancel"); }

void ScriptTests_EventReceiverProbe_OnSelect(ScriptTests_EventReceiverProbe* __this, PalvoEngine_UI_EventInfo* eventData, const KovraMethodInfo*)
{
    Receive(__this, "select");
    // Changes the selection from inside the select callback, while that event is still being
    // delivered. It runs after Receive, so with raise set the exception leaves first and the
    // selection is not touched. A null reselect means the probe only logs.
    if (__this->reselect) PalvoEngine_UI_EventInfo_set_selectedObject(eventData, __this->reselect, nullptr);
}

// ---- RaycasterProbe ------------------------------------------------------------------------------
void ScriptTests_RaycasterProbe__ctor(ScriptTests_RaycasterProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_RaycasterBase__ctor(__this, nullptr);
    // Raycast reads hits->_size without testing the list itself, so the constructor must supply
    // one. An empty list makes a raycaster that hits nothing.
    auto* hits = As<System_Collections_Generic_List_1_PalvoEngine_UI_UIRaycastHit>(NewObject(ids::kType_System_Collections_Generic_List_1_PalvoEngine_UI_UIRaycastHit));
    System_Collections_Generic_List_1_PalvoEngine_UI_UIRaycastHit__ctor(hits, nullptr);
    __this->hits = hits;
}

// Answers a raycast from the prepared hits, whatever the pointer's position. It appends to results
// and leaves entries that are already there alone.
void ScriptTests_RaycasterProbe_Raycast(ScriptTests_RaycasterProbe* __this, PalvoEngine_UI_PointerEventInfo*, System_Collections_Generic_List_1_PalvoEngine_UI_UIRaycastHit* results,
                                        const KovraMethodInfo*)
{
    for (int32_t i = 0; i < NullCheck(__this)->hits->_size; ++i)
    {
        // hit is a local copy of the stored struct, so filling in module_ and index leaves the
        // prepared list unchanged and the same hits can be served again.
        PalvoEngine_UI_UIRaycastHit hit = System_Collections_Generic_List_1_PalvoEngine_UI_UIRaycastHit_get_Item(__this->hits, i, nullptr);
        hit.module_ = __this;
        // The index is the place the hit is about to take in the shared list, so it must be read
        // before Add. With two entries already in results, this probe's first hit gets 2 and the
        // next gets 3.
        hit.index = float(NullCheck(results)->_size);
        System_Collections_Generic_List_1_PalvoEngine_UI_UIRaycastHit_Add(results, hit, nullptr);
    }
}

PalvoEngine_Camera* ScriptTests_RaycasterProbe_get_eventCamera(ScriptTests_RaycasterProbe* __this, const KovraMethodInfo*) { return NullCheck(__this)->cameraOfProbe; }
int32_t ScriptTests_RaycasterProbe_get_sortOrderPriority(ScriptTests_RaycasterProbe* __this, const KovraMethodInfo*) { return NullCheck(__this)->sortOrder; }
int32_t ScriptTests_RaycasterProbe_get_renderOrderPriority(ScriptTests_RaycasterProbe* __this, const KovraMethodInfo*) { return NullCheck(__this)->renderOrder; }

// ---- InputModuleProbe ----------------------------------------------------------------------------
void ScriptTests_InputModuleProbe__ctor(ScriptTests_InputModuleProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_InputModuleBase__ctor(__this, nullptr);
    // A new module counts as supported without further setup. The constructor does not set wants,
    // so asking for activation is left to whoever configures the probe.
    __this->supported = true;
}
void ScriptTests_InputModuleProbe_Process(ScriptTests_InputModuleProbe* __this, const KovraMethodInfo*) { Log(NullCheck(__this)->id, "process"); }
bool ScriptTests_InputModuleProbe_IsModuleSupported(ScriptTests_InputModuleProbe* __this, const KovraMethodInfo*) { return NullCheck(__this)->supported; }
bool ScriptTests_InputModuleProbe_ShouldActivateModule(ScriptTests_InputModuleProbe* __this, const KovraMethodInfo*) { return NullCheck(__this)->wants; }
// Activation, deactivation and update are logged and not passed on to InputModuleBase, so nothing
// the base would do in them happens for this probe.
void ScriptTests_InputModuleProbe_ActivateModule(ScriptTests_InputModuleProbe* __this, const KovraMethodInfo*) { Log(NullCheck(__this)->id, "activate"); }
void ScriptTests_InputModuleProbe_DeactivateModule(ScriptTests_InputModuleProbe* __this, const KovraMethodInfo*) { Log(NullCheck(__this)->id, "deactivate"); }
void ScriptTests_InputModuleProbe_UpdateModule(ScriptTests_InputModuleProbe* __this, const KovraMethodInfo*) { Log(NullCheck(__this)->id, "update"); }

// ---- PointerLog ----------------------------------------------------------------------------------
namespace
{
// Gives "none" for a null object, which the selection report relies on when nothing is selected.
// Callers for whom null is an error must check before they call.
std::string NameOf(KovraObject* object)
{
    if (object == nullptr) return "none";
    System_String* name = PalvoEngine_Object_get_name(reinterpret_cast<PalvoEngine_Object*>(object), MethodOf(ids::kMethod_PalvoEngine_Object_get_name));
    std::string text;
    // The characters lie inline in the string object from start_char on, so its address serves as
    // the array. The loop is bounded by length and needs no terminator; each UTF-16 unit is
    // narrowed to one char, which keeps ASCII names intact.
    const char16_t* chars = reinterpret_cast<const char16_t*>(&NullCheck(name)->start_char);
    for (int32_t i = 0; i < name->length; ++i) text += static_cast<char>(chars[i]);
    return text;
}

// Writes to standard output and does not add to ProbeLines(). The flush pushes the line out at
// once, even when the output is a pipe or file that would otherwise be buffered.
void Emit(const std::string& text)
{
    std::printf("probe: UIEventProbe %s\n", text.c_str());
    std::fflush(stdout);
}

// Each log's events of the press under way; where its "down" stands.
struct Gathered
{
    std::vector<std::string> events;
    // Index in events of a "down" that still waits for its click count. The largest size_t means
    // none is waiting; it is never below events.size(), so one comparison in CountPress covers
    // both cases.
    size_t down = size_t(-1);
    // Raycast distance taken at the last pointer down; 0 or less is left out of the line.
    float distance = 0;
};
// The map is created on first use. Its keys are addresses that serve only for lookup and are never
// followed. An entry goes away when its line is flushed or when a PointerLog is constructed at the
// same address.
std::map<const void*, Gathered>& Presses()
{
    static std::map<const void*, Gathered> presses;
    return presses;
}

// Stores one event. With eachEvent it becomes a line of its own; otherwise it joins the gathered
// press, and flush closes that press. Events enter, down, up, click and exit on "Sign" with a
// click count of 1 and a distance of 2.5 give "Sign: enter down(1) up click exit, distance 2.50".
void Note(ScriptTests_PointerLog* log, const std::string& what, bool flush = false)
{
    // Has to come before NameOf, which would turn a null log into the name "none" and carry on.
    NullCheck(log);
    std::string name = NameOf(log);
    if (log->eachEvent)
        ProbeLines().push_back(name + " " + what);
    else
    {
        // Creates the entry if this is the first event since the last flush. The reference points
        // into the map, so everything needed from g must be read before the erase below.
        Gathered& g = Presses()[log];
        g.events.push_back(what);
        if (flush)
        {
            std::string line = name + ":";
            for (const std::string& e : g.events) line += " " + e;
            if (g.distance > 0)
            {
                char d[32];
                std::snprintf(d, sizeof d, ", distance %.2f", static_cast<double>(g.distance));
                line += d;
            }
            // A pointer that only passed over the object makes no line.
            bool pressed = false;
            // Only the first four letters are compared, because CountPress may already have turned
            // "down" into a text such as "down(1)".
            for (const std::string& e : g.events) pressed = pressed || e.compare(0, 4, "down") == 0;
            // The entry is dropped whether or not a line results, so events of a mere hover do not
            // turn up at the head of the next press.
            Presses().erase(log);
            if (pressed)
            {
                ProbeLines().push_back(line);
                if (log->print) Emit(line);
            }
        }
    }
    // Comes last, so the event is recorded, and on exit the finished line stored, before the
    // exception leaves the handler.
    if (log->raise)
    {
        auto* e = As<System_Exception>(NewObject(ids::kType_System_InvalidOperationException));
        System_InvalidOperationException__ctor_0(reinterpret_cast<System_InvalidOperationException*>(e), nullptr);
        Raise(e);
    }
}

// The press's click count is set once the down event has gone out: the gathered "down" shows it
// from the press's next event on.
void CountPress(ScriptTests_PointerLog* log, PalvoEngine_UI_PointerEventInfo* eventData)
{
    // Looks up with find, because operator[] would create an empty entry for a log that runs with
    // eachEvent and gathers nothing.
    auto found = Presses().find(log);
    if (found == Presses().end() || found->second.down >= found->second.events.size()) return;
    // Rewrites the stored text in place. With events "enter", "down" and down at 1, a clickCount
    // of 2 makes the second entry "down(2)".
    found->second.events[found->second.down] = "down(" + std::to_string(NullCheck(eventData)->clickCount) + ")";
    // The mark is cleared so that later events of the same press do not overwrite the count.
    found->second.down = size_t(-1);
}
} // namespace

void ScriptTests_PointerLog__ctor(ScriptTests_PointerLog* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
    // A new object can be given the address of one that is gone. Without the erase it would
    // inherit events the old one had gathered but not flushed.
    Presses().erase(__this);
}
// Body shared by the handlers that need nothing beyond a fixed word. PALVO_POINTER_LOG(Drag,
// "drag") defines ScriptTests_PointerLog_OnDrag. CountPress stands first because Note can raise,
// and the count would then be missed for this event.
#define PALVO_POINTER_LOG(EVENT, TEXT)                                                                                                      \
    void ScriptTests_PointerLog_On##EVENT(ScriptTests_PointerLog* __this, PalvoEngine_UI_PointerEventInfo* eventData, const KovraMethodInfo*) \
    {                                                                                                                                       \
        CountPress(__this, eventData);                                                                                                      \
        Note(__this, TEXT);                                                                                                                 \
    }
PALVO_POINTER_LOG(PointerEnter, "enter")
PALVO_POINTER_LOG(PointerUp, "up")
PALVO_POINTER_LOG(BeginDrag, "begin-drag")
PALVO_POINTER_LOG(Drag, "drag")
PALVO_POINTER_LOG(EndDrag, "end-drag")
PALVO_POINTER_LOG(Drop, "drop")
PALVO_POINTER_LOG(Scroll, "scroll")
void ScriptTests_PointerLog_OnPointerExit(ScriptTests_PointerLog* __this, PalvoEngine_UI_PointerEventInfo* eventData, const KovraMethodInfo*)
{
    // The count must be filled in before Note flushes, since the flush builds the line and removes
    // the entry. A pointer that leaves straight after the press would otherwise show a bare
    // "down".
    CountPress(__this, eventData);
    // Exit is the one event that closes a gathered press. If the pointer is released after it has
    // left, the "up" starts a new entry and stands at the front of the next line.
    Note(__this, "exit", true);
}
void ScriptTests_PointerLog_OnPointerClick(ScriptTests_PointerLog* __this, PalvoEngine_UI_PointerEventInfo* eventData, const KovraMethodInfo*)
{
    CountPress(__this, eventData);
    // With eachEvent the earlier "down" line is already out and cannot be amended, so the click
    // carries the count itself. In a gathered line the count stands at "down" and the click stays
    // plain.
    Note(__this, NullCheck(__this)->eachEvent ? "click(" + std::to_string(NullCheck(eventData)->clickCount) + ")" : std::string("click"));
}
void ScriptTests_PointerLog_OnPointerDown(ScriptTests_PointerLog* __this, PalvoEngine_UI_PointerEventInfo* eventData, const KovraMethodInfo*)
{
    // With eachEvent nothing is gathered, so no entry may be created here; CountPress then finds
    // none and returns.
    if (!NullCheck(__this)->eachEvent)
    {
        Gathered& g = Presses()[__this];
        g.distance = NullCheck(eventData)->pointerCurrentRaycast.distance;
        // Taken before Note appends the event, so the current size is the index "down" will get: 1
        // after a single "enter". The count itself is filled in by the handler of the next event.
        g.down = g.events.size();
    }
    Note(__this, "down");
}
void ScriptTests_PointerLog_OnInitializePotentialDrag(ScriptTests_PointerLog* __this, PalvoEngine_UI_PointerEventInfo* eventData, const KovraMethodInfo*)
{
    // Changes the event object itself, so whoever reads it afterwards sees the flag off. It is
    // done ahead of Note so that a log set to raise still has this effect.
    if (NullCheck(__this)->noThreshold) NullCheck(eventData)->useDragThreshold = false;
    CountPress(__this, eventData);
    Note(__this, "initialize-drag");
}

namespace
{
// Shared by PressLog and DragLog, whose events become lines at once with no gathering. The void
// pointer lets both types in without a cast at each call, and NullCheck keeps a null log from
// being recorded as "none".
void Said(void* log, const char* what)
{
    ProbeLines().push_back(NameOf(NullCheck(reinterpret_cast<KovraObject*>(log))) + " " + what);
}
} // namespace

void ScriptTests_PressLog__ctor(ScriptTests_PressLog* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}
void ScriptTests_PressLog_OnPointerDown(ScriptTests_PressLog* __this, PalvoEngine_UI_PointerEventInfo*, const KovraMethodInfo*) { Said(__this, "down"); }
void ScriptTests_PressLog_OnPointerUp(ScriptTests_PressLog* __this, PalvoEngine_UI_PointerEventInfo*, const KovraMethodInfo*) { Said(__this, "up"); }
void ScriptTests_PressLog_OnPointerClick(ScriptTests_PressLog* __this, PalvoEngine_UI_PointerEventInfo*, const KovraMethodInfo*) { Said(__this, "click"); }

void ScriptTests_DragLog__ctor(ScriptTests_DragLog* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}
void ScriptTests_DragLog_OnInitializePotentialDrag(ScriptTests_DragLog* __this, PalvoEngine_UI_PointerEventInfo*, const KovraMethodInfo*) { Said(__this, "initialize-drag"); }
void ScriptTests_DragLog_OnBeginDrag(ScriptTests_DragLog* __this, PalvoEngine_UI_PointerEventInfo*, const KovraMethodInfo*) { Said(__this, "begin-drag"); }
// Each call adds another "drag" line, so the number of lines shows how many drag events arrived.
void ScriptTests_DragLog_OnDrag(ScriptTests_DragLog* __this, PalvoEngine_UI_PointerEventInfo*, const KovraMethodInfo*) { Said(__this, "drag"); }
void ScriptTests_DragLog_OnEndDrag(ScriptTests_DragLog* __this, PalvoEngine_UI_PointerEventInfo*, const KovraMethodInfo*) { Said(__this, "end-drag"); }
void ScriptTests_DragLog_OnDrop(ScriptTests_DragLog* __this, PalvoEngine_UI_PointerEventInfo*, const KovraMethodInfo*) { Said(__this, "drop"); }

// ---- UIEventProbe --------------------------------------------------------------------------------
namespace
{
// The game object of the first rect transform of that name.
PalvoEngine_GameObject* FindUIObject(const char* name)
{
    KovraArray* all = PalvoEngine_Object_FindObjectsOfType_Type(As<System_Type>(TypeObject(ids::kType_PalvoEngine_RectTransform)),
                                                               MethodOf(ids::kMethod_PalvoEngine_Object_FindObjectsOfType_Type));
    // A null array is treated like an empty one. If several objects share the name, the first in
    // the array's order wins.
    for (uint32_t i = 0; all && i < all->length; ++i)
    {
        KovraObject* o = LoadElement<KovraObject*>(all, i);
        if (NameOf(o) == name)
            return PalvoEngine_Component_get_gameObject(reinterpret_cast<PalvoEngine_Component*>(o), MethodOf(ids::kMethod_PalvoEngine_Component_get_gameObject));
    }
    return nullptr;
}
} // namespace

void ScriptTests_UIEventProbe__ctor(ScriptTests_UIEventProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

void ScriptTests_UIEventProbe_Start(ScriptTests_UIEventProbe*, const KovraMethodInfo*)
{
    for (const char* name : {"Swatch", "Glass", "Sign"})
    {
        PalvoEngine_GameObject* go = FindUIObject(name);
        if (go == nullptr)
        {
            // A missing object is reported, for example as "no Glass", and the remaining names are
            // still handled.
            Emit(std::string("no ") + name);
            continue;
        }
        auto* log = reinterpret_cast<ScriptTests_PointerLog*>(PalvoEngine_GameObject_AddComponent_Type(
            go, As<System_Type>(TypeObject(ids::kType_ScriptTests_PointerLog)), MethodOf(ids::kMethod_PalvoEngine_GameObject_AddComponent_Type)));
        // print sends the finished press line to standard output as well as to ProbeLines().
        // eachEvent is not set here, so these logs gather whole presses.
        if (log != nullptr) log->print = true;
    }
}

void ScriptTests_UIEventProbe_Update(ScriptTests_UIEventProbe* __this, const KovraMethodInfo*)
{
    // The counter is raised on each call and lets just the fifth one through, so the report comes
    // once. If there is no event system at that moment, the message below is all that appears and
    // no later update tries again.
    if (++NullCheck(__this)->m_Updates != 5) return;
    PalvoEngine_UI_EventSystem* system = PalvoEngine_UI_EventSystem_get_current(nullptr);
    if (system == nullptr)
    {
        Emit("no event system");
        return;
    }
    std::string line = "selected " + NameOf(PalvoEngine_UI_EventSystem_get_currentSelectedGameObject(system, nullptr)) + "; hits";
    auto* p = As<PalvoEngine_UI_PointerEventInfo>(NewObject(ids::kType_PalvoEngine_UI_PointerEventInfo));
    // One pointer event and one hit list serve all four raycasts; only the position is changed
    // between them.
    PalvoEngine_UI_PointerEventInfo__ctor(p, system, nullptr);
    auto* hits = As<System_Collections_Generic_List_1_PalvoEngine_UI_UIRaycastHit>(NewObject(ids::kType_System_Collections_Generic_List_1_PalvoEngine_UI_UIRaycastHit));
    System_Collections_Generic_List_1_PalvoEngine_UI_UIRaycastHit__ctor(hits, nullptr);
    const float points[4][2] = {{80, 180}, {140, 180}, {260, 180}, {76, 582}};
    for (int k = 0; k < 4; ++k)
    {
        p->position = PalvoEngine_Vector2{points[k][0], points[k][1]};
        PalvoEngine_UI_EventSystem_RaycastAll(system, p, hits, nullptr);
        char at[48];
        // The first point follows "hits" directly and later ones are set off by a semicolon. %g
        // prints whole numbers without decimals, so a line can begin "selected none; hits (80,
        // 180): Swatch; (140, 180): none".
        std::snprintf(at, sizeof at, "%s (%g, %g):", k == 0 ? "" : ";", static_cast<double>(points[k][0]), static_cast<double>(points[k][1]));
        line += at;
        if (hits->_size == 0) line += " none";
        for (int32_t i = 0; i < hits->_size; ++i)
        {
            PalvoEngine_UI_UIRaycastHit hit = System_Collections_Generic_List_1_PalvoEngine_UI_UIRaycastHit_get_Item(hits, i, nullptr);
            line += " " + NameOf(hit.gameObject);
            // A hit with a positive distance has it after its name, such as "Glass 2.50"; one at
            // distance 0 shows the name alone.
            if (hit.distance > 0)
            {
                char d[24];
                std::snprintf(d, sizeof d, " %.2f", static_cast<double>(hit.distance));
                line += d;
            }
        }
    }
    Emit(line);
}

void ScriptTests_TriggerLog__ctor(ScriptTests_TriggerLog* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

void ScriptTests_TriggerLog_OnEvent(ScriptTests_TriggerLog* __this, PalvoEngine_UI_EventInfo* eventData, const KovraMethodInfo*)
{
    // Keeps a reference to the event object, not a copy, so later changes to that object are
    // visible through last. It is stored before the raise, so it can be inspected after a handler
    // that threw.
    NullCheck(__this)->last = eventData;
    Log(__this->id, "event");
    if (__this->raise)
    {
        auto* e = As<System_Exception>(NewObject(ids::kType_System_InvalidOperationException));
        System_InvalidOperationException__ctor_0(reinterpret_cast<System_InvalidOperationException*>(e), nullptr);
        Raise(e);
    }
}

namespace
{
// The touch's pointer event a trigger entry passed, or null for any other event. The engine's mouse
// follows the touches and is processed once they end, so it hovers where the last one lifted: its
// events (pointer ids below 0) are not the taps' and are left out.
PalvoEngine_UI_PointerEventInfo* PointerOf(PalvoEngine_UI_EventInfo* eventData)
{
    auto* pointer = AsInstance<PalvoEngine_UI_PointerEventInfo>(eventData, ClassOf(ids::kType_PalvoEngine_UI_PointerEventInfo));
    // Id 0 is a touch and passes, while -1 is turned away. The null test must stay in front,
    // because pointer is null when the event is of another class.
    return pointer != nullptr && pointer->pointerId >= 0 ? pointer : nullptr;
}

void EmitTrigger(ScriptTests_TriggerLog* log, const char* text)
{
    EmitProbeLine("TriggerProbe " + NameOf(NullCheck(log)) + " " + text);
}
} // namespace

void ScriptTests_TriggerLog_OnEnter(ScriptTests_TriggerLog* __this, PalvoEngine_UI_EventInfo* eventData, const KovraMethodInfo*)
{
    PalvoEngine_UI_PointerEventInfo* pointer = PointerOf(eventData);
    // Events that are not a touch leave no trace, not even a line saying so.
    if (pointer == nullptr) return;
    char text[64];
    std::snprintf(text, sizeof text, "enter, distance %.2f", pointer->pointerCurrentRaycast.distance);
    EmitTrigger(__this, text);
}

void ScriptTests_TriggerLog_OnClick(ScriptTests_TriggerLog* __this, PalvoEngine_UI_EventInfo* eventData, const KovraMethodInfo*)
{
    PalvoEngine_UI_PointerEventInfo* pointer = PointerOf(eventData);
    if (pointer == nullptr) return;
    // The raycast of the press, not the current one that OnEnter reads: the line tells where the
    // pointer went down, even if it has moved since.
    const PalvoEngine_UI_UIRaycastHit& hit = pointer->pointerPressRaycast;
    char text[96];
    // Only y and z of the point and the normal are printed, so a difference in x does not show in
    // the line.
    std::snprintf(text, sizeof text, "click at y %.2f z %.2f, normal y %.2f z %.2f", hit.worldPosition.y, hit.worldPosition.z, hit.worldNormal.y,
                  hit.worldNormal.z);
    EmitTrigger(__this, text);
}
