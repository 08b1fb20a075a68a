#pragma once

// A server manager with raw peers as its clients, network views on game objects, and a script
// component double that the networking code calls through the script hooks: it records the calls
// and unpacks their arguments by the parameter kinds a test gives it.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Platform/Network/BitStream.h"
#include "Platform/Network/RakPeer.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Networking/DeltaBitPacker.h"
#include "Runtime/Networking/NetworkRPC.h"
#include "Runtime/Networking/NetworkView.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Networking/NetworkManagerTestSupport.h"

namespace palvo_net_test
{
// What a script double was asked.
struct ScriptCall
{
    int32_t instanceID;
    std::string what;
    std::vector<RPCArgument> arguments;
    std::vector<std::string> texts;
    NetworkMessageInfo info;
};

inline std::vector<ScriptCall>& ScriptCalls()
{
    static std::vector<ScriptCall> calls;
    return calls;
}

class ScriptDouble : public Palvo::Component
{
    PALVO_DECLARE_CLASS(ScriptDouble, Palvo::Component, 322)
public:
    ScriptDouble(int32_t label, ObjectCreationMode mode) : Palvo::Component(label, mode) {}
    bool IsScriptBehaviour() const override { return true; }

    // How the double answers a call of `method`.
    std::string method = "Echo";
    std::string className = "Echoer";
    std::vector<RPCParameterKind> kinds{RPCParameterKind::kMessageInfo};
    RPCInvokeResult found = RPCInvokeResult::kCompleted;
    bool hasInstance = true;
    bool instantiateMethod = true;
    // What its OnSerializeNetworkView packs: one int.
    int32_t serialized = 0;
};

// The values a call's arguments held (the arena is gone after the call).
inline void Record(ScriptDouble& script, const char* what, const RPCCall& call, const std::vector<RPCArgument>& arguments)
{
    ScriptCall record{script.GetInstanceID(), what, arguments, {}, {}};
    for (const RPCArgument& a : arguments)
    {
        if (a.kind == RPCParameterKind::kString)
            record.texts.push_back(a.data != nullptr ? std::string(static_cast<const char*>(a.data), static_cast<size_t>(a.count)) : "<null>");
        else if (a.kind == RPCParameterKind::kInt || a.kind == RPCParameterKind::kNetworkPlayer)
            record.texts.push_back(std::to_string(*static_cast<const int32_t*>(a.data)));
        else if (a.kind == RPCParameterKind::kMessageInfo)
            record.info = *static_cast<const NetworkMessageInfo*>(a.data);
        else if (a.kind == RPCParameterKind::kVector3Array)
        {
            const float* f = static_cast<const float*>(a.data);
            std::string text = std::to_string(a.count) + ":";
            for (int32_t i = 0; i < a.count * 3; ++i)
                text += " " + std::to_string(f[i]).substr(0, 4);
            record.texts.push_back(text);
        }
    }
    for (RPCArgument& a : record.arguments)
        a.data = nullptr;
    (void)call;
    ScriptCalls().push_back(record);
}

inline RPCInvokeResult DoubleInvoke(ScriptDouble& script, const RPCCall& call, const char* what)
{
    std::vector<RPCArgument> arguments(script.kinds.size());
    RPCArena arena;
    if (!UnpackRPCArguments(script.kinds.data(), script.kinds.size(), call, arena, arguments.data()))
        return RPCInvokeResult::kMismatch;
    Record(script, what, call, arguments);
    return RPCInvokeResult::kCompleted;
}

inline RPCInvokeResult DoubleRPC(Palvo::Component& component, const RPCCall& call, std::string& className)
{
    ScriptDouble& script = static_cast<ScriptDouble&>(component);
    if (!script.hasInstance)
        return RPCInvokeResult::kNoInstance;
    className = script.className;
    if (script.method != call.name)
        return RPCInvokeResult::kNotFound;
    if (script.found != RPCInvokeResult::kCompleted)
        return script.found;
    return DoubleInvoke(script, call, call.name);
}

inline RPCInvokeResult DoubleInstantiate(Palvo::Component& component, const RPCCall& call)
{
    ScriptDouble& script = static_cast<ScriptDouble&>(component);
    if (!script.hasInstance)
        return RPCInvokeResult::kNoInstance;
    if (!script.instantiateMethod)
        return RPCInvokeResult::kNotFound;
    return DoubleInvoke(script, call, "OnNetworkInstantiate");
}

inline bool DoubleSerialize(Palvo::Component& component, DeltaBitPacker& packer, const NetworkMessageInfo&)
{
    ScriptDouble& script = static_cast<ScriptDouble&>(component);
    packer.SerializeInt(script.serialized);
    return true;
}

inline std::vector<int32_t>& DestroyRequests()
{
    static std::vector<int32_t> requests;
    return requests;
}

// An RPC as the layer writes it: 11, the name, the timestamp flag and time, the payload's bit
// length, the payload.
struct ReceivedRPC
{
    std::string name;
    bool hasTimestamp = false;
    uint64_t timestamp = 0;
    uint32_t bits = 0;
    Bytes payload;
};

inline bool ParseRPC(const Bytes& bytes, ReceivedRPC& out)
{
    if (bytes.size() < 2 || bytes[0] != RakNet::kRemoteProcedureCall)
        return false;
    const size_t nameLength = bytes[1];
    if (bytes.size() < 2 + nameLength + 1 + 8 + 4)
        return false;
    out.name.assign(reinterpret_cast<const char*>(bytes.data() + 2), nameLength);
    size_t at = 2 + nameLength;
    out.hasTimestamp = bytes[at++] != 0;
    std::memcpy(&out.timestamp, bytes.data() + at, 8);
    at += 8;
    std::memcpy(&out.bits, bytes.data() + at, 4);
    at += 4;
    out.payload.assign(bytes.begin() + static_cast<long>(at), bytes.end());
    return true;
}

class NetworkSessionTest : public NetworkManagerTest
{
protected:
    void RegisterTestClasses() override
    {
        NetworkManagerTest::RegisterTestClasses();
        RegisterClassIDFor<ScriptDouble>();
    }

