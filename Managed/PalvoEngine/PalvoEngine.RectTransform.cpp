// Hand-written translated code of PalvoEngine.RectTransform beyond its struct properties (which
// kovragen writes): the reapply event, corners, offsets and the edge and size helpers. Components
// go through the Vector2 indexer, so an axis outside 0-1 raises its exception.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "Managed/PalvoEngine/EventHelpers.h"
#include "Managed/PalvoEngine/LayoutHelpers.h"

using namespace kovra::vm::translated;
using namespace palvo_layout;

namespace
{
using Handler = PalvoEngine_RectTransform_ReapplyDrivenProperties;

// Hands out the address of the static field, not the handler in it, because adding and removing
// must replace the stored value while sending must load it atomically.
Handler** ReapplyField()
{
    return &StaticFields<PalvoEngine_RectTransform_StaticFields>(ClassOf(kovra::ids::kType_PalvoEngine_RectTransform))->reapplyDrivenProperties;
}

PalvoEngine_Vector2 Scale(PalvoEngine_Vector2 a, PalvoEngine_Vector2 b)
{
    return PalvoEngine_Vector2_Scale(a, b, MethodOf(kovra::ids::kMethod_PalvoEngine_Vector2_Scale));
}

PalvoEngine_Vector2 Add(PalvoEngine_Vector2 a, PalvoEngine_Vector2 b)
{
    return PalvoEngine_Vector2_op_Addition(a, b, MethodOf(kovra::ids::kMethod_PalvoEngine_Vector2_op_Addition));
}

PalvoEngine_Vector2 Subtract(PalvoEngine_Vector2 a, PalvoEngine_Vector2 b)
{
    return PalvoEngine_Vector2_op_Subtraction(a, b, MethodOf(kovra::ids::kMethod_PalvoEngine_Vector2_op_Subtraction));
}

// Turns a pivot into the share of the size that lies beyond it on each axis: a pivot of (0.25,
// 0.5) gives (0.75, 0.5). The offsets to the upper right corner are built on this.
PalvoEngine_Vector2 OneMinus(PalvoEngine_Vector2 v)
{
    return Subtract(PalvoEngine_Vector2_get_one(MethodOf(kovra::ids::kMethod_PalvoEngine_Vector2_get_one)), v);
}

// if (corners == null || corners.Length < 4) { Debug.LogError(message); return false; }
bool HoldsFourCorners(KovraArray* corners, int32_t message)
{
    // The null test has to come first, since length is read through the pointer. Longer arrays
    // pass; the callers then use only elements 0 to 3.
    if (corners != nullptr && corners->length >= 4)
        return true;
    // A bad array is logged, not raised, and both callers return on false, so the caller's array
    // stays as it was. The message is a parameter because each caller names its own literal.
    PalvoEngine_Debug_LogError_Object(As<System_Object>(Literal(message)), MethodOf(kovra::ids::kMethod_PalvoEngine_Debug_LogError_Object));
    return false;
}
}

void PalvoEngine_DrivenPropertyTracker_Add(PalvoEngine_DrivenPropertyTracker*, PalvoEngine_Object*, PalvoEngine_RectTransform*, int32_t,
                                           const KovraMethodInfo*)
{
}

void PalvoEngine_DrivenPropertyTracker_Clear(PalvoEngine_DrivenPropertyTracker*, const KovraMethodInfo*)
{
}

void PalvoEngine_RectTransform__ctor(PalvoEngine_RectTransform* __this, const KovraMethodInfo*)
{
    PalvoEngine_Transform__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Transform__ctor));
}

void PalvoEngine_RectTransform_add_reapplyDrivenProperties(Handler* value, const KovraMethodInfo*)
{
    // The last argument picks the direction: true here adds the handler, false in the remove
    // method takes it away. Both must pass the same field and the same delegate type.
    palvo_events::ChangeStaticEvent(ReapplyField(), value, kovra::ids::kType_PalvoEngine_RectTransform_ReapplyDrivenProperties, true);
}

void PalvoEngine_RectTransform_remove_reapplyDrivenProperties(Handler* value, const KovraMethodInfo*)
{
    palvo_events::ChangeStaticEvent(ReapplyField(), value, kovra::ids::kType_PalvoEngine_RectTransform_ReapplyDrivenProperties, false);
}

