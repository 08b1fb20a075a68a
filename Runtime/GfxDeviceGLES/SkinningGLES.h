#pragma once

#include <cstdint>
#include <map>

#include "Runtime/GfxDeviceGLES/ApiWrapperGLES.h"
#include "Runtime/Graphics/GfxResources.h"

class GfxBuffer;

// How a pose reaches the skinning program: kind 0 uniforms, 1 a uniform buffer, 2 a float texture.
class TFMethod
{
public:
    explicit TFMethod(int kind) : m_Kind(kind) {}
    virtual ~TFMethod();
    int GetKind() const { return m_Kind; }

private:
    int m_Kind;
};

// Bone matrices of one skinned mesh for transform-feedback skinning. The pose method that
// carries them to the program (uniforms, a uniform buffer or a float texture) is made by the
// first pose update.
class TransformFeedbackSkinPoseBuffer : public GPUSkinPoseBuffer
{
public:
    virtual uint32_t GetBoneCapacity() const { return m_BoneCapacity; }
    ~TransformFeedbackSkinPoseBuffer() override;

    uint32_t m_BoneCapacity = 0;  // the last bone count rounded up to a multiple of 8
    TFMethod* m_Method = nullptr;
};

// A linked skinning program: one per channel mask, bones per vertex, pose method and capacity.
struct SkinningProgramGLES
{
    GLuint program = 0;
    GLuint vertexShader = 0;
    GLint bonesLocation = -1;
};

// A skinning pass waiting for the next flush.
struct SkinningJobGLES
{
    GfxBuffer* sourceStreams[2] = {nullptr, nullptr};
    int sourceStride = 0;
    const SkinningProgramGLES* program = nullptr;
    GfxBuffer* destination = nullptr;
    TransformFeedbackSkinPoseBuffer* poseBuffer = nullptr;
    int vertexCount = 0;
    int bonesPerVertex = 0;
    uint32_t channelMask = 0;
};

// The process-wide skinning program cache: allocated when the engine starts, freed when it
// shuts down (null outside that span).
std::map<uint64_t, SkinningProgramGLES>* GetSkinningProgramCacheGLES();
// Pending jobs by program name; equal names keep their order.
std::multimap<GLuint, SkinningJobGLES>& GetPendingSkinningJobsGLES();
// The cache key of a program.
uint64_t SkinningProgramKeyGLES(uint32_t channelMask, int bonesPerVertex, int methodKind, uint32_t boneCapacity);
// Deletes the shared fragment shader and every cached program and vertex shader, and empties
// the cache.
void ReleaseSkinningProgramsGLES(ApiWrapperGLES& api);
// The shared fragment shader name (0 until compiled).
GLuint& SkinningFragmentShaderGLES();
