// palvo-net's peer against a raw server: the handshake, then the messages its script lines write,
// compared with the layouts typed by hand.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "Tests/Networking/NetworkViewTestSupport.h"

extern char** environ;

using namespace palvo_net_test;

namespace
{
// The payload of a remote call the peer sent, by name.
bool TakeRPC(std::vector<Received>& packets, const char* name, ReceivedRPC& out)
{
    for (auto it = packets.begin(); it != packets.end(); ++it)
        if (ParseRPC(it->bytes, out) && out.name == name)
        {
            packets.erase(it);
            return true;
        }
    return false;
}
}  // namespace

TEST(PeerTool, WritesTheEngineLayoutsForItsLines)
{
    RawPeer server;
    ASSERT_TRUE(server.Start(4, 4));
    const std::string script = ::testing::TempDir() + "palvo-net-peer-" + std::to_string(getpid()) + ".txt";
    {
        std::ofstream out(script);
        out << "rpc Echo SceneID:1 0 \"hi\" 7\n"
            << "instantiate 1,0,0,2 255 0 1 0 AllocatedID:50 AllocatedID:51\n"
            << "destroy AllocatedID:50\n"
            << "state SceneID:1 9 9 9\n"
            << "quit\n";
    }
    const std::string port = std::to_string(server.Port());
    const char* argv[] = {PALVO_NET_TOOL, "peer", "127.0.0.1", port.c_str(), "--script", script.c_str(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, PALVO_NET_TOOL, nullptr, nullptr, const_cast<char**>(argv), environ), 0);

    // The handshake: its request, then player 1 with one batch of 50 (IDs 0-49).
    Received request;
    ASSERT_TRUE(server.WaitForPacket(kClientInitRequestMsg, request));
    EXPECT_EQ(request.bytes, (Bytes{0x83, 0x01, 0x00, 0x00, 0x00}));
    Bytes init{0x81};
    for (uint32_t v : {1u, 0u, 1u, 50u, 1u, 1u})
        Append32(init, v);
    ASSERT_TRUE(server.SendBytes(init, request.from));
    Received gone;
    ASSERT_TRUE(server.WaitForPacket(RakNet::kDisconnectionNotification, gone));
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::remove(script.c_str());

    std::vector<Received>& packets = server.Pending();
    ReceivedRPC rpc;
    ASSERT_TRUE(TakeRPC(packets, "Echo", rpc));
    EXPECT_TRUE(rpc.hasTimestamp);
    // Scene ID 1 (00 04), mode 000, "hi" (count 2, 68 69), 7: 99 bits.
    EXPECT_EQ(rpc.bits, 99u);
    EXPECT_EQ(rpc.payload, (Bytes{0x00, 0x04, 0x00, 0x40, 0x00, 0x00, 0x0D, 0x0D, 0x20, 0xE0, 0x00, 0x00, 0x00}));

    ASSERT_TRUE(TakeRPC(packets, "__RPCNetworkInstantiate", rpc));
    // Group 0, GUID (1, 0, 0, 2), component 255, (0, 1, 0), identity, 2 IDs: allocated 50 (4C 80), 51 (4C C0).
    Bytes instantiate;
    for (uint32_t v : {0u, 1u, 0u, 0u, 2u})
        Append32(instantiate, v);
    instantiate.push_back(0xFF);
    for (uint32_t v : {0u, 0x3F800000u, 0u, 0u, 0u, 0u, 0x3F800000u, 2u})
        Append32(instantiate, v);
    for (uint8_t b : {0x4C, 0x80, 0x4C, 0xC0})
        instantiate.push_back(b);
    EXPECT_EQ(rpc.payload, instantiate);

    ASSERT_TRUE(TakeRPC(packets, "__RPCNetworkDestroy", rpc));
    EXPECT_EQ(rpc.payload, (Bytes{0x4C, 0x80}));

    // 27, the time, 128, scene ID 1, then (9, 9, 9), identity, unit scale.
    auto state = std::find_if(packets.begin(), packets.end(), [](const Received& r) { return r.bytes.size() > 9 && r.bytes[0] == 27; });
    ASSERT_NE(state, packets.end());
    EXPECT_EQ(state->bytes[9], 128);
    Bytes expected{0x00, 0x04};
    for (uint32_t v : {0x41100000u, 0x41100000u, 0x41100000u, 0u, 0u, 0u, 0x3F800000u, 0x3F800000u, 0x3F800000u, 0x3F800000u})
        Append32(expected, v);
    EXPECT_EQ(Bytes(state->bytes.begin() + 10, state->bytes.end()), expected);
}
