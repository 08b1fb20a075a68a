// The per-draw side of the GLES device: transforms, the active program and its values, draws.
#include <algorithm>
#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDeviceGLES/BuffersGLES.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"

#include <cstddef>
#include <cstring>
#include "Runtime/GfxDeviceGLES/ProgramParamsGLES.h"
#include "Runtime/GfxDeviceGLES/ProgramsGLES.h"
#include "Runtime/GfxDeviceGLES/StateGLES.h"
#include "Runtime/GfxDeviceGLES/VertexDeclarationGLES.h"
#include "Runtime/Graphics/GpuProgramParameters.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mesh/GenericDynamicVBO.h"
#include "Runtime/Graphics/VozoreVarSubProgram.h"

namespace
{
// These are slots in m_BuiltinParamValues, not the entry numbers that UploadBuiltinMatrix takes: 2
// is the view-projection matrix here, while entry 2 there is the world matrix.
enum
{
    kBuiltinMatrixView = 0,
    kBuiltinMatrixViewProjection = 2,
};

// Bits of m_State.dirtyBits, one for each source matrix that was set. They combine with OR, so the
// mask 7 in BeforeDrawCall tests all three at once.
enum
{
    kDirtyWorld = 1,
    kDirtyView = 2,
    kDirtyProjection = 4,
};

// The order of the arguments matters: Product(view, world) takes a vertex through the world matrix
// first and the view matrix second.
Matrix4x4f Product(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out = a;
    out *= b;
    return out;
}

// The matrix is taken by value, so the caller's copy keeps its layout.
Matrix4x4f Transposed(Matrix4x4f m)
{
    m.Transpose();
    return m;
}

// Valid only for matrices without a projective part; here it is given world and world-view
// matrices, never a projection.
Matrix4x4f AffineInverse(const Matrix4x4f& m)
{
    Matrix4x4f out;
    Matrix4x4f::InvertAffine3D(m, out);
    return out;
}
}

// --- Transforms ---

void GfxDeviceGLES::SetWorldMatrix(const Matrix4x4f& matrix)
{
    m_State.worldMatrix = matrix;
    m_State.dirtyBits |= kDirtyWorld;
}

// Setting the view also resets the world matrix to identity, so a caller that needs its own world
// matrix must set it after the view. That is why the world bit is raised along with the view bit.
void GfxDeviceGLES::SetViewMatrix(const Matrix4x4f& matrix)
{
    m_State.dirtyBits |= kDirtyWorld | kDirtyView;
    m_State.viewMatrix = matrix;
    m_BuiltinParamValues.GetMatrix(kBuiltinMatrixView) = matrix;
    // The product uses the projection stored at this moment, so a projection meant for this view
    // has to be set before it.
    m_BuiltinParamValues.GetMatrix(kBuiltinMatrixViewProjection) = Product(m_BuiltinParamValues.GetMatrix(kBuiltinMatrixProjection), matrix);
    m_State.worldMatrix.SetIdentity();
}

// The matrix is kept twice: in m_State, and in the built-in values from which SetViewMatrix and
// BeforeDrawCall read it.
void GfxDeviceGLES::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_State.projectionMatrix = matrix;
    m_BuiltinParamValues.GetMatrix(kBuiltinMatrixProjection) = matrix;
    m_State.dirtyBits |= kDirtyProjection;
}

// The product is rebuilt only when the world or view matrix has changed since the last time;
// otherwise the cached one is returned. The reference points into m_State, so its contents change
// with later matrix updates.
const Matrix4x4f& GfxDeviceGLES::GetWorldViewMatrix()
{
    if ((m_State.dirtyBits & (kDirtyWorld | kDirtyView)) != 0)
    {
        m_State.worldViewMatrix = Product(m_State.viewMatrix, m_State.worldMatrix);
        m_State.dirtyBits &= ~static_cast<uint32_t>(kDirtyWorld | kDirtyView);
    }
    return m_State.worldViewMatrix;
}

// --- Programs ---

