#pragma once

#include <thread>

// A thread with a name, running one function with the memory manager's per-thread set-up around it.
class NamedThread
{
public:
    typedef int (*EntryFunction)(void* userData);

    NamedThread() = default;
    ~NamedThread() { WaitForExit(); }
    NamedThread(const NamedThread&) = delete;
    NamedThread& operator=(const NamedThread&) = delete;

    // The name is cut to the 15 characters the system keeps.
    void Run(EntryFunction entry, void* userData, const char* name);
    // Joins the thread; its result (0 when it never ran).
    int WaitForExit();
    bool IsRunning() const { return m_Thread.joinable(); }

private:
    std::thread m_Thread;
    int m_Result = 0;
};
