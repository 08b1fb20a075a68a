/*
 * Finds shaders by name through a saved map and falls back on a fixed table of renamed built-in
 * shaders. The map is kept as shader reference to name and turned round into a name index, which
 * the lookups read, so a change to the map has to be followed by an index rebuild. A lookup
 * resolves the references found under a name, picks one shader, and only when that gives nothing
 * tries the name's table entry once. The dependency search builds on this: it parses the shaders
 * it considers and puts the global current shader name back when it is done.
 */
#include "Runtime/Shaders/ScriptMapper.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderConversion.h"

PALVO_IMPLEMENT_CLASS(ScriptMapper)
PALVO_IMPLEMENT_TRANSFERS(ScriptMapper)

namespace
{
// One row of the rename table. Both members point to string literals, so a row owns nothing and
// the texts last as long as the program.
struct OldShaderName
{
    const char* oldName;
    const char* currentName;
};

// Old names of built-in shaders and their current names, searched in order.
const OldShaderName kOldShaderNames[] = {
    {"Diffuse", "Legacy Shaders/Diffuse"},
    {"Bumped Specular", "Legacy Shaders/Bumped Specular"},
    {"Bumped Diffuse", "Legacy Shaders/Bumped Diffuse"},
    {"VertexLit", "Legacy Shaders/VertexLit"},
    {"Parallax Specular", "Legacy Shaders/Parallax Specular"},
    {"Parallax Diffuse", "Legacy Shaders/Parallax Diffuse"},
    {"Specular", "Legacy Shaders/Specular"},
    {"Diffuse Detail", "Legacy Shaders/Diffuse Detail"},
    {"Decal", "Legacy Shaders/Decal"},
    {"Reflective/Bumped Diffuse", "Legacy Shaders/Reflective/Bumped Diffuse"},
    {"Reflective/VertexLit", "Legacy Shaders/Reflective/VertexLit"},
    {"Reflective/Parallax Specular", "Legacy Shaders/Reflective/Parallax Specular"},
    {"Reflective/Parallax Diffuse", "Legacy Shaders/Reflective/Parallax Diffuse"},
    {"Reflective/Specular", "Legacy Shaders/Reflective/Specular"},
    {"Reflective/Diffuse", "Legacy Shaders/Reflective/Diffuse"},
    {"Reflective/Bumped VertexLit", "Legacy Shaders/Reflective/Bumped VertexLit"},
    {"Reflective/Bumped Specular", "Legacy Shaders/Reflective/Bumped Specular"},
    {"Reflective/Bumped Unlit", "Legacy Shaders/Reflective/Bumped Unlit"},
    {"Self-Illumin/Bumped Diffuse", "Legacy Shaders/Self-Illumin/Bumped Diffuse"},
    {"Self-Illumin/Parallax Specular", "Legacy Shaders/Self-Illumin/Parallax Specular"},
    {"Self-Illumin/Parallax Diffuse", "Legacy Shaders/Self-Illumin/Parallax Diffuse"},
    {"Self-Illumin/Specular", "Legacy Shaders/Self-Illumin/Specular"},
    {"Self-Illumin/Diffuse", "Legacy Shaders/Self-Illumin/Diffuse"},
    {"Self-Illumin/Bumped Specular", "Legacy Shaders/Self-Illumin/Bumped Specular"},
    {"Self-Illumin/VertexLit", "Legacy Shaders/Self-Illumin/VertexLit"},
    {"Transparent/Bumped Diffuse", "Legacy Shaders/Transparent/Bumped Diffuse"},
    {"Transparent/VertexLit", "Legacy Shaders/Transparent/VertexLit"},
    {"Transparent/Parallax Specular", "Legacy Shaders/Transparent/Parallax Specular"},
    {"Transparent/Parallax Diffuse", "Legacy Shaders/Transparent/Parallax Diffuse"},
    {"Transparent/Specular", "Legacy Shaders/Transparent/Specular"},
    {"Transparent/Diffuse", "Legacy Shaders/Transparent/Diffuse"},
    {"Transparent/Bumped Specular", "Legacy Shaders/Transparent/Bumped Specular"},
    {"Transparent/Cutout/VertexLit", "Legacy Shaders/Transparent/Cutout/VertexLit"},
    {"Transparent/Cutout/Soft Edge Unlit", "Legacy Shaders/Transparent/Cutout/Soft Edge Unlit"},
    {"Transparent/Cutout/Specular", "Legacy Shaders/Transparent/Cutout/Specular"},
    {"Transparent/Cutout/Diffuse", "Legacy Shaders/Transparent/Cutout/Diffuse"},
    {"Transparent/Cutout/Bumped Specular", "Legacy Shaders/Transparent/Cutout/Bumped Specular"},
    {"Transparent/Cutout/Bumped Diffuse", "Legacy Shaders/Transparent/Cutout/Bumped Diffuse"},
    {"Lightmapped/VertexLit", "Legacy Shaders/Lightmapped/VertexLit"},
    {"Lightmapped/Diffuse", "Legacy Shaders/Lightmapped/Diffuse"},
    {"Lightmapped/Specular", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped Diffuse", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/Bumped Specular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Diffuse Fast", "Legacy Shaders/Diffuse Fast"},
    {"RenderFX/Skybox Cubed", "Skybox/Cubemap"},
    {"RenderFX/Skybox", "Skybox/6 Sided"},
    {" VertexLit", "Legacy Shaders/VertexLit"},
    {" Diffuse", "Legacy Shaders/Diffuse"},
    {" Glossy", "Legacy Shaders/Specular"},
    {" Bumped", "Legacy Shaders/Bumped Diffuse"},
    {" BumpedSpecular", "Legacy Shaders/Bumped Specular"},
    {"ParallaxBump/Diffuse", "Legacy Shaders/Parallax Diffuse"},
    {"ParallaxBump/Specular", "Legacy Shaders/Parallax Specular"},
    {"Alpha/VertexLit", "Legacy Shaders/Transparent/VertexLit"},
    {"Alpha/Diffuse", "Legacy Shaders/Transparent/Diffuse"},
    {"Alpha/Glossy", "Legacy Shaders/Transparent/Specular"},
    {"Alpha/Bumped", "Legacy Shaders/Transparent/Bumped Diffuse"},
    {"Alpha/BumpedSpecular", "Legacy Shaders/Transparent/Bumped Specular"},
    {"ParallaxBump/AlphaDiffuse", "Legacy Shaders/Transparent/Parallax Diffuse"},
    {"ParallaxBump/AlphaSpecular", "Legacy Shaders/Transparent/Parallax Specular"},
    {"Reflective/Glossy", "Legacy Shaders/Reflective/Specular"},
    {"Reflective/Bumped", "Legacy Shaders/Reflective/Bumped Diffuse"},
    {"Reflective/BumpedSpecular", "Legacy Shaders/Reflective/Bumped Specular"},
    {"ParallaxBump/ReflectDiffuse", "Legacy Shaders/Reflective/Parallax Diffuse"},
    {"ParallaxBump/ReflectSpecular", "Legacy Shaders/Reflective/Parallax Specular"},
    {"Lightmapped/Glossy", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/BumpedSpecular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Self-Illumin/Glossy", "Legacy Shaders/Self-Illumin/Specular"},
    {"Self-Illumin/Bumped", "Legacy Shaders/Self-Illumin/Bumped Diffuse"},
    {"Self-Illumin/BumpedSpecular", "Legacy Shaders/Self-Illumin/Bumped Specular"},
    {"ParallaxBump/IlluminDiffuse", "Legacy Shaders/Self-Illumin/Parallax Diffuse"},
    {"ParallaxBump/IlluminSpecular", "Legacy Shaders/Self-Illumin/Parallax Specular"},
    {" DiffuseDetail", "Legacy Shaders/Diffuse Detail"},
    {" Diffuse (fast)", "Legacy Shaders/Diffuse Fast"},
    {" Decal", "Legacy Shaders/Decal"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "Nature/Terrain/Diffuse"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass"},
};
// Pins the number of rows: adding or removing one fails to compile until this number is changed
// with it. GetOldNameCount takes its result from the array itself and follows by itself.
static_assert(sizeof(kOldShaderNames) / sizeof(kOldShaderNames[0]) == 78);

// Goes through a PPtr, whose conversion to Shader* looks up the reference. The result can be null,
// so both callers test it before use.
Shader* ResolveShader(int32_t instanceID)
{
    PPtr<Shader> reference;
    reference.SetInstanceID(instanceID);
    return reference;
}
}

// A reference that already has a name gets the new one. The whole index is then rebuilt, because
// it may still list the reference under its old name; adding many shaders one by one repeats that
// work for each of them.
void NameToObjectMap::Add(int32_t instanceID, const std::string& name)
{
    m_ObjectToName[instanceID] = name;
    RebuildIndex();
}

// Has to run after m_ObjectToName changes, since lookups by name see only the index. With 5 named
// A, 9 named B and 12 named A, the index gives 5 and then 12 for A.
void NameToObjectMap::RebuildIndex()
{
    m_NameToObject.clear();
    // A multimap keeps equal keys in insertion order: ascending references.
    for (const auto& entry : m_ObjectToName)
        m_NameToObject.emplace(entry.second, entry.first);
}

// The stored form holds PPtr references while memory holds plain instance IDs, so the map travels
// through a temporary list of pairs. The list is filled beforehand unless reading, and copied back
// after a read or after a remap that writes back.
template<class TransferFunction>
void NameToObjectMap::Transfer(TransferFunction& transfer)
{
    vector_map<PPtr<Shader>, std::string> entries;
    if constexpr (!std::is_same_v<TransferFunction, TypeTreeTransfer>)
    {
        if (!transfer.IsReading())
        {
            entries.reserve(m_ObjectToName.size());
            for (const auto& entry : m_ObjectToName)
            {
                PPtr<Shader> reference;
                reference.SetInstanceID(entry.first);
                entries.emplace_back(reference, entry.second);
            }
        }
    }
    transfer.Transfer(entries, "m_ObjectToName");
    // The references are the map's keys, so a remap that changes them cannot be applied in place:
    // the map is built anew from the list. Without write-back the map and its index stay
    // untouched.
    if constexpr (std::is_same_v<TransferFunction, RemapTransfer>)
    {
        if (transfer.IsWritingBack())
        {
            m_ObjectToName.clear();
            for (const auto& entry : entries)
                m_ObjectToName.emplace(entry.first.GetInstanceID(), entry.second);
            RebuildIndex();
        }
    }
    else if (transfer.IsReading())
    {
        // Replaces the old content as a whole. When a reference occurs twice in the list, emplace
        // keeps the first name, unlike Add, where the last one stays.
        m_ObjectToName.clear();
        for (const auto& entry : entries)
            m_ObjectToName.emplace(entry.first.GetInstanceID(), entry.second);
        RebuildIndex();
    }
}

template<class TransferFunction>
void ScriptMapper::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The in-memory flag decides, also on reading (before the stored flag is read).
    const bool skip = (transfer.GetFlags() & kSkipUnpreloadedShaders) != 0 && !m_PreloadShaders;
    // Skipping leaves m_Shaders as it was before the transfer; the flag below is transferred in
    // either case.
    if (!skip)
        transfer.Transfer(m_Shaders, "m_Shaders");
    transfer.Transfer(m_PreloadShaders, "m_PreloadShaders");
}

// Keeps one candidate while walking the entries of that name in ascending reference order. The
// first shader that resolves is taken even when hidden, and a later one replaces it unless it has
// every bit of kHideFlagsHideAndDontSave. For a visible 5, a visible 9 and a hidden, unsaved 12
// the result is 9; if only 12 resolves, it is 12.
Shader* ScriptMapper::FindShaderByName(const std::string& name) const
{
    Shader* candidate = nullptr;
    auto range = m_Shaders.GetNameToObject().equal_range(name);
    for (auto it = range.first; it != range.second; ++it)
    {
        Shader* shader = ResolveShader(it->second);
        if (shader == nullptr)
            continue;
        // Later entries win unless hidden and unsaved.
        if (candidate == nullptr || (shader->GetHideFlags() & kHideFlagsHideAndDontSave) != kHideFlagsHideAndDontSave)
            candidate = shader;
    }
    return candidate;
}

Shader* ScriptMapper::FindShader(const std::string& name)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    if (mapper == nullptr)
        return nullptr;
    // The name as given comes first, so a shader registered under an old name is found before its
    // renamed counterpart.
    if (Shader* shader = mapper->FindShaderByName(name))
        return shader;
    // The table is asked once and its answer is not mapped again. If "Diffuse" has no entry that
    // resolves, "Legacy Shaders/Diffuse" is searched, and a failure there gives null.
    const char* current = FindCurrentName(name);
    return current != nullptr ? mapper->FindShaderByName(current) : nullptr;
}

