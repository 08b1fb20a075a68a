// Hand-written translated code of the canvas rebuild queue, the clipper registry, the clip
// rectangle helpers and the graphic registry.
#include "Managed/PalvoEngine.UI/Core/UICode.h"

using namespace kovra::vm::translated;
using namespace palvo_ui;

namespace
{
using Queue = PalvoEngine_UI_CanvasRebuildQueue;
using QueueStatics = PalvoEngine_UI_CanvasRebuildQueue_StaticFields;

KovraClass* ElementInterface()
{
    return ClassOf(kovra::ids::kType_PalvoEngine_UI_IRebuildElement);
}

// The interface class is passed in so that a loop over many elements looks it up once.
void Rebuild(KovraObject* element, KovraClass* elementInterface, int32_t phase)
{
    using F = void (*)(void*, int32_t, const KovraMethodInfo*);
    auto call = InterfaceCall<F>(element, elementInterface, kovra::ids::kSlot_PalvoEngine_UI_IRebuildElement_Rebuild);
    call.function(call.receiver, phase, call.method);
}

PalvoEngine_Transform* TransformOf(KovraObject* element)
{
    using F = PalvoEngine_Transform* (*)(void*, const KovraMethodInfo*);
    auto call = InterfaceCall<F>(element, ElementInterface(), kovra::ids::kSlot_PalvoEngine_UI_IRebuildElement_get_transform);
    return call.function(call.receiver, call.method);
}

// Calls an interface method that takes no arguments and whose result is not used. The default
// argument is evaluated at each call, so loops can pass a class they have already fetched.
void Tell(KovraObject* element, uint16_t slot, KovraClass* elementInterface = ElementInterface())
{
    using F = void (*)(void*, const KovraMethodInfo*);
    auto call = InterfaceCall<F>(element, elementInterface, slot);
    call.function(call.receiver, call.method);
}

// Asks the element itself through its interface, which works for elements that are not engine
// objects too.
bool ReportsDestroyed(KovraObject* element)
{
    using F = bool (*)(void*, const KovraMethodInfo*);
    auto call = InterfaceCall<F>(element, ElementInterface(), kovra::ids::kSlot_PalvoEngine_UI_IRebuildElement_IsDestroyed);
    return call.function(call.receiver, call.method);
}

// string.Format(text, element)
void LogFormatted(int32_t literal, KovraObject* element)
{
    // The format call takes its arguments as an object array, here with the element as argument 0.
    KovraArray* args = NewArray(ClassOf(kovra::ids::kType_System_Object), 1);
    StoreReference(args, 0, element);
    LogError(System_String_Format(Text(literal), args, MethodOf(kovra::ids::kMethod_System_String_Format)));
}

QueueStatics* Statics()
{
    return StaticFields<QueueStatics>(ClassOf(kovra::ids::kType_PalvoEngine_UI_CanvasRebuildQueue));
}

Queue* Instance()
{
    return PalvoEngine_UI_CanvasRebuildQueue_get_instance(MethodOf(kovra::ids::kMethod_PalvoEngine_UI_CanvasRebuildQueue_get_instance));
}

// Every element gets the phase before any gets the next; a throw is logged against the element's
// transform and the walk goes on.
void RunPhases(Queue* queue, KovraObject* set, int32_t first, int32_t last)
{
    KovraClass* elementInterface = ElementInterface();
    for (int32_t phase = first; phase <= last; ++phase)
    {
        // The size is read again at each step, since Rebuild runs foreign code.
        for (int32_t i = 0; i < SetCount(set); ++i)
        {
            KovraObject* element = SetItem(set, i);
            // Checked in each phase anew, because an element can be destroyed by another one's
            // rebuild in between.
            if (!PalvoEngine_UI_CanvasRebuildQueue_IsValidForRebuild(queue, element, nullptr)) continue;
            try
            {
                Rebuild(element, elementInterface, phase);
            }
            catch (const KovraExceptionWrapper& raised)
            {
                // Only managed exceptions are caught. As one raised by Rebuild ends here,
                // RunRebuild still reaches the point where it clears the queue and resets its
                // flag.
                PalvoEngine_Debug_LogException_Exception_Object(As<System_Exception>(raised.exception()), TransformOf(element),
                                                                MethodOf(kovra::ids::kMethod_PalvoEngine_Debug_LogException_Exception_Object));
            }
        }
    }
}
}

