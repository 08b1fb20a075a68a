#include "Tests/Kovra/Vm/VmTestSupport.h"

#include <thread>

#include "KovraSet/Ids.h"
#include "KovraSet/Layouts.h"
#include "KovraSet/Methods.h"
#include "libkovra/gc/GarbageCollector.h"
#include "libkovra/vm/Array.h"
#include "libkovra/vm/Class.h"
#include "libkovra/vm/Domain.h"
#include "libkovra/vm/MetadataCache.h"
#include "libkovra/vm/Object.h"
#include "libkovra/vm/Reflection.h"
#include "libkovra/vm/String.h"

using namespace kovra_vm_tests;
using namespace kovra::vm;

namespace
{
    KovraClass* TypeClass(int32_t typeIndex) { return MetadataCache::GetClassFromTypeIndex(typeIndex); }

    // Work on a registered thread whose stack is gone before the next collection.
    void OnCollectorThread(const std::function<void()>& work)
    {
        std::thread([&] {
            kovra::gc::GarbageCollector::RegisterThread(nullptr);
            work();
            kovra::gc::GarbageCollector::UnregisterThread();
        }).join();
    }

    // Records every allocation while installed.
    struct AllocationLog
    {
        std::vector<KovraClass*> classes;
        std::vector<KovraObject*> objects;
        KovraClass* counted = nullptr;
        std::vector<int32_t> countedRunsAtAllocation;
        KovraProfilerRecord record{this, Profiler::kAllocationEvents, &AllocationLog::OnAllocation, nullptr, nullptr};

        AllocationLog()
        {
            Profiler::Install(&record);
            Profiler::SetOptions(Profiler::kAllocationSwitch);
        }
        ~AllocationLog()
        {
            Profiler::SetOptions(0);
            Profiler::RemoveAll();
        }

        static void OnAllocation(void* self, KovraObject* object, KovraClass* klass)
        {
            auto* log = static_cast<AllocationLog*>(self);
            log->classes.push_back(klass);
            log->objects.push_back(object);
            if (klass == log->counted)
                log->countedRunsAtAllocation.push_back(static_cast<KovraTests_Counted_StaticFields*>(klass->staticFields)->s_runs);
        }
    };

    using Objects = VmTest;

    TEST_F(Objects, BoxingAReferenceReturnsIt)
    {
        KovraString* text = String::New("kept");
        KovraObject* none = nullptr;
        uint64_t before = Statistics::CreatedObjects();
        EXPECT_EQ(Object::Box(g_CoreClasses.stringClass, &text), text);
        EXPECT_EQ(Object::Box(g_CoreClasses.objectClass, &none), nullptr);
        EXPECT_EQ(Statistics::CreatedObjects(), before);

        int32_t value = -7;
        KovraObject* boxed = Object::Box(g_CoreClasses.int32Class, &value);
        EXPECT_EQ(boxed->klass, g_CoreClasses.int32Class);
        EXPECT_EQ(*static_cast<int32_t*>(Object::Unbox(boxed)), -7);
    }

    TEST_F(Objects, PointerFreeObjectsAreCleared)
    {
        KovraClass* plain = TypeClass(kovra::ids::kType_KovraTests_Plain);
        ASSERT_FALSE(Class::HasReferences(plain));
        OnCollectorThread([&] {
            for (int i = 0; i < 20000; ++i)
            {
                KovraObject* junk = Object::AllocatePointerFree(plain->instanceSize, plain);
                std::memset(junk + 1, 0xFF, plain->instanceSize - sizeof(KovraObject));
            }
        });
        kovra::gc::GarbageCollector::Collect();
        for (int i = 0; i < 20000; ++i)
        {
            auto* p = reinterpret_cast<KovraTests_Plain*>(Object::New(plain));
            ASSERT_EQ(p->monitor, nullptr);
            ASSERT_EQ(p->a, 0);
            ASSERT_EQ(p->b, 0);
        }
    }

    TEST_F(Objects, StaticConstructorRunsOnceAfterTheObjectExists)
    {
        KovraClass* counted = TypeClass(kovra::ids::kType_KovraTests_Counted);
        auto* statics = static_cast<KovraTests_Counted_StaticFields*>(counted->staticFields);
        ASSERT_EQ(statics->s_runs, 0);
        {
            AllocationLog log;
            log.counted = counted;
            KovraObject* first = Object::New(counted);
            Object::New(counted);
            ASSERT_EQ(log.countedRunsAtAllocation.size(), 2u);
            EXPECT_EQ(log.countedRunsAtAllocation[0], 0);  // the object existed before the constructor ran
            EXPECT_EQ(first->klass, counted);
        }
        EXPECT_EQ(statics->s_runs, 1);
    }

    TEST_F(Objects, IdentityHash)
    {
        KovraObject* object = Object::New(TypeClass(kovra::ids::kType_KovraTests_Plain));
        EXPECT_EQ(Object::GetHash(object), Object::GetHash(object));
        auto at = [](uintptr_t address) { return Object::GetHash(reinterpret_cast<KovraObject*>(address)); };
        EXPECT_EQ(at(0x10), 1013904226u);  // (0x10 >> 3) * 2654435761 mod 2^32
        EXPECT_EQ(at(0x10 | (uintptr_t(1) << 32) | (uintptr_t(1) << 45)), at(0x10));
        EXPECT_NE(at(0x10 | (uintptr_t(1) << 31)), at(0x10));
    }

