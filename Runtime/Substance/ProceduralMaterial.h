/*
 * Keeps a material's generation record, ProceduralMaterialData, together with the archive
 * reference and the references to its output textures. Inputs, flags and loading behaviour live
 * inside that record, so GetData, GetInputs and the flag accessors all reach the same storage.
 * ProceduralTexture keeps a plain pointer back to this class and reads its flags to decide whether
 * pixels may be read. The inline setters only store a value and start no generation or upload.
 */
#pragma once
// A material whose textures are generated from a graph of a SubstanceArchive: its outputs are
// ProceduralTextures, its inputs the graph's parameters.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Shaders/Material.h"
#include "Runtime/Substance/SubstanceTypes.h"

class ProceduralTexture;
class SubstanceArchive;

class ProceduralMaterial : public Material
{
    PALVO_DECLARE_CLASS(ProceduralMaterial, Material, 185)
    PALVO_DECLARE_TRANSFERS()

public:
    ProceduralMaterial(int32_t memoryLabel, ObjectCreationMode mode);
    ~ProceduralMaterial() override;
    // The base's class set-up runs once, for the base.
    static void InitializeClass() {}
    static void CleanupClass() {}

    void CleanupBeforeDestroy() override;
    void OnAfterLoad(int mode) override;
    void PrepareAfterLoad() override {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    ProceduralMaterial* Clone();
    void RebuildTextures();
    void RecreateTextures();
    void SetInputValue(SubstanceInput& input, const SubstanceValue& value);
    void SetInputValueByName(const std::string& name, const SubstanceValue& value);
    void UpdateAnimation(float time);
    static void ReloadAll(bool unload, bool reload);
    void CopyDataTo(ProceduralMaterialData& record) const;
    void ApplyData(const ProceduralMaterialData& record);
    void RefreshData();
    void RefreshAlphaSources();
    void ReleasePackage();

    ProceduralMaterialData& GetData() { return m_Data; }
    const ProceduralMaterialData& GetData() const { return m_Data; }
    uint32_t GetFlags() const { return m_Data.flags; }
    // Replaces the whole word. To change one bit, start from GetFlags: SetFlags(GetFlags() | bit)
    // keeps the others, while SetFlags(bit) clears them, kProceduralBroken included.
    void SetFlags(uint32_t flags) { m_Data.flags = flags; }
    bool IsBroken() const { return (m_Data.flags & kProceduralBroken) != 0; }
    int32_t GetLoadingBehavior() const { return m_Data.loadingBehavior; }
    void SetLoadingBehavior(int32_t behavior) { m_Data.loadingBehavior = behavior; }
    int32_t GetPendingGenerations() const { return m_PendingGenerations; }
    // The delta is signed and nothing clamps the sum, so a +1 needs its own -1 for the count to
    // come back to 0.
    void AddPendingGenerations(int32_t delta) { m_PendingGenerations += delta; }
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    void SetSize(int32_t width, int32_t height) { m_Width = width; m_Height = height; }
    bool GetGenerateMipmaps() const { return m_GenerateMipmaps; }
    std::vector<PPtr<ProceduralTexture>>& GetTextures() { return m_Textures; }
    // Hands out the member itself, so assigning through the result changes which archive this
    // material refers to.
    PPtr<SubstanceArchive>& GetArchive() { return m_SubstancePackage; }
    std::vector<SubstanceInput>& GetInputs() { return m_Data.inputs; }
    SubstanceInput* FindInput(const std::string& name);
    int32_t GetAnimationUpdateRate() const { return m_AnimationUpdateRate; }
    void SetAnimationUpdateRate(int32_t rate) { m_AnimationUpdateRate = rate; }

private:
    // The Material fields through the base's own stream operations.
    template<class TransferFunction>
    void TransferMaterialPart(TransferFunction& transfer);
    void SetMustApplyOnInputs();
    bool PlayingBaked() const;

    int32_t m_PendingGenerations = 0;
    PPtr<SubstanceArchive> m_SubstancePackage;
    int32_t m_Width = 9;
    int32_t m_Height = 9;
    bool m_GenerateMipmaps = true;
    // Refers to the textures by instance ID; it does not own them as values.
    std::vector<PPtr<ProceduralTexture>> m_Textures;
    ProceduralMaterialData m_Data;
    int32_t m_AnimationUpdateRate = 42;
    float m_LastAnimationTime = 0.0f;
};
