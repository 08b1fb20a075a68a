/*
 * Runs one reachability test on a peer of its own and reduces the outcome to a status number. The
 * constructor starts the connection, and Update, which has to be called repeatedly, drains the
 * peer's packets: an accepted connection triggers RequestTest, and a later packet decides the
 * status. ConnectedBack is the other way to end a test, called from outside when the tester gets
 * through. A mode above 0 means the test is running; setting it to 0 freezes the status, and
 * Update then just returns it.
 */
#include "Runtime/Networking/ConnectionTester.h"

#include "Platform/Network/BitStream.h"
#include "Platform/Network/RakPeer.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/Networking/NetworkUtility.h"
#include "Runtime/Utilities/Word.h"

// The text is evaluated only when the level is high enough, so a FormatString argument costs
// nothing while logging is off. The do/while form lets the macro stand as one statement, for
// instance under an if without braces.
#define TESTER_LOG_AT(level, log, text)                         \
    do                                                          \
    {                                                           \
        if (NetworkManager::CurrentDebugLevel() >= (level))     \
            NetworkManager::log((text), __FILE__, __LINE__);    \
    } while (0)
#define TESTER_INFO(text) TESTER_LOG_AT(1, LogMessage, text)
#define TESTER_DROPPABLE_ERROR(text) TESTER_LOG_AT(0, LogError, text)

ConnectionTester::ConnectionTester(const RakNet::SystemAddress& tester, int mode)
    : m_Mode(mode), m_Peer(RakNet::RakNetworkFactory::CreateRakPeer()), m_NatTypeClient(new RakNet::NatTypeDetectionClient()),
      m_StartTime(GetNetworkSystemTime()), m_TesterAddress(tester)
{
    // Port 0 lets the system choose a free port, so the test does not compete for the port the
    // game itself uses.
    RakNet::SocketDescriptor descriptor(0, "");
    const std::string host = tester.ToString(false);
    if (!m_Peer->Startup(1, 30, &descriptor, 1))
    {
        // With mode 0 the next Update returns -2 at once rather than waiting for the timeout.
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
    // The peer holds bare pointers to its plugins, so both are detached before either goes away:
    // this one by the delete below, the other as a member after this body ends.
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
    // DetectNATType answers later, through the kNatTypeDetectionResult packet that Update handles.
    if (m_Mode == 1)
    {
        TESTER_INFO("Starting NAT connection test.");
        m_NatTypeClient->DetectNATType(m_TesterAddress);
        return;
    }
    // Without a network manager the request carries port 0.
    const NetworkManager* network = GetNetworkManagerPtr();
    const int32_t port = network != nullptr ? network->GetLocalPort() : 0;
    RakNet::BitStream request;
    // The message is one identifier byte followed by the port as a 32-bit integer.
    request.Write(static_cast<uint8_t>(kConnectionTesterRequestMsg));
    request.Write(port);
    m_Peer->Send(&request, RakNet::PacketPriority::kHigh, RakNet::PacketReliability::kReliable, 0, m_TesterAddress, false);
    TESTER_INFO(FormatString("Connection Tester requesting test on external IP and port %d", port));
}

int32_t ConnectionTester::Update()
{
    // The mode test keeps a finished test from being overwritten by a timeout. The limit is
    // exclusive: a test begun at 100.0 still runs at 160.0 and fails at 160.5.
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
        // An empty packet becomes -1 and so falls to the default case instead of reading data that
        // is not there.
        const int identifier = packet->length > 0 ? packet->data[0] : -1;
        const std::string sender = packet->systemAddress.ToString();
        // Packets end the test unless their case clears this flag, as the two that request a test
        // and the unknown type do. The ending cases set m_Status, which Finish receives below.
        bool shutDown = true;
        switch (identifier)
        {
            case RakNet::kConnectionAccepted:
                RequestTest();
                shutDown = false;
                break;
            case RakNet::kConnectionAttemptFailed:
                TESTER_INFO(FormatString("Failed to connect to connection tester at %s", sender.c_str()));
                m_Status = -2;
                break;
            case RakNet::kAlreadyConnected:
                TESTER_INFO("Already connected to connection tester, attempting to trigger new test.");
                RequestTest();
                shutDown = false;
                break;
            case RakNet::kNoFreeIncomingConnections:
                TESTER_DROPPABLE_ERROR("The connection tester is not accepting new connections, test finished.");
                m_Status = -2;
                break;
            case RakNet::kDisconnectionNotification:
                TESTER_INFO("Disconnected from connection tester.");
                m_Status = -2;
                break;
            case RakNet::kConnectionLost:
                TESTER_DROPPABLE_ERROR("Lost connection to connection tester.");
                m_Status = -2;
                break;
            case RakNet::kConnectionBanned:
                TESTER_INFO("The connection tester has banned this connection.");
                m_Status = -2;
                break;
            case RakNet::kNatTypeDetectionResult:
            {
                // Indexed by the detected type, which the range test holds to 0 to 4: type 1 gives
                // status 7, type 3 gives 5. A packet without a second byte yields -1 and counts as
                // invalid.
                static const int32_t kStatusOfType[] = {2, 7, 8, 5, 6};
                const int type = packet->length >= 2 ? packet->data[1] : -1;
                if (type >= 0 && type <= 4)
                    m_Status = kStatusOfType[type];
                else
                {
                    m_Status = -2;
                    TESTER_DROPPABLE_ERROR("Connection Tester returned invalid NAT type.");
                }
                break;
            }
            case kConnectionTesterBlockedMsg: m_Status = 3; break;
            default:
                TESTER_INFO(FormatString("Received invalid message type %d from connection tester at %s", identifier, sender.c_str()));
                shutDown = false;
                break;
        }
        // The packet goes back before Finish shuts the peer down. The break then leaves the
        // receive loop, so packets still queued are not handled.
        RakNet::RakPeer::DeallocatePacket(packet);
        if (shutDown)
        {
            Finish(m_Status, true);
            break;
        }
    }
    return m_Status;
}
