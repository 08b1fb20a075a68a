// Hand-written translated code of the social platform's records: profiles, the local user,
// achievement descriptions, achievements, scores, leaderboards and ranges, their text forms, and
// the conversions of the game service's native records into them.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

using namespace kovra::vm::translated;

namespace
{
namespace ids = kovra::ids;

// Literals are fetched by id and cast to System_String, which gives the constructors and text
// forms below one way of getting constant strings.
System_String* Text(int32_t literal)
{
    return As<System_String>(Literal(literal));
}

// Just a cast: a string is already an object and needs no box, unlike the values that go through
// Boxed.
System_Object* AsObject(System_String* s)
{
    return As<System_Object>(s);
}

// An object array holds references, so numbers, flags, enums and dates need a box. The class of
// the box comes from the type id and not from T: m_State is an int32_t, yet it is boxed as
// UserState. The id must therefore name a class whose stored form matches T.
template <typename T>
System_Object* Boxed(int32_t type, const T& value)
{
    return As<System_Object>(BoxValue(ClassOf(type), value));
}

// string.Concat(object[]) of the sequence.
System_String* Join(KovraArray* parts)
{
    return System_String_Concat_Object__(parts, MethodOf(ids::kMethod_System_String_Concat_Object__));
}

// The length is fixed when the array is made, so each ToString has to ask for exactly the number
// of pieces it then stores. Adding a piece means raising the count and renumbering the indexes
// after it.
KovraArray* Parts(int32_t count)
{
    return NewArray(ClassOf(ids::kType_System_Object), count);
}

// Elements are written through StoreReference, as in AddToArray, and not by a direct write into
// the array.
void Put(KovraArray* parts, int32_t index, System_Object* value)
{
    StoreReference(parts, index, reinterpret_cast<KovraObject*>(value));
}

// new DateTime(1970, 1, 1, 0, 0, 0, 0, DateTimeKind.Unspecified).AddSeconds(seconds)
System_DateTime UnixDate(int32_t seconds)
{
    // epoch has no value until the DateTime constructor fills it, so that call must come before
    // AddSeconds.
    System_DateTime epoch;
    System_DateTime__ctor_Int32_Int32_Int32_Int32_Int32_Int32_Int32_DateTimeKind(
        &epoch, 1970, 1, 1, 0, 0, 0, 0, 0, MethodOf(ids::kMethod_System_DateTime__ctor_Int32_Int32_Int32_Int32_Int32_Int32_Int32_DateTimeKind));
    // AddSeconds returns a new date. The count is signed: 86400 gives 2 January 1970, -86400 gives
    // 31 December 1969, and the largest int32_t falls on 19 January 2038. A double holds each
    // int32_t exactly, so the cast loses nothing.
    return System_DateTime_AddSeconds(&epoch, double(seconds), MethodOf(ids::kMethod_System_DateTime_AddSeconds));
}

// Takes void* so that the constructors of different record types can share it. A record runs it
// once, in its fullest constructor; the shorter constructors reach it by delegating.
void BaseConstructor(void* object)
{
    System_Object__ctor(As<System_Object>(object), MethodOf(ids::kMethod_System_Object__ctor));
}
}

// ---- Range ---------------------------------------------------------------------------------------
void PalvoEngine_SocialPlatforms_Range__ctor(PalvoEngine_SocialPlatforms_Range* __this, int32_t fromValue, int32_t valueCount, const KovraMethodInfo*)
{
    // The second number is a count and not a last position: the default of a Leaderboard, 1 and
    // 10, means ten entries starting at 1. Both values are stored unchecked, so zero and negative
    // numbers are kept.
    __this->from = fromValue;
    __this->count = valueCount;
}

// ---- UserProfile ---------------------------------------------------------------------------------
// : this("Uninitialized", "0", false, UserState.Offline, new Texture2D(32, 32))
void PalvoEngine_SocialPlatforms_UserProfile__ctor_0(PalvoEngine_SocialPlatforms_UserProfile* __this, const KovraMethodInfo*)
{
    // NewObject supplies the object and its constructor is called separately, the pattern used for
    // each object made here. A new texture is made per call, so default profiles do not share one.
    auto* image = As<PalvoEngine_Texture2D>(NewObject(ids::kType_PalvoEngine_Texture2D));
    PalvoEngine_Texture2D__ctor_Int32_Int32(image, 32, 32, MethodOf(ids::kMethod_PalvoEngine_Texture2D__ctor_Int32_Int32));
    // The 3 is UserState.Offline, which the profile holds as a plain int32_t.
    PalvoEngine_SocialPlatforms_UserProfile__ctor_String_String_Boolean_UserState_Texture2D(
        __this, Text(ids::kLiteral_SocialProfileName), Text(ids::kLiteral_SocialProfileID), false, 3, image,
        MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_UserProfile__ctor_String_String_Boolean_UserState_Texture2D));
}

