// The peer layer alone: its bit stream, address forms, the connection hello with its refusals,
// delivery, remote procedure calls and unconnected pings, over loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/Network/BitStream.h"
#include "Platform/Network/RakPeer.h"
#include "Tests/Networking/NetworkLayerTestSupport.h"

using palvo_net_test::Bytes;
using palvo_net_test::BytesOf;
using palvo_net_test::RawPeer;
using palvo_net_test::Received;
using palvo_net_test::SilentPort;

// Exercises the peer layer from its byte formats up to live connections. The first tests write to
// a bit stream and compare exact bytes, then read them back, including input that is cut short or
// carries a bad count. The fixture's tests run real peers on loopback: a test starts the server
// with the limits it needs, connects clients, and waits for packets identified by their first
// byte. Since waiting removes the matched packet, what stays pending is what the test has not yet
// accounted for.
TEST(NetworkBitStream, BitsGoMostSignificantFirstAndNumbersAsLittleEndianBytes)
{
    RakNet::BitStream stream;
    stream.Write(true);
    stream.Write(false);
    stream.Write(true);
    stream.Write(static_cast<uint16_t>(0x1234));
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 19u);
    // The number goes out as bytes 34 12 behind the bits 101: 10100110 is A6, 10000010 is 82, and
    // the last 010 is padded with zeros to 40.
    EXPECT_EQ(BytesOf(stream), (Bytes{0xA6, 0x82, 0x40}));

    bool a = false, b = true, c = false;
    uint16_t value = 0;
    ASSERT_TRUE(stream.Read(a) && stream.Read(b) && stream.Read(c) && stream.Read(value));
    EXPECT_TRUE(a && !b && c);
    EXPECT_EQ(value, 0x1234);
}

TEST(NetworkBitStream, APartialFieldWritesItsLowByteWholeThenTheLowBitsOfTheNext)
{
    RakNet::BitStream stream;
    const uint16_t id = 0x305;
    // 0x305 lies in memory as 05 03. The first 8 bits are the whole 05; the remaining 2 are the
    // low bits of 03, which land at the top of the next byte as 11000000, or C0. This relies on a
    // little-endian host.
    stream.WriteBits(reinterpret_cast<const unsigned char*>(&id), 10, true);
    EXPECT_EQ(BytesOf(stream), (Bytes{0x05, 0xC0}));
    // Starts at zero because only 10 of its 16 bits are read.
    uint16_t back = 0;
    ASSERT_TRUE(stream.ReadBits(reinterpret_cast<unsigned char*>(&back), 10, true));
    EXPECT_EQ(back, 0x305);
}

// A stream keeps its bytes for the next message and grows past its own storage: what was
// written before a reset, or lies in a borrowed buffer, never shows in what is written after.
TEST(NetworkBitStream, AReusedOrGrownStreamHoldsOnlyTheBitsWrittenSince)
{
    RakNet::BitStream stream;
    // Fills the storage with set bits, so that a later write which fails to clear a bit shows up
    // as a stray one.
    const Bytes ones(300, 0xFF);
    stream.Write(ones.data(), ones.size());
    EXPECT_EQ(BytesOf(stream), ones);

    stream.Reset();
    stream.Write(true);
    stream.Write(false);
    stream.Write(true);
    stream.Write(static_cast<uint16_t>(0x1234));
    EXPECT_EQ(BytesOf(stream), (Bytes{0xA6, 0x82, 0x40}));

    // One bit, 299 zero bytes across the grown storage, one bit: 2394 bits in 300 bytes.
    stream.Reset();
    stream.Write(true);
    const Bytes zeros(299, 0x00);
    stream.Write(zeros.data(), zeros.size());
    stream.Write(true);
    Bytes expected(300, 0x00);
    expected[0] = 0x80;
    // The closing bit is number 2393 counted from 0, the second bit of byte 299, hence 0x40. The
    // bit before it is the last of the zeros.
    expected[299] = 0x40;
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 2394u);
    EXPECT_EQ(BytesOf(stream), expected);
    bool first = false;
    uint32_t word = 1;
    ASSERT_TRUE(stream.Read(first) && stream.Read(word));
    EXPECT_TRUE(first);
    EXPECT_EQ(word, 0u);

    const unsigned char borrowed[] = {0x11, 0x22};
    // The stream borrows the array instead of copying it. Writing starts behind the two bytes
    // already there, so the stream has to move to its own storage.
    RakNet::BitStream in(borrowed, sizeof(borrowed), false);
    in.Write(static_cast<uint8_t>(0x33));
    EXPECT_EQ(BytesOf(in), (Bytes{0x11, 0x22, 0x33}));
    EXPECT_EQ(borrowed[1], 0x22);
}

