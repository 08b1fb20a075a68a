#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Graphics/ShaderKeywords.h"
#include "Runtime/Shaders/VozoreVarShader.h"
#include "Runtime/Utilities/dynamic_array.h"

// The parse result of one shader text: what the language wrote, before conversion into the
// runtime shader.

// A literal (ref -1) or a reference to a material property (ref = its name id, value 0).
struct ParserValue
{
    float val;
    int32_t ref;

    static ParserValue Literal(float v) { return ParserValue{v, -1}; }
};

struct ParserColorValue
{
    ParserValue r, g, b, a;
    int32_t ref;  // the whole colour as one property, or -1

    static ParserColorValue Literal(float r, float g, float b, float a)
    {
        return ParserColorValue{ParserValue::Literal(r), ParserValue::Literal(g), ParserValue::Literal(b), ParserValue::Literal(a), -1};
    }
};

// Source channel per target slot (0 vertex, 1 colour, 2 normal, 3 texcoord, 4-11 texcoord0-7,
// 12-27 attr0-15), -1 unbound.
struct ParserChannelBindings
{
    static constexpr int kTargetCount = 28;
    int32_t source[kTargetCount];
    uint32_t targetMask;
    uint32_t sourceMask;

    ParserChannelBindings() { Clear(); }
    void Clear()
    {
        for (int32_t& s : source)
            s = -1;
        targetMask = 0;
        sourceMask = 0;
    }
    // No validity check: targets outside 0-27 only set the source bit.
    void Bind(int sourceChannel, int target)
    {
        if (target >= 0 && target < kTargetCount)
        {
            source[target] = sourceChannel;
            targetMask |= 1u << target;
        }
        if (sourceChannel >= 0 && sourceChannel < 32)
            sourceMask |= 1u << sourceChannel;
    }
    // The pairs the fixed vertex inputs allow.
    static bool IsValidBinding(int sourceChannel, int target);
};

struct ParserStencilOp
{
    ParserValue pass, fail, zFail, comp;
};

// The render state that commands write; nested blocks work on a copy of the enclosing one.
struct ParserShaderState
{
    std::string name;
    ParserValue zTest;
    ParserValue zWrite;
    int32_t alphaTest;
    ParserValue alphaTestRef;
    ParserValue shininess;
    ParserValue cull;
    ParserValue offsetFactor;
    ParserValue offsetUnits;
    bool lighting;
    ParserValue alphaToMask;
    ParserValue srcBlend, destBlend, srcBlendAlpha, destBlendAlpha;
    ParserValue blendOp, blendOpAlpha;
    ParserValue colorMask;
    ParserColorValue color, diffuse, ambient, specular, emission;
    bool separateSpecular;
    ParserStencilOp stencilOp, stencilOpFront, stencilOpBack;
    ParserValue stencilReadMask, stencilWriteMask, stencilRef;
    ParserValue fogStart, fogEnd, fogDensity;
    ParserColorValue fogColor;
    int32_t fogMode;
    int32_t gpuProgramID;
    int32_t colorMaterial;
    ParserChannelBindings channels;
    VozoreVar::TagMap tags;
    int32_t lod;

    // The outermost block's values.
    void Reset();
};

struct ParserProperty
{
    enum Kind : int32_t
    {
        kColor = 0,
        kVector = 1,
        kFloat = 2,
        kRange = 3,
        kTexture = 4
    };
    enum Flags : int32_t
    {
        kHideInInspector = 1,
        kPerRendererData = 2,
        kNoScaleOffset = 4,
        kNormal = 8,
        kHDR = 16,
        kGamma = 32
    };
    std::string name;
    std::string description;
    std::vector<std::string> attributes;
    int32_t kind = kColor;
    int32_t flags = 0;
    float defaults[4] = {0, 0, 0, 0};
    std::string defaultTexture;
    int32_t textureDimension = 5;
};

struct ParserTextureStage
{
    int32_t texture = -1;
    int32_t colorCombiner;
    int32_t alphaCombiner;
    ParserColorValue constantColor = ParserColorValue::Literal(0, 0, 0, 0);
    bool hasConstantColor = false;
    bool lightmapMatrix = false;

    ParserTextureStage();
};

