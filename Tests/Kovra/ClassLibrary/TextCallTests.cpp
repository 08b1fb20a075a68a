/*
 * Checks the runtime's text calls against tables of inputs and exact results: character
 * properties, string allocation and splitting, Base64 decoding, and ordinal comparison, search and
 * sort keys. Most tests loop over rows, build managed strings or arrays from each row, make the
 * call and convert the result back to C++ values. Character lookups go through a small view over
 * raw table addresses, which repeats the index arithmetic needed to read them. Several rows exist
 * for their edges, such as empty text, ranges inside a string or padding in odd places.
 */
#include <gtest/gtest.h>

#include "KovraSet/Ids.h"
#include "libkovra/icalls/ManagedText.h"
#include "libkovra/utils/StringUtils.h"
#include "Tests/Kovra/ClassLibrary/ClassLibraryTestSupport.h"
#include "libkovra/vm/Object.h"
#include "libkovra/vm/TranslatedCode.h"

using namespace classlib_tests;
using kovra_vm_tests::Raised;
using kovra_vm_tests::RaisedBy;
using kovra::vm::g_CoreClasses;
namespace sys = mscorlib::System;
namespace collation = mscorlib::System::Globalization::Collation;

namespace
{
    using TextCalls = RuntimeTest;

    // A view over memory owned by the runtime; it copies and frees nothing. The bounds in its
    // methods are part of the table layout, because the pointers carry no lengths.
    struct Tables
    {
        const uint8_t* category;
        const uint8_t* numericIndex;
        const double* numericValues;
        const char16_t* lowerLow;
        const char16_t* lowerHigh;
        const char16_t* upperLow;
        const char16_t* upperHigh;

        // Looks up in two steps: the unit selects a byte, and that byte selects the value. Units
        // from 12944 up have no index entry and give -1, the same answer the table holds for units
        // such as 'A' that have no number.
        double Numeric(char16_t u) const { return u < 12944 ? numericValues[numericIndex[u]] : -1; }
        // Case mappings sit in a low and a high piece, and units between them map to themselves.
        // U+FF21 reads lowerHigh[0] and gives U+FF41, while U+4E00 falls in the gap and comes back
        // unchanged.
        char16_t Lower(char16_t u) const { return u < 9424 ? lowerLow[u] : u >= 0xFF21 ? lowerHigh[u - 0xFF21] : u; }
        // The low piece is longer than the one for lower-casing (9450 against 9424 entries), so
        // the two limits are not interchangeable. U+FF41 reads upperHigh[32].
        char16_t Upper(char16_t u) const { return u < 9450 ? upperLow[u] : u >= 0xFF21 ? upperHigh[u - 0xFF21] : u; }
    };

    Tables CharacterTables()
    {
        // The slots are untyped integers, so their order alone decides which table each becomes.
        // Exchanging two would still compile and then read one table as another.
        intptr_t a[7] = {};
        sys::Char::GetPropertyTableAddresses(&a[0], &a[1], &a[2], &a[3], &a[4], &a[5], &a[6]);
        return {reinterpret_cast<const uint8_t*>(a[0]), reinterpret_cast<const uint8_t*>(a[1]), reinterpret_cast<const double*>(a[2]),
                reinterpret_cast<const char16_t*>(a[3]), reinterpret_cast<const char16_t*>(a[4]), reinterpret_cast<const char16_t*>(a[5]),
                reinterpret_cast<const char16_t*>(a[6])};
    }

    TEST(CharacterTables, CategoriesNumbersAndCases)
    {
        const Tables t = CharacterTables();
        const std::pair<char16_t, int> categories[] = {{u'A', 0}, {u'a', 1}, {u'5', 8}, {u' ', 11}, {u'\t', 14}, {0xD800, 16},
                                                       {0xE000, 17}, {u'!', 24}, {0x0378, 29}, {0x4E00, 4}, {0xFFFF, 29}};
        for (auto [unit, category] : categories) EXPECT_EQ(t.category[unit], category) << std::hex << int(unit);
        // All of these lie below the index limit, so the -1 for 'A' comes from the table and not
        // from the fallback in Numeric.
        const std::pair<char16_t, double> numbers[] = {{u'5', 5}, {0x216B, 12}, {u'A', -1}, {0x2160, 1}, {0x216F, 1000}};
        for (auto [unit, value] : numbers) EXPECT_EQ(t.Numeric(unit), value) << std::hex << int(unit);
        EXPECT_EQ(t.numericValues[57], -1);
        EXPECT_EQ(t.numericValues[32], 10000);
        EXPECT_EQ(t.Lower(0x03A3), 0x03C3);
        EXPECT_EQ(t.Upper(0x03C3), 0x03A3);
        EXPECT_EQ(t.Lower(0xFF21), 0xFF41);
        EXPECT_EQ(t.Upper(0xFF41), 0xFF21);
        // The upper-case form lies outside the Latin-1 range, so a fixed distance between cases
        // would not produce it.
        EXPECT_EQ(t.Upper(0x00FF), 0x0178);
        EXPECT_EQ(t.Lower(u'Q'), u'q');
        EXPECT_EQ(t.Lower(u'1'), u'1');
        // the runtime's own lower-casing reads the same tables
        EXPECT_EQ(kovra::utils::LowerUtf16(0x03A3), 0x03C3);
        EXPECT_EQ(kovra::utils::LowerUtf16(0xFF21), 0xFF41);
    }

