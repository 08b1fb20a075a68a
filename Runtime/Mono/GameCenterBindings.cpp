// Internal calls of the game service's platform and leaderboard trackers, over the hooks the
// application layer installs, and the answers its bridge hands back to managed code by name.
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "KovraSet/Layouts.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/PlatformServiceScripting.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Core/MainThread.h"

namespace
{
const char kGameCenterNamespace[] = "PalvoEngine.SocialPlatforms.GameCenter";

GameCenterHooks s_Hooks;

// Requests of trackers not yet disposed: released with the runtime when left.
std::mutex s_RequestsLock;
std::unordered_set<void*> s_Requests;

void Release(void* request)
{
    {
        std::lock_guard<std::mutex> lock(s_RequestsLock);
        if (s_Requests.erase(request) == 0)
            return;
    }
    if (s_Hooks.releaseLeaderboard != nullptr)
        s_Hooks.releaseLeaderboard(request);
}

System_String* NewString(const std::string& text)
{
    return reinterpret_cast<System_String*>(ScriptingStringNewWithLength(text.data(), static_cast<int32_t>(text.size())));
}

// Null text stays null.
System_String* NewStringOrNull(const char* text)
{
    return text != nullptr ? reinterpret_cast<System_String*>(ScriptingStringNew(text)) : nullptr;
}

std::string Utf8(System_String* string)
{
    return ScriptingStringToUtf8(reinterpret_cast<ScriptingString*>(string));
}

std::vector<std::string> Strings(KovraArray* array)
{
    std::vector<std::string> strings;
    if (array == nullptr)
        return strings;
    auto* scripting = reinterpret_cast<ScriptingArray*>(array);
    for (int32_t i = 0; i < ScriptingArrayLength(scripting); ++i)
        strings.push_back(Utf8(reinterpret_cast<System_String*>(ScriptingArrayGetElement(scripting, i))));
    return strings;
}

ScriptingClass* GameCenterClass(const char* name)
{
    ScriptingClass* platform = GetCommonScriptingClasses().Class(kGameCenterNamespace, "GameCenterPlatform");
    if (platform == nullptr)
        return nullptr;
    return ScriptingClassFromName(ScriptingClassGetImage(platform), kGameCenterNamespace, name);
}

// The system's name for the friends answer is the trigger's.
const ScriptingMethod* AnswerMethod(const char* method)
{
    const std::string name = std::string(method) == "FriendsCallbackWrapper" ? "TriggerFriendsCallbackWrapper" : method;
    ScriptingClass* platform = GetCommonScriptingClasses().Class(kGameCenterNamespace, "GameCenterPlatform");
    return platform != nullptr ? ScriptingFindMethod(platform, name.c_str(), -1) : nullptr;
}

// Answers from a thread of the system's own run attached to the runtime for the call.
void InvokeAttached(ScriptingInvocation& invocation)
{
    if (invocation.method == nullptr)
        return;
    if (CurrentThreadIsMainThread())
    {
        invocation.Invoke();
        return;
    }
    ScriptingThreadAttachScopeEnter(ScriptingGetCurrentDomain());
    invocation.Invoke();
    ScriptingThreadAttachScopeLeave();
}

KovraObject* Wrapper(Object* object)
{
    return object != nullptr ? GetOrCreateManagedWrapper(object) : nullptr;
}

PalvoEngine_SocialPlatforms_GameCenter_GcScoreData ScoreData(const GameCenterScoreRecord& score)
{
    PalvoEngine_SocialPlatforms_GameCenter_GcScoreData data = {};
    data.m_Category = NewStringOrNull(score.board);
    data.m_ValueLow = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(score.value)));
    data.m_ValueHigh = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(score.value) >> 32));
    data.m_Date = score.date;
    data.m_FormattedValue = NewStringOrNull(score.formatted);
    data.m_PlayerID = NewStringOrNull(score.player);
    data.m_Rank = score.rank;
    return data;
}

