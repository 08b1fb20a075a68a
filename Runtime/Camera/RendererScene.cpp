/*
 * Keeps the list of renderers that culling works through and turns culling results into visible
 * and invisible notifications. A handle is an index into m_Nodes, m_Bounds, m_Visibility and
 * m_TransformData alike, so a change to the length or order of one array must be made to all four
 * together. MarkBoundsDirty queues handles, which UpdateDirtyBounds works off before culling needs
 * the boxes. Each frame OnCullingFinished sets visibility bits and EndFrameVisibility ages them.
 * Intermediate renderers sit in separate lists, get no handle and take no part in removal or
 * visibility tracking.
 */
#include "Runtime/Camera/RendererScene.h"

#include <algorithm>
#include <cstddef>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Hooks/GlobalCallbacks.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
// While this is null, the two update functions refresh only the scene's own bounds.
void (*s_UpdateDirtyRenderers)(bool) = nullptr;

// Cameras and shadow maps tell the process-wide scene what they saw.
void SceneCullingFinished(const SceneCullingResult& visible)
{
    GetRendererScene().OnCullingFinished(visible);
}
}

RendererScene::RendererScene(bool keepsTransformData) : m_KeepsTransformData(keepsTransformData ? 1 : 0)
{
    // The callback carries no scene and goes to GetRendererScene(), so registering it for another
    // scene would not reach that scene.
    if (m_KeepsTransformData)
        GetGlobalCallbacks().cullingFinished.Register(&SceneCullingFinished);
}

RendererScene::~RendererScene()
{
    // The scene owns these renderers and deletes them; the camera's list is left alone because the
    // camera owns its renderers.
    ClearIntermediateRenderers();
    ClearStaticPart();
    if (m_KeepsTransformData)
        GetGlobalCallbacks().cullingFinished.Unregister(&SceneCullingFinished);
    // Renderers still in the scene may be gone by now: none is told.
    if (m_KeepsTransformData)
    {
        // The arrays are freed right after this body, so the shared pointers must not go on naming
        // them.
        BaseRenderer::s_SceneTransformData = nullptr;
        BaseRenderer::s_SceneBounds = nullptr;
    }
}

// Needed after each step that may reallocate the arrays. A scene that keeps no transform data must
// leave the shared pointers alone, or it would send the process-wide scene's renderers to its own
// arrays.
void RendererScene::PublishTransformData()
{
    if (m_KeepsTransformData)
    {
        BaseRenderer::s_SceneTransformData = m_TransformData.data();
        BaseRenderer::s_SceneBounds = m_Bounds.data();
    }
}

int32_t RendererScene::AddRenderer(BaseRenderer* renderer)
{
    // AddNode does not test the lock itself, so this check is what keeps the arrays still during
    // notifications.
    if (m_LockCount > 0)
        return -1;
    AABB bounds;
    renderer->GetWorldAABB(bounds);
    return AddNode(renderer, renderer->GetLayer(), bounds);
}

// The handle is the old size: with 5 entries the new one gets handle 5, at the end and so in the
// dynamic part. A null renderer makes a placeholder with default transform data.
int32_t RendererScene::AddNode(BaseRenderer* renderer, int32_t layer, const AABB& bounds)
{
    SceneNode node = {};
    node.renderer = renderer;
    node.layer = layer;
    node.staticOrder = -1;
    const int32_t handle = static_cast<int32_t>(m_Nodes.size());
    m_Nodes.push_back(node);
    m_Bounds.push_back(bounds);
    m_Visibility.push_back(0);
    if (renderer != nullptr)
    {
        // Copied before the array may move: the renderer may already read from it.
        const RendererTransformData data = renderer->TransformData();
        m_TransformData.push_back(data);
        // Publishing comes before UseSceneTransformData because the renderer finds the array
        // through the shared pointer, which the push may have left naming the old storage.
        PublishTransformData();
        if (m_KeepsTransformData)
            renderer->UseSceneTransformData(handle);
    }
    else
    {
        m_TransformData.push_back(RendererTransformData{});
        PublishTransformData();
    }
    return handle;
}

