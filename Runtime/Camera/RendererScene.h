#pragma once

#include <cstdint>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Utilities/dynamic_array.h"

// One entry of the renderer scene (and of intermediate-renderer lists).
struct SceneNode
{
    BaseRenderer* renderer;  // null for a placeholder
    int32_t layer;
    int32_t staticOrder;  // scratch of the static-part rebuild, -1 otherwise
    uint16_t lodTableIndex;
    uint16_t lodGroupIndex;
    uint32_t lodMask;
    uint8_t messageFlag;
    uint8_t boundsDirty;
    uint8_t removalPending;
};

// Visibility bits of an entry.
enum : uint8_t
{
    kSceneVisibleThisFrame = 1 << 0,
    kSceneVisibleLastFrame = 1 << 1,
    kSceneBecameVisibleSent = 1 << 2,
};

// What a culling pass found visible: static handles, and dynamic entries as offsets from the
// static count.
struct SceneCullingResult
{
    const int32_t* staticIndices;
    uint32_t staticCount;
    const int32_t* dynamicIndices;
    uint32_t dynamicCount;
};

// Every renderer cameras may draw, in three parallel arrays indexed by the renderer's scene
// handle. Removal moves the last entry into the hole; while culling notifications run scripts
// (the lock count is above 0) additions are refused and removals wait. The process-wide scene
// also keeps its renderers' transform data, in a fourth array moved with the entries, and its
// bounds entries are its renderers' world bounds.
class RendererScene
{
public:
    RendererScene() : RendererScene(false) {}
    ~RendererScene();
    RendererScene(const RendererScene&) = delete;
    RendererScene& operator=(const RendererScene&) = delete;

    // -1 while locked.
    int32_t AddRenderer(BaseRenderer* renderer);
    int32_t AddNode(BaseRenderer* renderer, int32_t layer, const AABB& bounds);
    // The entry's renderer; null with "Invalid SceneHandle" for a handle out of range.
    BaseRenderer* RemoveRenderer(int32_t handle);
    void ApplyPendingRemovals();
    void LockForCulling(bool lock) { m_LockCount += lock ? 1 : -1; }
    bool IsLocked() const { return m_LockCount > 0; }

    void UpdateDirtyBounds();
    // Queues the entry for a bounds refresh once.
    void MarkBoundsDirty(int32_t handle);
    // Stores fresh bounds and clears the entry's dirty flag.
    void SetBounds(int32_t handle, const AABB& bounds);

    // The static part exists only with occlusion data, which this scene never holds.
    void RebuildStaticPartIfDirty() { m_StaticPartDirty = 0; }
    void ClearStaticPart();

    void OnCullingFinished(const SceneCullingResult& result);
    void EndFrameVisibility();

    SceneNode* GetNodes() { return m_Nodes.data(); }
    const SceneNode* GetNodes() const { return m_Nodes.data(); }
    const AABB* GetBounds() const { return m_Bounds.data(); }
    const uint8_t* GetVisibility() const { return m_Visibility.data(); }
    uint32_t GetCount() const { return static_cast<uint32_t>(m_Nodes.size()); }
    uint32_t GetStaticCount() const { return m_StaticCount; }
    const SceneNode* GetDynamicNodes() const { return m_Nodes.data() + m_StaticCount; }
    const AABB* GetDynamicBounds() const { return m_Bounds.data() + m_StaticCount; }
    uint32_t GetDynamicCount() const { return GetCount() - m_StaticCount; }
    const dynamic_array<int32_t>& GetDirtyList() const { return m_Dirty; }
    uint32_t GetPendingRemovalCount() const { return static_cast<uint32_t>(m_PendingRemovals.size()); }

    // The scene-wide intermediate renderers, owned by the scene for one frame.
    // Takes the renderer's layer and world bounds as it is added.
    void AddIntermediateRenderer(BaseRenderer* renderer);
    uint32_t GetIntermediateCount() const { return static_cast<uint32_t>(m_IntermediateNodes.size()); }
    const SceneNode* GetIntermediateNodes() const { return m_IntermediateNodes.data(); }
    const AABB* GetIntermediateBounds() const { return m_IntermediateBounds.data(); }
    void ClearIntermediateRenderers();
    // The culling camera's own intermediate renderers (the camera owns them), taken afresh by
    // each cull.
    void ClearCameraIntermediateList();
    void AddCameraIntermediateRenderer(BaseRenderer* renderer);
    uint32_t GetCameraIntermediateCount() const { return static_cast<uint32_t>(m_CameraIntermediateNodes.size()); }
    const SceneNode* GetCameraIntermediateNodes() const { return m_CameraIntermediateNodes.data(); }
    const AABB* GetCameraIntermediateBounds() const { return m_CameraIntermediateBounds.data(); }

private:
    friend RendererScene& GetRendererScene();
    // With keepsTransformData, renderers added keep their world matrix and bounds here: only the
    // process-wide scene, as the renderers find the array through one shared pointer.
    explicit RendererScene(bool keepsTransformData);
    BaseRenderer* RemoveUnlocked(int32_t handle);
    void PublishTransformData();

    dynamic_array<SceneNode> m_IntermediateNodes;
    dynamic_array<AABB> m_IntermediateBounds;
    dynamic_array<SceneNode> m_CameraIntermediateNodes;
    dynamic_array<AABB> m_CameraIntermediateBounds;
    dynamic_array<int32_t> m_PendingRemovals;
    dynamic_array<SceneNode> m_Nodes;
    dynamic_array<AABB> m_Bounds;
    dynamic_array<uint8_t> m_Visibility;
    dynamic_array<int32_t> m_Dirty;
    dynamic_array<RendererTransformData, 64> m_TransformData;
    uint32_t m_StaticCount = 0;
    int32_t m_LockCount = 0;
    uint8_t m_StaticPartDirty = 0;
    uint8_t m_KeepsTransformData = 0;
};

RendererScene& GetRendererScene();

// Once per frame: renderers refresh what changed, then the scene's dirty bounds.
void UpdateAllRenderers();
// Before a camera culls: as above, without the renderers whose update waits for the frame.
void UpdateDirtyRenderersForCulling();
// The renderer components' per-frame update, installed by their class (the scene sits below them).
void SetUpdateDirtyRenderersFunction(void (*function)(bool takeDeferred));
// Once per frame after rendering: the scene-wide intermediate renderers go.
void ClearIntermediateRenderers();
