// Hand-written translated code of the scroll view: bounds in the view's space, dragging and the
// wheel, the per-frame glide and spring, the normalized position and the layout passes. The tracker
// of driven properties keeps nothing at run time, so nothing is announced to it.
#include <limits>

#include "Managed/PalvoEngine.UI/Core/UICode.h"

using namespace kovra::vm::translated;
using namespace palvo_ui;
namespace ids = kovra::ids;

namespace
{
using Scroll = PalvoEngine_UI_ScrollRect;
using V2 = PalvoEngine_Vector2;
using V3 = PalvoEngine_Vector3;
using Aabb = PalvoEngine_Bounds;

// These are values of m_MovementType. The third value in use, 0, has no constant here:
// CalculateOffset answers it with a zero offset, so content in that mode can be moved without
// limit.
constexpr int32_t kElastic = 1;
constexpr int32_t kClamped = 2;
// A value of the scrollbar visibility fields, numbered separately from the movement types although
// it also happens to be 2. Visibility 0 leaves the bar's active state alone, any other value lets
// ShowIfNeeded switch it, and this one also makes the view give up room for the bar.
constexpr int32_t kExpandViewport = 2;

V2 Vec2(float x, float y)
{
    V2 v;
    v.x = x;
    v.y = y;
    return v;
}
V3 Vec3(float x, float y, float z)
{
    V3 v;
    v.x = x;
    v.y = y;
    v.z = z;
    return v;
}
// Returns a reference so that the per-axis loop in LateUpdate can write position and velocity in
// place. Any axis other than 0 means y.
float& At(V2& v, int32_t axis) { return axis == 0 ? v.x : v.y; }
float At(const V3& v, int32_t axis) { return axis == 0 ? v.x : v.y; }

Aabb MakeBox(V3 center, V3 size)
{
    Aabb b;
    PalvoEngine_Bounds__ctor(&b, center, size, nullptr);
    return b;
}
// The box is taken by value because the engine accessors want a pointer; the copy lets callers
// pass const boxes and temporaries.
V3 Min(Aabb b) { return PalvoEngine_Bounds_get_min(&b, nullptr); }
V3 Max(Aabb b) { return PalvoEngine_Bounds_get_max(&b, nullptr); }
V3 Size(Aabb b) { return PalvoEngine_Bounds_get_size(&b, nullptr); }

// Goes through the engine's operator instead of comparing fields, so the tests for "moved" and
// "zero" share one idea of equality.
bool Differs(V2 a, V2 b) { return PalvoEngine_Vector2_op_Inequality(a, b, nullptr); }
bool IsZero(V2 v) { return !Differs(v, PalvoEngine_Vector2_get_zero(nullptr)); }

// A null transform gives null here and never reaches the type test.
PalvoEngine_RectTransform* AsRect(PalvoEngine_Transform* t)
{
    return t ? AsInstance<PalvoEngine_RectTransform>(t, ClassOf(ids::kType_PalvoEngine_RectTransform)) : nullptr;
}

V2 Anchored(PalvoEngine_RectTransform* r) { return PalvoEngine_RectTransform_get_anchoredPosition(NullCheck(r), nullptr); }
PalvoEngine_Rect RectOf(PalvoEngine_RectTransform* r) { return PalvoEngine_RectTransform_get_rect(NullCheck(r), nullptr); }
PalvoEngine_Transform* ParentOf(PalvoEngine_Transform* t) { return PalvoEngine_Transform_get_parent(NullCheck(t), nullptr); }
// Uses the engine's object equality, not a comparison of raw pointers.
bool Same(KovraObject* a, KovraObject* b) { return PalvoEngine_Object_op_Equality(As<PalvoEngine_Object>(a), As<PalvoEngine_Object>(b), nullptr); }

// Dispatches through the virtual slot, so an override decides. The version in this class also
// demands a live content, which is why the wheel and drag handlers can read m_Content right after
// this test.
bool Active(Scroll* s)
{
    using F = bool (*)(void*, const KovraMethodInfo*);
    auto call = VirtualCall<F>(NullCheck(s), ids::kSlot_PalvoEngine_UI_UIComponent_IsActive);
    return call.function(call.receiver, call.method);
}

// Wheel, drag and glide move the content through this virtual call, so an override sees those
// moves. SetNormalizedPosition does not use it: it writes the local position directly.
void SetContent(Scroll* s, V2 position)
{
    using F = void (*)(void*, V2, const KovraMethodInfo*);
    auto call = VirtualCall<F>(NullCheck(s), ids::kSlot_PalvoEngine_UI_ScrollRect_SetContentAnchoredPosition);
    call.function(call.receiver, position, call.method);
}

// The normalized setters and the scrollbar listeners all end in this one virtual call; axis 0 is
// horizontal and 1 vertical.
void NormalizedSet(Scroll* s, float value, int32_t axis)
{
    using F = void (*)(void*, float, int32_t, const KovraMethodInfo*);
    auto call = VirtualCall<F>(NullCheck(s), ids::kSlot_PalvoEngine_UI_ScrollRect_SetNormalizedPosition);
    call.function(call.receiver, value, axis, call.method);
}

// Asks the getter and not the field, because m_ViewRect stays unset until the getter first
// resolves it.
PalvoEngine_RectTransform* View(Scroll* s) { return PalvoEngine_UI_ScrollRect_get_viewRect(s, nullptr); }
PalvoEngine_RectTransform* Own(Scroll* s) { return PalvoEngine_UI_ScrollRect_get_rectTransform(s, nullptr); }

// Turns the view's rect into a centre and size in the view's own space. With m_XMin -50 and
// m_Width 200 the centre is at x = 50 and the box runs from -50 to 150. Depth is zero.
Aabb ViewBox(Scroll* s)
{
    PalvoEngine_Rect r = RectOf(View(s));
    return MakeBox(Vec3(r.m_XMin + r.m_Width * 0.5f, r.m_YMin + r.m_Height * 0.5f, 0), Vec3(r.m_Width, r.m_Height, 0));
}

void MarkLayout(PalvoEngine_RectTransform* rect) { PalvoEngine_UI_LayoutRebuilder_MarkLayoutForRebuild(rect, nullptr); }
void RebuildNow(PalvoEngine_RectTransform* rect) { PalvoEngine_UI_LayoutRebuilder_ForceRebuildLayoutImmediate(rect, nullptr); }

// Stores the content box as measured, without the growth that UpdateBounds gives to small content.
// The layout passes only compare sizes, and growing content up to the view's size would not change
// those answers.
void RecomputeBounds(Scroll* s)
{
    s->m_ViewBounds = ViewBox(s);
    s->m_ContentBounds = PalvoEngine_UI_ScrollRect_GetBounds(s, nullptr);
}

V2 SizeDelta(PalvoEngine_RectTransform* r) { return PalvoEngine_RectTransform_get_sizeDelta(NullCheck(r), nullptr); }
void SetSizeDelta(PalvoEngine_RectTransform* r, V2 v) { PalvoEngine_RectTransform_set_sizeDelta(NullCheck(r), v, nullptr); }

using Bar = PalvoEngine_UI_Scrollbar;
// Makes a new delegate on each call, so removing a listener relies on a match by target and
// method, not on the identity of the delegate. Adding and removing must therefore use the same
// view and axis.
PalvoEngine_Events_ListenerDelegate_1_System_Single* BarListener(Scroll* s, int32_t axis)
{
    return As<PalvoEngine_Events_ListenerDelegate_1_System_Single>(NewDelegate(ids::kType_PalvoEngine_Events_ListenerDelegate_1_System_Single, s,
        axis == 0 ? ids::kMethod_PalvoEngine_UI_ScrollRect_SetHorizontalNormalizedPosition : ids::kMethod_PalvoEngine_UI_ScrollRect_SetVerticalNormalizedPosition));
}
// A null or destroyed bar is skipped, so callers need not test for one before attaching or
// detaching.
void Listen(Scroll* s, Bar* bar, int32_t axis, bool on)
{
    if (!IsLive(bar)) return;
    PalvoEngine_UI_Scrollbar_ScrollbarEvent* changed = PalvoEngine_UI_Scrollbar_get_onValueChanged(bar, nullptr);
    if (on)
        PalvoEngine_Events_SerializedEvent_1_System_Single_AddListener(changed, BarListener(s, axis), MethodOf(ids::kMethod_PalvoEngine_Events_SerializedEvent_1_System_Single_AddListener));
    else
        PalvoEngine_Events_SerializedEvent_1_System_Single_RemoveListener(changed, BarListener(s, axis), MethodOf(ids::kMethod_PalvoEngine_Events_SerializedEvent_1_System_Single_RemoveListener));
}
void SetBar(Scroll* s, Bar** field, Bar* value, int32_t axis)
{
    // The old bar is detached while the field still points to it; once the field is overwritten
    // nothing here could reach that bar, and it would go on driving this view.
    if (IsLive(*field)) Listen(s, *field, axis, false);
    *field = value;
    if (IsLive(value)) Listen(s, value, axis, true);
    // Comes after the assignment because the rebuild it requests caches the new bar's rect, size
    // and expand flag.
    PalvoEngine_UI_ScrollRect_SetDirtyCaching(s, nullptr);
}
PalvoEngine_GameObject* BarObject(Bar* bar) { return PalvoEngine_Component_get_gameObject(bar, nullptr); }
void ShowIfNeeded(Bar* bar, int32_t visibility, bool needed)
{
    if (!IsLive(bar) || visibility == 0) return;
    PalvoEngine_GameObject* go = BarObject(bar);
    // LateUpdate gets here each frame, so the bar is switched only when its state really differs.
    if (PalvoEngine_GameObject_get_activeSelf(go, nullptr) != needed) PalvoEngine_GameObject_SetActive(go, needed, nullptr);
}
// Sets the handle's size and position. The size is the visible share of the content, reduced by
// the distance the content is pulled past its edge.
void KeepBar(Bar* bar, float viewSize, float over, float contentSize, float value)
{
    if (!IsLive(bar)) return;
    // Content without any length counts as fully visible, which also avoids dividing by zero.
    float size = 1;
    if (contentSize > 0)
    {
        // A view of 100 over content of 400 gives a handle of 0.25; pulled 20 past the edge it
        // shrinks to 80 / 400 = 0.2.
        size = (viewSize - std::abs(over)) / contentSize;
        // A pull longer than the view would make the size negative, and content shorter than the
        // view would push it above 1.
        size = size < 0 ? 0 : size > 1 ? 1 : size;
    }
    PalvoEngine_UI_Scrollbar_set_size(bar, size, nullptr);
    PalvoEngine_UI_Scrollbar_set_value(bar, value, nullptr);
}
}

