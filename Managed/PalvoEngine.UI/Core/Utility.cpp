// Hand-written translated code of the UI's indexed set, pools and change-only setters. The set and
// the object pool run once for every reference type (their lists, maps and items come from the
// instance's generic-sharing data); the list pool has a body per element form.
#include "Managed/PalvoEngine.UI/Core/UICode.h"

#include <cmath>

using namespace kovra::vm::translated;

namespace palvo_ui
{
using ObjectList = System_Collections_Generic_List_1_System_Object;
using IndexMap = System_Collections_Generic_Dictionary_2_System_Object_System_Int32;
using Set = PalvoEngine_UI_IndexedSet_1_System_Object;
using Pool = PalvoEngine_UI_ObjectPool_1_System_Object;

// Wraps one entry of the literal table as a managed string. The exception and log helpers below
// take their message through here, so they pass a literal's index and not a C++ string.
System_String* Text(int32_t literal)
{
    return As<System_String>(Literal(literal));
}

// Does not return, and callers rely on that: Add and the mesh fill go straight on to their next
// step after calling it, with no return of their own.
[[noreturn]] void RaiseArgument(int32_t literal)
{
    auto* e = As<System_ArgumentException>(NewObject(kovra::ids::kType_System_ArgumentException));
    // The null second argument is the parameter name of the .NET constructor, so the exception
    // carries a message but names no parameter.
    System_ArgumentException__ctor_String_String(e, Text(literal), nullptr, MethodOf(kovra::ids::kMethod_System_ArgumentException__ctor_String_String));
    Raise(e);
}

void LogError(KovraObject* message)
{
    PalvoEngine_Debug_LogError_Object(As<System_Object>(message), MethodOf(kovra::ids::kMethod_PalvoEngine_Debug_LogError_Object));
}

// new T() for a class read at run time: its constructor without parameters.
KovraObject* NewDefault(KovraClass* klass)
{
    // Reflection is used because the class is known only at run time: the class record is turned
    // into a Type, and the constructor is looked up on that.
    System_Type* type = System_Type_FromTypeRecord(reinterpret_cast<intptr_t>(klass->byvalType), MethodOf(kovra::ids::kMethod_System_Type_FromTypeRecord));
    // An empty Type array asks GetConstructor for the overload without parameters.
    KovraArray* none = NewArray(ClassOf(kovra::ids::kType_System_Type), 0);
    System_Reflection_ConstructorInfo* ctor = System_Type_GetConstructor(type, none, MethodOf(kovra::ids::kMethod_System_Type_GetConstructor));
    // GetConstructor answers null when the class has no public constructor without parameters, and
    // NullCheck stops that case here. The null argument list is accepted because the constructor
    // takes none.
    return System_Reflection_ConstructorInfo_Invoke(NullCheck(ctor), nullptr, MethodOf(kovra::ids::kMethod_System_Reflection_ConstructorInfo_Invoke));
}

// Allocation and construction are separate steps. The shared constructor reads the class from the
// new object to find which list and map types to make, so typeIndex must name an instance of
// IndexedSet over a reference type.
KovraObject* NewIndexedSet(int32_t typeIndex)
{
    auto* set = As<Set>(NewObject(typeIndex));
    PalvoEngine_UI_IndexedSet_1_System_Object__ctor(set, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_IndexedSet_1_System_Object__ctor));
    return set;
}

// The pool of a ListPool<T> instance, made on first use.
Pool* ListPoolOf(KovraClass* listPoolClass)
{
    // The statics belong to the class passed in, so ListPool<Component> and ListPool<Canvas> each
    // keep a pool of their own and their lists do not mix.
    auto* statics = StaticFields<PalvoEngine_UI_ListPool_1_System_Object_StaticFields>(listPoolClass);
    if (!statics->s_ListPool)
    {
        // The concrete pool class comes from the generic-sharing data of this ListPool instance.
        // The pool later reads its own class in the same way to learn which list type to create.
        KovraClass* poolClass = ClassContext(listPoolClass, kovra::ids::kContext_PalvoEngine_UI_ListPool_1_Pool);
        auto* pool = As<Pool>(NewObjectOfClass(poolClass));
        // Both callbacks are null, so this pool does nothing to a list on its way in or out.
        // Clearing is left to the release functions, which empty a list before they hand it over.
        PalvoEngine_UI_ObjectPool_1_System_Object__ctor(pool, nullptr, nullptr, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_ObjectPool_1_System_Object__ctor));
        // Stored only after the constructor has run, so the field does not show a half-built pool.
        // The cast is needed because the field is declared for a pool of lists while the shared
        // code works on a pool of objects.
        statics->s_ListPool = reinterpret_cast<PalvoEngine_UI_ObjectPool_1_System_Collections_Generic_List_1_System_Object*>(pool);
    }
    return reinterpret_cast<Pool*>(statics->s_ListPool);
}

