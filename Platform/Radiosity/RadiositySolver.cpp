/*
 * Solves light transport between clusters, one bounce per update, and turns the result into texel
 * colours and probe coefficients. Changes are posted as closures that run one after another, on a
 * worker thread when multithreaded and inline otherwise. An update first rebuilds what is marked
 * dirty, then runs a bounce pass from m_Prev into m_Next, computes texels and probes from m_Next,
 * and last swaps the two. The bounce and texel passes are cut into chunks that the thread group's
 * threads claim from a shared cursor.
 */
#include "Platform/Radiosity/RadiositySolver.h"

#include "Platform/Radiosity/RadiosityRays.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Radiosity
{
// A bounce that moves no cluster by more than this has converged.
static const float kConvergedChange = 1e-5f;

// Floats per cluster in the cluster state: rgb and a lane that stays zero.
constexpr uint32_t kLanes = 4;

namespace
{
// One cluster's rgb and zero lane. Lane-wise products and sums round as the same scalar
// operations do, so the solver's results are those of one colour at a time.
typedef float Lanes __attribute__((vector_size(16)));

// Copies through memcpy, so p needs no 16-byte alignment but must have four readable floats behind
// it.
inline Lanes Load(const float* p)
{
    Lanes v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

inline void Store(float* p, Lanes v)
{
    std::memcpy(p, &v, sizeof(v));
}
}  // namespace

// Each row's sum of weight x cluster state, in its entries' order, handed to out(row, sum). Four
// rows go side by side over the entries they all have, so that four independent sums hide the
// latency of each addition; every row still adds its own entries in order.
template <typename At, typename Out>
static inline void SumRowsOf(const uint32_t* start, const At* at, const float* weight, uint32_t first, uint32_t last, const float* state,
    Out&& out)
{
    uint32_t r = first;
    for (; r + 4 <= last; r += 4)
    {
        // Rows of 5, 3, 4 and 7 entries share n = 3 steps; the loops after that add the remaining
        // 2, 0, 1 and 4. The values in at are float offsets into state, already multiplied by
        // kLanes.
        const uint32_t b0 = start[r], b1 = start[r + 1], b2 = start[r + 2], b3 = start[r + 3], end = start[r + 4];
        const uint32_t n = std::min(std::min(b1 - b0, b2 - b1), std::min(b3 - b2, end - b3));
        Lanes s0 = {0, 0, 0, 0}, s1 = s0, s2 = s0, s3 = s0;
        for (uint32_t k = 0; k < n; ++k)
        {
            s0 += weight[b0 + k] * Load(state + at[b0 + k]);
            s1 += weight[b1 + k] * Load(state + at[b1 + k]);
            s2 += weight[b2 + k] * Load(state + at[b2 + k]);
            s3 += weight[b3 + k] * Load(state + at[b3 + k]);
        }
        for (uint32_t e = b0 + n; e != b1; ++e)
            s0 += weight[e] * Load(state + at[e]);
        for (uint32_t e = b1 + n; e != b2; ++e)
            s1 += weight[e] * Load(state + at[e]);
        for (uint32_t e = b2 + n; e != b3; ++e)
            s2 += weight[e] * Load(state + at[e]);
        for (uint32_t e = b3 + n; e != end; ++e)
            s3 += weight[e] * Load(state + at[e]);
        out(r, s0);
        out(r + 1, s1);
        out(r + 2, s2);
        out(r + 3, s3);
    }
    for (; r < last; ++r)
    {
        Lanes sum = {0, 0, 0, 0};
        for (uint32_t e = start[r]; e != start[r + 1]; ++e)
            sum += weight[e] * Load(state + at[e]);
        out(r, sum);
    }
}

// One parallel pass over the bounce or the gather chunks. The cursor only counts up, so each pass
// needs a new Job, and the Job must outlive the threads' work on it.
struct CpuUpdateManager::Job
{
    CpuUpdateManager* manager;
    bool gather;
    uint32_t chunkCount;
    std::atomic<uint32_t> cursor{0};
};

// Claims the next chunk and works it off; false once none are left. fetch_add gives each chunk to
// one caller, and relaxed order is enough because the cursor publishes no other data. With 10
// chunks and 4 threads the cursor ends at 14, since each thread overshoots once.
bool ExecuteTask(void* job, void* cursor)
{
    CpuUpdateManager::Job* j = static_cast<CpuUpdateManager::Job*>(job);
    std::atomic<uint32_t>* next = static_cast<std::atomic<uint32_t>*>(cursor);
    const uint32_t chunk = next->fetch_add(1, std::memory_order_relaxed);
    if (chunk >= j->chunkCount)
        return false;
    if (j->gather)
        j->manager->GatherChunk(chunk);
    else
        j->manager->BounceChunk(chunk);
    return true;
}

// ---- BasicThreadGroup

BasicThreadGroup::BasicThreadGroup(int threads) : m_Count(threads < 1 ? 1 : threads) {}

BasicThreadGroup::~BasicThreadGroup()
{
    Stop();
}

void BasicThreadGroup::Release()
{
    Delete(this, "BasicThreadGroup");
}

void BasicThreadGroup::Start()
{
    Stop();
    m_Quit = false;
    for (int i = 0; i < m_Count; ++i)
        m_Threads.emplace_back([this, i] { Loop(i); });
}

// m_Quit is set under the mutex so that a thread about to sleep cannot miss the wake-up. The joins
// happen with the mutex free, because a woken thread has to take it to leave.
void BasicThreadGroup::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Quit = true;
    }
    m_Wake.notify_all();
    for (std::thread& t : m_Threads)
        t.join();
    m_Threads.clear();
}

