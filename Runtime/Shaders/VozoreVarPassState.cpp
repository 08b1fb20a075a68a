/*
 * Resolves a pass's render state and stage programs and puts both on the graphics device. Apply
 * drives the work: it picks one sub-program per stage, hands over the parameters, finds the device
 * states for a key and sets them with a freshly read stencil reference. State values are constants
 * or property names, and names are looked up in the local sheet before the global one.
 * CollectPropertyDependencies has to run first for Apply to know that a pass reads properties the
 * defaults lack. A pass that cannot be served borrows the programs of the default runtime shader.
 */
#include "Runtime/Shaders/VozoreVarPassState.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Graphics/BuiltinShaderParams.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GpuProgram.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Shaders/VozoreVarProgram.h"
#include "Runtime/Shaders/VozoreVarShader.h"
#include "Runtime/Textures/GraphicsHelper.h"
#include "Runtime/Graphics/TextureIds.h"
#include "Runtime/Utilities/Hash128.h"

namespace VozoreVar
{
namespace
{
constexpr uint32_t kPassStateHashSeed = 0x9747B28Cu;
constexpr int kMaxSelectionAttempts = 10;

// True when either of the top two bits is set: 0x40000005 is tagged, 5 is not. The unbound name -1
// has all bits set and passes too, so callers that treat unbound names apart must test for -1
// first.
bool IsTaggedName(int32_t name)
{
    return (static_cast<uint32_t>(name) & 0xC0000000u) != 0;
}

// A plain pointer without a reference, so the owner has to install another shader or null before
// destroying this one.
RuntimeShader* s_DefaultRuntimeShader;
}

void SetDefaultRuntimeShader(RuntimeShader* shader)
{
    s_DefaultRuntimeShader = shader;
}

RuntimeShader* GetDefaultRuntimeShader()
{
    return s_DefaultRuntimeShader;
}

// --- Value lookups ---

namespace
{
// The built-in vector a tagged id names (kind 2), or false.
bool BuiltinVector(int32_t name, Vector4f& out, ValueSource& source)
{
    // On false neither out nor source has been written, so the caller must report the source
    // itself.
    const uint32_t index = static_cast<uint32_t>(name) & kBuiltinIndexMask;
    if (index >= kBuiltinVectorCount || !IsGfxDevice())
        return false;
    source = MakeValueSource(kValueSourceBuiltin, index);
    out = GetGfxDevice().GetBuiltinParamValues().GetVector(static_cast<int>(index));
    return true;
}

// The first of the two sheets whose find operation knows the name.
template<class Find>
int FindInLocalThenGlobal(const ShaderPropertySheet* local, const ShaderPropertySheet* global, Find find, const ShaderPropertySheet*& sheet,
                          ValueSource& source)
{
    // A sheet's position in this array equals its ValueSourceKind (local 0, global 1), so the loop
    // counter serves as both index and reported kind. Reordering either would report the wrong
    // origin.
    const ShaderPropertySheet* sheets[2] = {local, global};
    for (uint32_t kind = kValueSourceLocal; kind <= kValueSourceGlobal; ++kind)
    {
        if (sheets[kind] == nullptr)
            continue;
        const int offset = find(*sheets[kind]);
        if (offset >= 0)
        {
            sheet = sheets[kind];
            source = MakeValueSource(kind, static_cast<uint32_t>(offset));
            return offset;
        }
    }
    source = MakeValueSource(kValueSourceNotFound, 0xFFFFFFFFu);
    return -1;
}
}

// Sets source on every path, even when the result is the fallback 0. A tagged name is not searched
// for in the sheets: without a device, or with an index out of range, it gives 0 and
// kValueSourceNotFound.
float LookupFloatValue(const ShaderPropertySheet* local, const ShaderPropertySheet* global, int32_t name, ValueSource& source)
{
    if (name == -1)
    {
        source = MakeValueSource(kValueSourceUnbound, 0xFFFFFFFFu);
        return 0.0f;
    }
    if (IsTaggedName(name))
    {
        Vector4f v;
        if (BuiltinVector(name, v, source))
            return v.x;
        source = MakeValueSource(kValueSourceNotFound, 0xFFFFFFFFu);
        return 0.0f;
    }
    const ShaderPropertySheet* sheet = nullptr;
    const int offset = FindInLocalThenGlobal(local, global, [name](const ShaderPropertySheet& s) { return s.FindFloatOffset(name); }, sheet, source);
    return offset >= 0 ? sheet->GetFloatAt(offset) : 0.0f;
}

Vector4f LookupVectorValue(const ShaderPropertySheet* local, const ShaderPropertySheet* global, int32_t name, ValueSource& source)
{
    if (name == -1)
    {
        source = MakeValueSource(kValueSourceUnbound, 0xFFFFFFFFu);
        return Vector4f();
    }
    if (IsTaggedName(name))
    {
        Vector4f v;
        if (BuiltinVector(name, v, source))
            return v;
        source = MakeValueSource(kValueSourceNotFound, 0xFFFFFFFFu);
        return Vector4f();
    }
    const ShaderPropertySheet* sheet = nullptr;
    const int offset = FindInLocalThenGlobal(local, global, [name](const ShaderPropertySheet& s) { return s.FindVectorOffset(name); }, sheet, source);
    return offset >= 0 ? sheet->GetVectorAt(offset) : Vector4f();
}

// Falls back to the identity rather than zeros, so an unbound or unknown matrix leaves what it
// multiplies unchanged. Built-in matrices have their own index limit, separate from that of the
// vectors.
Matrix4x4f LookupMatrixValue(const ShaderPropertySheet* local, const ShaderPropertySheet* global, int32_t name, ValueSource& source)
{
    Matrix4x4f identity;
    identity.SetIdentity();
    if (name == -1)
    {
        source = MakeValueSource(kValueSourceUnbound, 0xFFFFFFFFu);
        return identity;
    }
    if (IsTaggedName(name))
    {
        const uint32_t index = static_cast<uint32_t>(name) & kBuiltinIndexMask;
        if (index < kBuiltinMatrixCount && IsGfxDevice())
        {
            source = MakeValueSource(kValueSourceBuiltin, index);
            return GetGfxDevice().GetBuiltinParamValues().GetMatrix(static_cast<int>(index));
        }
        source = MakeValueSource(kValueSourceNotFound, 0xFFFFFFFFu);
        return identity;
    }
    const ShaderPropertySheet* sheet = nullptr;
    const int offset = FindInLocalThenGlobal(local, global, [name](const ShaderPropertySheet& s) { return s.FindMatrixOffset(name); }, sheet, source);
    return offset >= 0 ? sheet->GetMatrixAt(offset) : identity;
}

namespace
{
bool DimensionFits(int32_t dimension, int required)
{
    return required == kTexDimAny || dimension == required;
}

// The built-in texture of a tagged name when it is set and fits.
bool BuiltinTexture(int32_t name, int required, TexturePropertyValue& out)
{
    if (!IsGfxDevice())
        return false;
    const uint32_t index = static_cast<uint32_t>(name) & kBuiltinIndexMask;
    if (index >= kBuiltinTexEnvCount)
        return false;
    const BuiltinTexEnvParam& entry = GetGfxDevice().GetBuiltinParamValues().GetTexEnv(static_cast<int>(index));
    // values[0] is the texture id, with 0 meaning unset, and values[1] its dimension. A mismatch
    // counts as absent, so the caller moves on to its next source.
    if (entry.values[0] == 0 || !DimensionFits(entry.values[1], required))
        return false;
    out = TexturePropertyValue{entry.values[0], entry.values[1], entry.values[2], entry.values[3], -1, -1, -1};
    return true;
}
}

// Tries the built-in texture of a tagged name, then each sheet's entry and that entry's default
// name, and last the default texture for the dimension. Unlike in the float lookup, a tagged name
// whose built-in does not fit still goes on to the sheets. An unbound name goes straight to the
// last step, and source then says not found although a texture id is returned.
TexturePropertyValue LookupTextureValue(const ShaderPropertySheet* local, const ShaderPropertySheet* global, int32_t name, int requiredDimension,
                                        ValueSource& source)
{
    TexturePropertyValue value{};
    if (name != -1 && IsTaggedName(name) && BuiltinTexture(name, requiredDimension, value))
    {
        source = MakeValueSource(kValueSourceBuiltin, static_cast<uint32_t>(name) & kBuiltinIndexMask);
        return value;
    }
    const ShaderPropertySheet* sheets[2] = {local, global};
    for (uint32_t kind = kValueSourceLocal; kind <= kValueSourceGlobal; ++kind)
    {
        if (sheets[kind] == nullptr || name == -1)
            continue;
        const int offset = sheets[kind]->FindTextureOffset(name);
        if (offset < 0)
            continue;
        const TexturePropertyValue& entry = sheets[kind]->GetTextureAt(offset);
        // An entry with id 0 or the wrong dimension is passed over. Its default name is tried
        // before the global sheet, so a local entry with a fitting built-in default hides a global
        // texture of the same name.
        if (entry.textureID != 0 && DimensionFits(entry.dimension, requiredDimension))
        {
            source = MakeValueSource(kind, static_cast<uint32_t>(offset));
            return entry;
        }
        if (entry.defaultName != -1 && IsTaggedName(entry.defaultName) && BuiltinTexture(entry.defaultName, requiredDimension, value))
        {
            source = MakeValueSource(kValueSourceBuiltin, static_cast<uint32_t>(entry.defaultName) & kBuiltinIndexMask);
            return value;
        }
    }
    source = MakeValueSource(kValueSourceNotFound, 0xFFFFFFFFu);
    return TexturePropertyValue{GetDefaultTextureIdForDimension(requiredDimension), requiredDimension, requiredDimension, -1, -1, -1, -1};
}

// Tagged names get no built-in treatment here and are searched for like any other. A stored 0
// counts as absent, so a local 0 lets the global sheet's buffer through.
int32_t LookupBufferValue(const ShaderPropertySheet* local, const ShaderPropertySheet* global, int32_t name, ValueSource& source)
{
    if (name == -1)
    {
        source = MakeValueSource(kValueSourceUnbound, 0xFFFFFFFFu);
        return 0;
    }
    const ShaderPropertySheet* sheets[2] = {local, global};
    for (uint32_t kind = kValueSourceLocal; kind <= kValueSourceGlobal; ++kind)
    {
        if (sheets[kind] == nullptr)
            continue;
        const int offset = sheets[kind]->FindBufferOffset(name);
        if (offset >= 0 && sheets[kind]->GetBufferAt(offset) != 0)
        {
            source = MakeValueSource(kind, static_cast<uint32_t>(offset));
            return sheets[kind]->GetBufferAt(offset);
        }
    }
    source = MakeValueSource(kValueSourceNotFound, 0xFFFFFFFFu);
    return 0;
}

// --- State values ---

int32_t StateValueToInt(float value, int32_t low, int32_t high)
{
    // A material can hold any float: NaN and values past the integer range would make the plain
    // conversion undefined.
    int32_t v;
    // The upper test uses 2147483648.0f because a float cannot hold INT_MAX exactly. The
    // conversion truncates toward zero before the clamp: with the range 0 to 8, 9.7 becomes 9 and
    // then 8, and -3.5 becomes -3 and then 0.
    if (std::isnan(value))
        v = 0;
    else if (value >= 2147483648.0f)
        v = INT_MAX;
    else if (value <= -2147483648.0f)
        v = INT_MIN;
    else
        v = static_cast<int32_t>(value);
    return v < low ? low : (v > high ? high : v);
}

namespace
{
// A bound value ignores its stored constant: when the property is found nowhere the result is 0,
// not v.value.
float ReadValue(const StateValue& v, const ShaderPropertySheet* local, const ShaderPropertySheet* global)
{
    if (!v.IsBound())
        return v.value;
    ValueSource source;
    return LookupFloatValue(local, global, v.name, source);
}

// high must not exceed 255, or the cast would drop bits that the clamp let through.
uint8_t ReadByte(const StateValue& v, int high, const ShaderPropertySheet* local, const ShaderPropertySheet* global)
{
    return static_cast<uint8_t>(StateValueToInt(ReadValue(v, local, global), 0, high));
}

bool IsConstant(const StateValue& v, float value)
{
    return !v.IsBound() && v.value == value;
}
}

// Decides whether a stencil group takes part in FillStencil. Binding any of the four values to a
// property makes the group count as set, whatever the property holds at the moment.
bool StencilGroup::HoldsDefaults() const
{
    return IsConstant(comparison, 8.0f) && IsConstant(pass, 0.0f) && IsConstant(fail, 0.0f) && IsConstant(depthFail, 0.0f);
}

// --- Pass state ---

PassState::PassState()
    : m_DeviceStates(kMemShader), m_UnsupportedKeywords(kMemShader), m_BoundProperties(kMemShader)
{
    // A StateValue starts at 0, and a mask of 0 would shut out every stencil bit; 255 keeps all
    // eight.
    stencilReadMask.SetConstant(255.0f);
    stencilWriteMask.SetConstant(255.0f);
}

PassState::~PassState()
{
    for (Program*& program : m_Programs)
        if (program != nullptr)
        {
            program->Release();
            program = nullptr;
        }
}

void PassState::SetProgram(int stage, Program* program)
{
    if (stage < 0 || stage >= kShaderTypeCount)
        return;
    if (m_Programs[stage] != nullptr)
    {
        m_Programs[stage]->Release();
        m_Programs[stage] = nullptr;
    }
    if (program == nullptr)
        return;
    // The old program is already released here, so a program without variants leaves the slot
    // empty as well as marking the pass.
    if (!program->HasSubPrograms())
    {
        m_Unsupported = true;
        return;
    }
    program->AddRef();
    m_Programs[stage] = program;
    // The sets this program rejected join the pass's list, so that RemoveUnsupportedVariants can
    // drop the same sets from the other stages. Repeats are harmless there, since a second removal
    // finds nothing.
    for (const ShaderKeywordSet& set : program->GetUnsupportedKeywords())
        m_UnsupportedKeywords.push_back(set);
    program->UpdateShadowVariantsFlag();
}

bool PassState::HasShadowVariants() const
{
    for (Program* program : m_Programs)
        if (program != nullptr && program->HasShadowVariants())
            return true;
    return false;
}

// Applies the pass-wide list to each stage, so a keyword set that failed in one stage disappears
// from all of them. One stage left without variants is enough to mark the whole pass unsupported.
void PassState::RemoveUnsupportedVariants()
{
    for (Program* program : m_Programs)
    {
        if (program == nullptr)
            continue;
        program->RemoveVariants(m_UnsupportedKeywords);
        if (program->GetVariantCount() == 0)
            m_Unsupported = true;
    }
}

// Asks each stage's program for a variant and starts over whenever one fails, because the stages
// have to agree on which keyword sets are ruled out. If the fragment stage fails, a vertex variant
// already chosen is discarded and chosen again.
void PassState::SelectSubPrograms(Shader* shader, const Pass&, SubProgram* out[kShaderTypeCount], const GlobalShaderState& state)
{
    const ShaderKeywordSet& requested = state.keywords;
    int attempts = 0;
    bool failed = false;
    bool gaveUp = false;
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
        out[stage] = nullptr;
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        Program* program = m_Programs[stage];
        if (program == nullptr)
        {
            out[stage] = nullptr;
            continue;
        }
        ShaderKeywordSet actual;
        int status = kSubProgramFine;
        out[stage] = program->GetSubProgram(requested, actual, status);
        if (status != kSubProgramFailed)
            continue;
        // Each program learns both the requested set and the one actually tried. SelectVariant
        // skips listed sets, so a new selection cannot settle on the variant that just failed.
        for (Program* each : m_Programs)
            if (each != nullptr)
            {
                each->AddUnsupportedKeywords(requested);
                each->AddUnsupportedKeywords(actual);
            }
        for (int s = 0; s < kShaderTypeCount; ++s)
            out[s] = nullptr;
        failed = true;
        if (++attempts >= kMaxSelectionAttempts)
        {
            gaveUp = true;
            break;
        }
        stage = -1;  // again from the first stage
    }
    // The programs' lists are gathered into the pass's list first, since RemoveUnsupportedVariants
    // works from that one. It may set m_Unsupported, so it has to run before the test below.
    if (failed)
    {
        for (Program* program : m_Programs)
            if (program != nullptr)
                for (const ShaderKeywordSet& set : program->GetUnsupportedKeywords())
                    m_UnsupportedKeywords.push_back(set);
        RemoveUnsupportedVariants();
    }
    const SubProgram* fragment = out[kShaderStageFragment];
    const bool vertexMissing = out[kShaderStageVertex] == nullptr && fragment != nullptr && fragment->GetGpuProgram() != nullptr &&
                               fragment->GetGpuProgram()->GetImplementationKind() == 6;
    // Nothing resets the shader of a pass that can no longer be served (its shader asset would, at
    // the next update), so a pass already marked unsupported keeps the stand-in.
    if (!m_Unsupported && !gaveUp && !vertexMissing)
        return;
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
        out[stage] = nullptr;
    // The shader asset shrinks or resets at the next pending update.
    if (failed)
        ::Shader::QueueForRecheck(shader);
    else
        ::Shader::QueueForReset(shader);
    RuntimeShader* standIn = s_DefaultRuntimeShader;
    if (standIn == nullptr || standIn->GetSubShaderCount() == 0 || standIn->GetActiveSubShader().GetPassCount() == 0)
        return;
    const PassState& errorState = standIn->GetActiveSubShader().GetPass(0).GetState();
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        Program* program = errorState.m_Programs[stage];
        if (program == nullptr || program->GetVariantCount() == 0)
            continue;
        out[stage] = program->GetVariant(0);
        out[stage]->EnsureGpuProgram();
    }
}

