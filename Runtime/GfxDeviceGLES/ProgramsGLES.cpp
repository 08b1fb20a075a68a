/*
 * Builds one linked GL program from a GLSL text that holds several stages, and remembers the
 * uniform values last sent to it. The constructor of GlslGpuProgramGLES drives the build: the text
 * is split by stage, the stages are compiled and checked, attribute locations are bound, the
 * program is linked and its parameters are read back. The order matters, because attribute
 * locations take effect at linking and the value cache is sized from the finished parameter
 * layout. A failed build comes back as false to the constructor, which then leaves the program
 * marked as not supported.
 */
#include "Runtime/GfxDeviceGLES/ProgramsGLES.h"

#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDeviceGLES/ProgramParamsGLES.h"
#include "Runtime/GfxDeviceGLES/ShadersGLES.h"
#include "Runtime/Graphics/BuiltinShaderParams.h"
#include "Runtime/Graphics/GfxDeviceTypes.h"
#include "Runtime/Graphics/GlslUtilities.h"
#include "Runtime/Graphics/GpuProgramParameters.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Graphics/VertexChannelLayout.h"
#include "Runtime/Utilities/Word.h"

// --- Uniform value cache ---

void CreateUniformCacheGLES(UniformCacheGLES& cache, const GpuProgramParameters& parameters)
{
    // Releasing first lets an existing cache be rebuilt without losing its old block, so the
    // struct passed in must hold valid fields or its initial zeros.
    ReleaseUniformCacheGLES(cache);
    int32_t largest = -1;
    for (const GpuProgramParameters::ValueParameter& p : parameters.GetValueParams())
    {
        // Single vectors get slots; matrices and arrays do not raise the count. With such
        // parameters at indices 0, 3 and 7, largest ends at 7 and the cache gets 8 slots, or 128
        // bytes. With none, largest stays -1, the count is 0 and no memory is taken.
        if (p.rowCount == 1 && p.arraySize == 1 && p.index > largest)
            largest = p.index;
    }
    cache.count = static_cast<uint32_t>(largest + 1);
    if (cache.count == 0)
        return;
    const size_t bytes = static_cast<size_t>(cache.count) * 16;
    cache.slots = static_cast<uint32_t*>(PALVO_MALLOC_ALIGNED(kMemShader, bytes, 16));
    std::memset(cache.slots, 0xFF, bytes);
}

void ReleaseUniformCacheGLES(UniformCacheGLES& cache)
{
    if (cache.slots != nullptr)
        PALVO_FREE(kMemShader, cache.slots);
    // With both fields cleared, a second release does nothing and every location counts as being
    // past the cache.
    cache.slots = nullptr;
    cache.count = 0;
}

// The float and signed calls write to the program current in GL, and the unsigned ones name
// api.state.program. The cache passed in must therefore belong to the current program, or values
// would be skipped by comparing with another program's state.
void SetUniformCachedGLES(ApiWrapperGLES& api, UniformCacheGLES& cache, int components, int valueType, int location, const float* values)
{
    if (components < 1 || components > 4 || location < 0)
        return;
    // A location past the last slot is still valid; its value is simply sent on every call.
    if (static_cast<uint32_t>(location) < cache.count)
    {
        uint32_t* slot = cache.slots + static_cast<size_t>(location) * 4;
        const size_t bytes = static_cast<size_t>(components) * 4;
        // Bits are compared, not numbers, so 0.0 after -0.0 is sent again. The comparison covers
        // just the components given: a two-component value checks and stores 8 bytes and leaves
        // the other 8 of the slot alone.
        if (std::memcmp(slot, values, bytes) == 0)
            return;
        std::memcpy(slot, values, bytes);
    }
    if (valueType == 5)
    {
        if (api.glProgramUniform1uiv == nullptr)
            return;
        GLuint v[4];
        // Going through a signed 64-bit integer keeps the full unsigned range: 3000000000.0 stays
        // 3000000000, and -1.0 wraps to 4294967295. Casting a negative float directly to an
        // unsigned type is undefined in C++.
        for (int i = 0; i < components; ++i)
            v[i] = static_cast<GLuint>(static_cast<int64_t>(values[i]));
        const GLuint program = api.state.program;
        switch (components)
        {
            case 1: api.glProgramUniform1uiv(program, location, 1, v); break;
            case 2: api.glProgramUniform2uiv(program, location, 1, v); break;
            case 3: api.glProgramUniform3uiv(program, location, 1, v); break;
            default: api.glProgramUniform4uiv(program, location, 1, v); break;
        }
        return;
    }
    if (valueType != 0)
    {
        GLint v[4];
        // The cast cuts toward zero, so 2.7 becomes 2 and -2.7 becomes -2.
        for (int i = 0; i < components; ++i)
            v[i] = static_cast<GLint>(values[i]);
        switch (components)
        {
            case 1: api.glUniform1iv(location, 1, v); break;
            case 2: api.glUniform2iv(location, 1, v); break;
            case 3: api.glUniform3iv(location, 1, v); break;
            default: api.glUniform4iv(location, 1, v); break;
        }
        return;
    }
    switch (components)
    {
        case 1: api.glUniform1fv(location, 1, values); break;
        case 2: api.glUniform2fv(location, 1, values); break;
        case 3: api.glUniform3fv(location, 1, values); break;
        default: api.glUniform4fv(location, 1, values); break;
    }
}

