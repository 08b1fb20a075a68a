/*
 * Synchronises one component of a game object between peers and tracks which players it is sent
 * to. SendState sorts the manager's players into those already sent an initial state and those
 * not, has PackState build one message for each group and hands it to SendToTargets; UnpackState
 * handles an arriving message. Both directions run through PackObserved, so writer and reader
 * share one field order. In delta mode m_LastStateSent and m_LastStateReceived are the references
 * for updates, and an initial state has to come first to fill them.
 */
#include "Runtime/Networking/NetworkView.h"

#include <algorithm>
#include <cstring>

#include "Platform/Network/BitStream.h"
#include "Platform/Network/RakPeer.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Networking/DeltaBitPacker.h"
#include "Runtime/Networking/NetworkRPC.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Word.h"

PALVO_IMPLEMENT_CLASS(NetworkView)
PALVO_IMPLEMENT_TRANSFERS(NetworkView)

namespace
{
// These IDs select the branch in PackObserved, which casts the observed component by its ID alone,
// so each must match its class.
constexpr int32_t kTransformClassID = 4;
constexpr int32_t kRigidbodyClassID = 54;
constexpr int32_t kAnimationClassID = 111;

RakNet::SystemAddress ZeroAddress()
{
    RakNet::SystemAddress address;
    address.binaryAddress = 0;
    address.port = 0;
    return address;
}

}  // namespace

void NetworkRegisterRPCName(const char* name)
{
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->RegisterRPCName(name);
    else
        NetworkManager::RememberRPCName(name);
}

#define VIEW_LOG_ERROR(manager, text) (manager).LogDroppableError((text), __FILE__, __LINE__, GetInstanceID())
// The texts are made only at the levels that log them.
#define VIEW_LOG_INFO(manager, text)                                          \
    do                                                                        \
    {                                                                         \
        if ((manager).GetDebugLevel() >= 1)                                   \
            (manager).LogInfo((text), __FILE__, __LINE__, GetInstanceID());   \
    } while (0)
#define VIEW_LOG_FULL(manager, text)                                          \
    do                                                                        \
    {                                                                         \
        if ((manager).GetDebugLevel() >= 2)                                   \
            (manager).LogFull((text), __FILE__, __LINE__, GetInstanceID());   \
    } while (0)

NetworkView::NetworkView(int32_t memoryLabel, ObjectCreationMode mode) : Behaviour(memoryLabel, mode), m_OwnerAddress(ZeroAddress())
{
}

NetworkView::~NetworkView() = default;

void NetworkView::InitializeClass()
{
    if (NetworkScriptHooks& hooks = GetNetworkScriptHooks(); hooks.setRPCNameHook != nullptr)
        hooks.setRPCNameHook(&NetworkRegisterRPCName);
}

void NetworkView::CleanupClass()
{
    if (NetworkScriptHooks& hooks = GetNetworkScriptHooks(); hooks.setRPCNameHook != nullptr)
        hooks.setRPCNameHook(nullptr);
}

void NetworkView::ResetToDefaults()
{
    m_StateSynchronization = kReliableDeltaCompressed;
    m_ViewID = NetworkViewID();
    m_Observed = nullptr;
    if (Palvo::GameObject* go = GetGameObjectPtr())
        m_Observed = go->FindComponentOfExactClass(kTransformClassID);
}

void NetworkView::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return;
    manager->AddView(*this);
    if (static_cast<Palvo::Component*>(m_Observed) == nullptr)
        if (Palvo::GameObject* go = GetGameObjectPtr())
            m_Observed = go->FindComponentOfExactClass(kTransformClassID);
    Palvo::GameObject* go = GetGameObjectPtr();
    if (go != nullptr && go->IsActiveInHierarchy() && m_ViewID.IsSceneID())
        m_ViewID = manager->ValidateSceneViewID(this, m_ViewID);
    // Comes after the validation so that the prefix lands on the final ID. It is stamped when the
    // mode says the view was read from disk; otherwise the ID keeps the prefix it has.
    if ((mode & kDidLoadFromDisk) == kDidLoadFromDisk && m_ViewID.IsSceneID())
        m_ViewID.levelPrefix = static_cast<uint32_t>(manager->GetLevelPrefix());
}

void NetworkView::CleanupBeforeDestroy()
{
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->RemoveView(*this);
    Super::CleanupBeforeDestroy();
}

