#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/GfxDeviceGLES/ApiWrapperGLES.h"
#include "Runtime/GfxDeviceGLES/EnumTablesGLES.h"
#include "Runtime/Graphics/GfxResources.h"

// Buffer operations on plain GL names. Each binds the buffer on the upload target of the
// requested target through the state shadow first.
int UploadTargetGLES(int target);
GLuint CreateBufferGLES(ApiWrapperGLES& api, int target, size_t size, const void* data, GLenum hint);
void BufferDataGLES(ApiWrapperGLES& api, GLuint name, int target, size_t size, const void* data, GLenum hint);
void BufferSubDataGLES(ApiWrapperGLES& api, GLuint name, int target, size_t offset, size_t size, const void* data);
void* MapBufferRangeGLES(ApiWrapperGLES& api, GLuint name, int target, size_t offset, size_t length, GLbitfield access);
void UnmapBufferGLES(ApiWrapperGLES& api, GLuint name, int target);
void FlushMappedBufferRangeGLES(ApiWrapperGLES& api, GLuint name, int target, size_t offset, size_t length);
// Binds 0 on the upload target of `target` without consulting the shadow.
void UnbindBufferGLES(ApiWrapperGLES& api, int target);
void BindElementArrayBufferGLES(ApiWrapperGLES& api, GLuint name);
void BindUniformBufferBaseGLES(ApiWrapperGLES& api, int index, GLuint name);
// Indexed bindings of compute: shadowed like the uniform-buffer points.
void BindStorageBufferBaseGLES(ApiWrapperGLES& api, int index, GLuint name);
void BindCounterBufferBaseGLES(ApiWrapperGLES& api, int index, GLuint name);
void CopyBufferSubDataGLES(ApiWrapperGLES& api, GLuint source, GLuint destination, size_t readOffset, size_t writeOffset, size_t size);
void ClearBufferGLES(ApiWrapperGLES& api, GLuint name, int target);
void ClearBufferRangeGLES(ApiWrapperGLES& api, GLuint name, int target, size_t size);
// Unbinds the name from every shadowed binding that holds it, deletes it and leaves -1.
void DeleteBufferGLES(ApiWrapperGLES& api, GLuint& name);

class BufferPoolGLES;

// Usage kinds: 0-2 vertex static/dynamic/stream, 3 vertex of the fourth usage, 4-6 index
// static/dynamic/stream, 7-10 other data, 11 shader storage, 12 atomic counters.
constexpr int kBufferUsageKindCountGLES = 13;
constexpr int kBufferUsageStorageGLES = 11;
constexpr int kBufferUsageCounterGLES = 12;

// One GL buffer with the frames it was last (re)allocated, written and drawn from.
class DataBufferGLES
{
public:
    DataBufferGLES(BufferPoolGLES& pool, size_t size, int kind, bool clear);
    ~DataBufferGLES();
    DataBufferGLES(const DataBufferGLES&) = delete;
    DataBufferGLES& operator=(const DataBufferGLES&) = delete;

    void Allocate(size_t size, const void* data);
    void EnsureSize(size_t size);
    void Upload(size_t offset, size_t size, const void* data);
    void MarkWritten();
    void MarkDrawn();
    void* Map(size_t offset, size_t size, GLbitfield access);
    void Flush(size_t offset, size_t size);
    void Unmap();
    void CopyFrom(DataBufferGLES& source, size_t readOffset, size_t writeOffset, size_t size);
    bool IsInFlight() const;
    // Hands the buffer back to its pool.
    void Release();

