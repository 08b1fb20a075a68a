// Hand-written translated code of the automatic GUI layout: the caches and passes of
// GUILayoutUtility, the constraints, and the measuring and placing of items and containers.
#include <cmath>

#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Exception.h"
#include "libkovra/vm/TranslatedCode.h"

using namespace kovra::vm::translated;

namespace
{
namespace ids = kovra::ids;
using Item = PalvoEngine_GUILayoutItem;
using Container = PalvoEngine_GUILayoutContainer;
using Scroll = PalvoEngine_GUILayoutScrollContainer;
using Cache = PalvoEngine_GUILayoutCache;
using ItemList = System_Collections_Generic_List_1_System_Object;
using CacheTable = System_Collections_Generic_Dictionary_2_System_Int32_System_Object;

PalvoEngine_GUILayoutUtility_StaticFields* LayoutStatics()
{
    return StaticFields<PalvoEngine_GUILayoutUtility_StaticFields>(ClassOf(ids::kType_PalvoEngine_GUILayoutUtility));
}

PalvoEngine_GUIStyle* NoneStyle()
{
    return PalvoEngine_GUIStyle_get_none(MethodOf(ids::kMethod_PalvoEngine_GUIStyle_get_none));
}

ItemList* Items(Container* c)
{
    // The typed list is driven through the List code generated for System_Object; elements come
    // back as plain objects and ItemAt casts them to Item without a type check.
    return reinterpret_cast<ItemList*>(NullCheck(c)->items);
}

int32_t ItemCount(Container* c)
{
    return System_Collections_Generic_List_1_System_Object_get_Count(Items(c), MethodOf(ids::kMethod_System_Collections_Generic_List_1_System_Object_get_Count));
}

Item* ItemAt(Container* c, int32_t index)
{
    return reinterpret_cast<Item*>(
        System_Collections_Generic_List_1_System_Object_get_Item(Items(c), index, MethodOf(ids::kMethod_System_Collections_Generic_List_1_System_Object_get_Item)));
}

// ---- style and offset reads ----------------------------------------------------------------------
float FixedWidth(PalvoEngine_GUIStyle* s) { return PalvoEngine_GUIStyle_get_fixedWidth(NullCheck(s), MethodOf(ids::kMethod_PalvoEngine_GUIStyle_get_fixedWidth)); }
float FixedHeight(PalvoEngine_GUIStyle* s) { return PalvoEngine_GUIStyle_get_fixedHeight(NullCheck(s), MethodOf(ids::kMethod_PalvoEngine_GUIStyle_get_fixedHeight)); }
bool StretchWidth(PalvoEngine_GUIStyle* s) { return PalvoEngine_GUIStyle_get_stretchWidth(NullCheck(s), MethodOf(ids::kMethod_PalvoEngine_GUIStyle_get_stretchWidth)); }
bool StretchHeight(PalvoEngine_GUIStyle* s) { return PalvoEngine_GUIStyle_get_stretchHeight(NullCheck(s), MethodOf(ids::kMethod_PalvoEngine_GUIStyle_get_stretchHeight)); }
PalvoEngine_RectOffset* Margin(PalvoEngine_GUIStyle* s) { return PalvoEngine_GUIStyle_get_margin(NullCheck(s), MethodOf(ids::kMethod_PalvoEngine_GUIStyle_get_margin)); }
PalvoEngine_RectOffset* Padding(PalvoEngine_GUIStyle* s) { return PalvoEngine_GUIStyle_get_padding(NullCheck(s), MethodOf(ids::kMethod_PalvoEngine_GUIStyle_get_padding)); }
int32_t Left(PalvoEngine_RectOffset* o) { return PalvoEngine_RectOffset_get_left(NullCheck(o), MethodOf(ids::kMethod_PalvoEngine_RectOffset_get_left)); }
int32_t Right(PalvoEngine_RectOffset* o) { return PalvoEngine_RectOffset_get_right(NullCheck(o), MethodOf(ids::kMethod_PalvoEngine_RectOffset_get_right)); }
int32_t Top(PalvoEngine_RectOffset* o) { return PalvoEngine_RectOffset_get_top(NullCheck(o), MethodOf(ids::kMethod_PalvoEngine_RectOffset_get_top)); }
int32_t Bottom(PalvoEngine_RectOffset* o) { return PalvoEngine_RectOffset_get_bottom(NullCheck(o), MethodOf(ids::kMethod_PalvoEngine_RectOffset_get_bottom)); }
void SetLeft(PalvoEngine_RectOffset* o, int32_t v) { PalvoEngine_RectOffset_set_left(NullCheck(o), v, MethodOf(ids::kMethod_PalvoEngine_RectOffset_set_left)); }
void SetRight(PalvoEngine_RectOffset* o, int32_t v) { PalvoEngine_RectOffset_set_right(NullCheck(o), v, MethodOf(ids::kMethod_PalvoEngine_RectOffset_set_right)); }
void SetTop(PalvoEngine_RectOffset* o, int32_t v) { PalvoEngine_RectOffset_set_top(NullCheck(o), v, MethodOf(ids::kMethod_PalvoEngine_RectOffset_set_top)); }
void SetBottom(PalvoEngine_RectOffset* o, int32_t v) { PalvoEngine_RectOffset_set_bottom(NullCheck(o), v, MethodOf(ids::kMethod_PalvoEngine_RectOffset_set_bottom)); }

float Clamp(float value, float min, float max)
{
    return PalvoEngine_Mathf_Clamp_Single_Single_Single(value, min, max, MethodOf(ids::kMethod_PalvoEngine_Mathf_Clamp_Single_Single_Single));
}

// ---- virtual operations of items -------------------------------------------------------------
using MeasureFn = void (*)(void*, const KovraMethodInfo*);
using PlaceFn = void (*)(void*, float, float, const KovraMethodInfo*);
using MarginFn = PalvoEngine_RectOffset* (*)(void*, const KovraMethodInfo*);
using ConstraintsFn = void (*)(void*, KovraArray*, const KovraMethodInfo*);
using AdoptFn = void (*)(void*, PalvoEngine_GUIStyle*, const KovraMethodInfo*);

KovraObject* Obj(Item* item) { return reinterpret_cast<KovraObject*>(item); }

// MeasureWidth and the six wrappers after it dispatch through the object's virtual slot, so the
// same call runs the leaf, container or scroll container version. That is how the passes recurse
// into nested containers.
void MeasureWidth(Item* item)
{
    auto call = VirtualCall<MeasureFn>(Obj(item), ids::kSlot_PalvoEngine_GUILayoutItem_MeasureWidth);
    call.function(call.receiver, call.method);
}

void MeasureHeight(Item* item)
{
    auto call = VirtualCall<MeasureFn>(Obj(item), ids::kSlot_PalvoEngine_GUILayoutItem_MeasureHeight);
    call.function(call.receiver, call.method);
}

void PlaceHorizontally(Item* item, float x, float width)
{
    auto call = VirtualCall<PlaceFn>(Obj(item), ids::kSlot_PalvoEngine_GUILayoutItem_PlaceHorizontally);
    call.function(call.receiver, x, width, call.method);
}

void PlaceVertically(Item* item, float y, float height)
{
    auto call = VirtualCall<PlaceFn>(Obj(item), ids::kSlot_PalvoEngine_GUILayoutItem_PlaceVertically);
    call.function(call.receiver, y, height, call.method);
}

PalvoEngine_RectOffset* MarginOf(Item* item)
{
    auto call = VirtualCall<MarginFn>(Obj(item), ids::kSlot_PalvoEngine_GUILayoutItem_GetMargin);
    return call.function(call.receiver, call.method);
}

void ApplyConstraints(Item* item, KovraArray* options)
{
    auto call = VirtualCall<ConstraintsFn>(Obj(item), ids::kSlot_PalvoEngine_GUILayoutItem_ApplyConstraints);
    call.function(call.receiver, options, call.method);
}

void AdoptStyle(Item* item, PalvoEngine_GUIStyle* style)
{
    auto call = VirtualCall<AdoptFn>(Obj(item), ids::kSlot_PalvoEngine_GUILayoutItem_AdoptStyle);
    call.function(call.receiver, style, call.method);
}

// A spacer is recognised by the identity of its style object, not by its contents. The null test
// matters because s_SpacerStyle is created lazily: without it, an item with a null style would
// count as a spacer before the first get_spacerStyle call.
bool IsSpacer(Item* item)
{
    PalvoEngine_GUIStyle* spacer = LayoutStatics()->s_SpacerStyle;
    return spacer != nullptr && item->m_Style == spacer;
}

float FloatValue(PalvoEngine_GUILayoutConstraint* c)
{
    return UnboxValue<float>(c->value, ClassOf(ids::kType_System_Single));
}

int32_t IntValue(PalvoEngine_GUILayoutConstraint* c)
{
    return UnboxValue<int32_t>(c->value, ClassOf(ids::kType_System_Int32));
}

Container* NewContainer()
{
    auto* c = As<Container>(NewObject(ids::kType_PalvoEngine_GUILayoutContainer));
    PalvoEngine_GUILayoutContainer__ctor(c, MethodOf(ids::kMethod_PalvoEngine_GUILayoutContainer__ctor));
    return c;
}

// ---- one axis of a container ---------------------------------------------------------------------
// Width: left and right, the run goes across a vertical container; height: top and bottom.
struct Axis
{
    // Member pointers let one measuring and one placing routine serve both axes: `c->*a.min` is
    // minWidth under kWidth and minHeight under kHeight.
    float Item::*min;
    float Item::*max;
    int32_t Item::*stretch;
    // Sum of the children's stretch factors. MeasureContainer rebuilds it and PlaceContainer
    // divides leftover space by it.
    int32_t Container::*stretchTotal;
    // Combined size of the children without the container's outer pads; PlaceContainer
    // interpolates between childMin and childMax.
    float Container::*childMin;
    float Container::*childMax;
    // When set, an unstyled container keeps its children's outer margins inside itself as padding
    // instead of passing them to its parent.
    bool Container::*userSet;
    bool width;
};

// The initialisers are positional and must follow the field order of Axis. Several neighbours
// share a type, so swapping min with max, or childMin with childMax, would still compile.
constexpr Axis kWidth{&Item::minWidth, &Item::maxWidth, &Item::stretchWidth, &Container::stretchTotalX, &Container::childMinWidth,
                      &Container::childMaxWidth, &Container::userSetWidth, true};
constexpr Axis kHeight{&Item::minHeight, &Item::maxHeight, &Item::stretchHeight, &Container::stretchTotalY, &Container::childMinHeight,
                       &Container::childMaxHeight, &Container::userSetHeight, false};

int32_t Near(const Axis& a, PalvoEngine_RectOffset* o) { return a.width ? Left(o) : Top(o); }
int32_t Far(const Axis& a, PalvoEngine_RectOffset* o) { return a.width ? Right(o) : Bottom(o); }
void Measure(const Axis& a, Item* item) { a.width ? MeasureWidth(item) : MeasureHeight(item); }
void Place(const Axis& a, Item* item, float p, float size) { a.width ? PlaceHorizontally(item, p, size) : PlaceVertically(item, p, size); }
// A vertical container's items lie side by side in width; a horizontal one's in height.
bool Across(const Axis& a, Container* c) { return a.width == c->vertical; }

// Works bottom up: each child is measured first, then its limits are combined into childMin,
// childMax and stretchTotal, and from these come the container's own min, max and stretch.
// PlaceContainer relies on those results, so this has to run first on the same axis.
void MeasureContainer(Container* c, const Axis& a)
{
    PalvoEngine_GUIStyle* style = c->m_Style;
    PalvoEngine_RectOffset* padding = Padding(style);
    const int32_t count = ItemCount(c);
    // An empty container is exactly as large as its padding: 4 and 6 give a min and max of 10.
    // This replaces limits set earlier and leaves stretch, stretchTotal and the child totals
    // untouched.
    if (count == 0)
    {
        c->*a.min = c->*a.max = static_cast<float>(Near(a, padding) + Far(a, padding));
        return;
    }
    c->*a.childMin = c->*a.childMax = 0.0f;
    c->*a.stretchTotal = 0;
    int32_t nearMin = 0;
    int32_t farMin = 0;
    if (Across(a, c))
    {
        // The first ordinary item seeds both margin minima. Starting from the zeros instead would
        // pin the smallest margin at 0 whenever all margins are positive.
        bool first = true;
        for (int32_t i = 0; i < count; ++i)
        {
            Item* item = NullCheck(ItemAt(c, i));
            // The child must be measured before its margin is read, because measuring an unstyled
            // container rewrites the ownMargin that its GetMargin returns.
            Measure(a, item);
            PalvoEngine_RectOffset* margin = MarginOf(item);
            // A spacer adds neither size nor margins in this direction, but its stretch factor
            // still counts below.
            if (!IsSpacer(item))
            {
                const int32_t n = Near(a, margin);
                const int32_t f = Far(a, margin);
                if (first)
                {
                    nearMin = n;
                    farMin = f;
                    first = false;
                }
                else
                {
                    nearMin = n < nearMin ? n : nearMin;
                    farMin = f < farMin ? f : farMin;
                }
                const float sum = static_cast<float>(n + f);
                // The widest child including its margins decides. A child of min 50 with margins 4
                // and 4 needs 58, one of min 60 with margins 2 and 2 needs 64, so childMin is 64
                // at this point.
                c->*a.childMin = std::fmax(item->*a.min + sum, c->*a.childMin);
                c->*a.childMax = std::fmax(item->*a.max + sum, c->*a.childMax);
            }
            c->*a.stretchTotal += item->*a.stretch;
        }
        // The smallest margins on each side are common to all ordinary children, so they are taken
        // out here and come back below as pads or as the container's own margin. In the example
        // above 64 - (2 + 2) leaves a childMin of 60.
        const float sides = static_cast<float>(nearMin + farMin);
        c->*a.childMin -= sides;
        c->*a.childMax -= sides;
    }
    else
    {
        int32_t lastMargin = 0;
        bool firstPlaced = true;
        for (int32_t i = 0; i < count; ++i)
        {
            Item* item = NullCheck(ItemAt(c, i));
            Measure(a, item);
            PalvoEngine_RectOffset* margin = MarginOf(item);
            // The near margin of the first item is the run's outer edge. It is kept out of
            // childMin and handled with the pads below.
            if (i == 0)
                nearMin = Near(a, margin);
            if (!IsSpacer(item))
            {
                const int32_t n = Near(a, margin);
                // Adjacent margins collapse to the larger one: a far margin of 4 followed by a
                // near margin of 6 leaves a gap of 6, not 10. The first ordinary item has no gap,
                // since its near margin is not between two items.
                const float gap = firstPlaced ? 0.0f : static_cast<float>(lastMargin > n ? lastMargin : n);
                firstPlaced = false;
                c->*a.childMin += item->*a.min + c->spacing + gap;
                c->*a.childMax += item->*a.max + c->spacing + gap;
                lastMargin = Far(a, margin);
            }
            else
            {
                // A spacer contributes its size only. lastMargin is left alone, so the margins of
                // the items on either side of it still collapse with each other.
                c->*a.childMin += item->*a.min;
                c->*a.childMax += item->*a.max;
            }
            c->*a.stretchTotal += item->*a.stretch;
        }
        // Every ordinary item added one spacing, but the spacing belongs between items, so one is
        // taken off. Three items of min 20 with spacing 5 and no margins add up to 75, which
        // becomes 70.
        c->*a.childMin -= c->spacing;
        c->*a.childMax -= c->spacing;
        farMin = lastMargin;
    }
    int32_t nearPad = 0;
    int32_t farPad = 0;
    // With a real style, or a user-set size, the pad on each side is the larger of padding and
    // outer child margin: padding 10 over margin 4 gives 10. Otherwise the pads stay 0 and the
    // child margins move into ownMargin, where the parent can collapse them with those of the
    // neighbours.
    if (style != NoneStyle() || c->*a.userSet)
    {
        nearPad = Near(a, padding) > nearMin ? Near(a, padding) : nearMin;
        farPad = Far(a, padding) > farMin ? Far(a, padding) : farMin;
    }
    else if (a.width)
    {
        SetLeft(c->ownMargin, nearMin);
        SetRight(c->ownMargin, farMin);
    }
    else
    {
        SetTop(c->ownMargin, nearMin);
        SetBottom(c->ownMargin, farMin);
    }
    const float pads = static_cast<float>(nearPad + farPad);
    // A min already on the container, for instance from a constraint, acts as a floor; the content
    // can raise it but not lower it.
    c->*a.min = std::fmax(c->*a.min, c->*a.childMin + pads);
    // A max of zero means unset. Only then is it derived from the children, and their stretch is
    // added to the container's own. A nonzero max clears stretch, even one left by an earlier
    // measure, so measuring again keeps stretch only if max was zeroed first, as the scroll
    // container does on an axis that may scroll.
    if (c->*a.max == 0.0f)
    {
        const bool styleStretches = a.width ? StretchWidth(style) : StretchHeight(style);
        c->*a.stretch += c->*a.stretchTotal + (styleStretches ? 1 : 0);
        c->*a.max = c->*a.childMax + pads;
    }
    else
    {
        c->*a.stretch = 0;
    }
    // Keeps max from falling below min, for example when the content needs more than a max
    // constraint allows; min wins.
    c->*a.max = std::fmax(c->*a.max, c->*a.min);
    const float fixed = a.width ? FixedWidth(style) : FixedHeight(style);
    // A fixed size in the style comes last and overrides both the content and the constraints.
    // Zero means the style fixes nothing.
    if (fixed != 0.0f)
    {
        c->*a.min = c->*a.max = fixed;
        c->*a.stretch = 0;
    }
}

// Records the container's own rectangle, then hands each child its position and size. Across the
// run each child gets the whole breadth; along it the children share the length by their limits
// and stretch factors. It reads the totals and margins that MeasureContainer left on this axis.
void PlaceContainer(Container* c, const Axis& a, float position, float size)
{
    if (a.width)
    {
        c->rect.m_XMin = position;
        c->rect.m_Width = size;
    }
    else
    {
        c->rect.m_YMin = position;
        c->rect.m_Height = size;
    }
    const int32_t count = ItemCount(c);
    if (!a.width && count == 0)
        return;
    // With originAtZero the children are placed relative to the container, while its own rectangle
    // above still keeps the real position.
    float p0 = c->originAtZero ? 0.0f : position;
    PalvoEngine_GUIStyle* style = c->m_Style;
    PalvoEngine_RectOffset* padding = Padding(style);
    const bool none = style == NoneStyle();
    if (Across(a, c))
    {
        float origin = p0;
        float extent = size;
        // An unstyled container gave its children's smallest margins to ownMargin, so the area is
        // widened by them before each child's full margin is applied. At position 10, size 100 and
        // own margins 4 and 4, the origin is 6 and the extent 108; a child with margins 6 and 4
        // then lands at 12 with a size of 98.
        if (none)
        {
            origin = p0 - static_cast<float>(Near(a, c->ownMargin));
            extent = size + static_cast<float>(Near(a, c->ownMargin) + Far(a, c->ownMargin));
        }
        for (int32_t i = 0; i < count; ++i)
        {
            Item* item = NullCheck(ItemAt(c, i));
            PalvoEngine_RectOffset* margin = MarginOf(item);
            float nearSide = static_cast<float>(Near(a, margin));
            float farSide = static_cast<float>(Far(a, margin));
            // Padding and margin do not add up here either; the larger one applies on each side,
            // as when the container was measured.
            if (!none)
            {
                nearSide = std::fmax(nearSide, static_cast<float>(Near(a, padding)));
                farSide = std::fmax(farSide, static_cast<float>(Far(a, padding)));
            }
            float w = extent - farSide - nearSide;
            // Only an item without stretch is held to its limits. With 200 available and limits of
            // 50 to 80 it gets 80, while a stretching item gets the full 200 even though that
            // passes its max.
            if (item->*a.stretch == 0)
                w = Clamp(w, item->*a.min, item->*a.max);
            Place(a, item, origin + nearSide, w);
        }
        return;
    }
    // The ends take the larger of the padding and the outer margin of the first or last item. An
    // unstyled container skips this, because those margins were moved out to its parent during
    // measuring.
    if (!none)
    {
        int32_t nearMin = Near(a, padding);
        int32_t farMin = Far(a, padding);
        if (count > 0)
        {
            const int32_t firstNear = Near(a, MarginOf(NullCheck(ItemAt(c, 0))));
            const int32_t lastFar = Far(a, MarginOf(NullCheck(ItemAt(c, count - 1))));
            nearMin = firstNear > nearMin ? firstNear : nearMin;
            farMin = lastFar > farMin ? lastFar : farMin;
        }
        p0 += static_cast<float>(nearMin);
        size -= static_cast<float>(nearMin + farMin);
    }
    // Spacing is counted between all items here, spacers included, which matches the step that
    // advances p0 at the end of the loop.
    const float available = size - c->spacing * static_cast<float>(count - 1);
    float t = 0.0f;
    // t says how far all items grow from min towards max together. Two items of 50 to 100 have
    // totals of 100 and 200, so 150 available gives t = 0.5 and 75 each. Below childMin t stays 0
    // and the items keep their min, running past the end. The test for unequal totals avoids a
    // division by zero.
    if (c->*a.childMin != c->*a.childMax)
        t = Clamp((available - c->*a.childMin) / (c->*a.childMax - c->*a.childMin), 0.0f, 1.0f);
    float extra = 0.0f;
    // Space beyond everyone's max is shared by stretch factor. With 260 available, a childMax of
    // 200 and a stretchTotal of 3, each unit is worth 20, so an item with stretch 2 gets 40 more
    // and one with stretch 0 gets none.
    if (available > c->*a.childMax && c->*a.stretchTotal > 0)
        extra = (available - c->*a.childMax) / static_cast<float>(c->*a.stretchTotal);
    int32_t lastMargin = 0;
    bool firstPlaced = true;
    for (int32_t i = 0; i < count; ++i)
    {
        Item* item = NullCheck(ItemAt(c, i));
        float w = item->*a.min + (item->*a.max - item->*a.min) * t;
        w += extra * static_cast<float>(item->*a.stretch);
        // Mirrors the measuring rule: a spacer is placed without a margin and leaves lastMargin in
        // place for the next ordinary item.
        if (!IsSpacer(item))
        {
            PalvoEngine_RectOffset* margin = MarginOf(item);
            // The first ordinary item adds no near margin, because the outer margin is already in
            // the pad or in the container's own margin.
            const int32_t n = firstPlaced ? 0 : Near(a, margin);
            firstPlaced = false;
            p0 += static_cast<float>(lastMargin > n ? lastMargin : n);
            lastMargin = Far(a, margin);
        }
        // Halves to the even neighbour (the default rounding mode).
        Place(a, item, std::nearbyint(p0), std::nearbyint(w));
        // p0 advances by the unrounded size, so rounding errors do not add up. Three items of 33.4
        // start at 0, 33.4 and 66.8 and are placed at 0, 33 and 67; adding up rounded sizes would
        // put the last at 66.
        p0 += w + c->spacing;
    }
}

// The leaf rule of ApplyConstraints; a wrong boxed type stops it with the invalid-cast exception.
void ApplyLeafConstraints(Item* item, KovraArray* options)
{
    // Options are applied in array order and a later one adjusts what earlier ones set. Starting
    // from 0 and 0, min 50 followed by max 30 ends as 30 and 30, while max 30 followed by min 50
    // ends as 50 and 50.
    const int32_t count = static_cast<int32_t>(options->length);
    for (int32_t i = 0; i < count; ++i)
    {
        auto* c = NullCheck(LoadElement<PalvoEngine_GUILayoutConstraint*>(options, i));
        switch (c->kind)
        {
        case 0:
            // A fixed width sets both limits and clears stretch, so PlaceContainer has no range to
            // interpolate and no extra to add along the run, and clamps to this value across it.
            item->minWidth = item->maxWidth = FloatValue(c);
            item->stretchWidth = 0;
            break;
        case 1:
            item->minHeight = item->maxHeight = FloatValue(c);
            item->stretchHeight = 0;
            break;
        case 2:
            item->minWidth = FloatValue(c);
            // The max is pulled up to the new min, also when it was still 0: min 50 on an item
            // without limits gives 50 and 50. A container with such an option therefore reaches
            // MeasureContainer with its max already set. Stretch is left as it was.
            if (item->maxWidth < item->minWidth)
                item->maxWidth = item->minWidth;
            break;
        case 3:
            item->maxWidth = FloatValue(c);
            // Here the new max wins and lowers the min. Stretch is cleared as well, so an explicit
            // stretch option has to come after the max option to take effect.
            if (item->minWidth > item->maxWidth)
                item->minWidth = item->maxWidth;
            item->stretchWidth = 0;
            break;
        case 4:
            item->minHeight = FloatValue(c);
            if (item->maxHeight < item->minHeight)
                item->maxHeight = item->minHeight;
            break;
        case 5:
            item->maxHeight = FloatValue(c);
            if (item->minHeight > item->maxHeight)
                item->minHeight = item->maxHeight;
            item->stretchHeight = 0;
            break;
        case 6:
            // Stretch factors are boxed as Int32, unlike the sizes, which are boxed as Single; the
            // unboxing checks for exactly that type.
            item->stretchWidth = IntValue(c);
            break;
        case 7:
            item->stretchHeight = IntValue(c);
            break;
        // Kinds not listed are ignored here. Kind 13, for one, is picked up by the container's
        // ApplyConstraints.
        default:
            break;
        }
    }
    // Catches limits that were inverted before any option was applied: min 80 with max 40 becomes
    // 80 and 80. A max of zero is left alone because it stands for unset.
    if (item->maxWidth != 0.0f && item->maxWidth < item->minWidth)
        item->maxWidth = item->minWidth;
    if (item->maxHeight != 0.0f && item->maxHeight < item->minHeight)
        item->maxHeight = item->minHeight;
}

// Layout works in points, not pixels: 1920 pixels at 2 pixels per point are 960 points.
float ScreenPoints(int32_t pixels)
{
    return static_cast<float>(pixels) / PalvoEngine_GUIUtility_get_pixelsPerPoint(MethodOf(ids::kMethod_PalvoEngine_GUIUtility_get_pixelsPerPoint));
}

int32_t ScreenWidth() { return PalvoEngine_Screen_get_width(MethodOf(ids::kMethod_PalvoEngine_Screen_get_width)); }
int32_t ScreenHeight() { return PalvoEngine_Screen_get_height(MethodOf(ids::kMethod_PalvoEngine_Screen_get_height)); }

int32_t CurrentEventType()
{
    PalvoEngine_Event* current = PalvoEngine_Event_get_current(MethodOf(ids::kMethod_PalvoEngine_Event_get_current));
    return PalvoEngine_Event_get_type(NullCheck(current), MethodOf(ids::kMethod_PalvoEngine_Event_get_type));
}

void PushGroup(PalvoEngine_EngineStack* stack, Container* c)
{
    auto call = VirtualCall<void (*)(void*, System_Object*, const KovraMethodInfo*)>(reinterpret_cast<KovraObject*>(stack),
                                                                                      ids::kSlot_System_Collections_Stack_Push);
    call.function(call.receiver, reinterpret_cast<System_Object*>(c), call.method);
}

void ClearGroups(PalvoEngine_EngineStack* stack)
{
    auto call = VirtualCall<void (*)(void*, const KovraMethodInfo*)>(reinterpret_cast<KovraObject*>(stack), ids::kSlot_System_Collections_Stack_Clear);
    call.function(call.receiver, call.method);
}

// The layout event's fresh tree for a cache and the active cache; the top level takes the style
// and the constraints (a window's) before it is pushed.
void BeginTree(Cache* cache, int32_t windowID, PalvoEngine_GUIStyle* style, KovraArray* options, bool window)
{
    // s_ActiveCache is an object of its own that borrows the references of the selected cache, so
    // a new tree has to be written to both. Written only to the active cache, it would be lost at
    // the next selection; written only to the selected one, the passes would go on using the old
    // tree.
    Cache* active = LayoutStatics()->s_ActiveCache;
    Container* top = NewContainer();
    if (window)
    {
        // The style has to come before the constraints: adopting a style recomputes the stretch
        // factors, which would wipe out what the options had set.
        PalvoEngine_GUILayoutItem_set_style(top, style, MethodOf(ids::kMethod_PalvoEngine_GUILayoutItem_set_style));
        top->windowID = windowID;
        if (options != nullptr)
            ApplyConstraints(top, options);
    }
    cache->topLevel = active->topLevel = top;
    // The selection made just before this let both caches share one stack object, so clearing it
    // here serves both. It drops groups left from the previous tree and makes the new top level
    // the bottom entry.
    ClearGroups(NullCheck(active->groupStack));
    PushGroup(active->groupStack, top);
    Container* windows = NewContainer();
    cache->windows = active->windows = windows;
}
}  // namespace