// Hands out the list released last, or a new one when the pool is empty. The caller owns it until
// it passes it to ListPoolRelease with the same class.
System_Object* ListPoolGet(KovraClass* listPoolClass)
{
    return PalvoEngine_UI_ObjectPool_1_System_Object_Get(ListPoolOf(listPoolClass), MethodOf(kovra::ids::kMethod_PalvoEngine_UI_ObjectPool_1_System_Object_Get));
}

// Expects a list that is already cleared: the pool keeps it as it is, and the next Get returns it
// with whatever it still holds. The class must be the one the list was taken from.
void ListPoolRelease(KovraClass* listPoolClass, System_Object* list)
{
    PalvoEngine_UI_ObjectPool_1_System_Object_Release(ListPoolOf(listPoolClass), list, MethodOf(kovra::ids::kMethod_PalvoEngine_UI_ObjectPool_1_System_Object_Release));
}

ObjectList* GetComponentList()
{
    return reinterpret_cast<ObjectList*>(ListPoolGet(ClassOf(kovra::ids::kType_PalvoEngine_UI_ListPool_1_PalvoEngine_Component)));
}

void ReleaseComponentList(ObjectList* list)
{
    // Cleared before it goes back, which gives the next holder an empty list and keeps the pooled
    // list from holding on to components nobody uses any more.
    System_Collections_Generic_List_1_System_Object_Clear(list, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Object_Clear));
    ListPoolRelease(ClassOf(kovra::ids::kType_PalvoEngine_UI_ListPool_1_PalvoEngine_Component), list);
}

ObjectList* GetCanvasList()
{
    return reinterpret_cast<ObjectList*>(ListPoolGet(ClassOf(kovra::ids::kType_PalvoEngine_UI_ListPool_1_PalvoEngine_Canvas)));
}

void ReleaseCanvasList(ObjectList* list)
{
    System_Collections_Generic_List_1_System_Object_Clear(list, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Object_Clear));
    ListPoolRelease(ClassOf(kovra::ids::kType_PalvoEngine_UI_ListPool_1_PalvoEngine_Canvas), list);
}

// True when the item was added, false when it was already a member. Unlike Add, a repeated item
// raises nothing, so callers may offer the same item freely.
bool SetAddUnique(KovraObject* set, KovraObject* item)
{
    return PalvoEngine_UI_IndexedSet_1_System_Object_AddUnique(reinterpret_cast<Set*>(set), As<System_Object>(item), nullptr);
}

bool SetRemove(KovraObject* set, KovraObject* item)
{
    return PalvoEngine_UI_IndexedSet_1_System_Object_Remove(reinterpret_cast<Set*>(set), As<System_Object>(item), nullptr);
}

bool SetContains(KovraObject* set, KovraObject* item)
{
    return PalvoEngine_UI_IndexedSet_1_System_Object_Contains(reinterpret_cast<Set*>(set), As<System_Object>(item), nullptr);
}

void SetClear(KovraObject* set)
{
    PalvoEngine_UI_IndexedSet_1_System_Object_Clear(reinterpret_cast<Set*>(set), nullptr);
}
}

using namespace palvo_ui;

