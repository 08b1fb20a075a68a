// Hand-written translated code of the platform-services probe.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Object.h"

using namespace kovra::vm::translated;

namespace
{
namespace ids = kovra::ids;
// Walks through several platform services, one answer at a time. Update is a state machine over
// m_Step: a request hands over a delegate, the delegate sets m_Answered, and a later Update
// consumes that flag, prints the outcome and sends the next request. Begin has to run first,
// because it creates the platform object and starts the first request. Separately, the recorder at
// the end keeps the first answer, the last answer and a count in static fields, coding bools and
// achievement lists as integers.
typedef PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform Platform;

// Views the static block of the managed Display class directly instead of calling an accessor. The
// displays array in it may still be null, which step 5 of Update allows for.
PalvoEngine_Display_StaticFields* DisplayStatics()
{
    return StaticFields<PalvoEngine_Display_StaticFields>(ClassOf(ids::kType_PalvoEngine_Display));
}

// Makes a new delegate per call, bound to this probe and OnAnswer. Sign-in, friends and score
// requests all report through it, so their results land in the same two fields.
System_Action_1_System_Boolean* AnswerCallback(ScriptTests_PlatformProbe* probe)
{
    return As<System_Action_1_System_Boolean>(NewDelegate(ids::kType_System_Action_1_System_Boolean, probe, ids::kMethod_ScriptTests_PlatformProbe_OnAnswer));
}

// Returned as a plain object; the callers that need names or friends view it as LocalUser
// themselves.
KovraObject* LocalUser(Platform* platform)
{
    return PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_get_localUser(
        platform, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_get_localUser));
}
}

