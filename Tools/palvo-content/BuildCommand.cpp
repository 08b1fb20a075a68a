/*
 * Builds a bundle's data folder from command-line options. RunBuildCommand turns the arguments
 * into RecipeOptions, and BuildBundleWithOptions runs a table of recipe functions with them. Each
 * recipe makes live objects that are serialised and then destroyed before the next recipe runs.
 * All results gather in a staging folder, which takes the place of the old Data folder only when
 * every step before has succeeded and no unknown files would be lost. Steps report through bool
 * results and print their own messages; the command returns 2 for bad arguments and 1 for a failed
 * build.
 */
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "Platform/Application/PlatformImage.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Tools/ContentLib/SerializedFileWriter.h"
#include "Tools/palvo-content/Commands.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

namespace
{
// One signature for every recipe lets the build loop run either table in the same way.
typedef RecipeFile (*Recipe)(const RecipeOptions& options);

// The files of the bundle, in the order they are written.
const Recipe kRecipes[] = {BuildGlobalGameManagers, BuildGlobalGameManagersAssets, BuildLevel0, BuildSharedAssets0,
                           BuildLevel1, BuildSharedAssets1, BuildBuiltinResources};
// The application's bundle: its own scenes in the sample's places.
const Recipe kAppRecipes[] = {BuildGlobalGameManagers, BuildGlobalGameManagersAssets, BuildAppLevel0, BuildSharedAssets0,
                              BuildAppLevel1, BuildSharedAssets1, BuildBuiltinResources};
}

namespace
{
// Game objects take their components with them; everything else goes on its own, a component
// without a game object too (a script asset such as the skin), which would otherwise outlive the
// build with a managed instance of a runtime that is gone.
void DestroyRecipeObjects(const RecipeFile& file)
{
    // Instance IDs are gathered before anything is destroyed, because destroying one game object
    // can also free later entries of the list and leave their pointers dangling.
    std::vector<int32_t> ids;
    for (const RecipeFile::Entry& entry : file.objects)
        ids.push_back(entry.object->GetInstanceID());
    for (int32_t id : ids)
    {
        // The lookup gives null for an entry that has already gone with an earlier game object.
        Object* object = Object::IDToPointer(id);
        if (object == nullptr)
            continue;
        // A component that still has a game object is left alone here, since it goes when that
        // game object is destroyed.
        if (Palvo::GameObject* go = dynamic_cast<Palvo::GameObject*>(object))
            DestroyGameObjectHierarchy(*go);
        else if (Palvo::Component* component = dynamic_cast<Palvo::Component*>(object); component == nullptr || component->GetGameObjectPtr() == nullptr)
            DestroyObjectLowLevel(object);
    }
}
}

// Uses up the recipe's objects: they are destroyed whether or not the write succeeds, so the entry
// pointers in the file must not be followed afterwards. The file's name and companions stay
// usable, and WriteRecipe relies on that.
bool WriteRecipeBytes(const RecipeFile& file, bool typeTrees, std::vector<uint8_t>& bytes, bool bigEndian)
{
    SerializedFileWriterOptions options;
    options.typeTrees = typeTrees;
    options.bigEndian = bigEndian;
    SerializedFileWriter writer(options);
    for (const RecipeFile::Entry& entry : file.objects)
        writer.AddObject(*entry.object, entry.pathID);
    // Scripts are joined to their objects by path ID. The class ID test guards the static_cast, so
    // a script whose path ID belongs to another kind of object is passed over.
    for (const RecipeFile::Script& script : file.scripts)
        for (const RecipeFile::Entry& entry : file.objects)
            if (entry.pathID == script.pathID && entry.object->GetClassIDFromHeader() == MonoBehaviour::kClassID)
                writer.SetObjectScript(script.pathID, static_cast<MonoBehaviour*>(entry.object)->GetScriptInstanceID(), script.hash);
    for (const auto& write : file.writers)
        writer.SetObjectWriter(write.first, write.second);
    for (const auto& edit : file.treeEdits)
        writer.SetTypeTreeEdit(edit.first, edit.second);
    // Ties the instance ID of an object that lives in another file to that file's path and the
    // object's path ID there, so that references to it can be written.
    for (const RecipeFile::External& external : file.externals)
    {
        ExternalFileReference reference;
        reference.path = external.file;
        writer.AddExternalObject(external.instanceID, reference, external.pathID);
    }
    // The result is kept in a variable because the objects must outlive the write and still be
    // destroyed when it fails.
    const bool written = writer.Write(bytes);
    DestroyRecipeObjects(file);
    return written;
}