TEST(NetworkBitStream, AReadThatLacksBitsFailsAndChangesNothing)
{
    const unsigned char bytes[] = {0x11, 0x22};
    RakNet::BitStream stream(bytes, sizeof(bytes), false);
    uint8_t first = 0;
    ASSERT_TRUE(stream.Read(first));
    uint32_t value = 0xDEADBEEF;
    // 32 bits are asked for and 8 are left. The read must neither fill the value in part nor move
    // the offset, or the read of the second byte below would fail.
    EXPECT_FALSE(stream.Read(value));
    EXPECT_EQ(value, 0xDEADBEEFu);
    EXPECT_EQ(stream.GetReadOffset(), 8u);
    // Skipping follows the same rule: 9 bits with 8 left moves nothing.
    EXPECT_FALSE(stream.IgnoreBits(9));
    uint8_t second = 0;
    EXPECT_TRUE(stream.Read(second));
    EXPECT_EQ(second, 0x22);
}

TEST(NetworkBitStream, TextIsACountAndBytesAndABadCountFailsTheRead)
{
    RakNet::BitStream stream;
    RakNet::StringCompressor::EncodeString("ab", RakNet::StringCompressor::kMaximumBytes, stream);
    EXPECT_EQ(BytesOf(stream), (Bytes{0x02, 0x00, 0x00, 0x00, 'a', 'b'}));
    std::string text;
    ASSERT_TRUE(RakNet::StringCompressor::DecodeString(text, RakNet::StringCompressor::kMaximumBytes, stream));
    EXPECT_EQ(text, "ab");

    // A count past the bytes that follow, and one past the limit.
    for (const Bytes& bad : {Bytes{0x0A, 0x00, 0x00, 0x00, 'a', 'b'}, Bytes{0x01, 0x10, 0x00, 0x00, 'a'}, Bytes{0xFF, 0xFF, 0xFF, 0xFF}})
    {
        RakNet::BitStream in(bad.data(), bad.size(), false);
        std::string out = "kept";
        // The counts are 10 with two bytes following, 4097 against a limit of 4096, and the
        // largest 32-bit value. Each failure keeps the old text and puts the offset back before
        // the count, although the count itself could be read.
        EXPECT_FALSE(RakNet::StringCompressor::DecodeString(out, RakNet::StringCompressor::kMaximumBytes, in));
        EXPECT_EQ(out, "kept");
        EXPECT_EQ(in.GetReadOffset(), 0u);
    }
    // A text beyond the limit is cut to it.
    RakNet::BitStream longText;
    RakNet::StringCompressor::EncodeString(std::string(5000, 'x'), RakNet::StringCompressor::kMaximumBytes, longText);
    // Four bytes of count, then 4096 of the 5000 characters.
    EXPECT_EQ(longText.GetNumberOfBytesUsed(), 4u + 4096u);
}

