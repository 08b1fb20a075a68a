/*
 * Creates, fills, maps, clears and deletes GL buffers through an ApiWrapperGLES and recycles them
 * across frames. The free functions bind a buffer to an upload target, then issue the GL call,
 * keeping the wrapper's state shadow in step. DataBufferGLES wraps one GL buffer with its capacity
 * and frame stamps, and BufferPoolGLES lends these out and holds recently drawn ones back until
 * they can be reused. DrawBufferGLES takes its storage from the pool, while
 * ConstantBufferTableGLES keeps CPU copies of uniform data that Apply uploads and binds. Ages are
 * counted in pool frames, which advance by one on each BufferPoolGLES::Update.
 */
#include "Runtime/GfxDeviceGLES/BuffersGLES.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/StateGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
// Negative once cast to int, so BindableTarget rejects it and substitutes the array target.
constexpr int kInvalidTarget = static_cast<int>(0xDEADDEAD);
// Because this includes explicit flushing, written bytes count only after a Flush on the mapped
// range; EndWrite does that before Unmap.
constexpr GLbitfield kMapWriteInvalidateFlush = 0x16;
constexpr GLbitfield kMapUnsynchronized = 0x20;

// Both values mean that there is no GL object to act on. DeleteBufferGLES leaves kUnknownNameGLES
// behind, so deleting the same variable twice does nothing the second time.
bool IsNoBuffer(GLuint name) { return name == 0 || name == kUnknownNameGLES; }

// Leaves a shadowed single binding that holds `name` at 0.
void UnbindIfBound(ApiWrapperGLES& api, int target, GLuint name)
{
    if (api.state.buffers[target] == name)
    {
        api.glBindBuffer(BufferTargetGLES(*api.enums, target), 0);
        api.state.buffers[target] = 0;
    }
}

// One buffer may sit at several indices, so the loop goes on after a match.
void UnbindIndexed(ApiWrapperGLES& api, GLuint* shadow, int count, int target, GLuint name)
{
    for (int i = 0; i < count; ++i)
    {
        if (shadow[i] == name)
        {
            api.glBindBufferBase(BufferTargetGLES(*api.enums, target), static_cast<GLuint>(i), 0);
            shadow[i] = 0;
        }
    }
}

// Picks the target stored in a DataBufferGLES. Kinds 0-2 and 4-6 get the array and element-array
// targets on Mali, and elsewhere copy-write when it exists, which leaves the bindings used for
// drawing alone. Kind 3 and kinds 7-12 use copy-write even on Mali, with the array target as
// fallback.
int TargetForKind(int kind)
{
    const GraphicsCapabilitiesGLES& gles = GetGraphicsCaps().gles;
    const int shared = gles.hasCopyBuffer ? kBufferTargetCopyWrite : -1;
    if (kind >= 0 && kind <= 2)
        return gles.isMali ? kBufferTargetArray : (shared >= 0 ? shared : kBufferTargetArray);
    if (kind >= 4 && kind <= 6)
        return gles.isMali ? kBufferTargetElementArray : (shared >= 0 ? shared : kBufferTargetElementArray);
    if (kind == 3 || (kind >= 7 && kind <= 12))
        return shared >= 0 ? shared : kBufferTargetArray;
    return kInvalidTarget;
}

// Index kinds are the vertex kinds plus 4, so the hints run in parallel: 0 and 4 static, 1 and 5
// dynamic, 2 and 6 stream. An unknown kind is logged and treated as dynamic.
GLenum HintForKind(int kind)
{
    switch (kind)
    {
        case 0: case 4: case 7: return GL_STATIC_DRAW;
        case 1: case 5: case 8: case 9: case 10: return GL_DYNAMIC_DRAW;
        case 2: case 6: return GL_STREAM_DRAW;
        case 3: return GL_STATIC_COPY;
        case 11: case 12: return GL_DYNAMIC_COPY;
        default:
            ConsolePrintf("ERROR: Invalid DataBufferGLES usage: %d", kind);
            return GL_DYNAMIC_DRAW;
    }
}

// A target the wrapper can bind; invalid kinds fall back to the array target.
int BindableTarget(int target) { return target >= 0 && target < 10 ? target : kBufferTargetArray; }

BufferPoolGLES* s_Pool = nullptr;
}