namespace
{
bool WriteRecipe(Recipe recipe, const RecipeOptions& options, const std::string& folder)
{
    // The shader dependencies are listed while the recipe's objects are still alive, before
    // WriteRecipeBytes serialises and destroys them.
    RecipeFile file = recipe(options);
    ListShaderDependencies(file);
    const std::string path = folder + "/" + file.name;
    std::vector<uint8_t> bytes;
    bool written = WriteRecipeBytes(file, options.typeTrees, bytes, options.bigEndian);
    if (written)
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the buffered bytes, so the test after it also catches a failure that
        // appears only then, such as a full disk.
        out.close();
        written = !out.fail();
    }
    // Companions are written only after the main file. When that one failed, the loop stops at
    // once and the message below names it; a companion's failure prints its own message and
    // returns, so one failure gives one message.
    for (const RecipeFile::Companion& companion : file.companions)
    {
        if (!written)
            break;
        std::ofstream out(folder + "/" + companion.name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(companion.bytes.data()), static_cast<std::streamsize>(companion.bytes.size()));
        out.close();
        if (out.fail())
        {
            std::fprintf(stderr, "palvo-content build: cannot write '%s/%s'\n", folder.c_str(), companion.name.c_str());
            return false;
        }
    }
    if (!written)
        std::fprintf(stderr, "palvo-content build: cannot write '%s'\n", path.c_str());
    return written;
}
}

namespace
{
// Relative paths of the regular files under a folder ("" when it does not exist).
std::set<std::string> ListFiles(const std::string& folder)
{
    namespace fs = std::filesystem;
    // Paths are made relative and use forward slashes, so listings of different folders can be
    // compared as strings: "out/Data/Managed/x" listed under "out/Data" becomes "Managed/x".
    // Anything that is not a directory is listed. For a missing folder the iterator sets the error
    // and the loop never starts.
    std::set<std::string> files;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (!it->is_directory(error))
            files.insert(fs::relative(it->path(), folder, error).generic_string());
    return files;
}
}

// The runtime maps the metadata file of the product's managed set, so it stays loose even in a
// packed build.
static bool CopyProductMetadata(const std::string& dataFolder)
{
    namespace fs = std::filesystem;
    const std::string folder = dataFolder + "/Managed/Metadata";
    std::error_code error;
    // An existing folder is no error here. The copy is skipped after a failure, so the message
    // below reports the first error and not a later one.
    fs::create_directories(folder, error);
    if (!error)
        fs::copy_file(PALVO_PRODUCT_METADATA, folder + "/global-metadata.dat", fs::copy_options::overwrite_existing, error);
    if (error)
        std::fprintf(stderr, "palvo-content build: cannot copy the managed metadata file '%s': %s\n", PALVO_PRODUCT_METADATA,
                     error.message().c_str());
    return !error;
}

// Shorthand for callers that only leave parts out; every other option keeps its default.
bool BuildBundle(const std::string& outFolder, bool pack, const std::set<std::string>& without, bool force)
{
    RecipeOptions options;
    options.without = without;
    return BuildBundleWithOptions(outFolder, pack, options, force);
}