// ---- CanvasRebuildQueue --------------------------------------------------------------------------
void PalvoEngine_UI_CanvasRebuildQueue__cctor(const KovraMethodInfo*)
{
    // The delegate has no target because CompareByDepth is static. It is made once and reused by
    // every sort.
    Statics()->s_SortLayoutFunction = As<System_Comparison_1_PalvoEngine_UI_IRebuildElement>(
        NewDelegate(kovra::ids::kType_System_Comparison_1_PalvoEngine_UI_IRebuildElement, nullptr, kovra::ids::kMethod_PalvoEngine_UI_CanvasRebuildQueue_CompareByDepth));
}

// Canvas.willRenderCanvases += RunRebuild
void PalvoEngine_UI_CanvasRebuildQueue__ctor(Queue* __this, const KovraMethodInfo*)
{
    // Both sets exist before the handler below is attached, so RunRebuild can rely on them being
    // there.
    __this->m_LayoutRebuildQueue = reinterpret_cast<PalvoEngine_UI_IndexedSet_1_PalvoEngine_UI_IRebuildElement*>(
        NewIndexedSet(kovra::ids::kType_PalvoEngine_UI_IndexedSet_1_PalvoEngine_UI_IRebuildElement));
    __this->m_GraphicRebuildQueue = reinterpret_cast<PalvoEngine_UI_IndexedSet_1_PalvoEngine_UI_IRebuildElement*>(
        NewIndexedSet(kovra::ids::kType_PalvoEngine_UI_IndexedSet_1_PalvoEngine_UI_IRebuildElement));
    System_Object__ctor(__this, MethodOf(kovra::ids::kMethod_System_Object__ctor));
    // The delegate is bound to this queue, so constructing a queue is enough to have it run before
    // canvases are rendered; nothing here detaches it.
    auto* handler = As<PalvoEngine_Canvas_WillRenderCanvases>(
        NewDelegate(kovra::ids::kType_PalvoEngine_Canvas_WillRenderCanvases, __this, kovra::ids::kMethod_PalvoEngine_UI_CanvasRebuildQueue_RunRebuild));
    PalvoEngine_Canvas_add_willRenderCanvases(handler, MethodOf(kovra::ids::kMethod_PalvoEngine_Canvas_add_willRenderCanvases));
}

Queue* PalvoEngine_UI_CanvasRebuildQueue_get_instance(const KovraMethodInfo*)
{
    QueueStatics* statics = Statics();
    // Created on first use and then shared. A second queue would attach a second handler, so other
    // code should come through here instead of constructing its own.
    if (!statics->s_Instance)
    {
        auto* queue = As<Queue>(NewObject(kovra::ids::kType_PalvoEngine_UI_CanvasRebuildQueue));
        PalvoEngine_UI_CanvasRebuildQueue__ctor(queue, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_CanvasRebuildQueue__ctor));
        statics->s_Instance = queue;
    }
    return statics->s_Instance;
}

// An engine object is valid while its native object exists; anything else while it is not null.
// isinst of the plain class Object is read from the element's hierarchy, as the translator writes it.
bool PalvoEngine_UI_CanvasRebuildQueue_IsValidForRebuild(Queue*, KovraObject* element, const KovraMethodInfo*)
{
    if (!element) return false;
    const KovraClass* engineObject = ClassOf(kovra::ids::kType_PalvoEngine_Object);
    // The acquire load pairs with the publication of the table, so entries read through the
    // pointer are seen complete.
    KovraClass** hierarchy = __atomic_load_n(&element->klass->typeHierarchy, __ATOMIC_ACQUIRE);
    const uint8_t depth = engineObject->typeHierarchyDepth;
    // The table lists a class's ancestors by depth, counted from 1. If the engine class has depth
    // 2, an element of depth 4 derives from it exactly when entry 1 of its table is that class; a
    // shallower element cannot. Without a table, or with depth 0, the general IsInstance test
    // decides.
    const bool isEngineObject = hierarchy && depth != 0
                                    ? element->klass->typeHierarchyDepth >= depth && hierarchy[depth - 1] == engineObject
                                    : IsInstance(element, const_cast<KovraClass*>(engineObject)) != nullptr;
    // Elements that are not engine objects have no native side that could be gone, so being
    // non-null is enough for them.
    return !isEngineObject || IsLive(element);
}