// Leaves m_Step and m_Answered alone, so the sequence relies on allocation having zeroed them for
// the first Update to enter step 0.
void ScriptTests_PlatformProbe__ctor(ScriptTests_PlatformProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// NetworkPlayer own = NetworkPlayer.unassigned (this peer, disconnected), other = default;
// PrintNetwork(own, own.ipAddress, own.port, own.guid, other, other.ipAddress, other.port, other.guid, NetworkViewID.unassigned.ToString());
// TouchScreenKeyboard k = TouchScreenKeyboard.Open("hi", TouchScreenKeyboardType.Default, true, false);
// PrintKeyboard(TouchScreenKeyboard.isSupported, k.text, k.active);
// LocalNotification n = new LocalNotification(); n.fireDate = new DateTime(631139040015000000); n.alertBody = null;
// PrintNotification(n.fireDate.Ticks, n.alertBody == null);
// m_Platform = new GameCenterPlatform(); m_Platform.LoadAchievements(OnAchievements);
void ScriptTests_PlatformProbe_Begin(ScriptTests_PlatformProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_NetworkPlayer own = PalvoEngine_NetworkPlayer_get_unassigned(MethodOf(ids::kMethod_PalvoEngine_NetworkPlayer_get_unassigned));
    // Zeroed without a constructor call, which is what default means for a value type in C#. It
    // gives the printout a second player to set against the unassigned one.
    PalvoEngine_NetworkPlayer other = {};
    System_String* ownIP = PalvoEngine_NetworkPlayer_get_ipAddress(&own, MethodOf(ids::kMethod_PalvoEngine_NetworkPlayer_get_ipAddress));
    const int32_t ownPort = PalvoEngine_NetworkPlayer_get_port(&own, MethodOf(ids::kMethod_PalvoEngine_NetworkPlayer_get_port));
    System_String* ownGuid = PalvoEngine_NetworkPlayer_get_guid(&own, MethodOf(ids::kMethod_PalvoEngine_NetworkPlayer_get_guid));
    System_String* otherIP = PalvoEngine_NetworkPlayer_get_ipAddress(&other, MethodOf(ids::kMethod_PalvoEngine_NetworkPlayer_get_ipAddress));
    const int32_t otherPort = PalvoEngine_NetworkPlayer_get_port(&other, MethodOf(ids::kMethod_PalvoEngine_NetworkPlayer_get_port));
    System_String* otherGuid = PalvoEngine_NetworkPlayer_get_guid(&other, MethodOf(ids::kMethod_PalvoEngine_NetworkPlayer_get_guid));
    PalvoEngine_NetworkViewID view = PalvoEngine_NetworkViewID_get_unassigned(MethodOf(ids::kMethod_PalvoEngine_NetworkViewID_get_unassigned));
    System_String* viewText = PalvoEngine_NetworkViewID_ToString(&view, MethodOf(ids::kMethod_PalvoEngine_NetworkViewID_ToString));
    ScriptTests_PlatformProbe_PrintNetwork(own, ownIP, ownPort, ownGuid, other, otherIP, otherPort, otherGuid, viewText,
                                           MethodOf(ids::kMethod_ScriptTests_PlatformProbe_PrintNetwork));

    PalvoEngine_TouchScreenKeyboard* keyboard = PalvoEngine_TouchScreenKeyboard_Open_String_TouchScreenKeyboardType_Boolean_Boolean(
        As<System_String>(Literal(ids::kLiteral_PlatformProbeKeyboardText)), 0, true, false,
        MethodOf(ids::kMethod_PalvoEngine_TouchScreenKeyboard_Open_String_TouchScreenKeyboardType_Boolean_Boolean));
    // Support is only reported and does not decide whether the keyboard is opened. Open has to
    // return an object even where this is false, or the null check below stops Begin.
    const bool supported = PalvoEngine_TouchScreenKeyboard_get_isSupported(MethodOf(ids::kMethod_PalvoEngine_TouchScreenKeyboard_get_isSupported));
    System_String* text = PalvoEngine_TouchScreenKeyboard_get_text(NullCheck(keyboard), MethodOf(ids::kMethod_PalvoEngine_TouchScreenKeyboard_get_text));
    // No second null check is needed, since the keyboard passed one for the text getter.
    const bool active = PalvoEngine_TouchScreenKeyboard_get_active(keyboard, MethodOf(ids::kMethod_PalvoEngine_TouchScreenKeyboard_get_active));
    ScriptTests_PlatformProbe_PrintKeyboard(supported, text, active, MethodOf(ids::kMethod_ScriptTests_PlatformProbe_PrintKeyboard));

    auto* notification = As<PalvoEngine_iOS_LocalNotification>(NewObject(ids::kType_PalvoEngine_iOS_LocalNotification));
    PalvoEngine_iOS_LocalNotification__ctor(notification, MethodOf(ids::kMethod_PalvoEngine_iOS_LocalNotification__ctor));
    System_DateTime date = {};
    // A tick is 100 ns, so the last seven digits, 5000000, are half a second. The fraction shows
    // whether the notification keeps time finer than whole seconds.
    System_DateTime__ctor_Int64(&date, 631139040015000000LL, MethodOf(ids::kMethod_System_DateTime__ctor_Int64));
    PalvoEngine_iOS_LocalNotification_set_fireDate(notification, date, MethodOf(ids::kMethod_PalvoEngine_iOS_LocalNotification_set_fireDate));
    PalvoEngine_iOS_LocalNotification_set_alertBody(notification, nullptr, MethodOf(ids::kMethod_PalvoEngine_iOS_LocalNotification_set_alertBody));
    // Read back from the notification instead of reusing the local date, so the printed ticks have
    // gone through both setter and getter.
    System_DateTime fired = PalvoEngine_iOS_LocalNotification_get_fireDate(notification, MethodOf(ids::kMethod_PalvoEngine_iOS_LocalNotification_get_fireDate));
    const int64_t ticks = System_DateTime_get_Ticks(&fired, MethodOf(ids::kMethod_System_DateTime_get_Ticks));
    System_String* alert = PalvoEngine_iOS_LocalNotification_get_alertBody(notification, MethodOf(ids::kMethod_PalvoEngine_iOS_LocalNotification_get_alertBody));
    // Alert text is reported as a null test, which tells a null body from an empty string.
    ScriptTests_PlatformProbe_PrintNotification(ticks, alert == nullptr, MethodOf(ids::kMethod_ScriptTests_PlatformProbe_PrintNotification));

    auto* platform = As<Platform>(NewObject(ids::kType_PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform));
    PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform__ctor(platform, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform__ctor));
    // Stored in the field because later Updates fetch the platform from there; this local ends
    // with Begin.
    __this->m_Platform = platform;
    // This answer carries an array instead of a bool, so it needs its own delegate type and
    // handler. That handler sets the same m_Answered flag, which lets step 1 go on.
    auto* achievements = As<System_Action_1_PalvoEngine_SocialPlatforms_IAchievement>(
        NewDelegate(ids::kType_System_Action_1_PalvoEngine_SocialPlatforms_IAchievement, __this, ids::kMethod_ScriptTests_PlatformProbe_OnAchievements));
    PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_LoadAchievements(
        platform, achievements, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_LoadAchievements));
}

// m_Answered = true; m_Result = result;
void ScriptTests_PlatformProbe_OnAnswer(ScriptTests_PlatformProbe* __this, bool result, const KovraMethodInfo*)
{
    // Checking the instance once covers both writes. The next answer overwrites m_Result, so the
    // steps print it before they send another request.
    NullCheck(__this)->m_Answered = true;
    __this->m_Result = result;
}