// Returns true only when the new Data folder is in place and, for an application build with
// recording, the recording is written too. The steps are chained with &&, so nothing after the
// first failure is built.
bool BuildBundleWithOptions(const std::string& outFolder, bool pack, const RecipeOptions& recipeOptions, bool force)
{
    namespace fs = std::filesystem;
    // The staging folder lies inside the output folder, so the final rename stays within one file
    // system. The process ID in its name keeps two builds into the same folder apart.
    const std::string data = outFolder + "/Data";
    // Everything is written into a staging folder first: a build that fails, or that is refused,
    // leaves the old Data folder as it was.
    const std::string staging = outFolder + "/.palvo-content-build-" + std::to_string(::getpid());
    const std::string staged = staging + "/Data";
    // Packed files are written loose beside the archive first, then packed.
    const std::string loose = pack ? staging + "/loose" : staged;
    std::error_code error;
    // Clears what an earlier process with the same ID may have left. Without packing, loose and
    // staged are the same folder and the second creation changes nothing.
    fs::remove_all(staging, error);
    fs::create_directories(loose, error);
    fs::create_directories(staged, error);
    if (error)
    {
        std::fprintf(stderr, "palvo-content build: cannot create '%s': %s\n", staged.c_str(), error.message().c_str());
        return false;
    }
    const RecipeOptions& options = recipeOptions;
    bool built = true;
    // Recipes run in table order. After a failure the loop goes on but skips the rest, so the
    // script runtime is still stopped below.
    for (Recipe recipe : options.app ? kAppRecipes : kRecipes)
        if (built && !WriteRecipe(recipe, options, loose))
            built = false;
    // A recipe may have started the script runtime for its script components' fields.
    StopContentScripting();
    // Bundles stay loose beside the packed archive: the player opens them by path.
    // The realtime GI blocks lie inside "Data", packed with the rest.
    built = built && WriteRealtimeGIData(options, loose);
    // These go to the staged folder and not the loose one, which keeps them out of the archive.
    built = built && WriteAssetBundles(options, staged) && WriteSceneBundle(options, staged) && WriteStreamingAssets(options, staged) && WriteMovies(options, staged) &&
            WriteAppTrackingAssets(options, staged);
    // In a packed build the loose folder lies beside the staged Data folder, so its files reach
    // the result only through the archive and are deleted with the staging folder.
    if (built && pack)
        built = PackFolder(loose, staged + "/data.palvo3d");
    built = built && CopyProductMetadata(staged);

    // What this tool writes in either form may be replaced; anything else is the user's.
    std::set<std::string> ours = ListFiles(staged);
    // In a packed build the loose names are missing from the staged folder. Adding them lets a
    // packed build replace an earlier unpacked one without --force.
    const std::set<std::string> looseFiles = ListFiles(loose);
    ours.insert(looseFiles.begin(), looseFiles.end());
    // The archive's name covers the other direction, an unpacked build over a packed one. The
    // fixed name lists below do the same for files an earlier build wrote under options that this
    // one lacks.
    ours.insert("data.palvo3d");
    ours.insert(std::begin(kStreamingAssetFiles), std::end(kStreamingAssetFiles));
    ours.insert(std::begin(kMovieFiles), std::end(kMovieFiles));
    ours.insert(std::begin(kAppTrackingFiles), std::end(kAppTrackingFiles));
    std::vector<std::string> foreign;
    // A first build finds no Data folder, gets an empty listing and so has nothing foreign.
    for (const std::string& file : ListFiles(data))
        if (ours.count(file) == 0)
            foreign.push_back(file);
    // A failed build skips this check, since it replaces nothing and has already reported its
    // reason.
    if (built && !foreign.empty() && !force)
    {
        std::string names;
        for (const std::string& file : foreign)
            names += "\n  " + file;
        std::fprintf(stderr, "palvo-content build: '%s' holds files this tool did not write (give --force to replace them):%s\n",
                     data.c_str(), names.c_str());
        built = false;
    }
    if (built)
    {
        // The old folder has to go first because a rename cannot replace a folder that still holds
        // files. The rename resets the error, but a removal that stopped halfway makes the rename
        // fail in turn and is reported there.
        fs::remove_all(data, error);
        fs::rename(staged, data, error);
        if (error)
        {
            std::fprintf(stderr, "palvo-content build: cannot move the build into '%s': %s\n", data.c_str(), error.message().c_str());
            built = false;
        }
    }
    // Runs after success and failure alike; after a successful packed build it removes the loose
    // copies.
    fs::remove_all(staging, error);
    // The recording lies beside Data and is written straight to its place, so a failure here
    // returns false with the new Data folder already in position.
    if (built && options.app && options.recording)
        built = WriteAppRecording(outFolder + "/Recording");
    return built;
}

