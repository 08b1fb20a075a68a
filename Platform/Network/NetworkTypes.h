#pragma once

// The peer layer's plain types: addresses, GUIDs, packets, delivery options and the message
// identifiers the layer itself produces (the first byte of a packet it hands over).

#include <cstddef>
#include <cstdint>
#include <string>

namespace RakNet
{
class BitStream;
class RakPeer;

// Milliseconds of the monotonic clock. Every process on one machine reads the same clock, so
// timestamps travel between them unconverted.
typedef uint64_t RakNetTime;
RakNetTime GetTime();

// An IPv4 transport address: the address in network byte order, the port in host order, and the
// index of the connection slot that holds it (not compared).
struct SystemAddress
{
    uint32_t binaryAddress = 0xFFFFFFFFu;
    uint16_t port = 0xFFFF;
    uint16_t systemIndex = 0xFFFF;

    bool operator==(const SystemAddress& other) const { return binaryAddress == other.binaryAddress && port == other.port; }
    bool operator!=(const SystemAddress& other) const { return !(*this == other); }
    bool operator<(const SystemAddress& other) const
    {
        return binaryAddress != other.binaryAddress ? binaryAddress < other.binaryAddress : port < other.port;
    }

    // "a.b.c.d" or "a.b.c.d:port".
    std::string ToString(bool writePort = true) const;
    // A dotted IPv4 text, or a host name resolved to its first IPv4 address; false leaves the
    // address as it was.
    bool SetBinaryAddress(const char* text);

    // The wire form: the address as a 32-bit value with every bit inverted, then the port, both
    // as little-endian bytes.
    void Serialize(BitStream& stream) const;
    bool Deserialize(BitStream& stream);
};

// No address: every bit set.
extern const SystemAddress kUnassignedSystemAddress;

// A peer's 64-bit identity, drawn at random when the peer starts; 0 is none.
struct PeerGUID
{
    uint64_t g = 0;

    bool operator==(const PeerGUID& other) const { return g == other.g; }
    bool operator!=(const PeerGUID& other) const { return g != other.g; }
    // Decimal; "0" for none.
    std::string ToString() const;
};

extern const PeerGUID kUnassignedPeerGUID;

// A message handed to the receiver: its bytes (the identifier first), the sender's address and
// GUID. Released with RakPeer::DeallocatePacket.
struct Packet
{
    SystemAddress systemAddress;
    PeerGUID guid;
    uint32_t length = 0;
    uint32_t bitSize = 0;
    unsigned char* data = nullptr;
    void* internal = nullptr;  // the transport's packet the data lives in, when it does
    void* pool = nullptr;      // the peer's store of blocks this one returns to, when it came from it
};

// Priorities are accepted and ignored: the transport under the layer has none.
enum class PacketPriority
{
    kSystem,
    kHigh,
    kMedium,
    kLow,
};

// Reliable ordered and sequenced travel reliable on channel 0, unreliable ones unreliable and
// sequenced behind them; plain reliable ones travel reliable on a channel of their own, so no
// ordered traffic waits for them.
enum class PacketReliability
{
    kUnreliable,
    kUnreliableSequenced,
    kReliable,
    kReliableOrdered,
    kReliableSequenced,
};

// Identifiers the layer writes into the first byte of the packets it produces; the numbers are
// the ones the engine's message handling knows.
enum PeerMessageIdentifier : unsigned char
{
    kInternalPing = 1,
    kRemoteProcedureCall = 11,
    kConnectionAccepted = 14,
    kConnectionAttemptFailed = 15,
    kAlreadyConnected = 16,
    kNewIncomingConnection = 17,
    kNoFreeIncomingConnections = 18,
    kDisconnectionNotification = 19,
    kConnectionLost = 20,
    kPublicKeyMismatch = 21,
    kConnectionBanned = 22,
    kInvalidPassword = 23,
    kModifiedPacket = 26,
    kTimestamp = 27,
    kPong = 28,
    kNatTargetNotConnected = 69,
    kNatConnectionToTargetLost = 71,
    kNatPunchthroughFailed = 73,
    kNatPunchthroughSucceeded = 74,
};

// The socket a peer binds: its port (0 for any free one) and the host address ("" for the
// loopback address, the only one this layer binds by default).
struct SocketDescriptor
{
    unsigned short port = 0;
    char hostAddress[32] = {};

    SocketDescriptor() = default;
    SocketDescriptor(unsigned short p, const char* host);
};

// What a remote procedure's handler gets: the payload and its length in bits, the sender, the
// caller's timestamp (0 without one), the procedure's name, the receiving peer and the value
// given when the procedure was registered.
struct RPCParameters
{
    const unsigned char* input = nullptr;
    uint32_t numberOfBitsOfData = 0;
    SystemAddress sender;
    RakNetTime remoteTimestamp = 0;
    const char* functionName = nullptr;
    RakPeer* recipient = nullptr;
    void* userData = nullptr;
};
typedef void (*RPCFunction)(RPCParameters* parameters);

// The longest remote-procedure name the layer carries.
constexpr size_t kMaximumRPCNameLength = 255;
}  // namespace RakNet
