// Hand-written translated code of the layout groups: the shared base, the horizontal and vertical
// rows and the grid.
#include <cmath>

#include "Managed/PalvoEngine.UI/Core/UICode.h"

using namespace kovra::vm::translated;
using namespace palvo_ui;

namespace
{
using ObjectList = System_Collections_Generic_List_1_System_Object;
using Group = PalvoEngine_UI_LayoutGroup;
using Linear = PalvoEngine_UI_LinearLayoutGroup;
using Grid = PalvoEngine_UI_GridLayoutGroup;

// The field is typed as a list of rect transforms, but the shared list methods used here take a
// list of objects. This cast and the one in Child cross between the two views of the same list; no
// elements are copied.
ObjectList* Children(Group* g)
{
    return reinterpret_cast<ObjectList*>(PalvoEngine_UI_LayoutGroup_get_rectChildren(g, nullptr));
}

int32_t Count(ObjectList* list)
{
    return System_Collections_Generic_List_1_System_Object_get_Count(list, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Object_get_Count));
}

PalvoEngine_RectTransform* Child(ObjectList* list, int32_t i)
{
    return reinterpret_cast<PalvoEngine_RectTransform*>(
        System_Collections_Generic_List_1_System_Object_get_Item(list, i, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Object_get_Item)));
}

PalvoEngine_RectTransform* AsRect(PalvoEngine_Transform* t)
{
    return t ? AsInstance<PalvoEngine_RectTransform>(t, ClassOf(kovra::ids::kType_PalvoEngine_RectTransform)) : nullptr;
}

// CalculateLayoutInputHorizontal passes the same list for child after child with no clearing in
// between, so it relies on this call replacing the earlier contents rather than adding to them.
void Collect(PalvoEngine_Component* on, int32_t interfaceType, ObjectList* into)
{
    PalvoEngine_Component_GetComponents_Type_List_1_PalvoEngine_Component_(on, As<System_Type>(TypeObject(interfaceType)),
                                                                           reinterpret_cast<System_Collections_Generic_List_1_PalvoEngine_Component*>(into),
                                                                           MethodOf(kovra::ids::kMethod_PalvoEngine_Component_GetComponents_Type_List_1_PalvoEngine_Component_));
}

// Reads the rectangle as it is now, so the result depends on whether the pass for that axis has
// already resized it.
float Size(PalvoEngine_RectTransform* rect, int32_t axis)
{
    PalvoEngine_Rect r = PalvoEngine_RectTransform_get_rect(NullCheck(rect), MethodOf(kovra::ids::kMethod_PalvoEngine_RectTransform_get_rect));
    return axis == 0 ? r.m_Width : r.m_Height;
}

float Axis(PalvoEngine_Vector2 v, int32_t axis)
{
    return axis == 0 ? v.x : v.y;
}

// Writes one component and leaves the other, which lets the two axes be stored in separate passes.
void SetAxis(PalvoEngine_Vector2* v, int32_t axis, float value)
{
    (axis == 0 ? v->x : v->y) = value;
}

int32_t Horizontal(Group* g)
{
    return PalvoEngine_RectOffset_get_horizontal(NullCheck(g->m_Padding), MethodOf(kovra::ids::kMethod_PalvoEngine_RectOffset_get_horizontal));
}

int32_t Vertical(Group* g)
{
    return PalvoEngine_RectOffset_get_vertical(NullCheck(g->m_Padding), MethodOf(kovra::ids::kMethod_PalvoEngine_RectOffset_get_vertical));
}

// The sum of the two paddings on the axis, in whole units; callers convert it to float before
// mixing it with sizes. A null padding object is stopped by the NullCheck in the helpers.
int32_t Combined(Group* g, int32_t axis)
{
    return axis == 0 ? Horizontal(g) : Vertical(g);
}

// The lower bound below it, else the upper bound above it.
float Clamp(float value, float lower, float upper)
{
    // The lower bound is tested first, so it wins for a value below both bounds when they are
    // crossed: 50 with bounds 80 and 60 gives 80. In the cross axis layout this lets a minimum
    // size beat a smaller preferred size.
    if (value < lower) return lower;
    if (value > upper) return upper;
    return value;
}

int32_t ClampInt(int32_t value, int32_t lower, int32_t upper)
{
    if (value < lower) return lower;
    if (value > upper) return upper;
    return value;
}

// Rounds towards positive infinity, so a slightly negative input such as -0.001 gives 0. The grid
// relies on this when it has no children and subtracts its rounding margin.
int32_t CeilToInt(float f)
{
    return static_cast<int32_t>(std::ceil(f));
}

int32_t FloorToInt(float f)
{
    return static_cast<int32_t>(std::floor(f));
}

}

// ---- LayoutGroup ---------------------------------------------------------------------------------
void PalvoEngine_UI_LayoutGroup__ctor(Group* __this, const KovraMethodInfo*)
{
    // The fields are filled before the base constructor runs, the order in which C# runs field
    // initialisers. The padding object must exist because the size calculations null-check and
    // read it.
    auto* padding = As<PalvoEngine_RectOffset>(NewObject(kovra::ids::kType_PalvoEngine_RectOffset));
    PalvoEngine_RectOffset__ctor_0(padding, MethodOf(kovra::ids::kMethod_PalvoEngine_RectOffset__ctor_0));
    NullCheck(__this)->m_Padding = padding;
    // The object is allocated with the type of a rect transform list but constructed through the
    // shared object version of the constructor, matching the casts in Children.
    auto* children = As<ObjectList>(NewObject(kovra::ids::kType_System_Collections_Generic_List_1_PalvoEngine_RectTransform));
    System_Collections_Generic_List_1_System_Object__ctor(children, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Object__ctor));
    __this->m_RectChildren = reinterpret_cast<System_Collections_Generic_List_1_PalvoEngine_RectTransform*>(children);
    PalvoEngine_UI_UIComponent__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_UIComponent__ctor));
}

PalvoEngine_RectOffset* PalvoEngine_UI_LayoutGroup_get_padding(Group* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_Padding;
}

