#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Shaders/ShaderParserTypes.h"

class StackAllocator;

// What the generated scanner and parser share with the parse entry. One parse at a time.

// The value of the last token: a keyword's code, a number, or a text in the temporary strings.
union ShaderTokenValue
{
    int32_t code;
    float number;
    char* text;
};

void BeginShaderTextScan(const char* text, size_t length);
int NextShaderToken();
void EndShaderTextScan();
extern ShaderTokenValue gShaderTokenValue;
// The scanner's current line, read by every message of the parse.
int GetShaderScanLine();

// 0 success, 1 syntax error, 2 stack exhausted.
int ParseShaderTokens();
void ReportShaderParseError(const char* message);

// Installed by the parse entry for the length of one parse.
struct ShaderParseContext
{
    ParserShader* result = nullptr;
    VozoreVar::ShaderErrors* errors = nullptr;
    StackAllocator* strings = nullptr;
    // A vector held in reserve: a deque would take and give back a block for every block entered.
    std::vector<ParserShaderState>* states = nullptr;
    int apiKind = -1;
    // The top block's index in states; the slots above it are kept for the next pushes.
    size_t depth = 0;
};
extern ShaderParseContext gShaderParse;

// A copy of length bytes and a zero in the temporary strings.
char* CopyShaderTempString(const char* text, size_t length);
void FreeShaderTempString(char* text);