BaseRenderer* RendererScene::RemoveRenderer(int32_t handle)
{
    if (handle < 0 || handle >= static_cast<int32_t>(m_Nodes.size()))
    {
        ErrorString("Invalid SceneHandle");
        return nullptr;
    }
    // The renderer leaves now, also when its entry stays until the pending removals.
    if (BaseRenderer* renderer = m_Nodes[handle].renderer)
    {
        // The renderer must take its data back before RemoveUnlocked overwrites or drops the slot.
        // The handle test passes over a renderer stored under another handle.
        if (renderer->m_InSceneStore && renderer->m_SceneHandle == handle)
            renderer->TakeTransformDataBack();
    }
    if (m_LockCount > 0)
    {
        // The entry keeps its index so that the loop in OnCullingFinished can go on, and the flag
        // stops further visible notifications to it.
        m_PendingRemovals.push_back(handle);
        m_Nodes[handle].removalPending = 1;
        return m_Nodes[handle].renderer;
    }
    return RemoveUnlocked(handle);
}

// Expects a handle already checked against the range. Removing dynamic entry 1 of 5 moves entry 4
// into slot 1, tells its renderer the new handle and leaves 4 entries.
BaseRenderer* RendererScene::RemoveUnlocked(int32_t handle)
{
    BaseRenderer* removed = m_Nodes[handle].renderer;
    if (static_cast<uint32_t>(handle) < m_StaticCount)
    {
        // Static entries keep their slot so the occlusion data's order holds.
        m_Visibility[handle] = 0;
        m_Nodes[handle].renderer = nullptr;
        m_Nodes[handle].boundsDirty = 0;
        return removed;
    }
    const size_t last = m_Nodes.size() - 1;
    if (last != static_cast<size_t>(handle))
    {
        m_Nodes[handle] = m_Nodes[last];
        m_Bounds[handle] = m_Bounds[last];
        m_TransformData[handle] = m_TransformData[last];
        // A moved entry counts as seen this frame at most, so the next culling that sees it
        // notifies it again.
        m_Visibility[handle] = m_Visibility[last] != 0 ? 1 : 0;
        // The dirty list still names the old index, which is out of range after the shrink.
        // Without a new slot the flag would stay set and MarkBoundsDirty would refuse to queue the
        // entry again.
        if (m_Nodes[handle].boundsDirty)
            m_Dirty.push_back(handle);
        if (m_Nodes[handle].renderer != nullptr)
            m_Nodes[handle].renderer->SetSceneHandle(handle);
    }
    m_Nodes.resize_uninitialized(last);
    m_Bounds.resize_uninitialized(last);
    m_Visibility.resize_uninitialized(last);
    m_TransformData.resize_uninitialized(last);
    PublishTransformData();
    return removed;
}

void RendererScene::ApplyPendingRemovals()
{
    if (m_PendingRemovals.empty())
        return;
    // With 5 entries and 1 and 4 pending, 4 is dropped first and entry 3 then fills slot 1. Going
    // upwards, pending entry 4 would move into slot 1 and survive.
    std::sort(m_PendingRemovals.begin(), m_PendingRemovals.end());
    // From the top down: a move brings in only the last entry, never a lower pending one.
    for (size_t i = m_PendingRemovals.size(); i-- > 0;)
    {
        const int32_t handle = m_PendingRemovals[i];
        // Sorting put equal handles side by side. Removing one twice would take out the entry that
        // had just moved into its slot.
        if (i + 1 < m_PendingRemovals.size() && m_PendingRemovals[i + 1] == handle)
            continue;
        if (handle < static_cast<int32_t>(m_Nodes.size()))
        {
            m_Nodes[handle].removalPending = 0;
            RemoveUnlocked(handle);
        }
    }
    m_PendingRemovals.clear_dealloc();
}

namespace
{
// Asks for the cache line with intent to write. It is only a hint and does not fault on a bad
// address.
inline void PrefetchForWrite(const char* line)
{
#if defined(__x86_64__)
    asm volatile("prefetchw %0" : : "m"(*line));
#else
    __builtin_prefetch(line, 1);
#endif
}

inline void PrefetchHintLine(RendererRefreshHint hint)
{
    if (hint.bits == 0)
        return;
    if (hint.Written())
        PrefetchForWrite(hint.Line());
    else
        __builtin_prefetch(hint.Line());
}
}

