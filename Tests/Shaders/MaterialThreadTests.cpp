// A render thread holding an acquired material record while the main thread writes the material.
#include <atomic>
#include <thread>

#include "Tests/Shaders/MaterialTestSupport.h"

TEST_F(MaterialTest, ReaderThreadKeepsTheValueItAcquired)
{
    Material* material = Material::CreateMaterial(MakeShader(kMaterialTestShader), 0);
    const int32_t gloss = Id("_Gloss");
    SharedMaterialData* held = material->AcquireSharedMaterialData();
    std::atomic<bool> written{false};
    std::atomic<int> mismatches{0};
    std::thread reader([&] {
        const int offset = held->properties.FindFloatOffset(gloss);
        // Reads while the main thread writes, then once more after.
        for (int i = 0; i < 1000 || !written.load(std::memory_order_acquire); ++i)
            if (held->properties.GetFloatAt(offset) != 0.5f)
                mismatches.fetch_add(1);
        held->Release();
    });
    for (int i = 0; i < 100; ++i)
        material->SetFloat(gloss, static_cast<float>(i + 1));
    written.store(true, std::memory_order_release);
    reader.join();
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_EQ(material->GetFloat(gloss), 100.0f);
}
