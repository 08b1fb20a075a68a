/*
 * Replaces rendering with fixed results, so that tests can follow the system's own handling of
 * materials. Link answers a batch with one package whose handle is just a distinct number, and
 * Compute fills the result map with pixels taken from the system's allocator. The plain fields
 * steer both and should be set before work is started, while the counters are atomic because
 * renders run on another thread than the test.
 */
#pragma once
// A kit that links every record into one package and renders each output as one colour
// (0x10, 0x20, 0x30, 0xFF), with a hook that runs before each render on the processing thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Substance/SubstanceSystem.h"
#include "Runtime/Graphics/TextureFormat.h"

class TestSubstanceKit : public SubstanceKit
{
public:
    SubstanceLinkedPackage* Link(SubstanceSystem&, std::vector<ProceduralMaterialData*>&) override
    {
        // A null package plays a failed link; links is not counted then.
        if (!linkerWorks)
            return nullptr;
        SubstanceLinkedPackage* package = PALVO_NEW(SubstanceLinkedPackage, kMemSubstance);
        package->handle = reinterpret_cast<void*>(static_cast<uintptr_t>(0x1000 + links.fetch_add(1)));
        return package;
    }
    bool Compute(SubstanceSystem& system, ProceduralMaterialData& record, SubstanceGeneratedOutputs& outputs) override
    {
        // Counted before the hook, so a hook that blocks already sees its own render in the count.
        computes.fetch_add(1);
        if (beforeCompute)
            beforeCompute(system, record);
        for (const SubstanceOutput& output : record.outputs)
        {
            if (output.textureInstanceID == 0)
                continue;
            SubstanceGeneratedTexture texture;
            texture.width = static_cast<uint16_t>(width);
            texture.height = static_cast<uint16_t>(height);
            texture.mipCount = static_cast<uint8_t>(mipCount);
            // A mipCount of 0 asks for the full chain, 3 levels for 4 x 4, while the texture
            // itself keeps the 0.
            const size_t size = CalculateImageMipMapSize(width, height, kTexFormatRGBA32, mipCount == 0 ? CalculateMipMapCount3D(width, height, 1) : mipCount);
            texture.pixels = static_cast<uint8_t*>(system.OnMalloc(size, 16));
            for (size_t i = 0; i < size; i += 4)
            {
                texture.pixels[i] = 0x10;
                texture.pixels[i + 1] = 0x20;
                texture.pixels[i + 2] = 0x30;
                texture.pixels[i + 3] = 0xFF;
            }
            outputs[output.textureInstanceID] = texture;
        }
        return true;
    }
    // The handle is a number and not memory, so there is nothing to free.
    void ReleaseHandle(void*) override { released.fetch_add(1); }

    bool linkerWorks = true;
    int width = 4, height = 4, mipCount = 1;
    std::function<void(SubstanceSystem&, ProceduralMaterialData&)> beforeCompute;
    std::atomic<int> links{0};
    std::atomic<int> computes{0};
    std::atomic<int> released{0};
};