// ---- EngineStack, constraints --------------------------------------------------------------------
void PalvoEngine_EngineStack__ctor(PalvoEngine_EngineStack* __this, const KovraMethodInfo*)
{
    System_Collections_Stack__ctor_0(__this, MethodOf(ids::kMethod_System_Collections_Stack__ctor_0));
}

void PalvoEngine_GUILayoutConstraint__ctor(PalvoEngine_GUILayoutConstraint* __this, int32_t kind, System_Object* value, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(ids::kMethod_System_Object__ctor));
    __this->kind = kind;
    __this->value = value;
}

namespace
{
// The size is boxed as Single because FloatValue unboxes exactly that type when the constraint is
// applied.
PalvoEngine_GUILayoutConstraint* NewSizeConstraint(int32_t kind, float size)
{
    auto* c = As<PalvoEngine_GUILayoutConstraint>(NewObject(ids::kType_PalvoEngine_GUILayoutConstraint));
    PalvoEngine_GUILayoutConstraint__ctor(c, kind, reinterpret_cast<System_Object*>(BoxValue(ClassOf(ids::kType_System_Single), size)),
                                          MethodOf(ids::kMethod_PalvoEngine_GUILayoutConstraint__ctor));
    return c;
}
}  // namespace

PalvoEngine_GUILayoutConstraint* PalvoEngine_GUILayoutSize_Width(float width, const KovraMethodInfo*)
{
    return NewSizeConstraint(0, width);
}

