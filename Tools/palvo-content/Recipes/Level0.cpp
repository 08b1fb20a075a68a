#include <cstring>
#include <iterator>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GameCode/GameObjectUtility.h"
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
MonoBehaviour* AddScriptComponent(RecipeFile& file, Palvo::GameObject& go, const std::string& fullName, int64_t scriptPathID, int64_t pathID)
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
    file.scripts.push_back(RecipeFile::Script{pathID, ComputeScriptClassHash("ScriptTests.dll", namespaze, className)});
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
// "Camera Rig" and its "Main Camera" are stored active; the camera clears to its background
// colour and sees every layer but 3.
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
    main->AddComponentInternal(camera);
    file.Add(camera, NextPathID(file));
}
}  // namespace

static void AddLevel0Scripts(RecipeFile& file, const RecipeOptions& options);

RecipeFile BuildLevel0(const RecipeOptions& options)
{
    RecipeFile file = BuildHierarchyLevel("level0", kNodes, std::size(kNodes), options);
    if (!file.objects.empty() && options.Allows(MonoBehaviour::kClassName) && options.Allows(MonoScript::kClassName))
        AddLevel0Scripts(file, options);
    AddLevel0Colliders(file, options);
    AddLevel0Camera(file, options);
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
        AddScriptComponent(file, world, options.with[i], WithScriptPathID(i), pathID++);
}
