// One send period of 200 network views observing their transforms (delta-compressed, reliable
// ordered): every transform moved, its state packed and sent by a server manager, received by a
// client manager over loopback and applied to the client's transforms; against the same 200
// messages sent between two ENet hosts directly and each copied into place. The connections and
// the initial states are made once, outside the timed loops; the two sides take turns in one run.
#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "Benchmarks/Networking/EnetPair.h"
#include "Benchmarks/Common/ObjectModelStartup.h"
#include "Benchmarks/Common/RatioReport.h"
#include "Platform/Network/BitStream.h"
#include "Platform/Network/RakPeer.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/Networking/NetworkView.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr int kViews = 200;

NetworkView* MakeView(uint32_t id)
{
    Palvo::GameObject* go = CreateGameObject("Synced", "Transform", "NetworkView", nullptr);
    auto* view = static_cast<NetworkView*>(go->FindComponentOfExactClass(NetworkView::kClassID));
    view->SetObserved(go->FindTransform());
    view->SetStateSynchronization(NetworkView::kReliableDeltaCompressed);
    view->SetViewID(NetworkViewID::Scene(id));
    return view;
}

Transform& TransformOf(NetworkView& view)
{
    return *static_cast<Transform*>(view.GetGameObject().FindTransform());
}

struct Session
{
    NetworkManager* server = nullptr;
    NetworkManager* client = nullptr;
    std::vector<NetworkView*> sent, received;
    std::vector<std::vector<uint8_t>> messages;  // one period's messages, for the yardstick
    bool ready = false;

    void Pump() const
    {
        SetManagerByIndex(kNetworkManager, client);
        client->NetworkUpdate();
        SetManagerByIndex(kNetworkManager, server);
        server->NetworkUpdate();
    }

