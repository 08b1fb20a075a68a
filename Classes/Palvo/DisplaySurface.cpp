/*
 * Two tables indexed by API number, one of operations and one of allocators, let a rendering API
 * plug in its own record type and steps; lookups fall back to a plain record and to operations
 * that build nothing.
 */
#include "Classes/Palvo/DisplaySurface.h"

bool g_MultisampleSupported = false;

namespace
{
// API 0: the system part is the view itself; the engine renders nowhere.
void CreateSystemNone(PalvoDisplaySurfaceBase& surface)
{
    surface.hasSystemPart = true;
}

void DestroyNone(PalvoDisplaySurfaceBase& surface)
{
    surface.hasSystemPart = false;
}

const DisplaySurfaceOps kNoneOps = {nullptr, &CreateSystemNone, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &DestroyNone};
const DisplaySurfaceOps* s_Ops[5];
PalvoDisplaySurfaceBase* (*s_Allocators[5])();
}

void RegisterDisplaySurfaceAllocator(int api, PalvoDisplaySurfaceBase* (*allocate)())
{
    // Valid numbers are 0 to 4; one outside, such as 5 or -1, is ignored here.
    if (api >= 0 && api < 5)
        s_Allocators[api] = allocate;
}

PalvoDisplaySurfaceBase* CreateDisplaySurfaceRecord(int api)
{
    if (api >= 0 && api < 5 && s_Allocators[api] != nullptr)
        return s_Allocators[api]();
    return new PalvoDisplaySurfaceBase();
}

void RegisterDisplaySurfaceOps(int api, const DisplaySurfaceOps* ops)
{
    if (api >= 0 && api < 5)
        s_Ops[api] = ops;
}

const DisplaySurfaceOps& GetDisplaySurfaceOps(int api)
{
    if (api >= 0 && api < 5 && s_Ops[api] != nullptr)
        return *s_Ops[api];
    return kNoneOps;
}
