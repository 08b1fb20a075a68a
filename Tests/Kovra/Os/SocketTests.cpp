/*
 * Checks the socket wrapper over a real loopback TCP connection whose far end is a plain
 * descriptor. The fixture connects the pair before each test; the test then drives one end through
 * Socket and uses raw system calls on the other to send data or see what arrived. Send and Receive
 * return 0 or 1, put the byte count in an out parameter and leave an error number on the socket.
 * The handle table test hands the socket over to the table, which then decides when it closes.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "libkovra/os/Socket.h"
#include "libkovra/os/Threading.h"

using namespace kovra::os;

namespace
{
// A connected TCP pair over the loopback interface.
class Sockets : public testing::Test
{
protected:
    void SetUp() override
    {
        int listener = socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(listener, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ASSERT_EQ(listen(listener, 1), 0);
        // The port was left at 0, so bind picked a free one; getsockname writes it into address
        // for the connect below.
        socklen_t length = sizeof(address);
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_Peer = socket(AF_INET, SOCK_STREAM, 0);
        // One thread can play both sides: the kernel completes the handshake into the listen
        // queue, so connect returns before accept is called.
        ASSERT_EQ(connect(m_Peer, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        int local = accept(listener, nullptr, nullptr);
        ASSERT_GE(local, 0);
        close(listener);
        m_Socket = new Socket(local, AF_INET, SOCK_STREAM, 0);
    }
    void TearDown() override
    {
        // Null when a test gave the socket away, which delete ignores.
        delete m_Socket;
        if (m_Peer >= 0)
            close(m_Peer);
    }
    void PeerSends(const char* text) { ASSERT_EQ(send(m_Peer, text, strlen(text), 0), ssize_t(strlen(text))); }

    Socket* m_Socket = nullptr;
    int m_Peer = -1;
};
}

TEST_F(Sockets, SendAndReceive)
{
    int count = -1;
    EXPECT_EQ(m_Socket->Send("ping", 4, 0, &count), 0);
    EXPECT_EQ(count, 4);
    char buffer[8] = {};
    ASSERT_EQ(recv(m_Peer, buffer, sizeof(buffer), 0), 4);
    EXPECT_STREQ(buffer, "ping");

    PeerSends("pong");
    char peeked[8] = {};
    // Peeking copies "po" but leaves it queued, so the next receive still gets all four bytes.
    EXPECT_EQ(m_Socket->Receive(peeked, 2, 2 /* peek */, &count), 0);
    EXPECT_EQ(count, 2);
    char got[8] = {};
    EXPECT_EQ(m_Socket->Receive(got, sizeof(got), 0, &count), 0);
    EXPECT_EQ(count, 4);
    EXPECT_STREQ(got, "pong");
    EXPECT_EQ(m_Socket->GetLastError(), 0u);
}

TEST_F(Sockets, UnsupportedFlagsFailWithoutASystemCall)
{
    PeerSends("data");
    // Clears the thread's error first, so the 10045 read below must come from the refused receive.
    // That call also turns count from -1 to 0.
    SetLastError(0);
    int count = -1;
    char buffer[8] = {};
    EXPECT_EQ(m_Socket->Receive(buffer, sizeof(buffer), 0x100, &count), 1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(m_Socket->GetLastError(), 10045u);
    EXPECT_EQ(GetLastError(), 10045u);
    EXPECT_EQ(m_Socket->Send("x", 1, 0x20, &count), 1);
    EXPECT_EQ(m_Socket->GetLastError(), 10045u);
    // The data is still waiting: nothing was read.
    EXPECT_EQ(m_Socket->Receive(buffer, sizeof(buffer), 0, &count), 0);
    EXPECT_EQ(count, 4);
}

TEST_F(Sockets, ZeroByteReceives)
{
    int count = -1;
    char buffer[4];
    PeerSends("x");
    // Asking for zero bytes succeeds and leaves the waiting byte for the next receive.
    EXPECT_EQ(m_Socket->Receive(buffer, 0, 0, &count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(m_Socket->Receive(buffer, sizeof(buffer), 0, &count), 0);
    EXPECT_EQ(count, 1);

    shutdown(m_Peer, SHUT_WR);
    // An orderly shutdown reads as zero bytes and success while reading is allowed...
    EXPECT_EQ(m_Socket->Receive(buffer, sizeof(buffer), 0, &count), 0);
    EXPECT_EQ(count, 0);
    // ...and as an interrupted call once this side shut reading down.
    m_Socket->SetReadable(false);
    EXPECT_EQ(m_Socket->Receive(buffer, sizeof(buffer), 0, &count), 1);
    EXPECT_EQ(m_Socket->GetLastError(), 10004u);
}

TEST_F(Sockets, CloseAndErrorsAfterIt)
{
    EXPECT_EQ(m_Socket->Close(), 0);
    EXPECT_EQ(m_Socket->GetLastError(), 0u);
    EXPECT_EQ(m_Socket->GetDescriptor(), -1);
    int count = -1;
    char buffer[4];
    EXPECT_EQ(m_Socket->Receive(buffer, sizeof(buffer), 0, &count), 1);
    EXPECT_EQ(m_Socket->GetLastError(), 10038u); // not a socket
    // The peer sees the connection end.
    EXPECT_EQ(recv(m_Peer, buffer, sizeof(buffer), 0), 0);
}

TEST_F(Sockets, HandleTableCountsReferences)
{
    uint32_t handle = SocketHandleTable::Insert(m_Socket);
    Socket* socket = m_Socket;
    // Without this, TearDown would delete the socket a second time.
    m_Socket = nullptr; // the table owns it now
    EXPECT_NE(handle, 0u);
    EXPECT_EQ(SocketHandleTable::Acquire(0), nullptr);
    EXPECT_EQ(SocketHandleTable::Acquire(handle + 1000), nullptr);
    SocketHandleTable::Release(0);
    SocketHandleTable::Release(handle + 1000);

    // Insert gave the first reference and this adds a second, so the socket closes at the second
    // Release below, not the first.
    EXPECT_EQ(SocketHandleTable::Acquire(handle), socket);
    SocketHandleTable::Release(handle);
    char buffer[4];
    // One reference left: still open.
    pollfd peer{m_Peer, POLLIN, 0};
    // A closed connection would make the peer readable, so 0 means neither data nor an end has
    // arrived.
    EXPECT_EQ(poll(&peer, 1, 0), 0);
    SocketHandleTable::Release(handle);
    EXPECT_EQ(SocketHandleTable::Acquire(handle), nullptr);
    EXPECT_EQ(recv(m_Peer, buffer, sizeof(buffer), 0), 0);

    // The first handle is gone by now; a different number keeps a stale handle from reaching this
    // new socket.
    uint32_t next = SocketHandleTable::Insert(new Socket(-1, -1, -1, -1));
    EXPECT_NE(next, handle);
    SocketHandleTable::Release(next);
}

TEST_F(Sockets, Poll)
{
    Socket::PollRequest request{m_Socket->GetDescriptor(), POLLIN, 0};
    EXPECT_EQ(Socket::Poll(&request, 1, 1500), 0);
    EXPECT_EQ(Socket::Poll(&request, 1, 0), 0);
    PeerSends("x");
    // The byte was sent before this call, so there is something to report.
    EXPECT_EQ(Socket::Poll(&request, 1, -1), 1);
    EXPECT_NE(request.revents & POLLIN, 0);
}
