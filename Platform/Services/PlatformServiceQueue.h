#pragma once

// The system's own threads, as the stand-in services have them: a worker that runs tasks in the
// order they were given, and the queue in which answers made there wait for the main thread.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// One thread running tasks in order; started with the first task, stopped (after the tasks given
// so far) by Stop or the destructor.
class PlatformServiceWorker
{
public:
    PlatformServiceWorker() = default;
    ~PlatformServiceWorker();
    PlatformServiceWorker(const PlatformServiceWorker&) = delete;
    PlatformServiceWorker& operator=(const PlatformServiceWorker&) = delete;

    void Post(std::function<void()> task);
    // Returns once every task posted before has run.
    void WaitIdle();
    void Stop();

private:
    void Run();

    std::mutex m_Lock;
    std::condition_variable m_Wake;
    std::condition_variable m_Idle;
    std::deque<std::function<void()>> m_Tasks;
    std::thread m_Thread;
    bool m_Running = false;
    bool m_Stopping = false;
    bool m_Busy = false;
};

// Answers for the main thread: a method name and an integer, or none. Pushed from any thread under
// the queue's mutex; delivered one at a time, first in first out, with the mutex held while the
// answer is handed over.
class PlatformAnswerQueue
{
public:
    struct Answer
    {
        std::string method;
        bool hasArgument = false;
        int argument = 0;
    };

    void Push(const std::string& method);
    void Push(const std::string& method, int argument);
    // The oldest answer to the handler, then removed; false when the queue is empty.
    bool DeliverOne(const std::function<void(const Answer&)>& handler);
    size_t Size();
    void Clear();

private:
    // Recursive: an answer handed over on the main thread may queue the next one.
    std::recursive_mutex m_Lock;
    std::deque<Answer> m_Answers;
};
