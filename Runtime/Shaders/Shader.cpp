/*
 * Turns a shader's text and stored sub-program data into a runtime shader and looks after that
 * object's lifetime. Reading fills the blob and the dependency list, the parse compiles the text
 * and then releases the blob, and the post-load step finds the shadow caster pass. When compiling
 * gives nothing usable, the shader shares one global default runtime shader that it does not own;
 * IsSupported tells the two cases apart. Resets and rechecks are queued by instance ID and carried
 * out together by UpdatePendingShaders.
 */
#include "Runtime/Shaders/Shader.h"

#include <cstring>
#include <memory>

#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Compression/Compression.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Hooks/ScriptingPassCache.h"
#include "Runtime/Shaders/ShaderConversion.h"
#include "Runtime/Shaders/ShaderParser.h"
#include "Runtime/Shaders/VozoreVarPassState.h"
#include "Runtime/Utilities/Word.h"

PALVO_IMPLEMENT_CLASS(Shader)
PALVO_IMPLEMENT_TRANSFERS(Shader)

namespace
{
// Found on first request and remembered without ownership; the destructor clears the pointer when
// that shader goes away.
Shader* s_ErrorShader = nullptr;
Shader* s_ClearShader = nullptr;
// Both lists hold instance IDs instead of pointers, so each shader is looked up again when the
// queue is worked off and may be gone by then.
dynamic_array<int32_t> s_ResetList(kMemShader);
dynamic_array<int32_t> s_RecheckList(kMemShader);

Shader* ResolveShaderByID(int32_t instanceID)
{
    PPtr<Shader> reference;
    reference.SetInstanceID(instanceID);
    return reference;
}

// Puts four bytes together with the lowest first, whatever the platform's byte order or the
// address's alignment: 10 02 00 00 in hexadecimal gives 0x210. The caller makes sure that four
// bytes are there.
uint32_t ReadWord(const uint8_t* at)
{
    return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) | (static_cast<uint32_t>(at[2]) << 16) |
           (static_cast<uint32_t>(at[3]) << 24);
}
}

// A new shader starts on the shared default, if there is one, and so counts as unsupported until
// it is parsed. Off the main thread PostLoad is left out here; ParseIfNeeded runs it after a
// parse.
Shader::Shader(int32_t memoryLabel, ObjectCreationMode mode) : TextAsset(memoryLabel, mode), m_SubProgramBlob(kMemShader)
{
    if (VozoreVar::GetDefaultRuntimeShader() == nullptr)
        VozoreVar::InitializeGlobalMaximumShaderLOD();
    m_RuntimeShader = VozoreVar::GetDefaultRuntimeShader();
    if (mode != kCreateObjectFromNonMainThread)
        PostLoad();
}

Shader::~Shader()
{
    if (s_ErrorShader == this)
        s_ErrorShader = nullptr;
    if (s_ClearShader == this)
        s_ClearShader = nullptr;
}

template<class TransferFunction>
void Shader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if (transfer.IsReading())
    {
        // ReadBlob transfers the same fields in the same order as the code below, so a change to
        // one has to be made in both.
        ReadBlob(transfer);
        return;
    }
    // A written shader carries no blob: its programs come from its text.
    uint32_t decompressedSize = 0;
    std::vector<uint8_t> compressed;
    transfer.Transfer(decompressedSize, "decompressedSize");
    transfer.Transfer(compressed, "m_SubProgramBlob");
    transfer.Align();
    transfer.Transfer(m_Dependencies, "m_Dependencies");
    // What is written is marked as baked regardless of the member, which itself keeps its value.
    bool baked = transfer.IsWriting() ? true : m_ShaderIsBaked;
    transfer.Transfer(baked, "m_ShaderIsBaked");
    transfer.Align();
}