void NetworkView::RegisterWithManager()
{
    if (NetworkManager* manager = GetNetworkManagerPtr())
    {
        manager->AddView(*this);
        manager->RegisterView(*this, m_StateSynchronization != kOff);
    }
}

void NetworkView::UnregisterFromManager()
{
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->UnregisterView(*this);
}

void NetworkView::SetStateSynchronization(int32_t mode)
{
    m_StateSynchronization = mode;
    // The manager was given the on or off flag at registration, so a change of mode has to
    // register again. A view not added yet passes the mode when it registers.
    if (IsAddedToManager())
        RegisterWithManager();
}

// ---------------------------------------------------------------------------------------------
void NetworkView::ResetNetworkState()
{
    // With the flags gone GetInitialStateSent answers false for each player, so the next SendState
    // sends full initial states instead of updates.
    m_InitialStateSent.clear();
    m_OwnerAddress = ZeroAddress();
}

void NetworkView::SetViewID(const NetworkViewID& viewID)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
    {
        m_ViewID = viewID;
        return;
    }
    VIEW_LOG_FULL(*manager, FormatString("Assigning a view ID: old view ID '%s', new view ID '%s'\n", m_ViewID.ToString().c_str(), viewID.ToString().c_str()));
    // The owner follows from the new ID: this peer's own address when the ID is ours, the owning
    // player's address when we are the server. A client records the zero address for a view it
    // does not own.
    if (manager->IsViewIDMine(viewID))
        m_OwnerAddress = manager->GetPeer()->GetInternalID();
    else if (manager->IsServer())
        m_OwnerAddress = manager->GetPlayerAddress(manager->GetViewIDOwner(viewID));
    else
        m_OwnerAddress = ZeroAddress();
    // Grows the scope list to the number of player indices the manager has, with new entries in
    // scope; existing entries keep their value, and the list is not shortened.
    const size_t indices = manager->GetInitIndices().size();
    if (m_Scope.size() < indices)
        m_Scope.resize(indices, true);
    m_ViewID = viewID;
}

void NetworkView::SetScope(int32_t initIndex, bool inScope)
{
    if (initIndex < 0)
        return;
    NetworkManager* manager = GetNetworkManagerPtr();
    const size_t index = static_cast<size_t>(initIndex);
    // Kept before the resize because the message below says whether the index is new. Indices
    // skipped by the growth start out of scope: with 2 entries, SetScope(5, true) makes entries 2
    // to 4 false and 5 true.
    const bool grown = index >= m_Scope.size();
    if (grown)
        m_Scope.resize(index + 1, false);
    m_Scope[index] = inScope;
    if (manager != nullptr)
        VIEW_LOG_INFO(*manager, FormatString(grown ? "New scope index %d is now %s scope for %s" : "Scope index %d is now %s scope for %s", initIndex,
                                             inScope ? "in" : "out of", m_ViewID.ToString().c_str()));
}

bool NetworkView::IsInScope(int32_t initIndex)
{
    if (initIndex < 0)
        return false;
    const size_t index = static_cast<size_t>(initIndex);
    if (index >= m_Scope.size())
    {
        // An index beyond the list counts as in scope, and the answer is stored, so this query can
        // change the view. With 3 entries, asking for index 3 adds it as true and later calls read
        // it back.
        m_Scope.resize(index + 1, false);
        m_Scope[index] = true;
    }
    return m_Scope[index];
}

void NetworkView::SetInitialStateSent(int32_t initIndex, bool sent)
{
    if (initIndex < 0)
        return;
    const size_t index = static_cast<size_t>(initIndex);
    if (index < m_InitialStateSent.size())
    {
        m_InitialStateSent[index] = sent;
        if (NetworkManager* manager = GetNetworkManagerPtr())
            VIEW_LOG_INFO(*manager, FormatString("Initial state being sent to index %d", initIndex));
        return;
    }
    if (!sent)
        return;
    m_InitialStateSent.resize(index + 1, false);
    m_InitialStateSent[index] = true;
}

bool NetworkView::GetInitialStateSent(int32_t initIndex) const
{
    return initIndex >= 0 && static_cast<size_t>(initIndex) < m_InitialStateSent.size() && m_InitialStateSent[static_cast<size_t>(initIndex)];
}

