#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <iterator>
#include <limits>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Camera/MeshFilter.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/SpriteRenderer.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/Projector.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Camera/SkinnedMeshRenderer.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingApi.h"

#include "Tools/palvo-content/Recipes/Recipes.h"

namespace
{
// The first scene: a world root with a camera rig and a small prop group.
const HierarchyNode kNodes[] = {
    {"World", -1, 0.0f, 0.0f, 0.0f},
    {"Camera Rig", 0, 0.0f, 1.0f, -10.0f},
    {"Main Camera", 1, 0.0f, 0.0f, 0.0f},
    {"Props", 0, 0.0f, 0.0f, 0.0f},
    {"Crate", 3, 1.0f, 0.5f, 2.0f},
    {"Barrel", 3, -1.5f, 0.5f, 3.0f},
    {"Light Anchor", -1, 0.0f, 3.0f, 0.0f},
};

// "Props" holds a ScriptTests.FieldProbe whose fields the tool sets through the script runtime;
// its target is the Crate's transform.
void AddFieldProbe(RecipeFile& file, int64_t pathID)
{
    Palvo::GameObject* props = FindGameObject(file, "Props");
    Palvo::GameObject* crate = FindGameObject(file, "Crate");
    if (props == nullptr || crate == nullptr || !StartContentScripting())
        return;
    ScriptingObject* instance = NewFieldProbeInstance(crate->FindTransform());
    if (instance == nullptr)
        return;
    props->SetActive(true);
    MonoBehaviour* behaviour =
        AddScriptComponent(file, *props, "ScriptTests.FieldProbe", kLifecycleProbeScriptPathID + kFieldProbeScriptPathIDOffset, pathID);
    behaviour->SetClassAndInstance(ScriptingObjectGetClass(instance), instance);
}

// "Props" also holds a ScriptTests.ValueProbe: engine value classes and an array of a nested class.
void AddValueProbe(RecipeFile& file, int64_t pathID)
{
    Palvo::GameObject* props = FindGameObject(file, "Props");
    if (props == nullptr || !StartContentScripting())
        return;
    ScriptingObject* instance = NewValueProbeInstance();
    if (instance == nullptr)
        return;
    MonoBehaviour* behaviour =
        AddScriptComponent(file, *props, "ScriptTests.ValueProbe", kLifecycleProbeScriptPathID + kValueProbeScriptPathIDOffset, pathID);
    behaviour->SetClassAndInstance(ScriptingObjectGetClass(instance), instance);
}
}

// A script component on a game object, its script referred to in the managers' assets file.
MonoBehaviour* AddScriptComponent(RecipeFile& file, Palvo::GameObject& go, const std::string& fullName, int64_t scriptPathID, int64_t pathID,
                                  const char* assembly)
{
    MonoBehaviour* behaviour = NewObjectWithInstanceID<MonoBehaviour>(kMemBaseObject);
    behaviour->ResetToDefaults();
    go.AddComponentInternal(behaviour);
    // An instance ID no live object has stands for the script while the file is written.
    const int32_t scriptID = Object::NextRuntimeInstanceIDNoLock();
    behaviour->SetScriptReference(scriptID);
    file.externals.push_back(RecipeFile::External{scriptID, "globalgamemanagers.assets", scriptPathID});
    std::string namespaze, className;
    SplitScriptClassName(fullName, namespaze, className);
    file.Add(behaviour, pathID);
    file.scripts.push_back(RecipeFile::Script{pathID, ComputeScriptClassHash(assembly, namespaze, className)});
    return behaviour;
}

Palvo::GameObject* FindGameObject(const RecipeFile& file, const char* name)
{
    for (const RecipeFile::Entry& entry : file.objects)
        if (auto* go = dynamic_cast<Palvo::GameObject*>(entry.object); go != nullptr && std::strcmp(go->GetName(), name) == 0)
            return go;
    return nullptr;
}

