// The pointer and standalone input modules through the runtime: touches and the mouse as pointer
// events, drag start, presses, clicks, drops, navigation repeat, on real objects with frames run in
// the player loop's order. A raycaster fixture says which object is under every pointer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/AppBridge/AppLayerServices.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Tests/PalvoEngine.UI/UITestSupport.h"

namespace ui_input_module_tests
{
using namespace kovra::vm::translated;
namespace ids = kovra::ids;
using Lines = std::vector<std::string>;
using Hit = PalvoEngine_UI_UIRaycastHit;
using Module = PalvoEngine_UI_StandaloneInputModule;

// Backing store for the two touch doubles below. It is a function-local static because the
// services take plain function pointers, which cannot carry a fixture. It outlives each test, so
// SetUp and TearDown both empty it.
std::vector<TouchRecord>& Touches()
{
    static std::vector<TouchRecord> touches;
    return touches;
}
int TouchCount() { return static_cast<int>(Touches().size()); }
bool TouchAt(int index, TouchRecord* destination)
{
    // An index out of range returns false and leaves the destination untouched; otherwise the
    // record is copied out, so later changes to Touches() do not reach the caller.
    if (index < 0 || index >= TouchCount()) return false;
    *destination = Touches()[size_t(index)];
    return true;
}

// Whether the engine says touch is supported: yes unless a test says no.
bool& TouchSupport()
{
    // One flag for the whole process. A test that turns it off depends on UITouchModule::TearDown
    // to turn it on again for the tests that follow.
    static bool supported = true;
    return supported;
}
int32_t TouchSupportDouble() { return TouchSupport() ? 1 : 0; }
void RegisterTouchSupportDouble()
{
    ScriptingAddInternalCall("PalvoEngine.Input::get_touchSupported", PalvoEngine_Input_get_touchSupported, &TouchSupportDouble);
}
// The double is registered once, outside any fixture, and no test undoes it. That is why it reads
// the flag on each call instead of returning a fixed answer.
EngineCallRegistrar s_TouchSupportDouble(&RegisterTouchSupportDouble);

// Fixture with one event system, one standalone module and one raycaster probe. A test sets input
// through Mouse, Key or the touch list, says what lies under the pointers with Over, runs a frame
// with Step or TouchFrame, then compares the lines the probes wrote. TakeProbeLines also empties
// the log, so each comparison covers only what happened since the previous one.
class UIInputModules : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        // The manager has to be in its slot before the first Step, which runs its axes. The
        // default settings supply the axes that the navigation tests drive.
        input = static_cast<InputManager*>(Object::Produce(InputManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        input->ResetToDefaults();
        SetManagerByIndex(kInputManager, input);
        // The whole table is saved before two of its entries are replaced, so TearDown can restore
        // it with one assignment.
        savedServices = GetAppLayerServices();
        GetAppLayerServices().getTouchCount = &TouchCount;
        GetAppLayerServices().getTouchRecord = &TouchAt;
        Touches().clear();
        // The registry is reached without an instance, so its list can still hold raycasters from
        // an earlier test. It is emptied before the probe is created, because clearing it
        // afterwards could drop the probe as well.
        auto* raycasters = reinterpret_cast<System_Collections_Generic_List_1_System_Object*>(PalvoEngine_UI_RaycasterRegistry_GetRaycasters(nullptr));
        System_Collections_Generic_List_1_System_Object_Clear(raycasters, nullptr);
        Palvo::GameObject& events = *NewGameObject("Events");
        system = reinterpret_cast<PalvoEngine_UI_EventSystem*>(NewScript(events, "EventSystem", "PalvoEngine.UI.dll", "PalvoEngine.UI"));
        module = reinterpret_cast<Module*>(NewScript(events, "StandaloneInputModule", "PalvoEngine.UI.dll", "PalvoEngine.UI"));
        raycaster = reinterpret_cast<ScriptTests_RaycasterProbe*>(NewScript(*NewGameObject("Raycaster"), "RaycasterProbe"));
        Step();  // the module is chosen; it processes from the next frame
        Step();
        // A fatal failure here makes gtest skip the test body but still run TearDown, so no test
        // goes on with a module that was never chosen.
        ASSERT_EQ(PalvoEngine_UI_EventSystem_get_currentInputModule(system, nullptr), reinterpret_cast<PalvoEngine_UI_InputModuleBase*>(module));
        TakeProbeLines();
    }
    void TearDown() override
    {
        Touches().clear();
        GetAppLayerServices() = savedServices;
        // The slot is emptied before the manager is destroyed, so the manager table never points
        // at a dead object while the base fixture tears down.
        SetManagerByIndex(kInputManager, nullptr);
        DestroyObjectLowLevel(input);
        UITest::TearDown();
    }

    static PalvoEngine_GameObject* Managed(Palvo::GameObject& go) { return Wrapper<PalvoEngine_GameObject>(&go); }
    static Palvo::GameObject& Named(const char* name, Palvo::GameObject* parent = nullptr)
    {
        // Without a parent the rect is created with a null parent transform; with one, events can
        // climb from the child to it.
        return NewRect(name, parent ? static_cast<Transform*>(parent->FindTransform()) : nullptr)->GetGameObject();
    }
    static ScriptTests_PointerLog* NewLog(Palvo::GameObject& go)
    {
        auto* log = reinterpret_cast<ScriptTests_PointerLog*>(NewScript(go, "PointerLog"));
        // The tests compare one line per event, so this is set before any input can arrive. The
        // log is returned so that a caller can also set noThreshold or raise.
        log->eachEvent = true;
        return log;
    }
    // From now on every pointer is over go (none: over nothing).
    void Over(Palvo::GameObject* go)
    {
        // Clearing first keeps at most one hit in the list. The hit does not depend on position:
        // the mouse and every finger get the same object wherever they are.
        System_Collections_Generic_List_1_PalvoEngine_UI_UIRaycastHit_Clear(raycaster->hits, nullptr);
        if (!go) return;
        // Only the object is filled in; the other fields of the hit stay zero.
        Hit hit{};
        hit.gameObject = Managed(*go);
        System_Collections_Generic_List_1_PalvoEngine_UI_UIRaycastHit_Add(raycaster->hits, hit, nullptr);
    }
    // Builds a record whose raw position equals its position and whose remaining fields are zero.
    // In these tests phase 0 begins a touch, 1 moves it, 2 holds it still, 3 ends it and 4 cancels
    // it.
    static TouchRecord Touch(int32_t finger, float x, float y, int32_t phase, int32_t type = 0)
    {
        TouchRecord t{};
        t.fingerId = finger;
        t.positionX = t.rawPositionX = x;
        t.positionY = t.rawPositionY = y;
        t.phase = phase;
        t.type = type;
        return t;
    }
    void Mouse(float x, float y, int button = -1, bool down = true)
    {
        input->SetMousePosition(Vector2f(x, y));
        // With the default button of -1 only the position changes. Button 0 is the left one, and
        // its state holds across frames until another call changes it.
        if (button >= 0) input->SetKeyState(kMouseButtonKeyCode + button, down);
    }
    void Key(const char* name, bool down) { input->SetKeyState(KeyNameToCode(name), down); }
    // One frame after the seconds given: the input of this frame, then the frame, then the
    // per-frame input is cleared.
    void Step(double seconds = 0.02)
    {
        // The axes advance by a fixed 0.02 s even when the frame is longer; only Frame receives
        // the seconds given, so those drive the repeat and click timing.
        input->ProcessAxes(0.02f);
        Frame(seconds);
        // This has to follow the frame. Cleared earlier, a press would be lost before the module
        // read it; left uncleared, it would look new again in the next frame.
        input->ClearFrameInput();
    }
    // A frame with these touches.
    void TouchFrame(std::vector<TouchRecord> touches, double seconds = 0.02)
    {
        Touches() = std::move(touches);
        Step(seconds);
        // The list lasts for one frame only. A finger that stays down must be passed again in the
        // next call, and a lifted one needs a frame with phase 3.
        Touches().clear();
    }
    static std::string LastLine()
    {
        // Takes all waiting lines and keeps the last, so the earlier ones are gone for any later
        // check.
        Lines lines = TakeProbeLines();
        return lines.empty() ? std::string() : lines.back();
    }
    int32_t PointerCount()
    {
        // The map's values are references, so it can be read as a map from int to object. Once a
        // mouse frame has run it holds three mouse entries, which is the baseline the tests count
        // from.
        return System_Collections_Generic_Dictionary_2_System_Int32_System_Object_get_Count(
            reinterpret_cast<System_Collections_Generic_Dictionary_2_System_Int32_System_Object*>(module->pointerData), nullptr);
    }

    InputManager* input = nullptr;
    AppLayerServices savedServices{};
    PalvoEngine_UI_EventSystem* system = nullptr;
    Module* module = nullptr;
    ScriptTests_RaycasterProbe* raycaster = nullptr;
};

// ---- pointer module base -------------------------------------------------------------------------
TEST_F(UIInputModules, ADragStartsOnceThePointerIsThresholdPixelsFromThePress)
{
    Palvo::GameObject& target = Named("Target");
    NewLog(target);
    Over(&target);
    TouchFrame({Touch(0, 100, 100, 0)});
    // The drag is announced at the press, before any movement, which gives the receiver a chance
    // to change the threshold.
    EXPECT_EQ(TakeProbeLines(), (Lines{"Target enter", "Target down", "Target initialize-drag"}));
    TouchFrame({Touch(0, 100, 100, 2)});
    TouchFrame({Touch(0, 103, 103, 1)});
    EXPECT_EQ(TakeProbeLines(), Lines{}) << "squared distance 18: no drag";
    TouchFrame({Touch(0, 103, 103, 2)});
    EXPECT_EQ(TakeProbeLines(), Lines{}) << "held still: never a drag";
    // The distance is taken from the press at (100, 100), not from the previous frame. This frame
    // moves one pixel, but 3*3 + 4*4 = 25 is enough where 3*3 + 3*3 = 18 was not.
    TouchFrame({Touch(0, 103, 104, 1)});
    EXPECT_EQ(TakeProbeLines(), (Lines{"Target begin-drag", "Target drag"})) << "squared distance 25";
    TouchFrame({Touch(0, 103, 104, 3)});
    // The click still comes after a drag because the same object took both the press and the drag.
    // The exit is last, since a lifted finger is no longer over anything.
    EXPECT_EQ(TakeProbeLines(), (Lines{"Target up", "Target click(1)", "Target end-drag", "Target exit"}));
    EXPECT_EQ(PointerCount(), 3) << "a released touch is forgotten: the mouse's three are left";
}

TEST_F(UIInputModules, AReceiverClearingTheThresholdDragsOnTheFirstMove)
{
    Palvo::GameObject& target = Named("Target");
    NewLog(target)->noThreshold = true;
    Over(&target);
    TouchFrame({Touch(0, 100, 100, 0)});
    TakeProbeLines();
    // One pixel is a squared distance of 1, far below the 18 that starts no drag when the
    // threshold is in force.
    TouchFrame({Touch(0, 101, 100, 1)});
    EXPECT_EQ(TakeProbeLines(), (Lines{"Target begin-drag", "Target drag"}));
}

TEST_F(UIInputModules, ANewTouchIsPressedWithoutDeltaWhateverItsPhase)
{
    bool pressed = false, released = false;
    PalvoEngine_Touch touch{};
    TouchRecord record = Touch(4, 50, 60, 1);
    // The record is copied byte for byte, so TouchRecord must match the managed touch in field
    // order and be at least as large.
    std::memcpy(&touch, &record, sizeof touch);
    // Called directly, without a frame. A finger that has no entry yet counts as pressed whatever
    // its phase, and with no earlier position to subtract its delta is zero.
    PalvoEngine_UI_PointerEventInfo* p = PalvoEngine_UI_PointerInputModuleBase_GetTouchPointerEventInfo(module, touch, &pressed, &released, nullptr);
    EXPECT_TRUE(pressed) << "first frame of the finger, phase moved";
    EXPECT_FALSE(released);
    EXPECT_EQ(p->pointerId, 4);
    EXPECT_EQ(p->delta.x, 0.0f);
    EXPECT_EQ(p->delta.y, 0.0f);
    record = Touch(4, 53, 56, 1);
    std::memcpy(&touch, &record, sizeof touch);
    // The same finger id gives back the same payload object. The delta comes from the two
    // positions, as the record carries none: 53 - 50 = 3 and 56 - 60 = -4.
    EXPECT_EQ(PalvoEngine_UI_PointerInputModuleBase_GetTouchPointerEventInfo(module, touch, &pressed, &released, nullptr), p);
    EXPECT_FALSE(pressed);
    EXPECT_EQ(p->delta.x, 3.0f);
    EXPECT_EQ(p->delta.y, -4.0f);
    record = Touch(4, 53, 56, 4);
    std::memcpy(&touch, &record, sizeof touch);
    PalvoEngine_UI_PointerInputModuleBase_GetTouchPointerEventInfo(module, touch, &pressed, &released, nullptr);
    EXPECT_TRUE(released) << "cancelled";
}

TEST_F(UIInputModules, AnUnknownPointerIsNotOverAnythingAndIsNotCreated)
{
    EXPECT_FALSE(PalvoEngine_UI_PointerInputModuleBase_IsPointerOverGameObject(module, 7, nullptr));
    EXPECT_EQ(PalvoEngine_UI_PointerInputModuleBase_GetLastPointerEventInfo(module, 7, nullptr), nullptr);
    // Checked after both lookups, so it shows that neither of them added an entry for pointer 7.
    EXPECT_EQ(PointerCount(), 3) << "only the mouse's three payloads";
    Palvo::GameObject& target = Named("Target");
    NewLog(target);
    Over(&target);
    TouchFrame({Touch(7, 10, 10, 0)});
    // Asked after the frame has ended and the touch list is empty, so the answer comes from the
    // stored payload and not from a new raycast.
    EXPECT_TRUE(PalvoEngine_UI_PointerInputModuleBase_IsPointerOverGameObject(module, 7, nullptr));
}

TEST_F(UIInputModules, IndirectTouchesAreSkipped)
{
    Palvo::GameObject& target = Named("Target");
    NewLog(target);
    Over(&target);
    TouchFrame({Touch(0, 10, 10, 0, 1)});
    EXPECT_EQ(TakeProbeLines(), Lines{}) << "type 1";
    EXPECT_EQ(PalvoEngine_UI_PointerInputModuleBase_GetLastPointerEventInfo(module, 0, nullptr), nullptr);
    // The same finger id can be used again as a new press because the skipped touch left no
    // payload behind.
    TouchFrame({Touch(0, 10, 10, 0, 2)});
    EXPECT_EQ(TakeProbeLines(), (Lines{"Target enter", "Target down", "Target initialize-drag"})) << "a stylus counts";
}

TEST_F(UIInputModules, PressingElsewhereDeselects)
{
    Palvo::GameObject& selected = Named("Selected");
    NewScript(selected, "EventReceiverProbe");
    PalvoEngine_UI_EventSystem_SetSelectedGameObject_GameObject(system, Managed(selected), nullptr);
    // This object has no script, so a press on it finds nothing that could keep or take the
    // selection.
    Palvo::GameObject& plain = Named("Plain");
    Over(&selected);
    TouchFrame({Touch(0, 10, 10, 0)});
    EXPECT_EQ(PalvoEngine_UI_EventSystem_get_currentSelectedGameObject(system, nullptr), Managed(selected)) << "pressed on the selection";
    // The finger is lifted between the two presses, so the next phase 0 record starts a new press.
    TouchFrame({Touch(0, 10, 10, 3)});
    Over(&plain);
    TouchFrame({Touch(0, 10, 10, 0)});
    EXPECT_EQ(PalvoEngine_UI_EventSystem_get_currentSelectedGameObject(system, nullptr), nullptr);
}

// ---- standalone module: navigation ---------------------------------------------------------------
TEST_F(UIInputModules, AHeldKeyMovesAtOnceThenAfterTheDelayThenAtTheRate)
{
    Palvo::GameObject& selected = Named("Selected");
    auto* probe = reinterpret_cast<ScriptTests_EventReceiverProbe*>(NewScript(selected, "EventReceiverProbe"));
    probe->id = 1;
    PalvoEngine_UI_EventSystem_SetSelectedGameObject_GameObject(system, Managed(selected), nullptr);
    // Counts the move lines and drops everything else, including the update sent each frame. The
    // prefix 1 is the id given to the probe above. Each call empties the log, so it covers only
    // the frames since the last call.
    auto moves = [] {
        int n = 0;
        for (const std::string& line : TakeProbeLines()) n += line == "1 move";
        return n;
    };
    TakeProbeLines();
    Key("right", true);
    Step();
    EXPECT_EQ(moves(), 1) << "at once";
    // Seconds after the first move: 0.45 nothing, 0.55 the repeat; then 0.05 nothing, 0.11 again.
    Step(0.45);
    EXPECT_EQ(moves(), 0);
    // 0.45 + 0.10 = 0.55 s after the first move. The long delay applies to the first repeat only;
    // from here the time since the last move is measured against 0.1 s.
    Step(0.10);
    EXPECT_EQ(moves(), 1) << "the first frame past 0.5 s";
    Step(0.05);
    EXPECT_EQ(moves(), 0);
    // 0.05 + 0.06 = 0.11 s since the last repeat.
    Step(0.06);
    EXPECT_EQ(moves(), 1) << "past 0.1 s";
    Step(0.12);
    EXPECT_EQ(moves(), 1);
    Key("right", false);
    // One frame with the axis at rest ends the series. Without it the next press would count as
    // the same held direction.
    Step();
    EXPECT_EQ(moves(), 0);
    Key("right", true);
    Step(0.01);
    // Only 0.02 + 0.01 = 0.03 s have passed since the last move, less than even the short rate, so
    // it is the new press that lets this one through.
    EXPECT_EQ(moves(), 1) << "pressed again: at once";
}

TEST_F(UIInputModules, AReversedStickRepeatsAtTheRateWithoutTheDelay)
{
    Palvo::GameObject& selected = Named("Selected");
    NewScript(selected, "EventReceiverProbe");
    PalvoEngine_UI_EventSystem_SetSelectedGameObject_GameObject(system, Managed(selected), nullptr);
    Key("right", true);
    Step();
    Key("right", false);
    // The key is released and the stick pushed the other way with no frame between, so the module
    // sees the axis go from 1 to -1 without a rest that would end the series.
    input->SetJoystickAxis(1, 0, -1.0f);
    Step(0.05);
    // Makes sure the reversal reached the axis. Otherwise the missing move in the next check would
    // prove nothing.
    ASSERT_EQ(input->GetAxisRaw("Horizontal"), -1.0f);
    TakeProbeLines();
    // 0.05 + 0.04 = 0.09 s since the move to the right, just short of the 0.1 s rate.
    Step(0.04);
    EXPECT_EQ(TakeProbeLines(), Lines{"0 update-selected"}) << "0.09 s after the move";
    Step(0.02);
    EXPECT_EQ(TakeProbeLines(), (Lines{"0 update-selected", "0 move"})) << "0.11 s: not similar, no 0.5 s delay";
    input->SetJoystickAxis(1, 0, 0.0f);
}

TEST_F(UIInputModules, WithNavigationOffOnlyTheUpdateIsSent)
{
    Palvo::GameObject& selected = Named("Selected");
    NewScript(selected, "EventReceiverProbe");
    PalvoEngine_UI_EventSystem_SetSelectedGameObject_GameObject(system, Managed(selected), nullptr);
    TakeProbeLines();
    const char* keys[] = {"right", "return", "escape"};
    for (const char* key : keys) Key(key, true);
    Step();
    // The update goes first, then move, submit and cancel. All three follow in one frame because
    // the probe marks no event as used, so none stops the next.
    EXPECT_EQ(TakeProbeLines(), (Lines{"0 update-selected", "0 move", "0 submit", "0 cancel"})) << "none of them used";
    // The keys are up for a whole frame so that pressing them again below is a new press and not a
    // held key.
    for (const char* key : keys) Key(key, false);
    Step();
    TakeProbeLines();
    PalvoEngine_UI_EventSystem_set_sendNavigationEvents(system, false, nullptr);
    for (const char* key : keys) Key(key, true);
    // A full second is longer than the repeat delay, so the silence comes from the switch and not
    // from timing.
    Step(1.0);
    EXPECT_EQ(TakeProbeLines(), Lines{"0 update-selected"});
}

// ---- standalone module: presses ------------------------------------------------------------------
TEST_F(UIInputModules, TapsCountAsOneClickSeriesWhenLessThanAThirdOfASecondApart)
{
    Palvo::GameObject& target = Named("Target");
    NewLog(target);
    Over(&target);
    struct Case
    {
        double gap;  // seconds from the first press to the second
        const char* second;
    };
    // The two gaps lie on either side of a third of a second: 0.25 s continues the series and 0.35
    // s starts a new one.
    const Case cases[] = {{0.25, "Target click(2)"}, {0.35, "Target click(1)"}};
    for (const Case& c : cases)
    {
        Mouse(10, 10, 0, true);
        // The long frame separates this press from the previous case's last one, so each case
        // begins again at click(1).
        Step(1.0);
        Mouse(10, 10, 0, false);
        Step(0.05);
        EXPECT_EQ(LastLine(), "Target click(1)");
        Mouse(10, 10, 0, true);
        // The release frame already used 0.05 s of the gap. For 0.25 the second press comes 0.20 s
        // later, which makes 0.25 s from press to press.
        Step(c.gap - 0.05);
        Mouse(10, 10, 0, false);
        Step();
        // The click is the last line because a mouse stays over the target after release; a lifted
        // finger would add an exit.
        EXPECT_EQ(LastLine(), c.second) << c.gap;
    }
}

TEST_F(UIInputModules, APressAndReleaseInOneFrameClicks)
{
    Palvo::GameObject& target = Named("Target");
    NewLog(target);
    Over(&target);
    Mouse(10, 10);
    // This frame brings the pointer onto the target, so its enter is taken away before the lines
    // that matter.
    Step();
    TakeProbeLines();
    Mouse(10, 10, 0, true);
    // No frame runs between press and release, so the button is already up when the module reads
    // it. Both changes must still be seen, with the press handled first.
    Mouse(10, 10, 0, false);
    Step();
    EXPECT_EQ(TakeProbeLines(), (Lines{"Target down", "Target initialize-drag", "Target up", "Target click(1)"}));
}

TEST_F(UIInputModules, DraggingContentInsideAButtonReleasesTheButtonWithoutAClick)
{
    Palvo::GameObject& button = Named("Button");
    Palvo::GameObject& content = Named("Content", &button);
    // The parent listens only for presses and the child only for drags. A press over the child
    // therefore climbs to the button, while the drag stays with the content.
    NewScript(button, "PressLog");
    NewScript(content, "DragLog");
    Over(&content);
    Mouse(100, 100);
    Step();
    TakeProbeLines();
    Mouse(100, 100, 0, true);
    Step();
    EXPECT_EQ(TakeProbeLines(), (Lines{"Button down", "Content initialize-drag"}));
    Mouse(100, 110);
    Step();
    // The press and the drag have different receivers, so the button is let go as soon as the drag
    // begins. With the press given up, the later release sends it neither up nor click.
    EXPECT_EQ(TakeProbeLines(), (Lines{"Content begin-drag", "Button up", "Content drag"}));
    Mouse(100, 110, 0, false);
    Step();
    // The drop goes to whatever is under the pointer, which here is the dragged content itself.
    EXPECT_EQ(TakeProbeLines(), (Lines{"Content drop", "Content end-drag"})) << "no click, no second up";
}

TEST_F(UIInputModules, ReleasingElsewhereWhileDraggingDropsThere)
{
    Palvo::GameObject& source = Named("Source");
    Palvo::GameObject& target = Named("Target");
    NewLog(source);
    NewScript(target, "DragLog");
    Over(&source);
    TouchFrame({Touch(0, 100, 100, 0)});
    // 20 pixels from the press, well past the threshold, so the drag is running before the pointer
    // changes objects.
    TouchFrame({Touch(0, 120, 100, 1)});
    TakeProbeLines();
    Over(&target);
    TouchFrame({Touch(0, 140, 100, 3)});
    // The source gets up but no click, because the release is over another object. The target is
    // told of the drop before the source hears that the drag ended.
    EXPECT_EQ(TakeProbeLines(), (Lines{"Source up", "Target drop", "Source end-drag", "Source exit"}));
}

TEST_F(UIInputModules, WhileATouchExistsTheMouseIsIgnored)
{
    Palvo::GameObject& target = Named("Target");
    NewLog(target);
    // Nothing is under the pointers yet, so this finger is pressed on no object. Later it can
    // enter the target but cannot press it.
    TouchFrame({Touch(0, 10, 10, 0)});
    TakeProbeLines();
    Over(&target);
    Touches() = {Touch(0, 10, 10, 2)};
    Mouse(200, 200, 0, true);
    Step();
    EXPECT_EQ(TakeProbeLines(), (Lines{"Target enter"})) << "the resting finger passes over it; the mouse press is not seen";
    Touches().clear();
    // The button went down while the finger hid the mouse, so letting it go is expected to send
    // neither up nor click.
    Mouse(200, 200, 0, false);
    Step();
    Mouse(210, 200, 0, true);
    Step();
    EXPECT_EQ(TakeProbeLines(), (Lines{"Target enter", "Target down", "Target initialize-drag"})) << "no touches: the mouse again";
    Mouse(210, 200, 0, false);
    Step();
}

// ---- bad input -----------------------------------------------------------------------------------
TEST_F(UIInputModules, TwentyFingersAndFarPointsGoThroughTheFrames)
{
    std::vector<TouchRecord> down, up;
    for (int32_t f = 0; f < 20; ++f)
    {
        // Even fingers land far beyond the screen and odd ones at negative coordinates, so both
        // sides are covered in one frame.
        float at = f % 2 ? -50.0f : 10000.0f;
        down.push_back(Touch(f, at, at, 0));
        up.push_back(Touch(f, at, at, 3));
    }
    TouchFrame(down);
    EXPECT_EQ(PointerCount(), 3 + 20);
    TouchFrame(up);
    EXPECT_EQ(PointerCount(), 3);
    EXPECT_EQ(ErrorCount(), 0);
}

TEST_F(UIInputModules, AReceiverRaisingInEveryEventIsLoggedAndTheOthersStillReceive)
{
    Palvo::GameObject& target = Named("Target");
    // The raising receiver is added before the plain one, so the second log has a line only if the
    // exception did not stop delivery.
    NewLog(target)->raise = true;
    NewLog(target);
    Over(&target);
    TouchFrame({Touch(0, 100, 100, 0)});
    TouchFrame({Touch(0, 120, 100, 1)});
    TouchFrame({Touch(0, 120, 100, 3)});
    Lines lines = TakeProbeLines();
    // Nine events over the three frames of one gesture, which gives 18 lines from the two logs and
    // nine logged errors.
    const Lines once = {"enter", "down", "initialize-drag", "begin-drag", "drag", "up", "click(1)", "end-drag", "exit"};
    Lines twice;
    for (const std::string& e : once)
    {
        twice.push_back("Target " + e);
        twice.push_back("Target " + e);
    }
    EXPECT_EQ(lines, twice) << "both receivers hear every event";
    EXPECT_EQ(ErrorCount(), int32_t(once.size())) << "one logged exception per event";
    // One more frame without touches shows that the module still runs after the exceptions and
    // keeps only the mouse entries.
    Step();
    EXPECT_EQ(PointerCount(), 3);
}
// Off-screen fingers over an overlay canvas whose one graphic reaches far past the 300 x 400
// screen: they hit nothing and raise nothing; a finger on the screen hits it.
TEST_F(UIInputModules, FingersOffTheScreenHitNothing)
{
    SetScreenManagerFactory([]() -> ScreenManager* { return new ScreenManager(300, 400); });
    CreateScreenManager();
    PalvoEngine_Canvas* canvas = NewCanvas("UI");
    Palvo::GameObject& canvasObject = ListenerObject(canvas);
    // Here the hits come from the real raycaster. Over is not called, so the probe's list stays
    // empty.
    NewScript(canvasObject, "GraphicRaycaster", "PalvoEngine.UI.dll", "PalvoEngine.UI");
    UI::RectTransform* rect = NewRect("Big", static_cast<Transform*>(canvasObject.FindTransform()));
    // Anchors and pivot are all at the lower-left corner, so the rect runs from -100 to 19900 on
    // both axes. It contains (-50, -50) and (10000, 10000), which leaves only the screen bounds to
    // reject those fingers.
    rect->SetAnchorMin(Vector2f(0, 0));
    rect->SetAnchorMax(Vector2f(0, 0));
    rect->SetPivot(Vector2f(0, 0));
    rect->SetAnchoredPosition(Vector2f(-100, -100));
    rect->SetSizeDelta(Vector2f(20000, 20000));
    auto* renderer = NewObjectWithInstanceID<UI::CanvasRenderer>(kMemBaseObject);
    // The renderer is attached before the graphic script is created, so it is already there when
    // the script looks for it.
    rect->GetGameObject().AddComponentInternal(renderer);
    renderer->OnAfterLoad(4);
    NewScript(rect->GetGameObject(), "ModernQuadGraphic");
    NewLog(rect->GetGameObject());
    // The canvas is prepared by hand in this order: the managed callback for the graphics, then
    // the native batches, then a wait for the jobs so their results are ready before the first
    // touch is cast.
    PalvoEngine_Canvas_SendWillRenderCanvases(nullptr);
    auto* native = static_cast<UI::Canvas*>(ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObject*>(canvas)));
    native->UpdateBatches(false);
    native->GetDrawData().WaitForJobs();

