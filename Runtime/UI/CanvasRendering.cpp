// The canvas module in the frame: the hooks, the will-render step and batch updates, overlay
// drawing, emission of world and camera canvases to the cameras, the default material and the
// device callback.
#include <algorithm>
#include <vector>

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ObjectModelHooks.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CanvasBatchIntermediateRenderer.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/Graphics/BuiltinShaderParams.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Hooks/GlobalCallbacks.h"
#include "Runtime/Graphics/PluginInterface.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasFrame.h"
#include "Runtime/UI/CanvasGroup.h"

namespace UI
{
// The module's entries in the module lists do nothing: the canvas class does the work.
void CanvasModuleCallback(ModuleCallbacks&) {}

namespace
{
constexpr int kDefaultUIMaterialHideFlags = 61;
// Kept as an instance ID rather than a pointer: GetDefaultCanvasMaterial looks it up on each call
// and so notices when the material no longer exists. Zero means none has been made.
int32_t s_DefaultCanvasMaterialID = 0;

// The list as it stands: the work below may move canvases between lists.
std::vector<Canvas*> ListedCanvases()
{
    // Returned by value, so a loop over the result keeps valid iterators while the manager's own
    // list changes. The loops below ask Contains about an entry before working on it, because it
    // may have left the list since the copy. Without a manager the result is empty and the loops
    // do nothing.
    CanvasManager* manager = GetCanvasManagerPtr();
    return manager != nullptr ? manager->GetCanvases() : std::vector<Canvas*>();
}

// The matrix of the topmost canvas, whichever canvas asks: a nested canvas is drawn and emitted
// with its top root's matrix, not with its own transform. A root without a game object or
// transform gives identity.
Matrix4x4f TopRootLocalToWorld(Canvas& canvas)
{
    Canvas& root = canvas.GetTopRoot();
    Palvo::GameObject* go = root.GetGameObjectPtr();
    Transform* transform = go != nullptr ? static_cast<Transform*>(go->FindTransform()) : nullptr;
    Matrix4x4f m;
    if (transform != nullptr)
        m = transform->GetLocalToWorldMatrix();
    else
        m.SetIdentity();
    return m;
}

// On false the two outputs are left as they were, so callers must test the result before using
// them.
bool ScreenSize(float& width, float& height)
{
    ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr)
        return false;
    width = static_cast<float>(screen->GetWidth());
    height = static_cast<float>(screen->GetHeight());
    return true;
}

// The loop hooks are plain function pointers without state, so this one and the five after it
// fetch the manager when they run and do nothing if there is none.
void CanvasPlacementHook(int)
{
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->UpdateCanvasPlacement();
}

void CanvasCameraPlacementHook(int)
{
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->PlaceCameraCanvases();
}

void CanvasWillRenderHook(int)
{
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->WillRenderCanvases();
}

void CanvasWorldEmissionHook(int)
{
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->EmitWorldCanvases();
}

void CanvasCameraEmissionHook(int)
{
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->EmitCameraCanvases();
}

// The one hook that uses its argument: the display number picks which overlay canvases are drawn.
void CanvasOverlayHook(int display)
{
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->DrawOverlayCanvases(display);
}

// Runs before a camera renders on explicit request. It hands over canvases for that camera alone,
// where the two emission hooks above serve the regular frame.
void CanvasExplicitRenderCallback(Camera* camera)
{
    CanvasManager* manager = GetCanvasManagerPtr();
    if (manager != nullptr && camera != nullptr)
        manager->EmitCanvasesForCamera(*camera);
}

void RegisterCanvasModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.startup.Register(&CanvasModuleCallback);
    callbacks.shutdown.Register(&CanvasModuleCallback);
    callbacks.oneTimeInitialize.Register(&CanvasModuleCallback);
}

StaticModuleRegistrar s_CanvasModuleRegistrar(&RegisterCanvasModule);
}  // namespace