// --- Splitting and compiling ---

namespace
{
const char* const kBlanks = " \n\t";

std::string WithCommonText(const std::string& common, const std::string& own)
{
    // A section of at most two characters, such as a lone line break, counts as absent. Adding the
    // common text to it would make the stage non-empty, and CompileAndLinkProgramGLES would then
    // compile a stage the shader does not have.
    return own.size() > 2 ? common + own : own;
}

bool Contains(const std::string& text, const char* what) { return text.find(what) != std::string::npos; }

int CountOf(const std::string& text, const char* what)
{
    int count = 0;
    const size_t length = std::strlen(what);
    // The search resumes behind each match, so matches never overlap.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + length))
        ++count;
    return count;
}

struct AttributeSlotGLES
{
    const char* legacyName;
    const char* currentName;
    int location;
    const char* channel;
};

// The index in this table is the slot given to the channel bindings, while the location is what GL
// sees. The unused entry at index 3 shifts the two apart: in_TEXCOORD0 has slot 4 but location 3.
// The tangent code in BindVertexAttributesGLES relies on the same shift, so entries cannot be
// moved freely.
const AttributeSlotGLES kAttributeSlots[12] = {
    {"_glesVertex", "in_POSITION0", 0, "Vertex"},
    {"_glesColor", "in_COLOR0", 1, "Color"},
    {"_glesNormal", "in_NORMAL0", 2, "Normal"},
    {"_gles_unused__", "_gles_unused__", -1, ""},
    {"_glesMultiTexCoord0", "in_TEXCOORD0", 3, "TexCoord"},
    {"_glesMultiTexCoord1", "in_TEXCOORD1", 4, "TexCoord1"},
    {"_glesMultiTexCoord2", "in_TEXCOORD2", 5, "TexCoord2"},
    {"_glesMultiTexCoord3", "in_TEXCOORD3", 6, "TexCoord3"},
    {"_glesMultiTexCoord4", "in_TEXCOORD4", 7, "TexCoord4"},
    {"_glesMultiTexCoord5", "in_TEXCOORD5", 8, "TexCoord5"},
    {"_glesMultiTexCoord6", "in_TEXCOORD6", 9, "TexCoord6"},
    {"_glesMultiTexCoord7", "in_TEXCOORD7", 10, "TexCoord7"},
};
}