TEST(NetworkAddresses, AnAddressTravelsBitInvertedThenItsPortAndReadsAsText)
{
    RakNet::SystemAddress address;
    ASSERT_TRUE(address.SetBinaryAddress("127.0.0.1"));
    address.port = 25001;
    RakNet::BitStream stream;
    address.Serialize(stream);
    // 7F 00 00 01 inverted is 80 FF FF FE. The port is not inverted: 25001 is 0x61A9, sent low
    // byte first.
    EXPECT_EQ(BytesOf(stream), (Bytes{0x80, 0xFF, 0xFF, 0xFE, 0xA9, 0x61}));
    RakNet::SystemAddress back;
    ASSERT_TRUE(back.Deserialize(stream));
    EXPECT_EQ(back, address);
    EXPECT_EQ(address.ToString(), "127.0.0.1:25001");
    EXPECT_EQ(address.ToString(false), "127.0.0.1");
    EXPECT_EQ(RakNet::kUnassignedSystemAddress.ToString(), "255.255.255.255:65535");

    // The address is complete here but the port lacks a byte. Deserialize must not keep the half
    // it could read.
    const unsigned char cut[] = {0x80, 0xFF, 0xFF, 0xFE, 0xA9};
    RakNet::BitStream shortStream(cut, sizeof(cut), false);
    RakNet::SystemAddress untouched;
    EXPECT_FALSE(untouched.Deserialize(shortStream));
    EXPECT_EQ(untouched, RakNet::kUnassignedSystemAddress);

    EXPECT_EQ(RakNet::PeerGUID{0}.ToString(), "0");
    // The largest 64-bit value, which a signed conversion would print as -1.
    EXPECT_EQ(RakNet::PeerGUID{18446744073709551615ull}.ToString(), "18446744073709551615");
}

// Holds the server but does not start it, because the tests need different limits. Start the
// server before calling ConnectClient, which needs its port.
class NetworkLayerTest : public ::testing::Test
{
protected:
    // The client connected to the server: both have taken their report.
    void ConnectClient(RawPeer& client, const char* password = nullptr)
    {
        // One connection and no incoming ones: the client only dials out. The peer is started
        // here, so pass one that has not been started.
        ASSERT_TRUE(client.Start(1, 0));
        ASSERT_TRUE(client.Peer().Connect("127.0.0.1", server.Port(), password, password ? static_cast<int>(std::strlen(password)) : 0));
        Received accepted, incoming;
        // Both reports are awaited because the two sides learn of the connection separately.
        // Taking them also leaves neither in the pending lists, which later tests count or search.
        ASSERT_TRUE(client.WaitForPacket(RakNet::kConnectionAccepted, accepted));
        ASSERT_TRUE(server.WaitForPacket(RakNet::kNewIncomingConnection, incoming));
        EXPECT_EQ(accepted.from, server.Address());
        EXPECT_EQ(accepted.guid, server.Peer().GetMyGUID());
        EXPECT_EQ(incoming.from, client.Address());
        EXPECT_EQ(incoming.guid, client.Peer().GetMyGUID());
    }

    // A member of the fixture, so it outlives the clients declared in a test body.
    RawPeer server;
};

TEST_F(NetworkLayerTest, TheHelloReportsBothSidesWithTheirGUIDsAndAddresses)
{
    ASSERT_TRUE(server.Start());
    RawPeer client;
    ConnectClient(client);
    EXPECT_NE(client.Peer().GetMyGUID(), RakNet::kUnassignedPeerGUID);
    EXPECT_EQ(client.Peer().GetGuidFromSystemAddress(server.Address()), server.Peer().GetMyGUID());
    EXPECT_EQ(server.Peer().GetGuidFromSystemAddress(client.Address()), client.Peer().GetMyGUID());
    // The external address is the one the other side sees. On loopback nothing translates it, so
    // it equals the client's own.
    EXPECT_EQ(client.Peer().GetExternalID(server.Address()), client.Address());
    // Without a connection to ask about, the peer's own address is the answer.
    EXPECT_EQ(server.Peer().GetExternalID(RakNet::kUnassignedSystemAddress), server.Address());
    EXPECT_TRUE(client.Peer().IsConnected(server.Address()));
    EXPECT_EQ(server.Peer().NumberOfConnections(), 1);
    EXPECT_EQ(server.Peer().GetMaximumNumberOfPeers(), 4);
}

