// Hand-written translated code of the canvas family beyond its internal calls and struct forms
// (which kovragen writes): the will-render event, the canvas renderer's combined calls and the
// screen-rectangle helpers.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "Managed/PalvoEngine/EventHelpers.h"
#include "Managed/PalvoEngine/LayoutHelpers.h"

using namespace kovra::vm::translated;
using namespace palvo_layout;

namespace
{
using WillRender = PalvoEngine_Canvas_WillRenderCanvases;

// Returns the address of the static slot, not the delegate in it. ChangeStaticEvent needs the
// address to replace the delegate in place, and SendWillRenderCanvases needs it for an atomic
// load.
WillRender** WillRenderField()
{
    return &StaticFields<PalvoEngine_Canvas_StaticFields>(ClassOf(kovra::ids::kType_PalvoEngine_Canvas))->willRenderCanvases;
}

// Shorthand that supplies the method record. The result has x and y exchanged, so (3, 7) comes
// back as (7, 3).
PalvoEngine_Vector2 Transposed(PalvoEngine_Vector2 v)
{
    return PalvoEngine_RectTransformUtility_GetTransposed(v, MethodOf(kovra::ids::kMethod_PalvoEngine_RectTransformUtility_GetTransposed));
}

// Asks the engine's own equality operator instead of comparing pointers, because an engine object
// that was destroyed counts as null while its pointer is still set. A plain pointer test would let
// such an object through to the layout setters.
bool IsNull(PalvoEngine_Object* o)
{
    return PalvoEngine_Object_op_Equality(o, nullptr, MethodOf(kovra::ids::kMethod_PalvoEngine_Object_op_Equality));
}

// for (int i = 0; i < rect.childCount; ++i) { RectTransform child = rect.GetChild(i) as exactly a
// RectTransform; if (child != null) flip(child, axis, false, true); }
template<class Flip>
void FlipChildren(PalvoEngine_RectTransform* rect, Flip flip, int32_t axis)
{
    // Looked up once before the loop, since the same class is compared with each child.
    KovraClass* rectClass = ClassOf(kovra::ids::kType_PalvoEngine_RectTransform);
    // The child count is asked again before each step, so the loop follows the hierarchy as it is
    // at that moment and an index past the end is not requested if a flip shortens it.
    for (int32_t i = 0; i < PalvoEngine_Transform_get_childCount(rect, MethodOf(kovra::ids::kMethod_PalvoEngine_Transform_get_childCount)); ++i)
    {
        PalvoEngine_Transform* child = PalvoEngine_Transform_GetChild(rect, i, MethodOf(kovra::ids::kMethod_PalvoEngine_Transform_GetChild));
        // The null test must come first because the class is read through the child pointer. The
        // comparison is for the exact class: a plain Transform, or an object of a class derived
        // from RectTransform, becomes null here.
        auto* childRect = child != nullptr && reinterpret_cast<KovraObject*>(child)->klass == rectClass ? reinterpret_cast<PalvoEngine_RectTransform*>(child)
                                                                                                         : nullptr;
        // A child turned into null above is skipped together with everything below it, since the
        // descent into grandchildren happens only inside flip.
        if (!IsNull(childRect))
            flip(childRect, axis);
    }
}

// Per-child step for FlipLayoutOnAxis. It passes keepPositioning as false and recursive as true,
// so descendants have their position and anchors mirrored even when the caller asked to keep the
// positioning of the root. The recursive flag leads back into FlipChildren, one level deeper.
void FlipOnAxisRecursively(PalvoEngine_RectTransform* child, int32_t axis)
{
    PalvoEngine_RectTransformUtility_FlipLayoutOnAxis(child, axis, false, true,
                                                      MethodOf(kovra::ids::kMethod_PalvoEngine_RectTransformUtility_FlipLayoutOnAxis));
}

// Per-child step for FlipLayoutAxes. The unnamed axis parameter exists only so that both steps fit
// the one call in FlipChildren; a transpose has no axis to choose. As with the other step,
// descendants do not inherit the root's keepPositioning.
void FlipAxesRecursively(PalvoEngine_RectTransform* child, int32_t)
{
    PalvoEngine_RectTransformUtility_FlipLayoutAxes(child, false, true, MethodOf(kovra::ids::kMethod_PalvoEngine_RectTransformUtility_FlipLayoutAxes));
}
}

