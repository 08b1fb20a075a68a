#pragma once

// How reachable this system is: a test on a peer of its own against the tester service, either
// of the NAT type (mode 1) or of whether the tester can connect back to the local port (another
// positive mode). The status is -1 until decided, -2 on an error or after 60 s.

#include <cstdint>

#include "Platform/Network/NetworkTypes.h"
#include "Platform/Network/PeerPlugins.h"

namespace RakNet
{
class RakPeer;
}

class ConnectionTester
{
public:
    static constexpr double kTimeoutSeconds = 60.0;

    // Starts its peer, attaches the plugins and connects to the tester (the status is -2 when
    // that fails).
    ConnectionTester(const RakNet::SystemAddress& tester, int mode);
    ~ConnectionTester();
    ConnectionTester(const ConnectionTester&) = delete;
    ConnectionTester& operator=(const ConnectionTester&) = delete;

    int32_t Update();
    void RequestTest();
    // The tester connected in to the local port.
    int32_t ConnectedBack();

    int32_t GetStatus() const { return m_Status; }
    int GetMode() const { return m_Mode; }
    RakNet::RakPeer* GetPeer() { return m_Peer; }
    // The test's start (system time); tests move it.
    double GetStartTime() const { return m_StartTime; }

private:
    void Finish(int32_t status, bool shutDown);

    int32_t m_Status = -1;
    int m_Mode = 0;
    RakNet::RakPeer* m_Peer = nullptr;
    RakNet::NatPunchthroughClient m_PunchthroughClient;
    RakNet::NatTypeDetectionClient* m_NatTypeClient = nullptr;
    double m_StartTime = 0.0;
    RakNet::SystemAddress m_TesterAddress;
};