template<class TransferFunction>
void Shader::ReadBlob(TransferFunction& transfer)
{
    uint32_t decompressedSize = 0;
    std::vector<uint8_t> compressed;
    transfer.Transfer(decompressedSize, "decompressedSize");
    transfer.Transfer(compressed, "m_SubProgramBlob");
    transfer.Align();
    if (decompressedSize != 0 && !compressed.empty())
    {
        // The stored size is checked against what the stored bytes can give before anything is
        // allocated for it; a blob that does not decompress is dropped as a whole.
        bool ok = decompressedSize <= GetMaxDecompressedSize(kCompressionLz4, compressed.size());
        if (ok)
        {
            m_SubProgramBlob.resize_uninitialized(decompressedSize);
            Lz4Decompressor decompressor;
            uint32_t sourceSize = static_cast<uint32_t>(compressed.size());
            uint32_t destinationSize = decompressedSize;
            // Success alone is not enough: the output must also have exactly the stored size, or
            // the end of the uninitialized buffer would hold arbitrary bytes.
            ok = decompressor.Decompress(compressed.data(), &sourceSize, m_SubProgramBlob.data(), &destinationSize) &&
                 destinationSize == decompressedSize;
        }
        if (!ok)
        {
            // With an empty blob GetSubProgramData returns false for every index. Reading goes on
            // with the next fields.
            m_SubProgramBlob.clear_dealloc();
            const std::string message = FormatString("Shader '%s': its sub-program data does not decompress (%u bytes from %zu); its stored programs are left out.",
                                                     TextAsset::GetName(), decompressedSize, compressed.size());
            LogDebugMessage(message.c_str(), 0, "", 0, 512, GetInstanceID(), 0);
        }
    }
    transfer.Transfer(m_Dependencies, "m_Dependencies");
    transfer.Transfer(m_ShaderIsBaked, "m_ShaderIsBaked");
    transfer.Align();
}

// The blob starts with a 4-byte count, followed by 8 bytes per program: offset, then length, with
// offsets counted from the blob's start. Index 1 has its entry at 4 + 8 = 12, up to byte 19. On
// success data points into the blob and is valid only until the blob is released; on failure the
// outputs are left alone.
bool Shader::GetSubProgramData(int index, const uint8_t*& data, size_t& size) const
{
    const size_t blobSize = m_SubProgramBlob.size();
    if (blobSize < 4 || index < 0)
        return false;
    const uint8_t* blob = m_SubProgramBlob.data();
    const uint32_t count = ReadWord(blob);
    if (static_cast<uint32_t>(index) >= count)
        return false;
    // The table entry and the record must both lie inside the blob.
    const uint64_t entry = 4 + 8 * static_cast<uint64_t>(index);
    if (entry + 8 > blobSize)
        return false;
    const uint32_t offset = ReadWord(blob + entry);
    const uint32_t length = ReadWord(blob + entry + 4);
    // The sum is taken in 64 bits. In 32 bits, offset 0xFFFFFFF0 with length 0x20 would wrap to
    // 0x10 and pass.
    if (static_cast<uint64_t>(offset) + length > blobSize)
        return false;
    data = blob + offset;
    size = length;
    return true;
}

void Shader::UseDefaultRuntimeShader()
{
    m_RuntimeShader = VozoreVar::GetDefaultRuntimeShader();
}

// True only for a runtime shader of its own, which is also the test for whether this object may
// delete it.
bool Shader::IsSupported() const
{
    return m_RuntimeShader != nullptr && m_RuntimeShader != VozoreVar::GetDefaultRuntimeShader();
}

// Lets go of the shared default without deleting it and asks for a parse. A shader that already
// has its own runtime shader is left as it is.
void Shader::PrepareAfterLoad()
{
    if (m_RuntimeShader == VozoreVar::GetDefaultRuntimeShader())
    {
        m_RuntimeShader = nullptr;
        m_ShadowCasterPass = nullptr;
        m_ShadowCasterPassIndex = 0;
        m_NeedsParse = true;
    }
}

void Shader::OnAfterLoad(int mode)
{
    TextAsset::OnAfterLoad(mode);
    ParseIfNeeded();
}

void Shader::ParseIfNeeded()
{
    // A shader whose dependencies lead back to it is not parsed again inside its own parse.
    if (m_Parsing)
        return;
    // A failed parse leaves the default in place and the flag cleared, so it is not repeated at
    // every call.
    if (m_NeedsParse || m_RuntimeShader == nullptr)
    {
        Parse();
        PostLoad();
    }
}

