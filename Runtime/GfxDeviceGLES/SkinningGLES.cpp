#include "Runtime/GfxDeviceGLES/SkinningGLES.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/GfxDeviceGLES/ShadersGLES.h"

namespace
{
typedef std::map<uint64_t, SkinningProgramGLES> SkinningProgramCacheGLES;
SkinningProgramCacheGLES* s_ProgramCache = nullptr;
std::multimap<GLuint, SkinningJobGLES> s_PendingJobs;
GLuint s_FragmentShader = 0;

void CreateProgramCache(void*) { s_ProgramCache = PALVO_NEW(SkinningProgramCacheGLES, kMemGfxDevice); }
void DestroyProgramCache(void*)
{
    PALVO_DELETE(s_ProgramCache, kMemGfxDevice);
    s_ProgramCache = nullptr;
}
InitCleanupRegistrar s_ProgramCacheRegistration(&CreateProgramCache, &DestroyProgramCache, 0);
}

TFMethod::~TFMethod() = default;

TransformFeedbackSkinPoseBuffer::~TransformFeedbackSkinPoseBuffer() { PALVO_DELETE(m_Method, kMemGfxDevice); }

std::map<uint64_t, SkinningProgramGLES>* GetSkinningProgramCacheGLES() { return s_ProgramCache; }

std::multimap<GLuint, SkinningJobGLES>& GetPendingSkinningJobsGLES() { return s_PendingJobs; }

uint64_t SkinningProgramKeyGLES(uint32_t channelMask, int bonesPerVertex, int methodKind, uint32_t boneCapacity)
{
    return static_cast<uint64_t>(channelMask) + (static_cast<uint64_t>(bonesPerVertex) << 16) + (static_cast<uint64_t>(methodKind) << 19) +
           (static_cast<uint64_t>(boneCapacity) << 25);
}

GLuint& SkinningFragmentShaderGLES() { return s_FragmentShader; }

void ReleaseSkinningProgramsGLES(ApiWrapperGLES& api)
{
    if (s_FragmentShader != 0)
    {
        DeleteShaderGLES(api, s_FragmentShader);
        s_FragmentShader = 0;
    }
    if (s_ProgramCache == nullptr)
        return;
    for (auto& entry : *s_ProgramCache)
    {
        DeleteProgramGLES(api, entry.second.program);
        DeleteShaderGLES(api, entry.second.vertexShader);
    }
    s_ProgramCache->clear();
}
