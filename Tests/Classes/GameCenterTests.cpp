// Game Center over the game-service stand-in, through the runtime: sign-in with and without its
// screen, friends and users with their photos, achievements with their cache, scores and
// leaderboards, the screens, the queue's one answer per frame and the worker's attached threads.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Classes/Palvo/GameServiceBridge.h"
#include "Platform/Services/PlatformGameService.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Textures/ImageDecoders.h"
#include "Tests/PalvoEngine/EngineApiTestSupport.h"

namespace
{
using namespace kovra::vm::translated;
namespace ids = kovra::ids;
typedef PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform Platform;
typedef std::vector<std::string> Lines;

// Sink for the PNG writer, which may pass its output in several pieces. The context must be a
// std::string.
void AppendBytes(void* context, const uint8_t* bytes, size_t count)
{
    static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(bytes), count);
}

// Runs the script-facing calls against a service described by a small text file. Service work
// happens on a worker; its answers reach scripts either directly or through a queue that delivers
// one answer per frame. The trace records both ways: a bare name is a direct call, "queue" marks
// an answer put in line and "deliver" one taken from it.
class GameCenter : public EngineApiTest
{
protected:
    void SetUp() override
    {
        EngineApiTest::SetUp();
        // mkdtemp writes the final name into this array, so it cannot be a string literal.
        char folder[] = "/tmp/palvo-gc-XXXXXX";
        ASSERT_NE(::mkdtemp(folder), nullptr);
        m_Folder = folder;
        // A 4 x 4 photo and a file that is no PNG.
        std::string png;
        // 4 x 4 pixels of 4 bytes make 64 bytes, with a row of 16 bytes, the value passed to the
        // writer below.
        const std::vector<uint8_t> pixels(4 * 4 * 4, 0x40);
        ASSERT_TRUE(WritePNG(pixels.data(), 4, 4, 16, 4, &png, &AppendBytes));
        Write("four.png", png);
        Write("text.png", "not an image");
        // No service is started here, so a test that skips Start sees the bridge without one.
        InstallGameServiceBridge();
        TraceGameServiceAnswers(true);
    }
    void TearDown() override
    {
        UninstallGameServiceBridge();
        TraceGameServiceAnswers(false);
        // rmdir removes only an empty folder, so the files go first. Removing one that a test
        // never wrote does no harm.
        for (const char* name : {"four.png", "text.png", "gc.txt"})
            std::remove((m_Folder + "/" + name).c_str());
        ::rmdir(m_Folder.c_str());
        EngineApiTest::TearDown();
    }

    void Write(const std::string& name, const std::string& bytes)
    {
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before anyone reads it.
        std::ofstream(m_Folder + "/" + name, std::ios::binary) << bytes;
    }

    // The service of this fixture, read from a file as the player reads it.
    void Start(const std::string& text)
    {
        Write("gc.txt", text);
        GameServiceFixture fixture;
        std::string error;
        // A fatal assertion in a helper leaves only the helper: the service is not started, but
        // the calling test runs on.
        ASSERT_TRUE(LoadGameServiceFixture(m_Folder + "/gc.txt", fixture, error)) << error;
        StartGameService(fixture);
    }