// The profile keeps the pointers it is given: strings and texture are not copied, and null is
// accepted for each of them. The state is an int32_t and is not checked against the enum.
void PalvoEngine_SocialPlatforms_UserProfile__ctor_String_String_Boolean_UserState_Texture2D(PalvoEngine_SocialPlatforms_UserProfile* __this,
                                                                                            System_String* name, System_String* id, bool friend_,
                                                                                            int32_t state, PalvoEngine_Texture2D* image,
                                                                                            const KovraMethodInfo*)
{
    BaseConstructor(__this);
    // The null check sits on the first write and the later ones rely on it, so it has to stay
    // first.
    NullCheck(__this)->m_UserName = name;
    __this->m_ID = id;
    __this->m_IsFriend = friend_;
    __this->m_State = state;
    __this->m_Image = image;
}

// id + " - " + userName + " - " + isFriend + " - " + state
System_String* PalvoEngine_SocialPlatforms_UserProfile_ToString(PalvoEngine_SocialPlatforms_UserProfile* __this, const KovraMethodInfo*)
{
    // Four values with three separators make seven pieces; the image is left out. A default
    // profile reads "0 - Uninitialized - False - Offline".
    NullCheck(__this);
    KovraArray* parts = Parts(7);
    Put(parts, 0, AsObject(__this->m_ID));
    Put(parts, 1, AsObject(Text(ids::kLiteral_SocialSeparator)));
    Put(parts, 2, AsObject(__this->m_UserName));
    Put(parts, 3, AsObject(Text(ids::kLiteral_SocialSeparator)));
    Put(parts, 4, Boxed(ids::kType_System_Boolean, __this->m_IsFriend));
    Put(parts, 5, AsObject(Text(ids::kLiteral_SocialSeparator)));
    // The box is a UserState rather than an Int32, so that the text shows the enum's name, Offline
    // for 3, and not the number.
    Put(parts, 6, Boxed(ids::kType_PalvoEngine_SocialPlatforms_UserState, __this->m_State));
    return Join(parts);
}

void PalvoEngine_SocialPlatforms_UserProfile_SetUserName(PalvoEngine_SocialPlatforms_UserProfile* __this, System_String* name, const KovraMethodInfo*)
{
    NullCheck(__this)->m_UserName = name;
}

void PalvoEngine_SocialPlatforms_UserProfile_SetUserID(PalvoEngine_SocialPlatforms_UserProfile* __this, System_String* id, const KovraMethodInfo*)
{
    NullCheck(__this)->m_ID = id;
}

// Replaces the reference alone; the former texture is not destroyed here.
void PalvoEngine_SocialPlatforms_UserProfile_SetImage(PalvoEngine_SocialPlatforms_UserProfile* __this, PalvoEngine_Texture2D* image, const KovraMethodInfo*)
{
    NullCheck(__this)->m_Image = image;
}

System_String* PalvoEngine_SocialPlatforms_UserProfile_get_userName(PalvoEngine_SocialPlatforms_UserProfile* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_UserName;
}

System_String* PalvoEngine_SocialPlatforms_UserProfile_get_id(PalvoEngine_SocialPlatforms_UserProfile* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_ID;
}

bool PalvoEngine_SocialPlatforms_UserProfile_get_isFriend(PalvoEngine_SocialPlatforms_UserProfile* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_IsFriend;
}

int32_t PalvoEngine_SocialPlatforms_UserProfile_get_state(PalvoEngine_SocialPlatforms_UserProfile* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_State;
}

PalvoEngine_Texture2D* PalvoEngine_SocialPlatforms_UserProfile_get_image(PalvoEngine_SocialPlatforms_UserProfile* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_Image;
}

// ---- LocalUser -----------------------------------------------------------------------------------
void PalvoEngine_SocialPlatforms_LocalUser__ctor(PalvoEngine_SocialPlatforms_LocalUser* __this, const KovraMethodInfo*)
{
    // The profile part is built before the fields of LocalUser: this call runs the object
    // constructor and sets the default name, id, state and texture.
    PalvoEngine_SocialPlatforms_UserProfile__ctor_0(__this, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_UserProfile__ctor_0));
    // An empty array rather than null, so a caller that reads the friends of a new user finds a
    // length of 0.
    NullCheck(__this)->m_Friends = NewArray(ClassOf(ids::kType_PalvoEngine_SocialPlatforms_UserProfile), 0);
    __this->m_Authenticated = false;
    __this->m_Underage = false;
}

// The array itself is kept, so later changes to its elements by the caller show up through
// get_friends. The null check concerns __this; a null array is stored as it is.
void PalvoEngine_SocialPlatforms_LocalUser_SetFriends(PalvoEngine_SocialPlatforms_LocalUser* __this, KovraArray* friends, const KovraMethodInfo*)
{
    NullCheck(__this)->m_Friends = friends;
}

// The authenticated flag, the underage flag and the friends are independent: setting one neither
// clears nor fills the others.
void PalvoEngine_SocialPlatforms_LocalUser_SetAuthenticated(PalvoEngine_SocialPlatforms_LocalUser* __this, bool value, const KovraMethodInfo*)
{
    NullCheck(__this)->m_Authenticated = value;
}

void PalvoEngine_SocialPlatforms_LocalUser_SetUnderage(PalvoEngine_SocialPlatforms_LocalUser* __this, bool value, const KovraMethodInfo*)
{
    NullCheck(__this)->m_Underage = value;
}

KovraArray* PalvoEngine_SocialPlatforms_LocalUser_get_friends(PalvoEngine_SocialPlatforms_LocalUser* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_Friends;
}

