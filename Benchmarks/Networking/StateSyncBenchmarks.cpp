// One send period of 200 network views observing their transforms (delta-compressed, reliable
// ordered): every transform moved, its state packed and sent by a server manager, received by a
// client manager over loopback and applied to the client's transforms; against the same 200
// messages sent between two ENet hosts directly and each copied into place. The connections and
// the initial states are made once, outside the timed loops.
#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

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
    // transform shows the move.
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

struct EnetPair
{
    ENetHost* server = nullptr;
    ENetHost* client = nullptr;
    ENetPeer* toServer = nullptr;
    bool ready = false;

    EnetPair()
    {
        enet_initialize();
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = 0;
        server = enet_host_create(&address, 4, 1, 0, 0);
        client = enet_host_create(&address, 1, 1, 0, 0);
        if (server == nullptr || client == nullptr)
            return;
        // The server sends to the client, as the server manager does.
        enet_host_connect(client, &server->address, 1, 0);
        bool clientUp = false, serverUp = false;
        ENetEvent event;
        while (!clientUp || !serverUp)
        {
            while (enet_host_service(client, &event, 0) > 0)
                clientUp = clientUp || event.type == ENET_EVENT_TYPE_CONNECT;
            while (enet_host_service(server, &event, 0) > 0)
                if (event.type == ENET_EVENT_TYPE_CONNECT)
                {
                    serverUp = true;
                    toServer = event.peer;
                }
        }
        ready = true;
    }
};

EnetPair& GetEnetPair()
{
    static EnetPair pair;
    return pair;
}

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
        if (!session.SendPeriodAndWait((iteration++ & 1) != 0 ? -0.25f : 0.25f))
            state.SkipWithError("the period did not arrive");
    state.SetItemsProcessed(state.iterations() * kViews);
}

void BM_EnetCopiedPeriod(benchmark::State& state)
{
    Session& session = GetSession();
    EnetPair& pair = GetEnetPair();
    if (!session.ready || !pair.ready)
    {
        state.SkipWithError("the hosts did not connect");
        return;
    }
    std::vector<std::vector<uint8_t>> places(kViews);
    for (auto _ : state)
    {
        for (const std::vector<uint8_t>& message : session.messages)
            enet_peer_send(pair.toServer, 0, enet_packet_create(message.data(), message.size(), ENET_PACKET_FLAG_RELIABLE));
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
    state.SetItemsProcessed(state.iterations() * kViews);
}
}  // namespace

int main(int argc, char** argv)
{
    for (auto* benchmark : {benchmark::RegisterBenchmark("BM_ViewStatePeriod", BM_ViewStatePeriod),
                            benchmark::RegisterBenchmark("BM_EnetCopiedPeriod", BM_EnetCopiedPeriod)})
        benchmark->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMicrosecond);
    return BenchRatios::RunAndPrintRatios(argc, argv,
                                          {{"a send period of 200 mode-1 Transform views, packed, sent, received and applied / the same bytes "
                                            "through two ENet hosts, copied into place",
                                            "BM_ViewStatePeriod", "BM_EnetCopiedPeriod", "<= 1.5"}});
}