TEST_F(NetworkLayerTest, ConnectionsAreRefusedWithTheirReasons)
{
    // Four connections in all but one incoming, so the incoming limit is reached first.
    ASSERT_TRUE(server.Start(4, 1));
    server.Peer().SetIncomingPassword("secret", 6);
    RawPeer wrong;
    ASSERT_TRUE(wrong.Start(1, 0));
    ASSERT_TRUE(wrong.Peer().Connect("127.0.0.1", server.Port(), "guess", 5));
    Received refused;
    // The refused attempt must not use up the single incoming place: the next client still gets
    // in.
    ASSERT_TRUE(wrong.WaitForPacket(RakNet::kInvalidPassword, refused));
    EXPECT_EQ(refused.from, server.Address());

    RawPeer first;
    ConnectClient(first, "secret");
    // A second connection to the same server from the same peer.
    ASSERT_TRUE(first.Peer().Connect("127.0.0.1", server.Port(), "secret", 6));
    ASSERT_TRUE(first.WaitForPacket(RakNet::kAlreadyConnected, refused));
    EXPECT_EQ(refused.from, server.Address());
    // The one incoming connection is taken.
    RawPeer full;
    ASSERT_TRUE(full.Start(1, 0));
    // The password is right this time, so the lack of a place is the only reason left. This has to
    // come after the first client holds its connection.
    ASSERT_TRUE(full.Peer().Connect("127.0.0.1", server.Port(), "secret", 6));
    ASSERT_TRUE(full.WaitForPacket(RakNet::kNoFreeIncomingConnections, refused));
    // None of the refused attempts was reported to the server.
    server.Drain();
    for (const Received& r : server.Pending())
        EXPECT_NE(r.bytes[0], RakNet::kNewIncomingConnection);
}

TEST_F(NetworkLayerTest, AnAttemptWithoutAnswerFailsAfterItsAttempts)
{
    // The port stays bound for the whole test. Datagrams sent to it are accepted by the system and
    // left unread, so the client gets silence rather than a port-unreachable error.
    SilentPort silent;
    RawPeer client;
    ASSERT_TRUE(client.Start(1, 0));
    // Taken before Connect so that the measured time covers the first attempt too.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(client.Peer().Connect("127.0.0.1", silent.Port(), nullptr, 0, 0, 4, 100));
    EXPECT_TRUE(client.Peer().IsConnected(RakNet::SystemAddress{0x0100007F, silent.Port(), 0}, true));
    Received failed;
    ASSERT_TRUE(client.WaitForPacket(RakNet::kConnectionAttemptFailed, failed));
    // Four attempts spaced 100 ms apart: the failure may not be reported before the last one has
    // had its wait, at 400 ms.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
    EXPECT_EQ(failed.from.port, silent.Port());
    EXPECT_FALSE(client.Peer().IsConnected(failed.from, true));
}

TEST_F(NetworkLayerTest, AClosedConnectionIsReportedAsDisconnectedAndAVanishedPeerAsLost)
{
    ASSERT_TRUE(server.Start());
    RawPeer client;
    ConnectClient(client);
    // The true asks for the other side to be told, which is why the client sees a notification and
    // not a loss.
    server.Peer().CloseConnection(client.Address(), true);
    Received closed;
    ASSERT_TRUE(client.WaitForPacket(RakNet::kDisconnectionNotification, closed));
    EXPECT_EQ(closed.from, server.Address());
    EXPECT_FALSE(client.Peer().IsConnected(server.Address()));

    RawPeer second;
    ASSERT_TRUE(second.Start(1, 0));
    // Shortens the wait for the loss below and is set before connecting.
    second.Peer().SetTimeoutTime(500, RakNet::kUnassignedSystemAddress);
    ASSERT_TRUE(second.Peer().Connect("127.0.0.1", server.Port(), nullptr, 0));
    Received accepted, lost;
    ASSERT_TRUE(second.WaitForPacket(RakNet::kConnectionAccepted, accepted));
    // With no time to say goodbye, the server just stops. The client can only notice by its
    // timeout, and so reports the connection as lost.
    server.Peer().Shutdown(0);
    ASSERT_TRUE(second.WaitForPacket(RakNet::kConnectionLost, lost));
    EXPECT_EQ(lost.from, accepted.from);
}

