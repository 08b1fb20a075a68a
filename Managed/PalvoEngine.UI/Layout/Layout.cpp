// Hand-written translated code of the size lookup, the layout element and the layout rebuilder.
#include "Managed/PalvoEngine.UI/Core/UICode.h"

using namespace kovra::vm::translated;
using namespace palvo_ui;

namespace
{
using ComponentList = System_Collections_Generic_List_1_System_Object;
using Rebuilder = PalvoEngine_UI_LayoutRebuilder;
using Pool = PalvoEngine_UI_ObjectPool_1_System_Object;

// Finds the sizes that layout elements report for a rect, and queues and runs the rebuilds that
// apply them. A changed LayoutElement marks its rect; marking climbs to the topmost connected
// layout group and queues a pooled rebuilder for it. When run, the rebuilder calculates sizes from
// the children up and places rects from the parent down, one axis after the other. The rebuilder
// pool is static, and component lists are borrowed for each call, so whatever is taken must be
// given back. Behaviours that are off are left out throughout.
System_Type* TypeOf(int32_t type)
{
    return As<System_Type>(TypeObject(type));
}

int32_t Count(ComponentList* list)
{
    return System_Collections_Generic_List_1_System_Object_get_Count(list, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Object_get_Count));
}

KovraObject* At(ComponentList* list, int32_t i)
{
    return System_Collections_Generic_List_1_System_Object_get_Item(list, i, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Object_get_Item));
}

// The list is passed on under another element type, which works because both hold object
// references. Callers reuse one list for several calls without clearing it, so they rely on the
// old contents being replaced.
void Collect(PalvoEngine_Component* on, int32_t interfaceType, ComponentList* into)
{
    PalvoEngine_Component_GetComponents_Type_List_1_PalvoEngine_Component_(on, TypeOf(interfaceType), reinterpret_cast<System_Collections_Generic_List_1_PalvoEngine_Component*>(into),
                                                                           MethodOf(kovra::ids::kMethod_PalvoEngine_Component_GetComponents_Type_List_1_PalvoEngine_Component_));
}

bool Is(KovraObject* o, int32_t type)
{
    return IsInstance(o, ClassOf(type)) != nullptr;
}

// A behaviour that is off takes no part; other components always do.
bool TakesPart(KovraObject* component)
{
    return !Is(component, kovra::ids::kType_PalvoEngine_Behaviour) ||
           PalvoEngine_Behaviour_get_isActiveAndEnabled(As<PalvoEngine_Behaviour>(component), MethodOf(kovra::ids::kMethod_PalvoEngine_Behaviour_get_isActiveAndEnabled));
}

// Finds the method by the interface and the slot within it. R must match what that slot returns,
// as nothing checks the cast, and the method may take no further arguments.
template <typename R>
R CallOn(KovraObject* o, int32_t interfaceType, uint16_t slot)
{
    using F = R (*)(void*, const KovraMethodInfo*);
    auto call = InterfaceCall<F>(o, ClassOf(interfaceType), slot);
    return call.function(call.receiver, call.method);
}

// A null or plain transform gives null. The callers pass the result to methods that start with a
// live check, so such a transform simply ends the walk.
PalvoEngine_RectTransform* AsRect(PalvoEngine_Transform* t)
{
    return t ? AsInstance<PalvoEngine_RectTransform>(t, ClassOf(kovra::ids::kType_PalvoEngine_RectTransform)) : nullptr;
}

// Returns the pool that the static constructor stored; the casts only change the element type used
// for the shared pool code.
Pool* Rebuilders()
{
    auto* statics = StaticFields<PalvoEngine_UI_LayoutRebuilder_StaticFields>(ClassOf(kovra::ids::kType_PalvoEngine_UI_LayoutRebuilder));
    return reinterpret_cast<Pool*>(statics->s_Rebuilders);
}

// Whoever takes a rebuilder owes one GiveBack, either directly or through LayoutComplete once the
// queue has accepted it.
Rebuilder* TakeRebuilder(PalvoEngine_RectTransform* root)
{
    auto* r = reinterpret_cast<Rebuilder*>(PalvoEngine_UI_ObjectPool_1_System_Object_Get(Rebuilders(), MethodOf(kovra::ids::kMethod_PalvoEngine_UI_ObjectPool_1_System_Object_Get)));
    // A reused rebuilder was cleared when it came back, so its rect and hash must be set before it
    // is used or queued.
    PalvoEngine_UI_LayoutRebuilder_Initialize(r, root, nullptr);
    return r;
}

