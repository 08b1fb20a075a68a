/*
 * Turns shader text, or records already parsed from it, into a runtime shader. CompileShaderText
 * parses and then converts from the top down: shader, subshaders, passes, pass states and stage
 * programs, with sub-programs read from the shader's binary blob where a record points there.
 * Parts the device cannot run come back as null and are left out by the level above. Each pass
 * gathers the properties it uses in one list shared by its state and all its stages. Text errors
 * collect in the ShaderErrors object, while problems with stored data are logged as warnings.
 */
#include "Runtime/Shaders/ShaderConversion.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "Runtime/Core/Allocator/MemoryLabels.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GpuProgram.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderParser.h"
#include "Runtime/Shaders/ShaderProgramBlob.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The render-texture format of shadow maps in the capability table.
constexpr int kShadowMapRenderTextureFormat = 3;

// Copies the literal and the property reference together. A reference of -1 marks a plain literal,
// as the offset test in ConvertParsedPassState shows.
void SetValue(VozoreVar::StateValue& target, const ParserValue& value)
{
    target.value = value.val;
    target.name = value.ref;
}

// Accepts ids from 0 to 0x3FFFFFFF. The sign test turns away -1, the mark of a literal, and the
// mask also turns away ids with bit 30 set, such as 0x40000005.
bool IsOrdinaryProperty(int32_t id)
{
    return id >= 0 && (static_cast<uint32_t>(id) & 0xC0000000u) == 0;
}

// Keeps the list sorted and free of duplicates, which the binary search depends on: 5 put into {3,
// 7, 9} gives {3, 5, 7, 9}, and 7 changes nothing.
void InsertUsedProperty(std::vector<int32_t>& used, int32_t id)
{
    auto at = std::lower_bound(used.begin(), used.end(), id);
    if (at == used.end() || *at != id)
        used.insert(at, id);
}

bool HasTagValue(const VozoreVar::TagMap& tags, const char* name, const char* value)
{
    auto found = tags.find(VozoreVar::GetShaderTagID(name));
    return found != tags.end() && found->second == VozoreVar::GetShaderTagID(value);
}

// Warnings about stored data log as warnings (mode 512) against the shader object.
void LogBlobWarning(const char* format, Shader* shader)
{
    // The format must take exactly one string. A null shader is logged under a placeholder name
    // with instance id 0.
    const std::string message = FormatString(format, shader != nullptr ? shader->GetName() : "<unknown shader>");
    LogDebugMessage(message.c_str(), 0, "", 0, 512, shader != nullptr ? shader->GetInstanceID() : 0, 0);
}
}

// Passing -1 as constantBuffer marks parameters outside any buffer; otherwise it is the index of a
// buffer added earlier. Matrices take their row count from the record and have four columns.
void AddParsedParameters(GpuProgramParameters& parameters, const std::vector<ParserMatrixParam>& matrices,
                         const std::vector<ParserValueParam>& values, int constantBuffer, std::vector<int32_t>* usedProperties)
{
    for (const ParserValueParam& v : values)
        parameters.AddVectorParam(v.index, v.kind, v.columns, v.name.c_str(), constantBuffer, usedProperties);
    for (const ParserMatrixParam& m : matrices)
        parameters.AddMatrixParam(m.index, m.kind, m.name.c_str(), m.rows, 4, constantBuffer, usedProperties);
}

