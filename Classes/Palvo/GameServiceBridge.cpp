/*
 * Connects the script-facing hooks for the game service, notifications and ads to the platform's
 * services. A game-service request first checks what is available, then usually posts a job to the
 * service's worker. Results reach scripts in two ways: direct calls on the current thread, for
 * which worker jobs attach themselves first, or answers put in a queue that is delivered one at a
 * time through an application hook. Class lookups and the main state are made on first use and
 * kept until the bridge is uninstalled, which releases what scripts hold and stops the service
 * before it clears the state.
 */
#include "Classes/Palvo/GameServiceBridge.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Classes/Palvo/Ads.h"
#include "Platform/Services/PlatformGameService.h"
#include "Platform/Services/PlatformNotifications.h"
#include "Platform/Services/PlatformServiceQueue.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/AppBridge/PlayerEntryPoints.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Core/MainThread.h"
#include "Runtime/Textures/ImageDecoders.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Mono/PlatformServiceScripting.h"
#include "Runtime/Hooks/ApplicationHooks.h"
#include "Runtime/Player/DeferredPlatformEvents.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace
{
// Filled from worker jobs as well as from the calling thread, and emptied one answer at a time by
// RunQueuedGameServiceAnswer.
PlatformAnswerQueue s_Answers;

// What the bridge hands to scripts, when traced (tests).
std::mutex s_TraceLock;
bool s_Tracing = false;
std::vector<std::string> s_Trace;

void Trace(const std::string& line)
{
    // Lines come from the worker too, so both the flag and the list are touched under the lock.
    std::lock_guard<std::mutex> lock(s_TraceLock);
    if (s_Tracing)
        s_Trace.push_back(line);
}

PlatformGameService& Service()
{
    return PlatformGameService::Shared();
}

// The system's log lines: the engine's log, without their closing line break.
__attribute__((format(printf, 1, 2))) void GameCenterLog(const char* format, ...)
{
    // Longer messages are cut to 1023 characters by vsnprintf.
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::string line = text;
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    LogString(line.c_str());
}

void SetFocus(bool focused)
{
    Trace(focused ? "focus 1" : "focus 0");
    PalvoSetPlayerFocus(focused);
}

// ---- the system's game-service classes, looked up once at the first call and never again
struct GameKitClasses
{
    bool localPlayer = false;
    bool player = false;
    bool score = false;
    bool achievement = false;
    bool achievementDescription = false;
    bool leaderboard = false;
    bool viewController = false;
};

bool s_GameKitTried = false;
GameKitClasses s_GameKit;

const GameKitClasses& GameKit()
{
    if (s_GameKitTried)
        return s_GameKit;
    // Set before the availability test, so a service that is unavailable at the first call leaves
    // all flags false until the bridge is reset.
    s_GameKitTried = true;
    if (!Service().Available())
        return s_GameKit;
    const GameServiceFixture fixture = Service().Snapshot();
    // The two player classes need only an available service; the others depend on which sections
    // the fixture has.
    s_GameKit.localPlayer = true;
    s_GameKit.player = true;
    s_GameKit.achievement = fixture.achievementsSection;
    s_GameKit.achievementDescription = fixture.descriptionsSection;
    // Scores and leaderboards share one section, so they are present or absent together.
    s_GameKit.score = s_GameKit.leaderboard = fixture.leaderboardsSection;
    s_GameKit.viewController = fixture.screensSection;
    return s_GameKit;
}

// ---- the state: made at the first call, with the domain that foreign threads attach to
struct GameCenterState
{
    bool available = false;
    // The local player's picture by instance ID, 0 when there is none. An ID instead of a pointer
    // lets UserImage notice that the texture has been destroyed. Atomic because the worker stores
    // it.
    std::atomic<int32_t> imageID{0};
    KovraDomainRecord* domain = nullptr;
};

std::unique_ptr<GameCenterState> s_State;

// Creates the state on first use, without a lock. The domain kept here is the one WorkerAttach
// later hands to the attach call.
GameCenterState& State()
{
    if (s_State == nullptr)
    {
        s_State = std::make_unique<GameCenterState>();
        s_State->available = GameKit().localPlayer;
        s_State->domain = ScriptingGetCurrentDomain();
    }
    return *s_State;
}

// Direct answers made on the service's worker hold the thread attached for their calls.
class WorkerAttach
{
public:
    // On the main thread, or before the state exists, this does nothing. The decision is stored so
    // that the destructor leaves exactly the scope that was entered.
    WorkerAttach() : m_Attached(!CurrentThreadIsMainThread() && s_State != nullptr)
    {
        if (m_Attached)
            ScriptingThreadAttachScopeEnter(s_State->domain);
    }
    ~WorkerAttach()
    {
        if (m_Attached)
            ScriptingThreadAttachScopeLeave();
    }
    WorkerAttach(const WorkerAttach&) = delete;
    WorkerAttach& operator=(const WorkerAttach&) = delete;

private:
    bool m_Attached;
};

// Queued answers run later, when the application hook delivers them, so this needs no attached
// thread. This form carries a value; the one below has none, and delivery keeps the two apart.
void Queue(const char* method, int32_t value)
{
    Trace(std::string("queue ") + method + " " + std::to_string(value));
    s_Answers.Push(method, value);
}

void Queue(const char* method)
{
    Trace(std::string("queue ") + method);
    s_Answers.Push(method);
}

// Direct answers, on the calling thread.
void Direct(const char* method, int32_t value)
{
    Trace(std::string(method) + " " + std::to_string(value));
    InvokeGameCenterAnswer(method, value);
}

// The record holds bare character pointers, so the strings behind it must live until this call
// returns.
void DirectProfile(const char* method, const GameCenterProfileRecord& record, int32_t index)
{
    Trace(std::string(method) + " " + std::to_string(index) + " " + record.id + " friend " + (record.isFriend ? "1" : "0"));
    InvokeGameCenterProfile(method, record, index);
}

std::string Describe(Object* texture)
{
    // A null or non-Texture2D object is described as "none".
    auto* t = dynamic_cast<Texture2D*>(texture);
    return t == nullptr ? std::string("none")
                        : std::to_string(t->GetDataWidth()) + "x" + std::to_string(t->GetDataHeight()) + " format " + std::to_string(t->GetTextureFormat());
}

void DirectImage(const char* method, Object* texture, int32_t index)
{
    Trace(std::string(method) + " " + std::to_string(index) + " " + Describe(texture));
    InvokeGameCenterImage(method, texture, index);
}

// ---- textures: every one made here goes with the bridge
std::mutex s_TexturesLock;
// Instance IDs, not pointers: a texture may be destroyed elsewhere before the bridge goes.
std::vector<int32_t> s_Textures;
constexpr int kPhotoSide = 76;

// Returns null when the pixel storage cannot be set up, after destroying the half-made object, so
// callers have to expect null. A successful texture is recorded for ForgetTextures.
Texture2D* NewTexture(int width, int height)
{
    Texture2D* texture = NewObjectWithInstanceID<Texture2D>(kMemTexture);
    texture->SetHideFlags(kHideFlagsHideAndDontSave);
    if (!texture->InitTexture(width, height, kTexFormatARGB32, 0, 1, -1, nullptr))
    {
        DestroyObjectLowLevel(texture);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(s_TexturesLock);
    s_Textures.push_back(texture->GetInstanceID());
    return texture;
}

void ForgetTextures()
{
    // The list is swapped out first so that no texture is destroyed while the lock is held.
    std::vector<int32_t> made;
    {
        std::lock_guard<std::mutex> lock(s_TexturesLock);
        made.swap(s_Textures);
    }
    // IDs whose texture is already gone resolve to null and are skipped.
    for (int32_t id : made)
        if (Object* texture = Object::IDToPointer(id))
            DestroyObjectLowLevel(texture);
}

// 76 x 76, pixels not set.
Object* Placeholder()
{
    return NewTexture(kPhotoSide, kPhotoSide);
}

// The image's size is the PNG header's; bytes without one are a photo-sized image the loader
// then refuses (its 8 x 8 error picture).
void ImageSize(const std::vector<uint8_t>& bytes, int& width, int& height)
{
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    width = height = kPhotoSide;
    // Width and height end at byte 24, so shorter data cannot be read and keeps the default size.
    if (bytes.size() < 24 || std::memcmp(bytes.data(), kSignature, 8) != 0)
        return;
    // PNG stores numbers with the highest byte first: 00 00 01 00 reads as 256. The width sits at
    // byte 16 and the height at 20, after the 8-byte signature and the 8 bytes of the first
    // chunk's length and type.
    const auto be = [&](size_t at) { return (uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) | (uint32_t(bytes[at + 2]) << 8) | bytes[at + 3]; };
    const uint32_t w = be(16);
    const uint32_t h = be(20);
    // A zero side or one above 4096 leaves the size at 76 x 76, so a damaged header cannot ask for
    // a huge texture.
    if (w >= 1 && h >= 1 && w <= 4096 && h <= 4096)
    {
        width = static_cast<int>(w);
        height = static_cast<int>(h);
    }
}

// Sizes the texture from the header before loading. The loader's result is not checked, so a
// texture comes back even for unreadable bytes; null means that the texture itself could not be
// made.
Object* TextureFromGameCenterImage(const GameServiceImage& image)
{
    int width = 0;
    int height = 0;
    ImageSize(image.bytes, width, height);
    Texture2D* texture = NewTexture(width, height);
    if (texture != nullptr)
        LoadImageIntoTexture(*texture, image.bytes.data(), image.bytes.size(), false, false);
    return texture;
}

// An answer with an error and no image gives the placeholder.
Object* PhotoTexture(const GameServiceFixture& fixture, const std::string& playerID)
{
    const auto found = fixture.photos.find(playerID);
    // A player without a photo entry is treated like one whose photo fails.
    if (found == fixture.photos.end() || found->second.fails)
        return Placeholder();
    return TextureFromGameCenterImage(found->second);
}

// What the system prints for a date: "2026-12-29 16:33:20 +0000".
std::string DateDescription(int64_t seconds)
{
    const time_t t = static_cast<time_t>(seconds);
    struct tm parts = {};
    // Converted as UTC into a local struct; gmtime would use a shared static buffer, and this also
    // runs on the worker.
    gmtime_r(&t, &parts);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S +0000", &parts);
    return text;
}

// ---- screens: platform view controllers presented on the root controller
enum class Screen
{
    kNone,
    kSignIn,
    kAchievements,
    kLeaderboard,
};

// Anything but kNone stops the achievements and leaderboard screens from opening, so those never
// cover another one.
Screen s_ScreenKind = Screen::kNone;
std::unique_ptr<PlatformViewController> s_Screen;
// True from the moment the sign-in screen is offered until the next result without a screen. It
// keeps Authenticate from offering a second one and tells that result to give the focus back.
bool s_AuthenticationScreen = false;

// The bridge owns the controller and the root gets a plain pointer. Without a root controller the
// kind is still set, so the screen counts as open until it is dismissed.
void Present(Screen kind, const std::string& record)
{
    s_ScreenKind = kind;
    s_Screen = std::make_unique<PlatformViewController>();
    Service().ShowScreen(record);
    if (PlatformViewController* root = PalvoGetRootViewController())
        root->PresentViewController(s_Screen.get());
}

void DismissScreen()
{
    // Dismissed before the reset below, because the presenter was given a pointer to the
    // controller that is about to be destroyed.
    if (PlatformViewController* presenting = s_Screen != nullptr ? s_Screen->PresentingViewController() : nullptr)
        presenting->DismissViewController();
    s_Screen.reset();
    s_ScreenKind = Screen::kNone;
}

// ---- players
void OnAuthenticationResult(bool offersScreen)
{
    if (offersScreen)
    {
        SetFocus(false);
        s_AuthenticationScreen = true;
        Present(Screen::kSignIn, "sign-in");
        return;
    }
    // Focus comes back only if the sign-in screen took it; a silent sign-in leaves it alone.
    if (s_AuthenticationScreen)
    {
        SetFocus(true);
        s_AuthenticationScreen = false;
    }
    if (!Service().Authenticated())
    {
        Queue("AuthenticateCallbackWrapper", 0);
        return;
    }
    // The photo's ID is stored before the answer is queued, so a script that asks for the user
    // image in its callback can already get it.
    Service().Post([] {
        const GameServiceFixture fixture = Service().Snapshot();
        if (Object* photo = PhotoTexture(fixture, fixture.local.id))
            State().imageID.store(photo->GetInstanceID());
        Queue("AuthenticateCallbackWrapper", 1);
    });
}

// The order of the tests matters: unavailable and already signed in are answered at once, an open
// sign-in screen is left to finish, and only then is a new sign-in begun, with a screen if the
// fixture asks for one or on the worker if not.
void Authenticate()
{
    if (!State().available)
        Direct("AuthenticateCallbackWrapper", 0);
    else if (Service().Authenticated())
        Direct("AuthenticateCallbackWrapper", 1);
    else if (s_AuthenticationScreen)
        return;  // the sign-in screen is up: its result follows
    else if (Service().Snapshot().signInScreen)
        OnAuthenticationResult(true);
    else
        Service().Post([] {
            Service().SignIn();
            OnAuthenticationResult(false);
        });
}

// Availability is tested first, which also makes the state on the first call.
bool Authenticated()
{
    return State().available && Service().Authenticated();
}

// Empty when nobody is signed in, as is the ID below.
std::string UserName()
{
    return Authenticated() ? Service().LocalPlayer().alias : std::string();
}

std::string UserID()
{
    return Authenticated() ? Service().LocalPlayer().id : std::string();
}

bool Underage()
{
    return Authenticated() && Service().LocalPlayer().underage;
}

// Returns the stored picture while someone is signed in and its texture still exists. Otherwise it
// makes a placeholder and stores that ID, so later signed-in calls return the same texture instead
// of making more. Can return null if the placeholder cannot be made.
Object* UserImage()
{
    if (Authenticated())
        if (Object* image = Object::IDToPointer(State().imageID.load()))
            return image;
    Object* placeholder = Placeholder();
    State().imageID.store(placeholder != nullptr ? placeholder->GetInstanceID() : 0);
    return placeholder;
}

// Completed photo loads of the current batch; two batches running at once count together.
std::atomic<int32_t> s_PhotoCounter{0};

// Tells scripts that a batch is complete. The friends' callback takes a success value and the
// users' callback takes none.
void EndPlayersRequest(bool friends)
{
    if (friends)
        Queue("TriggerFriendsCallbackWrapper", 1);
    else
        Queue("TriggerUsersCallbackWrapper");
}

// Posts one job per player. Index is the player's place in the list sent by ProcessUsers, and
// total is the size of the batch, by which the last job knows that it is the last.
void RequestPhoto(const std::string& playerID, bool friends, int32_t index, int32_t total)
{
    Service().Post([playerID, friends, index, total] {
        WorkerAttach attach;
        Object* texture = PhotoTexture(Service().Snapshot(), playerID);
        DirectImage(friends ? "SetFriendImage" : "SetUserImage", texture, index);
        // fetch_add returns the old count, hence the + 1: in a batch of 3 the jobs see 1, 2 and 3,
        // and the third resets the counter and ends the request.
        if (s_PhotoCounter.fetch_add(1) + 1 == total)
        {
            s_PhotoCounter.store(0);
            EndPlayersRequest(friends);
        }
    });
}

// Sends the count first, then each profile with a placeholder picture, and posts a job that
// replaces the picture later. The flags must hold one entry per player. The request ends in the
// last photo job, not here.
void ProcessUsers(const std::vector<GameServicePlayer>& players, bool friends, const std::vector<bool>& isFriend)
{
    WorkerAttach attach;
    const int32_t n = static_cast<int32_t>(players.size());
    Direct(friends ? "ClearFriends" : "ClearUsers", n);
    for (int32_t i = 0; i < n; ++i)
    {
        const GameServicePlayer& player = players[size_t(i)];
        DirectProfile(friends ? "SetFriends" : "SetUser", GameCenterProfileRecord{player.alias.c_str(), player.id.c_str(), isFriend[size_t(i)], Placeholder()}, i);
        RequestPhoto(player.id, friends, i, n);
    }
    // With no players there is no photo job to end the request, so it ends here.
    if (n == 0)
        EndPlayersRequest(friends);
}

std::vector<bool> AllFriends(size_t count)
{
    return std::vector<bool>(count, true);
}

// The users marked by whether their identifier is among the friends'.
void ProcessNonFriendUsers(const std::vector<GameServicePlayer>& users, const std::vector<GameServicePlayer>& friends)
{
    // The friends' IDs go into a set, so each user needs one lookup instead of a walk through the
    // friends.
    std::set<std::string> ids;
    for (const GameServicePlayer& f : friends)
        ids.insert(f.id);
    std::vector<bool> flags;
    for (const GameServicePlayer& u : users)
        flags.push_back(ids.count(u.id) != 0);
    ProcessUsers(users, false, flags);
}

// Shared by friends and users. An empty ID list, or one that matches no player, ends the request
// at once. Friends are all marked as such; for users the mark comes from the player record or,
// without the identifier API, from the friends list.
void LoadUserIds(const std::vector<std::string>& ids, bool friends)
{
    if (ids.empty())
    {
        EndPlayersRequest(friends);
        return;
    }
    if (!GameKit().player)
        return;
    Service().Post([ids, friends] {
        const std::vector<GameServicePlayer> players = Service().Players(ids);
        if (players.empty())
        {
            EndPlayersRequest(friends);
            return;
        }
        if (friends)
            ProcessUsers(players, true, AllFriends(players.size()));
        else if (!Service().Snapshot().identifierAPI)
            Service().Post([players] { ProcessNonFriendUsers(players, Service().Friends()); });
        else
        {
            std::vector<bool> flags;
            for (const GameServicePlayer& p : players)
                flags.push_back(p.isFriend);
            ProcessUsers(players, false, flags);
        }
    });
}

// Signed out, the answer is a direct 0. Without the identifier API the friend records are used as
// they come; with it only their IDs are kept, and LoadUserIds fetches the players in another job.
void LoadFriends()
{
    if (!Authenticated())
    {
        Direct("FriendsCallbackWrapper", 0);
        return;
    }
    if (!Service().Snapshot().identifierAPI)
    {
        Service().Post([] {
            const std::vector<GameServicePlayer> friends = Service().Friends();
            ProcessUsers(friends, true, AllFriends(friends.size()));
        });
        return;
    }
    Service().Post([] {
        std::vector<std::string> ids;
        for (const GameServicePlayer& f : Service().Friends())
            ids.push_back(f.id);
        LoadUserIds(ids, true);
    });
}

void LoadUsers(const std::vector<std::string>& ids)
{
    if (State().available)
        LoadUserIds(ids, false);
}

// ---- achievements
struct CachedAchievement
{
    // The highest percentage loaded or reported so far, which new reports have to exceed.
    double percent = 0.0;
    bool showsBanner = false;
};

// Guards the map and the flag below, which the calling thread and worker jobs both use.
std::mutex s_CacheLock;
// Separate from the map being empty, because a player with no achievements still has a loaded
// cache.
bool s_HasCache = false;
std::map<std::string, CachedAchievement> s_Cache;
// Whether later progress reports ask for a completion banner. Atomic because reports may run on
// the worker.
std::atomic<bool> s_CompletionBanner{false};
// Finished image jobs of the current load, counted like the player photos.
std::atomic<int32_t> s_DescriptionImageCounter{0};

// The job sends the count, then the texts in order, and posts one image job per description. The
// final trigger is queued by the last image job, or straight away on failure or an empty list.
void LoadAchievementDescriptions()
{
    if (!State().available || !GameKit().achievementDescription)
        return;
    Service().Post([] {
        WorkerAttach attach;
        const GameServiceFixture fixture = Service().Snapshot();
        if (fixture.failing.count("descriptions") != 0)
        {
            GameCenterLog("Failed to load achievement descriptions %s\n", GameServiceFailureText(fixture, "descriptions").c_str());
            // A failure looks to scripts like an empty list: a clear with 0, then the usual
            // trigger.
            Queue("ClearAchievementDescriptions", 0);
            Queue("TriggerAchievementDescriptionCallback");
            return;
        }
        const int32_t n = static_cast<int32_t>(fixture.descriptions.size());
        Direct("ClearAchievementDescriptions", n);
        for (int32_t i = 0; i < n; ++i)
        {
            const GameServiceDescription& d = fixture.descriptions[size_t(i)];
            Trace("SetAchievementDescription " + std::to_string(i) + " " + d.id);
            InvokeGameCenterDescription(GameCenterDescriptionRecord{d.id.c_str(), d.title.c_str(), d.achievedDescription.c_str(), d.unachievedDescription.c_str(),
                                                                    d.hidden, d.points},
                                        i);
            // Copied because the description belongs to this job's snapshot, which is gone when
            // the image job runs.
            const std::string id = d.id;
            Service().Post([id, i, n] {
                WorkerAttach attached;
                const GameServiceFixture now = Service().Snapshot();
                const auto image = now.descriptionImages.find(id);
                // A missing or failing image sends nothing but is still counted below; otherwise
                // the count would never reach n and the trigger would not come.
                if (image != now.descriptionImages.end() && !image->second.fails)
                    DirectImage("SetAchievementDescriptionImage", TextureFromGameCenterImage(image->second), i);
                if (s_DescriptionImageCounter.fetch_add(1) + 1 == n)
                {
                    s_DescriptionImageCounter.store(0);
                    Queue("TriggerAchievementDescriptionCallback");
                }
            });
        }
        if (n == 0)
            Queue("TriggerAchievementDescriptionCallback");
    });
}

// The local player's achievements as the system loads them; false with the error's text.
bool LoadedAchievements(std::vector<GameServiceAchievement>& out, std::string& error)
{
    const GameServiceFixture fixture = Service().Snapshot();
    // Being signed out is tested along with the fixture's failure, and the text below puts the
    // signed-out message first.
    if (!Service().Authenticated() || fixture.failing.count("achievements") != 0)
    {
        error = Service().Authenticated() ? GameServiceFailureText(fixture, "achievements") : std::string("The local player is not signed in.");
        return false;
    }
    out = fixture.achievements;
    return true;
}

// The caller must hold s_CacheLock. Old entries are dropped, not merged.
void FillCache(const std::vector<GameServiceAchievement>& achievements)
{
    s_Cache.clear();
    for (const GameServiceAchievement& a : achievements)
        s_Cache[a.id] = CachedAchievement{a.percent, a.showsBanner};
    s_HasCache = true;
}

// Loads the achievements, logs them, refreshes the cache and hands the list to scripts directly.
// On failure scripts get an empty list and the cache stays as it was.
void LoadAchievements()
{
    if (!State().available || !GameKit().achievement)
        return;
    Service().Post([] {
        WorkerAttach attach;
        std::vector<GameServiceAchievement> achievements;
        std::string error;
        if (!LoadedAchievements(achievements, error))
        {
            GameCenterLog("Failed to load achievements %s\n", error.c_str());
            Trace("AchievementCallbackWrapper 0");
            InvokeGameCenterAchievements({});
            return;
        }
        std::vector<GameCenterAchievementRecord> records;
        for (size_t i = 0; i < achievements.size(); ++i)
        {
            const GameServiceAchievement& a = achievements[i];
            GameCenterLog("Nr %d: %s - %d - %s\n", int(i), a.id.c_str(), a.completed ? 1 : 0, DateDescription(a.lastReported).c_str());
            // The record points into the loaded achievement's strings, so that list must stay
            // unchanged until the scripts' call below has returned.
            records.push_back(GameCenterAchievementRecord{a.id.c_str(), a.percent, a.completed, a.hidden, static_cast<int32_t>(a.lastReported)});
        }
        {
            std::lock_guard<std::mutex> lock(s_CacheLock);
            // The cache is filled in its own scope, so the lock is free again before scripts run;
            // a script that reports progress from its callback needs that same lock.
            FillCache(achievements);
        }
        Trace("AchievementCallbackWrapper " + std::to_string(records.size()));
        InvokeGameCenterAchievements(records);
    });
}

// Sends a report only if it raises the known percentage. With 40 cached, a report of 40 is
// answered with 0, while 60 is cached and sent on; once 100 is cached, nothing more is sent for
// that achievement.
void ReportProgressWithCache(const std::string& id, double percent)
{
    const bool banner = s_CompletionBanner.load();
    bool report = true;
    {
        // Held only for the comparison and the update, not for the call to the service.
        std::lock_guard<std::mutex> lock(s_CacheLock);
        const auto found = s_Cache.find(id);
        if (found == s_Cache.end())
            s_Cache[id] = CachedAchievement{percent, banner};
        else if (found->second.percent >= 100.0 || percent <= found->second.percent)
            report = false;
        else
            found->second = CachedAchievement{percent, banner};
    }
    if (report)
        Service().ReportProgress(id, percent, banner, [](bool ok) { Queue("ProgressCallbackWrapper", ok ? 1 : 0); });
    else
        Queue("ProgressCallbackWrapper", 0);
}

// Reports straight away when the cache is loaded; otherwise a job loads it first, since without it
// the report could not be compared with what the player already has.
void ReportProgress(const std::string& id, double percent)
{
    if (!State().available || !GameKit().achievement)
        return;
    bool cached;
    {
        std::lock_guard<std::mutex> lock(s_CacheLock);
        cached = s_HasCache;
    }
    if (cached)
    {
        ReportProgressWithCache(id, percent);
        return;
    }
    // The achievements are loaded first.
    Service().Post([id, percent] {
        std::vector<GameServiceAchievement> achievements;
        std::string error;
        if (!LoadedAchievements(achievements, error))
        {
            Queue("ProgressCallbackWrapper", 0);
            return;
        }
        {
            std::lock_guard<std::mutex> lock(s_CacheLock);
            // Checked again because another job may have filled the cache since the test above.
            // Filling it twice could replace a percentage raised in between with an older one.
            if (!s_HasCache)
                FillCache(achievements);
        }
        ReportProgressWithCache(id, percent);
    });
}

void ResetAllAchievements()
{
    if (State().available && GameKit().achievement)
        Service().ResetAchievements([](bool ok) { Queue("TriggerResetAchievementCallback", ok ? 1 : 0); });
}

void ShowDefaultAchievementBanner(bool show)
{
    // Kept here for later reports as well as passed to the service, since each report carries its
    // own banner flag.
    s_CompletionBanner.store(show);
    Service().SetShowsCompletionBanner(show);
}

// ---- scores and leaderboards
void ReportScore(int64_t score, const std::string& board)
{
    if (State().available && GameKit().score)
        Service().ReportScore(board, score, [](bool ok) { Queue("ScoreCallbackWrapper", ok ? 1 : 0); });
}

// What LoadBoard extracts from one leaderboard. The local score is meaningful only when hasLocal
// is set.
struct LoadedBoard
{
    std::string title;
    uint32_t maxRange = 0;
    std::vector<GameServiceScore> scores;
    bool hasLocal = false;
    GameServiceScore local;
};

// The board's scores over the range, the time scope and the players (all when none are given);
// false with the error's text.
bool LoadBoard(const std::string& request, const std::string& id, int32_t from, int32_t count, int32_t playerScope, int32_t timeScope,
               const std::vector<std::string>* players, LoadedBoard& out, std::string& error)
{
    const GameServiceFixture fixture = Service().Snapshot();
    // The request name is the key of the failure to simulate, so plain score loads and tracker
    // loads can fail independently.
    if (fixture.failing.count(request) != 0)
    {
        error = GameServiceFailureText(fixture, request);
        return false;
    }
    GameServiceLeaderboard board;
    if (!Service().Scores(id, board))
    {
        error = "The leaderboard '" + id + "' does not exist.";
        return false;
    }
    std::set<std::string> friends;
    for (const GameServicePlayer& p : fixture.players)
        if (p.isFriend)
            friends.insert(p.id);
    out.title = board.title;
    // A board without its own maximum uses its number of scores, counted before any filter.
    out.maxRange = board.maxRange != 0 ? board.maxRange : static_cast<uint32_t>(board.scores.size());
    const int64_t day = 24 * 60 * 60;
    for (const GameServiceScore& s : board.scores)
    {
        // Scope 0 keeps the last 24 hours and scope 1 the last 7 days; other values keep all
        // dates. The edge is excluded: with now at 1000000, scope 0 needs a date above 913600.
        if ((timeScope == 0 && s.date <= fixture.now - day) || (timeScope == 1 && s.date <= fixture.now - 7 * day))
            continue;
        // Player scope 1 keeps the local player and friends only.
        if (playerScope == 1 && s.player != fixture.local.id && friends.count(s.player) == 0)
            continue;
        // Taken before the rank test, so the local player's score is found even when it lies
        // outside the requested range. The time and player scopes above still apply, and the first
        // match wins.
        if (Service().Authenticated() && s.player == fixture.local.id && !out.hasLocal)
        {
            out.hasLocal = true;
            out.local = s;
        }
        // Ranks start at from and run for count places: from 1 with count 10 gives 1 to 10. The
        // sum is done in 64 bits because from + count could overflow an int32_t.
        bool wanted = s.rank >= from && int64_t(s.rank) < int64_t(from) + count;
        // A player list narrows the range further instead of replacing it: a listed player ranked
        // outside the range is still left out.
        if (players != nullptr && std::find(players->begin(), players->end(), s.player) == players->end())
            wanted = false;
        if (wanted)
            out.scores.push_back(s);
    }
    return true;
}

// The records point into the strings of the given scores, so the scores must outlive them.
std::vector<GameCenterScoreRecord> ScoreRecords(const std::vector<GameServiceScore>& scores)
{
    std::vector<GameCenterScoreRecord> records;
    for (size_t i = 0; i < scores.size(); ++i)
    {
        const GameServiceScore& s = scores[i];
        GameCenterLog("Nr %d: %s - %s - %s\n", int(i), s.player.c_str(), s.formatted.c_str(), DateDescription(s.date).c_str());
        // The trace shows the 64-bit value as two halves, so 4294967297 appears as low 1, high 1.
        const uint64_t bits = static_cast<uint64_t>(s.value);
        Trace("score " + s.player + " low " + std::to_string(uint32_t(bits)) + " high " + std::to_string(uint32_t(bits >> 32)) + " rank " + std::to_string(s.rank));
        records.push_back(GameCenterScoreRecord{s.board.c_str(), s.value, static_cast<int32_t>(s.date), s.formatted.c_str(), s.player.c_str(), s.rank});
    }
    return records;
}

// The top score, for a score-loader callback.
void LoadScores(const std::string& board)
{
    if (!State().available || !GameKit().leaderboard)
        return;
    Service().Post([board] {
        WorkerAttach attach;
        LoadedBoard loaded;
        std::string error;
        // Rank 1 only, with player scope 0 and time scope 2, neither of which filters anything.
        if (!LoadBoard("scores", board, 1, 1, 0, 2, nullptr, loaded, error))
        {
            GameCenterLog("Failed to load scores %s\n", error.c_str());
            Trace("ScoreLoaderCallbackWrapper 0");
            InvokeGameCenterScores({});
            return;
        }
        const std::vector<GameCenterScoreRecord> records = ScoreRecords(loaded.scores);
        Trace("ScoreLoaderCallbackWrapper " + std::to_string(records.size()));
        InvokeGameCenterScores(records);
    });
}

// A tracker's load: the tracker is held by a handle until the record is released.
struct LeaderboardRecord
{
    // Guards the tracker handle, which is 0 when there is none or it has been released.
    std::mutex lock;
    uint32_t tracker = 0;
    // Atomic so that it can be polled without taking the lock.
    std::atomic<bool> loading{false};
};

void* LoadLeaderboard(KovraObject* tracker, const std::string& board, int32_t from, int32_t count, int32_t playerScope, int32_t timeScope,
                      const std::vector<std::string>* players)
{
    // The caller gets a heap-allocated shared pointer as an opaque request and must give it back
    // through ReleaseLeaderboard. That holds for an unavailable service too, where the request
    // simply reports that it isn't loading.
    auto* holder = new std::shared_ptr<LeaderboardRecord>(std::make_shared<LeaderboardRecord>());
    if (!State().available || !GameKit().leaderboard)
        return holder;
    // The job takes its own reference, so a release during the load cannot destroy the record
    // under it.
    std::shared_ptr<LeaderboardRecord> record = *holder;
    record->tracker = ScriptingGCHandleNewPinned(tracker);
    record->loading.store(true);
    std::vector<std::string> ids;
    // Kept apart from the copied IDs because null and empty differ: null means all players, while
    // an empty list matches nobody.
    const bool byPlayers = players != nullptr;
    if (byPlayers)
        ids = *players;
    Service().Post([record, board, from, count, playerScope, timeScope, ids, byPlayers] {
        WorkerAttach attach;
        LoadedBoard loaded;
        std::string error;
        const bool ok = LoadBoard("leaderboard", board, from, count, playerScope, timeScope, byPlayers ? &ids : nullptr, loaded, error);
        if (!ok)
            GameCenterLog("Failed to load scores %s\n", error.c_str());
        else
        {
            // Held until the results have been handed over, so ReleaseLeaderboard waits and cannot
            // free the handle while its target is in use.
            std::lock_guard<std::mutex> lock(record->lock);
            const std::vector<GameCenterScoreRecord> scores = ScoreRecords(loaded.scores);
            const GameCenterScoreRecord local{loaded.local.board.c_str(), loaded.local.value, static_cast<int32_t>(loaded.local.date),
                                              loaded.local.formatted.c_str(), loaded.local.player.c_str(), loaded.local.rank};
            Trace("SetScores " + std::to_string(scores.size()) + (loaded.hasLocal ? " local" : "") + " max range " + std::to_string(loaded.maxRange) + " title " +
                  loaded.title);
            // After a release the handle is 0 and the results are dropped.
            if (KovraObject* target = record->tracker != 0 ? ScriptingGCHandleGetTarget(record->tracker) : nullptr)
                InvokeLeaderboardResults(target, scores, loaded.hasLocal ? &local : nullptr, loaded.maxRange, loaded.title.c_str());
        }
        // Cleared before the answer is queued, so a script that checks the state in its callback
        // no longer sees a running load.
        record->loading.store(false);
        Queue("LeaderboardCallbackWrapper", ok ? 1 : 0);
    });
    return holder;
}

// The request must come from LoadLeaderboard and not have been released yet.
bool LeaderboardLoading(void* request)
{
    return (*static_cast<std::shared_ptr<LeaderboardRecord>*>(request))->loading.load();
}

// A load still running keeps the record; it no longer reaches the tracker.
void ReleaseLeaderboard(void* request)
{
    auto* holder = static_cast<std::shared_ptr<LeaderboardRecord>*>(request);
    {
        // The lock's scope ends before the delete below, which may destroy the record and its
        // mutex.
        std::lock_guard<std::mutex> lock((*holder)->lock);
        if ((*holder)->tracker != 0)
            ScriptingGCHandleFree((*holder)->tracker);
        (*holder)->tracker = 0;
    }
    delete holder;
}

// ---- the service's screens
void ShowAchievementsUI()
{
    // A second request while any service screen is open is ignored, so the focus is taken only
    // once.
    if (!State().available || !GameKit().viewController || s_ScreenKind != Screen::kNone)
        return;
    SetFocus(false);
    Present(Screen::kAchievements, "achievements");
}

// The board and the time scope are accepted and not applied.
void ShowLeaderboardUI(const std::string* board, int timeScope)
{
    if (!State().available || !GameKit().viewController || s_ScreenKind != Screen::kNone)
        return;
    SetFocus(false);
    Present(Screen::kLeaderboard, board == nullptr ? std::string("leaderboard") : "leaderboard " + *board + " " + std::to_string(timeScope));
}

// Returns the bridge to how it was before its first call, so the next request looks the classes up
// again. The service has to be stopped beforehand, because running jobs use the state and textures
// dropped here.
void ResetGameCenter()
{
    s_Answers.Clear();
    ForgetTextures();
    DismissScreen();
    s_AuthenticationScreen = false;
    s_GameKitTried = false;
    s_GameKit = GameKitClasses{};
    s_State.reset();
    s_PhotoCounter.store(0);
    s_DescriptionImageCounter.store(0);
    s_CompletionBanner.store(false);
    std::lock_guard<std::mutex> lock(s_CacheLock);
    s_HasCache = false;
    s_Cache.clear();
}

// ---- notifications
void* CreateLocalHolder()
{
    // Owned by whoever holds the pointer and freed through DestroyLocalHolder. The casts in these
    // functions check nothing, so a holder must go back to the functions of its own kind.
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
    // Null when there is no main view to hold the banner; interstitials likewise need a root
    // controller.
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
    // The result is dropped: the hook has no use for whether an answer was waiting.
    RunQueuedGameServiceAnswer();
}
}

// Only fills in the hook tables. The service itself is started by StartGameService, and the
// bridge's state is made by the first request.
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
    // Stopped before the reset, which takes away the state and textures that jobs work with. The
    // hooks are cleared last, since the releases above still go through them.
    Service().Stop();
    ResetGameCenter();
    GetGameCenterHooks() = GameCenterHooks{};
    GetNotificationHooks() = NotificationHooks{};
    GetApplicationHooks().runQueuedScriptingRequest = nullptr;
}