// ---- construction and properties -----------------------------------------------------------------
void PalvoEngine_UI_ScrollRect_ScrollRectEvent__ctor(PalvoEngine_UI_ScrollRect_ScrollRectEvent* __this, const KovraMethodInfo*)
{
    PalvoEngine_Events_SerializedEvent_1_PalvoEngine_Vector2__ctor(__this, MethodOf(ids::kMethod_PalvoEngine_Events_SerializedEvent_1_PalvoEngine_Vector2__ctor));
}

void PalvoEngine_UI_ScrollRect__ctor(Scroll* __this, const KovraMethodInfo*)
{
    // The defaults are stored before the base constructor runs at the end, which is the order C#
    // gives to field initializers.
    __this->m_Horizontal = true;
    __this->m_Vertical = true;
    __this->m_MovementType = kElastic;
    // Handed to SmoothDamp as its smoothing time, so a larger value makes the spring back to the
    // edge slower.
    __this->m_Elasticity = 0.1f;
    __this->m_Inertia = true;
    __this->m_DecelerationRate = 0.135f;
    __this->m_ScrollSensitivity = 1.0f;
    auto* changed = As<PalvoEngine_UI_ScrollRect_ScrollRectEvent>(NewObject(ids::kType_PalvoEngine_UI_ScrollRect_ScrollRectEvent));
    PalvoEngine_UI_ScrollRect_ScrollRectEvent__ctor(changed, nullptr);
    __this->m_OnValueChanged = changed;
    // A buffer for the four world corners, kept with the view so that GetBounds, which runs
    // several times a frame, need not allocate one.
    __this->m_Corners = NewArray(ClassOf(ids::kType_PalvoEngine_Vector3), 4);
    PalvoEngine_UI_UIComponent__ctor(__this, MethodOf(ids::kMethod_PalvoEngine_UI_UIComponent__ctor));
}

