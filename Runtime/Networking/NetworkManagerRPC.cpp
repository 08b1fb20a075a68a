// The network manager's remote procedure calls, network instantiation and destruction, and the
// state messages of the views.
#include <algorithm>
#include <string>

#include "Platform/Network/BitStream.h"
#include "Platform/Network/RakPeer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Networking/DeltaBitPacker.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/Networking/NetworkRPC.h"
#include "Runtime/Networking/NetworkView.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Word.h"

#undef NET_ERROR
#undef NET_DROPPABLE_ERROR
#undef NET_INFO
#undef NET_FULL
// Expands to a bare member call, so a static handler can write the manager in front of it while a
// member function uses it alone. The _OF macros below expand to whole statements instead, so those
// take the manager as an argument.
#define NET_ERROR(text) LogError((text), __FILE__, __LINE__)
#define NET_DROPPABLE_ERROR(text) LogDroppableError((text), __FILE__, __LINE__)
// The texts are made only at the levels that log them.
#define NET_INFO_OF(m, text)                               \
    do                                                     \
    {                                                      \
        if ((m).GetDebugLevel() >= 1)                      \
            (m).LogInfo((text), __FILE__, __LINE__);       \
    } while (0)
#define NET_FULL_OF(m, text)                               \
    do                                                     \
    {                                                      \
        if ((m).GetDebugLevel() >= 2)                      \
            (m).LogFull((text), __FILE__, __LINE__);       \
    } while (0)
#define NET_INFO(text) NET_INFO_OF(*this, text)
#define NET_FULL(text) NET_FULL_OF(*this, text)