void Shader::Parse()
{
    m_NeedsParse = false;
    m_Parsing = true;
    // The pass cache has to forget this shader before its passes are deleted. The shared default
    // is only let go.
    if (IsSupported())
    {
        GetScriptingPassCache().Forget(GetInstanceID());
        delete m_RuntimeShader;
    }
    // Cleared before compiling, so that code reached from the compile does not see the deleted
    // object.
    m_RuntimeShader = nullptr;

    std::vector<int32_t> dependencies;
    for (const PPtr<Shader>& d : m_Dependencies)
        dependencies.push_back(d.GetInstanceID());
    VozoreVar::ShaderErrors errors;
    ParserShader* parsed = nullptr;
    const std::string& text = GetScriptText();
    // The ID list goes in with the stored dependencies and may come back changed; a shader that is
    // not baked takes it over below, a baked one keeps its stored list.
    m_RuntimeShader =
        CompileShaderText(text.data(), text.size(), dependencies, m_ShaderIsBaked, parsed, errors, GetCurrentRendererKind(), this);
    delete parsed;
    m_Parsing = false;
    if (!m_ShaderIsBaked)
    {
        m_Dependencies.clear();
        for (int32_t id : dependencies)
        {
            PPtr<Shader> reference;
            reference.SetInstanceID(id);
            m_Dependencies.push_back(reference);
        }
    }

    // The stored programs were of use to the compile only; from here on GetSubProgramData finds
    // nothing until another read fills the blob.
    m_SubProgramBlob.clear_dealloc();
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    // The name comes from the global that the compile leaves behind, so it must be read before
    // another shader is parsed.
    m_ShaderName = VozoreVar::GetCurrentShaderName();
    if (m_RuntimeShader == nullptr)
    {
        ConsolePrintf("WARNING: Shader Unsupported: '%s' - Setting to default shader.\n", m_ShaderName.c_str());
        UseDefaultRuntimeShader();
    }
    else if (m_RuntimeShader->GetSubShaderCount() == 0)
    {
        ConsolePrintf("ERROR: Shader %s - Has No SubShaders - Setting to default shader.\n", m_ShaderName.c_str());
        std::string message = FormatString("No valid subshaders in '%s'.shader", m_ShaderName.c_str());
        if (message.size() > 254)
            message.resize(254);
        LogDebugMessage(message.c_str(), 0, "", 0, kLogError, GetInstanceID(), 0);
        // Unlike the null case above, an object exists here and is owned, so it is deleted before
        // the default takes its place.
        delete m_RuntimeShader;
        UseDefaultRuntimeShader();
    }
}

void Shader::PostLoad()
{
    if (m_RuntimeShader == nullptr)
    {
        m_ShadowCasterPass = nullptr;
        m_ShadowCasterPassIndex = 0;
        return;
    }
    m_RuntimeShader->PostLoad();
    FindFallbackShadowCasterPass();
}

// Remembers the first pass, by subshader and then by pass, whose LIGHTMODE tag is SHADOWCASTER.
// The index counts within the subshader where it was found. The pointer belongs to the runtime
// shader and must be renewed or cleared whenever that one changes.
void Shader::FindFallbackShadowCasterPass()
{
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    if (m_RuntimeShader == nullptr)
        return;
    const int32_t lightMode = VozoreVar::GetShaderTagID("LIGHTMODE");
    const int32_t caster = VozoreVar::GetShaderTagID("SHADOWCASTER");
    for (int s = 0; s < m_RuntimeShader->GetSubShaderCount(); ++s)
    {
        VozoreVar::SubShader& subShader = m_RuntimeShader->GetSubShader(s);
        for (int p = 0; p < subShader.GetPassCount(); ++p)
            if (subShader.GetPass(p).GetTag(lightMode) == caster)
            {
                m_ShadowCasterPass = &subShader.GetPass(p);
                m_ShadowCasterPassIndex = p;
                return;
            }
    }
}

// Replaces the text and parses it at once; false means that the shader now runs on the default.
bool Shader::SetScript(const std::string& text)
{
    SetScriptTextDirect(text);
    m_NeedsParse = true;
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    ParseIfNeeded();
    return IsSupported();
}

int Shader::GetActiveSubShaderIndex() const
{
    return m_RuntimeShader != nullptr ? m_RuntimeShader->activeSubShader : 0;
}

// Mode 1 turns batching off in every case, mode 2 only while lodFade is not zero; other values
// leave it on.
bool Shader::GetDisableBatching(float lodFade) const
{
    if (m_RuntimeShader == nullptr)
        return false;
    if (m_RuntimeShader->disableBatching == 1)
        return true;
    return m_RuntimeShader->disableBatching == 2 && lodFade != 0.0f;
}

// A subshader that casts no shadows gives null. Otherwise its own caster pass comes first, then
// the fallback found after loading, which may lie in another subshader; passIndex then counts
// there, not in subShaderIndex. The fallback can be null too.
VozoreVar::Pass* Shader::GetShadowCasterPassToUse(int subShaderIndex, int& passIndex) const
{
    passIndex = 0;
    if (m_RuntimeShader == nullptr || subShaderIndex < 0 || subShaderIndex >= m_RuntimeShader->GetSubShaderCount())
        return nullptr;
    const VozoreVar::SubShader& subShader = m_RuntimeShader->GetSubShader(subShaderIndex);
    if (!subShader.castsShadows)
        return nullptr;
    if (subShader.shadowCasterPass >= 0)
    {
        passIndex = subShader.shadowCasterPass;
        return &subShader.GetPass(subShader.shadowCasterPass);
    }
    passIndex = m_ShadowCasterPassIndex;
    return m_ShadowCasterPass;
}

