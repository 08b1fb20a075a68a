#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "Classes/PalvoAppController.h"
#include "Classes/Palvo/Ads.h"
#include "Classes/Palvo/HardwareStatistics.h"
#include "Platform/System/PlatformUserDefaults.h"
#include "Runtime/Utilities/PlayerPreferences.h"
#include "Classes/PalvoAssert.h"
#include "Classes/UI/PalvoView.h"
#include "Classes/Palvo/DisplayManager.h"
#include "Classes/Palvo/Keyboard.h"
#include "Classes/Palvo/TouchInput.h"
#include "Platform/Services/PlatformNotifications.h"
#include "Platform/System/PlatformSystem.h"
#include "Runtime/Player/DeferredPlatformEvents.h"
#include "Runtime/AppBridge/PlayerEntryPoints.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/VirtualFileSystem/TestFolder.h"
#include "Tools/palvo-content/Commands.h"

// The application layer run in this process on the headless backend over the content tool's
// sample bundle, driven by a script of platform events.

namespace
{
std::vector<std::string> g_Heard;

void Note(const std::string& what)
{
    g_Heard.push_back(what + "@" + std::to_string(PalvoAppController::RenderedFrameCount()));
}

class AppListener : public Palvo::Component
{
    PALVO_DECLARE_CLASS(AppListener, Palvo::Component, 319)
public:
    AppListener(int32_t label, ObjectCreationMode mode) : Palvo::Component(label, mode) {}
    static void OnPause(void*, int, MessageData& d) { Note(*static_cast<const int32_t*>(d.data) != 0 ? "pause" : "resume"); }
    static void OnFocus(void*, int, MessageData& d) { Note(*static_cast<const int32_t*>(d.data) != 0 ? "focus" : "no focus"); }
    static void InitializeClass()
    {
        RegisterClassMessage(kClassID, kOnApplicationPause, &OnPause, kMessageDataBool);
        RegisterClassMessage(kClassID, kOnApplicationFocus, &OnFocus, kMessageDataBool);
    }
};

struct RunSettings
{
    int backgroundBehaviour = 0;
    int targetFrameRate = 0;
    bool banner = false;  // an ad banner shown along the main view's bottom
    bool keyboard = false;  // a memory warning opens the keyboard and notes its area
    int fixedFramesPerSecond = 0;
    bool submitAnalytics = true;
};
RunSettings g_Settings;

struct Observed
{
    int screenWidth = 0, screenHeight = 0, screenOrientation = 0, displays = 0;
    int64_t ticksAtEnd = 0, framesAtEnd = 0;
    int frameCountAtEnd = 0;
    double timeAtEnd = 0, realtimeAtEnd = 0;
    float deltaAtEnd = 0;
    int quitHandlerCalls = 0;
    std::vector<TouchRecord> touches;
    PlatformRect keyboardArea, fieldToolbar;
    std::vector<std::string> invoked;
};
Observed g_Seen;

// The delegate under test, with a listening object that outlives the first scene load and a
// look at the screen whenever a memory warning arrives.
class RecordingAppController : public PalvoAppController
{
public:
    RecordingAppController()
    {
        quitHandler = [] {
            ++g_Seen.quitHandlerCalls;
            PlatformApplication::Shared()->Terminate();
        };
    }
    void PreStartPalvo() override
    {
        // A standard ad banner shown at the bottom of the main view: 320 x 50 at y 518.
        if (g_Settings.banner && PalvoGetMainView() != nullptr)
        {
            m_Banner = std::make_unique<PalvoADBanner>(PalvoGetMainView(), 1);
            m_Banner->ShowBanner(true);
        }
        GetPlayerSettings().iosAppInBackgroundBehavior = g_Settings.backgroundBehaviour;
        GetPlayerSettings().submitAnalytics = g_Settings.submitAnalytics;
        Palvo::GameObject* go = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
        Transform* transform = NewObjectWithInstanceID<Transform>(kMemBaseObject);
        transform->ResetToDefaults();
        go->AddComponentInternal(transform);
        go->AddComponentInternal(NewObjectWithInstanceID<AppListener>(kMemBaseObject));
        go->SetHideFlags(kHideFlagsDontSave);
        go->Activate();
    }
    void DidReceiveMemoryWarning() override
    {
        PalvoAppController::DidReceiveMemoryWarning();
        g_Seen.screenWidth = GetScreenManager().GetWidth();
        g_Seen.screenHeight = GetScreenManager().GetHeight();
        g_Seen.screenOrientation = GetScreenManager().GetScreenOrientation();
        g_Seen.displays = DisplayManager::Instance().DisplayCount();
        if (g_Settings.keyboard)
        {
            PalvoKeyboardCreate(0, 1, 0, 0, 0, "", "");
            PalvoKeyboardShow();
            g_Seen.keyboardArea = KeyboardDelegate::Instance().Area();
            g_Seen.fieldToolbar = KeyboardDelegate::Instance().FieldToolbar().Frame();
        }
        g_Seen.touches.resize(static_cast<size_t>(GetTouchCount()));
        for (int i = 0; i < GetTouchCount(); ++i)
            CopyTouch(i, &g_Seen.touches[static_cast<size_t>(i)]);
    }
    ~RecordingAppController() override { m_Banner.reset(); }
    void WillTerminate() override
    {
        g_Seen.ticksAtEnd = PlatformApplication::Shared()->Ticks();
        g_Seen.framesAtEnd = RenderedFrameCount();
        if (TimeManager* time = GetTimeManagerPtr())
        {
            g_Seen.frameCountAtEnd = time->GetFrameCount();
            g_Seen.timeAtEnd = time->GetCurTime();
            g_Seen.deltaAtEnd = time->GetDeltaTime();
            g_Seen.realtimeAtEnd = time->GetRealtime();
        }
        PalvoAppController::WillTerminate();
    }

private:
    std::unique_ptr<PalvoADBanner> m_Banner;
};

class ApplicationRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Heard.clear();
        g_Seen = Observed();
        g_Settings = RunSettings();
        // The content tool's class registry would stay behind in this process: it builds in a child.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            RunInitCallbacks();
            RegisterAllClasses();
            ::_exit(BuildBundle(folder.Path(), true, {}) ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        PlatformRegisterDelegateClass("RecordingAppController", [] { return static_cast<PlatformApplicationDelegate*>(new RecordingAppController()); });
        SetDeferredStaticMethodInvoker([](const char* ns, const char* cls, const char* method) {
            g_Seen.invoked.push_back(std::string(ns) + "." + cls + "::" + method);
        });
    }
    void TearDown() override { SetDeferredStaticMethodInvoker(nullptr); }

