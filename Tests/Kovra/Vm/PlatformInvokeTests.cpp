#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Tests/Kovra/Vm/VmTestSupport.h"
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"
#include "libkovra/vm/Array.h"
#include "libkovra/vm/Class.h"
#include "libkovra/vm/InternalCalls.h"
#include "libkovra/vm/MetadataCache.h"
#include "libkovra/vm/Object.h"
#include "libkovra/vm/PlatformInvoke.h"
#include "libkovra/vm/Runtime.h"
#include "libkovra/vm/String.h"

using namespace kovra::vm;
using kovra_vm_tests::Raised;
using kovra_vm_tests::RaisedBy;

namespace
{
    class PlatformInvokeCalls : public kovra_vm_tests::VmTest
    {
    };

    KovraString* Utf16(const std::u16string& units)
    {
        return String::NewUtf16(units.data(), int32_t(units.size()));
    }

    TEST_F(PlatformInvokeCalls, ResolvesAndNamesWhatIsMissing)
    {
        PlatformInvoke::EntryPointRequest answer{KOVRA_TEST_NATIVE_LIBRARY, "kovra_test_native_answer", 0, 0, false};
        auto* function = reinterpret_cast<int (*)()>(PlatformInvoke::Resolve(answer));
        ASSERT_NE(function, nullptr);
        EXPECT_EQ(function(), 42);

        struct Case
        {
            const char* module;
            const char* entry;
            const char* type;
            std::string message;
        };
        const Case cases[] = {
            {"kovra_absent", "anything", "System.DllNotFoundException",
             "Unable to load DLL 'kovra_absent': The specified module could not be found."},
            {KOVRA_TEST_NATIVE_LIBRARY, "kovra_test_missing", "System.EntryPointNotFoundException",
             [] {
                 // Appended piece by piece: GCC 12 warns falsely on the "+" chain for some folder lengths.
                 std::string text = "Unable to find an entry point named 'kovra_test_missing' in '";
                 text += KOVRA_TEST_NATIVE_LIBRARY;
                 text += "'.";
                 return text;
             }()},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.module);
            Raised r = RaisedBy([&] { PlatformInvoke::Resolve({c.module, c.entry, 0, 0, false}); });
            EXPECT_EQ(r.type, c.type);
            EXPECT_EQ(r.message, c.message);
        }
    }

    // Bytes up to the first zero unit, a surrogate pair as four bytes, an empty string as the zero
    // byte alone, null as null.
    TEST_F(PlatformInvokeCalls, StringsToUtf8)
    {
        struct Case
        {
            const char* name;
            std::u16string units;
            std::vector<uint8_t> bytes;  // with the terminating zero
        };
        const Case cases[] = {
            {"ascii", u"ab", {0x61, 0x62, 0x00}},
            {"empty", u"", {0x00}},
            {"embedded zero", std::u16string(u"ab\0cd", 5), {0x61, 0x62, 0x00}},
            {"surrogate pair", u"\xD83D\xDE00", {0xF0, 0x9F, 0x98, 0x80, 0x00}},
            {"two bytes", u"\x00E9", {0xC3, 0xA9, 0x00}},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            char* text = PlatformInvoke::MarshalStringToUtf8(Utf16(c.units));
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(std::vector<uint8_t>(text, text + c.bytes.size()), c.bytes);
            PlatformInvoke::MarshalFree(text);
        }
        EXPECT_EQ(PlatformInvoke::MarshalStringToUtf8(nullptr), nullptr);
        EXPECT_EQ(PlatformInvoke::MarshalUtf8ToString(nullptr), nullptr);
        PlatformInvoke::MarshalFree(nullptr);
        KovraString* back = PlatformInvoke::MarshalUtf8ToString("\xC3\xA9t\xC3\xA9");
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(std::u16string(back->chars, size_t(back->length)), u"\x00E9t\x00E9");
    }

    // Three strings fill four entries, the last null; a null element stays null both ways.
    TEST_F(PlatformInvokeCalls, StringArraysBothWays)
    {
        KovraArray* strings = Array::New(g_CoreClasses.stringClass, 3);
        auto** elements = reinterpret_cast<KovraString**>(strings->elements);
        elements[0] = String::New("one");
        elements[2] = String::New("three");
        auto** native = static_cast<char**>(MarshalMemory::Allocate(4 * sizeof(char*)));
        native[3] = reinterpret_cast<char*>(native);  // overwritten with null
        PlatformInvoke::MarshalStringArray(strings, native);
        EXPECT_STREQ(native[0], "one");
        EXPECT_EQ(native[1], nullptr);
        EXPECT_STREQ(native[2], "three");
        EXPECT_EQ(native[3], nullptr);

        KovraArray* back = PlatformInvoke::MarshalUtf8ArrayToStringArray(native, 3);
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(back->length, 3u);
        auto** backElements = reinterpret_cast<KovraString**>(back->elements);
        EXPECT_EQ(std::u16string(backElements[0]->chars, 3), u"one");
        EXPECT_EQ(backElements[1], nullptr);
        EXPECT_EQ(std::u16string(backElements[2]->chars, 5), u"three");
        EXPECT_EQ(PlatformInvoke::MarshalUtf8ArrayToStringArray(nullptr, 3), nullptr);
        PlatformInvoke::MarshalFreeArray(reinterpret_cast<void**>(native), 3);
    }

    // The builder takes the text and its length; a null text leaves it as it was.
    TEST_F(PlatformInvokeCalls, StringBuilderResult)
    {
        KovraClass* builderClass = Class::FromName(g_CoreClasses.corlib, "System.Text", "StringBuilder");
        ASSERT_NE(builderClass, nullptr);
        KovraObject* builder = Object::New(builderClass);
        const KovraFieldInfo* str = Class::GetFieldFromName(builderClass, "_str");
        const KovraFieldInfo* length = Class::GetFieldFromName(builderClass, "_length");
        auto read = [&] {
            KovraString* s = nullptr;
            int32_t n = -1;
            std::memcpy(&s, reinterpret_cast<uint8_t*>(builder) + str->offset, sizeof s);
            std::memcpy(&n, reinterpret_cast<uint8_t*>(builder) + length->offset, sizeof n);
            return std::make_pair(s ? std::u16string(s->chars, size_t(s->length)) : u"(null)", n);
        };
        PlatformInvoke::MarshalStringBuilderResult(builder, nullptr);
        EXPECT_EQ(read(), std::make_pair(std::u16string(u"(null)"), 0));
        PlatformInvoke::MarshalStringBuilderResult(builder, "native");
        EXPECT_EQ(read(), std::make_pair(std::u16string(u"native"), 6));
    }

    // The test assembly's [DllImport] externs, called as translated code calls them.
    TEST_F(PlatformInvokeCalls, TranslatedWrapperCallsTheLibrary)
    {
        // Loaded by its path first, as a host loads a plug-in; the wrapper names it "kovra_test_native".
        ASSERT_NE(NativeLibrary::Load(KOVRA_TEST_NATIVE_LIBRARY), nullptr);
        struct Case
        {
            std::u16string text;
            bool null;
            int32_t bytes;
        };
        const Case cases[] = {{u"", false, 0}, {u"abc", false, 3}, {u"h\u00e9llo", false, 6}, {u"\u20ac", false, 3}, {u"", true, -1}};
        for (const Case& c : cases)
        {
            auto* text = reinterpret_cast<System_String*>(c.null ? nullptr : Utf16(c.text));
            EXPECT_EQ(KovraTests_NativeText_Length(text, nullptr), c.bytes) << c.bytes;
        }

        KovraArray* texts = Array::New(g_CoreClasses.stringClass, 3);
        auto** elements = reinterpret_cast<KovraString**>(texts->elements);
        elements[0] = String::New("ab");
        elements[2] = String::New("cde");
        // 2 + 100 for the null entry + 3, and the entry after the last is null.
        EXPECT_EQ(KovraTests_NativeText_TotalLength(texts, 3, nullptr), 105);
        EXPECT_EQ(KovraTests_NativeText_TotalLength(nullptr, 0, nullptr), -2);

        for (int attempt = 0; attempt < 2; ++attempt)
        {
            Raised missing = RaisedBy([] { KovraTests_NativeText_Missing(nullptr); });
            EXPECT_EQ(missing.type, "System.DllNotFoundException");
            EXPECT_EQ(missing.message, "Unable to load DLL 'kovra_absent': The specified module could not be found.");
        }
    }

    // A shutdown closes the libraries and empties the wrappers' cells: after a second start the same
    // wrapper looks its library up again (not there until the host loads it), never the old address.
    TEST_F(PlatformInvokeCalls, ASecondStartResolvesTheWrapperAgain)
    {
        ASSERT_NE(NativeLibrary::Load(KOVRA_TEST_NATIVE_LIBRARY), nullptr);
        EXPECT_EQ(KovraTests_NativeText_Length(reinterpret_cast<System_String*>(Utf16(u"abc")), nullptr), 3);
        kovra_vm_tests::StartRuntime();
        Raised missing = RaisedBy([] { KovraTests_NativeText_Length(nullptr, nullptr); });
        EXPECT_EQ(missing.type, "System.DllNotFoundException");
        EXPECT_EQ(missing.message, "Unable to load DLL 'kovra_test_native': The specified module could not be found.");
        ASSERT_NE(NativeLibrary::Load(KOVRA_TEST_NATIVE_LIBRARY), nullptr);
        EXPECT_EQ(KovraTests_NativeText_Length(reinterpret_cast<System_String*>(Utf16(u"h\u00e9llo")), nullptr), 6);
    }

    // A struct holding a string crosses through its generated marshalling functions: by value as a
    // UTF-8 copy, by reference read back into the managed struct.
    TEST_F(PlatformInvokeCalls, TranslatedWrapperMarshalsAStructWithAString)
    {
        ASSERT_NE(NativeLibrary::Load(KOVRA_TEST_NATIVE_LIBRARY), nullptr);
        KovraTests_Label label{};
        label.count = 10;
        label.text = reinterpret_cast<System_String*>(Utf16(u"h\u00e9llo"));
        EXPECT_EQ(KovraTests_NativeText_LabelTotal(label, nullptr), 16);
        EXPECT_EQ(label.count, 10);
        EXPECT_EQ(KovraTests_NativeText_Measure(&label, nullptr), 16);
        EXPECT_EQ(label.count, 16);
        ASSERT_NE(label.text, nullptr);
        auto* text = reinterpret_cast<KovraString*>(label.text);
        EXPECT_EQ(std::u16string(text->chars, size_t(text->length)), u"h\u00e9llo");

        KovraTests_Label empty{};
        empty.count = 5;
        EXPECT_EQ(KovraTests_NativeText_Measure(&empty, nullptr), 4);
        EXPECT_EQ(empty.count, 4);
        EXPECT_EQ(empty.text, nullptr);

        // The same functions are reached through the class; the blittable Point has none.
        struct NativeLabel
        {
            int32_t count;
            char* text;
        } native{};
        KovraClass* labelClass = MetadataCache::GetClassFromTypeIndex(kovra::ids::kType_KovraTests_Label);
        PlatformInvoke::MarshalStructToNative(&label, &native, labelClass);
        EXPECT_EQ(native.count, 16);
        EXPECT_STREQ(native.text, "h\xc3\xa9llo");
        EXPECT_TRUE(PlatformInvoke::MarshalFreeStruct(&native, labelClass));
        EXPECT_EQ(native.text, nullptr);
        EXPECT_FALSE(PlatformInvoke::MarshalFreeStruct(&native, MetadataCache::GetClassFromTypeIndex(kovra::ids::kType_KovraTests_Point)));
    }

    // A builder's text crosses as a UTF-8 copy that native code may rewrite in place; the copy becomes
    // the builder's text. An empty builder passes null and stays as it was.
    TEST_F(PlatformInvokeCalls, TranslatedWrapperPassesAStringBuilder)
    {
        ASSERT_NE(NativeLibrary::Load(KOVRA_TEST_NATIVE_LIBRARY), nullptr);
        KovraClass* builderClass = Class::FromName(g_CoreClasses.corlib, "System.Text", "StringBuilder");
        ASSERT_NE(builderClass, nullptr);
        auto* builder = reinterpret_cast<System_Text_StringBuilder*>(Object::New(builderClass));
        EXPECT_EQ(KovraTests_NativeText_Upper(builder, nullptr), -1);
        EXPECT_EQ(builder->_str, nullptr);
        EXPECT_EQ(builder->_length, 0);
        builder->_str = reinterpret_cast<System_String*>(String::New("abc-d"));
        builder->_length = 5;
        EXPECT_EQ(KovraTests_NativeText_Upper(builder, nullptr), 5);
        auto* text = reinterpret_cast<KovraString*>(builder->_str);
        EXPECT_EQ(std::u16string(text->chars, size_t(text->length)), u"ABC-D");
        EXPECT_EQ(builder->_length, 5);
        EXPECT_EQ(KovraTests_NativeText_Upper(nullptr, nullptr), -1);
    }
}