ProgramSourcesGLES SplitProgramSourceGLES(const char* text, size_t length)
{
    const std::string all(text, length);
    std::string afterVertex, afterFragment, afterGeometry, afterDomain, common;
    // Each extraction works on the text the previous one handed back, and what the last one hands
    // back becomes the common text put in front of the stages.
    const std::string vertex = ExtractGlslSection("VERTEX", all, &afterVertex);
    const std::string fragment = ExtractGlslSection("FRAGMENT", afterVertex, &afterFragment);
    const std::string geometry = ExtractGlslSection("GEOMETRY", afterFragment, &afterGeometry);
    const std::string domain = ExtractGlslSection("DOMAIN", afterGeometry, &afterDomain);
    const std::string hull = ExtractGlslSection("HULL", afterDomain, &common);
    ProgramSourcesGLES out;
    // Vertex and fragment take the common text unconditionally; the three optional stages take it
    // through WithCommonText, so that an absent stage stays empty.
    out.vertex = Trim(common + vertex, kBlanks);
    out.fragment = Trim(common + fragment, kBlanks);
    out.geometry = Trim(WithCommonText(common, geometry), kBlanks);
    out.domain = Trim(WithCommonText(common, domain), kBlanks);
    out.hull = Trim(WithCommonText(common, hull), kBlanks);
    return out;
}

std::string PrepareFragmentSourceGLES(const std::string& source)
{
    if (GetGraphicsCaps().gles.level != kGfxLevelES2)
        return source;
    if (Contains(source, "precision highp float") || Contains(source, "precision mediump float"))
        return source;
    // The head: blanks and preprocessor lines; the precision statement must follow "#version".
    size_t at = 0;
    while (at < source.size())
    {
        const char c = source[at];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
        {
            ++at;
            continue;
        }
        if (c != '#')
            break;
        const size_t lineEnd = source.find('\n', at);
        // For "#version 100\nvoid main" the first line ends at offset 12, so the precision
        // statement goes in at offset 13, just before "void".
        at = lineEnd == std::string::npos ? source.size() : lineEnd + 1;
    }
    const char* precision = GetGraphicsCaps().gles.fragmentDefaultHighp ? "precision highp float;\n" : "precision mediump float;\n";
    std::string out = source.substr(0, at);
    out += precision;
    out.append(source, at, std::string::npos);
    return out;
}

GLuint CompileFragmentShaderGLES(ApiWrapperGLES& api, const std::string& source)
{
    const std::string prepared = PrepareFragmentSourceGLES(source);
    return CompileShaderGLES(api, 4, prepared.c_str());
}

bool BindVertexAttributesGLES(ApiWrapperGLES& api, const std::string& vertexSource, VertexChannelBindings& bindings, GLuint program)
{
    const int maxAttributes = GetGraphicsCaps().gles.maxVertexAttributes;
    for (int slot = 0; slot < 12; ++slot)
    {
        const AttributeSlotGLES& entry = kAttributeSlots[slot];
        for (const char* name : {entry.legacyName, entry.currentName})
        {
            // This is a plain text search, so a name counts as used wherever it appears, even in a
            // comment. When both spellings appear, both are bound to the same location.
            if (!Contains(vertexSource, name))
                continue;
            // Locations start at 0, so a context with 8 attributes accepts up to in_TEXCOORD4 at
            // location 7 and refuses in_TEXCOORD5 at location 8.
            if (entry.location >= maxAttributes)
            {
                LogDebugMessage("Shader uses too many vertex attributes for this platform", 0, "", 0, kLogError, 0, 0);
                return false;
            }
            // The unused slot has no location: nothing to bind.
            if (entry.location < 0)
                continue;
            api.glBindAttribLocation(program, static_cast<GLuint>(entry.location), name);
            const int channel = GetShaderChannelFromName(entry.channel);
            if (channel >= 0)
                bindings.Bind(channel, slot);
        }
    }
    // One occurrence is not enough: a declaration that nothing reads leaves the bindings alone.
    // The tessellation position takes slot 0 and location 0, the same place as the ordinary vertex
    // position.
    if (CountOf(vertexSource, "INTERNALTESSPOS") >= 2)
    {
        bindings.Bind(kShaderChannelVertex, 0);
        api.glBindAttribLocation(program, 0, Contains(vertexSource, "in_INTERNALTESSPOS0") ? "in_INTERNALTESSPOS0" : "_glesInternalTessPos");
    }
    if (CountOf(vertexSource, "TANGENT") >= 2)
    {
        int slot = 6;
        // Tangents have no fixed slot and take the first free one from 6 up. If slots 4, 5 and 6
        // hold texture coordinates, the tangent gets slot 7 and location 6, which follows the
        // table's shift of one and so meets no texture coordinate's location.
        while (slot <= 26 && (bindings.targetMask & (1u << slot)) != 0)
            ++slot;
        if (slot > 26)
            return true;
        bindings.Bind(kShaderChannelTangent, slot);
        api.glBindAttribLocation(program, static_cast<GLuint>(slot - 1), Contains(vertexSource, "in_TANGENT0") ? "in_TANGENT0" : "_glesTANGENT");
    }
    return true;
}