// if (reapplyDrivenProperties != null) reapplyDrivenProperties(driven);
void PalvoEngine_RectTransform_SendReapplyDrivenProperties(PalvoEngine_RectTransform* driven, const KovraMethodInfo*)
{
    // Loaded once into a local, so the test and the call see the same handler even if another
    // thread removes it in between. Acquire order keeps the reads made through the handler from
    // moving ahead of this load.
    Handler* handler = __atomic_load_n(ReapplyField(), __ATOMIC_ACQUIRE);
    if (handler != nullptr)
        PalvoEngine_RectTransform_ReapplyDrivenProperties_Invoke(handler, driven,
                                                                 MethodOf(kovra::ids::kMethod_PalvoEngine_RectTransform_ReapplyDrivenProperties_Invoke));
}

// Bottom-left, top-left, top-right, bottom-right of the rectangle, z 0; elements past the fourth
// stay as they are.
void PalvoEngine_RectTransform_GetLocalCorners(PalvoEngine_RectTransform* __this, KovraArray* fourCornersArray, const KovraMethodInfo*)
{
    // Tested before the rectangle is asked for, so a rejected array costs no layout work and gets
    // no partial result.
    if (!HoldsFourCorners(fourCornersArray, kovra::ids::kLiteral_LocalCornersTooFew))
        return;
    PalvoEngine_Rect r = PalvoEngine_RectTransform_get_rect(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_RectTransform_get_rect));
    const float x = PalvoEngine_Rect_get_x(&r, MethodOf(kovra::ids::kMethod_PalvoEngine_Rect_get_x));
    const float y = PalvoEngine_Rect_get_y(&r, MethodOf(kovra::ids::kMethod_PalvoEngine_Rect_get_y));
    // The rectangle keeps a corner and a size, so the far sides are sums: x -50 with width 100
    // gives right 50. A negative width puts right below x, and the corners are not reordered for
    // it.
    const float right = x + PalvoEngine_Rect_get_width(&r, MethodOf(kovra::ids::kMethod_PalvoEngine_Rect_get_width));
    const float top = y + PalvoEngine_Rect_get_height(&r, MethodOf(kovra::ids::kMethod_PalvoEngine_Rect_get_height));
    // The four stores walk around the outline, so neighbouring elements differ in one coordinate
    // only. Code that reads the corners by index relies on this order.
    StoreValue<PalvoEngine_Vector3>(fourCornersArray, 0, PalvoEngine_Vector3{x, y, 0.0f});
    StoreValue<PalvoEngine_Vector3>(fourCornersArray, 1, PalvoEngine_Vector3{x, top, 0.0f});
    StoreValue<PalvoEngine_Vector3>(fourCornersArray, 2, PalvoEngine_Vector3{right, top, 0.0f});
    StoreValue<PalvoEngine_Vector3>(fourCornersArray, 3, PalvoEngine_Vector3{right, y, 0.0f});
}

void PalvoEngine_RectTransform_GetWorldCorners(PalvoEngine_RectTransform* __this, KovraArray* fourCornersArray, const KovraMethodInfo*)
{
    // This test is needed although GetLocalCorners makes the same one: that method returns
    // nothing, so after a failure there the loop below would still run over a null or short array.
    // Testing here also logs the world message, and only once.
    if (!HoldsFourCorners(fourCornersArray, kovra::ids::kLiteral_WorldCornersTooFew))
        return;
    // The caller's array doubles as working space: it holds the local corners first, and the loop
    // then replaces them in place.
    PalvoEngine_RectTransform_GetLocalCorners(__this, fourCornersArray, MethodOf(kovra::ids::kMethod_PalvoEngine_RectTransform_GetLocalCorners));
    PalvoEngine_Transform* t = PalvoEngine_Component_get_transform(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Component_get_transform));
    // Bounded by 4, not by the array's length, because only those elements were filled with local
    // corners; transforming later ones would change data that belongs to the caller.
    for (int32_t i = 0; i < 4; ++i)
    {
        // Read before the store to the same index. No corner depends on another, so overwriting
        // one as the loop goes does not disturb the rest.
        const PalvoEngine_Vector3 local = LoadElement<PalvoEngine_Vector3>(fourCornersArray, i);
        StoreValue<PalvoEngine_Vector3>(
            fourCornersArray, i,
            PalvoEngine_Transform_TransformPoint(NullCheck(t), local, MethodOf(kovra::ids::kMethod_PalvoEngine_Transform_TransformPoint)));
    }
}

