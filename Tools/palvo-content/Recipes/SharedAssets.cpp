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

void AddTextureKinds(RecipeFile& file, PreloadData* preload, int64_t& pathID);

// The sample scenes use no assets yet, so their preload lists are empty; the texture probe adds
// its textures to the first scene's.
RecipeFile BuildSharedAssets0(const RecipeOptions& options)
{
    RecipeFile file = BuildPreloadDataFile("sharedassets0.assets", options);
    bool textures = false;
    for (const std::string& script : options.with)
        textures = textures || script == "ScriptTests.TextureKindsProbe";
    if (textures)
    {
        PreloadData* preload = file.objects.empty() ? nullptr : static_cast<PreloadData*>(file.objects.front().object);
        int64_t pathID = 2;
        AddTextureKinds(file, preload, pathID);
    }
    return file;
}

RecipeFile BuildSharedAssets1(const RecipeOptions& options)
{
    return BuildPreloadDataFile("sharedassets1.assets", options);
}
