// Compute programs, compute buffers with their hidden counters, random-write targets and the
// memory-barrier bookkeeping the whole device shares.
#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/ProgramParamsGLES.h"
#include "Runtime/GfxDeviceGLES/ShadersGLES.h"
#include "Runtime/GfxDeviceGLES/StateGLES.h"
#include "Runtime/GfxDeviceGLES/TexturesGLES.h"
#include "Runtime/Graphics/GpuProgramParameters.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Graphics/ComputeKernel.h"
#include "Runtime/Utilities/Word.h"

namespace
{
constexpr int kComputeStage = 5;
constexpr int kCounterBufferSize = 1024;
constexpr int kSamplerKindNone = 4;
// Set in a bind point when the random-write entry is a texture and not a buffer; the remaining
// bits are the unit.
constexpr uint32_t kRandomWriteTextureBit = 0x80000000u;

bool HasCompute() { return GetGraphicsCaps().hasComputeShaders; }

// The aggregate is filled by position, so the order here must follow the fields of
// ComputeUniformParam. The kind decides which GL call SetComputeUniform uses: a bool, type 2,
// becomes kind 1 and is set as an integer, while type 5 becomes kind 2.
ComputeUniformParam UniformEntry(const GpuProgramParameters::ValueParameter& p)
{
    // Parameter types: 0 float, 1 int, 2 bool, 5 unsigned; the kernel knows float, integer, unsigned.
    const int kind = p.type == 0 ? 0 : (p.type == 1 || p.type == 2) ? 1 : 2;
    return ComputeUniformParam{p.nameIndex, p.arraySize, p.index, p.rowCount, kind, p.colCount};
}
}

// --- Barriers ---

void GfxDeviceGLES::BarrierIfWritten(uint64_t lastWriteSerial, int kind)
{
    // Example: a buffer bound for writing while the counter is 4 gets serial 5, and the dispatch
    // moves the counter to 5. A readback then finds this kind at 2, issues the barrier, records 5
    // and moves the counter to 6. A second readback finds 5 >= 5 and returns without a barrier.
    if (kind < 0 || kind >= 13 || m_State.barrierSerials[kind] >= lastWriteSerial)
        return;
    m_Api.glMemoryBarrier(MemoryBarrierGLES(kind));
    m_State.barrierSerials[kind] = m_State.barrierSerialCounter++;
    // The barrier just issued also serves whoever had asked for this kind, so the next draw need
    // not repeat it.
    m_State.pendingBarriers &= ~MemoryBarrierGLES(kind);
}

void GfxDeviceGLES::IssuePendingBarriers()
{
    if (m_State.pendingBarriers == 0)
    {
        // Writes bound for this operation carry the counter + 1: the counter must pass it, or the
        // next barrier would get a serial below theirs and every later use would barrier again.
        if (m_State.writeBound)
            ++m_State.barrierSerialCounter;
        m_State.writeBound = false;
        // A dispatch's mask left in place would keep a later draw from its vertex and index barriers.
        m_State.relevantBarriers = kDrawBarriersGLES;
        return;
    }
    // With 0x201 pending, a dispatch (mask 0x382C) issues nothing and both bits wait; a draw (mask
    // 0x3C2F) issues 0x1 and leaves 0x200 pending.
    const uint32_t due = m_State.pendingBarriers & m_State.relevantBarriers;
    if (due != 0)
    {
        m_Api.glMemoryBarrier(due);
        for (int kind = 0; kind < 13; ++kind)
        {
            // The barrier gets the counter's present value while writes bound for this operation
            // carry one more. At counter 7 the kind records 7 and such a write 8, so the write
            // still counts as newer than a barrier that ran before it.
            if ((due & MemoryBarrierGLES(kind)) != 0)
                m_State.barrierSerials[kind] = m_State.barrierSerialCounter;
        }
        m_State.pendingBarriers &= ~due;
    }
    // Moves the counter up to the serial of those writes, 8 in that example, so that the next
    // barrier records at least 8 and covers them. This happens even when nothing was due.
    ++m_State.barrierSerialCounter;
    m_State.writeBound = false;
    m_State.relevantBarriers = kDrawBarriersGLES;
}

// --- Compute buffers ---

const ComputeBufferGLES* GfxDeviceGLES::FindComputeBuffer(ComputeBufferID buffer) const
{
    auto it = m_ComputeBuffers.find(buffer);
    return it != m_ComputeBuffers.end() ? it->second : nullptr;
}

