#pragma once

// The phone's game service, stood in for by a fixture file: the local player, friends and other
// players, achievements with their descriptions, leaderboards with scores, and requests made to
// fail. Without a fixture the service is unavailable. Requests the system answers on its own
// threads run on the service's worker; the rest answer at once. Nothing leaves the machine.
//
// Fixture lines ('#' starts a comment; fields are separated by spaces, the last field of a line
// that ends in a name or title takes the rest of the line):
//   player ID ALIAS            the local player (one line, required)
//   underage                   the local player is underage
//   friend ID ALIAS            a friend of the local player
//   user ID ALIAS              another player, known by ID
//   achievement ID PERCENT DATE [completed] [hidden]
//                              the local player's progress (percent 0 to 100, date in seconds
//                              since 1970-01-01 UTC)
//   description ID POINTS [hidden] TITLE
//   leaderboard ID TITLE
//   score BOARD PLAYER VALUE DATE
//   fail REQUEST               authenticate, friends, users, descriptions, achievements, progress,
//                              score, scores, leaderboard or reset answers as a failure

#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

struct GameServicePlayer
{
    std::string id;
    std::string alias;
    bool underage = false;
    bool isFriend = false;
};

struct GameServiceAchievement
{
    std::string id;
    double percent = 0.0;
    bool completed = false;
    bool hidden = false;
    int64_t lastReported = 0;  // seconds since 1970-01-01 UTC
};

struct GameServiceDescription
{
    std::string id;
    std::string title;
    std::string achievedDescription;
    std::string unachievedDescription;
    bool hidden = false;
    int32_t points = 0;
};

struct GameServiceScore
{
    std::string board;
    std::string player;
    int64_t value = 0;
    int64_t date = 0;
    int32_t rank = 0;        // from 1, by value, highest first
    std::string formatted;   // the value in decimal
};

struct GameServiceLeaderboard
{
    std::string id;
    std::string title;
    std::vector<GameServiceScore> scores;
};

struct GameServiceFixture
{
    GameServicePlayer local;
    std::vector<GameServicePlayer> players;  // friends and other players, in file order
    std::vector<GameServiceAchievement> achievements;
    std::vector<GameServiceDescription> descriptions;
    std::vector<GameServiceLeaderboard> leaderboards;
    std::set<std::string> failing;
};

// False with "line N 'TEXT': why" for the first bad line, or why the file as a whole is wrong.
bool ParseGameServiceFixture(const std::string& text, GameServiceFixture& fixture, std::string& error);
// A regular file of at most 1 MiB; false with the path and the reason.
bool LoadGameServiceFixture(const std::string& path, GameServiceFixture& fixture, std::string& error);

// The running service. Its queries and requests are made on the main thread; completions named
// "on the worker" run on the service's worker thread.
class PlatformGameService
{
public:
    static PlatformGameService& Shared();

    // The service of the fixture, signed out; a service already running stops first.
    void Start(const GameServiceFixture& fixture);
    // Unavailable again; the worker finishes what it was given first.
    void Stop();
    // Returns once the worker has run every completion given so far (tests).
    void WaitIdle();

    bool Available() const;
    bool Authenticated() const;
    GameServicePlayer LocalPlayer() const;

    // On the worker: signs the local player in (or fails), then done(signed in).
    void Authenticate(std::function<void(bool)> done);
    // The local player's friends (none on a failing request), now.
    std::vector<GameServicePlayer> Friends() const;
    // The known players of these IDs, in the order asked; unknown IDs are left out.
    std::vector<GameServicePlayer> Players(const std::vector<std::string>& ids) const;
    // Descriptions and the local player's achievements; false for a failing request.
    bool Descriptions(std::vector<GameServiceDescription>& out) const;
    bool Achievements(std::vector<GameServiceAchievement>& out) const;
    // On the worker: progress on an achievement; done(reported). Progress not above the
    // achievement's (or on one already complete) is not reported.
    void ReportProgress(const std::string& id, double percent, std::function<void(bool)> done);
    // On the worker: the local player's score joins the board (made when missing); done(reported).
    void ReportScore(const std::string& board, int64_t value, std::function<void(bool)> done);
    // The board's scores, ranked; false for an unknown board or a failing request.
    bool Scores(const std::string& board, GameServiceLeaderboard& out) const;
    // On the worker: the achievements' progress is cleared; done(reset).
    void ResetAchievements(std::function<void(bool)> done);
    // On the worker: a leaderboard load finishes; done(loaded).
    void FinishLeaderboardLoad(bool loaded, std::function<void(bool)> done);
    // On the worker: done() runs once everything given before has.
    void Finish(std::function<void()> done);
    bool Failing(const char* request) const;

    // The service's screens are recorded, not shown: "achievements", "leaderboard",
    // "leaderboard BOARD SCOPE".
    void ShowScreen(const std::string& screen);
    std::vector<std::string> ShownScreens() const;
    void SetShowsCompletionBanner(bool show);
    bool ShowsCompletionBanner() const;

private:
    PlatformGameService() = default;
    void Rank(GameServiceLeaderboard& board) const;

    mutable std::mutex m_Lock;
    bool m_Available = false;
    bool m_Authenticated = false;
    bool m_CompletionBanner = false;
    GameServiceFixture m_Fixture;
    std::vector<std::string> m_Screens;
};
