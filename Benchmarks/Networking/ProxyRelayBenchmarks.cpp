// 10,000 state messages from a client to a server through palvo-net's proxy stand-in (its own
// thread, as the service runs apart): the client's peer sends them to the proxy, which relays
// each to the server manager, whose update hands them to the owning view as from the client;
// against the same bytes sent from one ENet host to another directly. The connections, the
// relayed handshake and the view are made once, outside the timed loops.
#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "Benchmarks/Common/ObjectModelStartup.h"
#include "Benchmarks/Common/RatioReport.h"
#include "Benchmarks/Networking/EnetPair.h"
#include "Platform/Network/BitStream.h"
#include "Platform/Network/RakPeer.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Tools/palvo-net/StandIns.h"

namespace
{
// Builds one static Session that holds a server manager, a client peer and a background thread
// pumping the proxy, and runs both benchmarks from it. Its setup has a fixed order: proxy, server,
// client connection, client handshake, view, message; ready turns true only after the last step.
// The proxied benchmark sends through the client and updates the server until the view's count has
// grown by kMessages. The direct benchmark borrows just the message bytes, so it too needs the
// session ready.
constexpr int kMessages = 10000;

// The client's view on the server: counts what it is handed.
class CountingView : public NetworkViewEntry
{
public:
    explicit CountingView(NetworkViewID id) : m_ID(id) {}
    NetworkViewID GetViewID() const override { return m_ID; }
    void SetInitialStateSent(int32_t, bool) override {}
    void SetScope(int32_t, bool) override {}
    void ResetNetworkState() override {}
    void UnpackState(RakNet::BitStream&, const NetworkMessageInfo&, int) override { ++count; }
    // A running total that is not reset between passes. It grows inside the server's
    // NetworkUpdate, which the benchmark's own thread calls, so a plain int is enough.
    int count = 0;

private:
    NetworkViewID m_ID;
};

// A failed setup step returns early and leaves ready false, so callers must check ready before
// they use the client, the view or the message.
struct Session
{
    palvo_net::StandIn* proxy = nullptr;
    std::thread proxyThread;
    // Atomic because the destructor's thread writes it while proxyThread reads it.
    std::atomic<bool> stop{false};
    NetworkManager* server = nullptr;
    RakNet::RakPeer* client = nullptr;
    RakNet::SystemAddress proxyAddress;
    CountingView* view = nullptr;
    std::vector<uint8_t> message;
    bool ready = false;

