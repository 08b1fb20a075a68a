/*
 * Turns a linked GL program into parameter lists and later writes recorded values through them.
 * FinishProgramParametersGLES makes the program current, has FillParametersFromProgramGLES query
 * its uniform blocks, atomic counters, uniforms and storage blocks, then registers the constant
 * buffers with the device and marks the parameters ready. ApplyProgramValuesGLES walks a packed
 * byte stream whose indices point into those lists, sending loose uniforms to GL and block members
 * to the constant buffer table of the device state. Locations and offsets found in the first step
 * are the targets of the second, so both must concern the same program, and both work on the
 * active device state.
 */
#include "Runtime/GfxDeviceGLES/ProgramParamsGLES.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/ProgramsGLES.h"
#include "Runtime/GfxDeviceGLES/StateGLES.h"
#include "Runtime/Graphics/BuiltinShaderParams.h"
#include "Runtime/Graphics/GlslUtilities.h"
#include "Runtime/Graphics/GpuProgramParameters.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Graphics/FastPropertyName.h"

namespace
{
constexpr int kNameBufferSize = 1024;
// Cut off before registration, so that a depth compare sampler shares the name of its texture:
// "hlslcc_zcmp_ShadowMap" is registered as "_ShadowMap". The array size counts the terminating
// zero, hence the - 1 where it is used.
constexpr char kDepthComparePrefix[] = "hlslcc_zcmp";

// The map is a function-local static, so it is built on first use and exists in time for
// s_FillBuiltinNameMap, whatever the order of static initialisation.
std::map<std::string, const char*>& BuiltinNameMap()
{
    static std::map<std::string, const char*> map;
    return map;
}

// Fills the map during static initialisation, before any program is reflected: four fields for
// four lights plus the ambient colour, 17 entries in all.
struct FillBuiltinNameMap
{
    FillBuiltinNameMap()
    {
        std::map<std::string, const char*>& map = BuiltinNameMap();
        const char* const fields[4] = {"diffuse", "position", "spotDirection", "atten"};
        for (int field = 0; field < 4; ++field)
        {
            for (int light = 0; light < 4; ++light)
            {
                char name[64];
                std::snprintf(name, sizeof(name), "_glesLightSource[%d].%s", light, fields[field]);
                // Each field owns a run of eight indices, of which the first four are mapped here.
                // Field 2, spotDirection, for light 3 gives 2 * 8 + 3 = 19, so the order of the
                // fields array matters. The map copies the key but keeps only the pointer to the
                // returned name, which must stay valid.
                map[name] = GetBuiltinVectorParamName(field * 8 + light);
            }
        }
        map["_glesLightModel.ambient"] = GetBuiltinVectorParamName(33);
    }
} s_FillBuiltinNameMap;

enum UniformKind
{
    kKindNone,
    kKindVector,
    kKindMatrix,
    kKindSampler,
    kKindImage,
    kKindCounter,
};

struct UniformTypeGLES
{
    UniformKind kind;
    int valueType;  // vectors: 0 float, 1 int, 2 bool, 5 unsigned
    int columns;  // vectors: 1-4; matrices: 2-4
    int dimension;  // samplers
    int rows = 0;  // matrices: 2-4 (GL's matNxM has N columns and M rows)
};

// Shadow samplers get the dimension of their plain counterpart. A type without a case comes back
// as kKindNone, and the reflection loop registers nothing for it.
UniformTypeGLES ClassifyUniform(GLenum type)
{
    switch (type)
    {
        case GL_FLOAT: return {kKindVector, 0, 1, 0};
        case GL_FLOAT_VEC2: return {kKindVector, 0, 2, 0};
        case GL_FLOAT_VEC3: return {kKindVector, 0, 3, 0};
        case GL_FLOAT_VEC4: return {kKindVector, 0, 4, 0};
        case GL_INT: return {kKindVector, 1, 1, 0};
        case GL_INT_VEC2: return {kKindVector, 1, 2, 0};
        case GL_INT_VEC3: return {kKindVector, 1, 3, 0};
        case GL_INT_VEC4: return {kKindVector, 1, 4, 0};
        case GL_BOOL: return {kKindVector, 2, 1, 0};
        case GL_BOOL_VEC2: return {kKindVector, 2, 2, 0};
        case GL_BOOL_VEC3: return {kKindVector, 2, 3, 0};
        case GL_BOOL_VEC4: return {kKindVector, 2, 4, 0};
        case GL_UNSIGNED_INT: return {kKindVector, 5, 1, 0};
        case GL_UNSIGNED_INT_VEC2: return {kKindVector, 5, 2, 0};
        case GL_UNSIGNED_INT_VEC3: return {kKindVector, 5, 3, 0};
        case GL_UNSIGNED_INT_VEC4: return {kKindVector, 5, 4, 0};
        case GL_FLOAT_MAT2: return {kKindMatrix, 0, 2, 0, 2};
        case GL_FLOAT_MAT3: return {kKindMatrix, 0, 3, 0, 3};
        case GL_FLOAT_MAT4: return {kKindMatrix, 0, 4, 0, 4};
        case GL_FLOAT_MAT2x3: return {kKindMatrix, 0, 2, 0, 3};
        case GL_FLOAT_MAT2x4: return {kKindMatrix, 0, 2, 0, 4};
        case GL_FLOAT_MAT3x2: return {kKindMatrix, 0, 3, 0, 2};
        case GL_FLOAT_MAT3x4: return {kKindMatrix, 0, 3, 0, 4};
        case GL_FLOAT_MAT4x2: return {kKindMatrix, 0, 4, 0, 2};
        case GL_FLOAT_MAT4x3: return {kKindMatrix, 0, 4, 0, 3};
        case GL_SAMPLER_2D:
        case GL_SAMPLER_2D_SHADOW: return {kKindSampler, 0, 0, 2};
        case GL_SAMPLER_3D: return {kKindSampler, 0, 0, 3};
        case GL_SAMPLER_CUBE:
        case GL_SAMPLER_CUBE_SHADOW: return {kKindSampler, 0, 0, 4};
        case GL_IMAGE_2D:
        case GL_IMAGE_3D:
        case GL_IMAGE_CUBE:
        case GL_IMAGE_2D_ARRAY:
        case GL_INT_IMAGE_2D:
        case GL_INT_IMAGE_3D:
        case GL_INT_IMAGE_CUBE:
        case GL_INT_IMAGE_2D_ARRAY:
        case GL_UNSIGNED_INT_IMAGE_2D:
        case GL_UNSIGNED_INT_IMAGE_3D:
        case GL_UNSIGNED_INT_IMAGE_CUBE:
        case GL_UNSIGNED_INT_IMAGE_2D_ARRAY: return {kKindImage, 0, 0, 0};
        case GL_UNSIGNED_INT_ATOMIC_COUNTER: return {kKindCounter, 0, 0, 0};
        default: return {kKindNone, 0, 0, 0};
    }
}

// A counter found among the uniforms, held until the storage blocks are read. nameIndex is the id
// of the name without "_counter", which is what ties it to its block; offset is the byte position
// inside the counter buffer.
struct CounterEntry
{
    int32_t nameIndex;
    int32_t binding;
    int32_t offset;
};

// The base name followed by the element number.
std::string ElementName(const char* base, int element)
{
    std::string name(base);
    name += std::to_string(element);
    return name;
}

// The spelling GL uses to look up an element, while ElementName builds the one it is registered
// under: "weights[2]" against "weights2".
std::string BracketedName(const char* base, int element)
{
    std::string name(base);
    name += '[';
    name += std::to_string(element);
    name += ']';
    return name;
}
}