namespace
{
int64_t NextPathID(const RecipeFile& file)
{
    int64_t last = 0;
    for (const RecipeFile::Entry& entry : file.objects)
        last = entry.pathID > last ? entry.pathID : last;
    return last + 1;
}

// A mesh collider over the shared assets' "Quad", referred to across files.
MeshCollider* AddQuadCollider(RecipeFile& file, Palvo::GameObject& go, bool trigger, int64_t pathID)
{
    MeshCollider* collider = NewObjectWithInstanceID<MeshCollider>(kMemBaseObject);
    collider->ResetToDefaults();
    const int32_t meshID = Object::NextRuntimeInstanceIDNoLock();
    file.externals.push_back(RecipeFile::External{meshID, "sharedassets0.assets", kSampleMeshFirstPathID});
    collider->m_Mesh.SetInstanceID(meshID);
    // The setters refuse a concave trigger; the stored data may still say so: the trigger is set
    // while the collider is convex and off any game object.
    collider->m_Convex = true;
    collider->SetIsTrigger(trigger);
    collider->m_Convex = false;
    go.AddComponentInternal(collider);
    file.Add(collider, pathID);
    return collider;
}

// "Crate" gets a unit box, the active "Barrel" a mesh collider over "Quad" (whose front face
// already looks at the camera), and with the option "Gate" under "Props" a concave trigger.
void AddLevel0Colliders(RecipeFile& file, const RecipeOptions& options)
{
    int64_t pathID = NextPathID(file);
    if (Palvo::GameObject* crate = FindGameObject(file, "Crate"); crate != nullptr && options.Allows(BoxCollider::kClassName))
    {
        BoxCollider* box = NewObjectWithInstanceID<BoxCollider>(kMemBaseObject);
        box->ResetToDefaults();
        crate->AddComponentInternal(box);
        file.Add(box, pathID++);
    }
    if (!options.Allows(MeshCollider::kClassName))
        return;
    if (Palvo::GameObject* barrel = FindGameObject(file, "Barrel"))
    {
        barrel->SetActive(true);
        AddQuadCollider(file, *barrel, false, pathID++);
    }
    Palvo::GameObject* props = FindGameObject(file, "Props");
    if (!options.concaveTrigger || props == nullptr)
        return;
    Palvo::GameObject* gate = CreateGameObjectWithHideFlags("Gate", false, 0, "Transform", nullptr);
    Transform* transform = static_cast<Transform*>(gate->FindTransform());
    transform->SetParent(static_cast<Transform*>(props->FindTransform()), kKeepLocalValues);
    gate->SetActive(true);
    file.Add(gate, pathID++);
    file.Add(transform, pathID++);
    AddQuadCollider(file, *gate, true, pathID++);
}
// Under "World": "Arm" at (-1.5, 0, -8) and "ArmBent" at (1.5, 0, -8), behind the main camera, each
// with its bones "Shoulder" and "Elbow" as children at its origin ("ArmBent"'s elbow at (0, 0.5, 0))
// and a skinned renderer over the shared assets' "ArmMesh" rooted at "Shoulder"; "ArmBent" has its
// "Bulge" at 100.
void AddLevel0Arms(RecipeFile& file, const RecipeOptions& options)
{
    Palvo::GameObject* world = FindGameObject(file, "World");
    if (world == nullptr || !options.Allows(SkinnedMeshRenderer::kClassName) || !options.Allows(Mesh::kClassName))
        return;
    int64_t pathID = NextPathID(file);
    const int32_t meshID = Object::NextRuntimeInstanceIDNoLock();
    file.externals.push_back(RecipeFile::External{meshID, "sharedassets0.assets", kArmMeshPathID});
    auto child = [&](const char* name, Transform* parent, Vector3f position) {
        Palvo::GameObject* go = CreateGameObjectWithHideFlags(name, false, 0, "Transform", nullptr);
        Transform* transform = static_cast<Transform*>(go->FindTransform());
        transform->SetParent(parent, kKeepLocalValues);
        transform->SetLocalPosition(position);
        go->SetActive(true);
        file.Add(go, pathID++);
        file.Add(transform, pathID++);
        return transform;
    };
    for (bool bent : {false, true})
    {
        Transform* arm = child(bent ? "ArmBent" : "Arm", static_cast<Transform*>(world->FindTransform()), Vector3f(bent ? 1.5f : -1.5f, 0, -8));
        Transform* shoulder = child("Shoulder", arm, Vector3f(0, 0, 0));
        Transform* elbow = child("Elbow", arm, Vector3f(0, bent ? 0.5f : 0.0f, 0));
        SkinnedMeshRenderer* renderer = NewObjectWithInstanceID<SkinnedMeshRenderer>(kMemBaseObject);
        renderer->ResetToDefaults();
        arm->GetGameObjectPtr()->AddComponentInternal(renderer);
        renderer->SetMeshInstanceID(meshID);
        renderer->SetBones({PPtr<Transform>(shoulder), PPtr<Transform>(elbow)});
        renderer->SetRootBone(shoulder);
        renderer->SetStoredBlendShapeWeights({bent ? 100.0f : 0.0f});
        file.Add(renderer, pathID++);
    }
}

// "Light Anchor" is stored active with a white directional light looking down (forward (0, -1, 0)).
void AddLevel0Light(RecipeFile& file, const RecipeOptions& options)
{
    Palvo::GameObject* anchor = FindGameObject(file, "Light Anchor");
    if (anchor == nullptr || !options.Allows(Light::kClassName))
        return;
    static_cast<Transform*>(anchor->FindTransform())->SetLocalRotation(Quaternionf(0.70711f, 0.0f, 0.0f, 0.70711f));
    Light* light = NewObjectWithInstanceID<Light>(kMemBaseObject);
    light->ResetToDefaults();
    SharedLightData& d = light->GetLightData();
    d.m_Type = kLightDirectional;
    d.m_Color = ColorRGBAf(1, 1, 1, 1);
    d.m_Intensity = 1.0f;
    d.m_Range = 10.0f;
    d.m_Shadows.m_Type = 0;
    if (options.shadows > 0)
    {
        // Forward (0.5, -0.866, 0): 30 degrees from straight down, towards +x.
        static_cast<Transform*>(anchor->FindTransform())->SetLocalRotation(Quaternionf(0.68301f, 0.18301f, 0.18301f, 0.68301f));
        d.m_Shadows.m_Type = options.shadows;
        d.m_Shadows.m_Strength = 0.75f;
    }
    anchor->AddComponentInternal(light);
    anchor->SetActive(true);
    file.Add(light, NextPathID(file));
}
}  // namespace