bool PalvoEngine_SocialPlatforms_LocalUser_get_authenticated(PalvoEngine_SocialPlatforms_LocalUser* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_Authenticated;
}

bool PalvoEngine_SocialPlatforms_LocalUser_get_underage(PalvoEngine_SocialPlatforms_LocalUser* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_Underage;
}

// ---- AchievementDescription ----------------------------------------------------------------------
void PalvoEngine_SocialPlatforms_AchievementDescription__ctor(PalvoEngine_SocialPlatforms_AchievementDescription* __this, System_String* id,
                                                             System_String* title, PalvoEngine_Texture2D* image, System_String* achievedDescription,
                                                             System_String* unachievedDescription, bool hidden, int32_t points, const KovraMethodInfo*)
{
    BaseConstructor(__this);
    // The id goes through its setter, which null-checks __this; the direct writes after it rely on
    // that check.
    PalvoEngine_SocialPlatforms_AchievementDescription_set_id(__this, id, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_AchievementDescription_set_id));
    __this->m_Title = title;
    __this->m_Image = image;
    __this->m_AchievedDescription = achievedDescription;
    __this->m_UnachievedDescription = unachievedDescription;
    __this->m_Hidden = hidden;
    __this->m_Points = points;
}

// id + " - " + title + " - " + achievedDescription + " - " + unachievedDescription + " - " + points + " - " + hidden
System_String* PalvoEngine_SocialPlatforms_AchievementDescription_ToString(PalvoEngine_SocialPlatforms_AchievementDescription* __this, const KovraMethodInfo*)
{
    // Six values with five separators make eleven pieces. The points are printed before the hidden
    // flag, the reverse of the constructor's parameters, and the image is left out. A text could
    // read "a1 - Winner - Won - Not yet - 10 - False".
    NullCheck(__this);
    KovraArray* parts = Parts(11);
    Put(parts, 0, AsObject(__this->m_ID));
    Put(parts, 1, AsObject(Text(ids::kLiteral_SocialSeparator)));
    Put(parts, 2, AsObject(__this->m_Title));
    Put(parts, 3, AsObject(Text(ids::kLiteral_SocialSeparator)));
    Put(parts, 4, AsObject(__this->m_AchievedDescription));
    Put(parts, 5, AsObject(Text(ids::kLiteral_SocialSeparator)));
    Put(parts, 6, AsObject(__this->m_UnachievedDescription));
    Put(parts, 7, AsObject(Text(ids::kLiteral_SocialSeparator)));
    Put(parts, 8, Boxed(ids::kType_System_Int32, __this->m_Points));
    Put(parts, 9, AsObject(Text(ids::kLiteral_SocialSeparator)));
    Put(parts, 10, Boxed(ids::kType_System_Boolean, __this->m_Hidden));
    return Join(parts);
}

// Besides the id, the image is the one part with a setter here; the other fields are written by
// the constructor.
void PalvoEngine_SocialPlatforms_AchievementDescription_SetImage(PalvoEngine_SocialPlatforms_AchievementDescription* __this, PalvoEngine_Texture2D* image,
                                                                const KovraMethodInfo*)
{
    NullCheck(__this)->m_Image = image;
}

System_String* PalvoEngine_SocialPlatforms_AchievementDescription_get_id(PalvoEngine_SocialPlatforms_AchievementDescription* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_ID;
}

// The constructor uses this setter too, so a check or conversion added here also applies to new
// descriptions.
void PalvoEngine_SocialPlatforms_AchievementDescription_set_id(PalvoEngine_SocialPlatforms_AchievementDescription* __this, System_String* value,
                                                              const KovraMethodInfo*)
{
    NullCheck(__this)->m_ID = value;
}

System_String* PalvoEngine_SocialPlatforms_AchievementDescription_get_title(PalvoEngine_SocialPlatforms_AchievementDescription* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_Title;
}

PalvoEngine_Texture2D* PalvoEngine_SocialPlatforms_AchievementDescription_get_image(PalvoEngine_SocialPlatforms_AchievementDescription* __this,
                                                                                   const KovraMethodInfo*)
{
    return NullCheck(__this)->m_Image;
}

System_String* PalvoEngine_SocialPlatforms_AchievementDescription_get_achievedDescription(PalvoEngine_SocialPlatforms_AchievementDescription* __this,
                                                                                         const KovraMethodInfo*)
{
    return NullCheck(__this)->m_AchievedDescription;
}

System_String* PalvoEngine_SocialPlatforms_AchievementDescription_get_unachievedDescription(PalvoEngine_SocialPlatforms_AchievementDescription* __this,
                                                                                           const KovraMethodInfo*)
{
    return NullCheck(__this)->m_UnachievedDescription;
}

bool PalvoEngine_SocialPlatforms_AchievementDescription_get_hidden(PalvoEngine_SocialPlatforms_AchievementDescription* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_Hidden;
}

int32_t PalvoEngine_SocialPlatforms_AchievementDescription_get_points(PalvoEngine_SocialPlatforms_AchievementDescription* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_Points;
}