PalvoEngine_GUILayoutConstraint* PalvoEngine_GUILayoutSize_Height(float height, const KovraMethodInfo*)
{
    return NewSizeConstraint(1, height);
}

void PalvoEngine_GUILayoutCache__ctor(PalvoEngine_GUILayoutCache* __this, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(ids::kMethod_System_Object__ctor));
    __this->topLevel = NewContainer();
    auto* stack = As<PalvoEngine_EngineStack>(NewObject(ids::kType_PalvoEngine_EngineStack));
    PalvoEngine_EngineStack__ctor(stack, MethodOf(ids::kMethod_PalvoEngine_EngineStack__ctor));
    __this->groupStack = stack;
    // The top level is also the bottom entry of the group stack, the same arrangement that
    // BeginTree sets up again for each new tree.
    PushGroup(stack, __this->topLevel);
    __this->windows = NewContainer();
}

// ---- GUILayoutUtility ----------------------------------------------------------------------------
void PalvoEngine_GUILayoutUtility__cctor(const KovraMethodInfo*)
{
    PalvoEngine_GUILayoutUtility_StaticFields* statics = LayoutStatics();
    const int32_t tables[] = {0, 1};
    for (int32_t which : tables)
    {
        // The object is created with its real value type, while the constructor and lookups run
        // the code generated for System_Object values; hence the casts between the two table
        // types.
        auto* table = As<CacheTable>(NewObject(ids::kType_System_Collections_Generic_Dictionary_2_System_Int32_PalvoEngine_GUILayoutCache));
        System_Collections_Generic_Dictionary_2_System_Int32_System_Object__ctor(
            table, MethodOf(ids::kMethod_System_Collections_Generic_Dictionary_2_System_Int32_System_Object__ctor));
        auto* typed = reinterpret_cast<System_Collections_Generic_Dictionary_2_System_Int32_PalvoEngine_GUILayoutCache*>(table);
        if (which == 0)
            statics->s_LayoutCaches = typed;
        else
            statics->s_WindowCaches = typed;
    }
    // The active cache is created once and stays the same object. SelectLayoutCache only changes
    // the references in it, so code holding this pointer sees the new selection.
    auto* active = As<Cache>(NewObject(ids::kType_PalvoEngine_GUILayoutCache));
    PalvoEngine_GUILayoutCache__ctor(active, MethodOf(ids::kMethod_PalvoEngine_GUILayoutCache__ctor));
    statics->s_ActiveCache = active;
}