// --- Rendered content: "Cube" and "Badge" under "World", and the camera looking at them ---------
namespace
{
int32_t ExternalID(RecipeFile& file, const char* fileName, int64_t pathID)
{
    const int32_t id = Object::NextRuntimeInstanceIDNoLock();
    file.externals.push_back(RecipeFile::External{id, fileName, pathID});
    return id;
}

Palvo::GameObject* AddWorldChild(RecipeFile& file, const char* name, const Vector3f& position, int64_t& pathID)
{
    Palvo::GameObject* world = FindGameObject(file, "World");
    if (world == nullptr)
        return nullptr;
    Palvo::GameObject* go = CreateGameObjectWithHideFlags(name, false, 0, "Transform", nullptr);
    Transform* transform = static_cast<Transform*>(go->FindTransform());
    transform->SetParent(static_cast<Transform*>(world->FindTransform()), kKeepLocalValues);
    transform->SetLocalPosition(position);
    go->SetActive(true);
    file.Add(go, pathID++);
    file.Add(transform, pathID++);
    return go;
}

// A unit cube under "World" showing a material of the shared assets ("Sample Material" unless named).
Palvo::GameObject* AddSampleCube(RecipeFile& file, const RecipeOptions& options, const char* name, const Vector3f& position, int64_t& pathID,
                                 int64_t materialPathID = kSampleMaterialPathID)
{
    if (!options.Allows(MeshFilter::kClassName) || !options.Allows(MeshRenderer::kClassName))
        return nullptr;
    Palvo::GameObject* cube = AddWorldChild(file, name, position, pathID);
    if (cube == nullptr)
        return nullptr;
    MeshFilter* filter = NewObjectWithInstanceID<MeshFilter>(kMemBaseObject);
    filter->ResetToDefaults();
    cube->AddComponentInternal(filter);
    filter->SetSharedMesh(ExternalID(file, kBuiltinResourcesPath, kCubeMeshFileID));
    file.Add(filter, pathID++);
    MeshRenderer* renderer = NewObjectWithInstanceID<MeshRenderer>(kMemBaseObject);
    renderer->ResetToDefaults();
    cube->AddComponentInternal(renderer);
    renderer->SetMaterialCount(1);
    PPtr<Material> material;
    material.SetInstanceID(ExternalID(file, "sharedassets0.assets", materialPathID));
    renderer->SetMaterial(material, 0);
    file.Add(renderer, pathID++);
    return cube;
}

// The camera at world (0, 4.5, -4) looking 45 degrees down at the cube; a unit cube on the ground
// showing "Sample Material", and left of it the checker sprite "Button" with the default sprite
// material.
void AddLevel0Renderers(RecipeFile& file, const RecipeOptions& options)
{
    if (Palvo::GameObject* camera = FindGameObject(file, "Main Camera"))
    {
        Transform* transform = static_cast<Transform*>(camera->FindTransform());
        transform->SetLocalPosition(Vector3f(0.0f, 3.5f, 6.0f));
        transform->SetLocalRotation(Quaternionf(0.38268f, 0.0f, 0.0f, 0.92388f));
    }
    int64_t pathID = NextPathID(file);
    // With --cubes, a grid of k columns 2 apart in x, rows 2 apart going away in z; "Cube" keeps
    // its place at the middle of the first row.
    const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(options.cubes))));
    for (int i = 0; i < options.cubes; ++i)
    {
        const int column = i % columns - columns / 2, row = i / columns;
        const std::string name = column == 0 && row == 0 ? std::string("Cube") : "Cube " + std::to_string(i);
        AddSampleCube(file, options, name.c_str(), Vector3f(2.0f * static_cast<float>(column), 0.5f, 2.0f * static_cast<float>(row)), pathID);
    }
    if (options.Allows(SpriteRenderer::kClassName) && options.Allows("Sprite"))
        if (Palvo::GameObject* badge = AddWorldChild(file, "Badge", Vector3f(-1.5f, 0.5f, 0.0f), pathID))
        {
            SpriteRenderer* renderer = NewObjectWithInstanceID<SpriteRenderer>(kMemBaseObject);
            renderer->ResetToDefaults();
            badge->AddComponentInternal(renderer);
            renderer->SetSprite(ExternalID(file, "sharedassets0.assets", kBadgeSpritePathID));
            renderer->SetMaterialCount(1);
            PPtr<Material> material;
            material.SetInstanceID(ExternalID(file, kBuiltinResourcesPath, kSpritesDefaultMaterialFileID));
            renderer->SetMaterial(material, 0);
            file.Add(renderer, pathID++);
        }
}

// "Camera Rig" and its "Main Camera" (tagged as the main camera) are stored active; the camera
// clears to its background colour and sees every layer but 3.
void AddLevel0Camera(RecipeFile& file, const RecipeOptions& options)
{
    Palvo::GameObject* rig = FindGameObject(file, "Camera Rig");
    Palvo::GameObject* main = FindGameObject(file, "Main Camera");
    if (rig == nullptr || main == nullptr || !options.Allows(Camera::kClassName))
        return;
    rig->SetActive(true);
    main->SetActive(true);
    Camera* camera = NewObjectWithInstanceID<Camera>(kMemBaseObject);
    camera->ResetToDefaults();
    camera->SetClearFlags(Camera::kClearSolidColor);
    camera->SetCullingMask(~(1u << 3));
    camera->SetRenderingPath(options.renderingPath);
    main->SetTag(kMainCameraTag);
    main->AddComponentInternal(camera);
    file.Add(camera, NextPathID(file));
}
}  // namespace

static void AddLevel0Scripts(RecipeFile& file, const RecipeOptions& options);
static void AddLevel0SourceProbe(RecipeFile& file, const RecipeOptions& options);
static void AddLevel0HumProbe(RecipeFile& file, const RecipeOptions& options);
static void AddLevel0Walker(RecipeFile& file, const RecipeOptions& options);
static void AddLevel0Slider(RecipeFile& file, const RecipeOptions& options);
static void AddLevel0HiddenCube(RecipeFile& file, const RecipeOptions& options);
static void AddLevel0BadCameras(RecipeFile& file, const RecipeOptions& options);
static void AddLevel0InsetCamera(RecipeFile& file, const RecipeOptions& options);
static void AddLevel0PointLights(RecipeFile& file, const RecipeOptions& options);
static void AddLevel0Lighting(RecipeFile& file, const RecipeOptions& options);
static void AddLevel0ProceduralQuads(RecipeFile& file, const RecipeOptions& options);
static void AddLevel0BakedLighting(RecipeFile& file, const RecipeOptions& options, int64_t& pathID);
static void AddLevel0EventProbeCalls(RecipeFile& file, const RecipeOptions& options);
static void AddLevel0RealtimeGI(RecipeFile& file, const RecipeOptions& options);