void PalvoEngine_UI_LayoutGroup_set_padding(Group* __this, PalvoEngine_RectOffset* value, const KovraMethodInfo*)
{
    // Marks the layout when the helper reports that the reference was replaced. Changing the
    // numbers inside the current padding object does not pass through this setter.
    if (PalvoEngine_UI_SetPropertyUtility_SetClass_Object(reinterpret_cast<System_Object**>(&NullCheck(__this)->m_Padding), As<System_Object>(value),
                                                          MethodOf(kovra::ids::kMethod_PalvoEngine_UI_SetPropertyUtility_SetClass_Object)))
        PalvoEngine_UI_LayoutGroup_SetDirty(__this, nullptr);
}

int32_t PalvoEngine_UI_LayoutGroup_get_childAlignment(Group* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_ChildAlignment;
}

void PalvoEngine_UI_LayoutGroup_set_childAlignment(Group* __this, int32_t value, const KovraMethodInfo*)
{
    // The value packs two positions as row times 3 plus column, which GetStartOffset splits again.
    // For example, 5 is row 1 and column 2: middle height, right side.
    if (PalvoEngine_UI_SetPropertyUtility_SetStruct_Int32(&NullCheck(__this)->m_ChildAlignment, value, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_SetPropertyUtility_SetStruct_Int32)))
        PalvoEngine_UI_LayoutGroup_SetDirty(__this, nullptr);
}

PalvoEngine_RectTransform* PalvoEngine_UI_LayoutGroup_get_rectTransform(Group* __this, const KovraMethodInfo*)
{
    // Looked up again when the cached object is no longer live, so a destroyed transform is not
    // kept in use.
    if (!IsLive(NullCheck(__this)->m_Rect))
        __this->m_Rect = AsRect(PalvoEngine_Component_get_transform(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_Component_get_transform)));
    return __this->m_Rect;
}

System_Collections_Generic_List_1_PalvoEngine_RectTransform* PalvoEngine_UI_LayoutGroup_get_rectChildren(Group* __this, const KovraMethodInfo*)
{
    // Hands out the group's own list, not a copy. CalculateLayoutInputHorizontal clears and
    // refills it, so a caller holding it sees the contents change.
    return NullCheck(__this)->m_RectChildren;
}

// An inactive child, or one every ignorer on it leaves out, keeps its rectangle.
void PalvoEngine_UI_LayoutGroup_CalculateLayoutInputHorizontal(Group* __this, const KovraMethodInfo*)
{
    // The list built here is reused by the vertical calculation and by both passes that place
    // children. This method must therefore run first, and children added later are not laid out
    // until it runs again.
    ObjectList* children = Children(__this);
    System_Collections_Generic_List_1_System_Object_Clear(children, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Object_Clear));
    // One borrowed list serves the whole loop and goes back at the end, which avoids allocating a
    // list per child.
    ObjectList* ignorers = GetComponentList();
    PalvoEngine_RectTransform* rect = PalvoEngine_UI_LayoutGroup_get_rectTransform(__this, nullptr);
    int32_t count = PalvoEngine_Transform_get_childCount(NullCheck(rect), MethodOf(kovra::ids::kMethod_PalvoEngine_Transform_get_childCount));
    for (int32_t i = 0; i < count; ++i)
    {
        PalvoEngine_RectTransform* child = AsRect(PalvoEngine_Transform_GetChild(rect, i, MethodOf(kovra::ids::kMethod_PalvoEngine_Transform_GetChild)));
        // A child whose transform is not a rect transform has no rectangle to lay out and is left
        // out of the list.
        if (child == nullptr) continue;
        PalvoEngine_GameObject* go = PalvoEngine_Component_get_gameObject(child, MethodOf(kovra::ids::kMethod_PalvoEngine_Component_get_gameObject));
        if (!PalvoEngine_GameObject_get_activeInHierarchy(NullCheck(go), MethodOf(kovra::ids::kMethod_PalvoEngine_GameObject_get_activeInHierarchy))) continue;
        Collect(child, kovra::ids::kType_PalvoEngine_UI_ILayoutIgnorer, ignorers);
        // A child with no ignorer takes part without further questions.
        bool takesPart = Count(ignorers) == 0;
        // The loop ends at the first ignorer that does not ask to be ignored, so one such answer
        // is enough. Answers of true then false keep the child in; true and true leave it out.
        for (int32_t j = 0; j < Count(ignorers) && !takesPart; ++j)
        {
            KovraObject* ignorer = System_Collections_Generic_List_1_System_Object_get_Item(ignorers, j, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Object_get_Item));
            using F = bool (*)(void*, const KovraMethodInfo*);
            // The ignorer may be of different component types, so the property is found through
            // the interface rather than through a fixed method.
            auto call = InterfaceCall<F>(ignorer, ClassOf(kovra::ids::kType_PalvoEngine_UI_ILayoutIgnorer), kovra::ids::kSlot_PalvoEngine_UI_ILayoutIgnorer_get_ignoreLayout);
            takesPart = !call.function(call.receiver, call.method);
        }
        if (takesPart)
            System_Collections_Generic_List_1_System_Object_Add(children, As<System_Object>(child), MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Object_Add));
    }
    // The borrowed list must go back after the last child, as nothing in the loop returns early.
    ReleaseComponentList(ignorers);
}

