// Libraries, pipeline and depth-stencil states, and the draws of render encoders.
#include <algorithm>
#include <cstdio>
#include <new>
#include <type_traits>

#include "Platform/Metal/PlatformMetalInternal.h"

namespace plat::mtl
{
// ---- libraries

Ref<Function> Library::newFunctionWithName(const std::string& name) const
{
    for (const Ref<Function>& f : m_Functions)
        if (f->name() == name)
            return f;
    return Ref<Function>();
}

std::vector<std::string> Library::functionNames() const
{
    std::vector<std::string> names;
    for (const Ref<Function>& f : m_Functions)
        names.push_back(f->name());
    return names;
}

Ref<Library> Device::newLibraryWithGLSLFunctions(const std::vector<GLSLFunctionSource>& functions)
{
    if (functions.empty())
    {
        MetalMessage("newLibrary: no functions");
        return Ref<Library>();
    }
    Ref<Library> library(new Library());
    for (const GLSLFunctionSource& f : functions)
    {
        if (library->newFunctionWithName(f.name))
        {
            MetalMessage("newLibrary: function \"%s\" given twice", f.name.c_str());
            return Ref<Library>();
        }
        library->m_Functions.emplace_back(new Function(f.name, f));
    }
    return library;
}

// ---- pipeline states

namespace
{
struct VertexFormatGL
{
    GLint size;
    GLenum type;
    GLboolean normalized;
    bool integer;
    uint32_t bytes;
};

bool GetVertexFormatGL(VertexFormat format, VertexFormatGL& out)
{
    switch (format)
    {
        case VertexFormatUChar2: out = {2, GL_UNSIGNED_BYTE, GL_FALSE, true, 2}; return true;
        case VertexFormatUChar3: out = {3, GL_UNSIGNED_BYTE, GL_FALSE, true, 3}; return true;
        case VertexFormatUChar4: out = {4, GL_UNSIGNED_BYTE, GL_FALSE, true, 4}; return true;
        case VertexFormatUChar4Normalized: out = {4, GL_UNSIGNED_BYTE, GL_TRUE, false, 4}; return true;
        case VertexFormatHalf2: out = {2, GL_HALF_FLOAT, GL_FALSE, false, 4}; return true;
        case VertexFormatHalf3: out = {3, GL_HALF_FLOAT, GL_FALSE, false, 6}; return true;
        case VertexFormatHalf4: out = {4, GL_HALF_FLOAT, GL_FALSE, false, 8}; return true;
        case VertexFormatFloat: out = {1, GL_FLOAT, GL_FALSE, false, 4}; return true;
        case VertexFormatFloat2: out = {2, GL_FLOAT, GL_FALSE, false, 8}; return true;
        case VertexFormatFloat3: out = {3, GL_FLOAT, GL_FALSE, false, 12}; return true;
        case VertexFormatFloat4: out = {4, GL_FLOAT, GL_FALSE, false, 16}; return true;
        default: return false;
    }
}

GLuint CompileStage(GLenum stage, const std::string& text, std::string& log)
{
    const MetalGL& gl = GetMetalGL();
    GLuint shader = gl.CreateShader(stage);
    const char* source = text.c_str();
    gl.ShaderSource(shader, 1, &source, nullptr);
    gl.CompileShader(shader);
    GLint ok = GL_FALSE;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE)
        return shader;
    char buffer[2048] = {};
    gl.GetShaderInfoLog(shader, sizeof(buffer), nullptr, buffer);
    log = buffer;
    gl.DeleteShader(shader);
    return 0;
}
}

RenderPipelineState::RenderPipelineState(Device* device, const RenderPipelineDescriptor& desc) : m_Device(device), m_Desc(desc)
{
    m_Device->retain();
    std::fill(std::begin(m_WindowWordsSet), std::end(m_WindowWordsSet), ~0u);
}

RenderPipelineState::~RenderPipelineState()
{
    if (m_Program != 0)
    {
        GLuint name = m_Program;
        m_Device->postToDevice([name]() { GetMetalGL().DeleteProgram(name); });
    }
    m_Device->release();
}