RecipeFile BuildLevel0(const RecipeOptions& options)
{
    RecipeFile file = BuildHierarchyLevel("level0", kNodes, std::size(kNodes), options);
    if (!file.objects.empty() && options.Allows(MonoBehaviour::kClassName) && options.Allows(MonoScript::kClassName))
    {
        AddLevel0Scripts(file, options);
        AddLevel0SourceProbe(file, options);
        AddLevel0HumProbe(file, options);
        AddLevel0Walker(file, options);
        AddLevel0Slider(file, options);
    }
    AddLevel0Colliders(file, options);
    AddLevel0Renderers(file, options);
    AddLevel0Light(file, options);
    AddLevel0Arms(file, options);
    AddLevel0Camera(file, options);
    AddCanvasProbeFixture(file, options, NextPathID(file));
    AddUICoreRoot(file, options, NextPathID(file));
    AddFontProbeFixture(file, options, NextPathID(file));
    AddTextProbeFixture(file, options, NextPathID(file));
    AddNetProbeFixture(file, options, NextPathID(file));
    AddLevel0HiddenCube(file, options);
    AddLevel0InsetCamera(file, options);
    if (options.extraLights)
        AddLevel0PointLights(file, options);
    if (options.badCameras)
        AddLevel0BadCameras(file, options);
    AddLevel0Lighting(file, options);
    if (options.realtimeGI)
        AddLevel0RealtimeGI(file, options);
    if (options.procedural)
        AddLevel0ProceduralQuads(file, options);
    AddLevel0EventProbeCalls(file, options);
    return file;
}

static void AddLevel0Scripts(RecipeFile& file, const RecipeOptions& options)
{
    // Script components follow the hierarchy's objects.
    Palvo::GameObject& world = *static_cast<Palvo::GameObject*>(file.objects.front().object);
    // Its scripts run: the root is stored active (the rest of the scene stays as it was).
    world.SetActive(true);
    int64_t pathID = static_cast<int64_t>(file.objects.size()) + 1;
    AddScriptComponent(file, world, "ScriptTests.LifecycleProbe", kLifecycleProbeScriptPathID, pathID++);
    AddFieldProbe(file, pathID++);
    AddValueProbe(file, pathID++);
    // The crate moves: it is stored active, under "Props", which the field probe activates.
    if (Palvo::GameObject* crate = FindGameObject(file, "Crate"))
    {
        crate->SetActive(true);
        AddScriptComponent(file, *crate, "ScriptTests.Mover", kLifecycleProbeScriptPathID + kMoverScriptPathIDOffset, pathID++);
    }
    for (size_t i = 0; i < options.with.size(); ++i)
    {
        // The layout probe runs on a tree of layout rectangles of its own.
        Palvo::GameObject* host = &world;
        if (options.with[i] == "ScriptTests.LayoutProbe")
            if (Palvo::GameObject* root = AddLayoutRoot(file, options, pathID))
                host = root;
        // The event probe refers to objects made later: it follows them (AddLevel0EventProbeCalls).
        if (options.with[i] != "ScriptTests.EventProbe")
            AddScriptComponent(file, *host, options.with[i], WithScriptPathID(i), pathID++);
    }
}

// With --animator, "World" gains "Walker" at (0, 0, -2) with an Animator (no controller, no avatar,
// update mode 0, culling 0, a transform hierarchy), ScriptTests.AnimatorProbe, the script
// whose "speed" the clip "Walk" animates, and its child "Body" at local (0.5, 0.5, 0), the cube in
// "Sample Material", whose position "Walk" animates and "Hold" holds.
static void AddLevel0Walker(RecipeFile& file, const RecipeOptions& options)
{
    if (!options.animator || !BuildsAnimationClips(options))
        return;
    int64_t pathID = NextPathID(file);
    Palvo::GameObject* walker = AddWorldChild(file, "Walker", Vector3f(0.0f, 0.0f, -2.0f), pathID);
    if (walker == nullptr)
        return;
    AddScriptComponent(file, *walker, "ScriptTests.AnimatorProbe", kAnimatorProbeScriptPathID, pathID++);
    // No controller and no avatar are stored: it binds only when a script gives it a controller.
    if (options.Allows(Animator::kClassName))
    {
        Animator* animator = NewObjectWithInstanceID<Animator>(kMemBaseObject);
        animator->m_UpdateMode = Animator::kUpdateNormal;
        animator->m_CullingMode = Animator::kAlwaysAnimate;
        animator->m_HasTransformHierarchy = true;
        walker->AddComponentInternal(animator);
        file.Add(animator, pathID++);
    }
    if (Palvo::GameObject* body = AddSampleCube(file, options, "Body", Vector3f(), pathID))
    {
        Transform* transform = static_cast<Transform*>(body->FindTransform());
        transform->SetParent(static_cast<Transform*>(walker->FindTransform()), kKeepLocalValues);
        transform->SetLocalPosition(Vector3f(0.5f, 0.5f, 0.0f));
    }
}

// With --legacy-animation, "World" gains "Slider" at (-1.5, 0.5, -2), the cube in "Sample
// Material", with an Animation playing "Slide" on load (its list "Slide" and "Walk", wrap mode 0,
// always animated) and ScriptTests.AnimationProbe, which "Slide"'s event "Hit" calls.
static void AddLevel0Slider(RecipeFile& file, const RecipeOptions& options)
{
    if (!options.legacyAnimation || !BuildsAnimationClips(options) || !options.Allows(Animation::kClassName))
        return;
    int64_t pathID = NextPathID(file);
    Palvo::GameObject* slider = AddSampleCube(file, options, "Slider", Vector3f(-1.5f, 0.5f, -2.0f), pathID);
    if (slider == nullptr)
        return;
    // The clips in the order the shared assets hold them: Slide, Spin, Walk.
    const int64_t slidePathID = kSampleAnimationFirstPathID, walkPathID = kSampleAnimationFirstPathID + 2;
    Animation* animation = NewObjectWithInstanceID<Animation>(kMemBaseObject);
    animation->m_Animation.SetInstanceID(ExternalID(file, "sharedassets0.assets", slidePathID));
    animation->m_Animations.resize(2);
    animation->m_Animations[0].SetInstanceID(ExternalID(file, "sharedassets0.assets", slidePathID));
    animation->m_Animations[1].SetInstanceID(ExternalID(file, "sharedassets0.assets", walkPathID));
    animation->m_PlayAutomatically = true;
    animation->m_WrapMode = 0;
    animation->m_CullingType = Animation::kCullingAlwaysAnimate;
    slider->AddComponentInternal(animation);
    file.Add(animation, pathID++);
    AddScriptComponent(file, *slider, "ScriptTests.AnimationProbe", kAnimationProbeScriptPathID, pathID++);
}

