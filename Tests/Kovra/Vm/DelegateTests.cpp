#include "Tests/Kovra/Vm/VmTestSupport.h"

#include <algorithm>

#include "KovraSet/Ids.h"
#include "KovraSet/Layouts.h"
#include "KovraSet/Methods.h"
#include "libkovra/vm/Array.h"
#include "libkovra/vm/Class.h"
#include "libkovra/vm/Domain.h"
#include "libkovra/vm/Generics.h"
#include "libkovra/vm/MetadataCache.h"
#include "libkovra/vm/Object.h"
#include "libkovra/vm/String.h"
#include "libkovra/vm/Type.h"
#include "libkovra/vm/TypeName.h"

using namespace kovra_vm_tests;
using namespace kovra::vm;
namespace ids = kovra::ids;

namespace
{
    class Delegates : public VmTest
    {
    protected:
        static KovraClass* ClassOf(int32_t typeIndex) { return MetadataCache::GetClassFromTypeIndex(typeIndex); }
        static const KovraMethodInfo* MethodOf(uint32_t index) { return MetadataCache::GetMethodFromIndex(index); }

        static KovraTests_Trail* NewTrail() { return reinterpret_cast<KovraTests_Trail*>(Object::New(ClassOf(ids::kType_KovraTests_Trail))); }

        // A delegate of the class bound to the method (on the target, or static without one).
        static System_Delegate* Bind(KovraClass* delegateClass, KovraObject* target, uint32_t method)
        {
            KovraObject* bound = Object::New(delegateClass);
            const KovraMethodInfo* record = MethodOf(method);
            Type::ConstructDelegate(bound, target, record->methodPointer, record);
            return reinterpret_cast<System_Delegate*>(bound);
        }
        static System_Delegate* Action(KovraTests_Trail* trail, uint32_t method)
        {
            return Bind(ClassOf(ids::kType_System_Threading_ThreadStart), trail, method);
        }

        static System_Delegate* Combine(System_Delegate* a, System_Delegate* b)
        {
            return System_Delegate_Combine(a, b, MethodOf(ids::kMethod_System_Delegate_Combine));
        }
        static System_Delegate* Remove(System_Delegate* a, System_Delegate* b)
        {
            return System_Delegate_Remove(a, b, MethodOf(ids::kMethod_System_Delegate_Remove));
        }
        // Runs the delegate on a fresh trail record and gives the digits it left.
        static int32_t Run(System_Delegate* d, KovraTests_Trail* trail)
        {
            trail->trail = 0;
            System_Threading_ThreadStart_Invoke(reinterpret_cast<System_Threading_ThreadStart*>(d), nullptr);
            return trail->trail;
        }
    };

    // Combining appends to the invocation list, which runs in order; removing takes out the last
    // occurrence of the other list; removing everything gives null.
    TEST_F(Delegates, CombineAndRemove)
    {
        KovraTests_Trail* t = NewTrail();
        System_Delegate* one = Action(t, ids::kMethod_KovraTests_Trail_One);
        System_Delegate* two = Action(t, ids::kMethod_KovraTests_Trail_Two);
        System_Delegate* three = Action(t, ids::kMethod_KovraTests_Trail_Three);
        System_Delegate* all = Combine(Combine(one, two), three);
        EXPECT_EQ(Run(all, t), 123);
        EXPECT_EQ(Run(one, t), 1) << "combining leaves its operands as they were";

        struct Case
        {
            const char* what;
            System_Delegate* source;
            System_Delegate* removed;
            int32_t left;  // 0: null
        } cases[] = {
            {"the middle one", all, two, 13},
            {"the last one", all, three, 12},
            {"the first one", all, one, 23},
            {"the last occurrence", Combine(Combine(one, two), one), one, 12},
            {"a list inside the list", Combine(Combine(one, two), Combine(one, two)), Combine(one, two), 12},
            {"the whole list", Combine(one, two), Combine(one, two), 0},
            {"the only one", one, one, 0},
            {"one that is not there", Combine(one, two), three, 12},
            {"nothing", all, nullptr, 123},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            System_Delegate* left = Remove(c.source, c.removed);
            if (c.left == 0)
            {
                EXPECT_EQ(left, nullptr);
                continue;
            }
            ASSERT_NE(left, nullptr);
            EXPECT_EQ(Run(left, t), c.left);
        }
        EXPECT_EQ(Run(all, t), 123);
        EXPECT_EQ(Combine(nullptr, one), one);
        EXPECT_EQ(Combine(one, nullptr), one);
        EXPECT_EQ(Remove(nullptr, one), nullptr);

        // The same targets and methods in the same order are equal lists.
        auto equals = [](System_Delegate* a, System_Delegate* b) {
            return System_Delegate_Equals(a, reinterpret_cast<System_Object*>(b), MethodOf(ids::kMethod_System_Delegate_Equals));
        };
        EXPECT_TRUE(equals(Combine(one, two), Combine(Action(t, ids::kMethod_KovraTests_Trail_One), two)));
        EXPECT_FALSE(equals(Combine(one, two), Combine(two, one)));
        EXPECT_FALSE(equals(one, Action(NewTrail(), ids::kMethod_KovraTests_Trail_One)));

        Raised mismatch = RaisedBy([&] { Combine(one, Bind(ClassOf(ids::kType_KovraTests_Combine), t, ids::kMethod_KovraTests_Trail_Digit)); });
        EXPECT_EQ(mismatch.type, "System.ArgumentException");
        EXPECT_EQ(mismatch.message, "Delegates must be of the same type.");
    }