// Except on Mali, the requested target is ignored and uploads go through copy-write or, without
// it, the array target. An upload to an index buffer then does not touch the element-array
// binding, which GL stores in the bound vertex array object.
int UploadTargetGLES(int target)
{
    const GraphicsCapabilitiesGLES& gles = GetGraphicsCaps().gles;
    if (gles.isMali)
        return target;
    return gles.hasCopyBuffer ? kBufferTargetCopyWrite : kBufferTargetArray;
}

// Passing null data reserves storage with undefined contents. The new buffer stays bound to the
// upload target, and the caller owns the returned name.
GLuint CreateBufferGLES(ApiWrapperGLES& api, int target, size_t size, const void* data, GLenum hint)
{
    GLuint name = 0;
    api.glGenBuffers(1, &name);
    // BindableTarget keeps the index within the ten entries of state.buffers.
    const int upload = BindableTarget(UploadTargetGLES(target));
    BindBufferGLES(api, upload, name);
    api.glBufferData(BufferTargetGLES(*api.enums, upload), static_cast<GLsizeiptr>(size), data, hint);
    return name;
}

// Respecifies the whole store under the same name, so the old contents and size are gone
// afterwards.
void BufferDataGLES(ApiWrapperGLES& api, GLuint name, int target, size_t size, const void* data, GLenum hint)
{
    const int upload = BindableTarget(UploadTargetGLES(target));
    BindBufferGLES(api, upload, name);
    api.glBufferData(BufferTargetGLES(*api.enums, upload), static_cast<GLsizeiptr>(size), data, hint);
}

void BufferSubDataGLES(ApiWrapperGLES& api, GLuint name, int target, size_t offset, size_t size, const void* data)
{
    const int upload = BindableTarget(UploadTargetGLES(target));
    BindBufferGLES(api, upload, name);
    api.glBufferSubData(BufferTargetGLES(*api.enums, upload), static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(size), data);
}

// Returns null when GL cannot map the range; BeginWrite relies on that to fall back to its staging
// memory.
void* MapBufferRangeGLES(ApiWrapperGLES& api, GLuint name, int target, size_t offset, size_t length, GLbitfield access)
{
    const int upload = BindableTarget(UploadTargetGLES(target));
    BindBufferGLES(api, upload, name);
    return api.glMapBufferRange(BufferTargetGLES(*api.enums, upload), static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(length), access);
}

void UnmapBufferGLES(ApiWrapperGLES& api, GLuint name, int target)
{
    const int upload = BindableTarget(UploadTargetGLES(target));
    BindBufferGLES(api, upload, name);
    api.glUnmapBuffer(BufferTargetGLES(*api.enums, upload));
}

// GL measures this offset from the start of the mapped range, not from the start of the buffer.
void FlushMappedBufferRangeGLES(ApiWrapperGLES& api, GLuint name, int target, size_t offset, size_t length)
{
    const int upload = BindableTarget(UploadTargetGLES(target));
    BindBufferGLES(api, upload, name);
    api.glFlushMappedBufferRange(BufferTargetGLES(*api.enums, upload), static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(length));
}

// Binds 0 without looking at the shadow first, so it also works when the shadow no longer matches
// GL.
void UnbindBufferGLES(ApiWrapperGLES& api, int target)
{
    const int upload = BindableTarget(UploadTargetGLES(target));
    api.state.buffers[upload] = 0;
    api.glBindBuffer(BufferTargetGLES(*api.enums, upload), 0);
}

namespace
{
// The element-array binding belongs to the vertex-array state the draw side tracks.
void MarkDrawStateDirty()
{
    // Without an active device state there is nothing to mark.
    if (DeviceStateGLES* state = GetActiveDeviceStateGLES())
        state->dirtyBits |= 7;
}
}

// Marks the draw state dirty even if the same buffer was already bound.
void BindElementArrayBufferGLES(ApiWrapperGLES& api, GLuint name)
{
    BindBufferGLES(api, kBufferTargetElementArray, name);
    MarkDrawStateDirty();
}

// A repeated bind is skipped while the cache is valid. The index is not checked here, so the
// caller must keep it between 0 and 63, the extent of the shadow array.
void BindUniformBufferBaseGLES(ApiWrapperGLES& api, int index, GLuint name)
{
    if (api.state.cacheValid && api.state.uniformBuffers[index] == name)
        return;
    api.state.uniformBuffers[index] = name;
    api.glBindBufferBase(BufferTargetGLES(*api.enums, kBufferTargetUniform), static_cast<GLuint>(index), name);
}