// ---- Canvas --------------------------------------------------------------------------------------
void PalvoEngine_Canvas__ctor(PalvoEngine_Canvas* __this, const KovraMethodInfo*)
{
    PalvoEngine_Behaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Behaviour__ctor));
}

// Adding and removing go through the same helper on the same slot; the final argument, true here
// and false in the remove accessor, is all that tells them apart.
void PalvoEngine_Canvas_add_willRenderCanvases(WillRender* value, const KovraMethodInfo*)
{
    palvo_events::ChangeStaticEvent(WillRenderField(), value, kovra::ids::kType_PalvoEngine_Canvas_WillRenderCanvases, true);
}

void PalvoEngine_Canvas_remove_willRenderCanvases(WillRender* value, const KovraMethodInfo*)
{
    palvo_events::ChangeStaticEvent(WillRenderField(), value, kovra::ids::kType_PalvoEngine_Canvas_WillRenderCanvases, false);
}

// if (willRenderCanvases != null) willRenderCanvases();
void PalvoEngine_Canvas_SendWillRenderCanvases(const KovraMethodInfo*)
{
    // The slot is read once into a local, and both the null test and the call use that local.
    // Reading the slot twice would let another thread remove the last handler in between and leave
    // a null to invoke. The acquire order makes a delegate published with release order visible in
    // full before it is called.
    WillRender* handler = __atomic_load_n(WillRenderField(), __ATOMIC_ACQUIRE);
    if (handler != nullptr)
        PalvoEngine_Canvas_WillRenderCanvases_Invoke(handler, MethodOf(kovra::ids::kMethod_PalvoEngine_Canvas_WillRenderCanvases_Invoke));
}

// Runs the subscribed handlers synchronously, so their work is done when this returns. It does
// nothing else itself: with no subscriber the call has no effect.
void PalvoEngine_Canvas_ForceUpdateCanvases(const KovraMethodInfo*)
{
    PalvoEngine_Canvas_SendWillRenderCanvases(MethodOf(kovra::ids::kMethod_PalvoEngine_Canvas_SendWillRenderCanvases));
}

// ---- CanvasGroup ---------------------------------------------------------------------------------
void PalvoEngine_CanvasGroup__ctor(PalvoEngine_CanvasGroup* __this, const KovraMethodInfo*)
{
    PalvoEngine_Component__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Component__ctor));
}

// The point and the camera are ignored. The answer depends on the blocksRaycasts setting alone and
// is therefore the same for each location asked about.
bool PalvoEngine_CanvasGroup_IsRaycastLocationValid(PalvoEngine_CanvasGroup* __this, PalvoEngine_Vector2, PalvoEngine_Camera*, const KovraMethodInfo*)
{
    return PalvoEngine_CanvasGroup_get_blocksRaycasts(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_CanvasGroup_get_blocksRaycasts));
}

// ---- CanvasRenderer ------------------------------------------------------------------------------
void PalvoEngine_CanvasRenderer__ctor(PalvoEngine_CanvasRenderer* __this, const KovraMethodInfo*)
{
    PalvoEngine_Component__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Component__ctor));
}

// materialCount = Math.Max(1, materialCount); SetMaterial(material, 0); SetTexture(texture);
void PalvoEngine_CanvasRenderer_SetMaterial_Material_Texture(PalvoEngine_CanvasRenderer* __this, PalvoEngine_Material* material,
                                                             PalvoEngine_Texture* texture, const KovraMethodInfo*)
{
    // The current count is read first so that the next step can only raise it: 0 becomes 1, while
    // 3 stays 3 and the further material slots remain.
    const int32_t count = PalvoEngine_CanvasRenderer_get_materialCount(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_CanvasRenderer_get_materialCount));
    PalvoEngine_CanvasRenderer_set_materialCount(__this, System_Math_Max(1, count, MethodOf(kovra::ids::kMethod_System_Math_Max)),
                                                 MethodOf(kovra::ids::kMethod_PalvoEngine_CanvasRenderer_set_materialCount));
    // Slot 0 has to exist before it is written, which is why the count is settled above. Materials
    // in slots 1 and up are not touched by this method.
    PalvoEngine_CanvasRenderer_SetMaterial_Material_Int32(__this, material, 0, MethodOf(kovra::ids::kMethod_PalvoEngine_CanvasRenderer_SetMaterial_Material_Int32));
    PalvoEngine_CanvasRenderer_SetTexture(__this, texture, MethodOf(kovra::ids::kMethod_PalvoEngine_CanvasRenderer_SetTexture));
}