Ref<RenderPipelineState> Device::newRenderPipelineStateWithDescriptor(const RenderPipelineDescriptor& desc, Error* error)
{
    Error failure;
    auto fail = [&](std::string description, std::string reason) {
        failure.localizedDescription = std::move(description);
        failure.localizedFailureReason = std::move(reason);
        if (error != nullptr)
            *error = failure;
        return Ref<RenderPipelineState>();
    };
    if (!desc.vertexFunction || desc.vertexFunction->functionType() != FunctionTypeVertex)
        return fail("Pipeline creation failed", "no vertex function");
    if (desc.fragmentFunction && desc.fragmentFunction->functionType() != FunctionTypeFragment)
        return fail("Pipeline creation failed", "the fragment function is not a fragment function");
    Ref<RenderPipelineState> state(new RenderPipelineState(this, desc));
    state->setLabel(desc.label);
    std::string stageError;
    bool outputRefused = false;
    runOnDevice([&]() {
        const MetalGL& gl = GetMetalGL();
        std::string log;
        GLuint vs = CompileStage(GL_VERTEX_SHADER, desc.vertexFunction->glslText(), log);
        if (vs == 0)
        {
            stageError = "vertex function \"" + desc.vertexFunction->name() + "\": " + log;
            return;
        }
        // Without a fragment function the pipeline writes no colour, as rasterisation alone.
        static const char* kNoFragment = "#version 310 es\nvoid main() {}\n";
        GLuint fs = CompileStage(GL_FRAGMENT_SHADER, desc.fragmentFunction ? desc.fragmentFunction->glslText() : kNoFragment, log);
        if (fs == 0)
        {
            gl.DeleteShader(vs);
            stageError = "fragment function \"" + desc.fragmentFunction->name() + "\": " + log;
            return;
        }
        GLuint program = gl.CreateProgram();
        gl.AttachShader(program, vs);
        gl.AttachShader(program, fs);
        gl.LinkProgram(program);
        gl.DeleteShader(vs);
        gl.DeleteShader(fs);
        GLint ok = GL_FALSE;
        gl.GetProgramiv(program, GL_LINK_STATUS, &ok);
        if (ok != GL_TRUE)
        {
            char buffer[2048] = {};
            gl.GetProgramInfoLog(program, sizeof(buffer), nullptr, buffer);
            stageError = std::string("link: ") + buffer;
            gl.DeleteProgram(program);
            return;
        }
        GLint count = 0;
        gl.GetProgramiv(program, GL_ACTIVE_ATTRIBUTES, &count);
        for (GLint i = 0; i < count; ++i)
        {
            char name[256] = {};
            GLint size = 0;
            GLenum type = 0;
            gl.GetActiveAttrib(program, static_cast<GLuint>(i), sizeof(name), nullptr, &size, &type, name);
            const GLint location = gl.GetAttribLocation(program, name);
            if (location >= 0)
                state->m_Attributes.push_back(static_cast<uint32_t>(location));
        }
        std::sort(state->m_Attributes.begin(), state->m_Attributes.end());
        // Draws bind only what each block reads: a driver may copy the whole bound range.
        GLint blocks = 0;
        gl.GetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &blocks);
        for (GLint i = 0; i < blocks; ++i)
        {
            GLint binding = -1, size = 0;
            gl.GetActiveUniformBlockiv(program, static_cast<GLuint>(i), GL_UNIFORM_BLOCK_BINDING, &binding);
            gl.GetActiveUniformBlockiv(program, static_cast<GLuint>(i), GL_UNIFORM_BLOCK_DATA_SIZE, &size);
            if (binding >= 0 && binding < 32 && size > 0)
            {
                state->m_UniformBlockSizes[binding] = static_cast<uint32_t>(size);
                char blockName[16] = {};
                gl.GetActiveUniformBlockName(program, static_cast<GLuint>(i), sizeof(blockName), nullptr, blockName);
                if (blockName[0] == 'W')
                    state->m_WindowedBindings |= 1u << binding;
            }
        }
        // Fragment outputs: Metal refuses an output whose kind the attachment's format cannot take
        // (outputs to attachments without a format are dropped, as for depth-only passes).
        GLint outputs = 0;
        gl.GetProgramInterfaceiv(program, GL_PROGRAM_OUTPUT, GL_ACTIVE_RESOURCES, &outputs);
        for (GLint i = 0; i < outputs && stageError.empty(); ++i)
        {
            const GLenum props[2] = {GL_LOCATION, GL_TYPE};
            GLint values[2] = {-1, 0};
            gl.GetProgramResourceiv(program, GL_PROGRAM_OUTPUT, static_cast<GLuint>(i), 2, props, 2, nullptr, values);
            if (values[0] < 0 || values[0] >= RenderPassDescriptor::kMaxColorAttachments)
                continue;
            const PixelFormat format = desc.colorAttachments[values[0]].pixelFormat;
            PixelFormatInfo info;
            if (format == PixelFormatInvalid || !GetPixelFormatInfo(format, info))
                continue;
            const GLenum type = static_cast<GLenum>(values[1]);
            const bool integerOutput = type == GL_INT || type == GL_INT_VEC2 || type == GL_INT_VEC3 || type == GL_INT_VEC4 || type == GL_UNSIGNED_INT ||
                                       type == GL_UNSIGNED_INT_VEC2 || type == GL_UNSIGNED_INT_VEC3 || type == GL_UNSIGNED_INT_VEC4;
            if (integerOutput != info.integer)
                stageError = "fragment output " + std::to_string(values[0]) + (integerOutput ? " is an integer" : " is not an integer") +
                             " but colour attachment " + std::to_string(values[0]) + "'s pixel format " + std::to_string(format) +
                             (info.integer ? " is" : " is not");
        }
        if (!stageError.empty())
        {
            outputRefused = true;
            gl.DeleteProgram(program);
            state->m_Attributes.clear();
            return;
        }
        state->m_FlipHeightLocation = gl.GetUniformLocation(program, "mtl_FlipHeight");
        state->m_WordsLocation = gl.GetUniformLocation(program, "mtl_Words");
        state->m_Program = program;
    });
    if (state->m_Program == 0)
        return fail(outputRefused ? "Pipeline creation failed" : "Compilation failed", stageError);
    if (desc.fragmentFunction)
    {
        const std::vector<FunctionTextureUnit>& units = desc.fragmentFunction->textureUnits();
        state->m_ConstantSamplers.resize(units.size());
        for (size_t u = 0; u < units.size(); ++u)
            if (units[u].sampler < 0)
                state->m_ConstantSamplers[u] = newSamplerStateWithDescriptor(units[u].constantSampler);
    }
    for (uint32_t a : state->m_Attributes)
    {
        const VertexAttributeDescriptor& attribute = a < VertexDescriptor::kMaxAttributes ? desc.vertexDescriptor.attributes[a]
                                                                                            : VertexAttributeDescriptor{};
        VertexFormatGL format{};
        char reason[160];
        if (!GetVertexFormatGL(attribute.format, format))
        {
            std::snprintf(reason, sizeof(reason), "vertex attribute %u is read by the vertex function but not described", a);
            return fail("Pipeline creation failed", reason);
        }
        const VertexBufferLayoutDescriptor& layout = desc.vertexDescriptor.layouts[std::min<uint32_t>(attribute.bufferIndex, VertexDescriptor::kMaxBuffers - 1)];
        if (attribute.bufferIndex >= VertexDescriptor::kMaxBuffers ||
            (layout.stepFunction != VertexStepFunctionConstant && layout.stride == 0))
        {
            std::snprintf(reason, sizeof(reason), "vertex attribute %u: buffer %u has no layout", a, attribute.bufferIndex);
            return fail("Pipeline creation failed", reason);
        }
        if (layout.stepFunction == VertexStepFunctionConstant && format.type != GL_FLOAT)
        {
            std::snprintf(reason, sizeof(reason), "vertex attribute %u: a constant step needs a float format", a);
            return fail("Pipeline creation failed", reason);
        }
    }
    return state;
}

