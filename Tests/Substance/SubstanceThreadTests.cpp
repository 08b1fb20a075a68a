// Many generations while the main thread updates: the two threads share only the queues, the
// result lock and the counters (also run under ThreadSanitizer).
#include <thread>

#include "Runtime/Graphics/Image.h"

#include "Tests/Substance/SubstanceTestSupport.h"

namespace
{
class SubstanceThreadTest : public SubstanceTest
{
};

TEST_F(SubstanceThreadTest, GenerationsWhileTheMainThreadUpdates)
{
    std::vector<ProceduralMaterial*> materials;
    for (int i = 0; i < 12; ++i)
        materials.push_back(MakeMaterial(2));
    system->WaitForAll();
    for (int round = 0; round < 20; ++round)
    {
        for (ProceduralMaterial* material : materials)
            material->RebuildTextures();
        // A few updates race the thread's posting; the main thread never waits for the lock.
        for (int i = 0; i < 5; ++i)
            system->Update(false);
    }
    system->WaitForAll();
    EXPECT_FALSE(system->IsBusy());
    for (ProceduralMaterial* material : materials)
    {
        EXPECT_EQ(material->GetPendingGenerations(), 0);
        EXPECT_EQ(TextureOf(material, 1)->GetState(), kProceduralTextureGenerated);
    }
    EXPECT_EQ(device.uploadsOffMainThread.load(), 0);
}

TEST_F(SubstanceThreadTest, TextureInputAnsweredWhileResultsArrive)
{
    std::vector<ProceduralMaterial*> materials;
    for (int i = 0; i < 6; ++i)
        materials.push_back(MakeMaterial(1));
    system->WaitForAll();
    std::atomic<int> answered{0};
    kit.beforeCompute = [&](SubstanceSystem& s, ProceduralMaterialData& record) {
        uint8_t pixels[16] = {};
        ImageReference image(2, 2, 8, kTexFormatRGBA32, pixels);
        s.RequestTextureInput(record.materialInstanceID, 0, image);
        if (pixels[0] == 255 && pixels[3] == 255)
            answered.fetch_add(1);
    };
    for (ProceduralMaterial* material : materials)
        material->RebuildTextures();
    system->WaitForAll();
    kit.beforeCompute = nullptr;
    EXPECT_EQ(answered.load(), 6);
}
}  // namespace