// anchoredPosition - Vector2.Scale(sizeDelta, pivot)
PalvoEngine_Vector2 PalvoEngine_RectTransform_get_offsetMin(PalvoEngine_RectTransform* __this, const KovraMethodInfo*)
{
    // Steps back from the pivot point by the pivot's share of the size. Position (10, 20), size
    // (100, 50) and pivot (0.5, 0.5) give (-40, -5).
    const PalvoEngine_Vector2 position = AnchoredPosition(__this);
    return Subtract(position, Scale(SizeDelta(__this), Pivot(__this)));
}

// Vector2 d = value - (anchoredPosition - Vector2.Scale(sizeDelta, pivot));
// sizeDelta -= d; anchoredPosition += Vector2.Scale(d, Vector2.one - pivot);
void PalvoEngine_RectTransform_set_offsetMin(PalvoEngine_RectTransform* __this, PalvoEngine_Vector2 value, const KovraMethodInfo*)
{
    const PalvoEngine_Vector2 position = AnchoredPosition(__this);
    // How far the lower left corner has to move, measured from the offsetMin that the current
    // values give. It must be taken before either property is written.
    const PalvoEngine_Vector2 d = Subtract(value, Subtract(position, Scale(SizeDelta(__this), Pivot(__this))));
    // Moving the lower left corner by d takes d off the size, which is half of what keeps the
    // upper right corner in place; the position change below is the other half.
    SetSizeDelta(__this, Subtract(SizeDelta(__this), d));
    const PalvoEngine_Vector2 moved = AnchoredPosition(__this);
    // With x position 10, size 100 and pivot 0.5, offsetMin is -40. Setting -20 gives d 20, size
    // 80 and position 10 + 20 * 0.5 = 20: the near side is now 20 - 40 = -20 and the far side is
    // still 60.
    SetAnchoredPosition(__this, Add(moved, Scale(d, OneMinus(Pivot(__this)))));
}

// anchoredPosition + Vector2.Scale(sizeDelta, Vector2.one - pivot)
PalvoEngine_Vector2 PalvoEngine_RectTransform_get_offsetMax(PalvoEngine_RectTransform* __this, const KovraMethodInfo*)
{
    // Steps forward from the pivot point by the remaining share of the size: x position 10, size
    // 100 and pivot 0.25 give 10 + 75 = 85.
    const PalvoEngine_Vector2 position = AnchoredPosition(__this);
    return Add(position, Scale(SizeDelta(__this), OneMinus(Pivot(__this))));
}

// Vector2 d = value - (anchoredPosition + Vector2.Scale(sizeDelta, Vector2.one - pivot));
// sizeDelta += d; anchoredPosition += Vector2.Scale(d, pivot);
void PalvoEngine_RectTransform_set_offsetMax(PalvoEngine_RectTransform* __this, PalvoEngine_Vector2 value, const KovraMethodInfo*)
{
    const PalvoEngine_Vector2 position = AnchoredPosition(__this);
    // The same measure as in set_offsetMin, but for the upper right corner, so here a positive d
    // makes the rectangle larger.
    const PalvoEngine_Vector2 d = Subtract(value, Add(position, Scale(SizeDelta(__this), OneMinus(Pivot(__this)))));
    SetSizeDelta(__this, Add(SizeDelta(__this), d));
    const PalvoEngine_Vector2 moved = AnchoredPosition(__this);
    // The pivot itself is the weight here, since the lower left corner is the one that stays.
    // Position 10, size 100, pivot 0.25 and a new offsetMax of 105 give d 20, size 120 and
    // position 15; the near side remains at -15.
    SetAnchoredPosition(__this, Add(moved, Scale(d, Pivot(__this))));
}

