/*
 * Answers two kinds of asset lookup from sorted vectors searched by bisection. Build fills the
 * built-in table from the constant rows below and ties each row to an instance ID through the
 * persistence hooks, so those hooks have to be set before it runs; GetResource then turns a
 * ClassID and name into an object. The resource manager sorts its path container and dependency
 * list after reading, and both the path search and the preload walk rely on that order. Both
 * halves load through ResolveInstanceID.
 */
#include "Runtime/Misc/ResourceManager.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Core/Logging/LogAssert.h"

PALVO_IMPLEMENT_CLASS(ResourceManager)
PALVO_IMPLEMENT_TRANSFERS(ResourceManager)

namespace
{
// Kept as a pointer, not a copy, so the installed struct must outlive its use here. Null until
// set, which LookupInstanceID and ClassIDOf both allow for.
const ResourcePersistenceHooks* s_Hooks;
StaticObject<BuiltinResources> s_BuiltinResources("BuiltinResources", "", kMemResource, 16, kStaticObjectCreateAtStartup);

constexpr const char* kResourceFilePath = "Library/palvo default resources";
constexpr int32_t kShader = 48;
constexpr int32_t kTexture2D = 28;
constexpr int32_t kMaterial = 21;
constexpr int32_t kFont = 128;
constexpr int32_t kMesh = 43;
constexpr int32_t kMonoBehaviour = 114;
constexpr int32_t kMonoScript = 115;

// One constant row; Build copies the name pointer, not the text, into its Entry, so names must
// have static lifetime.
struct BuiltinRow
{
    int64_t fileID;
    const char* name;
    int32_t classID;
};

// Rows may stand in any order because Build sorts them. A name may repeat as long as the ClassID
// differs: Arial.ttf is listed as a material, a font and a texture.
const BuiltinRow kBuiltinRows[] = {
    {17, "Internal-ErrorShader.shader", kShader},
    {62, "Camera-DepthNormalTexture.shader", kShader},
    {64, "Internal-PrePassCollectShadows.shader", kShader},
    {65, "Internal-CombineDepthNormals.shader", kShader},
    {66, "Internal-BlitCopy.shader", kShader},
    {68, "Internal-Clear.shader", kShader},
    {69, "Internal-Colored.shader", kShader},
    {102, "Internal-Flare.shader", kShader},
    {105, "Internal-Halo.shader", kShader},
    {10001, "Soft.psd", kTexture2D},
    {9000, "Internal-GUITextureClip.shader", kShader},
    {9001, "Internal-GUITextureClipText.shader", kShader},
    {9002, "Internal-GUITexture.shader", kShader},
    {9003, "Internal-GUITextureBlit.shader", kShader},
    {10100, "Arial.ttf", kMaterial},
    {10101, "Font.shader", kShader},
    {10102, "Arial.ttf", kFont},
    {10103, "Arial.ttf", kTexture2D},
    {10202, "Cube.fbx", kMesh},
    {10206, "New-Cylinder.fbx", kMesh},
    {10207, "New-Sphere.fbx", kMesh},
    {10208, "New-Capsule.fbx", kMesh},
    {10209, "New-Plane.fbx", kMesh},
    {10210, "Quad.fbx", kMesh},
    {10211, "icosphere.fbx", kMesh},
    {10212, "icosahedron.fbx", kMesh},
    {10213, "pyramid.fbx", kMesh},
    {10200, "Sphere.fbx", kMesh},
    {10203, "Cylinder.fbx", kMesh},
    {10204, "Plane.fbx", kMesh},
    {10205, "Capsule.fbx", kMesh},
    {10401, "EscToExit_back.png", kTexture2D},
    {10402, "EscToExit_text.png", kTexture2D},
    {10411, "WarningSign.psd", kTexture2D},
    {10753, "Sprites-Default.shader", kShader},
    {10754, "Sprites-Default.mat", kMaterial},
    {10770, "UI/UI-Default.shader", kShader},
    {11000, "GameSkin/GameSkin.guiskin", kMonoBehaviour},
};

// Position decides the file ID: Build numbers these upwards from 11001, so box.png is 11001,
// "button active.png" 11002 and the last, "textfield hover.png", 11026. Inserting or reordering a
// name shifts the IDs of those after it.
const char* const kGUISkinTextures[] = {
    "GameSkin/box.png",
    "GameSkin/button active.png",
    "GameSkin/button hover.png",
    "GameSkin/button on hover.png",
    "GameSkin/button on.png",
    "GameSkin/button.png",
    "GameSkin/horizontal scrollbar thumb.png",
    "GameSkin/horizontal scrollbar.png",
    "GameSkin/horizontalslider.png",
    "GameSkin/slider thumb active.png",
    "GameSkin/slider thumb.png",
    "GameSkin/slidert humb hover.png",
    "GameSkin/toggle active.png",
    "GameSkin/toggle hover.png",
    "GameSkin/toggle on hover.png",
    "GameSkin/toggle on.png",
    "GameSkin/toggle on active.png",
    "GameSkin/toggle.png",
    "GameSkin/vertical scrollbar thumb.png",
    "GameSkin/vertical scrollbar.png",
    "GameSkin/verticalslider.png",
    "GameSkin/window on.png",
    "GameSkin/window.png",
    "GameSkin/textfield.png",
    "GameSkin/textfield on.png",
    "GameSkin/textfield hover.png",
};

const BuiltinRow kBuiltinScripts[] = {
    {11998, "DeveloperConsole", kMonoScript},
    {11999, "UserAuthorizationDialog", kMonoScript},
    {12001, "GUISkin", kMonoScript},
};

// The only names asked for before the table is built.
const char* const kEarlyNames[] = {"Internal-Halo.shader", "Internal-GUITexture.shader", "Soft.psd",
                                   "UI/UI-Default.shader", "UI/UI-DefaultFont.shader",   "Normal-Diffuse.shader"};

// Orders by name bytes, case-sensitively, then by ClassID. The three Arial.ttf entries therefore
// sort as 21, 28, 128. Build and Find must share this order or the binary search misses entries.
bool EntryLess(const BuiltinResources::Entry& a, const char* name, int32_t classID)
{
    const int order = std::strcmp(a.name, name);
    return order != 0 ? order < 0 : a.classID < classID;
}

int32_t LookupInstanceID(const char* path, int64_t fileID)
{
    if (s_Hooks == nullptr || s_Hooks->lookupInstanceIDByPath == nullptr)
        return 0;
    return s_Hooks->lookupInstanceIDByPath(path, fileID);
}

// A loaded object answers for itself; the stored record is consulted only for one that is not in
// the instance ID map, so asking for the class never loads anything here.
int32_t ClassIDOf(int32_t instanceID)
{
    if (Object* object = InstanceIDMapFind(instanceID))
        return object->GetClassID();
    if (s_Hooks == nullptr || s_Hooks->getStoredClassID == nullptr)
        return -1;
    return s_Hooks->getStoredClassID(instanceID);
}
}

