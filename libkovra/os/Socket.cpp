/*
 * Wraps a POSIX socket descriptor behind Windows-style results: send and receive return 0 or 1,
 * and a failure leaves its code both in the socket and in the calling thread's last-error slot.
 * System calls interrupted by a signal are retried here, so callers of send, receive and poll do
 * not see EINTR. A process-wide table maps integer handles to sockets and counts references: a
 * caller pairs Acquire with Release, and the Release that brings the count to 0 closes and deletes
 * the socket.
 */
#include "libkovra/os/Socket.h"

#include <cerrno>
#include <ctime>
#include <map>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "libkovra/os/ErrorCodes.h"
#include "libkovra/os/Threading.h"

namespace kovra::os
{
struct SocketImpl
{
    bool open;
    int descriptor;
    int family;
    int type;
    int protocol;
    uint32_t savedError;
    int readable;
};

namespace
{
constexpr int kAllowedFlags = 0x8017;
constexpr uint32_t kErrorOperationNotSupported = 10045;
constexpr uint32_t kErrorInterrupted = 10004;

void Fail(SocketImpl* impl, uint32_t code)
{
    impl->savedError = code;
    SetLastError(code);
}

bool FlagsValid(SocketImpl* impl, int flags)
{
    if (flags == 0 || (flags & ~kAllowedFlags) == 0)
        return true;
    Fail(impl, kErrorOperationNotSupported);
    return false;
}
}

Socket::Socket(int descriptor, int family, int type, int protocol)
    : m_Impl(new SocketImpl{descriptor >= 0, descriptor, family, type, protocol, 0, 1})
{
}

// Frees the record only; the descriptor is closed by Close, which Release calls before deleting.
Socket::~Socket() { delete m_Impl; }

int Socket::Receive(void* buffer, int size, int flags, int* received)
{
    *received = 0;
    if (!FlagsValid(m_Impl, flags))
        return 1;
    ssize_t n;
    do
        n = recvfrom(m_Impl->descriptor, buffer, static_cast<size_t>(size), flags & 7, nullptr, nullptr);
    while (n < 0 && errno == EINTR);
    // A zero-byte result is an orderly end only while readable is 1; after SetReadable(false) it
    // is reported as kErrorInterrupted. A request for zero bytes can rightly return 0, hence the
    // size test.
    if (n == 0 && size > 0 && m_Impl->readable != 1)
    {
        Fail(m_Impl, kErrorInterrupted);
        return 1;
    }
    if (n < 0)
    {
        Fail(m_Impl, TranslateSocketError(errno));
        return 1;
    }
    *received = static_cast<int>(n);
    return 0;
}

int Socket::Send(const void* bytes, int length, int flags, int* sent)
{
    *sent = 0;
    if (!FlagsValid(m_Impl, flags))
        return 1;
    ssize_t n;
    do
        n = send(m_Impl->descriptor, bytes, static_cast<size_t>(length), flags | MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    if (n < 0)
    {
        Fail(m_Impl, TranslateSocketError(errno));
        return 1;
    }
    *sent = static_cast<int>(n);
    return 0;
}

int Socket::Close()
{
    m_Impl->savedError = 0;
    // A failing close leaves its code in savedError, but the fields are still reset and the result
    // is still 0. The descriptor of -1 keeps a second Close from closing a number the system has
    // since reused.
    if (m_Impl->open && m_Impl->descriptor != -1 && close(m_Impl->descriptor) != 0)
        Fail(m_Impl, TranslateSocketError(errno));
    m_Impl->open = false;
    m_Impl->readable = 0;
    m_Impl->descriptor = -1;
    m_Impl->family = m_Impl->type = m_Impl->protocol = -1;
    return 0;
}

uint32_t Socket::GetLastError() const { return m_Impl->savedError; }
int Socket::GetDescriptor() const { return m_Impl->descriptor; }
void Socket::SetReadable(bool readable) { m_Impl->readable = readable ? 1 : 0; }

int Socket::Poll(PollRequest* requests, size_t count, int64_t timeoutMicroseconds)
{
    static_assert(sizeof(PollRequest) == sizeof(pollfd));
    // Whole milliseconds, rounded down: 2500 becomes 2, and 999 becomes 0, which polls without
    // waiting.
    int timeoutMs = timeoutMicroseconds < 0 ? -1 : static_cast<int>(timeoutMicroseconds / 1000);
    time_t start = time(nullptr);
    for (;;)
    {
        int ready = poll(reinterpret_cast<pollfd*>(requests), count, timeoutMs);
        if (ready >= 0 || errno != EINTR)
            return ready;
        if (timeoutMs > 0)
        {
            int saved = errno;
            // Counted in whole seconds: with 5000 ms left and 2 seconds elapsed, 3000 ms remain.
            int elapsedMs = static_cast<int>(time(nullptr) - start) * 1000;
            timeoutMs = elapsedMs >= timeoutMs ? 0 : timeoutMs - elapsedMs;
            errno = saved;
        }
    }
}

namespace
{
struct TableEntry
{
    Socket* socket;
    uint32_t references;
};

struct HandleTable
{
    FastMutex mutex;
    std::map<uint32_t, TableEntry> entries;
    uint32_t next = 1;
};

HandleTable& Table()
{
    static HandleTable* table = new HandleTable();
    return *table;
}
}

uint32_t SocketHandleTable::Insert(Socket* socket)
{
    HandleTable& table = Table();
    FastMutexLock lock(table.mutex);
    // After wrapping past 0xFFFFFFFF the counter skips 0, which Acquire and Release treat as no
    // handle, and handles still in use.
    while (table.next == 0 || table.entries.count(table.next) != 0)
        ++table.next;
    uint32_t handle = table.next++;
    table.entries[handle] = TableEntry{socket, 1};
    return handle;
}

Socket* SocketHandleTable::Acquire(uint32_t handle)
{
    if (handle == 0)
        return nullptr;
    HandleTable& table = Table();
    FastMutexLock lock(table.mutex);
    auto it = table.entries.find(handle);
    if (it == table.entries.end())
        return nullptr;
    ++it->second.references;
    return it->second.socket;
}

void SocketHandleTable::Release(uint32_t handle)
{
    if (handle == 0)
        return;
    Socket* closing = nullptr;
    {
        HandleTable& table = Table();
        FastMutexLock lock(table.mutex);
        auto it = table.entries.find(handle);
        if (it == table.entries.end())
            return;
        if (--it->second.references == 0)
        {
            closing = it->second.socket;
            table.entries.erase(it);
        }
    }
    // Closing happens after the lock is dropped, so a slow close does not hold up other handles;
    // the entry is already erased, so no other thread can acquire this socket.
    if (closing != nullptr)
    {
        if (closing->GetDescriptor() != -1)
            closing->Close();
        delete closing;
    }
}
}
