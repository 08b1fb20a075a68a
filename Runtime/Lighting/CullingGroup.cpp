/*
 * Works out a visibility bit and a distance band for the bounding spheres of script-owned groups,
 * and sends the script what changed. ProcessCullingGroups numbers the spheres of the listed groups
 * in one run, splits that run into job blocks that write the current states, and waits for them.
 * Only then do the groups aimed at the camera compare current with previous states and send the
 * differences. The jobs read spheres and thresholds through plain pointers, so these arrays must
 * stay put until the wait ends.
 */
#include "Runtime/Lighting/CullingGroup.h"

#include <algorithm>

#include "Runtime/BaseClasses/ObjectModelHooks.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Jobs/JobSplit.h"
#include "Runtime/Lighting/SceneCulling.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Transform/Transform.h"

namespace
{
CullingGroupList* s_List = nullptr;

void CreateListCallback(void*) { CreateCullingGroupList(); }
void DestroyListCallback(void*) { DestroyCullingGroupList(); }
InitCleanupRegistrar s_ListRegistrar(&CreateListCallback, &DestroyListCallback);

enum
{
    kModeVisibility = 1,
    kModeDistance = 2,
};

struct GroupEntry
{
    const Vector4f* spheres;
    uint8_t* states;
    int32_t count;
    int32_t mode;
    Vector3f reference;
    const Vector4f* thresholds;
    int32_t bandCount;
    uint8_t keepBeyondLastBand;
    int32_t firstGlobal;  // index of the group's first sphere among all spheres
};

struct CullingGroupJob
{
    std::vector<GroupEntry> groups;
    const CullingParameters* parameters;
    int32_t total;
    int32_t perBlock;
};

// The band is the number of thresholds that the squared centre distance, less the squared radius,
// exceeds. With thresholds 100 and 400, a sphere of radius 5 at distance 15 gives 225 - 25 = 200,
// so band 1.
void DistanceBands(const GroupEntry& g, int32_t begin, int32_t end)
{
    for (int32_t i = begin; i < end; ++i)
    {
        const Vector4f& s = g.spheres[i];
        const Vector3f d = Vector3f(s.x, s.y, s.z) - g.reference;
        const float v = SqrMagnitude(d) - s.w * s.w;
        int32_t band = 0;
        for (int32_t t = 0; t < g.bandCount; ++t)
        {
            if (v > g.thresholds[t].x)
                ++band;
        }
        // This writes the whole byte and so clears the visible bit, which is why bands must be
        // computed before visibility.
        g.states[i] = static_cast<uint8_t>(band & 0x7F);
    }
}

// A block is a range of global sphere numbers, cut here to each group's own range. With 250 per
// block and groups of 200 and 300 spheres, block 1 covers 250 to 500: it skips the first group and
// takes spheres 50 to 300 of the second. Blocks never share a sphere, so their writes to the state
// bytes need no lock.
void CullingGroupBlockJob(void* userData, uint32_t block)
{
    const CullingGroupJob& job = *static_cast<CullingGroupJob*>(userData);
    const int32_t begin = static_cast<int32_t>(block) * job.perBlock;
    const int32_t end = std::min(job.total, begin + job.perBlock);
    for (const GroupEntry& g : job.groups)
    {
        const int32_t from = std::max(begin, g.firstGlobal) - g.firstGlobal;
        const int32_t to = std::min(end, g.firstGlobal + g.count) - g.firstGlobal;
        if (from >= to)
            continue;
        if (g.mode & kModeDistance)
            DistanceBands(g, from, to);
        // A group with bands but another target camera needs no branch here, since DistanceBands
        // has already cleared its visible bit; mode 0 has to clear it itself.
        if (g.mode & kModeVisibility)
            UpdateSphereVisibilityBits(g.spheres, static_cast<uint32_t>(from), static_cast<uint32_t>(to), g.states, *job.parameters, kCullingGroupVisible, true);
        else if (g.mode == 0)
        {
            for (int32_t i = from; i < to; ++i)
                g.states[i] &= static_cast<uint8_t>(~kCullingGroupVisible);
        }
        // A band equal to bandCount lies past the last threshold: with two thresholds, band 2 is
        // beyond both and loses its visible bit.
        if (g.keepBeyondLastBand == 0)
        {
            for (int32_t i = from; i < to; ++i)
            {
                if ((g.states[i] & 0x7F) >= g.bandCount)
                    g.states[i] &= static_cast<uint8_t>(~kCullingGroupVisible);
            }
        }
    }
}

void CullingGroupCleanup(void* userData) { delete static_cast<CullingGroupJob*>(userData); }

// A change from 0x80 to 0x81 (still visible, new band) goes out in the first pass, one from 0x81
// to 0x01 in the second. Each pass makes its call even when it found no change.
void ReportChanges(CullingGroup& group)
{
    std::vector<CullingGroupEvent> events;
    for (int pass = 0; pass < 2; ++pass)
    {
        events.clear();
        for (int32_t i = 0; i < group.sphereCount; ++i)
        {
            const uint8_t now = group.currentStates[static_cast<size_t>(i)];
            uint8_t& before = group.previousStates[static_cast<size_t>(i)];
            if (now == before)
                continue;
            // Spheres visible now go in the first set, every other change in the second.
            if ((pass == 0) != ((now & kCullingGroupVisible) != 0))
                continue;
            events.push_back(CullingGroupEvent{i, before, now, {0, 0}});
            // Writes through to previousStates, so the next report starts from what was sent here.
            before = now;
        }
        SendCullingGroupEvents(group, events.data(), static_cast<int32_t>(events.size()));
    }
}
}

void CreateCullingGroupList()
{
    if (s_List == nullptr)
        s_List = new CullingGroupList();
}

