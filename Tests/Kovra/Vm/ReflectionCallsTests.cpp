/*
 * Exercises the runtime's native side of reflection, embedded resources, marshalling and GC
 * handles by calling the internal calls directly, as translated managed code would. Small helpers
 * turn type and method indexes into classes, type objects and methods, and casts move between the
 * runtime's own object types and the generated layouts, which describe the same memory. The
 * resource tests go from the bare directory parser up to lookups on a running assembly and the
 * cache behind them; those that need a runtime start it on a data folder of their own. The
 * remaining tests share one fixture and compare results, exception types and exact messages.
 */
#include "Tests/Kovra/Vm/VmTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "KovraSet/Ids.h"
#include "KovraSet/InternalCalls.h"
#include "KovraSet/Layouts.h"
#include "KovraSet/Methods.h"
#include "libkovra/gc/GCHandle.h"
#include "libkovra/vm/Array.h"
#include "libkovra/vm/Assembly.h"
#include "libkovra/vm/Class.h"
#include "libkovra/vm/Invocation.h"
#include "libkovra/vm/ManifestResources.h"
#include "libkovra/vm/MetadataCache.h"
#include "libkovra/vm/Object.h"
#include "libkovra/vm/Reflection.h"
#include "libkovra/vm/String.h"

using namespace kovra_vm_tests;
using namespace kovra::vm;
namespace calls = kovra::icalls::mscorlib;

namespace
{
    // Looks the class up by its generated index and initialises it, since the tests go on to
    // create instances and look up fields.
    KovraClass* ClassOf(int32_t typeIndex)
    {
        KovraClass* klass = MetadataCache::GetClassFromTypeIndex(typeIndex);
        Class::Init(klass);
        return klass;
    }
    // Gives the managed System.Type object, not the class. Tests compare it by address, which
    // relies on a type having one such object.
    KovraObject* TypeObjectOf(int32_t typeIndex) { return Reflection::GetTypeObject(MetadataCache::GetTypeFromIndex(typeIndex)); }
    System_Type* TypeArg(int32_t typeIndex) { return reinterpret_cast<System_Type*>(TypeObjectOf(typeIndex)); }
    System_String* Str(const char* text) { return reinterpret_cast<System_String*>(String::New(text)); }
    // From generated index to method record. Reflection::MethodOf, used further down, goes from a
    // reflection object to the same kind of record, so the two results can be compared directly.
    const KovraMethodInfo* MethodOf(uint32_t index) { return MetadataCache::GetMethodFromIndex(index); }

    // Allocates and then runs the given constructor, which must take no parameters because no
    // argument array is passed. An exception from the constructor lands in the local variable and
    // isn't looked at. Use Object::New alone where no constructor should run.
    KovraObject* NewOf(int32_t typeIndex, uint32_t ctorIndex)
    {
        KovraObject* object = Object::New(ClassOf(typeIndex));
        KovraObject* exception = nullptr;
        Runtime::CallMethod(MethodOf(ctorIndex), object, nullptr, &exception);
        return object;
    }

    System_Reflection_Assembly* AssemblyObject(const char* name)
    {
        return reinterpret_cast<System_Reflection_Assembly*>(Reflection::GetAssemblyObject(Assembly::Load(name)));
    }

    // The resource directory, typed by hand: H = 23, N = 2, ("a": 3 bytes) ("bc": 2 bytes), then "xyz" "pq".
    const std::vector<uint8_t> kTwoResources = {
        0x17, 0, 0, 0, 0x02, 0, 0, 0,                     // H, N
        0x03, 0, 0, 0, 0x01, 0, 0, 0, 'a',                // size 3, name length 1
        0x02, 0, 0, 0, 0x02, 0, 0, 0, 'b', 'c',           // size 2, name length 2
        'x', 'y', 'z', 'p', 'q'};

    using ManifestResources::Entry;

