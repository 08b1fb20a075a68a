#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Math/Vector3.h"

class Camera;

constexpr int kMaximumLODLevels = 8;

// One LOD group as the mask computation reads it. Switch distances are in units of the measured
// distance: world distance times 2 * tan(fov / 2) / bias.
struct LODGroupRecord
{
    Vector3f worldReferencePoint = Vector3f(0.0f, 0.0f, 0.0f);
    float level0Start = 0.0f;
    float cullingDistance = 0.0f;
    int32_t lodCount = 0;
    float switchDistances[kMaximumLODLevels] = {};
    // A positive value is a fade width; -0.0 a fade across the level's range; the bit patterns
    // 0x80000001 and 0x80000003 an animated cross-fade (value 2: also from the finer level).
    float fadeParameters[kMaximumLODLevels] = {};
    int32_t reserved0[2] = {};
    int32_t forcedMask = 0;
    int32_t reserved1 = 0;
};
static_assert(sizeof(LODGroupRecord) == 26 * 4, "a group record is 26 four-byte fields");

// What a camera measures LOD distances with.
struct LODParameters
{
    bool isOrthographic = false;
    Vector3f cameraPosition = Vector3f(0.0f, 0.0f, 0.0f);
    float fieldOfView = 60.0f;  // vertical, degrees
    float orthoSize = 5.0f;
};

// One manager's answer for one camera render: active level mask and fade per group record.
struct LODResults
{
    const uint8_t* masks = nullptr;
    const float* fades = nullptr;
    size_t count = 0;

    // A renderer outside every group (mask 0) always passes; else it needs one active level.
    bool IsVisible(uint32_t groupIndex, uint32_t rendererMask) const
    {
        return rendererMask == 0 || (groupIndex < count && (masks[groupIndex] & rendererMask) != 0);
    }
};

struct CameraLODData
{
    const Camera* camera = nullptr;
    double lastUpdate = 0.0;
    std::vector<uint8_t> masks;
    std::vector<float> fades;
};

class LODGroupManager
{
public:
    LODGroupManager();
    ~LODGroupManager();
    LODGroupManager(const LODGroupManager&) = delete;
    LODGroupManager& operator=(const LODGroupManager&) = delete;

    // Index of this manager in a camera's per-manager results.
    uint32_t GetManagerIndex() const { return m_ManagerIndex; }

    // Record 0 is reserved (renderers without group); added records take the next index.
    uint32_t AddGroup(const LODGroupRecord& record);
    LODGroupRecord& GetGroup(uint32_t index) { return m_Groups[index]; }
    size_t GetGroupCount() const { return m_Groups.size(); }

    float GetLODBias() const { return m_LODBias; }
    void SetLODBias(float bias) { m_LODBias = bias; }
    int GetMaximumLODLevel() const { return m_MaximumLODLevel; }
    void SetMaximumLODLevel(int level) { m_MaximumLODLevel = level; }
    float GetFadeDuration() const { return m_FadeDuration; }

    // Masks and fades of every group for this camera; a second call within 1 ms answers the
    // stored ones unchanged, so animated fades advance once per moment.
    LODResults CalculateLODMasks(const LODParameters& parameters, const Camera* camera, float deltaTime);
    LODResults CalculateLODMasks(const LODParameters& parameters, const Camera* camera, float deltaTime, double now);
    void RemoveCamera(const Camera* camera);
    // Drops the data of cameras that have not rendered for longer than the fade duration.
    void RemoveExpiredCameras();
    void RemoveExpiredCameras(double now);

    const std::vector<CameraLODData*>& GetCameraData() const { return m_CameraData; }

private:
    void RemoveCameraAt(size_t index);

    uint32_t m_ManagerIndex;
    std::vector<LODGroupRecord> m_Groups;
    float m_LODBias = 1.0f;
    int m_MaximumLODLevel = 0;
    float m_FadeDuration = 0.5f;
    std::vector<CameraLODData*> m_CameraData;
};

// The global manager; null before start-up and after shutdown.
LODGroupManager* GetLODGroupManager();
LODGroupManager* GetLODGroupManagerPtr();
// Makes and drops the global manager (start-up and shutdown do this).
void CreateLODGroupManager();
void DestroyLODGroupManager();

// Sizes the list to the number of manager indices handed out (all null), then puts the global
// manager at index 0. Bit 0 of flags keeps the terrain's managers out (there are none here).
void CollectLODGroupManagers(const Camera* camera, std::vector<LODGroupManager*>& managers, uint32_t flags);

// The per-camera step of culling: every manager's results, indexed by manager index (zero
// results where no manager exists), then expired cameras dropped.
void CalculateLODResults(const LODParameters& parameters, const Camera* camera, float deltaTime, std::vector<LODResults>& results);
// When a camera is destroyed.
void RemoveCameraFromLODGroupManagers(const Camera* camera);

// One group's mask and fade at a measured distance, starting at level startLevel with bit startBit.
void CalculateLODGroupMask(const LODGroupRecord& record, int startLevel, uint32_t startBit, uint8_t& mask, float& fade, float distance, float fadeStep);
// Handles an animated cross-fade step; false when the state is not one it animates.
bool AdvanceLODCrossFade(uint32_t flags, uint32_t bit, uint8_t& mask, float& fade, float fadeStep);
// The fade value a visible renderer passes to its shaders: negative a range fade, positive a
// cross-fade (never exactly 0.5), 0 none.
float CalculateLODFade(uint32_t groupIndex, uint32_t rendererMask, const uint8_t* masks, const float* fades);