namespace
{
ObjectList* ListOf(Set* set)
{
    return NullCheck(set)->m_List;
}

int32_t ListCount(ObjectList* list)
{
    return System_Collections_Generic_List_1_System_Object_get_Count(list, nullptr);
}

System_Object* ListItem(ObjectList* list, int32_t index)
{
    return System_Collections_Generic_List_1_System_Object_get_Item(list, index, nullptr);
}

// The dictionary's indexer adds a missing key and overwrites a present one. One call therefore
// serves both a new item and an item whose position changed, where the dictionary's Add would
// raise on the second.
void MapSet(Set* set, System_Object* item, int32_t index)
{
    System_Collections_Generic_Dictionary_2_System_Object_System_Int32_set_Item(
        set->m_Dictionary, item, index, nullptr);
}

bool MapRemove(Set* set, System_Object* item)
{
    return System_Collections_Generic_Dictionary_2_System_Object_System_Int32_Remove(
        set->m_Dictionary, item, nullptr);
}

// Gives the item's position in the list without searching the list. The result counts only when
// this returns true, as TryGetValue writes 0 on a miss, and 0 is also the first valid position.
bool MapFind(Set* set, System_Object* item, int32_t* index)
{
    return System_Collections_Generic_Dictionary_2_System_Object_System_Int32_TryGetValue(
        set->m_Dictionary, item, index, nullptr);
}

// Taking the final element shifts nothing. The list must not be empty, or the index passed would
// be -1; RemoveAt and the pool's Get both reach this only after reading an element from the list.
void RemoveLast(ObjectList* list)
{
    System_Collections_Generic_List_1_System_Object_RemoveAt(list, ListCount(list) - 1, nullptr);
}
}

// ---- IndexedSet<T> -------------------------------------------------------------------------------
void PalvoEngine_UI_IndexedSet_1_System_Object__ctor(Set* __this, const KovraMethodInfo*)
{
    // This body runs for any reference type T, so the exact list and map classes cannot be named
    // here. They are looked up through the class of the object being built.
    KovraClass* klass = NullCheck(__this)->klass;
    auto* list = As<ObjectList>(NewObjectOfClass(ClassContext(klass, kovra::ids::kContext_PalvoEngine_UI_IndexedSet_1_List)));
    System_Collections_Generic_List_1_System_Object__ctor(list, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Object__ctor));
    __this->m_List = list;
    auto* map = As<IndexMap>(NewObjectOfClass(ClassContext(klass, kovra::ids::kContext_PalvoEngine_UI_IndexedSet_1_Map)));
    System_Collections_Generic_Dictionary_2_System_Object_System_Int32__ctor(map, MethodOf(kovra::ids::kMethod_System_Collections_Generic_Dictionary_2_System_Object_System_Int32__ctor));
    __this->m_Dictionary = map;
    System_Object__ctor(__this, MethodOf(kovra::ids::kMethod_System_Object__ctor));
}

// A member is refused before the list changes, so the set never holds an item twice.
void PalvoEngine_UI_IndexedSet_1_System_Object_Add(Set* __this, System_Object* item, const KovraMethodInfo*)
{
    int32_t at;
    // Only membership matters here; the position found is not used.
    if (MapFind(NullCheck(__this), item, &at)) RaiseArgument(kovra::ids::kLiteral_UIIndexedSetMember);
    System_Collections_Generic_List_1_System_Object_Add(__this->m_List, item, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Object_Add));
    // Read after the append, so the count less one is the new item's position: a set of 3 items
    // grows to 4 and the new item is recorded at 3. The rule throughout is that the map holds, for
    // an item in the list, its index there.
    MapSet(__this, item, ListCount(__this->m_List) - 1);
}

bool PalvoEngine_UI_IndexedSet_1_System_Object_AddUnique(Set* __this, System_Object* item, const KovraMethodInfo*)
{
    int32_t at;
    if (MapFind(NullCheck(__this), item, &at)) return false;
    System_Collections_Generic_List_1_System_Object_Add(__this->m_List, item, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Object_Add));
    MapSet(__this, item, ListCount(__this->m_List) - 1);
    return true;
}

bool PalvoEngine_UI_IndexedSet_1_System_Object_Remove(Set* __this, System_Object* item, const KovraMethodInfo*)
{
    int32_t at = -1;
    // The map supplies the position, so removing by item costs a lookup and not a scan. RemoveAt
    // then updates both the list and the map.
    if (!MapFind(NullCheck(__this), item, &at)) return false;
    PalvoEngine_UI_IndexedSet_1_System_Object_RemoveAt(__this, at, nullptr);
    return true;
}

KovraObject* PalvoEngine_UI_IndexedSet_1_System_Object_GetEnumerator(Set*, const KovraMethodInfo*)
{
    // Enumeration is not offered and raises on every call. Code that walks a set uses the count
    // and the indexer.
    auto* e = As<System_NotImplementedException>(NewObject(kovra::ids::kType_System_NotImplementedException));
    System_NotImplementedException__ctor(e, MethodOf(kovra::ids::kMethod_System_NotImplementedException__ctor));
    Raise(e);
}