void PalvoEngine_UI_CanvasRebuildQueue_RemoveInvalidElements(Queue* __this, const KovraMethodInfo*)
{
    KovraObject* queues[] = {NullCheck(__this)->m_LayoutRebuildQueue, __this->m_GraphicRebuildQueue};
    // Parallel to the array above: index 0 is layout and index 1 graphics, so each removed element
    // hears the completion call of the queue it was in.
    const uint16_t completions[] = {kovra::ids::kSlot_PalvoEngine_UI_IRebuildElement_LayoutComplete,
                                    kovra::ids::kSlot_PalvoEngine_UI_IRebuildElement_GraphicUpdateComplete};
    for (int q = 0; q < 2; ++q)
    {
        // Walks from the end, so a removal does not disturb the lower positions still to be
        // visited.
        for (int32_t i = SetCount(queues[q]) - 1; i >= 0; --i)
        {
            KovraObject* element = SetItem(queues[q], i);
            // An empty entry is removed by its position, and there is nobody to tell.
            if (!element)
            {
                PalvoEngine_UI_IndexedSet_1_System_Object_RemoveAt(reinterpret_cast<PalvoEngine_UI_IndexedSet_1_System_Object*>(queues[q]), i, nullptr);
                continue;
            }
            if (ReportsDestroyed(element))
            {
                // Removed before it is told, so its completion handler already finds the queue
                // without it.
                SetRemove(queues[q], element);
                Tell(element, completions[q]);
            }
        }
    }
}

// One full pass: purge, layout phases 0 to 2, clipping, then graphic phases 3 and 4. The order
// matters because clipping and graphics work from the rectangles that layout has just settled.
void PalvoEngine_UI_CanvasRebuildQueue_RunRebuild(Queue* __this, const KovraMethodInfo*)
{
    // Comes before the sort, whose comparison calls every element for its transform and has no
    // check for empty entries.
    PalvoEngine_UI_CanvasRebuildQueue_RemoveInvalidElements(NullCheck(__this), nullptr);

    KovraObject* layout = __this->m_LayoutRebuildQueue;
    // While this is set, adding to or removing from the layout queue through the register methods
    // is refused, so the set keeps its order and size during the sort and the walk.
    __this->m_PerformingLayoutUpdate = true;
    // Shallow elements come first, so a parent is rebuilt before its descendants within each
    // phase.
    PalvoEngine_UI_IndexedSet_1_System_Object_Sort(reinterpret_cast<PalvoEngine_UI_IndexedSet_1_System_Object*>(layout),
                                                   reinterpret_cast<System_Comparison_1_System_Object*>(Statics()->s_SortLayoutFunction), nullptr);
    RunPhases(__this, layout, 0, 2);
    // Every element still in the queue is told, including those whose Rebuild raised an exception.
    for (int32_t i = 0; i < SetCount(layout); ++i) Tell(SetItem(layout, i), kovra::ids::kSlot_PalvoEngine_UI_IRebuildElement_LayoutComplete);
    // Cleared while the flag is still set; from the next statement on, new layout requests are
    // accepted and kept for the next pass.
    SetClear(layout);
    __this->m_PerformingLayoutUpdate = false;

    // Runs between the two halves, so clippers see final layout and the graphics rebuilt below see
    // the outcome of clipping. Neither flag is set here, so clippers may queue elements; graphics
    // queued now are still handled in this pass.
    PalvoEngine_UI_ClipperRegistry_Cull(PalvoEngine_UI_ClipperRegistry_get_instance(MethodOf(kovra::ids::kMethod_PalvoEngine_UI_ClipperRegistry_get_instance)),
                                        MethodOf(kovra::ids::kMethod_PalvoEngine_UI_ClipperRegistry_Cull));

    KovraObject* graphic = __this->m_GraphicRebuildQueue;
    // Blocks changes to the graphic queue only. A layout request made during these phases is
    // accepted and waits for the next pass.
    __this->m_PerformingGraphicUpdate = true;
    // This queue is not sorted; elements are taken in the set's own order.
    RunPhases(__this, graphic, 3, 4);
    KovraClass* elementInterface = ElementInterface();
    for (int32_t i = 0; i < SetCount(graphic); ++i)
        Tell(SetItem(graphic, i), kovra::ids::kSlot_PalvoEngine_UI_IRebuildElement_GraphicUpdateComplete, elementInterface);
    SetClear(graphic);
    __this->m_PerformingGraphicUpdate = false;
}