TEST_F(NetworkLayerTest, AGracefulShutdownTellsEveryConnection)
{
    ASSERT_TRUE(server.Start());
    RawPeer client;
    ConnectClient(client);
    // Given up to 1000 ms, the shutdown notifies its connections first; compare the zero in the
    // test above, which ends in a lost connection.
    server.Peer().Shutdown(1000);
    EXPECT_FALSE(server.Peer().IsActive());
    // The identity goes with the shutdown: GUID and port are back at their unset values.
    EXPECT_EQ(server.Peer().GetMyGUID(), RakNet::kUnassignedPeerGUID);
    EXPECT_EQ(server.Peer().GetInternalID().port, 0);
    Received closed;
    ASSERT_TRUE(client.WaitForPacket(RakNet::kDisconnectionNotification, closed));
}

TEST_F(NetworkLayerTest, MessagesArriveInOrderOnEachKindOfDelivery)
{
    ASSERT_TRUE(server.Start());
    RawPeer client;
    ConnectClient(client);
    // Below 256, so the counter fits the one byte that carries it.
    constexpr int kCount = 200;
    for (int i = 0; i < kCount; ++i)
    {
        ASSERT_TRUE(client.SendBytes(Bytes{200, static_cast<uint8_t>(i)}, server.Address()));
        ASSERT_TRUE(client.SendBytes(Bytes{201, static_cast<uint8_t>(i)}, server.Address(), RakNet::PacketReliability::kReliable));
    }
    ASSERT_TRUE(palvo_test::WaitFor("both kinds", [&] {
        server.Drain();
        // Two kinds of 200 messages make 400. The exact count works because the connection report
        // was already taken from the list.
        return server.Pending().size() == 2 * kCount;
    }));
    int ordered = 0;
    for (const Received& r : server.Pending())
    {
        ASSERT_EQ(r.from, client.Address());
        if (r.bytes[0] == 200)
        {
            // Order is checked only among the messages sent as ordered. The plain reliable ones
            // may arrive anywhere between them and are covered by the total.
            EXPECT_EQ(r.bytes[1], static_cast<uint8_t>(ordered++));
        }
    }
    EXPECT_EQ(ordered, kCount);
    // Nobody takes a send to an address without a connection; a broadcast skips the one named.
    EXPECT_FALSE(client.SendBytes(Bytes{1}, RakNet::SystemAddress{0x0100007F, 1, 0}));
    // For a broadcast the address names the one to leave out. The server's only connection is
    // excluded, so there is no receiver and the send answers false.
    EXPECT_FALSE(server.Peer().Send("x", 1, RakNet::PacketPriority::kHigh, RakNet::PacketReliability::kReliableOrdered, 0, client.Address(), true));
    // The unassigned address excludes nobody, so the same broadcast now reaches the client.
    EXPECT_TRUE(server.Peer().Send("x", 1, RakNet::PacketPriority::kHigh, RakNet::PacketReliability::kUnreliableSequenced, 0,
                                   RakNet::kUnassignedSystemAddress, true));
    Received x;
    ASSERT_TRUE(client.WaitForPacket('x', x));
}