// Releasing clears the rebuilder through the callback given to the pool, so it must not be used
// afterwards.
void GiveBack(Rebuilder* r)
{
    PalvoEngine_UI_ObjectPool_1_System_Object_Release(Rebuilders(), As<System_Object>(r), MethodOf(kovra::ids::kMethod_PalvoEngine_UI_ObjectPool_1_System_Object_Release));
}

// The position is the property number used by every lookup: 0 to 2 are the minimum, preferred and
// flexible width, 3 to 5 the same for height. GetAxisSizes adds 0 or 3 to reach an axis, so the
// order must stay. The index is not checked.
const uint16_t kPropertySlots[] = {
    kovra::ids::kSlot_PalvoEngine_UI_ILayoutElement_get_minWidth,  kovra::ids::kSlot_PalvoEngine_UI_ILayoutElement_get_preferredWidth,
    kovra::ids::kSlot_PalvoEngine_UI_ILayoutElement_get_flexibleWidth, kovra::ids::kSlot_PalvoEngine_UI_ILayoutElement_get_minHeight,
    kovra::ids::kSlot_PalvoEngine_UI_ILayoutElement_get_preferredHeight, kovra::ids::kSlot_PalvoEngine_UI_ILayoutElement_get_flexibleHeight,
};

float Lookup(PalvoEngine_RectTransform* rect, int32_t property, float defaultValue)
{
    return PalvoEngine_UI_LayoutSizeLookup_GetLayoutProperty_RectTransform_LayoutProperty_Single(rect, property, defaultValue, nullptr);
}
}

// ---- LayoutSizeLookup ----------------------------------------------------------------------------
float PalvoEngine_UI_LayoutSizeLookup_GetMinSize(PalvoEngine_RectTransform* rect, int32_t axis, const KovraMethodInfo*)
{
    // Axis 0 means width; any other value means height. The two methods below follow the same
    // rule.
    return axis == 0 ? PalvoEngine_UI_LayoutSizeLookup_GetMinWidth(rect, nullptr) : PalvoEngine_UI_LayoutSizeLookup_GetMinHeight(rect, nullptr);
}

float PalvoEngine_UI_LayoutSizeLookup_GetPreferredSize(PalvoEngine_RectTransform* rect, int32_t axis, const KovraMethodInfo*)
{
    return axis == 0 ? PalvoEngine_UI_LayoutSizeLookup_GetPreferredWidth(rect, nullptr) : PalvoEngine_UI_LayoutSizeLookup_GetPreferredHeight(rect, nullptr);
}

float PalvoEngine_UI_LayoutSizeLookup_GetFlexibleSize(PalvoEngine_RectTransform* rect, int32_t axis, const KovraMethodInfo*)
{
    return axis == 0 ? PalvoEngine_UI_LayoutSizeLookup_GetFlexibleWidth(rect, nullptr) : PalvoEngine_UI_LayoutSizeLookup_GetFlexibleHeight(rect, nullptr);
}

// The default of 0 is returned when no component reports a usable value.
float PalvoEngine_UI_LayoutSizeLookup_GetMinWidth(PalvoEngine_RectTransform* rect, const KovraMethodInfo*) { return Lookup(rect, 0, 0.0f); }
float PalvoEngine_UI_LayoutSizeLookup_GetFlexibleWidth(PalvoEngine_RectTransform* rect, const KovraMethodInfo*) { return Lookup(rect, 2, 0.0f); }
float PalvoEngine_UI_LayoutSizeLookup_GetMinHeight(PalvoEngine_RectTransform* rect, const KovraMethodInfo*) { return Lookup(rect, 3, 0.0f); }
float PalvoEngine_UI_LayoutSizeLookup_GetFlexibleHeight(PalvoEngine_RectTransform* rect, const KovraMethodInfo*) { return Lookup(rect, 5, 0.0f); }

// Never smaller than the minimum of the same lookup.
float PalvoEngine_UI_LayoutSizeLookup_GetPreferredWidth(PalvoEngine_RectTransform* rect, const KovraMethodInfo*)
{
    // The two lookups are independent and may be answered by different components. A minimum of 50
    // with a preferred width of 30 gives 50.
    float min = Lookup(rect, 0, 0.0f), preferred = Lookup(rect, 1, 0.0f);
    return min > preferred ? min : preferred;
}

float PalvoEngine_UI_LayoutSizeLookup_GetPreferredHeight(PalvoEngine_RectTransform* rect, const KovraMethodInfo*)
{
    // Properties 3 and 4 are the minimum and preferred height.
    float min = Lookup(rect, 3, 0.0f), preferred = Lookup(rect, 4, 0.0f);
    return min > preferred ? min : preferred;
}