// These six properties just read the stored totals and calculate nothing. They hold the results of
// the last calculation pass, so a change of child or spacing shows up only after that pass has run
// again.
float PalvoEngine_UI_LayoutGroup_get_minWidth(Group* __this, const KovraMethodInfo*) { return PalvoEngine_UI_LayoutGroup_GetTotalMinSize(__this, 0, nullptr); }
float PalvoEngine_UI_LayoutGroup_get_preferredWidth(Group* __this, const KovraMethodInfo*) { return PalvoEngine_UI_LayoutGroup_GetTotalPreferredSize(__this, 0, nullptr); }
float PalvoEngine_UI_LayoutGroup_get_flexibleWidth(Group* __this, const KovraMethodInfo*) { return PalvoEngine_UI_LayoutGroup_GetTotalFlexibleSize(__this, 0, nullptr); }
float PalvoEngine_UI_LayoutGroup_get_minHeight(Group* __this, const KovraMethodInfo*) { return PalvoEngine_UI_LayoutGroup_GetTotalMinSize(__this, 1, nullptr); }
float PalvoEngine_UI_LayoutGroup_get_preferredHeight(Group* __this, const KovraMethodInfo*) { return PalvoEngine_UI_LayoutGroup_GetTotalPreferredSize(__this, 1, nullptr); }
float PalvoEngine_UI_LayoutGroup_get_flexibleHeight(Group* __this, const KovraMethodInfo*) { return PalvoEngine_UI_LayoutGroup_GetTotalFlexibleSize(__this, 1, nullptr); }
int32_t PalvoEngine_UI_LayoutGroup_get_layoutPriority(Group*, const KovraMethodInfo*) { return 0; }

float PalvoEngine_UI_LayoutGroup_GetTotalMinSize(Group* __this, int32_t axis, const KovraMethodInfo*) { return Axis(NullCheck(__this)->m_TotalMinSize, axis); }
float PalvoEngine_UI_LayoutGroup_GetTotalPreferredSize(Group* __this, int32_t axis, const KovraMethodInfo*) { return Axis(NullCheck(__this)->m_TotalPreferredSize, axis); }
float PalvoEngine_UI_LayoutGroup_GetTotalFlexibleSize(Group* __this, int32_t axis, const KovraMethodInfo*) { return Axis(NullCheck(__this)->m_TotalFlexibleSize, axis); }

// Along axis 1 positions run down from the top edge, so a lower alignment moves the block down.
float PalvoEngine_UI_LayoutGroup_GetStartOffset(Group* __this, int32_t axis, float requiredSpaceWithoutPadding, const KovraMethodInfo*)
{
    // The caller passes the content size without padding, because the padding of both sides is
    // added here. Passing a total that already holds it would count it twice.
    float required = requiredSpaceWithoutPadding + static_cast<float>(Combined(NullCheck(__this), axis));
    // Negative when the content does not fit. With a centred alignment the overflow is then split
    // over both sides: a surplus of -30 moves the start back by 15.
    float surplus = Size(PalvoEngine_UI_LayoutGroup_get_rectTransform(__this, nullptr), axis) - required;
    int32_t alignment = __this->m_ChildAlignment;
    // The remainder by 3 gives the column and the quotient gives the row; each of 0, 1 and 2
    // becomes 0, 0.5 or 1 of the surplus. Alignment 4 is 0.5 on both axes, the centre.
    float factor = axis == 0 ? static_cast<float>(alignment % 3) * 0.5f : static_cast<float>(alignment / 3) * 0.5f;
    int32_t start = axis == 0 ? PalvoEngine_RectOffset_get_left(__this->m_Padding, MethodOf(kovra::ids::kMethod_PalvoEngine_RectOffset_get_left))
                              : PalvoEngine_RectOffset_get_top(__this->m_Padding, MethodOf(kovra::ids::kMethod_PalvoEngine_RectOffset_get_top));
    // With a width of 500, paddings of 10 left and 20 right, and content of 300, the surplus is
    // 170. Centred, the content starts at 10 + 85 = 95.
    return static_cast<float>(start) + surplus * factor;
}

void PalvoEngine_UI_LayoutGroup_SetLayoutInputForAxis(Group* __this, float totalMin, float totalPreferred, float totalFlexible, int32_t axis, const KovraMethodInfo*)
{
    // The three totals are vectors with one component per axis, so storing the vertical results
    // leaves the horizontal ones intact.
    SetAxis(&NullCheck(__this)->m_TotalMinSize, axis, totalMin);
    SetAxis(&__this->m_TotalPreferredSize, axis, totalPreferred);
    SetAxis(&__this->m_TotalFlexibleSize, axis, totalFlexible);
}

// The tracker of driven properties keeps nothing at run time, so nothing is announced to it.
void PalvoEngine_UI_LayoutGroup_SetChildAlongAxis(Group*, PalvoEngine_RectTransform* rect, int32_t axis, float pos, float size, const KovraMethodInfo*)
{
    // A null child is passed over so that the rest of the row or grid can still be placed.
    if (rect == nullptr) return;
    // Edge 0 goes with horizontal positions, counted from the left padding, and edge 2 with
    // vertical ones, counted from the top padding. Position and size are set together, so a caller
    // cannot change one and keep the other.
    PalvoEngine_RectTransform_SetInsetAndSizeFromParentEdge(rect, axis == 0 ? 0 : 2, pos, size, MethodOf(kovra::ids::kMethod_PalvoEngine_RectTransform_SetInsetAndSizeFromParentEdge));
}

// A group with a group above it (enabled or not) leaves its own size changes to that one.
bool PalvoEngine_UI_LayoutGroup_get_isRootLayoutGroup(Group* __this, const KovraMethodInfo*)
{
    PalvoEngine_Transform* parent =
        PalvoEngine_Transform_get_parent(PalvoEngine_Component_get_transform(NullCheck(__this), MethodOf(kovra::ids::kMethod_PalvoEngine_Component_get_transform)),
                                         MethodOf(kovra::ids::kMethod_PalvoEngine_Transform_get_parent));
    // A group with no parent has nobody above it to react to its size, so it counts as the root.
    if (!IsLive(parent)) return true;
    ObjectList* groups = GetComponentList();
    // Looks at the direct parent alone: a group further up, with a plain object in between, does
    // not stop this one from being a root.
    Collect(parent, kovra::ids::kType_PalvoEngine_UI_ILayoutGroup, groups);
    bool root = Count(groups) == 0;
    // The list is returned before the answer, which is why the result is held in a local first.
    ReleaseComponentList(groups);
    return root;
}

void PalvoEngine_UI_LayoutGroup_OnEnable(Group* __this, const KovraMethodInfo*)
{
    // The base step runs before SetDirty, which is silent while the group is inactive.
    PalvoEngine_UI_UIComponent_OnEnable(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_UIComponent_OnEnable));
    PalvoEngine_UI_LayoutGroup_SetDirty(__this, nullptr);
}