void BindStorageBufferBaseGLES(ApiWrapperGLES& api, int index, GLuint name)
{
    // The shadow has 24 slots; an index outside them is ignored and nothing is bound.
    if (index < 0 || index >= 24)
        return;
    if (api.state.cacheValid && api.state.storageBuffers[index] == name)
        return;
    api.state.storageBuffers[index] = name;
    api.glBindBufferBase(BufferTargetGLES(*api.enums, kBufferTargetShaderStorage), static_cast<GLuint>(index), name);
}

void BindCounterBufferBaseGLES(ApiWrapperGLES& api, int index, GLuint name)
{
    // Same rule as for storage buffers, with 8 slots.
    if (index < 0 || index >= 8)
        return;
    if (api.state.cacheValid && api.state.counterBuffers[index] == name)
        return;
    api.state.counterBuffers[index] = name;
    api.glBindBufferBase(BufferTargetGLES(*api.enums, kBufferTargetAtomicCounter), static_cast<GLuint>(index), name);
}

// Both buffers need storage that covers their ranges, and GL does not allow the ranges to overlap
// when source and destination are the same buffer.
void CopyBufferSubDataGLES(ApiWrapperGLES& api, GLuint source, GLuint destination, size_t readOffset, size_t writeOffset, size_t size)
{
    BindBufferGLES(api, BindableTarget(UploadTargetGLES(kBufferTargetCopyWrite)), destination);
    BindBufferGLES(api, kBufferTargetCopyRead, source);
    api.glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(readOffset), static_cast<GLintptr>(writeOffset),
                            static_cast<GLsizeiptr>(size));
}

// Zeroes the whole store. Where the entry point did not resolve, the call returns and the contents
// stay as they were.
void ClearBufferGLES(ApiWrapperGLES& api, GLuint name, int target)
{
    if (api.glClearBufferData == nullptr)
        return;
    const int upload = BindableTarget(UploadTargetGLES(target));
    BindBufferGLES(api, upload, name);
    const uint32_t zero = 0;
    api.glClearBufferData(BufferTargetGLES(*api.enums, upload), GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT, &zero);
}

void ClearBufferRangeGLES(ApiWrapperGLES& api, GLuint name, int target, size_t size)
{
    const GraphicsCapabilitiesGLES& gles = GetGraphicsCaps().gles;
    const int upload = BindableTarget(UploadTargetGLES(target));
    // Prefers a clear done by GL and otherwise maps the range and writes zero words from the CPU.
    // If neither route is available, the contents are left alone.
    if (gles.hasClearBufferObject && api.glClearBufferSubData != nullptr)
    {
        BindBufferGLES(api, upload, name);
        const uint32_t zero = 0;
        api.glClearBufferSubData(BufferTargetGLES(*api.enums, upload), GL_R32UI, 0, static_cast<GLsizeiptr>(size), GL_RED_INTEGER, GL_UNSIGNED_INT,
                                 &zero);
    }
    else if (gles.hasMapBufferRange && api.glMapBufferRange != nullptr && api.glUnmapBuffer != nullptr)
    {
        uint32_t* words = static_cast<uint32_t*>(MapBufferRangeGLES(api, name, target, 0, size, 0xA));
        if (words != nullptr)
        {
            for (size_t i = 0; i < size / 4; ++i)
                words[i] = 0;
        }
        UnmapBufferGLES(api, name, target);
    }
}

