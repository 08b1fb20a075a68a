/*
 * Connects the solver to the engine's threads and atlas textures through two solver interfaces.
 * The thread group is started, given task arrays and stopped by its user, while the manager passes
 * its atlas textures on to the systems it creates.
 */
#pragma once

// The engine's update manager (it makes the engine's system class) and its thread group of
// "EnlightenWorker" threads, each handed one task at a time through two semaphores.

#include <vector>

#include "Platform/Radiosity/RadiositySolver.h"
#include "Runtime/Threads/Semaphore.h"

class Thread;
class GIAtlasTextures;

struct HLRTWorkerSlot
{
    Thread* thread = nullptr;
    // Written by Execute before start is signalled and cleared by the worker before done is
    // signalled, so the two sides take turns.
    Radiosity::TaskRecord* task = nullptr;
    PlatformSemaphore start;
    PlatformSemaphore done;
};

class HLRTThreadGroup : public Radiosity::IThreadGroup
{
public:
    // Counts below 1 become 1, so a started group has at least one worker.
    explicit HLRTThreadGroup(int threads) : m_ThreadCount(threads < 1 ? 1 : threads) {}
    ~HLRTThreadGroup() override;
    void Release() override;
    void Start() override;
    void Stop() override;
    int GetThreadCount() override { return m_ThreadCount; }
    void Execute(Radiosity::TaskRecord* tasks) override;

    static void* WorkerLoop(void* slot);

private:
    int32_t m_ThreadCount;
    std::vector<Thread*> m_Threads;
    std::vector<HLRTWorkerSlot*> m_Slots;
};

class HLRTManager : public Radiosity::CpuUpdateManager
{
public:
    HLRTManager(const Radiosity::UpdateManagerProperties& properties, GIAtlasTextures* atlases)
        : CpuUpdateManager(properties), m_Atlases(atlases)
    {
    }
    void Release() override;
    void Update() override { CpuUpdateManager::Update(); }
    Radiosity::CpuSystem* CreateSystem(const Radiosity::SystemCore* core, const Radiosity::InputWorkspace* input,
        const Radiosity::VisibilityData* visibility, const Radiosity::MaterialData* materials, uint32_t outputMask) override;

private:
    // Borrowed, not deleted here; it has to outlive the systems that receive it.
    GIAtlasTextures* m_Atlases;
};
