/*
 * Picks the active detail levels of LOD groups from a camera's measured distance and turns them
 * into fade values for renderers. CalculateLODResults drives this for a camera: it collects the
 * managers, has them compute a mask and a fade per group, then drops cameras that stopped
 * rendering. Masks and fades are kept per camera because an animated cross-fade continues from the
 * mask of the previous render. CalculateLODFade relies on the mask layout, in which bit 0 is the
 * finest level.
 */
#include "Runtime/Camera/LODGroupManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Platform/System/PlatformSystem.h"
#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Utilities/HandleAllocator.h"

namespace
{
LODGroupManager* s_Manager;

// Manager indices live for the process: cameras keep per-manager results indexed by them.
HandleAllocator& ManagerIndices()
{
    static HandleAllocator s_Indices(kMemDefault);
    return s_Indices;
}

void CreateManagerAtStartup(void*)
{
    CreateLODGroupManager();
}

void DestroyManagerAtShutdown(void*)
{
    DestroyLODGroupManager();
}

InitCleanupRegistrar s_LODGroupManagerRegistration(&CreateManagerAtStartup, &DestroyManagerAtShutdown, 0, nullptr);

// Fade modes are told apart by bit pattern because -0.0 equals 0.0 in a float comparison.
uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

bool IsAnimatedCrossFade(uint32_t bits)
{
    return bits == 0x80000001u || bits == 0x80000003u;
}

int BitCount(uint32_t value)
{
    int count = 0;
    for (; value != 0; value &= value - 1)
        ++count;
    return count;
}
}

// Subtracting one makes the first manager's index 0; the destructor adds it back to free the right
// slot.
LODGroupManager::LODGroupManager() : m_ManagerIndex(ManagerIndices().AllocateIndex() - 1), m_Groups(1)
{
}

LODGroupManager::~LODGroupManager()
{
    for (CameraLODData* data : m_CameraData)
        delete data;
    ManagerIndices().FreeIndex(m_ManagerIndex + 1);
}

uint32_t LODGroupManager::AddGroup(const LODGroupRecord& record)
{
    m_Groups.push_back(record);
    return static_cast<uint32_t>(m_Groups.size() - 1);
}

LODResults LODGroupManager::CalculateLODMasks(const LODParameters& parameters, const Camera* camera, float deltaTime)
{
    return CalculateLODMasks(parameters, camera, deltaTime, PalvoGetTimeSinceStartup());
}

LODResults LODGroupManager::CalculateLODMasks(const LODParameters& parameters, const Camera* camera, float deltaTime, double now)
{
    CameraLODData* data = nullptr;
    for (CameraLODData* candidate : m_CameraData)
        if (candidate->camera == camera)
            data = candidate;
    if (data == nullptr)
    {
        data = new CameraLODData();
        data->camera = camera;
        m_CameraData.push_back(data);
    }
    // Groups added since this camera's last render start hidden.
    const size_t count = m_Groups.size();
    if (data->masks.size() < count)
    {
        data->masks.resize(count, 0);
        data->fades.resize(count, 0.0f);
    }
    LODResults results;
    // These pointers lead into the camera's own vectors, so they last until its data grows for new
    // groups or is removed.
    results.masks = data->masks.data();
    results.fades = data->fades.data();
    results.count = count;
    if (now - data->lastUpdate <= 0.001)
        return results;
    data->lastUpdate = now;

    const float size = parameters.isOrthographic ? parameters.orthoSize : std::tan(parameters.fieldOfView * 0.5f * 0.017453292f);
    // With a 60 degree view and bias 1 the scale is about 1.155, so 10 units away measures 11.55;
    // bias 2 halves that and keeps finer levels farther out.
    const float scale = 2.0f * size / m_LODBias;
    const float fadeStep = deltaTime / m_FadeDuration;
    // A level below 0 would index before the switch distances.
    const int startLevel = std::max(m_MaximumLODLevel, 0);
    // From level 8 on the bit is a placeholder that keeps the shift in range;
    // CalculateLODGroupMask returns before using it.
    const uint32_t firstBit = startLevel < kMaximumLODLevels ? 1u << startLevel : 128u;
    data->fades[0] = 0.0f;
    for (size_t i = 1; i < count; ++i)
    {
        const LODGroupRecord& record = m_Groups[i];
        const float distance = parameters.isOrthographic ? scale : scale * Magnitude(record.worldReferencePoint - parameters.cameraPosition);
        CalculateLODGroupMask(record, startLevel, firstBit, data->masks[i], data->fades[i], distance, fadeStep);
    }
    return results;
}

void LODGroupManager::RemoveCameraAt(size_t index)
{
    // The last entry fills the gap, so a loop must look at the same index again after a removal.
    delete m_CameraData[index];
    m_CameraData[index] = m_CameraData.back();
    m_CameraData.pop_back();
}

