#pragma once

#include <semaphore.h>

// A counting semaphore that starts at 0. Signal adds one; WaitForSignal blocks until it can take
// one (no time-out). Stands in for the phone's dispatch semaphore.
class PlatformSemaphore
{
public:
    PlatformSemaphore() = default;
    ~PlatformSemaphore() { Destroy(); }
    PlatformSemaphore(const PlatformSemaphore&) = delete;
    PlatformSemaphore& operator=(const PlatformSemaphore&) = delete;

    void Create();
    void Destroy();
    void Reset();  // releases the held semaphore and creates a fresh one with count 0
    void Signal();
    void WaitForSignal();
    bool IsCreated() const { return m_Created; }

private:
    sem_t m_Semaphore{};
    bool m_Created = false;
};