PalvoEngine_RectTransform* PalvoEngine_UI_ScrollRect_get_content(Scroll* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_Content; }
// Requests no layout. The bounds follow by themselves, since UpdateBounds reads the field anew
// each time it runs.
void PalvoEngine_UI_ScrollRect_set_content(Scroll* __this, PalvoEngine_RectTransform* value, const KovraMethodInfo*) { NullCheck(__this)->m_Content = value; }
bool PalvoEngine_UI_ScrollRect_get_horizontal(Scroll* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_Horizontal; }
void PalvoEngine_UI_ScrollRect_set_horizontal(Scroll* __this, bool value, const KovraMethodInfo*) { NullCheck(__this)->m_Horizontal = value; }
bool PalvoEngine_UI_ScrollRect_get_vertical(Scroll* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_Vertical; }
void PalvoEngine_UI_ScrollRect_set_vertical(Scroll* __this, bool value, const KovraMethodInfo*) { NullCheck(__this)->m_Vertical = value; }
int32_t PalvoEngine_UI_ScrollRect_get_movementType(Scroll* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_MovementType; }
void PalvoEngine_UI_ScrollRect_set_movementType(Scroll* __this, int32_t value, const KovraMethodInfo*) { NullCheck(__this)->m_MovementType = value; }
float PalvoEngine_UI_ScrollRect_get_elasticity(Scroll* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_Elasticity; }
void PalvoEngine_UI_ScrollRect_set_elasticity(Scroll* __this, float value, const KovraMethodInfo*) { NullCheck(__this)->m_Elasticity = value; }
bool PalvoEngine_UI_ScrollRect_get_inertia(Scroll* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_Inertia; }
void PalvoEngine_UI_ScrollRect_set_inertia(Scroll* __this, bool value, const KovraMethodInfo*) { NullCheck(__this)->m_Inertia = value; }
float PalvoEngine_UI_ScrollRect_get_decelerationRate(Scroll* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_DecelerationRate; }
void PalvoEngine_UI_ScrollRect_set_decelerationRate(Scroll* __this, float value, const KovraMethodInfo*) { NullCheck(__this)->m_DecelerationRate = value; }
float PalvoEngine_UI_ScrollRect_get_scrollSensitivity(Scroll* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_ScrollSensitivity; }
void PalvoEngine_UI_ScrollRect_set_scrollSensitivity(Scroll* __this, float value, const KovraMethodInfo*) { NullCheck(__this)->m_ScrollSensitivity = value; }
PalvoEngine_RectTransform* PalvoEngine_UI_ScrollRect_get_viewport(Scroll* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_Viewport; }
void PalvoEngine_UI_ScrollRect_set_viewport(Scroll* __this, PalvoEngine_RectTransform* value, const KovraMethodInfo*)
{
    NullCheck(__this)->m_Viewport = value;
    PalvoEngine_UI_ScrollRect_SetDirtyCaching(__this, nullptr);
}
PalvoEngine_UI_Scrollbar* PalvoEngine_UI_ScrollRect_get_horizontalScrollbar(Scroll* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_HorizontalScrollbar; }
void PalvoEngine_UI_ScrollRect_set_horizontalScrollbar(Scroll* __this, PalvoEngine_UI_Scrollbar* value, const KovraMethodInfo*) { SetBar(NullCheck(__this), &__this->m_HorizontalScrollbar, value, 0); }
PalvoEngine_UI_Scrollbar* PalvoEngine_UI_ScrollRect_get_verticalScrollbar(Scroll* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_VerticalScrollbar; }
void PalvoEngine_UI_ScrollRect_set_verticalScrollbar(Scroll* __this, PalvoEngine_UI_Scrollbar* value, const KovraMethodInfo*) { SetBar(NullCheck(__this), &__this->m_VerticalScrollbar, value, 1); }
int32_t PalvoEngine_UI_ScrollRect_get_horizontalScrollbarVisibility(Scroll* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_HorizontalScrollbarVisibility; }
// Needs the caching variant of the dirty call because UpdateCachedData folds the visibility into
// the expand flags; a plain layout request would leave those flags stale.
void PalvoEngine_UI_ScrollRect_set_horizontalScrollbarVisibility(Scroll* __this, int32_t value, const KovraMethodInfo*)
{
    NullCheck(__this)->m_HorizontalScrollbarVisibility = value;
    PalvoEngine_UI_ScrollRect_SetDirtyCaching(__this, nullptr);
}
int32_t PalvoEngine_UI_ScrollRect_get_verticalScrollbarVisibility(Scroll* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_VerticalScrollbarVisibility; }
void PalvoEngine_UI_ScrollRect_set_verticalScrollbarVisibility(Scroll* __this, int32_t value, const KovraMethodInfo*)
{
    NullCheck(__this)->m_VerticalScrollbarVisibility = value;
    PalvoEngine_UI_ScrollRect_SetDirtyCaching(__this, nullptr);
}
float PalvoEngine_UI_ScrollRect_get_horizontalScrollbarSpacing(Scroll* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_HorizontalScrollbarSpacing; }
// The spacing is read directly during layout and is not part of the cached data, so a plain layout
// request is enough.
void PalvoEngine_UI_ScrollRect_set_horizontalScrollbarSpacing(Scroll* __this, float value, const KovraMethodInfo*)
{
    NullCheck(__this)->m_HorizontalScrollbarSpacing = value;
    PalvoEngine_UI_ScrollRect_SetDirty(__this, nullptr);
}
float PalvoEngine_UI_ScrollRect_get_verticalScrollbarSpacing(Scroll* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_VerticalScrollbarSpacing; }
void PalvoEngine_UI_ScrollRect_set_verticalScrollbarSpacing(Scroll* __this, float value, const KovraMethodInfo*)
{
    NullCheck(__this)->m_VerticalScrollbarSpacing = value;
    PalvoEngine_UI_ScrollRect_SetDirty(__this, nullptr);
}
PalvoEngine_UI_ScrollRect_ScrollRectEvent* PalvoEngine_UI_ScrollRect_get_onValueChanged(Scroll* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_OnValueChanged; }
void PalvoEngine_UI_ScrollRect_set_onValueChanged(Scroll* __this, PalvoEngine_UI_ScrollRect_ScrollRectEvent* value, const KovraMethodInfo*) { NullCheck(__this)->m_OnValueChanged = value; }

// Resolves the rect that serves as the window on the content: the viewport if there is a live one,
// otherwise this object's own rect. The result is cached and looked up again once it is no longer
// live.
PalvoEngine_RectTransform* PalvoEngine_UI_ScrollRect_get_viewRect(Scroll* __this, const KovraMethodInfo*)
{
    if (!IsLive(NullCheck(__this)->m_ViewRect)) __this->m_ViewRect = __this->m_Viewport;
    if (!IsLive(__this->m_ViewRect)) __this->m_ViewRect = Own(__this);
    return __this->m_ViewRect;
}

PalvoEngine_Vector2 PalvoEngine_UI_ScrollRect_get_velocity(Scroll* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_Velocity; }
void PalvoEngine_UI_ScrollRect_set_velocity(Scroll* __this, PalvoEngine_Vector2 value, const KovraMethodInfo*) { NullCheck(__this)->m_Velocity = value; }

PalvoEngine_RectTransform* PalvoEngine_UI_ScrollRect_get_rectTransform(Scroll* __this, const KovraMethodInfo*)
{
    // Fetched on first use and again if the cached transform has been destroyed.
    if (!IsLive(NullCheck(__this)->m_Rect)) __this->m_Rect = AsRect(PalvoEngine_Component_get_transform(__this, nullptr));
    return __this->m_Rect;
}

// ---- rebuild ---------------------------------------------------------------------------------------
void PalvoEngine_UI_ScrollRect_Rebuild(Scroll* __this, int32_t executing, const KovraMethodInfo*)
{
    // Refreshes the bar rects, expand flags and bar thicknesses. SetLayoutHorizontal and
    // UpdateScrollbarLayout read them, so this stage has to come before those passes.
    if (executing == 0)
        PalvoEngine_UI_ScrollRect_UpdateCachedData(__this, nullptr);
    // Runs on the finished layout. Stages other than 0 and 2 do nothing here.
    if (executing == 2)
    {
        PalvoEngine_UI_ScrollRect_UpdateBounds(__this, nullptr);
        PalvoEngine_UI_ScrollRect_UpdateScrollbars(__this, PalvoEngine_Vector2_get_zero(nullptr), nullptr);
        // Makes the fresh layout the baseline, so that the next LateUpdate does not take the
        // rebuild itself for a scroll and raise onValueChanged.
        PalvoEngine_UI_ScrollRect_UpdatePrevData(__this, nullptr);
        // From here on EnsureLayoutHasRebuilt returns without forcing the canvases, until
        // OnDisable clears the flag.
        __this->m_HasRebuiltLayout = true;
    }
}

void PalvoEngine_UI_ScrollRect_LayoutComplete(Scroll*, const KovraMethodInfo*) {}
void PalvoEngine_UI_ScrollRect_GraphicUpdateComplete(Scroll*, const KovraMethodInfo*) {}

// Collects what the layout passes need to know about the bars, so that they do not have to look up
// transforms and parents themselves.
void PalvoEngine_UI_ScrollRect_UpdateCachedData(Scroll* __this, const KovraMethodInfo*)
{
    PalvoEngine_Transform* own = PalvoEngine_Component_get_transform(NullCheck(__this), nullptr);
    __this->m_HorizontalScrollbarRect = IsLive(__this->m_HorizontalScrollbar) ? AsRect(PalvoEngine_Component_get_transform(__this->m_HorizontalScrollbar, nullptr)) : nullptr;
    __this->m_VerticalScrollbarRect = IsLive(__this->m_VerticalScrollbar) ? AsRect(PalvoEngine_Component_get_transform(__this->m_VerticalScrollbar, nullptr)) : nullptr;
    PalvoEngine_RectTransform* hBar = __this->m_HorizontalScrollbarRect;
    PalvoEngine_RectTransform* vBar = __this->m_VerticalScrollbarRect;
    // When the view has fallen back to this object's own rect, it is not a child of itself and
    // this is false. That keeps SetLayoutHorizontal from overwriting the anchors and size of the
    // scroll view itself.
    const bool viewIsChild = Same(ParentOf(View(__this)), own);
    // A missing bar counts as a child, so that a view with a single bar can still expand.
    const bool hIsChild = !IsLive(hBar) || Same(ParentOf(hBar), own);
    const bool vIsChild = !IsLive(vBar) || Same(ParentOf(vBar), own);
    const bool allAreChildren = viewIsChild && hIsChild && vIsChild;
    // Expanding resizes the view by the bar's thickness, which only adds up when view and bars
    // share this object as their parent; one bar placed elsewhere turns it off for both axes.
    __this->m_HSliderExpand = allAreChildren && IsLive(hBar) && __this->m_HorizontalScrollbarVisibility == kExpandViewport;
    __this->m_VSliderExpand = allAreChildren && IsLive(vBar) && __this->m_VerticalScrollbarVisibility == kExpandViewport;
    // Measured from the bar's current rect; without a bar there is no thickness to reserve.
    __this->m_HSliderHeight = IsLive(hBar) ? RectOf(hBar).m_Height : 0.0f;
    __this->m_VSliderWidth = IsLive(vBar) ? RectOf(vBar).m_Width : 0.0f;
}