// With ScriptTests.SourceProbe, "World" gains "Listener" at the origin with an audio listener,
// "Speaker" beside it playing "Click" at volume 0.5 in 2D, and "Beeper" at (2, 0, 0) playing it
// in 3D (logarithmic rolloff from 1); neither plays on awake, both stand still.
static void AddLevel0SourceProbe(RecipeFile& file, const RecipeOptions& options)
{
    if (std::find(options.with.begin(), options.with.end(), "ScriptTests.SourceProbe") == options.with.end() ||
        !options.Allows(AudioSource::kClassName) || !options.Allows(AudioListener::kClassName))
        return;
    int64_t pathID = NextPathID(file);
    if (Palvo::GameObject* go = AddWorldChild(file, "Listener", Vector3f(), pathID))
    {
        AudioListener* listener = NewObjectWithInstanceID<AudioListener>(kMemBaseObject);
        listener->ResetToDefaults();
        go->AddComponentInternal(listener);
        file.Add(listener, pathID++);
    }
    struct Speaker
    {
        const char* name;
        Vector3f position;
        float volume;
        float spatialBlend;
    };
    for (const Speaker& speaker : {Speaker{"Speaker", Vector3f(), 0.5f, 0.0f}, Speaker{"Beeper", Vector3f(2.0f, 0.0f, 0.0f), 1.0f, 1.0f}})
    {
        Palvo::GameObject* go = AddWorldChild(file, speaker.name, speaker.position, pathID);
        if (go == nullptr)
            return;
        AudioSource* source = NewObjectWithInstanceID<AudioSource>(kMemBaseObject);
        source->ResetToDefaults();
        source->m_AudioClip.SetInstanceID(ExternalID(file, "sharedassets0.assets", kSampleAudioFirstPathID));
        source->m_Volume = speaker.volume;
        source->m_PanLevelCustomCurve.m_Curve.assign(1, Keyframe(0.0f, speaker.spatialBlend));
        source->m_PanLevelCustomCurve.InvalidateCaches();
        source->m_RolloffMode = AudioSource::kRolloffLogarithmic;
        source->m_MinDistance = 1.0f;
        source->m_PlayOnAwake = false;
        go->AddComponentInternal(source);
        file.Add(source, pathID++);
    }
}

bool BuildsHumProbe(const RecipeOptions& options)
{
    return std::find(options.with.begin(), options.with.end(), "ScriptTests.HumProbe") != options.with.end() && options.Allows(MonoScript::kClassName) &&
        options.Allows(MonoBehaviour::kClassName);
}

// With ScriptTests.HumProbe, "Listener" (of the source probe) gains ScriptTests.HalvingFilter, and
// "World" gains "Hum": a 2D audio source without clip that does not play on awake, whose
// ScriptTests.HumGenerator it plays as its generator.
static void AddLevel0HumProbe(RecipeFile& file, const RecipeOptions& options)
{
    if (!BuildsHumProbe(options) || !options.Allows(AudioSource::kClassName))
        return;
    int64_t pathID = NextPathID(file);
    if (Palvo::GameObject* listener = FindGameObject(file, "Listener"))
        AddScriptComponent(file, *listener, "ScriptTests.HalvingFilter", kHalvingFilterScriptPathID, pathID++);
    Palvo::GameObject* go = AddWorldChild(file, "Hum", Vector3f(), pathID);
    if (go == nullptr)
        return;
    AudioSource* source = NewObjectWithInstanceID<AudioSource>(kMemBaseObject);
    source->ResetToDefaults();
    source->m_PanLevelCustomCurve.m_Curve.assign(1, Keyframe(0.0f, 0.0f));
    source->m_PanLevelCustomCurve.InvalidateCaches();
    source->m_PlayOnAwake = false;
    go->AddComponentInternal(source);
    file.Add(source, pathID++);
    AddScriptComponent(file, *go, "ScriptTests.HumGenerator", kHumGeneratorScriptPathID, pathID++);
}

// "Hidden Cube" behind the cube as the main camera looks, on layer 3, which that camera does not
// see.
static void AddLevel0HiddenCube(RecipeFile& file, const RecipeOptions& options)
{
    int64_t pathID = NextPathID(file);
    if (Palvo::GameObject* cube = AddSampleCube(file, options, "Hidden Cube", Vector3f(0.0f, 0.5f, 2.0f), pathID))
        cube->SetLayer(3);
}

