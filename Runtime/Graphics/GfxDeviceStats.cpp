/*
 * Keeps a device's counters, its screen memory estimate and its accumulated render times. A begin
 * call stores a start time, and the end call chosen decides whether the elapsed span goes to the
 * render time or the render-thread time. Both share that one start time, so spans on one record
 * must not nest or overlap. The copy functions transfer the draw or the client counters together
 * with the matching time and leave the screen values alone.
 */
#include "Runtime/Graphics/GfxDeviceStats.h"

#include <cstring>

#include "Platform/System/PlatformSystem.h"

GfxDeviceStats::GfxDeviceStats()
{
    std::memset(&m_Draw, 0, sizeof(m_Draw));
    std::memset(&m_Client, 0, sizeof(m_Client));
    m_Screen.width = 64;
    m_Screen.height = 64;
    m_Screen.frontBytesPerPixel = 4;
    m_Screen.backBytesPerPixel = 4;
    m_Screen.depthBytesPerPixel = 4;
    m_Screen.antiAliasing = 0;
    m_Screen.renderTextureBytes = 0;
    UpdateScreenBytes();
}

void GfxDeviceStats::UpdateScreenBytes()
{
    // Values of 0 and 1 both mean one sample. Samples multiply the back and depth bytes but not
    // the front: 64 x 64 with 4 bytes each gives 4096 * (4 + 8) = 49152, and with 4 samples 4096 *
    // (4 + 32) = 147456.
    const int32_t samples = m_Screen.antiAliasing > 1 ? m_Screen.antiAliasing : 1;
    m_Screen.screenBytes = m_Screen.width * m_Screen.height *
                           (m_Screen.frontBytesPerPixel + samples * (m_Screen.backBytesPerPixel + m_Screen.depthBytesPerPixel));
}

void GfxDeviceStats::SetScreenParams(int32_t width, int32_t height, int32_t backBytes, int32_t frontBytes, int32_t depthBytes, int32_t samples)
{
    m_Screen.width = width;
    m_Screen.height = height;
    if (backBytes >= 0)
        m_Screen.backBytesPerPixel = backBytes;
    if (frontBytes >= 0)
        m_Screen.frontBytesPerPixel = frontBytes;
    if (depthBytes >= 0)
        m_Screen.depthBytesPerPixel = depthBytes;
    if (samples >= 0)
        m_Screen.antiAliasing = samples;
    UpdateScreenBytes();
}

void GfxDeviceStats::ResetDrawStats()
{
    std::memset(&m_Draw, 0, sizeof(m_Draw));
    // Clears the client counters too, but neither accumulated time; the render time is reset by
    // ResetClientStats.
    std::memset(&m_Client, 0, sizeof(m_Client));
}

void GfxDeviceStats::ResetClientStats()
{
    std::memset(&m_Client, 0, sizeof(m_Client));
    m_RenderTime = 0.0f;
}

void GfxDeviceStats::BeginRenderTiming()
{
    m_Timing = 1;
    m_RenderStartTime = PalvoGetTimeSinceStartup();
}

void GfxDeviceStats::EndRenderTiming()
{
    m_Timing = 0;
    // Adds to the stored time, so several spans sum up until a reset.
    m_RenderTime = static_cast<float>(static_cast<double>(m_RenderTime) + (PalvoGetTimeSinceStartup() - m_RenderStartTime));
}

void GfxDeviceStats::EndRenderThreadTiming()
{
    m_Timing = 0;
    m_RenderThreadTime = static_cast<float>(static_cast<double>(m_RenderThreadTime) + (PalvoGetTimeSinceStartup() - m_RenderStartTime));
}

void GfxDeviceStats::CopyDrawStats(GfxDeviceStats& destination, const GfxDeviceStats& source)
{
    destination.m_Draw = source.m_Draw;
    destination.m_RenderThreadTime = source.m_RenderThreadTime;
}

void GfxDeviceStats::CopyClientStats(GfxDeviceStats& destination, const GfxDeviceStats& source)
{
    destination.m_Client = source.m_Client;
    destination.m_RenderTime = source.m_RenderTime;
}
