// The camera registry's lists: depth-ordered on-screen and off-screen cameras with changes deferred
// while a list renders, the current camera, and the renderables of the render-object pass.
#include <algorithm>
#include <iterator>

#include "Runtime/BaseClasses/ObjectModelHooks.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/Camera/RendererScene.h"

namespace
{
// Cameras are held by instance ID, not by pointer, so each user has to resolve the id and be ready
// for null when the camera is gone.
Camera* Resolve(int32_t id)
{
    PPtr<Camera> camera;
    camera.SetInstanceID(id);
    return camera;
}

// Removes every occurrence and does nothing for an id that is not in the list, so callers need no
// test first.
void Erase(std::vector<int32_t>& list, int32_t id)
{
    list.erase(std::remove(list.begin(), list.end(), id), list.end());
}

}

void CameraRegistry::PrepareCurrentCamera()
{
    // Null covers both an id of 0 and an id that no longer resolves, so a stale current camera is
    // replaced by the front of the on-screen list.
    if (GetCurrentCamera() == nullptr)
        m_CurrentCamera = m_Onscreen.empty() ? 0 : m_Onscreen.front();
}

Camera* CameraRegistry::GetCurrentCamera() const
{
    return m_CurrentCamera != 0 ? Resolve(m_CurrentCamera) : nullptr;
}

void CameraRegistry::SetCurrentCamera(Camera* camera)
{
    m_CurrentCamera = camera != nullptr ? camera->GetInstanceID() : 0;
}

void CameraRegistry::AddUnlocked(Camera* camera, int32_t id)
{
    // Taking the id out of all four lists first makes adding a camera twice harmless: it is moved,
    // not duplicated, and lands in the right place if its depth or target texture has changed.
    Erase(m_PendingAdditions, id);
    Erase(m_PendingRemovals, id);
    Erase(m_Onscreen, id);
    Erase(m_Offscreen, id);
    if (camera == nullptr)
        return;
    std::vector<int32_t>& list = camera->GetTargetTexture() != nullptr ? m_Offscreen : m_Onscreen;
    const float depth = camera->GetDepth();
    auto at = list.begin();
    // Stops at the first camera of greater depth, so equal depths keep the order they were added
    // in: depth 1 put into 0, 1, 2 goes between the 1 and the 2. Ids that do not resolve are
    // stepped over.
    for (; at != list.end(); ++at)
    {
        Camera* other = Resolve(*at);
        if (other != nullptr && other->GetDepth() > depth)
            break;
    }
    list.insert(at, id);
}

void CameraRegistry::AddCamera(Camera* camera)
{
    const int32_t id = camera != nullptr ? camera->GetInstanceID() : 0;
    if (m_Rendering)
    {
        // The latest request wins: a queued removal is dropped here, as RemoveCamera drops a
        // queued addition. The same id may be queued twice, which AddUnlocked later reduces to one
        // entry.
        Erase(m_PendingRemovals, id);
        m_PendingAdditions.push_back(id);
        return;
    }
    AddUnlocked(camera, id);
}

void CameraRegistry::RemoveCamera(Camera* camera)
{
    const int32_t id = camera != nullptr ? camera->GetInstanceID() : 0;
    Erase(m_PendingAdditions, id);
    Erase(m_PendingRemovals, id);
    if (m_Rendering)
        m_PendingRemovals.push_back(id);
    else
    {
        Erase(m_Onscreen, id);
        Erase(m_Offscreen, id);
    }
    if (m_CurrentCamera != 0 && m_CurrentCamera == id)
        m_CurrentCamera = m_Onscreen.empty() ? 0 : m_Onscreen.front();
}

void CameraRegistry::ApplyPendingChanges()
{
    // The queues are emptied into locals because AddCamera and RemoveCamera edit the member lists
    // during these loops. Rendering has to be marked as over by now, or each change would just be
    // queued again.
    const std::vector<int32_t> removals = std::move(m_PendingRemovals);
    m_PendingRemovals.clear();
    for (int32_t id : removals)
    {
        Camera* camera = Resolve(id);
        RemoveCamera(camera);
    }
    const std::vector<int32_t> additions = std::move(m_PendingAdditions);
    m_PendingAdditions.clear();
    for (int32_t id : additions)
        AddCamera(Resolve(id));
}

void CameraRegistry::NotifyScreenSizeChanged()
{
    for (size_t i = 0; i < m_Onscreen.size(); ++i)
    {
        if (Camera* camera = Resolve(m_Onscreen[i]))
            camera->OnScreenSizeChanged();
    }
}

void CameraRegistry::NotifyRenderTextureReleased(RenderSurfaceBase* surface, RenderTexture* texture, bool destroying)
{
    // The camera may move itself to the other list: walk a copy.
    const std::vector<int32_t> cameras = m_Offscreen;
    for (int32_t id : cameras)
    {
        if (Camera* camera = Resolve(id))
            camera->OnRenderTextureReleased(surface, texture, destroying);
    }
}

void CameraRegistry::ClearCameraIntermediateRenderers()
{
    GetRendererScene().UpdateDirtyBounds();
    // The last cull's copy of a camera's list names the renderers about to go.
    GetRendererScene().ClearCameraIntermediateList();
    for (const std::vector<int32_t>* list : {&m_Offscreen, &m_Onscreen})
    {
        for (int32_t id : *list)
        {
            if (Camera* camera = Resolve(id))
                camera->ClearIntermediateRenderers(0);
        }
    }
}

void CameraRegistry::CallOnRenderObject()
{
    const ScriptingHooks* scripting = GetScriptingHooks();
    if (scripting != nullptr && scripting->callRenderObjectBehaviours != nullptr)
        scripting->callRenderObjectBehaviours();
}

void CameraRegistry::AddRenderable(Renderable* renderable, int32_t queue)
{
    // A multimap inserts after the entries of an equal key.
    m_Renderables.insert(Renderables::value_type(queue, renderable));
}

void CameraRegistry::RemoveRenderable(Renderable* renderable)
{
    // One renderable may sit under several queues, so the whole map is walked; erase returns the
    // next valid iterator.
    for (auto it = m_Renderables.begin(); it != m_Renderables.end();)
        it = it->second == renderable ? m_Renderables.erase(it) : std::next(it);
}
