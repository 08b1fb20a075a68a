#pragma once
// The yardstick of the networking benchmarks: two ENet hosts on the loopback, the client
// connected to the server with `channels` channels, both sides having seen the connection:
// `toServer` is the client's peer of the server, `toClient` the server's of the client.
#include <enet/enet.h>

#include <cstddef>

struct EnetPair
{
    ENetHost* server = nullptr;
    ENetHost* client = nullptr;
    ENetPeer* toServer = nullptr;
    ENetPeer* toClient = nullptr;
    bool ready = false;

    explicit EnetPair(size_t channels)
    {
        enet_initialize();
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = 0;
        server = enet_host_create(&address, 4, channels, 0, 0);
        client = enet_host_create(&address, 1, channels, 0, 0);
        if (server == nullptr || client == nullptr)
            return;
        toServer = enet_host_connect(client, &server->address, channels, 0);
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
                    toClient = event.peer;
                }
        }
        ready = true;
    }
};