// Hands tasks[i] to thread i and blocks until all have finished, so the array may live on the
// caller's stack. It must hold at least m_Count records, and the threads must have been started,
// or the wait never ends. Raising the generation is what marks the work as new.
void BasicThreadGroup::Execute(TaskRecord* tasks)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Tasks = tasks;
    m_Running = m_Count;
    ++m_Generation;
    m_Wake.notify_all();
    m_Done.wait(lock, [this] { return m_Running == 0; });
    m_Tasks = nullptr;
}

void BasicThreadGroup::Loop(int index)
{
    // The last generation this thread has served; it keeps a spurious wake-up from running the
    // same tasks twice.
    uint64_t seen = 0;
    for (;;)
    {
        TaskRecord task;
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            m_Wake.wait(lock, [&] { return m_Quit || m_Generation != seen; });
            if (m_Quit)
                return;
            seen = m_Generation;
            // A copy, so the task is read under the mutex and worked on without it.
            task = m_Tasks[index];
        }
        while ((task.stop == nullptr || !task.stop->ShouldStop()) && ExecuteTask(task.job, task.cursor))
        {
        }
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (--m_Running == 0)
            m_Done.notify_all();
    }
}

// ---- CpuSystem

CpuSystem::CpuSystem(const SystemCore* core, const InputWorkspace* input, const VisibilityData* visibility,
    const MaterialData* materials, uint32_t outputMask)
    : m_Core(core), m_Input(input), m_Visibility(visibility), m_OutputMask(outputMask)
{
    // Materials are copied so that they can change later, and only when their count matches the
    // core's clusters; a block of another size is ignored as a whole. The core, input and
    // visibility blocks are kept as pointers and must outlive the system.
    m_ClusterCount = core->clusterCount;
    if (m_Materials.Resize(m_ClusterCount) && materials != nullptr && materials->clusters.Size() == m_ClusterCount)
        for (uint32_t i = 0; i < m_ClusterCount; ++i)
            m_Materials[i] = materials->clusters[i];
    m_TexelValues.Resize(core->texels.Size() * 3);
}

CpuSystem::~CpuSystem()
{
    for (OutputSlot& slot : m_Outputs)
    {
        if (slot.texture != nullptr)
            slot.texture->Release();
        slot.texture = nullptr;
    }
}

// Gives no texture, in which case WriteOutputs skips the slot and the colours stay readable
// through GetTexelValue.
IGpuTexture* CpuSystem::CreateOutputTexture(int, int)
{
    return nullptr;
}

void CpuSystem::MarkUpdatedOutputs()
{
    for (OutputSlot& slot : m_Outputs)
        slot.updated = false;
}

// Asks for a texture for each kind whose bit is set in the mask, so a mask of 3 means kinds 0 and
// 1. The flag makes later calls do nothing, which keeps the held textures from being overwritten.
void CpuSystem::CreateOutputs()
{
    if (m_OutputsCreated)
        return;
    m_OutputsCreated = true;
    for (int kind = 0; kind < kOutputKinds; ++kind)
        if (m_OutputMask & (1u << kind))
            m_Outputs[kind].texture = CreateOutputTexture(kind, kOutputFormatRGBA8);
}

void CpuSystem::GetTexelValue(uint32_t texel, float rgb[3]) const
{
    for (int c = 0; c < 3; ++c)
        rgb[c] = texel < m_Core->texels.Size() ? m_TexelValues[texel * 3 + c] : 0.0f;
}

ProbeSet::ProbeSet(const ProbeSetCore* core, float* output, uint32_t outputProbes)
    : m_Core(core), m_Output(output), m_OutputProbes(outputProbes)
{
}

// ---- CpuUpdateManager

CpuUpdateManager::CpuUpdateManager(const UpdateManagerProperties& properties) : m_Properties(properties)
{
    if (m_Properties.threadGroup != nullptr)
        m_Properties.threadGroup->Start();
    if (m_Properties.multithreaded)
        m_Thread = std::thread([this] { WorkerLoop(); });
}

CpuUpdateManager::~CpuUpdateManager()
{
    Shutdown();
}

void CpuUpdateManager::Release()
{
    Delete(this, "CpuUpdateManager");
}

// The worker runs what is still queued before it exits, so systems whose addition was pending are
// in the lists and get deleted here. Only after the join is it certain that no command uses a
// system or the thread group. A second call finds nothing left to do.
void CpuUpdateManager::Shutdown()
{
    if (m_Thread.joinable())
    {
        {
            std::lock_guard<std::mutex> lock(m_QueueMutex);
            m_Quit = true;
        }
        m_QueueWake.notify_all();
        m_Thread.join();
    }
    for (SystemState& state : m_Systems)
        Delete(state.system, "CpuSystem");
    m_Systems.clear();
    for (ProbeState& state : m_ProbeSets)
        Delete(state.probeSet, "ProbeSet");
    m_ProbeSets.clear();
    m_AddedSystems.clear();
    m_AddedProbeSets.clear();
    if (m_Properties.threadGroup != nullptr)
    {
        m_Properties.threadGroup->Stop();
        m_Properties.threadGroup->Release();
        m_Properties.threadGroup = nullptr;
    }
}

// Runs fn at once when not multithreaded, else queues it in order. As it may run after the caller
// has returned, closures capture values, and pointers they carry must stay valid until then.
void CpuUpdateManager::Post(std::function<void()> fn)
{
    if (!m_Properties.multithreaded)
    {
        fn();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_QueueMutex);
        m_Queue.push_back(std::move(fn));
    }
    m_QueueWake.notify_one();
}