    TouchFrame({Touch(0, -50, -50, 0), Touch(1, 10000, 10000, 0)});
    TouchFrame({Touch(0, -50, -50, 3), Touch(1, 10000, 10000, 3)});
    EXPECT_EQ(TakeProbeLines(), Lines{});
    // (10, 10) lies inside both the rect and the 300 x 400 screen, which shows that the silence
    // above was not caused by a graphic that cannot be hit.
    TouchFrame({Touch(2, 10, 10, 0)});
    EXPECT_EQ(TakeProbeLines(), (Lines{"Big enter", "Big down", "Big initialize-drag"}));
    TouchFrame({Touch(2, 10, 10, 3)});
    EXPECT_EQ(ErrorCount(), 0);
    DestroyScreenManager();
    // Reset so that a later test does not create its screen manager from this factory.
    SetScreenManagerFactory(nullptr);
}

// ---- touch module --------------------------------------------------------------------------------
class UITouchModule : public UIInputModules
{
protected:
    void SetUp() override
    {
        UIInputModules::SetUp();
        // Added to the same object after the standalone module, which makes it second in component
        // order.
        touch = reinterpret_cast<PalvoEngine_UI_TouchInputModule*>(NewScript(ListenerObject(system), "TouchInputModule", "PalvoEngine.UI.dll", "PalvoEngine.UI"));
    }
    void TearDown() override
    {
        TouchSupport() = true;
        UIInputModules::TearDown();
    }
    void StandaloneOff() { static_cast<Behaviour*>(ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObject*>(module)))->SetEnabled(false); }
    PalvoEngine_UI_InputModuleBase* Current() { return PalvoEngine_UI_EventSystem_get_currentInputModule(system, nullptr); }
    PalvoEngine_UI_TouchInputModule* touch = nullptr;
};

