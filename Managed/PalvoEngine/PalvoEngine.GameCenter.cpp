// Hand-written translated code of the game service's platform: requests that store their callback
// in the kind's one slot and ask the native bridge, the bridge's answers called by name, which fill
// the caches and the local user and run the stored callbacks, and the leaderboard trackers.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Exception.h"

using namespace kovra::vm::translated;

namespace
{
namespace ids = kovra::ids;

using Platform = PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform;
using Statics = PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_StaticFields;
using BoolCallback = System_Action_1_System_Boolean;

// The pointer leads to the live static block, so a write through it is seen by every later call,
// and a caller that keeps it in a local still reads current values after other methods have run.
Statics* State()
{
    return StaticFields<Statics>(ClassOf(ids::kType_PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform));
}

// The argument is the id of a string literal, not text; Literal turns it into the string object,
// which is then passed as the plain object that Debug.Log takes.
void Log(int32_t literal)
{
    PalvoEngine_Debug_Log(As<System_Object>(Literal(literal)), MethodOf(ids::kMethod_PalvoEngine_Debug_Log));
}

// Runs the callback at once on the caller's stack. The wrappers below test their slot for null
// before coming here, while the refused requests pass on the caller's argument directly.
void Answer(BoolCallback* callback, bool value)
{
    System_Action_1_System_Boolean_Invoke(callback, value, MethodOf(ids::kMethod_System_Action_1_System_Boolean_Invoke));
}

// Every array callback shares the code of Action<object>.
template <typename Callback>
void AnswerArray(Callback* callback, KovraArray* array)
{
    // The callback is cast without a check, which holds because an array is a reference like any
    // other object, so code for Action<object> can hand it over unchanged.
    System_Action_1_System_Object_Invoke(reinterpret_cast<System_Action_1_System_Object*>(callback), As<System_Object>(array),
                                         MethodOf(ids::kMethod_System_Action_1_System_Object_Invoke));
}

// A zero-length array is the "nothing" value here: it starts off the caches and answers refused
// load requests, so a callback can read the length without a null test. The element type must
// match what the callback expects.
KovraArray* EmptyArrayOf(int32_t elementType)
{
    return NewArray(ClassOf(elementType), 0);
}

// Asks the native side directly. This can differ from the flag kept on the local user, which
// changes only when PopulateLocalUser copies the native answer into it.
bool Authenticated()
{
    return PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_Authenticated(
        MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_Authenticated));
}

// The gate in front of requests that need a signed-in user. It is more than a test: it goes
// through get_localUser, so it may create and fill the local user, and it logs a line when the
// answer is false.
bool Verify(Platform* platform)
{
    return PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_VerifyAuthentication(
        platform, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_VerifyAuthentication));
}

// Takes the address of the cache field rather than the array, because SafeClearArray may have to
// put a new array in its place.
void ClearProfiles(KovraArray** cache, int32_t size)
{
    PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_SafeClearArray(
        cache, size, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_SafeClearArray));
}

void AddProfile(PalvoEngine_SocialPlatforms_GameCenter_GcUserProfileData* data, KovraArray** cache, int32_t number)
{
    PalvoEngine_SocialPlatforms_GameCenter_GcUserProfileData_AddToArray(data, cache, number,
                                                                      MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_GameCenter_GcUserProfileData_AddToArray));
}

void SetProfileImage(KovraArray** cache, PalvoEngine_Texture2D* texture, int32_t number)
{
    PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_SafeSetUserImage(
        cache, texture, number, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_SafeSetUserImage));
}

// new Score[records.Length], each record's ToScore in order.
KovraArray* ScoresOf(KovraArray* records)
{
    // A null record array raises here, before anything is allocated. An empty one is fine: the
    // loop does not run and the result is an array of length 0.
    const int32_t count = int32_t(NullCheck(records)->length);
    KovraArray* scores = NewArray(ClassOf(ids::kType_PalvoEngine_SocialPlatforms_Score), count);
    for (int32_t i = 0; i < count; ++i)
    {
        // The records are structs stored inside the array, so this takes the address of the
        // element in place, and ToScore works on that record rather than on a separate object.
        auto* record = ElementAddress<PalvoEngine_SocialPlatforms_GameCenter_GcScoreData>(records, i);
        PalvoEngine_SocialPlatforms_Score* score =
            PalvoEngine_SocialPlatforms_GameCenter_GcScoreData_ToScore(record, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_GameCenter_GcScoreData_ToScore));
        // The result keeps the positions of the input: with three records, record 0 becomes score
        // 0 and record 2 becomes score 2. The count is the same on both sides, so the index stays
        // in range.
        StoreReference(scores, i, reinterpret_cast<KovraObject*>(score));
    }
    return scores;
}

