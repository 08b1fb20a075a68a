#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Shaders/Parser/ShaderParserInternal.h"
#include "Runtime/Shaders/ShaderParserTypes.h"

// Combiner operations of a texture stage, in the operation byte's low nibble.
enum ShaderCombineOp : int32_t
{
    kCombineReplace = 0,
    kCombineModulate = 1,
    kCombineAdd = 2,
    kCombineSubtract = 3,
    kCombineLerp = 4,
    kCombineMultiplyAdd = 5,
};

// What the grammar's actions build between rules. One parse at a time.
namespace ShaderParse
{
extern ParserProperty property;
extern ParserColorValue color;
extern float vector[4];
// The entries of one tags block, each name once (a later entry replaces the value).
extern std::vector<std::pair<int32_t, int32_t>> tagList;
extern std::vector<VozoreVar::ParserBasePass*> passes;
extern VozoreVar::ParserGrabPass* grabPass;
extern ParserTextureStage stage;
extern std::vector<ParserTextureStage> stages;
extern ParserSubProgram* subProgram;

inline ParserShaderState& Top()
{
    return (*gShaderParse.states)[gShaderParse.depth];
}
// The block under the top one.
inline ParserShaderState& Outer()
{
    return (*gShaderParse.states)[gShaderParse.depth - 1];
}
void PushState();
void PopState();
void PopMaterial();
void PopFog();
void PopStencil();

void Warning(const std::string& message);
void MatrixWarning(const char* name);
std::string UpperCase(const char* text);
// Numbers written as integers: truncated, saturating at the int range (NaN gives 0).
int32_t ToInt(float value);
// A written count as an integer, or fallback when it is negative.
inline int32_t CountOr(float value, int32_t fallback)
{
    const int32_t count = ToInt(value);
    return count < 0 ? fallback : count;
}
// (0, id of name); frees the text.
ParserValue Reference(char* text);

void AddPropertyAttribute(const char* text);
void SetVector(float x, float y, float z, float w);
void SetPropertyVector(int kind);

// Each frees its texts.
void AddTag(char* name, char* value);
// Drops the tag ids remembered by their texts.
void ForgetTagTexts();
void BindChannel(const char* sourceName, int target);

void BeginPass();
void EndPass();
void BeginGrabPass();
void EndGrabPass();
void EndSubShader();

void BeginProgram();
void EndProgram(const char* stage);
void BeginSubProgram(const char* api);
void EndSubProgram();
void SetSource(char* text);
void ValueParam(char* name, int kind, float index, int columns);
void MatrixParam(char* name, int kind, float index, int rows);
void TextureParam(char* name, int index, int sampler, int dimension);
void AddKeyword(char* name);

int32_t Combiner(int scale, int first, int op, int second, int third);
int32_t AlphaForm(int32_t combiner);

// Deletes what a stopped parse left half built; clears every global.
void Reset();
}
