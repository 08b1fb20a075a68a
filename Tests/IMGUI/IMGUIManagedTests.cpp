// The managed half of the GUI pass through the runtime: the guard, the skin fallback, the end of a
// pass and of an early exit, the event object's equality and hashes, and passes over a real script
// behaviour.
#include <gtest/gtest.h>

#include "Runtime/Hooks/GlobalCallbacks.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Tests/PalvoEngine/EngineApiTestSupport.h"

namespace
{
using namespace kovra::vm::translated;
namespace ids = kovra::ids;

// RecordEntry is a plain callback with no fixture to write to, so the messages go to a static
// list. It outlives each test and has to be cleared before use.
std::vector<std::string>& Entries()
{
    static std::vector<std::string> entries;
    return entries;
}

void RecordEntry(const char* message, const char*, int, bool)
{
    Entries().push_back(message);
}

class GUIManaged : public EngineApiTest
{
protected:
    // The module is registered only after StartupIMGUI. The recorder script's static fields are
    // zeroed because they belong to the class and not to one behaviour, so its calls count from 0.
    void SetUp() override
    {
        EngineApiTest::SetUp();
        StartupIMGUI();
        SetIIMGUI(&module);
        recorder = Statics();
        *recorder = ScriptTests_GUIRecorder_StaticFields{};
    }
    // The registered module is a member of this fixture, so the pointer to it is withdrawn before
    // anything else is shut down.
    void TearDown() override
    {
        SetIIMGUI(nullptr);
        ShutdownIMGUI();
        EngineApiTest::TearDown();
    }

    static ScriptTests_GUIRecorder_StaticFields* Statics()
    {
        return StaticFields<ScriptTests_GUIRecorder_StaticFields>(ClassOf(ids::kType_ScriptTests_GUIRecorder));
    }
    // A recorder behaviour on a game object of its own, in the GUI's behaviour list.
    MonoBehaviour* NewRecorder()
    {
        Palvo::GameObject* go = NewGameObject("Recorder");
        std::string error;
        auto* behaviour = static_cast<MonoBehaviour*>(
            AddComponentWithScriptClass(*go, MonoBehaviour::kClassID, FindScriptingClass("ScriptTests.dll", "ScriptTests", "GUIRecorder"), &error));
        EXPECT_NE(behaviour, nullptr) << error;
        return behaviour;
    }
    // Allocating the managed object does not run its constructor. It is called by hand here and
    // sets up the native record that Native() reads.
    static PalvoEngine_Event* NewEvent(int32_t display)
    {
        auto* e = As<PalvoEngine_Event>(NewObject(ids::kType_PalvoEngine_Event));
        PalvoEngine_Event__ctor_Int32(e, display, MethodOf(ids::kMethod_PalvoEngine_Event__ctor_Int32));
        return e;
    }
    // Reaches the native record behind a managed event, letting tests set fields directly. The
    // reference is good only until the event's Cleanup.
    static GUIEventData& Native(PalvoEngine_Event* e) { return *reinterpret_cast<GUIEventData*>(e->m_Ptr); }