// Cameras beside the main one that must not render, each drawn after it (depth 1) where the main
// camera looks, so that one which did would show in the picture.
static void AddLevel0BadCameras(RecipeFile& file, const RecipeOptions& options)
{
    if (!options.Allows(Camera::kClassName))
        return;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct BadCamera
    {
        const char* name;
        Vector3f position;
        Rectf viewport;
        float nearClip;
        float fieldOfView;
        int targetDisplay;
    };
    const BadCamera kCameras[] = {
        {"Empty Viewport Camera", Vector3f(0.0f, 4.5f, -4.0f), Rectf(0.5f, 0.5f, 0.0f, 0.0f), 0.3f, 60.0f, 0},
        // Stored sound: a NaN position would be made 0 on load; ScriptTests.RenderProbe gives it one.
        {"NaN Position Camera", Vector3f(0.0f, 4.5f, -4.0f), Rectf(0.0f, 0.0f, 1.0f, 1.0f), 0.3f, 60.0f, 0},
        {"NaN Near Camera", Vector3f(0.0f, 4.5f, -4.0f), Rectf(0.0f, 0.0f, 1.0f, 1.0f), nan, 60.0f, 0},
        {"Infinite View Camera", Vector3f(0.0f, 4.5f, -4.0f), Rectf(0.0f, 0.0f, 1.0f, 1.0f), 0.3f, std::numeric_limits<float>::infinity(), 0},
        // Stored sound: ScriptTests.RenderProbe gives it a NaN custom projection, which no file holds.
        {"NaN Projection Camera", Vector3f(0.0f, 4.5f, -4.0f), Rectf(0.0f, 0.0f, 1.0f, 1.0f), 0.3f, 60.0f, 0},
        {"Display -1 Camera", Vector3f(0.0f, 4.5f, -4.0f), Rectf(0.0f, 0.0f, 1.0f, 1.0f), 0.3f, 60.0f, -1},
        {"Display 7 Camera", Vector3f(0.0f, 4.5f, -4.0f), Rectf(0.0f, 0.0f, 1.0f, 1.0f), 0.3f, 60.0f, 7},
    };
    int64_t pathID = NextPathID(file);
    for (const BadCamera& bad : kCameras)
    {
        Palvo::GameObject* go = AddWorldChild(file, bad.name, bad.position, pathID);
        if (go == nullptr)
            return;
        static_cast<Transform*>(go->FindTransform())->SetLocalRotation(Quaternionf(0.38268f, 0.0f, 0.0f, 0.92388f));
        Camera* camera = NewObjectWithInstanceID<Camera>(kMemBaseObject);
        camera->ResetToDefaults();
        camera->SetClearFlags(Camera::kClearSolidColor);
        camera->SetDepth(1.0f);
        camera->SetNormalizedViewportRect(bad.viewport);
        camera->SetNearClipPlane(bad.nearClip);
        camera->SetFov(bad.fieldOfView);
        camera->SetTargetDisplay(bad.targetDisplay);
        go->AddComponentInternal(camera);
        file.Add(camera, pathID++);
    }
}

// "Inset Camera" looks straight down at the cube from (0, 6, 0) into the screen's top right
// quarter-size corner, after the main camera.
static void AddLevel0InsetCamera(RecipeFile& file, const RecipeOptions& options)
{
    if (!options.Allows(Camera::kClassName))
        return;
    int64_t pathID = NextPathID(file);
    Palvo::GameObject* go = AddWorldChild(file, "Inset Camera", Vector3f(0.0f, 6.0f, 0.0f), pathID);
    if (go == nullptr)
        return;
    static_cast<Transform*>(go->FindTransform())->SetLocalRotation(Quaternionf(0.70711f, 0.0f, 0.0f, 0.70711f));
    Camera* camera = NewObjectWithInstanceID<Camera>(kMemBaseObject);
    camera->ResetToDefaults();
    camera->SetDepth(1.0f);
    camera->SetNormalizedViewportRect(Rectf(0.75f, 0.75f, 0.25f, 0.25f));
    camera->SetClearFlags(Camera::kClearSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    camera->SetCullingMask(~(1u << 3));
    go->AddComponentInternal(camera);
    file.Add(camera, pathID++);
}

// Point lights of range 2: one above the cube, one far behind every camera, one no layer sees.
static void AddLevel0PointLights(RecipeFile& file, const RecipeOptions& options)
{
    if (!options.Allows(Light::kClassName))
        return;
    struct PointLight
    {
        const char* name;
        Vector3f position;
        uint32_t cullingMask;
    };
    const PointLight kLights[] = {
        {"Point Near", Vector3f(0.0f, 1.5f, 0.0f), 0xFFFFFFFFu},
        {"Point Behind", Vector3f(0.0f, 0.5f, -1000.0f), 0xFFFFFFFFu},
        {"Point Masked", Vector3f(0.0f, 1.5f, 0.0f), 0u},
    };
    int64_t pathID = NextPathID(file);
    for (const PointLight& point : kLights)
    {
        Palvo::GameObject* go = AddWorldChild(file, point.name, point.position, pathID);
        if (go == nullptr)
            return;
        Light* light = NewObjectWithInstanceID<Light>(kMemBaseObject);
        light->ResetToDefaults();
        SharedLightData& d = light->GetLightData();
        d.m_Type = kLightPoint;
        d.m_Color = ColorRGBAf(1, 1, 1, 1);
        d.m_Intensity = 1.0f;
        d.m_Range = 2.0f;
        d.m_Shadows.m_Type = 0;
        d.m_CullingMask = point.cullingMask;
        d.m_DrawHalo = options.halo && std::strcmp(point.name, "Point Near") == 0 ? 1 : 0;
        go->AddComponentInternal(light);
        file.Add(light, pathID++);
    }
}

// "Lit Cube" beside the cube in "Lit Material", and the level's render settings: no fog, a flat
// ambient sky colour of 0.2, "Light Anchor" as the sun, the built-in "Soft.psd" as the spot
// cookie and no skybox (with --skybox "Sample Skybox", which "Main Camera" then clears with).
static void AddLevel0Lighting(RecipeFile& file, const RecipeOptions& options)
{
    int64_t pathID = NextPathID(file);
    AddSampleCube(file, options, "Lit Cube", Vector3f(1.5f, 0.5f, 0.0f), pathID, kLitMaterialPathID);
    if (options.shadows > 0 || options.bakedLighting)
        if (Palvo::GameObject* ground = AddSampleCube(file, options, "Ground", Vector3f(0.0f, -0.05f, 0.0f), pathID,
                                                      options.bakedLighting ? kLightmappedMaterialPathID : kLitMaterialPathID))
        {
            static_cast<Transform*>(ground->FindTransform())->SetLocalScale(Vector3f(10.0f, 0.1f, 10.0f));
            if (auto* renderer = static_cast<MeshRenderer*>(ground->FindComponentOfClass(MeshRenderer::kClassID)))
            {
                renderer->SetCastShadows(0);
                renderer->SetReceiveShadows(true);
                // The whole slab on lightmap 0, scale-offset (1, 1, 0, 0).
                if (options.bakedLighting)
                    renderer->SetLightmapIndices(0, 0xFFFF);
            }
        }
    if (options.bakedLighting)
        AddLevel0BakedLighting(file, options, pathID);
    if (!options.Allows(RenderSettings::kClassName))
        return;
    RenderSettings* settings = NewObjectWithInstanceID<RenderSettings>(kMemBaseObject);
    settings->ResetToDefaults();
    settings->m_Fog = false;
    settings->m_AmbientMode = 3;
    settings->m_AmbientSkyColor = ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f);
    settings->m_AmbientIntensity = 1.0f;
    settings->m_HaloStrength = 0.5f;
    settings->m_FlareStrength = 1.0f;
    settings->m_FlareFadeSpeed = 3.0f;
    settings->m_SpotCookie.SetInstanceID(ExternalID(file, kBuiltinResourcesPath, kSoftCookieFileID));
    if (Palvo::GameObject* anchor = FindGameObject(file, "Light Anchor"))
        if (Object* sun = anchor->FindComponentOfClass(Light::kClassID))
            settings->m_Sun.SetInstanceID(sun->GetInstanceID());
    if (options.bakedLighting && options.Allows("Cubemap"))
    {
        settings->m_DefaultReflectionMode = 1;
        settings->m_CustomReflection.SetInstanceID(ExternalID(file, "sharedassets0.assets", kBakedReflectionPathID));
    }
    if (options.skybox && options.Allows(Material::kClassName))
    {
        settings->m_SkyboxMaterial.SetInstanceID(ExternalID(file, "sharedassets0.assets", kSkyboxMaterialPathID));
        if (Palvo::GameObject* main = FindGameObject(file, "Main Camera"))
            if (auto* camera = static_cast<Camera*>(main->FindComponentOfClass(Camera::kClassID)))
                camera->SetClearFlags(Camera::kClearSkybox);
    }
    file.Add(settings, pathID++);
}