void GfxDeviceGLES::CreateComputeBuffer(ComputeBufferID buffer, size_t count, size_t stride, uint32_t flags)
{
    // Id 0 stands for no buffer throughout this code.
    if (!HasCompute() || buffer == 0)
        return;
    if (m_MaxStorageBlockSize < 0)
    {
        GLint largest = 0;
        m_Api.glGetIntegerv(GL_MAX_SHADER_STORAGE_BLOCK_SIZE, &largest);
        // A result of 0 or less is not a usable limit, so the largest GLint takes its place and in
        // effect only the overflow check remains.
        m_MaxStorageBlockSize = largest > 0 ? largest : std::numeric_limits<GLint>::max();
    }
    // count x stride bytes, refused before anything is allocated when that overflows or no
    // shader could address it.
    if (stride != 0 && count > std::numeric_limits<size_t>::max() / stride)
    {
        ErrorString(FormatString("ComputeBuffer: %zu elements of %zu bytes overflow the size; nothing is allocated.", count, stride).c_str());
        return;
    }
    // Cannot wrap any more. With a 32-bit size_t, for example, a stride of 8 allows at most
    // 0x1FFFFFFF elements, so 0x40000000 of them were refused above. A stride of 0 skips that
    // division and gives size 0.
    const size_t size = count * stride;
    if (size > static_cast<uint64_t>(m_MaxStorageBlockSize))
    {
        ErrorString(FormatString("ComputeBuffer: %zu bytes exceed the largest shader storage block (%lld bytes); nothing is allocated.", size,
                                 static_cast<long long>(m_MaxStorageBlockSize))
                        .c_str());
        return;
    }
    // Creating an id again replaces its buffer; without this the old record would leak when the
    // map entry is overwritten. It comes after the size checks, so a refused request leaves the
    // existing buffer as it was.
    DestroyComputeBuffer(buffer);
    DataBufferGLES* data = GetBufferPoolGLES().Acquire(size, kBufferUsageStorageGLES, false);
    data->EnsureSize(size);
    // GL rejects mapping a range of length 0, so an empty buffer is not mapped. Others start out
    // as zeros, which matters because storage from the pool may have been used before.
    if (size != 0)
    {
        void* bytes = data->Map(0, size, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
        if (bytes != nullptr)
            std::memset(bytes, 0, size);
        data->Unmap();
    }
    // The record starts without a counter (binding -1) and with write serial 0, so its first use
    // asks for no barrier.
    ComputeBufferGLES* record = PALVO_NEW(ComputeBufferGLES, kMemGfxDevice);
    *record = ComputeBufferGLES{data, -1, 0, count, stride, flags, 0};
    m_ComputeBuffers[buffer] = record;
}

void GfxDeviceGLES::DestroyComputeBuffer(ComputeBufferID buffer)
{
    auto it = m_ComputeBuffers.find(buffer);
    if (it == m_ComputeBuffers.end())
        return;
    // The storage goes back first, since the pointer to it is in the record deleted next.
    if (it->second->data != nullptr)
        it->second->data->Release();
    PALVO_DELETE(it->second, kMemGfxDevice);
    m_ComputeBuffers.erase(it);
}

void GfxDeviceGLES::SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size)
{
    auto it = m_ComputeBuffers.find(buffer);
    if (buffer == 0 || it == m_ComputeBuffers.end() || data == nullptr)
        return;
    ComputeBufferGLES& record = *it->second;
    // Storage still in use by the GPU, or too small, is exchanged for another one, which avoids
    // waiting for the GPU. The old contents are not carried over. Only when the storage stays does
    // an earlier shader write have to be finished first, hence the barrier in the other branch.
    if (record.data->IsInFlight() || record.data->GetCapacity() < size)
    {
        record.data->Release();
        record.data = GetBufferPoolGLES().Acquire(size, kBufferUsageStorageGLES, false);
        record.data->EnsureSize(size);
    }
    else
        BarrierIfWritten(record.lastWriteSerial, kBarrierBufferUpdateGLES);
    record.data->Upload(0, size, data);
    // The plain counter and not the counter + 1, because the upload belongs to the present moment
    // and not to the next draw or dispatch.
    record.lastWriteSerial = m_State.barrierSerialCounter;
    if (m_State.barrierSerials[kBarrierBufferUpdateGLES] < record.lastWriteSerial)
        m_State.pendingBarriers |= MemoryBarrierGLES(kBarrierBufferUpdateGLES);
}

void GfxDeviceGLES::GetComputeBufferData(ComputeBufferID buffer, void* destination, size_t size)
{
    auto it = m_ComputeBuffers.find(buffer);
    if (buffer == 0 || it == m_ComputeBuffers.end() || destination == nullptr || size == 0)
        return;
    ComputeBufferGLES& record = *it->second;
    // Mapping more than the buffer holds fails in GL; copying past it would read foreign memory.
    if (size > record.data->GetCapacity())
    {
        ErrorString(FormatString("ComputeBuffer: asked for %zu bytes of a buffer of %zu; nothing is copied.", size, record.data->GetCapacity())
                        .c_str());
        return;
    }
    // Makes earlier shader writes visible to the mapping; without it the copy could hold values
    // from before the dispatch.
    BarrierIfWritten(record.lastWriteSerial, kBarrierBufferUpdateGLES);
    const void* bytes = record.data->Map(0, size, GL_MAP_READ_BIT);
    if (bytes == nullptr)
        return;
    std::memcpy(destination, bytes, size);
    record.data->Unmap();
}

