/*
 * Turns one shader text into a ParserShader tree. ParseShaderText points the global gShaderParse
 * at its own locals, then runs the scanner and the token parser, while the ShaderParse functions
 * build the tree in file-level globals and on a stack of ParserShaderState copies. Blocks open
 * with a Begin or Push call, and the matching End or Pop call hands the gathered pieces outward:
 * sub-programs to sProgram, programs to sSlots, passes to the passes list, subshaders to the
 * result. ShaderParse::Reset finally frees whatever was not handed on.
 */
#include "Runtime/Shaders/ShaderParser.h"

#include <cctype>
#include <cstring>
#include <new>
#include <utility>

#include "Runtime/Core/Allocator/StackAllocator.h"
#include "Runtime/Graphics/BuiltinShaderParams.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Shaders/Parser/ShaderParseActions.h"
#include "Runtime/Shaders/Parser/ShaderParserInternal.h"
#include "Runtime/Shaders/VozoreVarPassState.h"
#include "Runtime/Utilities/Word.h"

// Filled only while ParseShaderText runs, since its pointers lead to that function's locals and to
// the caller's error list.
ShaderParseContext gShaderParse;

// Targets -1 and 12 to 27 pass for every source, even an unknown one. The rest depends on the
// source: 1 goes only to target 2 and 2 only to target 1, while 3 to 7 may reach any of 3 to 11.
// So (4, 3) is valid and (3, 2) is not.
bool ParserChannelBindings::IsValidBinding(int sourceChannel, int target)
{
    if (target == -1)
        return true;
    if (target >= 12 && target <= 27)
        return true;
    if (sourceChannel == 0)
        return target == 0;
    if (sourceChannel == 1)
        return target == 2;
    if (sourceChannel == 2)
        return target == 1;
    if (sourceChannel >= 3 && sourceChannel <= 7)
        return target >= 3 && target <= 11;
    return false;
}

static ParserValue PropertyValue(const char* name)
{
    return ParserValue{0.0f, FastPropertyName::FromString(name)};
}

// Fills the bottom state of the stack. Deeper blocks start as copies of their parent, so a value
// set here reaches a pass whose enclosing blocks never write it.
void ParserShaderState::Reset()
{
    name.clear();
    zTest = ParserValue::Literal(4);
    zWrite = ParserValue::Literal(1);
    alphaTest = 0;
    alphaTestRef = ParserValue::Literal(0);
    shininess = ParserValue::Literal(0);
    cull = ParserValue::Literal(2);
    offsetFactor = ParserValue::Literal(0);
    offsetUnits = ParserValue::Literal(0);
    lighting = false;
    alphaToMask = ParserValue::Literal(0);
    srcBlend = srcBlendAlpha = ParserValue::Literal(1);
    destBlend = destBlendAlpha = ParserValue::Literal(0);
    blendOp = blendOpAlpha = ParserValue::Literal(0);
    colorMask = ParserValue::Literal(15);
    color = ParserColorValue::Literal(0, 0, 0, 0);
    diffuse = ambient = specular = emission = ParserColorValue::Literal(0, 0, 0, 1);
    separateSpecular = false;
    const ParserStencilOp stencil{ParserValue::Literal(0), ParserValue::Literal(0), ParserValue::Literal(0), ParserValue::Literal(8)};
    stencilOp = stencilOpFront = stencilOpBack = stencil;
    stencilReadMask = stencilWriteMask = ParserValue::Literal(255);
    stencilRef = ParserValue::Literal(0);
    fogStart = PropertyValue("palvo_FogStart");
    fogEnd = PropertyValue("palvo_FogEnd");
    fogDensity = PropertyValue("palvo_FogDensity");
    // Literal sets ref to -1, so the property id has to be stored after this line or it would be
    // overwritten.
    fogColor = ParserColorValue::Literal(0, 0, 0, 0);
    fogColor.ref = FastPropertyName::FromString("palvo_FogColor");
    fogMode = -1;
    gpuProgramID = -1;
    colorMaterial = 0;
    channels.Clear();
    tags.clear();
    lod = 0;
}