// ---------------------------------------------------------------------------------------------
bool NetworkView::PackObserved(DeltaBitPacker& packer, const NetworkMessageInfo& info)
{
    Palvo::Component* observed = static_cast<Palvo::Component*>(m_Observed);
    NetworkManager* manager = GetNetworkManagerPtr();
    if (observed == nullptr)
    {
        if (packer.IsReading())
            NetworkManager::LogMessage("Receiving state for an object whose network view exists but the observed object no longer exists", __FILE__,
                                       __LINE__, GetInstanceID());
        return false;
    }
    const int32_t classID = observed->GetClassID();
    if (classID == kTransformClassID)
    {
        Transform& transform = *static_cast<Transform*>(observed);
        Vector3f position = transform.GetLocalPosition();
        Quaternionf rotation = transform.GetLocalRotation();
        Vector3f scale = transform.GetLocalScale();
        packer.SerializeVector3(position, 0.00001f);
        packer.SerializeQuaternion(rotation, 0.0001f);
        packer.SerializeVector3(scale, 0.00001f);
        // The Transform is set in one step, after the reads have succeeded, so a message that ends
        // early does not move the object halfway.
        if (packer.IsReading() && packer.ReadOK())
            transform.SetLocalTRS(position, rotation, scale);
        return true;
    }
    if (classID == kRigidbodyClassID)
    {
        Rigidbody& body = *static_cast<Rigidbody*>(observed);
        Vector3f position = body.GetPosition();
        Quaternionf rotation = body.GetRotation();
        Vector3f velocity = body.GetVelocity();
        Vector3f angularVelocity = body.GetAngularVelocity();
        packer.SerializeVector3(position, 0.00001f);
        packer.SerializeQuaternion(rotation, 0.0001f);
        packer.SerializeVector3(velocity, 0.00001f);
        packer.SerializeVector3(angularVelocity, 0.00001f);
        if (packer.IsReading() && packer.ReadOK())
        {
            body.SetPosition(position);
            body.SetRotation(rotation);
            body.SetVelocity(velocity);
            body.SetAngularVelocity(angularVelocity);
        }
        return true;
    }
    if (classID == kAnimationClassID)
    {
        IAnimationStateNetworkProvider* provider = GetIAnimationStateNetworkProvider();
        if (provider == nullptr)
            return false;
        // The number of states is not part of the message: the reader takes its own count, so both
        // peers need the same states in the same order or the fields shift. A negative count is
        // treated as none.
        const int count = std::max(0, provider->GetNetworkStateCount(*observed));
        std::vector<AnimationStateNetworkData> states(static_cast<size_t>(count));
        provider->GetNetworkStates(*observed, states.data(), count);
        for (AnimationStateNetworkData& state : states)
        {
            packer.SerializeBool(state.enabled);
            packer.SerializeFloat(state.weight, 0.01f);
            packer.SerializeFloat(state.time, 0.01f);
        }
        if (packer.IsReading() && packer.ReadOK())
            provider->SetNetworkStates(*observed, states.data(), count);
        return true;
    }
    if (observed->IsScriptBehaviour())
    {
        NetworkScriptHooks& hooks = GetNetworkScriptHooks();
        Palvo::GameObject* go = observed->GetGameObjectPtr();
        // An inactive object's script is not called, and a behaviour without the method packs
        // nothing. Both still count as handled, and when sending HasChanged then decides whether
        // there is an update.
        if (go != nullptr && go->IsActiveInHierarchy() && hooks.serializeNetworkView != nullptr)
            hooks.serializeNetworkView(*observed, packer, info);
        return true;
    }
    if (packer.IsReading())
        NetworkManager::LogError("Network View synchronization error. Received packet but the observed class is not supported as a synchronization type",
                                 __FILE__, __LINE__, GetInstanceID());
    else if (manager != nullptr)
        VIEW_LOG_ERROR(*manager, FormatString("The observed object of the network view (instance ID %d) cannot be synchronised: a %s must be packed "
                                              "by a script's OnSerializeNetworkView",
                                              GetInstanceID(), Object::GetClassNameByID(classID)));
    return false;
}

