#include "Runtime/Camera/RenderLoop.h"

RenderLoop* CreateRenderLoop(Camera& camera)
{
    return new RenderLoop{&camera};
}

void DeleteRenderLoop(RenderLoop* loop)
{
    delete loop;
}