// ---- Achievement ---------------------------------------------------------------------------------
void PalvoEngine_SocialPlatforms_Achievement__ctor_String_Double_Boolean_Boolean_DateTime(PalvoEngine_SocialPlatforms_Achievement* __this, System_String* id,
                                                                                         double percentCompleted, bool completed, bool hidden,
                                                                                         System_DateTime lastReportedDate, const KovraMethodInfo*)
{
    BaseConstructor(__this);
    // The id and the percentage pass through their setters, so those setters govern new records as
    // well. The completed flag is not derived from the percentage: 100 percent with completed
    // false is stored just like that.
    PalvoEngine_SocialPlatforms_Achievement_set_id(__this, id, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_Achievement_set_id));
    PalvoEngine_SocialPlatforms_Achievement_set_percentCompleted(__this, percentCompleted,
                                                                 MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_Achievement_set_percentCompleted));
    __this->m_Completed = completed;
    __this->m_Hidden = hidden;
    __this->m_LastReportedDate = lastReportedDate;
}

// : this(id, percent, false, false, DateTime.MinValue)
void PalvoEngine_SocialPlatforms_Achievement__ctor_String_Double(PalvoEngine_SocialPlatforms_Achievement* __this, System_String* id, double percent,
                                                                 const KovraMethodInfo*)
{
    // MinValue is a static field of the DateTime class and is copied out by value. In .NET it is
    // midnight on 1 January of the year 1, and it becomes the report date of a record made from
    // just an id and a percentage.
    const System_DateTime minimum = StaticFields<System_DateTime_StaticFields>(ClassOf(ids::kType_System_DateTime))->MinValue;
    PalvoEngine_SocialPlatforms_Achievement__ctor_String_Double_Boolean_Boolean_DateTime(
        __this, id, percent, false, false, minimum, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_Achievement__ctor_String_Double_Boolean_Boolean_DateTime));
}

// : this("unknown", 0.0)
void PalvoEngine_SocialPlatforms_Achievement__ctor_0(PalvoEngine_SocialPlatforms_Achievement* __this, const KovraMethodInfo*)
{
    // The constructors form a chain: this one calls the form with id and percentage, which calls
    // the form with five values, and that last one alone runs the object constructor and writes
    // the fields.
    PalvoEngine_SocialPlatforms_Achievement__ctor_String_Double(__this, Text(ids::kLiteral_SocialAchievementID), 0.0,
                                                                MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_Achievement__ctor_String_Double));
}

// id + " - " + percentCompleted + " - " + completed + " - " + hidden + " - " + lastReportedDate
System_String* PalvoEngine_SocialPlatforms_Achievement_ToString(PalvoEngine_SocialPlatforms_Achievement* __this, const KovraMethodInfo*)
{
    // Five values with four separators make nine pieces. Id "a1", 50 percent and both flags false
    // give a text that starts "a1 - 50 - False - False - " and ends with the date.
    NullCheck(__this);
    KovraArray* parts = Parts(9);
    Put(parts, 0, AsObject(__this->m_ID));
    Put(parts, 1, AsObject(Text(ids::kLiteral_SocialSeparator)));
    Put(parts, 2, Boxed(ids::kType_System_Double, __this->m_PercentCompleted));
    Put(parts, 3, AsObject(Text(ids::kLiteral_SocialSeparator)));
    Put(parts, 4, Boxed(ids::kType_System_Boolean, __this->m_Completed));
    Put(parts, 5, AsObject(Text(ids::kLiteral_SocialSeparator)));
    // Both flags print as a bare True or False, so their order, completed and then hidden, is what
    // tells them apart.
    Put(parts, 6, Boxed(ids::kType_System_Boolean, __this->m_Hidden));
    Put(parts, 7, AsObject(Text(ids::kLiteral_SocialSeparator)));
    Put(parts, 8, Boxed(ids::kType_System_DateTime, __this->m_LastReportedDate));
    return Join(parts);
}

System_String* PalvoEngine_SocialPlatforms_Achievement_get_id(PalvoEngine_SocialPlatforms_Achievement* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_ID;
}

void PalvoEngine_SocialPlatforms_Achievement_set_id(PalvoEngine_SocialPlatforms_Achievement* __this, System_String* value, const KovraMethodInfo*)
{
    NullCheck(__this)->m_ID = value;
}

double PalvoEngine_SocialPlatforms_Achievement_get_percentCompleted(PalvoEngine_SocialPlatforms_Achievement* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_PercentCompleted;
}

// The value is not limited to 0 to 100 and m_Completed is not touched, so setting 100 here does
// not mark the achievement as completed.
void PalvoEngine_SocialPlatforms_Achievement_set_percentCompleted(PalvoEngine_SocialPlatforms_Achievement* __this, double value, const KovraMethodInfo*)
{
    NullCheck(__this)->m_PercentCompleted = value;
}

bool PalvoEngine_SocialPlatforms_Achievement_get_completed(PalvoEngine_SocialPlatforms_Achievement* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_Completed;
}

bool PalvoEngine_SocialPlatforms_Achievement_get_hidden(PalvoEngine_SocialPlatforms_Achievement* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_Hidden;
}

System_DateTime PalvoEngine_SocialPlatforms_Achievement_get_lastReportedDate(PalvoEngine_SocialPlatforms_Achievement* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_LastReportedDate;
}