void GfxDeviceGLES::SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount], const GpuProgramParameters* const parameters[kShaderTypeCount],
                                         const uint8_t* const values[kShaderTypeCount])
{
    // Only the vertex slot is read. One GLSL program object holds the shaders of all its stages,
    // so the other entries of the three arrays are not looked at.
    GpuProgram* vertex = programs[kShaderStageVertex];
    // The kind check is what makes the static_cast below valid. A null program or one of another
    // kind clears the program, its parameters and its matrix bindings together, so that later code
    // never pairs one with a leftover of another.
    if (vertex == nullptr || vertex->GetImplementationKind() != GlslGpuProgramGLES::kKind)
    {
        m_State.activeGpuProgram = nullptr;
        m_State.activeParameters = nullptr;
        m_StageMatrixBindings[0] = nullptr;
        return;
    }
    GlslGpuProgramGLES* program = static_cast<GlslGpuProgramGLES*>(vertex);
    m_State.activeGpuProgram = program;
    const GpuProgramParameters* vertexParameters = parameters[kShaderStageVertex];
    // The pointer is stored without copying the parameters, and the matrix bindings point into the
    // same object. Both must stay alive until another program is set or this one is destroyed.
    m_State.activeParameters = vertexParameters;
    m_StageMatrixBindings[0] =
        vertexParameters != nullptr ? &const_cast<GpuProgramParameters*>(vertexParameters)->GetBuiltinMatrixBindings() : nullptr;
    // A program without a GL name remains the active one, but it is neither bound nor given
    // values.
    if (program->GetGLProgram() == 0)
        return;
    // The program has to be current before its values are applied, because plain glUniform calls
    // write to whichever program is in use.
    DeviceSetProgram(program->GetGLProgram(), program->UsesTessellation(), program->GetPatchVertices());
    if (vertexParameters != nullptr && values[kShaderStageVertex] != nullptr)
    {
        const uint8_t* textures = ApplyProgramValuesGLES(*program, *vertexParameters, values[kShaderStageVertex]);
        ApplyTextureBindings(textures, *this, 0);
    }
}

// Fills a value block from the property sheet for the program that is already active, then applies
// it the same way as SetShadersThreadable. Without an active program and its parameters it does
// nothing, so the shaders must be set first.
void GfxDeviceGLES::ApplyShaderProperties(const ShaderPropertySheet& properties)
{
    if (m_State.activeGpuProgram == nullptr || m_State.activeParameters == nullptr)
        return;
    // The member vector is reused from call to call, so the values of the previous sheet have to
    // be dropped before new ones are written.
    m_State.parameterValues.clear();
    const_cast<GpuProgramParameters*>(m_State.activeParameters)->PrepareSheetValues(properties, m_State.parameterValues);
    const uint8_t* textures = ApplyProgramValuesGLES(*m_State.activeGpuProgram, *m_State.activeParameters, m_State.parameterValues.data());
    if (m_State.activeGpuProgram->GetGLProgram() != 0)
        ApplyTextureBindings(textures, *this, 0);
}

bool GfxDeviceGLES::HasActiveShader(int stage)
{
    const GlslGpuProgramGLES* program = m_State.activeGpuProgram;
    if (program == nullptr)
        return false;
    // The program keeps its shaders by stage index: 1 vertex, 2 fragment, 3 geometry, 4 hull, 5 domain.
    if (stage < kShaderStageVertex || stage >= kShaderTypeCount)
        return false;
    const GLuint shader = program->GetShader(stage);
    // Both 0 and kUnknownNameGLES count as having no shader in that stage.
    return shader != 0 && shader != kUnknownNameGLES;
}

void GfxDeviceGLES::DestroySubProgram(VozoreVar::SubProgram* subProgram)
{
    if (subProgram == nullptr)
        return;
    // Going through DestroyGpuProgram also clears the active state if this program is in use. A
    // null program is accepted there, so it needs no check here.
    DestroyGpuProgram(subProgram->TakeGpuProgram());
    delete subProgram;
}

void GfxDeviceGLES::DestroyGpuProgram(GpuProgram* program)
{
    if (program == nullptr)
        return;
    // The comparison is made before the delete, while the pointer is still valid to use.
    // Afterwards the three active pointers are cleared together, since they would otherwise refer
    // to a destroyed program.
    const bool active = program == m_State.activeGpuProgram;
    delete program;
    if (active)
    {
        m_State.activeGpuProgram = nullptr;
        m_State.activeParameters = nullptr;
        m_StageMatrixBindings[0] = nullptr;
    }
}

// --- Before each draw ---