    // Runs the application to its end; answers its exit code.
    int Run(const char* events, long frames, PlatformSize size = PlatformSize{320, 568}, double scale = 2.0)
    {
        const char* argv[] = {"palvo-player", nullptr};
        PalvoParseCommandLine(1, argv);
        RegisterClassIDFor<AppListener>();
        SetTargetFrameRate(g_Settings.targetFrameRate);
        PalvoSetPlayerDataFolder(folder / "Data");
        PlatformLaunchConfig config;
        config.screenSize = size;
        config.scale = scale;
        config.frames = frames;
        config.fixedFramesPerSecond = g_Settings.fixedFramesPerSecond;
        std::string error;
        EXPECT_TRUE(ParseScriptedEvents(events, config.events, error)) << error;
        const int code = PlatformApplicationMain("RecordingAppController", config, error);
        EXPECT_EQ(error, "");
        return code;
    }

    TestFolder folder;
};
}

TEST_F(ApplicationRun, ResigningAndReturningBetweenTwoFramesPausesAndFocusesInOrder)
{
    // Frames 1 and 2 are the start's (one unpresented, one presented); the display link drives
    // frames 3 on. The resign runs one more frame, 5, in which scripts hear the pause; the return
    // restores focus at once and the resume arrives with the next frame.
    EXPECT_EQ(Run("2 resign\n2 become-active\n", 4), 0);
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"focus@2", "no focus@4", "pause@5", "focus@5", "resume@6"}));
    EXPECT_EQ(g_Seen.framesAtEnd, 7);
}

TEST_F(ApplicationRun, ResigningWithBackgroundBehaviourTwoNeitherPausesNorRendersAFrame)
{
    g_Settings.backgroundBehaviour = 2;
    EXPECT_EQ(Run("2 resign\n2 become-active\n", 4), 0);
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"focus@2", "no focus@4", "focus@4"}));
    EXPECT_EQ(g_Seen.framesAtEnd, 6);
}

TEST_F(ApplicationRun, TurningTheDeviceReportsTheLandscapeScreen)
{
    EXPECT_EQ(Run("0 memory-warning\n2 orient 3\n2 memory-warning\n3 display-connect 1920x1080\n3 memory-warning\n", 5,
                  PlatformSize{320, 568}, 2.0),
              0);
    // Before the turn the portrait screen; after it, landscape 3 at the same scale.
    EXPECT_EQ(g_Seen.screenWidth, 1136);
    EXPECT_EQ(g_Seen.screenHeight, 640);
    EXPECT_EQ(g_Seen.screenOrientation, 3);
    EXPECT_EQ(g_Seen.displays, 2);
    // Once for the display list made at the start, once for the new screen.
    EXPECT_EQ(g_Seen.invoked, (std::vector<std::string>{"PalvoEngine.Display::FireDisplaysUpdated", "PalvoEngine.Display::FireDisplaysUpdated"}));
}