// Returns a new sub-program owned by the caller, or null when the device does not support its
// type. An index other than -1 sends the lookup to the shader's blob. If the data there is missing
// or cannot be decoded, a warning is logged and the record's own type and source are used instead.
VozoreVar::SubProgram* CreateSubProgramFromParsed(const ParserSubProgram& record, std::vector<int32_t>* usedProperties, Shader* shader)
{
    if (record.gpuProgramIndex != -1)
    {
        const uint8_t* data = nullptr;
        size_t size = 0;
        if (shader == nullptr || !shader->GetSubProgramData(record.gpuProgramIndex, data, size))
            LogBlobWarning("Failed to find expected binary shader data in '%s'.", shader);
        else
        {
            // The type is read ahead of the full decode, so an unsupported program is dropped
            // without that work. Type 0 skips the test and leaves the verdict to the decoder.
            const uint32_t type = GetBinarySubProgramType(data, size);
            if (type != 0 && IsGpuProgramTypeUnsupported(static_cast<int>(type)))
                return nullptr;
            // The decoded record goes through this same function, and the unique_ptr frees it once
            // the recursive call has returned.
            std::unique_ptr<ParserSubProgram> decoded(ReadBinarySubProgram(data, data + size));
            if (decoded != nullptr)
                return CreateSubProgramFromParsed(*decoded, usedProperties, shader);
            LogBlobWarning("Failed to load GpuProgram from binary shader data in '%s'.", shader);
        }
    }
    if (IsGpuProgramTypeUnsupported(record.gpuProgramType))
        return nullptr;

    auto* subProgram = new VozoreVar::SubProgram(record.gpuProgramType, record.source.data(), record.source.size(), usedProperties);
    subProgram->SetKeywords(record.keywords);
    subProgram->SetDebugName(VozoreVar::GetCurrentShaderName());
    GpuProgramParameters& parameters = subProgram->GetParameters();
    // The accessor is const, but the bindings are filled in place. The record's channels are used
    // only if construction left no target bound.
    VertexChannelBindings& bindings = const_cast<VertexChannelBindings&>(subProgram->GetChannelBindings());
    if (bindings.targetMask == 0)
    {
        for (int i = 0; i < ParserChannelBindings::kTargetCount; ++i)
            bindings.source[i] = static_cast<int8_t>(record.channels.source[i]);
        bindings.targetMask = record.channels.targetMask;
        bindings.sourceMask = record.channels.sourceMask;
        // The record had no channels either, so one binding is made and the mask does not stay
        // empty.
        if (bindings.targetMask == 0)
            bindings.Bind(0, 0);
    }
    AddParsedParameters(parameters, record.matrixParams, record.valueParams, -1, usedProperties);
    for (const ParserConstantBuffer& cb : record.constantBuffers)
    {
        // Constant buffers are sized in whole vectors of 16 bytes.
        const int size = (cb.size + 15) & ~15;
        // A size of 20 has become 32, while 32 stays 32. The parameters and the device get the
        // same rounded size.
        parameters.AddConstantBuffer(cb.name.c_str(), size);
        if (IsGfxDevice())
            GetGfxDevice().AddConstantBuffer(FastPropertyName::FromString(cb.name.c_str()), size);
    }
    // Runs as a second loop so that every buffer is already added when parameters refer to it by
    // index; i follows the order in which the loop above added them.
    for (size_t i = 0; i < record.constantBuffers.size(); ++i)
        AddParsedParameters(parameters, record.constantBuffers[i].matrixParams, record.constantBuffers[i].valueParams, static_cast<int>(i),
                            usedProperties);
    // By this point the loose values and matrices and those of each buffer are in; textures and
    // buffers are added afterwards.
    parameters.MakeReady();
    for (const ParserTextureParam& t : record.textureParams)
        parameters.AddTextureParam(t.index, t.samplerIndex, t.name.c_str(), t.dimension, usedProperties);
    for (const ParserBufferParam& b : record.bufferParams)
        parameters.AddBufferParam(b.index, b.name.c_str(), usedProperties, -1, -1);
    return subProgram;
}

// Builds the program of one stage from its variants, passing over records the device cannot use,
// so the result may hold fewer sub-programs than there are records. The caller receives one
// reference and must release it.
VozoreVar::Program* CreateShaderProgram(const ParserSubProgramList& records, int stage, int32_t gpuProgramID, std::vector<int32_t>* usedProperties,
                                        Shader* shader)
{
    VozoreVar::Program* program = PALVO_NEW(VozoreVar::Program, kMemShader, static_cast<int>(records.size()), stage);
    program->SetGpuProgramID(gpuProgramID);
    const int shadowsNative = GetShaderKeywordIndex("SHADOWS_NATIVE");
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    bool first = true;
    for (const ParserSubProgram* record : records)
    {
        // Variants with SHADOWS_NATIVE need the shadow-map format. They are skipped on a device
        // without it, except under the null renderer, which keeps all records.
        const bool allowed = GetCurrentRendererKind() == kRendererNull || caps.supportsRenderTextureFormat[kShadowMapRenderTextureFormat] ||
                             !record->keywords.IsEnabled(shadowsNative);
        if (allowed)
        {
            VozoreVar::SubProgram* subProgram = CreateSubProgramFromParsed(*record, usedProperties, shader);
            if (subProgram != nullptr)
            {
                // Only the record at index 0 gets its GPU program created here. The flag is
                // cleared after that record even if it was skipped, so it marks a position in the
                // list and not the first accepted variant.
                if (first)
                    subProgram->EnsureGpuProgram();
                program->AddSubProgram(subProgram);
            }
        }
        first = false;
    }
    return program;
}