bool CompileAndLinkProgramGLES(ApiWrapperGLES& api, GlslGpuProgramGLES& program, const std::string& vertex, const std::string& fragment,
                               const std::string& geometry, const std::string& hull, const std::string& domain,
                               VertexChannelBindings& bindings)
{
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    // The indices of this array differ from the stage numbers of CompileShaderGLES: the hull
    // source, for example, is stage 1 there but is kept at index 4 here.
    GLuint* shaders = program.m_Shaders;
    bool vertexRefused = false;
    if (!vertex.empty())
    {
        if (caps.gles.hasVertexTextures == 0 && (Contains(vertex, "texture2D") || Contains(vertex, "tex2D")))
        {
            LogDebugMessage("GLES20: vprog textures are used, but not supported.\n", 0, "", 0, kLogError, 0, 0);
            // The refusal is remembered instead of returned at once, so that the remaining stages
            // are still compiled and their errors reported.
            vertexRefused = true;
        }
        else
        {
            shaders[1] = CompileShaderGLES(api, 0, vertex.c_str());
        }
    }
    if (!fragment.empty())
        shaders[2] = CompileFragmentShaderGLES(api, fragment);
    if (!geometry.empty() && caps.gles.hasGeometryShaders)
        shaders[3] = CompileShaderGLES(api, 3, geometry.c_str());
    if (!hull.empty() && caps.gles.hasTessellationShaders)
        shaders[4] = CompileShaderGLES(api, 1, hull.c_str());
    if (!domain.empty() && caps.gles.hasTessellationShaders)
        shaders[5] = CompileShaderGLES(api, 2, domain.c_str());

    // Every stage is checked so that each failure is reported.
    bool compiled = true;
    for (int stage : {1, 2, 3, 4, 5})
    {
        // A failing shader is deleted by the check and its entry set to all bits. Shaders that
        // passed stay in the array, and the program's destructor deletes them, also after a failed
        // build.
        if (shaders[stage] != 0 && !CheckShaderGLES(api, shaders[stage]))
            compiled = false;
    }
    // Desktop GL links a program without a vertex stage: the refusal must not depend on that.
    if (!compiled || vertexRefused)
        return false;

    GLuint name = CreateProgramWithShadersGLES(api, shaders[1], shaders[4], shaders[5], shaders[3], shaders[2]);
    // Must stay before the link, since GL applies bound attribute locations when a program is
    // linked.
    BindVertexAttributesGLES(api, vertex, bindings, name);
    LinkProgramGLES(api, name);
    if (!CheckProgramGLES(api, name))
    {
        // The check has already deleted the GL program and changed the local name, so the member
        // is set to "no program".
        program.m_Program = 0;
        return false;
    }
    program.m_Program = name;
    program.m_Linked = true;
    program.m_LinkedSecond = true;
    program.m_HasGeometryStage = !geometry.empty();
    program.m_HasTessControlStage = !hull.empty();
    program.m_HasTessEvalStage = !domain.empty();
    if (program.m_HasTessControlStage)
    {
        GLint count = 0;
        api.glGetProgramiv(name, GL_TESS_CONTROL_OUTPUT_VERTICES, &count);
        program.m_PatchVertices = count;
    }
    if (program.m_HasGeometryStage)
    {
        GLint input = 0;
        api.glGetProgramiv(name, GL_GEOMETRY_INPUT_TYPE, &input);
        // Input types outside these five, such as the adjacency ones, end in the default case and
        // fail the build.
        switch (input)
        {
            case GL_POINTS: program.m_GeometryInputTopology = kGeometryInputPoints; break;
            case GL_LINES: program.m_GeometryInputTopology = kGeometryInputLines; break;
            case GL_LINE_STRIP: program.m_GeometryInputTopology = kGeometryInputLineStrip; break;
            case GL_TRIANGLES: program.m_GeometryInputTopology = kGeometryInputTriangles; break;
            case GL_TRIANGLE_STRIP: program.m_GeometryInputTopology = kGeometryInputTriangleStrip; break;
            default:
                LogDebugMessage("GLSL shader program has a geometry shader with unsupported primitive input type", 0, "", 0, 0x40001, 0, 0);
                DeleteProgramGLES(api, program.m_Program);
                // The delete leaves the name at all bits set; 0 is what the other failure path
                // stores too.
                program.m_Program = 0;
                return false;
        }
    }
    return true;
}