    Session()
    {
        BenchStartup::StartObjectModel();
        palvo_net::StandInOptions options;
        options.kind = palvo_net::StandInKind::kProxy;
        options.print = false;
        proxy = new palvo_net::StandIn(options);
        if (!proxy->Start())
            return;
        // Read before the thread starts; from then on Pump is the one call made on the proxy, and
        // it runs on that thread alone.
        proxyAddress = proxy->Address();
        proxyThread = std::thread([this] {
            while (!stop.load())
            {
                proxy->Pump();
                std::this_thread::yield();
            }
        });
        server = static_cast<NetworkManager*>(Object::Produce(NetworkManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        server->ResetToDefaults();
        server->SetDebugLevel(-1);
        SetManagerByIndex(kNetworkManager, server);
        // The proxy settings come before InitializeServer, so that the server starts up with them
        // in place.
        server->SetUseProxy(true);
        server->SetProxyAddress("127.0.0.1", proxyAddress.port);
        if (server->InitializeServer(4, 0) != 0)
            return;
        // The client is started after this wait. It ends when the server reports a relay port or
        // after 2,000,000 turns, and each turn yields so that the proxy's thread can run.
        for (int spin = 0; spin < 2000000 && server->GetRelayPort() == 0; ++spin)
        {
            server->NetworkUpdate();
            std::this_thread::yield();
        }
        client = RakNet::RakNetworkFactory::CreateRakPeer();
        RakNet::SocketDescriptor descriptor(0, "127.0.0.1");
        if (!client->Startup(1, 1, &descriptor, 1) || !client->Connect("127.0.0.1", proxyAddress.port, nullptr, 0))
            return;
        if (!WaitForClient(RakNet::kConnectionAccepted))
            return;
        // The request goes to the proxy's address but carries the server peer's internal ID, which
        // tells the proxy which server the client wants.
        RakNet::BitStream init;
        init.Write(static_cast<uint8_t>(kProxyClientInitMsg));
        init.Write(static_cast<int32_t>(1));
        RakNet::SystemAddress serverAddress = server->GetPeer()->GetInternalID();
        serverAddress.Serialize(init);
        init.Write(false);
        init.Write(false);
        init.Write(static_cast<int32_t>(1));
        client->Send(&init, RakNet::PacketPriority::kHigh, RakNet::PacketReliability::kReliableOrdered, 0, proxyAddress, false);
        if (!WaitForClient(kClientInitMsg))
            return;
        // A view ID of the client's batch: the server takes its state only from its owner.
        NetworkViewID id;
        // Takes the lowest allocated ID that the server counts as player 1's. The search can
        // succeed only now, after the handshake has made the client a player.
        for (uint32_t i = 1; i < 100000; ++i)
            if (server->GetViewIDOwner(NetworkViewID::Allocated(i)) == 1)
            {
                id = NetworkViewID::Allocated(i);
                break;
            }
        view = new CountingView(id);
        server->AddView(*view);
        server->RegisterView(*view, true);
        // The outer byte marks a message for the proxy to relay and the second is the message the
        // server handles. Ten floats add 40 bytes after the view ID.
        RakNet::BitStream state;
        state.Write(static_cast<uint8_t>(kProxyFromClientMsg));
        state.Write(static_cast<uint8_t>(kStateUpdateMsg));
        id.Write(state);
        for (int i = 0; i < 10; ++i)
            state.Write(static_cast<float>(i));
        // Copied out as plain bytes because the stream is local, and because the ENet side sends
        // the very same bytes, outer byte included.
        message.assign(state.GetData(), state.GetData() + state.GetNumberOfBytesUsed());
        ready = true;
    }

    // Pumps the server while waiting for the client to take a packet starting with `identifier`.
    bool WaitForClient(uint8_t identifier)
    {
        // The limit turns a lost handshake into a false return instead of an endless wait.
        for (int spin = 0; spin < 2000000; ++spin)
        {
            server->NetworkUpdate();
            // Packets that do not match are dropped, so waits must be made in the order in which
            // the packets arrive.
            while (RakNet::Packet* p = client->ReceiveIgnoreRPC())
            {
                // The length is tested before the first byte is read, and the result is kept
                // because the packet is freed before it is used.
                const bool match = p->length > 0 && p->data[0] == identifier;
                RakNet::RakPeer::DeallocatePacket(p);
                if (match)
                    return true;
            }
            std::this_thread::yield();
        }
        return false;
    }

    // Works from the current count, as it carries over between passes: after a first pass of
    // 10,000 the next target is 20,000. All messages are queued before the server is updated.
    bool SendAndWait()
    {
        const int target = view->count + kMessages;
        for (int i = 0; i < kMessages; ++i)
            client->Send(reinterpret_cast<const char*>(message.data()), static_cast<int>(message.size()), RakNet::PacketPriority::kHigh,
                         RakNet::PacketReliability::kReliableOrdered, 0, proxyAddress, false);
        for (long spin = 0; spin < 200000000L && view->count < target; ++spin)
        {
            server->NetworkUpdate();
            // Empties the client's queue as well, so that packets sent to it do not pile up during
            // the run.
            while (RakNet::Packet* p = client->ReceiveIgnoreRPC())
                RakNet::RakPeer::DeallocatePacket(p);
        }
        return view->count >= target;
    }

    ~Session()
    {
        // The flag must be set before the join, or the pump loop would not end. The thread is not
        // joinable when the proxy failed to start, hence the test.
        stop.store(true);
        if (proxyThread.joinable())
            proxyThread.join();
    }
};

// Built on the first call, which both benchmarks make before their timed loops, and destroyed at
// exit, where the proxy's thread is stopped.
Session& GetSession()
{
    static Session session;
    return session;
}

EnetPair& GetEnetPair()
{
    static EnetPair pair(1);
    return pair;
}

void BM_StateThroughProxy(benchmark::State& state)
{
    Session& session = GetSession();
    if (!session.ready)
    {
        state.SkipWithError("the relayed session did not start");
        return;
    }
    for (auto _ : state)
        if (!session.SendAndWait())
            state.SkipWithError("the messages did not arrive");
    state.SetItemsProcessed(state.iterations() * kMessages);
}

// The session's proxy thread is still pumping while this runs, so both benchmarks share the
// machine with it.
void BM_StateEnetDirect(benchmark::State& state)
{
    Session& session = GetSession();
    EnetPair& pair = GetEnetPair();
    if (!session.ready || !pair.ready)
    {
        state.SkipWithError("the hosts did not connect");
        return;
    }
    const std::vector<uint8_t>& message = session.message;
    for (auto _ : state)
    {
        // ENet copies the bytes into each packet here, and the send only queues them; the flush
        // below starts the traffic.
        for (int i = 0; i < kMessages; ++i)
            enet_peer_send(pair.toServer, 0, enet_packet_create(message.data(), message.size(), ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(pair.client);
        int received = 0;
        ENetEvent event;
        while (received < kMessages)
        {
            // The sender has to be serviced too: that is where ENet reads acknowledgements and
            // sends the reliable packets still waiting for room in its window.
            while (enet_host_service(pair.client, &event, 0) > 0)
                if (event.type == ENET_EVENT_TYPE_RECEIVE)
                    enet_packet_destroy(event.packet);
            // The count is tested first, so no further event is taken once 10,000 have arrived.
            // Each received packet belongs to the caller, who must destroy it.
            while (received < kMessages && enet_host_service(pair.server, &event, 0) > 0)
                if (event.type == ENET_EVENT_TYPE_RECEIVE)
                {
                    benchmark::DoNotOptimize(event.packet->data[0]);
                    ++received;
                    enet_packet_destroy(event.packet);
                }
        }
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}
}  // namespace

int main(int argc, char** argv)
{
    // Real time is used because the proxy works on another thread, whose CPU time would not show
    // in the calling thread's figure.
    for (auto* benchmark : {benchmark::RegisterBenchmark("BM_StateThroughProxy", BM_StateThroughProxy),
                            benchmark::RegisterBenchmark("BM_StateEnetDirect", BM_StateEnetDirect)})
        benchmark->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMillisecond);
    // The two names must match the registered ones, since they pick the results to divide: first
    // over second.
    return BenchRatios::RunAndPrintRatios(argc, argv,
                                          {{"10,000 state messages from a client to a server through the proxy stand-in / the same bytes from "
                                            "one ENet host to another directly",
                                            "BM_StateThroughProxy", "BM_StateEnetDirect", "<= 2.5"}});
}
