// kovra-e2e-generics --data DIR: calls the static methods of KovraTests.GenericDemo through the C
// entry points (lists of Int32 and of String, an Int32[] through IList<Int32>, a generic virtual
// method instance without code) and prints each result with the name of its class.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "libkovra/utils/StringUtils.h"
#include "libkovra/vm/EmbeddingApi.h"
#include "libkovra/vm/Exception.h"
#include "Tools/kovra-e2e/TestHost.h"

using namespace kovra::vm;

namespace
{
    // Filled in by StartTestHost, so Call works only after that has returned 0.
    KovraClass* g_Demo = nullptr;

    // Looks the method up by name alone and keeps the last match, so an overload added to the
    // class could change which one runs. A null result means the call threw, after its exception
    // line was printed, or that it returned null.
    KovraObject* Call(const char* name, void** arguments)
    {
        void* iterator = nullptr;
        const KovraMethodInfo* method = nullptr;
        while (const KovraMethodInfo* m = kovra_class_get_methods(g_Demo, &iterator))
            if (!std::strcmp(kovra_method_get_name(m), name)) method = m;
        if (!method)
        {
            // Null already stands for a call that threw, so a missing method ends the process with
            // code 1 instead.
            std::fprintf(stderr, "kovra-e2e-generics: KovraTests.GenericDemo::%s missing\n", name);
            std::exit(1);
        }
        return InvokePrintingException(method, nullptr, arguments);
    }

    std::string ClassName(KovraClass* klass)
    {
        char* text = kovra_type_get_name(kovra_class_get_type(klass));
        std::string name = text ? text : "";
        // The name is a buffer the caller must free, hence the copy into a std::string first.
        kovra_free(text);
        return name;
    }

    std::string NameOf(KovraObject* object) { return ClassName(kovra_object_get_class(object)); }

    // Null becomes -1, which prints the same as a real result of -1.
    int32_t Int32Of(KovraObject* boxed) { return boxed ? *static_cast<int32_t*>(kovra_object_unbox(boxed)) : -1; }
}

int main(int argc, char** argv)
{
    if (const int code = StartTestHost(argc, argv, "kovra-e2e-generics", "GenericDemo", &g_Demo))
        return code;

    // Each result is held by a GC handle while the host uses it.
    KovraObject* numbers = Call("Numbers", nullptr);
    if (!numbers) return 1;
    uint32_t numbersHandle = kovra_gchandle_new(numbers, false);
    void* sumArguments[] = {numbers};
    // If Sum throws, its exception line comes out before this one, which then reads "sum -1",
    // because the arguments are evaluated before printf writes.
    std::printf("%s: sum %d\n", NameOf(numbers).c_str(), Int32Of(Call("Sum", sumArguments)));

    KovraObject* letters = Call("Letters", nullptr);
    if (!letters) return 1;
    uint32_t lettersHandle = kovra_gchandle_new(letters, false);
    KovraString* comma = kovra_string_new(",");
    void* joinArguments[] = {letters, comma};
    auto* joined = reinterpret_cast<KovraString*>(Call("Join", joinArguments));
    std::printf("%s: %s\n", NameOf(letters).c_str(), joined ? kovra::utils::ConvertUtf16ToUtf8(joined->chars).c_str() : "(null)");

    KovraObject* tens = Call("Tens", nullptr);
    if (!tens) return 1;
    uint32_t tensHandle = kovra_gchandle_new(tens, false);
    const KovraMethodInfo* item = nullptr;
    void* iterator = nullptr;
    while (const KovraMethodInfo* m = kovra_class_get_methods(g_Demo, &iterator))
        if (!std::strcmp(kovra_method_get_name(m), "Item")) item = m;
    // The declared type of Item's first parameter, printed beside the array's own class to show
    // which type the array is used through.
    KovraClass* listOfInt = item ? kovra_class_from_type(item->parameters[0].parameterType) : nullptr;
    void* countArguments[] = {tens};
    int32_t count = Int32Of(Call("Count", countArguments));
    int32_t index = 1;
    // A reference argument is the object pointer itself, while an Int32 goes in as the address of
    // its value, so index must outlive the call.
    void* itemArguments[] = {tens, &index};
    int32_t value = Int32Of(Call("Item", itemArguments));
    std::printf("%s as %s: count %d, item 1 = %d\n", NameOf(tens).c_str(), listOfInt ? ClassName(listOfInt).c_str() : "?", count, value);

    double echoed = 2.5;
    void* echoArguments[] = {&echoed};
    // Either outcome leads to exit code 0; only the printed line tells them apart.
    if (Call("EchoDouble", echoArguments)) std::printf("Echo<System.Double> returned\n");

    for (uint32_t handle : {numbersHandle, lettersHandle, tensHandle}) kovra_gchandle_free(handle);
    kovra_shutdown();
    return 0;
}
