// The game service stood in for by a fixture: its reader, what the service answers, and its
// worker's answers, which wait in the queue until the main thread takes them one at a time.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Platform/Services/PlatformGameService.h"
#include "Platform/Services/PlatformNotifications.h"
#include "Platform/Services/PlatformServiceQueue.h"

namespace
{
// Fixture for tests that use the one service shared by the whole process.
class GameService : public ::testing::Test
{
protected:
    // Runs after each test, also one that ended at a failed assertion, so that no fixture or
    // worker is carried over. The test without a fixture relies on this to find the service
    // unavailable.
    void TearDown() override { PlatformGameService::Shared().Stop(); }

    static GameServiceFixture Parse(const char* text)
    {
        GameServiceFixture fixture;
        std::string error;
        // Records a failure without returning, so a text that does not parse still yields a
        // fixture and the test goes on with it.
        EXPECT_TRUE(ParseGameServiceFixture(text, fixture, error)) << error;
        return fixture;
    }
};

TEST_F(GameService, AFixtureGivesThePlayersAchievementsAndBoards)
{
    const GameServiceFixture f = Parse(
        "# Alice and her friends\n"
        "player A1 Alice Smith\n"
        "underage\n"
        "friend B2 Bob\n"
        "user C3 Carol\n"
        "achievement a1 50 1000 hidden\n"
        "description a1 10 hidden First Steps\n"
        "leaderboard board The Board\n"
        "score board B2 5 0\n"
        "score board A1 9 0\n"
        "fail reset\n");
    EXPECT_EQ(f.local.id, "A1");
    EXPECT_EQ(f.local.alias, "Alice Smith");
    EXPECT_TRUE(f.local.underage);
    // Friends and other users share one list in the order of the text. The local player is not in
    // it.
    ASSERT_EQ(f.players.size(), 2u);
    EXPECT_TRUE(f.players[0].isFriend);
    EXPECT_FALSE(f.players[1].isFriend);
    ASSERT_EQ(f.achievements.size(), 1u);
    EXPECT_EQ(f.achievements[0].percent, 50.0);
    EXPECT_EQ(f.achievements[0].lastReported, 1000);
    EXPECT_TRUE(f.achievements[0].hidden);
    ASSERT_EQ(f.descriptions.size(), 1u);
    // The title is the rest of the line, spaces included, and so is a player's alias.
    EXPECT_EQ(f.descriptions[0].title, "First Steps");
    EXPECT_EQ(f.descriptions[0].points, 10);
    ASSERT_EQ(f.leaderboards.size(), 1u);
    EXPECT_EQ(f.leaderboards[0].title, "The Board");
    EXPECT_EQ(f.failing.count("reset"), 1u);

    // Ranked by value, highest first, once the service runs.
    PlatformGameService::Shared().Start(f);
    GameServiceLeaderboard board;
    // The score of 5 comes first in the text, yet the 9 must be returned first with rank 1, so
    // this order comes from the ranking and not from the input.
    ASSERT_TRUE(PlatformGameService::Shared().Scores("board", board));
    ASSERT_EQ(board.scores.size(), 2u);
    EXPECT_EQ(board.scores[0].player, "A1");
    EXPECT_EQ(board.scores[0].rank, 1);
    EXPECT_EQ(board.scores[0].formatted, "9");
    EXPECT_EQ(board.scores[1].rank, 2);
}

TEST_F(GameService, BadLinesAreRefusedWithTheLineNamed)
{
    // Covers missing, repeated, out-of-range and unknown input: 101 is refused as a percentage
    // where 50 is accepted. The last case expects unprintable bytes to appear as written-out
    // escapes in the message.
    const struct
    {
        const char* text;
        const char* message;
    } cases[] = {
        {"friend B2 Bob\n", "no 'player ID ALIAS' line"},
        {"player A1 Alice\nfriend B2\n", "line 2 'friend B2': a player is 'friend ID ALIAS'"},
        {"player A1 Alice\nplayer A2 Ann\n", "line 2 'player A2 Ann': the local player is given twice"},
        {"player A1 Alice\nachievement a1 101 0\n", "line 2"},
        {"player A1 Alice\nachievement a1 50 x\n", "line 2"},
        {"player A1 Alice\nscore board A1 1 0\n", "no leaderboard 'board' is given before its score"},
        {"player A1 Alice\nleaderboard b B\nleaderboard b C\n", "the leaderboard 'b' is given twice"},
        {"player A1 Alice\nfail everything\n", "a failing request is 'fail authenticate|"},
        {"player A1 Alice\nteleport\n", "line 2 'teleport': unknown line"},
        {"player A1 Alice\nwarp\x01\xff now\n", "line 2 'warp\\x01\\xff now': unknown line"},
    };
    for (const auto& c : cases)
    {
        // New for each case, otherwise a player left from the case before could trigger the error
        // for a repeated one.
        GameServiceFixture fixture;
        std::string error;
        EXPECT_FALSE(ParseGameServiceFixture(c.text, fixture, error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST_F(GameService, FilesThatAreNoFixtureAreRefusedWithTheReason)
{
    GameServiceFixture fixture;
    std::string error;
    EXPECT_FALSE(LoadGameServiceFixture("/nonexistent/alice.txt", fixture, error));
    EXPECT_NE(error.find("cannot read the game-service fixture '/nonexistent/alice.txt'"), std::string::npos) << error;
    // A directory can be opened for reading on Linux, but reading from it fails, so checking only
    // the open would not be enough.
    EXPECT_FALSE(LoadGameServiceFixture("/tmp", fixture, error));
    EXPECT_NE(error.find("cannot read the game-service fixture '/tmp'"), std::string::npos) << error;

    // A file over 1 MiB is refused before it is parsed.
    char path[] = "/tmp/palvo-fixture-XXXXXX";
    // mkstemp writes the final name over the X characters, which is why the path is an array and
    // not a pointer to a literal. It also returns an open descriptor, not needed here because the
    // file is written by name.
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    {
        // The inner block closes the stream and so flushes it. Otherwise the loader could see a
        // shorter file.
        std::ofstream out(path);
        // A valid player line and one long comment line, so nothing but the size can be the reason
        // for refusal. The comment alone has 1048577 characters, one more than 1 MiB.
        out << "player A1 Alice\n" << std::string((1 << 20) + 1, '#') << "\n";
    }
    EXPECT_FALSE(LoadGameServiceFixture(path, fixture, error));
    EXPECT_NE(error.find("cannot read the game-service fixture"), std::string::npos) << error;
    std::remove(path);
}

TEST_F(GameService, WorkerAnswersWaitAndAreTakenOneAtATimeInOrder)
{
    // The "fail progress" line makes the second request below answer false while the others
    // succeed.
    GameServiceFixture f = Parse("player A1 Alice\nleaderboard board Board\nfail progress\n");
    PlatformGameService& service = PlatformGameService::Shared();
    service.Start(f);
    PlatformAnswerQueue queue;
    const std::thread::id main = std::this_thread::get_id();
    std::vector<std::thread::id> threads;
    std::mutex threadsLock;
    auto answer = [&](const char* method) {
        // The method name is captured by value because the callback runs after the outer lambda
        // has returned. The queue and the list are captured by reference and must live until the
        // service is idle.
        return [&, method](bool ok) {
            {
                // The list is filled on another thread than the one that declared it, so each
                // access made while the service is working takes the lock.
                std::lock_guard<std::mutex> lock(threadsLock);
                threads.push_back(std::this_thread::get_id());
            }
            queue.Push(method, ok ? 1 : 0);
        };
    };
    service.Authenticate(answer("AuthenticateCallbackWrapper"));
    service.ReportProgress("a1", 50.0, false, answer("ProgressCallbackWrapper"));
    service.ReportScore("board", 1234, answer("ScoreCallbackWrapper"));
    // Pushes an answer without an argument and does not go through the helper above, so its thread
    // is not recorded.
    service.Finish([&] { queue.Push("TriggerAchievementDescriptionCallback"); });
    // Needed before the queue size and the thread list are read: from here on no callback is
    // running, and the list can be read without the lock.
    service.WaitIdle();
    EXPECT_TRUE(service.Authenticated());
    ASSERT_EQ(queue.Size(), 4u);
    for (const std::thread::id& id : threads)
        EXPECT_NE(id, main);

    // The -1 stands for an answer that has no argument.
    const std::vector<std::pair<std::string, int>> expected = {
        {"AuthenticateCallbackWrapper", 1}, {"ProgressCallbackWrapper", 0}, {"ScoreCallbackWrapper", 1}, {"TriggerAchievementDescriptionCallback", -1}};
    for (size_t i = 0; i < expected.size(); ++i)
    {
        std::vector<PlatformAnswerQueue::Answer> taken;
        ASSERT_TRUE(queue.DeliverOne([&](const PlatformAnswerQueue::Answer& a) { taken.push_back(a); }));
        ASSERT_EQ(taken.size(), 1u);
        EXPECT_EQ(taken[0].method, expected[i].first);
        EXPECT_EQ(taken[0].hasArgument ? taken[0].argument : -1, expected[i].second);
        // Exactly one answer leaves the queue per call, so the size goes 3, 2, 1, 0.
        EXPECT_EQ(queue.Size(), expected.size() - i - 1);
    }
    EXPECT_FALSE(queue.DeliverOne([](const PlatformAnswerQueue::Answer&) { FAIL(); }));

    GameServiceLeaderboard board;
    ASSERT_TRUE(service.Scores("board", board));
    ASSERT_EQ(board.scores.size(), 1u);
    EXPECT_EQ(board.scores[0].value, 1234);
}

TEST_F(GameService, AnswersPushedFromManyThreadsAllArriveOnce)
{
    PlatformAnswerQueue queue;
    std::vector<std::thread> pushers;
    for (int t = 0; t < 4; ++t)
        pushers.emplace_back([&queue, t] {
            for (int i = 0; i < 100; ++i)
                queue.Push("Answer", t * 1000 + i);
        });
    int taken = 0;
    // Starts below the first position, 0, so that the first answer of a thread passes the strict
    // comparison. The same comparison catches an answer delivered twice.
    std::vector<int> lastOf(4, -1);
    // Takes answers while the threads are still pushing. A call on an empty queue delivers nothing
    // and is simply repeated, until all 4 * 100 answers have arrived.
    while (taken < 400)
    {
        queue.DeliverOne([&](const PlatformAnswerQueue::Answer& a) {
            const int t = a.argument / 1000;
            EXPECT_GT(a.argument % 1000, lastOf[t]);  // each thread's answers in its order
            lastOf[t] = a.argument % 1000;
            ++taken;
        });
    }
    // A std::thread that is still joinable when destroyed ends the program, so each one is joined
    // first.
    for (std::thread& p : pushers)
        p.join();
    EXPECT_EQ(queue.Size(), 0u);
}

TEST_F(GameService, WithoutAFixtureTheServiceIsUnavailable)
{
    PlatformGameService& service = PlatformGameService::Shared();
    EXPECT_FALSE(service.Available());
    // Starts as true, so the false expected below can only have been set by the callback.
    bool answered = false, signedIn = true;
    service.Authenticate([&](bool ok) {
        signedIn = ok;
        answered = true;
    });
    service.WaitIdle();
    EXPECT_TRUE(answered);
    EXPECT_FALSE(signedIn);
    EXPECT_FALSE(service.Authenticated());
}

TEST(Notifications, TheCalendarTableAndTimeZones)
{
    EXPECT_STREQ(PlatformCalendarIdentifier(0), "gregorian");
    // Valid numbers run from 0 to one below the count. Both neighbours of that range give null.
    EXPECT_EQ(PlatformCalendarIdentifier(-1), nullptr);
    EXPECT_EQ(PlatformCalendarIdentifier(kPlatformCalendarCount), nullptr);
    // Going from number to name and back must return the same number, which also shows that no two
    // calendars share a name.
    for (int i = 0; i < kPlatformCalendarCount; ++i)
        EXPECT_EQ(PlatformCalendarNumber(PlatformCalendarIdentifier(i)), i);
    EXPECT_EQ(PlatformCalendarNumber("martian"), -1);
    EXPECT_STREQ(PlatformDefaultNotificationSoundName(), "default");
    EXPECT_TRUE(PlatformIsKnownTimeZone("UTC"));
    // Names are never paths of their own.
    for (const char* name : {"", "/etc/passwd", "../../etc/passwd", "Europe/../../etc", "Nowhere/Land"})
        EXPECT_FALSE(PlatformIsKnownTimeZone(name)) << name;
}
}  // namespace
