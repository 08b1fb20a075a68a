/*
 * Runs the solver's tasks on a fixed set of worker threads and creates the engine's own system
 * objects. Start makes one thread and one slot per worker, Execute hands out a task through each
 * slot and blocks until all are done, and Stop wakes and joins the workers before freeing anything
 * they use.
 */
#include "Runtime/GI/Enlighten/HLRTManager.h"

#include <atomic>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GI/Enlighten/PalvoGPUTexture.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Threads/Thread.h"

HLRTThreadGroup::~HLRTThreadGroup()
{
    Stop();
}

void HLRTThreadGroup::Release()
{
    PALVO_DELETE(this, kMemGI);
}

void HLRTThreadGroup::Start()
{
    // A repeated Start first joins and frees the earlier workers.
    Stop();
    m_Threads.assign(static_cast<size_t>(m_ThreadCount), nullptr);
    m_Slots.assign(static_cast<size_t>(m_ThreadCount), nullptr);
    for (int i = 0; i < m_ThreadCount; ++i)
    {
        m_Threads[i] = PALVO_NEW(Thread, kMemGI);
        m_Slots[i] = PALVO_NEW(HLRTWorkerSlot, kMemGI);
        m_Slots[i]->start.Create();
        m_Slots[i]->done.Create();
    }
    ConsolePrintf("Setting up %d worker threads for Enlighten.\n", m_ThreadCount);
    for (int i = 0; i < m_ThreadCount; ++i)
    {
        HLRTWorkerSlot* slot = m_Slots[i];
        slot->task = nullptr;
        slot->thread = m_Threads[i];
        slot->start.Reset();
        m_Threads[i]->SetName("EnlightenWorker");
        m_Threads[i]->Launch(&HLRTThreadGroup::WorkerLoop, slot);
    }
}

void* HLRTThreadGroup::WorkerLoop(void* argument)
{
    HLRTWorkerSlot* slot = static_cast<HLRTWorkerSlot*>(argument);
    Thread* thread = slot->thread;
    thread->SetPriority(1);
    ConsolePrintf("  Thread -> id: %lx -> priority: %d \n", static_cast<unsigned long>(Thread::GetCurrentThreadID()), thread->GetPriority());
    while (!thread->IsQuitSignaled())
    {
        slot->start.WaitForSignal();
        // Stop wakes the worker through the same semaphore as Execute, so the quit flag is read
        // again before the slot's task is touched.
        if (thread->IsQuitSignaled())
            break;
        if (Radiosity::TaskRecord* task = slot->task)
        {
            // The task advances one ExecuteTask call at a time until that returns false or its
            // stop object asks for an end. A null stop means it runs to completion.
            while ((task->stop == nullptr || !task->stop->ShouldStop()) && Radiosity::ExecuteTask(task->job, task->cursor))
            {
            }
        }
        // The slot is cleared before done is signalled. After that signal the next Execute may
        // already fill the slot, and clearing it later would lose the new task or its wake-up.
        slot->task = nullptr;
        slot->start.Reset();
        slot->done.Signal();
    }
    return nullptr;
}

void HLRTThreadGroup::Execute(Radiosity::TaskRecord* tasks)
{
    for (size_t i = 0; i < m_Slots.size(); ++i)
    {
        // The array needs one record per worker: three workers read tasks[0] to tasks[2].
        m_Slots[i]->task = &tasks[i];
        // Reset must come before the start signal, or a quick worker's done could be wiped and the
        // wait below would never end.
        m_Slots[i]->done.Reset();
        m_Slots[i]->start.Signal();
    }
    for (size_t i = 0; i < m_Slots.size(); ++i)
        m_Slots[i]->done.WaitForSignal();
}

void HLRTThreadGroup::Stop()
{
    for (size_t i = 0; i < m_Threads.size(); ++i)
    {
        if (m_Threads[i] == nullptr)
            continue;
        // The semaphore's signal orders the quit flag before the worker's wake-up.
        m_Threads[i]->SignalQuit();
        m_Slots[i]->start.Signal();
        m_Threads[i]->WaitForExit(false);
    }
    for (Thread*& thread : m_Threads)
    {
        PALVO_DELETE(thread, kMemGI);
        thread = nullptr;
    }
    for (HLRTWorkerSlot*& slot : m_Slots)
    {
        if (slot != nullptr)
        {
            slot->start.Destroy();
            slot->done.Destroy();
        }
        PALVO_DELETE(slot, kMemGI);
        slot = nullptr;
    }
    m_Threads.clear();
    m_Slots.clear();
}

void HLRTManager::Release()
{
    Radiosity::Delete(this, "HLRTManager this");
}

Radiosity::CpuSystem* HLRTManager::CreateSystem(const Radiosity::SystemCore* core, const Radiosity::InputWorkspace* input,
    const Radiosity::VisibilityData* visibility, const Radiosity::MaterialData* materials, uint32_t outputMask)
{
    return Radiosity::New<AtlasedSystem>("AtlasedSystem", core, input, visibility, materials, outputMask, m_Atlases);
}
