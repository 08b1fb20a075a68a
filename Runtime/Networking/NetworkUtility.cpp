/*
 * Answers questions about the local machine and its network: which IPv4 address outgoing traffic
 * would leave from, which interfaces are up, what the time is and how long an ICMP echo takes.
 * GetLocalIP asks the system's routing through a connected socket and falls back to the interface
 * list. A ping thread enters at PingThreadMain, which passes its PingTime to MeasureEcho and then
 * drops its reference, while other owners can poll the same object under its lock. The probe
 * address and the clock are process-wide state, the first guarded by a mutex and the second
 * atomic.
 */
#include "Runtime/Networking/NetworkUtility.h"

#include <atomic>
#include <chrono>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
std::mutex s_ProbeAddressLock;
std::string s_ProbeAddress = "127.0.0.1";

// A signal that interrupts a blocking call makes it fail with EINTR although nothing is wrong with
// the socket, so the call is repeated; any other error goes back to the caller.
ssize_t RetryOnSignal(ssize_t (*call)(int, void*, size_t, int), int socket, void* buffer, size_t length)
{
    ssize_t result;
    do
        result = call(socket, buffer, length, 0);
    while (result < 0 && errno == EINTR);
    return result;
}

// The local address when the interface list is all there is.
std::string FirstInterfaceAddress()
{
    char addresses[kInterfaceAddressSlots][kInterfaceAddressLength];
    if (GetInterfaceAddresses(addresses) > 0)
        return addresses[0];
    return "0.0.0.0";
}
}  // namespace

void SetLocalIPProbeAddress(const char* address)
{
    std::lock_guard<std::mutex> guard(s_ProbeAddressLock);
    s_ProbeAddress = address != nullptr ? address : "";
}

const char* GetLocalIPProbeAddress()
{
    std::lock_guard<std::mutex> guard(s_ProbeAddressLock);
    return s_ProbeAddress.c_str();
}

std::string GetLocalIP()
{
    const int sock = socket(AF_INET, SOCK_DGRAM, 0);
    if (sock < 0)
    {
        std::fprintf(stderr, "GetLocalIP: Error setting socket\n");
        return "0.0.0.0";
    }
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(80);
    {
        std::lock_guard<std::mutex> guard(s_ProbeAddressLock);
        if (inet_pton(AF_INET, s_ProbeAddress.c_str(), &remote.sin_addr) != 1)
            remote.sin_addr.s_addr = htonl(INADDR_NONE);
    }
    // For UDP this fixes the peer and makes the system choose a route and a source address, which
    // getsockname can then read. It fails when there is no route, for instance with the needed
    // interface down.
    if (connect(sock, reinterpret_cast<const sockaddr*>(&remote), sizeof(remote)) != 0)
    {
        std::fprintf(stderr, "GetLocalIP: Error during connect\n");
        close(sock);
        return FirstInterfaceAddress();
    }
    sockaddr_in local{};
    socklen_t length = sizeof(local);
    if (getsockname(sock, reinterpret_cast<sockaddr*>(&local), &length) != 0)
    {
        std::fprintf(stderr, "GetLocalIP: Error using getsockname\n");
        close(sock);
        return FirstInterfaceAddress();
    }
    close(sock);
    char text[INET_ADDRSTRLEN] = {};
    if (inet_ntop(AF_INET, &local.sin_addr, text, sizeof(text)) == nullptr)
        return "0.0.0.0";
    return text;
}

int GetInterfaceAddresses(char (&addresses)[kInterfaceAddressSlots][kInterfaceAddressLength])
{
    std::memset(addresses, 0, sizeof(addresses));
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
    {
        std::fprintf(stderr, "Error getting interface addresses\n");
        return 0;
    }
    int count = 0;
    // count is both the number of addresses kept and the next slot to write, so it bounds the
    // loop: with ten slots filled the rest of the list is not looked at.
    for (const ifaddrs* entry = list; entry != nullptr && count < kInterfaceAddressSlots; entry = entry->ifa_next)
    {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET || (entry->ifa_flags & IFF_UP) == 0)
            continue;
        const sockaddr_in* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (inet_ntop(AF_INET, &address->sin_addr, addresses[count], kInterfaceAddressLength) == nullptr)
        {
            ConsolePrintf("%s: inet_ntop failed!\n", entry->ifa_name);
            continue;
        }
        // The loopback address is taken by the next one.
        if (std::strcmp(addresses[count], "127.0.0.1") == 0)
        {
            std::memset(addresses[count], 0, kInterfaceAddressLength);
            continue;
        }
        ++count;
    }
    freeifaddrs(list);
    return count;
}

namespace
{
std::atomic<NetworkClock> g_NetworkClock{nullptr};
}

const char* const kDefaultMasterServerHost = "127.0.0.1";
const char* const kDefaultFacilitatorHost = "127.0.0.1";
const char* const kDefaultProxyHost = "127.0.0.1";
const char* const kDefaultConnectionTesterHost = "127.0.0.1";

double GetNetworkSystemTime()
{
    // The pointer is loaded once, so a clock removed by another thread between the test and the
    // call cannot turn into a null call.
    if (NetworkClock clock = g_NetworkClock.load())
        return clock();
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void SetNetworkClock(NetworkClock clock)
{
    g_NetworkClock.store(clock);
}

void ResolveServiceAddress(RakNet::SystemAddress& address, const char* defaultHost, const char* errorText)
{
    if (address != RakNet::kUnassignedSystemAddress)
        return;
    // The lookup works on a copy, so a failed one leaves the caller's address untouched. On
    // success the binary address is taken over and the port stays as it was.
    RakNet::SystemAddress resolved = address;
    if (defaultHost != nullptr && resolved.SetBinaryAddress(defaultHost))
        address.binaryAddress = resolved.binaryAddress;
    else
        LogDebugMessage(errorText, 0, __FILE__, __LINE__, kLogError, 0, 0);
}

// ---------------------------------------------------------------------------------------------
void PingTime::Release()
{
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
    // The acquire-release order makes the other owners' writes visible to the thread that deletes.
    if (m_References.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

int32_t PingTime::GetTime()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Time;
}

void PingTime::SetTime(int32_t time)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Time = time;
}

bool PingTime::GetIsDone()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_IsDone;
}

