// Hand-written translated code of the content size fitter and the aspect ratio fitter. The tracker
// of driven properties keeps nothing at run time, so nothing is announced to it or forgotten.
#include "Managed/PalvoEngine.UI/Core/UICode.h"

using namespace kovra::vm::translated;
using namespace palvo_ui;

namespace
{
using Content = PalvoEngine_UI_ContentSizeFitter;
using Aspect = PalvoEngine_UI_AspectRatioFitter;

// A null transform gives null before the type check is reached, so callers may pass the result of
// a parent or transform lookup straight in.
PalvoEngine_RectTransform* AsRect(PalvoEngine_Transform* t)
{
    return t ? AsInstance<PalvoEngine_RectTransform>(t, ClassOf(kovra::ids::kType_PalvoEngine_RectTransform)) : nullptr;
}

// Fills the caller's cache field on first use and again once the cached object is no longer live,
// so later calls skip the transform lookup. Both fitters pass their own m_Rect field. The result
// can still be null when AsRect yields null.
PalvoEngine_RectTransform* OwnRect(PalvoEngine_UI_UIComponent* c, PalvoEngine_RectTransform** cache)
{
    if (!IsLive(*cache)) *cache = AsRect(PalvoEngine_Component_get_transform(c, MethodOf(kovra::ids::kMethod_PalvoEngine_Component_get_transform)));
    return *cache;
}

// The call goes through the virtual slot, so an override of IsActive in a derived type decides,
// not the base version.
bool Active(PalvoEngine_UI_UIComponent* c)
{
    using F = bool (*)(void*, const KovraMethodInfo*);
    auto active = VirtualCall<F>(NullCheck(c), kovra::ids::kSlot_PalvoEngine_UI_UIComponent_IsActive);
    return active.function(active.receiver, active.method);
}

void Mark(PalvoEngine_RectTransform* rect)
{
    PalvoEngine_UI_LayoutRebuilder_MarkLayoutForRebuild(rect, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_LayoutRebuilder_MarkLayoutForRebuild));
}

PalvoEngine_Rect RectOf(PalvoEngine_RectTransform* rect)
{
    return PalvoEngine_RectTransform_get_rect(NullCheck(rect), MethodOf(kovra::ids::kMethod_PalvoEngine_RectTransform_get_rect));
}

// Axis 0 is the width and axis 1 the height, here and in the rest of the layout code.
void SetSize(PalvoEngine_RectTransform* rect, int32_t axis, float size)
{
    PalvoEngine_RectTransform_SetSizeWithCurrentAnchors(rect, axis, size, MethodOf(kovra::ids::kMethod_PalvoEngine_RectTransform_SetSizeWithCurrentAnchors));
}

PalvoEngine_Vector2 V(float x, float y)
{
    PalvoEngine_Vector2 v;
    v.x = x;
    v.y = y;
    return v;
}
}

// ---- ContentSizeFitter ---------------------------------------------------------------------------
void PalvoEngine_UI_ContentSizeFitter__ctor(Content* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_UIComponent__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_UIComponent__ctor));
}

int32_t PalvoEngine_UI_ContentSizeFitter_get_horizontalFit(Content* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_HorizontalFit; }
int32_t PalvoEngine_UI_ContentSizeFitter_get_verticalFit(Content* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_VerticalFit; }

// Both fit setters mark the layout only when the helper returns true. The new size is not applied
// here but when SetLayoutHorizontal or SetLayoutVertical runs.
void PalvoEngine_UI_ContentSizeFitter_set_horizontalFit(Content* __this, int32_t value, const KovraMethodInfo*)
{
    if (PalvoEngine_UI_SetPropertyUtility_SetStruct_Int32(&NullCheck(__this)->m_HorizontalFit, value, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_SetPropertyUtility_SetStruct_Int32)))
        PalvoEngine_UI_ContentSizeFitter_SetDirty(__this, nullptr);
}

void PalvoEngine_UI_ContentSizeFitter_set_verticalFit(Content* __this, int32_t value, const KovraMethodInfo*)
{
    if (PalvoEngine_UI_SetPropertyUtility_SetStruct_Int32(&NullCheck(__this)->m_VerticalFit, value, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_SetPropertyUtility_SetStruct_Int32)))
        PalvoEngine_UI_ContentSizeFitter_SetDirty(__this, nullptr);
}

PalvoEngine_RectTransform* PalvoEngine_UI_ContentSizeFitter_get_rectTransform(Content* __this, const KovraMethodInfo*)
{
    return OwnRect(NullCheck(__this), &__this->m_Rect);
}

void PalvoEngine_UI_ContentSizeFitter_OnEnable(Content* __this, const KovraMethodInfo*)
{
    // The base step comes first because SetDirty does nothing while the component reports itself
    // inactive.
    PalvoEngine_UI_UIComponent_OnEnable(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_UIComponent_OnEnable));
    PalvoEngine_UI_ContentSizeFitter_SetDirty(__this, nullptr);
}