void GfxDeviceGLES::UploadBuiltinMatrix(int entry, const Matrix4x4f& matrix)
{
    const BuiltinMatrixParamBinding& binding = m_StageMatrixBindings[0]->params[entry];
    // An extra of 0 marks a plain uniform, for which index is the uniform location. Any other
    // value is the key of a constant buffer.
    if (binding.extra == 0)
    {
        if (binding.rows == 3 && binding.cols == 3)
        {
            const float* m = matrix.GetPtr();
            // Takes the upper left 3x3 part of the column-major matrix: elements 3, 7 and 11 are
            // skipped as the fourth row, and 12 to 15 as the translation column.
            const float m3[9] = {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]};
            m_Api.glUniformMatrix3fv(binding.index, 1, GL_FALSE, m3);
        }
        else
        {
            m_Api.glUniformMatrix4fv(binding.index, 1, GL_FALSE, matrix.GetPtr());
        }
        return;
    }
    // The key packs the low 16 bits of the buffer's name index with its size in the upper 16 bits.
    // For example, 0x01000005 matches a buffer with name index 5 and size 256. If no buffer
    // matches, nothing is written.
    const uint32_t key = static_cast<uint32_t>(binding.extra);
    const std::vector<GpuProgramParameters::ConstantBuffer>& buffers = m_State.activeParameters->GetConstantBuffers();
    for (size_t b = 0; b < buffers.size(); ++b)
    {
        if ((static_cast<uint32_t>(buffers[b].nameIndex) & 0xFFFFu) != (key & 0xFFFFu) || static_cast<uint32_t>(buffers[b].size) != (key >> 16))
            continue;
        const int table = m_State.constantBuffers.FindBuffer(buffers[b].nameIndex, static_cast<int>(b), buffers[b].size);
        // In this path index is the position inside the buffer, and 64 is the size in bytes of
        // sixteen floats.
        if (table >= 0)
            m_State.constantBuffers.SetData(table, static_cast<size_t>(binding.index), matrix.GetPtr(), 64);
        return;
    }
}

// Brings GL in line with the recorded state right before a draw: render target, program, built-in
// matrices, constant buffers and, where compute is supported, random write slots and barriers.
// Both DrawBuffers and DrawNullGeometry call it ahead of their GL draw.
void GfxDeviceGLES::BeforeDrawCall()
{
    GetFramebufferManager().ApplyRenderTarget(*this);
    // A state reset since the program was set leaves GL without it.
    GlslGpuProgramGLES* program = m_State.activeGpuProgram;
    if (program != nullptr && program->GetGLProgram() != 0 && m_State.activeProgram != program->GetGLProgram())
        DeviceSetProgram(program->GetGLProgram(), program->UsesTessellation(), program->GetPatchVertices());

    // This copy is taken before the world and view bits are cleared below; the upload conditions
    // test the copy and would otherwise miss those changes.
    const uint32_t dirty = m_State.dirtyBits;
    if ((dirty & (kDirtyWorld | kDirtyView)) != 0)
    {
        m_State.worldViewMatrix = Product(m_State.viewMatrix, m_State.worldMatrix);
        m_State.dirtyBits &= ~static_cast<uint32_t>(kDirtyWorld | kDirtyView);
    }
    // These checks cover what UploadBuiltinMatrix relies on. A negative index in an entry means
    // the program does not use that matrix, so its product or inverse is not computed.
    if (m_StageMatrixBindings[0] != nullptr && m_State.activeParameters != nullptr && program != nullptr && program->GetGLProgram() != 0)
    {
        const BuiltinMatrixParamBinding* params = m_StageMatrixBindings[0]->params;
        const Matrix4x4f& worldView = m_State.worldViewMatrix;
        // Entry 0 combines projection, view and world, so a change to any of the three makes it
        // stale. The entries below do not involve the projection and test fewer bits.
        if (params[0].index >= 0 && (dirty & 7) != 0)
            UploadBuiltinMatrix(0, Product(m_BuiltinParamValues.GetMatrix(kBuiltinMatrixProjection), worldView));
        if ((dirty & (kDirtyWorld | kDirtyView)) != 0)
        {
            if (params[1].index >= 0)
                UploadBuiltinMatrix(1, worldView);
            if (params[4].index >= 0)
                UploadBuiltinMatrix(4, Transposed(worldView));
            // The inverse transpose of world-view keeps normals perpendicular to surfaces under
            // non-uniform scale.
            if (params[5].index >= 0)
                UploadBuiltinMatrix(5, Transposed(AffineInverse(worldView)));
        }
        if ((dirty & kDirtyWorld) != 0)
        {
            if (params[2].index >= 0)
                UploadBuiltinMatrix(2, m_State.worldMatrix);
            if (params[3].index >= 0)
                UploadBuiltinMatrix(3, AffineInverse(m_State.worldMatrix));
        }
    }
    // This comes after the matrix uploads because those may have written into the constant
    // buffers.
    if (GetGraphicsCaps().gles.hasUniformBuffers)
        m_State.constantBuffers.Apply(m_Api);
    if (GetGraphicsCaps().hasComputeShaders)
    {
        BindRandomWriteSlots();
        IssuePendingBarriers();
    }
}

