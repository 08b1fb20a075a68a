#pragma once

#include <condition_variable>
#include <mutex>

// A counting semaphore that starts at 0, for the memory files' ring buffer until the threads
// module offers one.
class VfsSemaphore
{
public:
    void Signal()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        ++m_Count;
        m_Condition.notify_one();
    }
    void WaitForSignal()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Condition.wait(lock, [this] { return m_Count > 0; });
        --m_Count;
    }
    // A fresh semaphore with count 0.
    void Reset()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Count = 0;
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Condition;
    unsigned m_Count = 0;
};