// Counts ancestors: a root has depth 0, its child 1, its grandchild 2. A null or destroyed
// transform also counts as 0 and so sorts with the roots.
int32_t PalvoEngine_UI_CanvasRebuildQueue_HierarchyDepth(PalvoEngine_Transform* child, const KovraMethodInfo*)
{
    if (!IsLive(child)) return 0;
    int32_t depth = 0;
    for (PalvoEngine_Transform* t = PalvoEngine_Transform_get_parent(child, MethodOf(kovra::ids::kMethod_PalvoEngine_Transform_get_parent)); IsLive(t);
         t = PalvoEngine_Transform_get_parent(t, MethodOf(kovra::ids::kMethod_PalvoEngine_Transform_get_parent)))
        ++depth;
    return depth;
}

int32_t PalvoEngine_UI_CanvasRebuildQueue_CompareByDepth(KovraObject* x, KovraObject* y, const KovraMethodInfo*)
{
    // Negative when x lies higher in the hierarchy: depths 1 and 3 give -2. Both depths are counts
    // from zero, so the subtraction cannot overflow.
    return PalvoEngine_UI_CanvasRebuildQueue_HierarchyDepth(TransformOf(x), nullptr) - PalvoEngine_UI_CanvasRebuildQueue_HierarchyDepth(TransformOf(y), nullptr);
}

// Same as the Try form, but the caller does not learn whether the element was added.
void PalvoEngine_UI_CanvasRebuildQueue_RegisterForLayoutRebuild(KovraObject* element, const KovraMethodInfo*)
{
    PalvoEngine_UI_CanvasRebuildQueue_InternalRegisterForLayoutRebuild(Instance(), element, nullptr);
}

bool PalvoEngine_UI_CanvasRebuildQueue_TryRegisterForLayoutRebuild(KovraObject* element, const KovraMethodInfo*)
{
    return PalvoEngine_UI_CanvasRebuildQueue_InternalRegisterForLayoutRebuild(Instance(), element, nullptr);
}

// A member already queued is no error; adding while the layout phases run is.
bool PalvoEngine_UI_CanvasRebuildQueue_InternalRegisterForLayoutRebuild(Queue* __this, KovraObject* element, const KovraMethodInfo*)
{
    // Tested before the flag, so asking again for an element already being laid out returns false
    // without logging.
    if (SetContains(NullCheck(__this)->m_LayoutRebuildQueue, element)) return false;
    if (__this->m_PerformingLayoutUpdate)
    {
        // The request is dropped and not postponed: the element has to register again after the
        // layout phases if it still needs a rebuild.
        LogFormatted(kovra::ids::kLiteral_UILayoutDuringLayout, element);
        return false;
    }
    return SetAddUnique(__this->m_LayoutRebuildQueue, element);
}

void PalvoEngine_UI_CanvasRebuildQueue_RegisterForGraphicRebuild(KovraObject* element, const KovraMethodInfo*)
{
    PalvoEngine_UI_CanvasRebuildQueue_InternalRegisterForGraphicRebuild(Instance(), element, nullptr);
}

// False means that the element was not added, either because the queue refuses changes just now or
// because the set did not take it.
bool PalvoEngine_UI_CanvasRebuildQueue_TryRegisterForGraphicRebuild(KovraObject* element, const KovraMethodInfo*)
{
    return PalvoEngine_UI_CanvasRebuildQueue_InternalRegisterForGraphicRebuild(Instance(), element, nullptr);
}

bool PalvoEngine_UI_CanvasRebuildQueue_InternalRegisterForGraphicRebuild(Queue* __this, KovraObject* element, const KovraMethodInfo*)
{
    // The flag is tested first here, so during the graphic phases even an element already in the
    // queue causes a logged error, unlike in the layout case.
    if (NullCheck(__this)->m_PerformingGraphicUpdate)
    {
        LogFormatted(kovra::ids::kLiteral_UIGraphicDuringGraphics, element);
        return false;
    }
    return SetAddUnique(__this->m_GraphicRebuildQueue, element);
}