void PalvoEngine_UI_ContentSizeFitter_OnDisable(Content* __this, const KovraMethodInfo*)
{
    // Marks directly instead of through SetDirty, so the request does not depend on the IsActive
    // test. The layout then gets a chance to settle without this fitter.
    Mark(PalvoEngine_UI_ContentSizeFitter_get_rectTransform(__this, nullptr));
    PalvoEngine_UI_UIComponent_OnDisable(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_UIComponent_OnDisable));
}

void PalvoEngine_UI_ContentSizeFitter_OnRectTransformDimensionsChange(Content* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_ContentSizeFitter_SetDirty(__this, nullptr);
}

// Mode 0 leaves the axis alone, mode 1 takes the minimum size and other values take the preferred
// size. With a minimum of 40 and a preferred size of 120, mode 1 sets 40 and mode 2 sets 120. The
// two axes have separate modes, so one can be fitted while the other stays under manual control.
void PalvoEngine_UI_ContentSizeFitter_HandleSelfFittingAlongAxis(Content* __this, int32_t axis, const KovraMethodInfo*)
{
    int32_t mode = axis == 0 ? NullCheck(__this)->m_HorizontalFit : NullCheck(__this)->m_VerticalFit;
    if (mode == 0) return;
    PalvoEngine_RectTransform* rect = PalvoEngine_UI_ContentSizeFitter_get_rectTransform(__this, nullptr);
    float size = mode == 1 ? PalvoEngine_UI_LayoutSizeLookup_GetMinSize(rect, axis, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_LayoutSizeLookup_GetMinSize))
                           : PalvoEngine_UI_LayoutSizeLookup_GetPreferredSize(rect, axis, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_LayoutSizeLookup_GetPreferredSize));
    SetSize(rect, axis, size);
}

void PalvoEngine_UI_ContentSizeFitter_SetLayoutHorizontal(Content* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_ContentSizeFitter_HandleSelfFittingAlongAxis(__this, 0, nullptr);
}

void PalvoEngine_UI_ContentSizeFitter_SetLayoutVertical(Content* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_ContentSizeFitter_HandleSelfFittingAlongAxis(__this, 1, nullptr);
}

void PalvoEngine_UI_ContentSizeFitter_SetDirty(Content* __this, const KovraMethodInfo*)
{
    // An inactive fitter asks for nothing; OnEnable calls this again once the component is
    // enabled.
    if (!Active(__this)) return;
    Mark(PalvoEngine_UI_ContentSizeFitter_get_rectTransform(__this, nullptr));
}

// ---- AspectRatioFitter ---------------------------------------------------------------------------
void PalvoEngine_UI_AspectRatioFitter__ctor(Aspect* __this, const KovraMethodInfo*)
{
    // Starts at 1, a square. UpdateRect divides by the ratio when it derives a height from a
    // width, so a field left at 0 would not give a usable size.
    NullCheck(__this)->m_AspectRatio = 1;
    PalvoEngine_UI_UIComponent__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_UIComponent__ctor));
}

int32_t PalvoEngine_UI_AspectRatioFitter_get_aspectMode(Aspect* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_AspectMode; }
float PalvoEngine_UI_AspectRatioFitter_get_aspectRatio(Aspect* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_AspectRatio; }

// Unlike the content size fitter, both setters here change the rectangle before they return,
// because SetDirty calls UpdateRect directly.
void PalvoEngine_UI_AspectRatioFitter_set_aspectMode(Aspect* __this, int32_t value, const KovraMethodInfo*)
{
    if (PalvoEngine_UI_SetPropertyUtility_SetStruct_Int32(&NullCheck(__this)->m_AspectMode, value, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_SetPropertyUtility_SetStruct_Int32)))
        PalvoEngine_UI_AspectRatioFitter_SetDirty(__this, nullptr);
}

void PalvoEngine_UI_AspectRatioFitter_set_aspectRatio(Aspect* __this, float value, const KovraMethodInfo*)
{
    if (PalvoEngine_UI_SetPropertyUtility_SetStruct_Single(&NullCheck(__this)->m_AspectRatio, value, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_SetPropertyUtility_SetStruct_Single)))
        PalvoEngine_UI_AspectRatioFitter_SetDirty(__this, nullptr);
}

PalvoEngine_RectTransform* PalvoEngine_UI_AspectRatioFitter_get_rectTransform(Aspect* __this, const KovraMethodInfo*)
{
    return OwnRect(NullCheck(__this), &__this->m_Rect);
}

void PalvoEngine_UI_AspectRatioFitter_OnEnable(Aspect* __this, const KovraMethodInfo*)
{
    // As in the other fitter, the base step precedes SetDirty, since UpdateRect returns early
    // while the component is inactive.
    PalvoEngine_UI_UIComponent_OnEnable(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_UIComponent_OnEnable));
    PalvoEngine_UI_AspectRatioFitter_SetDirty(__this, nullptr);
}

