#include "Platform/Threads/PlatformSemaphore.h"

#include <cerrno>

void PlatformSemaphore::Create()
{
    if (m_Created)
        return;
    sem_init(&m_Semaphore, 0, 0);
    m_Created = true;
}

void PlatformSemaphore::Destroy()
{
    if (!m_Created)
        return;
    sem_destroy(&m_Semaphore);
    m_Created = false;
}

void PlatformSemaphore::Reset()
{
    Destroy();
    Create();
}

void PlatformSemaphore::Signal()
{
    sem_post(&m_Semaphore);
}

void PlatformSemaphore::WaitForSignal()
{
    // Signals (the collector stops threads with them) interrupt the wait; it simply resumes.
    while (sem_wait(&m_Semaphore) != 0 && errno == EINTR)
    {
    }
}
