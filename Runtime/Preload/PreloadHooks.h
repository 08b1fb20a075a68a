#pragma once

#include <cstdint>

class Object;

// What loading asks of the device's background uploads and of procedural materials, both of which
// sit above it. The device and the procedural-material module fill these at start-up; a null
// entry is a part the running program lacks.
struct PreloadHooks
{
    // The texture's pending background upload and the counter value that marks it done; null
    // (value 0) when it has none.
    const void* (*textureUploadCommand)(const Object* object, uint32_t& completionValue);
    // True once that upload is done; a null command is done.
    bool (*isUploadDone)(const void* command, uint32_t value);
    // One time slice of the background uploads.
    void (*timeSlicedUploadUpdate)();
    // The procedural materials, when their system runs: a load starts, generation is under way,
    // one step of generation.
    void (*incrementSubstanceLoadCount)();
    bool (*substancesBusy)();
    void (*updateSubstances)(bool loading);
};

// Zeroed static storage: the filling modules may set it from a file initialiser.
PreloadHooks& GetPreloadHooks();