enum ParserValueKind : int32_t
{
    kParserValueFloat = 0,
    kParserValueInt = 1,
    kParserValueBool = 2,
    kParserValueHalf = 3,
    kParserValueShort = 4
};

struct ParserValueParam
{
    std::string name;
    int32_t kind;
    int32_t index;
    int32_t columns;
};
struct ParserMatrixParam
{
    std::string name;
    int32_t kind;
    int32_t index;
    int32_t rows;
};
struct ParserTextureParam
{
    std::string name;
    int32_t index;
    int32_t samplerIndex;
    int32_t dimension;
};
struct ParserBufferParam
{
    std::string name;
    int32_t index;
};
struct ParserConstantBuffer
{
    std::string name;
    int32_t size;
    std::vector<ParserMatrixParam> matrixParams;
    std::vector<ParserValueParam> valueParams;
};
struct ParserConstantBufferBinding
{
    std::string name;
    int32_t index;
};

// One compiled or written program of one stage, from the text or from a stored blob.
struct ParserSubProgram
{
    int32_t gpuProgramType = 0;
    dynamic_array<uint8_t> source;
    int32_t gpuProgramIndex = -1;
    ParserChannelBindings channels;
    ShaderKeywordSet keywords;
    std::vector<ParserValueParam> valueParams;
    std::vector<ParserMatrixParam> matrixParams;
    std::vector<ParserTextureParam> textureParams;
    std::vector<ParserBufferParam> bufferParams;
    std::vector<ParserConstantBuffer> constantBuffers;
    std::vector<ParserConstantBufferBinding> constantBufferBindings;

    ParserSubProgram();

    // Value and matrix parameters go into the newest constant buffer once there is one.
    void AddValueParam(const std::string& name, int kind, int index, int columns);
    void AddMatrixParam(const std::string& name, int kind, int index, int rows);
};
// The stored-blob reader's name for the record.
typedef ParserSubProgram GpuProgramBinaryData;

typedef std::vector<ParserSubProgram*> ParserSubProgramList;

enum ParserProgramStage
{
    kParserStageNone = 0,
    kParserStageVertex = 1,
    kParserStageFragment = 2,
    kParserStageGeometry = 3,
    kParserStageHull = 4,
    kParserStageDomain = 5,
    kParserStageCount = 6
};

namespace VozoreVar
{
class ParserBasePass
{
public:
    explicit ParserBasePass(int kind) : m_Kind(kind) {}
    virtual ~ParserBasePass() = default;
    ParserBasePass(const ParserBasePass&) = delete;
    ParserBasePass& operator=(const ParserBasePass&) = delete;
    int GetKind() const { return m_Kind; }

private:
    int32_t m_Kind;
};

class ParserPass : public ParserBasePass
{
public:
    ParserPass() : ParserBasePass(0) {}
    ~ParserPass() override;

    std::string name;
    ParserShaderState state;  // the block the pass was built in (name, tags and LOD included)
    std::vector<ParserTextureStage> stages;
    ParserSubProgramList* programs[kParserStageCount] = {};
};

class ParserUsePass : public ParserBasePass
{
public:
    explicit ParserUsePass(const std::string& ref) : ParserBasePass(1), reference(ref) {}
    std::string reference;  // shader name "/" pass name
};

class ParserGrabPass : public ParserBasePass
{
public:
    ParserGrabPass() : ParserBasePass(2) {}
    std::string name;
    std::string textureName;
    TagMap tags;
};
}

struct ParserSubShader
{
    std::vector<VozoreVar::ParserBasePass*> passes;
    VozoreVar::TagMap tags;
    int32_t lod = 0;

    ParserSubShader() = default;
    ~ParserSubShader();
    ParserSubShader(const ParserSubShader&) = delete;
    ParserSubShader& operator=(const ParserSubShader&) = delete;
};

struct ParserShader
{
    std::vector<ParserProperty> properties;
    std::vector<ParserSubShader*> subShaders;
    std::string name;
    std::string customEditorName;
    std::string fallbackName;
    std::vector<std::pair<std::string, std::string>> dependencies;
    bool fallbackOff = false;

    ParserShader() = default;
    ~ParserShader();
    ParserShader(const ParserShader&) = delete;
    ParserShader& operator=(const ParserShader&) = delete;
};

void DeleteParserSubProgramList(ParserSubProgramList* list);
