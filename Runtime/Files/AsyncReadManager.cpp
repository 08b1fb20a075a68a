/*
 * Carries out file reads on one background thread. Clients queue pointers to their commands under
 * a mutex and signal the thread, which takes the whole batch, works through it in queue order with
 * the lock released and publishes each result in the command's status. While that thread runs,
 * only it touches the small cache of open files, which needs no lock for that reason; closing a
 * file from outside goes through the queue like a read.
 */
#include "Runtime/Files/AsyncReadManager.h"

#include <atomic>
#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
constexpr int kCachedFiles = 5;
constexpr size_t kInitialCapacity = 16;

struct CachedFile
{
    File file;
    std::string path;
    // Value of useCounter at the last use. Stamps handed out start at 1, so an empty slot, stamped
    // 0, is taken before one in use.
    uint32_t stamp = 0;
};

typedef std::vector<AsyncReadCommand*, stl_allocator<AsyncReadCommand*, kMemDynamicArray>> PendingArray;
typedef std::vector<AsyncReadCommand*, stl_allocator<AsyncReadCommand*, kMemFile>> WorkArray;

struct AsyncReadManager
{
    PendingArray pending;
    Mutex lock;
    Thread thread;
    PlatformSemaphore wakeSignal;
    CachedFile cache[kCachedFiles];
    uint32_t useCounter = 0;
};

std::atomic<AsyncReadManager*> s_Manager{nullptr};

void CloseSlot(CachedFile& slot)
{
    slot.file.Close();
    slot.path.clear();
    slot.stamp = 0;
}

// Replaces the least recently used slot: with stamps 7, 3, 9, 4, 8 and an uncached path, the slot
// stamped 3 is closed and reopened. The returned pointer belongs to the cache and holds until its
// slot is closed or reused.
File* FindOrOpen(AsyncReadManager& manager, const std::string& path)
{
    const uint32_t stamp = ++manager.useCounter;
    for (CachedFile& slot : manager.cache)
    {
        if (slot.file.IsOpen() && slot.path == path)
        {
            slot.stamp = stamp;
            return &slot.file;
        }
    }
    CachedFile* victim = &manager.cache[0];
    for (CachedFile& slot : manager.cache)
        if (slot.stamp < victim->stamp)
            victim = &slot;
    victim->file.Close();
    if (victim->file.Open(path, kReadPermission, 0))
    {
        victim->stamp = stamp;
        victim->path = path;
        return &victim->file;
    }
    ErrorString(FormatString("Could not open file %s for read", path.c_str()).c_str());
    // A failed open leaves the slot empty and first in line for reuse; the next request for the
    // path tries to open it again.
    victim->stamp = 0;
    victim->path.clear();
    return nullptr;
}

int32_t Carry(AsyncReadManager& manager, const AsyncReadCommand& command)
{
    switch (command.command)
    {
        case kAsyncReadCloseAll:
            for (CachedFile& slot : manager.cache)
                CloseSlot(slot);
            return kAsyncReadCompleted;
        case kAsyncReadCloseFile:
            for (CachedFile& slot : manager.cache)
            {
                if (slot.file.IsOpen() && slot.path == command.path)
                {
                    CloseSlot(slot);
                    break;
                }
            }
            return kAsyncReadCompleted;
        case kAsyncReadBytes:
        {
            File* file = FindOrOpen(manager, command.path);
            if (file == nullptr)
                return kAsyncReadFailed;
            // A short read counts as failed: 60 bytes returned for 100 asked gives
            // kAsyncReadFailed, though buffer may already be partly written.
            return file->Read(command.offset, command.buffer, command.size) == command.size ? kAsyncReadCompleted : kAsyncReadFailed;
        }
        default:
            return kAsyncReadFailed;
    }
}

void Complete(AsyncReadManager& manager, AsyncReadCommand& command, int32_t result)
{
    // AsyncReadWaitDone rechecks the status and sets waiting under this same lock, so either the
    // waiter sees the final status or this call sees the flag. No wake-up falls between the two.
    Mutex::AutoLock guard(manager.lock);
    // The waiting flag is read before the status is published: a client that polls may free the
    // record as soon as it sees the status. A waiter cannot leave before it is signalled.
    const bool waiting = command.waiting;
    command.status.store(result, std::memory_order_release);
    if (waiting)
        command.doneSignal.Signal();
}

