// The network manager's packet dispatch over any bytes, in the three roles a manager has. Byte 0
// picks the role: 0 disconnected after a connection was accepted (awaiting the handshake reply),
// 1 a server, 2 a client whose handshake completed. The rest is a list of packets, each a sender
// byte (one of four loopback ports), a length byte and that many bytes, handed to the dispatch
// in an exact heap copy so that a read past a packet is caught. Remote-procedure packets run the
// view-ID batch procedures.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "Fuzz/Common/FuzzObjectModel.h"
#include "Platform/Network/NetworkTypes.h"
#include "Runtime/Networking/NetworkManager.h"

namespace
{
RakNet::SystemAddress FuzzSender(uint8_t selector)
{
    RakNet::SystemAddress address;
    address.binaryAddress = 0x0100007F;
    address.port = static_cast<uint16_t>(40000 + selector % 4);
    return address;
}

void FuzzDispatch(NetworkManager& manager, const uint8_t* bytes, size_t length, uint8_t sender)
{
    std::unique_ptr<unsigned char[]> copy(new unsigned char[length == 0 ? 1 : length]);
    if (length != 0)
        std::memcpy(copy.get(), bytes, length);
    RakNet::Packet packet;
    packet.systemAddress = FuzzSender(sender);
    packet.guid.g = 1000u + sender % 4;
    packet.data = length != 0 ? copy.get() : nullptr;
    packet.length = static_cast<uint32_t>(length);
    packet.bitSize = packet.length * 8;
    manager.DispatchPacket(packet);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartObjectModel();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    NetworkManager* manager = NewObjectWithInstanceID<NetworkManager>(kMemBaseObject);
    manager->ResetToDefaults();
    manager->SetDebugLevel(2);
    const int role = data[0] % 3;
    if (role == 1)
        manager->InitializeServer(4, 0);
    else
    {
        // Sender 0 accepted this system's connection: it is the server from now on.
        const uint8_t accepted = RakNet::kConnectionAccepted;
        FuzzDispatch(*manager, &accepted, 1, 0);
        if (role == 2)
        {
            const uint8_t reply[] = {129, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 50, 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0};
            FuzzDispatch(*manager, reply, sizeof(reply), 0);
        }
    }
    size_t at = 1;
    while (at + 2 <= size)
    {
        const uint8_t sender = data[at];
        const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
        FuzzDispatch(*manager, data + at + 2, length, sender);
        at += 2 + length;
    }
    DestroyObjectLowLevel(manager);
    return 0;
}
