#pragma once
// The procedural-material system: links the materials' packages and has their textures generated
// on a processing thread of its own, then uploads the pixels on the main thread. The two threads
// exchange fixed-size commands through two queues; the processing thread only ever sees private
// copies of the materials' data.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Platform/Threads/PlatformSemaphore.h"
#include "Runtime/Substance/SubstanceKitCalls.h"
#include "Runtime/Substance/SubstanceTypes.h"
#include "Runtime/Threads/Thread.h"

class ImageReference;
class ProceduralMaterial;
class SubstanceSystem;

struct SubstanceCommand
{
    int32_t kind = 4;
    void* pointer = nullptr;
    int32_t value = 0;
    int32_t second = 0;
    SubstanceGeneratedTexture texture;
};

// A growable array of commands: a push doubles the storage (1 when empty); after a pass over
// more than 32 commands the storage goes, a shorter pass keeps it.
class SubstanceCommandQueue
{
public:
    SubstanceCommandQueue() = default;
    ~SubstanceCommandQueue();
    SubstanceCommandQueue(const SubstanceCommandQueue&) = delete;
    SubstanceCommandQueue& operator=(const SubstanceCommandQueue&) = delete;

    void Push(const SubstanceCommand& command);
    void Swap(SubstanceCommandQueue& other);
    void Clear();
    // After a pass: releases the storage past 32 commands, else only forgets them.
    void FinishPass();
    size_t Size() const { return m_Size; }
    size_t Capacity() const { return m_Capacity; }
    bool Empty() const { return m_Size == 0; }
    const SubstanceCommand& operator[](size_t i) const { return m_Data[i]; }

private:
    SubstanceCommand* m_Data = nullptr;
    size_t m_Size = 0;
    size_t m_Capacity = 0;
};

typedef std::map<int32_t, SubstanceGeneratedTexture> SubstanceGeneratedOutputs;

// A stand-in for the whole link and render, for tests of the system's threads and commands: when
// one is set, it links and renders in place of the procedural-graph kit.
class SubstanceKit
{
public:
    virtual ~SubstanceKit() = default;
    // Links the records (none broken) into one package; null when the linker cannot be made.
    virtual SubstanceLinkedPackage* Link(SubstanceSystem& system, std::vector<ProceduralMaterialData*>& records) = 0;
    // Renders the record's outputs into `outputs` (pixels from OnMalloc); false when it rendered
    // nothing.
    virtual bool Compute(SubstanceSystem& system, ProceduralMaterialData& record, SubstanceGeneratedOutputs& outputs) = 0;
    virtual void ReleaseHandle(void* handle) = 0;
};

struct SubstanceProgress
{
    float* output = nullptr;
    float scale = 1.0f;
    int32_t done = 0;
    int32_t total = 0;
};

class SubstanceSystem
{
public:
    SubstanceSystem();
    ~SubstanceSystem();
    SubstanceSystem(const SubstanceSystem&) = delete;
    SubstanceSystem& operator=(const SubstanceSystem&) = delete;

    // Starts the processing thread and posts the command that enables generation.
    void Start();
    // Waits for all work, then stops the thread.
    void Stop();

    void Update(bool loading);
    bool IsBusy() const;
    void WaitForAll(SubstanceProgress* progress = nullptr);
    // The load paths' name for WaitForAll.
    void WaitForPendingWork(SubstanceProgress* progress) { WaitForAll(progress); }

    void QueueForPacking(ProceduralMaterial& material);
    void QueueGeneration(ProceduralMaterial& material, bool packageWide);
    void RegisterAnimatedMaterial(ProceduralMaterial& material);
    void UnregisterMaterial(void* handle, int32_t materialInstanceID);
    void UnregisterPackage(SubstanceLinkedPackage& package);
    void ReleaseHandle(void* handle);
    void PostCommand(const SubstanceCommand& command, bool lock);
    void PostError(const std::string& message, int32_t materialInstanceID, uint32_t code);
    // Pixel buffers of a size seen before come from the buffers given back, so that a generation
    // of the same outputs costs no fresh pages.
    void* OnMalloc(size_t size, size_t alignment);
    // Gives a generated texture's pixel buffer back for reuse (kept up to a bound, else freed).
    void ReleasePixels(SubstanceGeneratedTexture& texture);
    static void FreePixels(SubstanceGeneratedTexture& texture);
    void SetGeneratedOutputs(const SubstanceGeneratedOutputs& outputs);

    // Posts to the thread queue (main thread).
    void PostThreadCommand(const SubstanceCommand& command);
    // Runs one queue's commands in order, then empties it.
    void ProcessCommands(SubstanceCommandQueue& queue);