// Null means that the name is not a built-in one. The lookup builds a std::string, so name itself
// must not be null.
const char* MapBuiltinUniformNameGLES(const char* name)
{
    const std::map<std::string, const char*>& map = BuiltinNameMap();
    auto found = map.find(name);
    return found != map.end() ? found->second : nullptr;
}

// index is a uniform location for loose uniforms and a byte offset for block members. For arrays
// the function registers one entry for the whole and one per element, and it cuts nameBuffer at
// digitPos, so the caller's buffer no longer holds the full name afterwards.
void AddVectorUniformGLES(ApiWrapperGLES& api, GpuProgramParameters& parameters, int type, GLuint glProgram, int columns, int index,
                          int count, int bufferIndex, const char* registeredName, char* nameBuffer, int digitPos, std::vector<int>* nameSet)
{
    if (count <= 1)
    {
        parameters.AddVectorParam(index, type, columns, registeredName, bufferIndex, nameSet);
        return;
    }
    // Leaves the bare base name: "weights0" with digitPos 7 becomes "weights". registeredName
    // plays no part from here on.
    nameBuffer[digitPos] = '\0';
    const GLint baseLocation = api.glGetUniformLocation(glProgram, nameBuffer);
    // The entry for the whole array is registered with 0 columns, which sets it apart from the
    // element entries that follow.
    parameters.AddVectorParam(baseLocation != -1 ? baseLocation : index, type, 0, nameBuffer, bufferIndex, nameSet);
    for (int i = 0; i < count; ++i)
    {
        // Block members have no location, so their elements are addressed by offset, 16 bytes
        // apart as std140 lays out arrays: element 3 of an array at offset 64 lies at 64 + 48 =
        // 112. Loose elements are each asked for, so their locations need not be consecutive.
        const int element = baseLocation != -1 ? api.glGetUniformLocation(glProgram, BracketedName(nameBuffer, i).c_str()) : index + 16 * i;
        parameters.AddVectorParam(element, type, columns, ElementName(nameBuffer, i).c_str(), bufferIndex, nameSet);
    }
}

