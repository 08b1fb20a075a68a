// The automatic GUI layout through the runtime: caches per behaviour and per window, the top
// level against the screen, measuring and placing items and containers, constraints and their
// boxed values; the controls' guard and the window call with its layout and skins; the windows'
// pinned handles over whole passes.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Tests/PalvoEngine/EngineApiTestSupport.h"
#include "libkovra/gc/GCHandle.h"

namespace
{
using namespace kovra::vm::translated;
namespace ids = kovra::ids;
using Item = PalvoEngine_GUILayoutItem;
using Container = PalvoEngine_GUILayoutContainer;

// A fixed screen of 640 by 960 pixels, so the expected sizes do not depend on the machine. At 2
// pixels per point it is 320 points wide, the number the top level test checks.
class LayoutScreen : public ScreenManager
{
public:
    LayoutScreen() : ScreenManager(640, 960) {}
};

// Walks the slots of the pinned table and counts those with a target. The result includes handles
// held by other code, so a test compares it with a count taken earlier and not with zero.
uint32_t LivePinnedHandles()
{
    uint32_t live = 0;
    const uint32_t slots = kovra::gc::GCHandle::SlotCount(kovra::gc::kHandlePinned);
    // A handle value is the slot number shifted left by three, with the handle kind plus one in
    // the low bits: slot 2 gives 16 | (kind + 1). An empty slot has a null target and adds
    // nothing.
    for (uint32_t slot = 0; slot < slots; ++slot)
        live += kovra::gc::GCHandle::GetTarget((slot << 3) | (kovra::gc::kHandlePinned + 1)) != nullptr ? 1 : 0;
    return live;
}

// Puts the runtime, a screen manager and an IMGUI module in place with a layout event current on
// display 0. The static helpers call the translated managed methods directly, passing the method
// info each one takes as its last argument.
class GUILayoutManaged : public EngineApiTest
{
protected:
    void SetUp() override
    {
        EngineApiTest::SetUp();
        // The factory has to be set before CreateScreenManager, so that the manager created is the
        // LayoutScreen.
        SetScreenManagerFactory([]() -> ScreenManager* { return new LayoutScreen(); });
        CreateScreenManager();
        StartupIMGUI();
        SetIIMGUI(&module);
        // Must come before SetType, which writes through the currentEvent of display 0.
        PalvoEngine_Event_Internal_MakeMasterEventCurrent(0, MethodOf(ids::kMethod_PalvoEngine_Event_Internal_MakeMasterEventCurrent));
        SetType(kGUILayout);
    }
    // Undoes SetUp in reverse order. The module pointer is cleared while the member it points to
    // still exists, and the factory is reset so that it does not outlive this fixture.
    void TearDown() override
    {
        SetIIMGUI(nullptr);
        ShutdownIMGUI();
        DestroyScreenManager();
        SetScreenManagerFactory(nullptr);
        EngineApiTest::TearDown();
    }

