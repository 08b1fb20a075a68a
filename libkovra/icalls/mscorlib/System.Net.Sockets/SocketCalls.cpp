// Socket transfers of the thread pool's asynchronous requests. The table's reference keeps the
// socket alive while the transfer runs.
#include "KovraSet/InternalCalls.h"
#include "libkovra/os/ErrorCodes.h"
#include "libkovra/os/Socket.h"

namespace kovra::icalls::mscorlib::System::Net::Sockets::SocketCalls
{
    namespace
    {
        constexpr int32_t kInvalidHandle = 6;
        constexpr int32_t kInvalidArgument = 87;

        bool InRange(KovraArray* buffer, int32_t offset, int32_t count)
        {
            return buffer && offset >= 0 && count >= 0 && int64_t(offset) + count <= int64_t(buffer->length);
        }

        struct Held
        {
            uint32_t handle;
            os::Socket* socket;
            explicit Held(intptr_t h) : handle(uint32_t(h)), socket(os::SocketHandleTable::Acquire(uint32_t(h))) {}
            ~Held()
            {
                if (socket) os::SocketHandleTable::Release(handle);
            }
            Held(const Held&) = delete;
            Held& operator=(const Held&) = delete;
        };
    }

    int32_t ReceiveIntoArray(intptr_t socket, KovraArray* buffer, int32_t offset, int32_t count, int32_t flags, int32_t* error)
    {
        *error = 0;
        Held held(socket);
        if (!held.socket)
        {
            *error = kInvalidHandle;
            return 0;
        }
        if (!InRange(buffer, offset, count))
        {
            if (buffer && (offset < 0 || count < 0)) *error = kInvalidArgument;
            return 0;
        }
        int received = 0;
        if (held.socket->Receive(buffer->elements + offset, count, flags, &received) != 0) *error = int32_t(held.socket->GetLastError());
        return received;
    }

    int32_t SendFromArray(intptr_t socket, KovraArray* buffer, int32_t offset, int32_t count, int32_t flags, int32_t* error)
    {
        *error = 0;
        if (!InRange(buffer, offset, count))
        {
            if (buffer && (offset < 0 || count < 0)) *error = kInvalidArgument;
            return 0;
        }
        Held held(socket);
        if (!held.socket)
        {
            *error = kInvalidHandle;
            return 0;
        }
        int sent = 0;
        if (held.socket->Send(buffer->elements + offset, count, flags, &sent) != 0) *error = int32_t(held.socket->GetLastError());
        return sent;
    }
}