float PalvoEngine_UI_LayoutSizeLookup_GetLayoutProperty_RectTransform_LayoutProperty_Single(PalvoEngine_RectTransform* rect, int32_t property, float defaultValue,
                                                                                           const KovraMethodInfo*)
{
    // For callers that do not need to know which component supplied the value.
    KovraObject* source = nullptr;
    return PalvoEngine_UI_LayoutSizeLookup_GetLayoutProperty_RectTransform_LayoutProperty_Single_ILayoutElement_ref(rect, property, defaultValue, &source, nullptr);
}

// The highest priority wins; equal priorities give the largest value; a negative value takes no
// part and blocks nobody.
float PalvoEngine_UI_LayoutSizeLookup_GetLayoutProperty_RectTransform_LayoutProperty_Single_ILayoutElement_ref(PalvoEngine_RectTransform* rect, int32_t property,
                                                                                                            float defaultValue, KovraObject** source,
                                                                                                            const KovraMethodInfo*)
{
    *source = nullptr;
    // A rect that is not live gives 0, not defaultValue, which stands only for a live rect without
    // a usable report.
    if (!IsLive(rect)) return 0.0f;
    float result = defaultValue;
    // Starts at the lowest number so that a reporter with any higher priority replaces the
    // default, even with a smaller value.
    int32_t best = INT32_MIN;
    // Borrowed until the release at the end; a return added in between would have to release it
    // too.
    ComponentList* reporters = GetComponentList();
    Collect(rect, kovra::ids::kType_PalvoEngine_UI_ILayoutElement, reporters);
    for (int32_t i = 0; i < Count(reporters); ++i)
    {
        KovraObject* reporter = At(reporters, i);
        if (!TakesPart(reporter)) continue;
        int32_t priority = CallOn<int32_t>(reporter, kovra::ids::kType_PalvoEngine_UI_ILayoutElement, kovra::ids::kSlot_PalvoEngine_UI_ILayoutElement_get_layoutPriority);
        // Tested before the value is read, so the property of an outranked component is not asked
        // for.
        if (priority < best) continue;
        float value = CallOn<float>(reporter, kovra::ids::kType_PalvoEngine_UI_ILayoutElement, kPropertySlots[property]);
        // Leaving before best is raised is what lets lower priorities still count. A LayoutElement
        // at priority 1 with minimum width -1 leaves a priority 0 report of 40 standing; with 20
        // it wins, though 20 is smaller.
        if (value < 0) continue;
        if (priority > best)
        {
            // A higher priority replaces the result without comparing sizes.
            result = value;
            best = priority;
            *source = reporter;
        }
        else if (value > result)
        {
            // On an exact tie the earlier component stays the source.
            result = value;
            *source = reporter;
        }
    }
    ReleaseComponentList(reporters);
    return result;
}

// Each of the three properties is looked up as GetLayoutProperty does, over one list: the highest
// priority wins, equal priorities give the largest value, a negative value takes no part.
void PalvoEngine_UI_LayoutSizeLookup_GetAxisSizes(PalvoEngine_RectTransform* rect, int32_t axis, float* min, float* preferred, float* flexible, const KovraMethodInfo*)
{
    // These zeros are also the answer for a rect that is not live.
    float result[3] = {0.0f, 0.0f, 0.0f};
    if (IsLive(rect))
    {
        // Each property keeps its own best priority, because a component may report one size and
        // leave the others negative.
        int32_t best[3] = {INT32_MIN, INT32_MIN, INT32_MIN};
        // The offset of the axis in kPropertySlots: index 0 for width, 3 for height.
        const int32_t first = axis == 0 ? 0 : 3;
        // One list serves all three properties; asking GetMinSize, GetPreferredSize and
        // GetFlexibleSize instead would take four lookups, as the preferred size needs two.
        ComponentList* reporters = GetComponentList();
        Collect(rect, kovra::ids::kType_PalvoEngine_UI_ILayoutElement, reporters);
        for (int32_t i = 0; i < Count(reporters); ++i)
        {
            KovraObject* reporter = At(reporters, i);
            if (!TakesPart(reporter)) continue;
            // Asked once per component and used for all three properties.
            int32_t priority = CallOn<int32_t>(reporter, kovra::ids::kType_PalvoEngine_UI_ILayoutElement, kovra::ids::kSlot_PalvoEngine_UI_ILayoutElement_get_layoutPriority);
            for (int32_t p = 0; p < 3; ++p)
            {
                // This and the next continue skip only the current property; the component can
                // still win the remaining ones.
                if (priority < best[p]) continue;
                float value = CallOn<float>(reporter, kovra::ids::kType_PalvoEngine_UI_ILayoutElement, kPropertySlots[first + p]);
                if (value < 0) continue;
                if (priority > best[p])
                {
                    result[p] = value;
                    best[p] = priority;
                }
                else if (value > result[p])
                    result[p] = value;
            }
        }
        ReleaseComponentList(reporters);
    }
    *min = result[0];
    *preferred = result[0] > result[1] ? result[0] : result[1];
    *flexible = result[2];
}

