// Hand-written translated code of the legacy networking types beyond their internal calls: player
// and view-ID values, the bit stream's Serialize forms over its typed calls, the message record's
// view, and the host record's accessors.
#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

using namespace kovra::vm::translated;

namespace
{
namespace ids = kovra::ids;

// The default change below which the native stream treats a value as unchanged.
constexpr float kDefaultMaxDelta = 0.00001f;

bool ViewIDsEqual(PalvoEngine_NetworkViewID lhs, PalvoEngine_NetworkViewID rhs)
{
    return PalvoEngine_NetworkViewID_INTERNAL_CALL_Internal_Compare(&lhs, &rhs, MethodOf(ids::kMethod_PalvoEngine_NetworkViewID_INTERNAL_CALL_Internal_Compare));
}

bool IsOwnPlayer(const PalvoEngine_NetworkPlayer* player)
{
    return player->index == PalvoEngine_NetworkPlayer_Internal_GetPlayerIndex(MethodOf(ids::kMethod_PalvoEngine_NetworkPlayer_Internal_GetPlayerIndex));
}
}

// ---- NetworkPlayer -------------------------------------------------------------------------------
// The arguments are not used: the error is logged and the player is 0.
void PalvoEngine_NetworkPlayer__ctor(PalvoEngine_NetworkPlayer* __this, System_String*, int32_t, const KovraMethodInfo*)
{
    PalvoEngine_Debug_LogError_Object(As<System_Object>(Literal(ids::kLiteral_NetworkPlayerConstructed)), MethodOf(ids::kMethod_PalvoEngine_Debug_LogError_Object));
    __this->index = 0;
}

bool PalvoEngine_NetworkPlayer_op_Equality(PalvoEngine_NetworkPlayer lhs, PalvoEngine_NetworkPlayer rhs, const KovraMethodInfo*)
{
    return lhs.index == rhs.index;
}

bool PalvoEngine_NetworkPlayer_op_Inequality(PalvoEngine_NetworkPlayer lhs, PalvoEngine_NetworkPlayer rhs, const KovraMethodInfo*)
{
    return lhs.index != rhs.index;
}

int32_t PalvoEngine_NetworkPlayer_GetHashCode(PalvoEngine_NetworkPlayer* __this, const KovraMethodInfo*)
{
    return System_Int32_GetHashCode(&__this->index, MethodOf(ids::kMethod_System_Int32_GetHashCode));
}

// Only a boxed NetworkPlayer of the same index.
bool PalvoEngine_NetworkPlayer_Equals(PalvoEngine_NetworkPlayer* __this, System_Object* other, const KovraMethodInfo*)
{
    if (other == nullptr || reinterpret_cast<KovraObject*>(other)->klass != ClassOf(ids::kType_PalvoEngine_NetworkPlayer)) return false;
    const PalvoEngine_NetworkPlayer player = UnboxValue<PalvoEngine_NetworkPlayer>(reinterpret_cast<KovraObject*>(other), ClassOf(ids::kType_PalvoEngine_NetworkPlayer));
    return player.index == __this->index;
}

System_String* PalvoEngine_NetworkPlayer_get_ipAddress(PalvoEngine_NetworkPlayer* __this, const KovraMethodInfo*)
{
    if (IsOwnPlayer(__this)) return PalvoEngine_NetworkPlayer_Internal_GetLocalIP(MethodOf(ids::kMethod_PalvoEngine_NetworkPlayer_Internal_GetLocalIP));
    return PalvoEngine_NetworkPlayer_Internal_GetIPAddress(__this->index, MethodOf(ids::kMethod_PalvoEngine_NetworkPlayer_Internal_GetIPAddress));
}

int32_t PalvoEngine_NetworkPlayer_get_port(PalvoEngine_NetworkPlayer* __this, const KovraMethodInfo*)
{
    if (IsOwnPlayer(__this)) return PalvoEngine_NetworkPlayer_Internal_GetLocalPort(MethodOf(ids::kMethod_PalvoEngine_NetworkPlayer_Internal_GetLocalPort));
    return PalvoEngine_NetworkPlayer_Internal_GetPort(__this->index, MethodOf(ids::kMethod_PalvoEngine_NetworkPlayer_Internal_GetPort));
}

System_String* PalvoEngine_NetworkPlayer_get_guid(PalvoEngine_NetworkPlayer* __this, const KovraMethodInfo*)
{
    if (IsOwnPlayer(__this)) return PalvoEngine_NetworkPlayer_Internal_GetLocalGUID(MethodOf(ids::kMethod_PalvoEngine_NetworkPlayer_Internal_GetLocalGUID));
    return PalvoEngine_NetworkPlayer_Internal_GetGUID(__this->index, MethodOf(ids::kMethod_PalvoEngine_NetworkPlayer_Internal_GetGUID));
}

