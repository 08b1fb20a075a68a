/*
 * Implements the conversions of the peer layer's value types: addresses to and from text and bit
 * streams, GUIDs to text, and the monotonic clock to milliseconds. An address stays in network
 * byte order throughout, so it passes to and from the socket functions unswapped.
 */
#include "Platform/Network/NetworkTypes.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "Platform/Network/BitStream.h"

namespace RakNet
{
// The header's extern declarations give these constants external linkage; a const at namespace
// scope is otherwise local to its source file.
const SystemAddress kUnassignedSystemAddress;
const PeerGUID kUnassignedPeerGUID;

RakNetTime GetTime()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // 12 s and 345678901 ns give 12000 + 345 = 12345.
    return static_cast<RakNetTime>(now.tv_sec) * 1000u + static_cast<RakNetTime>(now.tv_nsec / 1000000);
}

std::string SystemAddress::ToString(bool writePort) const
{
    char text[INET_ADDRSTRLEN + 8] = {};
    in_addr address{};
    address.s_addr = binaryAddress;
    if (inet_ntop(AF_INET, &address, text, INET_ADDRSTRLEN) == nullptr)
        text[0] = '\0';
    std::string result(text);
    if (writePort)
    {
        result += ':';
        result += std::to_string(port);
    }
    return result;
}

bool SystemAddress::SetBinaryAddress(const char* text)
{
    if (text == nullptr || *text == '\0')
        return false;
    in_addr address{};
    // Numeric text is parsed directly; anything else goes to the resolver, which can block on a
    // lookup.
    if (inet_pton(AF_INET, text, &address) == 1)
    {
        binaryAddress = address.s_addr;
        return true;
    }
    addrinfo hints{};
    // Restricting the lookup to IPv4 is what makes the sockaddr_in cast below valid.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(text, nullptr, &hints, &found) != 0 || found == nullptr)
        return false;
    binaryAddress = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(found);
    return true;
}

void SystemAddress::Serialize(BitStream& stream) const
{
    stream.Write(static_cast<uint32_t>(~binaryAddress));
    stream.Write(port);
}

bool SystemAddress::Deserialize(BitStream& stream)
{
    uint32_t inverted = 0;
    uint16_t readPort = 0;
    const size_t start = stream.GetReadOffset();
    if (!stream.Read(inverted) || !stream.Read(readPort))
    {
        // The address may have been read when the port is missing, so the offset is rewound; the
        // members change only after both reads succeed.
        stream.SetReadOffset(start);
        return false;
    }
    binaryAddress = ~inverted;
    port = readPort;
    return true;
}

std::string PeerGUID::ToString() const
{
    return std::to_string(g);
}

SocketDescriptor::SocketDescriptor(unsigned short p, const char* host) : port(p)
{
    // A longer host name is cut to 31 characters plus the terminator.
    if (host != nullptr)
        std::snprintf(hostAddress, sizeof(hostAddress), "%s", host);
}
}  // namespace RakNet
