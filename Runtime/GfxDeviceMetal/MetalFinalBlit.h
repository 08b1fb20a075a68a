#pragma once

#include "Platform/Metal/PlatformMetal.h"
#include "Runtime/Graphics/GfxDeviceTypes.h"

struct RenderSurfaceBase;

// The copy of an off-screen frame into the display's colour buffer: a full-target quad drawn with
// a built-in shader compiled the first time it is needed.
class MetalFinalBlit
{
public:
    MetalFinalBlit() = default;
    ~MetalFinalBlit();
    MetalFinalBlit(const MetalFinalBlit&) = delete;
    MetalFinalBlit& operator=(const MetalFinalBlit&) = delete;

    // True when the shader functions exist. The pipeline is rebuilt only when the target's pixel
    // format differs from the last one's.
    bool Prepare(plat::mtl::Device* device, RenderSurfaceBase* target);
    // Draws `source` over the whole target on the frame's command buffer; without pipeline or
    // texture nothing is encoded (said once).
    void Draw(TextureID source);

    int GetPipelineBuildCount() const { return m_PipelineBuilds; }
    plat::mtl::RenderPipelineState* GetPipeline() const { return m_Pipeline.get(); }

private:
    plat::mtl::Ref<plat::mtl::Function> m_VertexFunction, m_FragmentFunction;
    plat::mtl::Ref<plat::mtl::Buffer> m_Vertices, m_Indices;
    plat::mtl::Ref<plat::mtl::RenderPipelineState> m_Pipeline;
    plat::mtl::VertexDescriptor m_VertexDescriptor;
    RenderSurfaceBase* m_Target = nullptr;  // not owned
    bool m_Compiled = false;
    bool m_Warned = false;
    int m_PipelineBuilds = 0;
};

// The shader text of the final blit.
extern const char* const kMetalBlitShaderSource;