// Compares the whole text, including case and leading spaces: "Glossy" has no row, while " Glossy"
// leads to "Legacy Shaders/Specular".
const char* ScriptMapper::FindCurrentName(const std::string& oldName)
{
    for (const OldShaderName& row : kOldShaderNames)
        if (oldName == row.oldName)
            return row.currentName;
    return nullptr;
}

int ScriptMapper::GetOldNameCount()
{
    return static_cast<int>(sizeof(kOldShaderNames) / sizeof(kOldShaderNames[0]));
}

// Valid indices run from 0 to GetOldNameCount() - 1, in table order; others give null.
const char* ScriptMapper::GetOldName(int index)
{
    return index >= 0 && index < GetOldNameCount() ? kOldShaderNames[index].oldName : nullptr;
}

ScriptMapper* GetScriptMapperPtr()
{
    Object* manager = GetManagerPtrFromContext(kScriptMapper);
    // The class is checked before the cast, so a manager of another type in this slot counts as
    // none.
    return manager != nullptr && manager->IsDerivedFromClassID(ScriptMapper::kClassID) ? static_cast<ScriptMapper*>(manager) : nullptr;
}

// Only for callers that know the manager exists, as the pointer is dereferenced without a test.
ScriptMapper& GetScriptMapper()
{
    return *GetScriptMapperPtr();
}