Ref<DepthStencilState> Device::newDepthStencilStateWithDescriptor(const DepthStencilDescriptor& desc)
{
    Ref<DepthStencilState> state(new DepthStencilState(desc));
    state->setLabel(desc.label);
    return state;
}

// ---- encoder state

void RenderCommandEncoder::setRenderPipelineState(RenderPipelineState* state)
{
    m_Buffer->keep(state);
    m_State->pipeline = state;
    m_State->changes.fixed = true;
}

void RenderCommandEncoder::setDepthStencilState(DepthStencilState* state)
{
    m_Buffer->keep(state);
    m_State->depthStencil = state;
    m_State->changes.fixed = true;
}

void RenderCommandEncoder::setStencilReferenceValue(uint32_t value)
{
    m_State->stencilReference = value;
    m_State->changes.fixed = true;
}
void RenderCommandEncoder::setCullMode(CullMode mode)
{
    m_State->cullMode = mode;
    m_State->changes.fixed = true;
}
void RenderCommandEncoder::setFrontFacingWinding(Winding winding)
{
    m_State->winding = winding;
    m_State->changes.fixed = true;
}
void RenderCommandEncoder::setTriangleFillMode(TriangleFillMode mode)
{
    m_State->fillMode = mode;
    m_State->changes.fixed = true;
}
void RenderCommandEncoder::setDepthBias(float depthBias, float slopeScale, float)
{
    m_State->depthBias = depthBias;
    m_State->slopeScale = slopeScale;
    m_State->changes.fixed = true;
}

void RenderCommandEncoder::setVertexBuffer(Buffer* buffer, size_t offset, uint32_t index)
{
    if (index >= MetalDrawState::kBuffers)
    {
        MetalMessage("setVertexBuffer: index %u out of range", index);
        return;
    }
    if (m_State->vertexBuffers[index] == buffer && m_State->vertexOffsets[index] == offset)
        return;
    m_Buffer->keep(buffer);
    m_State->vertexBuffers[index] = buffer;
    m_State->vertexOffsets[index] = offset;
    m_State->changes.vertex |= 1u << index;
}

void RenderCommandEncoder::setFragmentBuffer(Buffer* buffer, size_t offset, uint32_t index)
{
    if (index >= MetalDrawState::kFragmentSlots)
    {
        MetalMessage("setFragmentBuffer: index %u out of range", index);
        return;
    }
    if (m_State->fragmentBuffers[index] == buffer && m_State->fragmentOffsets[index] == offset)
        return;
    m_Buffer->keep(buffer);
    m_State->fragmentBuffers[index] = buffer;
    m_State->fragmentOffsets[index] = offset;
    m_State->changes.fragment |= 1u << index;
}

void RenderCommandEncoder::setFragmentTexture(Texture* texture, uint32_t index)
{
    if (index >= MetalDrawState::kFragmentSlots)
    {
        MetalMessage("setFragmentTexture: index %u out of range", index);
        return;
    }
    if (m_State->textures[index] == texture)
        return;
    m_Buffer->keep(texture);
    m_State->textures[index] = texture;
    m_State->changes.textures |= 1u << index;
}

void RenderCommandEncoder::setFragmentSamplerState(SamplerState* sampler, uint32_t index)
{
    if (index >= MetalDrawState::kFragmentSlots)
    {
        MetalMessage("setFragmentSamplerState: index %u out of range", index);
        return;
    }
    if (m_State->samplers[index] == sampler)
        return;
    m_Buffer->keep(sampler);
    m_State->samplers[index] = sampler;
    m_State->changes.samplers |= 1u << index;
}

// ---- draws