namespace
{
using UIVertexList = System_Collections_Generic_List_1_PalvoEngine_UIVertex;
using Vector2List = System_Collections_Generic_List_1_PalvoEngine_Vector2;
using Vector3List = System_Collections_Generic_List_1_PalvoEngine_Vector3;
using Vector4List = System_Collections_Generic_List_1_PalvoEngine_Vector4;
using Color32List = System_Collections_Generic_List_1_PalvoEngine_Color32;
using IntList = System_Collections_Generic_List_1_System_Int32;

// SplitUIVertexStreamsInternal(verts, positions, colors, uv0S, uv1S, normals, tangents)
void SplitStreams(UIVertexList* verts, Vector3List* positions, Color32List* colors, Vector2List* uv0S, Vector2List* uv1S, Vector3List* normals,
                  Vector4List* tangents)
{
    // The internal call takes each list as a plain object, so after these casts the compiler can
    // no longer tell one list from another. The order of the arguments is what assigns them: a
    // swap of uv0S and uv1S, or of positions and normals, would compile without complaint.
    PalvoEngine_CanvasRenderer_SplitUIVertexStreamsInternal(As<System_Object>(verts), As<System_Object>(positions), As<System_Object>(colors),
                                                            As<System_Object>(uv0S), As<System_Object>(uv1S), As<System_Object>(normals),
                                                            As<System_Object>(tangents),
                                                            MethodOf(kovra::ids::kMethod_PalvoEngine_CanvasRenderer_SplitUIVertexStreamsInternal));
}
}

// Splitting takes two internal calls, one for the vertex attributes and one for the indices, both
// reading the same vertex list. The attribute part is shared with AddUIVertexStream through
// SplitStreams.
void PalvoEngine_CanvasRenderer_SplitUIVertexStreams(UIVertexList* verts, Vector3List* positions, Color32List* colors, Vector2List* uv0S, Vector2List* uv1S,
                                                     Vector3List* normals, Vector4List* tangents, IntList* indicies, const KovraMethodInfo*)
{
    SplitStreams(verts, positions, colors, uv0S, uv1S, normals, tangents);
    PalvoEngine_CanvasRenderer_SplitIndiciesStreamsInternal(As<System_Object>(verts), As<System_Object>(indicies),
                                                            MethodOf(kovra::ids::kMethod_PalvoEngine_CanvasRenderer_SplitIndiciesStreamsInternal));
}

// Performs the same attribute split as SplitUIVertexStreams but leaves out the index step, so a
// caller that needs indices has to deal with them separately.
void PalvoEngine_CanvasRenderer_AddUIVertexStream(UIVertexList* verts, Vector3List* positions, Color32List* colors, Vector2List* uv0S, Vector2List* uv1S,
                                                  Vector3List* normals, Vector4List* tangents, const KovraMethodInfo*)
{
    SplitStreams(verts, positions, colors, uv0S, uv1S, normals, tangents);
}

// Here a single internal call takes the vertex list, the attribute lists and the index list
// together, unlike the split, which handles the indices in a call of its own. The argument order
// is again the only thing that tells the lists apart.
void PalvoEngine_CanvasRenderer_CreateUIVertexStream(UIVertexList* verts, Vector3List* positions, Color32List* colors, Vector2List* uv0S, Vector2List* uv1S,
                                                     Vector3List* normals, Vector4List* tangents, IntList* indicies, const KovraMethodInfo*)
{
    PalvoEngine_CanvasRenderer_CreateUIVertexStreamInternal(As<System_Object>(verts), As<System_Object>(positions), As<System_Object>(colors),
                                                            As<System_Object>(uv0S), As<System_Object>(uv1S), As<System_Object>(normals),
                                                            As<System_Object>(tangents), As<System_Object>(indicies),
                                                            MethodOf(kovra::ids::kMethod_PalvoEngine_CanvasRenderer_CreateUIVertexStreamInternal));
}