    TEST_F(Delegates, InvocationListAndResults)
    {
        KovraTests_Trail* t = NewTrail();
        System_Delegate* all = Combine(Combine(Action(t, ids::kMethod_KovraTests_Trail_One), Action(t, ids::kMethod_KovraTests_Trail_Two)),
                                       Action(t, ids::kMethod_KovraTests_Trail_Three));
        KovraArray* list = System_Delegate_GetInvocationList(all, MethodOf(ids::kMethod_System_Delegate_GetInvocationList));
        ASSERT_EQ(list->length, 3u);
        EXPECT_EQ(list->klass->elementClass, g_CoreClasses.delegateClass);
        const int32_t digits[] = {1, 2, 3};
        for (uint32_t i = 0; i < 3; ++i)
            EXPECT_EQ(Run(reinterpret_cast<System_Delegate**>(list->elements)[i], t), digits[i]) << "each entry runs alone";

        // A list with a result: every entry runs, the last one's result is the call's.
        KovraTests_Trail* first = NewTrail();
        KovraTests_Trail* second = NewTrail();
        KovraClass* combineClass = ClassOf(ids::kType_KovraTests_Combine);
        auto* both = reinterpret_cast<KovraTests_Combine*>(Combine(Bind(combineClass, first, ids::kMethod_KovraTests_Trail_Digit),
                                                                   Bind(combineClass, second, ids::kMethod_KovraTests_Trail_Digit)));
        EXPECT_EQ(KovraTests_Combine_Invoke(both, 7, 5, nullptr), 705);
        EXPECT_EQ(first->trail, 7);
        EXPECT_EQ(second->trail, 7);

        // An entry that throws stops the list there.
        System_Delegate* failing = Combine(Combine(Action(t, ids::kMethod_KovraTests_Trail_One), Action(t, ids::kMethod_KovraTests_Trail_Fail)),
                                           Action(t, ids::kMethod_KovraTests_Trail_Three));
        t->trail = 0;
        EXPECT_EQ(RaisedBy([&] { System_Threading_ThreadStart_Invoke(reinterpret_cast<System_Threading_ThreadStart*>(failing), nullptr); }).type,
                  "System.InvalidOperationException");
        EXPECT_EQ(t->trail, 14);

        EXPECT_EQ(RaisedBy([] { System_Threading_ThreadStart_Invoke(nullptr, nullptr); }).type, "System.NullReferenceException");
    }

    // AppDomain.UnhandledException keeps every subscriber; each one is told.
    TEST_F(Delegates, EverySubscriberOfUnhandledExceptionsIsTold)
    {
        auto* domain = reinterpret_cast<System_AppDomain*>(
            System_AppDomain_get_CurrentDomain(MethodOf(ids::kMethod_System_AppDomain_get_CurrentDomain)));
        ASSERT_EQ(reinterpret_cast<KovraObject*>(domain), Domain::Root()->domain);
        KovraTests_Trail* first = NewTrail();
        KovraTests_Trail* second = NewTrail();
        KovraClass* handlerClass = ClassOf(ids::kType_System_UnhandledExceptionEventHandler);
        auto* a = reinterpret_cast<System_UnhandledExceptionEventHandler*>(Bind(handlerClass, first, ids::kMethod_KovraTests_Trail_Handle));
        auto* b = reinterpret_cast<System_UnhandledExceptionEventHandler*>(Bind(handlerClass, second, ids::kMethod_KovraTests_Trail_Handle));
        System_AppDomain_add_UnhandledException(domain, a, nullptr);
        System_AppDomain_add_UnhandledException(domain, b, nullptr);
        KovraObject* problem = Exception::GetInvalidOperationException("x");
        Exception::NotifyUnhandled(problem);
        EXPECT_EQ(first->trail, 9);
        EXPECT_EQ(second->trail, 9);
        System_AppDomain_remove_UnhandledException(domain, a, nullptr);
        Exception::NotifyUnhandled(problem);
        EXPECT_EQ(first->trail, 9);
        EXPECT_EQ(second->trail, 99);
        System_AppDomain_remove_UnhandledException(domain, b, nullptr);
        EXPECT_EQ(domain->UnhandledException, nullptr);
    }

    class ListSort : public Delegates
    {
    protected:
        using IntList = System_Collections_Generic_List_1_System_Int32;