    // Changes only the type of the current event; no event is processed. The layout code reads it
    // to choose between building a tree and reusing the cached one.
    static void SetType(int32_t type) { GetGUIDisplayState(0)->currentEvent->type = type; }
    static PalvoEngine_GUILayoutUtility_StaticFields* Layout()
    {
        return StaticFields<PalvoEngine_GUILayoutUtility_StaticFields>(ClassOf(ids::kType_PalvoEngine_GUILayoutUtility));
    }
    // A leaf of these sizes with the empty style and no stretching.
    static Item* Leaf(float minWidth, float maxWidth, float minHeight = 0, float maxHeight = 0)
    {
        auto* item = As<Item>(NewObject(ids::kType_PalvoEngine_GUILayoutItem));
        PalvoEngine_GUILayoutItem__ctor(item, minWidth, maxWidth, minHeight, maxHeight, nullptr, MethodOf(ids::kMethod_PalvoEngine_GUILayoutItem__ctor));
        // Cleared after the constructor, whatever it left there, so an item takes surplus width
        // only where a test sets its flag again.
        item->stretchWidth = item->stretchHeight = 0;
        return item;
    }
    // The type index chooses both the object allocated and the constructor. Only the scroll
    // container has a branch of its own; another index would get the base container's constructor.
    static Container* Group(bool vertical, std::initializer_list<Item*> items, int typeIndex = ids::kType_PalvoEngine_GUILayoutContainer)
    {
        auto* c = As<Container>(NewObject(typeIndex));
        if (typeIndex == ids::kType_PalvoEngine_GUILayoutScrollContainer)
            PalvoEngine_GUILayoutScrollContainer__ctor(reinterpret_cast<PalvoEngine_GUILayoutScrollContainer*>(c),
                                                       MethodOf(ids::kMethod_PalvoEngine_GUILayoutScrollContainer__ctor));
        else
            PalvoEngine_GUILayoutContainer__ctor(c, MethodOf(ids::kMethod_PalvoEngine_GUILayoutContainer__ctor));
        c->vertical = vertical;
        // Items are appended in argument order, which is also the order in which a horizontal run
        // places them from left to right.
        for (Item* item : items)
            System_Collections_Generic_List_1_System_Object_Add(reinterpret_cast<System_Collections_Generic_List_1_System_Object*>(c->items),
                                                                reinterpret_cast<System_Object*>(item),
                                                                MethodOf(ids::kMethod_System_Collections_Generic_List_1_System_Object_Add));
        return c;
    }
    // The value is boxed as a Single. The box type matters: a kind that expects a Single raises
    // InvalidCastException when it is given an Int32.
    static PalvoEngine_GUILayoutConstraint* FloatOption(int32_t kind, float value)
    {
        auto* c = As<PalvoEngine_GUILayoutConstraint>(NewObject(ids::kType_PalvoEngine_GUILayoutConstraint));
        PalvoEngine_GUILayoutConstraint__ctor(c, kind, reinterpret_cast<System_Object*>(BoxValue(ClassOf(ids::kType_System_Single), value)),
                                              MethodOf(ids::kMethod_PalvoEngine_GUILayoutConstraint__ctor));
        return c;
    }
    // The counterpart with an Int32 box, used for the spacing kind and, on purpose, as the wrong
    // box for a Single kind.
    static PalvoEngine_GUILayoutConstraint* IntOption(int32_t kind, int32_t value)
    {
        auto* c = As<PalvoEngine_GUILayoutConstraint>(NewObject(ids::kType_PalvoEngine_GUILayoutConstraint));
        PalvoEngine_GUILayoutConstraint__ctor(c, kind, reinterpret_cast<System_Object*>(BoxValue(ClassOf(ids::kType_System_Int32), value)),
                                              MethodOf(ids::kMethod_PalvoEngine_GUILayoutConstraint__ctor));
        return c;
    }
    // Keeps the order of the list, which counts because constraints are applied one after another
    // and a later one can change what an earlier one set.
    static KovraArray* Options(std::initializer_list<PalvoEngine_GUILayoutConstraint*> options)
    {
        KovraArray* array = NewArray(ClassOf(ids::kType_PalvoEngine_GUILayoutConstraint), static_cast<int32_t>(options.size()));
        int32_t i = 0;
        for (PalvoEngine_GUILayoutConstraint* c : options)
            StoreReference(array, i++, reinterpret_cast<KovraObject*>(c));
        return array;
    }
    // Looks the method up in the object's own type, so a scroll container passed as a plain
    // pointer reaches its own override. F must match the slot's signature, including the trailing
    // method info, since the cast is not checked.
    template <typename F>
    static auto Virtual(void* object, uint16_t slot)
    {
        return VirtualCall<F>(reinterpret_cast<KovraObject*>(object), slot);
    }
    static void MeasureWidth(void* item)
    {
        auto call = Virtual<void (*)(void*, const KovraMethodInfo*)>(item, ids::kSlot_PalvoEngine_GUILayoutItem_MeasureWidth);
        call.function(call.receiver, call.method);
    }
    // The tests call MeasureWidth first, because placing a container hands out the width according
    // to the sizes that measuring stored in it.
    static void PlaceHorizontally(void* item, float x, float width)
    {
        auto call = Virtual<void (*)(void*, float, float, const KovraMethodInfo*)>(item, ids::kSlot_PalvoEngine_GUILayoutItem_PlaceHorizontally);
        call.function(call.receiver, x, width, call.method);
    }
    static void Apply(void* item, KovraArray* options)
    {
        auto call = Virtual<void (*)(void*, KovraArray*, const KovraMethodInfo*)>(item, ids::kSlot_PalvoEngine_GUILayoutItem_ApplyConstraints);
        call.function(call.receiver, options, call.method);
    }
    // Returns the cache for this ID, from separate sets for windows and for behaviours. The tests
    // use it to get at a tree after the call that built it.
    static PalvoEngine_GUILayoutCache* Select(int32_t id, bool window)
    {
        return PalvoEngine_GUILayoutUtility_SelectLayoutCache(id, window, MethodOf(ids::kMethod_PalvoEngine_GUILayoutUtility_SelectLayoutCache));
    }