// With --baked-lighting: "Cube" lit by the light probes in "Probe Lit Material"; "Mirror" in
// "Reflective Material" at (-1.5, 0.5, 1.5); "Projector" at (1.5, 3, 2) looking straight down,
// orthographic of size 0.5, with "Projector Material"; and the level's lightmap settings: the one
// lightmap, layout mode 0 and the light probes.
static void AddLevel0BakedLighting(RecipeFile& file, const RecipeOptions& options, int64_t& pathID)
{
    if (Palvo::GameObject* cube = FindGameObject(file, "Cube"))
        if (auto* renderer = static_cast<MeshRenderer*>(cube->FindComponentOfClass(MeshRenderer::kClassID)))
        {
            PPtr<Material> material;
            material.SetInstanceID(ExternalID(file, "sharedassets0.assets", kProbeLitMaterialPathID));
            renderer->SetMaterial(material, 0);
            renderer->SetProbeUsages(1, 0);
        }
    if (Palvo::GameObject* mirror = AddSampleCube(file, options, "Mirror", Vector3f(-1.5f, 0.5f, 1.5f), pathID, kReflectiveMaterialPathID))
        if (auto* renderer = static_cast<MeshRenderer*>(mirror->FindComponentOfClass(MeshRenderer::kClassID)))
            renderer->SetProbeUsages(0, 1);
    if (options.Allows(Projector::kClassName))
        if (Palvo::GameObject* go = AddWorldChild(file, "Projector", Vector3f(1.5f, 3.0f, 2.0f), pathID))
        {
            static_cast<Transform*>(go->FindTransform())->SetLocalRotation(Quaternionf(0.70711f, 0.0f, 0.0f, 0.70711f));
            Projector* projector = NewObjectWithInstanceID<Projector>(kMemBaseObject);
            projector->ResetToDefaults();
            projector->m_Orthographic = true;
            projector->m_OrthographicSize = 0.5f;
            projector->m_Material.SetInstanceID(ExternalID(file, "sharedassets0.assets", kProjectorMaterialPathID));
            go->AddComponentInternal(projector);
            file.Add(projector, pathID++);
        }
    if (!options.Allows(LightmapSettings::kClassName))
        return;
    LightmapSettings* settings = NewObjectWithInstanceID<LightmapSettings>(kMemBaseObject);
    settings->ResetToDefaults();
    settings->SetLightmapsMode(0);
    if (options.Allows("Texture2D"))
    {
        LightmapData lightmap;
        lightmap.m_Lightmap.SetInstanceID(ExternalID(file, "sharedassets0.assets", kBakedLightmapPathID));
        settings->SetLightmaps({lightmap});
    }
    if (options.Allows(LightProbes::kClassName))
        settings->SetLightProbesInstanceID(ExternalID(file, "sharedassets0.assets", kBakedLightProbesPathID));
    file.Add(settings, pathID++);
}

// With ScriptTests.EventProbe: the probe on "World", after every object its stored calls name (a
// reference to an object read later would be dereferenced while the file is read).
static void AddLevel0EventProbeCalls(RecipeFile& file, const RecipeOptions& options)
{
    for (size_t i = 0; i < options.with.size(); ++i)
    {
        if (options.with[i] != "ScriptTests.EventProbe" || !StartContentScripting())
            continue;
        Palvo::GameObject& world = *static_cast<Palvo::GameObject*>(file.objects.front().object);
        Palvo::GameObject* crate = FindGameObject(file, "Crate");
        MonoBehaviour* behaviour = AddScriptComponent(file, world, options.with[i], WithScriptPathID(i), NextPathID(file));
        SetEventProbeInstance(*behaviour, crate != nullptr ? crate->FindTransform() : nullptr, FindGameObject(file, "Cube"));
    }
}