// The list holds GcLeaderboard references but is worked through the List<object> methods, so the
// pointer is retyped here once for the callers that append and enumerate.
System_Collections_Generic_List_1_System_Object* Trackers()
{
    return As<System_Collections_Generic_List_1_System_Object>(State()->s_LeaderboardTrackers);
}
}

// ---- the platform --------------------------------------------------------------------------------
void PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform__cctor(const KovraMethodInfo*)
{
    // The three caches start as empty arrays and the tracker list as an empty list, so a trigger
    // or a GetLoading that comes before any data finds something to read. The callback slots and
    // the local user are not set here.
    auto* statics = static_cast<Statics*>(StaticFieldData(ClassOf(ids::kType_PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform)));
    statics->s_DescriptionCache = EmptyArrayOf(ids::kType_PalvoEngine_SocialPlatforms_AchievementDescription);
    statics->s_FriendsCache = EmptyArrayOf(ids::kType_PalvoEngine_SocialPlatforms_UserProfile);
    statics->s_UsersCache = EmptyArrayOf(ids::kType_PalvoEngine_SocialPlatforms_UserProfile);
    auto* trackers = As<System_Collections_Generic_List_1_System_Object>(
        NewObject(ids::kType_System_Collections_Generic_List_1_PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard));
    // The list object is allocated with its exact element type but constructed by the shared
    // List<object> constructor. It must be constructed before it is put in the static field, since
    // Trackers hands it straight to Add and GetEnumerator.
    System_Collections_Generic_List_1_System_Object__ctor(trackers, MethodOf(ids::kMethod_System_Collections_Generic_List_1_System_Object__ctor));
    statics->s_LeaderboardTrackers = As<System_Collections_Generic_List_1_PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard>(trackers);
}

void PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform__ctor(Platform* __this, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(ids::kMethod_System_Object__ctor));
}

// There is no Verify here, as this is the request that leads to being signed in. The slot is
// filled before the native call so that an answer finds its callback even if it comes back during
// that call. A second request before the answer replaces the first callback.
void PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Authenticate(Platform*, KovraObject*, BoolCallback* callback, const KovraMethodInfo*)
{
    State()->s_AuthenticateCallback = callback;
    PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_Authenticate(
        MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_Authenticate));
}

// Goes to the bridge without Verify, unlike the load requests further down. The answer comes back
// as ClearFriends, SetFriends and SetFriendImage for the cache, then TriggerFriendsCallbackWrapper
// for the callback.
void PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_LoadFriends(Platform*, KovraObject*, BoolCallback* callback, const KovraMethodInfo*)
{
    State()->s_FriendsCallback = callback;
    PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadFriends(
        MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadFriends));
}

// if (s_LocalUser == null) s_LocalUser = new LocalUser();
// if (Internal_Authenticated() && s_LocalUser.id == "0") PopulateLocalUser();
KovraObject* PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_get_localUser(Platform*, const KovraMethodInfo*)
{
    // The local user is created on first use and then kept, so every caller shares one object. It
    // has to exist before PopulateLocalUser is called, because that method raises on a null user.
    Statics* statics = State();
    if (statics->s_LocalUser == nullptr)
    {
        auto* user = As<PalvoEngine_SocialPlatforms_LocalUser>(NewObject(ids::kType_PalvoEngine_SocialPlatforms_LocalUser));
        PalvoEngine_SocialPlatforms_LocalUser__ctor(user, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_LocalUser__ctor));
        statics->s_LocalUser = user;
    }
    // The native side is asked on each read, but the fields are copied only while the id is still
    // the default one. Once PopulateLocalUser has stored a real id, later reads skip the copy and
    // return the user as it stands.
    if (Authenticated())
    {
        System_String* id = PalvoEngine_SocialPlatforms_UserProfile_get_id(statics->s_LocalUser, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_UserProfile_get_id));
        if (System_String_op_Equality(id, As<System_String>(Literal(ids::kLiteral_SocialProfileID)), MethodOf(ids::kMethod_System_String_op_Equality)))
            PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_PopulateLocalUser(
                MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_PopulateLocalUser));
    }
    return reinterpret_cast<KovraObject*>(statics->s_LocalUser);
}

bool PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_VerifyAuthentication(Platform* __this, const KovraMethodInfo*)
{
    // The cast to LocalUser relies on get_localUser returning the object it made itself. The call
    // also gives a signed-in player a filled user before the flag is read, so the first request
    // after sign-in can pass.
    auto* user = As<PalvoEngine_SocialPlatforms_LocalUser>(
        PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_get_localUser(__this, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_get_localUser)));
    if (PalvoEngine_SocialPlatforms_LocalUser_get_authenticated(user, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_LocalUser_get_authenticated)))
        return true;
    // Only the refusal is logged. The method does not raise, so each caller must choose its own
    // refused answer: an empty array, false, or a plain return.
    Log(ids::kLiteral_NotAuthenticated);
    return false;
}

void PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_LoadUsers(Platform* __this, KovraArray* userIDs,
                                                                        System_Action_1_PalvoEngine_SocialPlatforms_IUserProfile* callback, const KovraMethodInfo*)
{
    // When refused, the callback is answered before this method returns and the slot is left
    // alone, so an earlier request still waiting for the bridge keeps its callback. The array has
    // the concrete profile type, as the real answer does.
    if (!Verify(__this))
    {
        AnswerArray(callback, EmptyArrayOf(ids::kType_PalvoEngine_SocialPlatforms_UserProfile));
        return;
    }
    // Stored only after the check has passed, and before the native call. The answer arrives
    // through ClearUsers, SetUser and SetUserImage, and TriggerUsersCallbackWrapper then passes
    // the cache to this callback.
    State()->s_UsersCallback = callback;
    PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadUsers(
        userIDs, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadUsers));
}

void PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_LoadAchievementDescriptions(
    Platform* __this, System_Action_1_PalvoEngine_SocialPlatforms_IAchievementDescription* callback, const KovraMethodInfo*)
{
    // Follows the same pattern as LoadUsers: refused means an immediate empty array of the
    // concrete type, accepted means the slot is set first and the bridge asked second.
    if (!Verify(__this))
    {
        AnswerArray(callback, EmptyArrayOf(ids::kType_PalvoEngine_SocialPlatforms_AchievementDescription));
        return;
    }
    // The answer is built up in s_DescriptionCache by index and delivered by
    // TriggerAchievementDescriptionCallback, so this request has a cache, unlike LoadAchievements.
    State()->s_DescriptionLoaderCallback = callback;
    PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadAchievementDescriptions(
        MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadAchievementDescriptions));
}

void PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_LoadAchievements(Platform* __this,
                                                                               System_Action_1_PalvoEngine_SocialPlatforms_IAchievement* callback,
                                                                               const KovraMethodInfo*)
{
    if (!Verify(__this))
    {
        AnswerArray(callback, EmptyArrayOf(ids::kType_PalvoEngine_SocialPlatforms_Achievement));
        return;
    }
    // No cache stands behind this request. The bridge gives all records in one array to
    // AchievementCallbackWrapper, which converts them and delivers a new array.
    State()->s_AchievementLoaderCallback = callback;
    PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadAchievements(
        MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadAchievements));
}

void PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ReportProgress(Platform* __this, System_String* achievementID, double progress,
                                                                             BoolCallback* callback, const KovraMethodInfo*)
{
    // A refused report answers false at once, the same value a failed report gives, so the
    // callback cannot tell the two apart; only the log line does.
    if (!Verify(__this))
    {
        Answer(callback, false);
        return;
    }
    // The progress value goes to the bridge as it was given, with no range check here. The slot
    // does not record which achievement it belongs to, so with two reports in flight both answers
    // go to the later callback.
    State()->s_ProgressCallback = callback;
    PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ReportProgress(
        achievementID, progress, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ReportProgress));
}

void PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ReportScore(Platform* __this, int64_t score, System_String* board, BoolCallback* callback,
                                                                          const KovraMethodInfo*)
{
    if (!Verify(__this))
    {
        Answer(callback, false);
        return;
    }
    // One slot serves all boards: after a report for board A and then one for board B, the slot
    // holds B's callback, and each answer that comes afterwards runs that one.
    State()->s_ScoreCallback = callback;
    PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ReportScore(
        score, board, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ReportScore));
}

void PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_LoadScores_String_Action_1_PalvoEngine_SocialPlatforms_IScore___(
    Platform* __this, System_String* leaderboardID, System_Action_1_PalvoEngine_SocialPlatforms_IScore* callback, const KovraMethodInfo*)
{
    if (!Verify(__this))
    {
        AnswerArray(callback, EmptyArrayOf(ids::kType_PalvoEngine_SocialPlatforms_Score));
        return;
    }
    // This overload takes only an id and delivers the scores themselves through
    // ScoreLoaderCallbackWrapper. It makes no tracker, so GetLoading knows nothing of the request.
    State()->s_ScoreLoaderCallback = callback;
    PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadScores(
        leaderboardID, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadScores));
}