// The two queues are handled independently: during the layout phases the layout half is refused
// and logged, while the graphic half still goes through.
void PalvoEngine_UI_CanvasRebuildQueue_UnregisterForRebuild(KovraObject* element, const KovraMethodInfo*)
{
    Queue* queue = Instance();
    PalvoEngine_UI_CanvasRebuildQueue_InternalUnregisterForLayoutRebuild(queue, element, nullptr);
    PalvoEngine_UI_CanvasRebuildQueue_InternalUnregisterForGraphicRebuild(queue, element, nullptr);
}

void PalvoEngine_UI_CanvasRebuildQueue_InternalUnregisterForLayoutRebuild(Queue* __this, KovraObject* element, const KovraMethodInfo*)
{
    if (NullCheck(__this)->m_PerformingLayoutUpdate)
    {
        LogFormatted(kovra::ids::kLiteral_UIUnregisterDuringRebuild, element);
        return;
    }
    // Sent whether or not the element was queued, so its handler must cope with a completion that
    // no rebuild preceded.
    Tell(element, kovra::ids::kSlot_PalvoEngine_UI_IRebuildElement_LayoutComplete);
    SetRemove(__this->m_LayoutRebuildQueue, element);
}

void PalvoEngine_UI_CanvasRebuildQueue_InternalUnregisterForGraphicRebuild(Queue* __this, KovraObject* element, const KovraMethodInfo*)
{
    // Removing an entry now would shift positions under the walk in RunPhases, so the request is
    // only logged.
    if (NullCheck(__this)->m_PerformingGraphicUpdate)
    {
        LogFormatted(kovra::ids::kLiteral_UIUnregisterDuringRebuild, element);
        return;
    }
    Tell(element, kovra::ids::kSlot_PalvoEngine_UI_IRebuildElement_GraphicUpdateComplete);
    SetRemove(__this->m_GraphicRebuildQueue, element);
}

// Reading the state also creates the queue if it is not there yet.
bool PalvoEngine_UI_CanvasRebuildQueue_IsRebuildingLayout(const KovraMethodInfo*)
{
    return Instance()->m_PerformingLayoutUpdate;
}

bool PalvoEngine_UI_CanvasRebuildQueue_IsRebuildingGraphics(const KovraMethodInfo*)
{
    return Instance()->m_PerformingGraphicUpdate;
}

// ---- ClipperRegistry -----------------------------------------------------------------------------
void PalvoEngine_UI_ClipperRegistry__ctor(PalvoEngine_UI_ClipperRegistry* __this, const KovraMethodInfo*)
{
    __this->m_Clippers = reinterpret_cast<PalvoEngine_UI_IndexedSet_1_PalvoEngine_UI_IClipper*>(NewIndexedSet(kovra::ids::kType_PalvoEngine_UI_IndexedSet_1_PalvoEngine_UI_IClipper));
    System_Object__ctor(__this, MethodOf(kovra::ids::kMethod_System_Object__ctor));
}

// Built on first use, like the rebuild queue. The instance is stored only after its constructor
// has run, so the set of clippers is in place for whoever fetches it.
PalvoEngine_UI_ClipperRegistry* PalvoEngine_UI_ClipperRegistry_get_instance(const KovraMethodInfo*)
{
    auto* statics = StaticFields<PalvoEngine_UI_ClipperRegistry_StaticFields>(ClassOf(kovra::ids::kType_PalvoEngine_UI_ClipperRegistry));
    if (!statics->s_Instance)
    {
        auto* registry = As<PalvoEngine_UI_ClipperRegistry>(NewObject(kovra::ids::kType_PalvoEngine_UI_ClipperRegistry));
        PalvoEngine_UI_ClipperRegistry__ctor(registry, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_ClipperRegistry__ctor));
        statics->s_Instance = registry;
    }
    return statics->s_Instance;
}