namespace
{
void FillStencilFace(const StencilGroup& group, const ShaderPropertySheet* local, const ShaderPropertySheet* global, uint8_t& func,
                     uint8_t& pass, uint8_t& fail, uint8_t& depthFail)
{
    func = ReadByte(group.comparison, 8, local, global);
    pass = ReadByte(group.pass, 7, local, global);
    fail = ReadByte(group.fail, 7, local, global);
    depthFail = ReadByte(group.depthFail, 7, local, global);
}
}

// Chooses the group that drives each face. With the general group at its defaults, the front and
// back groups are used. Otherwise the general group takes both faces for cull 0, the back face for
// cull 1 and the front face for any other mode, while the remaining face keeps its own group.
void PassState::FillStencil(GfxStencilStateDesc& desc, int cull, const ShaderPropertySheet* local, const ShaderPropertySheet* global) const
{
    std::memset(&desc, 0, sizeof(desc));
    desc.readMask = ReadByte(stencilReadMask, 255, local, global);
    desc.writeMask = ReadByte(stencilWriteMask, 255, local, global);
    // A face whose group holds its defaults keeps comparison 8 and zero operations, so enabling
    // the test for one face leaves the other passing through these values.
    desc.stencilFuncFront = desc.stencilFuncBack = 8;
    const StencilGroup* front;
    const StencilGroup* back;
    if (stencil[kStencilGeneral].HoldsDefaults())
    {
        front = &stencil[kStencilFront];
        back = &stencil[kStencilBack];
    }
    else if (cull == 0)
        front = back = &stencil[kStencilGeneral];
    else if (cull == 1)
    {
        front = &stencil[kStencilFront];
        back = &stencil[kStencilGeneral];
    }
    else
    {
        front = &stencil[kStencilGeneral];
        back = &stencil[kStencilBack];
    }
    if (!front->HoldsDefaults())
    {
        FillStencilFace(*front, local, global, desc.stencilFuncFront, desc.stencilPassOpFront, desc.stencilFailOpFront, desc.stencilZFailOpFront);
        desc.stencilEnable = 1;
    }
    if (!back->HoldsDefaults())
    {
        FillStencilFace(*back, local, global, desc.stencilFuncBack, desc.stencilPassOpBack, desc.stencilFailOpBack, desc.stencilZFailOpBack);
        desc.stencilEnable = 1;
    }
}

