// Texture uploads, sparse textures, debug names, default formats and skinning pose buffers of
// the GLES device.
#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/ProgramsGLES.h"
#include "Runtime/GfxDeviceGLES/SkinningGLES.h"
#include "Runtime/GfxDeviceGLES/TextureUploadGLES.h"
#include "Runtime/GfxDeviceGLES/TexturesGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"

namespace
{
// These are positions, not GL bits: each picks a slot of barrierSerials and an entry of kBits in
// RaiseBarrierIfWritten, where 3 gives 0x8 and 7 gives 0x100.
constexpr int kBarrierTextureFetch = 3;
constexpr int kBarrierTextureUpdate = 7;

// The record of a texture about to be written, created (with a GL name) on first use.
TextureRecordGLES* RecordForUpload(GfxDeviceGLES& device, TextureID id, int dimension)
{
    // A null result means there is no record to write to, and the upload methods below then do
    // nothing.
    TextureRecordGLES* record = GetOrCreateTextureRecordGLES(id);
    // Both 0 and kUnknownNameGLES count as having no texture yet. Once a record has a real name,
    // the dimension passed in is ignored and the stored one stays.
    if (record != nullptr && (record->name == 0 || record->name == kUnknownNameGLES))
    {
        record->name = GenTextureGLES(device.GetApi());
        record->dimension = dimension;
    }
    // If the GPU wrote this texture after the last texture update barrier, the upload has to be
    // ordered behind that write.
    if (record != nullptr)
        device.RaiseBarrierIfWritten(record->lastWriteSerial, kBarrierTextureUpdate);
    return record;
}
}

// Only marks the barrier as pending; nothing is issued here. The bit is set when the write is
// newer than the serial kept for this kind: with barrierSerials[3] at 10, a write of serial 12
// sets 0x8, while one of serial 10 sets nothing. The kind must lie in 0 to 12, the range of the
// table.
void GfxDeviceGLES::RaiseBarrierIfWritten(uint64_t lastWriteSerial, int kind)
{
    // The values are the GL memory barrier bits. 0x10 is not among them, so from index 4 (0x20) on
    // the bit is no longer 1 << kind.
    static const uint32_t kBits[13] = {0x1, 0x2, 0x4, 0x8, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400, 0x800, 0x1000, 0x2000};
    if (lastWriteSerial > m_State.barrierSerials[kind])
        m_State.pendingBarriers |= kBits[kind];
}

void GfxDeviceGLES::RaiseTextureFetchBarrier(uint64_t lastWriteSerial) { RaiseBarrierIfWritten(lastWriteSerial, kBarrierTextureFetch); }

// The 0 handed on sits where the cube upload passes its face size, and the 1 is the depth, since
// this is a single flat image.
void GfxDeviceGLES::UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, size_t, int width, int height, int format,
                                    int mipCount, uint32_t, int, int colorSpace)
{
    if (RecordForUpload(*this, texture, dimension) != nullptr)
        UploadTextureGLES(*this, texture, dimension, format, data, 0, width, height, 1, mipCount, colorSpace != 0);
}

// A record that has no name yet is set up as a plain 2D texture, because this call carries no
// dimension of its own.
void GfxDeviceGLES::UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t, int mipLevel, int x, int y, int width, int height,
                                           int format, int colorSpace)
{
    if (RecordForUpload(*this, texture, kTexDim2D) != nullptr)
        UploadTextureRegionDataGLES(*this, texture, format, data, mipLevel, x, y, width, height, colorSpace != 0);
}

// Faces are square, so size serves as both width and height. The data size is per face and is
// passed on, unlike in the 2D and 3D uploads.
void GfxDeviceGLES::UploadTextureCube(TextureID texture, const uint8_t* data, size_t faceDataSize, int size, int format, int mipCount, uint32_t,
                                      int colorSpace)
{
    if (RecordForUpload(*this, texture, kTexDimCube) != nullptr)
        UploadTextureGLES(*this, texture, kTexDimCube, format, data, faceDataSize, size, size, 1, mipCount, colorSpace != 0);
}

void GfxDeviceGLES::UploadTexture3D(TextureID texture, const uint8_t* data, size_t, int width, int height, int depth, int format, int mipCount,
                                    uint32_t)
{
    // Leaving before RecordForUpload also means that no record or GL name is created for a texture
    // that cannot be filled.
    if (!GetGraphicsCaps().has3DTextures)  // no target to upload to
        return;
    if (RecordForUpload(*this, texture, kTexDim3D) != nullptr)
        UploadTextureGLES(*this, texture, kTexDim3D, format, data, 0, width, height, depth, mipCount, false);
}

// Does not go through RecordForUpload, so neither the GL name nor an update barrier is arranged at
// this level; the helper receives the id itself.
SparseTextureInfo GfxDeviceGLES::CreateSparseTexture(TextureID texture, int width, int height, int format, int mipCount, int colorSpace)
{
    return CreateSparseTextureForIdGLES(*this, texture, width, height, format, mipCount, colorSpace != 0);
}

void GfxDeviceGLES::UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* data, size_t, int)
{
    UploadSparseTileGLES(*this, texture, tileX, tileY, mip, data);
}

// --- Debug names ---

void GfxDeviceGLES::SetTextureName(TextureID texture, const char* name)
{
    // A plain lookup, so naming a texture that has no record does not create one.
    const TextureRecordGLES* record = FindTextureRecordGLES(texture);
    if (record != nullptr && name != nullptr)
        SetObjectLabelGLES(m_Api, 8, record->name, static_cast<GLsizei>(std::strlen(name)), name);
}