// The count is read again before each step: a clipper may leave the registry while clipping.
void PalvoEngine_UI_ClipperRegistry_Cull(PalvoEngine_UI_ClipperRegistry* __this, const KovraMethodInfo*)
{
    KovraObject* clippers = NullCheck(__this)->m_Clippers;
    for (int32_t i = 0; i < SetCount(clippers); ++i)
    {
        using F = void (*)(void*, const KovraMethodInfo*);
        // Clippers are plain interface objects here, so the method is found through the interface;
        // unlike in RunPhases, an exception is not caught and ends the pass.
        auto call = InterfaceCall<F>(SetItem(clippers, i), ClassOf(kovra::ids::kType_PalvoEngine_UI_IClipper), kovra::ids::kSlot_PalvoEngine_UI_IClipper_PerformClipping);
        call.function(call.receiver, call.method);
    }
}

// Null is ignored, and registering a clipper twice leaves one entry, so it clips once per pass.
void PalvoEngine_UI_ClipperRegistry_Register(KovraObject* c, const KovraMethodInfo*)
{
    if (!c) return;
    SetAddUnique(PalvoEngine_UI_ClipperRegistry_get_instance(nullptr)->m_Clippers, c);
}

void PalvoEngine_UI_ClipperRegistry_Unregister(KovraObject* c, const KovraMethodInfo*)
{
    SetRemove(PalvoEngine_UI_ClipperRegistry_get_instance(nullptr)->m_Clippers, c);
}

// ---- ClipRectHelper ------------------------------------------------------------------------------
namespace
{
// Takes the low corner and a size, not two corners; callers that have edges subtract first.
PalvoEngine_Rect MakeRect(float x, float y, float width, float height)
{
    PalvoEngine_Rect r;
    r.m_XMin = x;
    r.m_YMin = y;
    r.m_Width = width;
    r.m_Height = height;
    return r;
}
}

// Rectangles that only touch give a zero width or height, not the zero rectangle.
PalvoEngine_Rect PalvoEngine_UI_ClipRectHelper_IntersectRects(PalvoEngine_Rect a, PalvoEngine_Rect b, const KovraMethodInfo*)
{
    // The overlap runs from the larger of the low edges to the smaller of the high ones: 0 to 10
    // and 4 to 14 give 4 to 10, a width of 6.
    float left = a.m_XMin > b.m_XMin ? a.m_XMin : b.m_XMin;
    float ar = a.m_XMin + a.m_Width, br = b.m_XMin + b.m_Width;
    float right = ar < br ? ar : br;
    float bottom = a.m_YMin > b.m_YMin ? a.m_YMin : b.m_YMin;
    float at = a.m_YMin + a.m_Height, bt = b.m_YMin + b.m_Height;
    float top = at < bt ? at : bt;
    // Both axes must overlap or touch. If one of them misses, the zero rectangle at the origin is
    // returned and the position is lost.
    if (right >= left && top >= bottom) return MakeRect(left, bottom, right - left, top - bottom);
    return MakeRect(0, 0, 0, 0);
}

// Intersects all the rectangles and reports through validRect whether any area is left. The flag
// is written on every path, so the pointer must not be null.
PalvoEngine_Rect PalvoEngine_UI_ClipRectHelper_ComputeCompoundClipRect(KovraArray* canvasRects, bool* validRect, const KovraMethodInfo*)
{
    if (!canvasRects || canvasRects->length == 0)
    {
        *validRect = false;
        return MakeRect(0, 0, 0, 0);
    }
    // Starting from the first entry gives the loop a real rectangle to narrow; its first step
    // intersects that entry with itself and changes nothing.
    PalvoEngine_Rect compound = LoadElement<PalvoEngine_Rect>(canvasRects, 0);
    for (uint32_t i = 0; i < canvasRects->length; ++i)
        compound = PalvoEngine_UI_ClipRectHelper_IntersectRects(compound, LoadElement<PalvoEngine_Rect>(canvasRects, i), nullptr);
    // Stricter than IntersectRects: rectangles that merely touch count as no area. Once the
    // compound has lost its area, later steps cannot bring it back, as an overlap is never larger
    // than its inputs.
    if (compound.m_Width <= 0 || compound.m_Height <= 0)
    {
        *validRect = false;
        return MakeRect(0, 0, 0, 0);
    }
    *validRect = true;
    // Goes through the high corner and back to a size, so the result is described by the
    // compound's own two corners.
    float xMax = compound.m_XMin + compound.m_Width, yMax = compound.m_YMin + compound.m_Height;
    return MakeRect(compound.m_XMin, compound.m_YMin, xMax - compound.m_XMin, yMax - compound.m_YMin);
}

