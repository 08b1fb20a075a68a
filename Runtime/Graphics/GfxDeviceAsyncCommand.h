#pragma once

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Threads/ThreadSharedObject.h"

// Device commands prepared on one thread and run once a job has finished: the argument is
// reference counted, and the device drops the caller's reference after running it.
namespace GfxDeviceAsyncCommand
{
class Arg : public ThreadSharedObject
{
public:
    // Made in the temporary job allocator; the last release frees it there.
    Arg() : ThreadSharedObject(kMemTempJobAlloc) {}
    ~Arg() override = default;
};

typedef void (*Func)(Arg* argument);
}
