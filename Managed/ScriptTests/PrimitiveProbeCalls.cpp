// The primitive probe's internal calls describe a new primitive; the screenshot-camera probe's add
// a camera and destroy it inside a super-sized capture.
#include <cstdint>
#include <cstdio>
#include <string>

#include "KovraSet/Layouts.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Camera/MeshFilter.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Shaders/Material.h"

namespace
{
// Describes primitives and tests what happens when a camera disappears in the middle of a capture.
// Describe walks from a managed object to its native components, mesh and first material and
// prints them on one line. AddCamera creates a camera that draws nothing and puts a hook into
// frame-loop slot 15; NewFrame resets the hook's run counter, and the second run after a reset
// destroys the camera. The camera's id, the counter and the earlier hook are file-level state
// shared by these functions.
void EmitPrimitiveLine(const std::string& text)
{
    ProbeLines().push_back(text);
    std::printf("probe: %s\n", text.c_str());
    std::fflush(stdout);
}

const char* NameOrNone(Object* object)
{
    return object != nullptr ? object->GetName() : "none";
}

void PrimitiveProbe_Describe(PalvoEngine_GameObject* managed)
{
    Object* native = ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObject*>(managed));
    if (native == nullptr || !native->IsDerivedFrom<Palvo::GameObject>())
    {
        EmitPrimitiveLine("PrimitiveProbe: no game object");
        return;
    }
    const Palvo::GameObject& go = *static_cast<Palvo::GameObject*>(native);
    std::string line = std::string("PrimitiveProbe ") + go.GetName() + ":";
    // Class names are added in component order, so the line also shows the order in which the
    // components sit on the object.
    for (int i = 0; i < go.GetComponentCount(); ++i)
        line += std::string(" ") + Object::GetClassNameByID(go.GetComponentAtIndex(i).GetClassID());
    // Stays null, and prints as "none", when there is no mesh filter or when its mesh id resolves
    // to no object.
    Object* mesh = nullptr;
    if (const Palvo::Component* filter = go.FindComponentOfClass(MeshFilter::kClassID))
        mesh = Object::IDToPointer(static_cast<const MeshFilter*>(filter)->GetSharedMesh());
    Object* material = nullptr;
    // The count is tested before index 0 is read, so a renderer without materials also prints
    // "none".
    if (const Palvo::Component* renderer = go.FindComponentOfClass(Renderer::kClassID))
        if (static_cast<const Renderer*>(renderer)->GetMaterialCount() > 0)
            material = Object::IDToPointer(static_cast<const Renderer*>(renderer)->GetMaterialID(0));
    line += std::string(", mesh ") + NameOrNone(mesh) + ", material " + NameOrNone(material);
    EmitPrimitiveLine(line);
}

void PrimitiveProbe_PrintNull(int32_t type)
{
    EmitPrimitiveLine("PrimitiveProbe " + std::to_string(type) + ": null");
}

// The camera the probe made, and how often slot 15 ran since the probe's last Update: a second
// run in one frame is a rendering of a super-sized screenshot.
int32_t s_ShotCamera;
int s_SlotCallsThisFrame;
// The hook found in slot 15 when ours was installed; it may be null.
PlayerLoopHook s_ChainedSlot15;

void DestroyShotCameraHook(int argument)
{
    // The earlier hook runs first and on every call, even when the lines below return early, so
    // replacing the slot does not cut it off.
    if (s_ChainedSlot15 != nullptr)
        s_ChainedSlot15(argument);
    // The increment is on the left of the test, so every run is counted, even with no camera set.
    // Just the second run goes on: runs 1, 2, 3 in one frame return, destroy, return.
    if (++s_SlotCallsThisFrame != 2 || s_ShotCamera == 0)
        return;
    Object* camera = Object::IDToPointer(s_ShotCamera);
    // Cleared before anything is destroyed, so one added camera leads to one attempt at most.
    s_ShotCamera = 0;
    if (camera == nullptr || !camera->IsDerivedFrom<Camera>())
        return;
    Palvo::GameObject* go = static_cast<Camera*>(camera)->GetGameObjectPtr();
    // Copied into a string first, because the object that owns the name is gone by the time the
    // line is printed.
    const std::string name = go != nullptr ? go->GetName() : "";
    DestroyObjectImmediate(go != nullptr ? static_cast<Object*>(go) : camera);
    EmitPrimitiveLine("ShotCameraProbe destroyed " + name);
}

void ShotCameraProbe_AddCamera()
{
    // The null pointer ends the list of component names.
    Palvo::GameObject* go = CreateGameObject("Shot Camera", "Transform", "Camera", nullptr);
    Camera* camera = static_cast<Camera*>(go->FindComponentOfExactClass(Camera::kClassID));
    if (camera == nullptr)
        return;
    // It draws nothing over the main camera's picture.
    camera->SetClearFlags(Camera::kClearNothing);
    camera->SetCullingMask(0);
    camera->SetDepth(5.0f);
    s_ShotCamera = camera->GetInstanceID();
    PlayerLoopHook& slot = GetPlayerLoopHooks().hooks[15];
    // Installs the hook once. Without this test a second call would store the hook as its own
    // predecessor, and it would then call itself without end.
    if (slot != &DestroyShotCameraHook)
    {
        s_ChainedSlot15 = slot;
        slot = &DestroyShotCameraHook;
    }
}

void ShotCameraProbe_NewFrame()
{
    s_SlotCallsThisFrame = 0;
}

void RegisterPrimitiveProbeCalls()
{
    ScriptingAddInternalCall("ScriptTests.PrimitiveProbe::Describe", ScriptTests_PrimitiveProbe_Describe, &PrimitiveProbe_Describe);
    ScriptingAddInternalCall("ScriptTests.PrimitiveProbe::PrintNull", ScriptTests_PrimitiveProbe_PrintNull, &PrimitiveProbe_PrintNull);
    ScriptingAddInternalCall("ScriptTests.ShotCameraProbe::AddCamera", ScriptTests_ShotCameraProbe_AddCamera, &ShotCameraProbe_AddCamera);
    ScriptingAddInternalCall("ScriptTests.ShotCameraProbe::NewFrame", ScriptTests_ShotCameraProbe_NewFrame, &ShotCameraProbe_NewFrame);
}

EngineCallRegistrar s_PrimitiveProbeCalls(&RegisterPrimitiveProbeCalls);
}  // namespace
