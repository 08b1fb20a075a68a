/*
 * Keeps a material's saved property values and derives from them the sheet that passes are drawn
 * with. BuildProperties copies the shader's defaults into the shared record, lays the saved values
 * over them and computes the state hashes. Setters change both the saved entry and the sheet, then
 * mark the hashes stale if the property matters to them; ApplyPass and AcquireSharedMaterialData
 * recompute stale hashes. The record is reference counted and copied before a write when someone
 * else holds it, so the usual order is GetSharedMaterialData, UnshareMaterialData, then the
 * change.
 */
#include "Runtime/Shaders/Material.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Texture.h"

PALVO_IMPLEMENT_CLASS(Material)
PALVO_IMPLEMENT_TRANSFERS(Material)

namespace
{
// Both are created on first request and forgotten again in CleanupBeforeDestroy, so the getters do
// not hand out a destroyed material.
Material* s_DefaultMaterial = nullptr;
Material* s_EmptyMaterial = nullptr;
constexpr int32_t kProceduralMaterialClassID = 185;
// While this is null, GetInstantiatedMaterial creates a plain material for that class too.
Material::ProceduralCloneHook s_ProceduralClone = nullptr;

// The index of a property of a kind in the sheet; -1 when absent.
int FindPropertyIndex(const ShaderPropertySheet& sheet, ShaderPropertySheet::Kind kind, int32_t name)
{
    // The search stays within the kind's range, so a property of the same name but another kind is
    // not found.
    for (int i = sheet.GetKindBegin(kind); i < sheet.GetKindEnd(kind); ++i)
        if (sheet.GetName(i) == name)
            return i;
    return -1;
}

Texture* ResolveTexture(const PPtr<Texture>& reference)
{
    return reference;
}

// A property name as stored: its string.
struct SavedPropertyName
{
    static constexpr const char* kTransferTypeName = "FastPropertyName";
    std::string name;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
    }
};

// The entries of a saved map as (name string, value), sorted by the names' bytes.
template<class V>
vector_map<SavedPropertyName, V> ToStoredEntries(const std::map<int32_t, V>& map)
{
    // Ids depend on the order in which names were first used, so the strings are stored instead.
    // Sorting by name keeps the written order independent of the ids.
    vector_map<SavedPropertyName, V> entries;
    entries.reserve(map.size());
    for (const auto& entry : map)
        entries.emplace_back(SavedPropertyName{FastPropertyName::GetName(entry.first)}, entry.second);
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return std::strcmp(a.first.name.c_str(), b.first.name.c_str()) < 0; });
    return entries;
}

// Read entries into the map; the first of equal names wins.
template<class V>
void FromStoredEntries(const vector_map<SavedPropertyName, V>& entries, std::map<int32_t, V>& map)
{
    // The entries replace what the map held; nothing is merged.
    map.clear();
    for (const auto& entry : entries)
    {
        const FastPropertyName name{FastPropertyName::FromString(entry.first.name.c_str())};
        map.emplace(name.index, entry.second);
    }
}

// Picks how a saved map travels by the kind of transfer. The converting reader goes element by
// element, the writer sends sorted name strings, the type tree is described node by node, and
// other transfers read a whole list that is then turned into ids.
template<class TransferFunction, class V>
void TransferSavedMap(TransferFunction& transfer, std::map<int32_t, V>& map, const char* name, const V& start)
{
    if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
    {
        // Members the stored tree lacks keep the previous element's values.
        if (transfer.BeginNode(name, "map", nullptr, true) == kCheckedNotFound)
            return;
        int32_t count = 0;
        if (transfer.BeginArray("Array", "Array", count))
        {
            // Cleared once the array is found, so stored data without this map leaves the current
            // entries alone.
            map.clear();
            std::pair<SavedPropertyName, V> element{SavedPropertyName{}, start};
            // The failure test ends the loop early when a damaged count promises more elements
            // than the data holds.
            for (int32_t i = 0; i < count && !transfer.GetCache().HasFailed(); ++i)
            {
                // Unlike the value, the name must not carry over, or an element without one would
                // take its predecessor's.
                element.first.name.clear();
                transfer.Transfer(element, "data");
                const FastPropertyName id{FastPropertyName::FromString(element.first.name.c_str())};
                map.emplace(id.index, element.second);
            }
            transfer.EndArray();
        }
        transfer.EndNode();
    }
    else if constexpr (std::is_same_v<TransferFunction, StreamedWriteTransfer>)
    {
        vector_map<SavedPropertyName, V> entries = ToStoredEntries(map);
        transfer.Transfer(entries, name);
    }
    else if constexpr (std::is_same_v<TransferFunction, TypeTreeTransfer>)
    {
        // Spelt out so that a colour value carries its meta flag.
        std::pair<SavedPropertyName, V> element{SavedPropertyName{}, start};
        // The nesting of map, Array and data matches the node names that the converting branch
        // above asks for.
        transfer.BeginNode(name, "map", &map, 0);
        transfer.BeginArray("Array", "Array", nullptr, 0);
        transfer.BeginNode("data", "pair", &element, 0);
        transfer.Transfer(element.first, "first");
        transfer.Transfer(element.second, "second", std::is_same_v<V, ColorRGBAf> ? 0x200000 : 0);
        transfer.EndNode();
        transfer.EndArray();
        transfer.EndNode();
    }
    else
    {
        vector_map<SavedPropertyName, V> entries;
        transfer.Transfer(entries, name);
        FromStoredEntries(entries, map);
    }
}
}