TEST_F(ApplicationRun, BeforeTurningTheScreenIsPortrait)
{
    EXPECT_EQ(Run("1 memory-warning\n", 2, PlatformSize{320, 568}, 2.0), 0);
    EXPECT_EQ(g_Seen.screenWidth, 640);
    EXPECT_EQ(g_Seen.screenHeight, 1136);
    EXPECT_EQ(g_Seen.screenOrientation, 1);
    EXPECT_EQ(g_Seen.displays, 1);
}

TEST_F(ApplicationRun, ATargetOfThirtyRunsAnEngineFrameEverySecondTick)
{
    g_Settings.targetFrameRate = 30;
    EXPECT_EQ(Run("", 5), 0);
    EXPECT_EQ(g_Seen.framesAtEnd, 2 + 5);
    EXPECT_EQ(g_Seen.ticksAtEnd, 10);
}

// At a fixed rate every tick is a frame, a target of 30 notwithstanding, and each is one tick of
// the clock: after the start's two frames and 40 display-link frames the 42nd frame reads 41/50
// of game time and 40/50 of realtime.
TEST_F(ApplicationRun, AFixedFrameRateMakesEveryTickAFrameOfOneTick)
{
    g_Settings.targetFrameRate = 30;
    g_Settings.fixedFramesPerSecond = 50;
    EXPECT_EQ(Run("", 40), 0);
    g_Settings.fixedFramesPerSecond = 0;
    g_Settings.targetFrameRate = 0;
    EXPECT_EQ(g_Seen.framesAtEnd, 2 + 40);
    EXPECT_EQ(g_Seen.ticksAtEnd, 40);
    EXPECT_EQ(g_Seen.frameCountAtEnd, 42);
    EXPECT_EQ(g_Seen.timeAtEnd, 41.0 / 50.0);
    EXPECT_EQ(g_Seen.deltaAtEnd, 0.02f);
    EXPECT_EQ(g_Seen.realtimeAtEnd, 40.0 / 50.0);
}

TEST_F(ApplicationRun, SixtyRunsAnEngineFrameEveryTick)
{
    g_Settings.targetFrameRate = 60;
    const int shutdowns = ShutdownInputCount();
    EXPECT_EQ(Run("", 5), 0);
    EXPECT_EQ(g_Seen.framesAtEnd, 2 + 5);
    EXPECT_EQ(g_Seen.ticksAtEnd, 5);
    // The player's clean-up resets the touches once.
    EXPECT_EQ(ShutdownInputCount(), shutdowns + 1);
}

// A touch on an ad banner (a view mapped to the main view) is measured in the main view: the
// banner's (10, 12) is the main view's (10, 530), on the 640x1136 screen (20, 76).
TEST_F(ApplicationRun, ATouchOnAMappedViewCountsInTheMainView)
{
    g_Settings.banner = true;
    EXPECT_EQ(Run("2 touch 0 began 10 530\n3 memory-warning\n", 5), 0);
    g_Settings.banner = false;
    ASSERT_EQ(g_Seen.touches.size(), 1u);
    EXPECT_EQ(g_Seen.touches[0].rawPositionX, 10.0f);
    EXPECT_EQ(g_Seen.touches[0].rawPositionY, 530.0f);
    EXPECT_EQ(g_Seen.touches[0].positionX, 20.0f);
    EXPECT_EQ(g_Seen.touches[0].positionY, 76.0f);
}

// The hardware report is made only with analytics on, and then only once: its mark is set before
// the request goes (to a port that refuses it, which is silence).
TEST_F(ApplicationRun, WithAnalyticsOffNoHardwareReportIsMade)
{
    PlatformUserDefaults& defaults = PlatformUserDefaults::Standard();
    const std::string saved = defaults.FilePath();
    defaults.SetFilePath(folder / "player.prefs");
    PalvoSetHardwareReportHost("http://127.0.0.1:9");
    g_Settings.submitAnalytics = false;
    EXPECT_EQ(Run("", 2), 0);
    EXPECT_FALSE(GetPlayerPreferenceBool("StatsDone", false));
    g_Settings.submitAnalytics = true;
    EXPECT_EQ(Run("", 2), 0);
    EXPECT_TRUE(GetPlayerPreferenceBool("StatsDone", false));
    PalvoSetHardwareReportHost("");
    defaults.SetFilePath(saved);
}

// In landscape the system keyboard is 162 points high across the window's 568 points.
TEST_F(ApplicationRun, TheKeyboardInLandscape)
{
    g_Settings.keyboard = true;
    EXPECT_EQ(Run("2 orient 3\n3 memory-warning\n", 5), 0);
    g_Settings.keyboard = false;
    EXPECT_EQ(g_Seen.keyboardArea.x, 0.0);
    EXPECT_EQ(g_Seen.keyboardArea.y, 158.0);
    EXPECT_EQ(g_Seen.keyboardArea.width, 568.0);
    EXPECT_EQ(g_Seen.keyboardArea.height, 162.0);
    EXPECT_EQ(g_Seen.fieldToolbar.y, 94.0);
    EXPECT_EQ(g_Seen.fieldToolbar.width, 568.0);
}