// ---- RectTransformUtility ------------------------------------------------------------------------
bool PalvoEngine_RectTransformUtility_RectangleContainsScreenPoint(PalvoEngine_RectTransform* rect, PalvoEngine_Vector2 screenPoint,
                                                                   PalvoEngine_Camera* cam, const KovraMethodInfo*)
{
    // The internal call wants the point by address, so it gets the address of this method's own
    // by-value copy. That address is valid only until the call returns. The camera goes through
    // unchanged, null included.
    return PalvoEngine_RectTransformUtility_INTERNAL_CALL_RectangleContainsScreenPoint(
        rect, &screenPoint, cam, MethodOf(kovra::ids::kMethod_PalvoEngine_RectTransformUtility_INTERNAL_CALL_RectangleContainsScreenPoint));
}

// Vector2 output; PixelAdjustPoint(point, elementTransform, canvas, out output); return output;
PalvoEngine_Vector2 PalvoEngine_RectTransformUtility_PixelAdjustPoint_Vector2_Transform_Canvas(PalvoEngine_Vector2 point,
                                                                                              PalvoEngine_Transform* elementTransform,
                                                                                              PalvoEngine_Canvas* canvas, const KovraMethodInfo*)
{
    // Cleared first, so that the returned value is defined whatever the called overload writes.
    PalvoEngine_Vector2 output = {};
    PalvoEngine_RectTransformUtility_PixelAdjustPoint_Vector2_Transform_Canvas_Vector2_ref(
        point, elementTransform, canvas, &output, MethodOf(kovra::ids::kMethod_PalvoEngine_RectTransformUtility_PixelAdjustPoint_Vector2_Transform_Canvas_Vector2_ref));
    return output;
}

// cam != null ? cam.ScreenPointToRay(new Vector3(x, y, 0)) : new Ray(new Vector3(x, y, 0 - 100), Vector3.forward)
PalvoEngine_Ray PalvoEngine_RectTransformUtility_ScreenPointToRay(PalvoEngine_Camera* cam, PalvoEngine_Vector2 screenPos, const KovraMethodInfo*)
{
    // The engine's inequality is used, so a destroyed camera takes the fallback below just as a
    // null one does. With a camera, the screen point is given a z of 0.
    if (PalvoEngine_Object_op_Inequality(cam, nullptr, MethodOf(kovra::ids::kMethod_PalvoEngine_Object_op_Inequality)))
        return PalvoEngine_Camera_ScreenPointToRay(cam, PalvoEngine_Vector3{screenPos.x, screenPos.y, 0.0f},
                                                   MethodOf(kovra::ids::kMethod_PalvoEngine_Camera_ScreenPointToRay));
    PalvoEngine_Ray ray = {};
    // Without a camera, screen coordinates are used directly as world x and y. The ray starts at z
    // = -100 and runs along the forward direction: a screen position of (320, 240) gives the
    // origin (320, 240, -100).
    PalvoEngine_Ray__ctor(&ray, PalvoEngine_Vector3{screenPos.x, screenPos.y, 0.0f - 100.0f},
                          PalvoEngine_Vector3_get_forward(MethodOf(kovra::ids::kMethod_PalvoEngine_Vector3_get_forward)),
                          MethodOf(kovra::ids::kMethod_PalvoEngine_Ray__ctor));
    return ray;
}

