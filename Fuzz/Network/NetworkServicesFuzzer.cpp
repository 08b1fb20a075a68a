// The readers of what the remote services send, over any bytes. Byte 0 picks the reader: 0 the
// master-server client's handler (byte 1 the identifier a packet starts with, the rest after it);
// 1 a server using the proxy taking a packet from its proxy (135 or 136 by byte 1's low bit);
// 2 the NAT results (69, 71, 73, 74 by byte 1); 3 the service formats: tables, row updates,
// queries, removals and a client's init to the proxy. Packets are exact heap copies, so a read
// past one is caught.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "Fuzz/Common/FuzzObjectModel.h"
#include "Platform/Network/BitStream.h"
#include "Platform/Network/PeerPlugins.h"
#include "Runtime/Networking/MasterServerInterface.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Tools/palvo-net/StandIns.h"

namespace
{
struct HeapPacket
{
    HeapPacket(uint8_t identifier, const uint8_t* data, size_t size, RakNet::SystemAddress from) : bytes(new uint8_t[size + 1])
    {
        bytes[0] = identifier;
        if (size != 0)
            std::memcpy(bytes.get() + 1, data, size);
        packet.systemAddress = from;
        packet.data = bytes.get();
        packet.length = static_cast<uint32_t>(size + 1);
        packet.bitSize = packet.length * 8;
    }
    std::unique_ptr<uint8_t[]> bytes;
    RakNet::Packet packet;
};

RakNet::SystemAddress Loopback(unsigned short port)
{
    RakNet::SystemAddress address;
    address.SetBinaryAddress("127.0.0.1");
    address.port = port;
    return address;
}

// A loopback port where nothing answers: the proxy the server connects to (never a real one).
unsigned short SilentProxyPort()
{
    static int socketFd = -1;
    static unsigned short port = 0;
    if (socketFd < 0)
    {
        socketFd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socklen_t length = sizeof(address);
        getsockname(socketFd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    return port;
}

template<class Reader>
void ReadExact(const uint8_t* data, size_t size, Reader reader)
{
    std::unique_ptr<uint8_t[]> copy(new uint8_t[size == 0 ? 1 : size]);
    if (size != 0)
        std::memcpy(copy.get(), data, size);
    RakNet::BitStream in(copy.get(), size, false);
    reader(in);
    if (in.GetReadOffset() > in.GetNumberOfBitsUsed())
        __builtin_trap();
}

void ReadFormats(const uint8_t* data, size_t size)
{
    ReadExact(data, size, [](RakNet::BitStream& in) {
        RakNet::DataTable table;
        RakNet::ReadTable(in, table);
    });
    ReadExact(data, size, [](RakNet::BitStream& in) {
        RakNet::RowUpdate update;
        RakNet::ReadRowUpdate(in, update);
    });
    ReadExact(data, size, [](RakNet::BitStream& in) {
        RakNet::TableQuery query;
        RakNet::ReadTableQuery(in, query);
    });
    ReadExact(data, size, [](RakNet::BitStream& in) {
        RakNet::RowRemoval removal;
        RakNet::ReadRowRemoval(in, removal);
    });
    ReadExact(data, size, [size](RakNet::BitStream& in) {
        palvo_net::ProxyClientInit init;
        if (palvo_net::ReadProxyClientInit(in, init) && init.password.size() > size)
            __builtin_trap();
    });
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartObjectModel();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    NetworkManager* manager = NewObjectWithInstanceID<NetworkManager>(kMemBaseObject);
    manager->ResetToDefaults();
    SetManagerByIndex(kNetworkManager, manager);
    MasterServerInterface* master = NewObjectWithInstanceID<MasterServerInterface>(kMemBaseObject);
    SetManagerByIndex(kMasterServerInterface, master);
    const uint8_t* rest = data + 2;
    const size_t restSize = size - 2;
    // The master server and the facilitator are never reached: no connection is started to them.
    switch (data[0] % 4)
    {
        case 0:
        {
            master->SetMasterServerAddress("127.0.0.1", 23466);
            HeapPacket p(data[1], rest, restSize, master->GetMasterServerAddress());
            master->HandlePacket(p.packet);
            break;
        }
        case 1:
        {
            manager->SetUseProxy(true);
            const unsigned short proxyPort = SilentProxyPort();
            manager->SetProxyAddress("127.0.0.1", proxyPort);
            if (manager->InitializeServer(4, 0) != 0)
                break;
            HeapPacket p((data[1] & 1) != 0 ? kProxyServerInitMsg : kProxyToServerMsg, rest, restSize, Loopback(proxyPort));
            manager->DispatchPacket(p.packet);
            break;
        }
        case 2:
        {
            static const uint8_t kResults[] = {69, 71, 73, 74};
            HeapPacket p(kResults[data[1] % 4], rest, restSize, Loopback(50005));
            manager->DispatchPacket(p.packet);
            break;
        }
        default: ReadFormats(data + 1, size - 1); break;
    }
    SetManagerByIndex(kMasterServerInterface, nullptr);
    DestroyObjectLowLevel(master);
    manager->Disconnect(0);
    SetManagerByIndex(kNetworkManager, nullptr);
    DestroyObjectLowLevel(manager);
    return 0;
}