void ConvertParsedPassState(VozoreVar::PassState& state, const ParserShaderState& parsed, std::vector<int32_t>& usedProperties)
{
    SetValue(state.cullMode, parsed.cull);
    // Local copies, because the parsed state is const and the offset may be replaced. Only a
    // literal 1, 1 in a shadow-caster pass becomes 0, 0; a literal 1, 2 or a property reference is
    // kept.
    ParserValue units = parsed.offsetUnits, factor = parsed.offsetFactor;
    // Shadow casters draw without the offset they were written with.
    if (factor.ref == -1 && factor.val == 1 && units.ref == -1 && units.val == 1 && !parsed.tags.empty() &&
        HasTagValue(parsed.tags, "LIGHTMODE", "SHADOWCASTER"))
        units = factor = ParserValue::Literal(0);
    SetValue(state.depthBias, units);
    SetValue(state.slopeDepthBias, factor);
    SetValue(state.blend[VozoreVar::kBlendSrc], parsed.srcBlend);
    SetValue(state.blend[VozoreVar::kBlendDst], parsed.destBlend);
    SetValue(state.blend[VozoreVar::kBlendSrcAlpha], parsed.srcBlendAlpha);
    SetValue(state.blend[VozoreVar::kBlendDstAlpha], parsed.destBlendAlpha);
    SetValue(state.blend[VozoreVar::kBlendColorMask], parsed.colorMask);
    SetValue(state.blend[VozoreVar::kBlendAlphaToMask], parsed.alphaToMask);
    SetValue(state.blend[VozoreVar::kBlendOp], parsed.blendOp);
    SetValue(state.blend[VozoreVar::kBlendOpAlpha], parsed.blendOpAlpha);
    SetValue(state.depthFunc, parsed.zTest);
    SetValue(state.depthWrite, parsed.zWrite);
    SetValue(state.stencilRef, parsed.stencilRef);
    SetValue(state.stencilReadMask, parsed.stencilReadMask);
    SetValue(state.stencilWriteMask, parsed.stencilWriteMask);
    // The order general, front, back must match the indices of state.stencil, since the loop pairs
    // them by position.
    const ParserStencilOp* ops[3] = {&parsed.stencilOp, &parsed.stencilOpFront, &parsed.stencilOpBack};
    for (int i = 0; i < 3; ++i)
    {
        SetValue(state.stencil[i].comparison, ops[i]->comp);
        SetValue(state.stencil[i].pass, ops[i]->pass);
        SetValue(state.stencil[i].fail, ops[i]->fail);
        SetValue(state.stencil[i].depthFail, ops[i]->zFail);
    }
    state.gpuProgramID = parsed.gpuProgramID;
    // A stencil reference bound to a property counts as a property the pass uses; a literal one
    // has ref -1 and stays out.
    if (IsOrdinaryProperty(parsed.stencilRef.ref))
        InsertUsedProperty(usedProperties, parsed.stencilRef.ref);
    // Must follow the assignments above, because the key-0 device states are created from this
    // state. No local sheet exists yet, so bound values come from the global properties.
    state.GetOrCreateDeviceStates(0, nullptr, &GetGlobalShaderState().properties);
}

