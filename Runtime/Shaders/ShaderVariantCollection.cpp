/*
 * Keeps a table of variant collections by instance id and warms a collection up by applying the
 * pass each variant names. WarmUp opens a device frame if none is open, prepares one blank vertex
 * chunk, then walks the shaders and their variants, setting the global keywords before each pass
 * is applied. The device matrices, the global keywords and the frame it opened are put back at the
 * end.
 */
#include "Runtime/Shaders/ShaderVariantCollection.h"

#include <cstring>

#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/DynamicVBO.h"
#include "Runtime/Graphics/MeshVertexFormat.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Shaders/VozoreVarShader.h"

namespace
{
// Created on first use, so it is ready even when called from another static initialiser. The table
// does not own the collections: Unregister drops the entry without deleting the object, and an
// owner has to unregister before destroying it or Find would return a dangling pointer.
std::map<int32_t, ShaderVariantCollection*>& Collections()
{
    static std::map<int32_t, ShaderVariantCollection*> collections;
    return collections;
}

// Warm-up vertices: position, normal, colour, two texture coordinates and a tangent (60 bytes).
constexpr uint32_t kWarmUpChannels = 0xFF & ~(1u << 5 | 1u << 6);
// Must match the six channels of kWarmUpChannels: 12 + 12 + 4 + 8 + 8 + 16 bytes.
constexpr uint32_t kWarmUpStride = 60;
constexpr uint32_t kWarmUpVertices = 3;

// The device matrices, restored when the scope ends.
struct DeviceMatricesScope
{
    explicit DeviceMatricesScope(GfxDevice& d) : device(d), world(d.GetWorldMatrix()), view(d.GetViewMatrix()), projection(d.GetProjectionMatrix()) {}
    ~DeviceMatricesScope()
    {
        device.SetProjectionMatrix(projection);
        device.SetViewMatrix(view);
        device.SetWorldMatrix(world);
    }
    GfxDevice& device;
    Matrix4x4f world, view, projection;
};
}

void ShaderVariantCollection::Register(int32_t instanceID, ShaderVariantCollection* collection)
{
    // Registering an id again replaces the earlier pointer.
    Collections()[instanceID] = collection;
}

void ShaderVariantCollection::Unregister(int32_t instanceID)
{
    Collections().erase(instanceID);
}

ShaderVariantCollection* ShaderVariantCollection::Find(int32_t instanceID)
{
    auto found = Collections().find(instanceID);
    return found != Collections().end() ? found->second : nullptr;
}

void ShaderVariantCollection::WarmUp()
{
    if (m_WarmedUp)
        return;
    // Set before the early exits, so a call that finds no shaders or no device also counts as the
    // one run.
    m_WarmedUp = true;
    if (shaders.empty() || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // Remembered so that a frame opened by the caller is left open.
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
    {
        device.BeginFrame();
        if (!device.IsValidState())
        {
            // The frame was begun even though the state is not valid, so it still has to be ended.
            device.EndFrame();
            return;
        }
    }
    DynamicVBOChunkHandle chunk;
    // Without a chunk the passes are still applied; only the draws are skipped.
    bool haveChunk = false;
    if (GetCurrentRendererKind() != kRendererNull)
    {
        DynamicVBO& vbo = device.GetDynamicVBO();
        if (vbo.GetChunk(kWarmUpStride, kWarmUpVertices, 0, kPrimitiveTriangleStrip, chunk) && chunk.vbPtr != nullptr)
        {
            // All three vertices are zero and so coincide, which means the triangle covers no
            // pixels. This one chunk serves the draws of all variants.
            std::memset(chunk.vbPtr, 0, kWarmUpStride * kWarmUpVertices);
            vbo.ReleaseChunk(chunk, kWarmUpVertices, 0);
            haveChunk = true;
        }
    }
    {
        // The enclosing block ends before EndFrame, so the matrices are restored while the frame
        // is still open.
        DeviceMatricesScope matrices(device);
        Matrix4x4f ortho;
        ortho.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
        device.SetProjectionMatrix(ortho);
        Matrix4x4f identity;
        identity.SetIdentity();
        device.SetViewMatrix(identity);
        GlobalShaderState& state = GetGlobalShaderState();
        // A copy, because state refers to the global object that the loop overwrites.
        const ShaderKeywordSet savedKeywords = state.keywords;
        for (const auto& entry : shaders)
        {
            VozoreVar::RuntimeShader* shader = entry.first;
            if (shader == nullptr)
                continue;
            for (const Variant& variant : entry.second)
            {
                if (variant.passType < 0 || variant.passType > VozoreVar::kLightModeMeta)
                    continue;
                VozoreVar::Pass* pass = nullptr;
                int passIndex = -1;
                // Takes the first pass with the wanted light mode from the first subshader within
                // the LOD limit that has one. The break leaves only the inner loop; the pass ==
                // nullptr test stops the outer one.
                for (int s = 0; s < shader->GetSubShaderCount() && pass == nullptr; ++s)
                {
                    VozoreVar::SubShader& subShader = shader->GetSubShader(s);
                    if (subShader.lod > VozoreVar::GetGlobalMaximumShaderLOD())
                        continue;
                    for (int p = 0; p < subShader.GetPassCount(); ++p)
                        if (subShader.GetPass(p).GetState().lightMode == variant.passType)
                        {
                            pass = &subShader.GetPass(p);
                            passIndex = p;
                            break;
                        }
                }
                // A match of another pass kind drops the variant; later subshaders are not tried.
                if (pass == nullptr || pass->GetKind() != VozoreVar::kPassNormal)
                    continue;
                // Must precede ApplyPass, which receives the keywords through state.
                state.keywords = variant.keywords;
                const VertexChannelBindings* bindings = pass->ApplyPass(0, shader->GetDefaultProperties(), state, nullptr, passIndex);
                if (!haveChunk || bindings == nullptr)
                    continue;
                MeshVertexFormat& format = GetMeshVertexFormatManager().GetMeshVertexFormatForChannels(kWarmUpChannels);
                device.GetDynamicVBO().DrawChunk(chunk, *bindings, bindings->sourceMask, format.GetVertexDeclaration(bindings->sourceMask), nullptr);
            }
        }
        state.keywords = savedKeywords;
    }
    if (beganFrame)
        device.EndFrame();
}