System_String* PalvoEngine_NetworkPlayer_ToString(PalvoEngine_NetworkPlayer* __this, const KovraMethodInfo*)
{
    return System_Int32_ToString(&__this->index, MethodOf(ids::kMethod_System_Int32_ToString));
}

System_String* PalvoEngine_NetworkPlayer_get_externalIP(PalvoEngine_NetworkPlayer*, const KovraMethodInfo*)
{
    return PalvoEngine_NetworkPlayer_Internal_GetExternalIP(MethodOf(ids::kMethod_PalvoEngine_NetworkPlayer_Internal_GetExternalIP));
}

int32_t PalvoEngine_NetworkPlayer_get_externalPort(PalvoEngine_NetworkPlayer*, const KovraMethodInfo*)
{
    return PalvoEngine_NetworkPlayer_Internal_GetExternalPort(MethodOf(ids::kMethod_PalvoEngine_NetworkPlayer_Internal_GetExternalPort));
}

PalvoEngine_NetworkPlayer PalvoEngine_NetworkPlayer_get_unassigned(const KovraMethodInfo*)
{
    PalvoEngine_NetworkPlayer player;
    player.index = -1;
    return player;
}

// ---- NetworkViewID -------------------------------------------------------------------------------
bool PalvoEngine_NetworkViewID_get_isMine(PalvoEngine_NetworkViewID* __this, const KovraMethodInfo*)
{
    PalvoEngine_NetworkViewID copy = *__this;
    return PalvoEngine_NetworkViewID_INTERNAL_CALL_Internal_IsMine(&copy, MethodOf(ids::kMethod_PalvoEngine_NetworkViewID_INTERNAL_CALL_Internal_IsMine));
}

PalvoEngine_NetworkPlayer PalvoEngine_NetworkViewID_get_owner(PalvoEngine_NetworkViewID* __this, const KovraMethodInfo*)
{
    PalvoEngine_NetworkViewID copy = *__this;
    PalvoEngine_NetworkPlayer player = {};
    PalvoEngine_NetworkViewID_INTERNAL_CALL_Internal_GetOwner(&copy, &player, MethodOf(ids::kMethod_PalvoEngine_NetworkViewID_INTERNAL_CALL_Internal_GetOwner));
    return player;
}

System_String* PalvoEngine_NetworkViewID_ToString(PalvoEngine_NetworkViewID* __this, const KovraMethodInfo*)
{
    PalvoEngine_NetworkViewID copy = *__this;
    return PalvoEngine_NetworkViewID_INTERNAL_CALL_Internal_GetString(&copy, MethodOf(ids::kMethod_PalvoEngine_NetworkViewID_INTERNAL_CALL_Internal_GetString));
}

bool PalvoEngine_NetworkViewID_op_Equality(PalvoEngine_NetworkViewID lhs, PalvoEngine_NetworkViewID rhs, const KovraMethodInfo*)
{
    return ViewIDsEqual(lhs, rhs);
}

bool PalvoEngine_NetworkViewID_op_Inequality(PalvoEngine_NetworkViewID lhs, PalvoEngine_NetworkViewID rhs, const KovraMethodInfo*)
{
    return !ViewIDsEqual(lhs, rhs);
}

int32_t PalvoEngine_NetworkViewID_GetHashCode(PalvoEngine_NetworkViewID* __this, const KovraMethodInfo*)
{
    return int32_t(__this->a ^ __this->b ^ uint32_t(__this->c));
}

bool PalvoEngine_NetworkViewID_Equals(PalvoEngine_NetworkViewID* __this, System_Object* other, const KovraMethodInfo*)
{
    if (other == nullptr || reinterpret_cast<KovraObject*>(other)->klass != ClassOf(ids::kType_PalvoEngine_NetworkViewID)) return false;
    const PalvoEngine_NetworkViewID id = UnboxValue<PalvoEngine_NetworkViewID>(reinterpret_cast<KovraObject*>(other), ClassOf(ids::kType_PalvoEngine_NetworkViewID));
    return ViewIDsEqual(*__this, id);
}

// ---- BitStream -----------------------------------------------------------------------------------
void PalvoEngine_BitStream__ctor(PalvoEngine_BitStream* __this, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(ids::kMethod_System_Object__ctor));
}

// int copy = value ? 1 : 0; Serializeb(ref copy); value = copy != 0;
void PalvoEngine_BitStream_Serialize_Boolean_ref(PalvoEngine_BitStream* __this, bool* value, const KovraMethodInfo*)
{
    int32_t copy = *value ? 1 : 0;
    PalvoEngine_BitStream_Serializeb(NullCheck(__this), &copy, MethodOf(ids::kMethod_PalvoEngine_BitStream_Serializeb));
    *value = copy != 0;
}