    TEST_F(Objects, CloneCopiesFieldsWithAnEmptyMonitor)
    {
        KovraClass* holder = TypeClass(kovra::ids::kType_KovraTests_Holder);
        auto* source = reinterpret_cast<KovraTests_Holder*>(Object::New(holder));
        source->text = reinterpret_cast<System_String*>(String::New("shared"));
        source->monitor = reinterpret_cast<KovraMonitor*>(uintptr_t(0x1000));  // as if locked
        auto* copy = reinterpret_cast<KovraTests_Holder*>(Object::Clone(source));
        source->monitor = nullptr;
        EXPECT_NE(copy, source);
        EXPECT_EQ(copy->klass, holder);
        EXPECT_EQ(copy->monitor, nullptr);
        EXPECT_EQ(copy->text, source->text);
    }

    TEST_F(Objects, TypeTestsAndDispatch)
    {
        KovraClass* square = TypeClass(kovra::ids::kType_KovraTests_Square);
        KovraObject* object = Object::New(square);
        EXPECT_EQ(Object::IsInst(nullptr, square), nullptr);
        EXPECT_EQ(Object::IsInst(object, TypeClass(kovra::ids::kType_KovraTests_Shape)), object);
        EXPECT_EQ(Object::IsInst(object, TypeClass(kovra::ids::kType_KovraTests_Dog)), nullptr);

        const KovraMethodInfo* shapeArea = MetadataCache::GetMethodFromIndex(kovra::ids::kMethod_KovraTests_Shape_Area);
        const KovraMethodInfo* squareArea = MetadataCache::GetMethodFromIndex(kovra::ids::kMethod_KovraTests_Square_Area);
        const KovraMethodInfo* ishapeArea = MetadataCache::GetMethodFromIndex(kovra::ids::kMethod_KovraTests_IShape_Area);
        const KovraMethodInfo* tint = MetadataCache::GetMethodFromIndex(kovra::ids::kMethod_KovraTests_Square_Tint);
        EXPECT_EQ(Object::GetVirtualMethod(object, shapeArea), squareArea);
        EXPECT_EQ(Object::GetVirtualMethod(object, ishapeArea), squareArea);
        EXPECT_EQ(Object::GetVirtualMethod(object, tint), tint);  // not virtual
    }

    struct StringCase
    {
        const char* utf8;
        int32_t length;
        uint32_t hash;
        std::vector<char16_t> units;
    };

    TEST_F(Objects, Strings)
    {
        const StringCase cases[] = {
            {"abc", 3, 96354, {u'a', u'b', u'c'}},
            {"", 0, 0, {}},
            {"\xF0\x9F\x98\x80", 2, 0xD83Du * 31 + 0xDE00u, {0xD83D, 0xDE00}},  // one four-byte sequence: a surrogate pair
            {"\xC3\xA9t\xC3\xA9", 3, (0xE9u * 31 + 't') * 31 + 0xE9u, {0xE9, u't', 0xE9}},
        };
        for (const StringCase& c : cases)
        {
            KovraString* s = String::New(c.utf8);
            EXPECT_EQ(s->klass, g_CoreClasses.stringClass);
            ASSERT_EQ(String::GetLength(s), c.length) << c.utf8;
            EXPECT_EQ(String::GetHash(s), c.hash) << c.utf8;
            EXPECT_EQ(std::vector<char16_t>(s->chars, s->chars + s->length), c.units) << c.utf8;
            EXPECT_EQ(s->chars[s->length], 0);
        }
        // A long ASCII run is widened sixteen bytes at a time, then decoding takes over.
        KovraString* mixed = String::New("0123456789abcdefghij\xC3\xA9!");
        std::u16string expected = u"0123456789abcdefghij\u00E9!";
        EXPECT_EQ(std::u16string(mixed->chars, size_t(mixed->length)), expected);
        EXPECT_NE(String::New(""), String::New(""));  // nothing is shared
        EXPECT_EQ(String::GetLength(String::NewUtf16(nullptr, 0)), 0);
        // A sequence cut short by the end of the input reads nothing past it.
        KovraString* cut = String::NewFromUtf8("a\xE2\x82", 3);
        EXPECT_EQ(String::GetLength(cut), 3);
    }

