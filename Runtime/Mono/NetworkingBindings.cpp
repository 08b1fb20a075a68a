// Internal calls of the legacy networking types over the network manager, and the bit stream a
// view serialises through (the managed stream's handle is the native stream while the networking
// layer attaches one).
#include <cstdint>
#include <string>

#include "KovraSet/Layouts.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Networking/NetworkingScriptApi.h"
#include "Runtime/Networking/ScriptBitStream.h"

namespace
{
System_String* NewString(const std::string& text)
{
    return reinterpret_cast<System_String*>(ScriptingStringNewWithLength(text.data(), static_cast<int32_t>(text.size())));
}

NetworkViewID ViewID(const PalvoEngine_NetworkViewID* id)
{
    const PalvoEngine_NetworkViewID& value = *ScriptingCheckNotNull(id);
    return NetworkViewID{value.a, value.b, static_cast<uint32_t>(value.c)};
}

// ---- NetworkPlayer
System_String* NetworkPlayer_GetIPAddress(int32_t player) { return NewString(NetworkingScriptApi::PlayerIPAddress(player)); }
int32_t NetworkPlayer_GetPort(int32_t player) { return NetworkingScriptApi::PlayerPort(player); }
System_String* NetworkPlayer_GetExternalIP() { return NewString(NetworkingScriptApi::ExternalIP()); }
int32_t NetworkPlayer_GetExternalPort() { return NetworkingScriptApi::ExternalPort(); }
System_String* NetworkPlayer_GetLocalIP() { return NewString(NetworkingScriptApi::LocalIP()); }
int32_t NetworkPlayer_GetLocalPort() { return NetworkingScriptApi::LocalPort(); }
int32_t NetworkPlayer_GetPlayerIndex() { return NetworkingScriptApi::OwnPlayerIndex(); }
System_String* NetworkPlayer_GetGUID(int32_t player) { return NewString(NetworkingScriptApi::PlayerGUID(player)); }
System_String* NetworkPlayer_GetLocalGUID() { return NewString(NetworkingScriptApi::LocalGUID()); }

// ---- NetworkViewID
void NetworkViewID_GetUnassigned(PalvoEngine_NetworkViewID* value)
{
    PalvoEngine_NetworkViewID& out = *ScriptingCheckNotNull(value);
    out.a = 0;
    out.b = 0;
    out.c = 0;
}

int32_t NetworkViewID_IsMine(PalvoEngine_NetworkViewID* id) { return NetworkingScriptApi::IsViewIDMine(ViewID(id)) ? 1 : 0; }

void NetworkViewID_GetOwner(PalvoEngine_NetworkViewID* id, PalvoEngine_NetworkPlayer* player)
{
    const int32_t owner = NetworkingScriptApi::ViewIDOwner(ViewID(id));
    ScriptingCheckNotNull(player)->index = owner;
}

System_String* NetworkViewID_GetString(PalvoEngine_NetworkViewID* id) { return NewString(ViewID(id).ToString()); }

int32_t NetworkViewID_Compare(PalvoEngine_NetworkViewID* lhs, PalvoEngine_NetworkViewID* rhs) { return ViewID(lhs) == ViewID(rhs) ? 1 : 0; }

PalvoEngine_NetworkView* NetworkView_Find(PalvoEngine_NetworkViewID* id)
{
    Object* view = NetworkingScriptApi::FindNetworkView(ViewID(id));
    return reinterpret_cast<PalvoEngine_NetworkView*>(view != nullptr ? GetOrCreateManagedWrapper(view) : nullptr);
}

PalvoEngine_NetworkView* NetworkMessageInfo_NullNetworkView() { return nullptr; }

// ---- BitStream
DeltaBitPacker& Stream(PalvoEngine_BitStream* self)
{
    DeltaBitPacker* stream = self != nullptr ? reinterpret_cast<DeltaBitPacker*>(self->m_Ptr) : nullptr;
    if (stream == nullptr)
        ScriptingRaiseNullReference("CHECK_PTR");
    return *stream;
}

// The integer carries the byte back: 0 or 1.
void BitStream_Serializeb(PalvoEngine_BitStream* self, int32_t* value)
{
    DeltaBitPacker& stream = Stream(self);
    int32_t& integer = *ScriptingCheckNotNull(value);
    uint8_t byte = integer != 0 ? 1 : 0;
    stream.SerializeBool(byte);
    integer = byte;
}

// A managed character crosses as its low byte.
void BitStream_Serializec(PalvoEngine_BitStream* self, char16_t* value)
{
    DeltaBitPacker& stream = Stream(self);
    char16_t& character = *ScriptingCheckNotNull(value);
    uint8_t byte = static_cast<uint8_t>(character);
    if (stream.SerializeChar(byte) && stream.IsReading())
        character = byte;
}

void BitStream_Serializes(PalvoEngine_BitStream* self, int16_t* value) { Stream(self).SerializeShort(*ScriptingCheckNotNull(value)); }
void BitStream_Serializei(PalvoEngine_BitStream* self, int32_t* value) { Stream(self).SerializeInt(*ScriptingCheckNotNull(value)); }
void BitStream_Serializef(PalvoEngine_BitStream* self, float* value, float maxDelta) { Stream(self).SerializeFloat(*ScriptingCheckNotNull(value), maxDelta); }

void BitStream_Serializeq(PalvoEngine_BitStream* self, PalvoEngine_Quaternion* value, float maxDelta)
{
    DeltaBitPacker& stream = Stream(self);
    PalvoEngine_Quaternion& managed = *ScriptingCheckNotNull(value);
    Quaternionf q(managed.x, managed.y, managed.z, managed.w);
    if (stream.SerializeQuaternion(q, maxDelta))
    {
        managed.x = q.x;
        managed.y = q.y;
        managed.z = q.z;
        managed.w = q.w;
    }
}

void BitStream_Serializev(PalvoEngine_BitStream* self, PalvoEngine_Vector3* value, float maxDelta)
{
    DeltaBitPacker& stream = Stream(self);
    PalvoEngine_Vector3& managed = *ScriptingCheckNotNull(value);
    Vector3f v(managed.x, managed.y, managed.z);
    if (stream.SerializeVector3(v, maxDelta))
    {
        managed.x = v.x;
        managed.y = v.y;
        managed.z = v.z;
    }
}

// A failed read leaves the ID unassigned.
void BitStream_Serializen(PalvoEngine_BitStream* self, PalvoEngine_NetworkViewID* value)
{
    DeltaBitPacker& stream = Stream(self);
    NetworkViewID id = ViewID(value);
    stream.SerializeViewID(id);
    if (stream.IsReading())
    {
        value->a = id.levelPrefix;
        value->b = id.id;
        value->c = static_cast<int32_t>(id.type);
    }
}

int32_t BitStream_IsReading(PalvoEngine_BitStream* self) { return Stream(self).IsReading() ? 1 : 0; }
int32_t BitStream_IsWriting(PalvoEngine_BitStream* self) { return Stream(self).IsReading() ? 0 : 1; }

void BitStream_SerializeString(PalvoEngine_BitStream* self, System_String** value)
{
    DeltaBitPacker& stream = Stream(self);
    System_String*& managed = *ScriptingCheckNotNull(value);
    std::string text;
    if (!stream.IsReading())
        text = ScriptingStringToUtf8(reinterpret_cast<ScriptingString*>(managed));
    stream.SerializeString(text);
    if (stream.IsReading())
        managed = NewString(text);
}
}