void StartGameService(const GameServiceFixture& fixture)
{
    Service().Start(fixture);
}

void QueueGameServiceAnswer(const char* method, int value)
{
    Queue(method, value);
}

void TraceGameServiceAnswers(bool on)
{
    std::lock_guard<std::mutex> lock(s_TraceLock);
    s_Tracing = on;
    // Lines collected so far are dropped whether tracing is switched on or off, so take them
    // before switching it off.
    s_Trace.clear();
}

std::vector<std::string> TakeGameServiceTrace()
{
    std::lock_guard<std::mutex> lock(s_TraceLock);
    std::vector<std::string> taken;
    // The swap leaves the list empty, so the next call returns only newer lines.
    taken.swap(s_Trace);
    return taken;
}

// Delivers at most one answer per call. Whether a value was queued decides which form of the
// script call is used, so a queued 0 stays different from no value.
bool RunQueuedGameServiceAnswer()
{
    return s_Answers.DeliverOne([](const PlatformAnswerQueue::Answer& answer) {
        Trace("deliver " + answer.method + (answer.hasArgument ? " " + std::to_string(answer.argument) : std::string()));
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

// Closes the open screen as the user would. Closing the sign-in screen counts as a successful
// sign-in; the other screens only give the focus back.
void DismissGameServiceScreen()
{
    switch (s_ScreenKind)
    {
        case Screen::kNone: return;
        case Screen::kSignIn:
            // Game Center calls the result step again, now without a screen.
            DismissScreen();
            Service().SignIn();
            // The sign-in flag is still set here, so this call also returns the focus.
            OnAuthenticationResult(false);
            return;
        case Screen::kAchievements:
        case Screen::kLeaderboard:
            SetFocus(true);
            DismissScreen();
            return;
    }
}

void SignOutOfGameService()
{
    // Without a state no request has been made yet, so there is nothing to tell scripts about.
    if (!Service().Available() || s_State == nullptr || !Service().Authenticated())
        return;
    Service().SignOut();
    // Runs after the sign-out, so the result step finds nobody signed in and queues an
    // authentication answer of 0.
    Service().Post([] { OnAuthenticationResult(false); });
}