namespace
{
GLenum BlendFactorGL(BlendFactor f)
{
    static const GLenum kTable[] = {GL_ZERO, GL_ONE, GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA,
                                    GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA_SATURATE};
    return f < sizeof(kTable) / sizeof(kTable[0]) ? kTable[f] : GL_ONE;
}

GLenum BlendOperationGL(BlendOperation op)
{
    static const GLenum kTable[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
    return op < sizeof(kTable) / sizeof(kTable[0]) ? kTable[op] : GL_FUNC_ADD;
}

GLenum CompareGL(CompareFunction f)
{
    static const GLenum kTable[] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return f < sizeof(kTable) / sizeof(kTable[0]) ? kTable[f] : GL_ALWAYS;
}

GLenum StencilOpGL(StencilOperation op)
{
    static const GLenum kTable[] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
    return op < sizeof(kTable) / sizeof(kTable[0]) ? kTable[op] : GL_KEEP;
}

GLenum PrimitiveGL(PrimitiveType type)
{
    switch (type)
    {
        case PrimitiveTypePoint: return GL_POINTS;
        case PrimitiveTypeLine: return GL_LINES;
        case PrimitiveTypeLineStrip: return GL_LINE_STRIP;
        case PrimitiveTypeTriangleStrip: return GL_TRIANGLE_STRIP;
        default: return GL_TRIANGLES;
    }
}

struct DrawCall
{
    PrimitiveType type;
    uint32_t first, count;  // vertices, or indices
    Buffer* indexBuffer;
    IndexType indexType;
    size_t indexOffset;
};

// One slot set since the encoder's last draw.
struct RecordedSlot
{
    enum Kind : uint8_t { kVertexBuffer, kFragmentBuffer, kTexture, kSampler };
    Kind kind;
    uint8_t index;
    void* object;
    size_t offset;
};

// A draw as recorded: the call, the pass it belongs to and what the encoder set since its last
// draw (the whole state, or the slots), kept in the command buffer's record storage (a draw's
// command captures only its address, so recording allocates nothing per draw and the replay reads
// the draws in the order they were recorded).
struct RecordedDraw
{
    static constexpr uint32_t kMaxSlots = 8;  // beyond that the whole state is recorded
    DrawCall call;
    MetalRenderPassGL** pass;  // the pass's own begin command keeps it alive until the replay ends
    const MetalDrawState* whole;  // or nullptr, and `slotCount` slots follow the record
    uint32_t slotCount;
    const RecordedSlot* slots() const { return reinterpret_cast<const RecordedSlot*>(this + 1); }
};
static_assert(std::is_trivially_destructible_v<RecordedDraw> && std::is_trivially_destructible_v<MetalDrawState> &&
                  alignof(RecordedSlot) <= alignof(RecordedDraw) && sizeof(RecordedDraw) % alignof(RecordedSlot) == 0,
              "record storage runs no destructors");

uint32_t IndexAt(const DrawCall& call, uint32_t i)
{
    const uint8_t* base = static_cast<const uint8_t*>(call.indexBuffer->contents()) + call.indexOffset;
    if (call.indexType == IndexTypeUInt16)
    {
        uint16_t v;
        std::memcpy(&v, base + i * 2u, 2);
        return v;
    }
    uint32_t v;
    std::memcpy(&v, base + i * 4u, 4);
    return v;
}

template <typename Index>
uint32_t LargestIndex(const DrawCall& call)
{
    const uint8_t* base = static_cast<const uint8_t*>(call.indexBuffer->contents()) + call.indexOffset;
    Index last = 0;
    for (uint32_t i = 0; i < call.count; ++i)
    {
        Index v;
        std::memcpy(&v, base + static_cast<size_t>(i) * sizeof(Index), sizeof(Index));
        last = v > last ? v : last;
    }
    return last;
}

// GL ES has no polygon mode: the triangles' edges are drawn as lines.
void DrawTriangleEdges(Device& device, const DrawCall& call)
{
    const MetalGL& gl = GetMetalGL();
    std::vector<uint32_t> lines;
    auto vertex = [&](uint32_t i) { return call.indexBuffer != nullptr ? IndexAt(call, i) : call.first + i; };
    const uint32_t triangles = call.type == PrimitiveTypeTriangleStrip ? (call.count >= 3 ? call.count - 2 : 0) : call.count / 3;
    for (uint32_t t = 0; t < triangles; ++t)
    {
        const uint32_t i = call.type == PrimitiveTypeTriangleStrip ? t : t * 3;
        const uint32_t a = vertex(i), b = vertex(i + 1), c = vertex(i + 2);
        lines.insert(lines.end(), {a, b, b, c, c, a});
    }
    if (lines.empty())
        return;
    GLuint& scratch = device.internals().lineIndices;
    if (scratch == 0)
        gl.GenBuffers(1, &scratch);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, scratch);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(lines.size() * 4), lines.data(), GL_STREAM_DRAW);
    gl.DrawElements(GL_LINES, static_cast<GLsizei>(lines.size()), GL_UNSIGNED_INT, nullptr);
}

}  // namespace

// The program's fragment positions follow the pass's row order (0: as GL has them).
void ReplayDrawFlip(const RenderPipelineState& pipeline, int32_t flipHeight)
{
    if (pipeline.m_FlipHeightLocation < 0 || pipeline.m_FlipHeightSet == flipHeight)
        return;
    GetMetalGL().ProgramUniform1f(pipeline.glProgram(), pipeline.m_FlipHeightLocation, static_cast<float>(flipHeight));
    pipeline.m_FlipHeightSet = flipHeight;
}

