// Hand-written translated code of the game-service probe.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Object.h"

using namespace kovra::vm::translated;

namespace
{
namespace ids = kovra::ids;
// Short alias for the long generated class name. The probe's m_Platform field and the helpers
// below use this type.
typedef PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform Platform;
using SizeGetter = int32_t (*)(void*, const KovraMethodInfo*);

System_Action_1_System_Boolean* AnswerCallback(ScriptTests_GameCenterProbe* probe)
{
    // Builds a new delegate on each call, bound to this probe and to OnAnswer. Sign-in, friends,
    // progress and scores requests all take this callback, so whichever request answers, the
    // outcome lands in the same m_Answered and m_Result.
    return As<System_Action_1_System_Boolean>(NewDelegate(ids::kType_System_Action_1_System_Boolean, probe, ids::kMethod_ScriptTests_GameCenterProbe_OnAnswer));
}

KovraObject* LocalUser(Platform* platform)
{
    // Asks the platform again on each call instead of keeping the user. The result stays a plain
    // object because Update both hands it to requests and casts it to LocalUser to read its
    // properties.
    return PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_get_localUser(
        platform, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_get_localUser));
}

// texture == null ? 0 : texture.width (and height)
int32_t Width(PalvoEngine_Texture2D* texture)
{
    // A user without a picture reports size 0 instead of making a virtual call on a null receiver,
    // so a missing image is printed as 0x0.
    if (texture == nullptr)
        return 0;
    // The width getter is virtual, so it is looked up by slot on the actual object. The lookup
    // yields the function together with the receiver and method it must be called with.
    auto getter = VirtualCall<SizeGetter>(reinterpret_cast<KovraObject*>(texture), ids::kSlot_PalvoEngine_Texture_get_width);
    return getter.function(getter.receiver, getter.method);
}

int32_t Height(PalvoEngine_Texture2D* texture)
{
    // Same rule as Width: no texture gives 0.
    if (texture == nullptr)
        return 0;
    auto getter = VirtualCall<SizeGetter>(reinterpret_cast<KovraObject*>(texture), ids::kSlot_PalvoEngine_Texture_get_height);
    return getter.function(getter.receiver, getter.method);
}

// Taking the answer: false while none came.
bool TakeAnswer(ScriptTests_GameCenterProbe* probe)
{
    // Update polls here on each call. While no answer has come, the step stays as it is and the
    // calling case returns without doing anything.
    if (!probe->m_Answered)
        return false;
    // Cleared before the caller starts its next request. If that request calls OnAnswer before it
    // returns, the new answer stays set for the next Update instead of being wiped.
    probe->m_Answered = false;
    // The step moves on before the body of the case runs. Case 3, for example, does its work with
    // m_Step already 4, so the next answer is handled by case 4.
    probe->m_Step = probe->m_Step + 1;
    return true;
}

void ReportProgress(ScriptTests_GameCenterProbe* probe, int32_t literal, double percent)
{
    // The percentage is not stored anywhere, so the case that handles the answer has to repeat the
    // same literal and number in its PrintProgress call.
    PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ReportProgress(probe->m_Platform, As<System_String>(Literal(literal)), percent, AnswerCallback(probe),
                                                                            MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ReportProgress));
}

void PrintProgress(ScriptTests_GameCenterProbe* probe, int32_t literal, int32_t percent)
{
    // m_Result is the result of the latest answer, so this must run after TakeAnswer succeeds and
    // before the next request can overwrite it.
    ScriptTests_GameCenterProbe_PrintProgress(As<System_String>(Literal(literal)), percent, probe->m_Result,
                                             MethodOf(ids::kMethod_ScriptTests_GameCenterProbe_PrintProgress));
}
}