// Finds the cache for an id, creating and storing it on first use, and points the active cache at
// its trees. Windows and ordinary layouts use separate tables, so window 3 and instance 3 do not
// share a cache.
PalvoEngine_GUILayoutCache* PalvoEngine_GUILayoutUtility_SelectLayoutCache(int32_t instanceID, bool isWindow, const KovraMethodInfo*)
{
    PalvoEngine_GUILayoutUtility_StaticFields* statics = LayoutStatics();
    auto* table = reinterpret_cast<CacheTable*>(isWindow ? statics->s_WindowCaches : statics->s_LayoutCaches);
    System_Object* found = nullptr;
    System_Collections_Generic_Dictionary_2_System_Int32_System_Object_TryGetValue(
        table, instanceID, &found, MethodOf(ids::kMethod_System_Collections_Generic_Dictionary_2_System_Int32_System_Object_TryGetValue));
    Cache* cache = reinterpret_cast<Cache*>(found);
    if (cache == nullptr)
    {
        cache = As<Cache>(NewObject(ids::kType_PalvoEngine_GUILayoutCache));
        PalvoEngine_GUILayoutCache__ctor(cache, MethodOf(ids::kMethod_PalvoEngine_GUILayoutCache__ctor));
        System_Collections_Generic_Dictionary_2_System_Int32_System_Object_set_Item(
            table, instanceID, reinterpret_cast<System_Object*>(cache),
            MethodOf(ids::kMethod_System_Collections_Generic_Dictionary_2_System_Int32_System_Object_set_Item));
    }
    Cache* active = statics->s_ActiveCache;
    // Only references are copied. Items added through the active cache therefore end up in the
    // selected cache's trees and are found again when the same id is selected for a later event.
    active->topLevel = cache->topLevel;
    active->groupStack = cache->groupStack;
    active->windows = cache->windows;
    return cache;
}