// `words`: the windows' word offsets, two to a value (vertex blocks 0-15, then fragment blocks 0-7).
void ReplayDrawWindows(const RenderPipelineState& pipeline, const uint32_t* words)
{
    constexpr int count = RenderPipelineState::kWindowWordCount;
    if (pipeline.m_WordsLocation < 0 || std::equal(words, words + count, pipeline.m_WindowWordsSet))
        return;
    // Values past the ones the program reads are ignored by GL.
    GetMetalGL().ProgramUniform4uiv(pipeline.glProgram(), pipeline.m_WordsLocation, count / 4, words);
    std::copy(words, words + count, pipeline.m_WindowWordsSet);
}

namespace
{
// Sends what the draw needs that differs from what the pass's earlier draws left in GL; `changed`
// says which slots differ from the pass's last draw (all of them with `whole`).
void ReplayDraw(MetalRenderPassGL& pass, const MetalDrawState& st, const DrawCall& call, const MetalDrawState::Changes& changed, bool whole)
{
    const MetalGL& gl = GetMetalGL();
    const RenderPipelineState& pipeline = *st.pipeline;
    const RenderPipelineDescriptor& desc = pipeline.descriptor();
    Device& device = *pipeline.device();
    Device::Internals& in = device.internals();
    MetalReplayCache& cache = pass.cache;
    if (in.vertexArray == 0)
        gl.GenVertexArrays(1, &in.vertexArray);
    if (cache.pipeline == nullptr)
        gl.BindVertexArray(in.vertexArray);

    if (cache.pipeline != &pipeline)
    {
        // The program, its vertex formats (Metal's buffer k is GL's vertex binding k) and the fixed
        // state of its colour attachments.
        gl.UseProgram(pipeline.glProgram());
        ReplayDrawFlip(pipeline, pass.flipHeight);
        for (GLuint a = 0; a < static_cast<GLuint>(VertexDescriptor::kMaxAttributes); ++a)
            gl.DisableVertexAttribArray(a);
        for (uint32_t a : pipeline.attributes())
        {
            const VertexAttributeDescriptor& attribute = desc.vertexDescriptor.attributes[a];
            const VertexBufferLayoutDescriptor& layout = desc.vertexDescriptor.layouts[attribute.bufferIndex];
            if (layout.stepFunction == VertexStepFunctionConstant)
                continue;
            VertexFormatGL format{};
            GetVertexFormatGL(attribute.format, format);
            gl.EnableVertexAttribArray(a);
            if (format.integer)
                gl.VertexAttribIFormat(a, format.size, format.type, attribute.offset);
            else
                gl.VertexAttribFormat(a, format.size, format.type, format.normalized, attribute.offset);
            gl.VertexAttribBinding(a, attribute.bufferIndex);
            gl.VertexBindingDivisor(attribute.bufferIndex, layout.stepFunction == VertexStepFunctionPerInstance ? layout.stepRate : 0);
        }
        for (GLuint i = 0; i < static_cast<GLuint>(RenderPassDescriptor::kMaxColorAttachments); ++i)
        {
            const RenderPipelineColorAttachmentDescriptor& c = desc.colorAttachments[i];
            if (!pass.pass.colorAttachments[i].texture)
                continue;
            gl.ColorMaski(i, (c.writeMask & ColorWriteMaskRed) != 0, (c.writeMask & ColorWriteMaskGreen) != 0,
                          (c.writeMask & ColorWriteMaskBlue) != 0, (c.writeMask & ColorWriteMaskAlpha) != 0);
            if (c.blendingEnabled)
            {
                gl.Enablei(GL_BLEND, i);
                gl.BlendFuncSeparatei(i, BlendFactorGL(c.sourceRGBBlendFactor), BlendFactorGL(c.destinationRGBBlendFactor),
                                      BlendFactorGL(c.sourceAlphaBlendFactor), BlendFactorGL(c.destinationAlphaBlendFactor));
                gl.BlendEquationSeparatei(i, BlendOperationGL(c.rgbBlendOperation), BlendOperationGL(c.alphaBlendOperation));
            }
            else
                gl.Disablei(GL_BLEND, i);
        }
        // Strides are the pipeline's: its buffers are bound again.
        std::fill(std::begin(cache.vertexNames), std::end(cache.vertexNames), 0u);
        cache.pipeline = &pipeline;
        whole = true;
    }

    // Vertex inputs.
    for (uint32_t a : pipeline.attributes())
    {
        if (!whole && changed.vertex == 0)
            break;
        const VertexAttributeDescriptor& attribute = desc.vertexDescriptor.attributes[a];
        const VertexBufferLayoutDescriptor& layout = desc.vertexDescriptor.layouts[attribute.bufferIndex];
        const Buffer* buffer = st.vertexBuffers[attribute.bufferIndex];
        if (layout.stepFunction == VertexStepFunctionConstant)
        {
            // GL has no constant step: the attribute's generic value is the buffer's floats.
            VertexFormatGL format{};
            GetVertexFormatGL(attribute.format, format);
            GLfloat value[4] = {0, 0, 0, 1};
            std::memcpy(value, static_cast<const uint8_t*>(buffer->contents()) + st.vertexOffsets[attribute.bufferIndex] + attribute.offset,
                        static_cast<size_t>(format.size) * 4);
            gl.VertexAttrib4fv(a, value);
            continue;
        }
        const uint32_t k = attribute.bufferIndex;
        if (cache.vertexNames[k] != buffer->glName() || cache.vertexOffsets[k] != st.vertexOffsets[k] || cache.vertexStrides[k] != layout.stride)
        {
            gl.BindVertexBuffer(k, buffer->glName(), static_cast<GLintptr>(st.vertexOffsets[k]), static_cast<GLsizei>(layout.stride));
            cache.vertexNames[k] = buffer->glName();
            cache.vertexOffsets[k] = st.vertexOffsets[k];
            cache.vertexStrides[k] = layout.stride;
        }
    }
    // Constant buffers: vertex buffer n is block binding n, fragment buffer n is 16 + n. Only the
    // slots set since the last draw can differ from what GL has (the pipeline's words included).
    uint32_t* const windowWords = cache.windowWords;
    if (whole)
        std::fill(windowWords, windowWords + RenderPipelineState::kWindowWordCount, 0u);
    const uint32_t changedBindings = whole ? ~0u : (changed.vertex & 0xFFFFu) | (changed.fragment & 0xFFFFu) << 16;
    for (uint32_t pending = changedBindings; pending != 0; pending &= pending - 1)
    {
        const int binding = __builtin_ctz(pending);
        const int n = binding % 16, side = binding / 16;
        {
            const Buffer* b = side == 0 ? st.vertexBuffers[n] : st.fragmentBuffers[n];
            const size_t offsets[2] = {st.vertexOffsets[n], st.fragmentOffsets[n]};
            const int wordAt = side == 0 ? n / 2 : RenderPipelineState::kFragmentWordsEntry + n / 2;
            if (side == 0 || n < static_cast<int>(kMetalWindowedFragmentBuffers))
                windowWords[wordAt] &= ~(0xFFFFu << (16 * (n % 2)));
            size_t size = pipeline.uniformBlockSize(static_cast<uint32_t>(binding));
            if (size == 0 || b == nullptr || offsets[side] % 256 != 0 || offsets[side] >= b->length())
                continue;
            size_t start = offsets[side];
            // Fragment words exist for the first buffers only (a hand-written block may say W elsewhere).
            if (pipeline.windowed(static_cast<uint32_t>(binding)) && (side == 0 || n < static_cast<int>(kMetalWindowedFragmentBuffers)))
            {
                size = std::max<size_t>(size, kMetalConstantWindowMin);
                start = MetalWindowStart(offsets[side], size);
                const uint32_t words = static_cast<uint32_t>((offsets[side] - start) / 16);
                windowWords[wordAt] |= words << (16 * (n % 2));
            }
            if (cache.uniformNames[binding] == b->glName() && cache.uniformOffsets[binding] == start)
                continue;
            gl.BindBufferRange(GL_UNIFORM_BUFFER, static_cast<GLuint>(binding), b->glName(), static_cast<GLintptr>(start),
                               static_cast<GLsizeiptr>(std::min(size, b->length() - start)));
            cache.uniformNames[binding] = b->glName();
            cache.uniformOffsets[binding] = start;
        }
    }
    ReplayDrawWindows(pipeline, windowWords);
    // Each unit of the fragment function pairs a texture with a sampler; without units (GLSL
    // functions written by hand) unit n is texture n with sampler n.
    auto bindUnit = [&](size_t u, const Texture* texture, GLuint sampler) {
        const GLuint name = texture != nullptr ? texture->storage()->name : 0;
        if (cache.textureNames[u] == name && cache.samplerNames[u] == sampler && name != 0)
            return;
        gl.ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u));
        gl.BindTexture(texture != nullptr ? texture->storage()->target : GL_TEXTURE_2D, name);
        gl.BindSampler(static_cast<GLuint>(u), sampler);
        cache.textureNames[u] = name;
        cache.samplerNames[u] = sampler;
    };
    const std::vector<FunctionTextureUnit>* units = desc.fragmentFunction ? &desc.fragmentFunction->textureUnits() : nullptr;
    if (!whole && changed.textures == 0 && changed.samplers == 0)
        ;  // the units are as the last draw left them
    else if (units != nullptr && !units->empty())
    {
        for (size_t u = 0; u < units->size() && u < static_cast<size_t>(MetalDrawState::kFragmentSlots); ++u)
        {
            const FunctionTextureUnit& unit = (*units)[u];
            const Texture* texture = unit.texture < static_cast<uint32_t>(MetalDrawState::kFragmentSlots) ? st.textures[unit.texture] : nullptr;
            const SamplerState* sampler = unit.sampler < 0 ? pipeline.constantSamplers()[u].get()
                                          : unit.sampler < MetalDrawState::kFragmentSlots ? st.samplers[unit.sampler] : nullptr;
            bindUnit(u, texture, sampler == nullptr || texture == nullptr ? 0 : unit.compare ? sampler->compareGlName() : sampler->glName());
        }
    }
    else
        for (size_t unit = 0; unit < static_cast<size_t>(MetalDrawState::kFragmentSlots); ++unit)
            if (st.textures[unit] != nullptr)
                bindUnit(unit, st.textures[unit], st.samplers[unit] != nullptr ? st.samplers[unit]->glName() : 0);

    // Depth, stencil and raster state.
    const bool fixedSame = cache.fixedValid && cache.depthStencil == st.depthStencil && cache.stencilReference == st.stencilReference &&
                           cache.cullMode == st.cullMode && cache.winding == st.winding && cache.depthBias == st.depthBias &&
                           cache.slopeScale == st.slopeScale;
    if (!fixedSame)
    {
        const DepthStencilDescriptor ds = st.depthStencil != nullptr ? st.depthStencil->descriptor() : DepthStencilDescriptor{};
        if (pass.pass.depthAttachment.texture)
        {
            gl.Enable(GL_DEPTH_TEST);
            gl.DepthFunc(CompareGL(ds.depthCompareFunction));
            gl.DepthMask(ds.depthWriteEnabled ? GL_TRUE : GL_FALSE);
        }
        else
            gl.Disable(GL_DEPTH_TEST);
        if (pass.pass.stencilAttachment.texture && (ds.hasFrontFaceStencil || ds.hasBackFaceStencil))
        {
            gl.Enable(GL_STENCIL_TEST);
            const StencilDescriptor none;
            const std::pair<GLenum, const StencilDescriptor*> faces[] = {{GL_FRONT, ds.hasFrontFaceStencil ? &ds.frontFaceStencil : &none},
                                                                         {GL_BACK, ds.hasBackFaceStencil ? &ds.backFaceStencil : &none}};
            for (const auto& [face, s] : faces)
            {
                gl.StencilFuncSeparate(face, CompareGL(s->stencilCompareFunction), static_cast<GLint>(st.stencilReference & 0xFFu), s->readMask);
                gl.StencilOpSeparate(face, StencilOpGL(s->stencilFailureOperation), StencilOpGL(s->depthFailureOperation),
                                     StencilOpGL(s->depthStencilPassOperation));
                gl.StencilMaskSeparate(face, s->writeMask);
            }
        }
        else
            gl.Disable(GL_STENCIL_TEST);
        if (st.cullMode == CullModeNone)
            gl.Disable(GL_CULL_FACE);
        else
        {
            gl.Enable(GL_CULL_FACE);
            gl.CullFace(st.cullMode == CullModeFront ? GL_FRONT : GL_BACK);
        }
        // Under the upper-left clip origin GL judges facing as the picture shows it (row 0 on top).
        gl.FrontFace(st.winding == WindingClockwise ? GL_CW : GL_CCW);
        if (st.depthBias != 0 || st.slopeScale != 0)
        {
            gl.Enable(GL_POLYGON_OFFSET_FILL);
            gl.PolygonOffset(st.slopeScale, st.depthBias);
        }
        else
            gl.Disable(GL_POLYGON_OFFSET_FILL);
        cache.fixedValid = true;
        cache.depthStencil = st.depthStencil;
        cache.stencilReference = st.stencilReference;
        cache.cullMode = st.cullMode;
        cache.winding = st.winding;
        cache.depthBias = st.depthBias;
        cache.slopeScale = st.slopeScale;
    }

    const bool triangles = call.type == PrimitiveTypeTriangle || call.type == PrimitiveTypeTriangleStrip;
    if (triangles && st.fillMode == TriangleFillModeLines)
    {
        DrawTriangleEdges(device, call);
        cache.elementBuffer = in.lineIndices;
    }
    else if (call.indexBuffer != nullptr)
    {
        if (cache.elementBuffer != call.indexBuffer->glName())
        {
            gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, call.indexBuffer->glName());
            cache.elementBuffer = call.indexBuffer->glName();
        }
        gl.DrawElements(PrimitiveGL(call.type), static_cast<GLsizei>(call.count),
                        call.indexType == IndexTypeUInt16 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                        reinterpret_cast<const void*>(call.indexOffset));
    }
    else
        gl.DrawArrays(PrimitiveGL(call.type), static_cast<GLint>(call.first), static_cast<GLsizei>(call.count));
}

