#include <iterator>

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
}

RecipeFile BuildLevel0(const RecipeOptions& options)
{
    return BuildHierarchyLevel("level0", kNodes, std::size(kNodes), options);
}
