/*
 * Drives the player's startup and shutdown calls and checks the process-wide objects they create
 * and remove. Each test that starts the engine pairs EngineStaticInitialize with
 * EngineStaticCleanup, and those that go on to the player stages call PlayerCleanup(true) in
 * between. The scene manager and call queue tests expect null pointers at their start, so they
 * depend on earlier tests in the process having cleaned up. Console output is captured through a
 * global callback and buffer, which the tests clear before use and unhook at the end.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Player/Player.h"
#include "Tests/Player/PlayerTestConsole.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Threads/MainThreadCallQueue.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
// Returns a fresh Data folder: for "empty" in process 4242 with no PALVO_TEST_TMP set,
// /tmp/empty-4242/Data. The process ID keeps parallel runs apart, and deleting first removes
// leftovers of an earlier process with the same ID. ADD_FAILURE does not end the test, so the path
// comes back even if the folder could not be made.
std::string MakeDataFolder(const char* name)
{
    const char* base = std::getenv("PALVO_TEST_TMP");
    const std::string root = std::string(base != nullptr ? base : "/tmp") + "/" + name + "-" + std::to_string(::getpid());
    DeleteFileOrDirectory(root);
    if (!CreateDirectoryRecursive(root + "/Data"))
        ADD_FAILURE() << "cannot make the data folder " << root << "/Data";
    return root + "/Data";
}
}

TEST(Startup, StaticStartCreatesTheSceneManagerAndCleanupRemovesIt)
{
    EXPECT_EQ(GetRuntimeSceneManager(), nullptr);
    EngineStaticInitialize();
    EXPECT_TRUE(IsEngineStaticInitialized());
    RuntimeSceneManager* scenes = GetRuntimeSceneManager();
    ASSERT_NE(scenes, nullptr);
    EngineStaticInitialize();  // once per process
    EXPECT_EQ(GetRuntimeSceneManager(), scenes);
    EngineStaticCleanup();
    EXPECT_EQ(GetRuntimeSceneManager(), nullptr);
    EXPECT_FALSE(IsEngineStaticInitialized());
    EngineStaticCleanup();  // does nothing a second time
}

TEST(Startup, MainThreadCallQueueLivesFromStaticStartToStaticCleanup)
{
    EXPECT_EQ(GetMainThreadCallQueue(), nullptr);
    EngineStaticInitialize();
    ASSERT_NE(GetMainThreadCallQueue(), nullptr);
    struct PushThree : MainThreadCall
    {
        std::vector<int>* calls;
        explicit PushThree(std::vector<int>* c) : calls(c) {}
        void Call() override { calls->push_back(3); }
    };
    std::vector<int> calls;
    // Joining before the queue is run guarantees that the call from the other thread is already in
    // it.
    std::thread([&] { GetMainThreadCallQueue()->Enqueue(PALVO_NEW(PushThree, kMemMessageLoop, &calls)); }).join();
    RunMainThreadCalls(*GetMainThreadCallQueue());
    EXPECT_EQ(calls, std::vector<int>{3});
    EngineStaticCleanup();
    EXPECT_EQ(GetMainThreadCallQueue(), nullptr);
}

TEST(Startup, DataFolderWithoutGlobalManagersFails)
{
    player_tests::g_Console.clear();
    SetConsoleLogCallback(&player_tests::CaptureConsole);
    EngineStaticInitialize();
    const std::string data = MakeDataFolder("empty");
    EXPECT_FALSE(PlayerInitEngineNoGraphics(data, data + "/.."));
    ASSERT_FALSE(player_tests::g_Console.empty());
    EXPECT_EQ(player_tests::g_Console.back(), "No GlobalGameManagers file was found, quitting player!\n");
    // The "library/" name resolves below the second argument of the init call (here data + "/.."),
    // in its Data folder. The "resources/" name becomes a relative path instead.
    EXPECT_EQ(GetPersistentManager().RemapPathName("library/palvo default resources"), data + "/../Data/palvo default resources");
    EXPECT_EQ(GetPersistentManager().RemapPathName("resources/palvo_builtin_extra"), "Resources/palvo_builtin_extra");
    EXPECT_EQ(GetFileSystem().GetPlayerDataFolder(), data);
    // Cleanup is due even though the init stage returned false.
    PlayerCleanup(true);
    EngineStaticCleanup();
    SetConsoleLogCallback(nullptr);
}

TEST(Startup, UnreadableManagersFileFailsTheFirstStage)
{
    player_tests::g_Console.clear();
    SetConsoleLogCallback(&player_tests::CaptureConsole);
    EngineStaticInitialize();
    const std::string data = MakeDataFolder("managers");
    // The temporary stream is destroyed within this statement, which flushes and closes the file
    // before the player opens it.
    ASSERT_TRUE(std::ofstream(data + "/globalgamemanagers") << "not a serialized file");
    EXPECT_FALSE(PlayerInitEngineNoGraphics(data, data + "/.."));
    ASSERT_FALSE(player_tests::g_Console.empty());
    EXPECT_EQ(player_tests::g_Console.back(), "PlayerInitEngineNoGraphics settings: Could..... not preload global game manager #0   i=0\n");
    PlayerCleanup(true);
    EngineStaticCleanup();
    SetConsoleLogCallback(nullptr);
}

TEST(Startup, GraphicsStartPrintsTheBannerOnce)
{
    player_tests::g_Console.clear();
    SetConsoleLogCallback(&player_tests::CaptureConsole);
    EngineStaticInitialize();
    EXPECT_TRUE(PlayerInitEngineGraphics());
    EXPECT_TRUE(PlayerInitEngineGraphics());
    // Both calls succeed but one line is captured, so the second call prints nothing. ASSERT
    // guards the index access that follows.
    ASSERT_EQ(player_tests::g_Console.size(), 1u);
    EXPECT_EQ(player_tests::g_Console[0], std::string("Initialize engine version: ") + GetEngineVersionText() + "\n");
    EXPECT_TRUE(IsGraphicsInitialized());
    PlayerCleanup(true);
    EXPECT_FALSE(IsGraphicsInitialized());
    EngineStaticCleanup();
    SetConsoleLogCallback(nullptr);
}

TEST(Startup, PlatformCodeAndDataNames)
{
    EXPECT_EQ(GetRuntimePlatform(), 8);
    EXPECT_EQ(GetPlayerDataArchiveName(), "data.palvo3d");
    EXPECT_EQ(GetGlobalGameManagersName(), "globalgamemanagers");
}
