#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Graphics/GfxDeviceTypes.h"

class GpuProgram;
class GpuProgramParameters;
class ShaderPropertySheet;

// The parameter values of every stage of a pass, prepared into one buffer for a threadable
// device: each stage with a program gets its values appended (material sheet first, then the
// global sheet); the outputs of a stage without one are null. The value addresses are set only
// once every stage is written, because the buffer moves while it grows.
void PrepareShaderStageParameters(std::vector<uint8_t>& valueBuffer, GpuProgram* outPrograms[kShaderTypeCount],
                                  const GpuProgramParameters* outParameters[kShaderTypeCount], const uint8_t* outValues[kShaderTypeCount],
                                  GpuProgram* const stagePrograms[kShaderTypeCount], GpuProgramParameters* const stageParameters[kShaderTypeCount],
                                  const ShaderPropertySheet* localSheet, const ShaderPropertySheet* globalSheet);

class GfxDevice;
class RenderTexture;
struct RenderSurfaceBase;
struct ColorRGBAf;
struct VertexChannelBindings;

namespace GraphicsHelper
{
// Clears the active render target (flags: bit 0 colour, bit 1 depth, bit 2 stencil). A viewport
// covering the whole target, or a device that asks for it, clears through the device; a partial
// viewport draws a quad with the built-in clear shader, and nothing while that shader is absent.
void Clear(uint32_t flags, const ColorRGBAf& color, float depth, uint32_t stencil);

// Applies pass 0-7 of the built-in clear shader; false while that shader is absent. The shaders
// fill the slot (a file initialiser): they sit above the textures.
typedef bool (*ApplyClearPassFunc)(int pass, const VertexChannelBindings*& bindings);
void SetClearPassSource(ApplyClearPassFunc source);
}

// The unit quad in immediate mode, texture coordinates up to (uMax, vMax), flipped vertically on request.
void DrawQuadImmediate(GfxDevice& device, const VertexChannelBindings* channels, bool flipV, float uMax, float vMax);

// Hands the surfaces to the device with their pending load and store actions, which are reset.
void SetRenderTargetsOnDevice(GfxDevice& device, int colorCount, RenderSurfaceBase* const* colorSurfaces, RenderSurfaceBase* depthSurface,
                              int mipLevel, int cubeFace, uint32_t flags);

// The render texture owning each device surface: one process-wide open-addressing table, never
// below 32 buckets, at most half full of live and deleted entries.
class RenderTextureSurfaceMap
{
public:
    static constexpr size_t kMinBuckets = 32;

    RenderTextureSurfaceMap();
    ~RenderTextureSurfaceMap();
    RenderTextureSurfaceMap(const RenderTextureSurfaceMap&) = delete;
    RenderTextureSurfaceMap& operator=(const RenderTextureSurfaceMap&) = delete;

    // Inserts or overwrites; a null surface is ignored.
    void Register(const RenderSurfaceBase* surface, RenderTexture* texture);
    bool Unregister(const RenderSurfaceBase* surface);
    RenderTexture* Find(const RenderSurfaceBase* surface) const;

    size_t GetBucketCount() const { return m_Buckets.size(); }
    size_t GetLiveCount() const { return m_Live; }

    // The process's map (made on first use, gone at shutdown).
    static RenderTextureSurfaceMap& Get();
    static RenderTextureSurfaceMap* GetIfExists();
    static void Destroy();

private:
    struct Bucket
    {
        int64_t key;
        RenderTexture* value;
    };
    size_t Probe(int64_t key, bool& found) const;
    void Rebuild(size_t bucketCount);

    std::vector<Bucket> m_Buckets;
    size_t m_Live = 0;
    size_t m_Deleted = 0;
    bool m_ErasedSinceInsert = false;
};
