#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Graphics/ShaderKeywords.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Shaders/VozoreVarShader.h"
#include "Runtime/Threads/ThreadSharedObject.h"

class Shader;
class Texture;
struct GarbageCollectorMarkingState;

// A saved texture slot: the texture and the scale and offset its "_ST" vector receives.
struct PalvoTexEnv
{
    static constexpr const char* kTransferTypeName = "PalvoTexEnv";

    PPtr<Texture> m_Texture;
    Vector2f m_Scale{1.0f, 1.0f};
    Vector2f m_Offset{0.0f, 0.0f};

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Texture, "m_Texture");
        transfer.Transfer(m_Scale, "m_Scale", 0x200000);
        transfer.Transfer(m_Offset, "m_Offset", 0x200000);
    }
};

// The property values a material stores: three maps keyed by property name id (ascending id),
// values in gamma space as the user set them. Stored by name, sorted by the names' bytes.
class PalvoPropertySheet
{
public:
    static constexpr const char* kTransferTypeName = "PalvoPropertySheet";

    typedef std::map<int32_t, PalvoTexEnv> TexEnvMap;
    typedef std::map<int32_t, float> FloatMap;
    typedef std::map<int32_t, ColorRGBAf> ColorMap;

    // Adds every float, colour (not companions) and texture the sheet holds that the maps lack;
    // true when anything was added.
    bool AddMissingFromSheet(const ShaderPropertySheet& sheet);
    // Writes the saved values of the properties the sheet declares into it.
    void ApplyToSheet(ShaderPropertySheet& sheet) const;
    void Clear();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    TexEnvMap m_TexEnvs;
    FloatMap m_Floats;
    ColorMap m_Colors;
};

// The runtime side of a material, shared by reference with render code: the sheet built from the
// shader's defaults and the saved values, the keywords and the state hashes. A record with more
// than one holder is never written.
class SharedMaterialData : public ThreadSharedObject
{
public:
    enum Flags : uint8_t
    {
        kPropertiesBuilt = 2,
        kHashesStale = 4,
    };

    explicit SharedMaterialData(int32_t label);
    SharedMaterialData(const SharedMaterialData& other, int32_t label);
    ~SharedMaterialData() override = default;

    Shader* shader = nullptr;
    ShaderPropertySheet properties;
    ShaderKeywordSet keywords;
    uint32_t shadowCasterHash = 0;
    uint32_t stateHash = 0;
    uint8_t flags = 0;

    bool IsBuilt() const { return (flags & kPropertiesBuilt) != 0; }
    bool HashesStale() const { return (flags & kHashesStale) != 0; }
};

// A shader bound to property values. Saved values live in m_SavedProperties; what passes read
// lives in a copy-on-write SharedMaterialData record.
class Material : public NamedObject
{
    PALVO_DECLARE_CLASS(Material, NamedObject, 21)
    PALVO_DECLARE_TRANSFERS()

public:
    Material(int32_t memoryLabel, ObjectCreationMode mode);
    ~Material() override;

    static void InitializeClass() {}
    static void CleanupClass();

    void CleanupBeforeDestroy() override;
    void OnAfterLoad(int mode) override;
    void ResetToDefaults() override;
    size_t GetAllocatedMemorySize() const override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Shared data.
    SharedMaterialData& GetSharedMaterialData();
    void UnshareMaterialData();
    // Built, hashes current, one more reference the caller releases.
    SharedMaterialData* AcquireSharedMaterialData();

    void BuildProperties();
    void ClearProperties();
    void UpdateStateHashes();
    void InvalidateHashesForProperty(int32_t name);
    bool IsPropertiesBuilt() const { return m_SharedData != nullptr && m_SharedData->IsBuilt(); }
    // Build when not built, then make the record private: what direct sheet writers call first.
    ShaderPropertySheet& GetWritableProperties();

    void SetShader(Shader* shader);
    Shader* GetShader() const;
    int32_t GetShaderInstanceID() const { return m_Shader.GetInstanceID(); }

    void SetFloat(int32_t name, float value);
    void SetColor(int32_t name, const ColorRGBAf& color);
    void SetColorComponent(int32_t name, int component, float value);
    void SetTexture(int32_t name, Texture* texture);
    void SetTextureScaleAndOffset(int32_t name, const Vector2f& scale, const Vector2f& offset);
    void SetTextureScaleAndOffsetComponent(int32_t name, int component, float value);
    float GetFloat(int32_t name);
    ColorRGBAf GetColor(int32_t name);
    Texture* GetTexture(int32_t name) const;
    bool HasProperty(int32_t name);

    void EnableKeyword(const std::string& name);
    void DisableKeyword(const std::string& name);
    const std::string& GetShaderKeywords() const { return m_ShaderKeywords; }
    const ShaderKeywordSet& GetShaderKeywordSet() { return GetSharedMaterialData().keywords; }

    const VertexChannelBindings* ApplyPass(VozoreVar::Pass& pass, GlobalShaderState& state, Shader* shader, int passIndex);
    const VertexChannelBindings* SetPass(int passIndex, GlobalShaderState& state, int subShaderIndex = 0);
    int GetPassCount() const;
    int GetActualRenderQueue() const;
    int GetCustomRenderQueue() const { return m_CustomRenderQueue; }
    void SetCustomRenderQueue(int queue) { m_CustomRenderQueue = queue; }
    uint32_t GetLightmapFlags() const { return m_LightmapFlags; }
    void SetLightmapFlags(uint32_t flags) { m_LightmapFlags = flags; }
    int32_t GetTag(int32_t tagName) const;
    VozoreVar::TagMap& GetTagMap() { return m_TagMap; }
    int32_t GetOwnerRenderer() const { return m_OwnerRenderer; }

    // Marks the shader and every saved texture live for unused-asset collection.
    void CollectReferences(GarbageCollectorMarkingState* state) const;

    const PalvoPropertySheet& GetSavedProperties() const { return m_SavedProperties; }
    PalvoPropertySheet& GetSavedPropertiesForWriting() { return m_SavedProperties; }

    // Creation from code (mode 4, base-object label unless given).
    static Material* CreateMaterialObject(int mode, int32_t label);
    static Material* CreateMaterial(Shader* shader, int hideFlags);
    static Material* CreateMaterialCopy(const Material& source, int hideFlags);
    static Material* CreateWithShaderText(const std::string& text, int hideFlags);
    static Material* GetDefaultMaterial();
    static Material* GetEmptyMaterial();
    static void CopySettings(Material& destination, const Material& source);
    // The renderer's own instance: renderer is its instance id. Edit-mode use is reported.
    static Material* GetInstantiatedMaterial(Material* material, int32_t rendererInstanceID, bool allowInEditMode);
    // Makes the renderer's copy of a procedural material; set by their module.
    typedef Material* (*ProceduralCloneHook)(Material& source);
    static void SetProceduralCloneHook(ProceduralCloneHook hook);

private:
    void ReleaseSharedMaterialData();
    Shader* ResolveShader() const;
    // Build when not built, make private: the sheet's writers.
    ShaderPropertySheet& PrepareSheetWrite();

    PPtr<Shader> m_Shader;
    int32_t m_CustomRenderQueue = -1;
    int32_t m_OwnerRenderer = 0;
    PalvoPropertySheet m_SavedProperties;
    std::string m_ShaderKeywords;
    uint32_t m_LightmapFlags = 5;
    SharedMaterialData* m_SharedData = nullptr;
    VozoreVar::TagMap m_TagMap;
};