void GfxDeviceGLES::CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t byteOffset)
{
    auto from = m_ComputeBuffers.find(source);
    auto to = m_ComputeBuffers.find(destination);
    // A negative binding means that the source has not been bound with a counter yet, so there is
    // no count to copy.
    if (from == m_ComputeBuffers.end() || to == m_ComputeBuffers.end() || from->second->counterBinding < 0)
        return;
    const ComputeBufferGLES& src = *from->second;
    const ComputeBufferGLES& dst = *to->second;
    // The source's serial stands for its counter too, as both are written by the same shaders: the
    // atomic-counter kind covers the increments and the buffer-update kind the copy that reads
    // them. The destination needs its own barrier so that the copy lands after earlier shader
    // writes to it.
    BarrierIfWritten(src.lastWriteSerial, kBarrierBufferUpdateGLES);
    BarrierIfWritten(src.lastWriteSerial, kBarrierAtomicCounterGLES);
    BarrierIfWritten(dst.lastWriteSerial, kBarrierBufferUpdateGLES);
    DataBufferGLES* counters = GetCounterBuffer(src.counterBinding);
    // Added in 64 bits: an offset of 0xFFFFFFFE plus 4 would wrap to 2 in 32 bits and pass the
    // check.
    if (counters == nullptr || static_cast<uint64_t>(byteOffset) + 4 > dst.data->GetCapacity())
        return;
    CopyBufferSubDataGLES(m_Api, counters->GetName(), dst.data->GetName(), static_cast<size_t>(src.counterOffset), byteOffset, 4);
}

// --- Binding for shaders ---

void GfxDeviceGLES::BindRandomWriteTexture(TextureID texture, int unit)
{
    if (texture == 0)
        return;
    const auto format = m_RenderTextureFormats.find(texture);
    TextureRecordGLES* record = FindTextureRecordGLES(texture);
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    // A texture qualifies only if it was made as a colour surface, since that is how its format
    // gets into the map. The range test must come before the capability array is indexed with the
    // format.
    if (format == m_RenderTextureFormats.end() || record == nullptr || format->second < 0 ||
        format->second >= GraphicsCapabilities::kRenderTextureFormatCount || !caps.supportsRandomWriteFormat[format->second])
    {
        WarningString("Bad render texture format for random writes: Not supported as GL image unit format.");
        return;
    }
    // Compares the previous write, so it has to run before the serial is replaced on the next
    // line; otherwise this binding's own write would ask for a barrier.
    RaiseBarrierIfWritten(record->lastWriteSerial, kBarrierImageAccessGLES);
    // The coming operation does the writing, and its barriers take the counter's present value, so
    // the write is dated one later. writeBound makes IssuePendingBarriers advance the counter even
    // when no barrier is pending.
    record->lastWriteSerial = m_State.barrierSerialCounter + 1;
    m_State.writeBound = true;
    const FormatDescGLES& desc = GetRenderTextureFormatDescGLES(m_Api, format->second, false);
    // Level 0 with layered binding, so the shader reaches all layers of an array, cube or 3D
    // texture. Access is read-write because the binding does not say which the shader does.
    m_Api.glBindImageTexture(static_cast<GLuint>(unit), record->name, 0, GL_TRUE, 0, GL_READ_WRITE, desc.internalFormat);
}

