#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class BuildSettings;
class Object;

// What a build leaves out: class names whose objects no recipe writes (for testing how the
// player meets incomplete data).
struct RecipeOptions
{
    std::set<std::string> without;
    bool Allows(const char* className) const { return without.count(className) == 0; }
};

// One written file: its name under "Data" and its objects with their path IDs. The recipe
// owns the objects until the file is written.
struct RecipeFile
{
    struct Entry
    {
        Object* object;
        int64_t pathID;
    };
    std::string name;
    std::vector<Entry> objects;

    void Add(Object* object, int64_t pathID) { objects.push_back(Entry{object, pathID}); }
};

// The scene path the first level is built from; the build settings list it.
extern const char* const kFirstScenePath;

// One recipe per file of the bundle.
RecipeFile BuildGlobalGameManagers(const RecipeOptions& options);
RecipeFile BuildGlobalGameManagersAssets(const RecipeOptions& options);
RecipeFile BuildLevel0(const RecipeOptions& options);
RecipeFile BuildBuiltinResources(const RecipeOptions& options);

// Asset bundles, written as archives under "Data" beside the player's files (never packed):
// "StreamingAssets/props", whose one serialized file is named kPropsBundleFileName.
extern const char* const kPropsBundlePath;
extern const char* const kPropsBundleFileName;
bool WriteAssetBundles(const RecipeOptions& options, const std::string& dataFolder);
// The run-time class hashes of the classes the bundles hold.
void FillBundleClassHashes(BuildSettings& settings);
