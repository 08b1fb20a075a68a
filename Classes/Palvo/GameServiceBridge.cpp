#include "Classes/Palvo/GameServiceBridge.h"

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "Classes/Palvo/Ads.h"
#include "Platform/Services/PlatformGameService.h"
#include "Platform/Services/PlatformNotifications.h"
#include "Platform/Services/PlatformServiceQueue.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Mono/PlatformServiceScripting.h"
#include "Runtime/Player/ApplicationHooks.h"
#include "Runtime/Player/DeferredPlatformEvents.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"

namespace
{
PlatformAnswerQueue s_Answers;
int32_t s_PhotoID = 0;

PlatformGameService& Service()
{
    return PlatformGameService::Shared();
}

// ---- photos: one 76 x 76 grey placeholder, made on first use and kept.
Object* Photo()
{
    if (Object* cached = s_PhotoID != 0 ? Object::IDToPointer(s_PhotoID) : nullptr)
        return cached;
    constexpr int kSide = 76;
    Texture2D* texture = NewObjectWithInstanceID<Texture2D>(kMemTexture);
    texture->SetHideFlags(kHideFlagsHideAndDontSave);
    if (!texture->InitTexture(kSide, kSide, kTexFormatRGBA32, 0, 1, -1, nullptr))
    {
        DestroyObjectLowLevel(texture);
        return nullptr;
    }
    texture->SetName("Photo");
    texture->UnshareTextureData();
    std::memset(texture->GetSharedData()->GetData(), 0x80, size_t(kSide) * kSide * 4);
    texture->UpdateImageData();
    s_PhotoID = texture->GetInstanceID();
    return texture;
}

void ForgetPhoto()
{
    if (Object* photo = s_PhotoID != 0 ? Object::IDToPointer(s_PhotoID) : nullptr)
        DestroyObjectLowLevel(photo);
    s_PhotoID = 0;
}

// A completion on the service's worker: queued for the main thread.
std::function<void(bool)> QueueAnswer(const char* method)
{
    const std::string name = method;
    return [name](bool ok) { s_Answers.Push(name, ok ? 1 : 0); };
}

GameCenterProfileRecord Profile(const GameServicePlayer& player)
{
    return GameCenterProfileRecord{player.alias.c_str(), player.id.c_str(), player.isFriend, Photo()};
}

// ---- the hooks
void Authenticate()
{
    if (!Service().Available())
        InvokeGameCenterAnswer("AuthenticateCallbackWrapper", 0);
    else if (Service().Authenticated())
        InvokeGameCenterAnswer("AuthenticateCallbackWrapper", 1);
    else
        Service().Authenticate(QueueAnswer("AuthenticateCallbackWrapper"));
}

bool Authenticated()
{
    return Service().Authenticated();
}

// The local player's details once signed in; before, the system's empty player.
std::string UserName()
{
    return Service().Authenticated() ? Service().LocalPlayer().alias : std::string();
}

std::string UserID()
{
    return Service().Authenticated() ? Service().LocalPlayer().id : std::string();
}

bool Underage()
{
    return Service().Authenticated() && Service().LocalPlayer().underage;
}

Object* UserImage()
{
    return Service().Authenticated() ? Photo() : nullptr;
}

// The friends arrive at once; the trigger, the system's completion, on the worker.
void LoadFriends()
{
    if (!Service().Authenticated())
    {
        InvokeGameCenterAnswer("FriendsCallbackWrapper", 0);
        return;
    }
    if (Service().Failing("friends"))
    {
        Service().Finish([] { s_Answers.Push("TriggerFriendsCallbackWrapper", 0); });
        return;
    }
    const std::vector<GameServicePlayer> friends = Service().Friends();
    InvokeGameCenterAnswer("ClearFriends", static_cast<int32_t>(friends.size()));
    for (size_t i = 0; i < friends.size(); ++i)
        InvokeGameCenterProfile("SetFriends", Profile(friends[i]), static_cast<int32_t>(i));
    Service().Finish([] { s_Answers.Push("TriggerFriendsCallbackWrapper", 1); });
}

void LoadAchievementDescriptions()
{
    std::vector<GameServiceDescription> descriptions;
    Service().Descriptions(descriptions);
    InvokeGameCenterAnswer("ClearAchievementDescriptions", static_cast<int32_t>(descriptions.size()));
    for (size_t i = 0; i < descriptions.size(); ++i)
    {
        const GameServiceDescription& d = descriptions[i];
        InvokeGameCenterDescription(GameCenterDescriptionRecord{d.id.c_str(), d.title.c_str(), d.achievedDescription.c_str(), d.unachievedDescription.c_str(),
                                                                d.hidden, d.points},
                                    static_cast<int32_t>(i));
    }
    Service().Finish([] { s_Answers.Push("TriggerAchievementDescriptionCallback"); });
}

void LoadAchievements()
{
    std::vector<GameServiceAchievement> achievements;
    Service().Achievements(achievements);
    std::vector<GameCenterAchievementRecord> records;
    for (const GameServiceAchievement& a : achievements)
        records.push_back(GameCenterAchievementRecord{a.id.c_str(), a.percent, a.completed, a.hidden, static_cast<int32_t>(a.lastReported)});
    InvokeGameCenterAchievements(records);
}

void ReportProgress(const std::string& id, double percent)
{
    Service().ReportProgress(id, percent, QueueAnswer("ProgressCallbackWrapper"));
}

void ReportScore(int64_t score, const std::string& board)
{
    Service().ReportScore(board, score, QueueAnswer("ScoreCallbackWrapper"));
}

std::vector<GameCenterScoreRecord> ScoreRecords(const std::vector<GameServiceScore>& scores)
{
    std::vector<GameCenterScoreRecord> records;
    for (const GameServiceScore& s : scores)
        records.push_back(GameCenterScoreRecord{s.board.c_str(), s.value, static_cast<int32_t>(s.date), s.formatted.c_str(), s.player.c_str(), s.rank});
    return records;
}

void LoadScores(const std::string& board)
{
    GameServiceLeaderboard loaded;
    Service().Scores(board, loaded);
    InvokeGameCenterScores(ScoreRecords(loaded.scores));
}

void ShowAchievementsUI()
{
    Service().ShowScreen("achievements");
}

void ShowLeaderboardUI(const std::string* board, int timeScope)
{
    Service().ShowScreen(board == nullptr ? std::string("leaderboard") : "leaderboard " + *board + " " + std::to_string(timeScope));
}

void LoadUsers(const std::vector<std::string>& ids)
{
    const std::vector<GameServicePlayer> players = Service().Players(ids);
    InvokeGameCenterAnswer("ClearUsers", static_cast<int32_t>(players.size()));
    for (size_t i = 0; i < players.size(); ++i)
        InvokeGameCenterProfile("SetUser", Profile(players[i]), static_cast<int32_t>(i));
    InvokeGameCenterAnswer("TriggerUsersCallbackWrapper");
}

void ResetAllAchievements()
{
    Service().ResetAchievements(QueueAnswer("TriggerResetAchievementCallback"));
}

void ShowDefaultAchievementBanner(bool show)
{
    Service().SetShowsCompletionBanner(show);
}

// ---- leaderboard loads: the request lives until the tracker releases it; it loads until the
// worker finishes it.
struct LeaderboardRequest
{
    std::atomic<bool> loading{true};
};

void* LoadLeaderboard(KovraObject* tracker, const std::string& board, int32_t from, int32_t count, int32_t, int32_t,
                      const std::vector<std::string>* players)
{
    auto* request = new LeaderboardRequest;
    GameServiceLeaderboard loaded;
    const bool ok = Service().Available() && Service().Scores(board, loaded);
    std::vector<GameServiceScore> chosen;
    const GameServiceScore* local = nullptr;
    const std::string self = Service().LocalPlayer().id;
    for (const GameServiceScore& s : loaded.scores)
    {
        if (Service().Authenticated() && s.player == self)
            local = &s;
        bool wanted = s.rank >= from && s.rank < int64_t(from) + count;
        if (players != nullptr)
        {
            wanted = false;
            for (const std::string& p : *players)
                wanted = wanted || p == s.player;
        }
        if (wanted)
            chosen.push_back(s);
    }
    if (ok)
    {
        // The records point into the scores, which outlive the call.
        std::vector<GameServiceScore> localScore;
        if (local != nullptr)
            localScore.push_back(*local);
        const std::vector<GameCenterScoreRecord> localRecord = ScoreRecords(localScore);
        InvokeLeaderboardResults(tracker, ScoreRecords(chosen), localRecord.empty() ? nullptr : &localRecord[0], static_cast<uint32_t>(loaded.scores.size()),
                                 loaded.title.c_str());
    }
    Service().FinishLeaderboardLoad(ok, [request](bool loadedOk) {
        request->loading.store(false);
        s_Answers.Push("LeaderboardCallbackWrapper", loadedOk ? 1 : 0);
    });
    return request;
}

bool LeaderboardLoading(void* request)
{
    return static_cast<LeaderboardRequest*>(request)->loading.load();
}

// The worker may still finish the load: it is waited for before the request goes.
void ReleaseLeaderboard(void* request)
{
    Service().WaitIdle();
    delete static_cast<LeaderboardRequest*>(request);
}

// ---- notifications
void* CreateLocalHolder()
{
    return new PlatformLocalNotification;
}

void DestroyLocalHolder(void* holder)
{
    delete static_cast<PlatformLocalNotification*>(holder);
}

PlatformLocalNotification* LocalNotification(void* holder)
{
    return static_cast<PlatformLocalNotification*>(holder);
}

void DestroyRemoteHolder(void* holder)
{
    delete static_cast<PlatformRemoteNotification*>(holder);
}

const PlatformRemoteNotification* RemoteNotification(void* holder)
{
    return static_cast<const PlatformRemoteNotification*>(holder);
}

void DestroyBanner(void* banner)
{
    PalvoDestroyADBanner(static_cast<PalvoADBanner*>(banner));
}

void DestroyInterstitial(void* ad)
{
    PalvoDestroyInterstitialAd(static_cast<PalvoInterstitialAd*>(ad));
}

void* CreateBanner(int layout, int adType)
{
    PlatformView* parent = PalvoGetMainView();
    return parent != nullptr ? new PalvoADBanner(parent, layout, adType) : nullptr;
}

void ShowBanner(void* banner, bool show)
{
    static_cast<PalvoADBanner*>(banner)->ShowBanner(show);
}

void* CreateInterstitial(bool autoReload)
{
    PlatformViewController* controller = PalvoGetRootViewController();
    return controller != nullptr ? new PalvoInterstitialAd(controller, autoReload) : nullptr;
}

void ShowInterstitial(void* ad)
{
    static_cast<PalvoInterstitialAd*>(ad)->Show();
}

void RunQueuedRequest()
{
    RunQueuedGameServiceAnswer();
}
}