    // Registered by address in SetUp, so it has to stay alive until TearDown has cleared the
    // pointer.
    IMGUIModule module;
};

TEST_F(GUILayoutManaged, CachesArePerInstanceIDAndSeparateForWindowsAndARepaintReusesTheTree)
{
    PalvoEngine_GUILayoutCache* first = Select(1, false);
    EXPECT_NE(Select(2, false), first);
    EXPECT_EQ(Select(1, false), first);
    EXPECT_NE(Select(1, true), first) << "the same ID as a window has a cache of its own";
    EXPECT_EQ(Select(1, true), Select(1, true));

    PalvoEngine_GUILayoutUtility_BeginLayout(1, MethodOf(ids::kMethod_PalvoEngine_GUILayoutUtility_BeginLayout));
    Container* built = first->topLevel;
    EXPECT_EQ(Layout()->s_ActiveCache->topLevel, built);
    // Asks for another ID in between, so the repaint below has to find the cache of ID 1 again by
    // itself.
    Select(2, false);
    SetType(kGUIRepaint);
    PalvoEngine_GUILayoutUtility_BeginLayout(1, MethodOf(ids::kMethod_PalvoEngine_GUILayoutUtility_BeginLayout));
    EXPECT_EQ(first->topLevel, built) << "nothing is built on a repaint";
    EXPECT_EQ(Layout()->s_ActiveCache->topLevel, built);
    SetType(kGUILayout);
    // The cache object is the same, but a layout event replaces the tree inside it.
    PalvoEngine_GUILayoutUtility_BeginLayout(1, MethodOf(ids::kMethod_PalvoEngine_GUILayoutUtility_BeginLayout));
    EXPECT_NE(first->topLevel, built);
}

TEST_F(GUILayoutManaged, TheTopLevelIsPlacedWithinTheScreenInPoints)
{
    // Two pixels per point turn the 640 by 960 pixel screen into 320 by 480 points.
    GetGUIDisplayState(0)->pixelsPerPoint = 2.0f;
    // The two widths test both sides of the limit: a maximum of 10000 is cut to the 320 points of
    // the screen, while 100 fits and is kept. The height of 50 is below 480 in both rounds.
    for (const float maxWidth : {10000.0f, 100.0f})
    {
        PalvoEngine_GUILayoutUtility_BeginLayout(3, MethodOf(ids::kMethod_PalvoEngine_GUILayoutUtility_BeginLayout));
        Container* top = Layout()->s_ActiveCache->topLevel;
        System_Collections_Generic_List_1_System_Object_Add(reinterpret_cast<System_Collections_Generic_List_1_System_Object*>(top->items),
                                                            reinterpret_cast<System_Object*>(Leaf(0, maxWidth, 0, 50)),
                                                            MethodOf(ids::kMethod_System_Collections_Generic_List_1_System_Object_Add));
        PalvoEngine_GUILayoutUtility_LayoutToScreen(MethodOf(ids::kMethod_PalvoEngine_GUILayoutUtility_LayoutToScreen));
        EXPECT_EQ(top->rect.m_Width, maxWidth == 100.0f ? 100.0f : 320.0f) << maxWidth;
        EXPECT_EQ(top->rect.m_Height, 50.0f);
    }
}

TEST_F(GUILayoutManaged, SpacerStyleIsOneStyleThatNeverStretchesInWidth)
{
    PalvoEngine_GUIStyle* spacer = PalvoEngine_GUILayoutUtility_get_spacerStyle(MethodOf(ids::kMethod_PalvoEngine_GUILayoutUtility_get_spacerStyle));
    // Sets the flag on purpose. The next read of the property returns the same object with the
    // flag cleared again, so the order of the two checks below matters.
    PalvoEngine_GUIStyle_set_stretchWidth(spacer, true, MethodOf(ids::kMethod_PalvoEngine_GUIStyle_set_stretchWidth));
    EXPECT_EQ(PalvoEngine_GUILayoutUtility_get_spacerStyle(MethodOf(ids::kMethod_PalvoEngine_GUILayoutUtility_get_spacerStyle)), spacer);
    EXPECT_FALSE(PalvoEngine_GUIStyle_get_stretchWidth(spacer, MethodOf(ids::kMethod_PalvoEngine_GUIStyle_get_stretchWidth)));
}

TEST_F(GUILayoutManaged, OneGroupIsClampedToItsSizesFromBeforeMeasuring)
{
    // A new group has a minimum and maximum width of 0. These are taken as bounds before
    // measuring, so the 50 to 80 measured from the leaf is still clamped to 0.
    Container* zero = Group(true, {Leaf(50, 80)});
    PalvoEngine_GUILayoutUtility_LayoutOneGroup(zero, MethodOf(ids::kMethod_PalvoEngine_GUILayoutUtility_LayoutOneGroup));
    EXPECT_EQ(zero->rect.m_Width, 0.0f) << "the clamp's upper bound 0 wins";
    Container* fixed = Group(true, {Leaf(50, 80)});
    // The constraint gives the group a minimum and maximum of 300 before the layout, so the clamp
    // yields 300 although its leaf ends at 80.
    Apply(fixed, Options({FloatOption(0, 300)}));
    PalvoEngine_GUILayoutUtility_LayoutOneGroup(fixed, MethodOf(ids::kMethod_PalvoEngine_GUILayoutUtility_LayoutOneGroup));
    EXPECT_EQ(fixed->rect.m_Width, 300.0f);
    // An empty windows container only returns; a leaf in one is the invalid cast.
    EXPECT_EQ(RaisedText([] { PalvoEngine_GUILayoutUtility_LayoutWindows(Group(true, {}), MethodOf(ids::kMethod_PalvoEngine_GUILayoutUtility_LayoutWindows)); }), "");
    EXPECT_EQ(RaisedText([] {
                  PalvoEngine_GUILayoutUtility_LayoutWindows(Group(true, {Leaf(1, 1)}), MethodOf(ids::kMethod_PalvoEngine_GUILayoutUtility_LayoutWindows));
              }),
              "InvalidCastException: Unable to cast object of type 'GUILayoutItem' to type 'GUILayoutContainer'.");
}

TEST_F(GUILayoutManaged, VerticalTakesTheWidestItemHorizontalAddsThemWithSpacing)
{
    Container* vertical = Group(true, {Leaf(50, 80), Leaf(30, 100)});
    // The widest item decides each bound separately: the minimum is the larger of 50 and 30, the
    // maximum the larger of 80 and 100.
    MeasureWidth(vertical);
    EXPECT_EQ(vertical->minWidth, 50.0f);
    EXPECT_EQ(vertical->maxWidth, 100.0f);

    Item* a = Leaf(50, 50);
    Item* b = Leaf(30, 30);
    Container* run = Group(false, {a, b});
    run->spacing = 4;
    // The single gap between two items counts once: 50 + 4 + 30 = 84 for both bounds.
    MeasureWidth(run);
    EXPECT_EQ(run->minWidth, 84.0f);
    EXPECT_EQ(run->maxWidth, 84.0f);
    // The 16 points beyond the maximum of 84 stay unused because neither leaf stretches. The
    // second item starts at 50 + 4 = 54.
    PlaceHorizontally(run, 0, 100);
    EXPECT_EQ(a->rect.m_XMin, 0.0f);
    EXPECT_EQ(a->rect.m_Width, 50.0f);
    EXPECT_EQ(b->rect.m_XMin, 54.0f);
    EXPECT_EQ(b->rect.m_Width, 30.0f);

    Item* stretching = Leaf(50, 50);
    // The only item with a stretch flag, so it takes the whole surplus of 32 and grows from 50 to
    // 82, while the other leaf has no flag and gets no share.
    stretching->stretchWidth = 1;
    Container* wide = Group(false, {stretching, Leaf(30, 30)});
    wide->spacing = 4;
    MeasureWidth(wide);
    PlaceHorizontally(wide, 0, 120);
    EXPECT_EQ(stretching->rect.m_Width, 50.0f + 32.0f) << "120 - 4 - 84 beyond its maximum";
}

TEST_F(GUILayoutManaged, PlacementRoundsHalvesToEven)
{
    // Both values are needed: rounding halves up would turn 2.5 into 3, and cutting off the
    // fraction would turn 3.5 into 3.
    for (const auto& [x, want] : std::vector<std::pair<float, float>>{{2.5f, 2.0f}, {3.5f, 4.0f}})
    {
        Item* item = Leaf(10, 10);
        Container* run = Group(false, {item});
        MeasureWidth(run);
        PlaceHorizontally(run, x, 10);
        EXPECT_EQ(item->rect.m_XMin, want) << x;
    }
}

TEST_F(GUILayoutManaged, ConstraintsSetSizesFlagsAndSpacingAndAWrongBoxIsTheInvalidCast)
{
    Item* fixed = Leaf(0, 0);
    // Set beforehand to show that a fixed width also clears the stretch flag.
    fixed->stretchWidth = 1;
    Apply(fixed, Options({FloatOption(0, 20)}));
    EXPECT_EQ(fixed->minWidth, 20.0f);
    EXPECT_EQ(fixed->maxWidth, 20.0f);
    EXPECT_EQ(fixed->stretchWidth, 0);

    Item* bounded = Leaf(0, 0);
    // The second constraint sets the maximum to 10, below the minimum of 30 given before it, and
    // pulls the minimum down with it. Both end at 10.
    Apply(bounded, Options({FloatOption(2, 30), FloatOption(3, 10)}));
    EXPECT_EQ(bounded->minWidth, 10.0f);
    EXPECT_EQ(bounded->maxWidth, 10.0f);

    Container* group = Group(true, {});
    Apply(group, Options({FloatOption(0, 40), IntOption(13, 6)}));
    EXPECT_TRUE(group->userSetHeight) << "a width kind marks the height flag";
    EXPECT_FALSE(group->userSetWidth);
    EXPECT_EQ(group->spacing, 6.0f);

    Item* wrong = Leaf(0, 0);
    // The wrong box comes first, so the exception stops the loop before the second constraint can
    // change the minimum height from 0.
    EXPECT_EQ(RaisedText([wrong] { Apply(wrong, Options({IntOption(0, 20), FloatOption(1, 5)})); }),
              "InvalidCastException: Unable to cast object of type 'Int32' to type 'Single'.");
    EXPECT_EQ(wrong->minHeight, 0.0f) << "the constraints after it are not applied";
}

TEST_F(GUILayoutManaged, AScrollContainerNarrowerThanItsContentNeedsAScrollBar)
{
    Item* content = Leaf(200, 200);
    auto* scroll = reinterpret_cast<PalvoEngine_GUILayoutScrollContainer*>(Group(true, {content}, ids::kType_PalvoEngine_GUILayoutScrollContainer));
    // Goes through the virtual slot to the scroll container's own measuring, which keeps the
    // content's minimum of 200 in a separate field for the placing step.
    MeasureWidth(scroll);
    EXPECT_EQ(scroll->measuredMinWidth, 200.0f);
    // 150 is less than the measured 200, so the bar is needed. The content is laid out at its full
    // 200, which becomes the client width, while the container's own rect keeps the 150 it was
    // given.
    PlaceHorizontally(scroll, 0, 150);
    EXPECT_TRUE(scroll->needsScrollbarX);
    EXPECT_EQ(content->rect.m_Width, 200.0f);
    EXPECT_EQ(scroll->rect.m_Width, 150.0f);
    EXPECT_EQ(scroll->clientWidth, 200.0f);
}

// Unlike the tests below, this one leaves nestingDepth as SetUp left it, so the guard of both
// controls raises. The window list that is still null shows that no window was declared natively.
TEST_F(GUILayoutManaged, ControlsOutsideAPassRaiseBeforeAnyNativeCall)
{
    PalvoEngine_Rect r{260, 470, 200, 150};
    auto* function = As<PalvoEngine_GUI_WindowFunction>(
        NewDelegate(ids::kType_PalvoEngine_GUI_WindowFunction, nullptr, ids::kMethod_ScriptTests_GUIWindowRecorder_Record));
    EXPECT_EQ(RaisedBy([&] { PalvoEngine_GUI_Window(1, r, function, Str("W"), MethodOf(ids::kMethod_PalvoEngine_GUI_Window)); }).className,
              "ArgumentException");
    EXPECT_EQ(RaisedBy([&] { PalvoEngine_GUI_Button(r, Str("Go"), MethodOf(ids::kMethod_PalvoEngine_GUI_Button)); }).className, "ArgumentException");
    EXPECT_EQ(GetGUIDisplayState(0)->windowList, nullptr);
}

TEST_F(GUILayoutManaged, CallWindowDelegateLaysTheWindowOutWithItsRectOnLayoutAndRestoresTheSkin)
{
    // The recorder counts in static fields, which can still hold values from another test, so they
    // are reset before the counts are compared.
    auto* statics = StaticFields<ScriptTests_GUIWindowRecorder_StaticFields>(ClassOf(ids::kType_ScriptTests_GUIWindowRecorder));
    *statics = ScriptTests_GUIWindowRecorder_StaticFields{};
    auto* function = As<PalvoEngine_GUI_WindowFunction>(
        NewDelegate(ids::kType_PalvoEngine_GUI_WindowFunction, nullptr, ids::kMethod_ScriptTests_GUIWindowRecorder_Record));
    GUIDisplayState& state = *GetGUIDisplayState(0);
    // Raised by hand so that the calls count as inside a GUI pass. The checks are EXPECT and not
    // ASSERT, so a failed one still reaches the matching decrement at the end.
    ++state.nestingDepth;
    const KovraMethodInfo* call = MethodOf(ids::kMethod_PalvoEngine_GUI_CallWindowDelegate);
    PalvoEngine_GUIStyle* none = PalvoEngine_GUIStyle_get_none(MethodOf(ids::kMethod_PalvoEngine_GUIStyle_get_none));
    EXPECT_EQ(RaisedText([&] { PalvoEngine_GUI_CallWindowDelegate(function, 4, nullptr, 1, 200, 150, none, call); }), "");
    EXPECT_EQ(statics->calls, 1);
    EXPECT_EQ(statics->lastID, 4);
    Container* top = Select(4, true)->topLevel;
    EXPECT_EQ(top->windowID, 4);
    // The fixed sizes bound the placing of the (empty) window group.
    EXPECT_EQ(top->rect.m_Width, 200.0f);
    EXPECT_EQ(top->rect.m_Height, 150.0f);
    // On a repaint only the caches and skins switch: the tree stays.
    SetType(kGUIRepaint);
    // The different size of 50 by 50 would show if the tree were rebuilt. The window function
    // still runs, which makes the second call.
    EXPECT_EQ(RaisedText([&] { PalvoEngine_GUI_CallWindowDelegate(function, 4, nullptr, 1, 50, 50, none, call); }), "");
    EXPECT_EQ(Select(4, true)->topLevel, top);
    EXPECT_EQ(statics->calls, 2);
    EXPECT_EQ(RaisedBy([&] { PalvoEngine_GUI_CallWindowDelegate(nullptr, 4, nullptr, 1, 50, 50, none, call); }).className, "NullReferenceException");
    --state.nestingDepth;
}

// GUI.Window with a skin of the test's own: three pinned handles (function, skin, style) from the
// declaration to the end of that event's processing, none after it; the layout end runs the window
// function with the skin of the declaration, and GUI.skin is the one before the call afterwards.
TEST_F(GUILayoutManaged, WindowsHoldThreeHandlesUntilTheEndOfTheirEvent)
{
    auto* statics = StaticFields<ScriptTests_GUIWindowRecorder_StaticFields>(ClassOf(ids::kType_ScriptTests_GUIWindowRecorder));
    *statics = ScriptTests_GUIWindowRecorder_StaticFields{};
    auto newSkin = [] {
        auto* skin = As<PalvoEngine_GUISkin>(NewObject(ids::kType_PalvoEngine_GUISkin));
        PalvoEngine_GUISkin__ctor(skin, MethodOf(ids::kMethod_PalvoEngine_GUISkin__ctor));
        AttachEngineObjectToScriptableInstance(reinterpret_cast<ScriptingObject*>(skin));
        PalvoEngine_GUISkin_Refresh(skin, MethodOf(ids::kMethod_PalvoEngine_GUISkin_Refresh));
        return skin;
    };
    PalvoEngine_GUISkin* skin = newSkin();
    // A second skin, so that the skin pinned at the declaration can be told apart from the one
    // current when the window function runs.
    PalvoEngine_GUISkin* later = newSkin();
    auto* function = As<PalvoEngine_GUI_WindowFunction>(
        NewDelegate(ids::kType_PalvoEngine_GUI_WindowFunction, nullptr, ids::kMethod_ScriptTests_GUIWindowRecorder_Record));
    GUIDisplayState& state = *GetGUIDisplayState(0);
    ++state.nestingDepth;
    PalvoEngine_GUI_set_skin(skin, MethodOf(ids::kMethod_PalvoEngine_GUI_set_skin));
    // Taken after the skins and the delegate exist, so the difference measured below comes from
    // the window's handles alone.
    const uint32_t before = LivePinnedHandles();
    // The layout round leaves its three handles pinned. Declaring the same window again on the
    // repaint must replace them and not add to them, so the count is again before + 3 and not
    // before + 6.
    for (int32_t type : {kGUILayout, kGUIRepaint})
    {
        SetType(type);
        PalvoEngine_Rect r{260, 470, 200, 150};
        PalvoEngine_Rect got{};
        EXPECT_EQ(RaisedText([&] { got = PalvoEngine_GUI_Window(1, r, function, Str("W"), MethodOf(ids::kMethod_PalvoEngine_GUI_Window)); }), "");
        EXPECT_EQ(got.m_XMin, 260.0f);
        EXPECT_EQ(got.m_Height, 150.0f);
        EXPECT_EQ(LivePinnedHandles(), before + 3) << type;
        // Switches the skin between the declaration and EndWindows. The window function must still
        // see the declared skin, and this one must be current again afterwards.
        PalvoEngine_GUI_set_skin(later, MethodOf(ids::kMethod_PalvoEngine_GUI_set_skin));
        EndWindows(state);
        EXPECT_EQ(PalvoEngine_GUI_get_skin(MethodOf(ids::kMethod_PalvoEngine_GUI_get_skin)), later) << "the skin before the window call";
        // Puts the first skin back so that the repaint round declares its window with it too.
        PalvoEngine_GUI_set_skin(skin, MethodOf(ids::kMethod_PalvoEngine_GUI_set_skin));
        EXPECT_EQ(LivePinnedHandles(), type == kGUILayout ? before + 3 : before) << "a layout keeps them for the later steps of its pass";
    }
    // The repaint has already brought the count back to its start, so this call finds nothing to
    // release and must not change the count.
    ReleaseWindowHandles(state.windowList);
    EXPECT_EQ(LivePinnedHandles(), before);
    // One call from each round: EndWindows runs the window function on the layout and again on the
    // repaint.
    EXPECT_EQ(statics->calls, 2);
    EXPECT_EQ(statics->skinSeen, skin) << "the window function runs with the skin of its declaration";
    --state.nestingDepth;
    // The state holds the list by raw pointer, so the test deletes it and clears the pointer, or
    // the state would keep a dangling one. This comes after the last use of the list above.
    delete state.windowList;
    state.windowList = nullptr;
}
// GUI.Button reads slot 2 of the skin current at the call: an empty slot raises before the native
// control takes an ID, a filled one reaches it.
TEST_F(GUILayoutManaged, AButtonTakesSlotTwoOfTheCurrentSkin)
{
    auto* skin = As<PalvoEngine_GUISkin>(NewObject(ids::kType_PalvoEngine_GUISkin));
    PalvoEngine_GUISkin__ctor(skin, MethodOf(ids::kMethod_PalvoEngine_GUISkin__ctor));
    AttachEngineObjectToScriptableInstance(reinterpret_cast<ScriptingObject*>(skin));
    PalvoEngine_GUISkin_Refresh(skin, MethodOf(ids::kMethod_PalvoEngine_GUISkin_Refresh));
    GUIDisplayState& state = *GetGUIDisplayState(0);
    ++state.nestingDepth;
    PalvoEngine_GUI_set_skin(skin, MethodOf(ids::kMethod_PalvoEngine_GUI_set_skin));
    SetType(kGUIMouseDown);
    PalvoEngine_Rect r{0, 0, 10, 10};
    PalvoEngine_GUIStyle* button = skin->m_button;
    // The native button takes one control ID, so this counter shows whether a call got that far.
    const int32_t first = state.shared->nextControlID;
    // Empties the slot while the skin stays current. The style saved above is put back for the
    // second half.
    skin->m_button = nullptr;
    EXPECT_EQ(RaisedBy([&] { PalvoEngine_GUI_Button(r, Str("Go"), MethodOf(ids::kMethod_PalvoEngine_GUI_Button)); }).className, "NullReferenceException");
    EXPECT_EQ(state.shared->nextControlID, first) << "no native call";
    skin->m_button = button;
    EXPECT_EQ(RaisedText([&] { PalvoEngine_GUI_Button(r, Str("Go"), MethodOf(ids::kMethod_PalvoEngine_GUI_Button)); }), "");
    // Only one ID in total was taken, by the second call; the one that raised used none.
    EXPECT_EQ(state.shared->nextControlID, first + 1);
    --state.nestingDepth;
}
}  // namespace