// Not through SetDirty: the group is no longer active. The driven-properties tracker keeps
// nothing at run time, so there is nothing to forget.
void PalvoEngine_UI_LayoutGroup_OnDisable(Group* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_LayoutRebuilder_MarkLayoutForRebuild(PalvoEngine_UI_LayoutGroup_get_rectTransform(__this, nullptr), MethodOf(kovra::ids::kMethod_PalvoEngine_UI_LayoutRebuilder_MarkLayoutForRebuild));
    PalvoEngine_UI_UIComponent_OnDisable(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_UIComponent_OnDisable));
}

void PalvoEngine_UI_LayoutGroup_OnDidApplyAnimationProperties(Group* __this, const KovraMethodInfo*)
{
    // Animation can write the serialised fields without using the setters, so the mark the setters
    // would have made is made here.
    PalvoEngine_UI_LayoutGroup_SetDirty(__this, nullptr);
}

void PalvoEngine_UI_LayoutGroup_OnRectTransformDimensionsChange(Group* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_UIComponent_OnRectTransformDimensionsChange(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_UIComponent_OnRectTransformDimensionsChange));
    // Just size changes are filtered this way. Changes to padding, alignment or the children are
    // marked even when another group sits above.
    if (PalvoEngine_UI_LayoutGroup_get_isRootLayoutGroup(__this, nullptr)) PalvoEngine_UI_LayoutGroup_SetDirty(__this, nullptr);
}

void PalvoEngine_UI_LayoutGroup_OnTransformChildrenChanged(Group* __this, const KovraMethodInfo*)
{
    // Only asks for a rebuild; the child list itself stays as it was until
    // CalculateLayoutInputHorizontal collects it anew.
    PalvoEngine_UI_LayoutGroup_SetDirty(__this, nullptr);
}

void PalvoEngine_UI_LayoutGroup_SetDirty(Group* __this, const KovraMethodInfo*)
{
    using F = bool (*)(void*, const KovraMethodInfo*);
    // Uses the virtual slot so that a derived type's own idea of being active counts.
    auto active = VirtualCall<F>(NullCheck(__this), kovra::ids::kSlot_PalvoEngine_UI_UIComponent_IsActive);
    if (!active.function(active.receiver, active.method)) return;
    PalvoEngine_UI_LayoutRebuilder_MarkLayoutForRebuild(PalvoEngine_UI_LayoutGroup_get_rectTransform(__this, nullptr), MethodOf(kovra::ids::kMethod_PalvoEngine_UI_LayoutRebuilder_MarkLayoutForRebuild));
}

// ---- LinearLayoutGroup ---------------------------------------------------------------------------
void PalvoEngine_UI_LinearLayoutGroup__ctor(Linear* __this, const KovraMethodInfo*)
{
    // Both switches start on, so with no other settings the children share spare room by flexible
    // size, with a weight of at least 1 apiece.
    NullCheck(__this)->m_ChildForceExpandWidth = true;
    __this->m_ChildForceExpandHeight = true;
    PalvoEngine_UI_LayoutGroup__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_LayoutGroup__ctor));
}

float PalvoEngine_UI_LinearLayoutGroup_get_spacing(Linear* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_Spacing; }
bool PalvoEngine_UI_LinearLayoutGroup_get_childForceExpandWidth(Linear* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_ChildForceExpandWidth; }
bool PalvoEngine_UI_LinearLayoutGroup_get_childForceExpandHeight(Linear* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_ChildForceExpandHeight; }

void PalvoEngine_UI_LinearLayoutGroup_set_spacing(Linear* __this, float value, const KovraMethodInfo*)
{
    // The spacing enters both the stored totals and the child positions, so a change needs a full
    // rebuild, not just a move of the children.
    if (PalvoEngine_UI_SetPropertyUtility_SetStruct_Single(&NullCheck(__this)->m_Spacing, value, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_SetPropertyUtility_SetStruct_Single)))
        PalvoEngine_UI_LayoutGroup_SetDirty(__this, nullptr);
}

void PalvoEngine_UI_LinearLayoutGroup_set_childForceExpandWidth(Linear* __this, bool value, const KovraMethodInfo*)
{
    if (PalvoEngine_UI_SetPropertyUtility_SetStruct_Boolean(&NullCheck(__this)->m_ChildForceExpandWidth, value, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_SetPropertyUtility_SetStruct_Boolean)))
        PalvoEngine_UI_LayoutGroup_SetDirty(__this, nullptr);
}

void PalvoEngine_UI_LinearLayoutGroup_set_childForceExpandHeight(Linear* __this, bool value, const KovraMethodInfo*)
{
    if (PalvoEngine_UI_SetPropertyUtility_SetStruct_Boolean(&NullCheck(__this)->m_ChildForceExpandHeight, value, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_SetPropertyUtility_SetStruct_Boolean)))
        PalvoEngine_UI_LayoutGroup_SetDirty(__this, nullptr);
}

namespace
{
// The three sizes of one child on one axis. They are asked for afresh in the calculation and in
// the placement, so nothing about single children is stored between passes.
struct ChildSizes
{
    float min, preferred, flexible;
};

// The force-expand switch of the axis gives every child a flexible size of at least 1.
ChildSizes SizesOf(Linear* g, PalvoEngine_RectTransform* child, int32_t axis)
{
    ChildSizes s;
    PalvoEngine_UI_LayoutSizeLookup_GetAxisSizes(child, axis, &s.min, &s.preferred, &s.flexible, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_LayoutSizeLookup_GetAxisSizes));
    // A flexible size of 0 becomes 1, while 2 stays 2, so children with larger weights keep their
    // larger share.
    if ((axis == 0 ? g->m_ChildForceExpandWidth : g->m_ChildForceExpandHeight) && s.flexible < 1) s.flexible = 1;
    return s;
}
}