void PalvoEngine_UI_ScrollRect_OnEnable(Scroll* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_UIComponent_OnEnable(__this, MethodOf(ids::kMethod_PalvoEngine_UI_UIComponent_OnEnable));
    Listen(__this, __this->m_HorizontalScrollbar, 0, true);
    Listen(__this, __this->m_VerticalScrollbar, 1, true);
    // Leads to the Rebuild calls that fill the cached data and set m_HasRebuiltLayout again after
    // OnDisable has cleared it.
    PalvoEngine_UI_CanvasRebuildQueue_RegisterForLayoutRebuild(__this, nullptr);
}

void PalvoEngine_UI_ScrollRect_OnDisable(Scroll* __this, const KovraMethodInfo*)
{
    // Taken off the queue first, so that no rebuild stays pending for a view being switched off.
    PalvoEngine_UI_CanvasRebuildQueue_UnregisterForRebuild(__this, nullptr);
    Listen(__this, __this->m_HorizontalScrollbar, 0, false);
    Listen(__this, __this->m_VerticalScrollbar, 1, false);
    // Forces a new layout before the first scroll after the view is enabled again, since sizes may
    // have changed in the meantime.
    __this->m_HasRebuiltLayout = false;
    // Otherwise the old glide would resume when the view is enabled again.
    __this->m_Velocity = PalvoEngine_Vector2_get_zero(nullptr);
    // Marks the layout directly; SetDirty would ask Active first and could drop the request while
    // the component is going down.
    MarkLayout(Own(__this));
    PalvoEngine_UI_UIComponent_OnDisable(__this, MethodOf(ids::kMethod_PalvoEngine_UI_UIComponent_OnDisable));
}

// This is the implementation behind Active for this class. Without a live content the view counts
// as inactive, so input and dirty requests are ignored.
bool PalvoEngine_UI_ScrollRect_IsActive(Scroll* __this, const KovraMethodInfo*)
{
    return PalvoEngine_UI_UIComponent_IsActive(__this, MethodOf(ids::kMethod_PalvoEngine_UI_UIComponent_IsActive)) && IsLive(__this->m_Content);
}

void PalvoEngine_UI_ScrollRect_EnsureLayoutHasRebuilt(Scroll* __this, const KovraMethodInfo*)
{
    // Before the first finished rebuild the bounds mean nothing, so a layout is forced at once. It
    // is not forced while the queue is already rebuilding, because that would start a layout from
    // inside another one.
    if (!NullCheck(__this)->m_HasRebuiltLayout && !PalvoEngine_UI_CanvasRebuildQueue_IsRebuildingLayout(nullptr))
        PalvoEngine_Canvas_ForceUpdateCanvases(nullptr);
}

// Clears only the speed. Elastic content lying past its edge still springs back, because
// LateUpdate also acts on a non-zero offset.
void PalvoEngine_UI_ScrollRect_StopMovement(Scroll* __this, const KovraMethodInfo*) { NullCheck(__this)->m_Velocity = PalvoEngine_Vector2_get_zero(nullptr); }