void CpuUpdateManager::WorkerLoop()
{
    std::unique_lock<std::mutex> lock(m_QueueMutex);
    for (;;)
    {
        m_QueueWake.wait(lock, [this] { return m_Quit || !m_Queue.empty(); });
        if (m_Queue.empty())
            return;  // quitting with nothing queued
        std::function<void()> fn = std::move(m_Queue.front());
        m_Queue.pop_front();
        // Set before the mutex is let go, or Flush could see an empty queue while the last command
        // is still running.
        m_Executing = true;
        lock.unlock();
        fn();
        lock.lock();
        m_Executing = false;
        if (m_Queue.empty())
            m_QueueDone.notify_all();
    }
}

// Waits until the queue is empty and no command is running. Called from within a command on the
// worker, it would wait for itself for ever.
void CpuUpdateManager::Flush()
{
    if (!m_Properties.multithreaded)
        return;
    std::unique_lock<std::mutex> lock(m_QueueMutex);
    m_QueueDone.wait(lock, [this] { return m_Queue.empty() && !m_Executing; });
}

// Busy while the updates asked for outnumber those finished. Other commands do not count, so
// waiting for them takes Flush.
bool CpuUpdateManager::IsBusy()
{
    return m_Completed.load(std::memory_order_acquire) < m_Requested.load(std::memory_order_acquire);
}

void CpuUpdateManager::EnqueueCommand(std::function<void()> fn)
{
    Post(std::move(fn));
}

void CpuUpdateManager::Update()
{
    m_Requested.fetch_add(1, std::memory_order_acq_rel);
    Post([this] {
        RunUpdate();
        m_Completed.fetch_add(1, std::memory_order_acq_rel);
    });
}

CpuSystem* CpuUpdateManager::CreateSystem(const SystemCore* core, const InputWorkspace* input,
    const VisibilityData* visibility, const MaterialData* materials, uint32_t outputMask)
{
    return New<CpuSystem>("CpuSystem", core, input, visibility, materials, outputMask);
}

// Returns null unless the blocks belong together: the same system, one geometry record and one
// bounce row per cluster, and the system itself as first visibility dependency. BounceChunk relies
// on the row count when it indexes by cluster. Materials may be null.
CpuSystem* CpuUpdateManager::AllocateSystem(const SystemCore* core, const InputWorkspace* input,
    const VisibilityData* visibility, const MaterialData* materials, uint32_t outputMask)
{
    if (core == nullptr || input == nullptr || visibility == nullptr)
        return nullptr;
    if (input->system != core->system || visibility->system != core->system ||
        input->clusters.Size() != core->clusterCount || visibility->bounce.RowCount() != core->clusterCount ||
        visibility->dependencies.Size() == 0 || visibility->dependencies[0] != core->system)
        return nullptr;
    CpuSystem* system = CreateSystem(core, input, visibility, materials, outputMask);
    if (system == nullptr)
        return nullptr;
    system->CreateOutputs();
    return system;
}

// Takes ownership when it returns true; after a false the system is still the caller's.
// m_AddedSystems is the calling side's own record, apart from m_Systems, so a duplicate guid is
// refused at once without waiting for the worker.
bool CpuUpdateManager::AddSystem(CpuSystem* system)
{
    if (system == nullptr)
        return false;
    const Guid guid = system->GetGuid();
    if (std::find(m_AddedSystems.begin(), m_AddedSystems.end(), guid) != m_AddedSystems.end())
        return false;
    m_AddedSystems.push_back(guid);
    Post([this, system] {
        SystemState state;
        state.system = system;
        m_Systems.push_back(std::move(state));
        m_ResolveDirty = true;
    });
    return true;
}

// The deletion is queued behind earlier commands that may still use the system. Later systems move
// down by one in m_Systems, so Resolve has to renumber chunks and clusters before the next pass.
void CpuUpdateManager::RemoveSystem(const Guid& guid)
{
    std::vector<Guid>::iterator it = std::find(m_AddedSystems.begin(), m_AddedSystems.end(), guid);
    if (it == m_AddedSystems.end())
        return;
    m_AddedSystems.erase(it);
    Post([this, guid] {
        for (size_t i = 0; i < m_Systems.size(); ++i)
            if (m_Systems[i].system->GetGuid() == guid)
            {
                Delete(m_Systems[i].system, "CpuSystem");
                m_Systems.erase(m_Systems.begin() + static_cast<std::ptrdiff_t>(i));
                m_ResolveDirty = true;
                return;
            }
    });
}

// The output array gets 12 floats per probe at each update and must stay alive as long as the set
// does. outputProbes is its size in probes; fewer than the core has gives null.
ProbeSet* CpuUpdateManager::AllocateProbeSet(const ProbeSetCore* core, float* output, uint32_t outputProbes)
{
    if (core == nullptr || output == nullptr || core->ProbeCount() > outputProbes)
        return nullptr;
    return New<ProbeSet>("ProbeSet", core, output, outputProbes);
}

bool CpuUpdateManager::AddProbeSet(ProbeSet* probeSet)
{
    if (probeSet == nullptr)
        return false;
    const Guid guid = probeSet->GetGuid();
    if (std::find(m_AddedProbeSets.begin(), m_AddedProbeSets.end(), guid) != m_AddedProbeSets.end())
        return false;
    m_AddedProbeSets.push_back(guid);
    Post([this, probeSet] {
        ProbeState state;
        state.probeSet = probeSet;
        m_ProbeSets.push_back(std::move(state));
        m_ResolveDirty = true;
    });
    return true;
}

