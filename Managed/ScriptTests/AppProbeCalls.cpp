// The application probe's internal calls: the scene's watched objects found by name, their
// changes, the click clip and the models' yaw printed as probe lines.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "KovraSet/Layouts.h"
#include "KovraSet/Methods.h"
#include "Managed/ScriptTests/ScriptTestsCalls.h"
#include "Platform/Tracking/TrackingKit.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "libkovra/utils/StringUtils.h"
#include "libkovra/vm/EmbeddingApi.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Watches a fixed set of scene objects, the tracking kit, an audio source and the models'
// rotation, and prints a line when one of them changes. Begin finds them once and stores instance
// IDs with their starting values in a single shared state. Report then compares the present values
// with the stored ones, prints the differences and stores the new values. Begin must run first,
// since before it all IDs are 0 and there is nothing to compare.
const char* const kWatched[] = {"Fade", "Spinner", "PanelA", "Detail0", "Detail1", "BackButton", "Hint", "ModelA", "ModelB"};

// Holds an ID instead of a pointer, so each report looks the object up again and can skip it once
// it is gone.
struct Watched
{
    int32_t id;
    bool active;
};
// A trackable of the kit and what was last printed of it.
struct WatchedTrackable
{
    int32_t behaviour;
    std::string name;
    int32_t status = 0;
};
// An ID left at 0 means that the object was not found. The booleans and numbers are the values
// last seen or printed, not settings.
struct ProbeState
{
    int32_t kit = 0;  // the kit's behaviour
    bool kitStarted = false;
    bool torch = false;
    int64_t lastFrame = 0;  // the kit's frame number last seen
    std::vector<WatchedTrackable> trackables;
    int poseFrames = 0;  // frames with a pose and the device's true pose
    bool posesWithin = true;
    bool posesReported = false;
    std::vector<Watched> watched;
    int32_t source = 0;   // the audio source of "Controller"
    bool playing = false;
    int32_t models = 0;   // the transform of "Models"
    float yaw = 0.0f;
};
ProbeState& State()
{
    // Created on first use and kept for the life of the process; Begin resets its contents.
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
    // If several objects share the name, the first one in collection order is returned.
    for (Object* object : objects)
        if (std::strcmp(object->GetName(), name) == 0)
            return static_cast<Palvo::GameObject*>(object);
    return nullptr;
}

float YawOf(const Transform& transform)
{
    const Quaternionf q = transform.GetLocalRotation();
    // The two arguments are proportional to the sine and cosine of the turn about the y axis. For
    // x = 0, y = 0.7071, z = 0, w = 0.7071 they are 1 and 0, which gives 90 degrees.
    const double yaw = std::atan2(2.0 * (q.x * q.z + q.w * q.y), 1.0 - 2.0 * (q.x * q.x + q.y * q.y)) * 180.0 / 3.14159265358979323846;
    // atan2 also gives negative angles; adding a full turn makes -90 into 270.
    return static_cast<float>(yaw < 0.0 ? yaw + 360.0 : yaw);
}

// The managed instance of a script component of that class name, or null.
KovraObject* InstanceNamed(Object* object, const char* className)
{
    // The cast gives null both for a null object and for one of another type, so callers may pass
    // the result of a lookup directly.
    auto* behaviour = dynamic_cast<MonoBehaviour*>(object);
    if (behaviour == nullptr || behaviour->GetInstance() == nullptr)
        return nullptr;
    auto* instance = reinterpret_cast<KovraObject*>(behaviour->GetInstance());
    // The class's own name must match exactly: a class derived from it is not accepted.
    return std::strcmp(kovra_name_of_class(kovra_class_of_object(instance)), className) == 0 ? instance : nullptr;
}

// The cast is not checked against T, so the class name passed in must be the one that T describes.
template<class T>
T* KitObject(int32_t id, const char* className)
{
    return reinterpret_cast<T*>(InstanceNamed(Object::IDToPointer(id), className));
}

const char* TrueFalse(bool value)
{
    return value ? "True" : "False";
}