// Takes the name by reference and overwrites it, so the caller's variable cannot go on naming a
// deleted buffer. The bindings are cleared first because GL may hand the same name out again: a
// stale shadow entry would then make a call such as BindUniformBufferBaseGLES skip a bind that is
// needed.
void DeleteBufferGLES(ApiWrapperGLES& api, GLuint& name)
{
    if (IsNoBuffer(name))
        return;
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    const GraphicsCapabilitiesGLES& gles = caps.gles;
    UnbindIfBound(api, kBufferTargetArray, name);
    // Tested separately from the other targets because losing the index buffer also has to mark
    // the draw state dirty.
    if (api.state.buffers[kBufferTargetElementArray] == name)
    {
        UnbindIfBound(api, kBufferTargetElementArray, name);
        MarkDrawStateDirty();
    }
    if (gles.hasQueryBufferObject)
        UnbindIfBound(api, kBufferTargetQuery, name);
    if (gles.hasIndirectParameters)
        UnbindIfBound(api, kBufferTargetParameter, name);
    if (gles.hasCopyBuffer)
    {
        UnbindIfBound(api, kBufferTargetCopyRead, name);
        UnbindIfBound(api, kBufferTargetCopyWrite, name);
    }
    if (caps.gles.contextHasCompute)
        UnbindIfBound(api, kBufferTargetDispatchIndirect, name);
    if (gles.hasDrawIndirect)
        UnbindIfBound(api, kBufferTargetDrawIndirect, name);
    // The driver's limit is clamped to the shadow array: with 84 reported bindings, only indices 0
    // to 63 are visited. The indexed targets below follow the same pattern.
    if (gles.hasUniformBuffers)
        UnbindIndexed(api, api.state.uniformBuffers, std::min(gles.maxUniformBufferBindings, 64), kBufferTargetUniform, name);
    if (gles.maxTransformFeedbackBuffers > 0)
        UnbindIndexed(api, api.state.feedbackBuffers, std::min(gles.maxTransformFeedbackBuffers, 4), kBufferTargetTransformFeedback, name);
    if (caps.gles.contextHasCompute)
    {
        UnbindIndexed(api, api.state.storageBuffers, std::min(gles.maxShaderStorageBufferBindings, 24), kBufferTargetShaderStorage, name);
        UnbindIndexed(api, api.state.counterBuffers, std::min(gles.maxAtomicCounterBufferBindings, 8), kBufferTargetAtomicCounter, name);
    }
    api.glDeleteBuffers(1, &name);
    name = kUnknownNameGLES;
}

// --- DataBufferGLES ---

DataBufferGLES::DataBufferGLES(BufferPoolGLES& pool, size_t size, int kind, bool clear)
    : m_Pool(pool), m_Capacity(size), m_Kind(kind), m_Hint(HintForKind(kind)), m_Target(TargetForKind(kind))
{
    // Never drawn from: not in flight.
    m_LastDrawFrame = pool.GetFrame() - 4;
    // Without clear, no GL buffer exists yet. m_Capacity only records the wanted size until
    // Upload, Map, EnsureSize or CopyFrom allocates it.
    if (clear)
    {
        Allocate(size, nullptr);
        ClearBufferGLES(*GetActiveApiWrapperGLES(), m_Name, BindableTarget(m_Target));
    }
}

// Needs an active wrapper if a GL name is still held.
DataBufferGLES::~DataBufferGLES()
{
    if (!IsNoBuffer(m_Name))
        DeleteBufferGLES(*GetActiveApiWrapperGLES(), m_Name);
}

// Keeps an existing GL name and respecifies its store, or creates the buffer on first use. The
// capacity becomes exactly `size`, and earlier contents are lost.
void DataBufferGLES::Allocate(size_t size, const void* data)
{
    ApiWrapperGLES& api = *GetActiveApiWrapperGLES();
    if (!IsNoBuffer(m_Name))
        BufferDataGLES(api, m_Name, BindableTarget(m_Target), size, data, m_Hint);
    else
        m_Name = CreateBufferGLES(api, BindableTarget(m_Target), size, data, m_Hint);
    m_Capacity = size;
    m_AllocationFrame = m_Pool.GetFrame();
    m_Allocated = true;
}

// Grows but does not preserve contents. A buffer without storage is allocated at `size` even if
// its recorded capacity was larger.
void DataBufferGLES::EnsureSize(size_t size)
{
    if (!m_Allocated || m_Capacity < size)
        Allocate(size, nullptr);
}

void DataBufferGLES::Upload(size_t offset, size_t size, const void* data)
{
    if (!m_Allocated)
    {
        // A first upload that covers the whole buffer creates and fills the store in one
        // glBufferData call. A partial one has to reserve the full capacity first, since
        // glBufferSubData needs existing storage.
        if (offset == 0 && size == m_Capacity)
        {
            Allocate(size, data);
            m_LastWriteFrame = m_Pool.GetFrame();
            return;
        }
        Allocate(m_Capacity, nullptr);
    }
    // Null data leaves the contents alone, though the write frame is still stamped.
    if (data != nullptr)
        BufferSubDataGLES(*GetActiveApiWrapperGLES(), m_Name, BindableTarget(m_Target), offset, size, data);
    m_LastWriteFrame = m_Pool.GetFrame();
}

