// Internal calls of PalvoEngine.Camera, GUILayer, CullingGroup and Gizmos. The camera calls are thin
// layers over the engine's Camera; what is decided here is the camera list with its size check, the
// mouse events' ray preparation and where a culling group that was never disposed is released.
#include <cmath>

#include "KovraSet/Layouts.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Lighting/CullingGroup.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingValues.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Core/MainThread.h"
#include "Runtime/Threads/MainThreadCallQueue.h"

namespace
{
// Resolves the wrapper to its native camera. A missing one raises a script exception, which is why
// a reference can be returned and the calls below need no null check of their own.
Camera& Self(PalvoEngine_Camera* self)
{
    return *ScriptingGetNativeOrThrow<Camera>(self);
}

// Finds or makes the managed wrapper for an engine object. The cast is unchecked: the caller must
// name the managed type that belongs to the object.
template<class Managed>
Managed* Wrapper(Object* object)
{
    return static_cast<Managed*>(GetOrCreateManagedWrapper(object));
}

// ---------------------------------------------------------------------------------------------
// Camera: view settings and rectangles

float Camera_GetFieldOfView(PalvoEngine_Camera* self) { return Self(self).GetFov(); }
// The one-line setters hand the value over unchanged; no range is checked at this level, so limits
// are up to Camera.
void Camera_SetFieldOfView(PalvoEngine_Camera* self, float value) { Self(self).SetFov(value); }
float Camera_GetNearClipPlane(PalvoEngine_Camera* self) { return Self(self).GetNear(); }
void Camera_SetNearClipPlane(PalvoEngine_Camera* self, float value) { Self(self).SetNearClipPlane(value); }
float Camera_GetFarClipPlane(PalvoEngine_Camera* self) { return Self(self).GetFar(); }
void Camera_SetFarClipPlane(PalvoEngine_Camera* self, float value) { Self(self).SetFarClipPlane(value); }
void Camera_SetOrthographicSize(PalvoEngine_Camera* self, float value) { Self(self).SetOrthographicSize(value); }
// The managed bool arrives as an integer, and any nonzero value counts as true.
void Camera_SetOrthographic(PalvoEngine_Camera* self, int32_t value) { Self(self).SetOrthographic(value != 0); }
float Camera_GetDepth(PalvoEngine_Camera* self) { return Self(self).GetDepth(); }
void Camera_SetAspect(PalvoEngine_Camera* self, float value) { Self(self).SetAspect(value); }
// Scripts see layer masks as signed integers, the engine as unsigned. The cast keeps all 32 bits:
// a mask of 0xFFFFFFFF reads as -1 in a script, and setting -1 selects every layer.
int32_t Camera_GetCullingMask(PalvoEngine_Camera* self) { return static_cast<int32_t>(Self(self).GetCullingMask()); }
void Camera_SetCullingMask(PalvoEngine_Camera* self, int32_t value) { Self(self).SetCullingMask(static_cast<uint32_t>(value)); }
int32_t Camera_GetEventMask(PalvoEngine_Camera* self) { return static_cast<int32_t>(Self(self).GetEventMask()); }
int32_t Camera_GetClearFlags(PalvoEngine_Camera* self) { return Self(self).GetClearFlags(); }
float Camera_GetStereoSeparation(PalvoEngine_Camera* self) { return Self(self).GetStereoSeparation(); }

void Camera_GetRect(PalvoEngine_Camera* self, PalvoEngine_Rect* value)
{
    // Structs cross the boundary by pointer. Getters fill the caller's storage through
    // ScriptingValueOut, and setters convert the managed layout to the engine type with
    // ScriptingValueIn.
    ScriptingValueOut(value, Self(self).GetNormalizedViewportRect());
}

void Camera_SetRect(PalvoEngine_Camera* self, PalvoEngine_Rect* value)
{
    Self(self).SetNormalizedViewportRect(ScriptingValueIn<Rectf>(value));
}

void Camera_GetPixelRect(PalvoEngine_Camera* self, PalvoEngine_Rect* value)
{
    ScriptingValueOut(value, Self(self).GetScreenViewportRect());
}

void Camera_SetPixelRect(PalvoEngine_Camera* self, PalvoEngine_Rect* value)
{
    Self(self).SetScreenViewportRect(ScriptingValueIn<Rectf>(value));
}

PalvoEngine_RenderTexture* Camera_GetTargetTexture(PalvoEngine_Camera* self)
{
    return Wrapper<PalvoEngine_RenderTexture>(Self(self).GetTargetTexture());
}

void Camera_SetTargetTexture(PalvoEngine_Camera* self, PalvoEngine_RenderTexture* texture)
{
    // The camera is resolved first, so a dead camera raises before the texture is looked at.
    Camera& camera = Self(self);
    Object* native = ScriptingObjectGetCachedPtr(texture);
    // A wrapper without a native object, or one whose object is not a RenderTexture, clears the
    // target instead of raising. The type test is what makes the static_cast valid.
    camera.SetTargetTexture(native != nullptr && native->IsDerivedFrom<RenderTexture>() ? static_cast<RenderTexture*>(native) : nullptr);
}

void Camera_GetProjectionMatrix(PalvoEngine_Camera* self, PalvoEngine_Matrix4x4* value)
{
    ScriptingValueOut(value, Self(self).GetProjectionMatrix());
}

void Camera_SetProjectionMatrix(PalvoEngine_Camera* self, PalvoEngine_Matrix4x4* value)
{
    Self(self).SetProjectionMatrix(ScriptingValueIn<Matrix4x4f>(value));
}

void Camera_SetStereoProjectionMatrices(PalvoEngine_Camera* self, PalvoEngine_Matrix4x4* left, PalvoEngine_Matrix4x4* right)
{
    // Both eyes are set in one call, so the pair cannot be left half updated by a script that sets
    // only one.
    Self(self).SetStereoProjectionMatrices(ScriptingValueIn<Matrix4x4f>(left), ScriptingValueIn<Matrix4x4f>(right));
}

// ---------------------------------------------------------------------------------------------
// Camera: points and rays

void Camera_WorldToScreenPoint(PalvoEngine_Camera* self, PalvoEngine_Vector3* position, PalvoEngine_Vector3* value)
{
    ScriptingValueOut(value, Self(self).WorldToScreenPoint(ScriptingValueIn<Vector3f>(position)));
}

void Camera_ScreenToViewportPoint(PalvoEngine_Camera* self, PalvoEngine_Vector3* position, PalvoEngine_Vector3* value)
{
    ScriptingValueOut(value, Self(self).ScreenToViewportPoint(ScriptingValueIn<Vector3f>(position)));
}

void Camera_ScreenPointToRay(PalvoEngine_Camera* self, PalvoEngine_Vector3* position, PalvoEngine_Ray* value)
{
    const Vector3f point = ScriptingValueIn<Vector3f>(position);
    // Only x and y take part; the z of the script's point is ignored.
    ScriptingValueOut(value, Self(self).ScreenPointToRay(point.x, point.y));
}

// The mouse events' ray: refused (false) for a distance below the float epsilon or not a number,
// and for a direction of length 1e-5 or less; else the direction comes back normalised.
bool PrepareEventRay(const PalvoEngine_Ray* ray, float distance, Vector3f& origin, Vector3f& direction)
{
    // Written as a negated comparison so that NaN, which fails every comparison, is refused too;
    // distance < epsilon would let it through. Positive infinity passes.
    if (!(distance >= 1.1920929e-7f))
        return false;
    origin = ScriptingValueIn<Vector3f>(&ray->m_Origin);
    direction = ScriptingValueIn<Vector3f>(&ray->m_Direction);
    const float length = Magnitude(direction);
    // The same negated form refuses a NaN length. It also keeps the division below away from zero.
    // By this point origin and direction have been written, so callers must not use them after a
    // false return.
    if (!(length > 1e-5f))
        return false;
    // A direction of (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8). The distance is not
    // rescaled, so it is measured in world units along the ray, not in multiples of the script's
    // vector.
    direction = direction / length;
    return true;
}

// The layers the camera both sees and takes events from, without layer 2 (ignores rays); the mask
// the script passed is not used.
uint32_t EventLayers(const Camera& camera)
{
    // 4u is bit 2, the mask of layer 2. With a culling mask of 0b0111 and an event mask of 0b1110
    // the common layers are 0b0110, and clearing bit 2 leaves 0b0010, layer 1 alone.
    return camera.GetCullingMask() & camera.GetEventMask() & ~4u;
}

// Finds the object under the mouse with the 3D physics. Null stands for no hit, a refused ray or
// no physics module. The unnamed parameter is the script's layer mask; it has to stay in the
// signature because the managed call passes it.
PalvoEngine_GameObject* Camera_RaycastTry(PalvoEngine_Camera* self, PalvoEngine_Ray* ray, float distance, int32_t, int32_t queryTriggerInteraction)
{
    Camera& camera = Self(self);
    IRaycast* raycast = GetIRaycast();
    Vector3f origin, direction;
    // The test order counts: without a physics module the call returns null before the ray is
    // checked or read. With one, a null ray is caught by ScriptingCheckNotNull before
    // PrepareEventRay dereferences it.
    if (raycast == nullptr || !PrepareEventRay(ScriptingCheckNotNull(ray), distance, origin, direction))
        return nullptr;
    RaycastHit hit = {};
    if (!raycast->RaycastClosest(Ray(origin, direction), hit, distance, EventLayers(camera), queryTriggerInteraction))
        return nullptr;
    return Wrapper<PalvoEngine_GameObject>(raycast->GetHitGameObject(hit));
}

// The 2D counterpart, with the same ray rules and layers but no trigger setting. The 2D interface
// takes its mask as int, hence the cast, which keeps the bits.
PalvoEngine_GameObject* Camera_RaycastTry2D(PalvoEngine_Camera* self, PalvoEngine_Ray* ray, float distance, int32_t)
{
    Camera& camera = Self(self);
    IPhysics2D* physics = GetIPhysics2D();
    Vector3f origin, direction;
    if (physics == nullptr || !PrepareEventRay(ScriptingCheckNotNull(ray), distance, origin, direction))
        return nullptr;
    RaycastHit2D hit;
    if (!physics->RaycastClosest(origin, direction, static_cast<int>(EventLayers(camera)), hit, distance))
        return nullptr;
    return Wrapper<PalvoEngine_GameObject>(physics->GetHitGameObject(hit));
}

// ---------------------------------------------------------------------------------------------
// Camera: the cameras

PalvoEngine_Camera* Camera_GetMain()
{
    return Wrapper<PalvoEngine_Camera>(FindMainCamera());
}

PalvoEngine_Camera* Camera_GetCurrent()
{
    CameraRegistry* registry = GetCameraRegistryPtr();
    // Without a registry there is no current camera, and the script gets null.
    return registry != nullptr ? Wrapper<PalvoEngine_Camera>(registry->GetCurrentCamera()) : nullptr;
}

int32_t Camera_GetAllCamerasCount()
{
    // The registry can be absent, which counts as no cameras. Camera_GetAllCameras relies on this
    // answer before it asks for the registry by reference.
    CameraRegistry* registry = GetCameraRegistryPtr();
    if (registry == nullptr)
        return 0;
    return static_cast<int32_t>(registry->GetOnscreenCameras().size() + registry->GetOffscreenCameras().size());
}

// The wrappers of the on-screen cameras, then of the off-screen ones.
int32_t Camera_GetAllCameras(KovraArray* cameras)
{
    ScriptingCheckNotNull(cameras);
    const int32_t count = Camera_GetAllCamerasCount();
    // Checked before anything is written, so an array that is too short is left unchanged. A
    // longer one is accepted.
    if (ScriptingArrayLength(cameras) < count)
        ScriptingRaiseArgumentException(
            "Passed in array to fill with cameras is to small to hold the number of cameras. Use Camera.allCamerasCount to get the needed size.");
    // Returning here also covers the missing registry, for which the count is 0, so
    // GetCameraRegistry below is reached only when a registry exists.
    if (count == 0)
        return 0;
    const CameraRegistry& registry = GetCameraRegistry();
    // One index runs through both lists. With two on-screen cameras and one off-screen, an array
    // of length 4 gets slots 0 to 2 filled, slot 3 keeps its old content and 3 is returned.
    // Scripts should therefore go by the result, not by the array length.
    int32_t written = 0;
    for (const std::vector<int32_t>* list : {&registry.GetOnscreenCameras(), &registry.GetOffscreenCameras()})
        for (int32_t id : *list)
            ScriptingArraySetElement(cameras, written++, GetOrCreateManagedWrapper(Object::IDToPointer(id)));
    return written;
}

void Camera_Render(PalvoEngine_Camera* self)
{
    // Renders at once, within the script's call.
    Self(self).StandaloneRender(kRenderFlagSetupTarget, nullptr, std::string());
}

// ---------------------------------------------------------------------------------------------
// GUILayer

PalvoEngine_GUIElement* GUILayer_HitTest(PalvoEngine_GUILayer* self, PalvoEngine_Vector3* screenPosition)
{
    GUILayer& layer = *ScriptingGetNativeOrThrow<GUILayer>(self);
    // A null position raises instead of being read. The hit test is two-dimensional, so z is
    // dropped.
    const Vector3f point = ScriptingValueIn<Vector3f>(ScriptingCheckNotNull(screenPosition));
    return Wrapper<PalvoEngine_GUIElement>(layer.HitTest(point.x, point.y));
}

// ---------------------------------------------------------------------------------------------
// CullingGroup

// The script object lets go of its group; null when it held none.
CullingGroup* TakeGroup(PalvoEngine_CullingGroup* self)
{
    // The exchange reads and clears the pointer in one step. If Dispose and the finaliser both
    // reach the object, on whatever threads, only one receives the group and the other gets null,
    // so it cannot be destroyed twice. A separate read and write would lose that guarantee.
    intptr_t held = __atomic_exchange_n(&ScriptingCheckNotNull(self)->m_Ptr, intptr_t(0), __ATOMIC_ACQ_REL);
    return reinterpret_cast<CullingGroup*>(held);
}

// Expects a non-null group that the caller owns, normally one from TakeGroup. Destroy has to run
// while the object still exists, so it precedes the delete; afterwards the pointer is dead.
void DestroyGroup(CullingGroup* group)
{
    group->Destroy();
    PALVO_DELETE(group, kMemCulling);
}

// The group lists and the script handles belong to the main thread: a finaliser hands the group
// over to it. A queue torn down before the call is made frees the group there, on the main thread.
class QueuedCullingGroupDestroy : public MainThreadCall
{
public:
    // Takes over ownership of the group, which must already be detached from its script object.
    explicit QueuedCullingGroupDestroy(CullingGroup* group) : m_Group(group) {}
    // The fallback for a call that was never made: m_Group is then still set and the group is
    // freed here. After Call it is null and nothing is left to do.
    ~QueuedCullingGroupDestroy() override
    {
        if (m_Group != nullptr)
            DestroyGroup(m_Group);
    }
    void Call() override
    {
        DestroyGroup(m_Group);
        // Marks the group as gone; otherwise the destructor would destroy it a second time.
        m_Group = nullptr;
    }

private:
    // Owned until Call or the destructor releases it; null once Call has run.
    CullingGroup* m_Group;
};

// Destroys the group at once on the calling thread, so scripts should call it from the main
// thread. A repeated Dispose finds null and does nothing.
void CullingGroup_Dispose(PalvoEngine_CullingGroup* self)
{
    if (CullingGroup* group = TakeGroup(self))
        DestroyGroup(group);
}

// Reached when a script object is finalised without Dispose. Finalisers usually run on a thread of
// their own, so the group is destroyed here only on the main thread or when there is no queue;
// otherwise a QueuedCullingGroupDestroy carries it to the main thread.
void CullingGroup_FinalizerFailure(PalvoEngine_CullingGroup* self)
{
    // Taken before the report, so the script object no longer refers to the group whatever
    // follows. The report is made even when no group was held.
    CullingGroup* group = TakeGroup(self);
    CullingGroup::ReportNotDisposed();
    if (group == nullptr)
        return;
    MainThreadCallQueue* queue = GetMainThreadCallQueue();
    if (CurrentThreadIsMainThread() || queue == nullptr)
        DestroyGroup(group);
    else
        queue->Enqueue(PALVO_NEW(QueuedCullingGroupDestroy, kMemMessageLoop, group));
}

// ---------------------------------------------------------------------------------------------
// Gizmos: the player draws none.

void Gizmos_DrawLine(PalvoEngine_Vector3*, PalvoEngine_Vector3*) {}
// The empty Gizmos functions are still registered below, so a script that draws gizmos finds its
// calls and they simply have no effect.
void Gizmos_DrawWireCube(PalvoEngine_Vector3*, PalvoEngine_Vector3*) {}
void Gizmos_DrawCube(PalvoEngine_Vector3*, PalvoEngine_Vector3*) {}
void Gizmos_SetColor(PalvoEngine_Color*) {}
void Gizmos_SetMatrix(PalvoEngine_Matrix4x4*) {}
}