void PalvoEngine_GUILayoutUtility_BeginLayout(int32_t instanceID, const KovraMethodInfo*)
{
    Cache* cache = PalvoEngine_GUILayoutUtility_SelectLayoutCache(instanceID, false, MethodOf(ids::kMethod_PalvoEngine_GUILayoutUtility_SelectLayoutCache));
    // Any other event reuses the tree the selection made active.
    if (CurrentEventType() == 8)
        BeginTree(cache, -1, nullptr, nullptr, false);
}

void PalvoEngine_GUILayoutUtility_BeginWindowLayout(int32_t windowID, PalvoEngine_GUIStyle* style, KovraArray* options, const KovraMethodInfo*)
{
    Cache* cache = PalvoEngine_GUILayoutUtility_SelectLayoutCache(windowID, true, MethodOf(ids::kMethod_PalvoEngine_GUILayoutUtility_SelectLayoutCache));
    // Outside the layout event the style and options are not used; the window keeps the tree built
    // during its last layout event.
    if (CurrentEventType() == 8)
        BeginTree(cache, windowID, style, options, true);
}

void PalvoEngine_GUILayoutUtility_LayoutToScreen(const KovraMethodInfo*)
{
    Cache* active = LayoutStatics()->s_ActiveCache;
    Container* top = NullCheck(active->topLevel);
    // -1 is the container's default and marks a top level that is not a window. A window's top
    // level gets its size from the window rectangle instead of the screen.
    if (top->windowID == -1)
    {
        // Width is measured and placed completely before height is measured, since the height can
        // depend on it: a scroll container adds room for its horizontal bar only after
        // PlaceHorizontally has decided that the bar is needed.
        MeasureWidth(top);
        // The measured max is read after measuring and caps the width, so content with a max of
        // 300 on a screen 960 points wide gets 300.
        PlaceHorizontally(top, 0.0f, std::fmin(ScreenPoints(ScreenWidth()), top->maxWidth));
        MeasureHeight(top);
        PlaceVertically(top, 0.0f, std::fmin(ScreenPoints(ScreenHeight()), top->maxHeight));
    }
    else
    {
        PalvoEngine_GUILayoutUtility_LayoutOneGroup(top, MethodOf(ids::kMethod_PalvoEngine_GUILayoutUtility_LayoutOneGroup));
    }
    PalvoEngine_GUILayoutUtility_LayoutWindows(active->windows, MethodOf(ids::kMethod_PalvoEngine_GUILayoutUtility_LayoutWindows));
}

void PalvoEngine_GUILayoutUtility_LayoutToFullScreen(const KovraMethodInfo*)
{
    Cache* active = LayoutStatics()->s_ActiveCache;
    Container* top = NullCheck(active->topLevel);
    // Unlike LayoutToScreen, this gives the top level the whole screen whatever its measured max,
    // and does not look at its window id.
    MeasureWidth(top);
    PlaceHorizontally(top, 0.0f, ScreenPoints(ScreenWidth()));
    MeasureHeight(top);
    PlaceVertically(top, 0.0f, ScreenPoints(ScreenHeight()));
    PalvoEngine_GUILayoutUtility_LayoutWindows(active->windows, MethodOf(ids::kMethod_PalvoEngine_GUILayoutUtility_LayoutWindows));
}

void PalvoEngine_GUILayoutUtility_LayoutWindows(PalvoEngine_GUILayoutContainer* container, const KovraMethodInfo*)
{
    const int32_t count = ItemCount(container);
    for (int32_t i = 0; i < count; ++i)
    {
        // The list holds general items, so each entry is cast with a check; anything but a
        // container stops the pass with the invalid-cast exception.
        auto* group = CastClass<Container>(reinterpret_cast<KovraObject*>(ItemAt(container, i)), ClassOf(ids::kType_PalvoEngine_GUILayoutContainer));
        PalvoEngine_GUILayoutUtility_LayoutOneGroup(group, MethodOf(ids::kMethod_PalvoEngine_GUILayoutUtility_LayoutOneGroup));
    }
}

