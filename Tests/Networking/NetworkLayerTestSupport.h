#pragma once

// Raw peers of the network layer for tests: started on the loopback address at a free port, with
// waits for the packets they receive.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Network/BitStream.h"
#include "Platform/Network/RakPeer.h"
#include "Tests/Common/WaitFor.h"

namespace palvo_net_test
{
typedef std::vector<uint8_t> Bytes;

// A packet taken from a peer, copied.
struct Received
{
    RakNet::SystemAddress from;
    RakNet::PeerGUID guid;
    Bytes bytes;
};

// A peer of the layer that a test drives by hand.
class RawPeer
{
public:
    RawPeer() : m_Peer(RakNet::RakNetworkFactory::CreateRakPeer()) {}
    ~RawPeer() { RakNet::RakNetworkFactory::DestroyRakPeer(m_Peer); }
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    // Starts on 127.0.0.1 at a free port; incoming connections allowed up to `incoming`.
    bool Start(unsigned short maxConnections = 4, unsigned short incoming = 4)
    {
        RakNet::SocketDescriptor descriptor(0, "127.0.0.1");
        if (!m_Peer->Startup(maxConnections, 1, &descriptor, 1))
            return false;
        m_Peer->SetMaximumIncomingConnections(incoming);
        return true;
    }
    unsigned short Port() const { return m_Peer->GetInternalID().port; }
    RakNet::SystemAddress Address() const { return m_Peer->GetInternalID(); }
    RakNet::RakPeer& Peer() { return *m_Peer; }

    // Takes every packet waiting now into the received list.
    void Drain()
    {
        while (RakNet::Packet* p = m_Peer->ReceiveIgnoreRPC())
        {
            m_Received.push_back(Received{p->systemAddress, p->guid, Bytes(p->data, p->data + p->length)});
            RakNet::RakPeer::DeallocatePacket(p);
        }
    }
    // Waits until a packet whose first byte is `identifier` arrived; removes and answers it.
    ::testing::AssertionResult WaitForPacket(uint8_t identifier, Received& out)
    {
        std::vector<Received>::iterator found;
        ::testing::AssertionResult waited = palvo_test::WaitFor(("packet " + std::to_string(identifier)).c_str(), [&] {
            Drain();
            for (found = m_Received.begin(); found != m_Received.end(); ++found)
                if (!found->bytes.empty() && found->bytes[0] == identifier)
                    return true;
            return false;
        });
        if (waited)
        {
            out = *found;
            m_Received.erase(found);
        }
        return waited;
    }
    std::vector<Received>& Pending() { return m_Received; }

    bool SendBytes(const Bytes& bytes, RakNet::SystemAddress to,
                   RakNet::PacketReliability reliability = RakNet::PacketReliability::kReliableOrdered)
    {
        return m_Peer->Send(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()), RakNet::PacketPriority::kHigh,
                            reliability, 0, to, false);
    }

private:
    RakNet::RakPeer* m_Peer;
    std::vector<Received> m_Received;
};

// A UDP socket bound on the loopback address that never answers: a port where nothing listens.
class SilentPort
{
public:
    SilentPort()
    {
        m_Socket = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_Socket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socklen_t length = sizeof(address);
        getsockname(m_Socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_Port = ntohs(address.sin_port);
    }
    ~SilentPort() { close(m_Socket); }
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;
    unsigned short Port() const { return m_Port; }

private:
    int m_Socket = -1;
    unsigned short m_Port = 0;
};

inline Bytes BytesOf(const RakNet::BitStream& stream)
{
    return Bytes(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}
}  // namespace palvo_net_test