    // What the bridge handed to scripts once the worker is idle.
    static Lines Settle()
    {
        // Waiting first makes the trace complete. Nothing is delivered, so queued answers show up
        // as "queue" lines and stay in line.
        WaitForGameServiceWorker();
        return TakeGameServiceTrace();
    }
    // Frames deliver until the queue is empty (each may start worker answers of its own).
    static Lines Frames()
    {
        // Each round lets the worker finish before looking at the queue, because a delivered
        // answer can start more work. An empty queue after an idle worker means that nothing is
        // left.
        Lines lines;
        for (;;)
        {
            WaitForGameServiceWorker();
            if (!RunQueuedGameServiceAnswer())
                break;
        }
        // The trace is taken once at the end, so "queue" and "deliver" lines stand in the order
        // they happened. It also holds lines left from before the call.
        for (const std::string& line : TakeGameServiceTrace())
            lines.push_back(line);
        return lines;
    }
    static void SignIn()
    {
        PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_Authenticate(nullptr);
        // The returned trace is dropped, so a test's later checks do not see the sign-in.
        Frames();
    }
    static KovraArray* Strings(const std::vector<const char*>& values)
    {
        KovraArray* array = NewArray(ClassOf(ids::kType_System_String), int32_t(values.size()));
        for (size_t i = 0; i < values.size(); ++i)
            StoreReference(array, int32_t(i), reinterpret_cast<KovraObject*>(ScriptingStringNew(values[i])));
        return array;
    }
    static System_String* Str(const char* text) { return reinterpret_cast<System_String*>(ScriptingStringNew(text)); }
    static void Report(const char* id, double percent)
    {
        PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ReportProgress(Str(id), percent, nullptr);
    }
    static PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard* NewTracker()
    {
        // Both constructors are called by hand, since NewObject only allocates. The leaderboard
        // comes first because the tracker's constructor takes it.
        auto* board = As<PalvoEngine_SocialPlatforms_Leaderboard>(NewObject(ids::kType_PalvoEngine_SocialPlatforms_Leaderboard));
        PalvoEngine_SocialPlatforms_Leaderboard__ctor(board, nullptr);
        auto* tracker = As<PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard>(NewObject(ids::kType_PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard));
        PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard__ctor(tracker, board, nullptr);
        return tracker;
    }
    // Counts log lines that contain the text, not occurrences, so a line holding it twice counts
    // once.
    static int CountLogged(const std::string& text)
    {
        int count = 0;
        for (const LoggedLine& line : LoggedLines())
            count += line.message.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

    std::string m_Folder;
};

// A1 is the local player, B2 and C3 are friends, and D4 is a known user but no friend. The photos
// cover a good image, a failing load and a file that cannot be decoded.
const char kPlayers[] = "player A1 Alice\nphoto A1 four.png\nfriend B2 Bob\nphoto B2 four.png\nfriend C3 Carol\nfailing-photo C3\nuser D4 Dan\n"
                        "photo D4 text.png\n";

// ---- players --------------------------------------------------------------------------------------
TEST_F(GameCenter, SignInWhenSignedInAnswersBeforeReturningAndWithoutTheServiceAtOnceWithZero)
{
    PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_Authenticate(nullptr);
    // The trace is read without waiting for the worker, which shows that the answer came within
    // the call.
    EXPECT_EQ(TakeGameServiceTrace(), Lines{"AuthenticateCallbackWrapper 0"});
    EXPECT_FALSE(PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_Authenticated(nullptr));
    EXPECT_EQ(Text(PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_UserID(nullptr)), "");
    PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadFriends(nullptr);
    PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadAchievements(nullptr);
    PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ReportScore(5, Str("board"), nullptr);
    // Of the three requests made while signed out, only the friends one answers; achievements and
    // scores stay silent, and nothing is queued for later.
    EXPECT_EQ(Settle(), Lines{"FriendsCallbackWrapper 0"});
    EXPECT_EQ(QueuedGameServiceAnswers(), 0u);

    // The bridge is reinstalled to start afresh with a service, and tracing is turned on again for
    // it.
    UninstallGameServiceBridge();
    InstallGameServiceBridge();
    TraceGameServiceAnswers(true);
    Start(kPlayers);
    PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_Authenticate(nullptr);
    // The first sign-in has to go through the service, so its answer is queued, unlike the direct
    // ones above and below.
    EXPECT_EQ(Settle(), Lines{"queue AuthenticateCallbackWrapper 1"});
    EXPECT_TRUE(RunQueuedGameServiceAnswer());
    // Drops the delivery line, so the next check sees the second sign-in alone.
    TakeGameServiceTrace();
    PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_Authenticate(nullptr);
    EXPECT_EQ(TakeGameServiceTrace(), Lines{"AuthenticateCallbackWrapper 1"});
    EXPECT_EQ(Text(PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_UserName(nullptr)), "Alice");
    // The state's image is the photo at its decoded size.
    auto* image = PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_UserImage(nullptr);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(PalvoEngine_Texture_get_width(reinterpret_cast<PalvoEngine_Texture*>(image), nullptr), 4);
}

TEST_F(GameCenter, TheSignInScreenTakesTheFocusBeforeItShowsAndGivesItBackWithTheResult)
{
    Start(std::string(kPlayers) + "sign-in-screen\n");
    PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_Authenticate(nullptr);
    // The focus is gone but no result is queued yet: the answer waits for the screen to be
    // dismissed.
    EXPECT_EQ(Settle(), Lines{"focus 0"});
    EXPECT_EQ(PlatformGameService::Shared().ShownScreens(), Lines{"sign-in"});
    EXPECT_FALSE(PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_Authenticated(nullptr));
    DismissGameServiceScreen();
    EXPECT_EQ(Settle(), (Lines{"focus 1", "queue AuthenticateCallbackWrapper 1"}));
    // A later sign-out is one more result, queued behind the first.
    SignOutOfGameService();
    // The sign-out was queued after the earlier trace was taken, so its line comes first. Delivery
    // then keeps the order of queueing: the 1 from the sign-in, then the 0.
    EXPECT_EQ(Frames(), (Lines{"queue AuthenticateCallbackWrapper 0", "deliver AuthenticateCallbackWrapper 1", "deliver AuthenticateCallbackWrapper 0"}));
    EXPECT_FALSE(PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_Authenticated(nullptr));
}

TEST_F(GameCenter, FriendsWithoutFriendsAreClearedAtOnceAndTriggeredInALaterFrame)
{
    Start("player A1 Alice\n");
    SignIn();
    PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadFriends(nullptr);
    // The clear is a direct call and the trigger a queued one, so scripts already have an empty
    // list when the callback runs.
    EXPECT_EQ(Settle(), (Lines{"ClearFriends 0", "queue TriggerFriendsCallbackWrapper 1"}));
    EXPECT_TRUE(RunQueuedGameServiceAnswer());
    EXPECT_EQ(TakeGameServiceTrace(), Lines{"deliver TriggerFriendsCallbackWrapper 1"});

    // An empty list of identifiers brings just the trigger, without a ClearUsers line.
    PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadUsers(Strings({}), nullptr);
    EXPECT_EQ(Frames(), (Lines{"queue TriggerUsersCallbackWrapper", "deliver TriggerUsersCallbackWrapper"}));
}

// Both generations: friend players and the friends' set, or friend identifiers and each player's
// own flag. Carol's photo fails (the placeholder), Dan's is no PNG (the loader's 8 x 8 RGB24
// question mark).
TEST_F(GameCenter, UsersAreReportedWithTheirPhotosAndOneTriggerAfterTheLast)
{
    // Start replaces the service on the same bridge, so the second round also checks that nothing
    // of the first one is left. Both rounds must give the same trace.
    for (const char* generation : {"api players\n", "api identifiers\n"})
    {
        Start(std::string(kPlayers) + generation);
        SignIn();
        PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadUsers(Strings({"D4", "B2", "C3"}), nullptr);
        // Indexes follow the requested order, so D4 is 0 although the file lists it last. The
        // photos arrive after the users, and the trigger is queued only once the third photo is
        // set, so scripts never see a half-filled list.
        EXPECT_EQ(Frames(), (Lines{"ClearUsers 3", "SetUser 0 D4 friend 0", "SetUser 1 B2 friend 1", "SetUser 2 C3 friend 1", "SetUserImage 0 8x8 format 3",
                                   "SetUserImage 1 4x4 format 5", "SetUserImage 2 76x76 format 5", "queue TriggerUsersCallbackWrapper",
                                   "deliver TriggerUsersCallbackWrapper"}))
            << generation;
        PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadFriends(nullptr);
        // Friends come in the order of the file, and the local player and D4 are left out.
        EXPECT_EQ(Frames(), (Lines{"ClearFriends 2", "SetFriends 0 B2 friend 1", "SetFriends 1 C3 friend 1", "SetFriendImage 0 4x4 format 5",
                                   "SetFriendImage 1 76x76 format 5", "queue TriggerFriendsCallbackWrapper 1", "deliver TriggerFriendsCallbackWrapper 1"}))
            << generation;
    }
}

TEST_F(GameCenter, TwoQueuedAnswersReachScriptsInTwoFrames)
{
    Start("player A1 Alice\nleaderboards\n");
    SignIn();
    PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ReportScore(1, Str("board"), nullptr);
    PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ReportScore(2, Str("board"), nullptr);
    WaitForGameServiceWorker();
    // Both reports are finished by the worker, yet neither has reached scripts: one call delivers
    // one answer, and a call on the empty queue returns false.
    EXPECT_EQ(QueuedGameServiceAnswers(), 2u);
    EXPECT_TRUE(RunQueuedGameServiceAnswer());
    EXPECT_EQ(QueuedGameServiceAnswers(), 1u);
    EXPECT_TRUE(RunQueuedGameServiceAnswer());
    EXPECT_FALSE(RunQueuedGameServiceAnswer());
}

// ---- achievements ---------------------------------------------------------------------------------
TEST_F(GameCenter, ProgressIsReportedOnlyAboveTheCachedValue)
{
    Start("player A1 Alice\nachievement first 50 0\nachievement done 100 0 completed\n");
    SignIn();
    // The banner setting applies to reports made after it, as the snapshot below shows.
    PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ShowDefaultAchievementBanner(true, nullptr);
    // The first report loads the achievements first.
    const struct
    {
        const char* id;
        double percent;
        int answer;
    } cases[] = {{"first", 50.0, 0}, {"first", 60.0, 1}, {"done", 80.0, 0}, {"done", 100.0, 0}, {"new", 10.0, 1}};
    // 50 against a cached 50 is not above it and answers 0; 60 is sent, answers 1 and becomes the
    // cached value. 80 and 100 both fail against the cached 100. "new" has no cached value, so 10
    // is sent.
    for (const auto& c : cases)
    {
        Report(c.id, c.percent);
        EXPECT_EQ(Frames(), (Lines{"queue ProgressCallbackWrapper " + std::to_string(c.answer), "deliver ProgressCallbackWrapper " + std::to_string(c.answer)}))
            << c.id << " " << c.percent;
    }
    const GameServiceFixture now = PlatformGameService::Shared().Snapshot();
    // The file held two achievements; the report for "new" added the third.
    ASSERT_EQ(now.achievements.size(), 3u);
    EXPECT_EQ(now.achievements[0].percent, 60.0);  // nothing sent for 50
    EXPECT_TRUE(now.achievements[0].showsBanner);
    EXPECT_FALSE(now.achievements[1].showsBanner);  // never reported
    EXPECT_TRUE(now.achievements[2].showsBanner);

    // A reset leaves the cache: 60 is still refused, 61 is sent.
    PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ResetAllAchievements(nullptr);
    EXPECT_EQ(Frames(), (Lines{"queue TriggerResetAchievementCallback 1", "deliver TriggerResetAchievementCallback 1"}));
    // No frame runs between the two reports, so both "queue" lines come before the first "deliver"
    // line.
    Report("first", 60.0);
    Report("first", 61.0);
    EXPECT_EQ(Frames(), (Lines{"queue ProgressCallbackWrapper 0", "queue ProgressCallbackWrapper 1", "deliver ProgressCallbackWrapper 0",
                               "deliver ProgressCallbackWrapper 1"}));
}

TEST_F(GameCenter, AFailingLoadBeforeTheFirstReportAnswersZeroAndLoadsLogTheirLines)
{
    Start("player A1 Alice\nachievement first 50 86400\nfail achievements No network.\n");
    SignIn();
    Report("first", 60.0);
    // 60 is above the 50 in the file, but without a loaded cache there is nothing to compare with,
    // so the report answers 0 instead of being sent.
    EXPECT_EQ(Frames(), (Lines{"queue ProgressCallbackWrapper 0", "deliver ProgressCallbackWrapper 0"}));
    PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadAchievements(nullptr);
    // The load's own answer is a direct call, so Settle sees it without running a frame.
    EXPECT_EQ(Settle(), Lines{"AchievementCallbackWrapper 0"});
    EXPECT_EQ(CountLogged("Failed to load achievements No network."), 1);

    Start("player A1 Alice\nachievement first 50 86400\n");
    SignIn();
    PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadAchievements(nullptr);
    EXPECT_EQ(Settle(), Lines{"AchievementCallbackWrapper 1"});
    // 86400 seconds are one day, which the log prints as 2 January 1970.
    EXPECT_EQ(CountLogged("Nr 0: first - 0 - 1970-01-02 00:00:00 +0000"), 1);
}

TEST_F(GameCenter, ADescriptionLoadErrorQueuesTheClearBeforeTheTrigger)
{
    // No sign-in is made in this test: descriptions load without one.
    Start("player A1 Alice\ndescription first 10 First\nfail descriptions\n");
    PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadAchievementDescriptions(nullptr);
    // On an error the clear is queued too, and ahead of the trigger, so the callback finds an
    // empty list. On success, as below, the clear and the entries are direct calls and only the
    // trigger waits.
    EXPECT_EQ(Settle(), (Lines{"queue ClearAchievementDescriptions 0", "queue TriggerAchievementDescriptionCallback"}));

    Start("player A1 Alice\ndescription first 10 First\ndescription second 20 Second\ndescription-image first four.png\n");
    PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadAchievementDescriptions(nullptr);
    // The second description has no image in the file, so only index 0 gets an image line.
    EXPECT_EQ(Settle(), (Lines{"ClearAchievementDescriptions 2", "SetAchievementDescription 0 first", "SetAchievementDescription 1 second",
                               "SetAchievementDescriptionImage 0 4x4 format 5", "queue TriggerAchievementDescriptionCallback"}));
}

// ---- scores and leaderboards ----------------------------------------------------------------------
TEST_F(GameCenter, ScoresKeepTheirHalvesAndTheLoadsTheirRanges)
{
    // 4294967301 is 2^32 + 5, so it splits into a high half of 1 and a low half of 5. A score cut
    // to 32 bits would show up as 5.
    std::string board = "player A1 Alice\nleaderboard board Best\nmax-range board 3\nscore board A1 4294967301 0\n";
    // P0 to P11 score 100 down to 89, below A1's score, so player Pn has rank n + 2.
    for (int i = 0; i < 12; ++i)
        board += "score board P" + std::to_string(i) + " " + std::to_string(100 - i) + " 0\n";
    Start(board);
    SignIn();
    PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadScores(Str("board"), nullptr);
    // The board holds thirteen scores, but this load reports the local player's alone.
    EXPECT_EQ(Settle(), (Lines{"score A1 low 5 high 1 rank 1", "ScoreLoaderCallbackWrapper 1"}));
    EXPECT_EQ(CountLogged("Nr 0: A1 - 4294967301 - 1970-01-01 00:00:00 +0000"), 1);

    auto* tracker = NewTracker();
    // The scores come back by rank, not in the requested order: P0 with 100 at rank 2, then P8
    // with 92 at rank 10.
    PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard_Internal_LoadScoresWithUsers(tracker, Str("board"), 2, Strings({"P8", "P9", "P0"}), nullptr);
    Lines lines = Frames();
    // Ranks 1 to 10: P9 (rank 11) is left out.
    EXPECT_EQ(lines, (Lines{"score P0 low 100 high 0 rank 2", "score P8 low 92 high 0 rank 10", "SetScores 2 local max range 3 title Best",
                            "queue LeaderboardCallbackWrapper 1", "deliver LeaderboardCallbackWrapper 1"}));
    // The flag has to drop once the answer is delivered, since scripts poll it.
    EXPECT_FALSE(PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard_Loading(tracker, nullptr));
    PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard_Dispose(tracker, nullptr);
    // Disposing twice must do no harm, and a disposed tracker reports that it is not loading.
    PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard_Dispose(tracker, nullptr);
    EXPECT_FALSE(PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard_Loading(tracker, nullptr));

    // The same tracker is used again after its disposal. The board does not exist, so the load
    // answers 0 and logs the service's message.
    PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard_Internal_LoadScores(tracker, Str("none"), 1, 10, 0, 2, nullptr);
    EXPECT_EQ(Frames(), (Lines{"queue LeaderboardCallbackWrapper 0", "deliver LeaderboardCallbackWrapper 0"}));
    EXPECT_EQ(CountLogged("Failed to load scores The leaderboard 'none' does not exist."), 1);
    PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard_Dispose(tracker, nullptr);
}

TEST_F(GameCenter, WithoutALeaderboardSectionNothingIsRequestedAndNothingAnswers)
{
    // The file has a player but no leaderboards, achievements or screens, so each request below
    // meets a missing section. Signing in first rules out the signed-out case as the reason for
    // the silence.
    Start("player A1 Alice\n");
    SignIn();
    auto* tracker = NewTracker();
    PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard_Internal_LoadScores(tracker, Str("board"), 1, 10, 0, 2, nullptr);
    PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadScores(Str("board"), nullptr);
    PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ReportScore(5, Str("board"), nullptr);
    PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadAchievements(nullptr);
    PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ShowAchievementsUI(nullptr);
    EXPECT_EQ(Frames(), Lines{});
    // No answer will ever arrive, so a flag left set would keep a polling script waiting forever.
    EXPECT_FALSE(PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard_Loading(tracker, nullptr));
    PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard_Dispose(tracker, nullptr);
}

TEST_F(GameCenter, TheGameCenterScreenTakesTheFocusUntilItIsDismissed)
{
    Start("player A1 Alice\nscreens\n");
    // Showing a screen needs no sign-in here, and the focus changes within the call, so the trace
    // is read without waiting.
    PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ShowAchievementsUI(nullptr);
    PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ShowSpecificLeaderboardUI(Str("board"), 1, nullptr);  // one at a time
    EXPECT_EQ(TakeGameServiceTrace(), Lines{"focus 0"});
    DismissGameServiceScreen();
    // The second dismissal finds no screen and must not give the focus back twice.
    DismissGameServiceScreen();
    EXPECT_EQ(TakeGameServiceTrace(), Lines{"focus 1"});
    PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ShowSpecificLeaderboardUI(Str("board"), 1, nullptr);
    // The list keeps dismissed screens too. It holds one leaderboard entry, from the request just
    // made: the earlier one, refused while another screen was up, left no trace.
    EXPECT_EQ(PlatformGameService::Shared().ShownScreens(), (Lines{"achievements", "leaderboard board 1"}));
}

// ---- the fixture and the attach table ---------------------------------------------------------------
TEST_F(GameCenter, AFixtureNamingAMissingPhotoIsRefusedWithItsName)
{
    // The photo record is on the second line, and lines are counted from 1. The file name is
    // resolved against the folder of the fixture file, which the message shows in full.
    Write("gc.txt", "player A1 Alice\nphoto A1 gone.png\n");
    GameServiceFixture fixture;
    std::string error;
    EXPECT_FALSE(LoadGameServiceFixture(m_Folder + "/gc.txt", fixture, error));
    EXPECT_NE(error.find("line 2: cannot read the image '" + m_Folder + "/gone.png'"), std::string::npos) << error;
}

TEST_F(GameCenter, FourForeignThreadsTakeTheSlotsAndAFifthGetsNone)
{
    // Each thread counts itself in once it holds a slot, then spins until released, so four slots
    // are taken at the same time.
    std::atomic<int> entered{0};
    std::atomic<bool> release{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            EXPECT_NE(ScriptingThreadAttachScopeEnter(ScriptingGetCurrentDomain()), nullptr);
            // A failed expectation does not leave the thread, so the count still reaches 4 and the
            // wait below cannot hang.
            ++entered;
            while (!release.load())
                std::this_thread::yield();
            // A slot belongs to the thread that entered, so each one leaves on its own thread.
            EXPECT_TRUE(ScriptingThreadAttachScopeLeave());
        });
    // Without this wait the fifth thread could run early and find a slot still free.
    while (entered.load() < 4)
        std::this_thread::yield();
    std::thread fifth([] { EXPECT_EQ(ScriptingThreadAttachScopeEnter(ScriptingGetCurrentDomain()), nullptr); });
    // Joined before the release, so its attempt is over while the four slots are still held.
    fifth.join();
    release.store(true);
    for (std::thread& t : threads)
        t.join();
}
}  // namespace