// The key has to stand for the property values: a set found by its key is returned without reading
// any property again. The reference points into m_DeviceStates, so a later append can invalidate
// it.
const DeviceStateSet& PassState::GetOrCreateDeviceStates(int32_t key, const ShaderPropertySheet* local, const ShaderPropertySheet* global)
{
    for (const DeviceStateSet& set : m_DeviceStates)
        if (set.key == key)
            return set;
    GfxBlendStateDesc blendDesc;
    std::memset(&blendDesc, 0, sizeof(blendDesc));
    blendDesc.renderTargetWriteMask = ReadByte(blend[kBlendColorMask], 15, local, global);
    blendDesc.srcBlend = ReadByte(blend[kBlendSrc], 10, local, global);
    blendDesc.dstBlend = ReadByte(blend[kBlendDst], 10, local, global);
    blendDesc.srcBlendAlpha = ReadByte(blend[kBlendSrcAlpha], 10, local, global);
    blendDesc.dstBlendAlpha = ReadByte(blend[kBlendDstAlpha], 10, local, global);
    blendDesc.blendOp = ReadByte(blend[kBlendOp], 35, local, global);
    blendDesc.blendOpAlpha = ReadByte(blend[kBlendOpAlpha], 35, local, global);
    blendDesc.extra[0] = ReadValue(blend[kBlendAlphaToMask], local, global) != 0.0f ? 1 : 0;

    GfxDepthStateDesc depthDesc;
    depthDesc.depthWrite = ReadValue(depthWrite, local, global) != 0.0f ? 1 : 0;
    depthDesc.depthFunc = ReadByte(depthFunc, 8, local, global);

    GfxRasterStateDesc rasterDesc;
    // The cull mode is resolved before the stencil, because FillStencil chooses its groups by it.
    rasterDesc.cullMode = StateValueToInt(ReadValue(cullMode, local, global), 0, 2);
    rasterDesc.depthBias = StateValueToInt(ReadValue(depthBias, local, global), INT_MIN, INT_MAX);
    rasterDesc.slopeScaledDepthBias = ReadValue(slopeDepthBias, local, global);

    GfxStencilStateDesc stencilDesc;
    FillStencil(stencilDesc, rasterDesc.cullMode, local, global);

    // Without a device the set is stored with null states, which is why IsSupported checks blend
    // before reading it.
    DeviceStateSet set{key, nullptr, nullptr, nullptr, nullptr};
    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        set.blend = device.CreateBlendState(blendDesc);
        set.depth = device.CreateDepthState(depthDesc);
        set.raster = device.CreateRasterState(rasterDesc);
        set.stencil = device.CreateStencilState(stencilDesc);
    }
    m_DeviceStates.push_back(set);
    return m_DeviceStates.back();
}

