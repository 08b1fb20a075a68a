#pragma once
// Sockets with Windows socket error codes, the table of handles managed code holds, and poll.
#include <cstddef>
#include <cstdint>

namespace kovra::os
{
struct SocketImpl;

class Socket
{
public:
    // Takes ownership of an open descriptor.
    Socket(int descriptor, int family, int type, int protocol);
    ~Socket();
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    // 0 on success, 1 on failure (the reason in GetLastError and the thread's last error).
    int Receive(void* buffer, int size, int flags, int* received);
    int Send(const void* bytes, int length, int flags, int* sent);
    int Close();
    uint32_t GetLastError() const;
    int GetDescriptor() const;
    // Reading was shut down on this side: a zero-byte receive is no longer an orderly end.
    void SetReadable(bool readable);

    static void Startup() {}
    static void Cleanup() {}

    struct PollRequest
    {
        int descriptor;
        int16_t events;
        int16_t revents;
    };
    // timeout in microseconds, negative waits without limit; gives the ready count or -1.
    static int Poll(PollRequest* requests, size_t count, int64_t timeoutMicroseconds);

private:
    SocketImpl* m_Impl;
};

class SocketHandleTable
{
public:
    // A new nonzero handle with a reference count of 1.
    static uint32_t Insert(Socket* socket);
    // 0 or an unknown handle gives null; otherwise the reference count grows.
    static Socket* Acquire(uint32_t handle);
    // At a count of 0 the entry is removed and the socket closed and destroyed.
    static void Release(uint32_t handle);
};
}