    Session()
    {
        BenchStartup::StartObjectModel();
        server = static_cast<NetworkManager*>(Object::Produce(NetworkManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        client = static_cast<NetworkManager*>(Object::Produce(NetworkManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        server->ResetToDefaults();
        client->ResetToDefaults();
        SetManagerByIndex(kNetworkManager, server);
        if (server->InitializeServer(4, 0) != 0 || client->Connect("127.0.0.1", server->GetLocalPort()) != 0)
            return;
        for (int spin = 0; spin < 200000 && (!client->IsClient() || server->GetPlayerList().empty()); ++spin)
        {
            Pump();
            std::this_thread::yield();
        }
        if (!client->IsClient())
            return;
        SetManagerByIndex(kNetworkManager, client);
        for (int i = 0; i < kViews; ++i)
            received.push_back(MakeView(static_cast<uint32_t>(i + 1)));
        SetManagerByIndex(kNetworkManager, server);
        for (int i = 0; i < kViews; ++i)
            sent.push_back(MakeView(static_cast<uint32_t>(i + 1)));
        // The initial states, then one period's update messages for the yardstick.
        if (!SendPeriodAndWait(0.0f))
            return;
        for (NetworkView* view : sent)
        {
            RakNet::BitStream stream;
            std::vector<uint8_t> next;
            TransformOf(*view).SetLocalPosition(TransformOf(*view).GetLocalPosition() + Vector3f(0.25f, 0, 0));
            view->PackState(stream, &next, &view->GetLastStateSent(), kStateUpdateMsg);
            messages.emplace_back(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
            TransformOf(*view).SetLocalPosition(TransformOf(*view).GetLocalPosition() - Vector3f(0.25f, 0, 0));
        }
        ready = true;
    }

    // Moves every server transform by dx, sends one period and waits until the last client
    // transform shows the move. Each poll of the client yields: the peers' network threads do
    // the sending and receiving, and on a machine with more work than processors a poll that
    // kept its processor would keep them from it (periods of milliseconds, not microseconds).
    bool SendPeriodAndWait(float dx)
    {
        for (NetworkView* view : sent)
            TransformOf(*view).SetLocalPosition(TransformOf(*view).GetLocalPosition() + Vector3f(dx, 0, 0));
        const RakNet::SystemAddress self = server->GetPeer()->GetInternalID();
        for (NetworkView* view : sent)
            view->SendState(self, true);
        const float expected = TransformOf(*sent.back()).GetLocalPosition().x;
        for (int spin = 0; spin < 2000000; ++spin)
        {
            SetManagerByIndex(kNetworkManager, client);
            client->NetworkUpdate();
            SetManagerByIndex(kNetworkManager, server);
            if (received.back()->HasReceivedInitialState() && TransformOf(*received.back()).GetLocalPosition().x == expected)
                return true;
            std::this_thread::yield();
        }
        return false;
    }
};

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

// One period through the managers; false when it did not arrive.
bool ViewPeriod(Session& session, int64_t& iteration) { return session.SendPeriodAndWait((iteration++ & 1) != 0 ? -0.25f : 0.25f); }

// The same period's messages through the ENet hosts, each copied into place.
void EnetPeriod(const Session& session, EnetPair& pair, std::vector<std::vector<uint8_t>>& places)
{
    for (const std::vector<uint8_t>& message : session.messages)
        // The server sends to the client, as the server manager does.
        enet_peer_send(pair.toClient, 0, enet_packet_create(message.data(), message.size(), ENET_PACKET_FLAG_RELIABLE));
    enet_host_flush(pair.server);
    int received = 0;
    ENetEvent event;
    while (received < kViews)
    {
        while (enet_host_service(pair.server, &event, 0) > 0)
            if (event.type == ENET_EVENT_TYPE_RECEIVE)
                enet_packet_destroy(event.packet);
        while (received < kViews && enet_host_service(pair.client, &event, 0) > 0)
        {
            if (event.type == ENET_EVENT_TYPE_RECEIVE)
            {
                std::vector<uint8_t>& place = places[static_cast<size_t>(received)];
                place.resize(event.packet->dataLength);
                std::memcpy(place.data(), event.packet->data, event.packet->dataLength);
                ++received;
                enet_packet_destroy(event.packet);
            }
        }
    }
    benchmark::DoNotOptimize(places.data());
}

// Our side alone, for profiles (filter on its name); its figure is reported, not compared.
void BM_ViewStatePeriod(benchmark::State& state)
{
    Session& session = GetSession();
    if (!session.ready)
    {
        state.SkipWithError("the managers did not connect");
        return;
    }
    int64_t iteration = 0;
    for (auto _ : state)
        if (!ViewPeriod(session, iteration))
            state.SkipWithError("the period did not arrive");
    state.SetItemsProcessed(state.iterations() * kViews);
}

// The two sides taking turns inside one run (each iteration one period of each, the first of
// the two alternating), so that both meet the same machine: a period lasts a fifth of a
// millisecond, short enough for one scheduler hiccup to move a whole repetition of either side
// alone. The counters are each side's median period (wall and the calling thread's CPU time).
void BM_ViewPeriodBesideEnet(benchmark::State& state)
{
    Session& session = GetSession();
    EnetPair& pair = GetEnetPair();
    if (!session.ready || !pair.ready)
    {
        state.SkipWithError("the hosts did not connect");
        return;
    }
    std::vector<std::vector<uint8_t>> places(kViews);
    int64_t iteration = 0;
    bool arrived = true;
    std::vector<double> wall[2], cpu[2];
    BenchRatios::TakeTurns(
        state, wall, cpu, [](int) {},
        [&](int side) {
            if (side == 0)
                arrived = ViewPeriod(session, iteration) && arrived;
            else
                EnetPeriod(session, pair, places);
        });
    if (!arrived)
    {
        state.SkipWithError("the period did not arrive");
        return;
    }
    static const char* const kSides[2] = {"views", "enet"};
    BenchRatios::SetSideCounters(state, wall, cpu, kSides, "us", 1e6);
}
}  // namespace

int main(int argc, char** argv)
{
    // 400 pairs of periods per repetition, whatever the minimum time asked: about 0.2 s.
    benchmark::RegisterBenchmark("BM_ViewPeriodBesideEnet", BM_ViewPeriodBesideEnet)->Iterations(400)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ViewStatePeriod", BM_ViewStatePeriod)->UseRealTime()->Unit(benchmark::kMicrosecond);
    // The main thread's own work is close to the yardstick's (the CPU figure); the rest of the
    // period is the wait for the peers' network threads, which send and receive.
    return BenchRatios::RunAndPrintRatios(
        argc, argv,
        {{"a send period of 200 mode-1 Transform views, packed, sent, received and applied / the same bytes through two ENet hosts, copied into place",
          "BM_ViewPeriodBesideEnet", "BM_ViewPeriodBesideEnet",
          "<= 1.5; prescribed: each peer's own network thread sends and receives, the main thread waits for them", "views_us", "enet_us"}});
}