void GfxDeviceGLES::BindStorageBuffer(ComputeBufferID buffer, int bindingPoint, int counterBinding, int counterOffset, bool resetCounter,
                                      bool read, bool written)
{
    auto it = m_ComputeBuffers.find(buffer);
    if (buffer == 0 || it == m_ComputeBuffers.end())
        return;
    ComputeBufferGLES& record = *it->second;
    BindStorageBufferBaseGLES(m_Api, bindingPoint, record.data->GetName());
    if (read)
        record.data->MarkDrawn();
    // As with images, this looks at the earlier write and must precede the update of
    // lastWriteSerial below.
    RaiseBarrierIfWritten(record.lastWriteSerial, kBarrierShaderStorageGLES);
    if ((record.flags & kComputeBufferIndirectArgsGLES) != 0)
        RaiseBarrierIfWritten(record.lastWriteSerial, kBarrierCommandGLES);
    if (written)
    {
        record.lastWriteSerial = m_State.barrierSerialCounter + 1;
        record.data->MarkWritten();
        m_State.writeBound = true;
    }
    // A counter takes 4 bytes, so the last offset that fits in 1024 is 1020. Returning here skips
    // only the counter: the storage is already bound and its write recorded.
    if (counterBinding < 0 || counterBinding >= 8 || counterOffset < 0 || counterOffset + 4 > kCounterBufferSize)
        return;
    record.counterBinding = counterBinding;
    record.counterOffset = counterOffset;
    // A reference into the array, so that the buffer acquired below is kept for later calls with
    // the same binding.
    DataBufferGLES*& counters = m_CounterBuffers[counterBinding];
    if (counters == nullptr)
    {
        counters = GetBufferPoolGLES().Acquire(kCounterBufferSize, kBufferUsageCounterGLES, false);
        counters->EnsureSize(kCounterBufferSize);
        // A new counter buffer must be zero throughout, because other storage buffers may later
        // use offsets that nobody resets. Contexts that cannot clear a buffer range get the zeros
        // by upload.
        if (m_Api.glClearBufferSubData == nullptr || !GetGraphicsCaps().gles.hasClearBufferObject)
        {
            static const uint8_t kZeros[kCounterBufferSize] = {};
            counters->Upload(0, kCounterBufferSize, kZeros);
        }
        else
            ClearBufferRangeGLES(m_Api, counters->GetName(), counters->GetTarget(), kCounterBufferSize);
    }
    if (resetCounter)
    {
        // Only this buffer's 4 bytes are written; counters at other offsets of the same binding
        // keep their values.
        const uint32_t zero = 0;
        counters->Upload(static_cast<size_t>(counterOffset), 4, &zero);
    }
    BindCounterBufferBaseGLES(m_Api, counterBinding, counters->GetName());
}

void GfxDeviceGLES::BindRandomWriteSlots()
{
    // Does nothing when no slot is in use, as the highest slot is then -1. Empty slots in between
    // are passed over.
    for (int slot = 0; slot <= m_State.highestRandomWriteSlot; ++slot)
    {
        if (m_State.randomWriteTextures[slot] != 0)
            BindRandomWriteTexture(m_State.randomWriteTextures[slot], slot);
        else if (m_State.randomWriteBuffers[slot] != 0)
        {
            int counterBinding = -1, counterOffset = 0;
            if (m_State.activeParameters != nullptr)
            {
                // The slot number is the shader's storage binding, so the parameter with that
                // index tells where its counter lives. Without active parameters, or without a
                // match, the buffer is bound with no counter.
                for (const GpuProgramParameters::BufferParameter& p : m_State.activeParameters->GetBufferParams())
                {
                    if (p.index == slot)
                    {
                        counterBinding = p.counterIndex;
                        counterOffset = p.counterOffset;
                    }
                }
            }
            // The counter is reset each time the slots are bound, unlike in
            // UpdateComputeResources, where it carries on from one dispatch to the next.
            BindStorageBuffer(m_State.randomWriteBuffers[slot], slot, counterBinding, counterOffset, true, false, true);
        }
    }
}

void GfxDeviceGLES::UpdateComputeResources(unsigned textureCount, const GfxTextureBinding* textures, unsigned, const uint32_t*,
                                           unsigned bufferCount, const ComputeBufferBinding* buffers, unsigned randomWriteCount,
                                           const ComputeBufferBinding* randomWrites)
{
    for (unsigned i = 0; i < textureCount; ++i)
    {
        TextureRecordGLES* record = FindTextureRecordGLES(textures[i].texture);
        if (record == nullptr)
            continue;
        // Raised before the dispatch so that texels written by an earlier shader are visible when
        // sampled. The separate sampler list is not read: the sampler kind comes with the texture
        // binding.
        RaiseTextureFetchBarrier(record->lastWriteSerial);
        DeviceSetTexture(record->name, record->dimension, textures[i].unit, textures[i].sampler);
    }
    // Inputs are marked as read and not as written, so two dispatches reading the same buffer need
    // no barrier between them.
    for (unsigned i = 0; i < bufferCount; ++i)
        BindStorageBuffer(buffers[i].id, static_cast<int>(buffers[i].bindPoint), -1, -1, false, true, false);
    for (unsigned i = 0; i < randomWriteCount; ++i)
    {
        const ComputeBufferBinding& w = randomWrites[i];
        // 0x80000002, for example, is a texture for image unit 2, while 0x00000003 is a buffer for
        // storage binding 3.
        if ((w.bindPoint & kRandomWriteTextureBit) != 0)
            BindRandomWriteTexture(w.id, static_cast<int>(w.bindPoint & ~kRandomWriteTextureBit));
        else
            BindStorageBuffer(w.id, static_cast<int>(w.bindPoint), w.counterBinding, w.counterOffset, false, false, true);
    }
}

// --- Random-write slots ---