    void SetUp() override
    {
        NetworkManagerTest::SetUp();
        ScriptCalls().clear();
        DestroyRequests().clear();
        NetworkScriptHooks& hooks = GetNetworkScriptHooks();
        saved = hooks;
        hooks.invokeRPC = &DoubleRPC;
        hooks.invokeNetworkInstantiate = &DoubleInstantiate;
        hooks.serializeNetworkView = &DoubleSerialize;
        hooks.destroyFromScript = [](int32_t id, float) { DestroyRequests().push_back(id); };
    }

    void TearDown() override
    {
        GetNetworkScriptHooks() = saved;
        NetworkManagerTest::TearDown();
    }

    // A raw client that joined the manager's server: its handshake reply taken.
    void Join(RawPeer& client)
    {
        ASSERT_TRUE(client.Start(1, 0));
        ASSERT_TRUE(client.Peer().Connect("127.0.0.1", static_cast<unsigned short>(manager->GetLocalPort()), nullptr, 0));
        Received accepted;
        ASSERT_TRUE(client.WaitForPacket(RakNet::kConnectionAccepted, accepted));
        server = accepted.from;
        ASSERT_TRUE(client.SendBytes(Bytes{0x83, 0x01, 0x00, 0x00, 0x00}, accepted.from));
        Received reply;
        ASSERT_TRUE(TakePacket(client, kClientInitMsg, reply));
    }

    // Updates the manager until the client got a packet starting with `identifier` (after the
    // timestamp prefix for state messages).
    ::testing::AssertionResult TakePacket(RawPeer& client, uint8_t identifier, Received& out)
    {
        return palvo_test::WaitFor(("packet " + std::to_string(identifier)).c_str(), [&] {
            manager->NetworkUpdate();
            client.Drain();
            for (auto it = client.Pending().begin(); it != client.Pending().end(); ++it)
            {
                const Bytes& b = it->bytes;
                const uint8_t id = b.size() >= 10 && b[0] == RakNet::kTimestamp ? b[9] : b[0];
                if (!b.empty() && id == identifier)
                {
                    out = *it;
                    client.Pending().erase(it);
                    return true;
                }
            }
            return false;
        });
    }