// PrintAchievements(achievements.Length); m_Answered = true;
void ScriptTests_PlatformProbe_OnAchievements(ScriptTests_PlatformProbe* __this, KovraArray* achievements, const KovraMethodInfo*)
{
    // The length is read first, so a null array raises before m_Answered is set and step 1 does
    // not advance. m_Result is left alone, as step 1 does not read it.
    ScriptTests_PlatformProbe_PrintAchievements(int32_t(NullCheck(achievements)->length), MethodOf(ids::kMethod_ScriptTests_PlatformProbe_PrintAchievements));
    NullCheck(__this)->m_Answered = true;
}

// switch (m_Step): 0 Begin; then, each once the previous answer came: Authenticate; print the
// user, LoadFriends; print the friends, ReportScore(1234, "board"); print the report (hide Cube
// when reported); wait for two displays and print the second.
void ScriptTests_PlatformProbe_Update(ScriptTests_PlatformProbe* __this, const KovraMethodInfo*)
{
    // Read before the switch, so in step 0 it still holds the value from before Begin. Only steps
    // 1 to 3 use this local, after Begin has filled the field.
    Platform* platform = NullCheck(__this)->m_Platform;
    switch (__this->m_Step)
    {
        case 0:
            // Advanced before the call, so Begin runs once even if it throws part way.
            __this->m_Step = 1;
            ScriptTests_PlatformProbe_Begin(__this, MethodOf(ids::kMethod_ScriptTests_PlatformProbe_Begin));
            return;
        case 1:
            if (!__this->m_Answered)
                return;
            // The flag must be cleared before the request goes out. If the callback ran inside the
            // call, clearing afterwards would wipe its answer and step 2 would wait forever. The
            // later steps keep the same order.
            __this->m_Answered = false;
            __this->m_Step = 2;
            PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Authenticate(
                platform, LocalUser(platform), AnswerCallback(__this), MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Authenticate));
            return;
        case 2:
        {
            if (!__this->m_Answered)
                return;
            __this->m_Answered = false;
            __this->m_Step = 3;
            // The user is fetched again after sign-in was answered, not kept from step 1, so the
            // properties are read from whatever the platform returns now.
            auto* user = As<PalvoEngine_SocialPlatforms_LocalUser>(LocalUser(platform));
            System_String* name = PalvoEngine_SocialPlatforms_UserProfile_get_userName(user, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_UserProfile_get_userName));
            System_String* id = PalvoEngine_SocialPlatforms_UserProfile_get_id(user, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_UserProfile_get_id));
            const bool underage = PalvoEngine_SocialPlatforms_LocalUser_get_underage(user, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_LocalUser_get_underage));
            // m_Result is the sign-in answer here; the friends request below may replace it.
            ScriptTests_PlatformProbe_PrintSignIn(__this->m_Result, name, id, underage, MethodOf(ids::kMethod_ScriptTests_PlatformProbe_PrintSignIn));
            PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_LoadFriends(
                platform, LocalUser(platform), AnswerCallback(__this), MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_LoadFriends));
            return;
        }
        case 3:
        {
            if (!__this->m_Answered)
                return;
            __this->m_Answered = false;
            __this->m_Step = 4;
            // string[] names = new string[friends.Length]; names[i] = friends[i].userName;
            auto* user = As<PalvoEngine_SocialPlatforms_LocalUser>(LocalUser(platform));
            KovraArray* friends = PalvoEngine_SocialPlatforms_LocalUser_get_friends(user, MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_LocalUser_get_friends));
            // One null check covers the array for the whole loop. An empty list gives count 0, so
            // an empty names array is still printed.
            const int32_t count = int32_t(NullCheck(friends)->length);
            KovraArray* names = NewArray(ClassOf(ids::kType_System_String), count);
            for (int32_t i = 0; i < count; ++i)
            {
                // The elements are loaded as plain objects and viewed as profiles; a null entry is
                // caught by the check before its name is read.
                auto* profile = As<PalvoEngine_SocialPlatforms_UserProfile>(LoadElement<KovraObject*>(friends, i));
                StoreReference(names, i,
                               reinterpret_cast<KovraObject*>(PalvoEngine_SocialPlatforms_UserProfile_get_userName(
                                   NullCheck(profile), MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_UserProfile_get_userName))));
            }
            ScriptTests_PlatformProbe_PrintFriends(__this->m_Result, names, MethodOf(ids::kMethod_ScriptTests_PlatformProbe_PrintFriends));
            // Sent only after the friends line is printed, since its answer reuses m_Result.
            PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ReportScore(platform, 1234, As<System_String>(Literal(ids::kLiteral_PlatformProbeBoard)),
                                                                                 AnswerCallback(__this),
                                                                                 MethodOf(ids::kMethod_PalvoEngine_SocialPlatforms_GameCenter_GameCenterPlatform_ReportScore));
            return;
        }
        case 4:
        {
            if (!__this->m_Answered)
                return;
            __this->m_Answered = false;
            __this->m_Step = 5;
            ScriptTests_PlatformProbe_PrintScore(__this->m_Result, MethodOf(ids::kMethod_ScriptTests_PlatformProbe_PrintScore));
            // A failed report ends the step here with the object left visible. m_Step is already
            // 5, so the wait for displays starts either way.
            if (!__this->m_Result)
                return;
            // transform.Find("Cube").gameObject.SetActive(false);
            PalvoEngine_Transform* transform = PalvoEngine_Component_get_transform(__this, MethodOf(ids::kMethod_PalvoEngine_Component_get_transform));
            // The lookup starts at the probe's own transform, and its result is null-checked
            // before use, so the object must be found there for the step to finish.
            PalvoEngine_Transform* cube = PalvoEngine_Transform_Find(NullCheck(transform), As<System_String>(Literal(ids::kLiteral_PlatformProbeCube)),
                                                                     MethodOf(ids::kMethod_PalvoEngine_Transform_Find));
            PalvoEngine_GameObject* object = PalvoEngine_Component_get_gameObject(NullCheck(cube), MethodOf(ids::kMethod_PalvoEngine_Component_get_gameObject));
            PalvoEngine_GameObject_SetActive(NullCheck(object), false, MethodOf(ids::kMethod_PalvoEngine_GameObject_SetActive));
            return;
        }
        case 5:
        {
            // if (Display.displays.Length >= 2) PrintDisplays(...)
            KovraArray* displays = DisplayStatics()->displays;
            // This step polls instead of waiting for m_Answered. With a null array or one display
            // it returns with m_Step still 5 and looks again on the next Update; with two, index 1
            // below is in range.
            if (displays == nullptr || displays->length < 2)
                return;
            // Moved on before the getters and the print, so the displays line is not repeated on
            // later Updates.
            __this->m_Step = 6;
            auto* second = LoadElement<PalvoEngine_Display*>(displays, 1);
            const int32_t width = PalvoEngine_Display_get_systemWidth(NullCheck(second), MethodOf(ids::kMethod_PalvoEngine_Display_get_systemWidth));
            const int32_t height = PalvoEngine_Display_get_systemHeight(second, MethodOf(ids::kMethod_PalvoEngine_Display_get_systemHeight));
            ScriptTests_PlatformProbe_PrintDisplays(int32_t(displays->length), width, height, MethodOf(ids::kMethod_ScriptTests_PlatformProbe_PrintDisplays));
            return;
        }
        // Step 6 ends up here, so once the displays are printed further Updates do nothing.
        default: return;
    }
}

