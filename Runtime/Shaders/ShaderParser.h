#pragma once

#include <cstddef>

#include "Runtime/Shaders/ShaderParserTypes.h"

// Device API kinds that decide which named sub-program blocks a parse keeps.
enum ShaderDeviceApiKind : int
{
    kShaderApiOpenGL = 0,
    kShaderApiD3D9 = 1,
    kShaderApiD3D11 = 2,
    kShaderApiGLES20 = 8,
    kShaderApiGLES3 = 11,
    kShaderApiGLCore = 17,
    kShaderApiNull = 4,
};

// Scans and parses one shader text; null after a syntax error (the messages are in errors).
// Not re-entrant: one parse at a time.
ParserShader* ParseShaderText(const char* text, size_t length, int apiKind, VozoreVar::ShaderErrors& errors);

// 1 when a sub-program block named api belongs to another graphics API and is skipped.
int SubProgramMatchesDeviceApi(int apiKind, const char* api);
