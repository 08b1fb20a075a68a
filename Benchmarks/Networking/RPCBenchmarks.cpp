// 10,000 RPCs of (int, string, Vector3) from a client peer to a server manager over loopback,
// received, matched to the script method and invoked in translated code; against the same
// payloads sent between two ENet hosts directly, their values copied out with memcpy. The
// connections are made once, outside the timed loops.
#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Benchmarks/Common/RatioReport.h"
#include "Benchmarks/Common/ScriptHostStartup.h"
#include "Platform/Network/BitStream.h"
#include "Platform/Network/RakPeer.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/Networking/NetworkView.h"

#include "KovraSet/Layouts.h"

namespace
{
// Times a remote call from sending to the script method's effect, beside raw ENet traffic of the
// same size. Session joins a client peer to a server manager and builds the receiving object, and
// its payload stream is reused for each call. The first benchmark updates the manager until the
// sink's m_Total reaches its target. The second wraps the same payload in a hand-built packet
// header, sends it through EnetPair and copies fixed fields out. Both static fixtures are built on
// first use, before any timed loop, and ready must be checked.
constexpr int kCalls = 10000;

struct Session
{
    NetworkManager* manager = nullptr;
    RakNet::RakPeer* client = nullptr;
    RakNet::SystemAddress server;
    ScriptTests_NetSink* sink = nullptr;
    // Filled once in the constructor and then passed by address to each RPC, so the timed loop
    // does not spend time encoding arguments.
    RakNet::BitStream payload;
    bool ready = false;

