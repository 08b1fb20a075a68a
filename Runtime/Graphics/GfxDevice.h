#pragma once

#include <cstdint>
#include <string>

// The graphics device interface shared by the rendering code. Devices (the threaded client,
// the GLES device) derive from it; while no device exists the engine takes its paths without one.
class GfxDevice
{
public:
    virtual ~GfxDevice() {}

    virtual bool IsValidState() { return true; }
    virtual bool HandleInvalidState() { return true; }
    // 1 when the device presents at the end of the frame itself (the GLES and Metal devices).
    virtual int GetFrameStatsMode() { return 1; }
    virtual void ResetFrameStats() {}
    virtual void BeginFrame() { m_InsideFrame = true; }
    virtual void EndFrame() { m_InsideFrame = false; }
    virtual bool IsInsideFrame() const { return m_InsideFrame; }
    virtual void PresentFrame() {}
    virtual void SetInvertProjectionMatrix(bool) {}
    virtual void WaitOnAllGeometryJobs() {}
    virtual void FinishRendering() {}
    virtual bool GetSRGBWrite() { return m_SRGBWrite; }
    virtual void SetSRGBWrite(bool enable) { m_SRGBWrite = enable; }
    virtual int SetActiveDisplay(int) { return 0; }
    virtual void EndDynamicVBFrame(unsigned int) {}
    virtual void SetActiveRenderTexture(void*) {}
    // Forgets the cached render state so the next draw sets everything again.
    virtual void InvalidateState() {}
    // Whether the asynchronous texture upload of a two-word fence has finished; a fence of two
    // zero words stands for no upload.
    virtual bool IsAsyncUploadFenceComplete(uint64_t, uint64_t) { return true; }
    // Text naming why the GPU cannot be used; empty when it can.
    virtual std::string GetUnsupportedGPUMessage() { return std::string(); }

private:
    bool m_InsideFrame = false;
    bool m_SRGBWrite = false;
};

bool IsGfxDevice();
GfxDevice& GetGfxDevice();
GfxDevice* GetGfxDevicePtr();
void SetGfxDevice(GfxDevice* device);

// Empty when the GPU is supported or no device exists.
std::string GetUnsupportedGPUMessage();

// One step per frame of asynchronous resource upload.
void AsyncUploadTimeSlicedUpdate();