// ---- LayoutElement -------------------------------------------------------------------------------
void PalvoEngine_UI_LayoutElement__ctor(PalvoEngine_UI_LayoutElement* __this, const KovraMethodInfo*)
{
    // A negative value means not set: the lookups pass over it, so a new element changes no size
    // until one is assigned.
    __this->m_MinWidth = -1;
    __this->m_MinHeight = -1;
    __this->m_PreferredWidth = -1;
    __this->m_PreferredHeight = -1;
    __this->m_FlexibleWidth = -1;
    __this->m_FlexibleHeight = -1;
    PalvoEngine_UI_UIComponent__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_UIComponent__ctor));
}

// The setter hands the field's address to the helper, which reports whether the value changed.
// Only a change marks the layout, so assigning the same number again costs no rebuild.
#define PALVO_UI_LAYOUT_FLOAT(P, F)                                                                                                    \
    float PalvoEngine_UI_LayoutElement_get_##P(PalvoEngine_UI_LayoutElement* __this, const KovraMethodInfo*) { return NullCheck(__this)->F; } \
    void PalvoEngine_UI_LayoutElement_set_##P(PalvoEngine_UI_LayoutElement* __this, float value, const KovraMethodInfo*)                \
    {                                                                                                                                   \
        if (PalvoEngine_UI_SetPropertyUtility_SetStruct_Single(&NullCheck(__this)->F, value, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_SetPropertyUtility_SetStruct_Single))) \
            PalvoEngine_UI_LayoutElement_SetDirty(__this, nullptr);                                                                     \
    }

// Setting one of these back to a negative value withdraws just that property, and lower-priority
// components supply it again.
PALVO_UI_LAYOUT_FLOAT(minWidth, m_MinWidth)
PALVO_UI_LAYOUT_FLOAT(minHeight, m_MinHeight)
PALVO_UI_LAYOUT_FLOAT(preferredWidth, m_PreferredWidth)
PALVO_UI_LAYOUT_FLOAT(preferredHeight, m_PreferredHeight)
PALVO_UI_LAYOUT_FLOAT(flexibleWidth, m_FlexibleWidth)
PALVO_UI_LAYOUT_FLOAT(flexibleHeight, m_FlexibleHeight)

bool PalvoEngine_UI_LayoutElement_get_ignoreLayout(PalvoEngine_UI_LayoutElement* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_IgnoreLayout;
}

// Marks the layout on a change as the size setters do. The size lookups above do not read the
// flag.
void PalvoEngine_UI_LayoutElement_set_ignoreLayout(PalvoEngine_UI_LayoutElement* __this, bool value, const KovraMethodInfo*)
{
    if (PalvoEngine_UI_SetPropertyUtility_SetStruct_Boolean(&NullCheck(__this)->m_IgnoreLayout, value, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_SetPropertyUtility_SetStruct_Boolean)))
        PalvoEngine_UI_LayoutElement_SetDirty(__this, nullptr);
}

// The reported sizes are stored settings, so there is nothing to calculate when the rebuilder
// calls these two.
void PalvoEngine_UI_LayoutElement_CalculateLayoutInputHorizontal(PalvoEngine_UI_LayoutElement*, const KovraMethodInfo*) {}
void PalvoEngine_UI_LayoutElement_CalculateLayoutInputVertical(PalvoEngine_UI_LayoutElement*, const KovraMethodInfo*) {}

// Above the text and the groups (priority 0) wherever a value is set.
int32_t PalvoEngine_UI_LayoutElement_get_layoutPriority(PalvoEngine_UI_LayoutElement*, const KovraMethodInfo*)
{
    return 1;
}

void PalvoEngine_UI_LayoutElement_OnEnable(PalvoEngine_UI_LayoutElement* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_UIComponent_OnEnable(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_UIComponent_OnEnable));
    // Marking makes the sizes this element now contributes take effect.
    PalvoEngine_UI_LayoutElement_SetDirty(__this, nullptr);
}

void PalvoEngine_UI_LayoutElement_OnTransformParentChanged(PalvoEngine_UI_LayoutElement* __this, const KovraMethodInfo*)
{
    // Runs with the new parent in place, so the climb in MarkLayoutForRebuild finds the new chain
    // of groups.
    PalvoEngine_UI_LayoutElement_SetDirty(__this, nullptr);
}