void PalvoEngine_GUILayoutUtility_LayoutOneGroup(PalvoEngine_GUILayoutContainer* container, const KovraMethodInfo*)
{
    Container* c = NullCheck(container);
    if (!c->isWindow)
    {
        // The limits are saved because measuring overwrites them, and the measured max is then
        // clamped to the old ones. With limits of 50 to 200 and content that needs 260, both
        // measured limits become 260, and the container is still placed at 200.
        const float minWidth = c->minWidth;
        const float maxWidth = c->maxWidth;
        MeasureWidth(c);
        PlaceHorizontally(c, c->rect.m_XMin, Clamp(c->maxWidth, minWidth, maxWidth));
        const float minHeight = c->minHeight;
        const float maxHeight = c->maxHeight;
        MeasureHeight(c);
        PlaceVertically(c, c->rect.m_YMin, Clamp(c->maxHeight, minHeight, maxHeight));
        return;
    }
    MeasureWidth(c);
    const PalvoEngine_Rect window =
        PalvoEngine_GUILayoutUtility_Internal_GetWindowRect(c->windowID, MethodOf(ids::kMethod_PalvoEngine_GUILayoutUtility_Internal_GetWindowRect));
    // The window keeps its own position and size as far as the measured limits allow: a window 150
    // wide whose content needs at least 180 is placed at 180.
    PlaceHorizontally(c, window.m_XMin, Clamp(window.m_Width, c->minWidth, c->maxWidth));
    MeasureHeight(c);
    PlaceVertically(c, window.m_YMin, Clamp(window.m_Height, c->minHeight, c->maxHeight));
    // The rectangle is complete only after both placements, so the window is told its new position
    // and size last.
    PalvoEngine_GUILayoutUtility_Internal_MoveWindow(c->windowID, c->rect, MethodOf(ids::kMethod_PalvoEngine_GUILayoutUtility_Internal_MoveWindow));
}

PalvoEngine_GUIStyle* PalvoEngine_GUILayoutUtility_get_spacerStyle(const KovraMethodInfo*)
{
    PalvoEngine_GUILayoutUtility_StaticFields* statics = LayoutStatics();
    // Created on first use and then shared. It must remain one single object, because IsSpacer
    // compares style pointers.
    if (statics->s_SpacerStyle == nullptr)
    {
        auto* style = As<PalvoEngine_GUIStyle>(NewObject(ids::kType_PalvoEngine_GUIStyle));
        PalvoEngine_GUIStyle__ctor_0(style, MethodOf(ids::kMethod_PalvoEngine_GUIStyle__ctor_0));
        statics->s_SpacerStyle = style;
    }
    // Runs on every read, not only at creation, so a caller that switched stretching on cannot
    // affect later spacers.
    PalvoEngine_GUIStyle_set_stretchWidth(statics->s_SpacerStyle, false, MethodOf(ids::kMethod_PalvoEngine_GUIStyle_set_stretchWidth));
    return statics->s_SpacerStyle;
}

// ---- GUILayoutItem -------------------------------------------------------------------------------
void PalvoEngine_GUILayoutItem__ctor(PalvoEngine_GUILayoutItem* __this, float minWidth, float maxWidth, float minHeight, float maxHeight,
                                     PalvoEngine_GUIStyle* style, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(ids::kMethod_System_Object__ctor));
    __this->minWidth = minWidth;
    __this->maxWidth = maxWidth;
    __this->minHeight = minHeight;
    __this->maxHeight = maxHeight;
    // A null style is replaced by the none style, as adopting a style reads its properties through
    // null checks. The setter dispatches virtually, so in a derived type the override runs while
    // this constructor is still active.
    PalvoEngine_GUILayoutItem_set_style(__this, style != nullptr ? style : NoneStyle(), MethodOf(ids::kMethod_PalvoEngine_GUILayoutItem_set_style));
}

PalvoEngine_GUIStyle* PalvoEngine_GUILayoutItem_get_style(PalvoEngine_GUILayoutItem* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_Style;
}

void PalvoEngine_GUILayoutItem_set_style(PalvoEngine_GUILayoutItem* __this, PalvoEngine_GUIStyle* value, const KovraMethodInfo*)
{
    NullCheck(__this)->m_Style = value;
    // Adopting goes through the virtual slot, so a container also refreshes its own margin. The
    // value must not be null, since the style reads there are null-checked.
    AdoptStyle(__this, value);
}

PalvoEngine_RectOffset* PalvoEngine_GUILayoutItem_GetMargin(PalvoEngine_GUILayoutItem* __this, const KovraMethodInfo*)
{
    // A plain item always reports the margin its style has now, while a container answers with a
    // separate ownMargin that measuring can change.
    return Margin(__this->m_Style);
}

// A leaf has nothing to measure: the limits given by its constructor and constraints stand as they
// are.
void PalvoEngine_GUILayoutItem_MeasureWidth(PalvoEngine_GUILayoutItem*, const KovraMethodInfo*) {}

void PalvoEngine_GUILayoutItem_MeasureHeight(PalvoEngine_GUILayoutItem*, const KovraMethodInfo*) {}

void PalvoEngine_GUILayoutItem_PlaceHorizontally(PalvoEngine_GUILayoutItem* __this, float x, float width, const KovraMethodInfo*)
{
    __this->rect.m_XMin = x;
    __this->rect.m_Width = width;
}

void PalvoEngine_GUILayoutItem_PlaceVertically(PalvoEngine_GUILayoutItem* __this, float y, float height, const KovraMethodInfo*)
{
    __this->rect.m_YMin = y;
    __this->rect.m_Height = height;
}

void PalvoEngine_GUILayoutItem_AdoptStyle(PalvoEngine_GUILayoutItem* __this, PalvoEngine_GUIStyle* style, const KovraMethodInfo*)
{
    // A fixed size rules out stretching: a style with fixed width 120 yields 0 even if its
    // stretchWidth is on. The limits are not touched here; only a container applies the style's
    // fixed size to its own, at the end of MeasureContainer.
    __this->stretchWidth = FixedWidth(style) == 0.0f && StretchWidth(style) ? 1 : 0;
    __this->stretchHeight = FixedHeight(style) == 0.0f && StretchHeight(style) ? 1 : 0;
    __this->m_Style = style;
}

void PalvoEngine_GUILayoutItem_ApplyConstraints(PalvoEngine_GUILayoutItem* __this, KovraArray* options, const KovraMethodInfo*)
{
    if (options != nullptr)
        ApplyLeafConstraints(__this, options);
}

namespace
{
System_String* Concat(System_String* a, System_String* b)
{
    return System_String_Concat_String_String(a, b, MethodOf(ids::kMethod_System_String_Concat_String_String));
}

System_String* Text(int32_t literal)
{
    return As<System_String>(Literal(literal));
}

System_String* Marker(bool stretching)
{
    return Text(stretching ? ids::kLiteral_GUILayoutStretchMarker : ids::kLiteral_GUILayoutNoMarker);
}

KovraObject* BoxFloat(float value)
{
    return BoxValue(ClassOf(ids::kType_System_Single), value);
}

// One line: indent, style name and type, x - right, y - bottom, then the sizes with stretch markers.
System_String* ItemLine(Item* item)
{
    System_String* pad = Text(ids::kLiteral_GUILayoutNoMarker);
    // The indent is a static shared by all items. Each enclosing container raises it by 4 while
    // printing its children, so an item two containers deep gets 8 pieces.
    const int32_t indent = StaticFields<PalvoEngine_GUILayoutItem_StaticFields>(ClassOf(ids::kType_PalvoEngine_GUILayoutItem))->indent;
    for (int32_t i = 0; i < indent; ++i)
        pad = Concat(pad, Text(ids::kLiteral_GUILayoutIndentPiece));
    System_String* name = item->m_Style != nullptr ? PalvoEngine_GUIStyle_get_name(item->m_Style, MethodOf(ids::kMethod_PalvoEngine_GUIStyle_get_name))
                                                   : Text(ids::kLiteral_GUILayoutNoStyle);
    System_String* type = System_Type_get_FullName(System_Object_GetType(reinterpret_cast<System_Object*>(item), MethodOf(ids::kMethod_System_Object_GetType)),
                                               MethodOf(ids::kMethod_System_Type_get_FullName));
    // The order is the argument order of the format text. Right and bottom are computed from
    // position plus size: x 10 with width 30 prints as 10 and 40.
    KovraObject* const parts[] = {
        reinterpret_cast<KovraObject*>(pad), reinterpret_cast<KovraObject*>(name), reinterpret_cast<KovraObject*>(type),
        BoxFloat(item->rect.m_XMin), BoxFloat(item->rect.m_XMin + item->rect.m_Width), BoxFloat(item->rect.m_YMin),
        BoxFloat(item->rect.m_YMin + item->rect.m_Height), BoxFloat(item->minWidth), reinterpret_cast<KovraObject*>(Marker(item->stretchWidth != 0)),
        BoxFloat(item->maxWidth), reinterpret_cast<KovraObject*>(Marker(item->stretchWidth != 0)), BoxFloat(item->minHeight),
        reinterpret_cast<KovraObject*>(Marker(item->stretchHeight != 0)), BoxFloat(item->maxHeight),
        reinterpret_cast<KovraObject*>(Marker(item->stretchHeight != 0)),
    };
    // The array length and the loop bound must both match the number of entries in parts.
    KovraArray* args = NewArray(ClassOf(ids::kType_System_Object), 15);
    for (int32_t i = 0; i < 15; ++i)
        StoreReference(args, i, parts[i]);
    return PalvoEngine_EngineString_Format(Text(ids::kLiteral_GUILayoutItemFormat), args, MethodOf(ids::kMethod_PalvoEngine_EngineString_Format));
}
}  // namespace