// worldPoint = Vector3.zero; Ray ray = ScreenPointToRay(cam, screenPoint);
// Plane plane = new Plane(rect.rotation * Vector3.back, rect.position); float enter;
// if (!plane.Raycast(ray, out enter)) return false; worldPoint = ray.GetPoint(enter); return true;
bool PalvoEngine_RectTransformUtility_ScreenPointToWorldPointInRectangle(PalvoEngine_RectTransform* rect, PalvoEngine_Vector2 screenPoint,
                                                                         PalvoEngine_Camera* cam, PalvoEngine_Vector3* worldPoint, const KovraMethodInfo*)
{
    *NullCheck(worldPoint) = PalvoEngine_Vector3_get_zero(MethodOf(kovra::ids::kMethod_PalvoEngine_Vector3_get_zero));
    // The output was set to zero before this point, so it holds a defined value on each later
    // exit, including the false return. The ray is kept in a variable because both the plane test
    // and GetPoint need the same one.
    PalvoEngine_Ray ray =
        PalvoEngine_RectTransformUtility_ScreenPointToRay(cam, screenPoint, MethodOf(kovra::ids::kMethod_PalvoEngine_RectTransformUtility_ScreenPointToRay));
    // This is the first use of rect and the place where a null one raises. The later position
    // query relies on the check made here.
    const PalvoEngine_Quaternion rotation =
        PalvoEngine_Transform_get_rotation(NullCheck(rect), MethodOf(kovra::ids::kMethod_PalvoEngine_Transform_get_rotation));
    // Turning the back vector by the rectangle's rotation gives the plane a normal that follows
    // the rectangle; an unrotated rectangle keeps the back vector itself.
    const PalvoEngine_Vector3 normal = PalvoEngine_Quaternion_op_Multiply_Quaternion_Vector3(
        rotation, PalvoEngine_Vector3_get_back(MethodOf(kovra::ids::kMethod_PalvoEngine_Vector3_get_back)),
        MethodOf(kovra::ids::kMethod_PalvoEngine_Quaternion_op_Multiply_Quaternion_Vector3));
    PalvoEngine_Plane plane = {};
    // The plane is unbounded and only passes through the rectangle's position. A hit outside the
    // rectangle's edges therefore still counts, and a caller that needs containment must use
    // RectangleContainsScreenPoint.
    PalvoEngine_Plane__ctor(&plane, normal, PalvoEngine_Transform_get_position(rect, MethodOf(kovra::ids::kMethod_PalvoEngine_Transform_get_position)),
                            MethodOf(kovra::ids::kMethod_PalvoEngine_Plane__ctor));
    float enter = 0.0f;
    // On success enter is the distance along the ray, which GetPoint turns into the world point.
    // When the plane is not hit, the caller keeps the zero written at the start.
    if (!PalvoEngine_Plane_Raycast(&plane, ray, &enter, MethodOf(kovra::ids::kMethod_PalvoEngine_Plane_Raycast)))
        return false;
    *worldPoint = PalvoEngine_Ray_GetPoint(&ray, enter, MethodOf(kovra::ids::kMethod_PalvoEngine_Ray_GetPoint));
    return true;
}

// localPoint = Vector2.zero; Vector3 world;
// if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, cam, out world)) return false;
// localPoint = rect.InverseTransformPoint(world); return true;
bool PalvoEngine_RectTransformUtility_ScreenPointToLocalPointInRectangle(PalvoEngine_RectTransform* rect, PalvoEngine_Vector2 screenPoint,
                                                                         PalvoEngine_Camera* cam, PalvoEngine_Vector2* localPoint, const KovraMethodInfo*)
{
    *NullCheck(localPoint) = PalvoEngine_Vector2_get_zero(MethodOf(kovra::ids::kMethod_PalvoEngine_Vector2_get_zero));
    PalvoEngine_Vector3 world = {};
    // The world-space method does the hit test and also checks rect for null, so rect can be used
    // without another check after it succeeds. On failure localPoint stays zero.
    if (!PalvoEngine_RectTransformUtility_ScreenPointToWorldPointInRectangle(
            rect, screenPoint, cam, &world, MethodOf(kovra::ids::kMethod_PalvoEngine_RectTransformUtility_ScreenPointToWorldPointInRectangle)))
        return false;
    // The point lies on the plane through the rectangle's position, so in local space its z is
    // zero apart from rounding. The conversion to two components below therefore loses nothing of
    // use.
    const PalvoEngine_Vector3 local =
        PalvoEngine_Transform_InverseTransformPoint(rect, world, MethodOf(kovra::ids::kMethod_PalvoEngine_Transform_InverseTransformPoint));
    *localPoint = PalvoEngine_Vector2_op_Implicit_Vector3(local, MethodOf(kovra::ids::kMethod_PalvoEngine_Vector2_op_Implicit_Vector3));
    return true;
}