// With --procedural: "Baked Quad" and "Live Quad" under "World", lying on the ground in front of
// the camera, each showing one procedural material.
static void AddLevel0ProceduralQuads(RecipeFile& file, const RecipeOptions& options)
{
    if (!options.Allows(MeshFilter::kClassName) || !options.Allows(MeshRenderer::kClassName))
        return;
    int64_t pathID = NextPathID(file);
    struct Quad
    {
        const char* name;
        Vector3f position;
        int64_t material;
    } const quads[] = {{"Baked Quad", Vector3f(1.55f, 0.01f, -1.75f), kBakedStonePathID}, {"Live Quad", Vector3f(0.95f, 0.01f, -1.75f), kLiveStonePathID}};
    for (const Quad& quad : quads)
    {
        Palvo::GameObject* go = AddWorldChild(file, quad.name, quad.position, pathID);
        if (go == nullptr)
            return;
        MeshFilter* filter = NewObjectWithInstanceID<MeshFilter>(kMemBaseObject);
        filter->ResetToDefaults();
        go->AddComponentInternal(filter);
        filter->SetSharedMesh(ExternalID(file, "sharedassets0.assets", kProceduralQuadPathID));
        file.Add(filter, pathID++);
        MeshRenderer* renderer = NewObjectWithInstanceID<MeshRenderer>(kMemBaseObject);
        renderer->ResetToDefaults();
        go->AddComponentInternal(renderer);
        renderer->SetMaterialCount(1);
        PPtr<Material> material;
        material.SetInstanceID(ExternalID(file, "sharedassets0.assets", quad.material));
        renderer->SetMaterial(material, 0);
        renderer->SetCastShadows(0);
        file.Add(renderer, pathID++);
    }
}

// With --realtime-gi: "GI Floor" and "GI Wall" under "World" on dynamic lightmap 0, each its own
// system of the one atlas, and the level's lightmap settings (those of --baked-lighting, or new
// ones) mapping them, with realtime GI on.
static void AddLevel0RealtimeGI(RecipeFile& file, const RecipeOptions& options)
{
    if (!options.Allows(MeshFilter::kClassName) || !options.Allows(MeshRenderer::kClassName))
        return;
    int64_t pathID = NextPathID(file);
    const Vector3f positions[2] = {Vector3f(-2.0f, 0.0f, 4.0f), Vector3f(-2.0f, 0.0f, 5.0f)};
    const int64_t meshes[2] = {kRealtimeGIFloorMeshPathID, kRealtimeGIWallMeshPathID};
    const int64_t materials[2] = {kRealtimeGIFloorMaterialPathID, kRealtimeGIWallMaterialPathID};
    MeshRenderer* renderers[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        Palvo::GameObject* go = AddWorldChild(file, kRealtimeGISystems[i].object, positions[i], pathID);
        if (go == nullptr)
            return;
        MeshFilter* filter = NewObjectWithInstanceID<MeshFilter>(kMemBaseObject);
        filter->ResetToDefaults();
        go->AddComponentInternal(filter);
        filter->SetSharedMesh(ExternalID(file, "sharedassets0.assets", meshes[i]));
        file.Add(filter, pathID++);
        MeshRenderer* renderer = NewObjectWithInstanceID<MeshRenderer>(kMemBaseObject);
        renderer->ResetToDefaults();
        go->AddComponentInternal(renderer);
        renderer->SetMaterialCount(1);
        PPtr<Material> material;
        material.SetInstanceID(ExternalID(file, "sharedassets0.assets", materials[i]));
        renderer->SetMaterial(material, 0);
        renderer->SetCastShadows(0);
        renderer->SetLightmapIndices(0xFFFF, 0);
        file.Add(renderer, pathID++);
        renderers[i] = renderer;
    }
    if (!options.Allows(LightmapSettings::kClassName))
        return;
    LightmapSettings* settings = nullptr;
    for (const RecipeFile::Entry& entry : file.objects)
        if (auto* found = dynamic_cast<LightmapSettings*>(entry.object))
            settings = found;
    if (settings == nullptr)
    {
        settings = NewObjectWithInstanceID<LightmapSettings>(kMemBaseObject);
        settings->ResetToDefaults();
        settings->SetLightmapsMode(0);
        file.Add(settings, pathID++);
    }
    settings->GetGISettingsForWriting().m_EnableRealtimeLightmaps = true;
    EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    EnlightenSystemAtlasInformation atlas;
    atlas.atlasSize = kRealtimeGIAtlasSize;
    atlas.atlasHash = kRealtimeGIAtlasHash;
    atlas.firstSystemId = 0;
    mapping.GetSystemAtlases().push_back(atlas);
    const float size = static_cast<float>(kRealtimeGIAtlasSize);
    for (int i = 0; i < 2; ++i)
    {
        const RealtimeGISystem& s = kRealtimeGISystems[i];
        EnlightenSystemInformation system;
        system.rendererIndex = static_cast<uint32_t>(i);
        system.rendererSize = 1;
        system.atlasIndex = 0;
        system.atlasOffsetX = s.atlasOffsetX;
        system.atlasOffsetY = 0;
        system.inputSystemHash = s.inputHash;
        system.radiositySystemHash = s.radiosityHash;
        mapping.GetSystems().push_back(system);
        // The system's rectangle of the atlas; inside its system the renderer fills it.
        const Vector4f st(s.width / size, s.height / size, s.atlasOffsetX / size, 0.0f);
        EnlightenRendererInformation info;
        info.renderer.SetInstanceID(renderers[i]->GetInstanceID());
        info.dynamicLightmapSTInSystem = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
        info.systemId = i;
        info.instanceHash = s.inputHash;
        mapping.GetRenderers().push_back(info);
        renderers[i]->SetLightmapSTDynamic(st);
    }
}
