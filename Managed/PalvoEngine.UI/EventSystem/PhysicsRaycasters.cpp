// Hand-written translated code of the 3D and 2D physics raycasters.
#include "Managed/PalvoEngine.UI/EventSystem/EventCode.h"

using namespace kovra::vm::translated;
namespace ids = kovra::ids;

namespace palvo_ui
{
using HitList = System_Collections_Generic_List_1_PalvoEngine_UI_UIRaycastHit;

// The ray through the pointer and how far it reaches; false when there is no camera or the clip
// planes leave no length to cast along.
bool PointerRay(PalvoEngine_UI_PhysicsRaycaster* raycaster, PalvoEngine_UI_PointerEventInfo* eventData, PalvoEngine_Camera** camera, PalvoEngine_Ray* ray, float* length)
{
    *camera = PalvoEngine_UI_PhysicsRaycaster_get_eventCamera(raycaster, nullptr);
    // A missing camera returns before ray and length are written, so a caller may read them only
    // after true. Planes at 0.3 and 1000 give a length of about 999.7; equal planes give 0 and are
    // refused.
    if (!IsLive(*camera)) return false;
    // Both Raycast methods later read eventData->position without a check of their own and rely on
    // this one having run.
    PalvoEngine_Vector2 p = NullCheck(eventData)->position;
    *ray = PalvoEngine_Camera_ScreenPointToRay(*camera, PalvoEngine_Vector3{p.x, p.y, 0}, nullptr);
    *length = PalvoEngine_Camera_get_farClipPlane(*camera, nullptr) - PalvoEngine_Camera_get_nearClipPlane(*camera, nullptr);
    // Also refuses NaN.
    return *length > 0;
}
} // namespace palvo_ui

using namespace palvo_ui;

// ---- PhysicsRaycaster ----------------------------------------------------------------------------
void PalvoEngine_UI_PhysicsRaycaster__ctor(PalvoEngine_UI_PhysicsRaycaster* __this, const KovraMethodInfo*)
{
    // The base constructor runs before the mask is set, so nothing it does can overwrite the mask.
    PalvoEngine_UI_RaycasterBase__ctor(__this, nullptr);
    // All 32 bits set: the AND in get_finalEventMask then leaves the camera's culling mask
    // unchanged until set_eventMask narrows it.
    __this->m_EventMask.m_Mask = -1;
}

// Only a camera found on this object is cached. The main camera is asked for again on each call,
// so a change of main camera, or a camera added to this object later, is picked up at the next
// call.
PalvoEngine_Camera* PalvoEngine_UI_PhysicsRaycaster_get_eventCamera(PalvoEngine_UI_PhysicsRaycaster* __this, const KovraMethodInfo*)
{
    // A cached camera that is no longer live is looked up again. This check of __this also covers
    // the unchecked uses below and in the methods that call this one first.
    if (!IsLive(NullCheck(__this)->cachedEventCamera))
        __this->cachedEventCamera = reinterpret_cast<PalvoEngine_Camera*>(PalvoEngine_Component_GetComponent_Type(__this, As<System_Type>(TypeObject(ids::kType_PalvoEngine_Camera)), nullptr));
    return IsLive(__this->cachedEventCamera) ? __this->cachedEventCamera : PalvoEngine_Camera_get_main(nullptr);
}

// The camera's depth is cut toward zero, so 1.9 gives 1 and cameras at 0.2 and 0.8 both give 0.
int32_t PalvoEngine_UI_PhysicsRaycaster_get_depth(PalvoEngine_UI_PhysicsRaycaster* __this, const KovraMethodInfo*)
{
    PalvoEngine_Camera* camera = PalvoEngine_UI_PhysicsRaycaster_get_eventCamera(__this, nullptr);
    // Without a camera the result is 16777215.
    return IsLive(camera) ? int32_t(PalvoEngine_Camera_get_depth(camera, nullptr)) : 0xFFFFFF;
}