bool NetworkView::PackState(RakNet::BitStream& stream, std::vector<uint8_t>* newState, const std::vector<uint8_t>* reference, int identifier)
{
    stream.Reset();
    // The timestamp marker, the time and the identifier in one write: the bytes the three
    // writes of each give.
    unsigned char header[10];
    // Byte 0 is the marker, bytes 1 to 8 the time in the machine's own byte order and byte 9 the
    // identifier: 1 + 8 + 1 = 10. memcpy is used because the time starts at an odd offset.
    header[0] = static_cast<unsigned char>(RakNet::kTimestamp);
    const uint64_t time = static_cast<uint64_t>(RakNet::GetTime());
    std::memcpy(header + 1, &time, sizeof(time));
    header[9] = static_cast<unsigned char>(identifier);
    stream.Write(header, sizeof(header));
    m_ViewID.Write(stream);
    // A delta update passes both buffers. An initial state in delta mode passes newState without a
    // reference, so nothing is compared with earlier values but the new ones are recorded. With
    // delta off both are null.
    DeltaBitPacker packer(stream, newState, reference != nullptr ? reference->data() : nullptr, reference != nullptr ? reference->size() : 0, false);
    NetworkMessageInfo info;
    info.timestamp = -1.0;
    info.sender = -1;
    info.viewID = m_ViewID;
    if (!PackObserved(packer, info))
        return false;
    return packer.HasChanged();
}

// Sends the same packed bytes to each target in one of three forms: wrapped with the target's
// address and sent to the proxy for a relayed player, wrapped in a marker when this client uses
// the proxy, or as they are. A failed send is logged and the loop goes on. relayLog is a format
// string and needs exactly one %s, for the address.
void NetworkView::SendToTargets(const NetworkPlayerRecord* const* targets, size_t count, RakNet::BitStream& message, bool reliable, const char* relayError,
                                const char* error, const char* relayLog)
{
    NetworkManager& manager = GetNetworkManager();
    RakNet::RakPeer& peer = *manager.GetPeer();
    // Delta updates build on the one before, so they must arrive complete and in order. Without
    // delta each message stands alone, and a lost or late one can be dropped in favour of a newer
    // one.
    const RakNet::PacketReliability reliability = reliable ? RakNet::PacketReliability::kReliableOrdered : RakNet::PacketReliability::kUnreliableSequenced;
    for (size_t i = 0; i < count; ++i)
    {
        const NetworkPlayerRecord& target = *targets[i];
        if (target.relayed)
        {
            RakNet::BitStream relay;
            relay.Write(static_cast<uint8_t>(kProxyRelayHeaderMsg));
            target.address.Serialize(relay);
            relay.Write(message.GetData(), message.GetNumberOfBytesUsed());
            if (!peer.Send(&relay, RakNet::PacketPriority::kHigh, reliability, 0, manager.GetProxyAddress(), false))
                VIEW_LOG_ERROR(manager, relayError);
            VIEW_LOG_FULL(manager, FormatString(relayLog, target.address.ToString().c_str()));
        }
        else if (manager.IsClient() && manager.GetUseProxy())
        {
            // A client behind the proxy marks its state for the proxy to pass on.
            RakNet::BitStream proxied;
            proxied.Write(static_cast<uint8_t>(kProxyFromClientMsg));
            proxied.Write(message.GetData(), message.GetNumberOfBytesUsed());
            if (!peer.Send(&proxied, RakNet::PacketPriority::kHigh, reliability, 0, target.address, false))
                VIEW_LOG_ERROR(manager, error);
        }
        else if (!peer.Send(&message, RakNet::PacketPriority::kHigh, reliability, 0, target.address, false))
            VIEW_LOG_ERROR(manager, error);
    }
}

namespace
{
// The players a send goes to: a few in place, more on the heap.
class TargetList
{
public:
    void Add(const NetworkPlayerRecord* record)
    {
        if (m_Count < kInline)
            m_Inline[m_Count] = record;
        else
        {
            // The ninth record moves the list to the heap: the first eight are copied over, then
            // the ninth is appended, so m_Heap holds all nine in order. Up to eight, nothing is
            // allocated.
            if (m_Count == kInline)
                m_Heap.assign(m_Inline, m_Inline + kInline);
            m_Heap.push_back(record);
        }
        ++m_Count;
    }
    bool Empty() const { return m_Count == 0; }
    size_t Size() const { return m_Count; }
    const NetworkPlayerRecord* const* Data() const { return m_Count <= kInline ? m_Inline : m_Heap.data(); }

private:
    static constexpr size_t kInline = 8;
    const NetworkPlayerRecord* m_Inline[kInline];
    std::vector<const NetworkPlayerRecord*> m_Heap;
    size_t m_Count = 0;
};
}  // namespace

