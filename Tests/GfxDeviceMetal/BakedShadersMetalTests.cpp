// Every variant of every shader the content tool bakes, built through the Metal device's program
// factory on the layer: each stage's function compiles, and each pass's vertex and fragment pair
// links into a pipeline.
#include <gtest/gtest.h>

#include "Runtime/GfxDeviceMetal/GpuProgramMetal.h"
#include "Tests/GfxDeviceMetal/MetalDeviceFixture.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

using namespace metal_device_test;

TEST_F(GfxDeviceMetalTest, EveryVariantOfEveryBakedShaderCompilesAndLinks)
{
    const std::vector<BakedVariantTexts> variants = BakedShaderVariantTexts();
    EXPECT_GE(variants.size(), 99u);
    for (const BakedVariantTexts& variant : variants)
    {
        SCOPED_TRACE(variant.shader + ": " + variant.metalVertexFile + " with " + variant.metalFragmentFile);
        ASSERT_FALSE(variant.metalVertex.empty());
        ASSERT_FALSE(variant.metalFragment.empty());
        s_Console.clear();
        SetConsoleLogCallback(&CaptureConsole);
        GpuProgram* vertex = GpuProgramMetal::Create(23, variant.metalVertex.data(), variant.metalVertex.size());
        GpuProgram* fragment = GpuProgramMetal::Create(24, variant.metalFragment.data(), variant.metalFragment.size());
        SetConsoleLogCallback(nullptr);
        ASSERT_NE(vertex, nullptr);
        ASSERT_NE(fragment, nullptr);
        plat::mtl::Function* vertexFunction = static_cast<GpuProgramMetal*>(vertex)->GetFunction();
        plat::mtl::Function* fragmentFunction = static_cast<GpuProgramMetal*>(fragment)->GetFunction();
        EXPECT_NE(vertexFunction, nullptr) << s_Console;
        EXPECT_NE(fragmentFunction, nullptr) << s_Console;
        if (vertexFunction != nullptr && fragmentFunction != nullptr)
        {
            // Every input from one buffer, and four colour targets (the G-buffer passes write them all).
            RenderPipelineDescriptor d;
            d.vertexFunction = Ref<Function>::retained(vertexFunction);
            d.fragmentFunction = Ref<Function>::retained(fragmentFunction);
            for (uint32_t a = 0; a < VertexDescriptor::kMaxAttributes; ++a)
                d.vertexDescriptor.attributes[a] = {VertexFormatFloat4, 16 * a, 1};
            d.vertexDescriptor.layouts[1] = {16 * VertexDescriptor::kMaxAttributes, VertexStepFunctionPerVertex, 1};
            for (int c = 0; c < 4; ++c)
                d.colorAttachments[c].pixelFormat = PixelFormatBGRA8Unorm;
            d.depthAttachmentPixelFormat = PixelFormatDepth32Float;
            Error error;
            EXPECT_TRUE(LayerDevice()->newRenderPipelineStateWithDescriptor(d, &error)) << error.localizedDescription << ": " << error.localizedFailureReason;
        }
        device->DestroyGpuProgram(vertex);
        device->DestroyGpuProgram(fragment);
    }
}
