// Hand-written translated code of LayoutProbe and the event recorders.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "Managed/PalvoEngine/LayoutHelpers.h"
#include "libkovra/vm/Exception.h"
#include "libkovra/vm/TranslatedCode.h"

using namespace kovra::vm::translated;
using namespace palvo_layout;

namespace
{
// Exercises rectangle layout, canvas callbacks, the text generator and cameras from a single
// Start, and prints the outcome of each step. The printing steps share a pattern: call the engine,
// box the results into an object array in a fixed order, and pass it with a format literal to
// PrintFormatted. Some steps change the rectangles or the scene they measure, and nothing here
// puts those back. The static willRenderRuns links the counting handler to the step that reads it.
// The event recorder functions stand apart and only print that they were called.
System_Object* BoxFloat(float value)
{
    return As<System_Object>(Box(ClassOf(kovra::ids::kType_System_Single), &value));
}

System_Object* BoxInt(int32_t value)
{
    return As<System_Object>(Box(ClassOf(kovra::ids::kType_System_Int32), &value));
}

System_Object* BoxBool(bool value)
{
    return As<System_Object>(Box(ClassOf(kovra::ids::kType_System_Boolean), &value));
}

// Probe.Print(string.Format(format, args))
void PrintFormatted(int32_t format, KovraArray* args)
{
    // format is the id of a literal, not the text itself. args must hold an entry for each
    // placeholder in that literal, because String.Format raises when an index has no argument.
    System_String* text = System_String_Format(As<System_String>(Literal(format)), args, MethodOf(kovra::ids::kMethod_System_String_Format));
    ScriptTests_Probe_Print(text, MethodOf(kovra::ids::kMethod_ScriptTests_Probe_Print));
}

// The elements are of type Object, so numbers and flags must be boxed before they are stored.
// Entries start out null, and each caller fills as many as it asked for.
KovraArray* Arguments(int32_t count)
{
    return NewArray(ClassOf(kovra::ids::kType_System_Object), count);
}

// (RectTransform)root.Find(name)
PalvoEngine_RectTransform* Child(PalvoEngine_Transform* root, int32_t name)
{
    PalvoEngine_Transform* child =
        PalvoEngine_Transform_Find(root, As<System_String>(Literal(name)), MethodOf(kovra::ids::kMethod_PalvoEngine_Transform_Find));
    // The cast raises if the child has a transform of another type, where AsInstance would give
    // null and move the failure to a later call.
    return CastClass<PalvoEngine_RectTransform>(reinterpret_cast<KovraObject*>(child), ClassOf(kovra::ids::kType_PalvoEngine_RectTransform));
}

// The handler is a static method, hence the null target. Each call makes a new delegate, so
// PrintWillRender keeps the one it gets for both adding and removing.
PalvoEngine_Canvas_WillRenderCanvases* WillRenderCounter()
{
    return As<PalvoEngine_Canvas_WillRenderCanvases>(
        NewDelegate(kovra::ids::kType_PalvoEngine_Canvas_WillRenderCanvases, nullptr, kovra::ids::kMethod_ScriptTests_LayoutProbe_CountWillRender));
}

// The first transform named "Cube", or null.
PalvoEngine_Transform* FindCube()
{
    KovraArray* transforms = PalvoEngine_Object_FindObjectsOfType_Type(As<System_Type>(TypeObject(kovra::ids::kType_PalvoEngine_Transform)),
                                                                       MethodOf(kovra::ids::kMethod_PalvoEngine_Object_FindObjectsOfType_Type));
    System_String* cube = As<System_String>(Literal(kovra::ids::kLiteral_LayoutCube));
    // The null test comes first, so a null array means no passes and a null result.
    for (uint32_t i = 0; transforms != nullptr && i < transforms->length; ++i)
    {
        auto* transform = LoadElement<PalvoEngine_Transform*>(transforms, i);
        // The managed operator compares characters. Comparing the pointers would miss an equal
        // name held in another string object.
        if (System_String_op_Equality(PalvoEngine_Object_get_name(transform, MethodOf(kovra::ids::kMethod_PalvoEngine_Object_get_name)), cube,
                                      MethodOf(kovra::ids::kMethod_System_String_op_Equality)))
            return transform;
    }
    return nullptr;
}

void PrintCorners(PalvoEngine_RectTransform* panel)
{
    // GetLocalCorners writes into an array supplied by the caller, so one with room for the four
    // corners is made beforehand.
    KovraArray* corners = NewArray(ClassOf(kovra::ids::kType_PalvoEngine_Vector3), 4);
    PalvoEngine_RectTransform_GetLocalCorners(panel, corners, MethodOf(kovra::ids::kMethod_PalvoEngine_RectTransform_GetLocalCorners));
    KovraArray* args = Arguments(8);
    for (int32_t i = 0; i < 4; ++i)
    {
        const PalvoEngine_Vector3 corner = LoadElement<PalvoEngine_Vector3>(corners, i);
        // Corner i takes entries 2i and 2i + 1, so corner 3 fills 6 and 7, the last of the eight.
        StoreReference(args, 2 * i, BoxFloat(corner.x));
        StoreReference(args, 2 * i + 1, BoxFloat(corner.y));
    }
    PrintFormatted(kovra::ids::kLiteral_LayoutCorners, args);
}

// The top edge of the parent, then a width of 200 under the current anchors.
void PrintEdge(PalvoEngine_RectTransform* root, PalvoEngine_RectTransform* edge)
{
    // Insets the rectangle by 10 with a size of 30. The call changes the anchors, size and
    // position, so the values read below are its outcome and not the starting ones.
    PalvoEngine_RectTransform_SetInsetAndSizeFromParentEdge(edge, 2, 10.0f, 30.0f,
                                                           MethodOf(kovra::ids::kMethod_PalvoEngine_RectTransform_SetInsetAndSizeFromParentEdge));
    KovraArray* args = Arguments(4);
    StoreReference(args, 0, BoxFloat(AnchorMin(edge).y));
    StoreReference(args, 1, BoxFloat(AnchorMax(edge).y));
    StoreReference(args, 2, BoxFloat(SizeDelta(edge).y));
    StoreReference(args, 3, BoxFloat(AnchoredPosition(edge).y));
    PrintFormatted(kovra::ids::kLiteral_LayoutTopEdge, args);

    // Axis 0 is horizontal. The anchors stay as they are, so the size delta becomes the width less
    // the part of the parent that the anchors span, and the parent's width is needed to read it.
    // In a parent 300 wide, anchors at 0 and 1 give 200 - 300 = -100, while anchors at the same x
    // give 200.
    PalvoEngine_RectTransform_SetSizeWithCurrentAnchors(edge, 0, 200.0f, MethodOf(kovra::ids::kMethod_PalvoEngine_RectTransform_SetSizeWithCurrentAnchors));
    PalvoEngine_Rect parent = PalvoEngine_RectTransform_get_rect(root, MethodOf(kovra::ids::kMethod_PalvoEngine_RectTransform_get_rect));
    args = Arguments(3);
    StoreReference(args, 0, BoxFloat(200.0f));
    StoreReference(args, 1, BoxFloat(PalvoEngine_Rect_get_width(&parent, MethodOf(kovra::ids::kMethod_PalvoEngine_Rect_get_width))));
    StoreReference(args, 2, BoxFloat(SizeDelta(edge).x));
    PrintFormatted(kovra::ids::kLiteral_LayoutWidth, args);
}

void PrintFlip(PalvoEngine_RectTransform* flip)
{
    // The flip is on axis 0, so the x parts are the ones read back. The rectangle is left flipped.
    PalvoEngine_RectTransformUtility_FlipLayoutOnAxis(flip, 0, false, false, MethodOf(kovra::ids::kMethod_PalvoEngine_RectTransformUtility_FlipLayoutOnAxis));
    KovraArray* args = Arguments(4);
    StoreReference(args, 0, BoxFloat(Pivot(flip).x));
    StoreReference(args, 1, BoxFloat(AnchoredPosition(flip).x));
    StoreReference(args, 2, BoxFloat(AnchorMin(flip).x));
    StoreReference(args, 3, BoxFloat(AnchorMax(flip).x));
    PrintFormatted(kovra::ids::kLiteral_LayoutFlipped, args);
}

// Without a camera the screen point is a ray straight into the screen.
void PrintScreenPoint(PalvoEngine_RectTransform* panel)
{
    const PalvoEngine_Vector2 screen = {10.0f, 20.0f};
    // Starts at zero, so the printed values are defined even if the call reports no hit without
    // writing a point.
    PalvoEngine_Vector2 local = {};
    const bool hit = PalvoEngine_RectTransformUtility_ScreenPointToLocalPointInRectangle(
        panel, screen, nullptr, &local, MethodOf(kovra::ids::kMethod_PalvoEngine_RectTransformUtility_ScreenPointToLocalPointInRectangle));
    KovraArray* args = Arguments(5);
    StoreReference(args, 0, BoxFloat(screen.x));
    StoreReference(args, 1, BoxFloat(screen.y));
    StoreReference(args, 2, BoxBool(hit));
    StoreReference(args, 3, BoxFloat(local.x));
    StoreReference(args, 4, BoxFloat(local.y));
    PrintFormatted(kovra::ids::kLiteral_LayoutScreen, args);
}

// One handler added twice runs twice; both are taken off again.
void PrintWillRender()
{
    auto* statics = StaticFields<ScriptTests_LayoutProbe_StaticFields>(ClassOf(kovra::ids::kType_ScriptTests_LayoutProbe));
    // Reset before the handler is attached, so that runs from an earlier call are not counted.
    statics->willRenderRuns = 0;
    PalvoEngine_Canvas_WillRenderCanvases* counter = WillRenderCounter();
    PalvoEngine_Canvas_add_willRenderCanvases(counter, MethodOf(kovra::ids::kMethod_PalvoEngine_Canvas_add_willRenderCanvases));
    PalvoEngine_Canvas_add_willRenderCanvases(counter, MethodOf(kovra::ids::kMethod_PalvoEngine_Canvas_add_willRenderCanvases));
    PalvoEngine_Canvas_ForceUpdateCanvases(MethodOf(kovra::ids::kMethod_PalvoEngine_Canvas_ForceUpdateCanvases));
    // Removing a delegate takes off one occurrence, so two removals match the two additions. With
    // just one, the counter would go on running at later canvas updates.
    PalvoEngine_Canvas_remove_willRenderCanvases(counter, MethodOf(kovra::ids::kMethod_PalvoEngine_Canvas_remove_willRenderCanvases));
    PalvoEngine_Canvas_remove_willRenderCanvases(counter, MethodOf(kovra::ids::kMethod_PalvoEngine_Canvas_remove_willRenderCanvases));
    KovraArray* args = Arguments(1);
    // CountWillRender adds 1 on each call, so a single firing of the event with the handler
    // attached twice gives 2.
    StoreReference(args, 0, BoxInt(statics->willRenderRuns));
    PrintFormatted(kovra::ids::kLiteral_LayoutWillRender, args);
}

// try { new TextGenerator(); } catch (MissingMethodException) { waiting = true; }
void PrintTextGenerator()
{
    bool waiting = false;
    try
    {
        // NewObject and the constructor are separate calls, and both stand inside the try, so an
        // exception from either is handled below.
        auto* generator = As<PalvoEngine_TextGenerator>(NewObject(kovra::ids::kType_PalvoEngine_TextGenerator));
        PalvoEngine_TextGenerator__ctor_0(generator, MethodOf(kovra::ids::kMethod_PalvoEngine_TextGenerator__ctor_0));
    }
    catch (const KovraExceptionWrapper& raised)
    {
        // Only a MissingMethodException counts as waiting. Any other exception is raised again, so
        // that a different failure is not reported as this one.
        if (AsInstance<KovraObject>(raised.exception(), ClassOf(kovra::ids::kType_System_MissingMethodException)) == nullptr)
            Raise(raised.exception());
        waiting = true;
    }
    KovraArray* args = Arguments(1);
    StoreReference(args, 0, BoxBool(waiting));
    PrintFormatted(kovra::ids::kLiteral_LayoutTextGenerator, args);
}

// Camera.main's ray through the screen point (120, 160) carries "Cube" 8 units along it; the
// camera sees it there again.
void PrintCameras()
{
    PalvoEngine_Camera* main = PalvoEngine_Camera_get_main(MethodOf(kovra::ids::kMethod_PalvoEngine_Camera_get_main));
    // The check on main here also covers the later uses in this function, which pass it on
    // unchecked.
    PalvoEngine_Ray ray = PalvoEngine_Camera_ScreenPointToRay(NullCheck(main), PalvoEngine_Vector3{120.0f, 160.0f, 0.0f},
                                                              MethodOf(kovra::ids::kMethod_PalvoEngine_Camera_ScreenPointToRay));
    const PalvoEngine_Vector3 point = PalvoEngine_Ray_GetPoint(&ray, 8.0f, MethodOf(kovra::ids::kMethod_PalvoEngine_Ray_GetPoint));
    // FindCube returns null when no transform has the name, so its result is checked before the
    // move. The cube stays at the new position afterwards.
    PalvoEngine_Transform_set_position(NullCheck(FindCube()), point, MethodOf(kovra::ids::kMethod_PalvoEngine_Transform_set_position));
    const PalvoEngine_Vector3 screen = PalvoEngine_Camera_WorldToScreenPoint(main, point, MethodOf(kovra::ids::kMethod_PalvoEngine_Camera_WorldToScreenPoint));
    KovraArray* args = Arguments(4);
    StoreReference(args, 0, BoxInt(PalvoEngine_Camera_get_allCamerasCount(MethodOf(kovra::ids::kMethod_PalvoEngine_Camera_get_allCamerasCount))));
    // A string is already an object, so it is cast and not boxed like the numbers around it.
    StoreReference(args, 1, As<System_Object>(PalvoEngine_Object_get_name(main, MethodOf(kovra::ids::kMethod_PalvoEngine_Object_get_name))));
    // Going out to the world and back can leave a small fraction, so the coordinates are rounded:
    // 119.9999 is printed as 120.
    StoreReference(args, 2, BoxInt(PalvoEngine_Mathf_RoundToInt(screen.x, MethodOf(kovra::ids::kMethod_PalvoEngine_Mathf_RoundToInt))));
    StoreReference(args, 3, BoxInt(PalvoEngine_Mathf_RoundToInt(screen.y, MethodOf(kovra::ids::kMethod_PalvoEngine_Mathf_RoundToInt))));
    PrintFormatted(kovra::ids::kLiteral_LayoutCameras, args);
}

// Prints the literal as it stands, without formatting, for handlers that have no value to report.
void PrintHandler(int32_t literal)
{
    ScriptTests_Probe_Print(As<System_String>(Literal(literal)), MethodOf(kovra::ids::kMethod_ScriptTests_Probe_Print));
}

// Adds the name of the driven rectangle to the literal, so the output shows both which handler ran
// and for what. driven must not be null.
void PrintReapply(int32_t literal, PalvoEngine_RectTransform* driven)
{
    ScriptTests_Probe_PrintPair(As<System_String>(Literal(literal)),
                                PalvoEngine_Object_get_name(NullCheck(driven), MethodOf(kovra::ids::kMethod_PalvoEngine_Object_get_name)),
                                MethodOf(kovra::ids::kMethod_ScriptTests_Probe_PrintPair));
}
}