// The rotation between two axis-times-angle rotations, in degrees.
double DegreesBetween(const float a[3], const float b[3])
{
    float ma[9], mb[9];
    tk_rotation_matrix(a, ma);
    tk_rotation_matrix(b, mb);
    // For a relative rotation by angle a this trace is 1 + 2 cos a: equal rotations give 3 and so
    // 0 degrees, a quarter turn gives 1 and so 90 degrees.
    double trace = 0.0;  // of ma * mb transposed
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            trace += static_cast<double>(ma[i * 3 + k]) * mb[i * 3 + k];
    // Rounding can push the cosine slightly past 1 or -1, where acos would return NaN, so it is
    // clamped first.
    const double c = std::fmax(-1.0, std::fmin(1.0, (trace - 1.0) / 2.0));
    return std::acos(c) * 180.0 / 3.14159265358979323846;
}

// The kit's lines: its start with the device's settings, each trackable's status changes at the
// frame they came with, torch changes, and once the recording's last frame is past, whether
// every pose the kit gave was within 1 degree and 1% of the device's true one.
void ReportKit(ProbeState& state)
{
    auto* kit = KitObject<TrackingKit_TrackingKitBehaviour>(state.kit, "TrackingKitBehaviour");
    if (kit == nullptr || !kit->started)
        return;
    TrackingKit_CameraDevice* device = TrackingKit_CameraDevice_get_Instance(nullptr);
    char text[160];
    // Done once after each Begin. The torch value is stored here as well, so that the one in the
    // start line is not reported again as a change.
    if (!state.kitStarted)
    {
        state.kitStarted = true;
        state.torch = device->torch;
        std::snprintf(text, sizeof(text), "kit started: torch %s, focus mode %d, frame format %d %s", TrueFalse(device->torch), device->focusMode,
                      device->frameFormat, TrueFalse(device->frameFormatEnabled));
        Print(text);
    }
    auto* camera = reinterpret_cast<tk_camera*>(kit->camera);
    // Must be worked out before the stored number is overwritten. It keeps a pose from being
    // counted again when several reports fall on one camera frame.
    const bool newFrame = kit->lastFrameNumber != state.lastFrame;
    state.lastFrame = kit->lastFrameNumber;
    const int recorded = camera != nullptr ? tk_camera_recorded_index(camera) : -1;
    // A recording gives its own index. Otherwise the kit's frame number less one is used, so 5
    // becomes 4, and 0 stays 0.
    const int64_t frame = recorded >= 0 ? recorded : (kit->lastFrameNumber > 0 ? kit->lastFrameNumber - 1 : 0);
    for (WatchedTrackable& watched : state.trackables)
    {
        auto* trackable = KitObject<TrackingKit_ImageTargetBehaviour>(watched.behaviour, "ImageTargetBehaviour");
        if (trackable == nullptr)
            continue;
        // The stored status starts at 0, so a trackable that is still at 0 prints nothing.
        if (trackable->status != watched.status)
        {
            watched.status = trackable->status;
            std::snprintf(text, sizeof(text), "%s status %d at frame %lld", watched.name.c_str(), watched.status, static_cast<long long>(frame));
            Print(text);
        }
        float rotation[3], translation[3];
        // The true pose is asked for last, and its two arrays are read only when that call returns
        // 1.
        if (newFrame && camera != nullptr && trackable->posed && tk_camera_true_pose(camera, rotation, translation) == 1)
        {
            const float kitRotation[3] = {trackable->poseRotation.x, trackable->poseRotation.y, trackable->poseRotation.z};
            const double dx = trackable->poseTranslation.x - translation[0], dy = trackable->poseTranslation.y - translation[1],
                         dz = trackable->poseTranslation.z - translation[2];
            // The distance to the true position sets the allowed error: at a distance of 2 the
            // position may be off by less than 0.02.
            const double distance = std::sqrt(static_cast<double>(translation[0]) * translation[0] + static_cast<double>(translation[1]) * translation[1] +
                                              static_cast<double>(translation[2]) * translation[2]);
            ++state.poseFrames;
            // Once false, the flag stays false until the next Begin, so a single bad pose decides
            // the final line.
            state.posesWithin = state.posesWithin && DegreesBetween(kitRotation, rotation) < 1.0 && std::sqrt(dx * dx + dy * dy + dz * dz) < 0.01 * distance;
        }
        // The flag belongs to the whole state and not to one trackable, so this line is printed
        // once per Begin.
        if (recorded >= 119 && !state.posesReported)
        {
            state.posesReported = true;
            std::snprintf(text, sizeof(text), "%s pose within 1 deg and 1%%: %s (%d frames)", watched.name.c_str(), TrueFalse(state.posesWithin), state.poseFrames);
            Print(text);
        }
    }
    if (device->torch != state.torch)
    {
        state.torch = device->torch;
        Print(std::string("torch ") + TrueFalse(state.torch));
    }
}

