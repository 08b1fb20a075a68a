#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Runtime/GfxDeviceGLES/ApiWrapperGLES.h"
#include "Tests/GfxDeviceGLES/GLESTestHelpers.h"

// The headless context the tests run on, chosen by PALVO_TEST_GL_CONTEXT ("gles3", "gles2" or
// "glcore"; "gles3" when unset). Made once per process.
struct GLESTestContextInfo
{
    std::string name;
    int level;  // the level the tests ask for
    bool created;
    std::string error;
};
const GLESTestContextInfo& GetGLESTestContext();

// The head of a test program's text for the test context's GLSL dialect (VIN, VOUT, FIN and
// FRAG_COLOR stand for the dialect's words), and the program type that goes with it.
std::string TestProgramHeadGLES();
int TestProgramTypeGLES();

class GfxDeviceGLES;
// The device on the test context, made current (with fresh capabilities and texture map); null
// when it could not be made. `creationLog` receives what creation printed.
GfxDeviceGLES* CreateTestDeviceGLES(int level, std::string* creationLog = nullptr);
// Undoes CreateTestDeviceGLES; the device's own objects must be gone first.
void DestroyTestDeviceGLES(GfxDeviceGLES*& device);


// A wrapper initialised on the test context, its state reset as the device does it.
class GLESContextTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Initialises a fresh wrapper at the level (the context's own level by default).
    void InitWrapper(int level = 0);
    void ReleaseWrapper();

    bool IsES2() const { return GetGLESTestContext().name == "gles2"; }
    bool IsCore() const { return GetGLESTestContext().name == "glcore"; }
    GLenum Error() { return api->glGetError(); }

    ApiWrapperGLES* api = nullptr;
    GLuint vertexArray = 0;
    int level = 0;
};