void ScriptTests_LayoutProbe__ctor(ScriptTests_LayoutProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// Runs the checks one after another, so an exception that leaves one of them also stops those
// after it. The panel is looked up once and serves two checks, the corners and the screen point;
// neither changes it.
void ScriptTests_LayoutProbe_Start(ScriptTests_LayoutProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_Transform* transform = PalvoEngine_Component_get_transform(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Component_get_transform));
    // The probe has to sit on an object with a rectangle transform; with a plain one the cast
    // raises before anything is printed.
    auto* root = CastClass<PalvoEngine_RectTransform>(reinterpret_cast<KovraObject*>(transform), ClassOf(kovra::ids::kType_PalvoEngine_RectTransform));
    PalvoEngine_RectTransform* panel = Child(transform, kovra::ids::kLiteral_LayoutPanel);
    PrintCorners(panel);
    PrintEdge(root, Child(transform, kovra::ids::kLiteral_LayoutEdge));
    PrintFlip(Child(transform, kovra::ids::kLiteral_LayoutFlip));
    PrintScreenPoint(panel);
    PrintWillRender();
    PrintTextGenerator();
    PrintCameras();
}

// Reached through the delegate from WillRenderCounter. It has no instance, so the count lives in
// the static fields, where PrintWillRender resets and reads it.
void ScriptTests_LayoutProbe_CountWillRender(const KovraMethodInfo*)
{
    ++StaticFields<ScriptTests_LayoutProbe_StaticFields>(ClassOf(kovra::ids::kType_ScriptTests_LayoutProbe))->willRenderRuns;
}