// ---- input -----------------------------------------------------------------------------------------
void PalvoEngine_UI_ScrollRect_OnScroll(Scroll* __this, PalvoEngine_UI_PointerEventInfo* data, const KovraMethodInfo*)
{
    if (!Active(__this)) return;
    // The layout must be finished and the bounds measured before the move, since the clamping
    // below works from the stored bounds.
    PalvoEngine_UI_ScrollRect_EnsureLayoutHasRebuilt(__this, nullptr);
    PalvoEngine_UI_ScrollRect_UpdateBounds(__this, nullptr);
    V2 delta = NullCheck(data)->scrollDelta;
    // A positive wheel y has to lower the content's y, which brings its upper part into view.
    delta.y = -delta.y;
    if (__this->m_Vertical && !__this->m_Horizontal)
    {
        // With only the vertical axis on, the stronger wheel direction drives it, so a sideways
        // wheel scrolls too. A scrollDelta of (3, 1) becomes (3, -1) after the flip and ends as
        // (0, 3).
        if (std::abs(delta.x) > std::abs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (__this->m_Horizontal && !__this->m_Vertical)
    {
        // The same for a horizontal view: a plain wheel, which reports only y, still scrolls it,
        // using the already flipped y.
        if (std::abs(delta.y) > std::abs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    const V2 current = Anchored(__this->m_Content);
    V2 position = Vec2(current.x + delta.x * __this->m_ScrollSensitivity, current.y + delta.y * __this->m_ScrollSensitivity);
    if (__this->m_MovementType == kClamped)
    {
        // Only clamped movement is cut at the edge here. Elastic content may overshoot for the
        // moment, and LateUpdate springs it back.
        const V2 offset = PalvoEngine_UI_ScrollRect_CalculateOffset(__this, Vec2(position.x - current.x, position.y - current.y), nullptr);
        position = Vec2(position.x + offset.x, position.y + offset.y);
    }
    SetContent(__this, position);
    PalvoEngine_UI_ScrollRect_UpdateBounds(__this, nullptr);
}

void PalvoEngine_UI_ScrollRect_OnInitializePotentialDrag(Scroll* __this, PalvoEngine_UI_PointerEventInfo* eventData, const KovraMethodInfo*)
{
    if (NullCheck(eventData)->button != 0) return;
    // A press with button 0 halts a running glide even if no drag follows. OnBeginDrag does not
    // reset the speed itself.
    NullCheck(__this)->m_Velocity = PalvoEngine_Vector2_get_zero(nullptr);
}

void PalvoEngine_UI_ScrollRect_OnBeginDrag(Scroll* __this, PalvoEngine_UI_PointerEventInfo* eventData, const KovraMethodInfo*)
{
    if (NullCheck(eventData)->button != 0 || !Active(__this)) return;
    PalvoEngine_UI_ScrollRect_UpdateBounds(__this, nullptr);
    // The fallback if the pointer cannot be projected onto the view: the drag is then measured
    // from the origin of the view's space.
    __this->m_PointerStartLocalCursor = PalvoEngine_Vector2_get_zero(nullptr);
    V2 local{};
    if (PalvoEngine_RectTransformUtility_ScreenPointToLocalPointInRectangle(View(__this), eventData->position,
                                                                            PalvoEngine_UI_PointerEventInfo_get_pressEventCamera(eventData, nullptr), &local, nullptr))
        __this->m_PointerStartLocalCursor = local;
    // Cursor and content are both recorded at the start, and OnDrag works from this pair. Adding
    // up small steps instead would let rounding and edge corrections drift the content away from
    // the pointer.
    __this->m_ContentStartPosition = Anchored(__this->m_Content);
    // While this is set LateUpdate leaves the position to the pointer and only samples the speed.
    __this->m_Dragging = true;
}

void PalvoEngine_UI_ScrollRect_OnEndDrag(Scroll* __this, PalvoEngine_UI_PointerEventInfo* eventData, const KovraMethodInfo*)
{
    if (NullCheck(eventData)->button != 0) return;
    // The speed is kept on purpose: it becomes the glide in LateUpdate. Active is not asked, so
    // the flag is cleared even if the view went inactive during the drag.
    NullCheck(__this)->m_Dragging = false;
}

void PalvoEngine_UI_ScrollRect_OnDrag(Scroll* __this, PalvoEngine_UI_PointerEventInfo* eventData, const KovraMethodInfo*)
{
    if (NullCheck(eventData)->button != 0 || !Active(__this)) return;
    V2 local{};
    // If the pointer cannot be projected onto the view, the content stays where it is for this
    // event.
    if (!PalvoEngine_RectTransformUtility_ScreenPointToLocalPointInRectangle(View(__this), eventData->position,
                                                                             PalvoEngine_UI_PointerEventInfo_get_pressEventCamera(eventData, nullptr), &local, nullptr))
        return;
    PalvoEngine_UI_ScrollRect_UpdateBounds(__this, nullptr);
    // An absolute target, start plus pointer travel: content that began at y = 50 with the cursor
    // moving from 10 to 35 goes to 75.
    V2 position = Vec2(__this->m_ContentStartPosition.x + (local.x - __this->m_PointerStartLocalCursor.x),
                       __this->m_ContentStartPosition.y + (local.y - __this->m_PointerStartLocalCursor.y));
    const V2 current = Anchored(__this->m_Content);
    // The delta is taken from the current position, not from the drag's start, because the stored
    // bounds describe the content where it is now.
    const V2 offset = PalvoEngine_UI_ScrollRect_CalculateOffset(__this, Vec2(position.x - current.x, position.y - current.y), nullptr);
    // Brings the content exactly to the edge if it was past it. Clamped movement ends here.
    position = Vec2(position.x + offset.x, position.y + offset.y);
    if (__this->m_MovementType == kElastic)
    {
        const V3 viewSize = Size(__this->m_ViewBounds);
        // Gives back a damped part of the overshoot. Pulled 50 past the left edge of a 100-wide
        // view, offset.x is -50 and RubberDelta about -21.6, so the content rests 21.6 past the
        // edge and not 50.
        if (offset.x != 0) position.x -= PalvoEngine_UI_ScrollRect_RubberDelta(offset.x, viewSize.x, nullptr);
        if (offset.y != 0) position.y -= PalvoEngine_UI_ScrollRect_RubberDelta(offset.y, viewSize.y, nullptr);
    }
    SetContent(__this, position);
}

// The common end of wheel, drag and glide. A switched-off axis keeps its present value here, so
// those callers may compute both axes freely.
void PalvoEngine_UI_ScrollRect_SetContentAnchoredPosition(Scroll* __this, PalvoEngine_Vector2 position, const KovraMethodInfo*)
{
    const V2 current = Anchored(NullCheck(__this)->m_Content);
    if (!__this->m_Horizontal) position.x = current.x;
    if (!__this->m_Vertical) position.y = current.y;
    // Without a real change nothing is written, which spares the transform update and the second
    // measurement.
    if (Differs(position, current))
    {
        PalvoEngine_RectTransform_set_anchoredPosition(__this->m_Content, position, nullptr);
        // Keeps the stored bounds in step with the move, for callers that read them next.
        PalvoEngine_UI_ScrollRect_UpdateBounds(__this, nullptr);
    }
}

// ---- per frame -------------------------------------------------------------------------------------
void PalvoEngine_UI_ScrollRect_LateUpdate(Scroll* __this, const KovraMethodInfo*)
{
    // Without content there is nothing to measure or move, and the reads of its position below
    // would fail.
    if (!IsLive(NullCheck(__this)->m_Content)) return;
    PalvoEngine_UI_ScrollRect_EnsureLayoutHasRebuilt(__this, nullptr);
    // Decides from the bounds stored so far. It goes before the measurement because showing or
    // hiding a bar can change the layout those bounds come from.
    PalvoEngine_UI_ScrollRect_UpdateScrollbarVisibility(__this, nullptr);
    PalvoEngine_UI_ScrollRect_UpdateBounds(__this, nullptr);
    // Unscaled time, so scrolling goes on while the game's time scale is zero.
    const float dt = PalvoEngine_Time_get_unscaledDeltaTime(MethodOf(ids::kMethod_PalvoEngine_Time_get_unscaledDeltaTime));
    // A zero delta asks how far the content lies outside its limits right now.
    V2 offset = PalvoEngine_UI_ScrollRect_CalculateOffset(__this, PalvoEngine_Vector2_get_zero(nullptr), nullptr);
    // Works only when the pointer does not hold the content and there is an edge to return to or a
    // speed to use up.
    if (!__this->m_Dragging && (!IsZero(offset) || !IsZero(__this->m_Velocity)))
    {
        const V2 current = Anchored(__this->m_Content);
        V2 position = current;
        bool arrived = false;
        for (int32_t axis = 0; axis < 2; ++axis)
        {
            // A reference into m_Velocity: SmoothDamp and the slowdown below change the stored
            // speed, which carries over to the next frame.
            float& speed = At(__this->m_Velocity, axis);
            // Decided for each axis on its own: one can spring back from its edge while the other
            // still glides.
            if (__this->m_MovementType == kElastic && At(offset, axis) != 0)
            {
                V2 from = current;
                // Pulls from the current position towards the edge, starting with the glide's
                // speed so that the turn is smooth. The infinite limit means no cap on the speed.
                At(position, axis) = PalvoEngine_Mathf_SmoothDamp(At(from, axis), At(from, axis) + At(offset, axis), &speed, __this->m_Elasticity,
                                                                  std::numeric_limits<float>::infinity(), dt, nullptr);
                // A landing (speed 0), or a thousandth of a unit from the edge, ends the spring
                // there: its last steps are lost in the position's float and it would keep a
                // speed for good.
                if (speed == 0 || std::abs(At(from, axis) + At(offset, axis) - At(position, axis)) < 0.001f)
                {
                    At(position, axis) = At(from, axis) + At(offset, axis);
                    speed = 0;
                    // The speed is now 0, so the velocity test below could skip the write and
                    // leave the content just short of its edge; this flag makes sure the landing
                    // is stored.
                    arrived = true;
                }
            }
            else if (__this->m_Inertia)
            {
                // The rate is the share of speed left after one second, raised to dt so that the
                // frame rate does not matter. At 0.135 a speed of 1000 falls to 135 in a second,
                // in one step or in many.
                speed *= PalvoEngine_Mathf_Pow(__this->m_DecelerationRate, dt, nullptr);
                // Such a decay never reaches zero by itself; below one unit per second the glide
                // is ended.
                if (std::abs(speed) < 1) speed = 0;
                At(position, axis) += speed * dt;
            }
            else
                speed = 0;
        }
        if (!IsZero(__this->m_Velocity) || arrived)
        {
            if (__this->m_MovementType == kClamped)
            {
                // A clamped glide is cut at the edge by the offset for the whole step, in the same
                // way as the wheel.
                offset = PalvoEngine_UI_ScrollRect_CalculateOffset(__this, Vec2(position.x - current.x, position.y - current.y), nullptr);
                position = Vec2(position.x + offset.x, position.y + offset.y);
            }
            SetContent(__this, position);
        }
    }
    // A frame of no time gives no speed (dividing by it would leave the velocity NaN for good).
    if (__this->m_Dragging && __this->m_Inertia && dt > 0)
    {
        const V2 current = Anchored(__this->m_Content);
        // The speed comes from how far the content really moved since the last recorded position,
        // so the damping of an elastic pull is already in it.
        const V3 newVelocity = Vec3((current.x - __this->m_PrevPosition.x) / dt, (current.y - __this->m_PrevPosition.y) / dt, 0);
        // Blends in the new speed by dt * 10, which smooths jerky pointer input: at a dt of 0.02
        // the weight is 0.2, so going from rest to a measured 500 gives 100. Holding still before
        // release lets the speed fade the same way.
        const V3 blended = PalvoEngine_Vector3_Lerp(Vec3(__this->m_Velocity.x, __this->m_Velocity.y, 0), newVelocity, dt * 10, nullptr);
        __this->m_Velocity = Vec2(blended.x, blended.y);
    }
    // Catches changes from any source, including layout or other code that moved the content, by
    // comparing with the last recorded state. An idle view raises no event.
    if (PalvoEngine_Bounds_op_Inequality(__this->m_ViewBounds, __this->m_PrevViewBounds, nullptr) ||
        PalvoEngine_Bounds_op_Inequality(__this->m_ContentBounds, __this->m_PrevContentBounds, nullptr) || Differs(Anchored(__this->m_Content), __this->m_PrevPosition))
    {
        PalvoEngine_UI_ScrollRect_UpdateScrollbars(__this, offset, nullptr);
        PalvoEngine_Events_SerializedEvent_1_PalvoEngine_Vector2_Invoke(__this->m_OnValueChanged, PalvoEngine_UI_ScrollRect_get_normalizedPosition(__this, nullptr),
                                                                        MethodOf(ids::kMethod_PalvoEngine_Events_SerializedEvent_1_PalvoEngine_Vector2_Invoke));
        // Recorded after the event, so a move made by a listener becomes part of the baseline and
        // is not reported again in the next frame.
        PalvoEngine_UI_ScrollRect_UpdatePrevData(__this, nullptr);
    }
}

void PalvoEngine_UI_ScrollRect_UpdatePrevData(Scroll* __this, const KovraMethodInfo*)
{
    // Rebuild can get here without any content; zero then stands in for the position. LateUpdate
    // compares all three recorded values, so they are stored together.
    NullCheck(__this)->m_PrevPosition = IsLive(__this->m_Content) ? Anchored(__this->m_Content) : PalvoEngine_Vector2_get_zero(nullptr);
    __this->m_PrevViewBounds = __this->m_ViewBounds;
    __this->m_PrevContentBounds = __this->m_ContentBounds;
}

void PalvoEngine_UI_ScrollRect_UpdateScrollbars(Scroll* __this, PalvoEngine_Vector2 offset, const KovraMethodInfo*)
{
    // The sizes are copied first because the normalized getters below measure the bounds again.
    const V3 viewSize = Size(NullCheck(__this)->m_ViewBounds), contentSize = Size(__this->m_ContentBounds);
    if (IsLive(__this->m_HorizontalScrollbar))
        KeepBar(__this->m_HorizontalScrollbar, viewSize.x, offset.x, contentSize.x, PalvoEngine_UI_ScrollRect_get_horizontalNormalizedPosition(__this, nullptr));
    if (IsLive(__this->m_VerticalScrollbar))
        KeepBar(__this->m_VerticalScrollbar, viewSize.y, offset.y, contentSize.y, PalvoEngine_UI_ScrollRect_get_verticalNormalizedPosition(__this, nullptr));
}

// ---- normalized position ---------------------------------------------------------------------------
PalvoEngine_Vector2 PalvoEngine_UI_ScrollRect_get_normalizedPosition(Scroll* __this, const KovraMethodInfo*)
{
    return Vec2(PalvoEngine_UI_ScrollRect_get_horizontalNormalizedPosition(__this, nullptr), PalvoEngine_UI_ScrollRect_get_verticalNormalizedPosition(__this, nullptr));
}

void PalvoEngine_UI_ScrollRect_set_normalizedPosition(Scroll* __this, PalvoEngine_Vector2 value, const KovraMethodInfo*)
{
    // The axes are set one after the other, and each call measures anew, so the second one sees
    // the result of the first.
    NormalizedSet(__this, value.x, 0);
    NormalizedSet(__this, value.y, 1);
}

namespace
{
float NormalizedOn(Scroll* s, int32_t axis)
{
    // Measured on each call, so the answer is right between frames too, for example just after the
    // content was moved by hand.
    PalvoEngine_UI_ScrollRect_UpdateBounds(s, nullptr);
    const V3 contentSize = Size(s->m_ContentBounds), viewSize = Size(s->m_ViewBounds);
    const V3 contentMin = Min(s->m_ContentBounds), viewMin = Min(s->m_ViewBounds);
    // With nothing hidden there is no range to divide by, so the answer is just one end or the
    // other. Since UpdateBounds grows small content to the view's size, such content lands here
    // with equal sizes.
    if (At(contentSize, axis) <= At(viewSize, axis)) return At(viewMin, axis) > At(contentMin, axis) ? 1.0f : 0.0f;
    // Hidden length before the view's start, over the whole hidden length. A view from 0 to 100 on
    // content from -150 to 250 gives 150 / 300 = 0.5. Zero is the left or bottom end. The result
    // is not clamped, so overstretched content reads below 0 or above 1.
    return (At(viewMin, axis) - At(contentMin, axis)) / (At(contentSize, axis) - At(viewSize, axis));
}
}

float PalvoEngine_UI_ScrollRect_get_horizontalNormalizedPosition(Scroll* __this, const KovraMethodInfo*) { return NormalizedOn(NullCheck(__this), 0); }
void PalvoEngine_UI_ScrollRect_set_horizontalNormalizedPosition(Scroll* __this, float value, const KovraMethodInfo*) { NormalizedSet(__this, value, 0); }
float PalvoEngine_UI_ScrollRect_get_verticalNormalizedPosition(Scroll* __this, const KovraMethodInfo*) { return NormalizedOn(NullCheck(__this), 1); }
void PalvoEngine_UI_ScrollRect_set_verticalNormalizedPosition(Scroll* __this, float value, const KovraMethodInfo*) { NormalizedSet(__this, value, 1); }
// BarListener binds this by its method id as the target of the horizontal bar's change event; the
// vertical one below serves the other bar.
void PalvoEngine_UI_ScrollRect_SetHorizontalNormalizedPosition(Scroll* __this, float value, const KovraMethodInfo*) { NormalizedSet(__this, value, 0); }
void PalvoEngine_UI_ScrollRect_SetVerticalNormalizedPosition(Scroll* __this, float value, const KovraMethodInfo*) { NormalizedSet(__this, value, 1); }

// The inverse of NormalizedOn: works out where the content's lower edge must lie for the value and
// shifts the content by the difference. The value is not limited to 0 to 1.
void PalvoEngine_UI_ScrollRect_SetNormalizedPosition(Scroll* __this, float value, int32_t axis, const KovraMethodInfo*)
{
    PalvoEngine_UI_ScrollRect_EnsureLayoutHasRebuilt(__this, nullptr);
    PalvoEngine_UI_ScrollRect_UpdateBounds(__this, nullptr);
    const float hidden = At(Size(__this->m_ContentBounds), axis) - At(Size(__this->m_ViewBounds), axis);
    // With the view starting at 0 and 300 units hidden, a value of 0.5 puts the content's start at
    // -150.
    const float contentMin = At(Min(__this->m_ViewBounds), axis) - value * hidden;
    V3 local = PalvoEngine_Transform_get_localPosition(NullCheck(__this->m_Content), nullptr);
    float& onAxis = axis == 0 ? local.x : local.y;
    // Adds a distance measured in the view's space to a position in the space of the content's
    // parent, which is exact when both spaces have the same scale and axes, as when the view is
    // that parent.
    const float target = onAxis + contentMin - At(Min(__this->m_ContentBounds), axis);
    // A move of 0.01 or less is dropped, so a value that merely repeats the current position
    // neither rewrites the transform nor stops a glide.
    if (std::abs(onAxis - target) > 0.01f)
    {
        onAxis = target;
        PalvoEngine_Transform_set_localPosition(__this->m_Content, local, nullptr);
        // A glide left running on this axis would carry the content away from the position just
        // set; the other axis keeps its speed.
        At(__this->m_Velocity, axis) = 0;
        PalvoEngine_UI_ScrollRect_UpdateBounds(__this, nullptr);
    }
}

// A view with no size has no length to stretch against: no rubber offset rather than NaN.
float PalvoEngine_UI_ScrollRect_RubberDelta(float overStretching, float viewSize, const KovraMethodInfo*)
{
    // Written as a negation so that a NaN size is caught along with zero and negative ones.
    if (!(viewSize > 0)) return 0;
    const float sign = overStretching > 0 ? 1.0f : overStretching < 0 ? -1.0f : 0.0f;
    // Resistance grows with the pull and the result stays below the view's size: in a view of 100
    // a pull of 50 gives about 21.6 and a pull of 200 about 52.4.
    return (1 - 1 / (std::abs(overStretching) * 0.55f / viewSize + 1)) * viewSize * sign;
}

// ---- layout ----------------------------------------------------------------------------------------
void PalvoEngine_UI_ScrollRect_OnRectTransformDimensionsChange(Scroll* __this, const KovraMethodInfo*) { PalvoEngine_UI_ScrollRect_SetDirty(__this, nullptr); }

bool PalvoEngine_UI_ScrollRect_get_hScrollingNeeded(Scroll* __this, const KovraMethodInfo*)
{
    return Size(NullCheck(__this)->m_ContentBounds).x > Size(__this->m_ViewBounds).x + 0.01f;
}

bool PalvoEngine_UI_ScrollRect_get_vScrollingNeeded(Scroll* __this, const KovraMethodInfo*)
{
    return Size(NullCheck(__this)->m_ContentBounds).y > Size(__this->m_ViewBounds).y + 0.01f;
}

// This and the next pass are empty because the view offers no sizes of its own: the values below
// are the constant -1, whatever the content.
void PalvoEngine_UI_ScrollRect_CalculateLayoutInputHorizontal(Scroll*, const KovraMethodInfo*) {}
void PalvoEngine_UI_ScrollRect_CalculateLayoutInputVertical(Scroll*, const KovraMethodInfo*) {}
float PalvoEngine_UI_ScrollRect_get_minWidth(Scroll*, const KovraMethodInfo*) { return -1; }
float PalvoEngine_UI_ScrollRect_get_preferredWidth(Scroll*, const KovraMethodInfo*) { return -1; }
float PalvoEngine_UI_ScrollRect_get_flexibleWidth(Scroll*, const KovraMethodInfo*) { return -1; }
float PalvoEngine_UI_ScrollRect_get_minHeight(Scroll*, const KovraMethodInfo*) { return -1; }
float PalvoEngine_UI_ScrollRect_get_preferredHeight(Scroll*, const KovraMethodInfo*) { return -1; }
float PalvoEngine_UI_ScrollRect_get_flexibleHeight(Scroll*, const KovraMethodInfo*) { return -1; }
int32_t PalvoEngine_UI_ScrollRect_get_layoutPriority(Scroll*, const KovraMethodInfo*) { return -1; }

// Finds out which bars are needed and sizes the view around them. A bar takes room, which can in
// turn make the other one necessary, so the order of the steps matters.
void PalvoEngine_UI_ScrollRect_SetLayoutHorizontal(Scroll* __this, const KovraMethodInfo*)
{
    PalvoEngine_RectTransform* view = View(__this);
    // Negative because the view is stretched over its parent, where sizeDelta is the difference
    // from the parent's size: a bar 20 wide with a spacing of 3 gives -23.
    const float vBarRoom = -(__this->m_VSliderWidth + __this->m_VerticalScrollbarSpacing);
    if (__this->m_HSliderExpand || __this->m_VSliderExpand)
    {
        // The view is first stretched over the whole area, so that each pass asks its questions
        // without the room taken by the previous one.
        PalvoEngine_RectTransform_set_anchorMin(NullCheck(view), PalvoEngine_Vector2_get_zero(nullptr), nullptr);
        PalvoEngine_RectTransform_set_anchorMax(view, PalvoEngine_Vector2_get_one(nullptr), nullptr);
        SetSizeDelta(view, PalvoEngine_Vector2_get_zero(nullptr));
        PalvoEngine_RectTransform_set_anchoredPosition(view, PalvoEngine_Vector2_get_zero(nullptr), nullptr);
        // The content's size may depend on the view's, so it is laid out again before it is
        // measured.
        RebuildNow(__this->m_Content);
        RecomputeBounds(__this);
    }
    if (__this->m_VSliderExpand && PalvoEngine_UI_ScrollRect_get_vScrollingNeeded(__this, nullptr))
    {
        // The narrower view can make content wrap and grow taller, which is why the content is
        // laid out and measured once more before the horizontal test.
        SetSizeDelta(view, Vec2(vBarRoom, SizeDelta(view).y));
        RebuildNow(__this->m_Content);
        RecomputeBounds(__this);
    }
    if (__this->m_HSliderExpand && PalvoEngine_UI_ScrollRect_get_hScrollingNeeded(__this, nullptr))
    {
        // Only the height is given up here; the width set for the vertical bar is read back and
        // kept.
        SetSizeDelta(view, Vec2(SizeDelta(view).x, -(__this->m_HSliderHeight + __this->m_HorizontalScrollbarSpacing)));
        RecomputeBounds(__this);
    }
    // The horizontal bar has lowered the view and may have made the vertical one necessary.
    // Content of 120 by 95 in a view of 100 by 100 needs no vertical bar until a 10-high
    // horizontal bar leaves 90. A width delta of 0 shows that the first test reserved nothing.
    if (__this->m_VSliderExpand && PalvoEngine_UI_ScrollRect_get_vScrollingNeeded(__this, nullptr) && SizeDelta(view).x == 0 && SizeDelta(view).y < 0)
        SetSizeDelta(view, Vec2(vBarRoom, SizeDelta(view).y));
}

void PalvoEngine_UI_ScrollRect_SetLayoutVertical(Scroll* __this, const KovraMethodInfo*)
{
    // The bars are placed by the bounds SetLayoutHorizontal left behind, so this pass has to
    // follow that one.
    PalvoEngine_UI_ScrollRect_UpdateScrollbarLayout(__this, nullptr);
    RecomputeBounds(__this);
}

void PalvoEngine_UI_ScrollRect_UpdateScrollbarVisibility(Scroll* __this, const KovraMethodInfo*)
{
    // Uses the stored bounds; a bar with visibility 0 is left as it is, whatever the answer.
    ShowIfNeeded(NullCheck(__this)->m_VerticalScrollbar, __this->m_VerticalScrollbarVisibility, PalvoEngine_UI_ScrollRect_get_vScrollingNeeded(__this, nullptr));
    ShowIfNeeded(__this->m_HorizontalScrollbar, __this->m_HorizontalScrollbarVisibility, PalvoEngine_UI_ScrollRect_get_hScrollingNeeded(__this, nullptr));
}

void PalvoEngine_UI_ScrollRect_UpdateScrollbarLayout(Scroll* __this, const KovraMethodInfo*)
{
    PalvoEngine_RectTransform* hBar = NullCheck(__this)->m_HorizontalScrollbarRect;
    PalvoEngine_RectTransform* vBar = __this->m_VerticalScrollbarRect;
    // The horizontal bar depends on the vertical one's flag, and the reverse below: each is
    // shortened for the other so that they do not overlap in the corner.
    if (__this->m_VSliderExpand && IsLive(hBar))
    {
        V2 min = PalvoEngine_RectTransform_get_anchorMin(hBar, nullptr), max = PalvoEngine_RectTransform_get_anchorMax(hBar, nullptr), pos = Anchored(hBar);
        // Only the x anchors change, stretching the bar along the full width; its vertical
        // placement stays as it was set up.
        PalvoEngine_RectTransform_set_anchorMin(hBar, Vec2(0, min.y), nullptr);
        PalvoEngine_RectTransform_set_anchorMax(hBar, Vec2(1, max.y), nullptr);
        PalvoEngine_RectTransform_set_anchoredPosition(hBar, Vec2(0, pos.y), nullptr);
        const bool needed = PalvoEngine_UI_ScrollRect_get_vScrollingNeeded(__this, nullptr);
        // Full length when the other bar is not needed, otherwise shorter by that bar's width and
        // spacing.
        SetSizeDelta(hBar, Vec2(needed ? -(__this->m_VSliderWidth + __this->m_VerticalScrollbarSpacing) : 0, SizeDelta(hBar).y));
    }
    // The same for the vertical bar, with height in place of width.
    if (__this->m_HSliderExpand && IsLive(vBar))
    {
        V2 min = PalvoEngine_RectTransform_get_anchorMin(vBar, nullptr), max = PalvoEngine_RectTransform_get_anchorMax(vBar, nullptr), pos = Anchored(vBar);
        PalvoEngine_RectTransform_set_anchorMin(vBar, Vec2(min.x, 0), nullptr);
        PalvoEngine_RectTransform_set_anchorMax(vBar, Vec2(max.x, 1), nullptr);
        PalvoEngine_RectTransform_set_anchoredPosition(vBar, Vec2(pos.x, 0), nullptr);
        const bool needed = PalvoEngine_UI_ScrollRect_get_hScrollingNeeded(__this, nullptr);
        SetSizeDelta(vBar, Vec2(SizeDelta(vBar).x, needed ? -(__this->m_HSliderHeight + __this->m_HorizontalScrollbarSpacing) : 0));
    }
}

// ---- bounds ----------------------------------------------------------------------------------------
void PalvoEngine_UI_ScrollRect_UpdateBounds(Scroll* __this, const KovraMethodInfo*)
{
    // Stores both boxes in the view's space. Offsets, normalized positions and bar sizes are
    // computed from them, so this has to run again after the view or content moves.
    NullCheck(__this)->m_ViewBounds = ViewBox(__this);
    __this->m_ContentBounds = PalvoEngine_UI_ScrollRect_GetBounds(__this, nullptr);
    // Without content the box stays at zero size, and there is no pivot to grow it from.
    if (!IsLive(__this->m_Content)) return;
    const V3 viewSize = Size(__this->m_ViewBounds);
    V3 size = Size(__this->m_ContentBounds);
    V3 center = __this->m_ContentBounds.m_Center;
    const V2 pivot = PalvoEngine_RectTransform_get_pivot(__this->m_Content, nullptr);
    const float excessX = viewSize.x - size.x, excessY = viewSize.y - size.y;
    // Content smaller than the view counts as the view's size, grown away from its pivot.
    if (excessX > 0)
    {
        // Moves the centre so that the side at the pivot stays put while the box grows; a pivot of
        // 0.5 grows it evenly both ways.
        center.x -= excessX * (pivot.x - 0.5f);
        size.x = viewSize.x;
    }
    if (excessY > 0)
    {
        // Content from 40 to 100 in a view 100 high, with its pivot at the top (1): the excess is
        // 40, the centre goes from 70 to 50, and the box becomes 0 to 100 with its top unmoved.
        center.y -= excessY * (pivot.y - 0.5f);
        size.y = viewSize.y;
    }
    // The grown box is at least as large as the view, so CalculateOffset has just one resting
    // place for small content and no gap at both ends at once.
    __this->m_ContentBounds = MakeBox(center, size);
}

// Measures the box around the content in the view's space; no content gives a box of zero size at
// the origin.
PalvoEngine_Bounds PalvoEngine_UI_ScrollRect_GetBounds(Scroll* __this, const KovraMethodInfo*)
{
    if (!IsLive(NullCheck(__this)->m_Content)) return MakeBox(PalvoEngine_Vector3_get_zero(nullptr), PalvoEngine_Vector3_get_zero(nullptr));
    PalvoEngine_RectTransform_GetWorldCorners(__this->m_Content, __this->m_Corners, nullptr);
    // Going through world space takes in any scale or rotation between content and view.
    PalvoEngine_Matrix4x4 toLocal = PalvoEngine_Transform_get_worldToLocalMatrix(View(__this), nullptr);
    const float big = std::numeric_limits<float>::max();
    // Starts inside out, so that the first corner replaces both limits.
    V3 lo = Vec3(big, big, big), hi = Vec3(-big, -big, -big);
    for (int32_t i = 0; i < 4; ++i)
    {
        const V3 p = PalvoEngine_Matrix4x4_MultiplyPoint3x4(&toLocal, LoadElement<PalvoEngine_Vector3>(__this->m_Corners, i), nullptr);
        lo = PalvoEngine_Vector3_Min(p, lo, nullptr);
        hi = PalvoEngine_Vector3_Max(p, hi, nullptr);
    }
    // Begins as a point at the low corner and is stretched to the high one, which gives exactly
    // the range from lo to hi.
    Aabb box = MakeBox(lo, PalvoEngine_Vector3_get_zero(nullptr));
    PalvoEngine_Bounds_Encapsulate(&box, hi, nullptr);
    return box;
}

// Returns the correction that, added to a move by delta, keeps the content covering the view; zero
// means the move is within limits. It reads the stored bounds, so UpdateBounds has to come first.
PalvoEngine_Vector2 PalvoEngine_UI_ScrollRect_CalculateOffset(Scroll* __this, PalvoEngine_Vector2 delta, const KovraMethodInfo*)
{
    V2 offset = PalvoEngine_Vector2_get_zero(nullptr);
    if (NullCheck(__this)->m_MovementType == 0) return offset;
    V3 min = Min(__this->m_ContentBounds), max = Max(__this->m_ContentBounds);
    const V3 viewMin = Min(__this->m_ViewBounds), viewMax = Max(__this->m_ViewBounds);
    // An axis that is switched off never gets a correction.
    if (__this->m_Horizontal)
    {
        min.x += delta.x;
        max.x += delta.x;
        // Content from 0 to 300 in a view from 0 to 100, moved by 20, would leave a gap at the
        // left from 0 to 20, so the offset is -20.
        if (min.x > viewMin.x) offset.x = viewMin.x - min.x;
        else if (max.x < viewMax.x) offset.x = viewMax.x - max.x;
    }
    if (__this->m_Vertical)
    {
        min.y += delta.y;
        max.y += delta.y;
        // The top edge is tested first, so if rounding leaves a sliver at both ends the content is
        // aligned to the top.
        if (max.y < viewMax.y) offset.y = viewMax.y - max.y;
        else if (min.y > viewMin.y) offset.y = viewMin.y - min.y;
    }
    return offset;
}

void PalvoEngine_UI_ScrollRect_SetDirty(Scroll* __this, const KovraMethodInfo*)
{
    // An inactive view drops the request; OnEnable registers a full rebuild later.
    if (!Active(__this)) return;
    MarkLayout(Own(__this));
}

void PalvoEngine_UI_ScrollRect_SetDirtyCaching(Scroll* __this, const KovraMethodInfo*)
{
    if (!Active(__this)) return;
    // Queues the view itself besides marking its layout, so that Rebuild runs and UpdateCachedData
    // picks up the changed bar, viewport or visibility.
    PalvoEngine_UI_CanvasRebuildQueue_RegisterForLayoutRebuild(__this, nullptr);
    MarkLayout(Own(__this));
}
