#pragma once

// Operating-system helpers of the networking code: the local address, the interfaces' IPv4
// addresses, service host resolution, and ICMP echo measurements on a thread of their own.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "Platform/Network/NetworkTypes.h"

// The local IPv4 address outgoing traffic would use, learnt by connecting a UDP socket to the
// probe address (no packet is sent); the interface list when that fails; "0.0.0.0" when nothing
// is found.
std::string GetLocalIP();
// The probe address GetLocalIP connects to (port 80); 127.0.0.1 unless set.
void SetLocalIPProbeAddress(const char* address);
const char* GetLocalIPProbeAddress();

constexpr int kInterfaceAddressSlots = 10;
constexpr int kInterfaceAddressLength = 16;
// The IPv4 addresses of the interfaces that are up, 127.0.0.1 left out, at most 10, as dotted
// text in the zeroed buffer; the count.
int GetInterfaceAddresses(char (&addresses)[kInterfaceAddressSlots][kInterfaceAddressLength]);

// Seconds of the system clock the services' timers read (registrations, queries, tests); a
// clock set in its place (tests) until it is set back to null.
typedef double (*NetworkClock)();
double GetNetworkSystemTime();
void SetNetworkClock(NetworkClock clock);

// The services' default hosts: every one is the loopback address.
extern const char* const kDefaultMasterServerHost;
extern const char* const kDefaultFacilitatorHost;
extern const char* const kDefaultProxyHost;
extern const char* const kDefaultConnectionTesterHost;

// Resolves `defaultHost` into `address` while the address is unassigned; a failure logs
// `errorText` as an error and leaves it unassigned.
void ResolveServiceAddress(RakNet::SystemAddress& address, const char* defaultHost, const char* errorText);

// One echo measurement, shared by the main thread and the ping thread. Time is -1 until measured
// and after a failure; done is set when a reply came or the wait for it ended.
class PingTime
{
public:
    explicit PingTime(const std::string& ip) : m_IP(ip) {}
    PingTime(const PingTime&) = delete;
    PingTime& operator=(const PingTime&) = delete;

    void Retain() { m_References.fetch_add(1, std::memory_order_relaxed); }
    // The last owner frees the request.
    void Release();

    int32_t GetTime();
    void SetTime(int32_t time);
    bool GetIsDone();
    void SetIsDone(bool done);
    std::string GetIP();
    void SetIP(const std::string& ip);

private:
    ~PingTime() = default;

    int32_t m_Time = -1;
    bool m_IsDone = false;
    std::string m_IP;
    std::atomic<int32_t> m_References{1};
    std::mutex m_Lock;
};

// The echo request as sent: type 8, code 0, the checksum, identifier and sequence 0, then 56
// bytes 'X'.
constexpr size_t kEchoRequestSize = 64;
void BuildEchoRequest(unsigned char (&request)[kEchoRequestSize]);
// The Internet checksum of the bytes (16-bit words in network order), as it goes on the wire.
uint16_t InternetChecksum(const unsigned char* bytes, size_t length);

// The ping thread's entry: measures the request (a PingTime whose reference it owns and drops).
void* PingThreadMain(void* request);