// Both modules are supported and both ask while a finger rests: the first in component order
// stays; with it disabled the touch module is taken.
TEST_F(UITouchModule, TheFirstSupportedModuleThatAsksIsTakenInComponentOrder)
{
    EXPECT_TRUE(PalvoEngine_UI_TouchInputModule_IsModuleSupported(touch, nullptr));
    // Set directly so that the module can be asked before any frame runs; the list then stays in
    // place for the Step below.
    Touches() = {Touch(0, 10, 10, 0)};
    EXPECT_TRUE(PalvoEngine_UI_TouchInputModule_ShouldActivateModule(touch, nullptr)) << "a finger began";
    Step();
    TouchFrame({Touch(0, 10, 10, 2)});
    EXPECT_EQ(Current(), reinterpret_cast<PalvoEngine_UI_InputModuleBase*>(module));
    TouchFrame({Touch(0, 10, 10, 3)});
    StandaloneOff();
    // A new finger makes the touch module ask again, and the change of module takes place within
    // this frame.
    TouchFrame({Touch(1, 10, 10, 0)});
    EXPECT_EQ(Current(), reinterpret_cast<PalvoEngine_UI_InputModuleBase*>(touch));
}

// With real touch the module reads fingers only: a mouse click over the target sends nothing, a
// tap clicks and the finger's exit goes out at the release; a type-1 touch is skipped.
TEST_F(UITouchModule, RealTouchNeverReadsTheMouse)
{
    StandaloneOff();
    // A tap over nothing makes the touch module current before the target exists, so the lines
    // checked later come from this module alone.
    TouchFrame({Touch(0, 10, 10, 0)});
    TouchFrame({Touch(0, 10, 10, 3)});
    ASSERT_EQ(Current(), reinterpret_cast<PalvoEngine_UI_InputModuleBase*>(touch));
    Palvo::GameObject& target = Named("Target");
    NewLog(target);
    Over(&target);
    TakeProbeLines();
    Mouse(10, 10, 0, true);
    Step();
    Mouse(12, 10, 0, false);
    Step();
    EXPECT_EQ(TakeProbeLines(), Lines{}) << "the mouse";
    TouchFrame({Touch(3, 10, 10, 0, 1)});
    EXPECT_EQ(TakeProbeLines(), Lines{}) << "type 1";
    TouchFrame({Touch(2, 10, 10, 0)});
    TouchFrame({Touch(2, 10, 10, 3)});
    EXPECT_EQ(TakeProbeLines(), (Lines{"Target enter", "Target down", "Target initialize-drag", "Target up", "Target click(1)", "Target exit"}));
}