    GLuint GetName() const { return m_Name; }
    void ForgetName() { m_Name = 0; }
    size_t GetCapacity() const { return m_Capacity; }
    int GetKind() const { return m_Kind; }
    GLenum GetHint() const { return m_Hint; }
    int GetTarget() const { return m_Target; }
    bool IsAllocated() const { return m_Allocated; }
    uint32_t GetLastDrawFrame() const { return m_LastDrawFrame; }
    uint32_t GetLastWriteFrame() const { return m_LastWriteFrame; }
    uint32_t GetAllocationFrame() const { return m_AllocationFrame; }

private:
    BufferPoolGLES& m_Pool;
    GLuint m_Name = 0;
    size_t m_Capacity;
    int m_Kind;
    GLenum m_Hint;
    int m_Target;
    bool m_Allocated = false;
    bool m_MappedForReading = false;
    uint32_t m_AllocationFrame = 0;
    uint32_t m_LastWriteFrame = 0;
    uint32_t m_LastDrawFrame = 0;
};

// Recycles released buffers by usage kind and capacity once no draw of the last three frames
// can still read them.
class BufferPoolGLES
{
public:
    BufferPoolGLES() = default;
    ~BufferPoolGLES();
    BufferPoolGLES(const BufferPoolGLES&) = delete;
    BufferPoolGLES& operator=(const BufferPoolGLES&) = delete;

    DataBufferGLES* Acquire(size_t size, int kind, bool clear);
    void Release(DataBufferGLES* buffer);
    void Update();
    // After the context was lost: frees every record without a GL call.
    void ForgetAll();

    uint32_t GetFrame() const { return m_Frame; }
    size_t GetInFlightCount() const { return m_InFlight.size(); }
    size_t GetFreeCount(int kind) const { return m_Free[kind].size(); }

private:
    void Trim();

    uint32_t m_Frame = 0;
    std::vector<DataBufferGLES*> m_InFlight;
    std::multimap<size_t, DataBufferGLES*> m_Free[kBufferUsageKindCountGLES];
};

// The process-wide pool, created on first use.
BufferPoolGLES& GetBufferPoolGLES();
void DestroyBufferPoolGLES();
bool HasBufferPoolGLES();

// The device's index and vertex buffers.
class DrawBufferGLES : public GfxBuffer
{
public:
    explicit DrawBufferGLES(Kind kind);
    ~DrawBufferGLES() override;

    void Update(int usage, int value, size_t size, const void* data);
    void* BeginWrite(size_t offset, size_t size);
    void EndWrite(size_t bytesWritten);

    DataBufferGLES* GetDataBuffer() const { return m_Data; }
    GLuint GetGLName() const { return m_Data != nullptr ? m_Data->GetName() : 0; }
    int GetUsageKind() const { return m_UsageKind; }
    int GetValue() const { return m_Value; }

    static int UsageKindFor(Kind kind, int usage);

private:
    void EnsureBuffer(size_t size);
    void ReleaseData();

    int m_EngineUsage = -1;
    int m_Value = 0;
    int m_UsageKind;
    DataBufferGLES* m_Data = nullptr;
    std::vector<uint8_t> m_Staging;
    bool m_DirectMapping = false;
    size_t m_WriteOffset = 0;
};

// The uniform buffers of the constant-buffer layouts the programs declare.
class ConstantBufferTableGLES
{
public:
    struct Record
    {
        uint8_t* data;
        GLuint name;
        int16_t binding;
        bool dirty;
        uint32_t size;
    };

    ConstantBufferTableGLES() = default;
    ~ConstantBufferTableGLES();
    ConstantBufferTableGLES(const ConstantBufferTableGLES&) = delete;
    ConstantBufferTableGLES& operator=(const ConstantBufferTableGLES&) = delete;

    void AddBuffer(ApiWrapperGLES& api, int nameId, int size);
    int FindBuffer(int nameId, int binding, int size);
    void SetData(int index, size_t offset, const void* data, size_t length);
    void Apply(ApiWrapperGLES& api);
    void Clear(ApiWrapperGLES* api);

    size_t GetCount() const { return m_Keys.size(); }
    const Record& GetRecord(int index) const { return m_Records[index]; }

private:
    std::vector<uint32_t> m_Keys;
    std::vector<Record> m_Records;
};
