#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Runtime/GfxDeviceGLES/ApiWrapperGLES.h"
#include "Runtime/Graphics/GfxResources.h"

class GfxBuffer;

// How a pose reaches the skinning program: kind 0 uniforms, 1 a uniform buffer, 2 a float texture.
class TFMethod
{
public:
    explicit TFMethod(int kind) : m_Kind(kind) {}
    virtual ~TFMethod();
    // Room for floatCount floats: three rows of four per bone.
    virtual float* BeginWrite(size_t floatCount) = 0;
    virtual void EndWrite() = 0;
    virtual void Bind(GLint bonesLocation) = 0;
    virtual void Unbind() = 0;
    virtual bool CanHold(uint32_t boneCount) const = 0;
    int GetKind() const { return m_Kind; }

private:
    int m_Kind;
};

class DataBufferGLES;

// Plain uniforms: a vec4 array of three vectors per bone.
class UniformTFMethod : public TFMethod
{
public:
    UniformTFMethod() : TFMethod(0) {}
    float* BeginWrite(size_t floatCount) override;
    void EndWrite() override {}
    void Bind(GLint bonesLocation) override;
    void Unbind() override {}
    bool CanHold(uint32_t boneCount) const override;
    const std::vector<float>& GetFloats() const { return m_Floats; }

private:
    std::vector<float> m_Floats;
};

// A pooled uniform buffer on binding point 0, acquired afresh for every update.
class UniformBufferTFMethod : public TFMethod
{
public:
    UniformBufferTFMethod() : TFMethod(1) {}
    ~UniformBufferTFMethod() override;
    float* BeginWrite(size_t floatCount) override;
    void EndWrite() override;
    void Bind(GLint bonesLocation) override;
    void Unbind() override;
    bool CanHold(uint32_t boneCount) const override;

private:
    DataBufferGLES* m_Buffer = nullptr;
    std::vector<float> m_Staging;
};

// A ring of three float textures, one row of three texels per bone.
class TextureTFMethod : public TFMethod
{
public:
    TextureTFMethod();
    ~TextureTFMethod() override;
    float* BeginWrite(size_t floatCount) override;
    void EndWrite() override;
    void Bind(GLint bonesLocation) override;
    void Unbind() override;
    bool CanHold(uint32_t boneCount) const override;

private:
    std::vector<float> m_Floats;
    GLuint m_Textures[3] = {0, 0, 0};
    int m_Ring = 0;
    uint32_t m_BoneCount = 0;
    uint32_t m_Capacity[3] = {0, 0, 0};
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
// The generated vertex program of a channel mask, bones per vertex, pose method and capacity.
std::string GenerateSkinningVertexSourceGLES(uint32_t channelMask, int bonesPerVertex, int methodKind, uint32_t boneCapacity);
// Rounds the bone count up to a multiple of 8, keeps or replaces the method and uploads the bones.
void UpdateSkinPoseBufferGLES(TransformFeedbackSkinPoseBuffer& pose, const float* matrices, int boneCount);
// Finds or builds the program and queues the job; with flushNow every queued job runs.
void SkinOnGPUGLES(ApiWrapperGLES& api, const SkinningJobGLES& job, bool flushNow);