void DataBufferGLES::MarkWritten() { m_LastWriteFrame = m_Pool.GetFrame(); }
// The pool judges idleness by this stamp alone, so a draw that does not set it could see its
// buffer reused too early.
void DataBufferGLES::MarkDrawn() { m_LastDrawFrame = m_Pool.GetFrame(); }

void* DataBufferGLES::Map(size_t offset, size_t size, GLbitfield access)
{
    if (!m_Allocated)
        Allocate(m_Capacity, nullptr);
    // Remembered for Unmap, which must not count a read-only mapping as a write.
    m_MappedForReading = (access & GL_MAP_READ_BIT) != 0 && (access & GL_MAP_WRITE_BIT) == 0;
    return MapBufferRangeGLES(*GetActiveApiWrapperGLES(), m_Name, BindableTarget(m_Target), offset, size, access);
}

// The offset is relative to the range passed to Map. Nothing happens where explicit flushing is
// unavailable.
void DataBufferGLES::Flush(size_t offset, size_t size)
{
    if (GetGraphicsCaps().gles.hasMapBufferRange && GetActiveApiWrapperGLES()->glFlushMappedBufferRange != nullptr)
        FlushMappedBufferRangeGLES(*GetActiveApiWrapperGLES(), m_Name, BindableTarget(m_Target), offset, size);
}

void DataBufferGLES::Unmap()
{
    UnmapBufferGLES(*GetActiveApiWrapperGLES(), m_Name, BindableTarget(m_Target));
    if (!m_MappedForReading)
        m_LastWriteFrame = m_Pool.GetFrame();
}

// Allocates this buffer if needed but not the source, which must already have storage.
void DataBufferGLES::CopyFrom(DataBufferGLES& source, size_t readOffset, size_t writeOffset, size_t size)
{
    if (!m_Allocated)
        Allocate(m_Capacity, nullptr);
    CopyBufferSubDataGLES(*GetActiveApiWrapperGLES(), source.m_Name, m_Name, readOffset, writeOffset, size);
    m_LastWriteFrame = m_Pool.GetFrame();
}

// A buffer drawn in frame 10 counts as in flight through frame 13 (13 - 10 = 3) and is free from
// frame 14.
bool DataBufferGLES::IsInFlight() const { return m_Pool.GetFrame() - m_LastDrawFrame < 4; }

// Hands ownership back to the pool, which may delete the object at once, so the caller must drop
// its pointer.
void DataBufferGLES::Release() { m_Pool.Release(this); }

// --- BufferPoolGLES ---

BufferPoolGLES::~BufferPoolGLES()
{
    // Covers released buffers only. Those still lent out are in neither list and refer back to
    // this pool, so they must be released before it is destroyed.
    for (DataBufferGLES* buffer : m_InFlight)
        PALVO_DELETE(buffer, kMemGfxDevice);
    for (auto& list : m_Free)
    {
        for (auto& entry : list)
            PALVO_DELETE(entry.second, kMemGfxDevice);
    }
}

// The caller owns the result until it calls Release. Free lists are kept per kind, so a reused
// buffer already has the right hint and target, but its old contents remain unless `clear` is set.
DataBufferGLES* BufferPoolGLES::Acquire(size_t size, int kind, bool clear)
{
    if (kind >= 0 && kind < kBufferUsageKindCountGLES)
    {
        auto& list = m_Free[kind];
        // lower_bound finds the smallest fitting capacity, the earliest released among equals.
        auto it = list.lower_bound(size);
        // Limits wasted memory: a request for 1000 bytes accepts capacities from 1000 to 1999, and
        // 2000 leads to a new buffer. A request for 0 bytes never matches.
        if (it != list.end() && it->first < 2 * size)
        {
            DataBufferGLES* buffer = it->second;
            list.erase(it);
            // The whole capacity is cleared, which may be more than the requested size.
            if (clear)
                ClearBufferRangeGLES(*GetActiveApiWrapperGLES(), buffer->GetName(), BindableTarget(buffer->GetTarget()),
                                     buffer->GetCapacity());
            return buffer;
        }
    }
    return PALVO_NEW(DataBufferGLES, kMemGfxDevice, *this, size, kind, clear);
}

