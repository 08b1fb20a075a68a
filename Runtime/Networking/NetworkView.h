#pragma once

// The component that puts a game object on the network: a view ID, one observed component whose
// state it sends at the manager's send rate to the players in scope, and the state it applies
// when it receives one. Per player (by init index) it keeps whether the player is in scope and
// whether the player has had the initial state.

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Network/NetworkTypes.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/Networking/NetworkViewID.h"

namespace RakNet
{
class BitStream;
}
class DeltaBitPacker;

// What a received message tells its script: the caller's time in seconds (-1 unknown), the
// sending player and the view.
struct NetworkMessageInfo
{
    double timestamp = -1.0;
    int32_t sender = -1;
    NetworkViewID viewID;
};

class NetworkView : public Behaviour, public NetworkViewEntry
{
    PALVO_DECLARE_CLASS(NetworkView, Behaviour, 148)
    PALVO_DECLARE_TRANSFERS()

public:
    enum StateSynchronization : int32_t
    {
        kOff = 0,
        kReliableDeltaCompressed = 1,
        kUnreliable = 2,
    };

    NetworkView(int32_t memoryLabel, ObjectCreationMode mode);
    ~NetworkView() override;

    // Installs the script host's RPC-name hook.
    static void InitializeClass();
    static void CleanupClass();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void OnAfterLoad(int mode) override;
    void ResetToDefaults() override;
    void CleanupBeforeDestroy() override;
    void RegisterWithManager() override;
    void UnregisterFromManager() override;

    // NetworkViewEntry
    NetworkViewID GetViewID() const override { return m_ViewID; }
    int32_t GetViewInstanceID() const override { return GetInstanceID(); }
    void SetInitialStateSent(int32_t initIndex, bool sent) override;
    void SetScope(int32_t initIndex, bool inScope) override;
    void ResetNetworkState() override;
    int32_t GetGroup() const override { return m_Group; }
    const RakNet::SystemAddress& GetOwnerAddress() const override { return m_OwnerAddress; }
    void SendState(const RakNet::SystemAddress& address, bool broadcast) override;
    void UnpackState(RakNet::BitStream& stream, const NetworkMessageInfo& info, int identifier) override;
    Palvo::GameObject* GetViewGameObject() const override { return GetGameObjectPtr(); }

    void SetViewID(const NetworkViewID& viewID);
    bool IsInScope(int32_t initIndex);
    bool GetInitialStateSent(int32_t initIndex) const;
    void SetGroup(int32_t group) { m_Group = group < 0 || group > 31 ? 0 : group; }
    int32_t GetStateSynchronization() const { return m_StateSynchronization; }
    void SetStateSynchronization(int32_t mode);
    Palvo::Component* GetObserved() const { return static_cast<Palvo::Component*>(m_Observed); }
    void SetObserved(Palvo::Component* observed) { m_Observed = observed; }
    bool HasReceivedInitialState() const { return m_InitialStateReceived; }
    const std::vector<uint8_t>& GetLastStateSent() const { return m_LastStateSent; }

    // The state message into the stream (cleared first); true when a value changed.
    bool PackState(RakNet::BitStream& stream, std::vector<uint8_t>* newState, const std::vector<uint8_t>* reference, int identifier);

private:
    void SendToTargets(const NetworkPlayerRecord* const* targets, size_t count, RakNet::BitStream& message, bool reliable, const char* relayError,
                       const char* error, const char* relayLog);
    bool PackObserved(DeltaBitPacker& packer, const NetworkMessageInfo& info);

    int32_t m_StateSynchronization = kReliableDeltaCompressed;
    PPtr<Palvo::Component> m_Observed;
    NetworkViewID m_ViewID;

    int32_t m_Group = 0;
    RakNet::SystemAddress m_OwnerAddress;
    bool m_InitialStateReceived = false;
    std::vector<uint8_t> m_LastStateSent;
    std::vector<uint8_t> m_LastStateReceived;
    // The buffers the next states are packed into, swapped with the last ones: no allocation
    // per message once they have grown.
    std::vector<uint8_t> m_NextStateSent;
    std::vector<uint8_t> m_NextStateReceived;
    std::vector<bool> m_InitialStateSent;
    std::vector<bool> m_Scope;
};

template<class TransferFunction>
void NetworkView::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_StateSynchronization, "m_StateSynchronization");
    transfer.Align();
    transfer.Transfer(m_Observed, "m_Observed");
    transfer.Transfer(m_ViewID, "m_ViewID");
}
