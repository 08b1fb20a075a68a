// The realtime probe's internal calls: one realtime cube probe above the sample's "Mirror", joined
// to the reflection-probe manager, reported when it first holds a finished render.
#include <cstdio>
#include <string>
#include <vector>

#include "KovraSet/Layouts.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"

namespace
{

// The probe and the hidden object that places it; one at a time.
ReflectionProbe* s_Probe = nullptr;
// Kept as an id and not as a pointer, so that Remove can look the object up and skip it if it no
// longer exists.
int32_t s_Anchor = 0;
// Set by the first report and cleared by a successful Add, so each added probe is reported once at
// most.
bool s_Reported = false;

// Goes through all collected game objects and returns the first whose name matches by content, or
// null.
Palvo::GameObject* FindGameObjectNamed(const char* name)
{
    std::vector<Object*> objects;
    Object::CollectObjectsOfClass(Palvo::GameObject::kClassID, objects, true);
    for (Object* object : objects)
        if (std::string(object->GetName()) == name)
            return static_cast<Palvo::GameObject*>(object);
    return nullptr;
}

void RealtimeProbe_Add()
{
    ReflectionProbes* manager = GetReflectionProbes();
    // Keeps to one probe at a time: a second Add before Remove returns without a line and leaves
    // the first probe as it is.
    if (s_Probe != nullptr || manager == nullptr)
        return;
    Palvo::GameObject* mirror = FindGameObjectNamed("Mirror");
    if (mirror == nullptr)
    {
        EmitProbeLine("RealtimeProbe: no Mirror");
        return;
    }
    const Vector3f below = static_cast<Transform*>(mirror->FindTransform())->GetWorldPosition();
    Palvo::GameObject* anchor = CreateGameObjectWithHideFlags("Realtime Probe", true, kHideFlagsHideAndDontSave, "Transform", nullptr);
    if (anchor == nullptr)
        return;
    Transform* transform = static_cast<Transform*>(anchor->FindTransform());
    // Places the anchor 2.5 above the mirror in world space: a mirror at (1, 0, 4) puts the probe
    // at (1, 2.5, 4).
    transform->SetWorldPosition(below + Vector3f(0.0f, 2.5f, 0.0f));
    s_Anchor = anchor->GetInstanceID();
    // Owned by this code through a plain new; Remove is where it is deleted.
    s_Probe = new ReflectionProbe();
    // The probe only points at the anchor's transform, so the anchor has to live as long as the
    // probe does.
    s_Probe->transform = transform;
    s_Probe->name = "Realtime Probe";
    s_Probe->mode = ReflectionProbe::kRealtime;
    s_Probe->refreshMode = 1;
    s_Probe->timeSlicing = 1;
    s_Probe->resolution = 16;
    s_Probe->hdr = false;
    s_Probe->clearFlags = Camera::kClearSolidColor;
    s_Probe->backgroundColor = ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f);
    // The box around the mirror below (a unit cube), the probe at its top.
    s_Probe->boxOffset = Vector3f(0.0f, -2.5f, 0.0f);
    // The offset of -2.5 cancels the probe's height, so the box is centred on the mirror. With a
    // height of 6 it reaches from 3 below to 3 above, which keeps the probe at 2.5 inside.
    s_Probe->boxSize = Vector3f(2.0f, 6.0f, 2.0f);
    // The probe is handed to the manager after all its settings are filled in.
    manager->AddProbe(s_Probe);
    s_Reported = false;
    EmitProbeLine("RealtimeProbe added above Mirror: realtime, refreshed every frame, one face a frame, cleared orange");
}

void RealtimeProbe_Report()
{
    // Called on every update, so it simply returns until the probe's render is marked valid.
    if (s_Probe == nullptr || s_Reported || !s_Probe->realtimeValid)
        return;
    s_Reported = true;
    const TimeManager* time = GetTimeManagerPtr();
    // Prints frame -1 when there is no time manager.
    EmitProbeLine("RealtimeProbe finished in frame " + std::to_string(time != nullptr ? time->GetFrameCount() : -1));
}

void RealtimeProbe_Remove()
{
    if (s_Probe == nullptr)
        return;
    // Taken out of the manager before the delete, so that the manager does not keep a pointer to
    // freed memory.
    if (ReflectionProbes* manager = GetReflectionProbes())
        manager->RemoveProbe(s_Probe);
    // The texture is reached through the probe, so it has to be destroyed before the probe is
    // deleted.
    if (s_Probe->realtimeTexture != nullptr)
        DestroyObjectImmediate(s_Probe->realtimeTexture);
    delete s_Probe;
    s_Probe = nullptr;
    // The anchor goes last, once no probe points at its transform any more.
    if (Object* anchor = Object::IDToPointer(s_Anchor))
        DestroyObjectImmediate(anchor);
    // Together with the cleared probe pointer, this lets a later Add start afresh.
    s_Anchor = 0;
}

void RegisterRealtimeProbeCalls()
{
    ScriptingAddInternalCall("ScriptTests.RealtimeProbe::Add", ScriptTests_RealtimeProbe_Add, &RealtimeProbe_Add);
    ScriptingAddInternalCall("ScriptTests.RealtimeProbe::Report", ScriptTests_RealtimeProbe_Report, &RealtimeProbe_Report);
    ScriptingAddInternalCall("ScriptTests.RealtimeProbe::Remove", ScriptTests_RealtimeProbe_Remove, &RealtimeProbe_Remove);
}

EngineCallRegistrar s_RealtimeProbeCalls(&RegisterRealtimeProbeCalls);
}