void BufferPoolGLES::Release(DataBufferGLES* buffer)
{
    if (buffer == nullptr)
        return;
    // More than three frames since the last draw is the exact opposite of IsInFlight, so the
    // buffer can be lent out again at once. Others wait in m_InFlight, and kinds without a free
    // list are deleted.
    if (m_Frame - buffer->GetLastDrawFrame() > 3 && buffer->GetKind() >= 0 && buffer->GetKind() < kBufferUsageKindCountGLES)
        m_Free[buffer->GetKind()].emplace(buffer->GetCapacity(), buffer);
    else if (buffer->GetKind() >= 0 && buffer->GetKind() < kBufferUsageKindCountGLES)
        m_InFlight.push_back(buffer);
    else
        PALVO_DELETE(buffer, kMemGfxDevice);
}

void BufferPoolGLES::Update()
{
    ++m_Frame;
    for (size_t i = 0; i < m_InFlight.size();)
    {
        DataBufferGLES* buffer = m_InFlight[i];
        if (m_Frame - buffer->GetLastDrawFrame() > 3)
        {
            m_Free[buffer->GetKind()].emplace(buffer->GetCapacity(), buffer);
            // Fills the gap with the last element. The index stays put so that the element moved
            // here is examined too.
            m_InFlight[i] = m_InFlight.back();
            m_InFlight.pop_back();
        }
        else
        {
            ++i;
        }
    }
    if (m_Frame % 10 == 0)
        Trim();
}

void BufferPoolGLES::Trim()
{
    for (auto& list : m_Free)
    {
        for (auto it = list.begin(); it != list.end();)
        {
            DataBufferGLES* buffer = it->second;
            // Age counts from the last draw, not from the release, so a buffer that sat unused
            // with its owner may be trimmed soon after it comes back.
            const uint32_t age = m_Frame - buffer->GetLastDrawFrame();
            // Large buffers leave sooner. Below 6000 bytes the bonus is 0 and the limit is age 59;
            // 60000 bytes give 10 and age 49; from 300000 bytes the bonus stays at 50 and the
            // limit is age 9. Trim runs on every tenth frame, so removal can come a little later.
            const uint32_t sizeBonus = static_cast<uint32_t>(std::min<size_t>(buffer->GetCapacity() / 6000, 50));
            if (age + sizeBonus >= 59)
            {
                PALVO_DELETE(buffer, kMemGfxDevice);
                it = list.erase(it);
            }
            else
            {
                ++it;
            }
        }
    }
}

// Empties both lists but leaves the pool usable. ForgetName must come before the delete because
// the destructor passes any name it still holds to DeleteBufferGLES.
void BufferPoolGLES::ForgetAll()
{
    for (DataBufferGLES* buffer : m_InFlight)
    {
        buffer->ForgetName();
        PALVO_DELETE(buffer, kMemGfxDevice);
    }
    m_InFlight.clear();
    for (auto& list : m_Free)
    {
        for (auto& entry : list)
        {
            entry.second->ForgetName();
            PALVO_DELETE(entry.second, kMemGfxDevice);
        }
        list.clear();
    }
}

// Created on first use, and again on the first use after DestroyBufferPoolGLES.
BufferPoolGLES& GetBufferPoolGLES()
{
    if (s_Pool == nullptr)
        s_Pool = PALVO_NEW(BufferPoolGLES, kMemGfxDevice);
    return *s_Pool;
}

void DestroyBufferPoolGLES()
{
    if (s_Pool != nullptr)
        PALVO_DELETE(s_Pool, kMemGfxDevice);
    s_Pool = nullptr;
}

// Lets a caller test for the pool without creating it, as GetBufferPoolGLES would.
bool HasBufferPoolGLES() { return s_Pool != nullptr; }

// --- DrawBufferGLES ---

int DrawBufferGLES::UsageKindFor(Kind kind, int usage)
{
    // Index usages 0 to 2 become kinds 4 to 6 and anything else becomes 5. Other buffers keep
    // usages 0 to 3 and fall back to 1. Both fallbacks have the dynamic hint.
    if (kind == kIndexBuffer)
        return usage >= 0 && usage <= 2 ? usage + 4 : 5;
    return usage >= 0 && usage <= 3 ? usage : 1;
}

