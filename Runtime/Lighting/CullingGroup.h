#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

class Transform;
struct CullingParameters;

// One change of a sphere's state, as the script object receives it.
struct CullingGroupEvent
{
    int32_t index;
    uint8_t previousState;
    uint8_t currentState;
    uint8_t padding[2];
};
static_assert(sizeof(CullingGroupEvent) == 8, "the script reads 8-byte event records");

// The state byte: bit 7 visible, bits 0-6 the distance band.
enum : uint8_t
{
    kCullingGroupVisible = 0x80,
};

// A script-owned array of bounding spheres that one camera tests each time it culls; changes
// since the last report go back to the script object.
class CullingGroup
{
public:
    CullingGroup() = default;
    CullingGroup(const CullingGroup&) = delete;
    CullingGroup& operator=(const CullingGroup&) = delete;

    // Off the global list, the script handles released, the arrays freed.
    void Destroy();
    // The finaliser's path: logs that the group was never disposed, then destroys it.
    void FinalizerFailure();
    // That error alone, for a finaliser that leaves the destruction to the main thread.
    static void ReportNotDisposed();

    // The spheres stay the caller's; every state starts at 0.
    void SetSpheres(const Vector4f* spheres, int32_t count);
    // Squared distances, ascending; 0 thresholds turn bands off.
    void SetBandThresholds(const float* squaredDistances, int32_t count);

    uint32_t scriptHandle = 0;
    uint32_t secondHandle = 0;
    int32_t listIndex = -1;
    int32_t targetCamera = 0;
    const Vector4f* spheres = nullptr;
    int32_t sphereCount = 0;
    std::vector<uint8_t> currentStates;
    std::vector<uint8_t> previousStates;
    PPtr<Transform> referenceTransform;
    Vector3f referencePosition;
    std::vector<Vector4f> thresholds;  // each repeated in four lanes
    int32_t bandCount = 0;
    uint8_t keepBeyondLastBand = 1;
};

typedef std::vector<CullingGroup*> CullingGroupList;
void CreateCullingGroupList();
void DestroyCullingGroupList();
CullingGroupList* GetCullingGroupList();
// Appends the group and records its index.
void AddCullingGroupToList(CullingGroup& group);
void RemoveCullingGroupFromList(CullingGroup& group);
Vector3f GetCullingGroupReferencePoint(const CullingGroup& group);

// Events reach the script object through the script host's "SendEvents" (ScriptingHooks);
// without a script host they go nowhere.
void SendCullingGroupEvents(CullingGroup& group, const CullingGroupEvent* events, int32_t count);

// Tests every group's spheres for one camera's pass against its culling planes, then reports the
// changes of the groups that camera targets.
void ProcessCullingGroups(CullingGroupList& list, const CullingParameters& camera, int32_t cameraInstanceID,
                          const JobFence& dependency = JobFence());
