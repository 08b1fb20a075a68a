// The UI controls through the runtime on real objects: the records, the selectable's states and
// neighbour search, button, toggle and group, scroll bar and slider, with events sent through the
// event dispatch.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Managed/ScriptTests/TestAnimatorController.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Director/DirectorManager.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "libkovra/utils/StringUtils.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Mono/ScriptSerialization.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/BaseClasses/TransferStreams.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Tests/Misc/SettingsTestSupport.h"
#include "Tests/PalvoEngine.UI/UITestSupport.h"
#include "Tests/Serialize/SerializeTestSupport.h"

namespace ui_control_tests
{
using namespace kovra::vm::translated;

// The animator's trigger calls as the selectable makes them.
std::vector<std::string>& TriggerCalls()
{
    // A function-local static is built on first use, so the log exists however early a call
    // arrives. All tests of the process share it, which is why a test clears it before the events
    // whose calls it compares.
    static std::vector<std::string> calls;
    return calls;
}
// The double records the call and passes nothing on, so the animator's own parameters stay as they
// were. The "set " and "reset " prefixes put both kinds of call into one log, where their order
// can be compared.
void SetTriggerDouble(PalvoEngine_Animator*, System_String* name)
{
    // The managed string stores its UTF-16 characters inline from start_char on, so the address of
    // that field serves as a pointer to the text.
    TriggerCalls().push_back("set " + kovra::utils::ConvertUtf16ToUtf8(reinterpret_cast<const char16_t*>(&name->start_char)));
}
void ResetTriggerDouble(PalvoEngine_Animator*, System_String* name)
{
    TriggerCalls().push_back("reset " + kovra::utils::ConvertUtf16ToUtf8(reinterpret_cast<const char16_t*>(&name->start_char)));
}
// Ties each double to the engine call's name and to the translated function that stands for it.
// The signature of a double has to match that function, as the calls arrive with its arguments.
void RegisterTriggerDoubles()
{
    ScriptingAddInternalCall("PalvoEngine.Animator::SetTriggerString", PalvoEngine_Animator_SetTriggerString, &SetTriggerDouble);
    ScriptingAddInternalCall("PalvoEngine.Animator::ResetTriggerString", PalvoEngine_Animator_ResetTriggerString, &ResetTriggerDouble);
}
// An object at namespace scope, so it is constructed during static initialisation, ahead of the
// test bodies.
EngineCallRegistrar s_TriggerDoubles(&RegisterTriggerDoubles);

namespace ids = kovra::ids;
using Lines = std::vector<std::string>;
using Floats = std::vector<float>;
using Sel = PalvoEngine_UI_Selectable;
using Functor = PalvoEngine_UI_EventFunctor_1_System_Object;

// Fixture for the tests below: a fresh canvas per test, builders for rects, controls and events,
// and readers for what a control shows. Events go through Send, time passes through Frame, and
// listeners report in lines that TakeProbeLines hands over. GoogleTest makes a new fixture object
// for each test, so the pointers held here never carry over.
class UIControls : public UITest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, because the canvas made next already needs the runtime it
        // sets up.
        UITest::SetUp();
        canvas = NewCanvas("UI");
        canvasRect = static_cast<UI::RectTransform*>(ListenerObject(canvas).FindTransform());
        // Canvas units are screen points: the children's corner anchors sit at the origin.
        canvasRect->SetSizeDelta(Vector2f(0, 0));
    }

    // A w x h rect at (x, y) of its parent (the canvas by default), anchors and pivot (0, 0); with a
    // canvas renderer and a white image unless asked not to.
    UI::RectTransform* Rect(const char* name, float x, float y, float w, float h, Transform* parent = nullptr, bool image = true)
    {
        // A null parent means the canvas. Since the canvas pointer is set in SetUp, this cannot be
        // called from a constructor of a derived fixture.
        UI::RectTransform* rect = NewRect(name, parent ? parent : canvasRect);
        // With both anchors on one point the size delta is the whole size, and with pivot (0, 0)
        // the anchored position is the lower left corner. Rect("Right", 80, 50, 10, 10) therefore
        // spans x 80-90 and y 50-60 on the canvas.
        rect->SetAnchorMin(Vector2f(0, 0));
        rect->SetAnchorMax(Vector2f(0, 0));
        rect->SetPivot(Vector2f(0, 0));
        rect->SetAnchoredPosition(Vector2f(x, y));
        rect->SetSizeDelta(Vector2f(w, h));
        if (image)
        {
            // The renderer is attached before the Image script, so the graphic has one to draw and
            // tint through from its start.
            auto* renderer = NewObjectWithInstanceID<UI::CanvasRenderer>(kMemBaseObject);
            rect->GetGameObject().AddComponentInternal(renderer);
            renderer->OnAfterLoad(4);
            NewScript(rect->GetGameObject(), "Image", "PalvoEngine.UI.dll", "PalvoEngine.UI");
        }
        return rect;
    }
    // The cast is unchecked: T has to be the translated struct of the class named by className, or
    // field reads go to the wrong offsets.
    template <class T>
    static T* Add(UI::RectTransform* rect, const char* className)
    {
        return reinterpret_cast<T*>(NewScript(rect->GetGameObject(), className, "PalvoEngine.UI.dll", "PalvoEngine.UI"));
    }
    // Without coordinates every control lands on the same 10 x 10 square at the origin. That is
    // fine for state tests, but a test of neighbour search has to place its controls itself.
    template <class T = Sel>
    T* Control(const char* className, float x = 0, float y = 0, float w = 10, float h = 10, const char* name = "Control")
    {
        return Add<T>(Rect(name, x, y, w, h), className);
    }

    // Creates the event system on first request and keeps it for the rest of the test. The event
    // builders below pass it to their constructors, so building an event is enough to bring it
    // into being.
    PalvoEngine_UI_EventSystem* System()
    {
        if (!system)
            system = reinterpret_cast<PalvoEngine_UI_EventSystem*>(NewScript(*NewGameObject("EventSystem"), "EventSystem", "PalvoEngine.UI.dll", "PalvoEngine.UI"));
        return system;
    }
    // Builds a pointer event at a screen point, which equals a canvas point here. Button 0 is the
    // left one. The object under the press is not filled in; a test that depends on it calls
    // set_pointerPress.
    PalvoEngine_UI_PointerEventInfo* Pointer(int32_t button = 0, float x = 0, float y = 0)
    {
        auto* p = As<PalvoEngine_UI_PointerEventInfo>(NewObject(ids::kType_PalvoEngine_UI_PointerEventInfo));
        PalvoEngine_UI_PointerEventInfo__ctor(p, System(), nullptr);
        p->button = button;
        p->position = PalvoEngine_Vector2{x, y};
        return p;
    }
    // Direction codes as the tests use them: 1 is up, 2 is right and 4 is no direction.
    PalvoEngine_UI_AxisEventInfo* Move(int32_t dir)
    {
        auto* a = As<PalvoEngine_UI_AxisEventInfo>(NewObject(ids::kType_PalvoEngine_UI_AxisEventInfo));
        PalvoEngine_UI_AxisEventInfo__ctor(a, System(), nullptr);
        a->moveDir = dir;
        return a;
    }
    // A plain event without pointer data, as select, deselect and submit take it.
    PalvoEngine_UI_EventInfo* Base()
    {
        auto* e = As<PalvoEngine_UI_EventInfo>(NewObject(ids::kType_PalvoEngine_UI_EventInfo));
        PalvoEngine_UI_EventInfo__ctor(e, System(), nullptr);
        return e;
    }

    // An event sent to the control's game object through the dispatch.
    enum Kind { kDown, kUp, kEnter, kExit, kClick, kSubmit, kMove, kSelect, kDeselect, kDrag, kBeginDrag };
    // Looks up the handler functor and the matching generic method for the kind, then runs the
    // shared Execute body on the control's game object. The body is compiled once for object
    // types, so the method info is what tells it which receiver interface to look for.
    static void Send(void* control, Kind kind, void* data)
    {
        void* functor = nullptr;
        uint32_t method = 0;
        // Functor and method in a case have to name the same interface. A new Kind needs its own
        // case, otherwise a null functor and method index 0 would go to the dispatch.
        switch (kind)
        {
        case kDown: functor = PalvoEngine_UI_EventDispatch_get_pointerDownHandler(nullptr); method = ids::kMethod_PalvoEngine_UI_EventDispatch_Execute_IPointerDownReceiver; break;
        case kUp: functor = PalvoEngine_UI_EventDispatch_get_pointerUpHandler(nullptr); method = ids::kMethod_PalvoEngine_UI_EventDispatch_Execute_IPointerUpReceiver; break;
        case kEnter: functor = PalvoEngine_UI_EventDispatch_get_pointerEnterHandler(nullptr); method = ids::kMethod_PalvoEngine_UI_EventDispatch_Execute_IPointerEnterReceiver; break;
        case kExit: functor = PalvoEngine_UI_EventDispatch_get_pointerExitHandler(nullptr); method = ids::kMethod_PalvoEngine_UI_EventDispatch_Execute_IPointerExitReceiver; break;
        case kClick: functor = PalvoEngine_UI_EventDispatch_get_pointerClickHandler(nullptr); method = ids::kMethod_PalvoEngine_UI_EventDispatch_Execute_IPointerClickReceiver; break;
        case kSubmit: functor = PalvoEngine_UI_EventDispatch_get_submitHandler(nullptr); method = ids::kMethod_PalvoEngine_UI_EventDispatch_Execute_ISubmitReceiver; break;
        case kMove: functor = PalvoEngine_UI_EventDispatch_get_moveHandler(nullptr); method = ids::kMethod_PalvoEngine_UI_EventDispatch_Execute_IMoveReceiver; break;
        case kSelect: functor = PalvoEngine_UI_EventDispatch_get_selectHandler(nullptr); method = ids::kMethod_PalvoEngine_UI_EventDispatch_Execute_ISelectReceiver; break;
        case kDeselect: functor = PalvoEngine_UI_EventDispatch_get_deselectHandler(nullptr); method = ids::kMethod_PalvoEngine_UI_EventDispatch_Execute_IDeselectReceiver; break;
        case kDrag: functor = PalvoEngine_UI_EventDispatch_get_dragHandler(nullptr); method = ids::kMethod_PalvoEngine_UI_EventDispatch_Execute_IDragReceiver; break;
        case kBeginDrag: functor = PalvoEngine_UI_EventDispatch_get_beginDragHandler(nullptr); method = ids::kMethod_PalvoEngine_UI_EventDispatch_Execute_IBeginDragReceiver; break;
        }
        // The dispatch returns true when a receiver took the event. A control that ignores the
        // content, such as a button given a right click, still counts as a receiver, so a failure
        // here means that the component does not implement the interface.
        EXPECT_TRUE(PalvoEngine_UI_EventDispatch_Execute_Object(GameObjectOf(control), static_cast<PalvoEngine_UI_EventInfo*>(data), reinterpret_cast<Functor*>(functor),
                                                                 MethodOf(method)));
    }

    static PalvoEngine_GameObject* GameObjectOf(void* component) { return PalvoEngine_Component_get_gameObject(static_cast<PalvoEngine_Component*>(component), nullptr); }
    static std::string NameOf(void* o) { return o ? Text(PalvoEngine_Object_get_name(static_cast<PalvoEngine_Object*>(o), nullptr)) : std::string("none"); }
    // Switches the native behaviour behind the script object, so the script's enable and disable
    // callbacks run as they do in the player. Tests also use an off and on pair to make a control
    // take in fields written directly.
    static void SetEnabled(void* component, bool enabled)
    {
        static_cast<Behaviour*>(ScriptingObjectGetCachedPtr(static_cast<ScriptingObject*>(component)))->SetEnabled(enabled);
    }
    static UI::RectTransform* NativeRect(void* component) { return static_cast<UI::RectTransform*>(ListenerObject(component).FindTransform()); }
    static PalvoEngine_RectTransform* ManagedRect(UI::RectTransform* rect) { return Wrapper<PalvoEngine_RectTransform>(rect); }

    static Floats Values(PalvoEngine_Color c) { return {c.r, c.g, c.b, c.a}; }
    // Reads the tint from the canvas renderer, not from the colour record, so in the middle of a
    // fade it gives the blended colour. The control needs a target graphic, which the Image from
    // Rect supplies.
    static PalvoEngine_Color Shown(Sel* s)
    {
        return PalvoEngine_CanvasRenderer_GetColor(PalvoEngine_UI_Graphic_get_canvasRenderer(s->m_TargetGraphic, nullptr), nullptr);
    }
    // Turns a byte level into a grey: 245 gives 0.9607843 and 200 gives 0.78431374. Alpha is
    // already a fraction, so the disabled colour is written Grey(200, 128.0f / 255.0f).
    static Floats Grey(float v, float a = 1.0f) { return {v / 255.0f, v / 255.0f, v / 255.0f, a}; }
    // Frames past the end of a 0.1 s fade (0.2 s at 50 Hz).
    void Settle(Sel*)
    {
        // Ten frames leave a margin of five over the default fade, so exact comparison with the
        // target colour is possible afterwards.
        for (int i = 0; i < 10; ++i)
            Frame();
    }
    // Codes as the tests read them: 0 normal, 1 highlighted, 2 pressed. Being disabled does not
    // show up here, since a non-interactable control under the pointer still reads 1 while it
    // displays the disabled colour.
    static int32_t State(Sel* s) { return s->m_CurrentSelectionState; }

    // Each listener has its own game object and puts its id in front of what it logs. With several
    // controls, "1 False" followed by "2 True" shows both who was told and in which order.
    ScriptTests_ControlListener* Listener(int32_t id)
    {
        auto* l = reinterpret_cast<ScriptTests_ControlListener*>(NewScript(*NewGameObject("Listener"), "ControlListener"));
        l->id = id;
        return l;
    }
    static void OnClick(PalvoEngine_UI_Button* b, ScriptTests_ControlListener* l)
    {
        // The delegate type has to fit the listener method: no argument for a click, a bool for a
        // toggle, a float for a value.
        auto* d = As<PalvoEngine_Events_ListenerDelegate>(NewDelegate(ids::kType_PalvoEngine_Events_ListenerDelegate, l, ids::kMethod_ScriptTests_ControlListener_OnClick));
        PalvoEngine_Events_SerializedEvent_AddListener(b->m_OnClick, d, nullptr);
    }
    static void OnToggle(PalvoEngine_UI_Toggle* t, ScriptTests_ControlListener* l)
    {
        auto* d = As<PalvoEngine_Events_ListenerDelegate_1_System_Boolean>(
            NewDelegate(ids::kType_PalvoEngine_Events_ListenerDelegate_1_System_Boolean, l, ids::kMethod_ScriptTests_ControlListener_OnBool));
        // This event is generic, so its AddListener also needs the method info of the bool
        // instance; the plain click event above passes null.
        PalvoEngine_Events_SerializedEvent_1_System_Boolean_AddListener(t->onValueChanged, d, MethodOf(ids::kMethod_PalvoEngine_Events_SerializedEvent_1_System_Boolean_AddListener));
    }
    // Takes void* so that the scroll bar's and the slider's value events both fit. The cast is
    // unchecked, so an event that carries anything but a float must not be passed.
    static void OnValue(void* valueEvent, ScriptTests_ControlListener* l)
    {
        auto* d = As<PalvoEngine_Events_ListenerDelegate_1_System_Single>(
            NewDelegate(ids::kType_PalvoEngine_Events_ListenerDelegate_1_System_Single, l, ids::kMethod_ScriptTests_ControlListener_OnValue));
        PalvoEngine_Events_SerializedEvent_1_System_Single_AddListener(static_cast<PalvoEngine_Events_SerializedEvent_1_System_Single*>(valueEvent), d,
                                                                       MethodOf(ids::kMethod_PalvoEngine_Events_SerializedEvent_1_System_Single_AddListener));
    }

    // Set in SetUp for each test; the event system below stays null until System() is first
    // called.
    PalvoEngine_Canvas* canvas = nullptr;
    UI::RectTransform* canvasRect = nullptr;
    PalvoEngine_UI_EventSystem* system = nullptr;
};

