#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/GfxDeviceGLES/ApiWrapperGLES.h"

class GpuProgramParameters;
class GlslGpuProgramGLES;

// The parameter layout of a linked GLSL program comes from what GL reports about it.

// The engine name a built-in uniform of the GLSL text is registered under, or null.
const char* MapBuiltinUniformNameGLES(const char* name);

// Right after linking: enumerates the program into the layout, announces its constant buffers to
// the device and makes the layout ready. nameSet (may be null) collects the names it uses.
void FinishProgramParametersGLES(GlslGpuProgramGLES& program, GLuint glProgram, GpuProgramParameters& parameters, std::vector<int>* nameSet);
void FillParametersFromProgramGLES(ApiWrapperGLES& api, GLuint glProgram, GpuProgramParameters& parameters, std::vector<int>* nameSet);

// One uniform of GL type family `type` (0 float, 1 int, 2 bool, 5 unsigned); arrays are expanded
// into one entry per element. nameBuffer holds the reported name, cut at digitPos for the base.
void AddVectorUniformGLES(ApiWrapperGLES& api, GpuProgramParameters& parameters, int type, GLuint glProgram, int columns, int index,
                          int count, int bufferIndex, const char* registeredName, char* nameBuffer, int digitPos, std::vector<int>* nameSet);
void AddMatrixUniformGLES(ApiWrapperGLES& api, GpuProgramParameters& parameters, GLuint glProgram, int rows, int columns, int index,
                          int count, int bufferIndex, const char* registeredName, char* nameBuffer, int digitPos, std::vector<int>* nameSet);

// Writes a value block (as the shared parameter code prepares it) into the program: plain
// uniforms through the program's value cache, members of uniform blocks into the device's
// constant-buffer table. Answers the position after the value lists (the texture section).
const uint8_t* ApplyProgramValuesGLES(GlslGpuProgramGLES& program, const GpuProgramParameters& parameters, const uint8_t* values);
