// Hand-written translated code of the graphic raycaster.
#include "Managed/PalvoEngine.UI/EventSystem/EventCode.h"

using namespace kovra::vm::translated;
namespace ids = kovra::ids;

namespace palvo_ui
{
using ObjectList = System_Collections_Generic_List_1_System_Object;
using HitList = System_Collections_Generic_List_1_PalvoEngine_UI_UIRaycastHit;

// Looks the class up again at each call, so the cast keeps the pointer in a local. The fields
// behind it, the scratch list and the depth comparison, are shared by every raycaster.
PalvoEngine_UI_GraphicRaycaster_StaticFields* RaycasterStatics()
{
    return StaticFields<PalvoEngine_UI_GraphicRaycaster_StaticFields>(ClassOf(ids::kType_PalvoEngine_UI_GraphicRaycaster));
}

float Dot(PalvoEngine_Vector3 a, PalvoEngine_Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The world direction of the transform's own z axis: (0, 0, 1) turned by its world rotation. An
// unrotated transform gives (0, 0, 1), one turned half round about y gives (0, 0, -1).
PalvoEngine_Vector3 ForwardOf(PalvoEngine_Transform* t)
{
    PalvoEngine_Quaternion q = PalvoEngine_Transform_get_rotation(NullCheck(t), nullptr);
    return PalvoEngine_Quaternion_op_Multiply_Quaternion_Vector3(q, PalvoEngine_Vector3{0, 0, 1}, nullptr);
}

// The target display's system size when full screen and listed, else the screen's.
void ScreenSize(PalvoEngine_Canvas* canvas, float* w, float* h)
{
    *w = float(PalvoEngine_Screen_get_width(nullptr));
    *h = float(PalvoEngine_Screen_get_height(nullptr));
    // The screen's size is already stored in w and h, so this return and the one below need only
    // leave it as it is.
    if (!PalvoEngine_Screen_get_fullScreen(nullptr)) return;
    int32_t display = PalvoEngine_Canvas_get_targetDisplay(canvas, nullptr);
    KovraArray* displays = StaticFields<PalvoEngine_Display_StaticFields>(ClassOf(ids::kType_PalvoEngine_Display))->displays;
    // The negative test comes before the cast: as an unsigned number -1 would be huge, and the
    // length test alone would hide why it fails. An index past the last display keeps the screen's
    // size.
    if (!displays || display < 0 || uint32_t(display) >= displays->length) return;
    auto* d = LoadElement<PalvoEngine_Display*>(displays, display);
    *w = float(PalvoEngine_Display_get_systemWidth(NullCheck(d), nullptr));
    *h = float(PalvoEngine_Display_get_systemHeight(d, nullptr));
}

// Greatest depth first. A few hits (the usual case) are ordered on depths read once each, with no
// allocation; more go through the depth comparison, which reads both depths at every step.
void SortByDepth(ObjectList* sorted, System_Comparison_1_PalvoEngine_UI_Graphic* comparison)
{
    // Also the length of both stack arrays below, so the limit and the arrays must change
    // together. Exactly 64 hits still fit and take the short path.
    constexpr int32_t kFew = 64;
    const int32_t count = sorted->_size;
    if (count > kFew)
    {
        // List code for reference types is shared, hence the cast of the comparison to one over
        // objects. A list sort promises no order between equal depths, while the insertion sort
        // below does.
        System_Collections_Generic_List_1_System_Object_Sort(sorted, reinterpret_cast<System_Comparison_1_System_Object*>(comparison), nullptr);
        return;
    }
    int32_t depths[kFew];
    System_Object* graphics[kFew];
    // Depths and graphics are copied side by side, and the two arrays move in step from here on.
    // The list itself is untouched until the final write back.
    for (int32_t i = 0; i < count; ++i)
    {
        graphics[i] = LoadElement<System_Object*>(sorted->_items, i);
        depths[i] = PalvoEngine_UI_Graphic_get_depth(reinterpret_cast<PalvoEngine_UI_Graphic*>(graphics[i]), nullptr);
    }
    // Insertion sort: the entries before i are already in order, and entry i sinks towards the
    // front past smaller depths. Depths 3, 7, 5 become 7, 3, 5 and then 7, 5, 3.
    for (int32_t i = 1; i < count; ++i)
    {
        const int32_t depth = depths[i];
        System_Object* graphic = graphics[i];
        int32_t j = i;
        // The strict comparison stops at an equal depth, so graphics of the same depth keep the
        // order in which they were found.
        for (; j > 0 && depths[j - 1] < depth; --j)
        {
            depths[j] = depths[j - 1];
            graphics[j] = graphics[j - 1];
        }
        depths[j] = depth;
        graphics[j] = graphic;
    }
    for (int32_t i = 0; i < count; ++i) StoreReference(sorted->_items, i, graphics[i]);
    // The slots were written behind the list's back, so the version is raised by hand, as the
    // list's own changes do, for an enumerator to notice.
    ++sorted->_version;
}
} // namespace palvo_ui

using namespace palvo_ui;

// Makes the one scratch list that all raycasters sort in. The comparison is not made here but at
// the first cast that needs it.
void PalvoEngine_UI_GraphicRaycaster__cctor(const KovraMethodInfo*)
{
    auto* list = As<ObjectList>(NewObject(ids::kType_System_Collections_Generic_List_1_PalvoEngine_UI_Graphic));
    System_Collections_Generic_List_1_System_Object__ctor(list, MethodOf(ids::kMethod_System_Collections_Generic_List_1_System_Object__ctor));
    RaycasterStatics()->s_SortedGraphics = reinterpret_cast<System_Collections_Generic_List_1_PalvoEngine_UI_Graphic*>(list);
}

// The defaults skip graphics that face away and run no physics test, since blocking value 0
// matches neither physics branch of the cast. The result list belongs to this instance, unlike the
// static scratch list.
void PalvoEngine_UI_GraphicRaycaster__ctor(PalvoEngine_UI_GraphicRaycaster* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_RaycasterBase__ctor(__this, nullptr);
    __this->m_IgnoreReversedGraphics = true;
    __this->m_BlockingObjects = 0;
    // -1 has all 32 bits set, so the mask excludes no layer.
    __this->m_BlockingMask.m_Mask = -1;
    auto* list = As<ObjectList>(NewObject(ids::kType_System_Collections_Generic_List_1_PalvoEngine_UI_Graphic));
    System_Collections_Generic_List_1_System_Object__ctor(list, MethodOf(ids::kMethod_System_Collections_Generic_List_1_System_Object__ctor));
    __this->m_RaycastResults = reinterpret_cast<System_Collections_Generic_List_1_PalvoEngine_UI_Graphic*>(list);
}

// Only a canvas in render mode 0 reports its sorting order. Any other mode, or no live canvas,
// gives INT32_MIN, the lowest value an int32 can hold.
int32_t PalvoEngine_UI_GraphicRaycaster_get_sortOrderPriority(PalvoEngine_UI_GraphicRaycaster* __this, const KovraMethodInfo*)
{
    PalvoEngine_Canvas* canvas = PalvoEngine_UI_GraphicRaycaster_get_canvas(__this, nullptr);
    if (IsLive(canvas) && PalvoEngine_Canvas_get_renderMode(canvas, nullptr) == 0) return PalvoEngine_Canvas_get_sortingOrder(canvas, nullptr);
    return INT32_MIN;
}

// The same rule as for the sort order: INT32_MIN unless a live canvas is in render mode 0.
int32_t PalvoEngine_UI_GraphicRaycaster_get_renderOrderPriority(PalvoEngine_UI_GraphicRaycaster* __this, const KovraMethodInfo*)
{
    PalvoEngine_Canvas* canvas = PalvoEngine_UI_GraphicRaycaster_get_canvas(__this, nullptr);
    if (IsLive(canvas) && PalvoEngine_Canvas_get_renderMode(canvas, nullptr) == 0) return PalvoEngine_Canvas_get_renderOrder(canvas, nullptr);
    return INT32_MIN;
}

bool PalvoEngine_UI_GraphicRaycaster_get_ignoreReversedGraphics(PalvoEngine_UI_GraphicRaycaster* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_IgnoreReversedGraphics; }
void PalvoEngine_UI_GraphicRaycaster_set_ignoreReversedGraphics(PalvoEngine_UI_GraphicRaycaster* __this, bool value, const KovraMethodInfo*) { NullCheck(__this)->m_IgnoreReversedGraphics = value; }
int32_t PalvoEngine_UI_GraphicRaycaster_get_blockingObjects(PalvoEngine_UI_GraphicRaycaster* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_BlockingObjects; }
void PalvoEngine_UI_GraphicRaycaster_set_blockingObjects(PalvoEngine_UI_GraphicRaycaster* __this, int32_t value, const KovraMethodInfo*) { NullCheck(__this)->m_BlockingObjects = value; }

PalvoEngine_Canvas* PalvoEngine_UI_GraphicRaycaster_get_canvas(PalvoEngine_UI_GraphicRaycaster* __this, const KovraMethodInfo*)
{
    // The cached canvas is tested for being live and not just for null, so one that has gone is
    // looked up again. A search that finds nothing is repeated at the next call.
    if (IsLive(NullCheck(__this)->m_Canvas)) return __this->m_Canvas;
    __this->m_Canvas = reinterpret_cast<PalvoEngine_Canvas*>(PalvoEngine_Component_GetComponent_Type(__this, As<System_Type>(TypeObject(ids::kType_PalvoEngine_Canvas)), nullptr));
    return __this->m_Canvas;
}

PalvoEngine_Camera* PalvoEngine_UI_GraphicRaycaster_get_eventCamera(PalvoEngine_UI_GraphicRaycaster* __this, const KovraMethodInfo*)
{
    PalvoEngine_Canvas* canvas = PalvoEngine_UI_GraphicRaycaster_get_canvas(__this, nullptr);
    if (!IsLive(canvas)) return nullptr;
    int32_t mode = PalvoEngine_Canvas_get_renderMode(canvas, nullptr);
    PalvoEngine_Camera* camera = PalvoEngine_Canvas_get_worldCamera(canvas, nullptr);
    // A null camera tells the callers to work in plain screen coordinates. Mode 0 ignores even an
    // assigned camera; mode 1 gives null only when it has none. In the other modes a missing
    // camera falls back to the main one.
    if (mode == 0 || (mode == 1 && !IsLive(camera))) return nullptr;
    return IsLive(camera) ? camera : PalvoEngine_Camera_get_main(nullptr);
}

// Reversed on purpose: the greater depth compares as smaller, so an ascending sort puts it first.
// Depths 7 and 3 give -1. Comparing instead of subtracting cannot overflow.
int32_t PalvoEngine_UI_GraphicRaycaster_CompareDepth(PalvoEngine_UI_Graphic* g1, PalvoEngine_UI_Graphic* g2, const KovraMethodInfo*)
{
    int32_t a = PalvoEngine_UI_Graphic_get_depth(g1, nullptr), b = PalvoEngine_UI_Graphic_get_depth(g2, nullptr);
    return b < a ? -1 : (b > a ? 1 : 0);
}

// Collects the canvas's graphics under the point in the shared scratch list, sorts them, appends
// them to results and empties the scratch list again. Nothing clears that list at the start, so it
// has to be empty on entry.
void PalvoEngine_UI_GraphicRaycaster_Raycast_Canvas_Camera_Vector2_List_1_PalvoEngine_UI_Graphic_(PalvoEngine_Canvas* canvas, PalvoEngine_Camera* eventCamera, PalvoEngine_Vector2 p,
                                                                                                   System_Collections_Generic_List_1_PalvoEngine_UI_Graphic* results, const KovraMethodInfo*)
{
    auto* statics = RaycasterStatics();
    auto* sorted = reinterpret_cast<ObjectList*>(statics->s_SortedGraphics);
    KovraObject* graphics = PalvoEngine_UI_GraphicRegistry_GetGraphicsForCanvas(canvas, nullptr);
    // The count is read again at each pass, so the index is always tested against the set's
    // current size.
    for (int32_t i = 0; i < SetCount(graphics); ++i)
    {
        auto* g = reinterpret_cast<PalvoEngine_UI_Graphic*>(SetItem(graphics, i));
        // The tests have no side effects: the cheap field first, the renderer's depth last.
        if (!NullCheck(g)->m_RaycastTarget) continue;
        // The cached field saves a call for each graphic; the getter is used only while the field
        // is still null.
        PalvoEngine_RectTransform* rect = g->m_RectTransform ? g->m_RectTransform : PalvoEngine_UI_Graphic_get_rectTransform(g, nullptr);
        if (!PalvoEngine_RectTransformUtility_RectangleContainsScreenPoint(rect, p, eventCamera, nullptr)) continue;
        if (PalvoEngine_UI_Graphic_get_depth(g, nullptr) == -1) continue;
        using F = bool (*)(void*, PalvoEngine_Vector2, PalvoEngine_Camera*, const KovraMethodInfo*);
        // The graphic decides last, through its virtual slot, so that an override in a derived
        // class is honoured.
        auto call = VirtualCall<F>(g, ids::kSlot_PalvoEngine_UI_Graphic_Raycast);
        if (call.function(call.receiver, p, eventCamera, call.method)) System_Collections_Generic_List_1_System_Object_Add(sorted, As<System_Object>(g), nullptr);
    }
    // Made once and kept in the statics, so later casts reuse the delegate instead of allocating
    // one each time.
    if (!statics->s_DepthComparison)
        statics->s_DepthComparison = reinterpret_cast<decltype(statics->s_DepthComparison)>(
            NewDelegate(ids::kType_System_Comparison_1_PalvoEngine_UI_Graphic, nullptr, ids::kMethod_PalvoEngine_UI_GraphicRaycaster_CompareDepth));
    SortByDepth(sorted, statics->s_DepthComparison);
    // Hits are appended and results is not emptied here: a caller that wants only this cast's hits
    // clears it first.
    auto* found = reinterpret_cast<ObjectList*>(NullCheck(results));
    for (int32_t i = 0; i < sorted->_size; ++i)
        System_Collections_Generic_List_1_System_Object_Add(found, LoadElement<System_Object*>(sorted->_items, i), nullptr);
    // Leaves the shared list empty for the next cast, whichever raycaster makes it, and drops its
    // references to the graphics.
    System_Collections_Generic_List_1_System_Object_Clear(sorted, nullptr);
}

// Works in three stages: refuse a pointer outside the view, find how far away the nearest physics
// blocker is when that is asked for, then turn the depth-sorted graphics in front of it into hits.
// Hits are added to the end of the caller's list.
void PalvoEngine_UI_GraphicRaycaster_Raycast_PointerEventInfo_List_1_PalvoEngine_UI_UIRaycastHit_(PalvoEngine_UI_GraphicRaycaster* __this, PalvoEngine_UI_PointerEventInfo* eventData,
                                                                                                   HitList* resultAppendList, const KovraMethodInfo*)
{
    PalvoEngine_Canvas* canvas = PalvoEngine_UI_GraphicRaycaster_get_canvas(__this, nullptr);
    if (!IsLive(canvas)) return;
    PalvoEngine_Camera* camera = PalvoEngine_UI_GraphicRaycaster_get_eventCamera(__this, nullptr);
    bool hasCamera = IsLive(camera);
    PalvoEngine_Vector2 p = NullCheck(eventData)->position;
    PalvoEngine_Vector2 view;
    // Either way the point becomes a fraction of the view, 0 to 1 on each axis. Without a camera
    // it is divided by the screen size: x 960 on a width of 1920 gives 0.5.
    if (!hasCamera)
    {
        float w, h;
        ScreenSize(canvas, &w, &h);
        view = PalvoEngine_Vector2{p.x / w, p.y / h};
    }
    else
    {
        PalvoEngine_Vector3 v = PalvoEngine_Camera_ScreenToViewportPoint(camera, PalvoEngine_Vector3{p.x, p.y, 0}, nullptr);
        view = PalvoEngine_Vector2{v.x, v.y};
    }
    // Also refuses NaN: a point outside this canvas's view appends nothing.
    if (!(view.x >= 0 && view.x <= 1 && view.y >= 0 && view.y <= 1)) return;

    // The largest float: with no blocker found, no ordinary distance reaches it.
    float hitDistance = 3.40282347e38f;
    PalvoEngine_Ray ray{};
    if (hasCamera) ray = PalvoEngine_Camera_ScreenPointToRay(camera, PalvoEngine_Vector3{p.x, p.y, 0}, nullptr);
    int32_t mode = PalvoEngine_Canvas_get_renderMode(canvas, nullptr);
    if (mode != 0 && __this->m_BlockingObjects != 0)
    {
        // The blocker search is as long as the camera's depth range: planes at 0.5 and 1000 give
        // 999.5.
        float dist = hasCamera ? PalvoEngine_Camera_get_farClipPlane(camera, nullptr) - PalvoEngine_Camera_get_nearClipPlane(camera, nullptr) : 100.0f;
        // Blocking value 2 asks for the 3D test, 1 for the 2D test and 3 for both.
        if (__this->m_BlockingObjects == 2 || __this->m_BlockingObjects == 3)
        {
            PalvoEngine_RaycastHit hit{};
            if (PalvoEngine_Physics_Raycast_Ray_RaycastHit_ref_Single_Int32(ray, &hit, dist, __this->m_BlockingMask.m_Mask, nullptr))
                hitDistance = PalvoEngine_RaycastHit_get_distance(&hit, nullptr);
        }
        if (__this->m_BlockingObjects == 1 || __this->m_BlockingObjects == 3)
        {
            PalvoEngine_RaycastHit2D hit = PalvoEngine_Physics2D_Raycast_Vector2_Vector2_Single_Int32(
                PalvoEngine_Vector2{ray.m_Origin.x, ray.m_Origin.y}, PalvoEngine_Vector2{ray.m_Direction.x, ray.m_Direction.y}, dist, __this->m_BlockingMask.m_Mask, nullptr);
            // The 2D hit reports a fraction of the cast's length, so it is scaled back to a
            // distance: 0.25 of 100 is 25.
            if (IsLive(PalvoEngine_RaycastHit2D_get_collider(&hit, nullptr))) hitDistance = PalvoEngine_RaycastHit2D_get_fraction(&hit, nullptr) * dist;
        }
    }

    // The same list as m_RaycastResults, seen as a list of objects: the call below fills it
    // through the field and the loop reads it here. It still holds the previous cast's graphics
    // until it is cleared.
    auto* candidates = reinterpret_cast<ObjectList*>(__this->m_RaycastResults);
    System_Collections_Generic_List_1_System_Object_Clear(candidates, nullptr);
    PalvoEngine_UI_GraphicRaycaster_Raycast_Canvas_Camera_Vector2_List_1_PalvoEngine_UI_Graphic_(canvas, hasCamera ? camera : nullptr, p, __this->m_RaycastResults, nullptr);
    PalvoEngine_Vector3 cameraForward = hasCamera ? ForwardOf(PalvoEngine_Component_get_transform(camera, nullptr)) : PalvoEngine_Vector3{0, 0, 1};
    for (int32_t i = 0; i < candidates->_size; ++i)
    {
        auto* g = reinterpret_cast<PalvoEngine_UI_Graphic*>(LoadElement<System_Object*>(candidates->_items, i));
        PalvoEngine_GameObject* go = ObjectOf(g);
        PalvoEngine_Transform* t = TransformOfObject(go);
        PalvoEngine_Vector3 forward = ForwardOf(t);
        // Keeps only graphics whose forward leans the same way as the camera's. A turn of 60
        // degrees gives 0.5 and stays; edge-on gives 0 and is dropped, as is a NaN, because the
        // test is negated.
        if (__this->m_IgnoreReversedGraphics && !(Dot(cameraForward, forward) > 0)) continue;
        float distance = 0;
        if (hasCamera && mode != 0)
        {
            PalvoEngine_Vector3 o = PalvoEngine_Transform_get_position(t, nullptr);
            PalvoEngine_Vector3 rel{o.x - ray.m_Origin.x, o.y - ray.m_Origin.y, o.z - ray.m_Origin.z};
            // Where the ray meets the plane through the graphic's position with its forward as
            // normal. Ray origin z -10, direction (0, 0, 1) and an unrotated graphic at z 0 give
            // 10 / 1 = 10. A negative result lies behind the ray's origin.
            distance = Dot(forward, rel) / Dot(forward, ray.m_Direction);
            if (distance < 0) continue;
        }
        // On a tie the blocker wins. A graphic of a mode 0 canvas has distance 0 and, with no
        // physics test run for that mode, is not dropped here.
        if (distance >= hitDistance) continue;
        PalvoEngine_UI_UIRaycastHit hit{};
        hit.gameObject = go;
        hit.module_ = __this;
        hit.distance = distance;
        // The list's size before the append is this hit's own position in it. Hits already in the
        // list count too: with two there, the first one added here gets index 2.
        hit.index = float(NullCheck(resultAppendList)->_size);
        hit.depth = PalvoEngine_UI_Graphic_get_depth(g, nullptr);
        hit.sortingLayer = PalvoEngine_Canvas_get_sortingLayerID(canvas, nullptr);
        hit.sortingOrder = PalvoEngine_Canvas_get_sortingOrder(canvas, nullptr);
        hit.screenPosition = p;
        System_Collections_Generic_List_1_PalvoEngine_UI_UIRaycastHit_Add(resultAppendList, hit, nullptr);
    }
}