    // The directory size counts what follows its own four bytes: 4 for N, 9 for the entry "a" and
    // 10 for "bc" make 23. The data therefore starts at 4 + 23 = 27, and the second resource
    // follows the 3 bytes of the first, at 30. The file ends at 32.
    TEST(ResourceDirectory, FoundWhereTheDirectorySaysAndNothingPastTheFile)
    {
        Entry entry{};
        ASSERT_TRUE(ManifestResources::Find(kTwoResources.data(), kTwoResources.size(), "a", entry));
        EXPECT_EQ(entry.offset, 27u);
        EXPECT_EQ(entry.size, 3u);
        ASSERT_TRUE(ManifestResources::Find(kTwoResources.data(), kTwoResources.size(), "bc", entry));
        EXPECT_EQ(entry.offset, 30u);
        EXPECT_EQ(entry.size, 2u);
        // "b" is only the beginning of "bc": the stored name must match in full length, not just
        // as a prefix.
        EXPECT_FALSE(ManifestResources::Find(kTwoResources.data(), kTwoResources.size(), "b", entry));

        // Overwrites bytes in a copy and keeps the length. In the table, position 0 is the
        // directory size, 4 the count, 8 the data size of "a" and 12 its name length.
        auto patched = [](size_t at, std::vector<uint8_t> replacement) {
            std::vector<uint8_t> bytes = kTwoResources;
            std::copy(replacement.begin(), replacement.end(), bytes.begin() + long(at));
            return bytes;
        };
        // Every case looks for "a", which is the first entry and in some of them is itself intact.
        // With the last byte cut off, only "pq" is incomplete (27 + 3 + 2 = 32 against 31 bytes),
        // and still the lookup of "a" must fail: a directory that doesn't fit its file is refused
        // as a whole.
        struct Case
        {
            const char* what;
            std::vector<uint8_t> bytes;
        } cases[] = {
            {"no resources", {0x04, 0, 0, 0, 0, 0, 0, 0}},
            {"shorter than 8 bytes", {0x17, 0, 0, 0, 0x02, 0, 0}},
            {"directory size past the end", patched(0, {0x00, 0x01, 0, 0})},
            {"negative directory size", patched(0, {0xFF, 0xFF, 0xFF, 0xFF})},
            {"count past the directory", patched(4, {0x05, 0, 0, 0})},
            {"negative count", patched(4, {0xFF, 0xFF, 0xFF, 0xFF})},
            {"name length past the directory", patched(12, {0xC8, 0, 0, 0})},
            {"data range past the end", std::vector<uint8_t>(kTwoResources.begin(), kTwoResources.end() - 1)},
            {"huge data size", patched(8, {0xFF, 0xFF, 0xFF, 0x7F})},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            // A copy of exactly the file's size, so a read past it is caught by the sanitizer.
            std::unique_ptr<uint8_t[]> exact(new uint8_t[c.bytes.size()]);
            std::copy(c.bytes.begin(), c.bytes.end(), exact.get());
            EXPECT_FALSE(ManifestResources::Find(exact.get(), c.bytes.size(), "a", entry));
        }
    }

    // Fixture for the tests that need a running runtime but no data folder of their own. The
    // ResourceCalls tests use plain TEST because they choose the folder or work on the cache
    // alone.
    class ReflectionCalls : public StartedOnce
    {
    };

    // A data folder of its own (the test set's metadata) whose KovraTests.dll has these resources.
    std::string DataWithResources(const std::string& name, const std::vector<uint8_t>& resources)
    {
        std::string dir = PatchedDataDir(name, nullptr);
        std::filesystem::create_directories(dir + "/Resources");
        // The name has to be the image name followed by "-resources.dat", in the folder Resources,
        // as that is where the runtime looks for it.
        WriteBytes(dir + "/Resources/KovraTests.dll-resources.dat", resources);
        return dir;
    }