namespace
{
// The application shell's files beside the data folder: the information dictionary (indicator
// style 2), the 568-point phone's launch image (640x1136 of 10, 20, 30) and one data asset of
// the catalog ("hello.txt").
bool WriteShellFixtures(const std::string& out)
{
    namespace fs = std::filesystem;
    const char kInfo[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                         "<plist version=\"1.0\">\n<dict>\n"
                         "  <key>Palvo_LoadingActivityIndicatorStyle</key>\n  <integer>2</integer>\n"
                         "  <key>UISupportedInterfaceOrientations</key>\n"
                         "  <array>\n    <string>UIInterfaceOrientationPortrait</string>\n  </array>\n"
                         "</dict>\n</plist>\n";
    std::error_code error;
    // Creating the catalog folder also creates the output folder above it, which the other two
    // files need.
    fs::create_directories(fs::path(out) / "AssetCatalog", error);
    bool ok = !error;
    // sizeof counts the terminating zero of the literal, and the minus one keeps it out of the
    // file.
    ok = ok && WriteBytesToFile(kInfo, sizeof(kInfo) - 1, out + "/Info.plist");
    ok = ok && WriteBytesToFile("hello", 5, out + "/AssetCatalog/hello.txt");
    PlatformImage image;
    image.width = 640;
    image.height = 1136;
    // Four bytes per pixel: 640 x 1136 x 4 = 2,908,160 bytes. The loop below steps by four, one
    // pixel at a time, and sets alpha to 255 for an opaque image.
    image.rgba.resize(size_t(640) * 1136 * 4);
    for (size_t i = 0; i < image.rgba.size(); i += 4)
    {
        image.rgba[i] = 10;
        image.rgba[i + 1] = 20;
        image.rgba[i + 2] = 30;
        image.rgba[i + 3] = 255;
    }
    std::string reason;
    // The image is tried only when the files before it were written. Its failure returns here with
    // its own reason, so the general message below speaks only for the folder and the two small
    // files.
    if (ok && !PlatformSavePNG(image, out + "/LaunchImage-700-568h@2x.png", &reason))
    {
        std::fprintf(stderr, "palvo-content build: %s\n", reason.c_str());
        return false;
    }
    if (!ok)
        std::fprintf(stderr, "palvo-content build: cannot write the shell's files into '%s'\n", out.c_str());
    return ok;
}
}

// Returns 0 on success, 1 when a check or the build fails and 2 for bad arguments. Nothing is
// written until all arguments have been read.
int RunBuildCommand(const std::vector<std::string>& arguments)
{
    bool shellFixtures = false;
    std::string out;
    bool pack = false;
    bool force = false;
    RecipeOptions options;
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        // An option with a value matches only when another argument follows. As the last argument
        // it falls through to the branch near the end that says a value is missing.
        if (arguments[i] == "--out" && i + 1 < arguments.size())
            out = arguments[++i];
        else if (arguments[i] == "--pack")
            pack = true;
        else if (arguments[i] == "--force")
            force = true;
        else if (arguments[i] == "--shell-fixtures")
            shellFixtures = true;
        else if (arguments[i] == "--no-type-trees")
            options.typeTrees = false;
        else if (arguments[i] == "--big-endian")
            options.bigEndian = true;
        else if (arguments[i] == "--audio-disabled")
            options.audioDisabled = true;
        else if (arguments[i] == "--concave-trigger")
            options.concaveTrigger = true;
        else if (arguments[i] == "--bad-cameras")
            options.badCameras = true;
        else if (arguments[i] == "--extra-lights")
            options.extraLights = true;
        else if (arguments[i] == "--halo")
            options.halo = true;
        else if (arguments[i] == "--skybox")
            options.skybox = true;
        else if (arguments[i] == "--screen-space-shadows")
            options.screenSpaceShadows = true;
        else if (arguments[i] == "--baked-lighting")
            options.bakedLighting = true;
        else if (arguments[i] == "--realtime-gi")
            options.realtimeGI = true;
        else if (arguments[i] == "--animation-clips")
            options.animationClips = true;
        else if (arguments[i] == "--animator")
            options.animator = true;
        else if (arguments[i] == "--legacy-animation")
            options.legacyAnimation = true;
        else if (arguments[i] == "--app")
            options.app = true;
        else if (arguments[i] == "--ui")
            options.ui = true;
        else if (arguments[i] == "--recording")
            options.recording = true;
        else if (arguments[i] == "--procedural")
            options.procedural = true;
        else if (arguments[i] == "--movies")
            options.movies = true;
        else if ((arguments[i] == "--rendering-path" || arguments[i] == "--cubes" || arguments[i] == "--shadows" || arguments[i] == "--cascades" ||
                  arguments[i] == "--clip-version") &&
                 i + 1 < arguments.size())
        {
            // Each row holds an option's name, its inclusive range and the field it sets. A new
            // numeric option needs a row here and its name in the condition above, and also in the
            // missing-value list below.
            struct Numbered
            {
                const char* name;
                long low, high;
                int* value;
            } const numbered[] = {{"--rendering-path", -1, 3, &options.renderingPath},
                                  {"--cubes", 1, kMaxRecipeCubes, &options.cubes},
                                  {"--shadows", 1, 2, &options.shadows},
                                  {"--cascades", 1, 4, &options.cascades},
                                  {"--clip-version", 4, 6, &options.clipVersion}};
            // Never null after the loop, because the condition above lets in just the five names
            // of the table.
            const Numbered* option = nullptr;
            for (const Numbered& n : numbered)
                if (arguments[i] == n.name)
                    option = &n;
            const std::string& value = arguments[++i];
            char* end = nullptr;
            const long n = std::strtol(value.c_str(), &end, 10);
            // The empty test is needed because strtol reads an empty string as 0 with nothing left
            // over, and 0 is in range for --rendering-path. "3x" is refused since parsing stops at
            // the x. A number too large for long is clamped to its limit and fails the range, so
            // the cast to int loses nothing.
            if (value.empty() || *end != '\0' || n < option->low || n > option->high)
            {
                std::fprintf(stderr, "palvo-content build: %s needs a number from %ld to %ld, not '%s'\n", option->name, option->low, option->high,
                             value.c_str());
                return 2;
            }
            *option->value = static_cast<int>(n);
        }
        else if (arguments[i] == "--damage-clip" && i + 1 < arguments.size())
            options.damagedClips.insert(arguments[++i]);
        else if (arguments[i] == "--without" && i + 1 < arguments.size())
            options.without.insert(arguments[++i]);
        else if (arguments[i] == "--with" && i + 1 < arguments.size())
            options.with.push_back(arguments[++i]);
        else if (arguments[i] == "--shader-text" && i + 1 < arguments.size() && arguments[i + 1].find('=') != std::string::npos)
        {
            const std::string& pair = arguments[++i];
            // Splits at the first equals sign, so the text may hold more of them: "A=b=c" sets
            // "b=c" for "A". Giving the same name again replaces the earlier text.
            const size_t equals = pair.find('=');
            options.shaderTexts[pair.substr(0, equals)] = pair.substr(equals + 1);
        }
        else if (arguments[i] == "--metal-source" && i + 1 < arguments.size())
        {
            // SHADER:vertex=FILE or SHADER:fragment=FILE; the shader's name may hold colons itself.
            const std::string& pair = arguments[++i];
            // The first equals sign ends the stage and the last colon before it starts the stage.
            // In "UI:Fade:vertex=a.metal" they stand at 14 and 7, which gives the shader
            // "UI:Fade", the stage "vertex" and the file "a.metal". Colons in the file's path do
            // no harm, as the search runs backwards from the equals sign.
            const size_t equals = pair.find('=');
            const size_t colon = equals == std::string::npos ? std::string::npos : pair.rfind(':', equals);
            const std::string stage = colon == std::string::npos ? std::string() : pair.substr(colon + 1, equals - colon - 1);
            // A missing equals sign also leaves colon at npos, so the first test covers both. The
            // others refuse an empty shader name, an unknown stage and an empty file name.
            if (colon == std::string::npos || colon == 0 || (stage != "vertex" && stage != "fragment") || equals + 1 == pair.size())
            {
                std::fprintf(stderr, "palvo-content build: --metal-source takes SHADER:vertex=FILE or SHADER:fragment=FILE, not '%s'\n", pair.c_str());
                return 2;
            }
            // The key pairs the shader with a flag that is true for vertex, so one shader can have
            // a source for each stage. Repeating the same pair replaces the file.
            options.metalSources[{pair.substr(0, colon), stage == "vertex"}] = pair.substr(equals + 1);
        }
        else if (arguments[i] == "--out" || arguments[i] == "--without" || arguments[i] == "--with" || arguments[i] == "--shader-text" ||
                 arguments[i] == "--damage-clip" || arguments[i] == "--rendering-path" || arguments[i] == "--cubes" ||
                 arguments[i] == "--metal-source" || arguments[i] == "--shadows" || arguments[i] == "--cascades" || arguments[i] == "--clip-version")
        {
            // Also reached by a --shader-text whose value has no equals sign, since its own branch
            // demands one.
            std::fprintf(stderr, "palvo-content build: option %s needs a value\n", arguments[i].c_str());
            return 2;
        }
        else
        {
            std::fprintf(stderr, "palvo-content build: unexpected argument '%s'\n", arguments[i].c_str());
            return 2;
        }
    }
    // An empty value for --out is refused here as well as a missing option.
    if (out.empty())
    {
        std::fprintf(stderr, "palvo-content build: --out DIR is required\n");
        return 2;
    }
    // Shader texts are checked before anything is written.
    if (!CheckBakedShaderTexts(options))
        return 1;
    if (!BuildBundleWithOptions(out, pack, options, force))
        return 1;
    // These files go beside Data and outside the staging folder, so they are written only once the
    // build has succeeded.
    if (shellFixtures && !WriteShellFixtures(out))
        return 1;
    std::printf("Built %s/Data%s\n", out.c_str(), pack ? "/data.palvo3d" : "");
    return 0;
}
