#include <gtest/gtest.h>

#include <cstdarg>
#include <functional>
#include <string>

#include "Runtime/Mono/ScriptingApi.h"
#include "Tests/Mono/ManagedExceptionTestSupport.h"
#include "Tests/Mono/ScriptingHostTestSupport.h"
#include "libkovra/utils/StringUtils.h"
#include "libkovra/vm/EmbeddingApi.h"
#include "libkovra/vm/Exception.h"
#include "libkovra/vm/String.h"

namespace
{
class ScriptingApi : public ScriptingHostTest
{
protected:
    ScriptingClass* Class(const char* namespaze, const char* name)
    {
        for (const char* assembly : {"mscorlib.dll", "ScriptTests.dll"})
        {
            const KovraAssemblyDefinition* definition = kovra_find_loaded_assembly(kovra_root_domain(), assembly);
            if (ScriptingClass* klass = ScriptingClassFromName(kovra_image_of_assembly(definition), namespaze, name))
                return klass;
        }
        return nullptr;
    }

    // The parameter count of the method found, -1 for none, -2 for a method of another class.
    int Found(const char* className, const char* name, int count, int flags)
    {
        ScriptingClass* klass = Class("ScriptTests", className);
        const ScriptingMethod* method = ScriptingFindMethodWithFlags(klass, name, count, flags);
        if (method == nullptr)
            return -1;
        return static_cast<int>(kovra_method_get_param_count(method));
    }
};

TEST_F(ScriptingApi, FindMethodWithFlags)
{
    struct Case
    {
        const char* className;
        const char* name;
        int count;
        int flags;
        int parameters;  // of the method found, -1 for none
    };
    const Case cases[] = {
        {"Probe", "Overload", -1, 0, 0},  // the first declared
        {"Probe", "Overload", 0, 0, 0},
        {"Probe", "Overload", 1, 0, 1},
        {"Probe", "Overload", 2, 0, 2},
        {"Probe", "Overload", 3, 0, -1},
        {"Probe", "Instance", -1, kScriptingInstanceMethodsOnly, 0},
        {"Probe", "Instance", -1, kScriptingStaticMethodsOnly, -1},
        {"Probe", "Add", -1, kScriptingInstanceMethodsOnly, -1},
        {"Probe", "Add", -1, kScriptingStaticMethodsOnly, 2},
        {"Probe", "Add", -1, kScriptingNoParametersOnly, -1},
        {"Probe", "Count", -1, kScriptingNoParametersOnly, 0},
        {"Probe", "Overload", -1, kScriptingNoParametersOnly | kScriptingStaticMethodsOnly, 0},
        {"DerivedProbe", "Add", -1, 0, 2},  // inherited
        {"DerivedProbe", "Add", -1, kScriptingDoNotSearchBase, -1},
        {"Probe", "add", -1, 0, -1},  // names are case-sensitive
    };
    for (const Case& c : cases)
        EXPECT_EQ(Found(c.className, c.name, c.count, c.flags), c.parameters) << c.className << "." << c.name << " count " << c.count << " flags " << c.flags;
    EXPECT_EQ(ScriptingFindMethodWithFlags(nullptr, "Add", -1, 0), nullptr);
}

TEST_F(ScriptingApi, StringToUtf8IsLenient)
{
    struct Case
    {
        std::u16string units;
        std::string bytes;
    };
    const Case cases[] = {
        {u"", ""},
        {u"abc", "abc"},
        {u"\u00e9", "\xC3\xA9"},
        {std::u16string{char16_t(0xD83D), char16_t(0xDE00)}, "\xF0\x9F\x98\x80"},
        {std::u16string{char16_t(0xD800)}, "\xED\xA0\x80"},
        {std::u16string{char16_t(0xDC00), u'x'}, "\xED\xB0\x80x"},
        // An ASCII start, then the rest encoded.
        {u"ab\u00e9c", "ab\xC3\xA9" "c"},
        {std::u16string{u'a', char16_t(0xD83D), char16_t(0xDE00), u'b', char16_t(0xD800)}, "a\xF0\x9F\x98\x80" "b\xED\xA0\x80"},
    };
    EXPECT_EQ(ScriptingStringToUtf8(nullptr), "");
    for (const Case& c : cases)
    {
        KovraString* string = kovra::vm::String::NewUtf16(c.units.data(), static_cast<int32_t>(c.units.size()));
        EXPECT_EQ(ScriptingStringToUtf8(string), c.bytes);
    }
}

TEST_F(ScriptingApi, ArrayElementSizes)
{
    struct Case
    {
        const char* namespaze;
        const char* name;
        int32_t size;  // of an element of this class in an array
    };
    const Case cases[] = {
        {"System", "Void", 0},     {"System", "Boolean", 1},  {"System", "SByte", 1},   {"System", "Byte", 1},
        {"System", "Char", 2},     {"System", "Int16", 2},    {"System", "UInt16", 2},  {"System", "Int32", 4},
        {"System", "UInt32", 4},   {"System", "Single", 4},   {"System", "Int64", 8},   {"System", "Double", 8},
        {"System", "IntPtr", 8},   {"System", "Object", 8},   {"System", "String", 8},  {"ScriptTests", "Probe", 8},
        // A value type takes its fields (three floats); an enum its underlying Int32.
        {"PalvoEngine", "Vector3", 12}, {"PalvoEngine", "SendMessageOptions", 4},
        {"System", "TypedReference", -1},
    };
    for (const Case& c : cases)
    {
        ScriptingClass* element = Class(c.namespaze, c.name);
        if (element == nullptr)
        {
            const KovraAssemblyDefinition* engine = kovra_find_loaded_assembly(kovra_root_domain(), "PalvoEngine.dll");
            element = ScriptingClassFromName(kovra_image_of_assembly(engine), c.namespaze, c.name);
        }
        ASSERT_NE(element, nullptr) << c.name;
        EXPECT_EQ(ScriptingClassGetArrayElementSize(element), c.size) << c.name;
        if (c.size > 0)
        {
            EXPECT_EQ(ScriptingClassGetElementSize(ScriptingArrayClassOf(element)), static_cast<uint32_t>(c.size)) << c.name;
        }
    }
}

namespace
{
[[noreturn]] void RaiseFromCoreLibrary(const char* namespaze, const char* name, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ScriptingRaiseExceptionV(namespaze, name, format, args);
}
}

TEST_F(ScriptingApi, EachRaiseHelperRaisesItsClassWithTheFormattedMessage)
{
    LoadManager({"PalvoEngine.dll", "ScriptTests.dll"});
    struct Case
    {
        std::function<void()> raise;
        const char* text;
    };
    const Case cases[] = {
        {[] { RaiseFromCoreLibrary("System", "InvalidOperationException", "%s %d", "n", 1); }, "InvalidOperationException: n 1"},
        {[] { ScriptingRaisePalvoException("engine %s", "error"); }, "PalvoException: engine error"},
        {[] { ScriptingRaiseNullReference("GetRef"); }, "NullReferenceException: GetRef"},
        {[] { ScriptingRaiseArgumentException("bad %d", 7); }, "ArgumentException: bad 7"},
        {[] { ScriptingRaiseSecurityException("no %s", "access"); }, "SecurityException: no access"},
        {[] { ScriptingRaiseNullReferenceForObject(nullptr); }, "NullReferenceException: "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RaisedText(c.raise), c.text);
    try
    {
        ScriptingRaiseSecurityException("x");
    }
    catch (const KovraExceptionWrapper& wrapper)
    {
        EXPECT_STREQ(kovra_namespace_of_class(kovra_class_of_object(wrapper.exception())), "System.Security");
    }
}

TEST_F(ScriptingApi, CheckNotNullRaisesWithTheNullMessage)
{
    int value = 0;
    EXPECT_EQ(ScriptingCheckNotNull(&value), &value);
    try
    {
        ScriptingCheckNotNull(static_cast<int*>(nullptr));
        FAIL() << "no exception";
    }
    catch (const KovraExceptionWrapper& wrapper)
    {
        EXPECT_STREQ(kovra_name_of_class(kovra_class_of_object(wrapper.exception())), "NullReferenceException");
        EXPECT_EQ(MessageOf(wrapper), "(null)");
    }
}

TEST_F(ScriptingApi, LongMessagesAreCutNotRefused)
{
    const std::string text(6000, 'm');
    try
    {
        RaiseFromCoreLibrary("System", "InvalidOperationException", "%s", text.c_str());
        FAIL() << "no exception";
    }
    catch (const KovraExceptionWrapper& wrapper)
    {
        EXPECT_STREQ(kovra_name_of_class(kovra_class_of_object(wrapper.exception())), "InvalidOperationException");
        EXPECT_EQ(MessageOf(wrapper), std::string(5119, 'm'));
    }
}

TEST_F(ScriptingApi, ObjectNewOfNullClassIsNull)
{
    EXPECT_EQ(ScriptingObjectNew(nullptr), nullptr);
    KovraObject* probe = ScriptingObjectNew(Class("ScriptTests", "Probe"));
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(kovra_class_of_object(probe), Class("ScriptTests", "Probe"));
}
}