    IMGUIModule module;
    ScriptTests_GUIRecorder_StaticFields* recorder = nullptr;
};

TEST_F(GUIManaged, SkinOutsideAPassRaisesAndInsideFallsBackToTheDefault)
{
    // The getter and the setter both refuse to work while no pass is open.
    EXPECT_EQ(RaisedBy([] { PalvoEngine_GUI_get_skin(MethodOf(ids::kMethod_PalvoEngine_GUI_get_skin)); }).className, "ArgumentException");
    EXPECT_EQ(RaisedBy([] { PalvoEngine_GUI_set_skin(nullptr, MethodOf(ids::kMethod_PalvoEngine_GUI_set_skin)); }).className, "ArgumentException");
    // Inside a pass, null makes the default skin current: none exists yet, so none is activated.
    GUIDisplayState& state = *GetGUIDisplayState(0);
    // Raising the depth by hand stands in for an open pass and lifts the guard. It is lowered
    // again at the end because the display state is not owned by the test.
    ++state.nestingDepth;
    EXPECT_EQ(RaisedText([] { PalvoEngine_GUIUtility_BeginGUI(0, 5, 0, MethodOf(ids::kMethod_PalvoEngine_GUIUtility_BeginGUI)); }), "");
    EXPECT_EQ(PalvoEngine_GUI_get_skin(MethodOf(ids::kMethod_PalvoEngine_GUI_get_skin)), nullptr);
    EXPECT_EQ(StaticFields<PalvoEngine_GUISkin_StaticFields>(ClassOf(ids::kType_PalvoEngine_GUISkin))->currentSkin, nullptr);
    --state.nestingDepth;
}

TEST_F(GUIManaged, EndGUIOnRepaintClearsTheScratchContents)
{
    // Gives display 0 a current event, which the next line needs in order to set its type.
    PalvoEngine_Event_Internal_MakeMasterEventCurrent(0, MethodOf(ids::kMethod_PalvoEngine_Event_Internal_MakeMasterEventCurrent));
    GetGUIDisplayState(0)->currentEvent->type = kGUIRepaint;
    PalvoEngine_GUIContent* scratch =
        PalvoEngine_GUIContent_Scratch_String(Str("label"), MethodOf(ids::kMethod_PalvoEngine_GUIContent_Scratch_String));
    EXPECT_EQ(Text(scratch->m_Text), "label");
    EXPECT_EQ(Text(scratch->m_Tooltip), "");
    // Ending the pass on a repaint empties the shared scratch content. A caller must therefore not
    // hold on to the record returned by Scratch: its text is gone after the pass, and the next
    // call hands out the same object.
    EXPECT_EQ(RaisedText([] { PalvoEngine_GUIUtility_EndGUI(1, MethodOf(ids::kMethod_PalvoEngine_GUIUtility_EndGUI)); }), "");
    EXPECT_EQ(scratch->m_Text, nullptr);
    EXPECT_EQ(PalvoEngine_GUIContent_Scratch_String(Str("again"), MethodOf(ids::kMethod_PalvoEngine_GUIContent_Scratch_String)), scratch)
        << "the same record serves the next call";
}

TEST_F(GUIManaged, EndGUIFromExceptionKnowsTheExitExceptionAlsoAsInner)
{
    auto* exit = As<PalvoEngine_ExitGUIException>(NewObject(ids::kType_PalvoEngine_ExitGUIException));
    PalvoEngine_ExitGUIException__ctor(exit, MethodOf(ids::kMethod_PalvoEngine_ExitGUIException__ctor));
    auto* wrapped = As<System_Exception>(NewObject(ids::kType_System_Exception));
    // Wraps the exit exception as the inner one, so the check has to look beyond the outermost
    // exception. Null and an unrelated exception both give false, meaning that the caller still
    // has to deal with them.
    System_Exception__ctor_String_Exception(wrapped, Str("outer"), exit, MethodOf(ids::kMethod_System_Exception__ctor_String_Exception));
    auto* other = As<System_Exception>(NewObject(ids::kType_System_Exception));
    System_Exception__ctor_String(other, Str("other"), MethodOf(ids::kMethod_System_Exception__ctor_String));
    const KovraMethodInfo* m = MethodOf(ids::kMethod_PalvoEngine_GUIUtility_EndGUIFromException);
    EXPECT_FALSE(PalvoEngine_GUIUtility_EndGUIFromException(nullptr, m));
    EXPECT_TRUE(PalvoEngine_GUIUtility_EndGUIFromException(exit, m));
    EXPECT_TRUE(PalvoEngine_GUIUtility_EndGUIFromException(wrapped, m));
    EXPECT_FALSE(PalvoEngine_GUIUtility_EndGUIFromException(other, m));
}

TEST_F(GUIManaged, EventEqualityAndHashes)
{
    const KovraMethodInfo* equals = MethodOf(ids::kMethod_PalvoEngine_Event_Equals);
    const KovraMethodInfo* hash = MethodOf(ids::kMethod_PalvoEngine_Event_GetHashCode);
    PalvoEngine_Event* a = NewEvent(0);
    PalvoEngine_Event* b = NewEvent(0);
    // Type and modifiers agree, yet two repaints still differ; only the same object equals itself,
    // so identity is decided before the type.
    Native(a).type = Native(b).type = kGUIRepaint;
    Native(a).modifiers = Native(b).modifiers = 2;
    EXPECT_FALSE(PalvoEngine_Event_Equals(a, reinterpret_cast<System_Object*>(b), equals)) << "repaints are never equal";
    EXPECT_TRUE(PalvoEngine_Event_Equals(a, reinterpret_cast<System_Object*>(a), equals));
    EXPECT_FALSE(PalvoEngine_Event_Equals(a, nullptr, equals));
    // 37 | 2 = 39: for a repaint only the modifiers are mixed into the starting value.
    EXPECT_EQ(PalvoEngine_Event_GetHashCode(a, hash), 37 | 2);

    Native(a).type = Native(b).type = kGUIKeyDown;
    Native(a).keyCode = Native(b).keyCode = 97;
    Native(a).modifiers = 1;
    Native(b).modifiers = 1 | 32;
    EXPECT_TRUE(PalvoEngine_Event_Equals(a, reinterpret_cast<System_Object*>(b), equals)) << "the flag of value 32 is ignored";
    // 97 * 37 = 3589, which is odd, so or-ing in the modifier 1 leaves it at 3589.
    EXPECT_EQ(PalvoEngine_Event_GetHashCode(a, hash), (97 * 37) | 1);
    Native(b).keyCode = 98;
    EXPECT_FALSE(PalvoEngine_Event_Equals(a, reinterpret_cast<System_Object*>(b), equals));

    // The key codes 97 and 98 still differ from the step before, so equality here also shows that
    // mouse events do not compare them.
    Native(a).type = Native(b).type = kGUIMouseDown;
    Native(a).mousePositionX = Native(b).mousePositionX = 3.0f;
    // 0.000005 squared is 2.5e-11, which is under the limit.
    Native(b).mousePositionY = 0.000005f;
    EXPECT_TRUE(PalvoEngine_Event_Equals(a, reinterpret_cast<System_Object*>(b), equals)) << "squared distance below 1e-10";
}

TEST_F(GUIManaged, EventTextNamesTheTypeAndItsFields)
{
    const KovraMethodInfo* text = MethodOf(ids::kMethod_PalvoEngine_Event_ToString);
    PalvoEngine_Event* e = NewEvent(0);
    Native(e).type = kGUIKeyDown;
    Native(e).character = 'a';
    Native(e).modifiers = 1;
    Native(e).keyCode = 97;
    // The character is printed as its number, and a character of 0 drops its field altogether.
    EXPECT_EQ(Text(PalvoEngine_Event_ToString(e, text)), "Event:KeyDown   Character:97   Modifiers:1   KeyCode:97");
    Native(e).character = 0;
    EXPECT_EQ(Text(PalvoEngine_Event_ToString(e, text)), "Event:KeyDown   Modifiers:1   KeyCode:97");
    Native(e).type = kGUIValidateCommand;
    Native(e).SetCommandName("Copy");
    // The key code and modifiers set earlier are still in the record, but a command event prints
    // only its name.
    EXPECT_EQ(Text(PalvoEngine_Event_ToString(e, text)), "Event:ValidateCommand  \"Copy\"");
    Native(e).type = kGUIRepaint;
    EXPECT_EQ(Text(PalvoEngine_Event_ToString(e, text)), "Repaint");
}

TEST_F(GUIManaged, CurrentIsNullUntilTheFirstPassAndEventsOfOddDisplaysAreJudgedAsDisplayZero)
{
    EXPECT_EQ(PalvoEngine_Event_get_current(MethodOf(ids::kMethod_PalvoEngine_Event_get_current)), nullptr);
    // Twelve is beyond the eight displays. The record keeps the number as given, and it is mapped
    // to display 0 only when a display state is needed.
    PalvoEngine_Event* odd = NewEvent(12);
    EXPECT_EQ(Native(odd).displayIndex, 12);
    Native(odd).type = kGUIKeyDown;
    // Disabling display 0 makes the event read as ignored, which shows whose state was consulted.
    // The stored type is untouched, as it reads as a key press again once the display is enabled.
    GetGUIDisplayState(0)->enabled = 0;
    EXPECT_EQ(PalvoEngine_Event_get_type(odd, MethodOf(ids::kMethod_PalvoEngine_Event_get_type)), kGUIIgnore);
    GetGUIDisplayState(0)->enabled = 1;
    EXPECT_EQ(PalvoEngine_Event_get_type(odd, MethodOf(ids::kMethod_PalvoEngine_Event_get_type)), kGUIKeyDown);
    // Made current, it stays within the eight displays.
    PalvoEngine_Event_Internal_SetNativeEvent(odd, odd->m_Ptr, MethodOf(ids::kMethod_PalvoEngine_Event_Internal_SetNativeEvent));
    EXPECT_EQ(GetGUIDisplayState(0)->currentEvent, &Native(odd));
    // Cleaned up, the display gets a record of its own again.
    PalvoEngine_Event_Cleanup(odd, MethodOf(ids::kMethod_PalvoEngine_Event_Cleanup));
    EXPECT_NE(GetGUIDisplayState(0)->currentEvent, nullptr);
    EXPECT_TRUE(GetGUIDisplayState(0)->ownsCurrentEvent);
    EXPECT_EQ(RaisedBy([odd] { PalvoEngine_Event_get_rawType(odd, MethodOf(ids::kMethod_PalvoEngine_Event_get_rawType)); }).className,
              "NullReferenceException");
}

TEST_F(GUIManaged, PopEventTakesTheOldestQueuedEvent)
{
    PalvoEngine_Event* e = NewEvent(0);
    const KovraMethodInfo* pop = MethodOf(ids::kMethod_PalvoEngine_Event_PopEvent);
    // An empty queue returns false and must leave the caller's event as it was.
    EXPECT_FALSE(PalvoEngine_Event_PopEvent(e, pop));
    EXPECT_EQ(Native(e).type, kGUIIgnore) << "left unchanged";
    GUIEventData key(0);
    key.type = kGUIKeyDown;
    key.character = 'x';
    GetGUIEventManagerInstance()->QueueEvent(key);
    EXPECT_TRUE(PalvoEngine_Event_PopEvent(e, pop));
    EXPECT_EQ(Native(e).character, 'x');
    EXPECT_EQ(GetGUIEventManagerInstance()->GetEventCount(), 0);
}

// The mask of the script's OnGUI attribute; 1 without one, without OnGUI, or for no class.
TEST_F(GUIManaged, DisplayMaskComesFromTheOnGUIAttribute)
{
    // 5 is binary 101, bits 0 and 2; the default of 1 has only bit 0 set.
    EXPECT_EQ(module.GetGUITargetDisplayMask(FindScriptingClass("ScriptTests.dll", "ScriptTests", "GuiScript")), 5);
    EXPECT_EQ(module.GetGUITargetDisplayMask(FindScriptingClass("ScriptTests.dll", "ScriptTests", "GUIRecorder")), 1);
    EXPECT_EQ(module.GetGUITargetDisplayMask(FindScriptingClass("ScriptTests.dll", "ScriptTests", "PlainScript")), 1);
    EXPECT_EQ(module.GetGUITargetDisplayMask(nullptr), 1);
}

TEST_F(GUIManaged, APassReachesTheScriptAndTheExitExceptionIsNotLogged)
{
    MonoBehaviour* behaviour = NewRecorder();
    ASSERT_NE(behaviour, nullptr);
    // With layout off, the script is called once per event; a separate layout call would spoil the
    // count of 1.
    behaviour->SetUseGUILayout(false);
    GUIEventData press(0);
    press.type = kGUIMouseDown;
    DoGUIEvent(press, true);
    EXPECT_EQ(recorder->calls, 1);
    EXPECT_EQ(recorder->lastType, kGUIMouseDown);
    EXPECT_NE(PalvoEngine_Event_get_current(MethodOf(ids::kMethod_PalvoEngine_Event_get_current)), nullptr);

    Entries().clear();
    GetGlobalCallbacks().logCallbacks.Register(&RecordEntry);
    // The script leaves its GUI function early by throwing the exit exception. It must end the
    // pass quietly, with the nesting depth back at 0, or later passes would count as nested.
    recorder->exitEarly = true;
    LoggedLines().clear();
    DoGUIEvent(press, true);
    EXPECT_EQ(recorder->calls, 2);
    EXPECT_TRUE(LoggedErrors().empty());
    EXPECT_EQ(GetGUIDisplayState(0)->nestingDepth, 0);

    recorder->exitEarly = false;
    recorder->throwOther = true;
    DoGUIEvent(press, true);
    // Unregistered before the assertion below, which leaves the test on failure and would
    // otherwise keep the callback installed for later tests.
    GetGlobalCallbacks().logCallbacks.Unregister(&RecordEntry);
    // The callback was registered during both throwing passes, so a single entry also proves that
    // the exit exception logged nothing.
    ASSERT_EQ(Entries().size(), 1u) << "only the other exception";
    EXPECT_NE(Entries()[0].find("ArgumentException"), std::string::npos) << Entries()[0];
    EXPECT_EQ(GetGUIDisplayState(0)->nestingDepth, 0);
}
}  // namespace