void PalvoEngine_UI_LayoutElement_OnDisable(PalvoEngine_UI_LayoutElement* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_LayoutElement_SetDirty(__this, nullptr);
    PalvoEngine_UI_UIComponent_OnDisable(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_UIComponent_OnDisable));
}

void PalvoEngine_UI_LayoutElement_OnDidApplyAnimationProperties(PalvoEngine_UI_LayoutElement* __this, const KovraMethodInfo*)
{
    // Marks without a change test, since no setter has compared the values here.
    PalvoEngine_UI_LayoutElement_SetDirty(__this, nullptr);
}

void PalvoEngine_UI_LayoutElement_OnBeforeTransformParentChanged(PalvoEngine_UI_LayoutElement* __this, const KovraMethodInfo*)
{
    // Marks while the old parent is still in place, so the group losing this element is laid out
    // again; the hook after the move covers the new one.
    PalvoEngine_UI_LayoutElement_SetDirty(__this, nullptr);
}

void PalvoEngine_UI_LayoutElement_SetDirty(PalvoEngine_UI_LayoutElement* __this, const KovraMethodInfo*)
{
    using F = bool (*)(void*, const KovraMethodInfo*);
    // Called through the virtual slot so that a derived class's own idea of active is respected.
    auto active = VirtualCall<F>(NullCheck(__this), kovra::ids::kSlot_PalvoEngine_UI_UIComponent_IsActive);
    if (!active.function(active.receiver, active.method)) return;
    // An object with a plain transform yields null here, and the marking then returns at once.
    PalvoEngine_UI_LayoutRebuilder_MarkLayoutForRebuild(AsRect(PalvoEngine_Component_get_transform(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Component_get_transform))),
                                                        MethodOf(kovra::ids::kMethod_PalvoEngine_UI_LayoutRebuilder_MarkLayoutForRebuild));
}

// ---- LayoutRebuilder -----------------------------------------------------------------------------
// The pool clears what comes back; the engine's request to reapply driven sizes marks the rect.
void PalvoEngine_UI_LayoutRebuilder__cctor(const KovraMethodInfo*)
{
    // The delegate has no target object, which is why ClearRebuilder is a static method taking the
    // rebuilder.
    auto* clear = As<PalvoEngine_Events_ListenerDelegate_1_System_Object>(
        NewDelegate(kovra::ids::kType_PalvoEngine_Events_ListenerDelegate_1_PalvoEngine_UI_LayoutRebuilder, nullptr, kovra::ids::kMethod_PalvoEngine_UI_LayoutRebuilder_ClearRebuilder));
    auto* pool = As<Pool>(NewObject(kovra::ids::kType_PalvoEngine_UI_ObjectPool_1_PalvoEngine_UI_LayoutRebuilder));
    PalvoEngine_UI_ObjectPool_1_System_Object__ctor(pool, nullptr, clear, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_ObjectPool_1_System_Object__ctor));
    // The pool must be stored before the handler is added, because the handler's path takes
    // rebuilders from it.
    StaticFields<PalvoEngine_UI_LayoutRebuilder_StaticFields>(ClassOf(kovra::ids::kType_PalvoEngine_UI_LayoutRebuilder))->s_Rebuilders =
        reinterpret_cast<PalvoEngine_UI_ObjectPool_1_PalvoEngine_UI_LayoutRebuilder*>(pool);
    auto* handler = As<PalvoEngine_RectTransform_ReapplyDrivenProperties>(
        NewDelegate(kovra::ids::kType_PalvoEngine_RectTransform_ReapplyDrivenProperties, nullptr, kovra::ids::kMethod_PalvoEngine_UI_LayoutRebuilder_ReapplyDrivenProperties));
    PalvoEngine_RectTransform_add_reapplyDrivenProperties(handler, MethodOf(kovra::ids::kMethod_PalvoEngine_RectTransform_add_reapplyDrivenProperties));
}

void PalvoEngine_UI_LayoutRebuilder__ctor(Rebuilder* __this, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(kovra::ids::kMethod_System_Object__ctor));
}

void PalvoEngine_UI_LayoutRebuilder_Initialize(Rebuilder* __this, PalvoEngine_RectTransform* controller, const KovraMethodInfo*)
{
    // The rect is stored before it is checked for null just below.
    NullCheck(__this)->m_ToRebuild = controller;
    using F = int32_t (*)(void*, const KovraMethodInfo*);
    auto hash = VirtualCall<F>(NullCheck(controller), kovra::ids::kSlot_System_Object_GetHashCode);
    // The hash is kept because the queue may compare rebuilders later, when the rect may no longer
    // be live; it must not change while the rebuilder is queued.
    __this->m_CachedHashFromTransform = hash.function(hash.receiver, hash.method);
}

