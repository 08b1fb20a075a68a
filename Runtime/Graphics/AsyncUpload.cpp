#include "Runtime/Graphics/AsyncUpload.h"

bool IsAsyncUploadFenceComplete(uint64_t command, uint64_t value)
{
    if (command == 0)
        return true;
    const AsyncUploadCommand* upload = reinterpret_cast<const AsyncUploadCommand*>(static_cast<uintptr_t>(command));
    return upload->counter.load(std::memory_order_acquire) != static_cast<uint32_t>(value);
}

void AsyncUploadTimeSlicedUpdate()
{
    // No upload queue exists until textures upload asynchronously.
}