// The mirror image of the layout along one axis: the pivot always, and unless the positioning is
// kept, the position and the anchors.
void PalvoEngine_RectTransformUtility_FlipLayoutOnAxis(PalvoEngine_RectTransform* rect, int32_t axis, bool keepPositioning, bool recursive,
                                                       const KovraMethodInfo*)
{
    // A null or destroyed rectangle is ignored quietly, without raising.
    if (IsNull(rect))
        return;
    // Descendants are flipped before this rectangle changes. Each one works on its own pivot,
    // anchors and anchored position, and reads nothing from its parent here.
    if (recursive)
        FlipChildren(rect, &FlipOnAxisRecursively, axis);
    PalvoEngine_Vector2 pivot = Pivot(rect);
    // Mirrors the pivot within the unit range on the chosen axis only: 0.25 becomes 0.75, and 0.5
    // stays where it is. The other component is written back unchanged.
    SetComponent(&pivot, axis, 1.0f - Component(pivot, axis));
    SetPivot(rect, pivot);
    // Stops after the pivot for this rectangle alone; its children, when recursion was asked for,
    // have already been flipped in full.
    if (keepPositioning)
        return;
    PalvoEngine_Vector2 position = AnchoredPosition(rect);
    // The anchored position changes sign on the axis, so an offset of 40 becomes -40.
    SetComponent(&position, axis, -Component(position, axis));
    SetAnchoredPosition(rect, position);
    PalvoEngine_Vector2 anchorMin = AnchorMin(rect);
    PalvoEngine_Vector2 anchorMax = AnchorMax(rect);
    // The old minimum must be saved because the next line overwrites it. With anchors 0.1 and 0.4
    // the result is a minimum of 0.6 and a maximum of 0.9. Without the saved value the maximum
    // would be computed from 0.6 and come out as 0.4, below the minimum.
    const float oldMin = Component(anchorMin, axis);
    SetComponent(&anchorMin, axis, 1.0f - Component(anchorMax, axis));
    SetComponent(&anchorMax, axis, 1.0f - oldMin);
    // Both anchors were read and computed in local copies before either is stored, so the first
    // setter cannot influence the value used for the second.
    SetAnchorMin(rect, anchorMin);
    SetAnchorMax(rect, anchorMax);
}

// x and y swapped: pivot and size always, position and anchors unless the positioning is kept.
void PalvoEngine_RectTransformUtility_FlipLayoutAxes(PalvoEngine_RectTransform* rect, bool keepPositioning, bool recursive, const KovraMethodInfo*)
{
    if (IsNull(rect))
        return;
    // The 0 only fills the axis parameter, which FlipAxesRecursively ignores.
    if (recursive)
        FlipChildren(rect, &FlipAxesRecursively, 0);
    SetPivot(rect, Transposed(Pivot(rect)));
    // Size is exchanged too, unlike in the mirror along one axis, where the extent does not
    // change. A size delta of (200, 50) becomes (50, 200).
    SetSizeDelta(rect, Transposed(SizeDelta(rect)));
    if (keepPositioning)
        return;
    // Both anchors are transposed in the same way, so a minimum not above its maximum on x gives
    // the same relation on y, and the other way round. Transposing again brings back the earlier
    // values.
    SetAnchoredPosition(rect, Transposed(AnchoredPosition(rect)));
    SetAnchorMin(rect, Transposed(AnchorMin(rect)));
    SetAnchorMax(rect, Transposed(AnchorMax(rect)));
}

PalvoEngine_Vector2 PalvoEngine_RectTransformUtility_GetTransposed(PalvoEngine_Vector2 input, const KovraMethodInfo*)
{
    return PalvoEngine_Vector2{input.y, input.x};
}