// ---- Score ---------------------------------------------------------------------------------------
// : this(leaderboardID, value, "0", DateTime.Now, "", -1)
void PalvoEngine_SocialPlatforms_Score__ctor_String_Int64(PalvoEngine_SocialPlatforms_Score* __this, System_String* leaderboardID, int64_t value,
                                                          const KovraMethodInfo*)
{
    // The clock is read once per score, so a score made this way carries the local time of its
    // construction.
    const System_DateTime now = System_DateTime_get_Now(MethodOf(ids::kMethod_System_DateTime_get_Now));
    // The user id is the literal that a default profile has as its id, so a new score and a new
    // profile agree on it. The rank starts at -1, a number that no position counted from 0 or 1
    // can have.
    PalvoEngine_SocialPlatforms_Score__ctor_String_Int64_String_DateTime_String_Int32(
        __this, leaderboardID, value, Text(ids::kLiteral_SocialProfileID), now, Text(ids::kLiteral_EmptyText), -1,
        MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_Score__ctor_String_Int64_String_DateTime_String_Int32));
}

void PalvoEngine_SocialPlatforms_Score__ctor_String_Int64_String_DateTime_String_Int32(PalvoEngine_SocialPlatforms_Score* __this,
                                                                                      System_String* leaderboardID, int64_t value, System_String* userID,
                                                                                      System_DateTime date, System_String* formattedValue, int32_t rank,
                                                                                      const KovraMethodInfo*)
{
    BaseConstructor(__this);
    // The board id and the value go through their setters, which null-check __this; the four
    // direct writes that follow rely on that.
    PalvoEngine_SocialPlatforms_Score_set_leaderboardID(__this, leaderboardID, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_Score_set_leaderboardID));
    PalvoEngine_SocialPlatforms_Score_set_value(__this, value, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_Score_set_value));
    __this->m_UserID = userID;
    __this->m_Date = date;
    // The text form is taken as given and not derived from value, so a later set_value leaves it
    // unchanged.
    __this->m_FormattedValue = formattedValue;
    __this->m_Rank = rank;
}

// "Rank: '" + rank + "' Value: '" + value + "' Category: '" + leaderboardID + "' PlayerID: '" + userID + "' Date: '" + date + "'"
System_String* PalvoEngine_SocialPlatforms_Score_ToString(PalvoEngine_SocialPlatforms_Score* __this, const KovraMethodInfo*)
{
    // The labels carry the quotes, so labels and values alternate and the last piece closes the
    // final quote. Rank 3, value 1500, board "lb" and user "7" begin "Rank: '3' Value: '1500'
    // Category: 'lb' PlayerID: '7'". m_FormattedValue is not printed.
    NullCheck(__this);
    KovraArray* parts = Parts(11);
    Put(parts, 0, AsObject(Text(ids::kLiteral_ScoreRankLabel)));
    Put(parts, 1, Boxed(ids::kType_System_Int32, __this->m_Rank));
    Put(parts, 2, AsObject(Text(ids::kLiteral_ScoreValueLabel)));
    // The box is an Int64 to match the field; values built by ToScore can lie outside the range of
    // an Int32.
    Put(parts, 3, Boxed(ids::kType_System_Int64, __this->m_Value));
    Put(parts, 4, AsObject(Text(ids::kLiteral_ScoreCategoryLabel)));
    Put(parts, 5, AsObject(__this->m_LeaderboardID));
    Put(parts, 6, AsObject(Text(ids::kLiteral_ScorePlayerLabel)));
    Put(parts, 7, AsObject(__this->m_UserID));
    Put(parts, 8, AsObject(Text(ids::kLiteral_ScoreDateLabel)));
    Put(parts, 9, Boxed(ids::kType_System_DateTime, __this->m_Date));
    Put(parts, 10, AsObject(Text(ids::kLiteral_SocialTextEnd)));
    return Join(parts);
}

System_String* PalvoEngine_SocialPlatforms_Score_get_leaderboardID(PalvoEngine_SocialPlatforms_Score* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_LeaderboardID;
}

void PalvoEngine_SocialPlatforms_Score_set_leaderboardID(PalvoEngine_SocialPlatforms_Score* __this, System_String* value, const KovraMethodInfo*)
{
    NullCheck(__this)->m_LeaderboardID = value;
}

int64_t PalvoEngine_SocialPlatforms_Score_get_value(PalvoEngine_SocialPlatforms_Score* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_Value;
}

void PalvoEngine_SocialPlatforms_Score_set_value(PalvoEngine_SocialPlatforms_Score* __this, int64_t value, const KovraMethodInfo*)
{
    NullCheck(__this)->m_Value = value;
}

System_DateTime PalvoEngine_SocialPlatforms_Score_get_date(PalvoEngine_SocialPlatforms_Score* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_Date;
}

System_String* PalvoEngine_SocialPlatforms_Score_get_formattedValue(PalvoEngine_SocialPlatforms_Score* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_FormattedValue;
}

System_String* PalvoEngine_SocialPlatforms_Score_get_userID(PalvoEngine_SocialPlatforms_Score* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_UserID;
}

int32_t PalvoEngine_SocialPlatforms_Score_get_rank(PalvoEngine_SocialPlatforms_Score* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_Rank;
}