// Without touch support the module runs only when forced, and then the left button is one touch:
// a press and release over the target click it, while moving with the button up sends no enter or
// exit.
TEST_F(UITouchModule, WithoutTouchSupportTheLeftButtonIsOneTouch)
{
    TouchSupport() = false;
    EXPECT_FALSE(PalvoEngine_UI_TouchInputModule_IsModuleSupported(touch, nullptr));
    PalvoEngine_UI_TouchInputModule_set_forceModuleActive(touch, true, nullptr);
    EXPECT_TRUE(PalvoEngine_UI_TouchInputModule_IsModuleSupported(touch, nullptr)) << "forced";
    StandaloneOff();
    // The first frame chooses the module and the second is the first one it processes.
    Step();
    Step();
    ASSERT_EQ(Current(), reinterpret_cast<PalvoEngine_UI_InputModuleBase*>(touch)) << "forced";
    Palvo::GameObject& target = Named("Target");
    NewLog(target);
    Over(&target);
    TakeProbeLines();
    for (float x : {10.0f, 20.0f, 30.0f})
    {
        Mouse(x, 10);
        Step();
    }
    EXPECT_EQ(TakeProbeLines(), Lines{}) << "moving with the button up";
    Mouse(30, 10, 0, true);
    Step();
    Mouse(30, 10, 0, false);
    Step();
    // The enter arrives with the press and the exit with the release, as for a finger: the pointer
    // exists only while the button is down.
    EXPECT_EQ(TakeProbeLines(), (Lines{"Target enter", "Target down", "Target initialize-drag", "Target up", "Target click(1)", "Target exit"}));
    Over(nullptr);
    Mouse(40, 10);
    Step();
    EXPECT_EQ(TakeProbeLines(), Lines{}) << "moving off with the button up";
}
} // namespace ui_input_module_tests