void AddMatrixUniformGLES(ApiWrapperGLES& api, GpuProgramParameters& parameters, GLuint glProgram, int rows, int columns, int index,
                          int count, int bufferIndex, const char* registeredName, char* nameBuffer, int digitPos, std::vector<int>* nameSet)
{
    if (count < 2)
    {
        parameters.AddMatrixParam(index, 0, registeredName, rows, columns, bufferIndex, nameSet);
        return;
    }
    // Unlike vector arrays, matrix arrays get no entry for the whole, only one per element under
    // names such as "bones0" and "bones1".
    nameBuffer[digitPos] = '\0';
    for (int i = 0; i < count; ++i)
    {
        const GLint location = api.glGetUniformLocation(glProgram, BracketedName(nameBuffer, i).c_str());
        parameters.AddMatrixParam(location, 0, ElementName(nameBuffer, i).c_str(), rows, columns, bufferIndex, nameSet);
    }
}

// The program must be current, because sampler units are set with glUniform1i. The order of the
// passes matters too: counter buffer bindings are read before the uniforms that refer to them, and
// storage blocks come last because they look up the counters gathered in between.
void FillParametersFromProgramGLES(ApiWrapperGLES& api, GLuint glProgram, GpuProgramParameters& parameters, std::vector<int>* nameSet)
{
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    char name[kNameBufferSize];

    if (caps.gles.hasUniformBuffers)
    {
        GLint blocks = 0;
        api.glGetProgramiv(glProgram, GL_ACTIVE_UNIFORM_BLOCKS, &blocks);
        for (GLint i = 0; i < blocks; ++i)
        {
            GLsizei length = 0;
            name[0] = '\0';
            api.glGetActiveUniformBlockName(glProgram, static_cast<GLuint>(i), kNameBufferSize, &length, name);
            GLint size = 0;
            api.glGetActiveUniformBlockiv(glProgram, static_cast<GLuint>(i), GL_UNIFORM_BLOCK_DATA_SIZE, &size);
            parameters.AddConstantBuffer(name, size);
            // Block i is tied to binding point i, so position and binding point agree.
            // ApplyProgramValuesGLES hands the same position to FindBuffer.
            api.glUniformBlockBinding(glProgram, static_cast<GLuint>(i), static_cast<GLuint>(i));
        }
    }

    std::vector<int32_t>& counterBindings = parameters.GetAtomicCounterBindings();
    if (caps.gles.contextHasCompute)
    {
        GLint buffers = 0;
        api.glGetProgramInterfaceiv(glProgram, GL_ATOMIC_COUNTER_BUFFER, GL_ACTIVE_RESOURCES, &buffers);
        // Replaces whatever the list held before. An entry stays at -1 until its binding has been
        // read.
        counterBindings.assign(static_cast<size_t>(buffers > 0 ? buffers : 0), -1);
        for (GLint i = 0; i < buffers; ++i)
        {
            const GLenum property = GL_BUFFER_BINDING;
            GLint binding = -1;
            api.glGetProgramResourceiv(glProgram, GL_ATOMIC_COUNTER_BUFFER, static_cast<GLuint>(i), 1, &property, 1, nullptr, &binding);
            counterBindings[static_cast<size_t>(i)] = binding;
        }
    }

    std::vector<CounterEntry> counters;
    GLint uniforms = 0;
    api.glGetProgramiv(glProgram, GL_ACTIVE_UNIFORMS, &uniforms);
    for (GLint u = 0; u < uniforms; ++u)
    {
        GLsizei length = 0;
        GLint arraySize = 0;
        GLenum glType = 0;
        name[0] = '\0';
        api.glGetActiveUniform(glProgram, static_cast<GLuint>(u), kNameBufferSize, &length, &arraySize, &glType, name);
        if (length < 0 || length >= kNameBufferSize)
            continue;
        // Uniforms with this prefix are GL's own and cannot be set by the application.
        if (std::strncmp(name, "gl_", 3) == 0)
            continue;
        const UniformTypeGLES type = ClassifyUniform(glType);

        GLint index = api.glGetUniformLocation(glProgram, name);
        // Kept apart because index may be overwritten with a byte offset below, while samplers and
        // images still need the location.
        const GLint location = index;
        GLint bufferIndex = -1;
        // No location means the uniform sits in a block or is an atomic counter. index then
        // becomes its byte offset and bufferIndex its block; for a loose uniform bufferIndex stays
        // -1.
        if (index == -1 && caps.gles.hasUniformBuffers)
        {
            const GLuint uniform = static_cast<GLuint>(u);
            api.glGetActiveUniformsiv(glProgram, 1, &uniform, GL_UNIFORM_OFFSET, &index);
            api.glGetActiveUniformsiv(glProgram, 1, &uniform, GL_UNIFORM_BLOCK_INDEX, &bufferIndex);
            // An atomic counter belongs to no uniform block, so its block index is -1 as well.
            // From here bufferIndex counts atomic counter buffers and is a position in
            // counterBindings, not in the constant buffers.
            if (bufferIndex < 0 && caps.gles.contextHasCompute)
            {
                const GLenum property = GL_ATOMIC_COUNTER_BUFFER_INDEX;
                api.glGetProgramResourceiv(glProgram, GL_UNIFORM, uniform, 1, &property, 1, nullptr, &bufferIndex);
            }
        }

        bool bracketSuffix = false;
        const bool isArray = IsGlslArrayUniformName(name, static_cast<uint32_t>(length), arraySize, &bracketSuffix);
        int digitPos = length;
        if (isArray)
        {
            // Larger arrays are not rejected: the error is logged and the first 99 elements, 0 to
            // 98, are registered.
            if (arraySize >= 100)
            {
                LogDebugMessage("GLSL: array sizes larger than 99 not supported", 0, "", 0, kLogError, 0, 0);
                arraySize = 99;
            }
            if (bracketSuffix)
            {
                // Rewrites the "[0]" at the end as a bare 0: "weights[0]" has length 10, so
                // digitPos is 7 and the name becomes "weights0". Without the suffix digitPos stays
                // at the end of the name, and the later cut there changes nothing.
                digitPos = length - 3;
                name[digitPos] = '0';
                name[digitPos + 1] = '\0';
            }
        }

        // A built-in name wins; otherwise the depth compare prefix is removed if present, and
        // failing that the name is used as it stands.
        const char* registered = MapBuiltinUniformNameGLES(name);
        if (registered == nullptr)
            registered = std::strncmp(name, kDepthComparePrefix, sizeof(kDepthComparePrefix) - 1) == 0 ? name + sizeof(kDepthComparePrefix) - 1
                                                                                                     : name;
        // The registered name may live in the buffer that array expansion cuts.
        const std::string registeredCopy(registered);

        switch (type.kind)
        {
            case kKindVector:
                AddVectorUniformGLES(api, parameters, type.valueType, glProgram, type.columns, index, arraySize, bufferIndex,
                                     registeredCopy.c_str(), name, digitPos, nameSet);
                break;
            case kKindMatrix:
                AddMatrixUniformGLES(api, parameters, glProgram, type.rows, type.columns, index, arraySize, bufferIndex,
                                     registeredCopy.c_str(), name, digitPos, nameSet);
                break;
            case kKindSampler:
            {
                // Units are handed out in the order samplers are met: the number of texture
                // parameters so far is the next unit, so the first sampler gets 0. The shader is
                // told the same unit that the parameter records.
                const int unit = static_cast<int>(parameters.GetTextureParams().size());
                api.glUniform1i(location, unit);
                parameters.AddTextureParam(unit, -1, registeredCopy.c_str(), type.dimension, nameSet);
                break;
            }
            case kKindImage:
            {
                // Read back rather than assigned, since in GLES the shader's layout qualifier
                // fixes an image unit and glUniform1i may not change it.
                GLint unit = 0;
                api.glGetUniformiv(glProgram, location, &unit);
                // Property id 5 on unit 2 is stored as 0x200000005.
                const FastPropertyName property{FastPropertyName::FromString(registeredCopy.c_str())};
                // Image entries: the name id in the low half, the image unit in the high half.
                parameters.GetBackendList().push_back(static_cast<uint32_t>(property.index) | (static_cast<uint64_t>(static_cast<uint32_t>(unit)) << 32));
                break;
            }
            case kKindCounter:
            {
                const size_t nameLength = registeredCopy.size();
                // The suffix has 8 characters, so a minimum of 9 leaves at least one for the
                // block's name: "particles_counter" belongs to "particles".
                if (caps.gles.contextHasCompute && nameLength >= 9 && registeredCopy.compare(nameLength - 8, 8, "_counter") == 0)
                {
                    const FastPropertyName property{FastPropertyName::FromString(registeredCopy.substr(0, nameLength - 8).c_str())};
                    // Stays -1 when the counter buffer could not be determined, the same value
                    // that storage blocks without a counter get.
                    const int32_t binding = bufferIndex >= 0 && static_cast<size_t>(bufferIndex) < counterBindings.size()
                                                ? counterBindings[static_cast<size_t>(bufferIndex)]
                                                : -1;
                    counters.push_back(CounterEntry{property.index, binding, index});
                }
                break;
            }
            case kKindNone: break;
        }
    }

    if (caps.gles.contextHasCompute)
    {
        GLint blocks = 0;
        api.glGetProgramInterfaceiv(glProgram, GL_SHADER_STORAGE_BLOCK, GL_ACTIVE_RESOURCES, &blocks);
        for (GLint i = 0; i < blocks; ++i)
        {
            GLsizei length = 0;
            name[0] = '\0';
            api.glGetProgramResourceName(glProgram, GL_SHADER_STORAGE_BLOCK, static_cast<GLuint>(i), kNameBufferSize, &length, name);
            const GLenum property = GL_BUFFER_BINDING;
            GLint binding = 0;
            api.glGetProgramResourceiv(glProgram, GL_SHADER_STORAGE_BLOCK, static_cast<GLuint>(i), 1, &property, 1, nullptr, &binding);
            const int32_t id = FastPropertyName::FromString(name);
            // These values stand when no counter carries the block's name. The loop does not stop
            // at a match, so the last one would win.
            int counterBinding = -1;
            int counterOffset = 0;
            for (const CounterEntry& c : counters)
            {
                if (c.nameIndex == id)
                {
                    counterBinding = c.binding;
                    counterOffset = c.offset;
                }
            }
            parameters.AddBufferParam(binding, name, nameSet, counterBinding, counterOffset);
        }
    }
}