    // The processing thread's wait for the result-queue lock, and its release.
    void LockResultQueue();
    void UnlockResultQueue();

    // The input-image callback: asks the main thread for the pixels of a texture input and waits
    // until they are in `destination` (processing thread).
    void RequestTextureInput(int32_t materialInstanceID, int32_t textureInstanceID, ImageReference& destination);

    void SetKit(SubstanceKit* kit) { m_Kit = kit; }
    // The kit calls of the link and the generation; null restores the procedural-graph kit.
    void SetKitCalls(SubstanceKitCalls* calls) { m_Calls = calls != nullptr ? calls : &m_DefaultCalls; }
    SubstanceKitCalls& GetKitCalls() { return *m_Calls; }
    // Kit runs made for a material's generations (processing thread writes, anyone reads).
    int32_t GetKitRuns(int32_t materialInstanceID);

    // Linking (processing thread).
    void PackSubstances(std::vector<ProceduralMaterialData*>& list);
    int ShuffleOutputs(SubstanceKitCalls::LinkerHandle* handle, std::vector<SubstanceOutput>& outputs, std::vector<SubstanceInput>& inputs);
    void UidCollisionCallback(uint32_t kind, uint32_t oldUID, uint32_t newUID);

    // Generation (processing thread).
    bool ComputeMaterial(ProceduralMaterialData& record, SubstanceGeneratedOutputs& outputs);
    void ApplyInputs(ProceduralMaterialData& record, bool& changed, int pass, std::set<uint32_t>& outputsToRender);
    void SelectOutputs(ProceduralMaterialData& record, bool& changed, int pass, std::set<uint32_t>& outputsToRender, const std::set<uint32_t>& cached);
    void SetMemoryBudget(SubstanceLinkedPackage& package, bool use, bool raise);
    void ActivatePackage(SubstanceLinkedPackage& package);
    SubstanceLinkedPackage* GetActivePackage() const { return m_ActivePackage.load(); }
    static constexpr size_t kHardwareResourcesSize = 112;
    static void FillHardwareResources(uint8_t* record, int32_t usage, int processors, uint64_t budget);
    static uint64_t GetMemoryBudget(int32_t index);

    // The generated-texture cache (processing thread).
    bool ReadCachedTextures(ProceduralMaterialData& record, std::set<uint32_t>& cached, SubstanceGeneratedOutputs& outputs);
    void WriteCachedTextures(ProceduralMaterialData& record, const SubstanceGeneratedOutputs& outputs, const std::set<uint32_t>& cached);
    bool ReadCacheFile(ProceduralMaterialData& record, std::string& path, SubstanceGeneratedOutputs& outputs, const std::string& folder, const SubstanceOutput& output);
    bool WriteCacheFile(ProceduralMaterialData& record, std::string& path, const std::string& folder, const SubstanceOutput& output, const SubstanceGeneratedTexture& texture);
    static std::string GetCacheFolderName(const ProceduralMaterialData& record);
    static std::string GetCacheFileName(const SubstanceOutput& output);
    // The folder's path in the current asset-bundle cache, made when missing.
    static std::string GetCacheFolderPath(const ProceduralMaterialData& record);
    SubstanceKit* GetKit() const { return m_Kit; }
    int32_t GetProcessorUsage() const { return m_ProcessorUsage; }
    void SetProcessorUsage(int32_t usage) { m_ProcessorUsage = usage; }
    // Raised by every load operation when it starts performing.
    void IncrementLoadCount() { m_LoadCount.fetch_add(1); }
    int32_t GetLoadCount() const { return m_LoadCount.load(); }