    // Lengths around the short-text path's bounds (8 and 16 bytes), all ASCII or with one two-byte
    // sequence at the start, in the middle or at the end, and one cut short at the end.
    TEST_F(Objects, StringsAtTheShortTextBounds)
    {
        for (size_t length : {size_t(6), size_t(7), size_t(8), size_t(9), size_t(15), size_t(16), size_t(17), size_t(18)})
        {
            std::string ascii;
            std::u16string asciiUnits;
            for (size_t i = 0; i < length; ++i)
            {
                ascii += char('A' + i);
                asciiUnits += char16_t(u'A' + i);
            }
            KovraString* plain = String::NewFromUtf8(ascii.data(), uint32_t(ascii.size()));
            EXPECT_EQ(std::u16string(plain->chars, size_t(plain->length)), asciiUnits) << length;
            EXPECT_EQ(plain->chars[plain->length], 0) << length;
            // "\xC3\xA9" (U+00E9) in place of two letters: the byte count stays the same, one unit less.
            for (size_t at : {size_t(0), length / 2 - 1, length - 2})
            {
                std::string text = ascii;
                text.replace(at, 2, "\xC3\xA9");
                std::u16string units = asciiUnits;
                units.replace(at, 2, u"\u00E9");
                KovraString* s = String::NewFromUtf8(text.data(), uint32_t(text.size()));
                EXPECT_EQ(std::u16string(s->chars, size_t(s->length)), units) << length << " at " << at;
                EXPECT_EQ(s->chars[s->length], 0) << length << " at " << at;
            }
            // Only the lead byte of the sequence, as the last byte: it stands for itself.
            std::string cut = ascii;
            cut.back() = '\xC3';
            KovraString* s = String::NewFromUtf8(cut.data(), uint32_t(cut.size()));
            ASSERT_EQ(String::GetLength(s), int32_t(length)) << length;
            EXPECT_EQ(std::u16string(s->chars, length - 1), asciiUnits.substr(0, length - 1)) << length;
            EXPECT_EQ(s->chars[length - 1], 0xC3) << length;
        }
    }

    // Each way text becomes a string reports the one string it made to the profiler: short ASCII,
    // short with a two-byte sequence, and past the short path's 16 bytes.
    TEST_F(Objects, StringsFromTextAreReportedWhenWatched)
    {
        for (const char* text : {"eight ok", "sixteen bytes ok", "\xC3\xA9t\xC3\xA9 ok", "seventeen bytes!!"})
        {
            AllocationLog log;
            KovraString* made = String::NewFromUtf8(text, uint32_t(std::strlen(text)));
            ASSERT_EQ(log.objects.size(), 1u) << text;
            EXPECT_EQ(log.objects[0], reinterpret_cast<KovraObject*>(made)) << text;
            EXPECT_EQ(log.classes[0], g_CoreClasses.stringClass) << text;
        }
    }

    TEST_F(Objects, ImpossibleStringSizesRaiseBeforeAllocating)
    {
        for (int32_t count : {-1, (1 << 30) - 1})
        {
            AllocationLog log;
            Raised raised = RaisedBy([&] { String::NewSize(count); });
            EXPECT_EQ(raised.type, "System.OutOfMemoryException") << count;
            for (KovraClass* klass : log.classes) EXPECT_NE(klass, g_CoreClasses.stringClass) << count;
        }
        EXPECT_EQ(String::GetLength(String::NewSize((1 << 20))), 1 << 20);
    }

    // The class library's bodies that answer through their internal calls.
    TEST_F(Objects, ClassLibraryBodiesAnswerThroughTheirCalls)
    {
        using kovra::vm::translated::MethodOf;
        KovraObject* square = Object::New(TypeClass(kovra::ids::kType_KovraTests_Square));
        KovraObject* other = Object::New(TypeClass(kovra::ids::kType_KovraTests_Square));
        auto hash = [](KovraObject* o) { return System_Object_GetHashCode(reinterpret_cast<System_Object*>(o), nullptr); };
        EXPECT_EQ(hash(square), int32_t(Object::GetHash(square)));
        EXPECT_EQ(hash(square), hash(square));
        EXPECT_NE(hash(square), hash(other)) << "every object key no longer lands in one bucket";

        auto text = [](KovraObject* o) { return Utf8(reinterpret_cast<KovraString*>(System_Object_ToString(reinterpret_cast<System_Object*>(o), nullptr))); };
        EXPECT_EQ(text(square), "KovraTests.Square");
        EXPECT_EQ(text(reinterpret_cast<KovraObject*>(Array::New(g_CoreClasses.int32Class, 1))), "System.Int32[]");

        System_AppDomain* domain = System_AppDomain_get_CurrentDomain(MethodOf(kovra::ids::kMethod_System_AppDomain_get_CurrentDomain));
        EXPECT_EQ(reinterpret_cast<KovraObject*>(domain), Domain::Root()->domain);
        EXPECT_EQ(Utf8(reinterpret_cast<KovraString*>(System_AppDomain_get_FriendlyName(domain, nullptr))), "KOVRA Root Domain");

        auto name = [](const KovraType* type) {
            auto* typeObject = reinterpret_cast<System_MonoType*>(Reflection::GetTypeObject(type));
            return Utf8(reinterpret_cast<KovraString*>(System_MonoType_get_Name(typeObject, nullptr)));
        };
        EXPECT_EQ(name(TypeClass(kovra::ids::kType_KovraTests_Square)->byvalType), "Square");
        EXPECT_EQ(name(Class::GetArrayClass(g_CoreClasses.int32Class, 1)->byvalType), "Int32[]");
    }
}
