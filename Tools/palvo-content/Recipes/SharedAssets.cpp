#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Misc/PreloadData.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

RecipeFile BuildPreloadDataFile(const char* fileName, const RecipeOptions& options)
{
    RecipeFile file;
    file.name = fileName;
    if (options.Allows(PreloadData::kClassName))
    {
        Object* preload = Object::Produce(PreloadData::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
        preload->SetName("");
        file.Add(preload, 1);
    }
    return file;
}

// The sample scenes use no assets yet, so their preload lists are empty.
RecipeFile BuildSharedAssets0(const RecipeOptions& options)
{
    return BuildPreloadDataFile("sharedassets0.assets", options);
}

RecipeFile BuildSharedAssets1(const RecipeOptions& options)
{
    return BuildPreloadDataFile("sharedassets1.assets", options);
}
