#pragma once

#include "Runtime/GfxDeviceGLES/ApiWrapperGLES.h"

// Shader stages: 0 vertex, 1 tessellation control, 2 tessellation evaluation, 3 geometry,
// 4 fragment, 5 compute. Shader and program names of 0 or all bits set mean no object; every
// delete leaves the caller's name at all bits set.

GLuint CompileShaderGLES(ApiWrapperGLES& api, int stage, const char* source);
// True when the shader compiled; otherwise reports the failure (source, stage and driver log on
// the console) and deletes the shader.
bool CheckShaderGLES(ApiWrapperGLES& api, GLuint& shader);
void DeleteShaderGLES(ApiWrapperGLES& api, GLuint& shader);
GLuint CreateProgramGLES(ApiWrapperGLES& api);
// Attaches every shader that is not 0; the program is not linked.
GLuint CreateProgramWithShadersGLES(ApiWrapperGLES& api, GLuint vertex, GLuint tessControl, GLuint tessEvaluation, GLuint geometry,
                                    GLuint fragment);
GLuint CreateComputeProgramGLES(ApiWrapperGLES& api, GLuint computeShader);
void LinkProgramGLES(ApiWrapperGLES& api, GLuint program);
// True when the program linked; otherwise logs the link error and deletes the program.
bool CheckProgramGLES(ApiWrapperGLES& api, GLuint& program);
void DeleteProgramGLES(ApiWrapperGLES& api, GLuint& program);
