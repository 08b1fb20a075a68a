#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Shaders/VozoreVarShader.h"
#include "Runtime/Utilities/dynamic_array.h"

// A shader asset: its text, the compressed blob of its compiled sub-programs and the shaders it
// depends on; parsed after loading into a runtime shader, or on the error shader's when parsing
// fails or the device can run none of its subshaders.
class Shader : public TextAsset
{
    PALVO_DECLARE_CLASS(Shader, TextAsset, 48)
    PALVO_DECLARE_TRANSFERS()

public:
    Shader(int32_t memoryLabel, ObjectCreationMode mode);
    ~Shader() override;

    void CleanupBeforeDestroy() override;
    void OnAfterLoad(int mode) override;
    void PrepareAfterLoad() override;
    const char* GetName() const override { return m_ShaderName.c_str(); }
    bool SetScriptText(const std::string& text) override { return SetScript(text); }
    const std::string& GetScriptName() const override { return m_ShaderName; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Replaces the text and parses it; true when the shader has a runtime shader of its own.
    bool SetScript(const std::string& text);
    const std::string& GetShaderName() const { return m_ShaderName; }
    bool IsSupported() const;
    void ParseIfNeeded();
    void Parse();
    void PostLoad();

    VozoreVar::RuntimeShader* GetRuntimeShader() const { return m_RuntimeShader; }
    int GetActiveSubShaderIndex() const;
    // The subshader each render loop draws; -1 when the shader has none for it.
    int GetForwardSubShaderIndex() const { return GetPathSubShaderIndex(VozoreVar::kRenderPathForward); }
    int GetPrePassSubShaderIndex() const { return GetPathSubShaderIndex(VozoreVar::kRenderPathPrepass); }
    int GetDeferredSubShaderIndex() const { return GetPathSubShaderIndex(VozoreVar::kRenderPathDeferred); }
    int GetPathSubShaderIndex(int path) const { return m_RuntimeShader != nullptr ? m_RuntimeShader->pathSubShaderIndex[path] : -1; }
    bool GetDisableBatching(float lodFade) const;
    VozoreVar::Pass* GetShadowCasterPassToUse(int subShaderIndex, int& passIndex) const;
    // The first subshader whose tag has that value; -1 when none does.
    int FindSubShaderWithTagValue(int32_t tag, int32_t value) const;
    // The first shadow-caster pass of any subshader, or null.
    VozoreVar::Pass* GetFallbackShadowCasterPass() const { return m_ShadowCasterPass; }
    // The bytes of a record of the decompressed sub-program blob; false when the blob is empty,
    // the index is past the count, or the table or the record lies outside the blob.
    bool GetSubProgramData(int index, const uint8_t*& data, size_t& size) const;
    const dynamic_array<uint8_t>& GetSubProgramBlob() const { return m_SubProgramBlob; }
    std::vector<PPtr<Shader>>& GetDependencies() { return m_Dependencies; }
    bool IsBaked() const { return m_ShaderIsBaked; }

    static Shader* GetErrorShader();
    static Shader* GetDefaultShader() { return GetErrorShader(); }
    static Shader* GetClearShader();
    static int GetGlobalMaximumLOD();
    static void QueueForReset(Shader* shader);
    static void QueueForRecheck(Shader* shader);
    static void UpdatePendingShaders();
    static void CleanupShaderRuntime();

private:
    void FindFallbackShadowCasterPass();
    void UseDefaultRuntimeShader();
    template<class TransferFunction>
    void ReadBlob(TransferFunction& transfer);

    VozoreVar::RuntimeShader* m_RuntimeShader = nullptr;
    VozoreVar::Pass* m_ShadowCasterPass = nullptr;
    int32_t m_ShadowCasterPassIndex = 0;
    std::string m_ShaderName;
    dynamic_array<uint8_t> m_SubProgramBlob;
    std::vector<PPtr<Shader>> m_Dependencies;
    bool m_ShaderIsBaked = false;
    bool m_NeedsParse = false;
    bool m_Parsing = false;
};