// A layer must be in both masks to be hit: a culling mask of binary 0111 and an event mask of 0101
// leave 0101.
int32_t PalvoEngine_UI_PhysicsRaycaster_get_finalEventMask(PalvoEngine_UI_PhysicsRaycaster* __this, const KovraMethodInfo*)
{
    PalvoEngine_Camera* camera = PalvoEngine_UI_PhysicsRaycaster_get_eventCamera(__this, nullptr);
    // The Raycast methods never pass on the -1 of a missing camera, because PointerRay has already
    // sent them back.
    return IsLive(camera) ? (PalvoEngine_Camera_get_cullingMask(camera, nullptr) & __this->m_EventMask.m_Mask) : -1;
}

PalvoEngine_LayerMask PalvoEngine_UI_PhysicsRaycaster_get_eventMask(PalvoEngine_UI_PhysicsRaycaster* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_EventMask; }
// A plain store: the mask is combined afresh in each Raycast, so the next cast uses the new value.
void PalvoEngine_UI_PhysicsRaycaster_set_eventMask(PalvoEngine_UI_PhysicsRaycaster* __this, PalvoEngine_LayerMask value, const KovraMethodInfo*) { NullCheck(__this)->m_EventMask = value; }

// Casts, orders the hits by distance, then appends one result per hit. Entries already in the list
// are neither moved nor removed.
void PalvoEngine_UI_PhysicsRaycaster_Raycast(PalvoEngine_UI_PhysicsRaycaster* __this, PalvoEngine_UI_PointerEventInfo* eventData, HitList* resultAppendList, const KovraMethodInfo*)
{
    PalvoEngine_Camera* camera;
    PalvoEngine_Ray ray;
    float length;
    if (!PointerRay(__this, eventData, &camera, &ray, &length)) return;
    // Copies are made because the engine call takes the addresses of both vectors.
    PalvoEngine_Vector3 origin = ray.m_Origin, direction = ray.m_Direction;
    int32_t mask = PalvoEngine_UI_PhysicsRaycaster_get_finalEventMask(__this, nullptr);
    KovraArray* hits = PalvoEngine_Physics_INTERNAL_CALL_RaycastAll(&origin, &direction, length, mask, 0, MethodOf(ids::kMethod_PalvoEngine_Physics_INTERNAL_CALL_RaycastAll));
    if (!hits) return;
    const int32_t count = int32_t(hits->length);
    // Nearest first; the array is the cast's own, so it is ordered in place.
    for (int32_t i = 1; i < count; ++i)
    {
        // The hit is copied out first because the shifting below overwrites slot i. Distances 5,
        // 2, 3 become 2, 5, 3 and then 2, 3, 5.
        PalvoEngine_RaycastHit hit = LoadElement<PalvoEngine_RaycastHit>(hits, i);
        int32_t j = i;
        // The strict comparison keeps hits at equal distance in the order the cast gave them.
        // Testing j first keeps j - 1 from going below 0.
        for (; j > 0 && PalvoEngine_RaycastHit_get_distance(ElementAddress<PalvoEngine_RaycastHit>(hits, j - 1), nullptr) > PalvoEngine_RaycastHit_get_distance(&hit, nullptr); --j)
            StoreValue(hits, j, LoadElement<PalvoEngine_RaycastHit>(hits, j - 1));
        // When nothing was shifted, j is still i and the hit goes back into its own slot.
        StoreValue(hits, j, hit);
    }
    PalvoEngine_Vector2 p = eventData->position;
    for (int32_t i = 0; i < count; ++i)
    {
        PalvoEngine_RaycastHit* hit = ElementAddress<PalvoEngine_RaycastHit>(hits, i);
        // Zeroed, so the sorting layer and order, which are not set in this method, stay 0.
        PalvoEngine_UI_UIRaycastHit result{};
        result.gameObject = PalvoEngine_Component_get_gameObject(NullCheck(PalvoEngine_RaycastHit_get_collider(hit, nullptr)), nullptr);
        result.module_ = __this;
        result.distance = PalvoEngine_RaycastHit_get_distance(hit, nullptr);
        result.worldPosition = PalvoEngine_RaycastHit_get_point(hit, nullptr);
        result.worldNormal = PalvoEngine_RaycastHit_get_normal(hit, nullptr);
        result.screenPosition = p;
        // The list's size before the append, so numbering continues over earlier entries: with 3
        // already there, the next two hits get 3 and 4.
        result.index = float(NullCheck(resultAppendList)->_size);
        System_Collections_Generic_List_1_PalvoEngine_UI_UIRaycastHit_Add(resultAppendList, result, nullptr);
    }
}

