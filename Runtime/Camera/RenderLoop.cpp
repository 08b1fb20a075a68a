#include "Runtime/Camera/RenderLoop.h"

RenderLoop* CreateRenderLoop(Camera& camera)
{
    return new RenderLoop{&camera};
}

void DeleteRenderLoop(RenderLoop* loop)
{
    delete loop;
}

CommandBufferEventLists::~CommandBufferEventLists()
{
    RemoveAll();
}

void CommandBufferEventLists::RemoveAll()
{
    for (int i = 0; i < kEventCount; ++i)
    {
        delete[] m_Lists[i];
        m_Lists[i] = nullptr;
        m_Counts[i] = 0;
    }
}