void PalvoEngine_UI_IndexedSet_1_System_Object_Clear(Set* __this, const KovraMethodInfo*)
{
    System_Collections_Generic_List_1_System_Object_Clear(ListOf(__this), MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Object_Clear));
    // List and map are emptied together. An entry left in the map would make AddUnique refuse an
    // item the list no longer holds, and IndexOf report a position that is gone.
    System_Collections_Generic_Dictionary_2_System_Object_System_Int32_Clear(
        __this->m_Dictionary, MethodOf(kovra::ids::kMethod_System_Collections_Generic_Dictionary_2_System_Object_System_Int32_Clear));
}

bool PalvoEngine_UI_IndexedSet_1_System_Object_Contains(Set* __this, System_Object* item, const KovraMethodInfo*)
{
    // Asks the map, so the cost does not grow with the list as a scan would.
    return System_Collections_Generic_Dictionary_2_System_Object_System_Int32_ContainsKey(
        NullCheck(__this)->m_Dictionary, item, MethodOf(kovra::ids::kMethod_System_Collections_Generic_Dictionary_2_System_Object_System_Int32_ContainsKey));
}

void PalvoEngine_UI_IndexedSet_1_System_Object_CopyTo(Set* __this, KovraArray* array, int32_t arrayIndex, const KovraMethodInfo*)
{
    // Copies in list order, which equals the order of adding only until something is removed or
    // sorted, as RemoveAt moves the last item forward.
    System_Collections_Generic_List_1_System_Object_CopyTo(ListOf(__this), array, arrayIndex, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Object_CopyTo));
}

int32_t PalvoEngine_UI_IndexedSet_1_System_Object_get_Count(Set* __this, const KovraMethodInfo*)
{
    return ListCount(ListOf(__this));
}

bool PalvoEngine_UI_IndexedSet_1_System_Object_get_IsReadOnly(Set*, const KovraMethodInfo*)
{
    return false;
}

int32_t PalvoEngine_UI_IndexedSet_1_System_Object_IndexOf(Set* __this, System_Object* item, const KovraMethodInfo*)
{
    int32_t at = -1;
    // The initial -1 does not survive a miss, because TryGetValue overwrites it with 0. The result
    // is therefore chosen by the returned flag, or an absent item would be reported at position 0.
    return MapFind(NullCheck(__this), item, &at) ? at : -1;
}

void PalvoEngine_UI_IndexedSet_1_System_Object_Insert(Set*, int32_t, System_Object*, const KovraMethodInfo*)
{
    // Inserting in the middle would shift the later items and make their recorded positions wrong,
    // so the call raises for any index, the end included.
    auto* e = As<System_NotSupportedException>(NewObject(kovra::ids::kType_System_NotSupportedException));
    System_NotSupportedException__ctor_String(e, Text(kovra::ids::kLiteral_UIIndexedSetInsert), MethodOf(kovra::ids::kMethod_System_NotSupportedException__ctor_String));
    Raise(e);
}

// The last item moves into the gap: removal never shifts the list.
void PalvoEngine_UI_IndexedSet_1_System_Object_RemoveAt(Set* __this, int32_t index, const KovraMethodInfo*)
{
    ObjectList* list = ListOf(__this);
    // Read first, since its slot may be overwritten below and the map entry can be found only by
    // the item itself. With [A, B, C, D] and index 1, B leaves the map, D is written to slot 1 and
    // recorded there, and the last slot is dropped, giving [A, D, C].
    System_Object* item = ListItem(list, index);
    MapRemove(__this, item);
    int32_t last = ListCount(list) - 1;
    // When the item removed is itself the last one, the move must be skipped: the map write would
    // put back the entry that was just taken out, and the set would claim an item it no longer
    // lists.
    if (index != last)
    {
        System_Object* moved = ListItem(list, last);
        System_Collections_Generic_List_1_System_Object_set_Item(list, index, moved, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Object_set_Item));
        MapSet(__this, moved, index);
    }
    RemoveLast(list);
}

System_Object* PalvoEngine_UI_IndexedSet_1_System_Object_get_Item(Set* __this, int32_t index, const KovraMethodInfo*)
{
    return ListItem(ListOf(__this), index);
}