void SetResourcePersistenceHooks(const ResourcePersistenceHooks* hooks)
{
    s_Hooks = hooks;
}

const ResourcePersistenceHooks* GetResourcePersistenceHooks()
{
    return s_Hooks;
}

// ---------------------------------------------------------------------------------------------
void BuiltinResources::Build()
{
    // Set before any row is added, since the lambda below passes m_Path to each lookup.
    m_Path = kResourceFilePath;
    m_Ready = 1;
    m_Entries.clear();
    auto add = [this](int64_t fileID, const char* name, int32_t classID) {
        // The instance ID is fixed at this point. Without the lookup hook it is 0, and stays 0
        // until Build runs again.
        m_Entries.push_back(Entry{name, classID, fileID, LookupInstanceID(m_Path.c_str(), fileID)});
    };
    for (const BuiltinRow& row : kBuiltinRows)
        add(row.fileID, row.name, row.classID);
    int64_t fileID = 11001;
    for (const char* name : kGUISkinTextures)
        add(fileID++, name, kTexture2D);
    for (const BuiltinRow& row : kBuiltinScripts)
        add(row.fileID, row.name, row.classID);
    std::sort(m_Entries.begin(), m_Entries.end(),
              [](const Entry& a, const Entry& b) { return EntryLess(a, b.name, b.classID); });
}

const BuiltinResources::Entry* BuiltinResources::Find(int32_t classID, const char* name) const
{
    // The 0 is a dummy search value; the real key, name and ClassID, reaches the comparison
    // through the capture.
    auto it = std::lower_bound(m_Entries.begin(), m_Entries.end(), 0,
                               [&](const Entry& e, int) { return EntryLess(e, name, classID); });
    // lower_bound gives the first entry not less than the key, which may be a neighbour or the
    // end, so both parts of the key are checked again.
    if (it == m_Entries.end() || it->classID != classID || std::strcmp(it->name, name) != 0)
        return nullptr;
    return &*it;
}

int32_t BuiltinResources::GetInstanceID(int32_t classID, const char* name) const
{
    const Entry* entry = Find(classID, name);
    return entry != nullptr ? entry->instanceID : 0;
}

Object* BuiltinResources::GetResource(int32_t classID, const char* name)
{
    // Before Build, a name outside kEarlyNames returns null without logging; a listed one goes on
    // to the normal lookup and its error message.
    if (!m_Ready)
    {
        bool early = false;
        for (const char* earlyName : kEarlyNames)
            early = early || std::strcmp(earlyName, name) == 0;
        if (!early)
            return nullptr;
    }
    Object* object = ResolveInstanceID(GetInstanceID(classID, name));
    if (object != nullptr && object->IsDerivedFromClassID(classID))
        return object;
    const std::string message = std::string("The resource ") + name + " could not be loaded from the resource file!";
    LogDebugMessage(message.c_str(), 0, __FILE__, __LINE__, kLogError, 0, 0);
    return nullptr;
}