// ---- PlatformRecorder ----------------------------------------------------------------------------
namespace
{
// Keeps its state in the class's static fields, so the bool and achievement callbacks share one
// record, and nothing in these functions resets it. Answers of true, three achievements and false
// leave s_First = 1, s_Last = 0 and s_Count = 3.
void Record(int32_t answer)
{
    auto* statics = StaticFields<ScriptTests_PlatformRecorder_StaticFields>(ClassOf(ids::kType_ScriptTests_PlatformRecorder));
    // A zero count marks the first answer, so the count may only be raised after this test.
    if (statics->s_Count == 0)
        statics->s_First = answer;
    statics->s_Last = answer;
    statics->s_Count = statics->s_Count + 1;
}
}

void ScriptTests_PlatformRecorder__ctor(ScriptTests_PlatformRecorder* __this, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(ids::kMethod_System_Object__ctor));
}

// if (s_Count == 0) s_First = result ? 1 : 0; s_Last = result ? 1 : 0; s_Count++;
void ScriptTests_PlatformRecorder_OnBool(bool result, const KovraMethodInfo*)
{
    Record(result ? 1 : 0);
}

// The same with 100 + achievements.Length.
void ScriptTests_PlatformRecorder_OnAchievements(KovraArray* achievements, const KovraMethodInfo*)
{
    // The offset keeps list answers apart from the 0 and 1 of OnBool: an empty list records 100,
    // three entries 103. The null check runs before Record, so a null array leaves the record
    // unchanged.
    Record(100 + int32_t(NullCheck(achievements)->length));
}