void InstallGameServiceBridge()
{
    GameCenterHooks& hooks = GetGameCenterHooks();
    hooks.authenticate = &Authenticate;
    hooks.authenticated = &Authenticated;
    hooks.userName = &UserName;
    hooks.userID = &UserID;
    hooks.underage = &Underage;
    hooks.userImage = &UserImage;
    hooks.loadFriends = &LoadFriends;
    hooks.loadAchievementDescriptions = &LoadAchievementDescriptions;
    hooks.loadAchievements = &LoadAchievements;
    hooks.reportProgress = &ReportProgress;
    hooks.reportScore = &ReportScore;
    hooks.loadScores = &LoadScores;
    hooks.showAchievementsUI = &ShowAchievementsUI;
    hooks.showLeaderboardUI = &ShowLeaderboardUI;
    hooks.loadUsers = &LoadUsers;
    hooks.resetAllAchievements = &ResetAllAchievements;
    hooks.showDefaultAchievementBanner = &ShowDefaultAchievementBanner;
    hooks.loadLeaderboard = &LoadLeaderboard;
    hooks.leaderboardLoading = &LeaderboardLoading;
    hooks.releaseLeaderboard = &ReleaseLeaderboard;

    NotificationHooks& notifications = GetNotificationHooks();
    notifications.createLocalHolder = &CreateLocalHolder;
    notifications.destroyLocalHolder = &DestroyLocalHolder;
    notifications.localNotification = &LocalNotification;
    notifications.destroyRemoteHolder = &DestroyRemoteHolder;
    notifications.remoteNotification = &RemoteNotification;
    notifications.defaultSoundName = &PlatformDefaultNotificationSoundName;
    notifications.destroyBanner = &DestroyBanner;
    notifications.destroyInterstitial = &DestroyInterstitial;
    notifications.createBanner = &CreateBanner;
    notifications.showBanner = &ShowBanner;
    notifications.createInterstitial = &CreateInterstitial;
    notifications.showInterstitial = &ShowInterstitial;

    GetApplicationHooks().runQueuedScriptingRequest = &RunQueuedRequest;
}

void UninstallGameServiceBridge()
{
    // What managed objects still hold goes back through the hooks before they go.
    ReleaseLeaderboardsHeldByScripts();
    ReleaseNotificationsHeldByScripts();
    Service().Stop();
    s_Answers.Clear();
    ForgetPhoto();
    GetGameCenterHooks() = GameCenterHooks{};
    GetNotificationHooks() = NotificationHooks{};
    GetApplicationHooks().runQueuedScriptingRequest = nullptr;
}

void StartGameService(const GameServiceFixture& fixture)
{
    Service().Start(fixture);
}

bool RunQueuedGameServiceAnswer()
{
    return s_Answers.DeliverOne([](const PlatformAnswerQueue::Answer& answer) {
        if (answer.hasArgument)
            InvokeGameCenterAnswer(answer.method.c_str(), answer.argument);
        else
            InvokeGameCenterAnswer(answer.method.c_str());
    });
}

size_t QueuedGameServiceAnswers()
{
    return s_Answers.Size();
}

void WaitForGameServiceWorker()
{
    Service().WaitIdle();
}