    TEST(ResourceCalls, ResourcesOfAnAssembly)
    {
        std::string dir = DataWithResources("resources", kTwoResources);
        StartRuntime(dir);
        System_Reflection_Assembly* tests = AssemblyObject("KovraTests.dll");
        const KovraImageRecord* image = Assembly::GetImage(Assembly::Load("KovraTests.dll"));
        // Built from the image's own name, so the file removed below is the one the lookup read.
        std::string path = dir + "/Resources/" + image->name + "-resources.dat";

        int32_t size = 0;
        System_Reflection_Module* module = nullptr;
        // The result is the address of the bytes as an integer, with 0 for not found. Size and
        // module come back through the two pointers.
        intptr_t first = calls::System::Reflection::Assembly::FindResourceData(tests, Str("bc"), &size, &module);
        std::filesystem::remove(path);  // the mapping stays for the rest of the run
        ASSERT_NE(first, 0);
        EXPECT_EQ(size, 2);
        // The bytes have no terminating zero and "pq" ends the file, so the string must be built
        // with an explicit length.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(first), 2), "pq");
        EXPECT_EQ(reinterpret_cast<KovraObject*>(module), Reflection::GetModuleObject(image));
        // The file is gone by now, so an equal address shows that the second lookup is answered
        // from what the first one mapped.
        EXPECT_EQ(calls::System::Reflection::Assembly::FindResourceData(tests, Str("bc"), &size, &module), first);
        EXPECT_EQ(calls::System::Reflection::Assembly::FindResourceData(tests, Str("zz"), &size, &module), 0);
        EXPECT_EQ(calls::System::Reflection::Assembly::FindResourceData(AssemblyObject("mscorlib.dll"), Str("a"), &size, &module), 0);
    }

    // Whether the process maps a file of that folder.
    bool MapsFileOf(const std::string& folder)
    {
        // Linux lists the mappings of the process here, one per line, with the path of the mapped
        // file at the end. Where the list can't be opened the loop doesn't run and the answer is
        // false.
        std::ifstream maps("/proc/self/maps");
        std::string line;
        while (std::getline(maps, line))
            if (line.find(folder) != std::string::npos) return true;
        return false;
    }