// ---- records -------------------------------------------------------------------------------------
TEST_F(UIControls, RecordDefaultsAreTheEightBitColoursAndAutomaticNavigation)
{
    // The expected numbers are byte levels over 255: 245 gives 0.9607843, 200 gives 0.78431374 and
    // 128 gives 0.5019608. They are compared exactly, so a default written as a rounded decimal
    // would not pass.
    PalvoEngine_UI_TransitionColors c = PalvoEngine_UI_TransitionColors_get_defaultColors(nullptr);
    EXPECT_EQ(Values(c.m_NormalColor), (Floats{1, 1, 1, 1}));
    EXPECT_EQ(Values(c.m_HighlightedColor), (Floats{0.9607843f, 0.9607843f, 0.9607843f, 1}));
    EXPECT_EQ(Values(c.m_PressedColor), (Floats{0.78431374f, 0.78431374f, 0.78431374f, 1}));
    EXPECT_EQ(Values(c.m_DisabledColor), (Floats{0.78431374f, 0.78431374f, 0.78431374f, 0.5019608f}));
    // Pins the alpha to 128/255; a plain half would look the same on screen but differ from the
    // stored byte.
    EXPECT_NE(c.m_DisabledColor.a, 0.5f);
    EXPECT_EQ(c.m_ColorMultiplier, 1.0f);
    EXPECT_EQ(c.m_FadeDuration, 0.1f);

    PalvoEngine_UI_Navigation n = PalvoEngine_UI_Navigation_get_defaultNavigation(nullptr);
    // Mode 3 is the automatic one: neighbours are searched for and none are stored, hence the four
    // nulls.
    EXPECT_EQ(n.m_Mode, 3);
    EXPECT_EQ(n.m_SelectOnUp, nullptr);
    EXPECT_EQ(n.m_SelectOnDown, nullptr);
    EXPECT_EQ(n.m_SelectOnLeft, nullptr);
    EXPECT_EQ(n.m_SelectOnRight, nullptr);

    Sel* s = Control("Selectable");
    EXPECT_EQ(s->m_Navigation.m_Mode, 3);
    // Transition 1 is the colour tint, which the fade tests rely on without setting it. The
    // animation test switches to 3.
    EXPECT_EQ(s->m_Transition, 1);
    EXPECT_TRUE(s->m_Interactable);
    ASSERT_NE(s->m_AnimationTriggers, nullptr);
    EXPECT_EQ(Text(s->m_AnimationTriggers->m_NormalTrigger), "Normal");
    EXPECT_EQ(Text(s->m_AnimationTriggers->m_HighlightedTrigger), "Highlighted");
    EXPECT_EQ(Text(s->m_AnimationTriggers->m_PressedTrigger), "Pressed");
    EXPECT_EQ(Text(s->m_AnimationTriggers->m_DisabledTrigger), "Disabled");
    EXPECT_NE(s->m_TargetGraphic, nullptr) << "its own image, found at Awake";
}