        static IntList* Numbers(std::initializer_list<int32_t> values)
        {
            auto* list = reinterpret_cast<IntList*>(Object::New(ClassOf(ids::kType_System_Collections_Generic_List_1_System_Int32)));
            System_Collections_Generic_List_1_System_Int32__ctor(list, nullptr);
            for (int32_t v : values) System_Collections_Generic_List_1_System_Int32_Add(list, v, nullptr);
            return list;
        }
        static std::vector<int32_t> Items(IntList* list)
        {
            const auto* items = reinterpret_cast<const int32_t*>(list->_items->elements);
            return std::vector<int32_t>(items, items + list->_size);
        }
        static System_Comparison_1_System_Int32* IntComparison(uint32_t method)
        {
            return reinterpret_cast<System_Comparison_1_System_Int32*>(Bind(ClassOf(ids::kType_System_Comparison_1_System_Int32), nullptr, method));
        }
    };

    TEST_F(ListSort, ByAComparison)
    {
        IntList* list = Numbers({3, 1, 2, 5, 4, 3});
        const int32_t version = list->_version;
        System_Collections_Generic_List_1_System_Int32_Sort(list, IntComparison(ids::kMethod_KovraTests_Trail_Descending), nullptr);
        EXPECT_EQ(Items(list), (std::vector<int32_t>{5, 4, 3, 3, 2, 1}));
        EXPECT_NE(list->_version, version);

        // Strings by length: a List<String> runs the shared code with a Comparison<String>.
        KovraClass* stringList = ClassOf(ids::kType_System_Collections_Generic_List_1_System_String);
        auto* words = reinterpret_cast<System_Collections_Generic_List_1_System_Object*>(Object::New(stringList));
        System_Collections_Generic_List_1_System_Object__ctor(words, nullptr);
        for (const char* w : {"ccc", "a", "dddd", "bb"})
            System_Collections_Generic_List_1_System_Object_Add(words, reinterpret_cast<System_Object*>(String::New(w)), nullptr);
        const KovraType* stringType = g_CoreClasses.stringClass->byvalType;
        KovraClass* byString = MetadataCache::ClassForTypeArguments(MetadataCache::ClassForDefinition(ids::kTypeDef_System_Comparison_1), &stringType, 1);
        auto* byLength = reinterpret_cast<System_Comparison_1_System_Object*>(Bind(byString, nullptr, ids::kMethod_KovraTests_Trail_ByLength));
        System_Collections_Generic_List_1_System_Object_Sort(words, byLength, nullptr);
        std::vector<std::string> sorted;
        for (int32_t i = 0; i < words->_size; ++i) sorted.push_back(Utf8(reinterpret_cast<KovraString**>(words->_items->elements)[i]));
        EXPECT_EQ(sorted, (std::vector<std::string>{"a", "bb", "ccc", "dddd"}));
    }

    // No comparison, one that throws, one that answers nonsense: an exception or some order of
    // the same items, never anything read or written outside them.
    TEST_F(ListSort, BadComparisons)
    {
        IntList* list = Numbers({4, 8, 1, 9, 2});
        Raised none = RaisedBy([&] { System_Collections_Generic_List_1_System_Int32_Sort(list, nullptr, nullptr); });
        EXPECT_EQ(none.type, "System.ArgumentNullException");
        EXPECT_EQ(RaisedBy([&] { System_Collections_Generic_List_1_System_Int32_Sort(list, IntComparison(ids::kMethod_KovraTests_Trail_Throwing), nullptr); }).type,
                  "System.InvalidOperationException");
        System_Collections_Generic_List_1_System_Int32_Sort(list, IntComparison(ids::kMethod_KovraTests_Trail_AlwaysLess), nullptr);
        std::vector<int32_t> items = Items(list);
        std::sort(items.begin(), items.end());
        EXPECT_EQ(items, (std::vector<int32_t>{1, 2, 4, 8, 9}));
        IntList* empty = Numbers({});
        System_Collections_Generic_List_1_System_Int32_Sort(empty, IntComparison(ids::kMethod_KovraTests_Trail_Descending), nullptr);
        EXPECT_TRUE(Items(empty).empty());
    }

    // A bare type name gets the assembly's name; one that names an assembly, or does not parse,
    // comes back as it was.
    TEST_F(Delegates, QualifyWithAssembly)
    {
        KovraString* bare = String::New("KovraTests.Square");
        EXPECT_EQ(Utf8(Type::QualifyWithAssembly(bare, "KovraTests, Version=1.0.0.0")), "KovraTests.Square, KovraTests, Version=1.0.0.0");
        KovraString* named = String::New("KovraTests.Square, Other");
        EXPECT_EQ(Type::QualifyWithAssembly(named, "KovraTests"), named);
        KovraString* broken = String::New("A[");
        EXPECT_EQ(Type::QualifyWithAssembly(broken, "KovraTests"), broken);
        EXPECT_EQ(Type::QualifyWithAssembly(nullptr, "KovraTests"), nullptr);
    }
}