// ---- Leaderboard ---------------------------------------------------------------------------------
void PalvoEngine_SocialPlatforms_Leaderboard__ctor(PalvoEngine_SocialPlatforms_Leaderboard* __this, const KovraMethodInfo*)
{
    BaseConstructor(__this);
    // One placeholder string serves as the board's id, as its title and as the board id of the
    // local score. These are separate fields from then on: a later set_id changes neither the
    // title nor the score.
    System_String* placeholder = Text(ids::kLiteral_SocialLeaderboardID);
    PalvoEngine_SocialPlatforms_Leaderboard_set_id(__this, placeholder, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_Leaderboard_set_id));
    // Both scopes are handled as plain integers; ToString boxes them with their enum types.
    PalvoEngine_SocialPlatforms_Leaderboard_set_userScope(__this, 0, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_Leaderboard_set_userScope));
    // The local has no value until the constructor fills it; set_range then copies it into the
    // board.
    PalvoEngine_SocialPlatforms_Range range;
    PalvoEngine_SocialPlatforms_Range__ctor(&range, 1, 10, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_Range__ctor));
    PalvoEngine_SocialPlatforms_Leaderboard_set_range(__this, range, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_Leaderboard_set_range));
    PalvoEngine_SocialPlatforms_Leaderboard_set_timeScope(__this, 2, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_Leaderboard_set_timeScope));
    __this->m_Loading = false;
    auto* score = As<PalvoEngine_SocialPlatforms_Score>(NewObject(ids::kType_PalvoEngine_SocialPlatforms_Score));
    PalvoEngine_SocialPlatforms_Score__ctor_String_Int64(score, placeholder, 0, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_Score__ctor_String_Int64));
    // The field is a general KovraObject pointer, hence the cast. SetLocalScore and
    // get_localUserScore use the same type, so a caller has to cast the result back before reading
    // the members of a Score.
    __this->m_LocalUserScore = reinterpret_cast<KovraObject*>(score);
    __this->m_MaxRange = 0;
    // Empty arrays instead of null matter to ToString, which null-checks m_Scores and m_UserIDs to
    // read their lengths.
    __this->m_Scores = NewArray(ClassOf(ids::kType_PalvoEngine_SocialPlatforms_Score), 0);
    __this->m_Title = placeholder;
    __this->m_UserIDs = NewArray(ClassOf(ids::kType_System_String), 0);
}

// "ID: '" + id + "' Title: '" + title + "' Loading: '" + loading + "' Range: [" + range.from + "," + range.count +
// "] MaxRange: '" + maxRange + "' Scores: '" + scores.Length + "' UserScope: '" + userScope + "' TimeScope: '" + timeScope +
// "' UserFilter: '" + userIDs.Length + "'"
System_String* PalvoEngine_SocialPlatforms_Leaderboard_ToString(PalvoEngine_SocialPlatforms_Leaderboard* __this, const KovraMethodInfo*)
{
    // Ten values between eleven labels make 21 pieces, with labels at the even indexes and values
    // at the odd ones. Scores and user filter appear as lengths, and the local user's score is not
    // printed. A new board shows "Range: [1,10] MaxRange: '0' Scores: '0'".
    NullCheck(__this);
    KovraArray* parts = Parts(21);
    Put(parts, 0, AsObject(Text(ids::kLiteral_LeaderboardIDLabel)));
    Put(parts, 1, AsObject(__this->m_ID));
    Put(parts, 2, AsObject(Text(ids::kLiteral_LeaderboardTitleLabel)));
    Put(parts, 3, AsObject(__this->m_Title));
    Put(parts, 4, AsObject(Text(ids::kLiteral_LeaderboardLoadingLabel)));
    Put(parts, 5, Boxed(ids::kType_System_Boolean, __this->m_Loading));
    Put(parts, 6, AsObject(Text(ids::kLiteral_LeaderboardRangeLabel)));
    Put(parts, 7, Boxed(ids::kType_System_Int32, __this->m_Range.from));
    Put(parts, 8, AsObject(Text(ids::kLiteral_LeaderboardCountLabel)));
    Put(parts, 9, Boxed(ids::kType_System_Int32, __this->m_Range.count));
    Put(parts, 10, AsObject(Text(ids::kLiteral_LeaderboardMaxRangeLabel)));
    // The box is a UInt32 to match the field; as an Int32 the value 4294967295 would print as -1.
    Put(parts, 11, Boxed(ids::kType_System_UInt32, __this->m_MaxRange));
    Put(parts, 12, AsObject(Text(ids::kLiteral_LeaderboardScoresLabel)));
    // The check is needed because SetScores stores whatever pointer it is given, null included.
    // The length is cast to int32_t to fit the Int32 box.
    Put(parts, 13, Boxed(ids::kType_System_Int32, int32_t(NullCheck(__this->m_Scores)->length)));
    Put(parts, 14, AsObject(Text(ids::kLiteral_LeaderboardUserScopeLabel)));
    Put(parts, 15, Boxed(ids::kType_PalvoEngine_SocialPlatforms_UserScope, __this->m_UserScope));
    Put(parts, 16, AsObject(Text(ids::kLiteral_LeaderboardTimeScopeLabel)));
    Put(parts, 17, Boxed(ids::kType_PalvoEngine_SocialPlatforms_TimeScope, __this->m_TimeScope));
    Put(parts, 18, AsObject(Text(ids::kLiteral_LeaderboardFilterLabel)));
    Put(parts, 19, Boxed(ids::kType_System_Int32, int32_t(NullCheck(__this->m_UserIDs)->length)));
    Put(parts, 20, AsObject(Text(ids::kLiteral_SocialTextEnd)));
    return Join(parts);
}