// Works out the group's own totals for one axis from its children. The same code serves rows and
// columns: along the direction of the group sizes add up, and across it the largest child decides.
void PalvoEngine_UI_LinearLayoutGroup_CalcAlongAxis(Linear* __this, int32_t axis, bool isVertical, const KovraMethodInfo*)
{
    float combined = static_cast<float>(Combined(NullCheck(__this), axis));
    // The totals start at the padding, so a group without children still asks for room for its
    // padding and nothing more.
    float totalMin = combined, totalPreferred = combined, totalFlexible = 0;
    // True when the axis runs across the group: the height of a horizontal group (false against
    // true) or the width of a vertical one (true against false).
    bool alongOtherAxis = isVertical != (axis == 1);
    ObjectList* children = Children(__this);
    int32_t count = Count(children);
    for (int32_t i = 0; i < count; ++i)
    {
        ChildSizes s = SizesOf(__this, Child(children, i), axis);
        if (alongOtherAxis)
        {
            // The padding is added before the comparison because the running total already
            // contains it. Paddings of 20 and children of 50 and 80 give 100, not 150.
            if (s.min + combined > totalMin) totalMin = s.min + combined;
            if (s.preferred + combined > totalPreferred) totalPreferred = s.preferred + combined;
            if (s.flexible > totalFlexible) totalFlexible = s.flexible;
        }
        else
        {
            // Adds a spacing after each child, the last included; the surplus one comes off after
            // the loop.
            totalMin += s.min + __this->m_Spacing;
            totalPreferred += s.preferred + __this->m_Spacing;
            totalFlexible += s.flexible;
        }
    }
    // Takes off the spacing that follows no child. With padding 20, spacing 10 and three children
    // of minimum 50, the total is 20 + 3 * 60 - 10 = 190. The count test keeps an empty group from
    // losing a spacing it did not add.
    if (!alongOtherAxis && count > 0)
    {
        totalMin -= __this->m_Spacing;
        totalPreferred -= __this->m_Spacing;
    }
    // A child may have a minimum above its preferred size. Raising the preferred total keeps the
    // difference used for the fraction in SetChildrenAlongAxis from going negative.
    if (totalMin > totalPreferred) totalPreferred = totalMin;
    PalvoEngine_UI_LayoutGroup_SetLayoutInputForAxis(__this, totalMin, totalPreferred, totalFlexible, axis, nullptr);
}

// Below the total minimum every child gets its minimum; up to preferred all move by one fraction;
// beyond it the surplus is shared by flexible size. The alignment acts only when nothing can grow.
void PalvoEngine_UI_LinearLayoutGroup_SetChildrenAlongAxis(Linear* __this, int32_t axis, bool isVertical, const KovraMethodInfo*)
{
    // Uses the size the group has now, which may differ from what it asked for, together with the
    // totals stored by CalcAlongAxis. That calculation must have run for this axis first.
    float size = Size(PalvoEngine_UI_LayoutGroup_get_rectTransform(NullCheck(__this), nullptr), axis);
    float combined = static_cast<float>(Combined(__this, axis));
    ObjectList* children = Children(__this);
    int32_t count = Count(children);
    if (isVertical != (axis == 1))
    {
        // Across the group the children do not compete for room, so each is fitted to the inner
        // space on its own.
        float inner = size - combined;
        for (int32_t i = 0; i < count; ++i)
        {
            PalvoEngine_RectTransform* child = Child(children, i);
            ChildSizes s = SizesOf(__this, child, axis);
            // With a size of 200 and paddings of 20 the inner space is 180. A child with minimum
            // 50 and preferred 100 gets 100 when its flexible size is 0, and 180 when it can grow.
            // A child with a minimum of 250 keeps 250 and sticks out.
            float required = Clamp(inner, s.min, s.flexible > 0 ? size : s.preferred);
            // The offset is worked out per child, so a narrow and a wide child are both centred
            // instead of sharing one left edge. The 100 wide child above, with paddings of 10 and
            // 10, starts at 10 + 40 = 50.
            float start = PalvoEngine_UI_LayoutGroup_GetStartOffset(__this, axis, required, nullptr);
            PalvoEngine_UI_LayoutGroup_SetChildAlongAxis(__this, child, axis, start, required, nullptr);
        }
        return;
    }
    float pos = static_cast<float>(axis == 0 ? PalvoEngine_RectOffset_get_left(__this->m_Padding, MethodOf(kovra::ids::kMethod_PalvoEngine_RectOffset_get_left))
                                             : PalvoEngine_RectOffset_get_top(__this->m_Padding, MethodOf(kovra::ids::kMethod_PalvoEngine_RectOffset_get_top)));
    float totalMin = PalvoEngine_UI_LayoutGroup_GetTotalMinSize(__this, axis, nullptr);
    float totalPreferred = PalvoEngine_UI_LayoutGroup_GetTotalPreferredSize(__this, axis, nullptr);
    float totalFlexible = PalvoEngine_UI_LayoutGroup_GetTotalFlexibleSize(__this, axis, nullptr);
    // Moves the start when there is spare room and nobody to take it. The padding is subtracted
    // because GetStartOffset adds it again.
    if (totalFlexible == 0 && totalPreferred < size) pos = PalvoEngine_UI_LayoutGroup_GetStartOffset(__this, axis, totalPreferred - combined, nullptr);
    float t = 0;
    // The fraction of the way from minimum to preferred. With totals of 100 and 300 and a size of
    // 200 it is 0.5. A size below the minimum gives a negative fraction, clamped to 0, and a size
    // above the preferred total stops at 1. The test avoids dividing by zero when both totals are
    // equal.
    if (totalMin != totalPreferred) t = Clamp((size - totalMin) / (totalPreferred - totalMin), 0, 1);
    float m = 0;
    // The spare room per unit of flexible size. A size of 400 over a preferred total of 300 with a
    // total flexible size of 4 gives 25, so a child with weight 2 grows by 50. It stays 0 when
    // nothing can grow, which also avoids a division by zero.
    if (size > totalPreferred && totalFlexible > 0) m = (size - totalPreferred) / totalFlexible;
    for (int32_t i = 0; i < count; ++i)
    {
        PalvoEngine_RectTransform* child = Child(children, i);
        ChildSizes s = SizesOf(__this, child, axis);
        // A child with minimum 20, preferred 80 and a fraction of 0.5 gets 50. When the group is
        // larger than preferred the last term adds the child's share of the surplus.
        float childSize = s.min + (s.preferred - s.min) * t + s.flexible * m;
        PalvoEngine_UI_LayoutGroup_SetChildAlongAxis(__this, child, axis, pos, childSize, nullptr);
        // The next child starts after this one's final size, so the order of the list is the order
        // on screen.
        pos += childSize + __this->m_Spacing;
    }
}