void InstallCanvasFrameWork()
{
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.hooks[kCanvasPlacementHook] = &CanvasPlacementHook;
    hooks.hooks[kCanvasCameraPlacementHook] = &CanvasCameraPlacementHook;
    hooks.hooks[kCanvasWillRenderHook] = &CanvasWillRenderHook;
    hooks.hooks[kCanvasWorldEmissionHook] = &CanvasWorldEmissionHook;
    hooks.hooks[kCanvasCameraEmissionHook] = &CanvasCameraEmissionHook;
    hooks.hooks[kCanvasOverlayHook] = &CanvasOverlayHook;
    // Unregistering first keeps a repeated install from leaving the same callback in the list
    // twice, which would emit every canvas twice for one explicit render. The hook slots above
    // need no such care, since assigning them again changes nothing.
    GetGlobalCallbacks().beforeExplicitRender.Unregister(&CanvasExplicitRenderCallback);
    GetGlobalCallbacks().beforeExplicitRender.Register(&CanvasExplicitRenderCallback);
    GetGfxDeviceLevelCallbacks().lists[2].Unregister(&ReleaseAllCanvasGeometry);
    GetGfxDeviceLevelCallbacks().lists[2].Register(&ReleaseAllCanvasGeometry);
}

void RemoveCanvasFrameWork()
{
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    // Must name the same slots that InstallCanvasFrameWork fills; a slot added there and forgotten
    // here would go on calling into the module after its removal.
    for (int slot : {kCanvasPlacementHook, kCanvasCameraPlacementHook, kCanvasWillRenderHook, kCanvasWorldEmissionHook, kCanvasCameraEmissionHook,
                     kCanvasOverlayHook})
        hooks.hooks[slot] = nullptr;
    GetGlobalCallbacks().beforeExplicitRender.Unregister(&CanvasExplicitRenderCallback);
    GetGfxDeviceLevelCallbacks().lists[2].Unregister(&ReleaseAllCanvasGeometry);
    // The material goes with the object model; a later start makes its own.
    s_DefaultCanvasMaterialID = 0;
}

void ReleaseAllCanvasGeometry()
{
    std::vector<Object*> canvases;
    // Asks the object system rather than the manager, so canvases that are not in the manager's
    // list give up their geometry too.
    Object::CollectObjectsOfClass(Canvas::kClassID, canvases, false);
    for (Object* canvas : canvases)
        static_cast<Canvas*>(canvas)->ReleaseGeometry();
}

// The value is global shader state and stays until the next call, so overlay drawing (8) and each
// emission function (4) set it before they handle any canvas.
void SetGUIZTestMode(float mode)
{
    GetGlobalShaderState().properties.SetFloat(FastPropertyName::FromString("palvo_GUIZTestMode"), mode);
}

Material* Canvas::GetDefaultCanvasMaterial()
{
    // The class check guards the cast: an ID that finds nothing, or finds an object that is not a
    // material, leads to a new material being made.
    Object* existing = s_DefaultCanvasMaterialID != 0 ? InstanceIDMapFind(s_DefaultCanvasMaterialID) : nullptr;
    if (existing != nullptr && existing->IsDerivedFromClassID(Material::kClassID))
        return static_cast<Material*>(existing);
    // If the shader cannot be found, nothing is stored, so the next call tries again. Callers have
    // to accept null.
    Shader* shader = ScriptMapper::FindShader("UI/Default");
    if (shader == nullptr)
        return nullptr;
    Material* material = Material::CreateMaterial(shader, kDefaultUIMaterialHideFlags);
    material->SetName("Default UI Material");
    s_DefaultCanvasMaterialID = material->GetInstanceID();
    return material;
}

// --- Batch updates ------------------------------------------------------------------------------