void PalvoEngine_UI_LayoutRebuilder_Clear(Rebuilder* __this, const KovraMethodInfo*)
{
    // Dropping the reference keeps an idle rebuilder in the pool from holding on to a rect.
    NullCheck(__this)->m_ToRebuild = nullptr;
    __this->m_CachedHashFromTransform = 0;
}

void PalvoEngine_UI_LayoutRebuilder_ClearRebuilder(Rebuilder* rebuilder, const KovraMethodInfo*)
{
    PalvoEngine_UI_LayoutRebuilder_Clear(rebuilder, nullptr);
}

// Goes through the normal marking, so the request is queued instead of being carried out inside
// the engine's event.
void PalvoEngine_UI_LayoutRebuilder_ReapplyDrivenProperties(PalvoEngine_RectTransform* driven, const KovraMethodInfo*)
{
    PalvoEngine_UI_LayoutRebuilder_MarkLayoutForRebuild(driven, nullptr);
}

PalvoEngine_Transform* PalvoEngine_UI_LayoutRebuilder_get_transform(Rebuilder* __this, const KovraMethodInfo*)
{
    // May return a rect whose native object is gone; IsDestroyed tells.
    return NullCheck(__this)->m_ToRebuild;
}

bool PalvoEngine_UI_LayoutRebuilder_IsDestroyed(Rebuilder* __this, const KovraMethodInfo*)
{
    // Also true for a cleared rebuilder, whose rect is null.
    return !IsLive(NullCheck(__this)->m_ToRebuild);
}

void PalvoEngine_UI_LayoutRebuilder_StripDisabledBehaviours(System_Collections_Generic_List_1_PalvoEngine_Component* components, const KovraMethodInfo*)
{
    auto* list = reinterpret_cast<ComponentList*>(components);
    // Goes backward because removal shifts later entries down. With entries 1 and 2 both off, a
    // forward walk would remove 1 and then step over the old 2.
    for (int32_t i = Count(list) - 1; i >= 0; --i)
        if (!TakesPart(At(list, i)))
            System_Collections_Generic_List_1_System_Object_RemoveAt(list, i, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Object_RemoveAt));
}

// Runs the layout before returning, without the queue. It starts at the given rect and does not
// climb to a parent group as marking does.
void PalvoEngine_UI_LayoutRebuilder_ForceRebuildLayoutImmediate(PalvoEngine_RectTransform* layoutRoot, const KovraMethodInfo*)
{
    Rebuilder* r = TakeRebuilder(layoutRoot);
    // 1 is the only stage at which Rebuild does any work.
    PalvoEngine_UI_LayoutRebuilder_Rebuild(r, 1, nullptr);
    GiveBack(r);
}

// Sizes bottom-up, then placement top-down, horizontal before vertical.
void PalvoEngine_UI_LayoutRebuilder_Rebuild(Rebuilder* __this, int32_t executing, const KovraMethodInfo*)
{
    // Calls for any other stage of the canvas update are ignored.
    if (executing != 1) return;
    PalvoEngine_RectTransform* root = NullCheck(__this)->m_ToRebuild;
    // Widths are both calculated and applied before heights are calculated, so an element whose
    // height depends on its width, such as wrapped text, sees the final width.
    PalvoEngine_UI_LayoutRebuilder_PerformLayoutCalculation(__this, root, 0, nullptr);
    PalvoEngine_UI_LayoutRebuilder_PerformLayoutControl(__this, root, 0, nullptr);
    PalvoEngine_UI_LayoutRebuilder_PerformLayoutCalculation(__this, root, 1, nullptr);
    PalvoEngine_UI_LayoutRebuilder_PerformLayoutControl(__this, root, 1, nullptr);
}

