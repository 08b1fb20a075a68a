#pragma once
// Procedural materials on the recording device with a system of the test's own and a kit double
// that links every record into one package and renders each output as a solid colour.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Substance/ProceduralMaterial.h"
#include "Runtime/Substance/ProceduralTexture.h"
#include "Runtime/Substance/SubstanceArchive.h"
#include "Runtime/Substance/SubstanceSystem.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Core/MainThread.h"
#include "Tests/Shaders/RecordingShaderFixture.h"
#include "Tests/Substance/SubstanceKitDouble.h"

// Fence waits come from the processing thread: counted, not logged. Uploads remember their thread.
class SubstanceTestDevice : public RecordingGfxDevice
{
public:
    SubstanceTestDevice() : RecordingGfxDevice(kRendererOpenGLES3) {}
    void WaitOnCPUFence(uint32_t) override { fenceWaits.fetch_add(1); }
    void UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, size_t dataSize, int width, int height, int format, int mipCount,
                         uint32_t uploadFlags, int extraA, int extraB) override
    {
        if (!CurrentThreadIsMainThread())
            uploadsOffMainThread.fetch_add(1);
        RecordingGfxDevice::UploadTexture2D(texture, dimension, data, dataSize, width, height, format, mipCount, uploadFlags, extraA, extraB);
    }
    std::atomic<int> fenceWaits{0};
    std::atomic<int> uploadsOffMainThread{0};
};

class SubstanceTest : public RecordingShaderFixture<SubstanceTestDevice>
{
protected:
    void SetUp() override
    {
        RecordingShaderFixture::SetUp();
        system = new SubstanceSystem();
        system->SetKit(&kit);
        SetSubstanceSystem(system);
        system->Start();
        system->WaitForAll();
    }
    void TearDown() override
    {
        system->WaitForAll();
        RecordingShaderFixture::TearDown();
        system->Stop();
        SetSubstanceSystem(nullptr);
        delete system;
    }

    // A material of `outputs` RAW outputs (Format 1) named "M", loaded as from a file.
    ProceduralMaterial* MakeMaterial(int outputs, int behavior = 1, uint32_t flags = 0, bool load = true)
    {
        SubstanceArchive* archive = NewObjectWithInstanceID<SubstanceArchive>(kMemSubstance);
        ProceduralMaterial* material = NewObjectWithInstanceID<ProceduralMaterial>(kMemMaterial);
        material->SetName("M");
        material->GetArchive() = archive;
        for (int i = 0; i < outputs; ++i)
        {
            ProceduralTexture* texture = NewObjectWithInstanceID<ProceduralTexture>(kMemTexture);
            texture->GetMaterialReference() = material;
            texture->GetOutput().format = 1;
            texture->GetOutput().textureUID = (uint64_t(i + 1) << 32) | uint32_t(i + 1);
            texture->OnAfterLoad(0);
            material->GetTextures().push_back(texture);
        }
        material->SetLoadingBehavior(behavior);
        material->SetFlags(flags);
        if (load)
            material->OnAfterLoad(0);
        return material;
    }
    ProceduralTexture* TextureOf(ProceduralMaterial* material, int k = 0) { return material->GetTextures()[static_cast<size_t>(k)]; }

    // Waits for a condition of the processing thread; the limit only guards against a hang.
    static bool WaitUntil(const std::function<bool()>& condition)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }
    std::vector<int32_t> UploadedTextureIDs()
    {
        std::vector<int32_t> ids;
        for (const GfxCall& call : device.CallsOf(kGfxOpUploadTexture2D))
            ids.push_back(static_cast<int32_t>(call.Int(0)));
        return ids;
    }

    TestSubstanceKit kit;
    SubstanceSystem* system = nullptr;
};
