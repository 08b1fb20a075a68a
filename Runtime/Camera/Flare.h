#pragma once

// The lens-flare asset as flares read it. No stored form or class registration exists for it in
// this build: lights hold references that resolve only to flares made in memory.

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/ColorRGBA.h"

class Texture;

// One textured quad along the flare's axis.
struct FlareElement
{
    int32_t imageIndex = 0;
    float position = 0.0f;  // 0 at the light, 1 at the screen centre
    float size = 10.0f;
    ColorRGBAf color{1.0f, 1.0f, 1.0f, 1.0f};
    uint8_t useLightColor = 1;
    uint8_t rotate = 0;
    uint8_t zoom = 0;
    uint8_t fade = 1;
};
static_assert(sizeof(FlareElement) == 32, "an element record is 32 bytes");

class Flare : public NamedObject
{
    PALVO_DECLARE_CLASS(Flare, NamedObject, 121)

public:
    Flare(int32_t memoryLabel, ObjectCreationMode mode) : NamedObject(memoryLabel, mode) {}

    std::vector<FlareElement> m_Elements;
    PPtr<Texture> m_FlareTexture;
    // 0: one large image above four small ones; 1: one large, two medium, eight small; n >= 2:
    // a grid of (n - 1) x (n - 1).
    int32_t m_TextureLayout = 0;
    uint8_t m_UseFog = 1;
};

// The flare of an instance ID; null when it names nothing or no flare.
Flare* ResolveFlare(int32_t instanceID);