ParserTextureStage::ParserTextureStage()
{
    colorCombiner = ShaderParse::Combiner(1, 1, kCombineReplace, 0, 0);
    // Source 5 is source 1 with the alpha bit 4, the same bit that AlphaForm sets.
    alphaCombiner = ShaderParse::Combiner(1, 5, kCombineReplace, 0, 0);
}

ParserSubProgram::ParserSubProgram()
{
    valueParams.reserve(8);
    matrixParams.reserve(4);
    textureParams.reserve(4);
}

void ParserSubProgram::AddValueParam(const std::string& name, int kind, int index, int columns)
{
    // Both branches are lvalues, so list refers to the record's own vector and the push is not
    // lost on a copy.
    auto& list = constantBuffers.empty() ? valueParams : constantBuffers.back().valueParams;
    list.push_back(ParserValueParam{name, kind, index, columns});
}

void ParserSubProgram::AddMatrixParam(const std::string& name, int kind, int index, int rows)
{
    auto& list = constantBuffers.empty() ? matrixParams : constantBuffers.back().matrixParams;
    list.push_back(ParserMatrixParam{name, kind, index, rows});
}

// The list owns its records, so both go together. Null is accepted because stages without a
// program keep a null slot.
void DeleteParserSubProgramList(ParserSubProgramList* list)
{
    if (list == nullptr)
        return;
    for (ParserSubProgram* p : *list)
        delete p;
    delete list;
}

VozoreVar::ParserPass::~ParserPass()
{
    for (ParserSubProgramList*& list : programs)
    {
        DeleteParserSubProgramList(list);
        list = nullptr;
    }
}

ParserSubShader::~ParserSubShader()
{
    // Passes of different kinds share this list; the virtual destructor of ParserBasePass makes
    // the delete free the right one.
    for (VozoreVar::ParserBasePass* pass : passes)
        delete pass;
}

ParserShader::~ParserShader()
{
    for (ParserSubShader* s : subShaders)
        delete s;
}

// The text need not be terminated; the extra byte holds the zero added here. Works only during a
// parse, when gShaderParse.strings is set.
char* CopyShaderTempString(const char* text, size_t length)
{
    char* copy = static_cast<char*>(gShaderParse.strings->Allocate(length + 1, 8));
    std::memcpy(copy, text, length);
    copy[length] = 0;
    return copy;
}

void FreeShaderTempString(char* text)
{
    if (text != nullptr && gShaderParse.strings != nullptr)
        gShaderParse.strings->Deallocate(text);
}

void ReportShaderParseError(const char* message)
{
    gShaderParse.errors->Add(std::string("Parse error: ") + message, GetShaderScanLine(), false, false);
}