void* ThreadLoop(void* userData)
{
    AsyncReadManager& manager = *static_cast<AsyncReadManager*>(userData);
    WorkArray work;
    work.reserve(kInitialCapacity);
    while (!manager.thread.IsQuitSignaled())
    {
        manager.wakeSignal.WaitForSignal();
        {
            // The lock covers only the copy, so clients can queue while a read runs. The batch may
            // be empty if an earlier one already took the command behind this signal.
            Mutex::AutoLock guard(manager.lock);
            work.assign(manager.pending.begin(), manager.pending.end());
            manager.pending.clear();
        }
        for (AsyncReadCommand* command : work)
            Complete(manager, *command, Carry(manager, *command));
        work.clear();
    }
    return nullptr;
}
}

void InitializeAsyncReadManager()
{
    if (s_Manager.load(std::memory_order_acquire) != nullptr)
        return;
    AsyncReadManager* manager = PALVO_NEW(AsyncReadManager, kMemFile);
    manager->pending.reserve(kInitialCapacity);
    manager->wakeSignal.Create();
    manager->thread.SetName("AsyncReadManager");
    s_Manager.store(manager, std::memory_order_release);
    manager->thread.Launch(&ThreadLoop, manager, 0, -1);
}

void CleanupAsyncReadManager()
{
    AsyncReadManager* manager = s_Manager.load(std::memory_order_acquire);
    if (manager == nullptr)
        return;
    // The quit flag is raised before the signal so that the woken thread finds it at its loop
    // condition. The cache may be closed from here only once the thread has exited.
    manager->thread.SignalQuit();
    manager->wakeSignal.Signal();
    manager->thread.WaitForExit(true);
    for (CachedFile& slot : manager->cache)
        CloseSlot(slot);
    manager->wakeSignal.Destroy();
    s_Manager.store(nullptr, std::memory_order_release);
    PALVO_DELETE(manager, kMemFile);
}

bool IsAsyncReadManagerRunning()
{
    return s_Manager.load(std::memory_order_acquire) != nullptr;
}

void AsyncReadRequest(AsyncReadCommand* command)
{
    AsyncReadManager* manager = s_Manager.load(std::memory_order_acquire);
    if (manager == nullptr)
    {
        // No reader thread would ever finish it; a waiter would block for good.
        command->status.store(kAsyncReadFailed, std::memory_order_release);
        return;
    }
    {
        Mutex::AutoLock guard(manager->lock);
        // Set before the reader can take the command; stored any later, it could overwrite a
        // published result and leave a waiter blocked.
        command->status.store(kAsyncReadInProgress, std::memory_order_release);
        manager->pending.push_back(command);
    }
    manager->wakeSignal.Signal();
}

void AsyncReadWaitDone(AsyncReadCommand* command)
{
    if (command->GetStatus() != kAsyncReadInProgress)
        return;
    AsyncReadManager* manager = s_Manager.load(std::memory_order_acquire);
    if (manager == nullptr)
        return;
    manager->lock.Lock();
    if (command->GetStatus() != kAsyncReadInProgress)
    {
        manager->lock.Unlock();
        return;
    }
    command->waiting = true;
    manager->lock.Unlock();
    command->doneSignal.WaitForSignal();
    // Complete signals while holding the lock, so taking it here makes sure that Complete is done
    // with the record before the caller may free it.
    Mutex::AutoLock guard(manager->lock);
    command->waiting = false;
}

void AsyncReadCloseFile(const std::string& path)
{
    if (s_Manager.load(std::memory_order_acquire) == nullptr)
        return;
    AsyncReadCommand command;
    command.command = kAsyncReadCloseFile;
    command.path = path;
    AsyncReadRequest(&command);
    // The command lives on this stack frame, so the function may not return before the reader is
    // done with it.
    AsyncReadWaitDone(&command);
}
