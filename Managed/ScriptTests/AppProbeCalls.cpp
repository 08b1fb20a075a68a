// The application probe's internal calls: the scene's watched objects found by name, their
// changes, the click clip and the models' yaw printed as probe lines.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "KovraSet/Layouts.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Transform/Transform.h"

namespace
{
const char* const kWatched[] = {"Fade", "Spinner", "PanelA", "Detail0", "Detail1", "BackButton", "Hint", "ModelA", "ModelB"};

struct Watched
{
    int32_t id;
    bool active;
};
struct ProbeState
{
    std::vector<Watched> watched;
    int32_t source = 0;   // the audio source of "Controller"
    bool playing = false;
    int32_t models = 0;   // the transform of "Models"
    float yaw = 0.0f;
};
ProbeState& State()
{
    static ProbeState state;
    return state;
}

void Print(const std::string& text)
{
    const std::string line = "AppProbe " + text;
    ProbeLines().push_back(line);
    std::printf("probe: %s\n", line.c_str());
    std::fflush(stdout);
}

// The scene's game object of that name, inactive ones included; null when none.
Palvo::GameObject* FindNamed(const char* name)
{
    std::vector<Object*> objects;
    Object::CollectObjectsOfClass(Palvo::GameObject::kClassID, objects, true);
    for (Object* object : objects)
        if (std::strcmp(object->GetName(), name) == 0)
            return static_cast<Palvo::GameObject*>(object);
    return nullptr;
}

float YawOf(const Transform& transform)
{
    const Quaternionf q = transform.GetLocalRotation();
    const double yaw = std::atan2(2.0 * (q.x * q.z + q.w * q.y), 1.0 - 2.0 * (q.x * q.x + q.y * q.y)) * 180.0 / 3.14159265358979323846;
    return static_cast<float>(yaw < 0.0 ? yaw + 360.0 : yaw);
}

void AppProbe_Begin()
{
    ProbeState& state = State();
    state = ProbeState();
    RuntimeSceneManager* scenes = GetRuntimeSceneManager();
    RuntimeScene* scene = scenes != nullptr ? scenes->GetActiveScene() : nullptr;
    Print("scene " + (scene != nullptr ? scene->GetName() : std::string()));
    for (const char* name : kWatched)
        if (Palvo::GameObject* go = FindNamed(name))
            state.watched.push_back({go->GetInstanceID(), go->IsActive()});
    if (Palvo::GameObject* controller = FindNamed("Controller"))
        if (Object* source = controller->FindComponentOfClass(AudioSource::kClassID))
            state.source = source->GetInstanceID();
    if (Palvo::GameObject* models = FindNamed("Models"))
    {
        state.models = models->FindTransform()->GetInstanceID();
        state.yaw = YawOf(*static_cast<Transform*>(models->FindTransform()));
    }
}

void AppProbe_Report(int32_t touchEnded)
{
    ProbeState& state = State();
    if (auto* source = dynamic_cast<AudioSource*>(Object::IDToPointer(state.source)))
    {
        const bool playing = source->IsPlaying();
        if (playing && !state.playing && source->GetAudioClip() != nullptr)
            Print(std::string("click ") + source->GetAudioClip()->GetName());
        state.playing = playing;
    }
    for (Watched& watched : state.watched)
    {
        auto* go = dynamic_cast<Palvo::GameObject*>(Object::IDToPointer(watched.id));
        if (go == nullptr || go->IsActive() == watched.active)
            continue;
        watched.active = go->IsActive();
        Print(std::string(go->GetName()) + (watched.active ? " active" : " inactive"));
    }
    auto* models = dynamic_cast<Transform*>(Object::IDToPointer(state.models));
    if (touchEnded == 0 || models == nullptr)
        return;
    const float yaw = YawOf(*models);
    if (std::fabs(yaw - state.yaw) < 0.05f)
        return;
    state.yaw = yaw;
    char text[48];
    std::snprintf(text, sizeof(text), "Models yaw %.1f", static_cast<double>(yaw));
    Print(text);
}

void RegisterAppProbeCalls()
{
    ScriptingAddInternalCall("ScriptTests.AppProbe::Begin", ScriptTests_AppProbe_Begin, &AppProbe_Begin);
    ScriptingAddInternalCall("ScriptTests.AppProbe::Report", ScriptTests_AppProbe_Report, &AppProbe_Report);
}

EngineCallRegistrar s_AppProbeCalls(&RegisterAppProbeCalls);
}