// Returns the first subshader whose tag has this value, or -1 when there is none.
int Shader::FindSubShaderWithTagValue(int32_t tag, int32_t value) const
{
    if (m_RuntimeShader == nullptr)
        return -1;
    for (int i = 0; i < m_RuntimeShader->GetSubShaderCount(); ++i)
        if (m_RuntimeShader->GetSubShader(i).GetTag(tag) == value)
            return i;
    return -1;
}

// Deletes only an owned runtime shader; the shared default stays alive for its other users.
void Shader::CleanupBeforeDestroy()
{
    GetScriptingPassCache().Forget(GetInstanceID());
    if (IsSupported())
        delete m_RuntimeShader;
    m_RuntimeShader = nullptr;
}

Shader* Shader::GetErrorShader()
{
    if (s_ErrorShader != nullptr)
        return s_ErrorShader;
    Object* object = GetBuiltinResources().GetResource(kClassID, "Internal-ErrorShader.shader");
    s_ErrorShader = object != nullptr && object->IsDerivedFromClassID(kClassID) ? static_cast<Shader*>(object) : nullptr;
    // From here on the error shader's runtime object is the shared default. The error shader
    // itself therefore no longer counts as supported, and it does not delete the object in its own
    // cleanup.
    if (s_ErrorShader != nullptr && s_ErrorShader->m_RuntimeShader != nullptr)
        VozoreVar::SetDefaultRuntimeShader(s_ErrorShader->m_RuntimeShader);
    return s_ErrorShader;
}

Shader* Shader::GetClearShader()
{
    if (s_ClearShader != nullptr)
        return s_ClearShader;
    Object* object = GetBuiltinResources().GetResource(kClassID, "Internal-Clear.shader");
    s_ClearShader = object != nullptr && object->IsDerivedFromClassID(kClassID) ? static_cast<Shader*>(object) : nullptr;
    return s_ClearShader;
}

int Shader::GetGlobalMaximumLOD()
{
    return VozoreVar::GetGlobalMaximumShaderLOD();
}

void Shader::QueueForReset(Shader* shader)
{
    s_ResetList.push_back(shader != nullptr ? shader->GetInstanceID() : 0);
}

void Shader::QueueForRecheck(Shader* shader)
{
    s_RecheckList.push_back(shader != nullptr ? shader->GetInstanceID() : 0);
}

// Rechecks run first, because one that leaves a shader without subshaders adds it to the reset
// list, which is worked off in the same call.
void Shader::UpdatePendingShaders()
{
    if (s_ResetList.empty() && s_RecheckList.empty())
        return;
    for (int32_t id : s_RecheckList)
    {
        Shader* shader = ResolveShaderByID(id);
        if (shader == nullptr || !shader->IsSupported())
            continue;
        shader->m_RuntimeShader->RemoveUnsupportedSubShaders();
        // The remembered pass was found before the removal and may have gone with its subshader,
        // so it is searched again.
        if (shader->m_ShadowCasterPass != nullptr)
            shader->FindFallbackShadowCasterPass();
        if (shader->m_RuntimeShader->GetSubShaderCount() == 0)
            s_ResetList.push_back(id);
    }
    s_RecheckList.clear_dealloc();
    for (int32_t id : s_ResetList)
    {
        Shader* shader = ResolveShaderByID(id);
        // A shader queued twice is reset once: after the first time it uses the default and is
        // skipped here.
        if (shader == nullptr || !shader->IsSupported())
            continue;
        GetScriptingPassCache().Forget(id);
        delete shader->m_RuntimeShader;
        shader->UseDefaultRuntimeShader();
        shader->m_ShadowCasterPass = nullptr;
        shader->m_ShadowCasterPassIndex = 0;
    }
    s_ResetList.clear_dealloc();
}

// Deletes the shared default. The error shader's pointer and the global one are cleared first, so
// that neither refers to the deleted object.
void Shader::CleanupShaderRuntime()
{
    VozoreVar::RuntimeShader* standIn = VozoreVar::GetDefaultRuntimeShader();
    if (s_ErrorShader != nullptr && s_ErrorShader->m_RuntimeShader == standIn)
        s_ErrorShader->m_RuntimeShader = nullptr;
    VozoreVar::SetDefaultRuntimeShader(nullptr);
    delete standIn;
    VozoreVar::SetCurrentShaderName(std::string());
    s_ResetList.clear_dealloc();
    s_RecheckList.clear_dealloc();
}
