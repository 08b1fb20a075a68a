/*
 * Checks command-line lookup, hashing, GUID text, folder creation and preferences through free
 * functions that work on process-wide state. The command-line cases install a made-up argument
 * list with SetArgs before they query, and a later call replaces the list the queries see. The
 * folder cases work below a directory that TempRoot names and clears first, and they delete it as
 * their last step. Because arguments, log settings, the console callback and preferences outlive a
 * single statement, the order of lines inside a case matters.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"
#include "Runtime/Utilities/Hashes.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
// The static vector keeps the pointer array alive after the call returns, until the next call
// overwrites it. The strings are not copied, so callers must pass text that lives as long, as
// string literals do.
void SetArgs(const std::vector<const char*>& args)
{
    static std::vector<const char*> storage;
    storage = args;
    SetupArgv(static_cast<int>(storage.size()), storage.data());
}

// Names a folder but does not create it. The process id keeps test programs running side by side
// apart, and the delete clears what an earlier process with the same id may have left.
std::string TempRoot(const char* name)
{
    const char* base = std::getenv("PALVO_TEST_TMP");
    std::string root = std::string(base != nullptr ? base : "/tmp") + "/" + name + "-" + std::to_string(::getpid());
    DeleteFileOrDirectory(root);
    return root;
}
}

TEST(CommandLine, OptionsAndValues)
{
    // Option names match without regard to case. The values of an option run up to the next
    // argument with a dash, so -x collects a and b and stops at -y.
    SetArgs({"player", "-BATCHMODE", "-x", "a", "b", "-y", "c", "--automated", "automated"});
    EXPECT_TRUE(HasCommandLineArgument("batchmode"));
    EXPECT_FALSE(HasCommandLineArgument("automated")) << "two dashes or none are not the option";
    EXPECT_FALSE(IsInteractiveRun());
    EXPECT_EQ(GetValuesForCommandLineArgument("x"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(GetFirstValueForCommandLineArgument("y"), "c");
    EXPECT_EQ(GetFirstValueForCommandLineArgument("missing"), "");
    EXPECT_TRUE(GetValuesForCommandLineArgument("batchmode").empty());

    SetArgs({"player"});
    EXPECT_TRUE(IsInteractiveRun());
    EXPECT_FALSE(IsNativeTestRun());
}

TEST(CommandLine, StackTraceLogTypeIsComparedExactly)
{
    // Gives the setting a known start that none of the lists below asks for, so "none" in lower
    // case can be seen to leave it alone. The last list relies on the value None set by the one
    // before it.
    SetStackTraceLogType(kStackTraceLogScriptOnly);
    SetArgs({"player", "-stackTraceLogType", "none"});
    EXPECT_EQ(GetStackTraceLogType(), kStackTraceLogScriptOnly);
    SetArgs({"player", "-stackTraceLogType", "Full"});
    EXPECT_EQ(GetStackTraceLogType(), kStackTraceLogFull);
    SetArgs({"player", "-stackTraceLogType", "None"});
    EXPECT_EQ(GetStackTraceLogType(), kStackTraceLogNone);
    SetArgs({"player", "-stackTraceLogType"});
    EXPECT_EQ(GetStackTraceLogType(), kStackTraceLogNone) << "an option without its value changes nothing";
}

TEST(Hashes, CrcFnvAndGuidText)
{
    const char digits[] = "123456789";
    // 0xCBF43926 is the well-known CRC-32 check value for the digits 1 to 9.
    EXPECT_EQ(CRC32End(CRC32Update(CRC32Begin(), digits, 9)), 0xCBF43926u);
    // Feeding the same text as 4 and then 5 bytes must give the same result, so the running value
    // carries everything needed between updates.
    EXPECT_EQ(CRC32End(CRC32Update(CRC32Update(CRC32Begin(), digits, 4), digits + 4, 5)), 0xCBF43926u);

    // The empty text is the mix of the offset basis alone.
    uint32_t h = 0x811C9DC5u;
    // These closing steps must run in exactly this order, since each one works on the result of
    // the one before.
    h += h << 13; h ^= h >> 7; h += h << 3; h ^= h >> 17; h += h << 5;
    EXPECT_EQ(HashStringFNVMixed(""), h);
    EXPECT_NE(HashStringFNVMixed("Horizontal"), HashStringFNVMixed("Vertical"));
    // Bytes above 0x7F are widened as signed characters.
    uint32_t hi = 0x811C9DC5u;
    hi = (hi ^ 0xFFFFFF80u) * 16777619u;
    hi += hi << 13; hi ^= hi >> 7; hi += hi << 3; hi ^= hi >> 17; hi += hi << 5;
    EXPECT_EQ(HashStringFNVMixed("\x80"), hi);

    GUID g;
    // Each 32-bit word is written lowest hex digit first: 0x000000AB becomes ba000000 and
    // 0x12345678 becomes 87654321. The other two words are not set here, so the expected zeros
    // also depend on a new GUID starting out cleared.
    g.data[0] = 0x000000AB;
    g.data[1] = 0x12345678;
    EXPECT_EQ(GUIDToString(g), "ba000000876543210000000000000000");
    EXPECT_NE(GUIDToString(NewGUID()), GUIDToString(NewGUID()));
}

TEST(FileHelpers, CreateDirectoryRecursiveAndTemporaryFolders)
{
    const std::string root = TempRoot("dirs");
    EXPECT_TRUE(CreateDirectoryRecursive(root + "/a/b/c"));
    EXPECT_TRUE(IsDirectory(root + "/a/b/c"));
    EXPECT_TRUE(CreateDirectoryRecursive(root + "/a/b/c")) << "an existing folder answers true";
    EXPECT_TRUE(CreateDirectoryRecursive(""));

    // The unnamed stream closes at the end of the statement, so the file is on disk before the
    // next line. Its parent folder exists because of the recursive creation above.
    std::ofstream(root + "/file") << "x";
    EXPECT_FALSE(CreateDirectoryRecursive(root + "/file")) << "a plain file is in the way";
    EXPECT_FALSE(CreateDirectoryRecursive(root + "/file/sub"));

    // The name is the given prefix plus 32 characters, the length of a GUID's text. The second
    // argument limits the attempts, which is why 3 gives three warnings further down.
    const std::string temp = CreateTemporaryCacheFolder(root + "/cache-", 100);
    ASSERT_FALSE(temp.empty());
    EXPECT_TRUE(IsDirectory(temp));
    EXPECT_EQ(temp.size(), (root + "/cache-").size() + 32);

    // A base inside a plain file cannot take a folder: every attempt fails and logs a warning.
    std::vector<std::string> lines;
    // A lambda used as a plain function pointer cannot capture, so it reaches the local list
    // through this static pointer.
    static std::vector<std::string>* sink;
    sink = &lines;
    SetConsoleLogCallback([](int, const char* format, va_list args) {
        char buffer[1024];
        std::vsnprintf(buffer, sizeof(buffer), format, args);
        sink->push_back(buffer);
        return 0;
    });
    EXPECT_EQ(CreateTemporaryCacheFolder(root + "/file/x-", 3), "");
    // The callback goes before the first ASSERT, which leaves the test when it fails; otherwise
    // later output would be written to a destroyed vector.
    SetConsoleLogCallback(nullptr);
    ASSERT_EQ(lines.size(), 3u);
    // Searching backwards from position 0 can match only at the start, so this is a "begins with"
    // check.
    EXPECT_EQ(lines[0].rfind("Failed to create temporary cache directory '", 0), 0u);
    DeleteFileOrDirectory(root);
}

// Test processes that share a parent folder make it at the same moment: whoever loses the race
// still finds the folder there, which is all the caller asked for.
TEST(FileHelpers, CreateDirectoryRecursiveRacingItselfAnswersTrue)
{
    const std::string root = TempRoot("race");
    constexpr int kThreads = 8;
    for (int round = 0; round < 50; ++round)
    {
        // The round number gives every round a path that does not exist yet, so all its levels
        // have to be made again under contention.
        const std::string path = root + "/" + std::to_string(round) + "/a/b";
        std::atomic<int> ready{0};
        std::atomic<int> failed{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i)
        {
            // Capturing by reference is sound because the threads are joined before path, ready
            // and failed go out of scope.
            threads.emplace_back([&] {
                ready.fetch_add(1);
                // Spins until all eight threads have arrived, so that they make their calls as
                // close together as possible.
                while (ready.load() < kThreads)
                {
                }
                // Both the recursive and the single-level call are raced, and a thread counts as
                // failed if either answers false.
                if (!CreateDirectoryRecursive(path) || !CreateFolder(path + "/c"))
                    failed.fetch_add(1);
            });
        }
        for (std::thread& t : threads)
            t.join();
        ASSERT_EQ(failed.load(), 0) << "round " << round;
        EXPECT_TRUE(IsDirectory(path + "/c"));
    }
    DeleteFileOrDirectory(root);
}

TEST(FileHelpers, PreferencesAndFileTime)
{
    // Needs a store in which "k" has not been set yet, so that the default comes back.
    EXPECT_TRUE(GetBoolPreference("k", true));
    SetBoolPreference("k", false);
    EXPECT_FALSE(GetBoolPreference("k", true));
    // Strings and bools share one store under the same key, so this overwrites the false written
    // above.
    SetStringPreference("k", "maybe");
    EXPECT_TRUE(GetBoolPreference("k", true)) << "anything but yes/no gives the default";

    FileTime t;
    // The low 32 bits, 0x56789ABC, go to low, and the bits above them leave 0x1234 in high.
    FileTimeFromSeconds(0x0000123456789ABCLL, t);
    EXPECT_EQ(t.high, 0x1234);
    EXPECT_EQ(t.reserved, 0);
    EXPECT_EQ(t.low, 0x56789ABCu);
}