// Returns null for a deferred pass on a device without deferred shading, and the subshader then
// goes on without it. Otherwise the caller owns the new pass.
VozoreVar::Pass* ConvertParsedPass(const VozoreVar::ParserPass& parsed, Shader* shader)
{
    if (!GetGraphicsCaps().hasDeferredShading && HasTagValue(parsed.state.tags, "LightMode", "Deferred"))
        return nullptr;
    auto* pass = new VozoreVar::Pass(VozoreVar::kPassNormal);
    std::vector<int32_t>& used = pass->GetUsedProperties();
    // Starts the list empty, and so sorted, before the state and the stages add to it.
    used.clear();
    ConvertParsedPassState(pass->GetState(), parsed.state, used);
    for (const auto& tag : parsed.state.tags)
        pass->GetTags().insert(tag);
    const int32_t lightMode = VozoreVar::GetShaderTagID("LIGHTMODE");
    // A pass with fixed-function lighting and no light mode of its own is tagged Vertex. The tags
    // must be copied first, or a written light mode would go unnoticed here.
    if (parsed.state.lighting && pass->GetTags().count(lightMode) == 0)
        pass->GetTags()[lightMode] = VozoreVar::GetShaderTagID("Vertex");
    pass->SetName(parsed.name);
    for (int stage = 0; stage < kParserStageCount; ++stage)
    {
        if (parsed.programs[stage] == nullptr)
            continue;
        // All stages add to the same list, so it ends up holding the properties of the whole pass.
        VozoreVar::Program* program = CreateShaderProgram(*parsed.programs[stage], stage, parsed.state.gpuProgramID, &used, shader);
        pass->GetState().SetProgram(stage, program);
        // The pass state keeps its own reference, so the one from creation is given back.
        program->Release();
    }
    // Runs after the loop so that it sees the programs of all stages together.
    pass->GetState().RemoveUnsupportedVariants();
    return pass;
}

VozoreVar::Pass* ConvertParsedGrabPass(const VozoreVar::ParserGrabPass& parsed)
{
    auto* pass = new VozoreVar::Pass(VozoreVar::kPassGrab);
    pass->SetName(parsed.name);
    for (const auto& tag : parsed.tags)
        pass->GetTags().insert(tag);
    // Without a name in the text, the pass keeps the grab texture name it was constructed with.
    if (!parsed.textureName.empty())
        pass->SetGrabTextureName(FastPropertyName::FromString(parsed.textureName.c_str()));
    return pass;
}

// Handles kind 0 as a normal pass, kind 1 as passes borrowed from another shader and any other
// kind as a grab pass. An unsupported normal pass is merely left out, but a borrowed pass that
// cannot be found discards the whole subshader and returns null.
VozoreVar::SubShader* ConvertParsedSubShader(const ParserSubShader& parsed, std::vector<int32_t>& dependencies, bool resolveThroughList,
                                             VozoreVar::ShaderErrors& errors, Shader* shader)
{
    auto* subShader = new VozoreVar::SubShader();
    for (const VozoreVar::ParserBasePass* base : parsed.passes)
    {
        if (base->GetKind() == 0)
        {
            VozoreVar::Pass* pass = ConvertParsedPass(static_cast<const VozoreVar::ParserPass&>(*base), shader);
            if (pass != nullptr)
                subShader->AddPass(pass);
        }
        else if (base->GetKind() == 1)
        {
            const std::string& text = static_cast<const VozoreVar::ParserUsePass&>(*base).reference;
            // Shader names may contain slashes themselves, so the last one separates the pass:
            // "A/B/Forward" means pass "Forward" of shader "A/B". A slash at position 0 would
            // leave no shader name.
            const size_t slash = text.rfind('/');
            const int before = subShader->GetPassCount();
            if (slash == std::string::npos || slash == 0)
                errors.Add("UsePass: unable to separate shader/passname part in '" + text + "'", -1, false, false);
            else if (Shader* other = FindDependencyShader(text.substr(0, slash), dependencies, resolveThroughList))
            {
                VozoreVar::RuntimeShader* runtime = other->GetRuntimeShader();
                // Only the first subshader of the other shader is searched for the pass name.
                if (runtime != nullptr && runtime->GetSubShaderCount() > 0)
                    runtime->GetSubShader(0).AddPassesByName(text.substr(slash + 1), *subShader);
            }
            // An unchanged count covers every way to fail at once: a malformed reference, an
            // unknown shader, one without a runtime shader, or no pass of that name.
            if (subShader->GetPassCount() == before)
            {
                delete subShader;
                return nullptr;
            }
        }
        else
            subShader->AddPass(ConvertParsedGrabPass(static_cast<const VozoreVar::ParserGrabPass&>(*base)));
    }
    for (const auto& tag : parsed.tags)
        subShader->GetTags().insert(tag);
    subShader->lod = parsed.lod;
    return subShader;
}

