#pragma once

#include <cstdint>

#include "Runtime/GfxDeviceGLES/ApiWrapperGLES.h"
#include "Runtime/Graphics/GfxDeviceTypes.h"
#include "Runtime/Graphics/GfxResources.h"
#include "Runtime/Graphics/VertexDeclarationCache.h"
#include "Runtime/Graphics/VertexChannelLayout.h"

class VertexDeclarationGLES : public VertexDeclaration
{
public:
    explicit VertexDeclarationGLES(const VertexChannelLayout& layout) : m_Layout(layout) {}
    const VertexChannelLayout& GetLayout() const { return m_Layout; }

private:
    VertexChannelLayout m_Layout;
};

class VertexDeclarationCacheGLES : public VertexDeclarationCache
{
public:
    ~VertexDeclarationCacheGLES() override;

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelLayout& layout) override;
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override;
};

// GL attribute index of a shader vertex input slot, -1 for the unspecified texture coordinate;
// kind 0 float, 1 normalized.
struct VertexInputMappingGLES
{
    int attribute;
    int kind;
};
VertexInputMappingGLES MapVertexInputGLES(int slot);

class GfxDevice;

// Binds the channels the shader reads for the next draw; the device's default vertex buffers
// stand in for channels the mesh lacks. False when it used one of those or warned: the same
// inputs would not set the same attributes silently again.
bool SetVertexAttributesGLES(ApiWrapperGLES& api, GfxDevice& device, const VertexChannelBindings& bindings,
                             const VertexDeclarationGLES& declaration, const VertexStreamSource* streams, uint32_t vertexOffset,
                             int streamCount, int defaultVertexCount);
