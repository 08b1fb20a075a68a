/*
 * Exercises the process-level services of the runtime: environment variables, locale, random
 * bytes, executable path, library loading, stack walks, clocks and time zones. Much of this state
 * belongs to the whole process, such as the TZ, LANG and LC_ALL variables, so a test sets what it
 * needs before it asks. The home folder test runs in a fresh process because its cached value
 * cannot be undone. Library tests end with CloseAll, after which their handles and function
 * pointers are no longer used.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <unistd.h>

#include "libkovra/os/Environment.h"
#include "libkovra/os/Time.h"
#include "Tests/Common/FreshProcess.h"

using namespace kovra::os;

// Setting a variable to an empty string removes it: getenv gives null, while
// GetEnvironmentVariable reports a missing variable as "". Without HOME the home folder is "/",
// and that fallback is not cached, so the next HOME is picked up; once a real value is read, later
// changes to HOME are ignored.
TEST(Environment, VariablesAndHome)
{
    // The home folder is cached once per process: checked in a fresh one (which also keeps HOME).
    PALVO_EXPECT_IN_FRESH_PROCESS({
        Environment::SetEnvironmentVariable("KOVRA_TEST_VAR", "value");
        EXPECT_EQ(Environment::GetEnvironmentVariable("KOVRA_TEST_VAR"), "value");
        Environment::SetEnvironmentVariable("KOVRA_TEST_VAR", "");
        EXPECT_EQ(getenv("KOVRA_TEST_VAR"), nullptr);
        EXPECT_EQ(Environment::GetEnvironmentVariable("KOVRA_TEST_VAR"), "");

        unsetenv("HOME");
        EXPECT_EQ(Environment::GetHomeDirectory(), "/");
        // An empty cache is read again on the next request.
        setenv("HOME", "/home/kovra", 1);
        EXPECT_EQ(Environment::GetHomeDirectory(), "/home/kovra");
        setenv("HOME", "/elsewhere", 1);
        EXPECT_EQ(Environment::GetHomeDirectory(), "/home/kovra");

        EXPECT_GE(Environment::GetProcessorCount(), 1);
        EXPECT_FALSE(Environment::GetSystemRelease().empty());
        EXPECT_EQ(Environment::GetEmptyFolderPath(), "");
        EXPECT_STREQ(Locale::GetCharacterSetName(), "UTF-8");
    });
}

TEST(Environment, Locale)
{
    struct Case
    {
        // Null means that LC_ALL is unset for the case; when set, it wins over LANG. "C" and
        // values holding a slash or a space give an empty locale.
        const char* lcAll;
        const char* lang;
        std::string expected;
    };
    const Case cases[] = {
        {nullptr, "en_GB.UTF-8", "en_GB.UTF-8"},
        {"fi_FI.ISO-8859-1", "en_GB.UTF-8", "fi_FI.ISO-8859-1"},
        {nullptr, "C", ""},
        {nullptr, "/usr/share/locale", ""},
        {nullptr, "en US", ""},
    };
    for (const Case& c : cases)
    {
        // The unset branch matters: without it, the fi_FI value of the second case would hide LANG
        // in the cases after it.
        c.lcAll ? setenv("LC_ALL", c.lcAll, 1) : unsetenv("LC_ALL");
        setenv("LANG", c.lang, 1);
        EXPECT_EQ(Locale::GetLocale(), c.expected) << c.lang;
    }
    unsetenv("LC_ALL");
    unsetenv("LANG");
    EXPECT_EQ(Locale::GetLocale(), ""); // the C library's default locale is "C"
}

TEST(Environment, RandomBytes)
{
    EXPECT_TRUE(RandomBytes::Open());
    intptr_t provider = RandomBytes::CreateProvider();
    ASSERT_NE(provider, RandomBytes::kNoProvider);
    uint8_t a[64] = {}, b[64] = {};
    EXPECT_TRUE(RandomBytes::Fill(provider, sizeof(a), a));
    EXPECT_TRUE(RandomBytes::Fill(provider, sizeof(b), b));
    // Two independent 64-byte fills are equal with a chance of 1 in 2^512, so a match means that
    // the buffers were not filled with fresh data.
    EXPECT_NE(memcmp(a, b, sizeof(a)), 0);
    // A number that was not handed out by CreateProvider is refused.
    EXPECT_FALSE(RandomBytes::Fill(provider + 1000, sizeof(a), a));
    RandomBytes::Release(provider);
}

TEST(Environment, ExecutableAndImage)
{
    std::string path = Path::GetExecutablePath();
    // The test depends on the name of the test executable, so renaming that target means changing
    // this string.
    EXPECT_NE(path.find("KovraOsTests"), std::string::npos) << path;
    // The executable is position independent, so it is loaded at a nonzero offset.
    EXPECT_NE(Image::GetLoadSlide(), 0);
}

TEST(Environment, LibraryNameForms)
{
    const char* dir = getenv("PALVO_TEST_TMP");
    // The process id keeps test runs that go on at the same time out of each other's folder.
    std::string base = std::string(dir != nullptr ? dir : "/tmp") + "/kovra-native-" + std::to_string(getpid());
    std::string cmd = "mkdir -p '" + base + "' && cp '" KOVRA_TEST_NATIVE_LIBRARY "' '" + base + "/native.dylib'";
    ASSERT_EQ(system(cmd.c_str()), 0);

    // Only "native.dylib" exists: the ".dll" name is found on the second pass without its extension.
    void* handle = LibraryLoader::Load(base + "/native.dll");
    ASSERT_NE(handle, nullptr);
    auto answer = reinterpret_cast<int (*)()>(LibraryLoader::FindSymbol(handle, "kovra_test_native_answer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    // Asking without an extension finds the same file and returns the handle already held, not a
    // second one.
    EXPECT_EQ(LibraryLoader::Load(base + "/native"), handle);
    EXPECT_EQ(LibraryLoader::Load(base + "/absent.dll"), nullptr);
    // The library is closed before its folder is removed; answer must not be called from here on.
    LibraryLoader::CloseAll();
    (void)system(("rm -rf '" + base + "'").c_str());
}

TEST(Environment, InternalNamesTheProcessImage)
{
    // The program's own functions (here the C library's, in its global scope), with no file of
    // that name looked for.
    void* handle = LibraryLoader::Load("__Internal");
    ASSERT_NE(handle, nullptr);
    EXPECT_NE(LibraryLoader::FindSymbol(handle, "malloc"), nullptr);
    // An unknown name gives null even though the whole process image is searched.
    EXPECT_EQ(LibraryLoader::FindSymbol(handle, "kovra_no_such_function_anywhere"), nullptr);
    EXPECT_EQ(LibraryLoader::Load("__Internal"), handle);
    LibraryLoader::CloseAll();
}

namespace
{
// Returning false ends the walk. The first frame makes the count 1 and goes on, the second makes
// it 2 and stops.
bool CountFrame(void*, void* count)
{
    return ++*static_cast<int*>(count) < 2;
}
}

TEST(Environment, StackWalkStopsWhenAsked)
{
    int count = 0;
    StackWalker::Walk(CountFrame, &count, true);
    EXPECT_EQ(count, 2);
    void* innermost = nullptr;
    StackWalker::Walk([](void* address, void* out) {
        *static_cast<void**>(out) = address;
        // Stopping at once leaves the first visited address in out. The two walks differ only in
        // the flag, so different addresses show that it picks the end the walk starts from.
        return false;
    }, &innermost, true);
    void* outermost = nullptr;
    StackWalker::Walk([](void* address, void* out) {
        *static_cast<void**>(out) = address;
        return false;
    }, &outermost, false);
    EXPECT_NE(innermost, nullptr);
    EXPECT_NE(innermost, outermost);
}

TEST(Clocks, TicksAndMilliseconds)
{
    int64_t unixTicks = Time::GetMonotonicTicks();
    int64_t calendar = Time::GetCalendarTicks();
    EXPECT_GT(unixTicks, 16000000000000000LL); // after 2020
    // The constant is the distance between the zero points of the two clocks. The calendar is read
    // second, so the difference cannot fall below it unless the clock is set back; ten seconds of
    // slack allow for a slow machine.
    EXPECT_GE(calendar - unixTicks, 621355968000000000LL);
    EXPECT_LT(calendar - unixTicks, 621355968000000000LL + 10 * kTicksPerSecond);
    uint32_t first = Time::GetMonotonicMilliseconds();
    usleep(20000);
    // Unsigned subtraction stays right even if the 32-bit counter wraps between the two reads.
    // There is no upper bound, since a sleep may overrun.
    uint32_t elapsed = Time::GetMonotonicMilliseconds() - first;
    EXPECT_GE(elapsed, 20u);
}

namespace
{
// tzset makes the C library read TZ again. The zone stays set for the rest of the process, so each
// time zone test calls this first.
void UseZone(const char* zone)
{
    setenv("TZ", zone, 1);
    tzset();
}
}

TEST(TimeZones, ZoneWithDaylightSaving)
{
    UseZone("Europe/Berlin");
    int64_t values[4] = {};
    std::string names[2];
    EXPECT_EQ(TimeZone::GetTimeZoneData(2015, values, names), 1);
    EXPECT_EQ(names[0], "CET");
    EXPECT_EQ(names[1], "CEST");
    // The values are the start and end of daylight saving, the standard offset from UTC and the
    // extra daylight offset, in 100-ns ticks. Each change is given on the clock in force just
    // before it. One hour is 3600 * 10,000,000 = 36000000000.
    EXPECT_EQ(values[0], 635631912000000000LL); // 2015-03-29 02:00 local clock
    EXPECT_EQ(values[1], 635813388000000000LL); // 2015-10-25 03:00 local clock
    EXPECT_EQ(values[2], 36000000000LL);
    EXPECT_EQ(values[3], 36000000000LL);
}

TEST(TimeZones, ZoneWithoutDaylightSaving)
{
    UseZone("Asia/Tokyo");
    // The nonzero start values show that the zeros below are really written. Tokyo's nine hours
    // are 32400 s, or 324000000000 ticks, and the standard name fills both name slots.
    int64_t values[4] = {1, 2, 3, 4};
    std::string names[2] = {"x", "y"};
    TimeZone::GetTimeZoneData(2015, values, names);
    EXPECT_EQ(names[0], "JST");
    EXPECT_EQ(names[1], "JST");
    EXPECT_EQ(values[0], 0);
    EXPECT_EQ(values[1], 0);
    EXPECT_EQ(values[2], 324000000000LL);
    EXPECT_EQ(values[3], 0);
}

TEST(TimeZones, YearsOutsideTheRangeGiveOnlyNames)
{
    UseZone("Asia/Tokyo");
    for (int year : {1969, 2038})
    {
        int64_t values[4] = {1, 2, 3, 4};
        std::string names[2];
        TimeZone::GetTimeZoneData(year, values, names);
        EXPECT_EQ(names[0], "JST");
        EXPECT_EQ(names[1], "JST");
        // The four numbers keep what the caller put there, so a caller must not read them as
        // results for such a year.
        EXPECT_EQ(values[0], 1);
        EXPECT_EQ(values[1], 2);
        EXPECT_EQ(values[2], 3);
        EXPECT_EQ(values[3], 4);
    }
}