// --- PalvoPropertySheet ---

template<class TransferFunction>
void PalvoPropertySheet::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    // A remap visits object references, and among the three maps just the texture entries hold
    // any.
    if constexpr (std::is_same_v<TransferFunction, RemapTransfer>)
    {
        for (auto& entry : m_TexEnvs)
            transfer.Transfer(entry.second.m_Texture, "m_Texture");
        return;
    }
    else
    {
        TransferSavedMap(transfer, m_TexEnvs, "m_TexEnvs", PalvoTexEnv{});
        TransferSavedMap(transfer, m_Floats, "m_Floats", 0.0f);
        TransferSavedMap(transfer, m_Colors, "m_Colors", ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f));
    }
}

// Adds the sheet's properties that are not saved yet and tells whether there were any. Existing
// entries win: with 0.8 saved and 0.5 in the sheet, 0.8 stays.
bool PalvoPropertySheet::AddMissingFromSheet(const ShaderPropertySheet& sheet)
{
    bool added = false;
    for (int i = sheet.GetKindBegin(ShaderPropertySheet::kFloat); i < sheet.GetKindEnd(ShaderPropertySheet::kFloat); ++i)
        added |= m_Floats.emplace(sheet.GetName(i), sheet.GetFloat(i)).second;
    for (int i = sheet.GetKindBegin(ShaderPropertySheet::kVector); i < sheet.GetKindEnd(ShaderPropertySheet::kVector); ++i)
    {
        // Vectors with the companion flag do not become saved colours.
        if ((sheet.GetFlags(i) & ShaderPropertySheet::kCompanionFlag) != 0 || m_Colors.count(sheet.GetName(i)) != 0)
            continue;
        const Vector4f v = sheet.GetVector(i);
        m_Colors.emplace(sheet.GetName(i), ColorRGBAf(v.x, v.y, v.z, v.w));
        added = true;
    }
    for (int i = sheet.GetKindBegin(ShaderPropertySheet::kTexture); i < sheet.GetKindEnd(ShaderPropertySheet::kTexture); ++i)
    {
        const int32_t name = sheet.GetName(i);
        if (m_TexEnvs.count(name) != 0)
            continue;
        const TexturePropertyValue& value = sheet.GetTextureAt(sheet.GetOffset(i));
        const Vector4f st = sheet.GetScaleAndOffset(value.scaleOffset);
        // Scale and offset come from the sheet, as xy and zw of one vector. The texture reference
        // stays at its default, so the sheet's texture is not saved.
        PalvoTexEnv env;
        env.m_Scale = Vector2f(st.x, st.y);
        env.m_Offset = Vector2f(st.z, st.w);
        m_TexEnvs.emplace(name, env);
        added = true;
    }
    return added;
}

// Pushes saved values into the properties the sheet already has. Values the current shader does
// not know are skipped but stay saved, so they apply again once a shader that has them is set.
void PalvoPropertySheet::ApplyToSheet(ShaderPropertySheet& sheet) const
{
    for (const auto& entry : m_Floats)
        if (sheet.FindFloatOffset(entry.first) >= 0)
            sheet.SetFloat(entry.first, entry.second, 0);
    for (const auto& entry : m_Colors)
        if (sheet.FindVectorOffset(entry.first) >= 0)
            sheet.SetVector(entry.first, Vector4f(entry.second.r, entry.second.g, entry.second.b, entry.second.a), 0);
    for (const auto& entry : m_TexEnvs)
        if (sheet.FindTextureOffset(entry.first) >= 0)
            sheet.SetTextureWithScaleAndOffset(entry.first, ResolveTexture(entry.second.m_Texture), entry.second.m_Scale, entry.second.m_Offset);
}

void PalvoPropertySheet::Clear()
{
    m_TexEnvs.clear();
    m_Floats.clear();
    m_Colors.clear();
}

// --- SharedMaterialData ---

SharedMaterialData::SharedMaterialData(int32_t label) : ThreadSharedObject(label), properties(kMemMaterial) {}

