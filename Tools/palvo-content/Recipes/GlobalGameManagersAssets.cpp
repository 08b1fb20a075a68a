#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Misc/PreloadData.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

// The assets the global managers need, listed by the preload data at local ID 1. No manager
// refers to an asset yet, so the list is empty.
RecipeFile BuildGlobalGameManagersAssets(const RecipeOptions& options)
{
    RecipeFile file;
    file.name = "globalgamemanagers.assets";
    if (options.Allows(PreloadData::kClassName))
    {
        Object* preload = Object::Produce(PreloadData::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
        preload->SetName("");
        file.Add(preload, 1);
    }
    return file;
}