void PalvoEngine_BitStream_Serialize_Char_ref(PalvoEngine_BitStream* __this, char16_t* value, const KovraMethodInfo*)
{
    PalvoEngine_BitStream_Serializec(NullCheck(__this), value, MethodOf(ids::kMethod_PalvoEngine_BitStream_Serializec));
}

void PalvoEngine_BitStream_Serialize_Int16_ref(PalvoEngine_BitStream* __this, int16_t* value, const KovraMethodInfo*)
{
    PalvoEngine_BitStream_Serializes(NullCheck(__this), value, MethodOf(ids::kMethod_PalvoEngine_BitStream_Serializes));
}

void PalvoEngine_BitStream_Serialize_Int32_ref(PalvoEngine_BitStream* __this, int32_t* value, const KovraMethodInfo*)
{
    PalvoEngine_BitStream_Serializei(NullCheck(__this), value, MethodOf(ids::kMethod_PalvoEngine_BitStream_Serializei));
}

void PalvoEngine_BitStream_Serialize_Single_ref(PalvoEngine_BitStream* __this, float* value, const KovraMethodInfo*)
{
    PalvoEngine_BitStream_Serializef(NullCheck(__this), value, kDefaultMaxDelta, MethodOf(ids::kMethod_PalvoEngine_BitStream_Serializef));
}

void PalvoEngine_BitStream_Serialize_Single_ref_Single(PalvoEngine_BitStream* __this, float* value, float maxDelta, const KovraMethodInfo*)
{
    PalvoEngine_BitStream_Serializef(NullCheck(__this), value, maxDelta, MethodOf(ids::kMethod_PalvoEngine_BitStream_Serializef));
}

void PalvoEngine_BitStream_Serialize_Quaternion_ref(PalvoEngine_BitStream* __this, PalvoEngine_Quaternion* value, const KovraMethodInfo*)
{
    PalvoEngine_BitStream_Serializeq(NullCheck(__this), value, kDefaultMaxDelta, MethodOf(ids::kMethod_PalvoEngine_BitStream_Serializeq));
}

void PalvoEngine_BitStream_Serialize_Quaternion_ref_Single(PalvoEngine_BitStream* __this, PalvoEngine_Quaternion* value, float maxDelta, const KovraMethodInfo*)
{
    PalvoEngine_BitStream_INTERNAL_CALL_Serializeq(__this, value, maxDelta, MethodOf(ids::kMethod_PalvoEngine_BitStream_INTERNAL_CALL_Serializeq));
}

void PalvoEngine_BitStream_Serialize_Vector3_ref(PalvoEngine_BitStream* __this, PalvoEngine_Vector3* value, const KovraMethodInfo*)
{
    PalvoEngine_BitStream_Serializev(NullCheck(__this), value, kDefaultMaxDelta, MethodOf(ids::kMethod_PalvoEngine_BitStream_Serializev));
}

void PalvoEngine_BitStream_Serialize_Vector3_ref_Single(PalvoEngine_BitStream* __this, PalvoEngine_Vector3* value, float maxDelta, const KovraMethodInfo*)
{
    PalvoEngine_BitStream_INTERNAL_CALL_Serializev(__this, value, maxDelta, MethodOf(ids::kMethod_PalvoEngine_BitStream_INTERNAL_CALL_Serializev));
}

// int copy = value.index; Serializei(ref copy); value.index = copy;
void PalvoEngine_BitStream_Serialize_NetworkPlayer_ref(PalvoEngine_BitStream* __this, PalvoEngine_NetworkPlayer* value, const KovraMethodInfo*)
{
    int32_t copy = value->index;
    PalvoEngine_BitStream_Serializei(NullCheck(__this), &copy, MethodOf(ids::kMethod_PalvoEngine_BitStream_Serializei));
    value->index = copy;
}

void PalvoEngine_BitStream_Serialize_NetworkViewID_ref(PalvoEngine_BitStream* __this, PalvoEngine_NetworkViewID* viewID, const KovraMethodInfo*)
{
    PalvoEngine_BitStream_INTERNAL_CALL_Serializen(__this, viewID, MethodOf(ids::kMethod_PalvoEngine_BitStream_INTERNAL_CALL_Serializen));
}

// ---- NetworkMessageInfo --------------------------------------------------------------------------
double PalvoEngine_NetworkMessageInfo_get_timestamp(PalvoEngine_NetworkMessageInfo* __this, const KovraMethodInfo*)
{
    return __this->m_TimeStamp;
}

PalvoEngine_NetworkPlayer PalvoEngine_NetworkMessageInfo_get_sender(PalvoEngine_NetworkMessageInfo* __this, const KovraMethodInfo*)
{
    return __this->m_Sender;
}

