#pragma once

// What the game-service, ad and notification calls ask of the application layer, and the managed
// answers its game-service bridge hands back by method name. The application layer installs the
// hooks at launch; until then there is no game service (queries answer false or empty, requests
// go unanswered), no ad objects and no notifications (holders stay empty).

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Hooks/ScriptingTypes.h"

class Object;
struct PlatformLocalNotification;
struct PlatformRemoteNotification;

struct GameCenterHooks
{
    void (*authenticate)();
    bool (*authenticated)();
    std::string (*userName)();
    std::string (*userID)();
    bool (*underage)();
    // The engine texture of the local player's photo.
    Object* (*userImage)();
    void (*loadFriends)();
    void (*loadAchievementDescriptions)();
    void (*loadAchievements)();
    void (*reportProgress)(const std::string& achievementID, double percent);
    void (*reportScore)(int64_t score, const std::string& board);
    void (*loadScores)(const std::string& board);
    void (*showAchievementsUI)();
    // No board: the service's own leaderboard screen.
    void (*showLeaderboardUI)(const std::string* board, int timeScope);
    void (*loadUsers)(const std::vector<std::string>& ids);
    void (*resetAllAchievements)();
    void (*showDefaultAchievementBanner)(bool show);
    // A load of the board's scores for the managed tracker; null players for a range load. The
    // request it answers belongs to the tracker until released.
    void* (*loadLeaderboard)(KovraObject* tracker, const std::string& board, int32_t from, int32_t count, int32_t playerScope, int32_t timeScope,
                             const std::vector<std::string>* players);
    bool (*leaderboardLoading)(void* request);
    void (*releaseLeaderboard)(void* request);
};

GameCenterHooks& GetGameCenterHooks();

struct NotificationHooks
{
    // A holder with a new local notification (empty when the system has none).
    void* (*createLocalHolder)();
    void (*destroyLocalHolder)(void* holder);
    // Null for a holder without a notification.
    PlatformLocalNotification* (*localNotification)(void* holder);
    void (*destroyRemoteHolder)(void* holder);
    const PlatformRemoteNotification* (*remoteNotification)(void* holder);
    // Null when the system names none.
    const char* (*defaultSoundName)();
    void (*destroyBanner)(void* banner);
    void (*destroyInterstitial)(void* ad);
    // Ads over the main view and the root view controller; null when there is no application.
    void* (*createBanner)(int layout, int adType);
    void (*showBanner)(void* banner, bool show);
    void* (*createInterstitial)(bool autoReload);
    void (*showInterstitial)(void* ad);
};

NotificationHooks& GetNotificationHooks();
struct PlatformSystemValue;
// A system dictionary as a new managed Hashtable, each entry converted and added through the
// table's Add (null: an empty table); raises "Invalid key/value type." into the calling script.
KovraObject* SystemDictionaryToManaged(const PlatformSystemValue* dictionary);
// A remote notification's holder the application layer gives a managed RemoteNotification: kept
// so that one never destroyed is released with the runtime.
void HoldRemoteNotification(void* holder);
// Holders, leaderboard requests and keyboards that managed objects still owned when the runtime
// shut down (no finaliser runs after).
void ReleaseNotificationsHeldByScripts();
void ReleaseLeaderboardsHeldByScripts();

// ---- the game service's answers ------------------------------------------------------------------
// Each finds its method by name on the platform class (the tracker's class for the leaderboard's)
// and calls it at once on the calling thread, attached to the runtime when that is not the main
// thread; a managed exception is logged. Null texts stay null.
struct GameCenterProfileRecord
{
    const char* alias;
    const char* id;
    bool isFriend;
    Object* image;
};

struct GameCenterDescriptionRecord
{
    const char* id;
    const char* title;
    const char* achievedDescription;
    const char* unachievedDescription;
    bool hidden;
    int32_t points;
};

struct GameCenterAchievementRecord
{
    const char* id;
    double percent;
    bool completed;
    bool hidden;
    int32_t lastReported;
};

struct GameCenterScoreRecord
{
    const char* board;
    int64_t value;
    int32_t date;
    const char* formatted;
    const char* player;
    int32_t rank;
};

void InvokeGameCenterAnswer(const char* method);
// An integer, or a boolean for a method that takes one.
void InvokeGameCenterAnswer(const char* method, int32_t value);
void InvokeGameCenterProfile(const char* method, const GameCenterProfileRecord& profile, int32_t index);
void InvokeGameCenterImage(const char* method, Object* texture, int32_t index);
void InvokeGameCenterDescription(const GameCenterDescriptionRecord& description, int32_t index);
void InvokeGameCenterAchievements(const std::vector<GameCenterAchievementRecord>& achievements);
void InvokeGameCenterScores(const std::vector<GameCenterScoreRecord>& scores);
// The tracker's SetScores, SetLocalScore (when given), SetMaxRange and SetTitle.
void InvokeLeaderboardResults(KovraObject* tracker, const std::vector<GameCenterScoreRecord>& scores, const GameCenterScoreRecord* local,
                              uint32_t maxRange, const char* title);