void PalvoEngine_UI_AspectRatioFitter_OnDisable(Aspect* __this, const KovraMethodInfo*)
{
    // The rectangle keeps the size and anchors last written by UpdateRect; the mark lets the
    // surrounding layout work them out again.
    Mark(PalvoEngine_UI_AspectRatioFitter_get_rectTransform(__this, nullptr));
    PalvoEngine_UI_UIComponent_OnDisable(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_UIComponent_OnDisable));
}

void PalvoEngine_UI_AspectRatioFitter_OnRectTransformDimensionsChange(Aspect* __this, const KovraMethodInfo*)
{
    // Runs on a size change of the rectangle, so the dependent side follows the side that was
    // changed.
    PalvoEngine_UI_AspectRatioFitter_UpdateRect(__this, nullptr);
}

// Acts at once rather than inside the rebuild passes. Fitting and enveloping stretch the anchors
// over the parent; the size delta then holds the difference from the parent's size.
void PalvoEngine_UI_AspectRatioFitter_UpdateRect(Aspect* __this, const KovraMethodInfo*)
{
    if (!Active(__this)) return;
    PalvoEngine_RectTransform* rect = PalvoEngine_UI_AspectRatioFitter_get_rectTransform(__this, nullptr);
    float ratio = __this->m_AspectRatio;
    switch (__this->m_AspectMode)
    {
    // The width follows the height: a height of 200 with a ratio of 1.5 gives a width of 300.
    case 2: SetSize(rect, 0, RectOf(rect).m_Height * ratio); break;
    // The height follows the width: a width of 300 with a ratio of 1.5 gives a height of 200.
    case 1: SetSize(rect, 1, RectOf(rect).m_Width / ratio); break;
    case 3:
    case 4:
    {
        // With the anchors on the parent's corners, a size delta of 0 means exactly the parent's
        // size, which is what the differences computed below build on.
        PalvoEngine_RectTransform_set_anchorMin(rect, V(0, 0), MethodOf(kovra::ids::kMethod_PalvoEngine_RectTransform_set_anchorMin));
        PalvoEngine_RectTransform_set_anchorMax(rect, V(1, 1), MethodOf(kovra::ids::kMethod_PalvoEngine_RectTransform_set_anchorMax));
        PalvoEngine_RectTransform_set_anchoredPosition(rect, V(0, 0), MethodOf(kovra::ids::kMethod_PalvoEngine_RectTransform_set_anchoredPosition));
        PalvoEngine_Vector2 delta = V(0, 0);
        PalvoEngine_Vector2 parent = PalvoEngine_UI_AspectRatioFitter_GetParentSize(__this, nullptr);
        // True when the parent is wider than the ratio asks for. A parent of 400 by 200 with a
        // ratio of 1.5 needs a width of 300 for its height, and 300 is less than 400.
        bool wide = parent.y * ratio < parent.x;
        // Mode 3 stays inside the parent and mode 4 covers it, so the same parent shape changes
        // opposite sides. For 400 by 200 and a ratio of 1.5, mode 3 sets delta.x to -100, giving
        // 300 by 200; mode 4 sets delta.y to about 66.7, giving 400 by 266.7. The other component
        // stays 0 and keeps the parent's length.
        if (wide != (__this->m_AspectMode == 3))
            delta.y = parent.x / ratio - parent.y;
        else
            delta.x = parent.y * ratio - parent.x;
        PalvoEngine_RectTransform_set_sizeDelta(rect, delta, MethodOf(kovra::ids::kMethod_PalvoEngine_RectTransform_set_sizeDelta));
        break;
    }
    // Mode 0 and unknown modes leave the rectangle as it is.
    default: break;
    }
}

PalvoEngine_Vector2 PalvoEngine_UI_AspectRatioFitter_GetParentSize(Aspect* __this, const KovraMethodInfo*)
{
    PalvoEngine_RectTransform* rect = PalvoEngine_UI_AspectRatioFitter_get_rectTransform(__this, nullptr);
    PalvoEngine_RectTransform* parent = AsRect(PalvoEngine_Transform_get_parent(NullCheck(rect), MethodOf(kovra::ids::kMethod_PalvoEngine_Transform_get_parent)));
    // Without a live parent rectangle the size is zero, and with a nonzero ratio the differences
    // in UpdateRect then come out as 0 too.
    if (!IsLive(parent)) return V(0, 0);
    PalvoEngine_Rect r = RectOf(parent);
    return V(r.m_Width, r.m_Height);
}

// Both layout passes are empty because UpdateRect has already written the size when a property or
// the rectangle changed.
void PalvoEngine_UI_AspectRatioFitter_SetLayoutHorizontal(Aspect*, const KovraMethodInfo*) {}
void PalvoEngine_UI_AspectRatioFitter_SetLayoutVertical(Aspect*, const KovraMethodInfo*) {}

void PalvoEngine_UI_AspectRatioFitter_SetDirty(Aspect* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_AspectRatioFitter_UpdateRect(__this, nullptr);
}