void PalvoEngine_UI_IndexedSet_1_System_Object_set_Item(Set* __this, int32_t index, System_Object* item, const KovraMethodInfo*)
{
    ObjectList* list = ListOf(__this);
    // The outgoing item is read and dropped from the map before its slot is overwritten, as
    // afterwards nothing here would still refer to it. Writing C to index 1 of [A, B] leaves A at
    // 0 and C at 1, with B in neither structure. Storing the same item again works too, since its
    // entry is made anew.
    MapRemove(__this, ListItem(list, index));
    System_Collections_Generic_List_1_System_Object_set_Item(list, index, item, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Object_set_Item));
    MapSet(__this, item, index);
}

// The item moved in from the end is tested next, at the same index.
void PalvoEngine_UI_IndexedSet_1_System_Object_RemoveAll(Set* __this, System_Predicate_1_System_Object* match, const KovraMethodInfo*)
{
    int32_t i = 0;
    // The count is read again on each pass because removal shrinks the list. With [A, B, C, D] and
    // a match on A and D, A goes and D takes slot 0, D is tested there and goes as well, and C
    // takes the slot, leaving [C, B]. Advancing after a removal would have skipped D.
    while (i < ListCount(ListOf(__this)))
    {
        System_Object* item = ListItem(__this->m_List, i);
        if (System_Predicate_1_System_Object_Invoke(match, item, MethodOf(kovra::ids::kMethod_System_Predicate_1_System_Object_Invoke)))
            PalvoEngine_UI_IndexedSet_1_System_Object_Remove(__this, item, nullptr);
        else
            ++i;
    }
}

void PalvoEngine_UI_IndexedSet_1_System_Object_Sort(Set* __this, System_Comparison_1_System_Object* sortLayoutFunction, const KovraMethodInfo*)
{
    ObjectList* list = ListOf(__this);
    // The sort moves items in the list alone, so until the loop below is done the recorded
    // positions are out of date.
    System_Collections_Generic_List_1_System_Object_Sort(list, sortLayoutFunction, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Object_Sort));
    // Rewrites the position of each item, moved or not. If [C, A, B] is sorted to [A, B, C], the
    // map goes from C 0, A 1, B 2 to A 0, B 1, C 2.
    for (int32_t i = 0; i < ListCount(list); ++i) MapSet(__this, ListItem(list, i), i);
}

// ---- ObjectPool<T> -------------------------------------------------------------------------------
void PalvoEngine_UI_ObjectPool_1_System_Object__ctor(Pool* __this, PalvoEngine_Events_ListenerDelegate_1_System_Object* actionOnGet,
                                                     PalvoEngine_Events_ListenerDelegate_1_System_Object* actionOnRelease, const KovraMethodInfo*)
{
    // A plain list serves as the stack, with its end as the top. It starts empty: objects are made
    // on demand by Get, not in advance.
    auto* stack = As<ObjectList>(NewObjectOfClass(ClassContext(NullCheck(__this)->klass, kovra::ids::kContext_PalvoEngine_UI_ObjectPool_1_Stack)));
    System_Collections_Generic_List_1_System_Object__ctor(stack, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Object__ctor));
    __this->m_Stack = stack;
    System_Object__ctor(__this, MethodOf(kovra::ids::kMethod_System_Object__ctor));
    // Either callback may be null, and Get and Release test for that before calling.
    __this->m_ActionOnGet = actionOnGet;
    __this->m_ActionOnRelease = actionOnRelease;
}

int32_t PalvoEngine_UI_ObjectPool_1_System_Object_get_countAll(Pool* __this, const KovraMethodInfo*)
{
    // Counts the objects this pool has created, not those it holds now. It grows in Get when a new
    // one is made, and releasing does not lower it.
    return NullCheck(__this)->m_CountAll;
}

int32_t PalvoEngine_UI_ObjectPool_1_System_Object_get_countInactive(Pool* __this, const KovraMethodInfo*)
{
    return ListCount(NullCheck(__this)->m_Stack);
}

int32_t PalvoEngine_UI_ObjectPool_1_System_Object_get_countActive(Pool* __this, const KovraMethodInfo*)
{
    // Created less waiting gives the number handed out: after three objects are made and one comes
    // back, 3 - 1 = 2 are in use. This holds only if what is released came from this pool.
    return PalvoEngine_UI_ObjectPool_1_System_Object_get_countAll(__this, nullptr) - PalvoEngine_UI_ObjectPool_1_System_Object_get_countInactive(__this, nullptr);
}

