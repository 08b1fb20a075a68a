#pragma once

// The phone's game service, stood in for by a fixture file: the local player, friends and other
// players, achievements with their descriptions, leaderboards with scores, and requests made to
// fail. Without a fixture the service is unavailable. Requests the system answers on its own
// threads run on the service's worker; the rest answer at once. Nothing leaves the machine.
//
// The fixture's lines are described in docs/game-service.md.

#include <cstdint>
#include <functional>
#include <map>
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
    bool showsBanner = false;  // as last reported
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

// A photo or a description's image: the file's bytes (PNG, or anything the loader refuses), or
// an answer that fails.
struct GameServiceImage
{
    std::string path;  // as the fixture names it
    std::vector<uint8_t> bytes;
    bool fails = false;
    int line = 0;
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
    uint32_t maxRange = 0;  // 0: the number of scores
};

struct GameServiceFixture
{
    GameServicePlayer local;
    std::vector<GameServicePlayer> players;  // friends and other players, in file order
    std::vector<GameServiceAchievement> achievements;
    std::vector<GameServiceDescription> descriptions;
    std::vector<GameServiceLeaderboard> leaderboards;
    std::set<std::string> failing;
    std::map<std::string, std::string> failureTexts;  // by request
    std::map<std::string, GameServiceImage> photos;   // by player ID
    std::map<std::string, GameServiceImage> descriptionImages;
    bool signInScreen = false;
    // The older generation: friends by identifier, scores by category and player ID.
    bool identifierAPI = false;
    // The sections the service has; a missing one is a class the system lacks.
    bool achievementsSection = false;
    bool descriptionsSection = false;
    bool leaderboardsSection = false;
    bool screensSection = false;
    int64_t now = 0;  // seconds since 1970-01-01 UTC, for the day and week scopes
};

// False with "line N 'TEXT': why" for the first bad line, or why the file as a whole is wrong.
bool ParseGameServiceFixture(const std::string& text, GameServiceFixture& fixture, std::string& error);
// A regular file of at most 1 MiB; false with the path and the reason.
// Also reads the photos and images it names, relative to its folder.
bool LoadGameServiceFixture(const std::string& path, GameServiceFixture& fixture, std::string& error);
// The named images' bytes, paths relative to `folder`; false with the line and the file.
bool ReadGameServiceImages(GameServiceFixture& fixture, const std::string& folder, std::string& error);
// The failure text of a request: the fixture's, else "The requested operation could not be completed."
std::string GameServiceFailureText(const GameServiceFixture& fixture, const std::string& request);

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
    // A copy of what the service holds now.
    GameServiceFixture Snapshot() const;
    // Now, on the calling thread: the local player signs in (false on a failing request) or out.
    bool SignIn();
    void SignOut();
    // Runs the task on the worker, after what was given before.
    void Post(std::function<void()> task);

    // On the worker: signs the local player in (or fails), then done(signed in).
    void Authenticate(std::function<void(bool)> done);
    // The local player's friends (none on a failing request), now.
    std::vector<GameServicePlayer> Friends() const;
    // The known players of these IDs, in the order asked; unknown IDs are left out.
    std::vector<GameServicePlayer> Players(const std::vector<std::string>& ids) const;
    // Descriptions and the local player's achievements; false for a failing request.
    bool Descriptions(std::vector<GameServiceDescription>& out) const;
    bool Achievements(std::vector<GameServiceAchievement>& out) const;
    // On the worker: progress on an achievement, with its banner setting; done(reported). The
    // service keeps the highest progress reported.
    void ReportProgress(const std::string& id, double percent, bool showsBanner, std::function<void(bool)> done);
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