// Rebuilds this pass's list of bound properties and adds them to shaderBound, which is not
// cleared, so several passes can fill the same list. stencilRef is left out because Apply reads it
// on each call instead of baking it into a device state.
void PassState::CollectPropertyDependencies(const ShaderPropertySheet* defaults, dynamic_array<int32_t>& shaderBound)
{
    m_BoundProperties.clear();
    m_HasUndeclaredBound = false;
    const StateValue* values[] = {
        &blend[kBlendSrc], &blend[kBlendDst], &blend[kBlendSrcAlpha], &blend[kBlendDstAlpha], &blend[kBlendColorMask], &blend[kBlendAlphaToMask],
        &blend[kBlendOp], &blend[kBlendOpAlpha], &depthWrite, &depthFunc, &cullMode, &depthBias, &slopeDepthBias, &stencilReadMask,
        &stencilWriteMask,
    };
    auto note = [&](const StateValue& v) {
        if (v.name < 0 || IsTaggedName(v.name))
            return;
        auto addOnce = [](dynamic_array<int32_t>& list, int32_t name) {
            for (int32_t n : list)
                if (n == name)
                    return;
            list.push_back(name);
        };
        addOnce(m_BoundProperties, v.name);
        addOnce(shaderBound, v.name);
        // Makes Apply ignore the key it is given and derive one from the current values.
        if (defaults == nullptr || defaults->FindFloatOffset(v.name) < 0)
            m_HasUndeclaredBound = true;
    };
    for (const StateValue* v : values)
        note(*v);
    for (const StencilGroup& group : stencil)
    {
        note(group.comparison);
        note(group.pass);
        note(group.fail);
        note(group.depthFail);
    }
}