    TEST_F(TextCalls, AllocateZeroed)
    {
        System_String* s = sys::String::AllocateZeroed(3);
        EXPECT_EQ(s->length, 3);
        // Runs to index 3 inclusive to cover the terminator after the three characters.
        for (int i = 0; i <= 3; ++i) EXPECT_EQ(kovra::icalls::CharsOf(s)[i], 0);
        EXPECT_EQ(RaisedBy([] { sys::String::AllocateZeroed(-1); }).type, "System.OutOfMemoryException");
    }

    TEST_F(TextCalls, Split)
    {
        struct Case
        {
            const char* text;
            std::u16string separators;
            // Caps the number of pieces; the last one keeps the rest of the text unsplit, so
            // "a,b,c" with 2 gives "a" and "b,c".
            int32_t count;
            // With 1, empty pieces are dropped and do not count towards the cap. For ",,a,,b,,c"
            // with a cap of 2, the leading commas are skipped, "a" is taken, the commas before "b"
            // are skipped, and "b,,c" stays whole.
            int32_t options;
            std::vector<std::string> pieces;
        };
        const Case cases[] = {
            {"a,,b", u",", 0x7FFFFFFF, 0, {"a", "", "b"}},
            {"a,,b", u",", 0x7FFFFFFF, 1, {"a", "b"}},
            {"a,b,c", u",", 2, 0, {"a", "b,c"}},
            {"a,b,c", u",", 2, 1, {"a", "b,c"}},
            {",a,,b,", u",", 0x7FFFFFFF, 1, {"a", "b"}},
            {",,a,,b,,c", u",", 2, 1, {"a", "b,,c"}},
            {"a b;c", u" ;", 0x7FFFFFFF, 0, {"a", "b", "c"}},
            {"abc", u",", 0x7FFFFFFF, 0, {"abc"}},
            {"abc", u"", 0x7FFFFFFF, 0, {"abc"}},
            {",,", u",", 0x7FFFFFFF, 1, {}},
            {"", u",", 0x7FFFFFFF, 1, {}},
            {"", u",", 0x7FFFFFFF, 0, {""}},
            {",a,", u",", 1, 1, {",a,"}},
            {"a,b", u",", 1, 0, {"a,b"}},
        };
        for (const Case& c : cases)
        {
            KovraArray* separators = kovra::vm::Array::New(g_CoreClasses.charClass, int32_t(c.separators.size()));
            for (size_t i = 0; i < c.separators.size(); ++i) reinterpret_cast<char16_t*>(separators->elements)[i] = c.separators[i];
            KovraArray* pieces = sys::String::SplitAtSeparators(Text(c.text), separators, c.count, c.options);
            EXPECT_EQ(StringsOf(pieces), c.pieces) << c.text << " count " << c.count << " options " << c.options;
        }
    }

    TEST_F(TextCalls, Base64)
    {
        struct Case
        {
            std::u16string text;
            // Decides only whether text with no digits at all is accepted: three spaces fail with
            // 0 and give an empty array with 1. White space between digits is skipped even with 0.
            int32_t allowWhite;
            std::vector<uint8_t> bytes;
            const char* error;
        };
        // In the last row, eight characters give a length of 6. The two groups write 1 and 3
        // bytes, which leaves the final two at zero.
        const Case cases[] = {
            {u"QUJD", 0, {'A', 'B', 'C'}, nullptr},
            {u"QUI=", 0, {'A', 'B'}, nullptr},
            {u"QQ==", 0, {'A'}, nullptr},
            {u"QU JD", 0, {'A', 'B', 'C'}, nullptr},
            {u" Q\tU\nJ\rD ", 0, {'A', 'B', 'C'}, nullptr},
            {u"Q=JD", 0, {}, "Invalid format."},
            {u"   ", 0, {}, "Invalid length."},
            {u"   ", 1, {}, nullptr},
            {u"", 1, {}, nullptr},
            {u"", 0, {}, "Invalid length."},
            {u"QUJ", 0, {}, "Invalid length."},
            {u"QU{D", 0, {}, "Invalid character found."},
            {u"QU*D", 0, {}, "Invalid character found."},
            {u"QU\u00E9D", 0, {}, "Invalid character found."},
            {u"Q=J=", 0, {}, "Invalid format."},
            {u"QQ==QUJD", 0, {'A', 'A', 'B', 'C', 0, 0}, nullptr},  // padding inside: the output keeps its computed length
        };
        for (const Case& c : cases)
        {
            KovraArray* bytes = nullptr;
            Raised r = RaisedBy([&] { bytes = sys::Base64::DecodeText(Text16(c.text), c.allowWhite); });
            if (c.error)
            {
                EXPECT_EQ(r.type, "System.FormatException");
                EXPECT_EQ(r.message, c.error);
            }
            else
            {
                // Stops the test on an unexpected exception, because bytes would still be null
                // when its elements are read.
                ASSERT_EQ(r.type, "") << r.message;
                EXPECT_EQ(ElementsOf<uint8_t>(bytes), c.bytes);
            }
        }
    }

