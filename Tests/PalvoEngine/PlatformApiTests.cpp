// The phone's services, the legacy networking types and the displays as scripts see them, through
// the runtime: social-platform records, the game service's platform over the application layer's
// stand-in (answers from its worker wait for the main thread), notifications, ads, players, view
// IDs and the bit stream, and the managed display list.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Classes/Palvo/GameServiceBridge.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Platform/Services/PlatformGameService.h"
#include "Platform/Application/SystemVersion.h"
#include "Platform/Services/PlatformNotifications.h"
#include "Runtime/Mono/PlatformServiceScripting.h"
#include "Runtime/Networking/ScriptBitStream.h"
#include "Runtime/Player/DeferredPlatformEvents.h"
#include "Tests/PalvoEngine/EngineApiTestSupport.h"

namespace
{
using namespace kovra::vm::translated;
namespace ids = kovra::ids;
typedef PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform Platform;
typedef PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_StaticFields PlatformStatics;

// The platform the keyboard asks for; 8 unless a test sets another.
int32_t s_Platform = 8;
// Reads s_Platform on each call, so a test can change the answer halfway through without
// registering again.
int32_t PlatformDouble()
{
    return s_Platform;
}
void RegisterPlatformDouble()
{
    ScriptingAddInternalCall("PalvoEngine.Application::get_platform", PalvoEngine_Application_get_platform, &PlatformDouble);
}
EngineCallRegistrar s_PlatformDouble(&RegisterPlatformDouble);

// Adds to the runtime fixture what these tests leave behind in statics: the chosen platform, the
// recorded probe lines and the game service bridge. The helpers build managed objects and reach
// the static fields in which the platform class and the recorder keep their state.
class PlatformApi : public EngineApiTest
{
protected:
    void SetUp() override
    {
        EngineApiTest::SetUp();
        // The keyboard test ends on another value, and the static outlives it, so the default is
        // restored for each test.
        s_Platform = 8;
        // Called for its side effect: taking the lines empties the list, so a test sees only its
        // own.
        TakeProbeLines();
    }
    void TearDown() override
    {
        // Done while the runtime is still up, and for each test, including those that never
        // installed the bridge.
        UninstallGameServiceBridge();
        TakeProbeLines();
        EngineApiTest::TearDown();
    }

    // The bridge over a service signed out; with a fixture, its players.
    static void StartService(const char* fixture)
    {
        InstallGameServiceBridge();
        // With null only the bridge is installed and no service is started. The notification tests
        // use it this way, since they need no players.
        if (fixture == nullptr)
            return;
        GameServiceFixture parsed;
        std::string error;
        // A fatal assertion returns from this helper only; the calling test runs on, though it is
        // marked as failed.
        ASSERT_TRUE(ParseGameServiceFixture(fixture, parsed, error)) << error;
        StartGameService(parsed);
    }

    // The platform keeps its callbacks and friends in static fields, so all platform objects share
    // one slot for each kind of callback.
    static PlatformStatics* Statics()
    {
        return StaticFields<PlatformStatics>(ClassOf(ids::kType_PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform));
    }
    // The recorder's OnBool raises s_Count and leaves 1 or 0 in s_Last. OnAchievements leaves 100
    // there for an empty list, which cannot be mistaken for either boolean.
    static ScriptTests_PlatformRecorder_StaticFields* Recorder()
    {
        return StaticFields<ScriptTests_PlatformRecorder_StaticFields>(ClassOf(ids::kType_ScriptTests_PlatformRecorder));
    }
    static System_Action_1_System_Boolean* BoolCallback()
    {
        // No target object: the answer goes to the recorder's static fields. Each call makes a new
        // delegate.
        return As<System_Action_1_System_Boolean>(NewDelegate(ids::kType_System_Action_1_System_Boolean, nullptr, ids::kMethod_ScriptTests_PlatformRecorder_OnBool));
    }
    static Platform* NewPlatform()
    {
        auto* platform = As<Platform>(NewObject(ids::kType_PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform));
        PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform__ctor(platform, nullptr);
        return platform;
    }
    static KovraObject* LocalUser(Platform* platform) { return PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_get_localUser(platform, nullptr); }

    // Sign-in through the worker: the answer waits in the queue until the frame delivers it.
    static void SignIn(Platform* platform)
    {
        // The steps depend on their order. The worker must have finished before the queue is
        // asked, or there may be nothing to deliver, and the count is cleared last, so a test
        // counts only the answers that follow sign-in.
        PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Authenticate(platform, LocalUser(platform), BoolCallback(), nullptr);
        WaitForGameServiceWorker();
        ASSERT_TRUE(RunQueuedGameServiceAnswer());
        Recorder()->s_Count = 0;
    }