// With no program or no active device the parameters are left as they came and are not made ready.
// Otherwise the program has to be made current before the reflection, and the constant buffers can
// only be registered once the reflection has listed them.
void FinishProgramParametersGLES(GlslGpuProgramGLES& program, GLuint glProgram, GpuProgramParameters& parameters, std::vector<int>* nameSet)
{
    if (glProgram == 0)
        return;
    DeviceStateGLES* state = GetActiveDeviceStateGLES();
    if (state == nullptr || state->device == nullptr || state->api == nullptr)
        return;
    state->device->DeviceSetProgram(glProgram, program.UsesTessellation(), program.GetPatchVertices());
    FillParametersFromProgramGLES(*state->api, glProgram, parameters, nameSet);
    for (const GpuProgramParameters::ConstantBuffer& buffer : parameters.GetConstantBuffers())
        state->device->AddConstantBuffer(buffer.nameIndex, buffer.size);
    parameters.MakeReady();
}

namespace
{
// Advances the caller's pointer past the value. memcpy reads it without asking for any alignment.
int32_t ReadInt(const uint8_t*& at)
{
    int32_t value;
    std::memcpy(&value, at, sizeof(value));
    at += sizeof(value);
    return value;
}
}

// The stream holds a list for the loose uniforms, then one per constant buffer in order. Each
// entry is a 4-byte index and a payload of 64 bytes for matrices and arrays or 16 for vectors, and
// -1 ends a list. One loose vector and no buffers take 4 + 16 + 4 = 24 bytes. The result points
// behind the stream, or at its start if nothing could be applied.
const uint8_t* ApplyProgramValuesGLES(GlslGpuProgramGLES& program, const GpuProgramParameters& parameters, const uint8_t* values)
{
    DeviceStateGLES* state = GetActiveDeviceStateGLES();
    if (program.GetGLProgram() == 0 || state == nullptr || state->device == nullptr || values == nullptr)
        return values;
    state->device->DeviceSetProgram(program.GetGLProgram(), program.UsesTessellation(), program.GetPatchVertices());
    ApiWrapperGLES& api = *state->api;

    const std::vector<GpuProgramParameters::ValueParameter>& own = parameters.GetValueParams();
    const uint8_t* at = values;
    for (int32_t i = ReadInt(at); i != -1; i = ReadInt(at))
    {
        // The index is used as it comes, so the stream must have been written against these same
        // parameters.
        const GpuProgramParameters::ValueParameter& p = own[static_cast<size_t>(i)];
        if (p.isMatrix != 0 || p.arraySize != 1)
        {
            float m[16];
            std::memcpy(m, at, sizeof(m));
            // Advanced before the shape is looked at, so a matrix that is not set here still
            // leaves the pointer at the next entry.
            at += 64;
            if (p.rowCount == 3 && p.colCount == 3)
            {
                // The payload keeps four floats per column, whereas glUniformMatrix3fv wants nine
                // packed ones, so elements 3, 7 and 11 and the whole last column are left out.
                const float m3[9] = {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]};
                api.glUniformMatrix3fv(p.index, 1, GL_FALSE, m3);
            }
            else if (p.isMatrix == 0 || (p.rowCount == 4 && p.colCount == 4))
            {
                api.glUniformMatrix4fv(p.index, 1, GL_FALSE, m);
            }
            // Other shapes are set through the compute uniform path only.
            continue;
        }
        float v[4];
        std::memcpy(v, at, sizeof(v));
        // A vector takes a full 16 bytes in the stream even when colCount is 1.
        at += 16;
        SetUniformCachedGLES(api, program.GetUniformCache(), p.colCount, p.type, p.index, v);
    }

    // Block members: into the table, which uploads and binds the blocks before the draw.
    const std::vector<GpuProgramParameters::ConstantBuffer>& buffers = parameters.GetConstantBuffers();
    // Each buffer has its own list, if only the closing -1, and it must be read even when the
    // buffer is not in the table; otherwise the lists after it would be misread.
    for (size_t b = 0; b < buffers.size(); ++b)
    {
        const GpuProgramParameters::ConstantBuffer& buffer = buffers[b];
        const int table = state->constantBuffers.FindBuffer(buffer.nameIndex, static_cast<int>(b), buffer.size);
        for (int32_t i = ReadInt(at); i != -1; i = ReadInt(at))
        {
            const GpuProgramParameters::ValueParameter& p = buffer.valueParams[static_cast<size_t>(i)];
            const bool wide = p.isMatrix != 0 || p.arraySize != 1;
            // The bytes written to the block, which can be fewer than the stream holds. A
            // three-column vector writes 12, because std140 may place a scalar in the 4 bytes
            // after it, and that must not be overwritten.
            const size_t length = wide ? (p.rowCount == 3 ? 48 : 64) : static_cast<size_t>(p.colCount) * 4;
            if (table >= 0 && length != 0 && p.index >= 0)
            {
                if (wide && p.rowCount == 3)
                {
                    // std140 stores a 3x3 matrix as three 16-byte columns.
                    uint8_t columns[48];
                    // The payload already has its columns 16 bytes apart, so the first 48 bytes
                    // fit as they are, without the repacking that loose 3x3 matrices need.
                    std::memcpy(columns, at, 48);
                    state->constantBuffers.SetData(table, static_cast<size_t>(p.index), columns, 48);
                }
                else
                {
                    state->constantBuffers.SetData(table, static_cast<size_t>(p.index), at, length);
                }
            }
            // Moves by the payload size in the stream, not by length, and does so for skipped
            // entries too.
            at += wide ? 64 : 16;
        }
    }
    return at;
}
