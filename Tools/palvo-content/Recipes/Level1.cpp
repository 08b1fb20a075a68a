#include <iterator>

#include "Tools/palvo-content/Recipes/Recipes.h"

const char* const kSecondScenePath = "Assets/Scenes/Gallery.scene";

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
    return BuildHierarchyLevel("level1", kNodes, std::size(kNodes), options);
}