void RegisterNetworkingBindings()
{
#define NET_CALL(name, cxx, function) ScriptingAddInternalCall("PalvoEngine." name, PalvoEngine_##cxx, function)
    NET_CALL("NetworkPlayer::Internal_GetIPAddress", NetworkPlayer_Internal_GetIPAddress, &NetworkPlayer_GetIPAddress);
    NET_CALL("NetworkPlayer::Internal_GetPort", NetworkPlayer_Internal_GetPort, &NetworkPlayer_GetPort);
    NET_CALL("NetworkPlayer::Internal_GetExternalIP", NetworkPlayer_Internal_GetExternalIP, &NetworkPlayer_GetExternalIP);
    NET_CALL("NetworkPlayer::Internal_GetExternalPort", NetworkPlayer_Internal_GetExternalPort, &NetworkPlayer_GetExternalPort);
    NET_CALL("NetworkPlayer::Internal_GetLocalIP", NetworkPlayer_Internal_GetLocalIP, &NetworkPlayer_GetLocalIP);
    NET_CALL("NetworkPlayer::Internal_GetLocalPort", NetworkPlayer_Internal_GetLocalPort, &NetworkPlayer_GetLocalPort);
    NET_CALL("NetworkPlayer::Internal_GetPlayerIndex", NetworkPlayer_Internal_GetPlayerIndex, &NetworkPlayer_GetPlayerIndex);
    NET_CALL("NetworkPlayer::Internal_GetGUID", NetworkPlayer_Internal_GetGUID, &NetworkPlayer_GetGUID);
    NET_CALL("NetworkPlayer::Internal_GetLocalGUID", NetworkPlayer_Internal_GetLocalGUID, &NetworkPlayer_GetLocalGUID);
    NET_CALL("NetworkViewID::INTERNAL_get_unassigned", NetworkViewID_INTERNAL_get_unassigned, &NetworkViewID_GetUnassigned);
    NET_CALL("NetworkViewID::INTERNAL_CALL_Internal_IsMine", NetworkViewID_INTERNAL_CALL_Internal_IsMine, &NetworkViewID_IsMine);
    NET_CALL("NetworkViewID::INTERNAL_CALL_Internal_GetOwner", NetworkViewID_INTERNAL_CALL_Internal_GetOwner, &NetworkViewID_GetOwner);
    NET_CALL("NetworkViewID::INTERNAL_CALL_Internal_GetString", NetworkViewID_INTERNAL_CALL_Internal_GetString, &NetworkViewID_GetString);
    NET_CALL("NetworkViewID::INTERNAL_CALL_Internal_Compare", NetworkViewID_INTERNAL_CALL_Internal_Compare, &NetworkViewID_Compare);
    NET_CALL("NetworkView::INTERNAL_CALL_Find", NetworkView_INTERNAL_CALL_Find, &NetworkView_Find);
    NET_CALL("NetworkMessageInfo::NullNetworkView", NetworkMessageInfo_NullNetworkView, &NetworkMessageInfo_NullNetworkView);
    NET_CALL("BitStream::Serializeb", BitStream_Serializeb, &BitStream_Serializeb);
    NET_CALL("BitStream::Serializec", BitStream_Serializec, &BitStream_Serializec);
    NET_CALL("BitStream::Serializes", BitStream_Serializes, &BitStream_Serializes);
    NET_CALL("BitStream::Serializei", BitStream_Serializei, &BitStream_Serializei);
    NET_CALL("BitStream::Serializef", BitStream_Serializef, &BitStream_Serializef);
    NET_CALL("BitStream::INTERNAL_CALL_Serializeq", BitStream_INTERNAL_CALL_Serializeq, &BitStream_Serializeq);
    NET_CALL("BitStream::INTERNAL_CALL_Serializev", BitStream_INTERNAL_CALL_Serializev, &BitStream_Serializev);
    NET_CALL("BitStream::INTERNAL_CALL_Serializen", BitStream_INTERNAL_CALL_Serializen, &BitStream_Serializen);
    NET_CALL("BitStream::get_isReading", BitStream_get_isReading, &BitStream_IsReading);
    NET_CALL("BitStream::get_isWriting", BitStream_get_isWriting, &BitStream_IsWriting);
    NET_CALL("BitStream::Serialize", BitStream_Serialize_String_ref, &BitStream_SerializeString);
#undef NET_CALL
}