System_Object* PalvoEngine_UI_ObjectPool_1_System_Object_Get(Pool* __this, const KovraMethodInfo*)
{
    ObjectList* stack = NullCheck(__this)->m_Stack;
    System_Object* element;
    if (ListCount(stack) == 0)
    {
        // The item class comes from the pool instance's sharing data, and the object is built
        // through its constructor without parameters, so T must have one.
        element = As<System_Object>(NewDefault(ClassContext(__this->klass, kovra::ids::kContext_PalvoEngine_UI_ObjectPool_1_Item)));
        // Counted after construction, so a constructor that raises leaves the total unchanged.
        __this->m_CountAll = __this->m_CountAll + 1;
    }
    else
    {
        // The object released last is reused first. It is taken off the stack before the callback
        // runs, so a callback that calls Get again receives a different object.
        element = ListItem(stack, ListCount(stack) - 1);
        RemoveLast(stack);
    }
    // Runs for new and reused objects alike, so it can prepare an element without knowing where it
    // came from.
    if (__this->m_ActionOnGet)
        PalvoEngine_Events_ListenerDelegate_1_System_Object_Invoke(__this->m_ActionOnGet, element, MethodOf(kovra::ids::kMethod_PalvoEngine_Events_ListenerDelegate_1_System_Object_Invoke));
    return element;
}

// An object already on top is logged and left alone: pushing it again would hand it to two holders.
void PalvoEngine_UI_ObjectPool_1_System_Object_Release(Pool* __this, System_Object* element, const KovraMethodInfo*)
{
    ObjectList* stack = NullCheck(__this)->m_Stack;
    int32_t count = ListCount(stack);
    // Compares references, not contents: two separate empty lists are different elements here. The
    // count test comes first because an empty stack has no top to read.
    if (count > 0 && ListItem(stack, count - 1) == element)
    {
        LogError(Text(kovra::ids::kLiteral_UIPoolReleasedTwice));
        return;
    }
    // Runs before the push, so the element is not yet available to Get while the callback resets
    // it.
    if (__this->m_ActionOnRelease)
        PalvoEngine_Events_ListenerDelegate_1_System_Object_Invoke(__this->m_ActionOnRelease, element,
                                                                   MethodOf(kovra::ids::kMethod_PalvoEngine_Events_ListenerDelegate_1_System_Object_Invoke));
    System_Collections_Generic_List_1_System_Object_Add(stack, element, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Object_Add));
}

// ---- ListPool<T> ---------------------------------------------------------------------------------
// The static methods read their instance from the method record (ListPool<object> without one).
namespace
{
// The shared body serves many list types, and a static method has no object to read its class
// from, so the method record tells which pool to use. The macro-made versions below know their
// type and ignore the record.
KovraClass* ListPoolClass(const KovraMethodInfo* method, int32_t fallback)
{
    return method && method->declaringClass ? method->declaringClass : ClassOf(fallback);
}
}

System_Collections_Generic_List_1_System_Object* PalvoEngine_UI_ListPool_1_System_Object_Get(const KovraMethodInfo* method)
{
    return reinterpret_cast<ObjectList*>(ListPoolGet(ListPoolClass(method, kovra::ids::kType_PalvoEngine_UI_ListPool_1_System_Object)));
}

void PalvoEngine_UI_ListPool_1_System_Object_Release(ObjectList* toRelease, const KovraMethodInfo* method)
{
    // The pool has no release callback, so the list is emptied here before it is pushed.
    System_Collections_Generic_List_1_System_Object_Clear(toRelease, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_System_Object_Clear));
    ListPoolRelease(ListPoolClass(method, kovra::ids::kType_PalvoEngine_UI_ListPool_1_System_Object), toRelease);
}