ScriptingArray* ScoreArray(const std::vector<GameCenterScoreRecord>& scores)
{
    ScriptingClass* element = GameCenterClass("GcScoreData");
    const int32_t size = static_cast<int32_t>(sizeof(PalvoEngine_SocialPlatforms_GameCenter_GcScoreData));
    ScriptingArray* array = ScriptingArrayNew(element, size, static_cast<int32_t>(scores.size()));
    for (size_t i = 0; i < scores.size(); ++i)
        *static_cast<PalvoEngine_SocialPlatforms_GameCenter_GcScoreData*>(ScriptingArrayElementAddress(array, static_cast<int32_t>(i), size)) =
            ScoreData(scores[i]);
    return array;
}

// ---- GameCenterPlatform
// Without the service the answer is false, at once.
void GameCenterPlatform_Authenticate()
{
    if (s_Hooks.authenticate != nullptr)
        s_Hooks.authenticate();
    else
        InvokeGameCenterAnswer("AuthenticateCallbackWrapper", 0);
}

int32_t GameCenterPlatform_Authenticated()
{
    return s_Hooks.authenticated != nullptr && s_Hooks.authenticated() ? 1 : 0;
}

System_String* GameCenterPlatform_UserName()
{
    return NewString(s_Hooks.userName != nullptr ? s_Hooks.userName() : std::string());
}

System_String* GameCenterPlatform_UserID()
{
    return NewString(s_Hooks.userID != nullptr ? s_Hooks.userID() : std::string());
}

int32_t GameCenterPlatform_Underage()
{
    return s_Hooks.underage != nullptr && s_Hooks.underage() ? 1 : 0;
}

PalvoEngine_Texture2D* GameCenterPlatform_UserImage()
{
    return reinterpret_cast<PalvoEngine_Texture2D*>(Wrapper(s_Hooks.userImage != nullptr ? s_Hooks.userImage() : nullptr));
}

void GameCenterPlatform_LoadFriends()
{
    if (s_Hooks.loadFriends != nullptr)
        s_Hooks.loadFriends();
    else
        InvokeGameCenterAnswer("FriendsCallbackWrapper", 0);
}

void GameCenterPlatform_LoadAchievementDescriptions()
{
    if (s_Hooks.loadAchievementDescriptions != nullptr)
        s_Hooks.loadAchievementDescriptions();
}

void GameCenterPlatform_LoadAchievements()
{
    if (s_Hooks.loadAchievements != nullptr)
        s_Hooks.loadAchievements();
}

void GameCenterPlatform_ReportProgress(System_String* id, double progress)
{
    if (s_Hooks.reportProgress != nullptr)
        s_Hooks.reportProgress(Utf8(id), progress);
}

void GameCenterPlatform_ReportScore(int64_t score, System_String* category)
{
    if (s_Hooks.reportScore != nullptr)
        s_Hooks.reportScore(score, Utf8(category));
}

void GameCenterPlatform_LoadScores(System_String* category)
{
    if (s_Hooks.loadScores != nullptr)
        s_Hooks.loadScores(Utf8(category));
}

void GameCenterPlatform_ShowAchievementsUI()
{
    if (s_Hooks.showAchievementsUI != nullptr)
        s_Hooks.showAchievementsUI();
}

// The service's own screen for no particular board, over all time.
void GameCenterPlatform_ShowLeaderboardUI()
{
    if (s_Hooks.showLeaderboardUI != nullptr)
        s_Hooks.showLeaderboardUI(nullptr, 2);
}

void GameCenterPlatform_ShowSpecificLeaderboardUI(System_String* leaderboardID, int32_t timeScope)
{
    if (s_Hooks.showLeaderboardUI == nullptr)
        return;
    const std::string board = Utf8(leaderboardID);
    s_Hooks.showLeaderboardUI(&board, timeScope);
}

void GameCenterPlatform_LoadUsers(KovraArray* userIds)
{
    if (s_Hooks.loadUsers != nullptr)
        s_Hooks.loadUsers(Strings(userIds));
}