// The base is constructed afresh instead of copied, so the new record does not take over the
// other's reference count. The flags do come along: a copy of a built record counts as built.
SharedMaterialData::SharedMaterialData(const SharedMaterialData& other, int32_t label)
    : ThreadSharedObject(label),
      shader(other.shader),
      properties(other.properties, kMemMaterial),
      keywords(other.keywords),
      shadowCasterHash(other.shadowCasterHash),
      stateHash(other.stateHash),
      flags(other.flags)
{
}

// --- Material ---

Material::Material(int32_t memoryLabel, ObjectCreationMode mode) : NamedObject(memoryLabel, mode) {}

Material::~Material()
{
    // Does nothing if CleanupBeforeDestroy has already run, since the release clears the pointer.
    ReleaseSharedMaterialData();
}

// Forgets the cached pointers without destroying the materials.
void Material::CleanupClass()
{
    s_DefaultMaterial = nullptr;
    s_EmptyMaterial = nullptr;
}

// Gives up this material's reference alone; a record acquired by someone else lives on until they
// release it.
void Material::ReleaseSharedMaterialData()
{
    if (m_SharedData != nullptr)
        m_SharedData->Release();
    m_SharedData = nullptr;
}

void Material::CleanupBeforeDestroy()
{
    if (s_DefaultMaterial == this)
        s_DefaultMaterial = nullptr;
    if (s_EmptyMaterial == this)
        s_EmptyMaterial = nullptr;
    ReleaseSharedMaterialData();
    NamedObject::CleanupBeforeDestroy();
}