// Hashes the raw floats in list order, so the same names in another order give another key, and
// 0.0 and -0.0 count as different.
uint32_t PassState::HashBoundValues(const dynamic_array<int32_t>& names, const ShaderPropertySheet* local, const ShaderPropertySheet* global)
{
    if (names.empty())
        return 0;
    // Room for 2000 / 4 = 500 floats; a list of 501 names goes to the heap.
    constexpr size_t kOnStack = 2000 / sizeof(float);
    float stackValues[kOnStack];
    std::vector<float> heapValues;
    float* values = stackValues;
    if (names.size() > kOnStack)
    {
        heapValues.resize(names.size());
        values = heapValues.data();
    }
    for (size_t i = 0; i < names.size(); ++i)
    {
        ValueSource source;
        values[i] = LookupFloatValue(local, global, names[i], source);
    }
    return MurmurHash2A(values, static_cast<uint32_t>(names.size() * sizeof(float)), kPassStateHashSeed);
}

// Judges the blend state by the first device state set only. With no set, or one made without a
// device, there is nothing to test and an unmarked pass counts as supported.
bool PassState::IsSupported() const
{
    if (m_Unsupported)
        return false;
    if (m_DeviceStates.empty() || m_DeviceStates[0].blend == nullptr)
        return true;
    const GfxBlendStateDesc& b = m_DeviceStates[0].blend->sourceState;
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    if ((b.srcBlend == 3 || b.srcBlend == 6 || b.dstBlend == 2 || b.dstBlend == 4) && !caps.hasBlendColorFactors)
        return false;
    if (!caps.hasSeparateAlphaBlend &&
        (b.srcBlendAlpha != b.srcBlend || b.dstBlendAlpha != b.dstBlend || b.blendOpAlpha != b.blendOp))
        return false;
    // Operation 0 needs no capability. From 21 to 35 the colour and alpha operations must also be
    // equal: 21 for colour with 0 for alpha fails even when hasAdvancedBlend is set.
    for (uint8_t op : {b.blendOp, b.blendOpAlpha})
    {
        if ((op == 1 || op == 2) && !caps.hasBlendSubtract)
            return false;
        if ((op == 3 || op == 4) && !caps.hasBlendMinMax)
            return false;
        // No device of this system has logical blend operations.
        if (op >= 5 && op <= 20)
            return false;
        if (op >= 21 && op <= 35 && (!caps.hasAdvancedBlend || b.blendOp != b.blendOpAlpha))
            return false;
    }
    return true;
}

