#pragma once

// One background thread, "AsyncReadManager", reads byte ranges of files for the engine's streaming
// readers. A client fills in a command it owns, queues it, then polls its status or waits for it.

#include <atomic>
#include <cstdint>
#include <string>

#include "Platform/Threads/PlatformSemaphore.h"

enum AsyncReadStatus : int32_t
{
    kAsyncReadCompleted = 0,
    kAsyncReadInProgress = 1,
    kAsyncReadFailed = 2,
    kAsyncReadIdle = 3,
};

enum AsyncReadCommandKind : int32_t
{
    kAsyncReadBytes = 0,      // read size bytes at offset of path into buffer
    kAsyncReadCloseFile = 1,  // close the cached open file of path
    kAsyncReadCloseAll = 2,   // close every cached open file
};

// The client owns the record and must neither free nor change it from queuing until it is done.
struct AsyncReadCommand
{
    AsyncReadCommand() { doneSignal.Create(); }
    ~AsyncReadCommand() { doneSignal.Destroy(); }
    AsyncReadCommand(const AsyncReadCommand&) = delete;
    AsyncReadCommand& operator=(const AsyncReadCommand&) = delete;

    // Read with acquire ordering, so that a completed read's bytes are visible in buffer.
    int32_t GetStatus() const { return status.load(std::memory_order_acquire); }

    std::string path;
    void* buffer = nullptr;
    uint64_t size = 0;
    uint64_t offset = 0;
    std::atomic<int32_t> status{kAsyncReadIdle};
    int32_t command = kAsyncReadBytes;
    void* userData = nullptr;
    bool waiting = false;
    PlatformSemaphore doneSignal;
};

void InitializeAsyncReadManager();
void CleanupAsyncReadManager();
bool IsAsyncReadManagerRunning();

// Queues a command (status becomes in progress). Without a manager the command fails at once.
void AsyncReadRequest(AsyncReadCommand* command);
// Blocks until the command is no longer in progress; one waiter per command.
void AsyncReadWaitDone(AsyncReadCommand* command);
// Closes the manager's cached handle of one file, synchronously.
void AsyncReadCloseFile(const std::string& path);
