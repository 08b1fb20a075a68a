/*
 * Keeps one creator per rendering API in a table indexed by the API number and forwards creation
 * and destruction to it; numbers outside 0 to 4 are ignored.
 */
#include "Platform/Application/PlatformRendering.h"

namespace
{
const PlatformRenderingContextCreator* s_Creators[5];
}

// Only the pointer is kept, so the creator must outlive its use.
void PlatformRegisterRenderingContextCreator(int api, const PlatformRenderingContextCreator* creator)
{
    if (api >= 0 && api < 5)
        s_Creators[api] = creator;
}

void* PlatformCreateRenderingContext(int api)
{
    if (api < 0 || api >= 5 || s_Creators[api] == nullptr || s_Creators[api]->create == nullptr)
        return nullptr;
    return s_Creators[api]->create(api);
}

void PlatformDestroyRenderingContext(int api, void* context)
{
    if (context != nullptr && api >= 0 && api < 5 && s_Creators[api] != nullptr && s_Creators[api]->destroy != nullptr)
        s_Creators[api]->destroy(context);
}