void ScriptTests_GameCenterProbe__ctor(ScriptTests_GameCenterProbe* __this, const KovraMethodInfo*)
{
    // Only the base constructor runs. Update relies on the managed defaults for the probe's own
    // fields: step 0, no platform, no answer.
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// if (m_Platform == null) m_Waited = m_Waited || focus; else PrintFocus(focus);
// if (focus && m_Step == 7) m_Answered = true;
void ScriptTests_GameCenterProbe_OnApplicationFocus(ScriptTests_GameCenterProbe* __this, bool focus, const KovraMethodInfo*)
{
    // Until case 0 has created the platform, focus is only remembered, and a later loss does not
    // undo it: focus true then false leaves m_Waited true. Once the platform exists, each change
    // is printed instead.
    if (NullCheck(__this)->m_Platform == nullptr)
        __this->m_Waited = __this->m_Waited || focus;
    else
        ScriptTests_GameCenterProbe_PrintFocus(focus, MethodOf(ids::kMethod_ScriptTests_GameCenterProbe_PrintFocus));
    // m_Step is 7 from the moment case 6 takes its answer and opens the achievements screen. That
    // call has no callback, so regaining focus plays the part of the answer. m_Result keeps its
    // older value, and case 7 does not read it.
    if (focus && __this->m_Step == 7)
        __this->m_Answered = true;
}

// m_Answered = true; m_Result = result;
void ScriptTests_GameCenterProbe_OnAnswer(ScriptTests_GameCenterProbe* __this, bool result, const KovraMethodInfo*)
{
    // The flag holds one answer, not a count. Two answers before the next Update advance the probe
    // by one step, and the later result is the one kept.
    NullCheck(__this)->m_Answered = true;
    __this->m_Result = result;
}

// foreach (IUserProfile u in users) AddUser(u.userName, u.isFriend); PrintUsers(users.Length);
void ScriptTests_GameCenterProbe_OnUsers(ScriptTests_GameCenterProbe* __this, KovraArray* users, const KovraMethodInfo*)
{
    // The length is read once and serves both as the loop bound and as the printed total. An empty
    // array adds no entries and still prints a line with 0.
    const int32_t count = int32_t(NullCheck(users)->length);
    for (int32_t i = 0; i < count; ++i)
    {
        auto* user = As<PalvoEngine_SocialPlatforms_UserProfile>(LoadElement<KovraObject*>(users, i));
        // The element is checked on its first use, so the isFriend getter below uses the pointer
        // directly.
        System_String* name = PalvoEngine_SocialPlatforms_UserProfile_get_userName(NullCheck(user), MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_UserProfile_get_userName));
        const bool isFriend = PalvoEngine_SocialPlatforms_UserProfile_get_isFriend(user, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_UserProfile_get_isFriend));
        // Entries gather in a list on the native side, so every AddUser has to come before the
        // PrintUsers call that prints and empties it.
        ScriptTests_GameCenterProbe_AddUser(name, isFriend, MethodOf(ids::kMethod_ScriptTests_GameCenterProbe_AddUser));
    }
    ScriptTests_GameCenterProbe_PrintUsers(count, MethodOf(ids::kMethod_ScriptTests_GameCenterProbe_PrintUsers));
    // Case 7 left the step at 8. Neither 8 nor 9 has a case in Update, so the probe stays idle,
    // and 9 records that the users arrived.
    NullCheck(__this)->m_Step = 9;
}

