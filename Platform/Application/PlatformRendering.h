#pragma once

#include <cstdint>

#include "Platform/Application/PlatformImage.h"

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

// Shows an RGBA frame (bottom row first) in a window of the windowed backend, given its native
// handle; false for a window without one (headless) or when the window cannot show it.
bool PlatformShowPixelsInWindow(void* nativeWindow, const uint8_t* rgba, int width, int height);
// What a window of the windowed backend shows now, at its size in points; false for a window
// without a native handle or one that has shown nothing.
bool PlatformReadWindowPicture(void* nativeWindow, PlatformImage& picture);