// GL leaves reads past a buffer undefined on ES: every vertex a draw reaches must lie in its buffer.
bool VerticesInside(const MetalDrawState& st, uint32_t lastVertex)
{
    const RenderPipelineDescriptor& desc = st.pipeline->descriptor();
    for (uint32_t a : st.pipeline->attributes())
    {
        const VertexAttributeDescriptor& attribute = desc.vertexDescriptor.attributes[a];
        const VertexBufferLayoutDescriptor& layout = desc.vertexDescriptor.layouts[attribute.bufferIndex];
        const Buffer* buffer = st.vertexBuffers[attribute.bufferIndex];
        VertexFormatGL format{};
        GetVertexFormatGL(attribute.format, format);
        if (buffer == nullptr)
        {
            MetalMessage("draw: vertex buffer %u not set: draw skipped", attribute.bufferIndex);
            return false;
        }
        const uint64_t step = layout.stepFunction == VertexStepFunctionPerVertex ? lastVertex : 0;
        const uint64_t end = st.vertexOffsets[attribute.bufferIndex] + attribute.offset + step * layout.stride + format.bytes;
        if (end > buffer->length())
        {
            MetalMessage("draw: vertex %u of attribute %u runs past its buffer (%llu > %zu bytes): draw skipped", static_cast<unsigned>(step), a,
                         static_cast<unsigned long long>(end), buffer->length());
            return false;
        }
    }
    return true;
}