// --- Draws ---

// A missing buffer is skipped, unlike a buffer named 0.
static GLuint AttributeBufferName(const VertexStreamSource& stream)
{
    const DrawBufferGLES* buffer = static_cast<const DrawBufferGLES*>(stream.buffer);
    return buffer != nullptr ? buffer->GetGLName() : 0xFFFFFFFFu;
}

// Tells whether the attribute setup recorded by RememberAttributes still holds for this draw.
// Every input has to match, along with the attribute generation, and the state cache must be
// valid; a single difference means the attributes are set again.
bool GfxDeviceGLES::AttributesUnchanged(const VertexChannelBindings& bindings, const VertexDeclarationGLES& declaration,
                                        const VertexStreamSource* streams, int streamCount, uint32_t vertexOffset) const
{
    const AttributeInputs& last = m_LastAttributes;
    // A negative streamCount marks an empty record. Because the counts must be equal, and
    // RememberAttributes refuses more than kMaxStreams, the loop below stays inside the names and
    // strides arrays.
    if (last.streamCount < 0 || last.streamCount != streamCount || last.generation != m_Api.state.attribGeneration || !m_Api.state.cacheValid ||
        last.vertexOffset != vertexOffset || last.targetMask != bindings.targetMask ||
        std::memcmp(last.layout, &declaration.GetLayout(), sizeof(last.layout)) != 0 ||
        std::memcmp(last.source, bindings.source, sizeof(last.source)) != 0)
        return false;
    for (int s = 0; s < streamCount; ++s)
        if (last.names[s] != AttributeBufferName(streams[s]) || last.strides[s] != streams[s].stride)
            return false;
    return last.maxAttributes == GetGraphicsCaps().gles.maxVertexAttributes;
}

void GfxDeviceGLES::RememberAttributes(const VertexChannelBindings& bindings, const VertexDeclarationGLES& declaration,
                                       const VertexStreamSource* streams, int streamCount, uint32_t vertexOffset)
{
    AttributeInputs& last = m_LastAttributes;
    // The record is invalid while it is being filled and gets its real count only at the end, so
    // the early return leaves it empty rather than half old.
    last.streamCount = -1;
    if (streamCount < 0 || streamCount > AttributeInputs::kMaxStreams || !m_Api.state.cacheValid)
        return;
    static_assert(sizeof(VertexChannelLayout) == sizeof(last.layout));
    std::memcpy(last.layout, &declaration.GetLayout(), sizeof(last.layout));
    std::memcpy(last.source, bindings.source, sizeof(last.source));
    last.targetMask = bindings.targetMask;
    last.vertexOffset = vertexOffset;
    last.maxAttributes = GetGraphicsCaps().gles.maxVertexAttributes;
    for (int s = 0; s < streamCount; ++s)
    {
        last.names[s] = AttributeBufferName(streams[s]);
        last.strides[s] = streams[s].stride;
    }
    // Read after SetVertexAttributesGLES has run, so the record carries the generation as that
    // call left it.
    last.generation = m_Api.state.attribGeneration;
    last.streamCount = streamCount;
}