void Canvas::UpdateBatches(bool parentPlaced)
{
    // Tells the nested canvases whether this one was placed in this pass. A changed size here, or
    // a placement further up, makes the whole subtree below place itself again.
    bool placed = false;
    if (parentPlaced || m_SizeDirty)
    {
        UpdateScreenPlacement(true);
        m_SizeDirty = 0;
        placed = true;
    }
    const float alpha = GetInheritedAlpha(*this);
    // BuildBatches receives a raw pointer into the records, so work left from the last build has
    // to end before the hierarchy rebuild and the renderer sync change those records.
    m_DrawData.WaitForJobs();
    RebuildHierarchy();
    // Comes before the flag test, so that what the dirty renderers copy into the records is part
    // of this build and not of the next one.
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->SyncDirtyRenderers(*this);
    if (m_Records.HasFlags(kCanvasBatchesDirty))
    {
        // A fully transparent canvas passes no records: with 12 records and alpha 0 the count is
        // 0, with alpha 0.5 it is 12. The build still runs, so batches from when it was visible do
        // not linger.
        const int32_t count = alpha > 0.0f ? static_cast<int32_t>(m_Records.records.size()) : 0;
        m_DrawData.BuildBatches(m_Records.records.data(), count, m_Records.vertexTotal, m_Records.indexTotal, GetRenderMode() != kCanvasInWorld, alpha);
        m_Records.ClearFlags(kCanvasBatchesDirty);
        SetBoundsDirtyUpward();
    }
    // A copy, because updating a nested canvas may change the member list during the loop.
    const std::vector<Canvas*> nested = m_NestedCanvases;
    for (Canvas* canvas : nested)
        canvas->UpdateBatches(placed);
}

void CanvasManager::WillRenderCanvases()
{
    // Scripts run first, so changes they make to UI elements reach the batches of this same frame.
    // The canvas list is taken only afterwards and includes canvases they have just added.
    const ScriptingHooks* scripting = GetScriptingHooks();
    if (scripting != nullptr && scripting->sendWillRenderCanvases != nullptr)
        scripting->sendWillRenderCanvases();
    for (Canvas* canvas : ListedCanvases())
        if (Contains(*canvas))
            canvas->UpdateBatches(false);
}

// --- Overlay drawing ------------------------------------------------------------------------------

void CanvasManager::DrawOverlayCanvases(int display)
{
    float width = 0.0f, height = 0.0f;
    if (!IsGfxDevice() || !ScreenSize(width, height))
        return;
    GfxDevice& device = GetGfxDevice();
    // Over the screen itself, whatever the last camera drew into or clipped to.
    RenderTexture::SetActive(nullptr, 0, -1, 0);
    device.DisableScissor();
    device.SetViewport(RectfToRectInt(Rectf(0.0f, 0.0f, width, height)));
    // Holds width, height, 1 + 1/width and 1 + 1/height. A 1920 by 1080 screen gives about 1.00052
    // and 1.00093 in the last two. The parameter is skipped when the lookup does not find it.
    int screenParams = -1;
    if (FindBuiltinVectorParam("_ScreenParams", &screenParams) && screenParams >= 0)
        device.GetBuiltinParamValues().GetVector(screenParams) = Vector4f(width, height, 1.0f + 1.0f / width, 1.0f + 1.0f / height);
    SetGUIZTestMode(8.0f);
    for (Canvas* canvas : ListedCanvases())
        if (Contains(*canvas) && canvas->GetTargetDisplay() == display && canvas->GetRenderMode() == kCanvasOverlay)
            canvas->DrawOverlay();
}

void Canvas::DrawOverlay()
{
    // The draw groups are the result of the batch jobs and must not be read before these are done.
    m_DrawData.WaitForJobs();
    const std::vector<CanvasDrawGroup>& groups = m_DrawData.GetDrawGroups();
    if (groups.empty())
    {
        for (Canvas* nested : m_NestedCanvases)
            nested->DrawOverlay();
        return;
    }
    // Markers and nested canvases are paired by order: the first marker stands for the first
    // nested canvas, and so on. Groups A, marker, B, marker with nested N0, N1 draw as A, N0, B,
    // N1, so m_NestedCanvases must keep the order in which the markers were built.
    size_t cursor = 0;
    for (const CanvasDrawGroup& group : groups)
    {
        if (group.nestedCanvasMarker && cursor < m_NestedCanvases.size())
            m_NestedCanvases[cursor++]->DrawOverlay();
        else
            DrawGroupOverlay(group);
    }
}

