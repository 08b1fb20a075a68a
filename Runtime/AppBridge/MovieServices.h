#pragma once

#include <cstdint>

// Movies, which the application layer plays: into textures (a texture player polled once per
// frame) or over the whole screen. No engine API starts either yet; the script tests' calls and
// the application's resign do. Null entries before the application layer installs them.
struct MovieServices
{
    // A player loading the file; null when it cannot be made.
    void* (*createTexturePlayer)(const char* path);
    // 0 loading, 1 ready, 2 failed.
    int (*texturePlayerState)(void* player);
    // The movie's first video track and length in seconds, once ready.
    void (*texturePlayerInfo)(void* player, int* width, int* height, double* seconds);
    bool (*playToTexture)(void* player);
    // 0 no texture, 1 a new frame (its centre pixel's RGB in `rgb`), 2 the frame of the last poll.
    int (*pollTexture)(void* player, uint8_t* rgb);
    void (*destroyTexturePlayer)(void* player);
    // Plays the file over the whole screen, the engine paused meanwhile: "avkit" or
    // "mediaplayer", the kind started.
    const char* (*playFullscreen)(const char* path, bool cancelOnTouch);
    // Ends the full-screen movie that plays, if any.
    void (*finishFullscreen)();
    // The display-link frames delivered when a full-screen movie last resumed the engine; -1 before.
    int64_t (*fullscreenResumedAtFrame)();
};

MovieServices& GetMovieServices();