namespace
{
// What the callback saw, copied out so that it can be checked after the call has returned.
struct RemoteCallSeen
{
    std::string name;
    Bytes payload;
    uint32_t bits = 0;
    RakNet::RakNetTime timestamp = 0;
    RakNet::SystemAddress sender;
    int calls = 0;
};

// Finds its record through the pointer given at registration, which must stay valid while calls
// can run.
void RecordRemoteCall(RakNet::RPCParameters* parameters)
{
    RemoteCallSeen& seen = *static_cast<RemoteCallSeen*>(parameters->userData);
    seen.name = parameters->functionName;
    seen.bits = parameters->numberOfBitsOfData;
    // The length is in bits and is rounded up to bytes: 9 bits give (9 + 7) / 8 = 2.
    seen.payload.assign(parameters->input, parameters->input + (parameters->numberOfBitsOfData + 7) / 8);
    seen.timestamp = parameters->remoteTimestamp;
    seen.sender = parameters->sender;
    ++seen.calls;
}
}  // namespace

// Packets taken from a peer stay whole after it is gone, small ones (kept for the peer's reuse)
// and large ones alike, and those released before it went leave nothing behind.
TEST_F(NetworkLayerTest, PacketsTakenFromAPeerOutliveIt)
{
    // Made by hand rather than as a RawPeer, because it has to be destroyed in the middle of the
    // test.
    RakNet::RakPeer* receiver = RakNet::RakNetworkFactory::CreateRakPeer();
    RakNet::SocketDescriptor descriptor(0, "127.0.0.1");
    ASSERT_TRUE(receiver->Startup(4, 1, &descriptor, 1));
    receiver->SetMaximumIncomingConnections(4);
    RawPeer client;
    ASSERT_TRUE(client.Start(1, 0));
    ASSERT_TRUE(client.Peer().Connect("127.0.0.1", receiver->GetInternalID().port, nullptr, 0));
    Received accepted;
    ASSERT_TRUE(client.WaitForPacket(RakNet::kConnectionAccepted, accepted));
    const Bytes large(1000, 0x5A);
    for (uint8_t i = 0; i < 4; ++i)
        ASSERT_TRUE(client.SendBytes(Bytes{200, i}, accepted.from));
    ASSERT_TRUE(client.SendBytes(large, accepted.from));
    std::vector<RakNet::Packet*> packets;
    ASSERT_TRUE(palvo_test::WaitFor("the messages", [&] {
        while (RakNet::Packet* p = receiver->ReceiveIgnoreRPC())
        {
            // The receiver also reports the new connection; that packet is released at once and
            // not counted among the five.
            if (p->data[0] == 200 || p->data[0] == 0x5A)
                packets.push_back(p);
            else
                RakNet::RakPeer::DeallocatePacket(p);
        }
        return packets.size() == 5;
    }));
    // Two small packets go back while the peer lives. Ordered delivery fixes the places: 0 to 3
    // are the small messages, 4 is the large one.
    RakNet::RakPeer::DeallocatePacket(packets[0]);
    RakNet::RakPeer::DeallocatePacket(packets[1]);
    RakNet::RakNetworkFactory::DestroyRakPeer(receiver);
    EXPECT_EQ(Bytes(packets[2]->data, packets[2]->data + packets[2]->length), (Bytes{200, 2}));
    EXPECT_EQ(Bytes(packets[3]->data, packets[3]->data + packets[3]->length), (Bytes{200, 3}));
    EXPECT_EQ(Bytes(packets[4]->data, packets[4]->data + packets[4]->length), large);
    // Starts at 2 because the first two were released above; each packet is released once.
    for (size_t i = 2; i < packets.size(); ++i)
        RakNet::RakPeer::DeallocatePacket(packets[i]);
}