void PingTime::SetIsDone(bool done)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_IsDone = done;
}

std::string PingTime::GetIP()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_IP;
}

void PingTime::SetIP(const std::string& ip)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_IP = ip;
}

uint16_t InternetChecksum(const unsigned char* bytes, size_t length)
{
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < length; i += 2)
        sum += static_cast<uint32_t>(bytes[i] << 8 | bytes[i + 1]);
    if (length % 2 != 0)
        sum += static_cast<uint32_t>(bytes[length - 1] << 8);
    // Carries out of the low 16 bits are added back in until none is left. The echo request sums
    // to 0x9B1A0, which folds to 0xB1A0 + 9 = 0xB1A9 and is inverted to 0x4E56.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(~sum);
}

void BuildEchoRequest(unsigned char (&request)[kEchoRequestSize])
{
    std::memset(request, 0, sizeof(request));
    request[0] = 8;
    std::memset(request + 8, 'X', kEchoRequestSize - 8);
    // The checksum field must still be zero while the sum is taken, hence the bytes are stored
    // afterwards, high byte first.
    const uint16_t checksum = InternetChecksum(request, sizeof(request));
    request[2] = static_cast<unsigned char>(checksum >> 8);
    request[3] = static_cast<unsigned char>(checksum & 0xFF);
}

namespace
{
// Sends one echo request and waits for its reply; false where the request ends not done.
bool MeasureEcho(PingTime& request, const std::string& ip)
{
    // The unprivileged ICMP datagram socket; where the system refuses it, a raw ICMP socket,
    // whose replies come with their IP header and beside every other ICMP message.
    bool raw = false;
    int sock = socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    if (sock < 0 && (errno == EACCES || errno == EPERM || errno == EPROTONOSUPPORT))
    {
        sock = socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
        raw = true;
    }
    if (sock < 0)
    {
        std::fprintf(stderr, "Ping: Error creating socket\n");
        return false;
    }
    timeval timeout{1, 0};
    if (setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout)) != 0)
    {
        std::fprintf(stderr, "Ping: Error setting socket options\n");
        close(sock);
        return false;
    }
    sockaddr_in target{};
    target.sin_family = AF_INET;
    if (inet_pton(AF_INET, ip.c_str(), &target.sin_addr) != 1 || connect(sock, reinterpret_cast<const sockaddr*>(&target), sizeof(target)) != 0)
    {
        std::fprintf(stderr, "Ping: Error during connect\n");
        close(sock);
        return false;
    }
    unsigned char echo[kEchoRequestSize];
    BuildEchoRequest(echo);
    const RakNet::RakNetTime sent = RakNet::GetTime();
    ssize_t written;
    do
        written = send(sock, echo, sizeof(echo), 0);
    while (written < 0 && errno == EINTR);
    if (written != static_cast<ssize_t>(sizeof(echo)))
    {
        std::fprintf(stderr, "Ping: Error sending ICMP packet\n");
        close(sock);
        return false;
    }
    int32_t time = -1;
    // An IPv4 header, which a raw socket delivers ahead of the ICMP message, is at most 15 * 4 =
    // 60 bytes. A first byte of 0x45 gives a header of 5 * 4 = 20 bytes, so the ICMP type is at
    // reply[20].
    unsigned char reply[60 + kEchoRequestSize];
    for (;;)
    {
        const ssize_t got = RetryOnSignal(&recv, sock, reply, raw ? sizeof(reply) : kEchoRequestSize);
        if (got < 0)
        {
            // A timeout leaves time at -1 and still reaches SetIsDone below, so a poller sees a
            // finished but failed measurement.
            std::fprintf(stderr, "Ping: Error receiving ICMP packet response. Possibly a timeout.\n");
            break;
        }
        if (got == 0)
        {
            ConsolePrintf("Ping: Nothing to receive");
            close(sock);
            return false;
        }
        if (raw)
        {
            // Skip the IP header; take only an echo reply (the request itself comes by too).
            const size_t header = static_cast<size_t>(reply[0] & 0x0F) * 4;
            if (static_cast<size_t>(got) < header + 8 || reply[header] != 0)
                continue;
        }
        time = static_cast<int32_t>(RakNet::GetTime() - sent);
        break;
    }
    if (close(sock) != 0)
        std::fprintf(stderr, "Ping: Error closing socket\n");
    // The time goes in before the done flag: each setter locks on its own, and a poller that sees
    // done must already find the result.
    request.SetTime(time);
    request.SetIsDone(true);
    return true;
}
}  // namespace

void* PingThreadMain(void* data)
{
    PingTime* request = static_cast<PingTime*>(data);
    request->SetTime(-1);
    request->SetIsDone(false);
    const std::string ip = request->GetIP();
    if (ip.empty())
        LogDebugMessage("No IP present in PingTime structure.", 0, __FILE__, __LINE__, kLogError, 0, 0);
    else
        MeasureEcho(*request, ip);
    // Drops the thread's own reference and may delete the request, so nothing may touch it after
    // this.
    request->Release();
    return nullptr;
}
