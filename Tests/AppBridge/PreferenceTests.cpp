/*
 * Values go into the process-wide defaults store and are read back through the player preference
 * functions, which decide how keys are spelled and which stored kinds answer which getter. Each
 * test first points the shared store at a file in its own temporary folder. The second test writes
 * in a child process and reads in the parent, so the value has to travel through the file.
 */
#include <gtest/gtest.h>

#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "Platform/System/PlatformUserDefaults.h"
#include "Runtime/Utilities/PlayerPreferences.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"
#include "Tests/VirtualFileSystem/TestFolder.h"

TEST(PlayerPreferences, KeysAndValueKindsFollowTheStoreRules)
{
    TestFolder folder;
    PlatformUserDefaults& defaults = PlatformUserDefaults::Standard();
    defaults.SetFilePath(folder / "player.prefs");
    EXPECT_EQ(MakePlayerPreferenceKey("a@@b@"), "a__b_");
    EXPECT_EQ(GetPlayerPreferenceInt("empty", -3), -3);  // an empty store answers the default
    EXPECT_EQ(GetPlayerPreferenceString("empty", "d"), "d");

    EXPECT_TRUE(SetPlayerPreferenceString("user@name", "ann"));
    EXPECT_EQ(GetPlayerPreferenceString("user_name", ""), "ann");  // visible at once, same key
    // A result of 99 or "dflt" means the stored kind does not answer that getter: a real is not
    // rounded to an int, and the text "5" is not parsed.
    const struct
    {
        PlatformDefaultsValue stored;
        int asInt;
        std::string asString;
    } cases[] = {
        {PlatformDefaultsValue::Integer(42, 'i'), 42, "dflt"},
        {PlatformDefaultsValue::Integer(0x100000005LL, 'q'), 5, "dflt"},  // narrowed to 32 bits
        {PlatformDefaultsValue::Integer(-1, 'c'), -1, "dflt"},
        {PlatformDefaultsValue::Real(2.0), 99, "dflt"},
        {PlatformDefaultsValue::Real(2.0f, 'f'), 99, "dflt"},
        {PlatformDefaultsValue::String("5"), 99, "5"},
    };
    for (const auto& c : cases)
    {
        defaults.SetValue("k", c.stored);
        EXPECT_EQ(GetPlayerPreferenceInt("k", 99), c.asInt) << c.stored.kind << " " << c.stored.integer;
        EXPECT_EQ(GetPlayerPreferenceString("k", "dflt"), c.asString) << c.stored.kind;
    }
    // The engine's booleans are the texts "yes" and "no".
    SetBoolPreference("StatsDone", true);
    EXPECT_EQ(GetPlayerPreferenceString("StatsDone", ""), "yes");
    EXPECT_TRUE(GetBoolPreference("StatsDone", false));
    SetPlayerPreferenceString("StatsDone", "maybe");
    EXPECT_FALSE(GetBoolPreference("StatsDone", false));
}

TEST(PlayerPreferences, WrittenAndSynchronisedByOneProcessReadByAnother)
{
    TestFolder folder;
    const std::string path = folder / "Preferences/player.prefs";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        PlatformUserDefaults::Standard().SetFilePath(path);
        SetPlayerPreferenceString("greeting", "hello there");
        // The child leaves through _exit, which runs no destructors or exit handlers, so the data
        // must be written here, and the folder is not removed under the parent.
        SyncPlayerPreferences();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The path is set only after the child has ended, so the parent loads a finished file.
    PlatformUserDefaults::Standard().SetFilePath(path);
    EXPECT_EQ(GetPlayerPreferenceString("greeting", ""), "hello there");
}