// ---- CanvasRectCalculator ------------------------------------------------------------------------
void PalvoEngine_UI_CanvasRectCalculator__ctor(PalvoEngine_UI_CanvasRectCalculator* __this, const KovraMethodInfo*)
{
    // Both buffers hold one rectangle's four corners and are reused by every call, which saves
    // allocations; they keep values only until the next call on this calculator.
    __this->m_WorldCorners = NewArray(ClassOf(kovra::ids::kType_PalvoEngine_Vector3), 4);
    __this->m_CanvasCorners = NewArray(ClassOf(kovra::ids::kType_PalvoEngine_Vector3), 4);
    System_Object__ctor(__this, MethodOf(kovra::ids::kMethod_System_Object__ctor));
}

// Only corners 0 and 2 count: a rotated rectangle is taken through those two.
PalvoEngine_Rect PalvoEngine_UI_CanvasRectCalculator_GetCanvasRect(PalvoEngine_UI_CanvasRectCalculator* __this, PalvoEngine_RectTransform* t, PalvoEngine_Canvas* c,
                                                                   const KovraMethodInfo*)
{
    // Fills the world corners first, since the loop below reads them.
    PalvoEngine_RectTransform_GetWorldCorners(NullCheck(t), NullCheck(__this)->m_WorldCorners, MethodOf(kovra::ids::kMethod_PalvoEngine_RectTransform_GetWorldCorners));
    PalvoEngine_Transform* canvasTransform = PalvoEngine_Component_get_transform(NullCheck(c), MethodOf(kovra::ids::kMethod_PalvoEngine_Component_get_transform));
    // Converts each corner into the canvas's own space, so the result can be compared with other
    // rectangles taken relative to that canvas.
    for (int32_t i = 0; i < 4; ++i)
        StoreValue<PalvoEngine_Vector3>(__this->m_CanvasCorners, i,
                                        PalvoEngine_Transform_InverseTransformPoint(canvasTransform, LoadElement<PalvoEngine_Vector3>(__this->m_WorldCorners, i),
                                                                                    MethodOf(kovra::ids::kMethod_PalvoEngine_Transform_InverseTransformPoint)));
    PalvoEngine_Vector3 c0 = LoadElement<PalvoEngine_Vector3>(__this->m_CanvasCorners, 0);
    PalvoEngine_Vector3 c2 = LoadElement<PalvoEngine_Vector3>(__this->m_CanvasCorners, 2);
    // Corner 0 serves as the low corner and corner 2 as the high one; z is dropped. Corners (-50,
    // -20) and (50, 20) give x -50, y -20, width 100 and height 40.
    return MakeRect(c0.x, c0.y, c2.x - c0.x, c2.y - c0.y);
}

// ---- GraphicRegistry -----------------------------------------------------------------------------
namespace
{
using GraphicMap = System_Collections_Generic_Dictionary_2_System_Object_System_Object;

PalvoEngine_UI_GraphicRegistry_StaticFields* RegistryStatics()
{
    return StaticFields<PalvoEngine_UI_GraphicRegistry_StaticFields>(ClassOf(kovra::ids::kType_PalvoEngine_UI_GraphicRegistry));
}

// Fetching the map creates the registry if needed. The typed dictionary is viewed as one from
// object to object, so the shared dictionary methods can be used on it.
GraphicMap* Graphics()
{
    return reinterpret_cast<GraphicMap*>(PalvoEngine_UI_GraphicRegistry_get_instance(nullptr)->m_Graphics);
}

// Null means that the canvas has no entry. An entry whose set has become empty still returns that
// set.
KovraObject* SetFor(PalvoEngine_Canvas* c)
{
    System_Object* set = nullptr;
    System_Collections_Generic_Dictionary_2_System_Object_System_Object_TryGetValue(
        Graphics(), c, &set, MethodOf(kovra::ids::kMethod_System_Collections_Generic_Dictionary_2_System_Object_System_Object_TryGetValue));
    return set;
}
}

