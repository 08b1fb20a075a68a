#include "Tools/palvo-content/Recipes/Recipes.h"

// The assets the global managers need, listed by the preload data at local ID 1. No manager
// refers to an asset yet, so the list is empty.
RecipeFile BuildGlobalGameManagersAssets(const RecipeOptions& options)
{
    return BuildPreloadDataFile("globalgamemanagers.assets", options);
}
