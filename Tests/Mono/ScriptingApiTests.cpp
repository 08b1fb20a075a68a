#include <gtest/gtest.h>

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
        const char* name;
        int32_t size;
    };
    const Case cases[] = {{"Byte", 1}, {"Char", 2}, {"Int16", 2}, {"Int32", 4}, {"Single", 4}, {"Int64", 8}, {"Double", 8}, {"Object", 8}, {"String", 8}};
    for (const Case& c : cases)
    {
        ScriptingClass* element = Class("System", c.name);
        ASSERT_NE(element, nullptr) << c.name;
        EXPECT_EQ(ScriptingClassArrayElementSize(ScriptingArrayClassOf(element)), c.size) << c.name;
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
        ScriptingRaiseException(kovra_core_library_image(), "System", "InvalidOperationException", "%s", text.c_str());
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