namespace
{
bool IsRandomWriteSlot(int index)
{
    // Slots 0 to 7 exist, matching the arrays in DeviceStateGLES; an index of 8 or -1 is reported
    // and refused.
    if (index >= 0 && index < 8)
        return true;
    WarningString("Random write target index out of bounds");
    return false;
}
}

void GfxDeviceGLES::SetRandomWriteTargetTexture(int index, TextureID texture)
{
    if (!HasCompute() || !IsRandomWriteSlot(index))
        return;
    // Grows only. Putting 0 into a slot empties it but leaves this value, so HasRandomWriteTargets
    // keeps answering true until ClearRandomWriteTargets is called.
    m_State.highestRandomWriteSlot = std::max(m_State.highestRandomWriteSlot, index);
    m_State.randomWriteTextures[index] = texture;
    // Zeroing the other kind keeps a slot from naming both; BindRandomWriteSlots looks at the
    // texture first and would pass over a newer buffer.
    m_State.randomWriteBuffers[index] = 0;
}

void GfxDeviceGLES::SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer)
{
    if (!HasCompute() || !IsRandomWriteSlot(index))
        return;
    m_State.highestRandomWriteSlot = std::max(m_State.highestRandomWriteSlot, index);
    m_State.randomWriteBuffers[index] = buffer;
    m_State.randomWriteTextures[index] = 0;
}

void GfxDeviceGLES::ClearRandomWriteTargets()
{
    for (int slot = 0; slot <= m_State.highestRandomWriteSlot; ++slot)
    {
        m_State.randomWriteTextures[slot] = 0;
        m_State.randomWriteBuffers[slot] = 0;
    }
    m_State.highestRandomWriteSlot = -1;
}

bool GfxDeviceGLES::HasRandomWriteTargets() { return m_State.highestRandomWriteSlot != -1; }

// --- Programs ---

ComputeProgramHandle GfxDeviceGLES::CreateComputeProgram(const uint8_t* code, size_t length)
{
    if (!HasCompute() || code == nullptr)
        return nullptr;
    // The code comes with a length and need not end in a zero byte, while the compile call takes a
    // C string; the copy supplies the terminator.
    const std::string source(reinterpret_cast<const char*>(code), length);
    GLuint shader = CompileShaderGLES(m_Api, kComputeStage, source.c_str());
    if (!CheckShaderGLES(m_Api, shader))
        return nullptr;
    GLuint program = CreateComputeProgramGLES(m_Api, shader);
    // A linked program keeps its own executable, so the shader object has no further use.
    DeleteShaderGLES(m_Api, shader);
    // A failed link is logged and a handle is still returned, so a non-null handle does not by
    // itself mean that the program linked.
    if (!CheckProgramGLES(m_Api, program))
        LogDebugMessage("ERROR: Unable to link compute shader!", 0, __FILE__, __LINE__, kLogError, 0, 0);
    ComputeProgramGLES* record = PALVO_NEW(ComputeProgramGLES, kMemGfxDevice);
    record->name = program;
    return record;
}

void GfxDeviceGLES::DestroyComputeProgram(ComputeProgramHandle& program)
{
    if (program == nullptr)
        return;
    ComputeProgramGLES* record = static_cast<ComputeProgramGLES*>(program);
    // The deleted name may come back for another program: the device must not think it current.
    if (m_State.activeProgram == record->name)
        m_State.activeProgram = 0;
    DeleteProgramGLES(m_Api, record->name);
    PALVO_DELETE(record, kMemGfxDevice);
    // Clears the caller's handle, which makes a second call do nothing.
    program = nullptr;
}

void GfxDeviceGLES::BindComputeProgram(ComputeProgramHandle& program)
{
    if (program != nullptr)
        DeviceSetProgram(static_cast<ComputeProgramGLES*>(program)->name, false, 0);
}