// A message without a view ID logs an error and has no view.
PalvoEngine_NetworkView* PalvoEngine_NetworkMessageInfo_get_networkView(PalvoEngine_NetworkMessageInfo* __this, const KovraMethodInfo*)
{
    const PalvoEngine_NetworkViewID unassigned = PalvoEngine_NetworkViewID_get_unassigned(MethodOf(ids::kMethod_PalvoEngine_NetworkViewID_get_unassigned));
    if (ViewIDsEqual(__this->m_ViewID, unassigned))
    {
        PalvoEngine_Debug_LogError_Object(As<System_Object>(Literal(ids::kLiteral_NetworkMessageWithoutView)), MethodOf(ids::kMethod_PalvoEngine_Debug_LogError_Object));
        return PalvoEngine_NetworkMessageInfo_NullNetworkView(MethodOf(ids::kMethod_PalvoEngine_NetworkMessageInfo_NullNetworkView));
    }
    return PalvoEngine_NetworkView_Find(__this->m_ViewID, MethodOf(ids::kMethod_PalvoEngine_NetworkView_Find));
}

// ---- HostData ------------------------------------------------------------------------------------
void PalvoEngine_HostData__ctor(PalvoEngine_HostData* __this, const KovraMethodInfo*)
{
    System_Object__ctor(__this, MethodOf(ids::kMethod_System_Object__ctor));
}

bool PalvoEngine_HostData_get_useNat(PalvoEngine_HostData* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_Nat != 0; }
void PalvoEngine_HostData_set_useNat(PalvoEngine_HostData* __this, bool value, const KovraMethodInfo*) { NullCheck(__this)->m_Nat = value ? 1 : 0; }
System_String* PalvoEngine_HostData_get_gameType(PalvoEngine_HostData* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_GameType; }
void PalvoEngine_HostData_set_gameType(PalvoEngine_HostData* __this, System_String* value, const KovraMethodInfo*) { NullCheck(__this)->m_GameType = value; }
System_String* PalvoEngine_HostData_get_gameName(PalvoEngine_HostData* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_GameName; }
void PalvoEngine_HostData_set_gameName(PalvoEngine_HostData* __this, System_String* value, const KovraMethodInfo*) { NullCheck(__this)->m_GameName = value; }
int32_t PalvoEngine_HostData_get_connectedPlayers(PalvoEngine_HostData* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_ConnectedPlayers; }
void PalvoEngine_HostData_set_connectedPlayers(PalvoEngine_HostData* __this, int32_t value, const KovraMethodInfo*)
{
    NullCheck(__this)->m_ConnectedPlayers = value;
}
int32_t PalvoEngine_HostData_get_playerLimit(PalvoEngine_HostData* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_PlayerLimit; }
void PalvoEngine_HostData_set_playerLimit(PalvoEngine_HostData* __this, int32_t value, const KovraMethodInfo*) { NullCheck(__this)->m_PlayerLimit = value; }
KovraArray* PalvoEngine_HostData_get_ip(PalvoEngine_HostData* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_IP; }
void PalvoEngine_HostData_set_ip(PalvoEngine_HostData* __this, KovraArray* value, const KovraMethodInfo*) { NullCheck(__this)->m_IP = value; }
int32_t PalvoEngine_HostData_get_port(PalvoEngine_HostData* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_Port; }
void PalvoEngine_HostData_set_port(PalvoEngine_HostData* __this, int32_t value, const KovraMethodInfo*) { NullCheck(__this)->m_Port = value; }
bool PalvoEngine_HostData_get_passwordProtected(PalvoEngine_HostData* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_PasswordProtected != 0; }
void PalvoEngine_HostData_set_passwordProtected(PalvoEngine_HostData* __this, bool value, const KovraMethodInfo*)
{
    NullCheck(__this)->m_PasswordProtected = value ? 1 : 0;
}
System_String* PalvoEngine_HostData_get_comment(PalvoEngine_HostData* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_Comment; }
void PalvoEngine_HostData_set_comment(PalvoEngine_HostData* __this, System_String* value, const KovraMethodInfo*) { NullCheck(__this)->m_Comment = value; }
System_String* PalvoEngine_HostData_get_guid(PalvoEngine_HostData* __this, const KovraMethodInfo*) { return NullCheck(__this)->m_GUID; }
void PalvoEngine_HostData_set_guid(PalvoEngine_HostData* __this, System_String* value, const KovraMethodInfo*) { NullCheck(__this)->m_GUID = value; }

// ---- RPC -----------------------------------------------------------------------------------------
void PalvoEngine_RPC__ctor(PalvoEngine_RPC* __this, const KovraMethodInfo*)
{
    System_Attribute__ctor(reinterpret_cast<System_Attribute*>(__this), MethodOf(ids::kMethod_System_Attribute__ctor));
}
