#pragma once

// What the threaded client answers in place of device objects the worker has not made yet: each
// proxy is named by address in the command stream, and the worker stores the real object in it.

#include <cstdint>

#include "Runtime/Graphics/GfxDeviceTypes.h"
#include "Runtime/Graphics/GfxResources.h"
#include "Runtime/Graphics/VertexDeclarationCache.h"

class ThreadedBuffer : public GfxBuffer
{
public:
    explicit ThreadedBuffer(Kind kind) : GfxBuffer(kind) {}
    GfxBuffer* GetRealBuffer() override { return realBuffer; }

    // The client keeps what each update told it (the caller's view of the buffer).
    void SetClientState(int32_t usage, int32_t mode, size_t size)
    {
        SetUsage(usage);
        SetBufferSize(size);
        this->mode = mode;
    }

    int32_t mode = 0;
    uint8_t* staging = nullptr;
    uint64_t writeOffset = 0;
    uint64_t writeSize = 0;
    GfxBuffer* realBuffer = nullptr;
};

class ThreadedGPUSkinPoseBuffer : public GPUSkinPoseBuffer
{
public:
    int GetBoneCount() const { return boneCount; }
    int32_t boneCount = 0;
    GPUSkinPoseBuffer* realPoseBuffer = nullptr;
};

class ThreadedVertexDeclaration : public VertexDeclaration
{
public:
    VertexDeclaration* realDeclaration = nullptr;
    bool created = false;
};

class ThreadedVertexDeclarationCache : public VertexDeclarationCache
{
public:
    ~ThreadedVertexDeclarationCache() override { Clear(); }

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelLayout& layout) override;
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override;
};

// State entries: the description first (so the entry reads as the state record it stands for),
// then the device's state object.
struct ClientBlendStateEntry
{
    GfxBlendStateDesc desc;
    uint32_t zero;
    const DeviceBlendState* real;
};
struct ClientDepthStateEntry
{
    GfxDepthStateDesc desc;
    uint8_t padding[6];
    const DeviceDepthState* real;
};
struct ClientStencilStateEntry
{
    GfxStencilStateDesc desc;
    uint32_t zero;
    const DeviceStencilState* real;
};
struct ClientRasterStateEntry
{
    GfxRasterStateDesc desc;
    uint32_t zero;
    const DeviceRasterState* real;
};
static_assert(sizeof(ClientBlendStateEntry) == 24 && sizeof(ClientDepthStateEntry) == 16);
static_assert(sizeof(ClientStencilStateEntry) == 24 && sizeof(ClientRasterStateEntry) == 24);

// The client's render surface: the common head, then the real device's description of it.
struct ClientRenderSurface : RenderSurfaceBase
{
    RenderSurfaceBase* real;
    uint32_t spare;
    uint8_t usage;  // 0 none, 1 cleared, 2 drawn into, 3 switched away from
    uint8_t padding[3];
};
static_assert(sizeof(ClientRenderSurface) == 48);

inline RenderSurfaceBase* RealSurface(const RenderSurfaceBase* surface)
{
    return surface != nullptr ? static_cast<const ClientRenderSurface*>(surface)->real : nullptr;
}
inline GfxBuffer* RealBuffer(GfxBuffer* buffer)
{
    return buffer != nullptr ? static_cast<ThreadedBuffer*>(buffer)->realBuffer : nullptr;
}
inline VertexDeclaration* RealDeclaration(VertexDeclaration* declaration)
{
    return declaration != nullptr ? static_cast<ThreadedVertexDeclaration*>(declaration)->realDeclaration : nullptr;
}
inline GPUSkinPoseBuffer* RealPoseBuffer(GPUSkinPoseBuffer* poseBuffer)
{
    return poseBuffer != nullptr ? static_cast<ThreadedGPUSkinPoseBuffer*>(poseBuffer)->realPoseBuffer : nullptr;
}

// The streams a worker was sent to read and must report back from; nothing in this system adds
// any, so the lists stay empty. Off the main thread only.
void CompleteStream(const void* stream);