    // The manager joins a raw server as player 5, server player 0, batch size 20, batches 7 and 9
    // (IDs 140-159 and 180-199 are its own).
    void JoinRawServer(RawPeer& raw)
    {
        ASSERT_TRUE(raw.Start());
        ASSERT_EQ(manager->Connect("127.0.0.1", raw.Port()), 0);
        Received request;
        ASSERT_TRUE(palvo_test::WaitFor("the request", [&] {
            manager->NetworkUpdate();
            raw.Drain();
            for (const Received& r : raw.Pending())
                if (r.bytes[0] == kClientInitRequestMsg)
                {
                    request = r;
                    return true;
                }
            return false;
        }));
        raw.Pending().clear();
        Bytes init{0x81};
        for (uint32_t v : {1u, 0u, 5u, 20u, 2u, 7u, 9u})
            Append32(init, v);
        ASSERT_TRUE(raw.SendBytes(init, request.from));
        ASSERT_TRUE(UpdateUntilMessage("OnConnectedToServer"));
    }

    // Updates until the manager has this many players.
    ::testing::AssertionResult UpdateUntilPlayers(size_t count)
    {
        return UpdateUntil("the players", [&] { return manager->GetPlayerList().size() == count; });
    }

    // Nothing more arrives at the client while a marker sent after it travels the same way: the
    // manager sends the client an unknown message and the client must see it first.
    bool NothingBefore(RawPeer& client, const char* what)
    {
        RakNet::BitStream marker;
        marker.Write(static_cast<uint8_t>(200));
        EXPECT_TRUE(manager->GetPeer()->Send(&marker, RakNet::PacketPriority::kHigh, RakNet::PacketReliability::kReliableOrdered, 0,
                                             client.Address(), false));
        Received got;
        EXPECT_TRUE(palvo_test::WaitFor(what, [&] {
            client.Drain();
            return !client.Pending().empty();
        }));
        got = client.Pending().front();
        client.Pending().erase(client.Pending().begin());
        return got.bytes == Bytes{200};
    }

    // A game object with a Transform at `position` and a network view of that ID and mode, active.
    NetworkView* MakeView(const char* name, const Vector3f& position, NetworkViewID id, int mode = 1)
    {
        Palvo::GameObject* go = CreateGameObject(name, "Transform", "NetworkView", nullptr);
        Transform* transform = static_cast<Transform*>(go->FindComponentOfExactClass(Transform::kClassID));
        transform->SetLocalPosition(position);
        NetworkView* view = static_cast<NetworkView*>(go->FindComponentOfExactClass(NetworkView::kClassID));
        view->SetObserved(transform);
        view->SetStateSynchronization(mode);
        view->SetViewID(id);
        return view;
    }
    static Transform& TransformOf(NetworkView& view)
    {
        return *static_cast<Transform*>(view.GetGameObject().FindComponentOfExactClass(Transform::kClassID));
    }
    ScriptDouble* AddScript(Palvo::GameObject& go)
    {
        ScriptDouble* script = NewObjectWithInstanceID<ScriptDouble>(kMemBaseObject);
        go.AddComponentInternal(script);
        return script;
    }

    NetworkScriptHooks saved;
    RakNet::SystemAddress server;
};

inline bool IsZeroAddress(const RakNet::SystemAddress& address)
{
    return address.binaryAddress == 0 && address.port == 0;
}

inline Bytes FloatBytes(std::initializer_list<uint32_t> words)
{
    Bytes bytes;
    for (uint32_t w : words)
        Append32(bytes, w);
    return bytes;
}
}  // namespace palvo_net_test