void PalvoEngine_SocialPlatforms_Leaderboard_SetLocalScore(PalvoEngine_SocialPlatforms_Leaderboard* __this, KovraObject* score, const KovraMethodInfo*)
{
    NullCheck(__this)->m_LocalUserScore = score;
}

// The maximum is independent of m_Range and of the number of scores; nothing is adjusted or
// compared when it changes.
void PalvoEngine_SocialPlatforms_Leaderboard_SetMaxRange(PalvoEngine_SocialPlatforms_Leaderboard* __this, uint32_t maxRange, const KovraMethodInfo*)
{
    NullCheck(__this)->m_MaxRange = maxRange;
}

// Keeps the array itself in place of the empty one from the constructor. Its length is not
// compared with m_Range.count or m_MaxRange.
void PalvoEngine_SocialPlatforms_Leaderboard_SetScores(PalvoEngine_SocialPlatforms_Leaderboard* __this, KovraArray* scores, const KovraMethodInfo*)
{
    NullCheck(__this)->m_Scores = scores;
}

void PalvoEngine_SocialPlatforms_Leaderboard_SetTitle(PalvoEngine_SocialPlatforms_Leaderboard* __this, System_String* title, const KovraMethodInfo*)
{
    NullCheck(__this)->m_Title = title;
}

// Returns the stored array and not a copy, so writing to its elements changes the board's filter.
KovraArray* PalvoEngine_SocialPlatforms_Leaderboard_GetUserFilter(PalvoEngine_SocialPlatforms_Leaderboard* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_UserIDs;
}

System_String* PalvoEngine_SocialPlatforms_Leaderboard_get_id(PalvoEngine_SocialPlatforms_Leaderboard* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_ID;
}

void PalvoEngine_SocialPlatforms_Leaderboard_set_id(PalvoEngine_SocialPlatforms_Leaderboard* __this, System_String* value, const KovraMethodInfo*)
{
    NullCheck(__this)->m_ID = value;
}

int32_t PalvoEngine_SocialPlatforms_Leaderboard_get_userScope(PalvoEngine_SocialPlatforms_Leaderboard* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_UserScope;
}

void PalvoEngine_SocialPlatforms_Leaderboard_set_userScope(PalvoEngine_SocialPlatforms_Leaderboard* __this, int32_t value, const KovraMethodInfo*)
{
    NullCheck(__this)->m_UserScope = value;
}

// The range is returned by value: changing the copy has no effect until it goes back through
// set_range.
PalvoEngine_SocialPlatforms_Range PalvoEngine_SocialPlatforms_Leaderboard_get_range(PalvoEngine_SocialPlatforms_Leaderboard* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_Range;
}

void PalvoEngine_SocialPlatforms_Leaderboard_set_range(PalvoEngine_SocialPlatforms_Leaderboard* __this, PalvoEngine_SocialPlatforms_Range value,
                                                       const KovraMethodInfo*)
{
    NullCheck(__this)->m_Range = value;
}

int32_t PalvoEngine_SocialPlatforms_Leaderboard_get_timeScope(PalvoEngine_SocialPlatforms_Leaderboard* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_TimeScope;
}

void PalvoEngine_SocialPlatforms_Leaderboard_set_timeScope(PalvoEngine_SocialPlatforms_Leaderboard* __this, int32_t value, const KovraMethodInfo*)
{
    NullCheck(__this)->m_TimeScope = value;
}

bool PalvoEngine_SocialPlatforms_Leaderboard_get_loading(PalvoEngine_SocialPlatforms_Leaderboard* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_Loading;
}

KovraObject* PalvoEngine_SocialPlatforms_Leaderboard_get_localUserScore(PalvoEngine_SocialPlatforms_Leaderboard* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_LocalUserScore;
}

uint32_t PalvoEngine_SocialPlatforms_Leaderboard_get_maxRange(PalvoEngine_SocialPlatforms_Leaderboard* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_MaxRange;
}

KovraArray* PalvoEngine_SocialPlatforms_Leaderboard_get_scores(PalvoEngine_SocialPlatforms_Leaderboard* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_Scores;
}

System_String* PalvoEngine_SocialPlatforms_Leaderboard_get_title(PalvoEngine_SocialPlatforms_Leaderboard* __this, const KovraMethodInfo*)
{
    return NullCheck(__this)->m_Title;
}

// ---- the native records --------------------------------------------------------------------------
// new UserProfile(userName, userID, isFriend == 1, UserState.Offline, image)
PalvoEngine_SocialPlatforms_UserProfile* PalvoEngine_SocialPlatforms_GameCenter_GcUserProfileData_ToUserProfile(
    PalvoEngine_SocialPlatforms_GameCenter_GcUserProfileData* __this, const KovraMethodInfo*)
{
    auto* profile = As<PalvoEngine_SocialPlatforms_UserProfile>(NewObject(ids::kType_PalvoEngine_SocialPlatforms_UserProfile));
    // isFriend must be exactly 1 to count as true, whereas the flags of the achievement records
    // accept any value but 0. The state is 3 for each converted profile and is not taken from the
    // record.
    PalvoEngine_SocialPlatforms_UserProfile__ctor_String_String_Boolean_UserState_Texture2D(
        profile, __this->userName, __this->userID, __this->isFriend == 1, 3, __this->image,
        MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_UserProfile__ctor_String_String_Boolean_UserState_Texture2D));
    return profile;
}