// With searchListOnly the result comes from the given dependencies alone and the list stays
// unchanged. Otherwise the search goes through the mapper, and the shader found is added to the
// list once.
Shader* FindDependencyShader(const std::string& name, std::vector<int32_t>& dependencies, bool searchListOnly)
{
    // Held as a copy, because parsing another shader below can change the global name that the
    // caller's own parse still relies on.
    const std::string saved = VozoreVar::GetCurrentShaderName();
    Shader* found = nullptr;
    if (searchListOnly)
    {
        const char* current = ScriptMapper::FindCurrentName(name);
        for (int32_t id : dependencies)
        {
            Shader* candidate = ResolveShader(id);
            if (candidate == nullptr)
                continue;
            // A shader's name is set by its parse, so it must be parsed before the names are
            // compared. The first match in list order wins, under either the given name or its
            // current one.
            candidate->ParseIfNeeded();
            const std::string& parsedName = candidate->GetShaderName();
            if (parsedName == name || (current != nullptr && parsedName == current))
            {
                found = candidate;
                break;
            }
        }
    }
    else
        found = ScriptMapper::FindShader(name);
    if (found != nullptr)
    {
        // The caller gets a shader that has been through its parse, except when that parse is
        // still running further up the call stack; then this returns at once.
        found->ParseIfNeeded();
        if (!searchListOnly && std::find(dependencies.begin(), dependencies.end(), found->GetInstanceID()) == dependencies.end())
            dependencies.push_back(found->GetInstanceID());
    }
    VozoreVar::SetCurrentShaderName(saved);
    return found;
}