DrawBufferGLES::DrawBufferGLES(Kind kind) : GfxBuffer(kind), m_UsageKind(UsageKindFor(kind, 0)) {}

DrawBufferGLES::~DrawBufferGLES() { ReleaseData(); }

void DrawBufferGLES::ReleaseData()
{
    if (m_Data != nullptr)
        m_Data->Release();
    m_Data = nullptr;
}

// Afterwards m_Data holds at least `size` bytes and is not in flight. Swapping a buffer the GPU
// may still read for another avoids waiting on it, but the old contents do not carry over.
void DrawBufferGLES::EnsureBuffer(size_t size)
{
    if (m_Data != nullptr && (m_Data->GetCapacity() < size || m_Data->IsInFlight()))
        ReleaseData();
    if (m_Data == nullptr)
        m_Data = GetBufferPoolGLES().Acquire(size, m_UsageKind, false);
    // Kind 3 gets its GL storage immediately; the other kinds wait for their first Upload or Map.
    if (m_UsageKind == 3)
        m_Data->EnsureSize(size);
}

void DrawBufferGLES::Update(int usage, int value, size_t size, const void* data)
{
    m_Value = value;
    // The old buffer has the previous kind's hint and target, so it goes back to the pool and
    // EnsureBuffer acquires one of the new kind.
    if (usage != m_EngineUsage)
    {
        m_EngineUsage = usage;
        m_UsageKind = UsageKindFor(GetKind(), usage);
        ReleaseData();
    }
    SetUsage(usage);
    SetBufferSize(size);
    EnsureBuffer(size);
    m_Data->Upload(0, size, data);
}

// Returns memory for `size` bytes starting at `offset`, with size 0 meaning the current buffer
// size. The pointer is either a GL mapping or staging memory, and EndWrite must follow to make the
// data reach the buffer.
void* DrawBufferGLES::BeginWrite(size_t offset, size_t size)
{
    const GraphicsCapabilitiesGLES& gles = GetGraphicsCaps().gles;
    const size_t length = size != 0 ? size : GetBufferSize();
    m_WriteOffset = offset;
    m_DirectMapping = false;
    const ApiWrapperGLES& api = *GetActiveApiWrapperGLES();
    const bool canMap = gles.hasMapBufferRange && api.glMapBufferRange != nullptr && api.glUnmapBuffer != nullptr &&
                        api.glFlushMappedBufferRange != nullptr;
    if (canMap && (m_EngineUsage == 2 || !gles.mapOnlyDynamicBuffers))
    {
        // Usage 2 keeps a buffer that is large enough even while it is in flight, so successive
        // writes can append to it. Other usages go through EnsureBuffer and may get a different
        // one.
        if (m_EngineUsage != 2 || m_Data == nullptr || m_Data->GetCapacity() < offset + length)
            EnsureBuffer(std::max(GetBufferSize(), offset + length));
        // A usage 2 write at a non-zero offset maps without synchronisation, so the caller must
        // not touch bytes that pending draws still read. At offset 0 GL still synchronises.
        const GLbitfield access = kMapWriteInvalidateFlush | (m_EngineUsage == 2 && offset != 0 ? kMapUnsynchronized : 0);
        void* pointer = m_Data->Map(offset, length, access);
        if (pointer != nullptr)
        {
            m_DirectMapping = true;
            return pointer;
        }
    }
    // Staging mirrors the whole buffer so that offsets agree: writing 128 bytes at 256 into a
    // 1024-byte buffer needs max(1024, 384) = 1024 bytes.
    if (m_Staging.size() < std::max(GetBufferSize(), offset + length))
        m_Staging.resize(std::max(GetBufferSize(), offset + length));
    return m_Staging.data() + offset;
}

void DrawBufferGLES::EndWrite(size_t bytesWritten)
{
    if (m_DirectMapping)
    {
        // Starts at 0 even for a write at a later offset, because the mapping itself began at
        // m_WriteOffset.
        m_Data->Flush(0, bytesWritten);
        m_Data->Unmap();
        m_DirectMapping = false;
        return;
    }
    EnsureBuffer(m_WriteOffset + bytesWritten);
    m_Data->Upload(m_WriteOffset, bytesWritten, m_Staging.data() + m_WriteOffset);
    // Usage 0 gives its staging memory back. Swapping with an empty vector frees the allocation,
    // whereas clear() would keep the capacity. Other usages retain it for the next write.
    if (m_EngineUsage == 0)
        std::vector<uint8_t>().swap(m_Staging);
}