// A rect without enabled layout elements ends the descent.
void PalvoEngine_UI_LayoutRebuilder_PerformLayoutCalculation(Rebuilder* __this, PalvoEngine_RectTransform* rect, int32_t action, const KovraMethodInfo*)
{
    // Also ends the walk at a child without a rect transform, for which AsRect gave null.
    if (!IsLive(rect)) return;
    // Each level of the recursion borrows its own list, since this one is still needed after the
    // children are done.
    ComponentList* elements = GetComponentList();
    Collect(rect, kovra::ids::kType_PalvoEngine_UI_ILayoutElement, elements);
    PalvoEngine_UI_LayoutRebuilder_StripDisabledBehaviours(reinterpret_cast<System_Collections_Generic_List_1_PalvoEngine_Component*>(elements), nullptr);
    if (Count(elements) > 0)
    {
        int32_t children = PalvoEngine_Transform_get_childCount(rect, MethodOf(kovra::ids::kMethod_PalvoEngine_Transform_get_childCount));
        // Children go first, so the elements of this rect can add up sizes that are already
        // current.
        for (int32_t i = 0; i < children; ++i)
            PalvoEngine_UI_LayoutRebuilder_PerformLayoutCalculation(__this, AsRect(PalvoEngine_Transform_GetChild(rect, i, MethodOf(kovra::ids::kMethod_PalvoEngine_Transform_GetChild))),
                                                                    action, nullptr);
        // Action 0 is horizontal; any other value is vertical.
        uint16_t slot = action == 0 ? kovra::ids::kSlot_PalvoEngine_UI_ILayoutElement_CalculateLayoutInputHorizontal
                                    : kovra::ids::kSlot_PalvoEngine_UI_ILayoutElement_CalculateLayoutInputVertical;
        for (int32_t i = 0; i < Count(elements); ++i) CallOn<void>(At(elements, i), kovra::ids::kType_PalvoEngine_UI_ILayoutElement, slot);
    }
    ReleaseComponentList(elements);
}

// Self controllers set the object's own rectangle before the others place its children.
void PalvoEngine_UI_LayoutRebuilder_PerformLayoutControl(Rebuilder* __this, PalvoEngine_RectTransform* rect, int32_t action, const KovraMethodInfo*)
{
    if (!IsLive(rect)) return;
    ComponentList* controllers = GetComponentList();
    Collect(rect, kovra::ids::kType_PalvoEngine_UI_ILayoutController, controllers);
    PalvoEngine_UI_LayoutRebuilder_StripDisabledBehaviours(reinterpret_cast<System_Collections_Generic_List_1_PalvoEngine_Component*>(controllers), nullptr);
    // A rect without an enabled controller ends the descent, so controllers further down are not
    // reached through it.
    if (Count(controllers) > 0)
    {
        uint16_t slot = action == 0 ? kovra::ids::kSlot_PalvoEngine_UI_ILayoutController_SetLayoutHorizontal : kovra::ids::kSlot_PalvoEngine_UI_ILayoutController_SetLayoutVertical;
        // The first pass calls the self controllers, the second the rest. Each controller matches
        // exactly one pass, so it is called once whatever its place in the list.
        for (int pass = 0; pass < 2; ++pass)
            for (int32_t i = 0; i < Count(controllers); ++i)
            {
                KovraObject* controller = At(controllers, i);
                if (Is(controller, kovra::ids::kType_PalvoEngine_UI_ILayoutSelfController) == (pass == 0))
                    CallOn<void>(controller, kovra::ids::kType_PalvoEngine_UI_ILayoutController, slot);
            }
        // Children follow only after this rect's controllers have run, because their own layout
        // starts from the rectangles just given to them.
        int32_t children = PalvoEngine_Transform_get_childCount(rect, MethodOf(kovra::ids::kMethod_PalvoEngine_Transform_get_childCount));
        for (int32_t i = 0; i < children; ++i)
            PalvoEngine_UI_LayoutRebuilder_PerformLayoutControl(__this, AsRect(PalvoEngine_Transform_GetChild(rect, i, MethodOf(kovra::ids::kMethod_PalvoEngine_Transform_GetChild))),
                                                                action, nullptr);
    }
    ReleaseComponentList(controllers);
}

// The root is the top of the unbroken chain of enabled layout groups above the rect.
void PalvoEngine_UI_LayoutRebuilder_MarkLayoutForRebuild(PalvoEngine_RectTransform* rect, const KovraMethodInfo*)
{
    if (!IsLive(rect)) return;
    // One list is reused for every test below; only its count after each test matters.
    ComponentList* comps = GetComponentList();
    auto* typed = reinterpret_cast<System_Collections_Generic_List_1_PalvoEngine_Component*>(comps);
    PalvoEngine_RectTransform* root = rect;
    for (;;)
    {
        // From an element C in group B in group A the climb ends at A. If B had no enabled group,
        // it would stop at C even though A has one.
        PalvoEngine_RectTransform* parent = AsRect(PalvoEngine_Transform_get_parent(root, MethodOf(kovra::ids::kMethod_PalvoEngine_Transform_get_parent)));
        // At the top of the hierarchy the parent is null, which fails the test and ends the loop.
        if (!PalvoEngine_UI_LayoutRebuilder_ValidLayoutGroup(parent, typed, nullptr)) break;
        root = parent;
    }
    // After any climb the root is known to hold a group. If there was none, the rect needs a
    // controller of its own; a lone LayoutElement outside any group has nothing to rebuild and is
    // dropped here.
    if (root == rect && !PalvoEngine_UI_LayoutRebuilder_ValidController(root, typed, nullptr))
    {
        ReleaseComponentList(comps);
        return;
    }
    PalvoEngine_UI_LayoutRebuilder_MarkLayoutRootForRebuild(root, nullptr);
    ReleaseComponentList(comps);
}