    static int CountLogged(const std::string& text)
    {
        int count = 0;
        // Counts lines that contain the text, not occurrences; a line holding it twice counts
        // once.
        for (const LoggedLine& line : LoggedLines())
            count += line.message.find(text) != std::string::npos ? 1 : 0;
        return count;
    }
};

// ---- records -------------------------------------------------------------------------------------
TEST_F(PlatformApi, RecordsBecomeTheirSocialPlatformObjects)
{
    // The value arrives as two 32-bit halves. A low half of -1 is 0xFFFFFFFF and must be joined
    // unsigned: with a high half of 0 the result is 4294967295, whereas sign extension would give
    // -1.
    PalvoEngine_SocialPlatforms_GameCenter_GcScoreData score = {};
    score.m_ValueLow = -1;
    score.m_ValueHigh = 0;
    EXPECT_EQ(PalvoEngine_SocialPlatforms_Score_get_value(PalvoEngine_SocialPlatforms_GameCenter_GcScoreData_ToScore(&score, nullptr), nullptr), 4294967295LL);

    PalvoEngine_SocialPlatforms_GameCenter_GcUserProfileData profile = {};
    // Only 1 means friend. 2 is included because a plain test for non-zero would accept it.
    for (const auto& [flag, isFriend] : {std::pair{1, true}, std::pair{2, false}, std::pair{0, false}})
    {
        profile.isFriend = flag;
        EXPECT_EQ(PalvoEngine_SocialPlatforms_UserProfile_get_isFriend(PalvoEngine_SocialPlatforms_GameCenter_GcUserProfileData_ToUserProfile(&profile, nullptr), nullptr),
                  isFriend)
            << flag;
    }

    // 1970-01-01 00:00:00 is 621355968000000000 ticks.
    PalvoEngine_SocialPlatforms_GameCenter_GcAchievementData achievement = {};
    // Zero seconds since 1970 has to come out as the epoch itself, not as an unset date.
    achievement.m_LastReportedDate = 0;
    System_DateTime date = PalvoEngine_SocialPlatforms_Achievement_get_lastReportedDate(
        PalvoEngine_SocialPlatforms_GameCenter_GcAchievementData_ToAchievement(&achievement, nullptr), nullptr);
    EXPECT_EQ(System_DateTime_get_Ticks(&date, nullptr), 621355968000000000LL);

    // The defaults matter beyond this test: a load by user filter goes back to the same range of 1
    // and 10, as the leaderboard load test shows.
    auto* board = As<PalvoEngine_SocialPlatforms_Leaderboard>(NewObject(ids::kType_PalvoEngine_SocialPlatforms_Leaderboard));
    PalvoEngine_SocialPlatforms_Leaderboard__ctor(board, nullptr);
    const PalvoEngine_SocialPlatforms_Range range = PalvoEngine_SocialPlatforms_Leaderboard_get_range(board, nullptr);
    EXPECT_EQ(range.from, 1);
    EXPECT_EQ(range.count, 10);
    EXPECT_EQ(PalvoEngine_SocialPlatforms_Leaderboard_get_userScope(board, nullptr), 0);
    EXPECT_EQ(PalvoEngine_SocialPlatforms_Leaderboard_get_timeScope(board, nullptr), 2);

    auto* made = As<PalvoEngine_SocialPlatforms_Score>(NewObject(ids::kType_PalvoEngine_SocialPlatforms_Score));
    PalvoEngine_SocialPlatforms_Score__ctor_String_Int64(made, Str("board"), 12, nullptr);
    // A score built from a board and a value has no rank yet, which reads as -1 and not as 0.
    EXPECT_EQ(PalvoEngine_SocialPlatforms_Score_get_rank(made, nullptr), -1);
    EXPECT_EQ(Text(PalvoEngine_SocialPlatforms_Score_get_formattedValue(made, nullptr)), "");
}

TEST_F(PlatformApi, AddToArrayAtTheLengthLogsAndStoresNothing)
{
    PalvoEngine_SocialPlatforms_GameCenter_GcUserProfileData profile = {};
    profile.userName = Str("Bob");
    profile.userID = Str("B2");
    // Valid indexes are 0 and 1, so the 2 used first is the length itself, the nearest index that
    // is out of range.
    KovraArray* array = NewArray(ClassOf(ids::kType_PalvoEngine_SocialPlatforms_UserProfile), 2);
    PalvoEngine_SocialPlatforms_GameCenter_GcUserProfileData_AddToArray(&profile, &array, 2, nullptr);
    // The log is not cleared here first, so the fixture must start each test with none; the same
    // count after the second call shows that a valid store logs nothing.
    EXPECT_EQ(LoggedLines().size(), 1u);
    EXPECT_EQ(LoadElement<KovraObject*>(array, 0), nullptr);
    EXPECT_EQ(LoadElement<KovraObject*>(array, 1), nullptr);
    PalvoEngine_SocialPlatforms_GameCenter_GcUserProfileData_AddToArray(&profile, &array, 1, nullptr);
    EXPECT_EQ(LoggedLines().size(), 1u);
    auto* stored = As<PalvoEngine_SocialPlatforms_UserProfile>(LoadElement<KovraObject*>(array, 1));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(Text(PalvoEngine_SocialPlatforms_UserProfile_get_userName(stored, nullptr)), "Bob");
}

// ---- the game service's platform -----------------------------------------------------------------
TEST_F(PlatformApi, WithoutTheServiceSignInAnswersFalseAtOnceAndTheUserIsEmpty)
{
    // The round without the bridge has to come first: once installed, the bridge stays until
    // TearDown.
    for (const bool bridged : {false, true})
    {
        if (bridged)
            StartService(nullptr);
        LocalUser(NewPlatform());  // the answer fills the local user
        Recorder()->s_Count = 0;
        // Internal_Authenticate takes no callback and answers through this static slot, so the
        // slot must be filled before the call.
        Statics()->s_AuthenticateCallback = BoolCallback();
        PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_Authenticate(nullptr);
        // Checked straight after the call, without waiting for a worker or running the queue: the
        // answer comes from inside the call itself.
        EXPECT_EQ(Recorder()->s_Count, 1) << bridged;
        EXPECT_EQ(Recorder()->s_Last, 0) << bridged;
        EXPECT_EQ(Text(PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_UserName(nullptr)), "") << bridged;
        EXPECT_EQ(QueuedGameServiceAnswers(), 0u);
    }
}

TEST_F(PlatformApi, BeforeSignInLoadsAnswerEmptyAndReportsFalseAtOnce)
{
    // The fixture does hold an achievement, so the empty list recorded below comes from not being
    // signed in and not from missing data.
    StartService("player A1 Alice\nachievement a1 50 0\n");
    Platform* platform = NewPlatform();
    auto* achievements = As<System_Action_1_PalvoEngine_SocialPlatforms_IAchievement>(
        NewDelegate(ids::kType_System_Action_1_PalvoEngine_SocialPlatforms_IAchievement, nullptr, ids::kMethod_ScriptTests_PlatformRecorder_OnAchievements));
    PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_LoadAchievements(platform, achievements, nullptr);
    WaitForGameServiceWorker();  // the load answers from the worker
    EXPECT_EQ(Recorder()->s_Last, 100);
    PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ReportScore(platform, 5, Str("board"), BoolCallback(), nullptr);
    // The achievements answer was the first, so the score's refusal makes two. No wait stands
    // between the report and this check, which shows that it answered before returning.
    EXPECT_EQ(Recorder()->s_Count, 2);
    EXPECT_EQ(Recorder()->s_Last, 0);
    // Waits once more, so that an answer still being made by the worker would be in the queue when
    // it is counted.
    WaitForGameServiceWorker();
    EXPECT_EQ(QueuedGameServiceAnswers(), 0u);
}

TEST_F(PlatformApi, WorkerAnswersReachTheMainThreadOnePerFrameInOrder)
{
    // The progress failure is asked for in the fixture, which gives the two reports below
    // different results and so makes their order visible.
    StartService("player A1 Alice\nfriend B2 Bob\nachievements\nleaderboard board Board\nfail progress\n");
    Platform* platform = NewPlatform();
    PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Authenticate(platform, LocalUser(platform), BoolCallback(), nullptr);
    WaitForGameServiceWorker();
    // The worker has finished, yet no managed callback has run: it only queues the answer, and the
    // main thread makes the call when it takes the entry.
    EXPECT_EQ(Recorder()->s_Count, 0);  // made on the worker, waiting for the frame
    ASSERT_EQ(QueuedGameServiceAnswers(), 1u);
    ASSERT_TRUE(RunQueuedGameServiceAnswer());
    EXPECT_EQ(Recorder()->s_Count, 1);
    EXPECT_EQ(Recorder()->s_Last, 1);
    Recorder()->s_Count = 0;
    // The local user's name can be read once the sign-in answer has been delivered.
    EXPECT_EQ(Text(PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_UserName(nullptr)), "Alice");

    // The failing progress report is answered first, then the score.
    PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ReportProgress(platform, Str("a1"), 50.0, BoolCallback(), nullptr);
    WaitForGameServiceWorker();  // the report loads the achievements first
    // Sent only after the wait above, when the progress answer is already queued. Sent earlier,
    // the score could overtake it and the expected order, 0 and then 1, would be left to chance.
    PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ReportScore(platform, 1234, Str("board"), BoolCallback(), nullptr);
    WaitForGameServiceWorker();
    ASSERT_EQ(QueuedGameServiceAnswers(), 2u);
    EXPECT_EQ(Recorder()->s_Count, 0);
    // One call delivers one entry, so the count moves from 0 to 1 although two answers are
    // waiting.
    ASSERT_TRUE(RunQueuedGameServiceAnswer());
    EXPECT_EQ(Recorder()->s_Count, 1);
    EXPECT_EQ(Recorder()->s_Last, 0);
    ASSERT_TRUE(RunQueuedGameServiceAnswer());
    EXPECT_EQ(Recorder()->s_Count, 2);
    EXPECT_EQ(Recorder()->s_Last, 1);
    // An empty queue returns false, which is what lets a loop drain it.
    EXPECT_FALSE(RunQueuedGameServiceAnswer());
}

// Calls the wrappers that receive the service's answers directly, with no service running, so each
// case controls the value passed in and the callback slot it meets.
TEST_F(PlatformApi, TheCallbackWrappersFollowTheirRules)
{
    // Only 1 signs in; the slot is cleared, so a second answer finds no callback.
    LocalUser(NewPlatform());
    Recorder()->s_Count = 0;
    Statics()->s_AuthenticateCallback = BoolCallback();
    // 2 is non-zero but is still reported to the callback as false.
    PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_AuthenticateCallbackWrapper(2, nullptr);
    EXPECT_EQ(Recorder()->s_Count, 1);
    EXPECT_EQ(Recorder()->s_Last, 0);
    EXPECT_EQ(Statics()->s_AuthenticateCallback, nullptr);
    // This answer would be a success, but the slot was emptied by the first one, so the count
    // stays at 1.
    PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_AuthenticateCallbackWrapper(1, nullptr);
    EXPECT_EQ(Recorder()->s_Count, 1);

    // A friends list of the same size keeps its array; another size replaces it.
    PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ClearFriends(3, nullptr);
    // Kept to compare addresses: equal sizes must give back this very array, not merely one of the
    // same length.
    KovraArray* three = Statics()->s_FriendsCache;
    ASSERT_NE(three, nullptr);
    PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ClearFriends(3, nullptr);
    EXPECT_EQ(Statics()->s_FriendsCache, three);
    PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ClearFriends(2, nullptr);
    EXPECT_NE(Statics()->s_FriendsCache, three);

    // An image for index -1 logs and changes no profile.
    LoggedLines().clear();
    PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_SetFriendImage(nullptr, -1, nullptr);
    EXPECT_FALSE(LoggedLines().empty());

    // An empty achievement list logs once and still answers.
    auto* achievements = As<System_Action_1_PalvoEngine_SocialPlatforms_IAchievement>(
        NewDelegate(ids::kType_System_Action_1_PalvoEngine_SocialPlatforms_IAchievement, nullptr, ids::kMethod_ScriptTests_PlatformRecorder_OnAchievements));
    // The wrapper takes the waiting callback from this static slot, so setting it replaces a real
    // LoadAchievements call.
    Statics()->s_AchievementLoaderCallback = achievements;
    LoggedLines().clear();
    PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_AchievementCallbackWrapper(
        NewArray(ClassOf(ids::kType_PalvoEngine_SocialPlatforms_GameCenter_GcAchievementData), 0), nullptr);
    EXPECT_EQ(LoggedLines().size(), 1u);
    EXPECT_EQ(Recorder()->s_Last, 100);

    // Signed in, with no tracker yet: not loading, and nothing logged.
    Platform* platform = NewPlatform();
    // Marks the local user as signed in directly, since no service runs in this test to do it.
    PalvoEngine_SocialPlatforms_LocalUser_SetAuthenticated(As<PalvoEngine_SocialPlatforms_LocalUser>(LocalUser(platform)), true, nullptr);
    auto* board = As<PalvoEngine_SocialPlatforms_Leaderboard>(NewObject(ids::kType_PalvoEngine_SocialPlatforms_Leaderboard));
    PalvoEngine_SocialPlatforms_Leaderboard__ctor(board, nullptr);
    LoggedLines().clear();
    EXPECT_FALSE(PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_GetLoading(platform, reinterpret_cast<KovraObject*>(board), nullptr));
    EXPECT_TRUE(LoggedLines().empty());
}

// There is one static slot for the progress callback. The second report overwrites the first one's
// callback before any answer is delivered, so both answers go to the second and the first is never
// called.
TEST_F(PlatformApi, TwoProgressReportsBeforeTheAnswerBothAnswerTheSecondCallback)
{
    StartService("player A1 Alice\nachievements\n");
    Platform* platform = NewPlatform();
    SignIn(platform);
    // A separate object with its own flag. If both callbacks used the shared recorder, a count of
    // 2 could not tell who had been answered.
    auto* first = As<ScriptTests_PlatformProbe>(NewObject(ids::kType_ScriptTests_PlatformProbe));
    auto* firstCallback = As<System_Action_1_System_Boolean>(NewDelegate(ids::kType_System_Action_1_System_Boolean, first, ids::kMethod_ScriptTests_PlatformProbe_OnAnswer));
    PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ReportProgress(platform, Str("a1"), 10.0, firstCallback, nullptr);
    PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ReportProgress(platform, Str("a1"), 20.0, BoolCallback(), nullptr);
    WaitForGameServiceWorker();
    // The body is empty because the condition does the work: each pass delivers one answer until
    // the queue is empty.
    while (RunQueuedGameServiceAnswer())
    {
    }
    EXPECT_FALSE(first->m_Answered);
    EXPECT_EQ(Recorder()->s_Count, 2);
}

// What the leaderboard load asked of the service.
struct LoadRequest
{
    // The scopes start at -1, which no load in this test asks for, so a hook that was never called
    // does not pass for a request with scope 0.
    int32_t from = 0, count = 0, playerScope = -1, timeScope = -1;
    bool withPlayers = false;
    std::vector<std::string> players;
};
// Holds the latest request only; each load replaces the whole record.
LoadRequest g_Load;
// Only its address is used, as a handle that is not null; the value is never read.
int g_Token;
// Takes the place of the service's leaderboard load. A null player list means no filter, which
// withPlayers keeps apart from an empty list. The names are copied into the record, so it does not
// depend on the caller's vector.
void* RecordLoad(KovraObject*, const std::string&, int32_t from, int32_t count, int32_t playerScope, int32_t timeScope, const std::vector<std::string>* players)
{
    g_Load = LoadRequest{from, count, playerScope, timeScope, players != nullptr, players != nullptr ? *players : std::vector<std::string>()};
    return &g_Token;
}
// Nothing to free, since the handle is the address of a static.
void ReleaseLoad(void*)
{
}

TEST_F(PlatformApi, ALeaderboardLoadUsesTheRangeOrTheUserFilter)
{
    // A reference to the shared hook table, so the assignments below take effect for the runtime
    // at once. The default set is put back at the end so that later tests do not reach these
    // functions.
    GameCenterHooks& hooks = GetGameCenterHooks();
    hooks.loadLeaderboard = &RecordLoad;
    hooks.releaseLeaderboard = &ReleaseLoad;
    Platform* platform = NewPlatform();
    PalvoEngine_SocialPlatforms_LocalUser_SetAuthenticated(As<PalvoEngine_SocialPlatforms_LocalUser>(LocalUser(platform)), true, nullptr);
    auto* board = As<PalvoEngine_SocialPlatforms_Leaderboard>(NewObject(ids::kType_PalvoEngine_SocialPlatforms_Leaderboard));
    PalvoEngine_SocialPlatforms_Leaderboard__ctor(board, nullptr);
    PalvoEngine_SocialPlatforms_Leaderboard_set_id(board, Str("board"), nullptr);
    // Range and user scope differ from the defaults of 1, 10 and 0, so the first load shows that
    // they are passed on and the second that they are set aside.
    PalvoEngine_SocialPlatforms_Leaderboard_set_range(board, PalvoEngine_SocialPlatforms_Range{5, 20}, nullptr);
    PalvoEngine_SocialPlatforms_Leaderboard_set_userScope(board, 1, nullptr);
    PalvoEngine_SocialPlatforms_Leaderboard_set_timeScope(board, 0, nullptr);
    PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_LoadScores_ILeaderboard_Action_1_System_Boolean_(platform, reinterpret_cast<KovraObject*>(board),
                                                                                                            BoolCallback(), nullptr);
    EXPECT_EQ(g_Load.from, 5);
    EXPECT_EQ(g_Load.count, 20);
    EXPECT_EQ(g_Load.playerScope, 1);
    EXPECT_EQ(g_Load.timeScope, 0);
    EXPECT_FALSE(g_Load.withPlayers);

    KovraArray* filter = NewArray(ClassOf(ids::kType_System_String), 1);
    StoreReference(filter, 0, reinterpret_cast<KovraObject*>(Str("B2")));
    // With user IDs present the load asks for those players and no longer uses the board's range
    // of 5 and 20 or its user scope of 1. It sends 1, 10 and 0 instead, while the time scope still
    // passes through.
    board->m_UserIDs = filter;
    PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_LoadScores_ILeaderboard_Action_1_System_Boolean_(platform, reinterpret_cast<KovraObject*>(board),
                                                                                                            BoolCallback(), nullptr);
    EXPECT_TRUE(g_Load.withPlayers);
    EXPECT_EQ(g_Load.players, std::vector<std::string>{"B2"});
    EXPECT_EQ(g_Load.from, 1);
    EXPECT_EQ(g_Load.count, 10);
    EXPECT_EQ(g_Load.playerScope, 0);
    EXPECT_EQ(g_Load.timeScope, 0);
    hooks = GameCenterHooks{};
}

// The tracker owns a native leaderboard through a handle stored as an integer. Dispose gives it up
// and sets the field to 0, and that 0 is how a second Dispose and Loading know there is nothing to
// work on.
TEST_F(PlatformApi, ALeaderboardTrackerDisposedTwiceIsHarmless)
{
    StartService("player A1 Alice\nleaderboard board Board\nscore board A1 7 0\n");
    SignIn(NewPlatform());
    auto* board = As<PalvoEngine_SocialPlatforms_Leaderboard>(NewObject(ids::kType_PalvoEngine_SocialPlatforms_Leaderboard));
    PalvoEngine_SocialPlatforms_Leaderboard__ctor(board, nullptr);
    auto* tracker = As<PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard>(NewObject(ids::kType_PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard));
    PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard__ctor(tracker, board, nullptr);
    // The range, user scope and time scope are the ones a newly constructed leaderboard holds: 1
    // and 10, 0 and 2.
    PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard_Internal_LoadScores(tracker, Str("board"), 1, 10, 0, 2, nullptr);
    EXPECT_NE(tracker->m_InternalLeaderboard, 0);
    PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard_Dispose(tracker, nullptr);
    EXPECT_EQ(tracker->m_InternalLeaderboard, 0);
    PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard_Dispose(tracker, nullptr);
    EXPECT_FALSE(PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard_Loading(tracker, nullptr));
}

// ---- notifications and ads -----------------------------------------------------------------------
TEST_F(PlatformApi, FireDatesCrossAsSecondsSinceTheReferenceDate)
{
    StartService(nullptr);
    auto* notification = As<PalvoEngine_iOS_LocalNotification>(NewObject(ids::kType_PalvoEngine_iOS_LocalNotification));
    PalvoEngine_iOS_LocalNotification__ctor(notification, nullptr);
    // The managed object keeps the address of its native record as an integer. Reading through it
    // shows what crossed over, without going through the getters.
    auto* held = reinterpret_cast<PlatformLocalNotification*>(notification->notificationWrapper);
    ASSERT_NE(held, nullptr);
    // 2001-01-01 00:00:00 is 631139040000000000 ticks; 1.5 s is 15000000 ticks more.
    for (const auto& [ticks, seconds] : {std::pair{631139040000000000LL, 0.0}, std::pair{631139040015000000LL, 1.5}})
    {
        System_DateTime date = {};
        // A tick is 100 ns, so the second case is 15000000 ticks after the reference date. Both 0
        // and 1.5 have exact double values, which is why the seconds can be compared for equality.
        System_DateTime__ctor_Int64_DateTimeKind(&date, ticks, 1, nullptr);  // universal
        PalvoEngine_iOS_LocalNotification_set_fireDate(notification, date, nullptr);
        EXPECT_EQ(held->fireDate, seconds);
        System_DateTime back = PalvoEngine_iOS_LocalNotification_get_fireDate(notification, nullptr);
        EXPECT_EQ(System_DateTime_get_Ticks(&back, nullptr), ticks);
        // The native side stores seconds only, so the kind does not survive the trip: the date
        // went in as 1 and comes back as 0.
        EXPECT_EQ(System_DateTime_get_Kind(&back, nullptr), 0);  // unspecified
    }
    PalvoEngine_iOS_LocalNotification_set_alertBody(notification, Str("hello"), nullptr);
    EXPECT_EQ(Text(PalvoEngine_iOS_LocalNotification_get_alertBody(notification, nullptr)), "hello");
    // Setting null clears the text, and the getter then answers null.
    PalvoEngine_iOS_LocalNotification_set_alertBody(notification, nullptr, nullptr);
    EXPECT_EQ(PalvoEngine_iOS_LocalNotification_get_alertBody(notification, nullptr), nullptr);
    EXPECT_EQ(Text(PalvoEngine_iOS_LocalNotification_get_defaultSoundName(nullptr)), "default");
}

namespace
{
System_Object* Obj(KovraObject* object)
{
    return As<System_Object>(object);
}
// Makes a new string on each call. Looking up with one works because the Hashtable compares
// strings by content and not by reference.
System_Object* Key(const char* text)
{
    return Obj(reinterpret_cast<KovraObject*>(Str(text)));
}
// The type ID and T have to describe the same value type, such as Byte with uint8_t or Int32 with
// int32_t; nothing here checks that they agree.
template <typename T>
System_Object* Boxed(int32_t type, T value)
{
    return Obj(BoxValue(ClassOf(type), value));
}
// Null items are added as they are, which the tests use to put a null element into a list.
System_Collections_ArrayList* NewList(std::initializer_list<System_Object*> items)
{
    auto* list = As<System_Collections_ArrayList>(NewObject(ids::kType_System_Collections_ArrayList));
    System_Collections_ArrayList__ctor(list, nullptr);
    for (System_Object* item : items)
        System_Collections_ArrayList_Add(list, item, nullptr);
    return list;
}
System_Collections_Hashtable* NewTable()
{
    auto* table = As<System_Collections_Hashtable>(NewObject(ids::kType_System_Collections_Hashtable));
    System_Collections_Hashtable__ctor(table, nullptr);
    return table;
}
// A Hashtable gives null for a key it lacks, so callers check the result before unboxing or
// casting it.
System_Object* Get(System_Collections_Hashtable* table, const char* key)
{
    return System_Collections_Hashtable_get_Item(table, Key(key), nullptr);
}
}

// Follows a managed table into the native record. Each entry of the first table stands for one
// conversion rule; the tables after it each break one rule and must leave the stored record alone.
TEST_F(PlatformApi, UserInformationBecomesSystemValues)
{
    StartService(nullptr);
    auto* notification = As<PalvoEngine_iOS_LocalNotification>(NewObject(ids::kType_PalvoEngine_iOS_LocalNotification));
    PalvoEngine_iOS_LocalNotification__ctor(notification, nullptr);
    System_Collections_Hashtable* table = NewTable();
    System_DateTime when = {};
    System_DateTime__ctor_Int64_DateTimeKind(&when, 631139040015000000LL, 1, nullptr);  // 1.5 s after the reference date
    System_Collections_Hashtable_Add(table, Key("name"), Key("Alice"), nullptr);
    System_Collections_Hashtable_Add(table, Key("level"), Boxed(ids::kType_System_Int32, int32_t(3)), nullptr);
    // 2 to the power of 40 does not fit in 32 bits, so a conversion through a narrower integer
    // would be noticed.
    System_Collections_Hashtable_Add(table, Key("big"), Boxed(ids::kType_System_Int64, int64_t(1) << 40), nullptr);
    System_Collections_Hashtable_Add(table, Key("ratio"), Boxed(ids::kType_System_Double, 0.5), nullptr);
    System_Collections_Hashtable_Add(table, Key("flag"), Boxed(ids::kType_System_Boolean, true), nullptr);
    // A list holding nothing but bytes becomes a block of data: 1 and 250 arrive as the two
    // characters 0x01 and 0xFA.
    System_Collections_Hashtable_Add(table, Key("bytes"), Obj(reinterpret_cast<KovraObject*>(NewList({Boxed(ids::kType_System_Byte, uint8_t(1)), Boxed(ids::kType_System_Byte, uint8_t(250))}))), nullptr);
    // The null element is dropped during conversion, so this list of two arrives as an array of
    // one.
    System_Collections_Hashtable_Add(table, Key("ints"), Obj(reinterpret_cast<KovraObject*>(NewList({Boxed(ids::kType_System_Int32, int32_t(1)), nullptr}))), nullptr);
    // An empty list has no bytes to recognize it by and therefore becomes an array, not data.
    System_Collections_Hashtable_Add(table, Key("empty"), Obj(reinterpret_cast<KovraObject*>(NewList({}))), nullptr);
    System_Collections_Hashtable_Add(table, Key("when"), Obj(BoxValue(ClassOf(ids::kType_System_DateTime), when)), nullptr);
    // Ten entries go in and nine keys come out, because this one has no value.
    System_Collections_Hashtable_Add(table, Key("none"), nullptr, nullptr);
    PalvoEngine_iOS_LocalNotification_set_userInfo(notification, reinterpret_cast<KovraObject*>(table), nullptr);

    // The conversion runs when the table is set, so the result can be read from the native record
    // at once.
    const auto* held = reinterpret_cast<PlatformLocalNotification*>(notification->notificationWrapper);
    ASSERT_TRUE(held->userInfo.has_value());
    const PlatformSystemValue& info = *held->userInfo;
    // A null value is left out; the others keep the table's order.
    EXPECT_EQ(info.keys, (std::vector<std::string>{"name", "level", "big", "ratio", "flag", "bytes", "ints", "empty", "when"}));
    struct Case
    {
        // One row describes one key. A row leaves the fields its kind does not use at zero or
        // empty, and since the loop compares all of them, a value stored in the wrong field fails
        // as well.
        const char* key;
        PlatformSystemValue::Kind kind;
        // A short tag for the number's type, filled for numbers only: i for Int32, q for Int64, d
        // for Double and c for Boolean.
        const char* encoding;
        int64_t integer;
        double real;
        std::string text;
        // The number of child values for arrays; data keeps its bytes in text and counts no items.
        size_t items;
    };
    const Case cases[] = {
        {"name", PlatformSystemValue::kString, "", 0, 0.0, "Alice", 0},
        {"level", PlatformSystemValue::kNumber, "i", 3, 0.0, "", 0},
        {"big", PlatformSystemValue::kNumber, "q", int64_t(1) << 40, 0.0, "", 0},
        {"ratio", PlatformSystemValue::kNumber, "d", 0, 0.5, "", 0},
        {"flag", PlatformSystemValue::kNumber, "c", 1, 0.0, "", 0},
        {"bytes", PlatformSystemValue::kData, "", 0, 0.0, std::string("\x01\xfa", 2), 0},
        {"ints", PlatformSystemValue::kArray, "", 0, 0.0, "", 1},
        {"empty", PlatformSystemValue::kArray, "", 0, 0.0, "", 0},
        {"when", PlatformSystemValue::kDate, "", 0, 1.5, "", 0},
    };
    for (const Case& c : cases)
    {
        const PlatformSystemValue* value = info.Find(c.key);
        // A fatal check, because the lines after it dereference the pointer.
        ASSERT_NE(value, nullptr) << c.key;
        EXPECT_EQ(value->kind, c.kind) << c.key;
        EXPECT_EQ(value->encoding, c.encoding) << c.key;
        EXPECT_EQ(value->integer, c.integer) << c.key;
        EXPECT_EQ(value->real, c.real) << c.key;
        EXPECT_EQ(value->text, c.text) << c.key;
        EXPECT_EQ(value->items.size(), c.items) << c.key;
    }

    // Keys that are no text, values of other classes and tables nested past 64 levels (one
    // holding itself) are refused, and what was set stays.
    System_Collections_Hashtable* numberKey = NewTable();
    System_Collections_Hashtable_Add(numberKey, Boxed(ids::kType_System_Int32, int32_t(3)), Key("x"), nullptr);
    System_Collections_Hashtable* otherClass = NewTable();
    System_Collections_Hashtable_Add(otherClass, Key("c"), Boxed(ids::kType_System_Char, char16_t('c')), nullptr);
    System_Collections_Hashtable* itself = NewTable();
    // The table is its own value, so a walk without a depth limit would never end.
    System_Collections_Hashtable_Add(itself, Key("me"), Obj(reinterpret_cast<KovraObject*>(itself)), nullptr);
    System_Collections_Hashtable* mixedBytes = NewTable();
    // One byte followed by a text: a list that begins with bytes has to hold bytes throughout, or
    // the whole table is refused.
    System_Collections_Hashtable_Add(mixedBytes, Key("b"), Obj(reinterpret_cast<KovraObject*>(NewList({Boxed(ids::kType_System_Byte, uint8_t(1)), Key("2")}))), nullptr);
    for (System_Collections_Hashtable* bad : {numberKey, otherClass, itself, mixedBytes})
    {
        EXPECT_EQ(RaisedText([&] { PalvoEngine_iOS_LocalNotification_set_userInfo(notification, reinterpret_cast<KovraObject*>(bad), nullptr); }),
                  "PalvoException: Invalid key/value type.");
        // Still the nine keys of the first table: a refused table must not leave the record
        // cleared or half replaced.
        EXPECT_EQ(held->userInfo->keys.size(), 9u);
    }
    PalvoEngine_iOS_LocalNotification_set_userInfo(notification, nullptr, nullptr);
    // Null leaves no user information at all, which the record keeps apart from an empty
    // dictionary.
    EXPECT_FALSE(held->userInfo.has_value());
}

// The opposite direction: the test fills the native record by hand and reads it through the
// managed getter, so it can include encodings that the managed setter does not produce.
TEST_F(PlatformApi, SystemValuesBecomeManagedObjects)
{
    StartService(nullptr);
    auto* notification = As<PalvoEngine_iOS_LocalNotification>(NewObject(ids::kType_PalvoEngine_iOS_LocalNotification));
    PalvoEngine_iOS_LocalNotification__ctor(notification, nullptr);
    auto* held = reinterpret_cast<PlatformLocalNotification*>(notification->notificationWrapper);
    // No dictionary reads as an empty table.
    auto* empty = As<System_Collections_Hashtable>(PalvoEngine_iOS_LocalNotification_get_userInfo(notification, nullptr));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(System_Collections_Hashtable_get_Count(empty, nullptr), 0);

    PlatformSystemValue info = PlatformSystemValue::Dictionary();
    // Eight values are set and five survive: flag, f, blob, when and list. The three integers
    // tagged s, Q and qq have no managed counterpart here and are left out.
    info.Set("flag", PlatformSystemValue::Bool(true));
    info.Set("short", PlatformSystemValue::Integer("s", 1));
    info.Set("unsigned", PlatformSystemValue::Integer("Q", 5));
    // Starts like the accepted tag q, so the encoding has to be compared as a whole and not by its
    // first character.
    info.Set("wide", PlatformSystemValue::Integer("qq", 5));
    info.Set("f", PlatformSystemValue::Real("f", 0.25));
    info.Set("blob", PlatformSystemValue::Data(std::string("\x01\x02\x03", 3)));
    // 1.5 s and a part below 100 ns, which is cut off.
    info.Set("when", PlatformSystemValue::Date(1.50000001));
    PlatformSystemValue list = PlatformSystemValue::Array();
    list.items.push_back(PlatformSystemValue::String("x"));
    // The same rule holds inside a list: this number is dropped and only the text x remains, hence
    // the count of 1 at the end.
    list.items.push_back(PlatformSystemValue::Integer("s", 2));
    info.Set("list", list);
    held->userInfo = info;

    auto* table = As<System_Collections_Hashtable>(PalvoEngine_iOS_LocalNotification_get_userInfo(notification, nullptr));
    ASSERT_NE(table, nullptr);
    // Numbers of other encodings are dropped.
    EXPECT_EQ(System_Collections_Hashtable_get_Count(table, nullptr), 5);
    EXPECT_FALSE(System_Collections_Hashtable_ContainsKey(table, Key("short"), nullptr));
    EXPECT_FALSE(System_Collections_Hashtable_ContainsKey(table, Key("unsigned"), nullptr));
    EXPECT_FALSE(System_Collections_Hashtable_ContainsKey(table, Key("wide"), nullptr));
    KovraObject* flag = reinterpret_cast<KovraObject*>(Get(table, "flag"));
    ASSERT_NE(flag, nullptr);
    // A boolean has to come back as a boxed Boolean and not as an integer of 1, so the class is
    // compared and not just the value.
    EXPECT_EQ(flag->klass, ClassOf(ids::kType_System_Boolean));
    KovraObject* f = reinterpret_cast<KovraObject*>(Get(table, "f"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->klass, ClassOf(ids::kType_System_Single));
    auto* blob = As<System_Collections_ArrayList>(reinterpret_cast<KovraObject*>(Get(table, "blob")));
    ASSERT_NE(blob, nullptr);
    ASSERT_EQ(System_Collections_ArrayList_get_Count(blob, nullptr), 3);
    KovraObject* third = reinterpret_cast<KovraObject*>(System_Collections_ArrayList_get_Item(blob, 2, nullptr));
    // Data comes back as a list of separately boxed bytes, which is the form the setter recognizes
    // as data.
    EXPECT_EQ(third->klass, ClassOf(ids::kType_System_Byte));
    EXPECT_EQ(*static_cast<uint8_t*>(ScriptingObjectUnbox(third)), 3);
    KovraObject* when = reinterpret_cast<KovraObject*>(Get(table, "when"));
    ASSERT_NE(when, nullptr);
    // 1.50000001 s is 15000000.1 ticks; the fraction is dropped, leaving 15000000 ticks after the
    // reference date.
    EXPECT_EQ(System_DateTime_get_Ticks(static_cast<System_DateTime*>(ScriptingObjectUnbox(when)), nullptr), 631139040015000000LL);
    auto* items = As<System_Collections_ArrayList>(reinterpret_cast<KovraObject*>(Get(table, "list")));
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(System_Collections_ArrayList_get_Count(items, nullptr), 1);

    // A dictionary nested past 64 levels is refused rather than walked.
    PlatformSystemValue deep = PlatformSystemValue::Dictionary();
    // Starts from one dictionary and wraps it 64 times, which makes 65 levels, one more than are
    // allowed. Moving the inner value avoids copying the whole chain on each pass.
    for (int i = 0; i < 64; ++i)
    {
        PlatformSystemValue outer = PlatformSystemValue::Dictionary();
        outer.Set("d", std::move(deep));
        deep = std::move(outer);
    }
    held->userInfo = deep;
    EXPECT_EQ(RaisedText([&] { PalvoEngine_iOS_LocalNotification_get_userInfo(notification, nullptr); }), "PalvoException: Invalid key/value type.");
}

TEST_F(PlatformApi, RepeatCalendarsFollowTheSystemsTable)
{
    StartService(nullptr);
    auto* notification = As<PalvoEngine_iOS_LocalNotification>(NewObject(ids::kType_PalvoEngine_iOS_LocalNotification));
    PalvoEngine_iOS_LocalNotification__ctor(notification, nullptr);
    // No repeat calendar: the user's current one, the Gregorian calendar.
    EXPECT_EQ(PalvoEngine_iOS_LocalNotification_get_repeatCalendar(notification, nullptr), 0);
    PalvoEngine_iOS_LocalNotification_set_repeatCalendar(notification, 6, nullptr);
    EXPECT_EQ(PalvoEngine_iOS_LocalNotification_get_repeatCalendar(notification, nullptr), 6);
    // Past the table, or a calendar the running system does not have, changes nothing.
    PalvoEngine_iOS_LocalNotification_set_repeatCalendar(notification, 11, nullptr);
    EXPECT_EQ(PalvoEngine_iOS_LocalNotification_get_repeatCalendar(notification, nullptr), 6);
    // Under this system version 7 is refused although it lies inside the table, so the range alone
    // does not decide.
    ASSERT_TRUE(PlatformSetSystemVersion("3.2"));
    PalvoEngine_iOS_LocalNotification_set_repeatCalendar(notification, 7, nullptr);
    EXPECT_EQ(PalvoEngine_iOS_LocalNotification_get_repeatCalendar(notification, nullptr), 6);
    // The version has to be put back before 10 is tried. The fixture does not reset it, so it
    // would also carry over into later tests.
    ASSERT_TRUE(PlatformSetSystemVersion(kPlatformDefaultSystemVersion));
    PalvoEngine_iOS_LocalNotification_set_repeatCalendar(notification, 10, nullptr);
    EXPECT_EQ(PalvoEngine_iOS_LocalNotification_get_repeatCalendar(notification, nullptr), 10);
}

TEST_F(PlatformApi, RemoteNotificationsWithoutUserInformationReadAnEmptyTable)
{
    StartService(nullptr);
    auto* notification = As<PalvoEngine_iOS_RemoteNotification>(NewObject(ids::kType_PalvoEngine_iOS_RemoteNotification));
    PalvoEngine_iOS_RemoteNotification__ctor(notification, nullptr);
    // The payload holds the aps entry and nothing else. The table read below is empty, so aps
    // itself does not count as user information.
    PlatformSystemValue payload = PlatformSystemValue::Dictionary();
    PlatformSystemValue aps = PlatformSystemValue::Dictionary();
    aps.Set("alert", PlatformSystemValue::String("Hi"));
    payload.Set("aps", aps);
    // Allocated here but not deleted by the test. The record hangs on the managed object as an
    // integer address until Destroy lets go of it and sets the field to 0.
    auto* record = new PlatformRemoteNotification(ParseRemoteNotification(payload));
    notification->notificationWrapper = reinterpret_cast<intptr_t>(record);
    HoldRemoteNotification(record);
    EXPECT_EQ(Text(PalvoEngine_iOS_RemoteNotification_get_alertBody(notification, nullptr)), "Hi");
    // The payload says nothing about an action, and the answer is still true.
    EXPECT_TRUE(PalvoEngine_iOS_RemoteNotification_get_hasAction(notification, nullptr));
    auto* info = As<System_Collections_Hashtable>(PalvoEngine_iOS_RemoteNotification_get_userInfo(notification, nullptr));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(System_Collections_Hashtable_get_Count(info, nullptr), 0);
    PalvoEngine_iOS_RemoteNotification_Destroy(notification, nullptr);
    EXPECT_EQ(notification->notificationWrapper, 0);
}

TEST_F(PlatformApi, AFinalizerReleasesItsNotificationOnce)
{
    StartService(nullptr);
    // Counted relative to the start, so that notifications left by others do not matter.
    const int before = PlatformLiveLocalNotifications();
    auto* notification = As<PalvoEngine_iOS_LocalNotification>(NewObject(ids::kType_PalvoEngine_iOS_LocalNotification));
    PalvoEngine_iOS_LocalNotification__ctor(notification, nullptr);
    EXPECT_EQ(PlatformLiveLocalNotifications(), before + 1);
    // Called directly, so the result does not depend on when the collector runs.
    PalvoEngine_iOS_LocalNotification_Finalize(notification, nullptr);
    EXPECT_EQ(PlatformLiveLocalNotifications(), before);
    // The second call finds no notification to release; a second release would take the count
    // below its starting value.
    PalvoEngine_iOS_LocalNotification_Finalize(notification, nullptr);
    EXPECT_EQ(PlatformLiveLocalNotifications(), before);
    // A holder without a notification answers neutral values.
    EXPECT_EQ(PalvoEngine_iOS_LocalNotification_GetFireDate(notification, nullptr), 0.0);
}

TEST_F(PlatformApi, AdEventsReachTheirHandlerOncePerRaisedFlag)
{
    // Without a handler, firing must do nothing rather than raise on a null delegate.
    PalvoEngine_iOS_ADBannerView_FireBannerWasClicked(nullptr);  // no handler: nothing
    EXPECT_TRUE(TakeProbeLines().empty());
    auto* statics = StaticFields<PalvoEngine_iOS_ADBannerView_StaticFields>(ClassOf(ids::kType_PalvoEngine_iOS_ADBannerView));
    // The handler is borrowed from the event recorder and leaves the line will render, which is
    // all the test needs in order to count calls.
    statics->onBannerWasClicked = As<PalvoEngine_iOS_ADBannerView_BannerWasClickedDelegate>(
        NewDelegate(ids::kType_PalvoEngine_iOS_ADBannerView_BannerWasClickedDelegate, nullptr, ids::kMethod_ScriptTests_EventRecorder_WillRender));
    // Raising only sets a flag, so two raises before a delivery count as one event. The first
    // delivery clears the flag, which is why the second adds no line.
    RaiseBannerWasClickedEvent();
    RaiseBannerWasClickedEvent();
    DeliverDeferredPlatformEvents();
    DeliverDeferredPlatformEvents();
    EXPECT_EQ(TakeProbeLines(), std::vector<std::string>{"will render"});
    // A static field would keep the delegate for whatever runs next, so it is emptied here.
    statics->onBannerWasClicked = nullptr;
}

// ---- networking ----------------------------------------------------------------------------------
TEST_F(PlatformApi, PlayersEqualOnlyBoxedPlayersOfTheirIndex)
{
    PalvoEngine_NetworkPlayer player{3};
    int32_t three = 3;
    KovraObject* boxedPlayer = BoxValue(ClassOf(ids::kType_PalvoEngine_NetworkPlayer), player);
    // The same index as a plain Int32. Its content matches the player's, so only a check of the
    // boxed class can refuse it.
    KovraObject* boxedInt = BoxValue(ClassOf(ids::kType_System_Int32), three);
    EXPECT_TRUE(PalvoEngine_NetworkPlayer_Equals(&player, As<System_Object>(boxedPlayer), nullptr));
    EXPECT_FALSE(PalvoEngine_NetworkPlayer_Equals(&player, As<System_Object>(boxedInt), nullptr));
    EXPECT_EQ(Text(PalvoEngine_NetworkPlayer_ToString(&player, nullptr)), "3");
    // Disconnected: nobody is at player 3.
    EXPECT_EQ(Text(PalvoEngine_NetworkPlayer_get_ipAddress(&player, nullptr)), "");
    EXPECT_EQ(PalvoEngine_NetworkPlayer_get_port(&player, nullptr), 0);
    EXPECT_EQ(Text(PalvoEngine_NetworkPlayer_get_guid(&player, nullptr)), "0");
}

TEST_F(PlatformApi, ViewIDsPrintTheirKindsForm)
{
    // The same first two values are printed in two forms, and the third decides: with 1 the text
    // is that of a scene ID with its level prefix 2, with 0 that of an allocated ID, which leaves
    // the prefix out.
    PalvoEngine_NetworkViewID scene{2, 7, 1};
    EXPECT_EQ(Text(PalvoEngine_NetworkViewID_ToString(&scene, nullptr)), "SceneID: 7 Level Prefix: 2");
    EXPECT_EQ(PalvoEngine_NetworkViewID_GetHashCode(&scene, nullptr), 4);
    PalvoEngine_NetworkViewID allocated{2, 7, 0};
    EXPECT_EQ(Text(PalvoEngine_NetworkViewID_ToString(&allocated, nullptr)), "AllocatedID: 7");
}

TEST_F(PlatformApi, AMessageOfTheZeroViewLogsOnceAndHasNoView)
{
    PalvoEngine_NetworkMessageInfo info = {};
    EXPECT_EQ(PalvoEngine_NetworkMessageInfo_get_networkView(&info, nullptr), nullptr);
    EXPECT_EQ(CountLogged("No NetworkView is assigned to this NetworkMessageInfo object."), 1);
    // One line in total: the zero view gives only this message, and not the lookup message that
    // Find logs in the next test.
    EXPECT_EQ(LoggedLines().size(), 1u);
}

TEST_F(PlatformApi, FindingAViewNobodyRegisteredLogsTheLookupAndGivesNull)
{
    PalvoEngine_NetworkViewID id{0, 9, 0};
    EXPECT_EQ(PalvoEngine_NetworkView_Find(id, nullptr), nullptr);
    // The message contains the ID in its own text form, so it depends on the ToString format
    // checked above.
    EXPECT_EQ(CountLogged("View ID AllocatedID: 9 not found during lookup. Strange behaviour may occur"), 1);
}

TEST_F(PlatformApi, EveryBitStreamCallWithoutAStreamRaises)
{
    auto* stream = As<PalvoEngine_BitStream>(NewObject(ids::kType_PalvoEngine_BitStream));
    // The constructor leaves m_Ptr without a stream. Each call has to test the pointer before
    // using it, so that a script gets an exception instead of a crash.
    PalvoEngine_BitStream__ctor(stream, nullptr);
    bool b = false;
    char16_t c = 0;
    int16_t s = 0;
    int32_t i = 0;
    float f = 0;
    PalvoEngine_Quaternion q = {};
    PalvoEngine_Vector3 v = {};
    PalvoEngine_NetworkPlayer p = {};
    PalvoEngine_NetworkViewID id = {};
    System_String* text = Str("x");
    // The functions capture by reference, so the variables above must stay alive until the loop
    // has run. The index printed on failure is the position in this list.
    const std::vector<std::function<void()>> calls = {
        [&] { PalvoEngine_BitStream_Serialize_Boolean_ref(stream, &b, nullptr); },
        [&] { PalvoEngine_BitStream_Serialize_Char_ref(stream, &c, nullptr); },
        [&] { PalvoEngine_BitStream_Serialize_Int16_ref(stream, &s, nullptr); },
        [&] { PalvoEngine_BitStream_Serialize_Int32_ref(stream, &i, nullptr); },
        [&] { PalvoEngine_BitStream_Serialize_Single_ref(stream, &f, nullptr); },
        [&] { PalvoEngine_BitStream_Serialize_Quaternion_ref(stream, &q, nullptr); },
        [&] { PalvoEngine_BitStream_Serialize_Vector3_ref(stream, &v, nullptr); },
        [&] { PalvoEngine_BitStream_Serialize_NetworkPlayer_ref(stream, &p, nullptr); },
        [&] { PalvoEngine_BitStream_Serialize_NetworkViewID_ref(stream, &id, nullptr); },
        [&] { PalvoEngine_BitStream_Serialize_String_ref(stream, &text, nullptr); },
        [&] { PalvoEngine_BitStream_get_isReading(stream, nullptr); },
        [&] { PalvoEngine_BitStream_get_isWriting(stream, nullptr); },
    };
    for (size_t k = 0; k < calls.size(); ++k)
        EXPECT_EQ(RaisedText(calls[k]), "NullReferenceException: CHECK_PTR") << k;
}

// Writes one value of each kind, checks the exact size, then reads the same bits back through the
// same managed object. Serialize has one signature for both directions; the native stream behind
// m_Ptr decides which of them happens.
TEST_F(PlatformApi, EveryKindWrittenThenReadComesBack)
{
    BitStream written;
    auto* stream = As<PalvoEngine_BitStream>(NewObject(ids::kType_PalvoEngine_BitStream));
    PalvoEngine_BitStream__ctor(stream, nullptr);
    // The managed object holds just the address of a local stream and does not own it.
    stream->m_Ptr = reinterpret_cast<intptr_t>(&written);
    // A stream constructed without data is for writing, one constructed over bytes is for reading.
    EXPECT_TRUE(PalvoEngine_BitStream_get_isWriting(stream, nullptr));
    bool b = true;
    // A character takes 8 bits in the stream, as the total below shows, so the value is one that
    // fits in a byte.
    char16_t c = u'Z';
    int16_t s = -12345;
    int32_t i = -2000000000;
    float f = -1.25f;
    PalvoEngine_Quaternion q = {0.5f, -0.5f, 0.25f, 1.0f};
    PalvoEngine_Vector3 v = {1.0f, -2.0f, 3.5f};
    PalvoEngine_NetworkPlayer p = {7};
    PalvoEngine_NetworkViewID id = {3, 5, 1};
    // Five characters but six bytes in UTF-8; the size below counts the bytes.
    System_String* text = Str("h\xC3\xA9llo");
    PalvoEngine_BitStream_Serialize_Boolean_ref(stream, &b, nullptr);
    PalvoEngine_BitStream_Serialize_Char_ref(stream, &c, nullptr);
    PalvoEngine_BitStream_Serialize_Int16_ref(stream, &s, nullptr);
    PalvoEngine_BitStream_Serialize_Int32_ref(stream, &i, nullptr);
    PalvoEngine_BitStream_Serialize_Single_ref(stream, &f, nullptr);
    PalvoEngine_BitStream_Serialize_Quaternion_ref(stream, &q, nullptr);
    PalvoEngine_BitStream_Serialize_Vector3_ref(stream, &v, nullptr);
    PalvoEngine_BitStream_Serialize_NetworkPlayer_ref(stream, &p, nullptr);
    PalvoEngine_BitStream_Serialize_NetworkViewID_ref(stream, &id, nullptr);
    PalvoEngine_BitStream_Serialize_String_ref(stream, &text, nullptr);
    // 1 + 8 + 16 + 32 + 32 + 4 * 32 + 3 * 32 + 32 bits, the scene ID's 16, the text's 32 + 6 * 8.
    EXPECT_EQ(written.Stream().GetNumberOfBitsUsed(), 1u + 8 + 16 + 32 + 32 + 128 + 96 + 32 + 16 + 32 + 48);

    // The size is rounded up to whole bytes: 441 bits take 56 bytes, the last of them only partly
    // used.
    BitStream reading(written.Stream().GetData(), written.Stream().GetNumberOfBytesUsed());
    stream->m_Ptr = reinterpret_cast<intptr_t>(&reading);
    EXPECT_TRUE(PalvoEngine_BitStream_get_isReading(stream, nullptr));
    bool b2 = false;
    char16_t c2 = 0;
    int16_t s2 = 0;
    int32_t i2 = 0;
    float f2 = 0;
    PalvoEngine_Quaternion q2 = {};
    PalvoEngine_Vector3 v2 = {};
    PalvoEngine_NetworkPlayer p2 = {};
    PalvoEngine_NetworkViewID id2 = {};
    System_String* text2 = nullptr;
    // The reads repeat the order of the writes exactly. A swapped pair would take the wrong number
    // of bits and shift all values after it.
    PalvoEngine_BitStream_Serialize_Boolean_ref(stream, &b2, nullptr);
    PalvoEngine_BitStream_Serialize_Char_ref(stream, &c2, nullptr);
    PalvoEngine_BitStream_Serialize_Int16_ref(stream, &s2, nullptr);
    PalvoEngine_BitStream_Serialize_Int32_ref(stream, &i2, nullptr);
    PalvoEngine_BitStream_Serialize_Single_ref(stream, &f2, nullptr);
    PalvoEngine_BitStream_Serialize_Quaternion_ref(stream, &q2, nullptr);
    PalvoEngine_BitStream_Serialize_Vector3_ref(stream, &v2, nullptr);
    PalvoEngine_BitStream_Serialize_NetworkPlayer_ref(stream, &p2, nullptr);
    PalvoEngine_BitStream_Serialize_NetworkViewID_ref(stream, &id2, nullptr);
    PalvoEngine_BitStream_Serialize_String_ref(stream, &text2, nullptr);
    // Asked once at the end, when a failure in one of the reads above would show.
    EXPECT_TRUE(reading.ReadOK());
    EXPECT_EQ(b2, true);
    EXPECT_EQ(c2, u'Z');
    EXPECT_EQ(s2, -12345);
    EXPECT_EQ(i2, -2000000000);
    EXPECT_EQ(f2, -1.25f);
    // Compares the bytes, so the floats must come back bit for bit and not merely close.
    EXPECT_EQ(std::memcmp(&q2, &q, sizeof q), 0);
    EXPECT_EQ(std::memcmp(&v2, &v, sizeof v), 0);
    EXPECT_EQ(p2.index, 7);
    EXPECT_EQ(id2.a, 3u);
    EXPECT_EQ(id2.b, 5u);
    EXPECT_EQ(id2.c, 1);
    EXPECT_EQ(Text(text2), "h\xC3\xA9llo");
    // The streams are locals that end with this scope, while the managed object may live on until
    // it is collected; without this it would keep an address into a dead stack frame.
    stream->m_Ptr = 0;
}

// Streams come from peers: a value cut short, or a text claiming more than is there, fails the
// read and leaves the value (a text empty) without allocating by the claim.
TEST_F(PlatformApi, ReadsBeyondTheStreamFailWithoutAllocating)
{
    auto* stream = As<PalvoEngine_BitStream>(NewObject(ids::kType_PalvoEngine_BitStream));
    PalvoEngine_BitStream__ctor(stream, nullptr);

    const uint8_t cut[] = {0x01, 0x02, 0x03};
    // Three bytes are 24 bits, too few for the 32 of an Int32.
    BitStream shortInt(cut, sizeof cut);
    stream->m_Ptr = reinterpret_cast<intptr_t>(&shortInt);
    // A recognizable start value: if the read had stored the bytes it did get, 99 would be gone.
    int32_t value = 99;
    PalvoEngine_BitStream_Serialize_Int32_ref(stream, &value, nullptr);
    EXPECT_EQ(value, 99);
    EXPECT_FALSE(shortInt.ReadOK());

    // A count of 2^31, little-endian, and two bytes.
    const uint8_t claim[] = {0x00, 0x00, 0x00, 0x80, 'h', 'i'};
    // The count claims 2147483648 bytes where two follow. It has to be checked against what is
    // left before memory is reserved, and as unsigned, since the same bits read as a signed number
    // are negative.
    BitStream huge(claim, sizeof claim);
    stream->m_Ptr = reinterpret_cast<intptr_t>(&huge);
    // Unlike the integer above, the caller's string is replaced when the read fails.
    System_String* text = Str("kept");
    PalvoEngine_BitStream_Serialize_String_ref(stream, &text, nullptr);
    EXPECT_EQ(Text(text), "");
    EXPECT_FALSE(huge.ReadOK());
    // The count itself was readable, yet the offset is back at 0: a failed text read gives back
    // the 32 bits it had already taken.
    EXPECT_EQ(huge.Stream().GetReadOffset(), 0u);
    stream->m_Ptr = 0;
}

// ---- displays and the keyboard -------------------------------------------------------------------
TEST_F(PlatformApi, TheDisplayListStartsWithOnePlaceholderAndIsRebuiltInOrder)
{
    auto* statics = StaticFields<PalvoEngine_Display_StaticFields>(ClassOf(ids::kType_PalvoEngine_Display));
    PalvoEngine_Display* main = PalvoEngine_Display_get_main(nullptr);
    ASSERT_NE(statics->displays, nullptr);
    ASSERT_EQ(statics->displays->length, 1u);
    EXPECT_EQ(LoadElement<PalvoEngine_Display*>(statics->displays, 0), main);
    // Before the engine has reported any screens there is one entry with native handle 0, so
    // scripts can ask for the main display at once.
    EXPECT_EQ(NullCheck(main)->nativeDisplay, 0);

    KovraArray* handles = NewArray(ClassOf(ids::kType_System_IntPtr), 3);
    // The handles are 0x1000, 0x2000 and 0x3000. They are never dereferenced here, and being
    // different they show whether the order was kept.
    for (int k = 0; k < 3; ++k)
        StoreValue<intptr_t>(handles, k, 0x1000 * (k + 1));
    PalvoEngine_Display_RecreateDisplayList(handles, nullptr);
    ASSERT_EQ(statics->displays->length, 3u);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(LoadElement<PalvoEngine_Display*>(statics->displays, k)->nativeDisplay, 0x1000 * (k + 1));
    // Fetched again because the earlier pointer belongs to the replaced list; main follows the
    // first entry of the new one.
    main = PalvoEngine_Display_get_main(nullptr);
    EXPECT_EQ(main, LoadElement<PalvoEngine_Display*>(statics->displays, 0));

    // Without handles there would be no first entry for main to take, so the call raises, and the
    // main display from before stays in place.
    EXPECT_NE(RaisedText([] { PalvoEngine_Display_RecreateDisplayList(NewArray(ClassOf(ids::kType_System_IntPtr), 0), nullptr); }), "");
    EXPECT_EQ(PalvoEngine_Display_get_main(nullptr), main);
}

TEST_F(PlatformApi, TheKeyboardIsSupportedOnlyOnHandheldPlatforms)
{
    for (const auto& [platform, supported] : {std::pair{8, true}, std::pair{7, false}, std::pair{20, false}})
    {
        // Set before each question. The answer changes from true to false within one test, so the
        // wrapper has to ask for the platform each time and not remember it.
        s_Platform = platform;
        EXPECT_EQ(PalvoEngine_TouchScreenKeyboard_get_isSupported(nullptr), supported) << platform;
    }
}
}  // namespace