void RendererScene::UpdateDirtyBounds()
{
    // The refreshes chase pointers through scattered objects: fetch each entry's transform data
    // (written) well ahead, its renderer's first bytes a few entries ahead, and what its last
    // refresh read (the hints, in that transform data) a little later, so the misses overlap.
    constexpr size_t kRecordAhead = 16, kRendererAhead = 10, kHintsAhead = 6;
    // A component renderer's part follows the component's game object pointer, which the refresh
    // reads too (the refresh calls through the part's own table pointer).
    constexpr ptrdiff_t kGameObjectPointerBytes = 8;
    const size_t count = m_Dirty.size();
    // The entry a dirty-list slot names, or -1 for a stale one (compared unsigned: a negative
    // handle is never followed either).
    auto entryAt = [this](size_t at) -> int32_t {
        const uint32_t handle = static_cast<uint32_t>(m_Dirty[at]);
        return handle < m_Nodes.size() ? static_cast<int32_t>(handle) : -1;
    };
    auto prefetchRecord = [&](size_t at) {
        const int32_t handle = entryAt(at);
        if (handle < 0)
            return;
        // Both ends are fetched, as an entry may reach into another cache line.
        const char* entry = reinterpret_cast<const char*>(&m_TransformData[handle]);
        PrefetchForWrite(entry);
        PrefetchForWrite(entry + sizeof(RendererTransformData) - 1);
    };
    auto prefetchRenderer = [&](size_t at) {
        const int32_t handle = entryAt(at);
        if (handle < 0)
            return;
        if (const BaseRenderer* ahead = m_Nodes[handle].renderer)
        {
            const char* bytes = reinterpret_cast<const char*>(ahead);
            PrefetchForWrite(bytes - kGameObjectPointerBytes);
            PrefetchForWrite(bytes + BaseRenderer::GetRefreshBytes() - 1);
        }
    };
    auto prefetchHints = [&](size_t at) {
        const int32_t handle = entryAt(at);
        if (handle < 0)
            return;
        for (const RendererRefreshHint& hint : m_TransformData[handle].hints)
            PrefetchHintLine(hint);
    };
    // As BaseRenderer::GetWorldAABB into the entry, which a renderer keeping its data in this
    // scene's arrays has just written itself.
    auto refresh = [&](size_t at) {
        const int32_t handle = entryAt(at);
        // The flag decides, not the list: SetBounds may have cleared it, or the handle may be
        // listed twice, in which case the first refresh does the work.
        if (handle < 0 || !m_Nodes[handle].boundsDirty)
            return;
        if (BaseRenderer* renderer = m_Nodes[handle].renderer)
        {
            if ((renderer->m_TransformDirty | renderer->m_BoundsDirty) != 0)
                renderer->RefreshTransformInfo();
            // The copy is skipped only if the renderer writes to this very slot: it is in the
            // store, the published array is this scene's and the handles agree.
            if (!renderer->m_InSceneStore || BaseRenderer::s_SceneBounds != m_Bounds.data() || renderer->m_SceneHandle != handle)
                m_Bounds[handle] = renderer->WorldAABB();
        }
        m_Nodes[handle].boundsDirty = 0;
    };
    size_t i = 0;
    // This bound also covers the two shorter distances, so they need no check here. With 20 slots
    // this loop handles 0 to 3 and the next one handles 4 to 19, testing each distance.
    for (; i + kRecordAhead < count; ++i)
    {
        prefetchRecord(i + kRecordAhead);
        prefetchRenderer(i + kRendererAhead);
        prefetchHints(i + kHintsAhead);
        refresh(i);
    }
    for (; i < count; ++i)
    {
        if (i + kRendererAhead < count)
            prefetchRenderer(i + kRendererAhead);
        if (i + kHintsAhead < count)
            prefetchHints(i + kHintsAhead);
        refresh(i);
    }
    m_Dirty.clear();
}

void RendererScene::MarkBoundsDirty(int32_t handle)
{
    SceneNode& node = m_Nodes[handle];
    if (node.boundsDirty)
        return;
    node.boundsDirty = 1;
    m_Dirty.push_back(handle);
}

void RendererScene::SetBounds(int32_t handle, const AABB& bounds)
{
    m_Bounds[handle] = bounds;
    // The handle may still be in the dirty list; UpdateDirtyBounds skips it because the flag is
    // clear.
    m_Nodes[handle].boundsDirty = 0;
}

void RendererScene::ClearStaticPart()
{
    // Must come first: with a static count left, RemoveUnlocked would keep the empty slots and the
    // loop below would never advance.
    m_StaticCount = 0;
    for (SceneNode& node : m_Nodes)
        node.staticOrder = -1;
    for (size_t i = 0; i < m_Nodes.size();)
    {
        if (m_Nodes[i].renderer == nullptr)
            RemoveUnlocked(static_cast<int32_t>(i));  // look at the same slot again
        else
            ++i;
    }
}

