#include "Tools/palvo-content/Recipes/Recipes.h"

// The engine's own resource file. Its objects (shaders, the default font, primitive meshes,
// GUI skin textures, scripts) are added here, at their fixed file IDs, as their classes are
// built; until then the file holds no object.
RecipeFile BuildBuiltinResources(const RecipeOptions& options)
{
    RecipeFile file;
    file.name = "palvo default resources";
    AddBuiltinShaders(file, options);
    return file;
}
