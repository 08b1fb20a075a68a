#pragma once

// The network manager in its slot over the object model, an active game object that records
// the networking messages scripts would get, and views that record what the manager asks of them.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/Networking/NetworkLayerTestSupport.h"

namespace palvo_net_test
{
inline std::vector<std::string>& NetworkMessages()
{
    static std::vector<std::string> messages;
    return messages;
}

// Records "Name value" (or "Name") for every networking message it receives.
class NetworkMessageRecorder : public Palvo::Component
{
    PALVO_DECLARE_CLASS(NetworkMessageRecorder, Palvo::Component, 304)
public:
    NetworkMessageRecorder(int32_t label, ObjectCreationMode mode) : Palvo::Component(label, mode) {}

    static void Record(void*, int messageID, MessageData& data)
    {
        std::string text = GetEngineMessageTable()->GetMessageName(messageID);
        if (data.type == kMessageDataInt)
            text += " " + std::to_string(*static_cast<const int32_t*>(data.data));
        NetworkMessages().push_back(text);
    }
    static void InitializeClass()
    {
        for (const MessageIdentifier* m : {&kOnPlayerConnected, &kOnPlayerDisconnected, &kOnDisconnectedFromServer, &kOnFailedToConnect,
                                           &kOnServerInitialized, &kOnMasterServerEvent, &kOnFailedToConnectToMasterServer,
                                           &kOnDisconnectedFromMasterServer})
            RegisterClassMessage(kClassID, *m, &Record, kMessageDataInt);
        RegisterClassMessage(kClassID, kOnConnectedToServer, &Record, 0);
    }
};

// A view as the manager sees it, recording the per-player calls.
class RecordingView : public NetworkViewEntry
{
public:
    explicit RecordingView(NetworkViewID id = NetworkViewID()) : viewID(id) {}
    NetworkViewID GetViewID() const override { return viewID; }
    void SetInitialStateSent(int32_t index, bool sent) override { calls.push_back("sent " + std::to_string(index) + (sent ? " yes" : " no")); }
    void SetScope(int32_t index, bool inScope) override { calls.push_back("scope " + std::to_string(index) + (inScope ? " in" : " out")); }
    void ResetNetworkState() override { calls.push_back("reset"); }

    NetworkViewID viewID;
    std::vector<std::string> calls;
};

class NetworkManagerTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override { RegisterClassIDFor<NetworkMessageRecorder>(); }

    void SetUp() override
    {
        ObjectModelTest::SetUp();
        NetworkMessages().clear();
        manager = NewObjectWithInstanceID<NetworkManager>(kMemBaseObject);
        manager->ResetToDefaults();
        SetManagerByIndex(kNetworkManager, manager);
        Palvo::GameObject* listener = NewObjectWithInstanceID<Palvo::GameObject>(kMemBaseObject);
        listener->AddComponentInternal(NewObjectWithInstanceID<NetworkMessageRecorder>(kMemBaseObject));
        listener->Activate();
        LoggedLines().clear();
    }

    void TearDown() override
    {
        for (int slot = 0; slot < kGlobalManagerCount; ++slot)
            SetManagerByIndex(slot, nullptr);
        ObjectModelTest::TearDown();
    }

    // Runs the manager's update until the condition holds.
    template<class Predicate>
    ::testing::AssertionResult UpdateUntil(const char* what, Predicate predicate)
    {
        return palvo_test::WaitFor(what, [&] {
            manager->NetworkUpdate();
            return predicate();
        });
    }
    ::testing::AssertionResult UpdateUntilMessage(const std::string& message)
    {
        return UpdateUntil(message.c_str(), [&] { return HasMessage(message); });
    }
    static bool HasMessage(const std::string& message)
    {
        const std::vector<std::string>& m = NetworkMessages();
        return std::find(m.begin(), m.end(), message) != m.end();
    }
    static bool Logged(const std::string& text)
    {
        for (const LoggedLine& line : LoggedLines())
            if (line.message == text)
                return true;
        return false;
    }
    static bool LoggedStartingWith(const std::string& text)
    {
        for (const LoggedLine& line : LoggedLines())
            if (line.message.compare(0, text.size(), text) == 0)
                return true;
        return false;
    }

    // A packet from `from` with these bytes through the manager's dispatch.
    void Dispatch(const Bytes& bytes, RakNet::SystemAddress from = Address(1234), RakNet::PeerGUID guid = RakNet::PeerGUID{77})
    {
        Bytes copy = bytes;
        RakNet::Packet packet;
        packet.systemAddress = from;
        packet.guid = guid;
        packet.data = copy.data();
        packet.length = static_cast<uint32_t>(copy.size());
        packet.bitSize = packet.length * 8;
        manager->DispatchPacket(packet);
    }
    static RakNet::SystemAddress Address(unsigned short port)
    {
        RakNet::SystemAddress address;
        address.SetBinaryAddress("127.0.0.1");
        address.port = port;
        return address;
    }

    NetworkManager* manager = nullptr;
};

// Little-endian words for hand-typed packets.
inline void Append32(Bytes& bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
}  // namespace palvo_net_test