void RendererScene::OnCullingFinished(const SceneCullingResult& result)
{
    const size_t count = m_Visibility.size();
    for (uint32_t i = 0; i < result.staticCount; ++i)
    {
        const size_t index = static_cast<size_t>(result.staticIndices[i]);
        if (index < count)
            m_Visibility[index] |= kSceneVisibleThisFrame;
    }
    for (uint32_t i = 0; i < result.dynamicCount; ++i)
    {
        // With 4 static entries, dynamic index 2 means entry 6.
        const size_t index = m_StaticCount + static_cast<size_t>(result.dynamicIndices[i]);
        if (index < count)
            m_Visibility[index] |= kSceneVisibleThisFrame;
    }
    // Notified renderers may ask for additions or removals, so the lock holds the arrays in place.
    // Removals queued here wait for ApplyPendingRemovals.
    LockForCulling(true);
    for (size_t i = 0; i < m_Visibility.size(); ++i)
    {
        // Only exactly 1 means newly seen: 3 was also visible last frame, and 5 was already
        // notified this frame.
        if (m_Visibility[i] != kSceneVisibleThisFrame)
            continue;
        m_Visibility[i] |= kSceneBecameVisibleSent;
        if (m_Nodes[i].renderer != nullptr && !m_Nodes[i].removalPending)
            m_Nodes[i].renderer->RendererBecameVisible();
    }
    LockForCulling(false);
}

// A seen entry goes from 5 to 2. If it is seen again it becomes 3 and no message is sent; if not,
// it is still 2 at the next call, gets the invisible message and drops to 0.
void RendererScene::EndFrameVisibility()
{
    for (size_t i = 0; i < m_Visibility.size(); ++i)
    {
        if (m_Visibility[i] == kSceneVisibleLastFrame && m_Nodes[i].renderer != nullptr)
            m_Nodes[i].renderer->RendererBecameInvisible();
    }
    for (uint8_t& bits : m_Visibility)
        bits = static_cast<uint8_t>((bits & kSceneVisibleThisFrame) << 1);
}

namespace
{
// Layer and box are copied once, so later changes to the renderer do not reach the list. The two
// arrays share their indices.
void AppendIntermediateNode(BaseRenderer* renderer, dynamic_array<SceneNode>& nodes, dynamic_array<AABB>& bounds)
{
    SceneNode node = {};
    node.renderer = renderer;
    node.layer = renderer->GetLayer();
    node.staticOrder = -1;
    AABB box;
    renderer->GetWorldAABB(box);
    nodes.push_back(node);
    bounds.push_back(box);
}
}

void RendererScene::AddIntermediateRenderer(BaseRenderer* renderer)
{
    AppendIntermediateNode(renderer, m_IntermediateNodes, m_IntermediateBounds);
}

void RendererScene::ClearCameraIntermediateList()
{
    m_CameraIntermediateNodes.clear();
    m_CameraIntermediateBounds.clear();
}

void RendererScene::AddCameraIntermediateRenderer(BaseRenderer* renderer)
{
    AppendIntermediateNode(renderer, m_CameraIntermediateNodes, m_CameraIntermediateBounds);
}

void RendererScene::ClearIntermediateRenderers()
{
    for (SceneNode& node : m_IntermediateNodes)
        delete node.renderer;
    m_IntermediateNodes.clear();
    m_IntermediateBounds.clear();
}

RendererScene& GetRendererScene()
{
    static RendererScene s_Scene(true);
    return s_Scene;
}

void UpdateAllRenderers()
{
    // Runs first so that entries it marks dirty are refreshed by the same call.
    if (s_UpdateDirtyRenderers != nullptr)
        s_UpdateDirtyRenderers(true);
    GetRendererScene().UpdateDirtyBounds();
}

void UpdateDirtyRenderersForCulling()
{
    if (s_UpdateDirtyRenderers != nullptr)
        s_UpdateDirtyRenderers(false);
    GetRendererScene().UpdateDirtyBounds();
}

void SetUpdateDirtyRenderersFunction(void (*function)(bool takeDeferred))
{
    s_UpdateDirtyRenderers = function;
}

void ClearIntermediateRenderers()
{
    GetRendererScene().ClearIntermediateRenderers();
}