// --- ConstantBufferTableGLES ---

ConstantBufferTableGLES::~ConstantBufferTableGLES() { Clear(GetActiveApiWrapperGLES()); }

// Adding the same name and size again has no effect. m_Keys and m_Records grow together, so one
// index serves both.
void ConstantBufferTableGLES::AddBuffer(ApiWrapperGLES& api, int nameId, int size)
{
    // The low 16 bits hold the name id and the high 16 bits the size: id 5 with size 256 gives
    // 0x01000005. FindBuffer must build the key in the same way.
    const uint32_t key = (static_cast<uint32_t>(nameId) & 0xFFFFu) | (static_cast<uint32_t>(size) << 16);
    if (std::find(m_Keys.begin(), m_Keys.end(), key) != m_Keys.end())
        return;
    Record record;
    record.size = static_cast<uint32_t>(size);
    // At least one byte is requested, so a record of size 0 still has a real allocation.
    record.data = static_cast<uint8_t*>(PALVO_MALLOC(kMemGfxDevice, record.size > 0 ? record.size : 1));
    std::memset(record.data, 0, record.size);
    record.name = CreateBufferGLES(api, kBufferTargetUniform, record.size, nullptr, GL_DYNAMIC_DRAW);
    record.binding = -1;
    // The GL store was created without data, so the first Apply has to upload the zeroed copy.
    record.dirty = true;
    m_Keys.push_back(key);
    m_Records.push_back(record);
}

// Also assigns the binding point when `binding` is not negative; a negative value leaves the
// earlier one in place. The returned index stays valid until Clear, and -1 must not be passed to
// SetData.
int ConstantBufferTableGLES::FindBuffer(int nameId, int binding, int size)
{
    const uint32_t key = (static_cast<uint32_t>(nameId) & 0xFFFFu) | (static_cast<uint32_t>(size) << 16);
    auto it = std::find(m_Keys.begin(), m_Keys.end(), key);
    if (it == m_Keys.end())
        return -1;
    const int index = static_cast<int>(it - m_Keys.begin());
    if (binding >= 0)
        m_Records[index].binding = static_cast<int16_t>(binding);
    return index;
}

void ConstantBufferTableGLES::SetData(int index, size_t offset, const void* data, size_t length)
{
    Record& record = m_Records[index];
    // A write that would run past the end is dropped whole: 16 bytes at offset 248 of a 256-byte
    // record change nothing.
    if (offset + length > record.size)
        return;
    uint8_t* target = record.data + offset;
    bool same;
    // Single 4-byte values take a shorter path. memcpy avoids any alignment demand on either
    // pointer, and comparing bits rather than floats means that 0.0 and -0.0 count as different.
    if (length == 4)
    {
        uint32_t a, b;
        std::memcpy(&a, target, 4);
        std::memcpy(&b, data, 4);
        same = a == b;
    }
    else
    {
        same = std::memcmp(target, data, length) == 0;
    }
    // Equal data leaves the record clean and saves an upload in Apply.
    if (same)
        return;
    std::memcpy(target, data, length);
    record.dirty = true;
}

void ConstantBufferTableGLES::Apply(ApiWrapperGLES& api)
{
    for (Record& record : m_Records)
    {
        // Uploads the whole record however little of it changed.
        if (record.dirty)
            BufferSubDataGLES(api, record.name, kBufferTargetCopyWrite, 0, record.size, record.data);
        // Requested on each Apply because something else may have taken the binding point since;
        // an unchanged binding costs no GL call while the cache is valid. If two records share a
        // binding, the later one stays bound.
        if (record.binding >= 0)
            BindUniformBufferBaseGLES(api, record.binding, record.name);
        record.dirty = false;
    }
}

// With a null wrapper only the CPU copies are freed and no GL call is made. Indices returned by
// FindBuffer are invalid afterwards.
void ConstantBufferTableGLES::Clear(ApiWrapperGLES* api)
{
    for (Record& record : m_Records)
    {
        PALVO_FREE(kMemGfxDevice, record.data);
        if (api != nullptr)
            DeleteBufferGLES(*api, record.name);
    }
    m_Records.clear();
    m_Keys.clear();
}
