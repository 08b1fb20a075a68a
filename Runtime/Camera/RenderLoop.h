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