void Canvas::DrawGroupOverlay(const CanvasDrawGroup& group)
{
    float width = 0.0f, height = 0.0f;
    if (!IsGfxDevice() || !ScreenSize(width, height))
        return;
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f ortho;
    // Maps one unit to one pixel, with the origin in the corner at (0, 0) and depths from -1000 to
    // 1000.
    ortho.SetOrtho(0.0f, width, 0.0f, height, -1000.0f, 1000.0f);
    m_OverlayProjection = ortho;
    // The root's matrix is folded into the projection, so the view and world matrices set below
    // must be identity; otherwise the vertices would be transformed twice.
    m_OverlayProjection *= TopRootLocalToWorld(*this);
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetProjectionMatrix(m_OverlayProjection);
    device.SetViewMatrix(identity);
    device.SetWorldMatrix(identity);
    Object* object = group.materialID != 0 ? InstanceIDMapFind(group.materialID) : nullptr;
    if (object == nullptr || !object->IsDerivedFromClassID(Material::kClassID))
        return;
    Material* material = static_cast<Material*>(object);
    GfxBuffer* vertexBuffer = m_DrawData.GetVertexBuffer();
    GfxBuffer* indexBuffer = m_DrawData.GetIndexBuffer();
    const VertexStreamSource stream{vertexBuffer, static_cast<uint32_t>(CanvasDrawData::kVertexStride)};
    GlobalShaderState& state = GetGlobalShaderState();
    for (int pass = 0; pass < material->GetPassCount(); ++pass)
    {
        // A pass that yields no bindings is skipped, and the remaining passes are still drawn.
        const VertexChannelBindings* bindings = material->SetPass(pass, state);
        if (bindings == nullptr)
            continue;
        for (int s = 0; s < group.subBatchCount; ++s)
        {
            if (vertexBuffer == nullptr || indexBuffer == nullptr)
                break;
            // The sub-batches of a group lie next to each other: first 5 and count 3 draws 5, 6
            // and 7. They share the buffers and the pass, and differ in their properties and
            // range.
            const CanvasSubBatch& sub = m_DrawData.GetSubBatch(group.firstSubBatch + s);
            device.ApplySharedShaderProperties(*sub.properties);
            device.DrawBuffers(indexBuffer, &stream, 1, &sub.range, 1, m_DrawData.GetVertexDeclaration(), *bindings);
        }
    }
}

// --- Emission to the cameras ----------------------------------------------------------------------

void CanvasManager::EmitWorldCanvases()
{
    SetGUIZTestMode(4.0f);
    // One counter runs through all canvases of this call, so the groups are numbered in list order
    // across canvases.
    uint16_t counter = 0;
    for (Canvas* canvas : ListedCanvases())
        if (Contains(*canvas) && canvas->GetRenderMode() == kCanvasInWorld)
            canvas->EmitBatches(nullptr, counter, false);
}

void CanvasManager::EmitCameraCanvases()
{
    SetGUIZTestMode(4.0f);
    uint16_t counter = 0;
    for (Canvas* canvas : ListedCanvases())
        if (Contains(*canvas) && canvas->GetRenderMode() == kCanvasInFrontOfCamera)
            canvas->EmitBatches(canvas->GetWorldCamera(), counter, false);
}

// World canvases and this camera's own canvases share one loop and one counter here. Passing
// forced lets a camera that is not added to the manager receive them.
void CanvasManager::EmitCanvasesForCamera(Camera& camera)
{
    SetGUIZTestMode(4.0f);
    uint16_t counter = 0;
    for (Canvas* canvas : ListedCanvases())
    {
        if (!Contains(*canvas))
            continue;
        const int mode = canvas->GetRenderMode();
        if (mode == kCanvasInWorld || (mode == kCanvasInFrontOfCamera && canvas->GetWorldCamera() == &camera))
            canvas->EmitBatches(&camera, counter, true);
    }
}

