#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/Hooks/GlobalCallbacks.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Hooks/ApplicationHooks.h"
#include "Runtime/Player/Player.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Serialize/PersistentManager.h"

namespace
{
std::vector<std::string> g_Events;

// Runs through the playerPauseChanged callbacks. The last step of the pause test passes false as
// the second argument and expects no entry from here, though the audio is still told.
void OnPause(bool paused)
{
    g_Events.push_back(paused ? "paused" : "resumed");
}

class RecordingAudio : public IAudio
{
public:
    void SetApplicationPause(bool paused) override { g_Events.push_back(paused ? "audio pause" : "audio resume"); }
    void FixedUpdate() override {}
    void Update() override {}
    void StopVideoTextures() override { g_Events.push_back("stop video"); }
    void UpdateVideoTextures() override {}
};

class PlayerStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The list is global and outlives a fixture, so entries left by an earlier test's
        // tear-down would break the exact comparisons.
        g_Events.clear();
        SetConsoleLogCallback(&QuietConsole);
        EngineStaticInitialize();
        ASSERT_TRUE(InitializeEngine());
        GetGlobalCallbacks().playerPauseChanged.Register(&OnPause);
        SetIAudio(&m_Audio);
    }
    void TearDown() override
    {
        PlayerCleanup(true);
        EngineStaticCleanup();
        GetGlobalCallbacks().playerPauseChanged.Unregister(&OnPause);
        // The audio object is a member of the fixture, so the engine must let go of the pointer
        // before the fixture is destroyed.
        SetIAudio(nullptr);
        SetConsoleLogCallback(nullptr);
    }

    // Puts the new object in its manager slot and leaves its destruction to PlayerCleanup; the
    // returned pointer is for adjusting it while it lives.
    BuildSettings* InstallBuildSettings()
    {
        BuildSettings* build = NewObjectWithInstanceID<BuildSettings>(kMemBaseObject);
        SetManagerByIndex(kBuildSettings, build);
        return build;
    }

    RecordingAudio m_Audio;
};
}

TEST_F(PlayerStateTest, PauseNeedsBuildSettingsAndSendsEachChangeOnce)
{
    SetPlayerPause(kPlayerPaused, true);
    EXPECT_EQ(GetPlayerPause(), kPlayerRunning) << "nothing happens without build settings";
    EXPECT_TRUE(g_Events.empty());

    InstallBuildSettings();
    // Both cursor values start away from what pausing leaves behind, so the reset is visible:
    // inside goes from true to false, the lock mode from 1 to 0.
    GetScreenManager().SetCursorInsideWindow(true);
    GetScreenManager().SetCursorLockMode(1);
    SetPlayerPause(kPlayerPaused, true);
    // Repeating the state already in force must add no events; the list below still holds a single
    // pair, audio first and callback second.
    SetPlayerPause(kPlayerPaused, true);
    EXPECT_EQ(GetPlayerPause(), kPlayerPaused);
    EXPECT_EQ(g_Events, (std::vector<std::string>{"audio pause", "paused"}));
    EXPECT_FALSE(GetScreenManager().GetCursorInsideWindow());
    EXPECT_EQ(GetScreenManager().GetCursorLockMode(), 0);

    g_Events.clear();
    SetPlayerPause(kPlayerRunning, false);
    EXPECT_EQ(GetPlayerPause(), kPlayerRunning);
    EXPECT_EQ(g_Events, (std::vector<std::string>{"audio resume"})) << "callbacks only when asked for";
}

namespace
{
// A stand-in for the player settings manager of slot 0 (its real class comes with the settings).
class SlotZeroManager : public GlobalGameManager
{
public:
    SlotZeroManager() : GlobalGameManager(kMemBaseObject, kCreateObjectDefault) {}
    ~SlotZeroManager() override
    {
        // The slot is looked up while this object is being deleted, so the text records whether
        // the build settings had already left their slot at that moment.
        std::string event("slot 0 deleted; build settings ");
        event.append(GetManagerPtrFromContext(kBuildSettings) == nullptr ? "gone" : "alive");
        g_Events.push_back(event);
    }
    // Counts the live objects of every class, not just this one, so zero means that nothing with
    // an instance ID is left.
    static int CountLive()
    {
        std::vector<int32_t> ids;
        CollectAllLiveInstanceIDs(ids);
        return static_cast<int>(ids.size());
    }
};
}

TEST_F(PlayerStateTest, ShutdownDestroysEverythingAndSlotZeroLast)
{
    BuildSettings* build = InstallBuildSettings();
    // Marks the object as not to be saved; the clean-up must still empty its slot.
    build->SetHideFlags(kHideFlagsDontSave);
    SlotZeroManager* settings = new (NewLabelled(sizeof(SlotZeroManager), kMemBaseObject, 16, __FILE__, __LINE__)) SlotZeroManager();
    // The object is built by hand rather than through NewObjectWithInstanceID, so it needs its ID
    // assigned separately before it can show up in CountLive.
    Object::AssignNewInstanceID(settings);
    SetManagerByIndex(kPlayerSettings, settings);

    PlayerCleanup(true);
    EXPECT_EQ(GetManagerPtrFromContext(kBuildSettings), nullptr);
    EXPECT_EQ(GetManagerPtrFromContext(kPlayerSettings), nullptr);
    ASSERT_FALSE(g_Events.empty());
    // Looks at the last entry alone, so other events may come earlier without failing the test.
    EXPECT_EQ(g_Events.back(), "slot 0 deleted; build settings gone") << "the player settings go after every other manager";
    EXPECT_EQ(SlotZeroManager::CountLive(), 0);
    EXPECT_EQ(GetPlayerPause(), kPlayerPaused) << "the player stays paused through shutdown";
}

namespace
{
// A clean-up step, with whether the engine's objects and the persistent manager still exist.
void RecordCleanupStep(const char* step)
{
    // Appends the state at the time of the call, for example "user defaults, objects alive,
    // persistent manager alive".
    std::string event(step);
    event.append(SlotZeroManager::CountLive() == 0 ? ", objects gone" : ", objects alive");
    event.append(GetPersistentManagerPtr() != nullptr ? ", persistent manager alive" : ", persistent manager gone");
    g_Events.push_back(event);
}
}

TEST_F(PlayerStateTest, TheScriptingRuntimeShutsDownAfterTheEngineAndBeforeThePersistentManager)
{
    // The manager has to exist at the start, or the steps could not show the point at which it
    // goes away.
    CreatePathNamePersistentManager();
    InstallBuildSettings();
    ApplicationHooks& hooks = GetApplicationHooks();
    // This is a copy, while hooks refers to the global set that the next lines overwrite.
    const ApplicationHooks saved = hooks;
    hooks.synchronizeUserDefaults = [] { RecordCleanupStep("user defaults"); };
    hooks.cleanupScriptingRuntime = [] { RecordCleanupStep("scripting runtime"); };
    hooks.releaseEngineSideObjects = [] { RecordCleanupStep("engine-side objects"); };
    hooks.releaseHardwareReport = [] { RecordCleanupStep("hardware report"); };

    PlayerCleanup(true);
    // Restored before the tear-down, whose own PlayerCleanup would otherwise run the recording
    // hooks again.
    hooks = saved;
    EXPECT_EQ(g_Events, (std::vector<std::string>{
                            "user defaults, objects alive, persistent manager alive",
                            "scripting runtime, objects gone, persistent manager alive",
                            "engine-side objects, objects gone, persistent manager alive",
                            "hardware report, objects gone, persistent manager gone",
                        }));
}
