// With ScriptTests.NetProbe: level0's "Beacon" under "World", a network view on it that observes
// its transform, and the prefab "NetBall" in the managers' assets, which the network manager maps
// from the GUID (1, 0, 0, 2).
#include <algorithm>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Networking/NetworkManager.h"
#include "Runtime/Networking/NetworkView.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

// Both the scene fixture and the prefab ask this first, so they are built together or not at all.
// One left-out class among the three is enough to drop both.
bool BuildsNetProbe(const RecipeOptions& options)
{
    return std::find(options.with.begin(), options.with.end(), "ScriptTests.NetProbe") != options.with.end() && options.Allows(NetworkView::kClassName) &&
           options.Allows("MonoBehaviour") && options.Allows("MonoScript");
}

namespace
{
// Shared by the beacon and both objects of the prefab. The view observes the transform of the game
// object it sits on, so that object must already have one. The caller still has to add the
// returned view to the file.
NetworkView* AddView(Palvo::GameObject& go, NetworkViewID id)
{
    NetworkView* view = NewObjectWithInstanceID<NetworkView>(kMemBaseObject);
    go.AddComponentInternal(view);
    // The defaults go in before the settings below, which would otherwise be open to being
    // overwritten by them.
    view->ResetToDefaults();
    view->SetStateSynchronization(NetworkView::kReliableDeltaCompressed);
    view->SetObserved(go.FindTransform());
    view->SetViewID(id);
    return view;
}
}  // namespace

void AddNetProbeFixture(RecipeFile& file, const RecipeOptions& options, int64_t pathID)
{
    // Without a "World" in the file there is no parent for the beacon, and nothing is added.
    Palvo::GameObject* world = FindGameObject(file, "World");
    if (!BuildsNetProbe(options) || world == nullptr)
        return;
    Palvo::GameObject* beacon = CreateGameObjectWithHideFlags("Beacon", false, 0, "Transform", nullptr);
    Transform* transform = static_cast<Transform*>(beacon->FindTransform());
    transform->SetParent(static_cast<Transform*>(world->FindTransform()), kKeepLocalValues);
    // Relative to "World", since the parent is set already.
    transform->SetLocalPosition(Vector3f(1.0f, 0.5f, 2.0f));
    // Consecutive IDs from the caller's: with pathID 500 the object is 500, its transform 501, the
    // view 502 and the script component 503.
    file.Add(beacon, pathID++);
    file.Add(transform, pathID++);
    file.Add(AddView(*beacon, NetworkViewID::Scene(1)), pathID++);
    AddScriptComponent(file, *beacon, "ScriptTests.NetBeacon", kNetBeaconScriptPathID, pathID++);
    beacon->SetActive(true);
}

void AddNetBallPrefab(RecipeFile& file, const RecipeOptions& options)
{
    if (!BuildsNetProbe(options))
        return;
    // From 130 on: root 130, its transform 131, view 132, behaviour 133, child 134, its transform
    // 135 and view 136. The script is stored apart at 122. Other code that refers to the prefab by
    // ID relies on this order.
    int64_t pathID = kNetBallPrefabPathID;
    MonoScript* script = NewObjectWithInstanceID<MonoScript>(kMemBaseObject);
    script->m_Namespace = "ScriptTests";
    script->m_ClassName = "NetBall";
    script->SetName("NetBall");
    script->m_AssemblyName = "ScriptTests.dll";
    file.Add(script, kNetBallScriptPathID);

    Palvo::GameObject* root = CreateGameObjectWithHideFlags("NetBall", false, 0, "Transform", nullptr);
    Palvo::GameObject* child = CreateGameObjectWithHideFlags("Shell", false, 0, "Transform", nullptr);
    static_cast<Transform*>(child->FindTransform())->SetParent(static_cast<Transform*>(root->FindTransform()), kKeepLocalValues);
    file.Add(root, pathID++);
    file.Add(root->FindTransform(), pathID++);
    // A prefab's view gets a default-constructed ID, unlike the beacon's, which carries scene ID
    // 1.
    file.Add(AddView(*root, NetworkViewID()), pathID++);
    MonoBehaviour* behaviour = NewObjectWithInstanceID<MonoBehaviour>(kMemBaseObject);
    behaviour->ResetToDefaults();
    root->AddComponentInternal(behaviour);
    behaviour->SetScriptReference(script->GetInstanceID());
    file.Add(behaviour, pathID);
    // The ID advances here and not at the Add above, so the component and its class hash are
    // recorded under the same ID, 133. The three names hashed must match those set on the script.
    file.scripts.push_back(RecipeFile::Script{pathID++, ComputeScriptClassHash("ScriptTests.dll", "ScriptTests", "NetBall")});
    file.Add(child, pathID++);
    file.Add(child->FindTransform(), pathID++);
    file.Add(AddView(*child, NetworkViewID()), pathID++);
    root->SetActive(true);
    child->SetActive(true);
}