// Data stored under the former names "m_SelectedColor" and "m_IsActive" loads into the fields.
TEST_F(UIControls, FormerNamesLoadIntoTheHighlightedColourAndTheToggleState)
{
    // The converters are registered before the first transfer that reads primitives through a
    // stored type tree.
    CheckedReadTransfer::RegisterPrimitiveConverters();
    auto read = [](const TypeTree& tree, const Bytes& bytes, void* instance, const char* className) {
        MemoryCacheReader source(bytes.data(), bytes.size(), 8);
        // This transfer follows the tree that came with the data, matching fields by name, so a
        // field stored under an earlier name can still find its place. A reader that assumes the
        // current layout would not exercise that.
        CheckedReadTransfer transfer(0);
        transfer.GetCache().InitRead(source, 0, bytes.size());
        transfer.Setup(TypeTreeCursor{&tree, 0}, 0, bytes.size(), 0, 0);
        transfer.BeginNode("Base", "MonoBehaviour", nullptr, true);
        TransferScriptInstance(transfer, static_cast<KovraObject*>(instance), FindScriptingClass("PalvoEngine.UI.dll", "PalvoEngine.UI", className), nullptr);
        transfer.EndNode();
        // The cache remembers a failed read, so one check at the end covers the whole transfer.
        return !transfer.GetCache().HasFailed();
    };
    Sel* s = Control("Selectable");
    // Each entry gives the nesting level, the type, the field name and the byte size, with -1 on
    // the two outer nodes. The colour's 16 bytes are its four floats of 4 bytes each.
    TypeTree colours = MakeStoredTree({{0, "MonoBehaviour", "Base", -1},
                                       {1, "TransitionColors", "m_Colors", -1},
                                       {2, "ColorRGBA", "m_SelectedColor", 16},
                                       {3, "float", "r", 4},
                                       {3, "float", "g", 4},
                                       {3, "float", "b", 4},
                                       {3, "float", "a", 4}});
    // The four values go in the order of the tree's leaves, r, g, b, a. They all differ, so
    // swapped channels would show.
    ByteFixture bytes;
    for (float v : {0.25f, 0.5f, 0.75f, 1.0f})
        bytes.Float(v);
    EXPECT_TRUE(read(colours, bytes.bytes, s, "Selectable"));
    EXPECT_EQ(Values(s->m_Colors.m_HighlightedColor), (Floats{0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(Values(s->m_Colors.m_NormalColor), (Floats{1, 1, 1, 1})) << "fields not stored keep their values";

    auto* t = Control<PalvoEngine_UI_Toggle>("Toggle");
    TypeTree state = MakeStoredTree({{0, "MonoBehaviour", "Base", -1}, {1, "bool", "m_IsActive", 1, 0x4000}});
    ByteFixture on;
    // The bool takes one byte, and three filler bytes bring the data up to a multiple of four.
    on.Byte(1);
    on.Byte(0);
    on.Byte(0);
    on.Byte(0);
    EXPECT_TRUE(read(state, on.bytes, t, "Toggle"));
    EXPECT_TRUE(t->m_IsOn);
}

// ---- selectable states ---------------------------------------------------------------------------
TEST_F(UIControls, ANonInteractableHoveredControlIsHighlightedButShowsTheDisabledColour)
{
    Sel* s = Control("Selectable");
    PalvoEngine_UI_Selectable_set_interactable(s, false, nullptr);
    Settle(s);
    // The pointer's arrival is recorded even while the control is not interactable. The state
    // becomes highlighted, and just the displayed colour is replaced by the disabled one.
    Send(s, kEnter, Pointer());
    Settle(s);
    EXPECT_EQ(State(s), 1);
    EXPECT_EQ(Values(Shown(s)), Grey(200, 128.0f / 255.0f));

    // No second enter event is needed: the control still knows that the pointer is inside and
    // moves to the highlighted colour by itself.
    PalvoEngine_UI_Selectable_set_interactable(s, true, nullptr);
    EXPECT_NE(Values(Shown(s)), Grey(245)) << "shown with a fade";
    Settle(s);
    EXPECT_EQ(Values(Shown(s)), Grey(245));
}

TEST_F(UIControls, OnlyTheLeftButtonPressesAndSelects)
{
    Sel* s = Control("Selectable");
    System();
    // A press with either other button has to leave both the pressed flag and the selection
    // untouched.
    for (int32_t button : {1, 2})
    {
        Send(s, kDown, Pointer(button));
        EXPECT_FALSE(s->m_IsPointerDown) << button;
        EXPECT_EQ(PalvoEngine_UI_EventSystem_get_currentSelectedGameObject(System(), nullptr), nullptr) << button;
    }
    Send(s, kDown, Pointer(0));
    EXPECT_TRUE(s->m_IsPointerDown);
    // "Control" is the default name that the Control helper gives the game object.
    EXPECT_EQ(NameOf(PalvoEngine_UI_EventSystem_get_currentSelectedGameObject(System(), nullptr)), "Control");
}

// Pressed here and dragged off: Highlighted while off; released elsewhere: the selection alone
// keeps it highlighted. A press that began elsewhere moving over the control does not highlight it.
TEST_F(UIControls, APressDraggedOffStaysHighlightedAndAForeignPressDoesNot)
{
    Sel* s = Control("Selectable");
    // The same event object goes through the whole gesture, as a real pointer's would, so the
    // press target set on it stays visible to the exit and the release.
    PalvoEngine_UI_PointerEventInfo* p = Pointer();
    Send(s, kEnter, p);
    // Set before the press is sent: the selectable compares this object with its own to tell
    // whether the press began on it.
    PalvoEngine_UI_PointerEventInfo_set_pointerPress(p, GameObjectOf(s), nullptr);
    Send(s, kDown, p);
    EXPECT_EQ(State(s), 2);
    Send(s, kExit, p);
    EXPECT_EQ(State(s), 1) << "pressed here, pointer outside";
    Send(s, kUp, p);
    // The left press also selected the control, and a release does not undo that. After the
    // release the selection is what holds state 1, and the deselect brings it down to 0.
    EXPECT_TRUE(s->m_HasSelection);
    EXPECT_EQ(State(s), 1);
    Send(s, kDeselect, Base());
    EXPECT_EQ(State(s), 0);

    Sel* other = Control("Selectable", 20, 0, 10, 10, "Other");
    PalvoEngine_UI_PointerEventInfo* foreign = Pointer();
    // The event says that the press belongs to the first control, so entering the second leaves it
    // at normal although the pointer is inside.
    PalvoEngine_UI_PointerEventInfo_set_pointerPress(foreign, GameObjectOf(s), nullptr);
    Send(other, kEnter, foreign);
    EXPECT_EQ(State(other), 0);
    Send(other, kSelect, Base());
    EXPECT_EQ(State(other), 1) << "a select without a pointer payload";
}

// Groups on the way up: one with interactable off disables; a nearer one ignoring its parents
// decides alone.
TEST_F(UIControls, CanvasGroupsAboveDisableUnlessANearerGroupIgnoresParents)
{
    // The panel has no image: it just adds a level between canvas and control where a second group
    // can sit.
    UI::RectTransform* panel = Rect("Panel", 0, 0, 100, 100, nullptr, false);
    Sel* s = Add<Sel>(Rect("Control", 0, 0, 10, 10, panel), "Selectable");
    // The values are stored before the group is attached, so it never sits in the hierarchy with
    // other settings.
    auto addGroup = [](Transform& at, bool interactable, bool ignoreParents) {
        auto* group = NewObjectWithInstanceID<UI::CanvasGroup>(kMemBaseObject);
        group->SetStoredInteractable(interactable);
        group->SetStoredIgnoreParentGroups(ignoreParents);
        at.GetGameObject().AddComponentInternal(group);
        group->OnAfterLoad(4);
    };
    // The panel has no group yet, so the walk up from the control passes it and meets this one,
    // whose interactable is off.
    addGroup(*canvasRect, false, false);
    // Called by hand to make the control walk its parents again; its answer is expected to follow
    // from this call, without a frame in between.
    PalvoEngine_UI_Selectable_OnCanvasGroupChanged(s, nullptr);
    EXPECT_FALSE(PalvoEngine_UI_Selectable_IsInteractable(s, nullptr));
    Settle(s);
    EXPECT_EQ(Values(Shown(s)), Grey(200, 128.0f / 255.0f));

    // This group allows interaction and ignores its parents, so the walk ends at the panel and the
    // canvas group no longer counts.
    addGroup(*panel, true, true);
    PalvoEngine_UI_Selectable_OnCanvasGroupChanged(s, nullptr);
    EXPECT_TRUE(PalvoEngine_UI_Selectable_IsInteractable(s, nullptr));
}

TEST_F(UIControls, DisablingClearsTheFlagsAndEnablingShowsNormalAtOnce)
{
    Sel* s = Control("Selectable");
    // The colours are a struct, so this is a copy. It takes effect through set_colors, which also
    // refreshes what is shown.
    PalvoEngine_UI_TransitionColors colours = s->m_Colors;
    // Red sets the normal colour apart from the plain white that a disabled control leaves behind.
    // With the default white the two checks below could not be told apart.
    colours.m_NormalColor = PalvoEngine_Color{1, 0, 0, 1};
    PalvoEngine_UI_Selectable_set_colors(s, colours, nullptr);
    PalvoEngine_UI_PointerEventInfo* p = Pointer();
    Send(s, kEnter, p);
    Send(s, kDown, p);
    Send(s, kSelect, Base());
    // Inside, down and selected are all set at this point, so each of the three flags has
    // something to lose.
    SetEnabled(s, false);
    EXPECT_FALSE(s->m_IsPointerInside);
    EXPECT_FALSE(s->m_IsPointerDown);
    EXPECT_FALSE(s->m_HasSelection);
    EXPECT_EQ(Values(Shown(s)), (Floats{1, 1, 1, 1}));
    SetEnabled(s, true);
    EXPECT_EQ(State(s), 0);
    EXPECT_EQ(Values(Shown(s)), (Floats{1, 0, 0, 1})) << "Normal at once, no fade";
}

// With 50 Hz frames a 0.1 s fade ends after five; at time scale 0 it runs on unscaled time.
TEST_F(UIControls, APressTintsToThePressedColourOverATenthOfASecondAlsoAtTimeScaleZero)
{
    for (float scale : {1.0f, 0.0f})
    {
        // At scale 0 the scaled clock stands still, and a fade that used it would never leave its
        // first colour.
        time->SetTimeScale(scale);
        Sel* s = Control("Selectable");
        PalvoEngine_UI_PointerEventInfo* p = Pointer();
        Send(s, kEnter, p);
        Settle(s);
        Send(s, kDown, p);
        // One frame is 0.02 s, a fifth of the fade, so the colour has to lie short of the target.
        // The five frames after it bring the total to 0.12 s.
        Frame();
        EXPECT_NE(Values(Shown(s)), Grey(200)) << "still fading at scale " << scale;
        for (int i = 0; i < 5; ++i)
            Frame();
        EXPECT_EQ(Values(Shown(s)), Grey(200)) << scale;
    }
    // Restores the running clock after the pass at scale 0, for whatever still advances time after
    // the loop.
    time->SetTimeScale(1.0f);
}

// Without an animator the animation transition does nothing; with one that has a controller, each
// state resets the four triggers (normal, pressed, highlighted, disabled), then sets its own.
TEST_F(UIControls, TheAnimationTransitionResetsTheFourTriggersThenSetsTheState)
{
    Sel* s = Control("Selectable");
    PalvoEngine_UI_Selectable_set_transition(s, 3, nullptr);
    // The log outlives single tests, so earlier entries are dropped before the first comparison.
    TriggerCalls().clear();
    Send(s, kEnter, Pointer());
    EXPECT_EQ(TriggerCalls(), Lines{});

    // The smallest controller that will do: one layer over one machine with a single state. It
    // needs no trigger parameters, as the doubles take the calls before the animator sees them.
    test_controller::Description d;
    test_controller::Machine m;
    m.states = {{"Idle"}};
    d.machines = {m};
    d.layers = {{0, 0, 1.0f}};
    std::string error;
    auto* animator = static_cast<Animator*>(AddComponentWithRequirements(ListenerObject(s), Animator::kClassID, nullptr, &error));
    // Adding the component can fail and then returns null with a reason. The assertion ends the
    // test there, before the pointer is used.
    ASSERT_NE(animator, nullptr) << error;
    animator->SetRuntimeAnimatorController(TestAnimatorController::Create(d, {}));
    Send(s, kExit, Pointer());
    // The order matters: the resets come first, so a trigger left over from an earlier state
    // cannot fire beside the new one. The state's own trigger is reset as well and then set last.
    EXPECT_EQ(TriggerCalls(), (Lines{"reset Normal", "reset Pressed", "reset Highlighted", "reset Disabled", "set Normal"}));
    TriggerCalls().clear();
    // Without the trigger record there are no names to work with, and neither the resets nor the
    // set are sent.
    s->m_AnimationTriggers = nullptr;
    Send(s, kEnter, Pointer());
    EXPECT_EQ(TriggerCalls(), Lines{}) << "a none record reads as empty names";
    DirectorManager::Teardown();
}

// ---- navigation ----------------------------------------------------------------------------------
TEST_F(UIControls, NavigationModesDecideWhatIsSearched)
{
    // Right and Up lie 30 units away along one axis each, so each direction has one obvious
    // neighbour. Nothing lies to the left or below.
    Sel* centre = Control("Selectable", 50, 50, 10, 10, "Centre");
    Sel* right = Control("Selectable", 80, 50, 10, 10, "Right");
    Sel* up = Control("Selectable", 50, 80, 10, 10, "Up");
    // Navigation is a struct set as a whole. Starting from the current value keeps the stored
    // neighbours while the mode changes.
    auto mode = [](Sel* s, int32_t m) {
        PalvoEngine_UI_Navigation n = s->m_Navigation;
        n.m_Mode = m;
        PalvoEngine_UI_Selectable_set_navigation(s, n, nullptr);
    };
    EXPECT_EQ(PalvoEngine_UI_Selectable_FindSelectableOnRight(centre, nullptr), right);
    EXPECT_EQ(PalvoEngine_UI_Selectable_FindSelectableOnUp(centre, nullptr), up);

    // Mode 1 searches along the horizontal only, so Up is no longer found although it has not
    // moved.
    mode(centre, 1);
    EXPECT_EQ(PalvoEngine_UI_Selectable_FindSelectableOnRight(centre, nullptr), right);
    EXPECT_EQ(PalvoEngine_UI_Selectable_FindSelectableOnUp(centre, nullptr), nullptr);
    EXPECT_EQ(PalvoEngine_UI_Selectable_FindSelectableOnDown(centre, nullptr), nullptr);

    mode(centre, 0);
    // Written straight into the field, and carried along when the mode helper later copies the
    // record. The explicit mode below finds this same neighbour.
    centre->m_Navigation.m_SelectOnRight = up;
    EXPECT_EQ(PalvoEngine_UI_Selectable_FindSelectableOnRight(centre, nullptr), nullptr) << "None even with a neighbour stored";
    EXPECT_NE(PalvoEngine_UI_Selectable_FindSelectableOnLeft(right, nullptr), centre) << "a None control is never found";

    // Explicit: the stored neighbour, interactable or not, and Navigate selects it.
    mode(centre, 4);
    PalvoEngine_UI_Selectable_set_interactable(up, false, nullptr);
    EXPECT_EQ(PalvoEngine_UI_Selectable_FindSelectableOnRight(centre, nullptr), up);
    EXPECT_EQ(PalvoEngine_UI_Selectable_FindSelectableOnLeft(centre, nullptr), nullptr) << "no fallback search";
    // Direction 2 is right, where Up is stored, so the move ends with Up selected. Its position
    // above the control plays no part.
    Send(centre, kMove, Move(2));
    EXPECT_EQ(NameOf(PalvoEngine_UI_EventSystem_get_currentSelectedGameObject(System(), nullptr)), "Up");
    Send(centre, kMove, Move(4));
    EXPECT_EQ(NameOf(PalvoEngine_UI_EventSystem_get_currentSelectedGameObject(System(), nullptr)), "Up") << "direction None";
}

TEST_F(UIControls, SearchFollowsTheTurnedAxisPrefersTheEarlierEnabledAndMeasuresPlainTransformsFromTheOrigin)
{
    Sel* centre = Control("Selectable", 50, 50, 10, 10, "Centre");
    Sel* up = Control("Selectable", 50, 80, 10, 10, "Up");
    Control("Selectable", 80, 50, 10, 10, "Right");
    // A quarter turn in radians about the pivot at (50, 50). The middle of the control's right
    // edge moves from (60, 55) to (45, 60) and its right axis points up. Up's centre (55, 85) then
    // lies ahead, while Right's centre (85, 55) lies slightly behind.
    NativeRect(centre)->SetLocalRotation(EulerToQuaternion(Vector3f(0, 0, 1.5707964f)));
    EXPECT_EQ(PalvoEngine_UI_Selectable_FindSelectableOnRight(centre, nullptr), up) << "right of a control turned 90 degrees is up";
    // Turned back because the control stays in the scene as a candidate for the searches that
    // follow.
    NativeRect(centre)->SetLocalRotation(Quaternionf::Identity());

    // Two candidates at the same distance and angle: the one enabled first.
    Sel* a = Control("Selectable", 20, 0, 10, 10, "A");
    Control("Selectable", 20, 40, 10, 10, "B");
    // The search starts at the right edge (10, 25). A's centre (25, 5) and B's centre (25, 45) are
    // both 15 to the right and 20 off the axis, so both score 15/625. The tie goes to the one
    // found first.
    Sel* from = Control("Selectable", 0, 20, 10, 10, "From");
    EXPECT_EQ(PalvoEngine_UI_Selectable_FindSelectableOnRight(from, nullptr), a);

    // A candidate on a plain transform (no rect) is measured from its origin, (200, 20) here: from
    // (160, 10) it scores 40/1700 against Far's 75/5625. A search from it starts at its origin.
    UI::RectTransform* holder = Rect("Holder", 200, 20, 0, 0, nullptr, false);
    // Made without a rect transform. It keeps its local position of zero under the holder and so
    // sits exactly at the holder's corner.
    Palvo::GameObject* plain = NewGameObject("Plain");
    static_cast<Transform*>(plain->FindTransform())->SetParent(holder, kKeepLocalValues);
    auto* plainSel = reinterpret_cast<Sel*>(NewScript(*plain, "Selectable", "PalvoEngine.UI.dll", "PalvoEngine.UI"));
    Sel* from2 = Control("Selectable", 150, 0, 10, 20, "From2");
    Control("Selectable", 230, 0, 10, 20, "Far");
    EXPECT_EQ(PalvoEngine_UI_Selectable_FindSelectableOnRight(from2, nullptr), plainSel);
    // From (200, 20) to From2's centre (155, 10) the score is 45/2125, about 0.021. The next best
    // to the left, Right with centre (85, 55), gets 115/14450, about 0.008.
    EXPECT_EQ(PalvoEngine_UI_Selectable_FindSelectableOnLeft(plainSel, nullptr), from2);
    // A null rect is accepted and gives the zero vector.
    const PalvoEngine_Vector3 origin = PalvoEngine_UI_Selectable_GetPointOnRectEdge(nullptr, PalvoEngine_Vector2{1, 0}, nullptr);
    EXPECT_EQ((Floats{origin.x, origin.y, origin.z}), (Floats{0, 0, 0}));
}

TEST_F(UIControls, PointsOnTheRectEdgeFollowTheDominantComponent)
{
    UI::RectTransform* rect = Rect("Edge", 0, 0, 40, 20, nullptr, false);
    struct Case
    {
        float dx, dy;
        Floats expected;
    };
    // Pivot (0, 0): the rectangle spans (0, 0)-(40, 20) in local space, centre (20, 10).
    const Case cases[] = {{1, 0, {40, 10, 0}}, {1, 1, {40, 20, 0}}, {1, 0.5f, {40, 15, 0}}, {-2, 0, {0, 10, 0}}, {0, 0, {20, 10, 0}}};
    for (const Case& c : cases)
    {
        // The direction is scaled until its larger component is 1, then half the size times it is
        // added to the centre. (1, 0.5) gives (20 + 20, 10 + 5) = (40, 15), and (-2, 0) becomes
        // (-1, 0) and gives (0, 10). A zero direction is not scaled, so it stays at the centre.
        const PalvoEngine_Vector3 p = PalvoEngine_UI_Selectable_GetPointOnRectEdge(ManagedRect(rect), PalvoEngine_Vector2{c.dx, c.dy}, nullptr);
        EXPECT_EQ((Floats{p.x, p.y, p.z}), c.expected) << c.dx << " " << c.dy;
    }
}

// ---- button --------------------------------------------------------------------------------------
TEST_F(UIControls, ButtonClicksOnlyWithTheLeftButtonWhileInteractable)
{
    auto* b = Control<PalvoEngine_UI_Button>("Button");
    OnClick(b, Listener(1));
    Send(b, kClick, Pointer(1));
    Send(b, kClick, Pointer(2));
    // TakeProbeLines empties the log as it returns it, so each comparison covers what was logged
    // since the previous one.
    EXPECT_EQ(TakeProbeLines(), Lines{});
    Send(b, kClick, Pointer(0));
    EXPECT_EQ(TakeProbeLines(), Lines{"1 click"});

    PalvoEngine_UI_Selectable_set_interactable(b, false, nullptr);
    // The fade to the disabled colour has to end first; a change of colour after the submit would
    // then come from the submit itself.
    Settle(b);
    Send(b, kClick, Pointer(0));
    Send(b, kSubmit, Base());
    EXPECT_EQ(TakeProbeLines(), Lines{});
    // A pressed tint started by the submit would show after one frame, so the colour is checked
    // after one.
    Frame();
    EXPECT_EQ(Values(Shown(b)), Grey(200, 128.0f / 255.0f)) << "no pressed state on submit";
}

TEST_F(UIControls, ASubmitShowsPressedForTheFadeTimeUnlessAListenerDisablesTheButton)
{
    auto* b = Control<PalvoEngine_UI_Button>("Button");
    ScriptTests_ControlListener* l = Listener(1);
    OnClick(b, l);
    // A submit has no release to end the press. The button shows pressed, lets a coroutine wait
    // for the fade time and then goes back to its own state.
    Send(b, kSubmit, Base());
    EXPECT_EQ(TakeProbeLines(), Lines{"1 click"});
    // Three frames are 0.06 s, inside the 0.1 s fade towards grey 200, so red is already below 1.
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_LT(Shown(b).r, 1.0f) << "fading to pressed";
    // Twenty frames are 0.4 s, enough for the fade to pressed and the fade back, which take about
    // 0.2 s together.
    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_EQ(Values(Shown(b)), (Floats{1, 1, 1, 1})) << "back to normal";

    // Fade 0: the first step restores at once.
    PalvoEngine_UI_TransitionColors c = b->m_Colors;
    c.m_FadeDuration = 0;
    PalvoEngine_UI_Selectable_set_colors(b, c, nullptr);
    Send(b, kSubmit, Base());
    // Checked without a frame in between: with no time to wait for, the coroutine reaches its end
    // while the submit is still being handled.
    EXPECT_EQ(Values(Shown(b)), (Floats{1, 1, 1, 1}));
    // Drops the click of the submit above, so the next comparison counts a single submit.
    TakeProbeLines();

    // The listener switches the button off from inside the click. The button has to look at its
    // state again after the listeners have run, or it would show pressed and start a coroutine
    // while disabled.
    l->disable = reinterpret_cast<PalvoEngine_Behaviour*>(b);
    Send(b, kSubmit, Base());
    EXPECT_EQ(TakeProbeLines(), Lines{"1 click"}) << "once";
    EXPECT_EQ(Values(Shown(b)), (Floats{1, 1, 1, 1})) << "no pressed state";
}

// ---- toggle and group ----------------------------------------------------------------------------
class UIToggles : public UIControls
{
protected:
    // The order keeps the setup quiet: value and group are set before the listener is attached, so
    // the member's own changes are not logged. Joining while on switches the group's other members
    // off, and those may already have listeners, so later members are best added in the off state.
    PalvoEngine_UI_Toggle* Member(const char* name, PalvoEngine_UI_ToggleGroup* group, bool on, int32_t id)
    {
        auto* t = Control<PalvoEngine_UI_Toggle>("Toggle", 0, 0, 10, 10, name);
        PalvoEngine_UI_Toggle_set_isOn(t, on, nullptr);
        PalvoEngine_UI_Toggle_set_group(t, group, nullptr);
        OnToggle(t, Listener(id));
        return t;
    }
    // A group draws nothing, so its rect gets no image.
    PalvoEngine_UI_ToggleGroup* Group() { return Add<PalvoEngine_UI_ToggleGroup>(Rect("Group", 0, 0, 10, 10, nullptr, false), "ToggleGroup"); }
};

TEST_F(UIToggles, AGroupKeepsOneMemberOnUnlessItAllowsSwitchingOff)
{
    PalvoEngine_UI_ToggleGroup* g = Group();
    auto* a = Member("A", g, true, 1);
    auto* b = Member("B", g, false, 2);
    Send(b, kClick, Pointer(0));
    // The group switches the other members off before the clicked one sends its own event. A
    // listener of the second toggle therefore never finds two members on.
    EXPECT_EQ(TakeProbeLines(), (Lines{"1 False", "2 True"}));
    EXPECT_FALSE(a->m_IsOn);
    // With switching off not allowed, a click on the lone member that is on leaves the value alone
    // but still sends True to the listeners.
    Send(b, kClick, Pointer(0));
    EXPECT_EQ(TakeProbeLines(), (Lines{"2 True"})) << "the only member on stays on";
    EXPECT_TRUE(b->m_IsOn);
    Send(b, kClick, Pointer(1));
    EXPECT_EQ(TakeProbeLines(), Lines{}) << "right button";

    PalvoEngine_UI_ToggleGroup_set_allowSwitchOff(g, true, nullptr);
    Send(b, kClick, Pointer(0));
    EXPECT_EQ(TakeProbeLines(), (Lines{"2 False"}));
    EXPECT_FALSE(PalvoEngine_UI_ToggleGroup_AnyTogglesOn(g, nullptr));

    // Forbidding the off state does not switch anything on by itself; the group stays empty until
    // a member is set.
    PalvoEngine_UI_ToggleGroup_set_allowSwitchOff(g, false, nullptr);
    PalvoEngine_UI_Toggle_set_isOn(a, true, nullptr);
    PalvoEngine_UI_Toggle_set_isOn(a, true, nullptr);
    EXPECT_EQ(TakeProbeLines(), (Lines{"1 True"})) << "the current value again sends nothing";
    // Works even though the group forbids switching off, and the flag is false again afterwards,
    // as the last check shows.
    PalvoEngine_UI_ToggleGroup_SetAllTogglesOff(g, nullptr);
    EXPECT_EQ(TakeProbeLines(), (Lines{"1 False"}));
    EXPECT_FALSE(g->m_AllowSwitchOff);
}

TEST_F(UIToggles, EnablingAnOnMemberChangesNoOtherButGivingAGroupDoes)
{
    PalvoEngine_UI_ToggleGroup* g = Group();
    auto* a = Member("A", g, true, 1);
    auto* b = Member("B", nullptr, true, 2);
    // A disabled toggle leaves its group. B can then join while on without switching A off.
    SetEnabled(a, false);
    PalvoEngine_UI_Toggle_set_group(b, g, nullptr);
    TakeProbeLines();
    // Coming back registers A again, behind B, without treating it as newly switched on. Both stay
    // on and nobody is notified.
    SetEnabled(a, true);
    EXPECT_EQ(TakeProbeLines(), Lines{});
    EXPECT_TRUE(a->m_IsOn);
    EXPECT_TRUE(b->m_IsOn);

    auto* c = Member("C", nullptr, true, 3);
    TakeProbeLines();
    // Setting a group on a toggle that is on does count as switching on, so the others go off in
    // the order in which they are registered.
    PalvoEngine_UI_Toggle_set_group(c, g, nullptr);
    EXPECT_EQ(TakeProbeLines(), (Lines{"2 False", "1 False"})) << "B registered before A came back";

    // Moving C to another group removes it from the first.
    PalvoEngine_UI_ToggleGroup* other = Group();
    PalvoEngine_UI_Toggle_set_group(c, other, nullptr);
    // A and B remain here. The lists count registered members, on or off.
    EXPECT_EQ(g->m_Toggles->_size, 2);
    EXPECT_EQ(other->m_Toggles->_size, 1);
}

TEST_F(UIToggles, AStrangerIsRefusedAndADestroyedGroupIsNone)
{
    PalvoEngine_UI_ToggleGroup* g = Group();
    auto* stranger = Member("Stranger", nullptr, false, 1);
    try
    {
        // The stranger never joined the group, so the call has to raise an error rather than
        // switch members off on its behalf.
        PalvoEngine_UI_ToggleGroup_NotifyToggleOn(g, stranger, nullptr);
        ADD_FAILURE() << "no error";
    }
    catch (const KovraExceptionWrapper& e)
    {
        // The lookup gives null for an exception of another type, so this checks the type before
        // the message is read.
        EXPECT_NE(AsInstance<System_ArgumentException>(e.exception(), ClassOf(ids::kType_System_ArgumentException)), nullptr);
        EXPECT_EQ(Text(reinterpret_cast<System_Exception*>(e.exception())->message), "Toggle Stranger is not part of ToggleGroup Group");
    }

    auto* a = Member("A", g, true, 2);
    // The toggle still refers to the destroyed group, and that reference has to behave like no
    // group at all.
    PalvoEngine_Object_DestroyImmediate_Object(reinterpret_cast<PalvoEngine_Object*>(g), nullptr);
    // A was the one member on and the group did not allow switching off. With the group gone
    // nothing holds the value.
    PalvoEngine_UI_Toggle_set_isOn(a, false, nullptr);
    EXPECT_FALSE(a->m_IsOn);
    // Disabling and enabling would leave and rejoin the group, so both have to pass over the
    // destroyed one. They send no event either, as the two lines expected below show.
    SetEnabled(a, false);
    SetEnabled(a, true);
    PalvoEngine_UI_Toggle_set_isOn(a, true, nullptr);
    EXPECT_EQ(TakeProbeLines(), (Lines{"2 False", "2 True"}));
}

// ---- scroll bar ----------------------------------------------------------------------------------
class UIScrollbars : public UIControls
{
protected:
    // A 100 x 20 bar at (0, 0) whose sliding area fills it and holds the handle.
    PalvoEngine_UI_Scrollbar* Bar(int32_t direction = 0)
    {
        UI::RectTransform* barRect = Rect("Bar", 0, 0, 100, 20);
        UI::RectTransform* area = Rect("Area", 0, 0, 100, 20, barRect, false);
        // The size is zero because the bar sets the handle's anchors, and the anchors alone then
        // give it its extent.
        handle = Rect("Handle", 0, 0, 0, 0, area);
        auto* bar = Add<PalvoEngine_UI_Scrollbar>(barRect, "Scrollbar");
        // Written into the field before the handle is assigned, since assigning it lays the handle
        // out. The first layout then already uses the right direction.
        bar->m_Direction = direction;
        PalvoEngine_UI_Scrollbar_set_handleRect(bar, ManagedRect(handle), nullptr);
        return bar;
    }
    // The handle's extent along x as fractions of the sliding area, so {0.4, 0.6} is x 40-60 on
    // the 100 unit bar.
    Floats AnchorsX() const { return {handle->GetAnchorMin().x, handle->GetAnchorMax().x}; }
    UI::RectTransform* handle = nullptr;
};

TEST_F(UIScrollbars, StepsRoundHalvesToEvenAndValuesClampAndNotifyOnce)
{
    auto* bar = Bar();
    OnValue(bar->m_OnValueChanged, Listener(1));
    PalvoEngine_UI_Scrollbar_set_numberOfSteps(bar, 5, nullptr);
    // The field is written directly, past the setter's clamping and event, so what is tested is
    // the rounding on read. Five steps have four gaps: 0.375 x 4 = 1.5 goes to the even 2 and
    // reads 0.5, while 0.125 x 4 = 0.5 goes to 0.
    bar->m_Value = 0.375f;
    EXPECT_EQ(PalvoEngine_UI_Scrollbar_get_value(bar, nullptr), 0.5f);
    bar->m_Value = 0.125f;
    EXPECT_EQ(PalvoEngine_UI_Scrollbar_get_value(bar, nullptr), 0.0f);
    // Zero steps switches the rounding off; the values set next are then clamped only.
    PalvoEngine_UI_Scrollbar_set_numberOfSteps(bar, 0, nullptr);
    TakeProbeLines();

    PalvoEngine_UI_Scrollbar_set_value(bar, 1.3f, nullptr);
    EXPECT_EQ(bar->m_Value, 1.0f);
    // 1.3 was stored as 1, so setting 1 is no change and adds no second line.
    PalvoEngine_UI_Scrollbar_set_value(bar, 1.0f, nullptr);
    EXPECT_EQ(TakeProbeLines(), (Lines{"1 1"}));

    PalvoEngine_UI_Scrollbar_set_numberOfSteps(bar, 100, nullptr);
    // Half of the 99 gaps is 49.5, another tie between two whole steps.
    PalvoEngine_UI_Scrollbar_set_value(bar, 0.5f, nullptr);
    EXPECT_EQ(PalvoEngine_UI_Scrollbar_get_value(bar, nullptr), 50.0f / 99.0f) << "100 steps: 49.5 goes to the even 50";
}

TEST_F(UIScrollbars, TheHandleSpansSizeAlongTheAxisBothWays)
{
    struct Case
    {
        int32_t direction;
        float value;
        Floats expected;
    };
    // With size 0.2 the handle travels over the remaining 0.8. Value 0.25 puts its start at 0.25 x
    // 0.8 = 0.2, so it spans 0.2-0.4. In direction 1 the same span is mirrored to 0.6-0.8.
    const Case cases[] = {{0, 0.5f, {0.4f, 0.6f}}, {1, 0.5f, {0.4f, 0.6f}}, {0, 0.25f, {0.2f, 0.4f}}, {1, 0.25f, {0.6f, 0.8f}}};
    for (const Case& c : cases)
    {
        // Every pass builds another bar, and the handle member then points to the newest one,
        // which is the one checked.
        auto* bar = Bar(c.direction);
        PalvoEngine_UI_Scrollbar_set_value(bar, c.value, nullptr);
        const Floats x = AnchorsX();
        EXPECT_NEAR(x[0], c.expected[0], 1e-6f) << c.direction << " " << c.value;
        EXPECT_NEAR(x[1], c.expected[1], 1e-6f) << c.direction << " " << c.value;
        // Across the axis the handle fills the whole area whatever the value.
        EXPECT_EQ(handle->GetAnchorMin().y, 0.0f);
        EXPECT_EQ(handle->GetAnchorMax().y, 1.0f);
    }
}

TEST_F(UIScrollbars, AFullSizeBarIgnoresDragsAndAHeldPressStepsTowardsThePointer)
{
    auto* bar = Bar();
    // At size 1 the handle fills the area and has no room to travel, so a pointer position cannot
    // be turned into a value.
    PalvoEngine_UI_Scrollbar_set_size(bar, 1.0f, nullptr);
    Send(bar, kBeginDrag, Pointer(0, 90, 10));
    Send(bar, kDrag, Pointer(0, 90, 10));
    EXPECT_EQ(bar->m_Value, 0.0f);

    // Size 0.2 at 0: the handle covers x 0-20; a press held at x 90 pages by 0.2 a frame until
    // the handle (x 80-100 at value 1) lies under the pointer.
    PalvoEngine_UI_Scrollbar_set_size(bar, 0.2f, nullptr);
    OnValue(bar->m_OnValueChanged, Listener(1));
    PalvoEngine_UI_PointerEventInfo* p = Pointer(0, 90, 10);
    Send(bar, kDown, p);
    // Five of the eight frames change the value. At 0.8 the handle covers x 64-84 and misses the
    // pointer at 90, so one more step follows; at 1 it covers 80-100 and the remaining frames send
    // nothing.
    for (int i = 0; i < 8; ++i)
        Frame();
    EXPECT_EQ(TakeProbeLines(), (Lines{"1 0.2", "1 0.4", "1 0.6", "1 0.8", "1 1"}));
    Send(bar, kUp, p);
    Frame();
    // The flag is what keeps the paging going from frame to frame, so the release has to clear it.
    EXPECT_FALSE(bar->isPointerDownAndNotDragging);
}

TEST_F(UIScrollbars, StoredNaNsReadAsZeroAndABarWithoutHandleIgnoresDrags)
{
    auto* bar = Bar();
    // The fields are changed while the bar is off, and enabling it then takes them in as it would
    // stored data.
    SetEnabled(bar, false);
    bar->m_Value = NAN;
    bar->m_Size = NAN;
    SetEnabled(bar, true);
    EXPECT_EQ(bar->m_Value, 0.0f);
    EXPECT_EQ(bar->m_Size, 0.0f);
    // Value 0 and size 0 put both anchors at the start. A NaN let through would have ended up in
    // the handle's layout.
    EXPECT_EQ(AnchorsX(), (Floats{0, 0}));

    // Without a handle there is no sliding area to measure the pointer against, so drag, press and
    // the frame with the press held all have to leave the value alone.
    PalvoEngine_UI_Scrollbar_set_handleRect(bar, nullptr, nullptr);
    Send(bar, kBeginDrag, Pointer(0, 50, 10));
    Send(bar, kDrag, Pointer(0, 50, 10));
    PalvoEngine_UI_PointerEventInfo* press = Pointer(0, 50, 10);
    Send(bar, kDown, press);
    Frame();
    Send(bar, kUp, press);
    Frame();
    EXPECT_EQ(bar->m_Value, 0.0f);
}

// ---- slider --------------------------------------------------------------------------------------
class UISliders : public UIControls
{
protected:
    // A 100 x 20 slider at (0, 0): "Fill Area" stretched over it holds "Fill"; a handle when asked.
    PalvoEngine_UI_Slider* Slider(bool withHandle, int32_t direction = 0)
    {
        UI::RectTransform* sliderRect = Rect("Slider", 0, 0, 100, 20);
        UI::RectTransform* area = Rect("Fill Area", 0, 0, 0, 0, sliderRect, false);
        // The minimum anchor is already (0, 0) and the size delta zero, so the area covers its
        // parent exactly.
        area->SetAnchorMax(Vector2f(1, 1));
        fill = Rect("Fill", 0, 0, 0, 0, area);
        auto* slider = Add<PalvoEngine_UI_Slider>(sliderRect, "Slider");
        // Set in the field before the rects are assigned, so that the first layout of fill and
        // handle follows this direction.
        slider->m_Direction = direction;
        PalvoEngine_UI_Slider_set_fillRect(slider, ManagedRect(fill), nullptr);
        if (withHandle)
        {
            UI::RectTransform* handleArea = Rect("Handle Area", 0, 0, 0, 0, sliderRect, false);
            handleArea->SetAnchorMax(Vector2f(1, 1));
            // The slider puts both x anchors of the handle on one point, so its width comes from
            // the size delta of 10. Its height comes from the anchors, hence the 0.
            handle = Rect("Handle", 0, 0, 10, 0, handleArea);
            PalvoEngine_UI_Slider_set_handleRect(slider, ManagedRect(handle), nullptr);
        }
        return slider;
    }
    UI::RectTransform* fill = nullptr;
    UI::RectTransform* handle = nullptr;
};

TEST_F(UISliders, WholeNumbersRoundHalvesToEvenAndADragTo42PercentGives4)
{
    auto* s = Slider(false);
    // The upper limit is raised first, so the whole numbers from 0 to 10 are available when the
    // press arrives.
    PalvoEngine_UI_Slider_set_maxValue(s, 10, nullptr);
    PalvoEngine_UI_Slider_set_wholeNumbers(s, true, nullptr);
    EXPECT_EQ(PalvoEngine_UI_Slider_get_stepSize(s, nullptr), 1.0f);
    // x 42 on a 100 unit wide slider is 0.42 of the range, or 4.2, which rounds to 4. There is no
    // handle here, so the fill's area is what the position is measured in.
    Send(s, kDown, Pointer(0, 42, 10));
    EXPECT_EQ(s->m_Value, 4.0f);
    struct Case
    {
        float stored, reads;
    };
    for (const Case& c : {Case{2.5f, 2}, Case{3.5f, 4}})
    {
        // The field takes the raw value past the setter. Reading it and clamping it have to agree:
        // 2.5 goes down to 2 and 3.5 goes up to 4, the even neighbour both times.
        s->m_Value = c.stored;
        EXPECT_EQ(PalvoEngine_UI_Slider_get_value(s, nullptr), c.reads) << c.stored;
        EXPECT_EQ(PalvoEngine_UI_Slider_ClampValue(s, c.stored, nullptr), c.reads) << c.stored;
    }
}

TEST_F(UISliders, AnEmptyRangeIsZeroAndRaisingTheMinimumNotifiesOnce)
{
    auto* s = Slider(false);
    PalvoEngine_UI_Slider_set_value(s, 0.5f, nullptr);
    // Attached after the first value is set, so the log starts with the change of the minimum.
    OnValue(s->m_OnValueChanged, Listener(1));
    // The value 0.5 now lies below the range and is moved up to 0.75, which listeners hear about
    // once.
    PalvoEngine_UI_Slider_set_minValue(s, 0.75f, nullptr);
    EXPECT_EQ(TakeProbeLines(), (Lines{"1 0.75"}));
    PalvoEngine_UI_Slider_set_value(s, 0.75f, nullptr);
    EXPECT_EQ(TakeProbeLines(), Lines{});
    // Minimum and maximum are now equal. The position in the range would be 0 divided by 0, and it
    // is defined as 0 instead.
    PalvoEngine_UI_Slider_set_maxValue(s, 0.75f, nullptr);
    EXPECT_EQ(PalvoEngine_UI_Slider_get_normalizedValue(s, nullptr), 0.0f);
}

TEST_F(UISliders, RightToLeftFillsFromTheRightAndAFilledImageKeepsFullAnchors)
{
    // Direction 1 runs from right to left, so value 0.25 lies at 1 - 0.25 = 0.75. The fill reaches
    // from there to the right end and the handle sits on that point.
    auto* s = Slider(true, 1);
    PalvoEngine_UI_Slider_set_value(s, 0.25f, nullptr);
    EXPECT_EQ((Floats{fill->GetAnchorMin().x, fill->GetAnchorMax().x}), (Floats{0.75f, 1}));
    EXPECT_EQ((Floats{handle->GetAnchorMin().x, handle->GetAnchorMax().x}), (Floats{0.75f, 0.75f}));

    // The slider looked up this image itself when the fill rect was assigned.
    auto* image = reinterpret_cast<PalvoEngine_UI_Image*>(s->m_FillImage);
    ASSERT_NE(image, nullptr);
    // Type 3 is the filled image. The value then goes into its fill amount, and the rect keeps the
    // whole area instead of being cut to size by its anchors.
    PalvoEngine_UI_Image_set_type(image, 3, nullptr);
    PalvoEngine_UI_Slider_set_direction(s, 0, nullptr);
    PalvoEngine_UI_Slider_set_value(s, 0.5f, nullptr);
    EXPECT_EQ(PalvoEngine_UI_Image_get_fillAmount(image, nullptr), 0.5f);
    EXPECT_EQ((Floats{fill->GetAnchorMin().x, fill->GetAnchorMin().y, fill->GetAnchorMax().x, fill->GetAnchorMax().y}), (Floats{0, 0, 1, 1}));
}

TEST_F(UISliders, StoredNaNsLoadAsTheirDefaultsAndArrowsStepAlongTheAxis)
{
    auto* s = Slider(false);
    SetEnabled(s, false);
    // Enabling the slider replaces a NaN maximum by 1 and a NaN value by the minimum, here 0.2.
    // The minimum is a proper number, so it is kept.
    s->m_MinValue = 0.2f;
    s->m_MaxValue = NAN;
    s->m_Value = NAN;
    SetEnabled(s, true);
    EXPECT_EQ(s->m_MaxValue, 1.0f);
    EXPECT_EQ(s->m_Value, 0.2f);
    // The value sits at the minimum, so its share of the range is 0 and the fill has no width.
    EXPECT_EQ((Floats{fill->GetAnchorMin().x, fill->GetAnchorMax().x}), (Floats{0, 0}));

    OnValue(s->m_OnValueChanged, Listener(1));
    // The range is 1 - 0.2 = 0.8, a tenth of it is 0.08, and the value goes from 0.2 to 0.28.
    Send(s, kMove, Move(2));
    EXPECT_EQ(TakeProbeLines(), (Lines{"1 0.28"})) << "right adds a tenth of the range";
    Send(s, kMove, Move(1));
    EXPECT_EQ(TakeProbeLines(), Lines{}) << "up across a horizontal slider moves the selection only";
}
}