void LODGroupManager::RemoveCamera(const Camera* camera)
{
    for (size_t i = 0; i < m_CameraData.size(); ++i)
        if (m_CameraData[i]->camera == camera)
        {
            RemoveCameraAt(i);
            return;
        }
}

void LODGroupManager::RemoveExpiredCameras()
{
    RemoveExpiredCameras(PalvoGetTimeSinceStartup());
}

void LODGroupManager::RemoveExpiredCameras(double now)
{
    for (size_t i = 0; i < m_CameraData.size();)
    {
        if (now - m_CameraData[i]->lastUpdate > static_cast<double>(m_FadeDuration))
            RemoveCameraAt(i);
        else
            ++i;
    }
}

void CalculateLODGroupMask(const LODGroupRecord& record, int startLevel, uint32_t startBit, uint8_t& mask, float& fade, float distance, float fadeStep)
{
    if (record.forcedMask != 0)
    {
        mask = static_cast<uint8_t>(record.forcedMask);
        fade = 0.0f;
        return;
    }
    // The switch distances hold at most eight levels, whatever the record claims.
    const int count = std::min(record.lodCount, kMaximumLODLevels);
    if (count <= startLevel || distance > record.cullingDistance)
    {
        // The count is tested first, since an empty group has no last level to index.
        if (count <= 0 || !IsAnimatedCrossFade(FloatBits(record.fadeParameters[count - 1])))
        {
            mask = 0;
            fade = 0.0f;
            return;
        }
        // A bit no renderer belongs to stands for "nothing" while the last level fades out; with
        // eight levels it does not fit the byte and is 0.
        const uint8_t none = static_cast<uint8_t>(1u << count);
        const uint8_t last = static_cast<uint8_t>(1u << (count - 1));
        if (fadeStep <= 0.0f)
        {
            mask = none;
            fade = 0.0f;
        }
        else if (mask == last)
        {
            // With three levels, a step of 0.25 and mask 4, the mask becomes 12 with fades 1,
            // 0.75, 0.5 and 0.25, then 8 alone.
            mask = static_cast<uint8_t>(none | last);
            fade = 1.0f;
        }
        else if (mask == static_cast<uint8_t>(none | last))
        {
            fade -= fadeStep;
            if (fade <= 0.0f)
            {
                mask = none;
                fade = 0.0f;
            }
        }
        else
        {
            mask = none;
            fade = 0.0f;
        }
        return;
    }
    uint32_t bit = startBit;
    for (int level = startLevel; level < count; ++level, bit <<= 1)
    {
        const float threshold = record.switchDistances[level];
        // The first switch distance above the measured one wins: with 10, 20 and 40, a distance of
        // 15 takes level 1 and exactly 20 takes level 2.
        if (threshold <= distance)
            continue;
        const float parameter = record.fadeParameters[level];
        const uint32_t bits = FloatBits(parameter);
        if (parameter > 0.0f)
        {
            // With width 4 before a switch at 20, distance 17 shows both levels at fade 0.75; up
            // to 16 the level stands alone.
            if (threshold - distance < parameter)
            {
                mask = static_cast<uint8_t>(bit | bit << 1);
                fade = (threshold - distance) / parameter;
            }
            else
            {
                mask = static_cast<uint8_t>(bit);
                fade = 0.0f;
            }
        }
        else if (bits == 0x80000000u)
        {
            // A level from 10 to 20 has fade 0.5 at distance 15. With a raised start level the
            // distance can lie before the level's start, giving a negative fade that
            // CalculateLODFade turns into 0.
            const float start = level == 0 ? record.level0Start : record.switchDistances[level - 1];
            mask = static_cast<uint8_t>(bit);
            fade = (distance - start) / (threshold - start);
        }
        else if (!IsAnimatedCrossFade(bits) || !AdvanceLODCrossFade(bits, bit, mask, fade, fadeStep))
        {
            mask = static_cast<uint8_t>(bit);
            fade = 0.0f;
        }
        return;
    }
    mask = 0;
    fade = 0.0f;
}