// switch (m_Step), each step after the previous answer: 0 sign in (once the player's start gave
// the focus); 1 print the user, load the
// friends; 2 print them, report ("first", 50); 3, 4 print and report ("first", 60), ("done", 80);
// 5 print, load "board" over ranks 1 to 10; 6 print the board, show the achievements screen;
// 7 (the focus came back) load the users D4 and B2.
void ScriptTests_GameCenterProbe_Update(ScriptTests_GameCenterProbe* __this, const KovraMethodInfo*)
{
    // Each case ends in a return, so one call handles at most one step. A case first consumes the
    // answer to the previous request, prints what it brought and then starts the next request,
    // whose answer a later call picks up.
    NullCheck(__this);
    switch (__this->m_Step)
    {
        case 0:
        {
            // if (!m_Waited) return;
            if (!__this->m_Waited)
                return;
            auto* platform = As<Platform>(NewObject(ids::kType_PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform));
            PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform__ctor(platform,
                                                                           MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform__ctor));
            // Stored before signing in, because case 1 and later steps read it. A non-null
            // platform also switches OnApplicationFocus from remembering focus to printing it.
            __this->m_Platform = platform;
            // There is no earlier answer to take here, so the step is set directly. Doing so
            // before Authenticate means the sign-in answer is met by case 1.
            __this->m_Step = 1;
            PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Authenticate(
                platform, LocalUser(platform), AnswerCallback(__this), MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Authenticate));
            return;
        }
        case 1:
        {
            if (!TakeAnswer(__this))
                return;
            // The user is fetched after the sign-in answer, so the name, id and image printed are
            // those the platform gives at that point.
            auto* user = As<PalvoEngine_SocialPlatforms_LocalUser>(LocalUser(__this->m_Platform));
            System_String* name = PalvoEngine_SocialPlatforms_UserProfile_get_userName(user, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_UserProfile_get_userName));
            System_String* id = PalvoEngine_SocialPlatforms_UserProfile_get_id(user, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_UserProfile_get_id));
            PalvoEngine_Texture2D* image = PalvoEngine_SocialPlatforms_UserProfile_get_image(user, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_UserProfile_get_image));
            // The result is printed, not tested. A failed sign-in shows False and the sequence
            // still goes on to ask for friends.
            ScriptTests_GameCenterProbe_PrintSignIn(__this->m_Result, name, id, Width(image), Height(image), MethodOf(ids::kMethod_ScriptTests_GameCenterProbe_PrintSignIn));
            PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_LoadFriends(__this->m_Platform, LocalUser(__this->m_Platform), AnswerCallback(__this),
                                                                                 MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_LoadFriends));
            return;
        }
        case 2:
        {
            if (!TakeAnswer(__this))
                return;
            auto* user = As<PalvoEngine_SocialPlatforms_LocalUser>(LocalUser(__this->m_Platform));
            // The friends are read from the local user, since the callback carries only a success
            // flag.
            KovraArray* friends = PalvoEngine_SocialPlatforms_LocalUser_get_friends(user, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_LocalUser_get_friends));
            const int32_t count = int32_t(NullCheck(friends)->length);
            for (int32_t i = 0; i < count; ++i)
            {
                auto* profile = As<PalvoEngine_SocialPlatforms_UserProfile>(LoadElement<KovraObject*>(friends, i));
                System_String* name =
                    PalvoEngine_SocialPlatforms_UserProfile_get_userName(NullCheck(profile), MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_UserProfile_get_userName));
                // A friend may have no image. Width and Height then both give 0 and the entry
                // still appears in the list.
                PalvoEngine_Texture2D* image =
                    PalvoEngine_SocialPlatforms_UserProfile_get_image(profile, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_UserProfile_get_image));
                ScriptTests_GameCenterProbe_AddFriend(name, Width(image), Height(image), MethodOf(ids::kMethod_ScriptTests_GameCenterProbe_AddFriend));
            }
            // Must follow the loop: it prints the gathered entries with this count and empties the
            // list, which the users step fills again later.
            ScriptTests_GameCenterProbe_PrintFriends(count, MethodOf(ids::kMethod_ScriptTests_GameCenterProbe_PrintFriends));
            // Case 3 prints the answer to this report, which is why the same literal and the
            // number 50 appear there.
            ReportProgress(__this, ids::kLiteral_GameCenterProbeFirst, 50.0);
            return;
        }
        case 3:
            if (!TakeAnswer(__this))
                return;
            // Prints the outcome of the report of 50 made in case 2. It comes before the next
            // report so that m_Result still belongs to that one.
            PrintProgress(__this, ids::kLiteral_GameCenterProbeFirst, 50);
            ReportProgress(__this, ids::kLiteral_GameCenterProbeFirst, 60.0);
            return;
        case 4:
            if (!TakeAnswer(__this))
                return;
            // Answers the report of 60 from case 3, then moves on to a different achievement.
            PrintProgress(__this, ids::kLiteral_GameCenterProbeFirst, 60);
            ReportProgress(__this, ids::kLiteral_GameCenterProbeDone, 80.0);
            return;
        case 5:
        {
            if (!TakeAnswer(__this))
                return;
            PrintProgress(__this, ids::kLiteral_GameCenterProbeDone, 80);
            // m_Board = m_Platform.CreateLeaderboard(); m_Board.id = "board"; m_Board.range = new Range(1, 10);
            KovraObject* board = PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_CreateLeaderboard(
                __this->m_Platform, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_CreateLeaderboard));
            // Kept in a field because the scores are read in case 6, during a later Update. The
            // local goes on to the load below, so both refer to the same board.
            __this->m_Board = board;
            // The same object seen as the Leaderboard class, which the id and range setters take.
            // The load call receives it as the plain object.
            auto* generic = As<PalvoEngine_SocialPlatforms_Leaderboard>(board);
            // The id and range are set before LoadScores so that the request is made with them.
            PalvoEngine_SocialPlatforms_Leaderboard_set_id(NullCheck(generic), As<System_String>(Literal(ids::kLiteral_GameCenterProbeBoard)),
                                                          MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_Leaderboard_set_id));
            // The range is a value type: it is constructed in this local and handed to the setter
            // by value, with no managed object made for it.
            PalvoEngine_SocialPlatforms_Range range = {};
            PalvoEngine_SocialPlatforms_Range__ctor(&range, 1, 10, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_Range__ctor));
            PalvoEngine_SocialPlatforms_Leaderboard_set_range(generic, range, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_Leaderboard_set_range));
            PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_LoadScores_ILeaderboard_Action_1_System_Boolean_(
                __this->m_Platform, board, AnswerCallback(__this),
                MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_LoadScores_ILeaderboard_Action_1_System_Boolean_));
            return;
        }
        case 6:
        {
            if (!TakeAnswer(__this))
                return;
            // IScore local = m_Board.localUserScore; PrintBoard(m_Board.title, m_Board.maxRange,
            //     local == null ? -1 : local.value, local == null ? 0 : local.rank, m_Board.scores.Length);
            auto* generic = As<PalvoEngine_SocialPlatforms_Leaderboard>(__this->m_Board);
            // The board is checked on this first use, and the getters below rely on that.
            System_String* title = PalvoEngine_SocialPlatforms_Leaderboard_get_title(NullCheck(generic), MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_Leaderboard_get_title));
            const uint32_t maxRange = PalvoEngine_SocialPlatforms_Leaderboard_get_maxRange(generic, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_Leaderboard_get_maxRange));
            // This can be null when the board has no score for the local user. The two lines below
            // test for it separately, and the line is then printed with local -1 and rank 0.
            auto* local = As<PalvoEngine_SocialPlatforms_Score>(
                PalvoEngine_SocialPlatforms_Leaderboard_get_localUserScore(generic, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_Leaderboard_get_localUserScore)));
            const int64_t value = local == nullptr ? -1 : PalvoEngine_SocialPlatforms_Score_get_value(local, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_Score_get_value));
            const int32_t rank = local == nullptr ? 0 : PalvoEngine_SocialPlatforms_Score_get_rank(local, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_Score_get_rank));
            KovraArray* scores = PalvoEngine_SocialPlatforms_Leaderboard_get_scores(generic, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_Leaderboard_get_scores));
            // Only the number of scores is reported, not the individual entries.
            ScriptTests_GameCenterProbe_PrintBoard(title, maxRange, value, rank, int32_t(NullCheck(scores)->length), MethodOf(ids::kMethod_ScriptTests_GameCenterProbe_PrintBoard));
            // Takes no callback, so nothing here sets m_Answered. The step is already 7, and
            // OnApplicationFocus supplies the go-ahead once focus returns.
            PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ShowAchievementsUI(
                __this->m_Platform, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ShowAchievementsUI));
            return;
        }
        case 7:
        {
            // Taking the answer moves the step to 8, which has no case, so the users are requested
            // only once.
            if (!TakeAnswer(__this))
                return;
            // m_Platform.LoadUsers(new string[] { "D4", "B2" }, OnUsers);
            KovraArray* users = NewArray(ClassOf(ids::kType_System_String), 2);
            StoreReference(users, 0, Literal(ids::kLiteral_GameCenterProbeDan));
            StoreReference(users, 1, Literal(ids::kLiteral_GameCenterProbeBob));
            // Unlike the other requests, this one delivers an array of profiles and no success
            // flag, so it needs its own delegate type and goes to OnUsers rather than OnAnswer.
            auto* callback = As<System_Action_1_PalvoEngine_SocialPlatforms_IUserProfile>(
                NewDelegate(ids::kType_System_Action_1_PalvoEngine_SocialPlatforms_IUserProfile, __this, ids::kMethod_ScriptTests_GameCenterProbe_OnUsers));
            PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_LoadUsers(__this->m_Platform, users, callback,
                                                                               MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_LoadUsers));
            return;
        }
        // Reached with step 8 while the users are loading and with step 9 after they came.
        default: return;
    }
}