// Applies a recorded draw's changes to the pass's copy of the encoder state, then replays it.
void ReplayRecordedDraw(MetalRenderPassGL& pass, const RecordedDraw& draw)
{
    MetalDrawState& st = pass.current;
    MetalDrawState::Changes changed;
    changed.fixed = false;
    if (draw.whole != nullptr)
        st = *draw.whole;
    for (uint32_t i = 0; i < draw.slotCount; ++i)
    {
        const RecordedSlot& slot = draw.slots()[i];
        switch (slot.kind)
        {
            case RecordedSlot::kVertexBuffer:
                st.vertexBuffers[slot.index] = static_cast<Buffer*>(slot.object);
                st.vertexOffsets[slot.index] = slot.offset;
                changed.vertex |= 1u << slot.index;
                break;
            case RecordedSlot::kFragmentBuffer:
                st.fragmentBuffers[slot.index] = static_cast<Buffer*>(slot.object);
                st.fragmentOffsets[slot.index] = slot.offset;
                changed.fragment |= 1u << slot.index;
                break;
            case RecordedSlot::kTexture:
                st.textures[slot.index] = static_cast<Texture*>(slot.object);
                changed.textures |= 1u << slot.index;
                break;
            case RecordedSlot::kSampler:
                st.samplers[slot.index] = static_cast<SamplerState*>(slot.object);
                changed.samplers |= 1u << slot.index;
                break;
        }
    }
    ReplayDraw(pass, st, draw.call, changed, draw.whole != nullptr);
}

