#pragma once
// What the layout code shares: a rectangle transform's stored values read and written through its
// struct properties, and a Vector2's components through its indexer (so a bad axis raises the
// indexer's exception).
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

namespace palvo_layout
{
using namespace kovra::vm::translated;

inline PalvoEngine_Vector2 AnchorMin(PalvoEngine_RectTransform* rect)
{
    return PalvoEngine_RectTransform_get_anchorMin(rect, MethodOf(kovra::ids::kMethod_PalvoEngine_RectTransform_get_anchorMin));
}

inline PalvoEngine_Vector2 AnchorMax(PalvoEngine_RectTransform* rect)
{
    return PalvoEngine_RectTransform_get_anchorMax(rect, MethodOf(kovra::ids::kMethod_PalvoEngine_RectTransform_get_anchorMax));
}

inline PalvoEngine_Vector2 AnchoredPosition(PalvoEngine_RectTransform* rect)
{
    return PalvoEngine_RectTransform_get_anchoredPosition(rect, MethodOf(kovra::ids::kMethod_PalvoEngine_RectTransform_get_anchoredPosition));
}

inline PalvoEngine_Vector2 SizeDelta(PalvoEngine_RectTransform* rect)
{
    return PalvoEngine_RectTransform_get_sizeDelta(rect, MethodOf(kovra::ids::kMethod_PalvoEngine_RectTransform_get_sizeDelta));
}

inline PalvoEngine_Vector2 Pivot(PalvoEngine_RectTransform* rect)
{
    return PalvoEngine_RectTransform_get_pivot(rect, MethodOf(kovra::ids::kMethod_PalvoEngine_RectTransform_get_pivot));
}

inline void SetAnchorMin(PalvoEngine_RectTransform* rect, PalvoEngine_Vector2 value)
{
    PalvoEngine_RectTransform_set_anchorMin(rect, value, MethodOf(kovra::ids::kMethod_PalvoEngine_RectTransform_set_anchorMin));
}

inline void SetAnchorMax(PalvoEngine_RectTransform* rect, PalvoEngine_Vector2 value)
{
    PalvoEngine_RectTransform_set_anchorMax(rect, value, MethodOf(kovra::ids::kMethod_PalvoEngine_RectTransform_set_anchorMax));
}

inline void SetAnchoredPosition(PalvoEngine_RectTransform* rect, PalvoEngine_Vector2 value)
{
    PalvoEngine_RectTransform_set_anchoredPosition(rect, value, MethodOf(kovra::ids::kMethod_PalvoEngine_RectTransform_set_anchoredPosition));
}

inline void SetSizeDelta(PalvoEngine_RectTransform* rect, PalvoEngine_Vector2 value)
{
    PalvoEngine_RectTransform_set_sizeDelta(rect, value, MethodOf(kovra::ids::kMethod_PalvoEngine_RectTransform_set_sizeDelta));
}

inline void SetPivot(PalvoEngine_RectTransform* rect, PalvoEngine_Vector2 value)
{
    PalvoEngine_RectTransform_set_pivot(rect, value, MethodOf(kovra::ids::kMethod_PalvoEngine_RectTransform_set_pivot));
}

inline float Component(PalvoEngine_Vector2 v, int32_t index)
{
    return PalvoEngine_Vector2_get_Item(&v, index, MethodOf(kovra::ids::kMethod_PalvoEngine_Vector2_get_Item));
}

inline void SetComponent(PalvoEngine_Vector2* v, int32_t index, float value)
{
    PalvoEngine_Vector2_set_Item(v, index, value, MethodOf(kovra::ids::kMethod_PalvoEngine_Vector2_set_Item));
}
}
