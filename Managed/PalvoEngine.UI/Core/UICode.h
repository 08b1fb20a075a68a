#pragma once
// Helpers the UI assembly's hand-written code shares: pooled component lists, the indexed set's
// object form, texts and engine-object tests.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Exception.h"
#include "libkovra/vm/TranslatedCode.h"

namespace palvo_ui
{
System_String* Text(int32_t literal);
[[noreturn]] void RaiseArgument(int32_t literal);
void LogError(KovraObject* message);
// An engine object whose native object still exists (Object != null); inline, as the searches
// over every control ask it per candidate.
inline bool IsLive(KovraObject* o)
{
    return PalvoEngine_Object_op_Inequality(reinterpret_cast<PalvoEngine_Object*>(o), nullptr, nullptr);
}
KovraObject* NewIndexedSet(int32_t typeIndex);

// ListPool<Component> and ListPool<Canvas>: the lists come back cleared.
System_Collections_Generic_List_1_System_Object* GetComponentList();
void ReleaseComponentList(System_Collections_Generic_List_1_System_Object* list);
System_Collections_Generic_List_1_System_Object* GetCanvasList();
void ReleaseCanvasList(System_Collections_Generic_List_1_System_Object* list);

// IndexedSet<T> of any reference type through its shared code. Count and item read its list in
// place: the raycaster asks them per graphic.
inline int32_t SetCount(KovraObject* set)
{
    return System_Collections_Generic_List_1_System_Object_get_Count(kovra::vm::translated::NullCheck(reinterpret_cast<PalvoEngine_UI_IndexedSet_1_System_Object*>(set))->m_List, nullptr);
}
inline KovraObject* SetItem(KovraObject* set, int32_t index)
{
    return System_Collections_Generic_List_1_System_Object_get_Item(kovra::vm::translated::NullCheck(reinterpret_cast<PalvoEngine_UI_IndexedSet_1_System_Object*>(set))->m_List, index,
                                                                    nullptr);
}
bool SetAddUnique(KovraObject* set, KovraObject* item);
bool SetRemove(KovraObject* set, KovraObject* item);
bool SetContains(KovraObject* set, KovraObject* item);
void SetClear(KovraObject* set);
}