void PalvoEngine_UI_GraphicRegistry__cctor(const KovraMethodInfo*)
{
    // One list serves every canvas without graphics, so no lookup has to allocate. Whoever
    // receives it must not add to it, or the addition would show up for all those canvases.
    auto* empty = As<System_Collections_Generic_List_1_System_Object>(NewObject(kovra::ids::kType_System_Collections_Generic_List_1_PalvoEngine_UI_Graphic));
    System_Collections_Generic_List_1_System_Object__ctor(empty, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Object__ctor));
    RegistryStatics()->s_EmptyList = reinterpret_cast<System_Collections_Generic_List_1_PalvoEngine_UI_Graphic*>(empty);
}

void PalvoEngine_UI_GraphicRegistry__ctor(PalvoEngine_UI_GraphicRegistry* __this, const KovraMethodInfo*)
{
    // As with the lists, the object has the exact dictionary type, while the constructor is the
    // one shared by dictionaries of references.
    auto* map = As<GraphicMap>(NewObject(kovra::ids::kType_System_Collections_Generic_Dictionary_2_PalvoEngine_Canvas_PalvoEngine_UI_IndexedSet_1_PalvoEngine_UI_Graphic));
    System_Collections_Generic_Dictionary_2_System_Object_System_Object__ctor(map, MethodOf(kovra::ids::kMethod_System_Collections_Generic_Dictionary_2_System_Object_System_Object__ctor));
    __this->m_Graphics = reinterpret_cast<System_Collections_Generic_Dictionary_2_PalvoEngine_Canvas_PalvoEngine_UI_IndexedSet_1_PalvoEngine_UI_Graphic*>(map);
    System_Object__ctor(__this, MethodOf(kovra::ids::kMethod_System_Object__ctor));
}

PalvoEngine_UI_GraphicRegistry* PalvoEngine_UI_GraphicRegistry_get_instance(const KovraMethodInfo*)
{
    auto* statics = RegistryStatics();
    // The map is created by the constructor, so an instance found here already has one.
    if (!statics->s_Instance)
    {
        auto* registry = As<PalvoEngine_UI_GraphicRegistry>(NewObject(kovra::ids::kType_PalvoEngine_UI_GraphicRegistry));
        PalvoEngine_UI_GraphicRegistry__ctor(registry, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_GraphicRegistry__ctor));
        statics->s_Instance = registry;
    }
    return statics->s_Instance;
}

// Groups graphics by canvas, making the set when the first graphic arrives. Registering the same
// graphic again leaves a single entry.
void PalvoEngine_UI_GraphicRegistry_RegisterGraphicForCanvas(PalvoEngine_Canvas* c, PalvoEngine_UI_Graphic* graphic, const KovraMethodInfo*)
{
    if (!IsLive(c)) return;
    if (KovraObject* set = SetFor(c))
    {
        SetAddUnique(set, graphic);
        return;
    }
    KovraObject* set = NewIndexedSet(kovra::ids::kType_PalvoEngine_UI_IndexedSet_1_PalvoEngine_UI_Graphic);
    // The set holds its first graphic before it enters the map. Add cannot meet an existing key
    // here, since the lookup above found none.
    SetAddUnique(set, graphic);
    System_Collections_Generic_Dictionary_2_System_Object_System_Object_Add(Graphics(), c, As<System_Object>(set),
                                                                           MethodOf(kovra::ids::kMethod_System_Collections_Generic_Dictionary_2_System_Object_System_Object_Add));
}

// An emptied set stays under its canvas.
void PalvoEngine_UI_GraphicRegistry_UnregisterGraphicForCanvas(PalvoEngine_Canvas* c, PalvoEngine_UI_Graphic* graphic, const KovraMethodInfo*)
{
    if (!IsLive(c)) return;
    // A canvas that never had a graphic registered is no error; there is simply nothing to remove.
    if (KovraObject* set = SetFor(c)) SetRemove(set, graphic);
}

// Returns the registry's own set and not a copy, so it changes as graphics come and go, and it
// must be treated as read-only. Without an entry the shared empty list is returned, which is a
// different type from the set, so callers cannot assume either one.
KovraObject* PalvoEngine_UI_GraphicRegistry_GetGraphicsForCanvas(PalvoEngine_Canvas* canvas, const KovraMethodInfo*)
{
    if (KovraObject* set = SetFor(canvas)) return set;
    return RegistryStatics()->s_EmptyList;
}