System_String* PalvoEngine_GUILayoutItem_ToString(PalvoEngine_GUILayoutItem* __this, const KovraMethodInfo*)
{
    return ItemLine(NullCheck(__this));
}

// ---- GUILayoutContainer --------------------------------------------------------------------------
void PalvoEngine_GUILayoutContainer__ctor(PalvoEngine_GUILayoutContainer* __this, const KovraMethodInfo*)
{
    auto* items = As<ItemList>(NewObject(ids::kType_System_Collections_Generic_List_1_PalvoEngine_GUILayoutItem));
    System_Collections_Generic_List_1_System_Object__ctor(items, MethodOf(ids::kMethod_System_Collections_Generic_List_1_System_Object__ctor));
    __this->items = reinterpret_cast<System_Collections_Generic_List_1_PalvoEngine_GUILayoutItem*>(items);
    __this->vertical = true;
    __this->originAtZero = false;
    __this->spacing = 0.0f;
    __this->isWindow = false;
    __this->windowID = -1;
    // These totals hold only until the container is first measured with children in it.
    __this->stretchTotalX = __this->stretchTotalY = 100;
    __this->userSetWidth = __this->userSetHeight = false;
    __this->childMinWidth = __this->childMaxWidth = __this->childMinHeight = __this->childMaxHeight = 100.0f;
    auto* margin = As<PalvoEngine_RectOffset>(NewObject(ids::kType_PalvoEngine_RectOffset));
    PalvoEngine_RectOffset__ctor_0(margin, MethodOf(ids::kMethod_PalvoEngine_RectOffset__ctor_0));
    // The own margin has to exist before the base constructor runs, because that sets the style
    // and so reaches the container's AdoptStyle, which writes into this object.
    __this->ownMargin = margin;
    // All limits start at zero, which for a max means unset, so measuring derives them from the
    // children unless a constraint or fixed size steps in.
    PalvoEngine_GUILayoutItem__ctor(__this, 0.0f, 0.0f, 0.0f, 0.0f, NoneStyle(), MethodOf(ids::kMethod_PalvoEngine_GUILayoutItem__ctor));
}

PalvoEngine_RectOffset* PalvoEngine_GUILayoutContainer_GetMargin(PalvoEngine_GUILayoutContainer* __this, const KovraMethodInfo*)
{
    // Returns the live object, so a parent that asks after measuring this container sees the
    // margins passed up from its children.
    return __this->ownMargin;
}

void PalvoEngine_GUILayoutContainer_MeasureWidth(PalvoEngine_GUILayoutContainer* __this, const KovraMethodInfo*)
{
    MeasureContainer(__this, kWidth);
}

void PalvoEngine_GUILayoutContainer_MeasureHeight(PalvoEngine_GUILayoutContainer* __this, const KovraMethodInfo*)
{
    MeasureContainer(__this, kHeight);
}

void PalvoEngine_GUILayoutContainer_PlaceHorizontally(PalvoEngine_GUILayoutContainer* __this, float x, float width, const KovraMethodInfo*)
{
    PlaceContainer(__this, kWidth, x, width);
}

void PalvoEngine_GUILayoutContainer_PlaceVertically(PalvoEngine_GUILayoutContainer* __this, float y, float height, const KovraMethodInfo*)
{
    PlaceContainer(__this, kHeight, y, height);
}

void PalvoEngine_GUILayoutContainer_AdoptStyle(PalvoEngine_GUILayoutContainer* __this, PalvoEngine_GUIStyle* style, const KovraMethodInfo*)
{
    PalvoEngine_GUILayoutItem_AdoptStyle(__this, style, MethodOf(ids::kMethod_PalvoEngine_GUILayoutItem_AdoptStyle));
    PalvoEngine_RectOffset* margin = Margin(style);
    // The values are copied rather than the offset object shared. Measuring an unstyled container
    // writes into ownMargin, and with a shared object that would change the margin of the style
    // for all its users.
    SetLeft(__this->ownMargin, Left(margin));
    SetRight(__this->ownMargin, Right(margin));
    SetTop(__this->ownMargin, Top(margin));
    SetBottom(__this->ownMargin, Bottom(margin));
}

void PalvoEngine_GUILayoutContainer_ApplyConstraints(PalvoEngine_GUILayoutContainer* __this, KovraArray* options, const KovraMethodInfo*)
{
    if (options == nullptr)
        return;
    ApplyLeafConstraints(__this, options);
    const int32_t count = static_cast<int32_t>(options->length);
    for (int32_t i = 0; i < count; ++i)
    {
        auto* c = NullCheck(LoadElement<PalvoEngine_GUILayoutConstraint*>(options, i));
        switch (c->kind)
        {
        // Width kinds mark the height flag and height kinds the width flag.
        case 0:
        case 2:
        case 3:
            __this->userSetHeight = true;
            break;
        case 1:
        case 4:
        case 5:
            __this->userSetWidth = true;
            break;
        case 13:
            // Spacing arrives as a boxed Int32 but is kept as a float for the size arithmetic.
            __this->spacing = static_cast<float>(IntValue(c));
            break;
        default:
            break;
        }
    }
}

System_String* PalvoEngine_GUILayoutContainer_ToString(PalvoEngine_GUILayoutContainer* __this, const KovraMethodInfo*)
{
    System_String* text = ItemLine(NullCheck(__this));
    auto* statics = StaticFields<PalvoEngine_GUILayoutItem_StaticFields>(ClassOf(ids::kType_PalvoEngine_GUILayoutItem));
    // The container's own line is already built, so only the children are indented further. The
    // matching subtraction after the loop restores the level for whatever is printed next.
    statics->indent += 4;
    const int32_t count = ItemCount(__this);
    for (int32_t i = 0; i < count; ++i)
    {
        KovraObject* item = reinterpret_cast<KovraObject*>(NullCheck(ItemAt(__this, i)));
        // The virtual ToString makes a nested container print its own children in turn, at the
        // deeper indent.
        auto call = VirtualCall<System_String* (*)(void*, const KovraMethodInfo*)>(item, ids::kSlot_System_Object_ToString);
        text = Concat(Concat(text, Text(ids::kLiteral_GUILayoutNewLine)), call.function(call.receiver, call.method));
    }
    statics->indent -= 4;
    return Concat(Concat(text, Text(ids::kLiteral_GUILayoutNewLine)), Text(ids::kLiteral_GUILayoutContainerEnd));
}

