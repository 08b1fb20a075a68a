// Hand-written translated code of the networking probe.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

#include "libkovra/vm/TranslatedCode.h"

using namespace kovra::vm::translated;

void ScriptTests_NetProbe__ctor(ScriptTests_NetProbe* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// if (!m_Quitting) PrintPlayer(0, player);
void ScriptTests_NetProbe_OnServerInitialized(ScriptTests_NetProbe* __this, PalvoEngine_NetworkPlayer player, const KovraMethodInfo*)
{
    if (!NullCheck(__this)->m_Quitting)
        ScriptTests_NetProbe_PrintPlayer(0, player, MethodOf(kovra::ids::kMethod_ScriptTests_NetProbe_PrintPlayer));
}

// if (!m_Quitting) PrintPlayer(1, player);
void ScriptTests_NetProbe_OnPlayerConnected(ScriptTests_NetProbe* __this, PalvoEngine_NetworkPlayer player, const KovraMethodInfo*)
{
    if (!NullCheck(__this)->m_Quitting)
        ScriptTests_NetProbe_PrintPlayer(1, player, MethodOf(kovra::ids::kMethod_ScriptTests_NetProbe_PrintPlayer));
}

// if (m_Quitting) return; PrintPlayer(2, player); m_Quitting = true; Application.Quit();
void ScriptTests_NetProbe_OnPlayerDisconnected(ScriptTests_NetProbe* __this, PalvoEngine_NetworkPlayer player, const KovraMethodInfo*)
{
    if (NullCheck(__this)->m_Quitting)
        return;
    ScriptTests_NetProbe_PrintPlayer(2, player, MethodOf(kovra::ids::kMethod_ScriptTests_NetProbe_PrintPlayer));
    __this->m_Quitting = true;
    PalvoEngine_Application_Quit(MethodOf(kovra::ids::kMethod_PalvoEngine_Application_Quit));
}

// if (m_Quitting) return; PrintConnected(); m_Quitting = true; Application.Quit();
void ScriptTests_NetProbe_OnConnectedToServer(ScriptTests_NetProbe* __this, const KovraMethodInfo*)
{
    if (NullCheck(__this)->m_Quitting)
        return;
    ScriptTests_NetProbe_PrintConnected(MethodOf(kovra::ids::kMethod_ScriptTests_NetProbe_PrintConnected));
    __this->m_Quitting = true;
    PalvoEngine_Application_Quit(MethodOf(kovra::ids::kMethod_PalvoEngine_Application_Quit));
}

// if (!m_Quitting) PrintCode(3, info);
void ScriptTests_NetProbe_OnDisconnectedFromServer(ScriptTests_NetProbe* __this, int32_t info, const KovraMethodInfo*)
{
    if (!NullCheck(__this)->m_Quitting)
        ScriptTests_NetProbe_PrintCode(3, info, MethodOf(kovra::ids::kMethod_ScriptTests_NetProbe_PrintCode));
}

// if (!m_Quitting) PrintCode(4, error);
void ScriptTests_NetProbe_OnFailedToConnect(ScriptTests_NetProbe* __this, int32_t error, const KovraMethodInfo*)
{
    if (!NullCheck(__this)->m_Quitting)
        ScriptTests_NetProbe_PrintCode(4, error, MethodOf(kovra::ids::kMethod_ScriptTests_NetProbe_PrintCode));
}
