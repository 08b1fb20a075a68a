#pragma once

#include <vector>

#include "Runtime/Graphics/GpuProgram.h"

class GfxDeviceGLES;
class GfxBuffer;
class GlslGpuProgramGLES;
class VertexDeclaration;
struct ColorRGBAf;

// The test scene of the drawing path: a quad over the middle half of the current target (a
// quarter of its area) in one colour, drawn through the device with a GLSL program that reads
// the built-in matrices. What the scene needs is made once, on the device's thread.
class TestQuadSceneGLES
{
public:
    explicit TestQuadSceneGLES(GfxDeviceGLES& device);
    ~TestQuadSceneGLES();
    TestQuadSceneGLES(const TestQuadSceneGLES&) = delete;
    TestQuadSceneGLES& operator=(const TestQuadSceneGLES&) = delete;

    // False when the program did not build on this context (its message is already logged).
    bool IsReady() const;
    // Sets its own matrices and program; the render target and its viewport are the caller's.
    void Draw(const ColorRGBAf& colour);

private:
    GfxDeviceGLES& m_Device;
    CreateGpuProgramOutput m_Output;
    GlslGpuProgramGLES* m_Program = nullptr;
    GfxBuffer* m_Vertices = nullptr;
    GfxBuffer* m_Indices = nullptr;
    VertexDeclaration* m_Declaration = nullptr;
    std::vector<uint8_t> m_Values;
};