namespace
{
constexpr const char* kInstantiateRPC = "__RPCNetworkInstantiate";
constexpr const char* kDestroyRPC = "__RPCNetworkDestroy";
// InstantiateFromStream casts a component to NetworkView on the strength of this ID alone, so it
// must stay the class ID of that type.
constexpr int32_t kNetworkViewClassID = 148;

// One list for the whole process, not one per manager. It outlives any single peer, which lets
// RegisterEngineRPCs register the script names again on a new one.
std::vector<std::string>& RPCNames()
{
    static std::vector<std::string> names;
    return names;
}

// A copy of the payload with its exact bit length.
void CopyPayload(const RakNet::RPCParameters& parameters, RakNet::BitStream& payload)
{
    payload.Reset();
    // With the last argument false the source bits count from the top of each byte. A call of 13
    // bits takes all of byte 0 and the upper five bits of byte 1, and no padding gets into the
    // copy.
    if (parameters.input != nullptr && parameters.numberOfBitsOfData != 0)
        payload.WriteBits(parameters.input, parameters.numberOfBitsOfData, false);
}

// The bits from the read position on, appended unchanged.
void CopyRemainingBits(RakNet::BitStream& from, RakNet::BitStream& to)
{
    uint8_t byte = 0;
    // Whole bytes go first, then single bits. With 19 bits left, two bytes and three bits are
    // copied; writing the tail as a full byte would add five bits that the sender never wrote.
    while (from.GetNumberOfUnreadBits() >= 8 && from.Read(byte))
        to.Write(byte);
    bool bit = false;
    while (from.GetNumberOfUnreadBits() > 0 && from.Read(bit))
        to.Write(bit);
}

// Turns a buffered entry back into the stream that BufferRPC took it from. The bit count is used
// instead of the size of the byte vector, because the last byte may be only partly filled.
void StreamOf(const BufferedRPC& entry, RakNet::BitStream& stream)
{
    stream.Reset();
    if (entry.payloadBits != 0)
        stream.WriteBits(entry.payload.data(), entry.payloadBits, false);
}

bool IsNoAddress(const RakNet::SystemAddress& address)
{
    return address.binaryAddress == 0 && address.port == 0;
}

// Depth first, a game object before its children, children in order.
template<class Visit>
bool VisitHierarchy(Transform& transform, Visit&& visit)
{
    // A false from the visitor ends the whole walk, not just this branch. The visitor is passed
    // down as the same object, so what it captures, such as the running index in
    // InstantiateFromStream, carries on from one game object to the next.
    if (!visit(transform.GetGameObject()))
        return false;
    for (int i = 0; i < transform.GetChildCount(); ++i)
        if (!VisitHierarchy(transform.GetChild(i), visit))
            return false;
    return true;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
void NetworkManager::RememberRPCName(const char* name)
{
    if (name == nullptr || *name == 0)
        return;
    std::vector<std::string>& names = RPCNames();
    // Duplicates are dropped here, so RegisterEngineRPCs registers each name once however often
    // scripts announce it.
    if (std::find(names.begin(), names.end(), name) == names.end())
        names.emplace_back(name);
}

// Works with or without a peer: the name is remembered in either case, and if no peer exists yet,
// RegisterEngineRPCs registers it later.
void NetworkManager::RegisterRPCName(const char* name)
{
    RememberRPCName(name);
    if (name != nullptr && *name != 0 && m_Peer != nullptr)
        m_Peer->RegisterAsRemoteProcedureCall(name, &RPCReceive, this);
}

// Needs m_Peer to be set. The manager is handed over as user data, and the static handlers cast it
// back, so it has to stay alive as long as the peer can deliver calls.
void NetworkManager::RegisterEngineRPCs()
{
    m_Peer->RegisterAsRemoteProcedureCall(kInstantiateRPC, &RPCNetworkInstantiate, this);
    m_Peer->RegisterAsRemoteProcedureCall(kDestroyRPC, &RPCNetworkDestroy, this);
    for (const std::string& name : RPCNames())
        m_Peer->RegisterAsRemoteProcedureCall(name.c_str(), &RPCReceive, this);
}

// Logs an error on a miss and still returns null, so callers must test the result. The message is
// in addition to whatever the caller logs.
NetworkViewEntry* NetworkManager::FindNetworkView(const NetworkViewID& id) const
{
    NetworkViewEntry* view = ViewIDToNetworkView(id);
    if (view == nullptr)
        NET_ERROR(FormatString("View ID %s not found during lookup. Strange behaviour may occur", id.ToString().c_str()));
    return view;
}

// ---------------------------------------------------------------------------------------------
void NetworkManager::RPCReceive(RakNet::RPCParameters* parameters)
{
    NetworkManager& manager = *static_cast<NetworkManager*>(parameters->userData);
    const char* name = parameters->functionName != nullptr ? parameters->functionName : "";
    RakNet::BitStream payload;
    CopyPayload(*parameters, payload);
    NetworkViewID viewID;
    uint8_t mode = 0;
    // The three bits are read right aligned, so mode lies between 0 and 7. The low two bits choose
    // the receivers and bit 4 asks for buffering: mode 6 is 2 with buffering.
    if (!viewID.Read(payload) || !payload.ReadBits(&mode, 3, true))
    {
        manager.NET_DROPPABLE_ERROR(FormatString("Failed to invoke arriving RPC method '%s': the call ends inside its header.", name));
        return;
    }
    NET_FULL_OF(manager, FormatString("Received RPC '%s'- mode %d - sender %s", name, mode & 3, parameters->sender.ToString().c_str()));
    bool relay = false;
    // The flag is in the stream only for this mode, so the short circuit matters: reading it for
    // another mode would eat the first bit of the arguments.
    if ((mode & 3) == 3 && payload.Read(relay) && relay)
    {
        int32_t target = 0;
        if (!payload.Read(target))
        {
            manager.NET_DROPPABLE_ERROR(FormatString("Failed to invoke arriving RPC method '%s': the call ends inside its header.", name));
            return;
        }
        NET_FULL_OF(manager, FormatString("Relaying RPC '%s' to the specific target, player %d", name, target));
        RakNet::BitStream forward;
        viewID.Write(forward);
        forward.WriteBits(&mode, 3, true);
        // The header is written again with the relay flag cleared and the target left out. The
        // receiver then reads the flag as false, takes the call as its own, and finds the
        // arguments right behind it.
        forward.Write0();
        CopyRemainingBits(payload, forward);
        manager.SendRPCToPlayer(name, forward, target);
        return;
    }
    RPCCall call;
    call.name = name;
    call.payload = &payload;
    // Must be taken here, after the header and before the stream is rewound below.
    // UnpackRPCArguments seeks to this offset, so later reads of the payload do not disturb the
    // arguments.
    call.argumentOffset = payload.GetReadOffset();
    call.sender = parameters->sender;
    call.viewID = viewID;
    call.timestamp = parameters->remoteTimestamp;
    call.senderPlayer = manager.FindPlayerID(parameters->sender);
    NetworkViewEntry* view = manager.FindNetworkView(viewID);
    if (view == nullptr)
    {
        manager.NET_DROPPABLE_ERROR(
            FormatString("Could't invoke RPC function '%s' because the networkView '%s' doesn't exist", name, viewID.ToString().c_str()));
        return;
    }
    // The group comes from the local view, not from the message, so this test can only follow the
    // lookup. A refused call is neither relayed nor buffered.
    if (!manager.MayReceiveGroupFrom(parameters->sender, view->GetGroup()))
    {
        NET_INFO_OF(manager, FormatString("RPC %s is ignored since the group of the network view is disabled.", name));
        return;
    }
    // The other players need the header too, so the payload is handed on from its first bit.
    // Relaying comes before the invocation, so the call is already sent and buffered when script
    // code runs and perhaps destroys the view or sends calls of its own.
    payload.ResetReadPointer();
    manager.RelayRPC(name, mode, viewID, view->GetGroup(), parameters->remoteTimestamp, parameters->sender, payload);
    call.viewInstanceID = view->GetViewInstanceID();
    if (Palvo::GameObject* go = view->GetViewGameObject())
        manager.InvokeRPC(*go, call, *view);
}

void NetworkManager::RelayRPC(const char* name, int mode, const NetworkViewID& viewID, int32_t group, RakNet::RakNetTime timestamp,
                              const RakNet::SystemAddress& sender, const RakNet::BitStream& payload)
{
    NET_FULL(FormatString("Relay RPC - name: %s - mode %d - sender %s", name, mode & 3, sender.ToString().c_str()));
    if (!IsServer())
        return;
    // Modes 5 and 6 are 1 and 2 with the buffer bit set, so all four go to the other players. Mode
    // 4 has only that bit: it is buffered for later players but not sent to the present ones.
    if (mode == 1 || mode == 2 || mode == 5 || mode == 6)
        SendRPCToPlayers(name, payload, sender, timestamp, true, group);
    if ((mode & 4) != 0)
        BufferRPC(name, FindPlayerID(sender), viewID, group, payload);
}

void NetworkManager::SendRPCToPlayers(const char* name, const RakNet::BitStream& payload, const RakNet::SystemAddress& except, RakNet::RakNetTime timestamp,
                                      bool withTimestamp, int32_t group)
{
    // A null stamp sends the call without a timestamp, and the timestamp argument is then ignored.
    // RelayRPC passes the original time on, so receivers see when the call was first sent and not
    // when it was relayed.
    const RakNet::RakNetTime* stamp = withTimestamp ? &timestamp : nullptr;
    // The loop runs over a copy, so a change to m_Players during sending cannot invalidate it.
    const std::vector<NetworkPlayerRecord> players = m_Players;
    for (const NetworkPlayerRecord& record : players)
    {
        // The range test must stand before the shift, since shifting a 32-bit value by 32 or more,
        // or by a negative amount, is undefined. A call in group 3 reaches a player only if bit 3,
        // value 8, is set in that player's mask.
        if (record.address == except || group < 0 || group > 31 || (record.sendGroupMask & (1u << group)) == 0 || record.disconnected)
            continue;
        // Relayed players are reached by way of the proxy: the packet goes to m_ProxyAddress, and
        // the record's own address travels along as the final destination. A failed send is logged
        // and the loop goes on to the next player.
        if (record.relayed)
        {
            if (!m_Peer->RPCRelay(name, &payload, RakNet::PacketPriority::kHigh, RakNet::PacketReliability::kReliableOrdered, 0, m_ProxyAddress,
                                  record.address, stamp))
                NET_DROPPABLE_ERROR(FormatString("Couldn't send RPC function '%s' through proxy\n", name));
        }
        else if (!m_Peer->RPC(name, &payload, RakNet::PacketPriority::kHigh, RakNet::PacketReliability::kReliableOrdered, 0, record.address, false,
                              stamp))
            NET_DROPPABLE_ERROR(FormatString("Couldn't send RPC function '%s'\n", name));
    }
}

void NetworkManager::SendRPCToPlayer(const char* name, const RakNet::BitStream& payload, int32_t playerID)
{
    // Stamped with the present time, unlike the calls RelayRPC forwards: RPCReceive does not pass
    // the sender's timestamp to this method.
    const RakNet::RakNetTime timestamp = RakNet::GetTime();
    const NetworkPlayerRecord* record = FindPlayerRecord(playerID);
    if (record == nullptr)
    {
        NET_DROPPABLE_ERROR(FormatString("Couldn't relay RPC call '%s' because the player %d is not connected", name, playerID));
        return;
    }
    bool sent = false;
    if (record->relayed)
    {
        NET_FULL(FormatString("Server sending proxied relay specific target RPC '%s' to %s", name, record->address.ToString().c_str()));
        sent = m_Peer->RPCRelay(name, &payload, RakNet::PacketPriority::kHigh, RakNet::PacketReliability::kReliableOrdered, 0, m_ProxyAddress,
                                record->address, &timestamp);
    }
    else
        sent = m_Peer->RPC(name, &payload, RakNet::PacketPriority::kHigh, RakNet::PacketReliability::kReliableOrdered, 0, record->address, false,
                           &timestamp);
    if (!sent)
        NET_DROPPABLE_ERROR(FormatString("Couldn't relay RPC call '%s'", name));
}

// Copies the name and the bytes, so the entry does not depend on the packet the call came in.
// Entries are appended and never merged, so the same call sent twice is replayed twice.
void NetworkManager::BufferRPC(const char* name, int32_t playerID, const NetworkViewID& viewID, int32_t group, const RakNet::BitStream& payload)
{
    BufferedRPC entry;
    entry.name = name;
    entry.playerID = playerID;
    entry.viewID = viewID;
    entry.group = group;
    entry.payload.assign(payload.GetData(), payload.GetData() + payload.GetNumberOfBytesUsed());
    // Kept beside the bytes because their number is rounded up: 13 bits fill two bytes, and
    // replaying 16 would add three stray bits to the call.
    entry.payloadBits = payload.GetNumberOfBitsUsed();
    m_RPCBuffer.push_back(std::move(entry));
    NET_INFO(FormatString("Added RPC '%s' to buffer.", name));
}

void NetworkManager::SendBufferedRPCs(const NetworkPlayerRecord& player)
{
    const RakNet::RakNetTime timestamp = RakNet::GetTime();
    // Replayed in the order of arrival and sent reliable ordered on one channel. This matters
    // because network instantiations lie in the same buffer: a view has to be created before the
    // calls that name it can find it.
    for (const BufferedRPC& entry : m_RPCBuffer)
    {
        RakNet::BitStream payload;
        StreamOf(entry, payload);
        if (player.relayed)
        {
            if (!m_Peer->RPCRelay(entry.name.c_str(), &payload, RakNet::PacketPriority::kHigh, RakNet::PacketReliability::kReliableOrdered, 0,
                                  m_ProxyAddress, player.address, &timestamp))
                NET_ERROR("Couldn't send buffered RPCs to proxied client");
        }
        else if (!m_Peer->RPC(entry.name.c_str(), &payload, RakNet::PacketPriority::kHigh, RakNet::PacketReliability::kReliableOrdered, 0, player.address,
                              false, &timestamp))
            NET_ERROR("Couldn't send buffered RPCs to client");
    }
}

// On a client this only sends the request to the server and leaves the local buffer alone;
// otherwise it filters the buffer here. A player ID of -1 matches any player and an all-zero view
// ID matches any view, while the group mask always applies: a mask of 5 covers groups 0 and 2.
void NetworkManager::RemoveRPCs(int32_t playerID, const NetworkViewID& viewID, uint32_t groupMask)
{
    if (IsClient())
    {
        RakNet::BitStream message;
        // ProcessRemoveRPCs reads the fields in this same order and with the same types, so the
        // two must change together.
        message.Write(static_cast<uint8_t>(kRemoveRPCsMsg));
        message.Write(playerID);
        viewID.Write(message);
        message.Write(groupMask);
        if (m_Peer->Send(&message, RakNet::PacketPriority::kHigh, RakNet::PacketReliability::kReliableOrdered, 0, m_ServerAddress, false))
            NET_INFO("Sent remove RPCs player command to server");
        else
            NET_DROPPABLE_ERROR("Failed to send remove RPCs command to network");
        return;
    }
    // Buffered instantiations are stored under the all-zero ID, so a request that names a
    // particular view leaves them in place; they go only when any view is asked for.
    const bool anyView = viewID == NetworkViewID{0, 0, 0};
    int removed = 0;
    for (auto entry = m_RPCBuffer.begin(); entry != m_RPCBuffer.end();)
    {
        const bool inGroup = entry->group >= 0 && entry->group < 32 && (groupMask & (1u << entry->group)) != 0;
        if (inGroup && (anyView || entry->viewID == viewID) && (playerID == -1 || entry->playerID == playerID))
        {
            NET_INFO(FormatString("RPC %s with %s, player ID %d and group %d, removed from RPC buffer.", entry->name.c_str(),
                                  entry->viewID.ToString().c_str(), entry->playerID, entry->group));
            // erase returns the entry after the removed one, so the iterator advances only in the
            // other branch. Advancing here too would skip an entry.
            entry = m_RPCBuffer.erase(entry);
            ++removed;
        }
        else
            ++entry;
    }
    NET_INFO(FormatString("%d RPC function were removed with RemoveRPC", removed));
}

void NetworkManager::ProcessRemoveRPCs(RakNet::Packet& packet)
{
    RakNet::BitStream in(packet.data, packet.length, false);
    // A timestamp prefix takes nine bytes, one for its identifier and eight for the time. Asking
    // for ten makes sure that the real message identifier follows; it is skipped by the
    // IgnoreBytes(1) below.
    if (packet.data[0] == RakNet::kTimestamp && packet.length >= 10)
        in.IgnoreBytes(9);
    int32_t playerID = 0;
    NetworkViewID viewID;
    uint32_t mask = 0;
    if (!in.IgnoreBytes(1) || !in.Read(playerID) || !viewID.Read(in) || !in.Read(mask))
    {
        NET_DROPPABLE_ERROR(FormatString("Malformed remove RPCs command from %s", packet.systemAddress.ToString().c_str()));
        return;
    }
    RemoveRPCs(playerID, viewID, mask);
}

// Offers the call to the script components in order until one completes it, so at most one script
// completes each call. Scripts without the function are passed over, and the final error appears
// only if no script had it.
void NetworkManager::InvokeRPC(Palvo::GameObject& go, const RPCCall& call, const NetworkViewEntry& view)
{
    NetworkScriptHooks& hooks = GetNetworkScriptHooks();
    bool found = false;
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        Palvo::Component* component = go.GetComponentPtrAtIndex(i);
        if (component == nullptr || !component->IsScriptBehaviour() || hooks.invokeRPC == nullptr)
            continue;
        std::string className;
        switch (hooks.invokeRPC(*component, call, className))
        {
            // A missing attribute or a missing instance ends the search just as success does, so
            // scripts further down are not tried after either.
            case RPCInvokeResult::kCompleted: return;
            case RPCInvokeResult::kNotFound: continue;
            case RPCInvokeResult::kNoAttribute:
                NET_ERROR(FormatString("RPC call failed because the function '%s' in '%s' does not have the RPC attribute. You need to add the RPC attribute "
                                       "in front of the function declaration",
                                       call.name, className.c_str()));
                return;
            case RPCInvokeResult::kNoInstance:
                NET_ERROR(FormatString("RPC call failed because the script couldn't be loaded. The function was '%s'.", call.name));
                return;
            case RPCInvokeResult::kMismatch:
                // The function exists but takes other parameters. The search goes on, as a later
                // script may declare it to match, and found keeps the final does-not-exist error
                // from being logged as well.
                found = true;
                LogError(FormatString("Failed to invoke arriving RPC method because the parameters didn't match the function declaration. '%s' of '%s'.",
                                      call.name, className.c_str()),
                         __FILE__, __LINE__, view.GetViewInstanceID());
                continue;
            case RPCInvokeResult::kThrew: found = true; continue;
        }
    }
    if (!found)
        LogError(FormatString("RPC call failed because the function '%s' does not exist in any script attached to'%s'", call.name, go.GetName()), __FILE__,
                 __LINE__, view.GetViewInstanceID());
}

// ---------------------------------------------------------------------------------------------
Palvo::GameObject* NetworkManager::InstantiateFromStream(RakNet::BitStream& payload, const RakNet::SystemAddress& sender, RakNet::RakNetTime timestamp)
{
    DeltaBitPacker packer(payload, true);
    int32_t group = 0;
    NetworkPrefabGUID guid;
    uint8_t componentIndex = 0;
    Vector3f position(0, 0, 0);
    Quaternionf rotation(0, 0, 0, 1);
    int32_t count = 0;
    // Read only to get past it: RPCNetworkInstantiate has already taken the group from the same
    // bits and checked it.
    packer.SerializeInt(group);
    for (uint32_t& word : guid.data)
    {
        int32_t value = 0;
        packer.SerializeInt(value);
        word = static_cast<uint32_t>(value);
    }
    packer.SerializeChar(componentIndex);
    packer.SerializeVector3(position, 0.0f);
    packer.SerializeQuaternion(rotation, 0.0f);
    packer.SerializeInt(count);
    // The count is the peer's claim: each view ID takes 16 bits at least.
    const char* mismatch = "Network.Instantiate received non-matching number of view id's as contained in prefab";
    // Tested before the vector is sized, so a false count cannot force a large allocation. With 40
    // bits left, 40 / 16 gives 2, and a count of 3 is refused.
    if (!packer.ReadOK() || count < 0 || static_cast<size_t>(count) > payload.GetNumberOfUnreadBits() / 16)
    {
        NET_DROPPABLE_ERROR(mismatch);
        return nullptr;
    }
    std::vector<NetworkViewID> viewIDs(static_cast<size_t>(count));
    for (NetworkViewID& id : viewIDs)
        packer.SerializeViewID(id);
    if (!packer.ReadOK())
    {
        NET_DROPPABLE_ERROR(mismatch);
        return nullptr;
    }
    auto entry = std::find_if(m_AssetToPrefab.begin(), m_AssetToPrefab.end(), [&](const auto& e) { return e.first == guid; });
    if (entry == m_AssetToPrefab.end())
    {
        NET_DROPPABLE_ERROR("Network.Instantiate on the receiving client failed because the asset couldn't be found in the project");
        return nullptr;
    }
    Palvo::GameObject* prefab = static_cast<Palvo::GameObject*>(entry->second);
    if (prefab == nullptr)
    {
        NET_DROPPABLE_ERROR("Network.Instantiate sent component but found asset is not a prefab.");
        return nullptr;
    }
    Object* source = prefab;
    // 255 stands for the game object itself; any other value is the index of the component to
    // clone.
    if (componentIndex != 255)
    {
        if (componentIndex >= prefab->GetComponentCount())
        {
            NET_DROPPABLE_ERROR("Network.Instantiate component index is out of bounds.");
            return nullptr;
        }
        source = prefab->GetComponentPtrAtIndex(componentIndex);
    }
    Object* clone = source != nullptr ? InstantiateObject(*source, position, rotation) : nullptr;
    if (clone == nullptr)
        return nullptr;
    // The clone is of the same kind as its source, so it may be a component. The steps below need
    // the game object it belongs to.
    Palvo::GameObject* go = clone->IsDerivedFrom<Palvo::GameObject>() ? static_cast<Palvo::GameObject*>(clone)
                                                                        : static_cast<Palvo::Component*>(clone)->GetGameObjectPtr();
    Transform* root = go != nullptr ? static_cast<Transform*>(go->FindComponentOfExactClass(Transform::kClassID)) : nullptr;
    if (root == nullptr)
        return go;

    // IDs are matched to views by position alone, in the order VisitHierarchy meets them. The
    // sender has to list them in that order, or views end up with each other's IDs.
    size_t next = 0;
    const bool allTaken = VisitHierarchy(*root, [&](Palvo::GameObject& object) {
        for (int i = 0; i < object.GetComponentCount(); ++i)
        {
            Palvo::Component* component = object.GetComponentPtrAtIndex(i);
            if (component == nullptr || !component->IsDerivedFromClassID(kNetworkViewClassID))
                continue;
            if (next == viewIDs.size())
                return false;
            static_cast<NetworkView*>(component)->SetViewID(viewIDs[next++]);
        }
        return true;
    });
    // Covers both directions. Two IDs for three views stop the walk at the third; three IDs for
    // two views let it finish with next at 2. Either way the object is kept and its scripts are
    // still told.
    if (!allTaken || next != viewIDs.size())
        NET_DROPPABLE_ERROR(mismatch);

    NetworkScriptHooks& hooks = GetNetworkScriptHooks();
    RakNet::BitStream empty;
    RPCCall call;
    call.name = "OnNetworkInstantiate";
    call.payload = &empty;
    call.sender = sender;
    call.timestamp = timestamp;
    call.senderPlayer = FindPlayerID(sender);
    // A second walk, begun only after the IDs are given out, so a script that looks at a view
    // elsewhere in the hierarchy finds its ID already set.
    VisitHierarchy(*root, [&](Palvo::GameObject& object) {
        for (int i = 0; i < object.GetComponentCount(); ++i)
        {
            Palvo::Component* component = object.GetComponentPtrAtIndex(i);
            if (component == nullptr || !component->IsScriptBehaviour() || hooks.invokeNetworkInstantiate == nullptr)
                continue;
            if (hooks.invokeNetworkInstantiate(*component, call) == RPCInvokeResult::kNoInstance)
                NET_DROPPABLE_ERROR(FormatString("Network instantiated object, %s, has a missing script component attached", object.GetName()));
        }
        return true;
    });
    return go;
}

void NetworkManager::RPCNetworkInstantiate(RakNet::RPCParameters* parameters)
{
    NetworkManager& manager = *static_cast<NetworkManager*>(parameters->userData);
    RakNet::BitStream payload;
    CopyPayload(*parameters, payload);
    int32_t group = 0;
    // Only the group is read at first, so a call for a disabled group is dropped before anything
    // is created. The rewind below is needed because InstantiateFromStream reads the payload from
    // the start.
    if (!payload.Read(group))
    {
        manager.NET_DROPPABLE_ERROR("Network.Instantiate received non-matching number of view id's as contained in prefab");
        return;
    }
    if (!manager.MayReceiveGroupFrom(parameters->sender, group))
    {
        NET_INFO_OF(manager, "Network.Instantiate was ignored since the group of the network view is disabled.");
        return;
    }
    payload.ResetReadPointer();
    manager.InstantiateFromStream(payload, parameters->sender, parameters->remoteTimestamp);
    payload.ResetReadPointer();
    // Mode 6 sends the call to the other players and buffers it, so those who join later create
    // the object too. No single view stands for the whole object, hence the all-zero ID.
    manager.RelayRPC(kInstantiateRPC, 6, NetworkViewID{0, 0, 0}, group, parameters->remoteTimestamp, parameters->sender, payload);
}

void NetworkManager::RPCNetworkDestroy(RakNet::RPCParameters* parameters)
{
    NetworkManager& manager = *static_cast<NetworkManager*>(parameters->userData);
    RakNet::BitStream payload;
    CopyPayload(*parameters, payload);
    NetworkViewID viewID;
    if (!viewID.Read(payload))
    {
        // Nothing to name or forward.
        manager.NET_DROPPABLE_ERROR("Couldn't perform remote Network.Destroy because the network view '' could not be located.");
        return;
    }
    NET_FULL_OF(manager, FormatString("Network destroying view ID '%s'", viewID.ToString().c_str()));
    int32_t group = 0;
    if (NetworkViewEntry* view = manager.FindNetworkView(viewID))
    {
        // Taken before the object is destroyed, because the view may go with it and the relay
        // below still needs the group. If no view was found, the relay uses group 0.
        group = view->GetGroup();
        if (Palvo::GameObject* go = view->GetViewGameObject())
        {
            NetworkScriptHooks& hooks = GetNetworkScriptHooks();
            if (hooks.destroyFromScript != nullptr)
                hooks.destroyFromScript(go->GetInstanceID(), -1.0f);
            else
                DestroyObjectImmediate(go);
        }
    }
    else
        manager.NET_DROPPABLE_ERROR(
            FormatString("Couldn't perform remote Network.Destroy because the network view '%s' could not be located.", viewID.ToString().c_str()));
    if (manager.IsServer())
    {
        payload.ResetReadPointer();
        // Sent directly and not through RelayRPC, so a destruction is never added to the buffer.
        // It carries no timestamp; the 0 is ignored.
        manager.SendRPCToPlayers(kDestroyRPC, payload, parameters->sender, 0, false, group);
    }
}

// ---------------------------------------------------------------------------------------------
void NetworkManager::ProcessStateUpdate(RakNet::Packet& packet)
{
    // Read where the packet lies: state messages come by the hundred each period.
    RakNet::BitStream stream(packet.data, packet.length, false);
    uint8_t identifier = 0;
    // Stays at -1 if the message has no timestamp. Otherwise milliseconds become seconds: 2500
    // gives 2.5. The identifier is then read again, since the first one marked only the timestamp,
    // and UnpackState needs the real one.
    double timestamp = -1.0;
    stream.Read(identifier);
    if (identifier == RakNet::kTimestamp)
    {
        uint64_t time = 0;
        if (!stream.Read(time) || !stream.Read(identifier))
            return;
        timestamp = static_cast<double>(time) / 1000.0;
    }
    NetworkViewID viewID;
    if (!viewID.Read(stream))
    {
        NET_DROPPABLE_ERROR(FormatString("Received state update from %s without a view ID. Packet was ignored.", packet.systemAddress.ToString().c_str()));
        return;
    }
    const int32_t senderID = FindPlayerID(packet.systemAddress);
    NetworkViewEntry* view = FindStateMessageView(viewID);
    if (view == nullptr)
    {
        NET_DROPPABLE_ERROR(FormatString("Received state update for view id' %s' but the NetworkView doesn't exist", viewID.ToString().c_str()));
        return;
    }
    if (!MayReceiveGroupFrom(packet.systemAddress, view->GetGroup()))
    {
        // Passes the view's instance ID, which NET_INFO has no parameter for. The text is
        // therefore built whatever the debug level is.
        LogInfo(FormatString("Received state update for view '%s' and ignored it because the channel %d is disabled.\n", viewID.ToString().c_str(),
                             view->GetGroup()),
                __FILE__, __LINE__, view->GetViewInstanceID());
        return;
    }
    if (IsClient())
    {
        // On a client, a view with an owner address is its own. State coming in for it is refused,
        // so that it cannot overwrite what this player controls.
        if (!IsNoAddress(view->GetOwnerAddress()))
        {
            NET_DROPPABLE_ERROR("State update for an object this players owns has been received. Packet was ignored.");
            return;
        }
        // With a proxy in use, the server's packets arrive from the proxy's address, so that is
        // the sender to expect.
        const RakNet::SystemAddress& server = m_UseProxy ? m_ProxyAddress : m_ServerAddress;
        if (packet.systemAddress != server)
        {
            NET_DROPPABLE_ERROR(FormatString("State update was received from someone else than the server. Packet was ignored. Sender was %s",
                                             packet.systemAddress.ToString().c_str()));
            return;
        }
    }
    else if (IsServer() && GetViewIDOwner(viewID) != senderID)
    {
        // Only the owner sends a view's state; anyone else's is refused.
        LogDroppableError(FormatString("State update for view ID %s was received from player %d, who does not own it. Packet was ignored.",
                                       viewID.ToString().c_str(), senderID),
                          __FILE__, __LINE__, view->GetViewInstanceID());
        return;
    }
    NetworkMessageInfo info;
    info.timestamp = timestamp;
    info.sender = senderID;
    info.viewID = viewID;
    view->UnpackState(stream, info, identifier);
}

void NetworkManager::SendViewStates()
{
    // Looped over a copy, so views may join or leave m_SynchronisedViews while states are sent.
    // Only the pointers are copied; the views themselves have to live until the loop ends.
    const std::vector<NetworkViewEntry*> views = m_SynchronisedViews;
    for (NetworkViewEntry* view : views)
    {
        const int32_t group = view->GetGroup();
        if (group < 0 || group > 31 || (m_SendGroupMask & (1u << group)) == 0)
            continue;
        if (IsClient())
        {
            // A client sends only the views it owns, told by its own peer address. The server
            // sends each view in an enabled group and passes the owner's address along.
            if (view->GetOwnerAddress() == m_Peer->GetInternalID())
                view->SendState(m_ServerAddress, false);
        }
        else if (IsServer())
            view->SendState(view->GetOwnerAddress(), true);
    }
}
