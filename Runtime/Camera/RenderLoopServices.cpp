#include "Runtime/Camera/RenderLoopServices.h"

#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
TempBufferPool* s_TempBufferPool;
}

TempBufferPool::~TempBufferPool()
{
    ReleaseAll();
}

RenderTexture* TempBufferPool::GetTempBuffer(int width, int height, int depthFormat, int colorFormat, uint32_t flags, int, int antiAliasing)
{
    for (Entry& e : m_Entries)
        if (!e.taken && e.width == width && e.height == height && e.depthFormat == depthFormat && e.colorFormat == colorFormat &&
            e.flags == flags && e.antiAliasing == antiAliasing)
        {
            e.taken = true;
            e.lastUsedFrame = m_Frame;
            return e.texture;
        }
    RenderTexture* texture = NewObjectWithInstanceID<RenderTexture>(kMemTexture);
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->SetDepthFormat(depthFormat);
    texture->SetColorFormat(colorFormat);
    if (!texture->Create())
    {
        DestroyObjectLowLevel(texture);
        return nullptr;
    }
    m_Entries.push_back(Entry{texture, width, height, depthFormat, colorFormat, antiAliasing, flags, true, m_Frame});
    return texture;
}

void TempBufferPool::ReleaseTempBuffer(RenderTexture* texture)
{
    for (Entry& e : m_Entries)
        if (e.texture == texture)
        {
            e.taken = false;
            e.lastUsedFrame = m_Frame;
        }
}

void TempBufferPool::GarbageCollect(int framesUnused)
{
    ++m_Frame;
    for (size_t i = 0; i < m_Entries.size();)
    {
        if (!m_Entries[i].taken && m_Frame - m_Entries[i].lastUsedFrame > framesUnused)
        {
            DestroyObjectLowLevel(m_Entries[i].texture);
            m_Entries.erase(m_Entries.begin() + static_cast<std::ptrdiff_t>(i));
        }
        else
            ++i;
    }
}

void TempBufferPool::ReleaseAll()
{
    for (Entry& e : m_Entries)
        DestroyObjectLowLevel(e.texture);
    m_Entries.clear();
}

void CreateTempBufferPool()
{
    if (s_TempBufferPool == nullptr)
        s_TempBufferPool = new TempBufferPool();  // the process-wide operator: label NewDelete
}

void DestroyTempBufferPool()
{
    delete s_TempBufferPool;
    s_TempBufferPool = nullptr;
}

TempBufferPool* GetTempBufferPool()
{
    return s_TempBufferPool;
}

CameraRegistry& GetCameraRegistry()
{
    static CameraRegistry s_Registry;
    return s_Registry;
}

int GetCurrentVSyncCount()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    const QualitySetting* level = quality != nullptr ? quality->GetCurrentPtr() : nullptr;
    return level != nullptr ? level->vSyncCount : 0;
}
