#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Runtime/GfxDeviceGLES/ApiWrapperGLES.h"
#include "Runtime/Graphics/GpuProgram.h"

struct CreateGpuProgramOutput;
struct VertexChannelBindings;

// The last value sent to each uniform location of one program, so that unchanged values make no
// GL call. Slots start with every bit set: the first value always reaches GL.
struct UniformCacheGLES
{
    uint32_t count = 0;
    uint32_t* slots = nullptr;  // four 32-bit values per location
};
void CreateUniformCacheGLES(UniformCacheGLES& cache, const GpuProgramParameters& parameters);
void ReleaseUniformCacheGLES(UniformCacheGLES& cache);
// Sends `components` (1-4) values at the location unless the slot holds the same bits. Value
// types: 0 float; 1 int and 2 bool get the values truncated to integers; 5 unsigned likewise,
// through the unsigned entry (the signed one is an invalid operation on unsigned uniforms).
void SetUniformCachedGLES(ApiWrapperGLES& api, UniformCacheGLES& cache, int components, int valueType, int location, const float* values);

// Stage sources of one text that carries every stage in "#ifdef <STAGE>" sections.
struct ProgramSourcesGLES
{
    std::string vertex, fragment, geometry, hull, domain;
};
ProgramSourcesGLES SplitProgramSourceGLES(const char* text, size_t length);

// Geometry-stage input topologies in the engine's numbering.
enum : int
{
    kGeometryInputTriangles = 0,
    kGeometryInputTriangleStrip = 1,
    kGeometryInputLines = 3,
    kGeometryInputLineStrip = 4,
    kGeometryInputPoints = 5,
};

// The GPU program of the GLES device: one GL program linked from a GLSL text holding all stages.
// Failure shows only as IsSupported() answering false.
class GlslGpuProgramGLES : public GpuProgram
{
public:
    static constexpr int kKind = 6;

    GlslGpuProgramGLES(const char* source, size_t length, CreateGpuProgramOutput& holder);
    ~GlslGpuProgramGLES() override;
    void ApplyValues(const uint8_t*) override {}

    GLuint GetGLProgram() const { return m_Program; }
    bool HasGeometryStage() const { return m_HasGeometryStage; }
    bool HasTessControlStage() const { return m_HasTessControlStage; }
    bool HasTessEvalStage() const { return m_HasTessEvalStage; }
    bool UsesTessellation() const { return m_HasTessControlStage || m_HasTessEvalStage; }
    int GetGeometryInputTopology() const { return m_GeometryInputTopology; }
    int GetPatchVertices() const { return m_PatchVertices; }
    // Shader names: 1 vertex, 2 fragment, 3 geometry, 4 tessellation control, 5 evaluation.
    GLuint GetShader(int index) const { return m_Shaders[index]; }
    UniformCacheGLES& GetUniformCache() { return m_UniformCache; }

private:
    friend bool CompileAndLinkProgramGLES(ApiWrapperGLES&, GlslGpuProgramGLES&, const std::string&, const std::string&, const std::string&,
                                          const std::string&, const std::string&, VertexChannelBindings&);

    UniformCacheGLES m_UniformCache;
    GLuint m_Shaders[6] = {0, 0, 0, 0, 0, 0};
    bool m_Linked = false;
    bool m_LinkedSecond = false;
    bool m_HasGeometryStage = false;
    bool m_HasTessControlStage = false;
    bool m_HasTessEvalStage = false;
    GLuint m_Program = 0;
    int32_t m_GeometryInputTopology = 0;
    int32_t m_PatchVertices = 0;
};

bool BuildProgramFromSourceGLES(ApiWrapperGLES& api, GlslGpuProgramGLES& program, const char* text, size_t length,
                                VertexChannelBindings& bindings);
bool CompileAndLinkProgramGLES(ApiWrapperGLES& api, GlslGpuProgramGLES& program, const std::string& vertex, const std::string& fragment,
                               const std::string& geometry, const std::string& hull, const std::string& domain,
                               VertexChannelBindings& bindings);
// At ES 2.0 a fragment source without a float precision gets the default one after its
// preprocessor head.
GLuint CompileFragmentShaderGLES(ApiWrapperGLES& api, const std::string& source);
std::string PrepareFragmentSourceGLES(const std::string& source);
// Fixed attribute locations by the names the vertex source uses; false when a location is past
// the context's attribute count.
bool BindVertexAttributesGLES(ApiWrapperGLES& api, const std::string& vertexSource, VertexChannelBindings& bindings, GLuint program);

// The program factory of the device (registered for the GLSL program types).
GpuProgram* CreateGlslGpuProgram(int kind, const char* source, size_t length, CreateGpuProgramOutput& output);