    // State seen by tests and tools.
    int32_t GetPendingCommandCount() const { return m_PendingCommands.load(); }
    int32_t GetResultsWaiting() const { return m_ResultsWaiting.load(); }
    int32_t GetFencesPending() const { return m_FencesPending.load(); }
    bool AreComputationsEnabled() const { return m_ComputationsEnabled.load() != 0; }
    bool IsThreadBusy() const { return m_ThreadBusy.load() != 0; }
    size_t GetPendingPackCount() const { return static_cast<size_t>(m_PendingPackCount.load()); }
    size_t GetResultMaterialCount() const { return m_Results.size(); }
    const SubstanceCommandQueue& GetThreadQueue() const { return m_ThreadQueue; }
    const SubstanceCommandQueue& GetResultQueue() const { return m_ResultQueue; }
    const std::vector<int32_t>& GetAnimatedMaterials() const { return m_Animated; }
    std::set<int32_t> GetRegisteredMaterials(void* handle);
    ProceduralMaterialData* GetCurrentRecord() const { return m_CurrentRecord; }
    // Texture outputs of the generation under way, keyed by the UID the kit knows.
    std::map<uint32_t, SubstanceOutput>& GetGenerationOutputTable() { return m_OutputTable; }

private:
    static void* ThreadEntry(void* self);
    void ExecuteCommand(const SubstanceCommand& command);
    void PackQueuedMaterials();
    void GenerateMaterial(ProceduralMaterialData* record);
    ProceduralMaterial* ApplyMaterialSnapshot(ProceduralMaterialData* record);
    void ReleasePackageImages(void* handle);
    void HandleTextureInputRequest();
    void IntegrateResults();
    bool TryLockResultQueue();
    void ReleaseResultLock();
    bool ThreadQueueHolds(int32_t kind, int32_t materialInstanceID, const SubstanceLinkedPackage* package) const;

    SubstanceKit* m_Kit = nullptr;
    SubstanceKitCalls m_DefaultCalls;
    SubstanceKitCalls* m_Calls = &m_DefaultCalls;
    SubstanceKitCalls::Context* m_KitContext = nullptr;
    ProceduralMaterialData* m_CollisionRecord = nullptr;
    SubstanceGeneratedOutputs* m_RunOutputs = &m_GeneratedOutputs;
    // The compressed bytes of the cache file being read, kept for the next read.
    void* m_CacheScratch = nullptr;
    size_t m_CacheScratchSize = 0;
    std::map<int32_t, int32_t> m_KitRuns;  // under m_RegistryLock
    SubstanceKitCalls::Context* KitContext();
    static void OnKitOutput(void* user, SubstanceKitCalls::Handle* handle, const ProceduralGraphs::OutputResult& result);
    static void* OnKitMalloc(void* user, size_t size, size_t alignment);
    void LinkWithKit(std::vector<ProceduralMaterialData*>& list);
    std::map<uint32_t, SubstanceOutput> m_OutputTable;
    PlatformSemaphore m_WakeUp;
    PlatformSemaphore m_Waiter;
    std::atomic<int32_t> m_PendingCommands{0};
    std::atomic<int32_t> m_ThreadBusy{0};
    SubstanceCommandQueue m_ThreadQueue;
    SubstanceCommandQueue m_HandOver;
    SubstanceCommandQueue m_ResultQueue;
    std::atomic<int32_t> m_ResultLock{0};
    std::atomic<int32_t> m_LockWaiter{0};
    std::atomic<int32_t> m_PackingRequests{0};
    std::vector<ProceduralMaterialData*> m_PendingPack;
    std::atomic<int32_t> m_PendingPackCount{0};  // its size, for the waiting thread
    ProceduralMaterialData* m_CurrentRecord = nullptr;
    SubstanceGeneratedOutputs m_GeneratedOutputs;
    std::map<int32_t, std::vector<std::pair<int32_t, SubstanceGeneratedTexture>>> m_Results;
    std::atomic<int32_t> m_ResultsWaiting{0};
    std::atomic<int32_t> m_FencesPending{0};
    std::atomic<int32_t> m_ComputationsEnabled{0};
    int32_t m_RequestMaterial = 0;
    int32_t m_RequestTexture = 0;
    ImageReference* m_RequestImage = nullptr;
    std::atomic<int32_t> m_RequestFlag{0};
    std::vector<int32_t> m_Animated;
    std::atomic<SubstanceLinkedPackage*> m_ActivePackage{nullptr};
    int32_t m_ProcessorUsage = 0;
    int m_ProcessorCount = 0;
    struct CachedBuffer
    {
        void* block;
        size_t size;
        size_t alignment;
    };
    std::mutex m_BufferLock;  // never held around an upload
    std::vector<CachedBuffer> m_Buffers;
    size_t m_CachedBytes = 0;
    std::map<void*, std::pair<size_t, size_t>> m_BufferSizes;  // live buffers of OnMalloc
    std::mutex m_RegistryLock;  // the last package reference can drop on the processing thread
    std::map<void*, std::set<int32_t>> m_Registry;
    std::atomic<bool> m_Waiting{false};
    std::atomic<int32_t> m_LoadCount{0};
    Thread m_Thread;
    std::atomic<bool> m_Quit{false};
    bool m_Started = false;
};

SubstanceSystem* GetSubstanceSystem();
// The engine's instance (made at start-up); tests install their own.
void SetSubstanceSystem(SubstanceSystem* system);