// ---- GUILayoutScrollContainer --------------------------------------------------------------------
void PalvoEngine_GUILayoutScrollContainer__ctor(PalvoEngine_GUILayoutScrollContainer* __this, const KovraMethodInfo*)
{
    __this->allowScrollX = __this->allowScrollY = true;
    __this->needsScrollbarX = __this->needsScrollbarY = false;
    // The none style stands in until other styles are set, because measuring and placing read the
    // bar's fixed size and margin through null checks as soon as a bar is needed.
    __this->scrollbarStyleX = __this->scrollbarStyleY = NoneStyle();
    PalvoEngine_GUILayoutContainer__ctor(__this, MethodOf(ids::kMethod_PalvoEngine_GUILayoutContainer__ctor));
}

void PalvoEngine_GUILayoutScrollContainer_MeasureWidth(PalvoEngine_GUILayoutScrollContainer* __this, const KovraMethodInfo*)
{
    // The limits are set aside and zeroed so that MeasureContainer treats the max as unset and
    // reports what the content really needs. Limits that were nonzero are put back afterwards.
    const float minWidth = __this->minWidth;
    const float maxWidth = __this->maxWidth;
    if (__this->allowScrollX)
        __this->minWidth = __this->maxWidth = 0.0f;
    MeasureContainer(__this, kWidth);
    // The content's true size is kept for PlaceHorizontally, which compares it with the width
    // actually given.
    __this->measuredMinWidth = __this->minWidth;
    __this->measuredMaxWidth = __this->maxWidth;
    if (!__this->allowScrollX)
        return;
    // A scrollable container may be smaller than its content, so it asks its parent for at most
    // 32: content of min 500 reports 32 while measuredMinWidth stays 500. An explicit min set
    // earlier takes precedence over this cap.
    if (__this->minWidth > 32.0f)
        __this->minWidth = 32.0f;
    if (minWidth != 0.0f)
        __this->minWidth = minWidth;
    if (maxWidth != 0.0f)
    {
        __this->maxWidth = maxWidth;
        __this->stretchWidth = 0;
    }
}

void PalvoEngine_GUILayoutScrollContainer_PlaceHorizontally(PalvoEngine_GUILayoutScrollContainer* __this, float x, float width, const KovraMethodInfo*)
{
    float clipped = width;
    // A vertical scrollbar takes its fixed width and left margin away from the space for the
    // content.
    if (__this->needsScrollbarY)
        clipped -= FixedWidth(__this->scrollbarStyleY) + static_cast<float>(Left(Margin(__this->scrollbarStyleY)));
    // Content that does not fit is laid out at its full min width and scrolls. With width 200 and
    // content of min 500, the children are placed in 500, clientWidth is 500 and the rectangle
    // stays 200 wide.
    if (__this->allowScrollX && clipped < __this->measuredMinWidth)
    {
        __this->needsScrollbarX = true;
        __this->minWidth = __this->measuredMinWidth;
        __this->maxWidth = __this->measuredMaxWidth;
        PlaceContainer(__this, kWidth, x, __this->measuredMinWidth);
        // PlaceContainer stored the content width in the rectangle, so the visible width has to be
        // written back.
        __this->rect.m_Width = width;
        __this->clientWidth = __this->measuredMinWidth;
        return;
    }
    __this->needsScrollbarX = false;
    if (__this->allowScrollX)
    {
        __this->minWidth = __this->measuredMinWidth;
        __this->maxWidth = __this->measuredMaxWidth;
    }
    PlaceContainer(__this, kWidth, x, clipped);
    // The rectangle covers the scrollbar as well, while clientWidth is only the part left for the
    // content.
    __this->rect.m_Width = width;
    __this->clientWidth = clipped;
}

void PalvoEngine_GUILayoutScrollContainer_MeasureHeight(PalvoEngine_GUILayoutScrollContainer* __this, const KovraMethodInfo*)
{
    const float minHeight = __this->minHeight;
    const float maxHeight = __this->maxHeight;
    if (__this->allowScrollY)
        __this->minHeight = __this->maxHeight = 0.0f;
    MeasureContainer(__this, kHeight);
    __this->measuredMinHeight = __this->minHeight;
    __this->measuredMaxHeight = __this->maxHeight;
    // The bar is added after the measured values were saved, so those describe the content alone.
    // needsScrollbarX comes from PlaceHorizontally, so the width has to be placed before the
    // height is measured.
    if (__this->needsScrollbarX)
    {
        const float bar = FixedHeight(__this->scrollbarStyleX) + static_cast<float>(Top(Margin(__this->scrollbarStyleX)));
        __this->minHeight += bar;
        __this->maxHeight += bar;
    }
    if (!__this->allowScrollY)
        return;
    if (__this->minHeight > 32.0f)
        __this->minHeight = 32.0f;
    if (minHeight != 0.0f)
        __this->minHeight = minHeight;
    if (maxHeight != 0.0f)
    {
        __this->maxHeight = maxHeight;
        __this->stretchHeight = 0;
    }
}

void PalvoEngine_GUILayoutScrollContainer_PlaceVertically(PalvoEngine_GUILayoutScrollContainer* __this, float y, float height, const KovraMethodInfo*)
{
    float available = height;
    if (__this->needsScrollbarX)
        available -= FixedHeight(__this->scrollbarStyleX) + static_cast<float>(Top(Margin(__this->scrollbarStyleX)));
    if (__this->allowScrollY && available < __this->measuredMinHeight)
    {
        // The content is too tall, but its width was laid out without room for a vertical bar. The
        // width is therefore placed again in the narrower space and the height measured again,
        // since it may change with the width.
        if (!__this->needsScrollbarX && !__this->needsScrollbarY)
        {
            __this->clientWidth = __this->rect.m_Width - FixedWidth(__this->scrollbarStyleY) - static_cast<float>(Left(Margin(__this->scrollbarStyleY)));
            // The narrower width never goes below the content's min, which also keeps the repeated
            // placement from switching on the horizontal bar. A rectangle of 200 less a bar of 15
            // and margin of 1 gives 184; with a content min of 190 it becomes 190.
            if (__this->clientWidth < __this->measuredMinWidth)
                __this->clientWidth = __this->measuredMinWidth;
            // The repeated PlaceHorizontally overwrites the rectangle's width with the narrower
            // one, so the full width is saved here and restored afterwards.
            const float width = __this->rect.m_Width;
            PalvoEngine_GUILayoutScrollContainer_PlaceHorizontally(__this, __this->rect.m_XMin, __this->clientWidth,
                                                                   MethodOf(ids::kMethod_PalvoEngine_GUILayoutScrollContainer_PlaceHorizontally));
            PalvoEngine_GUILayoutScrollContainer_MeasureHeight(__this, MethodOf(ids::kMethod_PalvoEngine_GUILayoutScrollContainer_MeasureHeight));
            __this->rect.m_Width = width;
        }
        const float minHeight = __this->minHeight;
        const float maxHeight = __this->maxHeight;
        // The content's limits are in force only while its children are placed at full height; the
        // reported ones are restored right after. The repeated measuring above may have updated
        // the measured values, so they are read here and not earlier.
        __this->minHeight = __this->measuredMinHeight;
        __this->maxHeight = __this->measuredMaxHeight;
        PlaceContainer(__this, kHeight, y, __this->measuredMinHeight);
        __this->minHeight = minHeight;
        __this->maxHeight = maxHeight;
        // As with the width, the rectangle keeps the visible height and clientHeight records the
        // full height of the content.
        __this->rect.m_Height = height;
        __this->clientHeight = __this->measuredMinHeight;
        return;
    }
    if (__this->allowScrollY)
    {
        __this->minHeight = __this->measuredMinHeight;
        __this->maxHeight = __this->measuredMaxHeight;
    }
    // The content fits, or may not scroll, so it gets the height left after the horizontal bar,
    // while the rectangle keeps the full height.
    PlaceContainer(__this, kHeight, y, available);
    __this->rect.m_Height = height;
    __this->clientHeight = available;
}
