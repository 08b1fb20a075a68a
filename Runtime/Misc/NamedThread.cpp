/*
 * Runs one function on a named thread and hands back its result; WaitForExit joins before reading
 * m_Result, so the two threads do not touch it at once.
 */
#include "Runtime/Misc/NamedThread.h"

#include <pthread.h>

#include <cstring>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"

void NamedThread::Run(EntryFunction entry, void* userData, const char* name)
{
    std::string shortName(name != nullptr ? name : "");
    if (shortName.size() > 15)
        shortName.resize(15);
    // The name is captured by copy, so the caller's string may go away once Run returns.
    m_Thread = std::thread([this, entry, userData, shortName]() {
        pthread_setname_np(pthread_self(), shortName.c_str());
        GetMemoryManager().ThreadInitialize();
        m_Result = entry(userData);
        GetMemoryManager().ThreadCleanup();
    });
}

int NamedThread::WaitForExit()
{
    if (m_Thread.joinable())
        m_Thread.join();
    return m_Result;
}
