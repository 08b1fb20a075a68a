#include <cstdio>
#include <filesystem>
#include <fstream>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Tools/ContentLib/SerializedFileWriter.h"
#include "Tools/palvo-content/Commands.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

namespace
{
typedef RecipeFile (*Recipe)(const RecipeOptions& options);

// The files of the bundle, in the order they are written.
const Recipe kRecipes[] = {BuildGlobalGameManagers, BuildGlobalGameManagersAssets, BuildLevel0, BuildSharedAssets0,
                           BuildLevel1, BuildSharedAssets1, BuildBuiltinResources};
}

namespace
{
// Game objects take their components with them; everything else goes on its own.
void DestroyRecipeObjects(const RecipeFile& file)
{
    std::vector<int32_t> ids;
    for (const RecipeFile::Entry& entry : file.objects)
        ids.push_back(entry.object->GetInstanceID());
    for (int32_t id : ids)
    {
        Object* object = Object::IDToPointer(id);
        if (object == nullptr)
            continue;
        if (Palvo::GameObject* go = dynamic_cast<Palvo::GameObject*>(object))
            DestroyGameObjectHierarchy(*go);
        else if (dynamic_cast<Palvo::Component*>(object) == nullptr)
            DestroyObjectLowLevel(object);
    }
}
}

bool WriteRecipeBytes(const RecipeFile& file, bool typeTrees, std::vector<uint8_t>& bytes)
{
    SerializedFileWriterOptions options;
    options.typeTrees = typeTrees;
    SerializedFileWriter writer(options);
    for (const RecipeFile::Entry& entry : file.objects)
        writer.AddObject(*entry.object, entry.pathID);
    const bool written = writer.Write(bytes);
    DestroyRecipeObjects(file);
    return written;
}

namespace
{
bool WriteRecipe(Recipe recipe, const RecipeOptions& options, const std::string& folder)
{
    const RecipeFile file = recipe(options);
    const std::string path = folder + "/" + file.name;
    std::vector<uint8_t> bytes;
    bool written = WriteRecipeBytes(file, true, bytes);
    if (written)
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        written = !out.fail();
    }
    if (!written)
        std::fprintf(stderr, "palvo-content build: cannot write '%s'\n", path.c_str());
    return written;
}
}

bool BuildBundle(const std::string& outFolder, bool pack, const std::set<std::string>& without)
{
    namespace fs = std::filesystem;
    const std::string data = outFolder + "/Data";
    std::error_code error;
    fs::remove_all(data, error);
    // Packed files are written loose beside the archive first, then packed and removed.
    const std::string loose = pack ? outFolder + "/Data.loose" : data;
    fs::remove_all(loose, error);
    fs::create_directories(loose, error);
    fs::create_directories(data, error);
    if (error)
    {
        std::fprintf(stderr, "palvo-content build: cannot create '%s': %s\n", data.c_str(), error.message().c_str());
        return false;
    }
    RecipeOptions options;
    options.without = without;
    for (Recipe recipe : kRecipes)
        if (!WriteRecipe(recipe, options, loose))
            return false;
    // Bundles stay loose beside the packed archive: the player opens them by path.
    if (!WriteAssetBundles(options, data) || !WriteSceneBundle(options, data))
        return false;
    if (!pack)
        return true;
    const bool packed = PackFolder(loose, data + "/data.palvo3d");
    fs::remove_all(loose, error);
    return packed;
}

int RunBuildCommand(const std::vector<std::string>& arguments)
{
    std::string out;
    bool pack = false;
    std::set<std::string> without;
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        if (arguments[i] == "--out" && i + 1 < arguments.size())
            out = arguments[++i];
        else if (arguments[i] == "--pack")
            pack = true;
        else if (arguments[i] == "--without" && i + 1 < arguments.size())
            without.insert(arguments[++i]);
        else
        {
            std::fprintf(stderr, "palvo-content build: unexpected argument '%s'\n", arguments[i].c_str());
            return 2;
        }
    }
    if (out.empty())
    {
        std::fprintf(stderr, "palvo-content build: --out DIR is required\n");
        return 2;
    }
    if (!BuildBundle(out, pack, without))
        return 1;
    std::printf("Built %s/Data%s\n", out.c_str(), pack ? "/data.palvo3d" : "");
    return 0;
}