// Reads the program's parameters and files them into three lists. The uniforms and constant
// buffers are only added to, so several kernels can share them; the kernel's own lists are rebuilt
// or, with keep, adjusted entry by entry.
void GfxDeviceGLES::ResolveComputeProgramResources(ComputeProgramHandle program, ComputeConstantBufferList& constantBuffers,
                                                   ComputeUniformList& uniforms, ComputeResourceList& kernel, bool keep)
{
    if (program == nullptr)
        return;
    const GLuint name = static_cast<ComputeProgramGLES*>(program)->name;
    if (!keep)
    {
        kernel.textures.clear();
        kernel.samplers.clear();
        kernel.buffers.clear();
        kernel.randomWrites.clear();
    }
    // Cleared even with keep, because the bindings are appended afresh below and would otherwise
    // appear twice.
    kernel.constantBufferBindings.clear();
    if (name == 0 || name == kUnknownNameGLES)
        return;
    DeviceSetProgram(name, false, 0);
    GpuProgramParameters parameters;
    FillParametersFromProgramGLES(m_Api, name, parameters, nullptr);

    for (const GpuProgramParameters::ValueParameter& p : parameters.GetValueParams())
        uniforms.uniforms.push_back(UniformEntry(p));

    const std::vector<GpuProgramParameters::ConstantBuffer>& blocks = parameters.GetConstantBuffers();
    for (size_t b = 0; b < blocks.size(); ++b)
    {
        const GpuProgramParameters::ConstantBuffer& block = blocks[b];
        // Blocks are matched by name, so a block already listed is reused and only the binding is
        // stored per kernel.
        auto it = std::find_if(constantBuffers.buffers.begin(), constantBuffers.buffers.end(),
                               [&](const ComputeConstantBuffer& c) { return c.nameID == block.nameIndex; });
        if (it == constantBuffers.buffers.end())
        {
            constantBuffers.buffers.push_back(ComputeConstantBuffer{block.nameIndex, block.size, {}});
            // push_back may have moved the elements, which makes the old iterator invalid.
            it = constantBuffers.buffers.end() - 1;
        }
        if (it->uniforms.empty())
        {
            for (const GpuProgramParameters::ValueParameter& p : block.valueParams)
                it->uniforms.push_back(UniformEntry(p));
        }
        // The reflection binds block i to uniform-buffer point i.
        kernel.constantBufferBindings.push_back(ComputeResourceList::ConstantBufferBinding{block.nameIndex, static_cast<int32_t>(b)});
    }

    for (const GpuProgramParameters::BufferParameter& p : parameters.GetBufferParams())
    {
        const ComputeResourceList::Buffer entry{p.nameIndex, p.index, p.counterIndex, p.counterOffset};
        // Without an existing list there is nothing to tell read from written buffers, so
        // reflected buffers go into kernel.buffers.
        if (!keep)
        {
            kernel.buffers.push_back(entry);
            continue;
        }
        bool found = false;
        for (ComputeResourceList::Buffer& b : kernel.buffers)
        {
            if (b.nameID == p.nameIndex)
            {
                b.binding = p.index;
                found = true;
            }
        }
        // With keep, the existing lists decide: a name found among the inputs is updated there,
        // any other is looked for among the random writes, and one found in neither is dropped.
        std::vector<ComputeResourceList::Buffer>& list = found ? kernel.buffers : kernel.randomWrites;
        for (ComputeResourceList::Buffer& b : list)
        {
            if (b.nameID != p.nameIndex)
                continue;
            b.binding = p.index;
            // A program that reports no counter leaves the entry's counter as it was.
            if (p.counterIndex >= 0)
            {
                b.counterBinding = p.counterIndex;
                b.counterOffset = p.counterOffset;
            }
        }
    }

    const std::vector<GpuProgramParameters::TextureParameter>& textures = parameters.GetTextureParams();
    if (keep)
    {
        // Runs backwards so that erasing entry i does not shift the entries still to be visited.
        for (size_t i = kernel.textures.size(); i-- > 0;)
        {
            auto found = std::find_if(textures.begin(), textures.end(),
                                      [&](const GpuProgramParameters::TextureParameter& t) { return t.nameIndex == kernel.textures[i].nameID; });
            if (found != textures.end())
            {
                // Only the low 16 bits are the unit; the upper half is kept. A binding of
                // 0x00020005 with the texture now at unit 3 becomes 0x00020003.
                kernel.textures[i].binding = (kernel.textures[i].binding & 0xFFFF0000u) | (static_cast<uint32_t>(found->index) & 0xFFFFu);
                if (i < kernel.samplers.size())
                    kernel.samplers[i].unit = found->index;
            }
            else
            {
                kernel.textures.erase(kernel.textures.begin() + static_cast<std::ptrdiff_t>(i));
                // Samplers run parallel to textures by index, so both lose the same entry or the
                // later pairs would no longer match.
                if (i < kernel.samplers.size())
                    kernel.samplers.erase(kernel.samplers.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
    }
    else
    {
        for (const GpuProgramParameters::TextureParameter& t : textures)
        {
            kernel.textures.push_back(ComputeResourceList::Texture{t.nameIndex, static_cast<uint32_t>(t.index)});
            // One sampler entry per texture, so that the two lists have equal length from the
            // start.
            kernel.samplers.push_back(ComputeResourceList::Sampler{kSamplerKindNone, 0});
        }
    }

    // Image entries: the name id in the low half, the unit in the high half.
    for (uint64_t image : parameters.GetBackendList())
    {
        // For example, 0x0000000200000007 is name id 7 at unit 2.
        const int32_t nameID = static_cast<int32_t>(image & 0xFFFFFFFFu);
        const int32_t unit = static_cast<int32_t>(image >> 32);
        if (!keep)
        {
            kernel.randomWrites.push_back(ComputeResourceList::Buffer{nameID, unit, -1, 0});
            continue;
        }
        for (ComputeResourceList::Buffer& w : kernel.randomWrites)
        {
            if (w.nameID == nameID)
                w.binding = unit;
        }
    }
}

void GfxDeviceGLES::CreateComputeConstantBuffers(unsigned count, const uint32_t* sizes, ComputeConstantBufferHandle* outBuffers)
{
    // Without compute support the handles become null, which the destroy and update calls below
    // accept.
    for (unsigned i = 0; i < count; ++i)
        outBuffers[i] = HasCompute() ? GetBufferPoolGLES().Acquire(sizes[i], 7, false) : nullptr;
}

void GfxDeviceGLES::DestroyComputeConstantBuffers(unsigned count, ComputeConstantBufferHandle* buffers)
{
    for (unsigned i = 0; i < count; ++i)
    {
        if (buffers[i] != nullptr)
            static_cast<DataBufferGLES*>(buffers[i])->Release();
        buffers[i] = nullptr;
    }
}

// The data holds the buffers' bytes one after the other; buffer i is dirty when its mask is not 0.
void GfxDeviceGLES::UpdateComputeConstantBuffers(unsigned count, ComputeConstantBufferHandle* buffers, const uint32_t* bindPoints,
                                                 const uint32_t* sizes, const uint8_t* data, const uint32_t* dirtyMasks)
{
    size_t offset = 0;
    for (unsigned i = 0; i < count; ++i)
    {
        const size_t at = offset;
        // Advanced before any skip, because the data has a place for each buffer whether it is
        // used or not. Sizes 64, 16 and 32 give offsets 0, 64 and 80, and the third stays at 80
        // even when the second is skipped.
        offset += sizes[i];
        // As a signed value, 0xFFFFFFFF becomes -1, meaning that the kernel does not use this
        // buffer.
        const int32_t bindPoint = static_cast<int32_t>(bindPoints[i]);
        DataBufferGLES* buffer = static_cast<DataBufferGLES*>(buffers[i]);
        if (bindPoint < 0 || buffer == nullptr)
            continue;
        if (dirtyMasks[i] != 0)
        {
            // Overwriting bytes that an earlier dispatch may still read would change its input, so
            // the buffer is exchanged and the new handle is stored for the caller. The whole
            // buffer is uploaded, so nothing is missing from the new one.
            if (buffer->IsInFlight())
            {
                buffer->Release();
                buffer = GetBufferPoolGLES().Acquire(sizes[i], 7, false);
                buffers[i] = buffer;
            }
            buffer->Upload(0, sizes[i], data + at);
        }
        // Done for unchanged buffers too: the coming dispatch reads them, and another kernel may
        // have used the binding point since.
        buffer->MarkDrawn();
        BindUniformBufferBaseGLES(m_Api, bindPoint, buffer->GetName());
    }
}

void GfxDeviceGLES::SetComputeUniform(ComputeProgramHandle program, const ComputeUniformParam& param, size_t byteCount, const void* value)
{
    if (program == nullptr || value == nullptr)
        return;
    const GLuint name = static_cast<ComputeProgramGLES*>(program)->name;
    const int rows = param.rowCount, columns = param.columnCount, arraySize = param.arraySize;
    // Counted in 4-byte components. A 4x4 matrix array of 2 expects 32: 144 bytes give 36, so a
    // warning follows and the last 4 are ignored, while 112 bytes give 28 and are refused, because
    // GL would read past the end of the data.
    const long long expected = static_cast<long long>(rows) * columns * arraySize;
    const long long given = static_cast<long long>(byteCount / 4);
    if (given > expected)
        WarningString(FormatString("ComputeShader: Trying to set uniform with %i elements whereas only %i were expected. The excess data is being discarded.",
                                   static_cast<int>(given), static_cast<int>(expected))
                          .c_str());
    else if (given < expected)
    {
        ErrorString(FormatString("ComputeShader: Trying to set uniform with %i elements whereas %i were expected. Could not set uniform.",
                                 static_cast<int>(given), static_cast<int>(expected))
                        .c_str());
        return;
    }
    // The GL calls below exist for 1 to 4 components only. They take the program's name, so the
    // program need not be current and the device's record of it stays right.
    if (name == 0 || name == kUnknownNameGLES || rows < 1 || rows > 4 || columns < 1 || columns > 4)
        return;
    const GLint location = param.location;
    const GLsizei count = arraySize;
    ApiWrapperGLES& a = m_Api;
    if (param.kind == 0)
    {
        const GLfloat* v = static_cast<const GLfloat*>(value);
        if (rows == 1)
        {
            switch (columns)
            {
                case 1: a.glProgramUniform1fv(name, location, count, v); break;
                case 2: a.glProgramUniform2fv(name, location, count, v); break;
                case 3: a.glProgramUniform3fv(name, location, count, v); break;
                default: a.glProgramUniform4fv(name, location, count, v); break;
            }
            return;
        }
        // GL's MatrixNxM takes N columns and M rows.
        switch (columns * 10 + rows)
        {
            // The key is columns, then rows: 3 columns of 4 rows give 34 and the Matrix3x4 call.
            // GL_FALSE passes the values as they are, column after column.
            case 22: a.glProgramUniformMatrix2fv(name, location, count, GL_FALSE, v); break;
            case 33: a.glProgramUniformMatrix3fv(name, location, count, GL_FALSE, v); break;
            case 44: a.glProgramUniformMatrix4fv(name, location, count, GL_FALSE, v); break;
            case 23: a.glProgramUniformMatrix2x3fv(name, location, count, GL_FALSE, v); break;
            case 32: a.glProgramUniformMatrix3x2fv(name, location, count, GL_FALSE, v); break;
            case 24: a.glProgramUniformMatrix2x4fv(name, location, count, GL_FALSE, v); break;
            case 42: a.glProgramUniformMatrix4x2fv(name, location, count, GL_FALSE, v); break;
            case 34: a.glProgramUniformMatrix3x4fv(name, location, count, GL_FALSE, v); break;
            case 43: a.glProgramUniformMatrix4x3fv(name, location, count, GL_FALSE, v); break;
            default: break;  // one column, several rows: no entry point
        }
        return;
    }
    if (param.kind == 1)
    {
        const GLint* v = static_cast<const GLint*>(value);
        // Integers have no matrix calls in GL, so only the column count chooses the function here
        // and for unsigned values below.
        switch (columns)
        {
            case 1: a.glProgramUniform1iv(name, location, count, v); break;
            case 2: a.glProgramUniform2iv(name, location, count, v); break;
            case 3: a.glProgramUniform3iv(name, location, count, v); break;
            default: a.glProgramUniform4iv(name, location, count, v); break;
        }
        return;
    }
    const GLuint* v = static_cast<const GLuint*>(value);
    switch (columns)
    {
        case 1: a.glProgramUniform1uiv(name, location, count, v); break;
        case 2: a.glProgramUniform2uiv(name, location, count, v); break;
        case 3: a.glProgramUniform3uiv(name, location, count, v); break;
        default: a.glProgramUniform4uiv(name, location, count, v); break;
    }
}

// --- Dispatch and indirect draws ---

void GfxDeviceGLES::DispatchComputeProgram(ComputeProgramHandle& program, unsigned threadGroupsX, unsigned threadGroupsY, unsigned threadGroupsZ)
{
    if (program == nullptr)
        return;
    const GLuint name = static_cast<ComputeProgramGLES*>(program)->name;
    if (name == 0 || name == kUnknownNameGLES)
        return;
    DeviceSetProgram(name, false, 0);
    // Must be set before IssuePendingBarriers, which uses the mask once and restores the draw
    // mask. The barriers in turn must precede the dispatch, or it could read data that an earlier
    // shader has not finished writing.
    m_State.relevantBarriers = kDispatchBarriersGLES;
    IssuePendingBarriers();
    m_Api.glDispatchCompute(threadGroupsX, threadGroupsY, threadGroupsZ);
}

void GfxDeviceGLES::DrawNullGeometryIndirect(int topology, ComputeBufferID buffer, uint32_t byteOffset)
{
    auto it = m_ComputeBuffers.find(buffer);
    if (buffer == 0 || it == m_ComputeBuffers.end())
        return;
    // The arguments a shader wrote are read by the draw command itself.
    RaiseBarrierIfWritten(it->second->lastWriteSerial, kBarrierCommandGLES);
    // Set ahead of BeforeDrawCall so that the command barrier raised above counts as relevant for
    // this draw.
    m_State.relevantBarriers = kIndirectDrawBarriersGLES;
    BeforeDrawCall();
    // The draw takes its arguments from the buffer bound to this target, with byteOffset counted
    // from that buffer's start.
    BindBufferGLES(m_Api, kBufferTargetDrawIndirect, it->second->data->GetName());
    it->second->data->MarkDrawn();
    DrawArraysIndirectGLES(m_Api, topology, byteOffset);
}

void GfxDeviceGLES::DestroyComputeObjects()
{
    for (auto& entry : m_ComputeBuffers)
    {
        // Releases the storage before deleting the record that points to it; the map is cleared
        // after the loop, as its pointers are then dangling.
        if (entry.second->data != nullptr)
            entry.second->data->Release();
        PALVO_DELETE(entry.second, kMemGfxDevice);
    }
    m_ComputeBuffers.clear();
    for (DataBufferGLES*& counters : m_CounterBuffers)
    {
        if (counters != nullptr)
            counters->Release();
        // Null makes BindStorageBuffer acquire and zero a new counter buffer if the device is used
        // again.
        counters = nullptr;
    }
}
