#pragma once

// Camera views of image targets, for tests and recordings: a target's picture seen under a pose
// through given intrinsics, over mid grey, with seeded noise and an optional blur. Poses are in
// camera axes (x right, y down, z forward) and target units: a target lies in its own z = 0 plane,
// centred on its origin, x along its picture's rows and y down its columns, so the identity
// rotation shows it upright, facing the camera.

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Tracking/TrackingDataSet.h"

namespace tk
{
struct Intrinsics
{
    double fx = 0.0, fy = 0.0, cx = 0.0, cy = 0.0;
};

// The principal point at the centre, a vertical field of view of 60 degrees.
Intrinsics DefaultIntrinsics(int width, int height);

struct Pose
{
    double rotation[3] = {0.0, 0.0, 0.0};  // axis times angle in radians
    double translation[3] = {0.0, 0.0, 0.0};
};

// One step of xorshift32 (13, 17, 5); the state must not be 0.
uint32_t Xorshift32(uint32_t& state);

// A picture of `rectangles` rectangles of random grey on mid grey, drawn from xorshift32 with
// `seed`: per rectangle, from one step each, its left (value mod imageWidth), top (mod
// imageHeight), width (4 + value mod imageWidth / 4), height (4 + value mod imageHeight / 4) and
// grey (value mod 256), clipped to the picture; later ones cover earlier ones.
TargetImage MakeRectanglePoster(const std::string& name, float width, int imageWidth, int imageHeight, int rectangles, uint32_t seed);

struct ViewTarget
{
    const TargetImage* target = nullptr;
    Pose pose;
};

struct ViewSettings
{
    int width = 480;
    int height = 640;
    Intrinsics intrinsics;       // fx 0: DefaultIntrinsics of the view's size
    uint8_t background = 128;
    int noise = 0;               // each pixel moves by a value from -noise to +noise
    uint32_t seed = 1;           // of the noise (0 takes 1)
    double blur = 0.0;           // Gaussian sigma in pixels, before the noise; 0: none
};

// width * height grey bytes, rows top first. A target with a corner behind the camera is left out.
std::vector<uint8_t> MakeView(const ViewSettings& settings, const std::vector<ViewTarget>& targets);
}