void NetworkView::SendState(const RakNet::SystemAddress& address, bool broadcast)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return;
    // Sending changes no player record: the list is read in place.
    const std::vector<NetworkPlayerRecord>& players = manager->GetPlayers();
    TargetList updates, initials;
    for (const NetworkPlayerRecord& record : players)
    {
        // With broadcast the address is the one player to leave out; without it, the one player to
        // send to.
        const bool selected = broadcast ? record.address != address : record.address == address;
        // Selection and group apply on the server alone; a client sends to each listed player that
        // is in scope. The mask has one bit per group: group 3 tests 1 << 3 = 8, so a player with
        // mask 6 is skipped.
        if (manager->IsServer() && (!selected || (record.sendGroupMask & (1u << m_Group)) == 0))
            continue;
        if (!IsInScope(record.initIndex))
            continue;
        if (GetInitialStateSent(record.initIndex))
            updates.Add(&record);
        else
        {
            initials.Add(&record);
            // Marked as soon as it is queued, so the next call treats the player as an update
            // target; the initial message itself goes out below without further conditions.
            SetInitialStateSent(record.initIndex, true);
        }
    }
    const bool delta = m_StateSynchronization == kReliableDeltaCompressed;
    RakNet::BitStream message;
    if (!updates.Empty())
    {
        m_NextStateSent.clear();
        // An update is packed against the last state sent and is dropped when nothing changed. The
        // reference is then left as it was, since the receivers did not get a newer one.
        if (PackState(message, delta ? &m_NextStateSent : nullptr, delta ? &m_LastStateSent : nullptr, kStateUpdateMsg))
        {
            SendToTargets(updates.Data(), updates.Size(), message, delta, "Failed to send relayed state update", "Failed to send state update",
                          "Sending state update relay message through proxy, destination is %s");
            VIEW_LOG_FULL(*manager, FormatString("Sending generic state update, broadcast %s, view ID '%s'\n", broadcast ? "on" : "off",
                                                 m_ViewID.ToString().c_str()));
            m_LastStateSent.swap(m_NextStateSent);
        }
    }
    if (!initials.Empty())
    {
        m_NextStateSent.clear();
        // The result is not tested: in delta mode UnpackState refuses updates until an initial
        // message has arrived, so this one has to go out even when the packer reports no change.
        PackState(message, delta ? &m_NextStateSent : nullptr, nullptr, kInitialStateMsg);
        SendToTargets(initials.Data(), initials.Size(), message, true, "Failed to send relayed initial update", "Failed to send initial update",
                      "Sending initial state relay message through proxy, destination is %s");
        VIEW_LOG_FULL(*manager, FormatString("Sending generic initial state update, broadcast %s, view ID '%s'\n", broadcast ? "on" : "off",
                                             m_ViewID.ToString().c_str()));
        m_LastStateSent.swap(m_NextStateSent);
    }
}

void NetworkView::UnpackState(RakNet::BitStream& stream, const NetworkMessageInfo& info, int identifier)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    const bool delta = m_StateSynchronization == kReliableDeltaCompressed;
    if (identifier == kInitialStateMsg)
    {
        m_InitialStateReceived = true;
        // An initial state is packed without a reference, so the reader has to start from an empty
        // one as well.
        m_LastStateReceived.clear();
    }
    else if (delta && !m_InitialStateReceived)
    {
        // There is no reference to rebuild the values from yet. Without delta each message is
        // complete and this test does not apply.
        if (manager != nullptr)
            VIEW_LOG_ERROR(*manager, FormatString("Received state update for view ID %s but no initial state has ever been sent. Ignoring message.\n",
                                                  m_ViewID.ToString().c_str()));
        return;
    }
    m_NextStateReceived.clear();
    DeltaBitPacker packer(stream, delta ? &m_NextStateReceived : nullptr, delta ? m_LastStateReceived.data() : nullptr,
                          delta ? m_LastStateReceived.size() : 0, true);
    PackObserved(packer, info);
    if (!packer.ReadOK())
    {
        // A message cut inside a value is dropped whole; the reference stays.
        NetworkManager::LogError(FormatString("Received state update for view ID %s ends inside a value. Packet was ignored.", m_ViewID.ToString().c_str()),
                                 __FILE__, __LINE__, GetInstanceID());
        return;
    }
    if (manager != nullptr)
        VIEW_LOG_FULL(*manager, FormatString("Received state update for view ID %s\n", m_ViewID.ToString().c_str()));
    // The values just read become the reference for the next delta, as the sender did with
    // m_LastStateSent after sending them.
    m_LastStateReceived.swap(m_NextStateReceived);
}