// The tracker is appended before anything of the leaderboard is read, so a null leaderboard or user
// filter raises with the tracker already listed.
void PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_LoadScores_ILeaderboard_Action_1_System_Boolean_(Platform* __this, KovraObject* board,
                                                                                                                BoolCallback* callback,
                                                                                                                const KovraMethodInfo*)
{
    if (!Verify(__this))
    {
        Answer(callback, false);
        return;
    }
    // This slot is separate from the one used by the id overload, so the two kinds of load can be
    // pending together. It is set before the cast below, so a board of another class raises with
    // the new callback already stored.
    State()->s_LeaderboardCallback = callback;
    // The tracker needs the concrete class, whose fields the native results are written to. A null
    // board passes the cast and raises only at the null check further down.
    auto* generic = CastClass<PalvoEngine_SocialPlatforms_Leaderboard>(board, ClassOf(ids::kType_PalvoEngine_SocialPlatforms_Leaderboard));
    auto* tracker = As<PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard>(NewObject(ids::kType_PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard));
    PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard__ctor(tracker, generic, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard__ctor));
    // GetLoading searches this list, so the tracker must be in it before the native load starts;
    // otherwise a board being loaded would be reported as not loading.
    System_Collections_Generic_List_1_System_Object_Add(Trackers(), As<System_Object>(tracker),
                                                        MethodOf(ids::kMethod_System_Collections_Generic_List_1_System_Object_Add));
    KovraArray* filter =
        PalvoEngine_SocialPlatforms_Leaderboard_GetUserFilter(NullCheck(generic), MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_Leaderboard_GetUserFilter));
    System_String* id = PalvoEngine_SocialPlatforms_Leaderboard_get_id(generic, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_Leaderboard_get_id));
    const int32_t timeScope =
        PalvoEngine_SocialPlatforms_Leaderboard_get_timeScope(generic, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_Leaderboard_get_timeScope));
    // A user filter decides which native call is made. With two ids in the filter, the load is by
    // those users and time scope alone, and the range and user scope are not read; with a filter
    // of length 0, the code goes on to the ranged load.
    if (NullCheck(filter)->length > 0)
    {
        PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard_Internal_LoadScoresWithUsers(
            tracker, id, timeScope, filter, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard_Internal_LoadScoresWithUsers));
        return;
    }
    // The range is taken apart here: the bridge gets the start and the count as two integers, not
    // a start and an end. A range with from 1 and count 10 is passed as 1, 10.
    const PalvoEngine_SocialPlatforms_Range range =
        PalvoEngine_SocialPlatforms_Leaderboard_get_range(generic, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_Leaderboard_get_range));
    const int32_t userScope =
        PalvoEngine_SocialPlatforms_Leaderboard_get_userScope(generic, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_Leaderboard_get_userScope));
    PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard_Internal_LoadScores(tracker, id, range.from, range.count, userScope, timeScope,
                                                                            MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard_Internal_LoadScores));
}

// The first tracker of the leaderboard answers; the enumerator is disposed however the walk ends.
bool PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_GetLoading(Platform* __this, KovraObject* board, const KovraMethodInfo*)
{
    // False has several meanings for the caller: not signed in, no tracker for this board, or a
    // tracker whose load is not running.
    if (!Verify(__this)) return false;
    // The enumerator is a value held in this frame, and the calls below take its address because
    // MoveNext has to advance this same copy.
    System_Collections_Generic_List_1_Enumerator_1_System_Object walk =
        System_Collections_Generic_List_1_System_Object_GetEnumerator(Trackers(), MethodOf(ids::kMethod_System_Collections_Generic_List_1_System_Object_GetEnumerator));
    bool found = false;
    bool loading = false;
    try
    {
        // The found flag is tested first, so after a match MoveNext is not called again and later
        // trackers are not looked at, even when the matching one is not loading.
        while (!found && System_Collections_Generic_List_1_Enumerator_1_System_Object_MoveNext(
                             &walk, MethodOf(ids::kMethod_System_Collections_Generic_List_1_Enumerator_1_System_Object_MoveNext)))
        {
            auto* tracker = As<PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard>(System_Collections_Generic_List_1_Enumerator_1_System_Object_get_Current(
                &walk, MethodOf(ids::kMethod_System_Collections_Generic_List_1_Enumerator_1_System_Object_get_Current)));
            // The cast is inside the loop, so a board of another class raises only when there is
            // at least one tracker; with an empty list the result is simply false.
            auto* generic = CastClass<PalvoEngine_SocialPlatforms_Leaderboard>(board, ClassOf(ids::kType_PalvoEngine_SocialPlatforms_Leaderboard));
            if (PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard_Contains(NullCheck(tracker), generic,
                                                                            MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard_Contains)))
            {
                found = true;
                loading = PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard_Loading(tracker, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard_Loading));
            }
        }
    }
    catch (const KovraExceptionWrapper& raised)
    {
        // Together with the call after the block this stands in for a finally: the enumerator is
        // disposed on the raising path too, and the same managed exception then goes on to the
        // caller.
        System_Collections_Generic_List_1_Enumerator_1_System_Object_Dispose(&walk, MethodOf(ids::kMethod_System_Collections_Generic_List_1_Enumerator_1_System_Object_Dispose));
        Raise(raised.exception());
    }
    System_Collections_Generic_List_1_Enumerator_1_System_Object_Dispose(&walk, MethodOf(ids::kMethod_System_Collections_Generic_List_1_Enumerator_1_System_Object_Dispose));
    return loading;
}