void AppProbe_Begin()
{
    ProbeState& state = State();
    // A second Begin, for instance after another scene has loaded, starts from empty lists and
    // default values.
    state = ProbeState();
    RuntimeSceneManager* scenes = GetRuntimeSceneManager();
    RuntimeScene* scene = scenes != nullptr ? scenes->GetActiveScene() : nullptr;
    Print("scene " + (scene != nullptr ? scene->GetName() : std::string()));
    // Names that the scene lacks are left out. The starting activity is stored without a line, so
    // only later changes are printed.
    for (const char* name : kWatched)
        if (Palvo::GameObject* go = FindNamed(name))
            state.watched.push_back({go->GetInstanceID(), go->IsActive()});
    if (Palvo::GameObject* controller = FindNamed("Controller"))
        if (Object* source = controller->FindComponentOfClass(AudioSource::kClassID))
            state.source = source->GetInstanceID();
    std::vector<Object*> behaviours;
    Object::CollectObjectsOfClass(MonoBehaviour::kClassID, behaviours, true);
    for (Object* object : behaviours)
    {
        // With several kit behaviours the last one found is kept, whereas each image target gets
        // an entry of its own.
        if (InstanceNamed(object, "TrackingKitBehaviour") != nullptr)
            state.kit = object->GetInstanceID();
        if (auto* target = reinterpret_cast<TrackingKit_ImageTargetBehaviour*>(InstanceNamed(object, "ImageTargetBehaviour")))
            state.trackables.push_back({object->GetInstanceID(),
                                        target->targetName != nullptr ? kovra::utils::ConvertUtf16ToUtf8(reinterpret_cast<const char16_t*>(&target->targetName->start_char))
                                                                      : std::string()});
    }
    if (Palvo::GameObject* models = FindNamed("Models"))
    {
        state.models = models->FindTransform()->GetInstanceID();
        // The starting yaw is the reference for the first comparison in Report.
        state.yaw = YawOf(*static_cast<Transform*>(models->FindTransform()));
    }
}

void AppProbe_Report(int32_t touchEnded)
{
    ProbeState& state = State();
    // Runs before the touch test further down, so the kit is reported on even when no touch has
    // ended.
    ReportKit(state);
    if (auto* source = dynamic_cast<AudioSource*>(Object::IDToPointer(state.source)))
    {
        const bool playing = source->IsPlaying();
        // Prints only on the change from silent to playing, so a clip heard over many reports
        // gives one line.
        if (playing && !state.playing && source->GetAudioClip() != nullptr)
            Print(std::string("click ") + source->GetAudioClip()->GetName());
        state.playing = playing;
    }
    for (Watched& watched : state.watched)
    {
        auto* go = dynamic_cast<Palvo::GameObject*>(Object::IDToPointer(watched.id));
        // Skips objects that no longer exist and those whose activity is as last printed.
        if (go == nullptr || go->IsActive() == watched.active)
            continue;
        watched.active = go->IsActive();
        Print(std::string(go->GetName()) + (watched.active ? " active" : " inactive"));
    }
    auto* models = dynamic_cast<Transform*>(Object::IDToPointer(state.models));
    // The yaw is compared only when a touch has ended, so a drag gives at most one line and not
    // one per frame.
    if (touchEnded == 0 || models == nullptr)
        return;
    const float yaw = YawOf(*models);
    // The stored yaw is left alone on this return, so small turns add up: two of 0.03 degrees make
    // 0.06 and print at the second.
    if (std::fabs(yaw - state.yaw) < 0.05f)
        return;
    state.yaw = yaw;
    char text[48];
    std::snprintf(text, sizeof(text), "Models yaw %.1f", static_cast<double>(yaw));
    Print(text);
}

void RegisterAppProbeCalls()
{
    // The names must match the managed class and method, because Awake and LateUpdate of the probe
    // reach these functions through them.
    ScriptingAddInternalCall("ScriptTests.AppProbe::Begin", ScriptTests_AppProbe_Begin, &AppProbe_Begin);
    ScriptingAddInternalCall("ScriptTests.AppProbe::Report", ScriptTests_AppProbe_Report, &AppProbe_Report);
}

EngineCallRegistrar s_AppProbeCalls(&RegisterAppProbeCalls);
}