// ---- HorizontalLayoutGroup, VerticalLayoutGroup --------------------------------------------------
#define PALVO_UI_LINEAR_GROUP(Name, vertical)                                                                                       \
    void PalvoEngine_UI_##Name##__ctor(PalvoEngine_UI_##Name* __this, const KovraMethodInfo*)                                        \
    {                                                                                                                                \
        PalvoEngine_UI_LinearLayoutGroup__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_LinearLayoutGroup__ctor));      \
    }                                                                                                                                \
    void PalvoEngine_UI_##Name##_CalculateLayoutInputHorizontal(PalvoEngine_UI_##Name* __this, const KovraMethodInfo*)              \
    {                                                                                                                                \
        PalvoEngine_UI_LayoutGroup_CalculateLayoutInputHorizontal(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_LayoutGroup_CalculateLayoutInputHorizontal)); \
        PalvoEngine_UI_LinearLayoutGroup_CalcAlongAxis(__this, 0, vertical, nullptr);                                               \
    }                                                                                                                                \
    void PalvoEngine_UI_##Name##_CalculateLayoutInputVertical(PalvoEngine_UI_##Name* __this, const KovraMethodInfo*)                \
    {                                                                                                                                \
        PalvoEngine_UI_LinearLayoutGroup_CalcAlongAxis(__this, 1, vertical, nullptr);                                               \
    }                                                                                                                                \
    void PalvoEngine_UI_##Name##_SetLayoutHorizontal(PalvoEngine_UI_##Name* __this, const KovraMethodInfo*)                         \
    {                                                                                                                                \
        PalvoEngine_UI_LinearLayoutGroup_SetChildrenAlongAxis(__this, 0, vertical, nullptr);                                        \
    }                                                                                                                                \
    void PalvoEngine_UI_##Name##_SetLayoutVertical(PalvoEngine_UI_##Name* __this, const KovraMethodInfo*)                           \
    {                                                                                                                                \
        PalvoEngine_UI_LinearLayoutGroup_SetChildrenAlongAxis(__this, 1, vertical, nullptr);                                        \
    }

// The two groups differ only in the flag passed on, and get the same constructor and four passes.
// The horizontal calculation collects the children before adding up sizes; the vertical one reuses
// that list, so the horizontal one has to come first.
PALVO_UI_LINEAR_GROUP(HorizontalLayoutGroup, false)
PALVO_UI_LINEAR_GROUP(VerticalLayoutGroup, true)

// ---- GridLayoutGroup -----------------------------------------------------------------------------
void PalvoEngine_UI_GridLayoutGroup__ctor(Grid* __this, const KovraMethodInfo*)
{
    // Cells start at 100 by 100. The constraint count of 2 has no effect on the layout until the
    // constraint is 1 or 2.
    NullCheck(__this)->m_CellSize.x = 100;
    __this->m_CellSize.y = 100;
    __this->m_ConstraintCount = 2;
    PalvoEngine_UI_LayoutGroup__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_LayoutGroup__ctor));
}

// Makes the getter and setter for one integer field: P becomes part of the method names and F is
// the field. The setter marks the layout just when the helper reports a change.
#define PALVO_UI_GRID_INT(P, F)                                                                                                      \
    int32_t PalvoEngine_UI_GridLayoutGroup_get_##P(Grid* __this, const KovraMethodInfo*) { return NullCheck(__this)->F; }          \
    void PalvoEngine_UI_GridLayoutGroup_set_##P(Grid* __this, int32_t value, const KovraMethodInfo*)                                 \
    {                                                                                                                                \
        if (PalvoEngine_UI_SetPropertyUtility_SetStruct_Int32(&NullCheck(__this)->F, value, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_SetPropertyUtility_SetStruct_Int32))) \
            PalvoEngine_UI_LayoutGroup_SetDirty(__this, nullptr);                                                                    \
    }
// The same pair for a field with two components. The value is compared and stored as a whole, so a
// change of x alone also marks the layout.
#define PALVO_UI_GRID_VECTOR(P, F)                                                                                                   \
    PalvoEngine_Vector2 PalvoEngine_UI_GridLayoutGroup_get_##P(Grid* __this, const KovraMethodInfo*) { return NullCheck(__this)->F; } \
    void PalvoEngine_UI_GridLayoutGroup_set_##P(Grid* __this, PalvoEngine_Vector2 value, const KovraMethodInfo*)                     \
    {                                                                                                                                \
        if (PalvoEngine_UI_SetPropertyUtility_SetStruct_Vector2(&NullCheck(__this)->F, value, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_SetPropertyUtility_SetStruct_Vector2))) \
            PalvoEngine_UI_LayoutGroup_SetDirty(__this, nullptr);                                                                    \
    }

// Constraint 1 fixes the number of columns and 2 the number of rows; other values let the space
// decide. The constraint count is not made by the macro because its setter limits the value.
PALVO_UI_GRID_INT(startCorner, m_StartCorner)
PALVO_UI_GRID_INT(startAxis, m_StartAxis)
PALVO_UI_GRID_INT(constraint, m_Constraint)
PALVO_UI_GRID_VECTOR(cellSize, m_CellSize)
PALVO_UI_GRID_VECTOR(spacing, m_Spacing)

int32_t PalvoEngine_UI_GridLayoutGroup_get_constraintCount(Grid* __this, const KovraMethodInfo*)
{
    // Returns the field as stored, which may be below 1 after loading; the layout passes use
    // StoredCount instead.
    return NullCheck(__this)->m_ConstraintCount;
}