VozoreVar::RuntimeShader* ConvertParsedShader(const ParserShader& parsed, std::vector<int32_t>& dependencies, bool resolveThroughList,
                                              VozoreVar::ShaderErrors& errors, Shader* shader)
{
    // When lookups go through the list, it is input and must be kept; otherwise it starts empty.
    if (!resolveThroughList)
        dependencies.clear();
    auto* runtime = new VozoreVar::RuntimeShader();
    // A shader naming itself as fallback gets an error, but conversion continues with no fallback
    // name set.
    if (!parsed.fallbackName.empty() && parsed.fallbackName == parsed.name)
        errors.Add(FormatString("can't fallback to the same shader name '%s'", parsed.name.c_str()), 0, true, false);
    else
        runtime->fallbackName = parsed.fallbackName;
    runtime->customEditorName = parsed.customEditorName;
    runtime->dependencies = parsed.dependencies;

    ShaderPropertySheet* sheet = PALVO_NEW(ShaderPropertySheet, kMemShader, kMemShader);
    for (const ParserProperty& p : parsed.properties)
    {
        const int32_t name = FastPropertyName::FromString(p.name.c_str());
        // Vectors, floats and ranges follow the property's gamma flag, while colours pass 1
        // whatever the flag says.
        const uint8_t gamma = (p.flags & ParserProperty::kGamma) != 0 ? 1 : 0;
        switch (p.kind)
        {
            case ParserProperty::kColor: sheet->SetVector(name, Vector4f(p.defaults[0], p.defaults[1], p.defaults[2], p.defaults[3]), 1); break;
            case ParserProperty::kVector:
                sheet->SetVector(name, Vector4f(p.defaults[0], p.defaults[1], p.defaults[2], p.defaults[3]), gamma);
                break;
            case ParserProperty::kFloat:
            case ParserProperty::kRange: sheet->SetFloat(name, p.defaults[0], gamma); break;
            // Every remaining kind is treated as a texture, declared with its dimension and the
            // name of its default texture.
            default:
            {
                ShaderTextureDeclaration declaration{p.textureDimension, FastPropertyName::FromString(p.defaultTexture.c_str())};
                sheet->AddTextureProperty(name, &declaration);
                break;
            }
        }
    }
    runtime->SetDefaultProperties(sheet);
    // The runtime shader holds its own reference to the sheet, so the one from creation is
    // dropped.
    sheet->Release();

    for (const ParserSubShader* parsedSubShader : parsed.subShaders)
        if (VozoreVar::SubShader* subShader = ConvertParsedSubShader(*parsedSubShader, dependencies, resolveThroughList, errors, shader))
            runtime->AddSubShader(subShader);
    // The fallback is set after the shader's own subshaders have been added and before the final
    // check, and is looked up in the same way as borrowed passes.
    runtime->SetFallback(dependencies, resolveThroughList);
    runtime->CheckDependenciesAndFinish(dependencies, resolveThroughList);
    return runtime;
}

// Returns null on parse errors or when no subshader remains. The parsed tree goes out through
// parsedOut and is not freed here, even if conversion then fails, so the caller has to dispose of
// it.
VozoreVar::RuntimeShader* CompileShaderText(const char* text, size_t length, std::vector<int32_t>& dependencies, bool resolveThroughList,
                                            ParserShader*& parsedOut, VozoreVar::ShaderErrors& errors, int apiKind, Shader* shader)
{
    // Clears the transient messages first, so that those of an earlier compile do not count
    // against this text.
    errors.RemoveTransient();
    parsedOut = ParseShaderText(text, length, apiKind, errors);
    if (parsedOut == nullptr || errors.HasErrors())
        return nullptr;
    VozoreVar::RuntimeShader* runtime = ConvertParsedShader(*parsedOut, dependencies, resolveThroughList, errors, shader);
    if (runtime == nullptr)
        return nullptr;
    if (runtime->GetSubShaderCount() > 0)
        return runtime;
    // A shader that turns its fallback off gets no error message here, yet the result is still
    // null.
    if (!parsedOut->fallbackOff)
    {
        // A null shader counts as persistent and gets the message about the GPU; the other wording
        // is for shaders created at run time.
        const bool persistent = shader == nullptr || shader->IsPersistent();
        errors.Add(persistent ? "Shader is not supported on this GPU (none of subshaders/fallbacks are suitable)"
                              : "Shader is not supported. Are you creating a fixed function shader using Material(string) constructor?",
                   -1, true, false);
    }
    delete runtime;
    return nullptr;
}
