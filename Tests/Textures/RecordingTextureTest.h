#pragma once
// Texture objects on the recording device: the object model, capabilities that take any size up to
// 4096, the device installed as both the client and the real one; the capabilities come back after.
#include <gtest/gtest.h>

#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Tests/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/Graphics/RecordingGfxDevice.h"

class RecordingTextureTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        saved = GetGraphicsCaps();
        GetGraphicsCaps().maxTextureSize = 4096;
        GetGraphicsCaps().npotSupport = 2;
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
    }
    void TearDown() override
    {
        ObjectModelTest::TearDown();
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        GetGraphicsCaps() = saved;
    }

    RecordingGfxDevice device{kRendererOpenGLES3};
    GraphicsCapabilities saved;
};