void PalvoEngine_UI_GridLayoutGroup_set_constraintCount(Grid* __this, int32_t value, const KovraMethodInfo*)
{
    // The value is limited before the comparison, so setting 0 or -3 while 1 is stored changes
    // nothing and marks nothing.
    if (PalvoEngine_UI_SetPropertyUtility_SetStruct_Int32(&NullCheck(__this)->m_ConstraintCount, value < 1 ? 1 : value,
                                                          MethodOf(kovra::ids::kMethod_PalvoEngine_UI_SetPropertyUtility_SetStruct_Int32)))
        PalvoEngine_UI_LayoutGroup_SetDirty(__this, nullptr);
}

// Loaded data may hold a count below 1, which the setter never stores: it counts as 1.
int32_t PalvoEngine_UI_GridLayoutGroup_StoredCount(Grid* __this, const KovraMethodInfo*)
{
    // The layout passes divide the number of children by this, so a result of at least 1 is
    // needed.
    return NullCheck(__this)->m_ConstraintCount < 1 ? 1 : __this->m_ConstraintCount;
}

namespace
{
// The columns (axis 0) or rows (axis 1) that fit in a length; a cell plus spacing of 0 or less
// leaves room for any number.
int32_t CellsThatFit(float length, float padding, float cell, float spacing)
{
    // Returns the largest 32-bit integer, so all children go on one line; it also keeps the
    // division below from having a zero or negative divisor.
    if (cell + spacing <= 0) return 2147483647;
    // One spacing is added to the length because the last cell has none after it. A length of 350,
    // padding 20, cell 100 and spacing 10 give 340 / 110, so 3 cells. The small margin lets cells
    // that fit exactly still count when the float division lands just under the whole number.
    int32_t n = FloorToInt((length - padding + spacing + 0.001f) / (cell + spacing));
    // A length too small for one cell still gives 1, which keeps the result usable as a divisor.
    return n < 1 ? 1 : n;
}
}

void PalvoEngine_UI_GridLayoutGroup_CalculateLayoutInputHorizontal(Grid* __this, const KovraMethodInfo*)
{
    // Collects the children first, since the number of columns depends on how many there are.
    PalvoEngine_UI_LayoutGroup_CalculateLayoutInputHorizontal(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_LayoutGroup_CalculateLayoutInputHorizontal));
    int32_t n = Count(Children(__this));
    int32_t count = PalvoEngine_UI_GridLayoutGroup_StoredCount(__this, nullptr);
    int32_t minColumns, preferredColumns;
    // A fixed column count holds for both minimum and preferred width. With fixed rows the columns
    // follow: 10 children in 4 rows need 3. The 0.001 keeps float error from turning an exact 8 /
    // 4 into 3 columns.
    if (__this->m_Constraint == 1)
        minColumns = preferredColumns = count;
    else if (__this->m_Constraint == 2)
        minColumns = preferredColumns = CeilToInt(static_cast<float>(n) / static_cast<float>(count) - 0.001f);
    else
    {
        // Without a constraint the grid can shrink to one column and prefers a roughly square
        // shape: 10 children have a root of about 3.16, so 4 columns.
        minColumns = 1;
        preferredColumns = CeilToInt(std::sqrt(static_cast<float>(n)));
    }
    float padding = static_cast<float>(Horizontal(__this));
    float step = __this->m_CellSize.x + __this->m_Spacing.x;
    // Each column counts as cell plus spacing and the last spacing is taken off. With padding 20,
    // cell 100, spacing 10 and 4 columns the width is 20 + 440 - 10 = 450.
    PalvoEngine_UI_LayoutGroup_SetLayoutInputForAxis(__this, padding + step * static_cast<float>(minColumns) - __this->m_Spacing.x,
                                                     padding + step * static_cast<float>(preferredColumns) - __this->m_Spacing.x, -1, 0, nullptr);
}

void PalvoEngine_UI_GridLayoutGroup_CalculateLayoutInputVertical(Grid* __this, const KovraMethodInfo*)
{
    int32_t n = Count(Children(NullCheck(__this)));
    int32_t count = PalvoEngine_UI_GridLayoutGroup_StoredCount(__this, nullptr);
    int32_t rows;
    if (__this->m_Constraint == 1)
        rows = CeilToInt(static_cast<float>(n) / static_cast<float>(count) - 0.001f);
    else if (__this->m_Constraint == 2)
        rows = count;
    else
    {
        // The rows depend on the width the group really has, so its width must be settled before
        // this runs. If the width changes later, the height calculated here no longer matches.
        float width = Size(PalvoEngine_UI_LayoutGroup_get_rectTransform(__this, nullptr), 0);
        int32_t columns = CellsThatFit(width, static_cast<float>(Horizontal(__this)), __this->m_CellSize.x, __this->m_Spacing.x);
        // With 3 columns, 10 children need 4 rows. If CellsThatFit returned its largest value, the
        // tiny quotient still rounds up to 1 row.
        rows = CeilToInt(static_cast<float>(n) / static_cast<float>(columns));
    }
    float total = static_cast<float>(Vertical(__this)) + (__this->m_CellSize.y + __this->m_Spacing.y) * static_cast<float>(rows) - __this->m_Spacing.y;
    // Minimum and preferred height are the same, because with the number of rows known the grid
    // has no smaller form to offer.
    PalvoEngine_UI_LayoutGroup_SetLayoutInputForAxis(__this, total, total, -1, 1, nullptr);
}

void PalvoEngine_UI_GridLayoutGroup_SetLayoutHorizontal(Grid* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_GridLayoutGroup_SetCellsAlongAxis(__this, 0, nullptr);
}

void PalvoEngine_UI_GridLayoutGroup_SetLayoutVertical(Grid* __this, const KovraMethodInfo*)
{
    PalvoEngine_UI_GridLayoutGroup_SetCellsAlongAxis(__this, 1, nullptr);
}