bool BuildProgramFromSourceGLES(ApiWrapperGLES& api, GlslGpuProgramGLES& program, const char* text, size_t length,
                                VertexChannelBindings& bindings)
{
    const ProgramSourcesGLES sources = SplitProgramSourceGLES(text, length);
    return CompileAndLinkProgramGLES(api, program, sources.vertex, sources.fragment, sources.geometry, sources.hull, sources.domain,
                                     bindings);
}

// --- The program object ---

GlslGpuProgramGLES::GlslGpuProgramGLES(const char* source, size_t length, CreateGpuProgramOutput& holder)
{
    m_ImplementationKind = kKind;
    if (source == nullptr || length == 0)
        return;
    // Set before any work, so that each early return below leaves the program unsupported; the
    // last line of the constructor clears it.
    m_NotSupported = 1;
    ApiWrapperGLES* api = GetActiveApiWrapperGLES();
    // Made before the build because BindVertexAttributesGLES fills it while the program is being
    // put together.
    VertexChannelBindings* bindings = holder.CreateChannelBindings();
    const char* shaderName = holder.shaderName != nullptr ? holder.shaderName : "<unknown>";
    if (api == nullptr || !BuildProgramFromSourceGLES(*api, *this, source, length, *bindings))
    {
        ConsolePrintf("Note: Creation of internal variant of shader '%s' failed.\n", shaderName);
        return;
    }
    GpuProgramParameters* parameters = holder.CreateParameters();
    FinishProgramParametersGLES(*this, m_Program, *parameters, nullptr);
    // Needs the finished layout: the parameter indices decide how many slots there are.
    CreateUniformCacheGLES(m_UniformCache, *parameters);
    // With 16 units, 16 texture parameters pass and 17 do not. The GL program is kept in that case
    // and goes with this object.
    if (parameters->GetTextureParams().size() > static_cast<size_t>(GetGraphicsCaps().maxTextureUnits))
    {
        ConsolePrintf("Warning: Shader '%s' exceeds the number of texture image units, marking as unsupported.\n", shaderName);
        return;
    }
    m_NotSupported = 0;
}

GlslGpuProgramGLES::~GlslGpuProgramGLES()
{
    // Without an active wrapper no GL call is possible, so just the cache memory is freed. Entries
    // of 0 or all bits, left by absent or failed stages, are skipped by the delete functions.
    if (ApiWrapperGLES* api = GetActiveApiWrapperGLES())
    {
        for (GLuint& shader : m_Shaders)
            DeleteShaderGLES(*api, shader);
        DeleteProgramGLES(*api, m_Program);
    }
    ReleaseUniformCacheGLES(m_UniformCache);
}

GpuProgram* CreateGlslGpuProgram(int, const char* source, size_t length, CreateGpuProgramOutput& output)
{
    // An object is returned even when the build fails, so callers have to ask it whether it is
    // supported.
    return new GlslGpuProgramGLES(source, length, output);
}

namespace
{
struct RegisterGlslPrograms
{
    // Runs during static initialisation, which is how the factory becomes known without anyone
    // calling into this code.
    RegisterGlslPrograms() { SetGlslGpuProgramFactory(&CreateGlslGpuProgram); }
} s_RegisterGlslPrograms;
}
