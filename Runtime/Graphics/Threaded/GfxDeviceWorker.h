#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "Runtime/Graphics/GfxDeviceStats.h"
#include "Runtime/Threads/CommandStreamBuffer.h"
#include "Runtime/Core/Mutex.h"
#include "Runtime/Threads/Semaphore.h"

class GfxDevice;
class Thread;
class ThreadedDisplayList;

// The consumer side of the threaded device: owns the real device and executes the commands the
// client writes, on its own thread ("PalvoGfxDeviceWorker") when threaded. It also replays
// display lists, on the calling thread when the client neither is threaded nor records.
class GfxDeviceWorker
{
public:
    GfxDeviceWorker(int playbackLevels, CommandStreamBuffer* liveStream);
    virtual ~GfxDeviceWorker();
    GfxDeviceWorker(const GfxDeviceWorker&) = delete;
    GfxDeviceWorker& operator=(const GfxDeviceWorker&) = delete;

    virtual void ReportUnhandledCommand(uint32_t lastCommand, uint32_t command);
    virtual int GetThreadProcessor() { return -1; }
    virtual int GetThreadPriority() { return 2; }
    virtual void Run();

    // Makes the real device; with `threaded` also starts the render thread (StartThread).
    GfxDevice* Startup(int32_t renderer, bool threaded, uint32_t flags);
    // Starts the render thread, which takes the real device over from the calling thread.
    void StartThread();
    void ExecuteCommand(CommandStreamBuffer& stream);
    void WaitForCompletion();
    void WaitForSemaphore(int index) { m_Semaphores[index].WaitForSignal(); }
    void WaitOnCPUFence(uint32_t fence);
    void GetLastFrameStats(GfxDeviceStats& destination);
    void CallDisplayListImmediate(ThreadedDisplayList* list);
    const uint8_t* ReadPayload(CommandStreamBuffer& stream, size_t size, bool handOver);

    GfxDevice* GetRealDevice() const { return m_RealDevice; }
    bool OwnsDevice() const { return m_OwnsDevice; }
    uint32_t GetLastPresent() const { return m_LastPresent.load(std::memory_order_acquire); }
    uint32_t GetFencesExecuted() const { return m_FencesExecuted.load(std::memory_order_acquire); }
    // For tests: the count fences are compared with (as if that many had executed).
    void SetFencesExecuted(uint32_t count) { m_FencesExecuted.store(count, std::memory_order_release); }
    static uint32_t GetLastCommand();

private:
    static void* ThreadEntry(void* worker);
    bool PushDisplayList(ThreadedDisplayList* list);
    void PopDisplayList();
    void FreePayloadBuffer();
    void SignalCompletion();

    std::vector<uint8_t> m_PayloadBuffer;
    PlatformSemaphore m_Semaphores[3];  // 0 present, 1 spare, 2 fences
    PlatformSemaphore m_Completion;
    Mutex m_StatsMutex;
    GfxDeviceStats m_StatsCopy;
    GfxDevice* m_RealDevice = nullptr;
    Thread* m_Thread = nullptr;
    CommandStreamBuffer* m_CurrentStream;
    CommandStreamBuffer* m_LiveStream;
    std::vector<CommandStreamBuffer*> m_PlaybackStreams;
    std::vector<ThreadedDisplayList*> m_PlayingLists;
    int m_Depth = 0;
    int m_Levels;
    std::atomic<uint32_t> m_FencesExecuted{0};
    std::atomic<uint32_t> m_LastPresent{0};
    // Completions signalled by the worker and waited for by clients: the waiter spins on the
    // first before it sleeps on the semaphore.
    alignas(64) std::atomic<uint32_t> m_CompletionsSignalled{0};
    std::atomic<uint32_t> m_CompletionsAwaited{0};
    bool m_OwnsDevice = true;
    bool m_StopRequested = false;
};
