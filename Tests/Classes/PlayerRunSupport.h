#pragma once
// For tests that run the player in their own process: the sample bundle written by the content
// tool in a child (its class registrations stay out of this process), a hook that stands in for the
// cameras, and the screenshot's pixels.
#include <gtest/gtest.h>

#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Tests/Textures/PNGFileSupport.h"
#include "Tools/palvo-content/Commands.h"

// Writes the packed sample bundle into FOLDER/Data from a child process.
inline void BuildSampleInChild(const std::string& folder)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        RunInitCallbacks();
        RegisterAllClasses();
        ::_exit(BuildBundle(folder, true, {}) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// The per-display slot the tests' display hooks go into: the immediate-mode GUI's, which its module
// leaves to a hook set before the engine starts (the canvas module fills 13, the overlays', at its
// class's start).
constexpr int kTestDisplayHook = 42;

// Stands in for the cameras: every display is cleared to one colour.
inline void ClearDisplay(int)
{
    GetGfxDevice().Clear(1, ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f), 1.0f, 0);
}