// Frees the list but not the groups in it, which it does not own.
void DestroyCullingGroupList()
{
    delete s_List;
    s_List = nullptr;
}

CullingGroupList* GetCullingGroupList() { return s_List; }

void AddCullingGroupToList(CullingGroup& group)
{
    if (s_List == nullptr || group.listIndex != -1)
        return;
    group.listIndex = static_cast<int32_t>(s_List->size());
    s_List->push_back(&group);
}

void RemoveCullingGroupFromList(CullingGroup& group)
{
    if (s_List == nullptr || group.listIndex < 0 || static_cast<size_t>(group.listIndex) >= s_List->size())
        return;
    // The last group fills the gap, so removal takes constant time but does not keep the order:
    // removing A from A, B, C leaves C, B.
    CullingGroup* last = s_List->back();
    (*s_List)[static_cast<size_t>(group.listIndex)] = last;
    last->listIndex = group.listIndex;
    s_List->pop_back();
    // Must come after last->listIndex is set: when the group is itself the last one, both writes
    // hit the same field and -1 has to win.
    group.listIndex = -1;
}

Vector3f GetCullingGroupReferencePoint(const CullingGroup& group)
{
    if (Transform* t = group.referenceTransform)
        return t->GetWorldPosition();
    return group.referencePosition;
}

void SendCullingGroupEvents(CullingGroup& group, const CullingGroupEvent* events, int32_t count)
{
    const ScriptingHooks* scripting = GetScriptingHooks();
    if (scripting != nullptr && scripting->sendCullingGroupEvents != nullptr)
        scripting->sendCullingGroupEvents(group.scriptHandle, events, count);
}

// A second call does no harm: the index is then -1 and the handles are 0.
void CullingGroup::Destroy()
{
    if (listIndex != -1)
        RemoveCullingGroupFromList(*this);
    const ScriptingHooks* scripting = GetScriptingHooks();
    for (uint32_t* handle : {&scriptHandle, &secondHandle})
    {
        if (*handle != 0 && scripting != nullptr && scripting->gcHandleFree != nullptr)
            scripting->gcHandleFree(*handle);
        *handle = 0;
    }
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    std::vector<uint8_t>().swap(currentStates);
    std::vector<uint8_t>().swap(previousStates);
    std::vector<Vector4f>().swap(thresholds);
    spheres = nullptr;
    sphereCount = 0;
    bandCount = 0;
}

void CullingGroup::FinalizerFailure()
{
    ReportNotDisposed();
    Destroy();
}

void CullingGroup::ReportNotDisposed()
{
    ErrorString("Culling group was not disposed. You have to call Dispose explicitly from the main thread. This will likely result in a crash.");
}

void CullingGroup::SetSpheres(const Vector4f* newSpheres, int32_t count)
{
    spheres = newSpheres;
    sphereCount = count > 0 ? count : 0;
    // As both arrays start at 0, the first report names spheres that are visible or past a
    // threshold, while a hidden sphere in band 0 causes no event.
    currentStates.assign(static_cast<size_t>(sphereCount), 0);
    previousStates.assign(static_cast<size_t>(sphereCount), 0);
}

void CullingGroup::SetBandThresholds(const float* squaredDistances, int32_t count)
{
    thresholds.clear();
    for (int32_t i = 0; i < count; ++i)
        thresholds.push_back(Vector4f(squaredDistances[i], squaredDistances[i], squaredDistances[i], squaredDistances[i]));
    bandCount = static_cast<int32_t>(thresholds.size());
}

void ProcessCullingGroups(CullingGroupList& list, const CullingParameters& camera, int32_t cameraInstanceID, const JobFence& dependency)
{
    if (list.empty())
        return;
    CullingGroupJob* job = new CullingGroupJob();
    job->parameters = &camera;
    int32_t total = 0;
    for (CullingGroup* group : list)
    {
        GroupEntry e{};
        e.spheres = group->spheres;
        e.states = group->currentStates.data();
        e.count = group->sphereCount;
        e.mode = kModeVisibility | (group->bandCount != 0 ? kModeDistance : 0);
        // Groups aimed at another camera still get their bands refreshed, but no visibility test
        // and no report in this pass.
        if (group->targetCamera != cameraInstanceID)
            e.mode &= ~kModeVisibility;
        e.reference = GetCullingGroupReferencePoint(*group);
        e.thresholds = group->thresholds.data();
        e.bandCount = group->bandCount;
        e.keepBeyondLastBand = group->keepBeyondLastBand;
        e.firstGlobal = total;
        total += group->sphereCount;
        job->groups.push_back(e);
    }
    // Without spheres perBlock would be 0 and the division for the used blocks would fail. The job
    // is never scheduled in this case, so it is deleted here.
    if (total == 0)
        delete job;
    else
    {
        job->total = total;
        const uint32_t blocks = ComputeJobBlockCount(static_cast<uint64_t>(total), 256);
        // Rounding up can leave blocks without work: 5 spheres in 4 blocks make 2 per block, so
        // only 3 are used.
        job->perBlock = (total + static_cast<int32_t>(blocks) - 1) / static_cast<int32_t>(blocks);
        const uint32_t used = static_cast<uint32_t>((total + job->perBlock - 1) / job->perBlock);
        JobFence fence;
        ScheduleJobForEachWithDependency(fence, &CullingGroupBlockJob, job, used, dependency, &CullingGroupCleanup);
        // The job holds the address of the camera's parameters and of the state arrays, and the
        // reports below read those states, so the work must be finished here.
        SyncJobFence(fence);
    }
    for (CullingGroup* group : list)
    {
        if (group->targetCamera == cameraInstanceID)
            ReportChanges(*group);
    }
}