// The fade belongs to the finer of two active levels, so it falls from 1 towards a coarser level
// and rises from 0 towards a finer one. On false the caller sets the level outright.
bool AdvanceLODCrossFade(uint32_t flags, uint32_t bit, uint8_t& mask, float& fade, float fadeStep)
{
    if (fadeStep <= 0.0f)
        return false;
    // Only 0x80000003 has this bit; with 0x80000001 a change to a coarser level is immediate.
    if ((flags & 2u) != 0)
    {
        const uint32_t finer = bit >> 1;
        if (mask == finer)
        {
            mask = static_cast<uint8_t>(bit | finer);
            fade = 1.0f;
            return true;
        }
        if (mask == (bit | finer))
        {
            fade -= fadeStep;
            if (fade <= 0.0f)
            {
                mask = static_cast<uint8_t>(bit);
                fade = 0.0f;
            }
            return true;
        }
    }
    // The next bit may be the extra one left by a fade-out, so a group of three levels returns
    // from mask 8 through 12 to 4. Turning back in mid-fade continues from the present value.
    const uint32_t coarser = (bit << 1) & 0xFFu;
    if (mask == coarser)
    {
        mask = static_cast<uint8_t>(bit | coarser);
        fade = 0.0f;
        return true;
    }
    if (mask == (coarser | bit))
    {
        fade += fadeStep;
        if (fade >= 1.0f)
        {
            mask = static_cast<uint8_t>(bit);
            fade = 0.0f;
        }
        return true;
    }
    return false;
}

float CalculateLODFade(uint32_t groupIndex, uint32_t rendererMask, const uint8_t* masks, const float* fades)
{
    if (rendererMask == 0)
        return 0.0f;
    const uint32_t active = masks[groupIndex];
    const float fade = fades[groupIndex];
    const int bits = BitCount(active);
    // A single active level passes its fade on negated, so 0.5 across a range arrives as -0.5.
    if (bits == 1)
        return fade >= 0.0f ? -fade : 0.0f;
    // A renderer that belongs to both active levels does not fade, as it is shown before and after
    // the change.
    if (bits >= 3 || (active & ~rendererMask) == 0)
        return 0.0f;
    // Two levels: the renderer of the coarser one shows the complement.
    const uint32_t finer = active & (0u - active);
    // For mask 6 the finer bit is 2; at fade 0.75 its renderer gets 0.75 and that of bit 4 gets
    // 0.25.
    float x = (rendererMask & finer) != 0 ? fade : 1.0f - fade;
    if (x <= 0.5f)
        x = std::clamp(x, 0.0001f, 0.4999f);
    else
        x = std::clamp(x, 0.5001f, 0.9999f);
    return x;
}

float CullResults::GetRendererLODFade(uint32_t table, uint32_t group, uint32_t rendererMask) const
{
    // CalculateLODFade indexes both arrays without checks, so the ranges are tested here.
    if (rendererMask == 0 || table >= lodFades.size() || table >= lodMasks.size() || group >= lodFades[table].size() ||
        group >= lodMasks[table].size())
        return 0.0f;
    return CalculateLODFade(group, rendererMask, lodMasks[table].data(), lodFades[table].data());
}

LODGroupManager* GetLODGroupManager()
{
    return s_Manager;
}

LODGroupManager* GetLODGroupManagerPtr()
{
    return s_Manager;
}

void CreateLODGroupManager()
{
    if (s_Manager == nullptr)
        s_Manager = new LODGroupManager();
}

void DestroyLODGroupManager()
{
    delete s_Manager;
    s_Manager = nullptr;
}

void CollectLODGroupManagers(const Camera*, std::vector<LODGroupManager*>& managers, uint32_t)
{
    // Slot 0 of the allocator is reserved; the others are manager indices plus one.
    const uint32_t slots = ManagerIndices().GetSlotCount();
    managers.assign(slots > 1 ? slots - 1 : 0, nullptr);
    if (s_Manager != nullptr)
    {
        // Without this, an index beyond the slot count would make the write below run past the
        // end.
        if (managers.size() <= s_Manager->GetManagerIndex())
            managers.resize(s_Manager->GetManagerIndex() + 1, nullptr);
        managers[s_Manager->GetManagerIndex()] = s_Manager;
    }
    // Terrains would add their managers here unless flags bit 0 is set; this system has none.
}

void CalculateLODResults(const LODParameters& parameters, const Camera* camera, float deltaTime, std::vector<LODResults>& results)
{
    std::vector<LODGroupManager*> managers;
    CollectLODGroupManagers(camera, managers, 0);
    results.assign(managers.size(), LODResults());
    for (size_t i = 0; i < managers.size(); ++i)
        if (managers[i] != nullptr)
        {
            results[i] = managers[i]->CalculateLODMasks(parameters, camera, deltaTime);
            // Expiry comes after the masks: the camera just computed has a fresh time, so the
            // arrays its results point to survive.
            managers[i]->RemoveExpiredCameras();
        }
}

// Camera data is keyed by address, so leftovers could be taken over by a new camera allocated at
// the same place.
void RemoveCameraFromLODGroupManagers(const Camera* camera)
{
    std::vector<LODGroupManager*> managers;
    CollectLODGroupManagers(camera, managers, 0);
    for (LODGroupManager* manager : managers)
        if (manager != nullptr)
            manager->RemoveCamera(camera);
}