    // Shutdown unmaps the files and forgets the addresses handed out: the next start, on another
    // data folder, reads that folder's bytes (its records may take the addresses of the last ones).
    TEST(ResourceCalls, ARestartReadsTheNewDataFolder)
    {
        // Both directories are alike: size 13 (4 for the count and 9 for the entry), one resource
        // "a" of 3 bytes, data at 17. They differ in the data only, so an address or mapping kept
        // from the first run would show up as "one" in the second.
        const std::vector<uint8_t> first = {0x0D, 0, 0, 0, 0x01, 0, 0, 0, 0x03, 0, 0, 0, 0x01, 0, 0, 0, 'a', 'o', 'n', 'e'};
        const std::vector<uint8_t> second = {0x0D, 0, 0, 0, 0x01, 0, 0, 0, 0x03, 0, 0, 0, 0x01, 0, 0, 0, 'a', 't', 'w', 'o'};
        std::string dirs[] = {DataWithResources("restart-first", first), DataWithResources("restart-second", second)};
        const char* expected[] = {"one", "two"};
        for (int run = 0; run < 2; ++run)
        {
            SCOPED_TRACE(dirs[run]);
            StartRuntime(dirs[run]);
            KovraObject* assembly = AssemblyObject("KovraTests.dll");
            const KovraImageRecord* image = Assembly::GetImage(Assembly::Load("KovraTests.dll"));
            int32_t size = 0;
            System_Reflection_Module* module = nullptr;
            intptr_t data = calls::System::Reflection::Assembly::FindResourceData(reinterpret_cast<System_Reflection_Assembly*>(assembly), Str("a"),
                                                                                   &size, &module);
            ASSERT_NE(data, 0);
            ASSERT_EQ(size, 3);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), 3), expected[run]);
            // The search includes the Resources folder so that other mapped files of the same data
            // folder don't count. This check also gives the opposite one after the shutdown its
            // meaning: the file really was mapped.
            EXPECT_TRUE(MapsFileOf(dirs[run] + "/Resources/"));
            Runtime::Terminate();
            // Nothing is left under the old keys, which a later start may hand out again.
            ResourceCache::MappedFile file;
            // After the shutdown, assembly and image serve only as lookup keys. Nothing may be
            // read through them any more.
            EXPECT_FALSE(ResourceCache::FindFile(assembly, &file));
            EXPECT_EQ(ResourceCache::FindData(image, "a"), nullptr);
            EXPECT_FALSE(MapsFileOf(dirs[run] + "/Resources/"));
        }
    }

    // The cache's own operations; Clear empties both tables.
    TEST(ResourceCalls, CacheRemembersUntilCleared)
    {
        // The tables belong to the process, so entries from an earlier test could still be there.
        ResourceCache::Clear();
        // Invented addresses will do, because the cache only compares its keys and doesn't look
        // behind them. They must not be passed to anything that does.
        KovraObject* assembly = reinterpret_cast<KovraObject*>(uintptr_t(0x1000));
        const auto* image = reinterpret_cast<const KovraImageRecord*>(uintptr_t(0x2000));
        const uint8_t bytes[4] = {1, 2, 3, 4};
        ResourceCache::MappedFile file;
        EXPECT_FALSE(ResourceCache::FindFile(assembly, &file));
        ResourceCache::RememberFile(assembly, ResourceCache::MappedFile{});  // no resource file: nothing to unmap
        ResourceCache::RememberData(image, "x", bytes + 1);
        ResourceCache::RememberData(image, "x", bytes + 2);
        // Found with null bytes means "already looked, there is no file", which differs from not
        // found. It spares another search of the disk for an assembly without resources.
        EXPECT_TRUE(ResourceCache::FindFile(assembly, &file));
        EXPECT_EQ(file.bytes, nullptr);
        EXPECT_EQ(ResourceCache::FindData(image, "x"), bytes + 1) << "the first entry wins";
        EXPECT_EQ(ResourceCache::FindData(image, "y"), nullptr);
        ResourceCache::Clear();
        EXPECT_FALSE(ResourceCache::FindFile(assembly, &file));
        EXPECT_EQ(ResourceCache::FindData(image, "x"), nullptr);
    }

    TEST_F(ReflectionCalls, AssemblyNamesAndTypes)
    {
        System_Reflection_Assembly* tests = AssemblyObject("KovraTests.dll");
        EXPECT_EQ(Utf8(reinterpret_cast<KovraString*>(calls::System::Reflection::Assembly::GetShortName(tests))), "KovraTests");
        // rfind with position 0 tests for a prefix, so whatever follows the version in the display
        // name is left open.
        EXPECT_EQ(Utf8(reinterpret_cast<KovraString*>(calls::System::Reflection::Assembly::GetDisplayName(tests))).rfind("KovraTests, Version=1.0.0.0", 0), 0u);
        // The name object is made without running a constructor, so the values checked below come
        // from FillNameObject, or are the zeroes of new memory where it sets nothing.
        auto* name = reinterpret_cast<System_Reflection_AssemblyName*>(Object::New(ClassOf(kovra::ids::kType_System_Reflection_AssemblyName)));
        calls::System::Reflection::Assembly::FillNameObject(tests, name);
        EXPECT_EQ(Utf8(reinterpret_cast<KovraString*>(name->name)), "KovraTests");
        // The code base keeps the file extension, unlike the short name.
        EXPECT_EQ(Utf8(reinterpret_cast<KovraString*>(name->codebase)), "KovraTests.dll");
        EXPECT_EQ(name->major, 1);
        EXPECT_EQ(name->keyToken, nullptr) << "no public key token";
        EXPECT_EQ(name->versioncompat, 2);
        ASSERT_NE(name->version, nullptr);
        EXPECT_EQ(name->version->_Major, 1);

        std::vector<std::string> types;
        KovraArray* list = calls::System::Reflection::Assembly::ListTypes(tests);
        for (uint32_t i = 0; i < list->length; ++i)
            types.push_back(Class::GetName(Reflection::ClassOfTypeObject(reinterpret_cast<KovraObject**>(list->elements)[i])));
        // The metadata's pseudo-type <Module> must be left out of the list, while a real type such
        // as Square appears exactly once.
        EXPECT_EQ(std::count(types.begin(), types.end(), "<Module>"), 0);
        EXPECT_EQ(std::count(types.begin(), types.end(), "Square"), 1);

        EXPECT_EQ(reinterpret_cast<KovraObject*>(calls::System::Reflection::Assembly::FindTypeByName(tests, nullptr, Str("KovraTests.Square"), true, false)),
                  TypeObjectOf(kovra::ids::kType_KovraTests_Square));
        // The fourth argument decides what happens to an unknown name: false gives null, true
        // raises TypeLoadException.
        EXPECT_EQ(calls::System::Reflection::Assembly::FindTypeByName(tests, nullptr, Str("KovraTests.Nowhere"), false, false), nullptr);
        EXPECT_EQ(RaisedBy([&] { calls::System::Reflection::Assembly::FindTypeByName(tests, nullptr, Str("KovraTests.Nowhere"), true, false); }).type,
                  "System.TypeLoadException");
        // The bracket is never closed, so this name can't be parsed. With the fourth argument true
        // it ends in the same exception type as an unknown name.
        EXPECT_EQ(RaisedBy([&] { calls::System::Reflection::Assembly::FindTypeByName(tests, nullptr, Str("Square[,"), true, false); }).type,
                  "System.TypeLoadException");
    }

    TEST_F(ReflectionCalls, FieldsMethodsAndFrames)
    {
        auto* x = reinterpret_cast<System_Reflection_MonoField*>(
            Reflection::GetFieldObject(nullptr, Class::GetFieldFromName(ClassOf(kovra::ids::kType_KovraTests_Point), "x")));
        // The offset counts from the start of the struct's data. The object header of a boxed
        // Point isn't included, so the first field is at 0.
        EXPECT_EQ(calls::System::Reflection::MonoField::GetDataOffset(x), 0);
        KovraTests_Point p{5, 6};
        // Boxing copies the struct, so the writes below change the boxed point and leave p as it
        // was.
        auto* point = reinterpret_cast<System_Object*>(Object::Box(ClassOf(kovra::ids::kType_KovraTests_Point), &p));
        struct Case
        {
            System_Object* value;
            const char* message;
        } cases[] = {
            {reinterpret_cast<System_Object*>(String::New("text")), "Object of type 'System.String' cannot be converted to type 'System.Int32'."},
            {reinterpret_cast<System_Object*>(NewOf(kovra::ids::kType_KovraTests_Plain, kovra::ids::kMethod_KovraTests_Plain__ctor)),
             "Object of type 'KovraTests.Plain' cannot be converted to type 'System.Int32'."},
        };
        for (const Case& c : cases)
        {
            // Neither a string nor a plain object fits the int field x. The message names the type
            // of the value first and the type of the field second.
            Raised raised = RaisedBy([&] { calls::System::Reflection::MonoField::WriteValue(x, point, c.value); });
            EXPECT_EQ(raised.type, "System.ArgumentException");
            EXPECT_EQ(raised.message, c.message);
        }
        int32_t nine = 9;
        calls::System::Reflection::MonoField::WriteValue(x, point, reinterpret_cast<System_Object*>(Object::Box(ClassOf(kovra::ids::kType_System_Int32), &nine)));
        EXPECT_EQ(*static_cast<int32_t*>(Object::Unbox(calls::System::Reflection::MonoField::ReadValue(x, point))), 9);
        calls::System::Reflection::MonoField::WriteValue(x, point, nullptr);
        EXPECT_EQ(static_cast<KovraTests_Point*>(Object::Unbox(point))->x, 0) << "null clears a value-type field";
        // Read without a target object: Unit belongs to the class, not to an instance.
        auto* unit = reinterpret_cast<System_Reflection_MonoField*>(
            Reflection::GetFieldObject(nullptr, Class::GetFieldFromName(ClassOf(kovra::ids::kType_KovraTests_Shape), "Unit")));
        EXPECT_EQ(Utf8(reinterpret_cast<KovraString*>(calls::System::Reflection::MonoField::ReadValue(unit, nullptr))), "cm");

        // Invocation: target checks and argument counts.
        auto* area = reinterpret_cast<System_Reflection_MonoMethod*>(Reflection::GetMethodObject(MethodOf(kovra::ids::kMethod_KovraTests_Shape_Area), nullptr));
        System_Exception* exception = nullptr;
        // No constructor runs here; the side is written straight into the object through its
        // generated layout.
        KovraObject* square = Object::New(ClassOf(kovra::ids::kType_KovraTests_Square));
        reinterpret_cast<KovraTests_Square*>(square)->side = 4;
        // The method object is Shape's Area but the target is a Square, so the call must go to the
        // override: 4 * 4 = 16. Calling the method as given would miss it.
        KovraObject* result = calls::System::Reflection::MonoMethod::InvokeReflected(area, reinterpret_cast<System_Object*>(square), nullptr, &exception);
        ASSERT_NE(result, nullptr) << "the override for the target's class";
        EXPECT_EQ(*static_cast<int32_t*>(Object::Unbox(result)), 16);
        // An Animal isn't a Shape. This failure gives a null result, whereas the missing target
        // below raises an exception straight out of the call. Callers have to handle both ways.
        KovraObject* animal = NewOf(kovra::ids::kType_KovraTests_Animal, kovra::ids::kMethod_KovraTests_Animal__ctor);
        EXPECT_EQ(calls::System::Reflection::MonoMethod::InvokeReflected(area, reinterpret_cast<System_Object*>(animal), nullptr, &exception), nullptr);
        Raised noTarget = RaisedBy([&] { calls::System::Reflection::MonoMethod::InvokeReflected(area, nullptr, nullptr, &exception); });
        EXPECT_EQ(noTarget.type, "System.Reflection.TargetException");
        EXPECT_EQ(noTarget.message, "Non-static method requires a target");
        KovraArray* oneArgument = Array::New(g_CoreClasses.objectClass, 1);
        // Area takes no parameters, so an array with one element is a wrong count, which also ends
        // in a null result.
        EXPECT_EQ(calls::System::Reflection::MonoMethod::InvokeReflected(area, reinterpret_cast<System_Object*>(square), oneArgument, &exception), nullptr);

        // Base definitions: an override leads to the method it overrides; a non-virtual method to itself.
        auto* squareArea =
            reinterpret_cast<System_Reflection_MonoMethod*>(Reflection::GetMethodObject(MethodOf(kovra::ids::kMethod_KovraTests_Square_Area), nullptr));
        KovraObject* base = reinterpret_cast<KovraObject*>(calls::System::Reflection::MonoMethod::GetBaseDefinition(squareArea));
        EXPECT_EQ(Reflection::MethodOf(base), MethodOf(kovra::ids::kMethod_KovraTests_Shape_Area));
        auto* speak = reinterpret_cast<System_Reflection_MonoMethod*>(
            Reflection::GetMethodObject(MethodOf(kovra::ids::kMethod_KovraTests_Animal_Speak_Int32), nullptr));
        // For a method that overrides nothing, the very same reflection object is expected back,
        // hence the comparison by address.
        EXPECT_EQ(calls::System::Reflection::MonoMethod::GetBaseDefinition(speak), reinterpret_cast<System_Reflection_MethodInfo*>(speak));

        // Frames of an exception's trace: skip 2 of 5.
        KovraObject* raised = Exception::CreateByName(g_CoreClasses.corlib, "System", "Exception", "traced");
        // A trace is a managed array of pointer-sized elements, each holding a method record.
        KovraArray* trace = Array::New(g_CoreClasses.intptrClass, 5);
        const uint32_t methods[] = {kovra::ids::kMethod_KovraTests_Square_Area, kovra::ids::kMethod_KovraTests_Shape_Area,
                                    kovra::ids::kMethod_KovraTests_Square__ctor, kovra::ids::kMethod_KovraTests_Square_Tint,
                                    kovra::ids::kMethod_KovraTests_Animal_Speak_0};
        for (int i = 0; i < 5; ++i) reinterpret_cast<const KovraMethodInfo**>(trace->elements)[i] = MethodOf(methods[i]);
        // Writes the array reference straight into the exception object, at the place where
        // ListExceptionFrames reads the trace. The 16 is tied to the layout of the exception
        // object: if that changes, this line must change with it.
        std::memcpy(reinterpret_cast<uint8_t*>(raised) + 16, &trace, sizeof trace);
        // Skipping 2 of 5 leaves entries 2, 3 and 4, so frame k belongs to methods[2 + k], with
        // the order kept.
        KovraArray* frames = calls::System::Diagnostics::StackTrace::ListExceptionFrames(reinterpret_cast<System_Exception*>(raised), 2, false);
        ASSERT_EQ(frames->length, 3u);
        for (int k = 0; k < 3; ++k)
        {
            auto* frame = reinterpret_cast<System_Diagnostics_StackFrame**>(frames->elements)[k];
            EXPECT_EQ(Reflection::MethodOf(frame->methodBase), MethodOf(methods[2 + k]));
        }
        // Skipping all five gives an empty array, not null, so a caller may read its length at
        // once.
        EXPECT_EQ(calls::System::Diagnostics::StackTrace::ListExceptionFrames(reinterpret_cast<System_Exception*>(raised), 5, false)->length, 0u);
        // No managed method on this thread's stack: any frame is outside it.
        System_Reflection_MethodBase* method = nullptr;
        int32_t a = 0, b = 0, c = 0, d = 0;
        System_String* file = nullptr;
        // Returns 0 and leaves the method pointer null. A caller has to test the result before
        // using any of the output values.
        EXPECT_EQ(calls::System::Diagnostics::StackFrame::DescribeFrame(2, false, &method, &a, &b, &file, &c, &d), 0);
        EXPECT_EQ(method, nullptr);
    }

    TEST_F(ReflectionCalls, MarshallingAndPinnedHandles)
    {
        namespace m = calls::System::Runtime::InteropServices::Marshalling;
        namespace h = calls::System::Runtime::InteropServices::HandleCalls;
        // Two 32-bit integers, so 8 bytes.
        EXPECT_EQ(m::GetNativeSize(TypeArg(kovra::ids::kType_KovraTests_Point)), 8);
        struct Refused
        {
            System_Type* type;
            const char* exception;
            const char* message;
        } refused[] = {
            {nullptr, "System.ArgumentNullException", ""},
            {TypeArg(kovra::ids::kType_KovraTests_Shade), "System.ArgumentException",
             "Type 'KovraTests.Shade' cannot be marshaled as an unmanaged structure; no meaningful size or offset can be computed."},
            {TypeArg(kovra::ids::kType_System_String), "System.ArgumentException",
             "Type 'System.String' cannot be marshaled as an unmanaged structure; no meaningful size or offset can be computed."},
            {TypeArg(kovra::ids::kType_KovraTests_Box_1_System_String), "System.ArgumentException", "The t parameter is a generic type."},
        };
        for (const Refused& r : refused)
        {
            Raised raised = RaisedBy([&] { m::GetNativeSize(r.type); });
            EXPECT_EQ(raised.type, r.exception);
            // Only rows that give a message have it compared; the null type is checked by its
            // exception type alone.
            if (*r.message)
            {
                EXPECT_EQ(raised.message, r.message);
            }
        }

        int32_t native[2] = {7, 8};
        // Makes a new boxed Point and fills it from native memory: 7 goes to x and 8 to y. The
        // object is used again below for the way back and for pinning.
        KovraObject* point = m::StructureFromNative(reinterpret_cast<intptr_t>(native), TypeArg(kovra::ids::kType_KovraTests_Point));
        ASSERT_NE(point, nullptr);
        EXPECT_EQ(static_cast<KovraTests_Point*>(Object::Unbox(point))->y, 8);
        // A null address gives null and no exception, even though the type is valid.
        EXPECT_EQ(m::StructureFromNative(0, TypeArg(kovra::ids::kType_KovraTests_Point)), nullptr);
        // The type is examined before anything is copied: String has no parameterless constructor,
        // and the closed generic type in the next check is refused with a message of its own. That
        // message differs from the one GetNativeSize gives for the same type.
        Raised noCtor = RaisedBy([&] { m::StructureFromNative(reinterpret_cast<intptr_t>(native), TypeArg(kovra::ids::kType_System_String)); });
        EXPECT_EQ(noCtor.type, "System.MissingMethodException");
        EXPECT_EQ(noCtor.message, "No parameterless constructor defined for this object.");
        Raised generic = RaisedBy([&] { m::StructureFromNative(reinterpret_cast<intptr_t>(native), TypeArg(kovra::ids::kType_KovraTests_Box_1_System_String)); });
        EXPECT_EQ(generic.type, "System.ArgumentException");
        EXPECT_EQ(generic.message, "The specified object must not be an instance of a generic type.");
        int32_t back[2] = {};
        m::StructureToNative(reinterpret_cast<System_Object*>(point), reinterpret_cast<intptr_t>(back), false);
        EXPECT_EQ(back[0], 7);
        // Unlike a null address on the way in, a null object on the way out is an error.
        EXPECT_EQ(RaisedBy([&] { m::StructureToNative(nullptr, reinterpret_cast<intptr_t>(back), false); }).type, "System.ArgumentNullException");

        // An empty string still gets a buffer, which holds just the terminating zero. Only a null
        // string gives address 0, as checked below. The caller owns the buffer and releases it
        // with free.
        intptr_t empty = m::StringToNativeUtf16(Str(""));
        EXPECT_EQ(reinterpret_cast<const char16_t*>(empty)[0], u'\0');
        std::free(reinterpret_cast<void*>(empty));
        intptr_t text = m::StringToNativeUtf16(Str("K\u00e9"));
        // Goes to UTF-16 and back with a character outside ASCII, so a conversion that handled
        // single bytes only would fail here.
        EXPECT_EQ(Utf8(reinterpret_cast<KovraString*>(m::StringFromUtf16(text))), "K\u00e9");
        std::free(reinterpret_cast<void*>(text));
        EXPECT_EQ(m::StringFromUtf8(0), nullptr);
        EXPECT_EQ(m::StringToNativeUtf16(nullptr), 0);

        // The first element, the first character, the first field; -2 for a handle that is not pinned.
        KovraArray* bytes = Array::New(g_CoreClasses.byteClass, 4);
        KovraString* string = String::New("pin");
        struct Pinned
        {
            KovraObject* object;
            const void* address;
        } pinned[] = {{bytes, bytes->elements}, {string, string->chars}, {point, Object::Unbox(point)}};
        for (const Pinned& p : pinned)
        {
            // Each handle is released at the end of its round. A pinned handle that stays open
            // keeps its object alive and in place.
            int32_t handle = h::AllocateOrRetarget(reinterpret_cast<System_Object*>(p.object), 0, kovra::gc::kHandlePinned);
            // The address is that of the data a native function would want, past the object's
            // header, and so differs from the object's own address, which GetHandleTarget returns.
            EXPECT_EQ(h::GetPinnedDataAddress(handle), reinterpret_cast<intptr_t>(p.address));
            EXPECT_EQ(h::GetHandleTarget(handle), reinterpret_cast<System_Object*>(p.object));
            h::ReleaseHandle(handle);
        }
        int32_t normal = h::AllocateOrRetarget(reinterpret_cast<System_Object*>(bytes), 0, kovra::gc::kHandleNormal);
        EXPECT_EQ(h::GetPinnedDataAddress(normal), -2);
        h::ReleaseHandle(normal);
        // Nothing has been stored in the array, so the refusal comes from its element class and
        // not from its contents. No handle is made, which is why none is released.
        KovraArray* named = Array::New(ClassOf(kovra::ids::kType_KovraTests_Named), 2);
        Raised notBlittable = RaisedBy([&] { h::AllocateOrRetarget(reinterpret_cast<System_Object*>(named), 0, kovra::gc::kHandlePinned); });
        EXPECT_EQ(notBlittable.type, "System.ArgumentException");
        EXPECT_EQ(notBlittable.message, "Object contains non-primitive or non-blittable data.");

        // Unlike NewOf, this must give an object without running any constructor. Its fields then
        // hold the zeroes of fresh memory.
        KovraObject* made = calls::System::Runtime::Remoting::RemotingServices::CreateUninitialisedObject(TypeArg(kovra::ids::kType_KovraTests_Square));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(reinterpret_cast<KovraTests_Square*>(made)->side, 0) << "no constructor ran";
    }
}