template<class TransferFunction>
void Material::Transfer(TransferFunction& transfer)
{
    if constexpr (std::is_same_v<TransferFunction, StreamedWriteTransfer>)
    {
        // A written material lists every default its shader declares.
        if (!IsPropertiesBuilt())
        {
            // Built properties have had the defaults merged by BuildProperties, so just an unbuilt
            // material needs this step before it is written.
            Shader* shader = ResolveShader();
            if (shader != nullptr && shader->GetRuntimeShader() != nullptr && shader->GetRuntimeShader()->GetDefaultProperties() != nullptr)
                m_SavedProperties.AddMissingFromSheet(*shader->GetRuntimeShader()->GetDefaultProperties());
        }
    }
    // The streamed forms carry no field names to match, so the order of the calls from here on is
    // the stored layout.
    Super::Transfer(transfer);
    transfer.SetVersion(6);
    transfer.Transfer(m_Shader, "m_Shader");
    transfer.Transfer(m_ShaderKeywords, "m_ShaderKeywords");
    transfer.Transfer(m_LightmapFlags, "m_LightmapFlags");
    transfer.Transfer(m_CustomRenderQueue, "m_CustomRenderQueue");
    // Tags hold no object references, so a remap passes them by.
    if constexpr (!std::is_same_v<TransferFunction, RemapTransfer>)
    {
        vector_map<std::string, std::string> tags;
        if constexpr (std::is_same_v<TransferFunction, StreamedWriteTransfer>)
        {
            // Tag ids are turned back into strings for storage and sorted by name, as the ids
            // belong to the running program.
            for (const auto& tag : m_TagMap)
                tags.emplace_back(VozoreVar::GetShaderTagName(tag.first), VozoreVar::GetShaderTagName(tag.second));
            std::sort(tags.begin(), tags.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        }
        transfer.Transfer(tags, "stringTagMap");
        if (transfer.IsReading())
        {
            // Going through a sorted map makes the first of equal names win and interns the tags
            // in name order, whatever order the data has.
            std::map<std::string, std::string> read;
            for (const auto& tag : tags)
                read.emplace(tag.first, tag.second);
            m_TagMap.clear();
            for (const auto& tag : read)
            {
                // The value is interned before the name.
                const int32_t value = VozoreVar::GetShaderTagID(tag.second);
                const int32_t name = VozoreVar::GetShaderTagID(tag.first);
                m_TagMap[name] = value;
            }
        }
    }
    transfer.Transfer(m_SavedProperties, "m_SavedProperties");
}

// Creates an empty record on first use. Code that dereferences m_SharedData calls this first,
// since UnshareMaterialData accepts a missing record and leaves it missing.
SharedMaterialData& Material::GetSharedMaterialData()
{
    if (m_SharedData == nullptr)
        m_SharedData = PalvoNewObject<SharedMaterialData>(kMemMaterial, 16, __FILE__, __LINE__, kMemMaterial);
    return *m_SharedData;
}

// Copy on write: a count of 1 means this material is the sole holder and may change the record in
// place. Otherwise it moves to a private copy, so references into the old record taken before this
// call no longer show the material's data.
void Material::UnshareMaterialData()
{
    if (m_SharedData == nullptr || m_SharedData->GetRefCount() == 1)
        return;
    SharedMaterialData* copy = PalvoNewObject<SharedMaterialData>(kMemMaterial, 16, __FILE__, __LINE__, *m_SharedData, kMemMaterial);
    // Released after the copy is made, because the copy reads from it.
    m_SharedData->Release();
    m_SharedData = copy;
}

// Returns the record with one more reference, which the caller has to release. While it is held,
// setters that unshare write to a copy, so the holder does not see their changes.
SharedMaterialData* Material::AcquireSharedMaterialData()
{
    if (!IsPropertiesBuilt())
        BuildProperties();
    SharedMaterialData& data = GetSharedMaterialData();
    if (data.HashesStale())
        UpdateStateHashes();
    // Read again instead of using `data`, because UpdateStateHashes may have replaced the record.
    SharedMaterialData* record = m_SharedData;
    record->AddRefFullBarrier();
    if (record->shader == nullptr)
        record->shader = ResolveShader();
    return record;
}

Shader* Material::ResolveShader() const
{
    return m_Shader;
}

Shader* Material::GetShader() const
{
    Shader* shader = ResolveShader();
    return shader != nullptr ? shader : Shader::GetErrorShader();
}

// Rebuilds the sheet from the shader's defaults and the saved values. If the shader defaults are
// 0.5 and 0.3 and just the first property is saved, as 0.8, the sheet ends with 0.8 and 0.3, and
// 0.3 is now saved too. Without a runtime shader it returns with nothing built, so callers cannot
// take a built sheet for granted.
void Material::BuildProperties()
{
    Shader* shader = GetShader();
    if (shader == nullptr || shader->GetRuntimeShader() == nullptr)
        return;
    VozoreVar::RuntimeShader* runtime = shader->GetRuntimeShader();
    GetSharedMaterialData();
    UnshareMaterialData();
    // Bound after the unsharing, which may swap the record.
    SharedMaterialData& data = *m_SharedData;
    if (runtime->GetDefaultProperties() != nullptr)
    {
        data.properties.CopyFrom(*runtime->GetDefaultProperties());
        // Runs ahead of ApplyToSheet so that the saved values cover the whole sheet.
        m_SavedProperties.AddMissingFromSheet(data.properties);
    }
    else
        data.properties.Clear(true);
    m_SavedProperties.ApplyToSheet(data.properties);
    data.shader = shader;
    // Set before the hashes are updated, because UpdateStateHashes gives up on a record that is
    // not built.
    data.flags |= SharedMaterialData::kPropertiesBuilt;
    UpdateStateHashes();
}

// Empties the sheet and marks it unbuilt; the saved values stay and fill it again at the next
// build.
void Material::ClearProperties()
{
    GetSharedMaterialData();
    UnshareMaterialData();
    m_SharedData->properties.Clear(false);
    m_SharedData->flags &= static_cast<uint8_t>(~SharedMaterialData::kPropertiesBuilt);
}

// Recomputes both hashes from the sheet, the keywords and the global properties. The stale mark is
// dropped and the hashes zeroed up front, so a material without a usable shader ends with zeros
// and is not tried again until something marks it stale or rebuilds it.
void Material::UpdateStateHashes()
{
    GetSharedMaterialData();
    UnshareMaterialData();
    SharedMaterialData& data = *m_SharedData;
    data.flags &= static_cast<uint8_t>(~SharedMaterialData::kHashesStale);
    data.shadowCasterHash = 0;
    data.stateHash = 0;
    // The error shader is not considered here, so a material drawn with it keeps zero hashes.
    Shader* shader = ResolveShader();
    if (shader == nullptr || !data.IsBuilt() || shader->GetRuntimeShader() == nullptr)
        return;
    const ShaderPropertySheet* global = &GetGlobalShaderState().properties;
    if (VozoreVar::Pass* caster = shader->GetFallbackShadowCasterPass())
        data.shadowCasterHash = VozoreVar::Pass::ComputeValuesHash(*caster, data.keywords, &data.properties, global, shader);
    VozoreVar::RuntimeShader* runtime = shader->GetRuntimeShader();
    data.stateHash = VozoreVar::PassState::HashBoundValues(runtime->GetBoundFloatProperties(), &data.properties, global);
    // ApplyPass later hands the same hash to the pass, so the device states are created under it
    // here.
    runtime->CreateDeviceStates(static_cast<int32_t>(data.stateHash), &data.properties, global);
}

// Marks the hashes stale if the shadow caster pass uses the property or the shader's render state
// is bound to it. The work is left to the next ApplyPass or acquire, so several changes in a row
// cost one update.
void Material::InvalidateHashesForProperty(int32_t name)
{
    Shader* shader = ResolveShader();
    if (shader == nullptr || !IsPropertiesBuilt() || shader->GetRuntimeShader() == nullptr)
        return;
    UnshareMaterialData();
    m_SharedData->shader = shader;
    bool affects = false;
    if (VozoreVar::Pass* caster = shader->GetFallbackShadowCasterPass())
    {
        const std::vector<int32_t>& used = caster->GetUsedProperties();
        // The binary search relies on the pass keeping its used properties in ascending order.
        affects = std::binary_search(used.begin(), used.end(), name);
    }
    if (!affects)
    {
        const dynamic_array<int32_t>& bound = shader->GetRuntimeShader()->GetBoundFloatProperties();
        affects = std::find(bound.begin(), bound.end(), name) != bound.end();
    }
    if (affects)
        m_SharedData->flags |= SharedMaterialData::kHashesStale;
}

// Gives the sheet ready for writing: built if possible, and held by this material alone. The
// reference is good until the record is next replaced, so fetch it anew for each change.
ShaderPropertySheet& Material::PrepareSheetWrite()
{
    if (!IsPropertiesBuilt())
        BuildProperties();
    GetSharedMaterialData();
    UnshareMaterialData();
    return m_SharedData->properties;
}

// Writes through this sheet bypass the saved values and do not mark the hashes stale; the setters
// below do both.
ShaderPropertySheet& Material::GetWritableProperties()
{
    return PrepareSheetWrite();
}

// Assigns the shader, rebuilds the sheet for it and takes over its render queue, which replaces a
// custom one. Null just clears the references and leaves sheet, saved values and queue as they
// are.
void Material::SetShader(Shader* shader)
{
    if (shader == nullptr)
    {
        m_Shader.SetInstanceID(0);
        if (m_SharedData != nullptr)
        {
            UnshareMaterialData();
            m_SharedData->shader = nullptr;
        }
        return;
    }
    m_Shader = PPtr<Shader>(shader);
    GetSharedMaterialData();
    UnshareMaterialData();
    m_SharedData->shader = shader;
    BuildProperties();
    m_CustomRenderQueue = shader->GetRuntimeShader() != nullptr ? shader->GetRuntimeShader()->renderQueue : -1;
}

void Material::SetFloat(int32_t name, float value)
{
    // An existing saved entry is updated before PrepareSheetWrite, so a build triggered there
    // already uses the new value. No entry is created here for a name that is not saved.
    auto saved = m_SavedProperties.m_Floats.find(name);
    if (saved != m_SavedProperties.m_Floats.end())
        saved->second = value;
    PrepareSheetWrite().SetFloat(name, value, 0);
    InvalidateHashesForProperty(name);
}

void Material::SetColor(int32_t name, const ColorRGBAf& color)
{
    auto saved = m_SavedProperties.m_Colors.find(name);
    if (saved != m_SavedProperties.m_Colors.end())
        saved->second = color;
    // Colours live in the sheet as vectors, with r, g, b and a in x, y, z and w.
    PrepareSheetWrite().SetVector(name, Vector4f(color.r, color.g, color.b, color.a), 0);
    InvalidateHashesForProperty(name);
}

void Material::SetColorComponent(int32_t name, int component, float value)
{
    // Components run from 0 to 3; others are ignored before anything is touched.
    if (component < 0 || component > 3)
        return;
    auto saved = m_SavedProperties.m_Colors.find(name);
    if (saved != m_SavedProperties.m_Colors.end())
        saved->second[component] = value;
    PrepareSheetWrite().SetVectorComponent(name, component, Vector4f(0.0f, 0.0f, 0.0f, 0.0f), 0, value);
    InvalidateHashesForProperty(name);
}

void Material::SetTexture(int32_t name, Texture* texture)
{
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Texture = PPtr<Texture>(texture);
    // Without a runtime shader of its own the material has no sheet to write to, so the change
    // reaches the saved entry alone.
    Shader* shader = ResolveShader();
    if (shader != nullptr && shader->GetRuntimeShader() != nullptr)
        PrepareSheetWrite().SetTexture(name, texture);
    InvalidateHashesForProperty(name);
}

// Changes scale and offset together and keeps the texture of the saved entry.
void Material::SetTextureScaleAndOffset(int32_t name, const Vector2f& scale, const Vector2f& offset)
{
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
    {
        saved->second.m_Scale = scale;
        saved->second.m_Offset = offset;
    }
    PrepareSheetWrite().SetTextureScaleAndOffset(name, scale, offset);
    InvalidateHashesForProperty(name);
}

void Material::SetTextureScaleAndOffsetComponent(int32_t name, int component, float value)
{
    if (component < 0 || component > 3)
        return;
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
    {
        // Components 0 and 1 are the scale's x and y, 2 and 3 the offset's. Component 3 is not
        // below 2 and is odd, so it sets the offset's y.
        Vector2f& target = component < 2 ? saved->second.m_Scale : saved->second.m_Offset;
        (component % 2 == 0 ? target.x : target.y) = value;
    }
    PrepareSheetWrite().SetTextureScaleAndOffsetComponent(name, component, value);
    InvalidateHashesForProperty(name);
}

// Reads the sheet, not the saved values, so shader defaults are seen as well. An unknown name
// gives 0.
float Material::GetFloat(int32_t name)
{
    if (!IsPropertiesBuilt())
        BuildProperties();
    // BuildProperties may return early without a record; this call creates one, so an empty sheet
    // is searched instead.
    const ShaderPropertySheet& sheet = GetSharedMaterialData().properties;
    const int index = FindPropertyIndex(sheet, ShaderPropertySheet::kFloat, name);
    return index < 0 ? 0.0f : sheet.GetFloat(index);
}

ColorRGBAf Material::GetColor(int32_t name)
{
    if (!IsPropertiesBuilt())
        BuildProperties();
    const ShaderPropertySheet& sheet = GetSharedMaterialData().properties;
    const int index = FindPropertyIndex(sheet, ShaderPropertySheet::kVector, name);
    // An unknown name gives black with zero alpha.
    if (index < 0)
        return ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    const Vector4f v = sheet.GetVector(index);
    return ColorRGBAf(v.x, v.y, v.z, v.w);
}

// Looks in the saved values, unlike GetFloat and GetColor, and does not trigger a build. Null
// stands both for an unknown name and for an entry without a texture.
Texture* Material::GetTexture(int32_t name) const
{
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    return saved != m_SavedProperties.m_TexEnvs.end() ? ResolveTexture(saved->second.m_Texture) : nullptr;
}

bool Material::HasProperty(int32_t name)
{
    if (!IsPropertiesBuilt())
        BuildProperties();
    return GetSharedMaterialData().properties.HasProperty(name);
}

// Changes the keyword set and rewrites the stored string from it, so the two agree when the
// material is saved. A name without an index, or one already enabled, leaves set and hashes as
// they are.
void Material::EnableKeyword(const std::string& name)
{
    GetSharedMaterialData();
    UnshareMaterialData();
    const int index = GetShaderKeywordIndex(name.c_str());
    if (index < 0 || m_SharedData->keywords.IsEnabled(index))
        return;
    m_SharedData->keywords.Enable(index);
    ShaderKeywordSet::ToString(m_SharedData->keywords, m_ShaderKeywords);
    // The keywords go into the shadow caster hash, so it has to be computed again.
    m_SharedData->flags |= SharedMaterialData::kHashesStale;
}

void Material::DisableKeyword(const std::string& name)
{
    GetSharedMaterialData();
    UnshareMaterialData();
    const int index = GetShaderKeywordIndex(name.c_str());
    // The reverse of EnableKeyword: there is nothing to do for a keyword that is unknown or
    // already off.
    if (index < 0 || !m_SharedData->keywords.IsEnabled(index))
        return;
    m_SharedData->keywords.Disable(index);
    ShaderKeywordSet::ToString(m_SharedData->keywords, m_ShaderKeywords);
    m_SharedData->flags |= SharedMaterialData::kHashesStale;
}

namespace
{
// Puts the state's keywords back whichever way the pass application leaves.
struct KeywordRestore
{
    GlobalShaderState& state;
    ShaderKeywordSet saved;
    ~KeywordRestore() { state.keywords = saved; }
};
}

// Applies a pass with the material's keywords joined to the global ones for the length of the
// call. The result of the pass is computed before `restore` is destroyed, so the whole application
// sees the joined set.
const VertexChannelBindings* Material::ApplyPass(VozoreVar::Pass& pass, GlobalShaderState& state, Shader* shader, int passIndex)
{
    KeywordRestore restore{state, state.keywords};
    // Also makes sure the record exists, since m_SharedData is dereferenced below even if the
    // build returns early.
    state.keywords = state.keywords | GetSharedMaterialData().keywords;
    if (!IsPropertiesBuilt())
        BuildProperties();
    // Comes after the build, because the hash passed on must match the device states made for the
    // current values.
    if (m_SharedData->HashesStale())
        UpdateStateHashes();
    GetGfxDevice().AddSetPassCall();
    return pass.ApplyPass(static_cast<int32_t>(m_SharedData->stateHash), &m_SharedData->properties, state, shader, passIndex);
}

// Expects a shader with a runtime form, the error shader included, and indices valid for it.
// GetPassCount answers for the active sub-shader, which need not be the one given here.
const VertexChannelBindings* Material::SetPass(int passIndex, GlobalShaderState& state, int subShaderIndex)
{
    Shader* shader = GetShader();
    VozoreVar::Pass& pass = shader->GetRuntimeShader()->GetSubShader(subShaderIndex).GetPass(passIndex);
    return ApplyPass(pass, state, shader, passIndex);
}

int Material::GetPassCount() const
{
    Shader* shader = GetShader();
    if (shader == nullptr || shader->GetRuntimeShader() == nullptr || shader->GetRuntimeShader()->GetSubShaderCount() == 0)
        return 0;
    return shader->GetRuntimeShader()->GetActiveSubShader().GetPassCount();
}

// A custom queue of 0 or more wins, then the shader's own; 2000 is used when no shader is usable.
int Material::GetActualRenderQueue() const
{
    if (m_CustomRenderQueue >= 0)
        return m_CustomRenderQueue;
    Shader* shader = GetShader();
    return shader != nullptr && shader->GetRuntimeShader() != nullptr ? shader->GetRuntimeShader()->renderQueue : 2000;
}

// Returns the id of the tag's value, not its text; -1 means the material does not set the tag.
int32_t Material::GetTag(int32_t tagName) const
{
    auto found = m_TagMap.find(tagName);
    return found != m_TagMap.end() ? found->second : -1;
}

// Goes through the saved textures, so those the current shader does not use are kept alive too.
void Material::CollectReferences(GarbageCollectorMarkingState* state) const
{
    MarkInstanceIDAsLive(m_Shader.GetInstanceID(), state);
    for (const auto& entry : m_SavedProperties.m_TexEnvs)
        MarkInstanceIDAsLive(entry.second.m_Texture.GetInstanceID(), state);
}

size_t Material::GetAllocatedMemorySize() const
{
    size_t size = NamedObject::GetAllocatedMemorySize();
    // A sheet that is not built is left out of the sum.
    if (m_SharedData != nullptr && m_SharedData->IsBuilt())
        size += m_SharedData->properties.GetFlatSize() + 176;
    return size;
}

// Brings the record in line with freshly read fields. The keywords are parsed ahead of the build
// because its hashes depend on them, and the sheet is cleared so that nothing built before the
// load remains.
void Material::OnAfterLoad(int mode)
{
    NamedObject::OnAfterLoad(mode);
    GetSharedMaterialData();
    UnshareMaterialData();
    ShaderKeywordSet::FromString(m_ShaderKeywords.c_str(), m_SharedData->keywords);
    ClearProperties();
    BuildProperties();
}

// Resets the queue and the saved values but keeps the assigned shader, the keyword string and the
// tags. The sheet is then rebuilt from the shader's defaults.
void Material::ResetToDefaults()
{
    NamedObject::ResetToDefaults();
    m_CustomRenderQueue = -1;
    // Creates the record when there is none, which the assignment through m_SharedData below
    // relies on.
    ClearProperties();
    m_SavedProperties.Clear();
    Shader* shader = ResolveShader();
    m_SharedData->shader = shader;
    // With neither an own nor an error shader there is nothing to build from, so the material
    // stays unbuilt.
    if (shader == nullptr && Shader::GetErrorShader() == nullptr)
        return;
    ShaderKeywordSet::FromString(m_ShaderKeywords.c_str(), m_SharedData->keywords);
    BuildProperties();
}

// --- Creation ---

Material* Material::CreateMaterialObject(int mode, int32_t label)
{
    Material* material = PalvoNewObject<Material>(label, 16, __FILE__, __LINE__, label, kCreateObjectDefault);
    // The instance ID is assigned before the reset and load steps run on the object.
    Object::AssignNewInstanceID(material);
    material->ResetToDefaults();
    material->OnAfterLoad(mode);
    return material;
}

// Needs a shader that is not null, since its name becomes the material's. The new object has first
// been set up without this shader, hence the second build once it is assigned.
Material* Material::CreateMaterial(Shader* shader, int hideFlags)
{
    Material* material = CreateMaterialObject(4, kMemBaseObject);
    material->SetHideFlags(hideFlags);
    material->SetName(shader->GetName());
    material->m_Shader = PPtr<Shader>(shader);
    material->GetSharedMaterialData();
    material->UnshareMaterialData();
    material->m_SharedData->shader = shader;
    material->BuildProperties();
    return material;
}

Material* Material::CreateMaterialCopy(const Material& source, int hideFlags)
{
    Material* material = CreateMaterialObject(4, kMemBaseObject);
    material->SetHideFlags(hideFlags);
    material->SetName(source.GetName());
    material->m_Shader = source.m_Shader;
    material->GetSharedMaterialData();
    material->UnshareMaterialData();
    material->m_SharedData->shader = material->ResolveShader();
    // Values are copied as saved entries and the build below puts them into the sheet, instead of
    // copying the source's sheet.
    for (const auto& entry : source.m_SavedProperties.m_TexEnvs)
        material->m_SavedProperties.m_TexEnvs.emplace(entry);
    for (const auto& entry : source.m_SavedProperties.m_Floats)
        material->m_SavedProperties.m_Floats.emplace(entry);
    for (const auto& entry : source.m_SavedProperties.m_Colors)
        material->m_SavedProperties.m_Colors.emplace(entry);
    material->BuildProperties();
    CopySettings(*material, source);
    return material;
}

// Copies keywords, queue, tags and lightmap flags, but not the shader, the name or the property
// values; callers handle those themselves.
void Material::CopySettings(Material& destination, const Material& source)
{
    destination.m_ShaderKeywords = source.m_ShaderKeywords;
    destination.m_CustomRenderQueue = source.m_CustomRenderQueue;
    if (&destination != &source)
        destination.m_TagMap = source.m_TagMap;
    destination.m_LightmapFlags = source.m_LightmapFlags;
    destination.GetSharedMaterialData();
    destination.UnshareMaterialData();
    // The source's record is created when it has none; it is only read.
    const ShaderKeywordSet keywords = const_cast<Material&>(source).GetSharedMaterialData().keywords;
    // Written after the destination is unshared, so other holders of its former record keep their
    // keywords.
    destination.m_SharedData->keywords = keywords;
}

// Creates a shader object from the text and a material that uses it, both with the same hide
// flags. The text is set after the reset and before the load step.
Material* Material::CreateWithShaderText(const std::string& text, int hideFlags)
{
    Shader* shader = PalvoNewObject<Shader>(kMemBaseObject, 16, __FILE__, __LINE__, kMemBaseObject, kCreateObjectDefault);
    Object::AssignNewInstanceID(shader);
    shader->ResetToDefaults();
    shader->SetHideFlags(hideFlags);
    shader->SetScript(text);
    shader->OnAfterLoad(4);
    return CreateMaterial(shader, hideFlags);
}

// Uses the "Standard" shader, or the error shader if that is not found. A failure is not
// remembered, so a later call tries again.
Material* Material::GetDefaultMaterial()
{
    if (s_DefaultMaterial != nullptr)
        return s_DefaultMaterial;
    Shader* shader = ScriptMapper::FindShader("Standard");
    if (shader == nullptr)
        shader = Shader::GetErrorShader();
    if (shader == nullptr)
        return nullptr;
    s_DefaultMaterial = CreateMaterial(shader, kHideFlagsHideAndDontSave);
    return s_DefaultMaterial;
}

// Creates a material without assigning it a shader; GetShader then falls back to the error shader
// if there is one.
Material* Material::GetEmptyMaterial()
{
    if (s_EmptyMaterial != nullptr)
        return s_EmptyMaterial;
    Material* material = PalvoNewObject<Material>(kMemBaseObject, 16, __FILE__, __LINE__, kMemBaseObject, kCreateObjectDefault);
    Object::AssignNewInstanceID(material);
    material->SetHideFlags(kHideFlagsHideAndDontSave);
    material->ResetToDefaults();
    material->OnAfterLoad(4);
    s_EmptyMaterial = material;
    return material;
}

void Material::SetProceduralCloneHook(ProceduralCloneHook hook)
{
    s_ProceduralClone = hook;
}

// Gives a renderer its own copy of a material. The copy records the renderer's ID, so passing it
// in again for the same renderer returns it unchanged: the first call for renderer 42 makes a
// copy, the second hands the same one back. A null material stands for the default one.
Material* Material::GetInstantiatedMaterial(Material* material, int32_t rendererInstanceID, bool allowInEditMode)
{
    if (material == nullptr)
        material = GetDefaultMaterial();
    if (material == nullptr)
        return nullptr;
    if (material->m_OwnerRenderer == rendererInstanceID)
        return material;
    // The message is a warning to the caller; the instance is created all the same.
    if (!allowInEditMode && !IsPlayMode())
        LogDebugMessage("Instantiating material due to calling renderer.material during edit mode. This will leak materials into the scene. "
                        "You most likely want to use renderer.sharedMaterial instead.",
                        0, "", 0, kLogError, rendererInstanceID, 0);
    // Built first, so that the copied record carries a finished sheet and the built flag, and the
    // instance needs no build of its own.
    if (!material->IsPropertiesBuilt())
        material->BuildProperties();
    Material* instance = material->GetClassID() == kProceduralMaterialClassID && s_ProceduralClone != nullptr ? s_ProceduralClone(*material)
                                                                                                         : CreateMaterialObject(4, kMemBaseObject);
    const std::string name = std::string(material->GetName()) + " (Instance)";
    instance->SetName(name.c_str());
    instance->m_Shader = material->m_Shader;
    instance->m_OwnerRenderer = rendererInstanceID;
    // A full copy instead of a shared reference, so the instance starts with a record of its own.
    // It replaces the one that creation gave it.
    SharedMaterialData* copy =
        PalvoNewObject<SharedMaterialData>(kMemMaterial, 16, __FILE__, __LINE__, material->GetSharedMaterialData(), kMemMaterial);
    instance->ReleaseSharedMaterialData();
    instance->m_SharedData = copy;
    CopySettings(*instance, *material);
    // Replaces the saved values as a whole, so entries the instance got while it was created do
    // not remain.
    instance->m_SavedProperties = material->m_SavedProperties;
    return instance;
}
