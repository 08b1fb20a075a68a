#pragma once

#include <cstdint>

// What one frame cost on a device. Every device holds two: the current record, which its
// operations add to while a frame is drawn, and a saved copy.
class GfxDeviceStats
{
public:
    struct DrawStats
    {
        // Part A: render-target changes and buffer uploads.
        int32_t renderTargetChanges;
        int32_t vertexBufferUploads;
        int32_t vertexBufferUploadBytes;
        int32_t indexBufferUploads;
        int32_t indexBufferUploadBytes;
        // Part B: draws.
        int32_t calls;
        int32_t drawnRanges;
        int32_t triangles;
        int32_t trianglesSecond;
        int32_t vertices;
        int32_t directCalls, directMerged, directTriangles, directVertices;
        int32_t batchedCalls, batchedMerged, batchedTriangles, batchedVertices;
        int32_t setPassCalls;
        int64_t counter64A;
        int64_t dynamicBatchingTicks;
        int64_t counter64C;
        // Part C: counters other subsystems add to.
        int32_t extra[16];
    };
    struct ClientStats
    {
        int32_t shadowCasters;
        int64_t counter64;
        int64_t cullingTicks;
    };
    struct ScreenStats
    {
        int32_t width;
        int32_t height;
        int32_t frontBytesPerPixel;
        int32_t backBytesPerPixel;
        int32_t depthBytesPerPixel;
        int32_t antiAliasing;
        int32_t screenBytes;
        int64_t renderTextureBytes;
    };

    GfxDeviceStats();
    virtual ~GfxDeviceStats() {}
    GfxDeviceStats(const GfxDeviceStats&) = default;
    GfxDeviceStats& operator=(const GfxDeviceStats&) = default;

    // A negative byte or sample argument keeps the stored value.
    virtual void SetScreenParams(int32_t width, int32_t height, int32_t backBytes, int32_t frontBytes, int32_t depthBytes, int32_t samples);
    virtual void Unused() {}

    void ResetDrawStats();
    void ResetClientStats();
    void BeginRenderTiming();
    void EndRenderTiming();
    void EndRenderThreadTiming();
    static void CopyDrawStats(GfxDeviceStats& destination, const GfxDeviceStats& source);
    static void CopyClientStats(GfxDeviceStats& destination, const GfxDeviceStats& source);

    DrawStats& GetDrawStats() { return m_Draw; }
    const DrawStats& GetDrawStats() const { return m_Draw; }
    ClientStats& GetClientStats() { return m_Client; }
    const ClientStats& GetClientStats() const { return m_Client; }
    ScreenStats& GetScreenStats() { return m_Screen; }
    const ScreenStats& GetScreenStats() const { return m_Screen; }
    double GetRenderStartTime() const { return m_RenderStartTime; }
    float GetRenderTime() const { return m_RenderTime; }
    void SetRenderTime(float seconds) { m_RenderTime = seconds; }
    float GetRenderThreadTime() const { return m_RenderThreadTime; }
    bool IsTiming() const { return m_Timing != 0; }

private:
    void UpdateScreenBytes();

    DrawStats m_Draw;
    ClientStats m_Client;
    ScreenStats m_Screen;
    double m_RenderStartTime = 0.0;
    float m_RenderTime = 0.0f;
    float m_RenderThreadTime = 0.0f;
    uint8_t m_Timing = 0;
};
