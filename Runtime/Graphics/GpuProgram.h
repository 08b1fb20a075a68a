#pragma once

#include <cstddef>
#include <cstdint>

class GpuProgramParameters;
struct VertexChannelBindings;

// Program types stored with every sub-program.
enum GpuProgramType
{
    kShaderGpuProgramUnknown = 0,
    kShaderGpuProgramNone = 1,
    kShaderGpuProgramGLES31AEP = 2,
    kShaderGpuProgramGLES31 = 3,
    kShaderGpuProgramGLES3 = 4,
    kShaderGpuProgramGLES = 5,
    kShaderGpuProgramGLCore32 = 6,
    kShaderGpuProgramGLCore41 = 7,
    kShaderGpuProgramGLCore43 = 8,
    kShaderGpuProgramMetalVS = 23,
    kShaderGpuProgramMetalFS = 24,
    kShaderGpuProgramTypeCount = 25,
};

// Base of the device programs.
class GpuProgram
{
public:
    GpuProgram() = default;
    virtual ~GpuProgram() {}
    GpuProgram(const GpuProgram&) = delete;
    GpuProgram& operator=(const GpuProgram&) = delete;

    // Applies a value block to the program.
    virtual void ApplyValues(const uint8_t* values) = 0;
    virtual bool IsSupported() const { return m_NotSupported == 0; }

    int32_t GetImplementationKind() const { return m_ImplementationKind; }

protected:
    int32_t m_ImplementationKind = -1;
    uint8_t m_NotSupported = 0;
    uint8_t m_SecondFlag = 0;
    int32_t m_SubclassValue = 0;
};

// What creating a program hands back to the shader code; owns what it holds.
struct CreateGpuProgramOutput
{
    CreateGpuProgramOutput() = default;
    ~CreateGpuProgramOutput();
    CreateGpuProgramOutput(const CreateGpuProgramOutput&) = delete;
    CreateGpuProgramOutput& operator=(const CreateGpuProgramOutput&) = delete;

    GpuProgramParameters* CreateParameters();
    VertexChannelBindings* CreateChannelBindings();

    GpuProgramParameters* parameters = nullptr;
    VertexChannelBindings* channelBindings = nullptr;
    int32_t subProgramValue = 0;
    const char* shaderName = "<unknown>";
};

// Program classes of the device modules; an empty slot makes no program.
typedef GpuProgram* (*CreateGlslGpuProgramFunc)(int kind, const char* source, size_t length, CreateGpuProgramOutput& output);
typedef GpuProgram* (*CreateMetalGpuProgramFunc)(int type, const char* source, size_t length);
void SetGlslGpuProgramFactory(CreateGlslGpuProgramFunc factory);
void SetMetalGpuProgramFactory(CreateMetalGpuProgramFunc factory);
GpuProgram* CreateGlslGpuProgramGLES(int kind, const char* source, size_t length, CreateGpuProgramOutput& output);
GpuProgram* CreateGpuProgramMetal(int type, const char* source, size_t length);

// A program for the type on the real device, or null.
GpuProgram* CreateGpuProgram(int type, const char* source, size_t length, CreateGpuProgramOutput& output);
// 1 when sub-programs of the type must be skipped on the current device.
int IsGpuProgramTypeUnsupported(int type);
