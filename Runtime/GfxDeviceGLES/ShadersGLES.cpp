/*
 * Creates, checks and deletes GL shaders and programs for the rest of the device code. Compiling
 * and linking only issue the GL calls; a caller learns the result from the matching check
 * function, which reports a failure and deletes the object. Names are passed to the checks and
 * deletes by reference, so the caller's copy is marked as gone and a repeated delete does nothing.
 * Deleting the current program also resets the tracked state in the wrapper.
 */
#include "Runtime/GfxDeviceGLES/ShadersGLES.h"

#include <string>
#include <vector>

#include "Runtime/GfxDeviceGLES/EnumTablesGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
// Indexed by stage number, so the order must match the one ShaderStageGLES takes.
const char* const kStageTitles[6] = {"vertex shader",
                                     "tessellation control shader",
                                     "tessellation evaluation shader",
                                     "geometry evaluation shader",
                                     "fragment evaluation shader",
                                     "compute evaluation shader"};

bool IsName(GLuint name) { return name != 0 && name != kUnknownNameGLES; }
}

GLuint CompileShaderGLES(ApiWrapperGLES& api, int stage, const char* source)
{
    // An unknown stage number gives 0, which CreateProgramWithShadersGLES skips when attaching.
    if (ShaderStageGLES(stage) == kNoGLEnumGLES)
        return 0;
    const GLuint shader = api.glCreateShader(ShaderStageGLES(stage));
    // The null length array tells GL that the source ends at its terminating zero.
    api.glShaderSource(shader, 1, &source, nullptr);
    api.glCompileShader(shader);
    return shader;
}

bool CheckShaderGLES(ApiWrapperGLES& api, GLuint& shader)
{
    GLint status = 0;
    api.glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == 1)
        return true;

    GLint logLength = 0;
    api.glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &logLength);
    if (logLength == 0)
    {
        LogDebugMessage("GLSL compilation failed, no infolog provided", 0, "", 0, kLogError, 0, 0);
    }
    else
    {
        // The extra zeroed character keeps the text terminated even if the driver writes nothing.
        std::vector<char> log(static_cast<size_t>(logLength) + 1, '\0');
        api.glGetShaderInfoLog(shader, logLength, nullptr, log.data());
        GLint sourceLength = 0;
        api.glGetShaderiv(shader, GL_SHADER_SOURCE_LENGTH, &sourceLength);
        if (sourceLength >= 1)
        {
            std::vector<char> source(static_cast<size_t>(sourceLength) + 1, '\0');
            api.glGetShaderSource(shader, sourceLength, nullptr, source.data());
            GLint type = 0;
            api.glGetShaderiv(shader, GL_SHADER_TYPE, &type);
            const char* title = "";
            for (int stage = 0; stage < 6; ++stage)
            {
                // GL hands back its own enum for the shader type, so the stage is found by trying
                // all six; without a match the title stays empty.
                if (ShaderStageGLES(stage) == static_cast<GLenum>(type))
                    title = kStageTitles[stage];
            }
            ConsolePrintf("-------- Shader compilation failed\n");
            PrintLongText(source.data());
            ConsolePrintf("-------- failed compiling:\n");
            PrintLongText(title);
            // The driver's own words say what is wrong.
            PrintLongText(log.data());
        }
    }
    DeleteShaderGLES(api, shader);
    return false;
}

void DeleteShaderGLES(ApiWrapperGLES& api, GLuint& shader)
{
    if (!IsName(shader))
        return;
    api.glDeleteShader(shader);
    shader = kUnknownNameGLES;
}

GLuint CreateProgramGLES(ApiWrapperGLES& api) { return api.glCreateProgram(); }

GLuint CreateProgramWithShadersGLES(ApiWrapperGLES& api, GLuint vertex, GLuint tessControl, GLuint tessEvaluation, GLuint geometry,
                                    GLuint fragment)
{
    const GLuint program = api.glCreateProgram();
    // The hint has to be set before linking, because it takes effect at the next link.
    if (GetGraphicsCaps().gles.retrieveProgramBinaries)
        api.glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, 1);
    for (GLuint shader : {vertex, tessControl, tessEvaluation, geometry, fragment})
    {
        // Only 0 is skipped here. A name left at all bits by a failed check would reach GL, so
        // callers must stop after a failure.
        if (shader != 0)
            api.glAttachShader(program, shader);
    }
    return program;
}

GLuint CreateComputeProgramGLES(ApiWrapperGLES& api, GLuint computeShader)
{
    const GLuint program = api.glCreateProgram();
    api.glAttachShader(program, computeShader);
    // Linked at once but not checked; the caller still has to run CheckProgramGLES.
    api.glLinkProgram(program);
    return program;
}

void LinkProgramGLES(ApiWrapperGLES& api, GLuint program) { api.glLinkProgram(program); }

bool CheckProgramGLES(ApiWrapperGLES& api, GLuint& program)
{
    GLint status = 0;
    api.glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status == 1)
        return true;
    GLint logLength = 0;
    api.glGetProgramiv(program, GL_INFO_LOG_LENGTH, &logLength);
    if (logLength != 0)
    {
        std::vector<char> log(static_cast<size_t>(logLength) + 1, '\0');
        api.glGetProgramInfoLog(program, logLength, nullptr, log.data());
        const std::string message = std::string("-------- GLSL link error: ") + log.data() + "\n\n";
        LogDebugMessage(message.c_str(), 0, "", 0, kLogError, 0, 0);
    }
    else
    {
        LogDebugMessage("-------- GLSL link failed, no info log provided.", 0, "", 0, kLogError, 0, 0);
    }
    DeleteProgramGLES(api, program);
    return false;
}

void DeleteProgramGLES(ApiWrapperGLES& api, GLuint& program)
{
    if (!IsName(program))
        return;
    // GL keeps a deleted program alive while it is current, so it is unbound first. Clearing the
    // tracked name also prevents a later program that receives the same number from being taken
    // for the current one.
    if (api.state.program == program)
    {
        api.state.program = 0;
        api.state.programUsesTessellation = false;
        api.glUseProgram(0);
    }
    api.glDeleteProgram(program);
    program = kUnknownNameGLES;
}
