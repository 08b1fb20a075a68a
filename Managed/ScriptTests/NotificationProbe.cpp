// Hand-written translated code of the notification probe.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/Object.h"

using namespace kovra::vm::translated;

namespace
{
namespace ids = kovra::ids;
}

void ScriptTests_NotificationProbe__ctor(ScriptTests_NotificationProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// if (++m_Updates != 10) return;
// for (int i = 0; i < RemoteCount(); ++i) { RemoteNotification n = new RemoteNotification(); BindRemote(n, i);
//     PrintRemote(i + 1, n.alertBody, n.hasAction, n.applicationIconBadgeNumber, n.soundName, n.userInfo); }
// for (int i = 0; i < LocalCount(); ++i) { LocalNotification n = new LocalNotification(); BindLocal(n, i);
//     PrintLocal(i + 1, n.alertBody, n.applicationIconBadgeNumber, n.userInfo); }
// PrintToken(DeviceToken(), RegistrationError());
void ScriptTests_NotificationProbe_Update(ScriptTests_NotificationProbe* __this, const KovraMethodInfo*)
{
    if (++NullCheck(__this)->m_Updates != 10)
        return;
    const int32_t remotes = ScriptTests_NotificationProbe_RemoteCount(MethodOf(ids::kMethod_ScriptTests_NotificationProbe_RemoteCount));
    for (int32_t i = 0; i < remotes; ++i)
    {
        auto* n = As<PalvoEngine_iOS_RemoteNotification>(NewObject(ids::kType_PalvoEngine_iOS_RemoteNotification));
        PalvoEngine_iOS_RemoteNotification__ctor(n, MethodOf(ids::kMethod_PalvoEngine_iOS_RemoteNotification__ctor));
        ScriptTests_NotificationProbe_BindRemote(n, i, MethodOf(ids::kMethod_ScriptTests_NotificationProbe_BindRemote));
        System_String* alert = PalvoEngine_iOS_RemoteNotification_get_alertBody(n, MethodOf(ids::kMethod_PalvoEngine_iOS_RemoteNotification_get_alertBody));
        const bool action = PalvoEngine_iOS_RemoteNotification_get_hasAction(n, MethodOf(ids::kMethod_PalvoEngine_iOS_RemoteNotification_get_hasAction));
        const int32_t badge = PalvoEngine_iOS_RemoteNotification_get_applicationIconBadgeNumber(
            n, MethodOf(ids::kMethod_PalvoEngine_iOS_RemoteNotification_get_applicationIconBadgeNumber));
        System_String* sound = PalvoEngine_iOS_RemoteNotification_get_soundName(n, MethodOf(ids::kMethod_PalvoEngine_iOS_RemoteNotification_get_soundName));
        KovraObject* info = PalvoEngine_iOS_RemoteNotification_get_userInfo(n, MethodOf(ids::kMethod_PalvoEngine_iOS_RemoteNotification_get_userInfo));
        ScriptTests_NotificationProbe_PrintRemote(i + 1, alert, action, badge, sound, info, MethodOf(ids::kMethod_ScriptTests_NotificationProbe_PrintRemote));
    }
    const int32_t locals = ScriptTests_NotificationProbe_LocalCount(MethodOf(ids::kMethod_ScriptTests_NotificationProbe_LocalCount));
    for (int32_t i = 0; i < locals; ++i)
    {
        auto* n = As<PalvoEngine_iOS_LocalNotification>(NewObject(ids::kType_PalvoEngine_iOS_LocalNotification));
        PalvoEngine_iOS_LocalNotification__ctor(n, MethodOf(ids::kMethod_PalvoEngine_iOS_LocalNotification__ctor));
        ScriptTests_NotificationProbe_BindLocal(n, i, MethodOf(ids::kMethod_ScriptTests_NotificationProbe_BindLocal));
        System_String* alert = PalvoEngine_iOS_LocalNotification_get_alertBody(n, MethodOf(ids::kMethod_PalvoEngine_iOS_LocalNotification_get_alertBody));
        const int32_t badge = PalvoEngine_iOS_LocalNotification_get_applicationIconBadgeNumber(
            n, MethodOf(ids::kMethod_PalvoEngine_iOS_LocalNotification_get_applicationIconBadgeNumber));
        KovraObject* info = PalvoEngine_iOS_LocalNotification_get_userInfo(n, MethodOf(ids::kMethod_PalvoEngine_iOS_LocalNotification_get_userInfo));
        ScriptTests_NotificationProbe_PrintLocal(i + 1, alert, badge, info, MethodOf(ids::kMethod_ScriptTests_NotificationProbe_PrintLocal));
    }
    KovraArray* token = ScriptTests_NotificationProbe_DeviceToken(MethodOf(ids::kMethod_ScriptTests_NotificationProbe_DeviceToken));
    System_String* error = ScriptTests_NotificationProbe_RegistrationError(MethodOf(ids::kMethod_ScriptTests_NotificationProbe_RegistrationError));
    ScriptTests_NotificationProbe_PrintToken(token, error, MethodOf(ids::kMethod_ScriptTests_NotificationProbe_PrintToken));
}

void ScriptTests_URLProbe__ctor(ScriptTests_URLProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// if (m_Opened) return; m_Opened = true; Application.OpenURL("http://127.0.0.1:9/a;touch out/palvo-url-ran"); PrintOpened();
void ScriptTests_URLProbe_Update(ScriptTests_URLProbe* __this, const KovraMethodInfo*)
{
    if (NullCheck(__this)->m_Opened)
        return;
    __this->m_Opened = true;
    PalvoEngine_Application_OpenURL(As<System_String>(Literal(ids::kLiteral_URLProbeAddress)), MethodOf(ids::kMethod_PalvoEngine_Application_OpenURL));
    ScriptTests_URLProbe_PrintOpened(MethodOf(ids::kMethod_ScriptTests_URLProbe_PrintOpened));
}
