// Every variant of every shader the content tool bakes, built through the GLES device of a real
// headless context (ES 3.2 with the "gles3 " texts, ES 2.0 with the "gles " ones): each stage
// compiles and each program links.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/ProgramsGLES.h"
#include "Runtime/Graphics/GpuProgram.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Tests/GfxDeviceGLES/GLESTestContext.h"
#include "Tools/palvo-content/Recipes/Recipes.h"

namespace
{
// Console text since the last clear. It sits at namespace scope because the callback has no
// parameter through which a test could pass its own buffer.
std::string s_CompileLog;
// Adds to the log instead of replacing it, since one build may report several messages. A message
// longer than 4095 characters is cut by vsnprintf.
int KeepCompileLog(int, const char* format, va_list args)
{
    char text[4096];
    std::vsnprintf(text, sizeof(text), format, args);
    s_CompileLog += text;
    return 0;
}
}

TEST(BakedShadersGLES, EveryVariantOfEveryBakedShaderCompilesAndLinks)
{
    const GLESTestContextInfo& context = GetGLESTestContext();
    ASSERT_TRUE(context.created) << "No headless GL context \"" << context.name << "\": " << context.error;
    // The name table is set up before the device and cleaned up after it; the early exit below
    // keeps the same order.
    InitPropertyNameTable();
    GfxDeviceGLES* device = CreateTestDeviceGLES(context.level);
    ASSERT_NE(device, nullptr);
    const int kind = GetCurrentRendererKind();
    // Registered for the GLES contexts only (the bake writes no desktop texts).
    if (kind != kRendererOpenGLES2 && kind != kRendererOpenGLES3)
    {
        // FAIL returns from the test, so the teardown has to come first.
        DestroyTestDeviceGLES(device);
        CleanupPropertyNameTable();
        FAIL() << "context \"" << context.name << "\" gives no GLES renderer";
    }
    const bool es2 = kind == kRendererOpenGLES2;
    const std::vector<BakedVariantTexts> variants = BakedShaderVariantTexts();
    // A lower bound, because an empty list would skip the loop and pass without building anything.
    EXPECT_GE(variants.size(), 99u);
    for (const BakedVariantTexts& variant : variants)
    {
        std::string keywords;
        for (const std::string& k : variant.keywords)
            keywords += " " + k;
        SCOPED_TRACE(variant.shader + ":" + keywords);
        const std::string& text = es2 ? variant.gles2 : variant.gles3;
        ASSERT_FALSE(text.empty());
        s_CompileLog.clear();
        // Installed just around the build, so with the clear above the log holds this variant's
        // messages alone.
        SetConsoleLogCallback(&KeepCompileLog);
        CreateGpuProgramOutput output;
        // The first argument must match the chosen text: 5 goes with gles2, 4 with gles3.
        GpuProgram* program = device->CreateGpuProgram(es2 ? 5 : 4, text.c_str(), text.size(), output);
        SetConsoleLogCallback(nullptr);
        ASSERT_NE(program, nullptr);
        // An unchecked cast: it relies on the GLES device returning a GlslGpuProgramGLES for these
        // two program kinds.
        const GlslGpuProgramGLES& glsl = *static_cast<const GlslGpuProgramGLES*>(program);
        EXPECT_TRUE(program->IsSupported()) << s_CompileLog;
        EXPECT_NE(glsl.GetShader(1), 0u) << "vertex stage: " << s_CompileLog;
        EXPECT_NE(glsl.GetShader(2), 0u) << "fragment stage: " << s_CompileLog;
        // Starts as GL_FALSE so that a program with no GL name fails the check below without being
        // queried.
        GLint linked = GL_FALSE;
        if (glsl.GetGLProgram() != 0)
            device->GetApi().glGetProgramiv(glsl.GetGLProgram(), GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE) << s_CompileLog;
        device->DestroyGpuProgram(program);
    }
    DestroyTestDeviceGLES(device);
    CleanupPropertyNameTable();
}
