/*
 * Starts the runtime once for a test program and converts between C++ values and the runtime's
 * strings and arrays. RuntimeTest has to have run its SetUp before a helper makes a string or an
 * array. Arguments are built with Text, Text16 and ArrayOf; results come back as plain copies
 * through Utf8, ElementsOf and StringsOf.
 */
#pragma once
// Managed values for calling the class library's internal calls directly.
#include <string>
#include <vector>

#include "KovraSet/InternalCalls.h"
#include "KovraSet/Layouts.h"
#include "Tests/Kovra/Vm/VmTestSupport.h"
#include "libkovra/vm/Array.h"
#include "libkovra/vm/Runtime.h"
#include "libkovra/vm/String.h"

namespace classlib_tests
{
    namespace mscorlib = kovra::icalls::mscorlib;

    // One runtime for the whole program: array classes made by one start stay cached for the next.
    class RuntimeTest : public testing::Test
    {
    protected:
        void SetUp() override
        {
            // A function-local static runs its initializer on the first SetUp alone, so later
            // tests reuse the runtime.
            static const bool started = [] {
                kovra_vm_tests::StartRuntime();
                return true;
            }();
            (void)started;
        }
    };

    inline System_String* Text(const char* utf8) { return reinterpret_cast<System_String*>(kovra::vm::String::New(utf8)); }
    // The length is passed along, so a zero unit inside the text is kept, where Text would end at
    // it.
    inline System_String* Text16(const std::u16string& units)
    {
        return reinterpret_cast<System_String*>(kovra::vm::String::NewUtf16(units.data(), int32_t(units.size())));
    }
    inline std::string Utf8(System_String* s) { return kovra_vm_tests::Utf8(reinterpret_cast<KovraString*>(s)); }
    inline std::string Utf8(KovraObject* s) { return kovra_vm_tests::Utf8(reinterpret_cast<KovraString*>(s)); }

    // T must match the element class's storage, such as uint8_t for bytes; nothing here checks it.
    template <typename T>
    KovraArray* ArrayOf(KovraClass* element, const std::vector<T>& values)
    {
        KovraArray* a = kovra::vm::Array::New(element, int32_t(values.size()));
        for (size_t i = 0; i < values.size(); ++i) reinterpret_cast<T*>(a->elements)[i] = values[i];
        return a;
    }

    template <typename T>
    std::vector<T> ElementsOf(KovraArray* a)
    {
        return std::vector<T>(reinterpret_cast<T*>(a->elements), reinterpret_cast<T*>(a->elements) + a->length);
    }

    inline std::vector<std::string> StringsOf(KovraArray* a)
    {
        std::vector<std::string> out;
        for (KovraObject* s : ElementsOf<KovraObject*>(a)) out.push_back(Utf8(s));
        return out;
    }
}
