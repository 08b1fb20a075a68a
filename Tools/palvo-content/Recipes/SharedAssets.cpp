#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Shaders/Shader.h"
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

// The first scene's assets: the sample shader, loaded first through the preload list.
RecipeFile BuildSharedAssets0(const RecipeOptions& options)
{
    RecipeFile file = BuildPreloadDataFile("sharedassets0.assets", options);
    if (Shader* shader = AddSampleShader(file, options, kSampleShaderPathID))
        if (!file.objects.empty() && file.objects[0].pathID == 1)
            static_cast<PreloadData*>(file.objects[0].object)->m_Assets.push_back(PPtr<Object>(shader));
    return file;
}

RecipeFile BuildSharedAssets1(const RecipeOptions& options)
{
    return BuildPreloadDataFile("sharedassets1.assets", options);
}