// Draws all ranges with one attribute setup: attributes first, then BeforeDrawCall, then one GL
// draw per range. A null indexBuffer selects non-indexed draws. The check on rangeCount also
// protects the reads of ranges[0].
void GfxDeviceGLES::DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* ranges,
                                int rangeCount, VertexDeclaration* declaration, const VertexChannelBindings& bindings)
{
    if (declaration == nullptr || rangeCount <= 0)
        return;
    const VertexDeclarationGLES& glDeclaration = *static_cast<VertexDeclarationGLES*>(declaration);
    // Without positions the draw would read whatever attribute 0 last held.
    if ((bindings.targetMask & 1u) != 0 && bindings.source[0] >= 0 &&
        glDeclaration.GetLayout().channels[bindings.source[0]].dimension == 0)
    {
        LogMessageOnce("The shader reads vertex positions that the mesh does not have; nothing is drawn.", kLogError, 0);
        return;
    }
    // The attributes are set once for all ranges, so they are given the largest vertex count among
    // them: counts of 24, 96 and 60 give 96.
    uint32_t largest = 0;
    for (int i = 0; i < rangeCount; ++i)
        largest = std::max(largest, ranges[i].vertexCount);
    const bool hasBaseVertex = GetGraphicsCaps().gles.hasBaseVertex;
    // With a base vertex of 100, a device that supports it gets 100 in the indexed draw call and
    // an attribute offset of 0. Without support the draw gets 0 and the attributes start 100
    // vertices later. The value is taken from the first range and used for the whole call.
    const int baseVertex = hasBaseVertex ? static_cast<int>(ranges[0].baseVertex) : 0;
    const uint32_t attributeOffset = hasBaseVertex ? 0 : ranges[0].baseVertex;
    // Consecutive draws of one mesh with one pass set the same attributes: with nothing touched
    // since, they are left as they are (the streams are marked drawn below either way).
    if (!AttributesUnchanged(bindings, glDeclaration, streams, streamCount, attributeOffset))
    {
        if (SetVertexAttributesGLES(m_Api, *this, bindings, glDeclaration, streams, attributeOffset, streamCount, static_cast<int>(largest)))
            RememberAttributes(bindings, glDeclaration, streams, streamCount, attributeOffset);
        else
            m_LastAttributes.streamCount = -1;
    }
    BeforeDrawCall();

    DrawBufferGLES* indices = static_cast<DrawBufferGLES*>(indexBuffer);
    const GlslGpuProgramGLES* program = m_State.activeGpuProgram;
    GfxDeviceStats::DrawStats& stats = m_Stats.GetDrawStats();
    for (int i = 0; i < rangeCount; ++i)
    {
        const DrawBuffersRange& range = ranges[i];
        // A mismatch is only logged; the range is still drawn.
        if (program != nullptr && program->HasGeometryStage() && program->GetGeometryInputTopology() != range.topology)
            LogMessageOnce("The given primitive topology does not match with the topology expected by the geometry shader", 256, 0);
        const int instances = static_cast<int>(range.extra);
        uint32_t counted;
        if (indices != nullptr)
        {
            BindElementArrayBufferGLES(m_Api, indices->GetGLName());
            DrawElementsGLES(m_Api, range.topology, range.firstIndexByte, static_cast<int>(range.indexCount), baseVertex, instances);
            counted = range.indexCount;
        }
        else
        {
            DrawArraysGLES(m_Api, range.topology, static_cast<int>(range.firstVertex), static_cast<int>(range.vertexCount), instances);
            counted = range.vertexCount;
        }
        // Primitives are counted from the indices when there are any, otherwise from the vertices:
        // a triangle list of 36 indices adds 12. The instance count does not multiply these
        // numbers.
        const int32_t primitives = static_cast<int32_t>(GetPrimitiveCount(range.topology, counted));
        stats.calls += 1;
        stats.triangles += primitives;
        stats.trianglesSecond += primitives;
        stats.vertices += static_cast<int32_t>(range.vertexCount);
        // Counted once per DrawBuffers call, however many ranges it has, while calls above grows
        // with each range.
        if (i == 0)
            stats.drawnRanges += 1;
    }
    // A draw buffer may have no data buffer behind it, so both pointers are checked before
    // marking.
    if (indices != nullptr && indices->GetDataBuffer() != nullptr)
        indices->GetDataBuffer()->MarkDrawn();
    for (int s = 0; s < streamCount; ++s)
    {
        DrawBufferGLES* stream = static_cast<DrawBufferGLES*>(streams[s].buffer);
        if (stream != nullptr && stream->GetDataBuffer() != nullptr)
            stream->GetDataBuffer()->MarkDrawn();
    }
}

// Draws without setting any vertex attributes or index buffer, and without adding to the draw
// statistics. The remembered attributes are left untouched.
void GfxDeviceGLES::DrawNullGeometry(int topology, int vertexCount, int instanceCount)
{
    BeforeDrawCall();
    DrawArraysGLES(m_Api, topology, 0, vertexCount, instanceCount);
}

// Each call allocates a new object under kMemGfxDevice, and the device keeps no pointer to it
// here. The constructor arguments depend on whether dynamic buffers are written through
// glMapBufferRange.
DynamicVBO* GfxDeviceGLES::CreateDynamicVBO()
{
    if (GetGraphicsCaps().gles.dynamicBuffersUseMapBufferRange)
        return PALVO_NEW(GenericDynamicVBO, kMemGfxDevice, *this, 2, 0x100000, 0x10000);
    return PALVO_NEW(GenericDynamicVBO, kMemGfxDevice, *this, 1, 0, 0);
}