TEST_F(ApplicationRun, QuitEndsThroughTheScriptsQuitPath)
{
    EXPECT_EQ(Run("1 quit\n", 5), 0);
    EXPECT_EQ(g_Seen.quitHandlerCalls, 1);
    // The frame after the request shut the engine down; no frame ran after it.
    EXPECT_FALSE(IsEngineStaticInitialized());
    EXPECT_EQ(g_Seen.framesAtEnd, 2 + 2);
}

// Each notification the system tells the delegate is posted under its name with the argument in
// the user-information slot, then kept; a fetch completion handler is told "no new data".
TEST(NotificationDelegate, EachIsPostedThenKept)
{
    std::vector<std::string> posted;
    std::vector<const void*> arguments;
    const char* const kNames[] = {"kPalvoDidReceiveLocalNotification", "kPalvoDidReceiveRemoteNotification",
                                  "kPalvoDidRegisterForRemoteNotificationsWithDeviceToken", "kPalvoDidFailToRegisterForRemoteNotificationsWithError"};
    int observer = 0;
    {
        PalvoAppController controller;
        for (const char* name : kNames)
            PlatformNotificationCenter::Default().AddObserver(&observer, name, [&](const PlatformNotification& n) {
                EXPECT_EQ(n.object, &controller);
                posted.push_back(n.name);
                arguments.push_back(n.argument);
            });
        PlatformLocalNotification local;
        local.alertBody = "wake";
        controller.DidReceiveLocalNotification(local);
        PlatformSystemValue payload = PlatformSystemValue::Dictionary();
        payload.Set("id", PlatformSystemValue::Integer("q", 42));
        int fetched = -1;
        controller.DidReceiveRemoteNotification(payload, [&](int result) { fetched = result; });
        EXPECT_EQ(fetched, 1);
        controller.DidReceiveRemoteNotification(payload);
        const std::string token("\x0a\x0b", 2);
        controller.DidRegisterForRemoteNotifications(token);
        controller.DidFailToRegisterForRemoteNotifications(nullptr);

        EXPECT_EQ(posted, (std::vector<std::string>{kNames[0], kNames[1], kNames[1], kNames[2], kNames[3]}));
        EXPECT_EQ(arguments[0], &local);
        EXPECT_EQ(arguments[1], &payload);
        EXPECT_EQ(arguments[3], &token);
        EXPECT_EQ(arguments[4], nullptr);
        ASSERT_EQ(PlatformReceivedLocalNotifications().size(), 1u);
        EXPECT_EQ(PlatformReceivedLocalNotifications()[0]->alertBody, "wake");
        ASSERT_EQ(PlatformReceivedRemoteNotifications().size(), 2u);
        EXPECT_EQ(PlatformReceivedRemoteNotifications()[1].userInfo->Find("id")->integer, 42);
        ASSERT_NE(PlatformRemoteNotificationDeviceToken(), nullptr);
        EXPECT_EQ(*PlatformRemoteNotificationDeviceToken(), token);
        EXPECT_EQ(PlatformRemoteNotificationRegistrationError(), "unknown error");
        PlatformNotificationCenter::Default().RemoveObserver(&observer);
    }
    // What this application was told ends with it.
    EXPECT_TRUE(PlatformReceivedRemoteNotifications().empty());
    EXPECT_EQ(PlatformRemoteNotificationDeviceToken(), nullptr);
}

// Without a debugger the unhandled-exception break still never returns to the script: it says so
// and ends the process.
TEST(UnhandledScriptException, WithoutADebuggerTheBreakEndsTheProcess)
{
    ASSERT_FALSE(PalvoIsDebuggerAttached());
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(PalvoBreakOnUnhandledException(), "Unhandled managed exception on the main thread: the process stops.");
}

// The rendering API is chosen once in an application: a second choice is a programming error. The
// choice is that application's: a later one in the process chooses again.
TEST(RenderingAPIChoiceRule, ASecondChoiceInOneApplicationFailsAndTheNextApplicationChoosesAgain)
{
    {
        PalvoAppController first;
        first.SelectRenderingAPI();
        try
        {
            first.SelectRenderingAPI();
            ADD_FAILURE() << "a second choice went through";
        }
        catch (const PalvoInternalInconsistency& error)
        {
            EXPECT_STREQ(error.what(), "[PalvoAppController selectRenderingApi] called twice");
        }
    }
    PalvoAppController second;
    EXPECT_NO_THROW(second.SelectRenderingAPI());
}
