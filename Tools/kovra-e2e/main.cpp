// kovra-e2e-start --data DIR: starts the runtime on a managed set's data folder, makes a string, an
// int array and 10,000 holder objects that only GC handles keep, collects three times with garbage
// in between, checks every holder and shuts the runtime down.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "KovraSet/Ids.h"
#include "KovraSet/Layouts.h"
#include "libkovra/gc/GCHandle.h"
#include "libkovra/gc/GarbageCollector.h"
#include "libkovra/utils/StringUtils.h"
#include "libkovra/vm/Array.h"
#include "libkovra/vm/Assembly.h"
#include "libkovra/vm/Object.h"
#include "libkovra/vm/Runtime.h"
#include "libkovra/vm/String.h"
#include "libkovra/vm/TranslatedCode.h"

using namespace kovra::vm;
using kovra::vm::translated::As;
using kovra::vm::translated::ClassOf;

namespace
{
    constexpr int kHolders = 10000;

    std::string HolderText(int i) { return "holder #" + std::to_string(i); }

    struct Held
    {
        uint32_t holder;  // a normal handle: the only reference to the holder
        uint32_t text;    // a weak handle: cleared if the collector ever finds the string unreachable
    };

    // Made on their own frames, so only the handles refer to them once this returns.
    __attribute__((noinline)) std::vector<Held> MakeHolders()
    {
        std::vector<Held> held;
        KovraClass* holderClass = ClassOf(kovra::ids::kType_KovraTests_Holder);
        for (int i = 0; i < kHolders; ++i)
        {
            auto* holder = As<KovraTests_Holder>(Object::New(holderClass));
            holder->text = As<System_String>(String::New(HolderText(i).c_str()));
            holder->other = As<System_Object>(Object::Box(g_CoreClasses.int32Class, &i));
            held.push_back({kovra::gc::GCHandle::New(holder, false),
                            kovra::gc::GCHandle::GetTargetHandle(holder->text, 0, kovra::gc::kHandleWeak)});
        }
        return held;
    }

    __attribute__((noinline)) void MakeGarbage(int round)
    {
        // Shaped like the holders' strings and boxes, to take their memory if they were lost.
        for (int i = 0; i < 20000; ++i)
        {
            String::New(("garbage " + std::to_string(10000 + i)).c_str());
            int32_t value = -round;
            Object::Box(g_CoreClasses.int32Class, &value);
            Array::New(g_CoreClasses.int32Class, 8 + (i + round) % 32);
        }
    }

    bool Intact(const Held& held, int i)
    {
        auto* holder = static_cast<KovraTests_Holder*>(kovra::gc::GCHandle::GetTarget(held.holder));
        if (!holder || !holder->text || !holder->other) return false;
        if (kovra::gc::GCHandle::GetTarget(held.text) != holder->text) return false;
        if (holder->text->klass != g_CoreClasses.stringClass || holder->other->klass != g_CoreClasses.int32Class) return false;
        std::string text = kovra::utils::ConvertUtf16ToUtf8(reinterpret_cast<KovraString*>(holder->text)->chars);
        int32_t boxed;
        std::memcpy(&boxed, Object::Unbox(reinterpret_cast<KovraObject*>(holder->other)), sizeof boxed);
        return text == HolderText(i) && boxed == i;
    }
}

int main(int argc, char** argv)
{
    const char* data = nullptr;
    for (int i = 1; i < argc; ++i)
    {
        if (!std::strcmp(argv[i], "--data") && i + 1 < argc) data = argv[++i];
        else
        {
            std::fprintf(stderr, "usage: kovra-e2e-start --data DIR\n");
            return 2;
        }
    }
    Runtime::StoreArguments(argv, argc);
    if (data) Runtime::StoreDataDirectory(data);
    if (!Runtime::Init(Runtime::kRootDomainName))
    {
        std::fprintf(stderr, "   KOVRA intialization failed\n");
        return 1;
    }
    std::printf("kovra: started, %zu assemblies, %d/%d core classes\n", Assembly::LoadedCount(), Runtime::CoreClassesFound(),
                Runtime::kCoreClassCount);

    KovraString* abc = String::New("abc");
    std::printf("string \"abc\": length %d, hash %u\n", String::GetLength(abc), String::GetHash(abc));

    KovraArray* ints = Array::New(g_CoreClasses.int32Class, 5);
    std::printf("array %s.%s: length %u, byte length %llu\n", ints->klass->namespaze, ints->klass->name, Array::GetLength(ints),
                static_cast<unsigned long long>(Array::GetByteLength(ints)));

    KovraClass* holderClass = ClassOf(kovra::ids::kType_KovraTests_Holder);
    std::printf("object %s.%s: %u bytes\n", holderClass->namespaze, holderClass->name, holderClass->instanceSize);

    std::vector<Held> held = MakeHolders();
    for (int round = 0; round < 3; ++round)
    {
        MakeGarbage(round);
        kovra::gc::GarbageCollector::Collect();
    }
    int intact = 0;
    for (int i = 0; i < kHolders; ++i) intact += Intact(held[size_t(i)], i);
    std::printf("collect: %d/%d held strings intact\n", intact, kHolders);
    for (const Held& h : held)
    {
        kovra::gc::GCHandle::Free(h.holder);
        kovra::gc::GCHandle::Free(h.text);
    }

    Runtime::Terminate();
    std::printf("kovra: shut down\n");
    return intact == kHolders ? 0 : 1;
}