    Session()
    {
        BenchStartup::StartScriptHost();
        manager = static_cast<NetworkManager*>(Object::Produce(NetworkManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        manager->ResetToDefaults();
        // Installed as the global network manager before the server starts and before the
        // NetworkView below is created.
        SetManagerByIndex(kNetworkManager, manager);
        if (manager->InitializeServer(4, 0) != 0)
            return;
        client = RakNet::RakNetworkFactory::CreateRakPeer();
        RakNet::SocketDescriptor any(0, "127.0.0.1");
        if (!client->Startup(1, 1, &any, 1) || !client->Connect("127.0.0.1", static_cast<unsigned short>(manager->GetLocalPort()), nullptr, 0))
            return;
        // Keeps the join request from being sent twice; it stays false when Send refuses the
        // request.
        bool requested = false;
        for (int spin = 0; spin < 2000000 && manager->GetPlayerList().empty(); ++spin)
        {
            // The request has to wait for the accepted packet, which also supplies the server's
            // address for this and all later sends.
            while (RakNet::Packet* p = client->ReceiveIgnoreRPC())
            {
                if (p->data[0] == RakNet::kConnectionAccepted && !requested)
                {
                    server = p->systemAddress;
                    // Five bytes: the message number, then 1 as a 32-bit integer with its low byte
                    // first.
                    const char request[] = {char(kClientInitRequestMsg), 1, 0, 0, 0};
                    requested = client->Send(request, sizeof(request), RakNet::PacketPriority::kHigh, RakNet::PacketReliability::kReliableOrdered, 0,
                                             server, false);
                }
                // Freed after the address has been copied out of it.
                RakNet::RakPeer::DeallocatePacket(p);
            }
            manager->NetworkUpdate();
            std::this_thread::yield();
        }
        // The loop above ends either on a joined player or on its turn limit; this tells the two
        // apart.
        if (manager->GetPlayerList().empty())
            return;
        Palvo::GameObject* go = CreateGameObject("Sink", "Transform", "NetworkView", nullptr);
        auto* view = static_cast<NetworkView*>(go->FindComponentOfExactClass(NetworkView::kClassID));
        // The same scene ID is written into the payload below, which is how an incoming call finds
        // this object's view.
        view->SetViewID(NetworkViewID::Scene(1));
        std::string error;
        Palvo::Component* behaviour =
            AddComponentWithScriptClass(*go, MonoBehaviour::kClassID, FindScriptingClass("ScriptTests.dll", "ScriptTests", "NetSink"), &error);
        if (behaviour == nullptr)
            return;
        // The session keeps a raw pointer to the managed object so that it can read m_Total
        // directly. The pinned handle keeps the collector from freeing or moving it.
        sink = reinterpret_cast<ScriptTests_NetSink*>(GetOrCreateManagedWrapper(behaviour));
        ScriptingGCHandleNewPinned(reinterpret_cast<KovraObject*>(sink));
        // Scene ID 1, mode 0 (the server), then 1, "sink" and (1, 2, 3).
        NetworkViewID::Scene(1).Write(payload);
        const uint8_t mode = 0;
        // Only three bits are written, so the values after them need not start on a byte boundary.
        payload.WriteBits(&mode, 3, true);
        payload.Write(static_cast<int32_t>(1));
        RakNet::StringCompressor::EncodeString("sink", RakNet::StringCompressor::kMaximumBytes, payload);
        for (float f : {1.0f, 2.0f, 3.0f})
            payload.Write(f);
        ready = true;
    }
};

Session& GetSession()
{
    static Session session;
    return session;
}

struct EnetPair
{
    ENetHost* server = nullptr;
    ENetHost* client = nullptr;
    ENetPeer* toServer = nullptr;
    bool ready = false;

    EnetPair()
    {
        // ENet must be initialised before any host is created.
        enet_initialize();
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        // Port 0 lets the system choose a free port for each host. ENet stores the port it got in
        // the host's address, which the connect below uses.
        address.port = 0;
        server = enet_host_create(&address, 4, 1, 0, 0);
        client = enet_host_create(&address, 1, 1, 0, 0);
        if (server == nullptr || client == nullptr)
            return;
        toServer = enet_host_connect(client, &server->address, 1, 0);
        bool clientUp = false, serverUp = false;
        ENetEvent event;
        // ENet does its protocol work inside enet_host_service, so both hosts are polled in turn
        // on this one thread. Each flag stays true once its side has seen the connect event,
        // whatever events follow.
        while (!clientUp || !serverUp)
        {
            while (enet_host_service(client, &event, 0) > 0)
                clientUp = clientUp || event.type == ENET_EVENT_TYPE_CONNECT;
            while (enet_host_service(server, &event, 0) > 0)
                serverUp = serverUp || event.type == ENET_EVENT_TYPE_CONNECT;
        }
        ready = true;
    }
};

EnetPair& GetEnetPair()
{
    static EnetPair pair;
    return pair;
}

void BM_ReceivedAndInvokedRPCs(benchmark::State& state)
{
    Session& s = GetSession();
    if (!s.ready)
    {
        state.SkipWithError("the peer did not join");
        return;
    }
    // One fixed time stamp for all calls, so reading a clock is not part of what is timed.
    const RakNet::RakNetTime stamp = 1000;
    for (auto _ : state)
    {
        // Counts on each invoked call raising m_Total by one. The total carries over, so a second
        // pass starts from 10,000 and waits for 20,000.
        const int32_t target = s.sink->m_Total + kCalls;
        for (int i = 0; i < kCalls; ++i)
            s.client->RPC("Take", &s.payload, RakNet::PacketPriority::kHigh, RakNet::PacketReliability::kReliableOrdered, 0, s.server, false, &stamp);
        // The manager's update is what receives and invokes the calls, on this thread; the yield
        // gives the peers' threads a chance to deliver more.
        while (s.sink->m_Total < target)
        {
            s.manager->NetworkUpdate();
            std::this_thread::yield();
        }
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}

// Zeroed before use, so the four letters copied into text are followed by a terminator.
struct Decoded
{
    int32_t number;
    char text[16];
    float at[3];
};

void BM_EnetMemcpyDecodedCalls(benchmark::State& state)
{
    Session& s = GetSession();
    EnetPair& pair = GetEnetPair();
    if (!s.ready || !pair.ready)
    {
        state.SkipWithError("the hosts did not connect");
        return;
    }
    // The layer's whole remote-call packet, as the peer sends it.
    const std::vector<uint8_t> bytes(s.payload.GetData(), s.payload.GetData() + s.payload.GetNumberOfBytesUsed());
    // The header is 19 bytes: the packet type, the name's length 4, the four letters of Take, and
    // 13 more. The payload follows directly.
    std::vector<uint8_t> packet{RakNet::kRemoteProcedureCall, 4, 'T', 'a', 'k', 'e', 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    packet.insert(packet.end(), bytes.begin(), bytes.end());
    Decoded decoded{};
    int64_t total = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kCalls; ++i)
            enet_peer_send(pair.toServer, 0, enet_packet_create(packet.data(), packet.size(), ENET_PACKET_FLAG_RELIABLE));
        // Starts sending what enet_peer_send has queued, without waiting for an event.
        enet_host_flush(pair.client);
        int received = 0;
        ENetEvent event;
        while (received < kCalls)
        {
            // Servicing the sender takes in acknowledgements, which lets the remaining reliable
            // packets go out; without it the count could stop short.
            while (enet_host_service(pair.client, &event, 0) > 0)
                if (event.type == ENET_EVENT_TYPE_RECEIVE)
                    enet_packet_destroy(event.packet);
            while (received < kCalls && enet_host_service(pair.server, &event, 0) > 0)
            {
                if (event.type == ENET_EVENT_TYPE_RECEIVE)
                {
                    // Skips the 19 header bytes. The copies then take 4 + 4 + 12 = 20 bytes per
                    // packet, through memcpy because these offsets are not aligned for an int or a
                    // float.
                    const uint8_t* p = event.packet->data + 19;
                    std::memcpy(&decoded.number, p + 3, 4);
                    std::memcpy(decoded.text, p + 11, 4);
                    std::memcpy(decoded.at, p + 15, 12);
                    total += decoded.number;
                    ++received;
                    enet_packet_destroy(event.packet);
                }
            }
        }
        // Makes the sum count as used, so the compiler cannot drop the work that feeds it.
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
}  // namespace

int main(int argc, char** argv)
{
    // Real time covers the waits for the peers' threads, which the calling thread's CPU time would
    // leave out.
    for (auto* benchmark : {benchmark::RegisterBenchmark("BM_ReceivedAndInvokedRPCs", BM_ReceivedAndInvokedRPCs),
                            benchmark::RegisterBenchmark("BM_EnetMemcpyDecodedCalls", BM_EnetMemcpyDecodedCalls)})
        benchmark->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMillisecond);
    return BenchRatios::RunAndPrintRatios(argc, argv,
                                          {{"10,000 RPCs (int, string, Vector3) received and invoked in translated code / the same payloads "
                                            "through two ENet hosts, decoded by memcpy",
                                            "BM_ReceivedAndInvokedRPCs", "BM_EnetMemcpyDecodedCalls", "<= 3"}});
}
