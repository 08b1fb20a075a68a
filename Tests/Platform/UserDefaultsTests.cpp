/*
 * Tests a preferences store that keeps typed values under string keys and saves them as one text
 * file. Most tests point the shared store at a path in a temporary folder, set or look up values
 * and compare the file's bytes after Synchronize; Parse and Serialize are also driven directly.
 * The failure cases share one rule: an unreadable file counts as empty and survives under a
 * .damaged name, and a failed write leaves the previous file as it was.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <climits>
#include <cmath>
#include <csignal>
#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/System/PlatformUserDefaults.h"
#include "Tests/VirtualFileSystem/TestFolder.h"

namespace
{
// A file that cannot be opened gives the empty string, the same as an empty file, so a comparison
// with "" also covers a file that does not exist yet.
std::string FileText(const std::string& path)
{
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb"))
    {
        char buffer[256];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
            text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

void PutFile(const std::string& path, const std::string& text)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

// The store on a file at path that holds one written value.
PlatformUserDefaults& StoreWithOneValue(const std::string& path)
{
    PlatformUserDefaults& defaults = PlatformUserDefaults::Standard();
    // The store is one shared object, so each test relies on this call to drop the values that
    // belonged to the previous path.
    defaults.SetFilePath(path);
    defaults.SetValue("a", PlatformDefaultsValue::Integer(1));
    EXPECT_TRUE(defaults.Synchronize());
    return defaults;
}

// Entries in byte order of their keys.
const char kThreeValues[] =
    "PalvoPreferences 1\n"
    "int i 4:Lvl_ 7\n"
    "str 4:name 6:a b\nc!\n"
    "real d 1:r 0.5\n"
    "end\n";
}

TEST(UserDefaults, FileTextIsLengthPrefixedAndEndsWithTheMark)
{
    TestFolder folder;
    const std::string path = folder / "Preferences/player.prefs";
    PlatformUserDefaults& defaults = PlatformUserDefaults::Standard();
    defaults.SetFilePath(path);
    // The keys are set as name, Lvl_, r but written as Lvl_, name, r, since an upper case L sorts
    // before the lower case letters. Lengths count bytes: "a b\nc!" is written as 6:, and its
    // newline needs no escape because the reader goes by the length.
    defaults.SetValue("name", PlatformDefaultsValue::String("a b\nc!"));
    defaults.SetValue("Lvl_", PlatformDefaultsValue::Integer(7, 'i'));
    defaults.SetValue("r", PlatformDefaultsValue::Real(0.5));
    EXPECT_EQ(FileText(path), "");  // nothing on disk before synchronising
    ASSERT_TRUE(defaults.Synchronize());
    EXPECT_EQ(FileText(path), kThreeValues);
    struct stat st;
    ASSERT_EQ(::stat((folder / "Preferences").c_str(), &st), 0);
    // The test never makes the Preferences folder itself, so the store must create it, open to its
    // owner only.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(UserDefaults, StoredFileReadsBackEveryKind)
{
    TestFolder folder;
    const std::string path = folder / "player.prefs";
    PutFile(path, kThreeValues);
    PlatformUserDefaults& defaults = PlatformUserDefaults::Standard();
    defaults.SetFilePath(path);
    EXPECT_EQ(defaults.ValueForKey("name").text, "a b\nc!");
    EXPECT_EQ(defaults.ValueForKey("Lvl_").kind, PlatformDefaultsValue::kInteger);
    EXPECT_EQ(defaults.ValueForKey("Lvl_").integer, 7);
    EXPECT_EQ(defaults.ValueForKey("Lvl_").typeCode, 'i');
    EXPECT_EQ(defaults.ValueForKey("r").kind, PlatformDefaultsValue::kReal);
    EXPECT_EQ(defaults.ValueForKey("r").real, 0.5);
    EXPECT_EQ(defaults.ValueForKey("missing").kind, PlatformDefaultsValue::kNone);
}

TEST(UserDefaults, DamagedFilesReadAsEmptyAndAreKeptAside)
{
    const std::string good = kThreeValues;
    // Each text breaks one rule of the format. For example, 99:ab promises more bytes than are
    // left, and "int d" pairs the integer kind with the type code that reals use.
    const struct
    {
        const char* name;
        std::string text;
    } cases[] = {
        {"cut in a value", good.substr(0, good.size() - 10)},
        {"no end mark", good.substr(0, good.size() - 4)},
        {"length past the end", "PalvoPreferences 1\nstr 4:name 99:ab\nend\n"},
        {"bytes after the end", good + "x"},
        {"wrong header", "PalvoPreferences 2\nend\n"},
        {"unknown kind", "PalvoPreferences 1\nbool 1:a 1\nend\n"},
        {"integer code of a float", "PalvoPreferences 1\nint d 1:a 1\nend\n"},
        {"not a number", "PalvoPreferences 1\nint i 1:a 1x\nend\n"},
        {"empty", ""},
    };
    for (const auto& c : cases)
    {
        std::map<std::string, PlatformDefaultsValue> values;
        // The map must come back empty even if entries before the damage were well formed: with
        // "bytes after the end" all three values parse before the extra x is met.
        EXPECT_FALSE(PlatformUserDefaults::Parse(c.text, values)) << c.name;
        EXPECT_TRUE(values.empty()) << c.name;
    }

    TestFolder folder;
    const std::string path = folder / "player.prefs";
    // Dropping 10 bytes removes "r 0.5\nend\n", so the text stops right after "real d 1:" while
    // two complete entries stand before it.
    const std::string truncated = good.substr(0, good.size() - 10);
    PutFile(path, truncated);
    PlatformUserDefaults& defaults = PlatformUserDefaults::Standard();
    defaults.SetFilePath(path);
    ::testing::internal::CaptureStderr();
    // The path was set before the capture began, so the exact match on the message below shows
    // that the file is read at the first lookup and that two lookups report the damage once.
    EXPECT_EQ(defaults.ValueForKey("Lvl_").kind, PlatformDefaultsValue::kNone);
    EXPECT_EQ(defaults.ValueForKey("name").kind, PlatformDefaultsValue::kNone);
    const std::string messages = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(messages, "palvo: the preferences file '" + path + "' is damaged; starting with empty preferences\n");
    // Writing keeps the damaged file aside instead of writing over it.
    defaults.SetValue("k", PlatformDefaultsValue::String("v"));
    ASSERT_TRUE(defaults.Synchronize());
    EXPECT_EQ(FileText(path + ".damaged"), truncated);
    // Nothing from the damaged file is carried over, not even its intact entries.
    EXPECT_EQ(FileText(path), "PalvoPreferences 1\nstr 1:k 1:v\nend\n");
}

TEST(UserDefaults, AFailedWriteLeavesTheOldFileAndNoTemporary)
{
    TestFolder folder;
    const std::string path = folder / "player.prefs";
    PlatformUserDefaults& defaults = StoreWithOneValue(path);
    const std::string before = FileText(path);

    // Files may not grow past 64 bytes: the new text cannot be written, even by root.
    struct rlimit old;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that Synchronize can report.
    const sighandler_t previous = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be restored
    // without privileges.
    small.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    defaults.SetValue("long", PlatformDefaultsValue::String(std::string(200, 'x')));
    // The result is kept for later because the limit holds for the whole process: it is lifted
    // again before any check might write output.
    const bool wrote = defaults.Synchronize();
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, previous);

    EXPECT_FALSE(wrote);
    EXPECT_EQ(FileText(path), before);
    int files = 0;
    if (DIR* dir = ::opendir(folder.Path().c_str()))
    {
        // Adds one for each name that does not start with a dot, which leaves out the . and ..
        // entries. The preferences file alone gives 1.
        while (dirent* entry = ::readdir(dir))
            files += entry->d_name[0] != '.';
        ::closedir(dir);
    }
    EXPECT_EQ(files, 1);
    // The value stays pending and is written once writing works again.
    EXPECT_TRUE(defaults.Synchronize());
    EXPECT_NE(FileText(path).find("str 4:long 200:"), std::string::npos);
}

// Only a regular file of at most 16 MiB is read: a device or a FIFO at the path would block or
// never end. Whatever is there is reported, read as empty and kept aside when the store is written.
TEST(UserDefaults, PathsThatAreNoPreferencesFileAreRefusedAndKeptAside)
{
    TestFolder folder;
    const struct
    {
        const char* name;
        const char* reason;
    } cases[] = {
        {"link-to-dev-zero", "not a regular file"},
        {"fifo", "not a regular file"},
        {"folder", "Is a directory"},
        {"larger-than-the-limit", "larger than the limit of 16 MiB"},
    };
    for (const auto& c : cases)
    {
        const std::string path = folder / (std::string(c.name) + ".prefs");
        const std::string name = c.name;
        // The link leads to a device, so the expected reason shows that the kind of the target
        // counts and not that of the link.
        if (name == "link-to-dev-zero")
            ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0);
        else if (name == "fifo")
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        else if (name == "folder")
            ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
        else
        {
            // The file starts with a valid store and is then stretched to 16777217 bytes, one more
            // than 16 MiB, so its size is the reason for refusing it.
            PutFile(path, kThreeValues);
            ASSERT_EQ(::truncate(path.c_str(), (16 << 20) + 1), 0);
        }
        PlatformUserDefaults& defaults = PlatformUserDefaults::Standard();
        defaults.SetFilePath(path);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(defaults.ValueForKey("Lvl_").kind, PlatformDefaultsValue::kNone) << c.name;
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "palvo: cannot read the preferences file '" + path + "': " + c.reason + "; starting with empty preferences\n");
        defaults.SetValue("k", PlatformDefaultsValue::String("v"));
        // This has to be an assertion: if the FIFO or the device link were still at the path,
        // reading it on the next line would block or never end.
        ASSERT_TRUE(defaults.Synchronize()) << c.name;
        EXPECT_EQ(FileText(path), "PalvoPreferences 1\nstr 1:k 1:v\nend\n") << c.name;
        struct stat aside;
        // lstat looks at the moved link itself, where stat would follow it to the device.
        EXPECT_EQ(::lstat((path + ".damaged").c_str(), &aside), 0) << c.name;
    }
}

TEST(UserDefaults, AStoreLargerThanTheLimitIsNotWritten)
{
    TestFolder folder;
    const std::string path = folder / "player.prefs";
    PlatformUserDefaults& defaults = StoreWithOneValue(path);
    const std::string before = FileText(path);
    // The value alone is exactly 16 MiB, so the header, key and length around it take the file
    // over the limit.
    defaults.SetValue("big", PlatformDefaultsValue::String(std::string(16 << 20, 'x')));
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(defaults.Synchronize());
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("more than the limit of 16 MiB"), std::string::npos);
    EXPECT_EQ(FileText(path), before);
}

// Whatever a value holds, the file written for it reads back: a number the parser refused would
// cost every other preference with it.
TEST(UserDefaults, ExtremeNumbersReadBackAsWritten)
{
    // These are the smallest subnormal, the subnormal just below the normal range with a minus
    // sign, the largest finite double and negative zero. Conversions such as strtod may report a
    // range error for subnormals even though the value is usable.
    const double reals[] = {4.9406564584124654e-324, -2.2250738585072009e-308, 1.7976931348623157e308, -0.0};
    for (double real : reals)
    {
        std::map<std::string, PlatformDefaultsValue> values{{"r", PlatformDefaultsValue::Real(real)},
                                                            {"i", PlatformDefaultsValue::Integer(INT64_MIN)}};
        std::map<std::string, PlatformDefaultsValue> again;
        ASSERT_TRUE(PlatformUserDefaults::Parse(PlatformUserDefaults::Serialize(values), again)) << real;
        EXPECT_EQ(again["r"].real, real);
        // Negative zero compares equal to zero, so the comparison above cannot notice a lost sign.
        EXPECT_EQ(std::signbit(again["r"].real), std::signbit(real));
        EXPECT_EQ(again["i"].integer, INT64_MIN);
    }
    std::map<std::string, PlatformDefaultsValue> values;
    // 1e999 is beyond the largest double, about 1.8e308.
    EXPECT_FALSE(PlatformUserDefaults::Parse("PalvoPreferences 1\nreal d 1:r 1e999\nend\n", values)) << "an overflow is no number";
}