// Opening a view needs no Verify, slot or callback: this and the three methods after it pass their
// arguments straight to the bridge and return nothing about the outcome.
void PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ShowAchievementsUI(Platform*, const KovraMethodInfo*)
{
    PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ShowAchievementsUI(
        MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ShowAchievementsUI));
}

void PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ShowLeaderboardUI(Platform*, const KovraMethodInfo*)
{
    PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ShowLeaderboardUI(
        MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ShowLeaderboardUI));
}

void PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ShowSpecificLeaderboardUI(System_String* leaderboardID, int32_t timeScope, const KovraMethodInfo*)
{
    PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ShowSpecificLeaderboardUI(
        leaderboardID, timeScope, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ShowSpecificLeaderboardUI));
}

void PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ShowDefaultAchievementBanner(bool value, const KovraMethodInfo*)
{
    PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ShowDefaultAchievementBanner(
        value, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ShowDefaultAchievementBanner));
}

// Sends the reset without Verify, so whether it is allowed is left to the native side. The answer
// comes back through TriggerResetAchievementCallback.
void PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ResetAllAchievements(BoolCallback* callback, const KovraMethodInfo*)
{
    State()->s_ResetCallback = callback;
    PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ResetAllAchievements(
        MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ResetAllAchievements));
}

// Gives the caller a new board on each call, typed as a plain object. It is not tracked yet; a
// tracker is made only when the board is passed to LoadScores. As the class is Leaderboard, it
// passes the cast made there.
KovraObject* PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_CreateLeaderboard(Platform*, const KovraMethodInfo*)
{
    auto* board = As<PalvoEngine_SocialPlatforms_Leaderboard>(NewObject(ids::kType_PalvoEngine_SocialPlatforms_Leaderboard));
    PalvoEngine_SocialPlatforms_Leaderboard__ctor(board, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_Leaderboard__ctor));
    return reinterpret_cast<KovraObject*>(board);
}

KovraObject* PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_CreateAchievement(Platform*, const KovraMethodInfo*)
{
    auto* achievement = As<PalvoEngine_SocialPlatforms_Achievement>(NewObject(ids::kType_PalvoEngine_SocialPlatforms_Achievement));
    PalvoEngine_SocialPlatforms_Achievement__ctor_0(achievement, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_Achievement__ctor_0));
    return reinterpret_cast<KovraObject*>(achievement);
}

// ---- the bridge's answers ------------------------------------------------------------------------
// Only 1 counts as success; the authentication slot is the one cleared once it ran.
void PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_AuthenticateCallbackWrapper(int32_t result, const KovraMethodInfo*)
{
    // The user is filled before the callback runs, so the callback sees the new state, and this
    // happens whatever the result is. The local user must exist already: if it is null, this
    // raises and the callback is not run.
    PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_PopulateLocalUser(
        MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_PopulateLocalUser));
    Statics* statics = State();
    if (statics->s_AuthenticateCallback != nullptr)
    {
        // The result is an integer narrowed by comparison: 1 gives true, while 0, 2 or -1 give
        // false. A plain conversion to bool would turn 2 and -1 into true.
        Answer(statics->s_AuthenticateCallback, result == 1);
        // With the slot empty, another authentication answer from the bridge still refreshes the
        // local user but runs no callback until Authenticate stores one again.
        statics->s_AuthenticateCallback = nullptr;
    }
}

// First step of a friends answer: it gives the cache the announced size, so that the indexed
// SetFriends and SetFriendImage calls that follow have slots to write to.
void PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ClearFriends(int32_t size, const KovraMethodInfo*)
{
    ClearProfiles(&State()->s_FriendsCache, size);
}

// The record arrives by value, so the address passed on is that of this call's own copy. The cache
// goes by address as well, as AddToArray takes the field and the position.
void PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_SetFriends(PalvoEngine_SocialPlatforms_GameCenter_GcUserProfileData data, int32_t number,
                                                                         const KovraMethodInfo*)
{
    AddProfile(&data, &State()->s_FriendsCache, number);
}

// An image can only be attached to a profile already stored at that index, so it has to come after
// SetFriends for the same number; an empty slot raises in SafeSetUserImage.
void PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_SetFriendImage(PalvoEngine_Texture2D* texture, int32_t number, const KovraMethodInfo*)
{
    SetProfileImage(&State()->s_FriendsCache, texture, number);
}

// if (s_FriendsCache != null) s_LocalUser.SetFriends(s_FriendsCache); if (s_FriendsCallback != null) s_FriendsCallback(result == 1);
void PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_TriggerFriendsCallbackWrapper(int32_t result, const KovraMethodInfo*)
{
    // The friends are attached first so that the callback can read them from the local user. The
    // cache is handed over even when the result is not 1. A missing local user raises here, before
    // the callback is reached.
    Statics* statics = State();
    if (statics->s_FriendsCache != nullptr)
        PalvoEngine_SocialPlatforms_LocalUser_SetFriends(NullCheck(statics->s_LocalUser), statics->s_FriendsCache,
                                                        MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_LocalUser_SetFriends));
    // The slot is left filled, so a further trigger from the bridge runs the same callback again
    // until a new LoadFriends replaces it.
    if (statics->s_FriendsCallback != nullptr) Answer(statics->s_FriendsCallback, result == 1);
}

