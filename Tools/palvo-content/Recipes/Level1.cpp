#include <iterator>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"

#include "Tools/palvo-content/Recipes/Recipes.h"

const char* const kSecondScenePath = "Assets/Scenes/Gallery.level";

namespace
{
// The second scene: a gallery floor with two pedestals, a target marker on one of them, and a
// separate viewpoint.
const HierarchyNode kNodes[] = {
    {"Gallery", -1, 0.0f, 0.0f, 0.0f},
    {"Pedestal A", 0, -2.0f, 0.0f, 4.0f},
    {"Target Marker", 1, 0.0f, 1.2f, 0.0f},
    {"Pedestal B", 0, 2.0f, 0.0f, 4.0f},
    {"Viewpoint", -1, 0.0f, 1.6f, -3.0f},
};
}

RecipeFile BuildLevel1(const RecipeOptions& options)
{
    RecipeFile file = BuildHierarchyLevel("level1", kNodes, std::size(kNodes), options);
    if (file.objects.empty() || !options.Allows(MonoBehaviour::kClassName) || !options.Allows(MonoScript::kClassName))
        return file;
    // The root is stored active so that its script wakes when the scene loads.
    Palvo::GameObject& gallery = *static_cast<Palvo::GameObject*>(file.objects.front().object);
    gallery.SetActive(true);
    const int64_t pathID = static_cast<int64_t>(file.objects.size()) + 1;
    AddScriptComponent(file, gallery, "ScriptTests.SceneProbe", kLifecycleProbeScriptPathID + kSceneProbeScriptPathIDOffset, pathID);
    return file;
}
