#pragma once

class Camera;

// A camera's render loop: what its render paths keep between frames. It starts empty.
struct RenderLoop
{
    Camera* camera;
};

RenderLoop* CreateRenderLoop(Camera& camera);
void DeleteRenderLoop(RenderLoop* loop);

// The shadow maps a camera keeps between frames; empty until shadows are drawn.
struct CameraShadowCache
{
    int entryCount = 0;
};

class RenderingCommandBuffer;

// One list of command buffers per camera event, 0 to 22.
class CommandBufferEventLists
{
public:
    static constexpr int kEventCount = 23;
    ~CommandBufferEventLists();
    int GetCount(int event) const { return event >= 0 && event < kEventCount ? m_Counts[event] : 0; }
    void RemoveAll();

private:
    RenderingCommandBuffer** m_Lists[kEventCount] = {};
    int m_Counts[kEventCount] = {};
};
