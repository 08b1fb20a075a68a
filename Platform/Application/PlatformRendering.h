#pragma once

// Rendering contexts by API (2 OpenGL ES 2, 3 OpenGL ES 3, 4 Metal). The graphics layers
// register how to make one; the application tries the APIs it prefers in order and keeps the
// first context made.

struct PlatformRenderingContextCreator
{
    void* (*create)(int api);          // the new context, or null when it cannot be made here
    void (*destroy)(void* context);
};

void PlatformRegisterRenderingContextCreator(int api, const PlatformRenderingContextCreator* creator);
// A new context for the API; null when none is registered or it failed.
void* PlatformCreateRenderingContext(int api);
void PlatformDestroyRenderingContext(int api, void* context);