// Differs from ReapplySecond only in its literal, which makes the order of the two handlers
// visible in the output.
void ScriptTests_EventRecorder_ReapplyFirst(PalvoEngine_RectTransform* driven, const KovraMethodInfo*)
{
    PrintReapply(kovra::ids::kLiteral_EventReapplyFirst, driven);
}

void ScriptTests_EventRecorder_ReapplySecond(PalvoEngine_RectTransform* driven, const KovraMethodInfo*)
{
    PrintReapply(kovra::ids::kLiteral_EventReapplySecond, driven);
}

// Prints on each call and leaves willRenderRuns alone, so it does not disturb the count kept for
// LayoutProbe.
void ScriptTests_EventRecorder_WillRender(const KovraMethodInfo*)
{
    PrintHandler(kovra::ids::kLiteral_EventWillRender);
}

// The font is ignored and only the call itself is reported, so a null font makes no difference
// here.
void ScriptTests_EventRecorder_TextureRebuilt(PalvoEngine_Font*, const KovraMethodInfo*)
{
    PrintHandler(kovra::ids::kLiteral_EventTextureRebuilt);
}

// Receives no font, unlike TextureRebuilt; its own literal tells the two callbacks apart in the
// output.
void ScriptTests_EventRecorder_FontCallback(const KovraMethodInfo*)
{
    PrintHandler(kovra::ids::kLiteral_EventFontCallback);
}
