#include "Runtime/Networking/ConnectionTester.h"

#include "Platform/Network/BitStream.h"
#include "Platform/Network/RakPeer.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/Networking/NetworkUtility.h"
#include "Runtime/Utilities/Word.h"

namespace
{
int32_t TesterDebugLevel()
{
    const NetworkManager* network = GetNetworkManagerPtr();
    return network != nullptr ? network->GetDebugLevel() : 0;
}

void TesterInfo(const std::string& text, int line)
{
    if (TesterDebugLevel() >= 1)
        NetworkManager::LogMessage(text, __FILE__, line);
}

void TesterDroppableError(const std::string& text, int line)
{
    if (TesterDebugLevel() >= 0)
        NetworkManager::LogError(text, __FILE__, line);
}
}  // namespace

ConnectionTester::ConnectionTester(const RakNet::SystemAddress& tester, int mode)
    : m_Mode(mode), m_Peer(RakNet::RakNetworkFactory::CreateRakPeer()), m_NatTypeClient(new RakNet::NatTypeDetectionClient()),
      m_StartTime(GetNetworkSystemTime()), m_TesterAddress(tester)
{
    RakNet::SocketDescriptor descriptor(0, "");
    const std::string host = tester.ToString(false);
    if (!m_Peer->Startup(1, 30, &descriptor, 1))
    {
        m_Status = -2;
        m_Mode = 0;
        return;
    }
    m_Peer->AttachPlugin(&m_PunchthroughClient);
    m_Peer->AttachPlugin(m_NatTypeClient);
    if (!m_Peer->Connect(host.c_str(), tester.port, nullptr, 0, 0, 12, 500, 0))
    {
        m_Status = -2;
        m_Mode = 0;
    }
}

ConnectionTester::~ConnectionTester()
{
    m_Peer->DetachPlugin(m_NatTypeClient);
    delete m_NatTypeClient;
    m_Peer->DetachPlugin(&m_PunchthroughClient);
    RakNet::RakNetworkFactory::DestroyRakPeer(m_Peer);
}

void ConnectionTester::Finish(int32_t status, bool shutDown)
{
    m_Status = status;
    m_Mode = 0;
    if (shutDown)
        m_Peer->Shutdown(200, 0, RakNet::PacketPriority::kLow);
}

int32_t ConnectionTester::ConnectedBack()
{
    Finish(2, true);
    return m_Status;
}

void ConnectionTester::RequestTest()
{
    if (m_Mode == 1)
    {
        TesterInfo("Starting NAT connection test.", __LINE__);
        m_NatTypeClient->DetectNATType(m_TesterAddress);
        return;
    }
    const NetworkManager* network = GetNetworkManagerPtr();
    const int32_t port = network != nullptr ? network->GetLocalPort() : 0;
    RakNet::BitStream request;
    request.Write(static_cast<uint8_t>(kConnectionTesterRequestMsg));
    request.Write(port);
    m_Peer->Send(&request, RakNet::PacketPriority::kHigh, RakNet::PacketReliability::kReliable, 0, m_TesterAddress, false);
    TesterInfo(FormatString("Connection Tester requesting test on external IP and port %d", port), __LINE__);
}

int32_t ConnectionTester::Update()
{
    if (m_Mode > 0 && GetNetworkSystemTime() - m_StartTime > kTimeoutSeconds)
    {
        NetworkManager::LogMessage("Timeout during connection test", __FILE__, __LINE__);
        m_Mode = 0;
        m_Status = -2;
        return m_Status;
    }
    if (!m_Peer->IsActive() || m_Mode <= 0)
        return m_Status;
    while (RakNet::Packet* packet = m_Peer->ReceiveIgnoreRPC())
    {
        const int identifier = packet->length > 0 ? packet->data[0] : -1;
        const std::string sender = packet->systemAddress.ToString();
        bool shutDown = true;
        switch (identifier)
        {
            case RakNet::kConnectionAccepted:
                RequestTest();
                shutDown = false;
                break;
            case RakNet::kConnectionAttemptFailed:
                TesterInfo(FormatString("Failed to connect to connection tester at %s", sender.c_str()), __LINE__);
                m_Status = -2;
                break;
            case RakNet::kAlreadyConnected:
                TesterInfo("Already connected to connection tester, attempting to trigger new test.", __LINE__);
                RequestTest();
                shutDown = false;
                break;
            case RakNet::kNoFreeIncomingConnections:
                TesterDroppableError("The connection tester is not accepting new connections, test finished.", __LINE__);
                m_Status = -2;
                break;
            case RakNet::kDisconnectionNotification:
                TesterInfo("Disconnected from connection tester.", __LINE__);
                m_Status = -2;
                break;
            case RakNet::kConnectionLost:
                TesterDroppableError("Lost connection to connection tester.", __LINE__);
                m_Status = -2;
                break;
            case RakNet::kConnectionBanned:
                TesterInfo("The connection tester has banned this connection.", __LINE__);
                m_Status = -2;
                break;
            case RakNet::kNatTypeDetectionResult:
            {
                static const int32_t kStatusOfType[] = {2, 7, 8, 5, 6};
                const int type = packet->length >= 2 ? packet->data[1] : -1;
                if (type >= 0 && type <= 4)
                    m_Status = kStatusOfType[type];
                else
                {
                    m_Status = -2;
                    TesterDroppableError("Connection Tester returned invalid NAT type.", __LINE__);
                }
                break;
            }
            case kConnectionTesterBlockedMsg: m_Status = 3; break;
            default:
                TesterInfo(FormatString("Received invalid message type %d from connection tester at %s", identifier, sender.c_str()), __LINE__);
                shutDown = false;
                break;
        }
        RakNet::RakPeer::DeallocatePacket(packet);
        if (shutDown)
        {
            Finish(m_Status, true);
            break;
        }
    }
    return m_Status;
}