namespace ShaderParse
{
// Pieces under construction. The raw pointers below own their objects until an End function passes
// them on and sets the pointer to null.
ParserProperty property;
ParserColorValue color;
float vector[4];
std::vector<std::pair<int32_t, int32_t>> tagList;
std::vector<VozoreVar::ParserBasePass*> passes;
VozoreVar::ParserGrabPass* grabPass = nullptr;
ParserTextureStage stage;
std::vector<ParserTextureStage> stages;
// Null while a block for another API is being skipped, which is why the functions that fill it
// test it first.
ParserSubProgram* subProgram = nullptr;

namespace
{
// Indexed by ParserProgramStage. Slot 0 stays null because EndProgram numbers its stages from 1.
ParserSubProgramList* sSlots[kParserStageCount] = {};
ParserSubProgramList* sProgram = nullptr;
bool sSkip = false;
}

void PushState()
{
    // depth is the index of the top state, not a count. With depth 0 and one state, a push appends
    // a second and sets depth to 1; after a pop the size stays 2, so the next push appends
    // nothing. Growth beyond the reserved eight states moves them all, so references taken before
    // a push must not be used after it.
    std::vector<ParserShaderState>& states = *gShaderParse.states;
    // Slots above the top stay filled: assigning over one reuses its tag nodes and name buffer.
    if (gShaderParse.depth + 1 == states.size())
        states.emplace_back();
    states[gShaderParse.depth + 1] = states[gShaderParse.depth];
    ++gShaderParse.depth;
}

// Everything written in the inner block is dropped unless it was copied to the outer state first.
// Needs a matching PushState.
void PopState()
{
    --gShaderParse.depth;
}

// Only these five values outlive the block. The inner state began as a copy of the outer one, so a
// value the block never wrote goes back unchanged.
void PopMaterial()
{
    const ParserShaderState& inner = Top();
    ParserShaderState& outer = Outer();
    outer.ambient = inner.ambient;
    outer.diffuse = inner.diffuse;
    outer.specular = inner.specular;
    outer.emission = inner.emission;
    outer.shininess = inner.shininess;
    PopState();
}

void PopFog()
{
    const ParserShaderState& inner = Top();
    ParserShaderState& outer = Outer();
    outer.fogColor = inner.fogColor;
    outer.fogMode = inner.fogMode;
    outer.fogDensity = inner.fogDensity;
    outer.fogStart = inner.fogStart;
    outer.fogEnd = inner.fogEnd;
    PopState();
}

void PopStencil()
{
    const ParserShaderState& inner = Top();
    ParserShaderState& outer = Outer();
    outer.stencilRef = inner.stencilRef;
    outer.stencilReadMask = inner.stencilReadMask;
    outer.stencilWriteMask = inner.stencilWriteMask;
    outer.stencilOp = inner.stencilOp;
    outer.stencilOpFront = inner.stencilOpFront;
    outer.stencilOpBack = inner.stencilOpBack;
    PopState();
}

void Warning(const std::string& message)
{
    gShaderParse.errors->Add(message, GetShaderScanLine(), true, false);
}

void MatrixWarning(const char* name)
{
    Warning(std::string("Fixed function texture matrix '") + name + "' used; they don't do anything now");
}

std::string UpperCase(const char* text)
{
    std::string upper(text);
    // toupper is undefined for negative values, which a plain char can hold for bytes above 127,
    // hence the cast.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

int32_t ToInt(float value)
{
    return VozoreVar::StateValueToInt(value, INT32_MIN, INT32_MAX);
}

// Consumes text: the id must be looked up before the string is freed.
ParserValue Reference(char* text)
{
    ParserValue value{0.0f, FastPropertyName::FromString(text)};
    FreeShaderTempString(text);
    return value;
}

// Known names match without regard to case and become bits in flags, so HDR and Normal together
// give 16 | 8 = 24. Other texts are kept as written, in attributes.
void AddPropertyAttribute(const char* text)
{
    static const struct
    {
        const char* name;
        int flag;
    } kFlags[] = {{"HideInInspector", ParserProperty::kHideInInspector}, {"PerRendererData", ParserProperty::kPerRendererData},
                  {"NoScaleOffset", ParserProperty::kNoScaleOffset},     {"Normal", ParserProperty::kNormal},
                  {"HDR", ParserProperty::kHDR},                         {"Gamma", ParserProperty::kGamma},
                  {"sRGB", ParserProperty::kGamma}};
    for (const auto& f : kFlags)
    {
        if (strcasecmp(text, f.name) == 0)
        {
            property.flags |= f.flag;
            return;
        }
    }
    property.attributes.emplace_back(text);
}

void SetVector(float x, float y, float z, float w)
{
    vector[0] = x;
    vector[1] = y;
    vector[2] = z;
    vector[3] = w;
}

// Takes the numbers left by the last SetVector call, so that call has to come first.
void SetPropertyVector(int kind)
{
    property.kind = kind;
    for (int i = 0; i < 4; ++i)
        property.defaults[i] = vector[i];
}

namespace
{
// The few tag texts of one parse repeat in every block: their ids, by their exact bytes. Cleared
// at both ends of a parse, so no id outlives the table it came from.
struct TagText
{
    // A text of exactly 24 bytes fills the array without a terminator, so comparisons go by this
    // length.
    size_t length;
    char text[24];
    int32_t id;
};
TagText sTagTexts[8];
int sTagTextCount = 0;
int sTagTextNext = 0;

// Texts longer than 24 bytes bypass the table and are looked up each time.
int32_t TagID(const char* text)
{
    const size_t length = std::strlen(text);
    const bool cacheable = length <= sizeof(TagText::text);
    if (cacheable)
        for (int i = 0; i < sTagTextCount; ++i)
            if (sTagTexts[i].length == length && std::memcmp(sTagTexts[i].text, text, length) == 0)
                return sTagTexts[i].id;
    const int32_t id = VozoreVar::GetShaderTagID(std::string_view(text, length));
    if (cacheable)
    {
        // Fills the eight slots in order, then overwrites them in turn: the ninth new text lands
        // in slot 0, the tenth in slot 1.
        TagText& slot = sTagTexts[sTagTextCount < 8 ? sTagTextCount++ : (sTagTextNext++ & 7)];
        slot.length = length;
        std::memcpy(slot.text, text, length);
        slot.id = id;
    }
    return id;
}
}

void ForgetTagTexts()
{
    // Zeroing the counters is enough, since lookups stop at sTagTextCount and never see the old
    // entries.
    sTagTextCount = 0;
    sTagTextNext = 0;
}

// A repeated name keeps its place in the list and takes the newer value. Both strings are
// consumed.
void AddTag(char* name, char* value)
{
    const int32_t id = TagID(name);
    const int32_t valueId = TagID(value);
    bool found = false;
    for (auto& tag : tagList)
        if (tag.first == id)
        {
            tag.second = valueId;
            found = true;
            break;
        }
    if (!found)
        tagList.emplace_back(id, valueId);
    FreeShaderTempString(name);
    FreeShaderTempString(value);
}

void BindChannel(const char* sourceName, int target)
{
    const int source = GetShaderChannelFromName(sourceName);
    // Bind accepts whatever it is given, so the pair is tested here. Source 1 with target 1, for
    // instance, is reported and leaves the bindings untouched.
    if (!ParserChannelBindings::IsValidBinding(source, target))
    {
        gShaderParse.errors->Add(FormatString("Invalid channel binding (%d to %d)", source, target), 0, false, false);
        return;
    }
    Top().channels.Bind(source, target);
}

static void ClearSlots()
{
    for (ParserSubProgramList*& slot : sSlots)
    {
        DeleteParserSubProgramList(slot);
        slot = nullptr;
    }
}

// The pass inherits the enclosing render state through the pushed copy, but starts with no
// programs or texture stages.
void BeginPass()
{
    PushState();
    ClearSlots();
    stages.clear();
}

void EndPass()
{
    auto* pass = new VozoreVar::ParserPass();
    // The state is dropped just after: moved, not copied.
    pass->state = std::move(Top());
    // Read from pass->state because the top state has just been moved from. The next PushState
    // assigns over that emptied state in full.
    pass->name = pass->state.name;
    pass->stages = std::move(stages);
    stages.clear();
    for (int i = 0; i < kParserStageCount; ++i)
    {
        pass->programs[i] = sSlots[i];
        // The pass owns the list now; without this the next ClearSlots would delete it a second
        // time.
        sSlots[i] = nullptr;
    }
    passes.push_back(pass);
    PopState();
}

void BeginGrabPass()
{
    grabPass = new VozoreVar::ParserGrabPass();
}

void EndGrabPass()
{
    passes.push_back(grabPass);
    // Ownership went to passes, so Reset must not find the pointer here as well.
    grabPass = nullptr;
}

// Takes tags and LOD from the top state and then pops it, so a PushState must have opened the
// subshader.
void EndSubShader()
{
    auto* subShader = new ParserSubShader();
    subShader->tags = std::move(Top().tags);
    subShader->lod = Top().lod;
    subShader->passes = std::move(passes);
    passes.clear();
    gShaderParse.result->subShaders.push_back(subShader);
    PopState();
}

// Has to precede the sub-programs, because EndSubProgram appends to the list created here.
void BeginProgram()
{
    DeleteParserSubProgramList(sProgram);
    sProgram = new ParserSubProgramList();
}

// Maps "vp" to slot 1 through "dp" to slot 5. An unknown stage name is reported and its list
// deleted. A second program for a stage is also reported, but replaces the first. Either way
// sProgram no longer owns the list.
void EndProgram(const char* stageName)
{
    static const char* const kStages[] = {"vp", "fp", "gp", "hp", "dp"};
    int stageIndex = -1;
    for (int i = 0; i < 5; ++i)
        if (std::strcmp(stageName, kStages[i]) == 0)
            stageIndex = i + 1;
    if (stageIndex < 0)
    {
        gShaderParse.errors->Add("Shader program had errors", GetShaderScanLine(), false, false);
        DeleteParserSubProgramList(sProgram);
    }
    else
    {
        if (sSlots[stageIndex] != nullptr)
        {
            gShaderParse.errors->Add(FormatString("Shader program of type '%s' already exists", stageName), GetShaderScanLine(), false, false);
            DeleteParserSubProgramList(sSlots[stageIndex]);
        }
        sSlots[stageIndex] = sProgram;
    }
    sProgram = nullptr;
}

void BeginSubProgram(const char* api)
{
    // A block without an API name is kept for every device.
    sSkip = api != nullptr && SubProgramMatchesDeviceApi(gShaderParse.apiKind, api) != 0;
    delete subProgram;
    subProgram = sSkip ? nullptr : new ParserSubProgram();
}

void EndSubProgram()
{
    if (subProgram != nullptr)
        sProgram->push_back(subProgram);
    subProgram = nullptr;
    sSkip = false;
}

void SetSource(char* text)
{
    if (subProgram != nullptr)
    {
        // Stores the bytes up to the first zero, without the terminator; "abc" gives three bytes.
        // A later call replaces the earlier source.
        const size_t length = std::strlen(text);
        subProgram->source.assign(reinterpret_cast<const uint8_t*>(text), reinterpret_cast<const uint8_t*>(text) + length);
    }
    FreeShaderTempString(text);
}

// The record makes its own copy of the name, so the temporary string can be freed, and that
// happens for skipped blocks too.
void ValueParam(char* name, int kind, float index, int columns)
{
    if (subProgram != nullptr)
        subProgram->AddValueParam(name, kind, ToInt(index), columns);
    FreeShaderTempString(name);
}

void MatrixParam(char* name, int kind, float index, int rows)
{
    if (subProgram != nullptr)
        subProgram->AddMatrixParam(name, kind, ToInt(index), rows);
    FreeShaderTempString(name);
}

void TextureParam(char* name, int index, int sampler, int dimension)
{
    if (subProgram != nullptr)
        subProgram->textureParams.push_back(ParserTextureParam{name, index, sampler, dimension});
    FreeShaderTempString(name);
}

void AddKeyword(char* name)
{
    // Keywords of skipped blocks are not even looked up.
    if (subProgram != nullptr)
        subProgram->keywords.Enable(GetShaderKeywordIndex(name));
    FreeShaderTempString(name);
}

// Packs scale from bit 24, first in bits 16 to 23, third in 12 to 15, op in 8 to 11 and second in
// 0 to 7. Combiner(2, 1, 3, 5, 4) gives 0x02014305. Only the low four bits of op and third
// survive.
int32_t Combiner(int scale, int first, int op, int second, int third)
{
    return static_cast<int32_t>((static_cast<uint32_t>(scale) << 24) | (static_cast<uint32_t>(first & 0xFF) << 16) |
                                (static_cast<uint32_t>((op & 0xF) | ((third & 0xF) << 4)) << 8) | static_cast<uint32_t>(second & 0xFF));
}

// Sets bit 4 in the first and second sources and leaves the third alone: 0x02010301 becomes
// 0x02050305. Applying it twice changes nothing more.
int32_t AlphaForm(int32_t combiner)
{
    // The alpha form of a source is the same source with its alpha bit.
    return combiner | (4 << 16) | 4;
}

// Runs after successful and failed parses alike. Finished objects have already left these globals,
// so the deletes reach only pieces of blocks that never closed.
void Reset()
{
    ForgetTagTexts();
    ClearSlots();
    DeleteParserSubProgramList(sProgram);
    sProgram = nullptr;
    delete subProgram;
    subProgram = nullptr;
    sSkip = false;
    for (VozoreVar::ParserBasePass* pass : passes)
        delete pass;
    passes.clear();
    delete grabPass;
    grabPass = nullptr;
    stages.clear();
    // Swapping with a temporary also releases the memory, which clear() would keep.
    std::vector<std::pair<int32_t, int32_t>>().swap(tagList);
    property = ParserProperty();
}
}

// Zero means keep the block. The device's name only has to occur somewhere in api, so for kind 2
// "d3d11_9x" is kept and "d3d9" is skipped.
int SubProgramMatchesDeviceApi(int apiKind, const char* api)
{
    if (api == nullptr)
        return 0;
    const char* wanted = nullptr;
    switch (apiKind)
    {
        case 0: wanted = "opengl"; break;
        case 1: wanted = "d3d9"; break;
        case 2: wanted = "d3d11"; break;
        case 3: wanted = "ps3"; break;
        case 6: wanted = "xbox360"; break;
        case 12: wanted = "psp2"; break;
        case 13: wanted = "ps4"; break;
        case 14: wanted = "xboxone"; break;
        case 8:
        case 11:
        case 17:
        {
            const GraphicsCapabilities& caps = GetGraphicsCaps();
            // One matching name is enough. Null entries are passed over, and with no names listed
            // every named block is skipped.
            for (int i = 0; i < caps.gles.shaderAPINameCount && i < 10; ++i)
                if (caps.gles.shaderAPINames[i] != nullptr && std::strstr(api, caps.gles.shaderAPINames[i]) != nullptr)
                    return 0;
            return 1;
        }
        // Kinds without a name of their own, kShaderApiNull among them, keep every block.
        default: return 0;
    }
    return std::strstr(api, wanted) != nullptr ? 0 : 1;
}

ParserShader* ParseShaderText(const char* text, size_t length, int apiKind, VozoreVar::ShaderErrors& errors)
{
    // Steps over a UTF-8 byte order mark. The length test comes first so that all three bytes can
    // be read.
    if (length > 2 && static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB &&
        static_cast<unsigned char>(text[2]) == 0xBF)
    {
        text += 3;
        length -= 3;
    }
    // The scanner counts its buffer in an int.
    if (length > 0x7FFFFFF0u)
    {
        errors.Add("Parse error: shader text too long", 0, false, false);
        return nullptr;
    }
    std::vector<ParserShaderState> states;
    // Shader, subshader, pass and a state block inside it, with room to spare.
    states.reserve(8);
    states.emplace_back();
    // Literal refs of -1 and the fog property names come from Reset; the struct's fields have no
    // initialisers for them.
    states.back().Reset();

    VozoreVar::SetCurrentShaderName(std::string());
    ShaderParse::ForgetTagTexts();
    auto* result = new ParserShader();
    StackAllocator strings(0x8000, "ALLOC_TEMP_STRINGS");
    gShaderParse.result = result;
    gShaderParse.errors = &errors;
    gShaderParse.strings = &strings;
    gShaderParse.states = &states;
    gShaderParse.depth = 0;
    gShaderParse.apiKind = apiKind;

    BeginShaderTextScan(text, length);
    const int status = ParseShaderTokens();
    EndShaderTextScan();
    ShaderParse::Reset();

    // Drops the pointers to states and strings before those locals are destroyed. From here on
    // FreeShaderTempString does nothing.
    gShaderParse = ShaderParseContext();
    // A failed parse deletes the partial tree with all it owns. Errors added by BindChannel or
    // EndProgram are not consulted here, so a non-null result does not mean that errors is empty.
    if (status != 0)
    {
        delete result;
        return nullptr;
    }
    return result;
}