// int axis = edge == Top || edge == Bottom ? 1 : 0; bool end = edge == Top || edge == Right;
// the anchors of that axis go to the far (1) or near (0) side, the size is set, and the position
// puts the rectangle inset from that edge.
void PalvoEngine_RectTransform_SetInsetAndSizeFromParentEdge(PalvoEngine_RectTransform* __this, int32_t edge, float inset, float size,
                                                            const KovraMethodInfo*)
{
    // Edges 2 (top) and 3 (bottom) work on the vertical axis. Every other value, not just 0 and 1,
    // falls to the horizontal one, so the axis is 0 or 1 and the indexer cannot raise here.
    const int32_t axis = edge == 2 || edge == 3 ? 1 : 0;
    // Top and right are the far edges. An edge value outside 0-3 is therefore treated like the
    // left edge, 0.
    const bool end = edge == 2 || edge == 1;
    const float anchor = end ? 1.0f : 0.0f;
    // The whole vector is read, one component replaced and the vector written back, here and for
    // the three properties below, so the other axis keeps its layout.
    PalvoEngine_Vector2 anchorMin = AnchorMin(__this);
    SetComponent(&anchorMin, axis, anchor);
    SetAnchorMin(__this, anchorMin);
    PalvoEngine_Vector2 anchorMax = AnchorMax(__this);
    SetComponent(&anchorMax, axis, anchor);
    SetAnchorMax(__this, anchorMax);
    PalvoEngine_Vector2 sizeDelta = SizeDelta(__this);
    // The size can be stored as it is because both anchors of this axis now coincide: with no span
    // between them, nothing of the parent's size is added to sizeDelta.
    SetComponent(&sizeDelta, axis, size);
    SetSizeDelta(__this, sizeDelta);
    PalvoEngine_Vector2 position = AnchoredPosition(__this);
    const float pivot = Component(Pivot(__this), axis);
    // The inset points inward, so it is negative from a far edge. Inset 10, size 100 and pivot
    // 0.25 give -10 - 75 = -85 from the far edge, which leaves the far side at -85 + 75 = -10;
    // from the near edge they give 25 + 10 = 35.
    SetComponent(&position, axis, end ? -inset - (1.0f - pivot) * size : pivot * size + inset);
    SetAnchoredPosition(__this, position);
}

// Vector2 s = sizeDelta; s[axis] = size - GetParentSize()[axis] * (anchorMax[axis] - anchorMin[axis]); sizeDelta = s;
void PalvoEngine_RectTransform_SetSizeWithCurrentAnchors(PalvoEngine_RectTransform* __this, int32_t axis, float size, const KovraMethodInfo*)
{
    PalvoEngine_Vector2 sizeDelta = SizeDelta(__this);
    const PalvoEngine_Vector2 parentSize =
        PalvoEngine_RectTransform_GetParentSize(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_RectTransform_GetParentSize));
    // The first use of the caller's axis. A bad one raises here, before SetSizeDelta, so the
    // rectangle is left unchanged.
    const float parent = Component(parentSize, axis);
    const float anchorMax = Component(AnchorMax(__this), axis);
    const float span = anchorMax - Component(AnchorMin(__this), axis);
    // sizeDelta holds only what the anchors do not supply. With a parent of 400 and anchors at
    // 0.25 and 0.75, the span supplies 200, so a size of 300 stores 100 and a size of 150 stores
    // -50. With equal anchors or a zero parent size the size is stored as given.
    SetComponent(&sizeDelta, axis, size - parent * span);
    SetSizeDelta(__this, sizeDelta);
}

// RectTransform parent = this.parent as RectTransform; return parent ? parent.rect.size : Vector2.zero;
PalvoEngine_Vector2 PalvoEngine_RectTransform_GetParentSize(PalvoEngine_RectTransform* __this, const KovraMethodInfo*)
{
    PalvoEngine_Transform* parentTransform = PalvoEngine_Transform_get_parent(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Transform_get_parent));
    // A parent that is a plain Transform comes out of this cast as null and is then handled like
    // no parent at all.
    auto* parent = AsInstance<PalvoEngine_RectTransform>(reinterpret_cast<KovraObject*>(parentTransform),
                                                         ClassOf(kovra::ids::kType_PalvoEngine_RectTransform));
    // Asks the engine's own conversion to bool instead of comparing the pointer, as the script's
    // conditional does. Zero is a usable answer: SetSizeWithCurrentAnchors then stores the
    // requested size itself.
    if (!PalvoEngine_Object_op_Implicit(parent, MethodOf(kovra::ids::kMethod_PalvoEngine_Object_op_Implicit)))
        return PalvoEngine_Vector2_get_zero(MethodOf(kovra::ids::kMethod_PalvoEngine_Vector2_get_zero));
    PalvoEngine_Rect rect = PalvoEngine_RectTransform_get_rect(parent, MethodOf(kovra::ids::kMethod_PalvoEngine_RectTransform_get_rect));
    return PalvoEngine_Rect_get_size(&rect, MethodOf(kovra::ids::kMethod_PalvoEngine_Rect_get_size));
}
