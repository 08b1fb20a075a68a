#include "Platform/Services/PlatformServiceQueue.h"

#include <utility>

PlatformServiceWorker::~PlatformServiceWorker()
{
    Stop();
}

void PlatformServiceWorker::Post(std::function<void()> task)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Tasks.push_back(std::move(task));
    if (!m_Running)
    {
        m_Running = true;
        m_Stopping = false;
        m_Thread = std::thread(&PlatformServiceWorker::Run, this);
    }
    m_Wake.notify_one();
}

void PlatformServiceWorker::Run()
{
    std::unique_lock<std::mutex> lock(m_Lock);
    for (;;)
    {
        m_Wake.wait(lock, [this] { return m_Stopping || !m_Tasks.empty(); });
        if (m_Tasks.empty())
            break;
        std::function<void()> task = std::move(m_Tasks.front());
        m_Tasks.pop_front();
        m_Busy = true;
        lock.unlock();
        task();
        lock.lock();
        m_Busy = false;
        if (m_Tasks.empty())
            m_Idle.notify_all();
    }
    m_Idle.notify_all();
}

void PlatformServiceWorker::WaitIdle()
{
    std::unique_lock<std::mutex> lock(m_Lock);
    m_Idle.wait(lock, [this] { return m_Tasks.empty() && !m_Busy; });
}

void PlatformServiceWorker::Stop()
{
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (!m_Running)
            return;
        m_Stopping = true;
        m_Wake.notify_one();
        thread = std::move(m_Thread);
    }
    thread.join();
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Running = false;
    m_Stopping = false;
}

void PlatformAnswerQueue::Push(const std::string& method)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    m_Answers.push_back(Answer{method, false, 0});
}

void PlatformAnswerQueue::Push(const std::string& method, int argument)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    m_Answers.push_back(Answer{method, true, argument});
}

bool PlatformAnswerQueue::DeliverOne(const std::function<void(const Answer&)>& handler)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (m_Answers.empty())
        return false;
    const Answer answer = m_Answers.front();
    m_Answers.pop_front();
    handler(answer);
    return true;
}

size_t PlatformAnswerQueue::Size()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    return m_Answers.size();
}

void PlatformAnswerQueue::Clear()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    m_Answers.clear();
}