void GameCenterPlatform_ResetAllAchievements()
{
    if (s_Hooks.resetAllAchievements != nullptr)
        s_Hooks.resetAllAchievements();
}

void GameCenterPlatform_ShowDefaultAchievementBanner(int32_t value)
{
    if (s_Hooks.showDefaultAchievementBanner != nullptr)
        s_Hooks.showDefaultAchievementBanner(value != 0);
}

// ---- GcLeaderboard: the native request lives in the tracker's first field.
void* Request(PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard* self)
{
    return reinterpret_cast<void*>(ScriptingCheckNotNull(self)->m_InternalLeaderboard);
}

// A request the tracker held before is released rather than lost.
void StartLoad(PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard* self, System_String* category, int32_t from, int32_t count, int32_t playerScope,
               int32_t timeScope, const std::vector<std::string>* players)
{
    if (void* previous = Request(self))
    {
        self->m_InternalLeaderboard = 0;
        Release(previous);
    }
    if (s_Hooks.loadLeaderboard == nullptr)
        return;
    void* request = s_Hooks.loadLeaderboard(reinterpret_cast<KovraObject*>(self), Utf8(category), from, count, playerScope, timeScope, players);
    if (request != nullptr)
    {
        std::lock_guard<std::mutex> lock(s_RequestsLock);
        s_Requests.insert(request);
    }
    self->m_InternalLeaderboard = reinterpret_cast<intptr_t>(request);
}

void GcLeaderboard_LoadScores(PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard* self, System_String* category, int32_t from, int32_t count,
                              int32_t playerScope, int32_t timeScope)
{
    StartLoad(self, category, from, count, playerScope, timeScope, nullptr);
}

// The players' scores over the first ten ranks, everyone's scope.
void GcLeaderboard_LoadScoresWithUsers(PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard* self, System_String* category, int32_t timeScope,
                                       KovraArray* userIDs)
{
    const std::vector<std::string> players = Strings(userIDs);
    StartLoad(self, category, 1, 10, 0, timeScope, &players);
}

int32_t GcLeaderboard_Loading(PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard* self)
{
    void* request = Request(self);
    return request != nullptr && s_Hooks.leaderboardLoading != nullptr && s_Hooks.leaderboardLoading(request) ? 1 : 0;
}

void GcLeaderboard_Dispose(PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard* self)
{
    void* request = Request(self);
    if (request == nullptr)
        return;
    self->m_InternalLeaderboard = 0;
    Release(request);
}
}

void ReleaseLeaderboardsHeldByScripts()
{
    std::unordered_set<void*> held;
    {
        std::lock_guard<std::mutex> lock(s_RequestsLock);
        held.swap(s_Requests);
    }
    for (void* request : held)
        if (s_Hooks.releaseLeaderboard != nullptr)
            s_Hooks.releaseLeaderboard(request);
}

GameCenterHooks& GetGameCenterHooks()
{
    return s_Hooks;
}

void InvokeGameCenterAnswer(const char* method)
{
    ScriptingInvocation invocation(AnswerMethod(method));
    InvokeAttached(invocation);
}

void InvokeGameCenterAnswer(const char* method, int32_t value)
{
    ScriptingInvocation invocation(AnswerMethod(method));
    if (invocation.method == nullptr)
        return;
    const ScriptingType* parameter = ScriptingMethodGetParamCount(invocation.method) > 0 ? ScriptingMethodGetParamType(invocation.method, 0) : nullptr;
    MonoManager* manager = GetMonoManagerPtr();
    ScriptingClass* boolean = manager != nullptr ? manager->GetCoreTypes().boolean : nullptr;
    if (parameter != nullptr && boolean != nullptr && ScriptingClassFromType(parameter) == boolean)
        invocation.arguments.AddBoolean(value != 0);
    else
        invocation.arguments.AddInt(value);
    InvokeAttached(invocation);
}

