// The local address, the interface list and echo measurements. What depends on the machine's
// interfaces runs in network namespaces the test makes (unshare, ip): the program runs itself
// there with the case to measure, and reads back what it printed.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>

#include "Runtime/Networking/NetworkUtility.h"
#include "Tests/Networking/NetworkManagerTestSupport.h"

using namespace palvo_net_test;

TEST(NetworkEcho, TheRequestIsTypeEightWithItsChecksumAndFiftySixX)
{
    unsigned char request[kEchoRequestSize];
    BuildEchoRequest(request);
    Bytes expected{0x08, 0x00, 0x4E, 0x56, 0x00, 0x00, 0x00, 0x00};
    expected.insert(expected.end(), 56, 'X');
    EXPECT_EQ(Bytes(request, request + sizeof(request)), expected);
    // The checksum of the whole request, its own field included, is zero.
    EXPECT_EQ(InternetChecksum(request, sizeof(request)), 0);
}

using PingQueueTest = NetworkManagerTest;

TEST_F(PingQueueTest, ARequestWithoutAddressEndsWithItsErrorNotDone)
{
    PingTime* request = new PingTime("");
    manager->PingWrapper(request);
    manager->NetworkUpdate();
    ASSERT_TRUE(palvo_test::WaitFor("the ping thread", [&] { return !manager->IsPingThreadRunning(); }));
    EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"No IP present in PingTime structure."});
    EXPECT_FALSE(request->GetIsDone());
    EXPECT_EQ(request->GetTime(), -1);
    request->Release();
}

TEST_F(PingQueueTest, RequestsWaitingAtCleanUpAreReleased)
{
    PingTime* request = new PingTime("127.0.0.1");
    request->Retain();
    manager->PingWrapper(request);
    request->Release();
    // The manager's reference is the only one left; its clean-up drops it (the leak check sees).
    request->Release();
}

namespace
{
// The child's side: one measurement, printed as "net-probe KEY VALUE" lines.
void RunNamespaceCase(const std::string& which)
{
    char addresses[kInterfaceAddressSlots][kInterfaceAddressLength];
    const int count = GetInterfaceAddresses(addresses);
    std::printf("net-probe addresses %d\n", count);
    for (int i = 0; i < count; ++i)
        std::printf("net-probe address%d %s\n", i, addresses[i]);
    std::printf("net-probe local %s\n", GetLocalIP().c_str());
    if (which == "ping" || which == "noecho")
    {
        PingTime* request = new PingTime("127.0.0.1");
        request->Retain();
        const auto start = std::chrono::steady_clock::now();
        std::thread thread(&PingThreadMain, request);
        thread.join();
        const long long elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        std::printf("net-probe done %d\nnet-probe time %d\nnet-probe elapsed %lld\n", request->GetIsDone() ? 1 : 0, request->GetTime(), elapsed);
        request->Release();
    }
    std::fflush(stdout);
}

// Runs this program in a new network namespace after `setup` (shell commands), measuring `which`.
// False when the system gives no namespace to this user.
bool RunInNamespace(const std::string& setup, const std::string& which, std::map<std::string, std::string>& results)
{
    char self[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0)
        return false;
    const std::string command = "unshare -rn sh -c '" + setup + " && PALVO_NET_NAMESPACE_CASE=" + which + " exec \"$0\" --gtest_also_run_disabled_tests --gtest_filter=NetworkNamespace.DISABLED_Case' '" +
                                std::string(self, static_cast<size_t>(length)) + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return false;
    char line[512];
    bool ran = false;
    while (std::fgets(line, sizeof(line), pipe) != nullptr)
    {
        std::string text(line);
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        if (text.rfind("net-probe ", 0) != 0)
            continue;
        ran = true;
        const size_t space = text.find(' ', 10);
        results[text.substr(10, space - 10)] = space == std::string::npos ? "" : text.substr(space + 1);
    }
    const int status = pclose(pipe);
    return ran && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool NamespacesAvailable()
{
    return std::system("unshare -rn true >/dev/null 2>&1") == 0 && std::system("command -v ip >/dev/null 2>&1") == 0;
}
}  // namespace

// Runs only inside a namespace, started by the tests below.
TEST(NetworkNamespace, DISABLED_Case)
{
    const char* which = std::getenv("PALVO_NET_NAMESPACE_CASE");
    ASSERT_NE(which, nullptr);
    RunNamespaceCase(which);
}

class NetworkAddressNamespaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!NamespacesAvailable())
            GTEST_SKIP() << "this system makes no network namespace for this user (unshare -rn) or has no ip";
    }
};

TEST_F(NetworkAddressNamespaceTest, OnlyTheLoopbackInterfaceGivesNoAddress)
{
    std::map<std::string, std::string> up, down;
    ASSERT_TRUE(RunInNamespace("ip link set lo up", "addresses", up));
    EXPECT_EQ(up["addresses"], "0");
    EXPECT_EQ(up["local"], "127.0.0.1");
    // Without even the loopback interface up the connect fails too.
    ASSERT_TRUE(RunInNamespace("true", "addresses", down));
    EXPECT_EQ(down["addresses"], "0");
    EXPECT_EQ(down["local"], "0.0.0.0");
}

TEST_F(NetworkAddressNamespaceTest, TwelveAddressesGiveTen)
{
    std::string setup = "ip link set lo up";
    for (int i = 1; i <= 12; ++i)
        setup += " && ip addr add 127.0.1." + std::to_string(i) + "/8 dev lo";
    std::map<std::string, std::string> results;
    ASSERT_TRUE(RunInNamespace(setup, "addresses", results));
    EXPECT_EQ(results["addresses"], "10");
    EXPECT_EQ(results["address0"], "127.0.1.1");
    EXPECT_EQ(results["address9"], "127.0.1.10");
}

TEST_F(NetworkAddressNamespaceTest, APingOfTheLoopbackAddressIsAnswered)
{
    std::map<std::string, std::string> results;
    ASSERT_TRUE(RunInNamespace("ip link set lo up", "ping", results));
    EXPECT_EQ(results["done"], "1");
    ASSERT_FALSE(results["time"].empty());
    EXPECT_GE(std::atoi(results["time"].c_str()), 0);
}

TEST_F(NetworkAddressNamespaceTest, APingWithoutReplyEndsAfterItsSecondWithoutTime)
{
    std::map<std::string, std::string> results;
    ASSERT_TRUE(RunInNamespace("ip link set lo up && echo 1 > /proc/sys/net/ipv4/icmp_echo_ignore_all", "noecho", results));
    EXPECT_EQ(results["done"], "1");
    EXPECT_EQ(results["time"], "-1");
    EXPECT_GE(std::atoll(results["elapsed"].c_str()), 1000);
}
