/*
 * Creates and deletes the per-camera loop and exposes its image filters, which live inside the
 * loop and die with it.
 */
#include "Runtime/Camera/RenderLoop.h"

RenderLoop* CreateRenderLoop(Camera& camera)
{
    RenderLoop* loop = new RenderLoop();
    loop->camera = &camera;
    return loop;
}

void DeleteRenderLoop(RenderLoop* loop)
{
    delete loop;
}

ImageFilters* GetRenderLoopImageFilters(RenderLoop& loop)
{
    return &loop.imageFilters;
}