// Axis 0 sets the cells' sizes only; axis 1 places them.
void PalvoEngine_UI_GridLayoutGroup_SetCellsAlongAxis(Grid* __this, int32_t axis, const KovraMethodInfo*)
{
    // Uses the list as the horizontal calculation left it and does not collect children again.
    ObjectList* children = Children(NullCheck(__this));
    int32_t n = Count(children);
    if (axis == 0)
    {
        // Both anchors go to the parent's top left corner. With coinciding anchors the size delta
        // is the size itself, so the cell size can be assigned directly. Positions wait for the
        // other axis, because placing needs both the width and the height of the group.
        PalvoEngine_Vector2 topLeft;
        topLeft.x = 0;
        topLeft.y = 1;
        for (int32_t i = 0; i < n; ++i)
        {
            PalvoEngine_RectTransform* child = Child(children, i);
            PalvoEngine_RectTransform_set_anchorMin(NullCheck(child), topLeft, MethodOf(kovra::ids::kMethod_PalvoEngine_RectTransform_set_anchorMin));
            PalvoEngine_RectTransform_set_anchorMax(child, topLeft, MethodOf(kovra::ids::kMethod_PalvoEngine_RectTransform_set_anchorMax));
            PalvoEngine_RectTransform_set_sizeDelta(child, __this->m_CellSize, MethodOf(kovra::ids::kMethod_PalvoEngine_RectTransform_set_sizeDelta));
        }
        return;
    }
    // The vertical pass sets positions on both axes, so it reads both lengths here, after the
    // horizontal pass has had its turn.
    PalvoEngine_RectTransform* rect = PalvoEngine_UI_LayoutGroup_get_rectTransform(__this, nullptr);
    float width = Size(rect, 0), height = Size(rect, 1);
    int32_t count = PalvoEngine_UI_GridLayoutGroup_StoredCount(__this, nullptr);
    int32_t columns, rows;
    // The constrained count is taken as it is, even if the cells do not fit, and the other one
    // follows from the number of children. Without a constraint both come from the space
    // available.
    if (__this->m_Constraint == 1)
    {
        columns = count;
        rows = CeilToInt(static_cast<float>(n) / static_cast<float>(columns) - 0.001f);
    }
    else if (__this->m_Constraint == 2)
    {
        rows = count;
        columns = CeilToInt(static_cast<float>(n) / static_cast<float>(rows) - 0.001f);
    }
    else
    {
        columns = CellsThatFit(width, static_cast<float>(Horizontal(__this)), __this->m_CellSize.x, __this->m_Spacing.x);
        rows = CellsThatFit(height, static_cast<float>(Vertical(__this)), __this->m_CellSize.y, __this->m_Spacing.y);
    }
    // The corner packs two choices: the remainder says start from the right, the quotient start
    // from the bottom. Corner 3 gives 1 and 1, the bottom right.
    int32_t cornerX = __this->m_StartCorner % 2, cornerY = __this->m_StartCorner / 2;
    int32_t perMainAxis, actualColumns, actualRows;
    if (__this->m_StartAxis == 0)
    {
        // The cells on one line before the next line starts. The actual counts are the columns and
        // rows in use and serve to align the block: 2 children in a grid with 5 columns use 2
        // columns and 1 row, so centring works on those 2 cells and not on 5.
        perMainAxis = columns;
        actualColumns = ClampInt(columns, 1, n);
        actualRows = ClampInt(rows, 1, CeilToInt(static_cast<float>(n) / static_cast<float>(columns)));
    }
    else
    {
        // The same with the roles swapped: a column is filled from one end before the next column
        // starts.
        perMainAxis = rows;
        actualRows = ClampInt(rows, 1, n);
        actualColumns = ClampInt(columns, 1, CeilToInt(static_cast<float>(n) / static_cast<float>(rows)));
    }
    // With no children there is nothing to place, and a count of 0 per axis must not divide.
    if (n == 0 || perMainAxis < 1) return;
    // Local copies keep the cell and spacing the same for the whole loop.
    PalvoEngine_Vector2 cell = __this->m_CellSize, spacing = __this->m_Spacing;
    // Here the spacings are counted between cells: 3 columns of 100 with spacing 10 take 320. The
    // padding is left out because GetStartOffset adds it.
    float requiredX = static_cast<float>(actualColumns) * cell.x + static_cast<float>(actualColumns - 1) * spacing.x;
    float requiredY = static_cast<float>(actualRows) * cell.y + static_cast<float>(actualRows - 1) * spacing.y;
    // The offset is taken once for the whole block, so an incomplete last line keeps to the grid
    // instead of being centred on its own.
    float startX = PalvoEngine_UI_LayoutGroup_GetStartOffset(__this, 0, requiredX, nullptr);
    float startY = PalvoEngine_UI_LayoutGroup_GetStartOffset(__this, 1, requiredY, nullptr);
    for (int32_t i = 0; i < n; ++i)
    {
        int32_t column, row;
        // With 3 cells per line, child 5 lands in column 2 of row 1 when rows are filled first,
        // and in column 1 of row 2 when columns are.
        if (__this->m_StartAxis == 0)
        {
            column = i % perMainAxis;
            row = i / perMainAxis;
        }
        else
        {
            column = i / perMainAxis;
            row = i % perMainAxis;
        }
        // Mirrors the index within the columns in use: of 3 columns, 0 becomes 2 and 2 becomes 0.
        // Using the actual count keeps the mirrored cells inside the block that was aligned.
        if (cornerX == 1) column = actualColumns - 1 - column;
        if (cornerY == 1) row = actualRows - 1 - row;
        PalvoEngine_RectTransform* child = Child(children, i);
        // With a start of 10, cell 100 and spacing 10, column 2 begins at 10 + 2 * 110 = 230. The
        // cell size is passed again because position and size are set in one call.
        PalvoEngine_UI_LayoutGroup_SetChildAlongAxis(__this, child, 0, startX + (cell.x + spacing.x) * static_cast<float>(column), cell.x, nullptr);
        PalvoEngine_UI_LayoutGroup_SetChildAlongAxis(__this, child, 1, startY + (cell.y + spacing.y) * static_cast<float>(row), cell.y, nullptr);
    }
}