const VertexChannelBindings* PassState::Apply(int32_t key, const ShaderPropertySheet* local, GlobalShaderState& state, Shader* shader, const Pass& pass)
{
    if (!IsGfxDevice())
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    const ShaderPropertySheet* global = &state.properties;
    SubProgram* subPrograms[kShaderTypeCount];
    SelectSubPrograms(shader, pass, subPrograms, state);

    if (GfxThreadableDevice* threadable = dynamic_cast<GfxThreadableDevice*>(&device))
    {
        GpuProgram* stagePrograms[kShaderTypeCount];
        GpuProgramParameters* stageParameters[kShaderTypeCount];
        for (int stage = 0; stage < kShaderTypeCount; ++stage)
        {
            SubProgram* s = subPrograms[stage];
            stagePrograms[stage] = s != nullptr ? s->GetGpuProgram() : nullptr;
            stageParameters[stage] = s != nullptr ? &s->GetParameters() : nullptr;
        }
        std::vector<uint8_t> values;
        GpuProgram* programs[kShaderTypeCount];
        const GpuProgramParameters* parameters[kShaderTypeCount];
        const uint8_t* blocks[kShaderTypeCount];
        PrepareShaderStageParameters(values, programs, parameters, blocks, stagePrograms, stageParameters, local, global);
        threadable->SetShadersThreadable(programs, parameters, blocks);
    }
    else
    {
        device.SetShadersMainThread(subPrograms, local, global);
    }

    // A key made from the current values replaces the caller's, so a changed property leads to
    // matching states. The call adds the set when needed, and the search below then finds it.
    if (m_HasUndeclaredBound)
    {
        key = static_cast<int32_t>(HashBoundValues(m_BoundProperties, local, global));
        GetOrCreateDeviceStates(key, local, global);
    }
    const DeviceStateSet* chosen = nullptr;
    for (const DeviceStateSet& set : m_DeviceStates)
        if (set.key == key)
        {
            chosen = &set;
            break;
        }
    // An unknown key falls back on the first set rather than making a new one; a set is created
    // here only when there are none.
    if (chosen == nullptr)
        chosen = m_DeviceStates.empty() ? &GetOrCreateDeviceStates(key, local, global) : &m_DeviceStates[0];
    device.SetBlendState(chosen->blend);
    device.SetDepthState(chosen->depth);
    device.SetRasterState(chosen->raster);
    // The reference is not part of a device state set, so it can change from call to call without
    // a new set.
    const int reference = StateValueToInt(ReadValue(stencilRef, local, global), INT_MIN, INT_MAX);
    if (state.applyStencilState)
        device.SetStencilState(chosen->stencil, reference);
    else
        device.SetStencilRefBits(reference);  // the device's stored reference; the stencil state stays

    SubProgram* vertex = subPrograms[kShaderStageVertex];
    return vertex != nullptr ? &vertex->GetChannelBindings() : nullptr;
}
}