void Canvas::EmitBatches(Camera* camera, uint16_t& counter, bool forced)
{
    m_DrawData.WaitForJobs();
    if (camera != nullptr && !forced && !camera->IsAddedToManager())
        return;
    Palvo::GameObject* go = GetGameObjectPtr();
    // Each nested canvas reads the layer of its own game object when the recursion reaches it,
    // while the matrix comes from the shared top root.
    const uint32_t layer = go != nullptr ? go->GetLayer() : 0;
    const Matrix4x4f matrix = TopRootLocalToWorld(*this);
    const std::vector<CanvasDrawGroup>& groups = m_DrawData.GetDrawGroups();
    // Without groups of its own a canvas still emits its nested canvases, as overlays draw them.
    if (groups.empty())
    {
        for (Canvas* nested : m_NestedCanvases)
            nested->EmitBatches(camera, counter, forced);
        return;
    }
    size_t cursor = 0;
    for (const CanvasDrawGroup& group : groups)
    {
        if (group.nestedCanvasMarker && cursor < m_NestedCanvases.size())
            m_NestedCanvases[cursor++]->EmitBatches(camera, counter, forced);
        else
        {
            // Counted up before use and shared by reference with the nested canvases. Starting
            // from 0, groups A, marker, B give A 1, a single nested group 2 and B 3; the marker
            // itself takes no number.
            ++counter;
            EmitGroup(group, matrix, layer, camera, counter);
        }
    }
}

void Canvas::EmitGroup(const CanvasDrawGroup& group, const Matrix4x4f& matrix, uint32_t layer, Camera* camera, uint16_t counter)
{
    // Bounds, sorting layer and order come from the sorting root, so the groups of all canvases
    // under it share them and are told apart by the counter.
    Canvas& sortingRoot = GetSortingRoot();
    const MinMaxAABB& bounds = sortingRoot.GetCachedBounds();
    if (IsEmptyCanvasBounds(bounds))
        return;
    if (m_DrawData.GetVertexBuffer() == nullptr || m_DrawData.GetIndexBuffer() == nullptr || group.nestedCanvasMarker)
        return;
    // Turns corners into centre and half size: minimum (-960, -540) and maximum (960, 540) give
    // centre (0, 0) and extents (960, 540).
    const AABB local((bounds.m_Min + bounds.m_Max) * 0.5f, (bounds.m_Max - bounds.m_Min) * 0.5f);
    CanvasBatchIntermediateRenderer* renderer = CanvasBatchIntermediateRenderer::Create(
        m_DrawData.GetVertexBuffer(), m_DrawData.GetVertexDeclaration(), CanvasDrawData::kVertexStride, m_DrawData.GetIndexBuffer(), matrix,
        counter, local, group.materialID, layer, 0, 0, camera);
    // Layer in the upper half, order in the lower; the added constant shifts both signed values so
    // that the unsigned keys sort correctly. Layer 0 with order 0 gives 0x80008000, order -1 gives
    // 0x80007FFF, and layer -1 with order 0 gives 0x7FFF8000. The casts through int32_t keep the
    // sign, which the borrow between the halves relies on.
    const uint32_t key = (static_cast<uint32_t>(static_cast<int32_t>(sortingRoot.m_SortingLayerValue)) << 16) +
                         static_cast<uint32_t>(static_cast<int32_t>(sortingRoot.m_SortingOrder)) + 0x80008000u;
    renderer->SetSortingKey(key);
    for (int s = 0; s < group.subBatchCount; ++s)
    {
        const CanvasSubBatch& sub = m_DrawData.GetSubBatch(group.firstSubBatch + s);
        renderer->AddDraw(sub.range, sub.properties);
    }
}
}  // namespace UI