TEST_F(NetworkLayerTest, ARemoteCallArrivesAsAPacketAndRunsItsProcedureWhenHandled)
{
    ASSERT_TRUE(server.Start());
    RawPeer client;
    ConnectClient(client);
    RemoteCallSeen seen;
    server.Peer().RegisterAsRemoteProcedureCall("Echo", &RecordRemoteCall, &seen);
    RakNet::BitStream payload;
    // One bit followed by eight leaves the payload at 9 bits, so a length kept only in bytes would
    // not pass.
    payload.Write(true);
    payload.Write(static_cast<uint8_t>(0xFF));
    const RakNet::RakNetTime stamp = 123456789;
    ASSERT_TRUE(client.Peer().RPC("Echo", &payload, RakNet::PacketPriority::kHigh, RakNet::PacketReliability::kReliableOrdered, 0, server.Address(),
                                  false, &stamp));
    Received call;
    ASSERT_TRUE(server.WaitForPacket(RakNet::kRemoteProcedureCall, call));
    // 11, the name, the timestamp flag and time, the bit length 9, the payload 1 1111111 1.
    EXPECT_EQ(call.bytes, (Bytes{11, 4, 'E', 'c', 'h', 'o', 1, 0x15, 0xCD, 0x5B, 0x07, 0, 0, 0, 0, 9, 0, 0, 0, 0xFF, 0x80}));
    // Null means the call was run; a refusal returns a text. One call in the record shows that
    // receiving the packet had not already run it.
    EXPECT_EQ(server.Peer().HandleRPCPacket(call.bytes.data(), call.bytes.size(), call.from), nullptr);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.name, "Echo");
    EXPECT_EQ(seen.bits, 9u);
    EXPECT_EQ(seen.payload, (Bytes{0xFF, 0x80}));
    EXPECT_EQ(seen.timestamp, stamp);
    EXPECT_EQ(seen.sender, client.Address());

    // Every cut of the packet, an unknown name and a bit length past the bytes are refused.
    for (size_t cut = 0; cut < call.bytes.size() - 1; ++cut)
    {
        const Bytes part(call.bytes.begin(), call.bytes.begin() + cut);
        EXPECT_NE(server.Peer().HandleRPCPacket(part.data(), part.size(), call.from), nullptr) << cut;
    }
    Bytes unknown = call.bytes;
    // Byte 2 is the first letter of the name, after the identifier and the name's length.
    unknown[2] = 'X';
    EXPECT_NE(std::string(server.Peer().HandleRPCPacket(unknown.data(), unknown.size(), call.from)).find("'Xcho'"), std::string::npos);
    Bytes longer = call.bytes;
    // Byte 15 is the low byte of the bit length: 17 bits need three bytes and two follow.
    longer[15] = 17;
    EXPECT_NE(server.Peer().HandleRPCPacket(longer.data(), longer.size(), call.from), nullptr);
    // None of the refused packets got as far as the procedure.
    EXPECT_EQ(seen.calls, 1);
}

TEST_F(NetworkLayerTest, AnUnconnectedPingIsAnsweredWithAPongCarryingItsTime)
{
    ASSERT_TRUE(server.Start());
    RawPeer pinger;
    ASSERT_TRUE(pinger.Start(1, 0));
    const RakNet::RakNetTime before = RakNet::GetTime();
    // No Connect comes first, and the test never reads from the server: the peer answers by
    // itself.
    ASSERT_TRUE(pinger.Peer().Ping("127.0.0.1", server.Port(), false));
    Received pong;
    ASSERT_TRUE(pinger.WaitForPacket(RakNet::kPong, pong));
    // One byte of identifier and eight of time.
    ASSERT_EQ(pong.bytes.size(), 9u);
    RakNet::RakNetTime sent = 0;
    // The time starts at offset 1, which is not aligned for a 64-bit read, so it is copied out.
    std::memcpy(&sent, pong.bytes.data() + 1, 8);
    // The pong returns the time the pinger sent, so it compares with the clock read before the
    // ping.
    EXPECT_GE(sent, before);
    EXPECT_EQ(pong.from, server.Address());
    EXPECT_EQ(server.Peer().NumberOfConnections(), 0);
}