bool PalvoEngine_UI_LayoutRebuilder_ValidController(PalvoEngine_RectTransform* layoutRoot, System_Collections_Generic_List_1_PalvoEngine_Component* comps, const KovraMethodInfo*)
{
    if (!IsLive(layoutRoot)) return false;
    // The caller's list is overwritten, so its earlier contents are lost.
    Collect(layoutRoot, kovra::ids::kType_PalvoEngine_UI_ILayoutController, reinterpret_cast<ComponentList*>(comps));
    PalvoEngine_UI_LayoutRebuilder_StripDisabledBehaviours(comps, nullptr);
    return Count(reinterpret_cast<ComponentList*>(comps)) > 0;
}

bool PalvoEngine_UI_LayoutRebuilder_ValidLayoutGroup(PalvoEngine_RectTransform* parent, System_Collections_Generic_List_1_PalvoEngine_Component* comps, const KovraMethodInfo*)
{
    if (!IsLive(parent)) return false;
    // Asks for groups, not controllers in general, so a parent with only another kind of
    // controller does not extend the chain.
    Collect(parent, kovra::ids::kType_PalvoEngine_UI_ILayoutGroup, reinterpret_cast<ComponentList*>(comps));
    PalvoEngine_UI_LayoutRebuilder_StripDisabledBehaviours(comps, nullptr);
    return Count(reinterpret_cast<ComponentList*>(comps)) > 0;
}

// A refused rebuilder (an equal one queued, or the queue inside its layout loop) goes back at once.
void PalvoEngine_UI_LayoutRebuilder_MarkLayoutRootForRebuild(PalvoEngine_RectTransform* controller, const KovraMethodInfo*)
{
    if (!IsLive(controller)) return;
    Rebuilder* r = TakeRebuilder(controller);
    // When accepted, the rebuilder stays out of the pool until LayoutComplete gives it back.
    if (!PalvoEngine_UI_CanvasRebuildQueue_TryRegisterForLayoutRebuild(r, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_CanvasRebuildQueue_TryRegisterForLayoutRebuild)))
        GiveBack(r);
}

void PalvoEngine_UI_LayoutRebuilder_LayoutComplete(Rebuilder* __this, const KovraMethodInfo*)
{
    // The counterpart of TakeRebuilder for queued rebuilders. It must run once per accepted one,
    // or the pool could hand the same object out twice.
    GiveBack(__this);
}

// A rebuilder only does layout, so it has nothing to finish after the graphics stage.
void PalvoEngine_UI_LayoutRebuilder_GraphicUpdateComplete(Rebuilder*, const KovraMethodInfo*) {}

int32_t PalvoEngine_UI_LayoutRebuilder_GetHashCode(Rebuilder* __this, const KovraMethodInfo*)
{
    // Comes from the rect and not from the rebuilder, so two rebuilders for the same rect share
    // it; after Clear it is 0.
    return NullCheck(__this)->m_CachedHashFromTransform;
}

bool PalvoEngine_UI_LayoutRebuilder_Equals(Rebuilder* __this, System_Object* obj, const KovraMethodInfo*)
{
    if (!obj) return false;
    using F = int32_t (*)(void*, const KovraMethodInfo*);
    // Equality rests on the hash alone. This is how a second rebuilder for a rect already queued
    // is recognised as a duplicate.
    auto hash = VirtualCall<F>(obj, kovra::ids::kSlot_System_Object_GetHashCode);
    return hash.function(hash.receiver, hash.method) == NullCheck(__this)->m_CachedHashFromTransform;
}

System_String* PalvoEngine_UI_LayoutRebuilder_ToString(Rebuilder* __this, const KovraMethodInfo*)
{
    // Stays null for a cleared rebuilder; string concatenation treats null as empty, so the prefix
    // alone is returned.
    System_String* root = nullptr;
    if (NullCheck(__this)->m_ToRebuild)
    {
        using F = System_String* (*)(void*, const KovraMethodInfo*);
        auto text = VirtualCall<F>(__this->m_ToRebuild, kovra::ids::kSlot_System_Object_ToString);
        root = text.function(text.receiver, text.method);
    }
    return System_String_Concat_String_String(Text(kovra::ids::kLiteral_UILayoutRebuilderPrefix), root, MethodOf(kovra::ids::kMethod_System_String_Concat_String_String));
}