void GfxDeviceGLES::SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name)
{
    if (!GetGraphicsCaps().gles.hasDebugLabel || !HasStorageGLES(surface) || name == nullptr)
        return;
    const GLsizei length = static_cast<GLsizei>(std::strlen(name));
    // A surface is backed either by a texture, whose GL name is in the texture record, or by a
    // renderbuffer, whose name is in the surface itself. The label goes to whichever one applies.
    if (surface->textureID != 0)
    {
        if (const TextureRecordGLES* record = FindTextureRecordGLES(surface->textureID))
            SetObjectLabelGLES(m_Api, 8, record->name, length, name);
    }
    else
        SetObjectLabelGLES(m_Api, 9, AsGLES(surface)->renderbuffer, length, name);
}

void GfxDeviceGLES::SetBufferName(GfxBuffer* buffer, const char* name)
{
    if (buffer == nullptr || name == nullptr)
        return;
    // A GL name of 0 means there is no buffer object to label, so the name is dropped.
    const GLuint glName = static_cast<DrawBufferGLES*>(buffer)->GetGLName();
    if (glName != 0)
        SetObjectLabelGLES(m_Api, 0, glName, static_cast<GLsizei>(std::strlen(name)), name);
}

void GfxDeviceGLES::SetGpuProgramName(GpuProgram* program, const char* name)
{
    // Only programs of this device can take the name, and only once linked.
    if (program == nullptr || name == nullptr || program->GetImplementationKind() != GlslGpuProgramGLES::kKind)
        return;
    // The cast relies on the kind comparison above, which has to stay in front of it.
    const GLuint glProgram = static_cast<GlslGpuProgramGLES*>(program)->GetGLProgram();
    if (glProgram != 0 && glProgram != kUnknownNameGLES)
        SetObjectLabelGLES(m_Api, 2, glProgram, static_cast<GLsizei>(std::strlen(name)), name);
}

// --- Default formats ---

int GfxDeviceGLES::GetDefaultRTFormat() { return GetGraphicsCaps().gles.backBufferFormat; }

int GfxDeviceGLES::GetDefaultHDRRTFormat()
{
    // Falls back to the back buffer format where format 2 is not supported as a render texture, so
    // the caller gets a format in either case.
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    return caps.supportsRenderTextureFormat[2] ? 2 : caps.gles.backBufferFormat;
}

// --- Skinning pose buffers ---

GPUSkinPoseBuffer* GfxDeviceGLES::CreateGPUSkinPoseBuffer()
{
    // Without transform feedback the result is null. UpdateSkinPoseBuffer and SkinOnGPU both
    // accept a null pose buffer.
    if (!GetGraphicsCaps().hasTransformFeedback)
        return nullptr;
    return PALVO_NEW(TransformFeedbackSkinPoseBuffer, kMemGfxDevice);
}

void GfxDeviceGLES::DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* poseBuffer)
{
    // Type and memory label have to match the PALVO_NEW in CreateGPUSkinPoseBuffer.
    PALVO_DELETE(static_cast<TransformFeedbackSkinPoseBuffer*>(poseBuffer), kMemGfxDevice);
}

// The bones are passed on as plain floats beginning at the first matrix, so boneCount matrices
// must lie one after another in memory.
void GfxDeviceGLES::UpdateSkinPoseBuffer(GPUSkinPoseBuffer* poseBuffer, const Matrix4x4f* boneMatrices, int boneCount)
{
    if (poseBuffer != nullptr)
        UpdateSkinPoseBufferGLES(*static_cast<TransformFeedbackSkinPoseBuffer*>(poseBuffer), boneMatrices->m_Data, boneCount);
}

void GfxDeviceGLES::SkinOnGPU(const VertexStreamSource& source, GfxBuffer* secondBuffer, GPUSkinPoseBuffer* poseBuffer, GfxBuffer* destination,
                              int vertexCount, int bonesPerVertex, uint32_t channelMask, bool lastThisFrame)
{
    // Channel bits: 0 position, 1 normal, 7 tangent. The program reads them in that order, packed
    // at the front of stream 0.
    const uint32_t mask = channelMask & 0x83u;
    // Bytes one vertex needs for the chosen channels: 12 for position, 12 for normal, 16 for
    // tangent. Mask 0x83 gives 40, and position alone gives 12. Channel bits outside 0x83 were
    // already dropped.
    const uint32_t packed = 12u + ((mask & 2u) != 0 ? 12u : 0u) + ((mask & 0x80u) != 0 ? 16u : 0u);
    SkinningJobGLES job;
    job.sourceStreams[0] = source.buffer;
    job.sourceStreams[1] = secondBuffer;
    job.sourceStride = static_cast<int>(source.stride);
    job.destination = destination;
    job.poseBuffer = static_cast<TransformFeedbackSkinPoseBuffer*>(poseBuffer);
    job.vertexCount = vertexCount;
    job.bonesPerVertex = bonesPerVertex;
    job.channelMask = mask;
    // A stride below the packed size would make the attributes of one vertex run into the next:
    // mask 0x83 with a stride of 32 is refused, as 40 bytes are needed. The call below is still
    // made, because lastThisFrame has to reach it.
    if ((mask & 1u) == 0 || source.stride < packed || source.buffer == nullptr || secondBuffer == nullptr || destination == nullptr ||
        poseBuffer == nullptr || vertexCount <= 0)
        job.poseBuffer = nullptr;  // nothing to queue, but the passes queued before still run
    SkinOnGPUGLES(m_Api, job, lastThisFrame);
}
