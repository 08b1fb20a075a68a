#pragma once

// The radiosity kit's runtime: systems and probe sets made from precomputed blocks, the update
// manager whose worker runs queued commands and solver updates, the thread group it hands
// parallel work to, and the interfaces through which it writes output textures.
//
// An update is one bounce between clusters, B = E + albedo x (F x B_prev + environment), then the
// gather of every texel, V = W x B, written as RGBM into the system's output textures, and of
// every probe, twelve first-order harmonic coefficients (red, green, blue; four each).

#include "Platform/Radiosity/RadiosityBlocks.h"
#include "Platform/Radiosity/RadiosityLights.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Radiosity
{
enum : int
{
    kColourSpaceGamma = 0,
    kColourSpaceLinear = 1,
};

// The output kinds of a system: 0 RGBM irradiance, 1 directional RGBM (with the system's
// directionality image), 2-4 kept for later kinds.
constexpr int kOutputKinds = 5;
constexpr float kRGBMRange = 5.0f;
// The texture format value the kit asks for: 8-bit RGBA texels.
constexpr int kOutputFormatRGBA8 = 4;
// Clusters or texels one task execution handles.
constexpr uint32_t kTaskChunk = 256;

// Where the kit writes a texture's texels.
class IGpuTextureUpdater
{
public:
    virtual void Release() = 0;
    virtual ~IGpuTextureUpdater() {}
    virtual uint8_t* GetPixels() = 0;
    virtual int GetRowPitch() = 0;
    virtual int GetLayer() = 0;
    virtual int GetLayerCount() = 0;
    virtual IGpuTextureUpdater* BeginWrite() = 0;
    virtual IGpuTextureUpdater* EndWrite() = 0;
    virtual IGpuTextureUpdater* OnUpdated() = 0;
    virtual IGpuTextureUpdater* Flush() = 0;
    virtual bool IsFormat(int format) = 0;
    // The colour space the texels are written in.
    virtual int GetColourSpace() = 0;
};

class IGpuTexture
{
public:
    virtual void Release() = 0;
    virtual ~IGpuTexture() {}
    virtual IGpuTextureUpdater* GetUpdater() = 0;
};

// Textures the kit asks its host for beyond the systems' outputs.
class IGpuTextureAllocator
{
public:
    virtual ~IGpuTextureAllocator() {}
    virtual IGpuTexture* CreateTexture2D(int width, int height, int format) = 0;
    virtual IGpuTexture* CreateTexture3D(int width, int height, int depth, int format) = 0;
    virtual IGpuTexture* CreateCubeMap(int size) = 0;
    virtual IGpuTexture* CreateTextureArray(int width, int height, int layers, int format) = 0;
};

// Asked between chunks whether a task should give up early.
class IStopObject
{
public:
    virtual ~IStopObject() {}
    virtual bool ShouldStop() = 0;
};

// One worker's share of a job: the job, an optional stop object, and the job's chunk cursor.
struct TaskRecord
{
    void* job;
    IStopObject* stop;
    void* cursor;
};
static_assert(sizeof(TaskRecord) == 24, "a task record is 24 bytes");

// Runs the next chunk of the job; false once the job has none left.
bool ExecuteTask(void* job, void* cursor);

// Runs one task per worker and returns when all are done.
class IThreadGroup
{
public:
    virtual void Release() = 0;
    virtual ~IThreadGroup() {}
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual int GetThreadCount() = 0;
    // tasks holds GetThreadCount() records.
    virtual void Execute(TaskRecord* tasks) = 0;
};

// The kit's own group on standard threads, for hosts without one.
class BasicThreadGroup : public IThreadGroup
{
public:
    explicit BasicThreadGroup(int threads);
    ~BasicThreadGroup() override;
    void Release() override;
    void Start() override;
    void Stop() override;
    int GetThreadCount() override { return m_Count; }
    void Execute(TaskRecord* tasks) override;

private:
    void Loop(int index);

    int m_Count;
    std::vector<std::thread> m_Threads;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::condition_variable m_Done;
    TaskRecord* m_Tasks = nullptr;
    uint64_t m_Generation = 0;
    int m_Running = 0;
    bool m_Quit = false;
};

struct UpdateManagerProperties
{
    IGpuTextureAllocator* textureAllocator = nullptr;
    IThreadGroup* threadGroup = nullptr;
    // Without it, commands and updates run at once on the calling thread.
    bool multithreaded = true;
};

// The worker's settings as a record the host hands over whole.
struct WorkerProperties
{
    int32_t mode = 1;
    float indirectOutputScale = 1.0f;
    float bounceScale = 0.9f;
    float temporalCoherenceThreshold = 1.0f;
    float factor = 0.0625f;
    float weight = 1.0f;  // must be above zero
    int32_t reserved = 0;
    uint8_t flag0 = 0;
    uint8_t flags[3] = {1, 1, 1};
    uint8_t settingsChanged = 0;
};

class CpuUpdateManager;

class CpuSystem
{
public:
    // The blocks stay the caller's and must outlive the system. outputMask: bit k asks for an
    // output texture of kind k.
    CpuSystem(const SystemCore* core, const InputWorkspace* input, const VisibilityData* visibility,
        const MaterialData* materials, uint32_t outputMask);
    virtual ~CpuSystem();
    virtual IGpuTexture* CreateOutputTexture(int kind, int format);
    virtual void MarkUpdatedOutputs();

    Guid GetGuid() const { return m_Core->system; }
    int GetOutputWidth() const { return static_cast<int>(m_Core->outputWidth); }
    int GetOutputHeight() const { return static_cast<int>(m_Core->outputHeight); }
    const SystemCore* GetCore() const { return m_Core; }
    IGpuTexture* GetOutputTexture(int kind) const { return kind >= 0 && kind < kOutputKinds ? m_Outputs[kind].texture : nullptr; }
    uint32_t GetOutputMask() const { return m_OutputMask; }

    // Updates still wanted; an update that leaves the clusters unchanged lowers it.
    std::atomic<int32_t> pendingUpdates{0};

    // The last gathered value of a texel (linear, before any encoding).
    void GetTexelValue(uint32_t texel, float rgb[3]) const;

protected:
    struct OutputSlot
    {
        IGpuTexture* texture = nullptr;
        bool updated = false;
    };
    OutputSlot m_Outputs[kOutputKinds];

private:
    friend class CpuUpdateManager;
    void CreateOutputs();

    const SystemCore* m_Core;
    const InputWorkspace* m_Input;
    const VisibilityData* m_Visibility;
    uint32_t m_OutputMask;
    KitArray<ClusterMaterial> m_Materials;
    KitArray<float> m_TexelValues;  // rgb per texel
    Guid m_Environment;
    uint32_t m_ClusterOffset = UINT32_MAX;  // into the manager's cluster state; none before the first
    uint32_t m_ClusterCount = 0;
    bool m_OutputsCreated = false;
};

class ProbeSet
{
public:
    // output: 12 floats per probe of the set.
    ProbeSet(const ProbeSetCore* core, float* output, uint32_t outputProbes);
    virtual ~ProbeSet() {}
    Guid GetGuid() const { return m_Core->probeSet; }
    // Set by each update that wrote the output.
    std::atomic<bool> newOutput{false};

private:
    friend class CpuUpdateManager;
    const ProbeSetCore* m_Core;
    float* m_Output;
    uint32_t m_OutputProbes;
    Guid m_Environment;
};

class CpuUpdateManager
{
public:
    explicit CpuUpdateManager(const UpdateManagerProperties& properties);
    virtual void Release();
    virtual ~CpuUpdateManager();
    // Queues one solver update.
    virtual void Update();
    // Makes the system object the manager's systems are.
    virtual CpuSystem* CreateSystem(const SystemCore* core, const InputWorkspace* input,
        const VisibilityData* visibility, const MaterialData* materials, uint32_t outputMask);

    // Allocation answers null for blocks that do not fit together.
    CpuSystem* AllocateSystem(const SystemCore* core, const InputWorkspace* input,
        const VisibilityData* visibility, const MaterialData* materials, uint32_t outputMask);
    // Refused when a system of that identifier was added already. Once added, the manager owns it.
    bool AddSystem(CpuSystem* system);
    void RemoveSystem(const Guid& guid);
    ProbeSet* AllocateProbeSet(const ProbeSetCore* core, float* output, uint32_t outputProbes);
    bool AddProbeSet(ProbeSet* probeSet);
    void RemoveProbeSet(const Guid& guid);
    // Frees an allocated object that was never added.
    void ReleaseSystem(CpuSystem* system);
    void ReleaseProbeSet(ProbeSet* probeSet);

    // The set-parameter command: a system's or probe set's environment.
    void SetEnvironmentParameter(const Guid& target, const Guid& environment);
    // The host's albedo and emission of a system as RGBA8 images of its core's albedo size (rows
    // as its albedo texels): each cluster takes the mean of its texels the albedo's alpha covers,
    // converted to linear; a cluster without one keeps its material. False when the core has no
    // albedo clusters or the size differs.
    bool SetMaterialImages(CpuSystem& system, const uint8_t* albedo, const uint8_t* emission, int width, int height);
    // The integer command; -1 applies it to every system: each wants one more update.
    void EnqueueIntegerCommand(int32_t system);
    // Runs fn on the worker in queue order.
    void EnqueueCommand(std::function<void()> fn);
    // Refused when the record's weight is not above zero.
    bool SetWorkerProperties(const WorkerProperties& properties);
    // The light command: the light enters the solver, replacing one of the same GUID.
    void UpdateLight(const InputLight& light);
    void RemoveLight(const Guid& guid);
    // The environment command: six faces of resolution x resolution texels, four floats each
    // (linear rgb, 1), copied. Refused for a resolution below 1 or without texels.
    bool UpdateEnvironment(const Guid& guid, int resolution, const float* texels);
    void ClearEnvironment(const Guid& guid);
    // Follows an environment change: every system wants another update.
    void EnvironmentChanged();
    // Queues a copy of the system's input lighting (the direct light on each cluster, rgb) into
    // out; it is there after a flush. out stays empty for a system the solver does not hold.
    void CopyInputLighting(const Guid& system, std::vector<float>* out);
    // Returns once every command queued before it ran.
    void Flush();
    // True while a queued update has not run yet.
    bool IsBusy();

    // Systems as the worker holds them after a flush.
    int GetSystemCount();
    // Lights and environments as the worker holds them after a flush.
    int GetLightCount();
    int GetEnvironmentCount();
    CpuSystem* GetSystem(int index);
    void Shutdown();

    int64_t GetCompletedUpdates() const { return m_Completed.load(std::memory_order_acquire); }

private:
    // Resolved rows: each entry's weight and the first float of its cluster in the cluster state,
    // kept in 16 bits while the state is short enough (most scenes), so that a row's bytes, what
    // an update mostly waits for, are six an entry rather than eight.
    struct Rows
    {
        std::vector<uint32_t> start;  // per row
        std::vector<float> weight;
        std::vector<uint16_t> narrowAt;
        std::vector<uint32_t> wideAt;
    };
    struct ProbeResolved
    {
        uint32_t cluster;
        float harmonics[4];
    };
    struct SystemState
    {
        CpuSystem* system;
        // The average linear rgb of each face of the system's environment (zero without one), in
        // the cluster state's four lanes.
        float environment[kEnvironmentFaces][4] = {};
        Rows bounce;  // per cluster
        Rows gather;  // per texel
    };
    struct ProbeState
    {
        ProbeSet* probeSet;
        std::vector<uint32_t> start;
        std::vector<ProbeResolved> entries;
    };

    friend bool ExecuteTask(void* job, void* cursor);
    struct Job;

    void Post(std::function<void()> fn);
    void WorkerLoop();
    void RunUpdate();
    void Resolve();
    void RunJob(Job& job);
    template <typename Out>
    void SumRows(const Rows& rows, uint32_t first, uint32_t last, const float* state, Out&& out) const;
    void BounceChunk(uint32_t chunk);
    void GatherChunk(uint32_t chunk);
    void WriteOutputs(SystemState& state, uint32_t first, uint32_t last);
    void ComputeDirectLight();
    void ResolveEnvironments();

    struct EnvironmentRecord
    {
        Guid guid;
        float faces[kEnvironmentFaces][3];
    };

    UpdateManagerProperties m_Properties;
    WorkerProperties m_Worker;

    std::mutex m_QueueMutex;
    std::condition_variable m_QueueWake;
    std::condition_variable m_QueueDone;
    std::deque<std::function<void()>> m_Queue;
    bool m_Executing = false;
    bool m_Quit = false;
    std::thread m_Thread;
    std::atomic<int64_t> m_Requested{0};
    std::atomic<int64_t> m_Completed{0};

    // Main-thread view of what was added, to refuse duplicates.
    std::vector<Guid> m_AddedSystems;
    std::vector<Guid> m_AddedProbeSets;

    // Worker state.
    std::vector<SystemState> m_Systems;
    std::vector<ProbeState> m_ProbeSets;
    bool m_ResolveDirty = true;
    bool m_NarrowAt = true;  // the rows' cluster references are in 16 bits
    // The cluster state: rgb and a zero lane per cluster of every system, so that one cluster is
    // one four-float load.
    std::vector<float> m_Prev;
    std::vector<float> m_Next;
    std::vector<float> m_Emission;
    std::vector<float> m_Albedo;
    std::vector<InputLight> m_Lights;
    std::vector<EnvironmentRecord> m_Environments;
    std::vector<float> m_Direct;  // the input lighting, laid out as the cluster state
    bool m_DirectDirty = true;
    std::vector<float> m_ChunkChange;  // largest change per bounce chunk
    std::vector<float> m_SystemChange;  // largest change per system
    std::vector<std::pair<uint32_t, uint32_t>> m_BounceChunks;  // (system, first cluster)
    std::vector<std::pair<uint32_t, uint32_t>> m_GatherChunks;  // (system, first texel)
};
}  // namespace Radiosity