    TEST_F(TextCalls, PlatformCodePage)
    {
        int32_t codePage = 0;
        EXPECT_EQ(sys::Text::GetPlatformCodePage(&codePage), nullptr);
        EXPECT_EQ(codePage, 0x10000003);
        // A different starting value shows that the argument is output only and does not influence
        // the result.
        codePage = 1;
        EXPECT_EQ(sys::Text::GetPlatformCodePage(&codePage), nullptr);
        EXPECT_EQ(codePage, 0x10000003);
    }

    TEST_F(TextCalls, OrdinalComparison)
    {
        struct Case
        {
            const char* a;
            int32_t offset1, length1;
            const char* b;
            int32_t offset2, length2;
            int32_t options;
            int32_t expected;
        };
        const int32_t ordinal = 0x40000000, ignoreCase = 1;
        // The result is the difference of the first unequal units, not just a sign: "a" against
        // "c" gives -2. If one range is a prefix of the other, the shorter sorts first with -1 or
        // 1.
        const Case cases[] = {
            {"a", 0, 1, "c", 0, 1, ordinal, -2},
            {"abc", 0, 3, "abc", 0, 3, ordinal, 0},
            {"ab", 0, 2, "abc", 0, 3, ordinal, -1},
            {"abc", 0, 3, "ab", 0, 2, ordinal, 1},
            {"xAbc", 1, 3, "abc", 0, 3, ordinal, 'A' - 'a'},
            {"xAbc", 1, 3, "abc", 0, 3, ignoreCase, 0},
            {"Abc", 0, 3, "abd", 0, 3, ignoreCase, -1},
            {"b", 0, 1, "a", 0, 1, 0, 1},
            {"abcdef", 3, 3, "def", 0, 3, ordinal, 0},
        };
        for (const Case& c : cases)
            EXPECT_EQ(collation::CompareOrdinalRanges(nullptr, Text(c.a), c.offset1, c.length1, Text(c.b), c.offset2, c.length2, c.options), c.expected)
                << c.a << " " << c.b;
    }

    TEST_F(TextCalls, OrdinalSearch)
    {
        struct Case
        {
            const char* source;
            // Searching backward, start is the last index of the range and count extends
            // downwards. From 5 with count 2 the range is 4 to 5 and "bc" is found at 4; with
            // count 1 it cannot fit, giving -1. An empty value is found at start itself.
            int32_t start, count;
            const char* value;
            int32_t forward;
            int32_t expected;
        };
        const Case cases[] = {
            {"abcabc", 0, 6, "bc", 1, 1},     {"abcabc", 2, 4, "bc", 1, 4},  {"abcabc", 0, 6, "x", 1, -1}, {"abc", 0, 2, "abc", 1, -1},
            {"abcabc", 5, 6, "bc", 0, 4},     {"abcabc", 3, 4, "bc", 0, 1},  {"abcabc", 5, 2, "bc", 0, 4}, {"abcabc", 5, 1, "bc", 0, -1},
            {"abc", 1, 2, "", 1, 1},          {"abc", 3, 0, "", 0, 3},
        };
        for (const Case& c : cases)
            EXPECT_EQ(collation::FindOrdinal(nullptr, Text(c.source), c.start, c.count, Text(c.value), 0, c.forward), c.expected)
                << c.source << " " << c.start << " " << c.count << " " << c.value << " " << c.forward;
    }

    TEST_F(TextCalls, SortKeys)
    {
        KovraClass* sortKeyClass = kovra::vm::translated::ClassOf(kovra::ids::kType_System_Globalization_SortKey);
        auto* key = reinterpret_cast<System_Globalization_SortKey*>(kovra::vm::Object::New(sortKeyClass));
        // The key holds the UTF-16 units low byte first, so U+03A3 becomes 0xA3, 0x03. Later calls
        // reuse the same object and must replace its earlier bytes.
        collation::BuildSortKey(nullptr, key, Text16(u"A\u03A3z"), 0);
        EXPECT_EQ(ElementsOf<uint8_t>(key->key), (std::vector<uint8_t>{0x41, 0, 0xA3, 0x03, 0x7A, 0}));
        collation::BuildSortKey(nullptr, key, Text16(u"A\u03A3z"), 1);
        EXPECT_EQ(ElementsOf<uint8_t>(key->key), (std::vector<uint8_t>{0x61, 0, 0xC3, 0x03, 0x7A, 0}));
        // This option lower-cases as well: U+FF21 becomes U+FF41, stored as 0x41, 0xFF.
        collation::BuildSortKey(nullptr, key, Text16(u"\uFF21"), 0x10000000);
        EXPECT_EQ(ElementsOf<uint8_t>(key->key), (std::vector<uint8_t>{0x41, 0xFF}));
        collation::CreateCollatorNoOp(nullptr, Text("en-US"));
        collation::ReleaseCollatorNoOp(nullptr);
    }
}
