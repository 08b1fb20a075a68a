/*
 * Times the delivery of message batches over two transports and prints the ratio of the times. A
 * static pair of connected endpoints is made for each transport on first use and reused by later
 * runs. An iteration hands over the whole batch and then polls the receiving end until the count
 * is complete, so no message is left over for the next one. The RakPeer side yields while it
 * waits, since other threads move its data; on the ENet side the waiting loop must itself service
 * both hosts. A pair that did not connect leaves its ready flag false, and its benchmark is
 * skipped.
 */
#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <cstdint>
#include <cstring>
#include <thread>

#include "Benchmarks/Networking/EnetPair.h"
#include "Benchmarks/Common/RatioReport.h"
#include "Platform/Network/RakPeer.h"

// 10,000 reliable ordered 64-byte messages from one peer to another over loopback: sent and taken
// on the calling thread through the peer layer (each peer's own network thread services its
// socket), against two ENet hosts that the calling thread services itself. The connections are
// made once, outside the timed loops; every iteration waits until the last message arrived.

namespace
{
constexpr int kMessages = 10000;
constexpr size_t kMessageSize = 64;

struct LayerPair
{
    RakNet::RakPeer sender;
    RakNet::RakPeer receiver;
    RakNet::SystemAddress to;
    bool ready = false;

    LayerPair()
    {
        // Port 0 lets the system choose a free port, so the receiver's actual port is asked for
        // when connecting.
        RakNet::SocketDescriptor any(0, "127.0.0.1");
        if (!receiver.Startup(4, 1, &any, 1) || !sender.Startup(1, 1, &any, 1))
            return;
        receiver.SetMaximumIncomingConnections(4);
        if (!sender.Connect("127.0.0.1", receiver.GetInternalID().port, nullptr, 0))
            return;
        // Each side learns of the connection by its own message, so both are awaited.
        bool accepted = false, incoming = false;
        while (!accepted || !incoming)
        {
            for (RakNet::RakPeer* peer : {&sender, &receiver})
            {
                while (RakNet::Packet* p = peer->ReceiveIgnoreRPC())
                {
                    accepted = accepted || p->data[0] == RakNet::kConnectionAccepted;
                    incoming = incoming || p->data[0] == RakNet::kNewIncomingConnection;
                    if (p->data[0] == RakNet::kConnectionAccepted)
                        to = p->systemAddress;
                    // The packet's data and address have to be read before this line, which gives
                    // it back.
                    RakNet::RakPeer::DeallocatePacket(p);
                }
            }
            std::this_thread::yield();
        }
        ready = true;
    }
};

LayerPair& GetLayerPair()
{
    static LayerPair pair;
    return pair;
}

EnetPair& GetEnetPair()
{
    static EnetPair pair(3);
    return pair;
}

void BM_LayerReliableOrderedMessages(benchmark::State& state)
{
    LayerPair& pair = GetLayerPair();
    if (!pair.ready)
    {
        state.SkipWithError("the peers did not connect");
        return;
    }
    char message[kMessageSize];
    std::memset(message, 0x5A, sizeof(message));
    for (auto _ : state)
    {
        for (int i = 0; i < kMessages; ++i)
        {
            // The first byte is where the constructor looks for a message's kind. Here it runs
            // from 200 to 207 and starts over: message 9 carries 201.
            message[0] = static_cast<char>(200 + (i & 7));
            pair.sender.Send(message, static_cast<int>(kMessageSize), RakNet::PacketPriority::kHigh, RakNet::PacketReliability::kReliableOrdered, 0,
                             pair.to, false);
        }
        int received = 0;
        uint64_t bytes = 0;
        while (received < kMessages)
        {
            RakNet::Packet* p = pair.receiver.ReceiveIgnoreRPC();
            if (p == nullptr)
            {
                // Nothing has arrived yet; yielding lets the network threads have the processor.
                std::this_thread::yield();
                continue;
            }
            bytes += p->length;
            ++received;
            RakNet::RakPeer::DeallocatePacket(p);
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}

void BM_EnetReliableOrderedMessages(benchmark::State& state)
{
    EnetPair& pair = GetEnetPair();
    if (!pair.ready)
    {
        state.SkipWithError("the hosts did not connect");
        return;
    }
    unsigned char message[kMessageSize];
    std::memset(message, 0x5A, sizeof(message));
    for (auto _ : state)
    {
        for (int i = 0; i < kMessages; ++i)
        {
            message[0] = static_cast<unsigned char>(200 + (i & 7));
            // This queues the packet, which ENet then owns; the data goes out when the client is
            // serviced below.
            enet_peer_send(pair.toServer, 0, enet_packet_create(message, kMessageSize, ENET_PACKET_FLAG_RELIABLE));
        }
        int received = 0;
        uint64_t bytes = 0;
        ENetEvent event;
        while (received < kMessages)
        {
            // Servicing the client sends the queued messages and handles acknowledgements and
            // resends. Without it the server would not reach the full count.
            while (enet_host_service(pair.client, &event, 0) > 0)
                if (event.type == ENET_EVENT_TYPE_RECEIVE)
                    enet_packet_destroy(event.packet);
            // The count is tested first, so the server is not serviced again once the last message
            // is in. A received packet belongs to the caller, who must destroy it.
            while (received < kMessages && enet_host_service(pair.server, &event, 0) > 0)
            {
                if (event.type == ENET_EVENT_TYPE_RECEIVE)
                {
                    bytes += event.packet->dataLength;
                    ++received;
                    enet_packet_destroy(event.packet);
                }
            }
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}

// Wall time takes in the work of the network threads, which the calling thread's CPU time would
// miss.
BENCHMARK(BM_LayerReliableOrderedMessages)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EnetReliableOrderedMessages)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

int main(int argc, char** argv)
{
    return BenchRatios::RunAndPrintRatios(
        argc, argv,
        {{"10,000 reliable ordered 64-byte messages through the peer layer / two ENet hosts directly", "BM_LayerReliableOrderedMessages",
          "BM_EnetReliableOrderedMessages", "<= 1.3"}});
}