void InvokeGameCenterProfile(const char* method, const GameCenterProfileRecord& profile, int32_t index)
{
    PalvoEngine_SocialPlatforms_GameCenter_GcUserProfileData data = {};
    data.userName = NewStringOrNull(profile.alias);
    data.userID = NewStringOrNull(profile.id);
    data.isFriend = profile.isFriend ? 1 : 0;
    data.image = reinterpret_cast<PalvoEngine_Texture2D*>(Wrapper(profile.image));
    ScriptingInvocation invocation(AnswerMethod(method));
    invocation.arguments.AddStruct(&data);
    invocation.arguments.AddInt(index);
    InvokeAttached(invocation);
}

void InvokeGameCenterImage(const char* method, Object* texture, int32_t index)
{
    ScriptingInvocation invocation(AnswerMethod(method));
    invocation.arguments.AddObject(Wrapper(texture));
    invocation.arguments.AddInt(index);
    InvokeAttached(invocation);
}

void InvokeGameCenterDescription(const GameCenterDescriptionRecord& description, int32_t index)
{
    PalvoEngine_SocialPlatforms_GameCenter_GcAchievementDescriptionData data = {};
    data.m_Identifier = NewStringOrNull(description.id);
    data.m_Title = NewStringOrNull(description.title);
    data.m_AchievedDescription = NewStringOrNull(description.achievedDescription);
    data.m_UnachievedDescription = NewStringOrNull(description.unachievedDescription);
    data.m_Hidden = description.hidden ? 1 : 0;
    data.m_Points = description.points;
    ScriptingInvocation invocation(AnswerMethod("SetAchievementDescription"));
    invocation.arguments.AddStruct(&data);
    invocation.arguments.AddInt(index);
    InvokeAttached(invocation);
}

void InvokeGameCenterAchievements(const std::vector<GameCenterAchievementRecord>& achievements)
{
    ScriptingClass* element = GameCenterClass("GcAchievementData");
    const int32_t size = static_cast<int32_t>(sizeof(PalvoEngine_SocialPlatforms_GameCenter_GcAchievementData));
    ScriptingArray* array = ScriptingArrayNew(element, size, static_cast<int32_t>(achievements.size()));
    for (size_t i = 0; i < achievements.size(); ++i)
    {
        auto* data = static_cast<PalvoEngine_SocialPlatforms_GameCenter_GcAchievementData*>(ScriptingArrayElementAddress(array, static_cast<int32_t>(i), size));
        data->m_Identifier = NewStringOrNull(achievements[i].id);
        data->m_PercentCompleted = achievements[i].percent;
        data->m_Completed = achievements[i].completed ? 1 : 0;
        data->m_Hidden = achievements[i].hidden ? 1 : 0;
        data->m_LastReportedDate = achievements[i].lastReported;
    }
    ScriptingInvocation invocation(AnswerMethod("AchievementCallbackWrapper"));
    invocation.arguments.AddArray(array);
    InvokeAttached(invocation);
}

void InvokeGameCenterScores(const std::vector<GameCenterScoreRecord>& scores)
{
    ScriptingInvocation invocation(AnswerMethod("ScoreLoaderCallbackWrapper"));
    invocation.arguments.AddArray(ScoreArray(scores));
    InvokeAttached(invocation);
}

void InvokeLeaderboardResults(KovraObject* tracker, const std::vector<GameCenterScoreRecord>& scores, const GameCenterScoreRecord* local,
                              uint32_t maxRange, const char* title)
{
    if (tracker == nullptr)
        return;
    ScriptingClass* klass = ScriptingObjectGetClass(tracker);
    {
        ScriptingInvocation invocation(klass, "SetScores");
        invocation.object = tracker;
        invocation.arguments.AddArray(ScoreArray(scores));
        InvokeAttached(invocation);
    }
    if (local != nullptr)
    {
        PalvoEngine_SocialPlatforms_GameCenter_GcScoreData data = ScoreData(*local);
        ScriptingInvocation invocation(klass, "SetLocalScore");
        invocation.object = tracker;
        invocation.arguments.AddStruct(&data);
        InvokeAttached(invocation);
    }
    {
        ScriptingInvocation invocation(klass, "SetMaxRange");
        invocation.object = tracker;
        invocation.arguments.AddInt(static_cast<int32_t>(maxRange));
        InvokeAttached(invocation);
    }
    {
        ScriptingInvocation invocation(klass, "SetTitle");
        invocation.object = tracker;
        invocation.arguments.AddObject(reinterpret_cast<KovraObject*>(NewStringOrNull(title)));
        InvokeAttached(invocation);
    }
}