void CpuUpdateManager::RemoveProbeSet(const Guid& guid)
{
    std::vector<Guid>::iterator it = std::find(m_AddedProbeSets.begin(), m_AddedProbeSets.end(), guid);
    if (it == m_AddedProbeSets.end())
        return;
    m_AddedProbeSets.erase(it);
    // No new Resolve is needed, since nothing else refers to a probe set by its index.
    Post([this, guid] {
        for (size_t i = 0; i < m_ProbeSets.size(); ++i)
            if (m_ProbeSets[i].probeSet->GetGuid() == guid)
            {
                Delete(m_ProbeSets[i].probeSet, "ProbeSet");
                m_ProbeSets.erase(m_ProbeSets.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
    });
}

// For a system that is not added; an added one is deleted by RemoveSystem or Shutdown.
void CpuUpdateManager::ReleaseSystem(CpuSystem* system)
{
    Delete(system, "CpuSystem");
}

void CpuUpdateManager::ReleaseProbeSet(ProbeSet* probeSet)
{
    Delete(probeSet, "ProbeSet");
}

// The target may be a system or a probe set, and must have been added before. Only the guid is
// stored; each update looks it up, so the environment itself may arrive later.
void CpuUpdateManager::SetEnvironmentParameter(const Guid& target, const Guid& environment)
{
    Post([this, target, environment] {
        for (SystemState& state : m_Systems)
            if (state.system->GetGuid() == target)
                state.system->m_Environment = environment;
        for (ProbeState& state : m_ProbeSets)
            if (state.probeSet->GetGuid() == target)
                state.probeSet->m_Environment = environment;
    });
}

// Adds the light or replaces the one with the same guid. The direct light is marked for a full
// rebuild, and pendingUpdates marks the systems as unsettled until RunUpdate sees their change
// fall to kConvergedChange.
void CpuUpdateManager::UpdateLight(const InputLight& light)
{
    Post([this, light] {
        auto it = std::find_if(m_Lights.begin(), m_Lights.end(), [&](const InputLight& l) { return l.guid == light.guid; });
        if (it != m_Lights.end())
            *it = light;
        else
            m_Lights.push_back(light);
        m_DirectDirty = true;
        for (SystemState& state : m_Systems)
            state.system->pendingUpdates.store(1, std::memory_order_relaxed);
    });
}

void CpuUpdateManager::RemoveLight(const Guid& guid)
{
    Post([this, guid] {
        const size_t before = m_Lights.size();
        m_Lights.erase(std::remove_if(m_Lights.begin(), m_Lights.end(), [&](const InputLight& l) { return l.guid == guid; }),
            m_Lights.end());
        if (m_Lights.size() == before)
            return;
        m_DirectDirty = true;
        for (SystemState& state : m_Systems)
            state.system->pendingUpdates.store(1, std::memory_order_relaxed);
    });
}

// Texels are four floats each, the fourth unused, face after face: at resolution 2 a face takes 16
// floats and face 1 starts at float 16. The averages are taken on the calling thread, so the array
// may be freed on return.
bool CpuUpdateManager::UpdateEnvironment(const Guid& guid, int resolution, const float* texels)
{
    if (resolution < 1 || texels == nullptr)
        return false;
    // Each face's average is all the solver reads, so only those travel.
    EnvironmentRecord record;
    record.guid = guid;
    const size_t perFace = static_cast<size_t>(resolution) * static_cast<size_t>(resolution);
    for (int f = 0; f < kEnvironmentFaces; ++f)
    {
        double sum[3] = {0, 0, 0};
        const float* face = texels + static_cast<size_t>(f) * perFace * 4;
        for (size_t t = 0; t < perFace; ++t)
            for (int k = 0; k < 3; ++k)
                sum[k] += face[t * 4 + static_cast<size_t>(k)];
        for (int k = 0; k < 3; ++k)
        {
            const float v = static_cast<float>(sum[k] / static_cast<double>(perFace));
            // A NaN let in here would pass through the bounces from cluster to cluster and stay in
            // m_Prev.
            record.faces[f][k] = std::isfinite(v) ? v : 0.0f;
        }
    }
    Post([this, record] {
        auto it = std::find_if(m_Environments.begin(), m_Environments.end(), [&](const EnvironmentRecord& e) { return e.guid == record.guid; });
        if (it != m_Environments.end())
            *it = record;
        else
            m_Environments.push_back(record);
    });
    return true;
}

void CpuUpdateManager::ClearEnvironment(const Guid& guid)
{
    Post([this, guid] {
        m_Environments.erase(std::remove_if(m_Environments.begin(), m_Environments.end(),
                                 [&](const EnvironmentRecord& e) { return e.guid == guid; }),
            m_Environments.end());
    });
}

void CpuUpdateManager::EnvironmentChanged()
{
    Post([this] {
        for (SystemState& state : m_Systems)
            state.system->pendingUpdates.store(1, std::memory_order_relaxed);
    });
}

// Writes three floats per cluster, or leaves out empty for a system that is not added. When
// multithreaded the worker fills out, so it must stay alive and unread until Flush returns.
void CpuUpdateManager::CopyInputLighting(const Guid& system, std::vector<float>* out)
{
    Post([this, system, out] {
        out->clear();
        // Resolve comes first: it assigns the cluster offsets and marks the direct light dirty.
        if (m_ResolveDirty)
            Resolve();
        if (m_DirectDirty)
            ComputeDirectLight();
        for (SystemState& state : m_Systems)
            if (state.system->GetGuid() == system)
            {
                const float* first = m_Direct.data() + static_cast<size_t>(state.system->m_ClusterOffset) * kLanes;
                for (uint32_t c = 0; c < state.system->m_ClusterCount; ++c)
                    out->insert(out->end(), first + static_cast<size_t>(c) * kLanes, first + static_cast<size_t>(c) * kLanes + 3);
            }
    });
}

int CpuUpdateManager::GetLightCount()
{
    return static_cast<int>(m_Lights.size());
}

int CpuUpdateManager::GetEnvironmentCount()
{
    return static_cast<int>(m_Environments.size());
}

// The direct light of every light on every cluster's centre, shadowed by all clusters of the
// systems the solver holds.
void CpuUpdateManager::ComputeDirectLight()
{
    std::vector<float> corners;
    for (SystemState& state : m_Systems)
    {
        const InputWorkspace* input = state.system->m_Input;
        for (size_t c = 0; input != nullptr && c < input->clusters.Size(); ++c)
            for (int k = 0; k < 4; ++k)
                corners.insert(corners.end(), input->clusters[c].corners[k], input->clusters[c].corners[k] + 3);
    }
    // Twelve floats make one quad. The clusters of all systems go in before any light is computed,
    // so one system can shadow another.
    const RayScene occluders(corners.data(), corners.size() / 12);
    m_Direct.assign(m_Prev.size(), 0.0f);
    for (SystemState& state : m_Systems)
    {
        CpuSystem& s = *state.system;
        const InputWorkspace* input = s.m_Input;
        for (uint32_t c = 0; input != nullptr && c < s.m_ClusterCount && c < input->clusters.Size(); ++c)
        {
            const ClusterGeometry& g = input->clusters[c];
            float* rgb = m_Direct.data() + static_cast<size_t>(s.m_ClusterOffset + c) * kLanes;
            for (const InputLight& light : m_Lights)
                AddDirectLight(light, g.centre, g.normal, &occluders, rgb);
        }
    }
    m_DirectDirty = false;
}

// Runs at each update, as environments change without marking anything dirty; the threads of both
// passes then only read the copies. A system whose environment is unknown keeps the cleared zeros,
// that is, black.
void CpuUpdateManager::ResolveEnvironments()
{
    for (SystemState& state : m_Systems)
    {
        std::memset(state.environment, 0, sizeof(state.environment));
        for (const EnvironmentRecord& e : m_Environments)
            if (e.guid == state.system->m_Environment)
                for (int f = 0; f < kEnvironmentFaces; ++f)
                    std::memcpy(state.environment[f], e.faces[f], sizeof(e.faces[f]));
    }
}

// Averages the texels of each cluster into its new material. True says only that the images fit
// the core's albedo map; the change takes effect if the system is in m_Systems when the command
// runs.
bool CpuUpdateManager::SetMaterialImages(CpuSystem& system, const uint8_t* albedo, const uint8_t* emission, int width, int height)
{
    const SystemCore& core = *system.GetCore();
    if (albedo == nullptr || emission == nullptr || (core.sections & kCoreSectionAlbedoClusters) == 0 || width <= 0 || height <= 0 ||
        static_cast<uint32_t>(width) != core.albedoWidth || static_cast<uint32_t>(height) != core.albedoHeight ||
        core.albedoClusters.Size() != static_cast<size_t>(width) * static_cast<size_t>(height))
        return false;
    const uint32_t clusters = core.clusterCount;
    std::vector<double> sums(static_cast<size_t>(clusters) * 6, 0.0);
    std::vector<uint32_t> counts(clusters, 0);
    for (size_t t = 0; t < core.albedoClusters.Size(); ++t)
    {
        const uint32_t c = core.albedoClusters[t];
        // Texels of no cluster and those with zero albedo alpha count neither for the albedo nor
        // for the emission.
        if (c == kNoCluster || c >= clusters || albedo[t * 4 + 3] == 0)
            continue;
        for (int k = 0; k < 3; ++k)
        {
            // Averaging is done on linear values: bytes 0 and 255 average to 0.5, where the mean
            // of the bytes would come out much darker.
            sums[c * 6 + static_cast<size_t>(k)] += GammaToLinearSpace(static_cast<float>(albedo[t * 4 + static_cast<size_t>(k)]) / 255.0f);
            sums[c * 6 + 3 + static_cast<size_t>(k)] += GammaToLinearSpace(static_cast<float>(emission[t * 4 + static_cast<size_t>(k)]) / 255.0f);
        }
        ++counts[c];
    }
    std::vector<std::pair<uint32_t, ClusterMaterial>> changed;
    // A cluster for which no texel counted keeps its present material, which also avoids a
    // division by zero.
    for (uint32_t c = 0; c < clusters; ++c)
        if (counts[c] > 0)
        {
            ClusterMaterial m;
            for (int k = 0; k < 3; ++k)
            {
                m.albedo[k] = static_cast<float>(sums[c * 6 + static_cast<size_t>(k)] / counts[c]);
                m.emission[k] = static_cast<float>(sums[c * 6 + 3 + static_cast<size_t>(k)] / counts[c]);
            }
            changed.emplace_back(c, m);
        }
    CpuSystem* target = &system;
    Post([this, target, changed] {
        // Compares pointers only, because the system may have been deleted while the command was
        // queued.
        for (SystemState& state : m_Systems)
            if (state.system == target)
            {
                for (const auto& entry : changed)
                    if (entry.first < target->m_Materials.Size())
                        target->m_Materials[entry.first] = entry.second;
                target->pendingUpdates.store(1, std::memory_order_relaxed);
                m_ResolveDirty = true;
            }
    });
    return true;
}

// Marks one system by its place in m_Systems, or all of them for a negative number; a number past
// the end marks none.
void CpuUpdateManager::EnqueueIntegerCommand(int32_t system)
{
    Post([this, system] {
        for (size_t i = 0; i < m_Systems.size(); ++i)
            if (system < 0 || static_cast<size_t>(system) == i)
                m_Systems[i].system->pendingUpdates.store(1, std::memory_order_relaxed);
        m_ResolveDirty = true;
    });
}

bool CpuUpdateManager::SetWorkerProperties(const WorkerProperties& properties)
{
    // Written this way round so that NaN is refused as well as zero and negatives.
    if (!(properties.weight > 0.0f))
        return false;
    Post([this, properties] { m_Worker = properties; });
    return true;
}

int CpuUpdateManager::GetSystemCount()
{
    return static_cast<int>(m_Systems.size());
}

CpuSystem* CpuUpdateManager::GetSystem(int index)
{
    return index >= 0 && static_cast<size_t>(index) < m_Systems.size() ? m_Systems[static_cast<size_t>(index)].system : nullptr;
}

// Turns the blocks' dependency references into indices of the cluster state; references to
// systems that are not added, or past their clusters, are dropped.
void CpuUpdateManager::Resolve()
{
    std::vector<float> oldPrev;
    oldPrev.swap(m_Prev);
    uint32_t total = 0;
    for (SystemState& state : m_Systems)
        total += state.system->m_ClusterCount;
    m_Prev.assign(static_cast<size_t>(total) * kLanes, 0.0f);
    m_Next.assign(static_cast<size_t>(total) * kLanes, 0.0f);
    m_Emission.assign(static_cast<size_t>(total) * kLanes, 0.0f);
    m_Albedo.assign(static_cast<size_t>(total) * kLanes, 0.0f);

    // Systems that were solved before keep their clusters' light.
    uint32_t offset = 0;
    for (size_t i = 0; i < m_Systems.size(); ++i)
    {
        CpuSystem& s = *m_Systems[i].system;
        // A system new to the solver still has the offset UINT32_MAX and starts dark. If a system
        // of 100 clusters at offset 0 has been removed, the next one's light moves from offset 100
        // to 0.
        if (s.m_ClusterOffset != UINT32_MAX && oldPrev.size() >= (static_cast<size_t>(s.m_ClusterOffset) + s.m_ClusterCount) * kLanes)
            std::memcpy(m_Prev.data() + static_cast<size_t>(offset) * kLanes, oldPrev.data() + static_cast<size_t>(s.m_ClusterOffset) * kLanes,
                static_cast<size_t>(s.m_ClusterCount) * kLanes * sizeof(float));
        s.m_ClusterOffset = offset;
        for (uint32_t c = 0; c < s.m_ClusterCount; ++c)
            for (int k = 0; k < 3; ++k)
            {
                m_Albedo[(offset + c) * kLanes + k] = s.m_Materials[c].albedo[k];
                m_Emission[(offset + c) * kLanes + k] = s.m_Materials[c].emission[k];
            }
        offset += s.m_ClusterCount;
    }

    auto find = [this](const Guid& guid) -> CpuSystem* {
        for (SystemState& state : m_Systems)
            if (state.system->GetGuid() == guid)
                return state.system;
        return nullptr;
    };
    // Offsets fit 16 bits up to 16384 clusters: the last one then starts at 16383 x 4 = 65532. The
    // narrow form halves the index memory the inner loops read.
    m_NarrowAt = static_cast<uint64_t>(total) * kLanes <= 65536;
    auto resolveRows = [&](const KitArray<Guid>& deps, const SparseRows& rows, Rows& out) {
        std::vector<CpuSystem*> targets(deps.Size());
        for (size_t d = 0; d < deps.Size(); ++d)
            targets[d] = find(deps[d]);
        out.start.assign(static_cast<size_t>(rows.RowCount()) + 1, 0);
        out.weight.clear();
        out.narrowAt.clear();
        out.wideAt.clear();
        out.weight.reserve(rows.entries.Size());
        if (m_NarrowAt)
            out.narrowAt.reserve(rows.entries.Size());
        else
            out.wideAt.reserve(rows.entries.Size());
        for (uint32_t r = 0; r < rows.RowCount(); ++r)
        {
            // Taken from the output's size, not from the source rows, because dropped entries make
            // the rows shorter.
            out.start[r] = static_cast<uint32_t>(out.weight.size());
            for (uint32_t e = rows.rowStart[r]; e < rows.rowStart[r + 1]; ++e)
            {
                const WeightEntry& entry = rows.entries[e];
                CpuSystem* target = targets[entry.dependency];
                if (target == nullptr || entry.cluster >= target->m_ClusterCount || !std::isfinite(entry.weight))
                    continue;
                // Cluster 7 of a system at offset 100 gives (100 + 7) x 4 = 428.
                const uint32_t at = (target->m_ClusterOffset + entry.cluster) * kLanes;
                out.weight.push_back(entry.weight);
                if (m_NarrowAt)
                    out.narrowAt.push_back(static_cast<uint16_t>(at));
                else
                    out.wideAt.push_back(at);
            }
        }
        out.start[rows.RowCount()] = static_cast<uint32_t>(out.weight.size());
    };

    m_BounceChunks.clear();
    m_GatherChunks.clear();
    // A second loop, because a row may point into any system and all offsets must be final before
    // the rows are resolved.
    for (size_t i = 0; i < m_Systems.size(); ++i)
    {
        SystemState& state = m_Systems[i];
        CpuSystem& s = *state.system;
        resolveRows(s.m_Visibility->dependencies, s.m_Visibility->bounce, state.bounce);
        resolveRows(s.m_Core->dependencies, s.m_Core->gather, state.gather);
        for (uint32_t c = 0; c < s.m_ClusterCount; c += kTaskChunk)
            m_BounceChunks.emplace_back(static_cast<uint32_t>(i), c);
        for (uint32_t t = 0; t < s.m_Core->texels.Size(); t += kTaskChunk)
            m_GatherChunks.emplace_back(static_cast<uint32_t>(i), t);
    }
    m_ChunkChange.assign(m_BounceChunks.size(), 0.0f);
    // The direct light is laid out by cluster offset and shadowed by the systems present, both of
    // which may have changed.
    m_DirectDirty = true;

    for (ProbeState& state : m_ProbeSets)
    {
        const ProbeSetCore& core = *state.probeSet->m_Core;
        state.start.assign(static_cast<size_t>(core.ProbeCount()) + 1, 0);
        state.entries.clear();
        for (uint32_t p = 0; p < core.ProbeCount(); ++p)
        {
            state.start[p] = static_cast<uint32_t>(state.entries.size());
            for (uint32_t e = core.rowStart[p]; e < core.rowStart[p + 1]; ++e)
            {
                const ProbeWeight& w = core.entries[e];
                CpuSystem* target = find(core.dependencies[w.dependency]);
                if (target == nullptr || w.cluster >= target->m_ClusterCount)
                    continue;
                // Here the cluster index is stored without the factor kLanes, which RunUpdate
                // applies; the entries of Rows have it included.
                ProbeResolved r{target->m_ClusterOffset + w.cluster, {w.harmonics[0], w.harmonics[1], w.harmonics[2], w.harmonics[3]}};
                state.entries.push_back(r);
            }
        }
        state.start[core.ProbeCount()] = static_cast<uint32_t>(state.entries.size());
    }
    m_ResolveDirty = false;
}

template <typename Out>
void CpuUpdateManager::SumRows(const Rows& rows, uint32_t first, uint32_t last, const float* state, Out&& out) const
{
    if (m_NarrowAt)
        SumRowsOf(rows.start.data(), rows.narrowAt.data(), rows.weight.data(), first, last, state, out);
    else
        SumRowsOf(rows.start.data(), rows.wideAt.data(), rows.weight.data(), first, last, state, out);
}

// Reads from the whole of m_Prev but writes just its own rows of m_Next and its own slot of
// m_ChunkChange, so chunks can run on several threads without a lock and in any order.
void CpuUpdateManager::BounceChunk(uint32_t chunk)
{
    const std::pair<uint32_t, uint32_t> at = m_BounceChunks[chunk];
    SystemState& state = m_Systems[at.first];
    const uint32_t last = std::min(at.second + kTaskChunk, state.system->m_ClusterCount);
    const uint32_t base = state.system->m_ClusterOffset;
    const float bounceScale = m_Worker.bounceScale;
    const float* prev = m_Prev.data();
    float* next = m_Next.data();
    const float* direct = m_Direct.data();
    const float* emission = m_Emission.data();
    const float* albedo = m_Albedo.data();
    const InputWorkspace& input = *state.system->m_Input;
    Lanes environment[kEnvironmentFaces];
    for (int f = 0; f < kEnvironmentFaces; ++f)
        environment[f] = Load(state.environment[f]);
    float change = 0.0f;
    SumRows(state.bounce, at.second, last, prev, [&](uint32_t c, Lanes sum) {
        const size_t g = static_cast<size_t>(base + c) * kLanes;
        Lanes incoming = Load(direct + g);
        if (c < input.clusters.Size())
            for (int f = 0; f < kEnvironmentFaces; ++f)
                incoming += input.clusters[c].environment[f] * environment[f];
        // With emission 0.1, albedo 0.5, incoming 0.4, sum 0.2 and bounceScale 1 the value is 0.1
        // + 0.5 x (0.4 + 0.2) = 0.4. The fourth lane stays zero because emission and albedo are
        // zero there.
        const Lanes value = Load(emission + g) + Load(albedo + g) * (incoming + bounceScale * sum);
        Store(next + g, value);
        for (int k = 0; k < 3; ++k)
            change = std::max(change, std::fabs(value[k] - prev[g + static_cast<size_t>(k)]));
    });
    m_ChunkChange[chunk] = change;
}

// Turns the cluster light into texel colours. It reads m_Next, so the outputs show the bounce just
// made, and the bounce pass must be complete because a texel can draw on clusters of other
// systems.
void CpuUpdateManager::GatherChunk(uint32_t chunk)
{
    const std::pair<uint32_t, uint32_t> at = m_GatherChunks[chunk];
    SystemState& state = m_Systems[at.first];
    CpuSystem& s = *state.system;
    const uint32_t last = std::min<uint32_t>(at.second + kTaskChunk, static_cast<uint32_t>(s.m_Core->texels.Size()));
    const float scale = m_Worker.indirectOutputScale;
    // The environment each texel sees past the scene, by its six face fractions.
    const float* fractions = (s.m_Core->sections & kCoreSectionEnvironment) != 0 &&
            s.m_Core->environment.Size() > 0 &&
            s.m_Core->environment.Size() >= static_cast<size_t>(s.m_Core->texels.Size()) * kEnvironmentFaces
        ? &s.m_Core->environment[0]
        : nullptr;
    Lanes environment[kEnvironmentFaces];
    for (int f = 0; f < kEnvironmentFaces; ++f)
        environment[f] = Load(state.environment[f]);
    float* values = s.m_TexelValues.Data();
    SumRows(state.gather, at.second, last, m_Next.data(), [&](uint32_t t, Lanes sum) {
        if (fractions != nullptr)
            for (int f = 0; f < kEnvironmentFaces; ++f)
                sum += fractions[static_cast<size_t>(t) * kEnvironmentFaces + static_cast<size_t>(f)] * environment[f];
        const Lanes scaled = scale * sum;
        for (int k = 0; k < 3; ++k)
            values[static_cast<size_t>(t) * 3 + static_cast<size_t>(k)] = scaled[k];
    });
    WriteOutputs(state, at.second, last);
}

// Encodes the texels from first up to, not including, last into the textures of kinds 0 and 1,
// both with the same colour. A slot without a texture, updater or pixels is passed over.
void CpuUpdateManager::WriteOutputs(SystemState& state, uint32_t first, uint32_t last)
{
    CpuSystem& s = *state.system;
    for (int kind = 0; kind < 2; ++kind)
    {
        IGpuTexture* texture = s.m_Outputs[kind].texture;
        IGpuTextureUpdater* updater = texture != nullptr ? texture->GetUpdater() : nullptr;
        uint8_t* pixels = updater != nullptr ? updater->GetPixels() : nullptr;
        if (pixels == nullptr)
            continue;
        const int pitch = updater->GetRowPitch();
        const bool gamma = updater->GetColourSpace() == kColourSpaceGamma;
        for (uint32_t t = first; t < last; ++t)
        {
            float rgb[3];
            for (int k = 0; k < 3; ++k)
            {
                rgb[k] = s.m_TexelValues[t * 3 + k];
                if (gamma)
                    rgb[k] = LinearToGammaSpace(rgb[k]);
            }
            const TexelPosition& p = s.m_Core->texels[t];
            // Four bytes per pixel: texel (3, 2) at a pitch of 256 lies at 2 x 256 + 3 x 4 = 524.
            EncodeRGBM(rgb, kRGBMRange, pixels + static_cast<ptrdiff_t>(p.y) * pitch + p.x * 4);
        }
    }
}

// Returns when all chunks are done, so RunUpdate can keep its Job objects on the stack. Without a
// thread group the calling thread does the work.
void CpuUpdateManager::RunJob(Job& job)
{
    if (job.chunkCount == 0)
        return;
    IThreadGroup* group = m_Properties.threadGroup;
    if (group == nullptr)
    {
        while (ExecuteTask(&job, &job.cursor))
        {
        }
        return;
    }
    const int n = std::max(1, group->GetThreadCount());
    std::vector<TaskRecord> tasks(static_cast<size_t>(n), TaskRecord{&job, nullptr, &job.cursor});
    group->Execute(tasks.data());
}

// The order matters: Resolve lays out the arrays, the direct light uses that layout, the bounce
// fills m_Next, and the texels and probes read it.
void CpuUpdateManager::RunUpdate()
{
    if (m_ResolveDirty)
        Resolve();
    if (m_DirectDirty)
        ComputeDirectLight();
    ResolveEnvironments();
    Job bounce;
    bounce.manager = this;
    bounce.gather = false;
    bounce.chunkCount = static_cast<uint32_t>(m_BounceChunks.size());
    RunJob(bounce);
    Job gather;
    gather.manager = this;
    gather.gather = true;
    gather.chunkCount = static_cast<uint32_t>(m_GatherChunks.size());
    RunJob(gather);

    // Convergence per system, from its chunks' largest change.
    std::vector<float>& change = m_SystemChange;
    change.assign(m_Systems.size(), 0.0f);
    // The largest change decides: chunks with 3e-6 and 4e-5 give 4e-5, above kConvergedChange, so
    // the system has not converged.
    for (size_t c = 0; c < m_BounceChunks.size(); ++c)
        change[m_BounceChunks[c].first] = std::max(change[m_BounceChunks[c].first], m_ChunkChange[c]);
    for (size_t i = 0; i < m_Systems.size(); ++i)
    {
        CpuSystem& s = *m_Systems[i].system;
        // A converged update takes one off the count; the test for zero keeps it from dropping
        // below.
        if (change[i] <= kConvergedChange && s.pendingUpdates.load(std::memory_order_relaxed) > 0)
            s.pendingUpdates.fetch_sub(1, std::memory_order_relaxed);
        for (int kind = 0; kind < kOutputKinds; ++kind)
            if (s.m_Outputs[kind].texture != nullptr)
                s.m_Outputs[kind].updated = true;
        s.MarkUpdatedOutputs();
    }

    for (ProbeState& state : m_ProbeSets)
    {
        ProbeSet& set = *state.probeSet;
        const uint32_t probes = set.m_Core->ProbeCount();
        // Probe sets carry no environment fractions: a probe takes the environment's mean as
        // its constant term, as an ambient colour is given (the whole sphere open).
        float ambient[3] = {0, 0, 0};
        // An environment of 0.6 on one of the six faces and black elsewhere gives 0.1.
        for (const EnvironmentRecord& e : m_Environments)
            if (e.guid == set.m_Environment)
                for (int f = 0; f < kEnvironmentFaces; ++f)
                    for (int k = 0; k < 3; ++k)
                        ambient[k] += e.faces[f][k] / kEnvironmentFaces;
        for (uint32_t p = 0; p < probes; ++p)
        {
            // Four coefficients for red, then green, then blue; the constant terms are at 0, 4 and
            // 8.
            float* out = set.m_Output + static_cast<size_t>(p) * 12;
            std::memset(out, 0, 12 * sizeof(float));
            for (uint32_t e = state.start[p]; e < state.start[p + 1]; ++e)
            {
                const ProbeResolved& r = state.entries[e];
                for (int k = 0; k < 3; ++k)
                    for (int h = 0; h < 4; ++h)
                        out[k * 4 + h] += r.harmonics[h] * m_Next[static_cast<size_t>(r.cluster) * kLanes + k];
            }
            for (int k = 0; k < 3; ++k)
                out[k * 4] += ambient[k];
        }
        // Set last with release order, so a reader that sees the flag with acquire order also sees
        // the coefficients.
        set.newOutput.store(true, std::memory_order_release);
    }
    // Swapped only after the gather and the probes have read m_Next. The old light now in m_Next
    // needs no clearing, as the next bounce writes every cluster.
    m_Prev.swap(m_Next);
}
}  // namespace Radiosity