// Binds each managed name to its native function. The name, the symbol and the function pointer on
// a line must stay in step, and the native parameters must match the managed declaration. Names
// with INTERNAL_ in them are the calls here that pass structs by pointer.
void RegisterCameraBindings()
{
    ScriptingAddInternalCall("PalvoEngine.Camera::get_fieldOfView", PalvoEngine_Camera_get_fieldOfView, &Camera_GetFieldOfView);
    ScriptingAddInternalCall("PalvoEngine.Camera::set_fieldOfView", PalvoEngine_Camera_set_fieldOfView, &Camera_SetFieldOfView);
    ScriptingAddInternalCall("PalvoEngine.Camera::get_nearClipPlane", PalvoEngine_Camera_get_nearClipPlane, &Camera_GetNearClipPlane);
    ScriptingAddInternalCall("PalvoEngine.Camera::set_nearClipPlane", PalvoEngine_Camera_set_nearClipPlane, &Camera_SetNearClipPlane);
    ScriptingAddInternalCall("PalvoEngine.Camera::get_farClipPlane", PalvoEngine_Camera_get_farClipPlane, &Camera_GetFarClipPlane);
    ScriptingAddInternalCall("PalvoEngine.Camera::set_farClipPlane", PalvoEngine_Camera_set_farClipPlane, &Camera_SetFarClipPlane);
    ScriptingAddInternalCall("PalvoEngine.Camera::set_orthographicSize", PalvoEngine_Camera_set_orthographicSize, &Camera_SetOrthographicSize);
    ScriptingAddInternalCall("PalvoEngine.Camera::set_orthographic", PalvoEngine_Camera_set_orthographic, &Camera_SetOrthographic);
    ScriptingAddInternalCall("PalvoEngine.Camera::get_depth", PalvoEngine_Camera_get_depth, &Camera_GetDepth);
    ScriptingAddInternalCall("PalvoEngine.Camera::set_aspect", PalvoEngine_Camera_set_aspect, &Camera_SetAspect);
    ScriptingAddInternalCall("PalvoEngine.Camera::get_cullingMask", PalvoEngine_Camera_get_cullingMask, &Camera_GetCullingMask);
    ScriptingAddInternalCall("PalvoEngine.Camera::set_cullingMask", PalvoEngine_Camera_set_cullingMask, &Camera_SetCullingMask);
    ScriptingAddInternalCall("PalvoEngine.Camera::get_eventMask", PalvoEngine_Camera_get_eventMask, &Camera_GetEventMask);
    ScriptingAddInternalCall("PalvoEngine.Camera::INTERNAL_get_rect", PalvoEngine_Camera_INTERNAL_get_rect, &Camera_GetRect);
    ScriptingAddInternalCall("PalvoEngine.Camera::INTERNAL_set_rect", PalvoEngine_Camera_INTERNAL_set_rect, &Camera_SetRect);
    ScriptingAddInternalCall("PalvoEngine.Camera::INTERNAL_get_pixelRect", PalvoEngine_Camera_INTERNAL_get_pixelRect, &Camera_GetPixelRect);
    ScriptingAddInternalCall("PalvoEngine.Camera::INTERNAL_set_pixelRect", PalvoEngine_Camera_INTERNAL_set_pixelRect, &Camera_SetPixelRect);
    ScriptingAddInternalCall("PalvoEngine.Camera::get_targetTexture", PalvoEngine_Camera_get_targetTexture, &Camera_GetTargetTexture);
    ScriptingAddInternalCall("PalvoEngine.Camera::set_targetTexture", PalvoEngine_Camera_set_targetTexture, &Camera_SetTargetTexture);
    ScriptingAddInternalCall("PalvoEngine.Camera::INTERNAL_get_projectionMatrix", PalvoEngine_Camera_INTERNAL_get_projectionMatrix,
                             &Camera_GetProjectionMatrix);
    ScriptingAddInternalCall("PalvoEngine.Camera::INTERNAL_set_projectionMatrix", PalvoEngine_Camera_INTERNAL_set_projectionMatrix,
                             &Camera_SetProjectionMatrix);
    ScriptingAddInternalCall("PalvoEngine.Camera::get_clearFlags", PalvoEngine_Camera_get_clearFlags, &Camera_GetClearFlags);
    ScriptingAddInternalCall("PalvoEngine.Camera::get_stereoSeparation", PalvoEngine_Camera_get_stereoSeparation, &Camera_GetStereoSeparation);
    ScriptingAddInternalCall("PalvoEngine.Camera::INTERNAL_CALL_SetStereoProjectionMatrices", PalvoEngine_Camera_INTERNAL_CALL_SetStereoProjectionMatrices,
                             &Camera_SetStereoProjectionMatrices);
    ScriptingAddInternalCall("PalvoEngine.Camera::INTERNAL_CALL_WorldToScreenPoint", PalvoEngine_Camera_INTERNAL_CALL_WorldToScreenPoint,
                             &Camera_WorldToScreenPoint);
    ScriptingAddInternalCall("PalvoEngine.Camera::INTERNAL_CALL_ScreenToViewportPoint", PalvoEngine_Camera_INTERNAL_CALL_ScreenToViewportPoint,
                             &Camera_ScreenToViewportPoint);
    ScriptingAddInternalCall("PalvoEngine.Camera::INTERNAL_CALL_ScreenPointToRay", PalvoEngine_Camera_INTERNAL_CALL_ScreenPointToRay,
                             &Camera_ScreenPointToRay);
    ScriptingAddInternalCall("PalvoEngine.Camera::get_main", PalvoEngine_Camera_get_main, &Camera_GetMain);
    ScriptingAddInternalCall("PalvoEngine.Camera::get_current", PalvoEngine_Camera_get_current, &Camera_GetCurrent);
    ScriptingAddInternalCall("PalvoEngine.Camera::get_allCamerasCount", PalvoEngine_Camera_get_allCamerasCount, &Camera_GetAllCamerasCount);
    ScriptingAddInternalCall("PalvoEngine.Camera::GetAllCameras", PalvoEngine_Camera_GetAllCameras, &Camera_GetAllCameras);
    ScriptingAddInternalCall("PalvoEngine.Camera::Render", PalvoEngine_Camera_Render, &Camera_Render);
    // The 3D and 2D variants differ in their parameters: only the 3D one carries the trigger
    // setting at the end.
    ScriptingAddInternalCall("PalvoEngine.Camera::INTERNAL_CALL_RaycastTry", PalvoEngine_Camera_INTERNAL_CALL_RaycastTry, &Camera_RaycastTry);
    ScriptingAddInternalCall("PalvoEngine.Camera::INTERNAL_CALL_RaycastTry2D", PalvoEngine_Camera_INTERNAL_CALL_RaycastTry2D, &Camera_RaycastTry2D);

    ScriptingAddInternalCall("PalvoEngine.GUILayer::INTERNAL_CALL_HitTest", PalvoEngine_GUILayer_INTERNAL_CALL_HitTest, &GUILayer_HitTest);

    // Both CullingGroup entries end the life of the same native group and share TakeGroup, so
    // either may come first.
    ScriptingAddInternalCall("PalvoEngine.CullingGroup::Dispose", PalvoEngine_CullingGroup_Dispose, &CullingGroup_Dispose);
    ScriptingAddInternalCall("PalvoEngine.CullingGroup::FinalizerFailure", PalvoEngine_CullingGroup_FinalizerFailure, &CullingGroup_FinalizerFailure);

    ScriptingAddInternalCall("PalvoEngine.Gizmos::INTERNAL_CALL_DrawLine", PalvoEngine_Gizmos_INTERNAL_CALL_DrawLine, &Gizmos_DrawLine);
    ScriptingAddInternalCall("PalvoEngine.Gizmos::INTERNAL_CALL_DrawWireCube", PalvoEngine_Gizmos_INTERNAL_CALL_DrawWireCube, &Gizmos_DrawWireCube);
    ScriptingAddInternalCall("PalvoEngine.Gizmos::INTERNAL_CALL_DrawCube", PalvoEngine_Gizmos_INTERNAL_CALL_DrawCube, &Gizmos_DrawCube);
    ScriptingAddInternalCall("PalvoEngine.Gizmos::INTERNAL_set_color", PalvoEngine_Gizmos_INTERNAL_set_color, &Gizmos_SetColor);
    ScriptingAddInternalCall("PalvoEngine.Gizmos::INTERNAL_set_matrix", PalvoEngine_Gizmos_INTERNAL_set_matrix, &Gizmos_SetMatrix);
}
