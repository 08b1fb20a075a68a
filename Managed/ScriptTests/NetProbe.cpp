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

// if (m_Quitting) return; PrintCode(5, e); if (e == 4) { m_Quitting = true; Application.Quit(); }
void ScriptTests_NetProbe_OnMasterServerEvent(ScriptTests_NetProbe* __this, int32_t e, const KovraMethodInfo*)
{
    if (NullCheck(__this)->m_Quitting)
        return;
    ScriptTests_NetProbe_PrintCode(5, e, MethodOf(kovra::ids::kMethod_ScriptTests_NetProbe_PrintCode));
    if (e == 4)
    {
        __this->m_Quitting = true;
        PalvoEngine_Application_Quit(MethodOf(kovra::ids::kMethod_PalvoEngine_Application_Quit));
    }
}

void ScriptTests_NetBeacon__ctor(ScriptTests_NetBeacon* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// m_Connected = true;
void ScriptTests_NetBeacon_OnPlayerConnected(ScriptTests_NetBeacon* __this, PalvoEngine_NetworkPlayer, const KovraMethodInfo*)
{
    NullCheck(__this)->m_Connected = true;
}

// if (m_Connected && ++m_Updates % 30 == 0) Step(this);
void ScriptTests_NetBeacon_Update(ScriptTests_NetBeacon* __this, const KovraMethodInfo*)
{
    if (!NullCheck(__this)->m_Connected)
        return;
    __this->m_Updates = __this->m_Updates + 1;
    if (__this->m_Updates % 30 == 0)
        ScriptTests_NetBeacon_Step(__this, MethodOf(kovra::ids::kMethod_ScriptTests_NetBeacon_Step));
}

// PrintEcho(text, number, info);
void ScriptTests_NetBeacon_Echo(ScriptTests_NetBeacon* __this, System_String* text, int32_t number, PalvoEngine_NetworkMessageInfo info,
                                const KovraMethodInfo*)
{
    NullCheck(__this);
    ScriptTests_NetBeacon_PrintEcho(text, number, info, MethodOf(kovra::ids::kMethod_ScriptTests_NetBeacon_PrintEcho));
}

void ScriptTests_NetBall__ctor(ScriptTests_NetBall* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// PrintInstantiated(this);
void ScriptTests_NetBall_OnNetworkInstantiate(ScriptTests_NetBall* __this, PalvoEngine_NetworkMessageInfo, const KovraMethodInfo*)
{
    ScriptTests_NetBall_PrintInstantiated(NullCheck(__this), MethodOf(kovra::ids::kMethod_ScriptTests_NetBall_PrintInstantiated));
}

// PrintDestroyed(this);
void ScriptTests_NetBall_OnDestroy(ScriptTests_NetBall* __this, const KovraMethodInfo*)
{
    ScriptTests_NetBall_PrintDestroyed(NullCheck(__this), MethodOf(kovra::ids::kMethod_ScriptTests_NetBall_PrintDestroyed));
}

void ScriptTests_NetSink__ctor(ScriptTests_NetSink* __this, const KovraMethodInfo*)
{
    PalvoEngine_MonoBehaviour__ctor(__this, MethodOf(kovra::ids::kMethod_PalvoEngine_MonoBehaviour__ctor));
}

// m_Total += number;
void ScriptTests_NetSink_Take(ScriptTests_NetSink* __this, int32_t number, System_String*, PalvoEngine_Vector3, const KovraMethodInfo*)
{
    NullCheck(__this)->m_Total = __this->m_Total + number;
}

// m_Total += number;
void ScriptTests_NetSink_Plain(ScriptTests_NetSink* __this, int32_t number, const KovraMethodInfo*)
{
    NullCheck(__this)->m_Total = __this->m_Total + number;
}

// stream.Serialize(ref m_Total);
void ScriptTests_NetSink_OnSerializeNetworkView(ScriptTests_NetSink* __this, PalvoEngine_BitStream* stream, PalvoEngine_NetworkMessageInfo,
                                                const KovraMethodInfo*)
{
    PalvoEngine_BitStream_Serialize_Int32_ref(NullCheck(stream), &NullCheck(__this)->m_Total,
                                             MethodOf(kovra::ids::kMethod_PalvoEngine_BitStream_Serialize_Int32_ref));
}