// The users answer follows the same steps as the friends answer but on its own cache, so loading
// users does not disturb the friends list.
void PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ClearUsers(int32_t size, const KovraMethodInfo*)
{
    ClearProfiles(&State()->s_UsersCache, size);
}

void PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_SetUser(PalvoEngine_SocialPlatforms_GameCenter_GcUserProfileData data, int32_t number,
                                                                      const KovraMethodInfo*)
{
    AddProfile(&data, &State()->s_UsersCache, number);
}

void PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_SetUserImage(PalvoEngine_Texture2D* texture, int32_t number, const KovraMethodInfo*)
{
    SetProfileImage(&State()->s_UsersCache, texture, number);
}

void PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_TriggerUsersCallbackWrapper(const KovraMethodInfo*)
{
    Statics* statics = State();
    // The callback receives the cache array itself, not a copy. When a later answer has the same
    // size, ClearUsers keeps that array, so a caller who wants to hold on to the result should
    // copy it.
    if (statics->s_UsersCallback != nullptr) AnswerArray(statics->s_UsersCallback, statics->s_UsersCache);
}

// A list of the same size is filled over the previous one.
void PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ClearAchievementDescriptions(int32_t size, const KovraMethodInfo*)
{
    Statics* statics = State();
    // The length is compared in 64 bits with its sign, so a negative size matches no array and
    // goes on to NewArray. Starting from the empty cache, a size of 20 allocates; a second answer
    // of 20 keeps the array and its old entries until they are overwritten.
    if (statics->s_DescriptionCache == nullptr || int64_t(statics->s_DescriptionCache->length) != int64_t(size))
        statics->s_DescriptionCache = NewArray(ClassOf(ids::kType_PalvoEngine_SocialPlatforms_AchievementDescription), size);
}

void PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_SetAchievementDescription(PalvoEngine_SocialPlatforms_GameCenter_GcAchievementDescriptionData data,
                                                                                        int32_t number, const KovraMethodInfo*)
{
    KovraArray* cache = State()->s_DescriptionCache;
    PalvoEngine_SocialPlatforms_AchievementDescription* description = PalvoEngine_SocialPlatforms_GameCenter_GcAchievementDescriptionData_ToAchievementDescription(
        &data, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_GameCenter_GcAchievementDescriptionData_ToAchievementDescription));
    // The index comes from the bridge and is not tested in this method, unlike in the image setter
    // below. It relies on ClearAchievementDescriptions having sized the cache for it.
    StoreReference(cache, number, reinterpret_cast<KovraObject*>(description));
}

void PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_SetAchievementDescriptionImage(PalvoEngine_Texture2D* texture, int32_t number,
                                                                                             const KovraMethodInfo*)
{
    KovraArray* cache = NullCheck(State()->s_DescriptionCache);
    // The negative test comes first, and the length is compared in 64 bits. With five
    // descriptions, 4 is accepted, while 5 and -1 each log a line and leave the cache as it is.
    if (number < 0 || int64_t(number) >= int64_t(cache->length))
    {
        Log(ids::kLiteral_DescriptionImageIndexOutOfRange);
        return;
    }
    auto* description = LoadElement<PalvoEngine_SocialPlatforms_AchievementDescription*>(cache, number);
    // An index within range is not enough: the slot must already hold a description, as a freshly
    // sized cache is full of nulls and a null entry raises here.
    PalvoEngine_SocialPlatforms_AchievementDescription_SetImage(NullCheck(description), texture,
                                                                MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_AchievementDescription_SetImage));
}

void PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_TriggerAchievementDescriptionCallback(const KovraMethodInfo*)
{
    Statics* statics = State();
    // Both the callback and the cache must be there; if either is missing, nothing is logged or
    // delivered.
    if (statics->s_DescriptionLoaderCallback == nullptr || statics->s_DescriptionCache == nullptr) return;
    // An empty list is logged but still delivered, so the requester always gets an answer and is
    // not left waiting.
    if (statics->s_DescriptionCache->length == 0) Log(ids::kLiteral_NoAchievementDescriptions);
    AnswerArray(statics->s_DescriptionLoaderCallback, statics->s_DescriptionCache);
}

void PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_AchievementCallbackWrapper(KovraArray* result, const KovraMethodInfo*)
{
    Statics* statics = State();
    // Tested before the records are touched: with nobody waiting, no conversion is done, and even
    // a null array passes without raising.
    if (statics->s_AchievementLoaderCallback == nullptr) return;
    const int32_t count = int32_t(NullCheck(result)->length);
    if (count == 0) Log(ids::kLiteral_NoAchievements);
    // A new array is made for each answer, so the callback owns its result and a later load cannot
    // change it. With 0 records the log line is written and an array of length 0 is delivered.
    KovraArray* achievements = NewArray(ClassOf(ids::kType_PalvoEngine_SocialPlatforms_Achievement), count);
    for (int32_t i = 0; i < count; ++i)
    {
        auto* record = ElementAddress<PalvoEngine_SocialPlatforms_GameCenter_GcAchievementData>(result, i);
        PalvoEngine_SocialPlatforms_Achievement* achievement = PalvoEngine_SocialPlatforms_GameCenter_GcAchievementData_ToAchievement(
            record, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_GameCenter_GcAchievementData_ToAchievement));
        StoreReference(achievements, i, reinterpret_cast<KovraObject*>(achievement));
    }
    AnswerArray(statics->s_AchievementLoaderCallback, achievements);
}

void PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ProgressCallbackWrapper(bool success, const KovraMethodInfo*)
{
    // The bridge gives a bool here, so it is passed on without the comparison with 1 that the
    // integer results need. The callback stays in the slot after it ran, as it does in the three
    // bool wrappers below.
    if (BoolCallback* callback = State()->s_ProgressCallback) Answer(callback, success);
}

void PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ScoreCallbackWrapper(bool success, const KovraMethodInfo*)
{
    if (BoolCallback* callback = State()->s_ScoreCallback) Answer(callback, success);
}

void PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ScoreLoaderCallbackWrapper(KovraArray* result, const KovraMethodInfo*)
{
    Statics* statics = State();
    if (statics->s_ScoreLoaderCallback == nullptr) return;
    // The conversion runs only once a callback is known to be there. An empty answer is delivered
    // without a log line, unlike the achievements.
    AnswerArray(statics->s_ScoreLoaderCallback, ScoresOf(result));
}

void PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_LeaderboardCallbackWrapper(bool success, const KovraMethodInfo*)
{
    // The value tells only whether the load worked. The scores themselves reach the board through
    // the tracker's SetScores, so the callback reads them from the leaderboard it asked for.
    if (BoolCallback* callback = State()->s_LeaderboardCallback) Answer(callback, success);
}

void PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_TriggerResetAchievementCallback(bool result, const KovraMethodInfo*)
{
    if (BoolCallback* callback = State()->s_ResetCallback) Answer(callback, result);
}

// authenticated, user name, ID, underage and image, in that order, from the native side.
void PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_PopulateLocalUser(const KovraMethodInfo*)
{
    // Updates the existing user object in place, so references that callers already hold see the
    // new values. Nothing is created here: a null user raises before the native side is asked.
    PalvoEngine_SocialPlatforms_LocalUser* user = NullCheck(State()->s_LocalUser);
    // This is the flag that VerifyAuthentication reads later. The remaining fields are copied
    // whether it is true or false.
    PalvoEngine_SocialPlatforms_LocalUser_SetAuthenticated(user, Authenticated(), MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_LocalUser_SetAuthenticated));
    PalvoEngine_SocialPlatforms_UserProfile_SetUserName(
        user,
        PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_UserName(
            MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_UserName)),
        MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_UserProfile_SetUserName));
    // Storing the id is what ends the repeated filling in get_localUser, which calls this method
    // only while the id equals the default. If the native id is that default too, the next
    // signed-in read fills the user again.
    PalvoEngine_SocialPlatforms_UserProfile_SetUserID(
        user,
        PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_UserID(
            MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_UserID)),
        MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_UserProfile_SetUserID));
    PalvoEngine_SocialPlatforms_LocalUser_SetUnderage(
        user,
        PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_Underage(
            MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_Underage)),
        MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_LocalUser_SetUnderage));
    PalvoEngine_SocialPlatforms_UserProfile_SetImage(
        user,
        PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_UserImage(
            MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_UserImage)),
        MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_UserProfile_SetImage));
}

// Both tests are of an index outside the array; each logs its own line.
void PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_SafeSetUserImage(KovraArray** array, PalvoEngine_Texture2D* texture, int32_t number,
                                                                               const KovraMethodInfo*)
{
    // The cache is only read here, so the array is taken out of the field once. A null cache
    // raises instead of being logged as a bad index.
    KovraArray* profiles = NullCheck(*array);
    const bool outside = number < 0 || int64_t(number) >= int64_t(profiles->length);
    // With a cache of length 3, the index 3 writes this line and the next one and then returns,
    // while 2 writes neither and goes on to the profile.
    if (outside) Log(ids::kLiteral_UserImageIndexCheck);
    if (outside)
    {
        Log(ids::kLiteral_UserImageIndexOutOfRange);
        return;
    }
    auto* profile = LoadElement<PalvoEngine_SocialPlatforms_UserProfile*>(profiles, number);
    // The slot must have been filled before: null entries, as left by a newly sized cache, raise
    // here.
    PalvoEngine_SocialPlatforms_UserProfile_SetImage(NullCheck(profile), texture, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_UserProfile_SetImage));
}

void PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_SafeClearArray(KovraArray** array, int32_t size, const KovraMethodInfo*)
{
    // Despite the name, entries are not wiped when the size already fits: a cache of 3 asked for 3
    // is kept with its old profiles, and asked for 4 is replaced by an array of four nulls. The
    // element type is fixed, which suits both caches that use it.
    if (*array == nullptr || int64_t((*array)->length) != int64_t(size)) *array = NewArray(ClassOf(ids::kType_PalvoEngine_SocialPlatforms_UserProfile), size);
}

// ---- the leaderboard tracker ---------------------------------------------------------------------
void PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard__ctor(PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard* __this,
                                                                PalvoEngine_SocialPlatforms_Leaderboard* board, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(ids::kMethod_System_Object__ctor));
    // Null is accepted for the board. The setters below test for it and then do nothing, so such a
    // tracker is harmless to answer but stores no results.
    NullCheck(__this)->m_GenericLeaderboard = board;
}

// ~GcLeaderboard() { Dispose(); }
void PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard_Finalize(PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard* __this, const KovraMethodInfo*)
{
    // The base finalizer has to run whether or not Dispose raises, so it is called on both paths,
    // and on the raising path before the exception goes on.
    try
    {
        PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard_Dispose(__this, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard_Dispose));
    }
    catch (const KovraExceptionWrapper& raised)
    {
        System_Object_Finalize(__this, MethodOf(ids::kMethod_System_Object_Finalize));
        Raise(raised.exception());
    }
    System_Object_Finalize(__this, MethodOf(ids::kMethod_System_Object_Finalize));
}

bool PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard_Contains(PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard* __this,
                                                                   PalvoEngine_SocialPlatforms_Leaderboard* board, const KovraMethodInfo*)
{
    // Compares references, not ids: two Leaderboard objects with the same id count as different
    // boards, and only the very object that was passed to LoadScores matches.
    return NullCheck(__this)->m_GenericLeaderboard == board;
}

void PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard_SetScores(PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard* __this, KovraArray* scoreDatas,
                                                                    const KovraMethodInfo*)
{
    PalvoEngine_SocialPlatforms_Leaderboard* board = NullCheck(__this)->m_GenericLeaderboard;
    // Returns before the records are converted, so without a board even a null score array does
    // not raise. With a board, ScoresOf raises on null and turns an empty array into an empty
    // score list.
    if (board == nullptr) return;
    PalvoEngine_SocialPlatforms_Leaderboard_SetScores(board, ScoresOf(scoreDatas), MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_Leaderboard_SetScores));
}

void PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard_SetLocalScore(PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard* __this,
                                                                        PalvoEngine_SocialPlatforms_GameCenter_GcScoreData scoreData, const KovraMethodInfo*)
{
    PalvoEngine_SocialPlatforms_Leaderboard* board = NullCheck(__this)->m_GenericLeaderboard;
    // The board is tested first, so no Score object is made when there is nowhere to put it. The
    // record is this call's own copy, and its address is valid for the conversion.
    if (board == nullptr) return;
    PalvoEngine_SocialPlatforms_Score* score =
        PalvoEngine_SocialPlatforms_GameCenter_GcScoreData_ToScore(&scoreData, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_GameCenter_GcScoreData_ToScore));
    // The score is passed as a plain object, the form SetLocalScore takes, and goes to the board
    // separately from the list given by SetScores.
    PalvoEngine_SocialPlatforms_Leaderboard_SetLocalScore(board, reinterpret_cast<KovraObject*>(score),
                                                          MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_Leaderboard_SetLocalScore));
}

void PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard_SetMaxRange(PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard* __this, uint32_t maxRange,
                                                                      const KovraMethodInfo*)
{
    // A null tracker raises, but a tracker without a board is a normal case and the value is
    // dropped. SetTitle below keeps to the same rule.
    PalvoEngine_SocialPlatforms_Leaderboard* board = NullCheck(__this)->m_GenericLeaderboard;
    if (board != nullptr)
        PalvoEngine_SocialPlatforms_Leaderboard_SetMaxRange(board, maxRange, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_Leaderboard_SetMaxRange));
}

void PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard_SetTitle(PalvoEngine_SocialPlatforms_GameCenter_GcLeaderboard* __this, System_String* title,
                                                                   const KovraMethodInfo*)
{
    PalvoEngine_SocialPlatforms_Leaderboard* board = NullCheck(__this)->m_GenericLeaderboard;
    if (board != nullptr) PalvoEngine_SocialPlatforms_Leaderboard_SetTitle(board, title, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_Leaderboard_SetTitle));
}