// if (array == null) throws; index outside: Debug.Log(message), else array[index] = ToUserProfile()
void PalvoEngine_SocialPlatforms_GameCenter_GcUserProfileData_AddToArray(PalvoEngine_SocialPlatforms_GameCenter_GcUserProfileData* __this,
                                                                        KovraArray** array, int32_t number, const KovraMethodInfo*)
{
    KovraArray* target = NullCheck(*array);
    // Both sides are widened to int64_t, so the comparison does not depend on the signedness of
    // length. With a length of 4, index 3 is accepted, while 4 and -1 are logged.
    if (number < 0 || int64_t(number) >= int64_t(target->length))
    {
        // An index outside the array does not throw here: the message is logged, the array stays
        // as it is and no profile is created.
        PalvoEngine_Debug_Log(AsObject(Text(ids::kLiteral_ProfileIndexOutOfRange)), MethodOf(ids::kMethod_PalvoEngine_Debug_Log));
        return;
    }
    PalvoEngine_SocialPlatforms_UserProfile* profile = PalvoEngine_SocialPlatforms_GameCenter_GcUserProfileData_ToUserProfile(
        __this, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_GameCenter_GcUserProfileData_ToUserProfile));
    // *array is read again after ToUserProfile has run, so the store goes to the array that the
    // caller's variable refers to at this point.
    StoreReference(*array, number, reinterpret_cast<KovraObject*>(profile));
}

PalvoEngine_SocialPlatforms_AchievementDescription* PalvoEngine_SocialPlatforms_GameCenter_GcAchievementDescriptionData_ToAchievementDescription(
    PalvoEngine_SocialPlatforms_GameCenter_GcAchievementDescriptionData* __this, const KovraMethodInfo*)
{
    auto* description = As<PalvoEngine_SocialPlatforms_AchievementDescription>(NewObject(ids::kType_PalvoEngine_SocialPlatforms_AchievementDescription));
    // The integer flag becomes a bool by comparison with 0, so 2 also counts as hidden. Strings
    // and image are handed over as pointers, so the description shares them with the record.
    PalvoEngine_SocialPlatforms_AchievementDescription__ctor(description, __this->m_Identifier, __this->m_Title, __this->m_Image,
                                                             __this->m_AchievedDescription, __this->m_UnachievedDescription, __this->m_Hidden != 0,
                                                             __this->m_Points, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_AchievementDescription__ctor));
    return description;
}

PalvoEngine_SocialPlatforms_Achievement* PalvoEngine_SocialPlatforms_GameCenter_GcAchievementData_ToAchievement(
    PalvoEngine_SocialPlatforms_GameCenter_GcAchievementData* __this, const KovraMethodInfo*)
{
    // The record holds its date as seconds counted from the start of 1970, while the constructor
    // expects a DateTime.
    const System_DateTime date = UnixDate(__this->m_LastReportedDate);
    auto* achievement = As<PalvoEngine_SocialPlatforms_Achievement>(NewObject(ids::kType_PalvoEngine_SocialPlatforms_Achievement));
    // The completed and hidden flags come from the record and are not worked out from the
    // percentage; any value but 0 counts as true.
    PalvoEngine_SocialPlatforms_Achievement__ctor_String_Double_Boolean_Boolean_DateTime(
        achievement, __this->m_Identifier, __this->m_PercentCompleted, __this->m_Completed != 0, __this->m_Hidden != 0, date,
        MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_Achievement__ctor_String_Double_Boolean_Boolean_DateTime));
    return achievement;
}

// The low half counts as unsigned: value = high * 2^32 + (uint)low.
PalvoEngine_SocialPlatforms_Score* PalvoEngine_SocialPlatforms_GameCenter_GcScoreData_ToScore(PalvoEngine_SocialPlatforms_GameCenter_GcScoreData* __this,
                                                                                             const KovraMethodInfo*)
{
    // The high half is shifted as unsigned, so a negative half does not meet the signed shift
    // rules. The low half is widened through uint32_t so that its top bit adds 2^31 instead of
    // subtracting it: high 1 and low -1 give 4294967296 + 4294967295 = 8589934591. High -1 and low
    // 0 give -4294967296, so negative scores keep their sign.
    const int64_t value = int64_t(uint64_t(int64_t(__this->m_ValueHigh)) << 32) + int64_t(uint32_t(__this->m_ValueLow));
    const System_DateTime date = UnixDate(__this->m_Date);
    auto* score = As<PalvoEngine_SocialPlatforms_Score>(NewObject(ids::kType_PalvoEngine_SocialPlatforms_Score));
    // The category of the record becomes the leaderboardID, which Score_ToString prints under the
    // label Category. The formatted text also comes from the record and is not rebuilt from value.
    PalvoEngine_SocialPlatforms_Score__ctor_String_Int64_String_DateTime_String_Int32(
        score, __this->m_Category, value, __this->m_PlayerID, date, __this->m_FormattedValue, __this->m_Rank,
        MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_Score__ctor_String_Int64_String_DateTime_String_Int32));
    return score;
}