void BuiltinResources::UnloadAll()
{
    for (const Entry& entry : m_Entries)
    {
        // Looks only among objects already in memory, so unloading does not first load an entry
        // that was never used.
        if (Object* object = InstanceIDMapFind(entry.instanceID))
            DestroyObjectLowLevel(object);
    }
    m_Entries.clear();
}

BuiltinResources& GetBuiltinResources()
{
    return *s_BuiltinResources.Get();
}

// ---------------------------------------------------------------------------------------------
void ResourceManager::SortAfterRead()
{
    // Stability keeps elements with equal paths in the order they were read, which
    // FindResourcesByPath passes on. Code that changes either list through its accessor must call
    // this again before searching.
    std::stable_sort(m_Container.begin(), m_Container.end(),
                     [](const Container::value_type& a, const Container::value_type& b) { return a.first < b.first; });
    std::stable_sort(m_DependentAssets.begin(), m_DependentAssets.end(),
                     [](const ResourceManager_Dependency& a, const ResourceManager_Dependency& b) {
                         return a.m_Object.GetInstanceID() < b.m_Object.GetInstanceID();
                     });
}

// Lowercases only the argument, so stored paths have to be lowercase already: "UI/Logo" is
// searched as "ui/logo". Bytes outside A to Z stay as they are. No match gives an empty range, and
// changing the container can invalidate the returned iterators.
ResourceManager::range ResourceManager::FindResourcesByPath(const std::string& path) const
{
    std::string lower = path;
    for (char& c : lower)
    {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    auto first = std::lower_bound(m_Container.begin(), m_Container.end(), lower,
                                  [](const Container::value_type& e, const std::string& key) { return e.first < key; });
    auto last = std::upper_bound(first, m_Container.end(), lower,
                                 [](const std::string& key, const Container::value_type& e) { return key < e.first; });
    return range(first, last);
}

const ResourceManager_Dependency* ResourceManager::FindDependency(int32_t instanceID) const
{
    auto it = std::lower_bound(m_DependentAssets.begin(), m_DependentAssets.end(), instanceID,
                               [](const ResourceManager_Dependency& d, int32_t id) { return d.m_Object.GetInstanceID() < id; });
    if (it == m_DependentAssets.end() || it->m_Object.GetInstanceID() != instanceID)
        return nullptr;
    return &*it;
}

// The object itself is the starting point and is loaded only if something in its closure depends
// on it. Example: A lists M and script S, and M lists texture T and script R. The first pass loads
// R, then S; the second resolves M, T, R, S in that order.
void ResourceManager::PreloadDependencies(int32_t instanceID)
{
    // Scripts of the whole closure load before anything else does.
    for (const bool scriptsOnly : {true, false})
    {
        // Fresh for each pass, otherwise the second would stop at once. It records only objects
        // that have a dependency entry, and ends cycles: with A and B listing each other, A is not
        // entered twice.
        std::set<int32_t> visited;
        // Depth-first with an explicit stack (chains in data can be long); each frame holds a
        // copy of its dependency list, since loading may run code that reads the manager.
        struct Frame
        {
            std::vector<PPtr<Object>> dependencies;
            size_t next;
        };
        std::vector<Frame> stack;
        auto enter = [&](int32_t id) {
            const ResourceManager_Dependency* entry = FindDependency(id);
            if (entry == nullptr || !visited.insert(id).second)
                return;
            stack.push_back(Frame{entry->m_Dependencies, 0});
        };
        enter(instanceID);
        while (!stack.empty())
        {
            Frame& top = stack.back();
            if (top.next == top.dependencies.size())
            {
                stack.pop_back();
                continue;
            }
            // Copied out, and next advanced, before anything else runs: enter may grow the stack
            // and leave the top reference dangling.
            const int32_t d = top.dependencies[top.next++].GetInstanceID();
            // In the scripts pass other objects are passed over but still entered below, so
            // scripts behind them are found. An unknown class, -1, waits for the second pass.
            if (!scriptsOnly || ClassIDOf(d) == kMonoScript)
                ResolveInstanceID(d);
            enter(d);
        }
    }
}

// Dereferences without a check, so the manager must exist; use GetResourceManagerPtr where it may
// not.
ResourceManager& GetResourceManager()
{
    return *GetResourceManagerPtr();
}

ResourceManager* GetResourceManagerPtr()
{
    return static_cast<ResourceManager*>(GetManagerPtrFromContext(kResourceManager));
}