void RecordDraw(CommandBuffer& buffer, MetalDrawState& state, const std::shared_ptr<MetalRenderPassGL*>& pass, const DrawCall& call)
{
    MetalDrawState::Changes& changes = state.changes;
    uint32_t slotCount = 0;
    for (uint32_t mask : {changes.vertex, changes.fragment, changes.textures, changes.samplers})
        for (; mask != 0; mask &= mask - 1)
            ++slotCount;
    const bool whole = changes.fixed || slotCount > RecordedDraw::kMaxSlots;
    void* slot = buffer.allocateRecord(sizeof(RecordedDraw) + (whole ? sizeof(MetalDrawState) : slotCount * sizeof(RecordedSlot)));
    if (slot == nullptr)
    {
        buffer.record([]() {});  // committed: says so and records nothing
        return;
    }
    RecordedDraw* draw = new (slot) RecordedDraw{call, pass.get(), nullptr, 0};
    if (whole)
        draw->whole = new (draw + 1) MetalDrawState(state);
    else
    {
        RecordedSlot* out = reinterpret_cast<RecordedSlot*>(draw + 1);
        const auto add = [&](uint32_t mask, RecordedSlot::Kind kind) {
            for (; mask != 0; mask &= mask - 1)
            {
                const int i = __builtin_ctz(mask);
                void* object = kind == RecordedSlot::kVertexBuffer     ? static_cast<void*>(state.vertexBuffers[i])
                               : kind == RecordedSlot::kFragmentBuffer ? static_cast<void*>(state.fragmentBuffers[i])
                               : kind == RecordedSlot::kTexture        ? static_cast<void*>(state.textures[i])
                                                                       : static_cast<void*>(state.samplers[i]);
                const size_t offset = kind == RecordedSlot::kVertexBuffer ? state.vertexOffsets[i]
                                      : kind == RecordedSlot::kFragmentBuffer ? state.fragmentOffsets[i]
                                                                              : 0;
                out[draw->slotCount++] = RecordedSlot{kind, static_cast<uint8_t>(i), object, offset};
            }
        };
        add(changes.vertex, RecordedSlot::kVertexBuffer);
        add(changes.fragment, RecordedSlot::kFragmentBuffer);
        add(changes.textures, RecordedSlot::kTexture);
        add(changes.samplers, RecordedSlot::kSampler);
    }
    changes = MetalDrawState::Changes{false, 0, 0, 0, 0};
    buffer.record([draw]() {
        if (*draw->pass != nullptr && (*draw->pass)->fbo != 0)
            ReplayRecordedDraw(**draw->pass, *draw);
    });
}
}

void RenderCommandEncoder::drawPrimitives(PrimitiveType type, uint32_t vertexStart, uint32_t vertexCount)
{
    if (m_Ended || vertexCount == 0)
        return;
    if (m_State->pipeline == nullptr)
    {
        MetalMessage("draw without a render pipeline state: skipped");
        return;
    }
    if (!VerticesInside(*m_State, vertexStart + vertexCount - 1))
        return;
    const DrawCall call{type, vertexStart, vertexCount, nullptr, IndexTypeUInt16, 0};
    RecordDraw(*m_Buffer, *m_State, m_Pass, call);
}

void RenderCommandEncoder::drawIndexedPrimitives(PrimitiveType type, uint32_t indexCount, IndexType indexType, Buffer* indexBuffer,
                                                 size_t indexBufferOffset)
{
    if (m_Ended || indexCount == 0)
        return;
    if (m_State->pipeline == nullptr)
    {
        MetalMessage("draw without a render pipeline state: skipped");
        return;
    }
    const size_t size = indexType == IndexTypeUInt16 ? 2 : 4;
    if (indexBuffer == nullptr || indexBufferOffset % size != 0 || indexBufferOffset > indexBuffer->length() ||
        (indexBuffer->length() - indexBufferOffset) / size < indexCount)
    {
        MetalMessage("drawIndexed: %u indices at offset %zu do not fit their index buffer: draw skipped", indexCount, indexBufferOffset);
        return;
    }
    const DrawCall call{type, 0, indexCount, indexBuffer, indexType, indexBufferOffset};
    const uint32_t last = indexType == IndexTypeUInt16 ? LargestIndex<uint16_t>(call) : LargestIndex<uint32_t>(call);
    if (!VerticesInside(*m_State, last))
        return;
    m_Buffer->keep(indexBuffer);
    RecordDraw(*m_Buffer, *m_State, m_Pass, call);
}
}  // namespace plat::mtl