// Makes the Get and Release pair for one element type I. Lists of value types store their elements
// inline and have code of their own, so Clear must be the one for that type; the pool only moves
// references, so it treats these lists as plain objects through the casts.
#define PALVO_UI_LIST_POOL(I)                                                                                                       \
    System_Collections_Generic_List_1_##I* PalvoEngine_UI_ListPool_1_##I##_Get(const KovraMethodInfo*)                             \
    {                                                                                                                              \
        return reinterpret_cast<System_Collections_Generic_List_1_##I*>(ListPoolGet(ClassOf(kovra::ids::kType_PalvoEngine_UI_ListPool_1_##I))); \
    }                                                                                                                              \
    void PalvoEngine_UI_ListPool_1_##I##_Release(System_Collections_Generic_List_1_##I* toRelease, const KovraMethodInfo*)         \
    {                                                                                                                              \
        System_Collections_Generic_List_1_##I##_Clear(toRelease, MethodOf(kovra::ids::kMethod_System_Collections_Generic_List_1_##I##_Clear)); \
        ListPoolRelease(ClassOf(kovra::ids::kType_PalvoEngine_UI_ListPool_1_##I), reinterpret_cast<System_Object*>(toRelease));     \
    }

PALVO_UI_LIST_POOL(PalvoEngine_Vector2)
PALVO_UI_LIST_POOL(PalvoEngine_Vector3)
PALVO_UI_LIST_POOL(PalvoEngine_Vector4)
PALVO_UI_LIST_POOL(PalvoEngine_Color32)
PALVO_UI_LIST_POOL(System_Int32)
PALVO_UI_LIST_POOL(PalvoEngine_UIVertex)

// ---- SetPropertyUtility --------------------------------------------------------------------------
namespace
{
// The value type's own Equals: floats equal when both are NaN, member-wise for records.
bool SameValue(float a, float b)
{
    // NaN is unequal to itself under ==, so without the second test storing NaN over NaN would
    // report a change each time. Zero and negative zero compare equal, so going from one to the
    // other is not stored.
    return a == b || (std::isnan(a) && std::isnan(b));
}

// Shared tail of the setters. The caller decides what counts as equal and passes the verdict; on a
// match the field is left untouched. True tells the property that its value changed, so it can
// refresh what depends on it.
template <typename T>
bool Store(T* field, T value, bool same)
{
    if (same) return false;
    *field = value;
    return true;
}
}

// A NaN channel never compares equal, so it always counts as a change.
bool PalvoEngine_UI_SetPropertyUtility_SetColor(PalvoEngine_Color* currentValue, PalvoEngine_Color newValue, const KovraMethodInfo*)
{
    PalvoEngine_Color& c = *NullCheck(currentValue);
    // The reference c names the same memory as currentValue, but the comparison is finished before
    // Store writes, so it sees the old colour. One differing channel is enough for the whole
    // colour to be replaced.
    return Store(currentValue, newValue, c.r == newValue.r && c.g == newValue.g && c.b == newValue.b && c.a == newValue.a);
}

bool PalvoEngine_UI_SetPropertyUtility_SetStruct_Boolean(bool* currentValue, bool newValue, const KovraMethodInfo*)
{
    return Store(NullCheck(currentValue), newValue, *currentValue == newValue);
}

bool PalvoEngine_UI_SetPropertyUtility_SetStruct_Int32(int32_t* currentValue, int32_t newValue, const KovraMethodInfo*)
{
    return Store(NullCheck(currentValue), newValue, *currentValue == newValue);
}

bool PalvoEngine_UI_SetPropertyUtility_SetStruct_Single(float* currentValue, float newValue, const KovraMethodInfo*)
{
    // Goes through SameValue, so a float property that holds NaN and is given NaN reports no
    // change, unlike a colour channel.
    return Store(NullCheck(currentValue), newValue, SameValue(*currentValue, newValue));
}

bool PalvoEngine_UI_SetPropertyUtility_SetStruct_Vector2(PalvoEngine_Vector2* currentValue, PalvoEngine_Vector2 newValue, const KovraMethodInfo*)
{
    PalvoEngine_Vector2& v = *NullCheck(currentValue);
    // Both components must match for the vector to count as unchanged: (1, 2) against (1, 3)
    // stores the whole new vector and returns true.
    return Store(currentValue, newValue, SameValue(v.x, newValue.x) && SameValue(v.y, newValue.y));
}

// Engine objects answer Equals by their engine object: the same one is no change.
bool PalvoEngine_UI_SetPropertyUtility_SetClass_Object(System_Object** currentValue, System_Object* newValue, const KovraMethodInfo*)
{
    System_Object* current = *NullCheck(currentValue);
    // A null current value has no object to ask, so it is settled here: null over null is no
    // change, anything else over null is one.
    bool same = !current ? !newValue : false;
    if (current)
    {
        using Equals = bool (*)(System_Object*, System_Object*, const KovraMethodInfo*);
        // Equals is looked up through the virtual table of the current object, so an override in
        // its class decides, not a comparison of references. It is asked of the old value, and the
        // new one may be null.
        auto call = VirtualCall<Equals>(current, kovra::ids::kSlot_System_Object_Equals);
        same = call.function(current, newValue, call.method);
    }
    return Store(currentValue, newValue, same);
}
