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

// The first scene's assets are the sample meshes; the second scene uses none.
RecipeFile BuildSharedAssets0(const RecipeOptions& options)
{
    RecipeFile file = BuildPreloadDataFile("sharedassets0.assets", options);
    AddSampleMeshes(file, options);
    return file;
}

RecipeFile BuildSharedAssets1(const RecipeOptions& options)
{
    return BuildPreloadDataFile("sharedassets1.assets", options);
}
