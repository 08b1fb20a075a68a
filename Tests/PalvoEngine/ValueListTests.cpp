// The core library's list over each engine value type canvas renderers and text generators fill
// (and over int): every member of each instance, with items of the element type's own size.
#include <gtest/gtest.h>

#include <cstring>

#include "Tests/PalvoEngine/EngineApiTestSupport.h"

namespace value_list_tests
{
using namespace kovra::vm::translated;
using ValueLists = EngineApiTest;

// Compares two items as raw bytes, so one helper serves plain integers and structs that have no
// C++ operator== alike. Both arguments must deduce the same T, which also pins the type that
// get_Item, LoadElement and get_Current hand back. The check is stricter than an engine
// comparison: 0.0f and -0.0f have different bits and would count as different, while a NaN matches
// a NaN of the same bits. T has to be a type whose whole value lies in its own bytes, because a
// pointer member would be compared by address and not by what it points to.
template<class T>
bool Same(const T& a, const T& b)
{
    // sizeof(T) takes in the whole item, so an element stored or read with too small a stride
    // shows up as a difference even when its first members are right. Take the Vector3 items (1,
    // 2, 3) and (4, 5, 6): if the second were written over the last component of the first,
    // reading index 0 back would still give 1 and 2 in front, and the last bytes would give the
    // mistake away. A memcmp result of 0 means that no byte differs.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Capacity, adding past it, reading and writing by index, searching, inserting, removing, copying
// out, enumerating and clearing; an index past the end raises, and so does a null comparison.
#define PALVO_LIST_INSTANCE_TEST(I, T, FIRST, SECOND, THIRD)                                                                                       \
    TEST_F(ValueLists, Every##I##ListMember)                                                                                                           \
    {                                                                                                                                                  \
        using List = System_Collections_Generic_List_1_##I;                                                                                            \
        const T first = FIRST, second = SECOND, third = THIRD;                                                                                         \
        auto* list = As<List>(NewObject(kovra::ids::kType_System_Collections_Generic_List_1_##I));                                                    \
        System_Collections_Generic_List_1_##I##__ctor_Int32(list, 1, nullptr);                                                                         \
        EXPECT_EQ(System_Collections_Generic_List_1_##I##_get_Capacity(list, nullptr), 1);                                                             \
        EXPECT_EQ(list->_items->klass->elementClass, ClassOf(kovra::ids::kType_##I));                                                                \
        System_Collections_Generic_List_1_##I##_Add(list, first, nullptr);                                                                             \
        System_Collections_Generic_List_1_##I##_Add(list, second, nullptr);                                                                            \
        EXPECT_EQ(System_Collections_Generic_List_1_##I##_get_Count(list, nullptr), 2);                                                                \
        EXPECT_GE(System_Collections_Generic_List_1_##I##_get_Capacity(list, nullptr), 2);                                                             \
        EXPECT_TRUE(Same(System_Collections_Generic_List_1_##I##_get_Item(list, 1, nullptr), second));                                                \
        EXPECT_EQ(System_Collections_Generic_List_1_##I##_IndexOf(list, second, nullptr), 1);                                                          \
        EXPECT_FALSE(System_Collections_Generic_List_1_##I##_Contains(list, third, nullptr));                                                          \
        System_Collections_Generic_List_1_##I##_set_Item(list, 0, third, nullptr);                                                                     \
        EXPECT_TRUE(System_Collections_Generic_List_1_##I##_Contains(list, third, nullptr));                                                           \
        System_Collections_Generic_List_1_##I##_Insert(list, 0, first, nullptr);                                                                       \
        KovraArray* copy = NewArray(ClassOf(kovra::ids::kType_##I), 4);                                                                              \
        System_Collections_Generic_List_1_##I##_CopyTo(list, copy, 1, nullptr);                                                                        \
        EXPECT_TRUE(Same(LoadElement<T>(copy, 1), first));                                                                                             \
        EXPECT_TRUE(Same(LoadElement<T>(copy, 2), third));                                                                                             \
        EXPECT_TRUE(Same(LoadElement<T>(copy, 3), second));                                                                                            \
        EXPECT_TRUE(System_Collections_Generic_List_1_##I##_Remove(list, third, nullptr));                                                             \
        System_Collections_Generic_List_1_##I##_RemoveAt(list, 0, nullptr);                                                                            \
        auto e = System_Collections_Generic_List_1_##I##_GetEnumerator(list, nullptr);                                                                 \
        ASSERT_TRUE(System_Collections_Generic_List_1_Enumerator_1_##I##_MoveNext(&e, nullptr));                                                       \
        EXPECT_TRUE(Same(System_Collections_Generic_List_1_Enumerator_1_##I##_get_Current(&e, nullptr), second));                                     \
        EXPECT_FALSE(System_Collections_Generic_List_1_Enumerator_1_##I##_MoveNext(&e, nullptr));                                                      \
        EXPECT_EQ(RaisedBy([&] { System_Collections_Generic_List_1_##I##_get_Item(list, 1, nullptr); }).className, "ArgumentOutOfRangeException");   \
        EXPECT_EQ(RaisedBy([&] { System_Collections_Generic_List_1_##I##_Sort(list, nullptr, nullptr); }).className, "ArgumentNullException");        \
        System_Collections_Generic_List_1_##I##_Clear(list, nullptr);                                                                                  \
        EXPECT_EQ(System_Collections_Generic_List_1_##I##_get_Count(list, nullptr), 0);                                                                \
        auto* empty = As<List>(NewObject(kovra::ids::kType_System_Collections_Generic_List_1_##I));                                                   \
        System_Collections_Generic_List_1_##I##__ctor(empty, nullptr);                                                                                 \
        EXPECT_EQ(System_Collections_Generic_List_1_##I##_get_Capacity(empty, nullptr), 0);                                                            \
    }

PALVO_LIST_INSTANCE_TEST(PalvoEngine_Vector2, PalvoEngine_Vector2, (PalvoEngine_Vector2{1, 2}), (PalvoEngine_Vector2{3, 4}), (PalvoEngine_Vector2{5, 6}))
PALVO_LIST_INSTANCE_TEST(PalvoEngine_Vector3, PalvoEngine_Vector3, (PalvoEngine_Vector3{1, 2, 3}), (PalvoEngine_Vector3{4, 5, 6}),
                         (PalvoEngine_Vector3{7, 8, 9}))
PALVO_LIST_INSTANCE_TEST(PalvoEngine_Vector4, PalvoEngine_Vector4, (PalvoEngine_Vector4{1, 2, 3, 4}), (PalvoEngine_Vector4{5, 6, 7, 8}),
                         (PalvoEngine_Vector4{9, 10, 11, 12}))
PALVO_LIST_INSTANCE_TEST(PalvoEngine_Color32, PalvoEngine_Color32, (PalvoEngine_Color32{1, 2, 3, 4}), (PalvoEngine_Color32{5, 6, 7, 8}),
                         (PalvoEngine_Color32{9, 10, 11, 12}))
PALVO_LIST_INSTANCE_TEST(PalvoEngine_UIVertex, PalvoEngine_UIVertex, (PalvoEngine_UIVertex{{1, 2, 3}, {}, {}, {}, {}, {}}),
                         (PalvoEngine_UIVertex{{}, {0, 0, -1}, {255, 0, 0, 255}, {}, {}, {}}), (PalvoEngine_UIVertex{{}, {}, {}, {0.5f, 0.5f}, {}, {1, 0, 0, -1}}))
PALVO_LIST_INSTANCE_TEST(PalvoEngine_UICharInfo, PalvoEngine_UICharInfo, (PalvoEngine_UICharInfo{{1, 2}, 3}), (PalvoEngine_UICharInfo{{4, 5}, 6}),
                         (PalvoEngine_UICharInfo{{7, 8}, 9}))
PALVO_LIST_INSTANCE_TEST(PalvoEngine_UILineInfo, PalvoEngine_UILineInfo, (PalvoEngine_UILineInfo{0, 12, 3.5f}), (PalvoEngine_UILineInfo{4, 12, -8.5f}),
                         (PalvoEngine_UILineInfo{9, 14, -20.0f}))
PALVO_LIST_INSTANCE_TEST(System_Int32, int32_t, 1, 2, 3)
}