void RegisterGameCenterBindings()
{
#define GC_CALL(name, cxx, function) \
    ScriptingAddInternalCall("PalvoEngine.SocialPlatforms.GameCenter.GameCenterPlatform::" name, cxx, function)
    GC_CALL("Internal_Authenticate", PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_Authenticate, &GameCenterPlatform_Authenticate);
    GC_CALL("Internal_Authenticated", PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_Authenticated, &GameCenterPlatform_Authenticated);
    GC_CALL("Internal_UserName", PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_UserName, &GameCenterPlatform_UserName);
    GC_CALL("Internal_UserID", PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_UserID, &GameCenterPlatform_UserID);
    GC_CALL("Internal_Underage", PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_Underage, &GameCenterPlatform_Underage);
    GC_CALL("Internal_UserImage", PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_UserImage, &GameCenterPlatform_UserImage);
    GC_CALL("Internal_LoadFriends", PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadFriends, &GameCenterPlatform_LoadFriends);
    GC_CALL("Internal_LoadAchievementDescriptions", PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadAchievementDescriptions,
            &GameCenterPlatform_LoadAchievementDescriptions);
    GC_CALL("Internal_LoadAchievements", PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadAchievements,
            &GameCenterPlatform_LoadAchievements);
    GC_CALL("Internal_ReportProgress", PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ReportProgress, &GameCenterPlatform_ReportProgress);
    GC_CALL("Internal_ReportScore", PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ReportScore, &GameCenterPlatform_ReportScore);
    GC_CALL("Internal_LoadScores", PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadScores, &GameCenterPlatform_LoadScores);
    GC_CALL("Internal_ShowAchievementsUI", PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ShowAchievementsUI,
            &GameCenterPlatform_ShowAchievementsUI);
    GC_CALL("Internal_ShowLeaderboardUI", PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ShowLeaderboardUI,
            &GameCenterPlatform_ShowLeaderboardUI);
    GC_CALL("Internal_LoadUsers", PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadUsers, &GameCenterPlatform_LoadUsers);
    GC_CALL("Internal_ResetAllAchievements", PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ResetAllAchievements,
            &GameCenterPlatform_ResetAllAchievements);
    GC_CALL("Internal_ShowDefaultAchievementBanner", PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ShowDefaultAchievementBanner,
            &GameCenterPlatform_ShowDefaultAchievementBanner);
    GC_CALL("Internal_ShowSpecificLeaderboardUI", PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ShowSpecificLeaderboardUI,
            &GameCenterPlatform_ShowSpecificLeaderboardUI);
#undef GC_CALL
    ScriptingAddInternalCall("PalvoEngine.SocialPlatforms.GameCenter.GcLeaderboard::Internal_LoadScores",
                             PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard_Internal_LoadScores, &GcLeaderboard_LoadScores);
    ScriptingAddInternalCall("PalvoEngine.SocialPlatforms.GameCenter.GcLeaderboard::Internal_LoadScoresWithUsers",
                             PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard_Internal_LoadScoresWithUsers, &GcLeaderboard_LoadScoresWithUsers);
    ScriptingAddInternalCall("PalvoEngine.SocialPlatforms.GameCenter.GcLeaderboard::Loading", PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard_Loading,
                             &GcLeaderboard_Loading);
    ScriptingAddInternalCall("PalvoEngine.SocialPlatforms.GameCenter.GcLeaderboard::Dispose", PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard_Dispose,
                             &GcLeaderboard_Dispose);
}
