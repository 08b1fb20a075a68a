/*
 * Runs path and string helpers over tables of inputs and expected results. Most rows are edge
 * cases: empty text, doubled or trailing slashes, missing extensions, and limits that are reached
 * or not. Each loop prints its input on failure, so the row that broke can be found. The cases
 * share no state, and rows can be added without touching the loops.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

TEST(Paths, JoinAndTakeApart)
{
    struct Case
    {
        // Helpers with the same signature share one table through this pointer, so a row names the
        // function, its input and its result.
        std::string (*fn)(const std::string&);
        const char* in;
        // Dots count only after the last slash, so "dir.d/name" has no extension.
        // StripLeadingSlash removes a single slash, but leaves "//a" and a lone "/" as they are.
        // GetParentPath ignores a trailing slash, so "a/b/c/" gives "a/b", while
        // GetLastPathComponent does not and gives "" for "a/b/".
        const char* out;
    } unary[] = {
        {GetFileExtension, "dir/name.tar.gz", "gz"}, {GetFileExtension, "dir.d/name", ""},
        {GetFileExtension, ".hidden", "hidden"}, {GetFileExtension, "name.", ""},
        {RemoveFileExtension, "dir/name.tar.gz", "dir/name.tar"}, {RemoveFileExtension, "dir.d/name", "dir.d/name"},
        {RemoveFileExtension, ".hidden", ""},
        {GetLastPathComponent, "a/b/", ""}, {GetLastPathComponent, "a/b/c", "c"}, {GetLastPathComponent, "abc", "abc"},
        {SkipFirstPathComponent, "Scenes/main.level", "main.level"}, {SkipFirstPathComponent, "main", ""},
        {StripLeadingSlash, "/a", "a"}, {StripLeadingSlash, "//a", "//a"}, {StripLeadingSlash, "/", "/"},
        {GetParentPath, "a/b/c", "a/b"}, {GetParentPath, "a/b/c/", "a/b"}, {GetParentPath, "a//b", "a"},
        {GetParentPath, "/a", "/"}, {GetParentPath, "//a", "/"}, {GetParentPath, "a", ""},
        {GetParentPath, "a/", ""}, {GetParentPath, "/", ""}, {GetParentPath, "", ""},
    };
    for (const Case& c : unary)
        EXPECT_EQ(c.fn(c.in), c.out) << c.in;

    // Where both sides bring slashes, one is dropped and the rest stay: two and two become three.
    // An empty side gives the other side alone, with no slash added.
    const char* joins[][3] = {
        {"a", "b", "a/b"}, {"a/", "b", "a/b"}, {"a", "/b", "a/b"}, {"a/", "/b", "a/b"},
        {"a//", "//b", "a///b"}, {"", "b", "b"}, {"a", "", "a"},
    };
    for (auto& j : joins)
        EXPECT_EQ(JoinPath(j[0], j[1]), j[2]) << j[0] << " + " << j[1];

    EXPECT_EQ(AppendFileExtension("a", ""), "a");
    EXPECT_EQ(AppendFileExtension("a", "txt"), "a.txt");

    const char* path = "/root//sub/file";
    // Both slashes after the prefix are skipped, so the result does not start with one. A prefix
    // that does not match gives the whole path back.
    EXPECT_STREQ(SkipPathPrefix(path, "/root", 5, true), "sub/file");
    EXPECT_STREQ(SkipPathPrefix(path, "/nope", 5, true), path);
    // With false as the last argument the text is also found in the middle of the path, and the
    // result starts after it.
    EXPECT_STREQ(SkipPathPrefix(path, "sub", 3, false), "file");
    // A writable array is needed because the conversion changes the text in place.
    char back[] = "a\\b\\c";
    ConvertBackslashesToSlashes(back);
    EXPECT_STREQ(back, "a/b/c");
}

TEST(Paths, NormalForm)
{
    struct Case
    {
        const char* in;
        const char* out;
        // False when ".." climbs above the start. In "a/../../b" the first ".." cancels a and the
        // second has nothing left to cancel, so it stays in "../b". In "/../a" it is dropped at
        // the root, but the answer is still false.
        bool inside;
    } cases[] = {
        {"build/sample/Data", "build/sample/Data", true}, {"./build/sample/Data", "build/sample/Data", true},
        {"build//sample/Data/", "build/sample/Data", true}, {"build/asan/../sample/Data", "build/sample/Data", true},
        {"/w/build/./x/../sample//Data", "/w/build/sample/Data", true}, {"//a", "/a", true},
        {"a/..", ".", true}, {"", ".", true}, {".", ".", true}, {"/", "/", true},
        {"../sample/Data", "../sample/Data", false}, {"a/../../b", "../b", false}, {"/../a", "/a", false},
    };
    for (const Case& c : cases)
    {
        std::string out;
        EXPECT_EQ(NormalizePathName(c.in, out), c.inside) << c.in;
        EXPECT_EQ(out, c.out) << c.in;
        // The form with one argument must give the same text, but it cannot report a path that
        // climbs out.
        EXPECT_EQ(NormalizePathName(c.in), c.out) << c.in;
    }
}

TEST(Strings, CompareSplitTrim)
{
    EXPECT_LT(CompareCaseInsensitive("ABC", "abd"), 0);
    EXPECT_EQ(CompareCaseInsensitive("Abc", "aBC"), 0);
    // 0xFF counts as 255 and sorts after 'a', which is 97; as a signed character it would be -1
    // and sort before it.
    EXPECT_GT(CompareStrings("\xff", "a"), 0) << "bytes compare unsigned";
    EXPECT_TRUE(BeginsWith("abc", ""));
    EXPECT_FALSE(BeginsWith("ab", "abc"));

    const char* csv = ",a,,b,";
    // The length is passed explicitly and covers all six characters. The empty pieces at both ends
    // and between the doubled commas are dropped.
    EXPECT_EQ(Split(csv, 6, ','), (std::vector<std::string>{"a", "b"}));
    struct SplitCase
    {
        const char* text;
        // The limit counts pieces, and the last one keeps the rest uncut: with 2, "a,b,c,d" gives
        // "a" and "b,c,d". Zero means no limit. In "a,,b" with 2 the second comma therefore stays
        // in ",b".
        int maximum;
        std::vector<std::string> pieces;
    } cases[] = {
        {"a,b,c,d", 2, {"a", "b,c,d"}}, {"a,b,c,d", 1, {"a,b,c,d"}}, {"a,b,c,d", 0, {"a", "b", "c", "d"}},
        {"a,,b", 2, {"a", ",b"}}, {"a,", 5, {"a"}}, {"", 3, {}},
    };
    for (const SplitCase& c : cases)
    {
        std::vector<std::string> pieces;
        SplitLimited(c.text, ',', pieces, c.maximum);
        EXPECT_EQ(pieces, c.pieces) << c.text << " max " << c.maximum;
    }
    EXPECT_EQ(Trim("  x y  ", " "), "x y");
    EXPECT_EQ(Trim("   ", " "), "");
    // An empty second part adds no separator, so lists can be joined without a dangling ", ".
    EXPECT_EQ(JoinWithSeparator("a", ", ", ""), "a");
    EXPECT_EQ(JoinWithSeparator("a", ", ", "b"), "a, b");
}

TEST(Strings, NumbersVersionsAndHex)
{
    int consumed = 0;
    // The count tells the caller where parsing stopped: five characters here, before the x.
    EXPECT_FLOAT_EQ(SimpleStringToFloat("-12.5x", &consumed), -12.5f);
    EXPECT_EQ(consumed, 5);
    // Exponents are not understood, so parsing stops at the e and yields 1 rather than 1000.
    EXPECT_FLOAT_EQ(SimpleStringToFloat("1e3", &consumed), 1.0f);
    EXPECT_EQ(consumed, 1);
    EXPECT_FLOAT_EQ(SimpleStringToFloat("3.", &consumed), 3.0f);
    EXPECT_EQ(consumed, 2);

    struct Version
    {
        const char* text;
        // Decimal digits are stored as hex digits: two for the major number, one each for the next
        // two, one for the release letter, and three for the last number. "10.2.3b12" becomes 10,
        // 2, 3, 6 for b, and 012. The letter p gives A and f gives 8, which is also used when no
        // letter follows; an unknown letter gives 0.
        uint32_t value;
    } versions[] = {
        {"4.6.2p3", 0x0462A003u}, {"10.2.3b12", 0x10236012u}, {"5", 0x05008000u}, {"5.3", 0x05308000u},
        {"5.", 0x05008000u}, {"", 0u}, {"2.6.1f3", 0x02618003u}, {"1.2.3x9", 0x01230009u},
    };
    for (const Version& v : versions)
        EXPECT_EQ(VersionStringToNumber(v.text), v.value) << v.text;

    uint8_t bytes[2];
    // The 2 counts bytes written, not characters read, so four hex digits are consumed.
    HexStringToBytes("0aFf", 2, bytes);
    EXPECT_EQ(bytes[0], 0x0A);
    EXPECT_EQ(bytes[1], 0xFF);
    EXPECT_EQ(BytesToHexString(bytes, 2), "0aff");
    EXPECT_EQ(IntToString(-42), "-42");
    EXPECT_EQ(StringToLong("  -17x"), -17);
}

TEST(Strings, FormatStringIsCut)
{
    const std::string big(20000, 'x');
    // Output longer than 10239 characters is cut to that length and still returned, so callers
    // cannot expect long text to arrive whole.
    const std::string out = FormatString("%s", big.c_str());
    EXPECT_EQ(out.size(), 10239u);
    EXPECT_EQ(FormatString("%d-%s", 3, "a"), "3-a");
}