// ---- Physics2DRaycaster --------------------------------------------------------------------------
void PalvoEngine_UI_Physics2DRaycaster__ctor(PalvoEngine_UI_Physics2DRaycaster* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_PhysicsRaycaster__ctor(__this, nullptr);
}

// Unlike the 3D cast, the hits are appended in the order the engine returns them.
void PalvoEngine_UI_Physics2DRaycaster_Raycast(PalvoEngine_UI_Physics2DRaycaster* __this, PalvoEngine_UI_PointerEventInfo* eventData, HitList* resultAppendList, const KovraMethodInfo*)
{
    PalvoEngine_Camera* camera;
    PalvoEngine_Ray ray;
    float length;
    if (!PointerRay(__this, eventData, &camera, &ray, &length)) return;
    int32_t mask = PalvoEngine_UI_PhysicsRaycaster_get_finalEventMask(__this, nullptr);
    // The 2D cast takes only the x and y of the ray; the z of origin and direction is dropped.
    KovraArray* hits = PalvoEngine_Physics2D_RaycastAll(PalvoEngine_Vector2{ray.m_Origin.x, ray.m_Origin.y}, PalvoEngine_Vector2{ray.m_Direction.x, ray.m_Direction.y}, length, mask, nullptr);
    if (!hits) return;
    PalvoEngine_Vector3 eye = PalvoEngine_Transform_get_position(PalvoEngine_Component_get_transform(camera, nullptr), nullptr);
    PalvoEngine_Vector2 p = eventData->position;
    for (int32_t i = 0; i < int32_t(hits->length); ++i)
    {
        PalvoEngine_RaycastHit2D* hit = ElementAddress<PalvoEngine_RaycastHit2D>(hits, i);
        PalvoEngine_Collider2D* collider = NullCheck(PalvoEngine_RaycastHit2D_get_collider(hit, nullptr));
        // The sprite renderer is optional, so it is tested for being live before its sorting
        // values are read.
        auto* renderer = reinterpret_cast<PalvoEngine_Renderer*>(PalvoEngine_Component_GetComponent_Type(collider, As<System_Type>(TypeObject(ids::kType_PalvoEngine_SpriteRenderer)), nullptr));
        PalvoEngine_Vector3 at = PalvoEngine_Transform_get_position(NullCheck(PalvoEngine_RaycastHit2D_get_transform(hit, nullptr)), nullptr);
        PalvoEngine_Vector2 point = PalvoEngine_RaycastHit2D_get_point(hit, nullptr), normal = PalvoEngine_RaycastHit2D_get_normal(hit, nullptr);
        PalvoEngine_UI_UIRaycastHit result{};
        result.gameObject = PalvoEngine_Component_get_gameObject(collider, nullptr);
        result.module_ = __this;
        // Measured from the camera to the position of the hit transform, z included, not to the
        // contact point: from (0, 0, -10) to (3, 4, 0) it is the root of 125, about 11.18.
        result.distance = PalvoEngine_Vector3_Distance(eye, at, nullptr);
        // A 2D hit has no depth, so z is 0 in both the point and the normal.
        result.worldPosition = PalvoEngine_Vector3{point.x, point.y, 0};
        result.worldNormal = PalvoEngine_Vector3{normal.x, normal.y, 0};
        result.screenPosition = p;
        result.index = float(NullCheck(resultAppendList)->_size);
        // Without a renderer both sorting fields keep the 0 they were initialised with.
        if (IsLive(renderer))
        {
            result.sortingLayer = PalvoEngine_Renderer_get_sortingLayerID(renderer, nullptr);
            result.sortingOrder = PalvoEngine_Renderer_get_sortingOrder(renderer, nullptr);
        }
        System_Collections_Generic_List_1_PalvoEngine_UI_UIRaycastHit_Add(resultAppendList, result, nullptr);
    }
}
