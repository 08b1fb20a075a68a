/*
 * Turns a stored program type and its source text into a device program, once the current renderer
 * is known to run that type. CreateGpuProgram gates GL types 2 to 8 on the context level or a GLES
 * compatibility flag, and Metal types 23 and 24 on the renderer, then calls a factory held in a
 * static pointer. Those pointers start out null, so a factory must be registered before its
 * programs can be created. IsGpuProgramTypeUnsupported repeats the gates without creating
 * anything, so the conditions of the two must change together.
 */
#include "Runtime/Graphics/GpuProgram.h"

#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GpuProgramParameters.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
CreateGlslGpuProgramFunc s_GlslFactory;
CreateMetalGpuProgramFunc s_MetalProgramFactory;

bool IsGLRenderer(int32_t renderer)
{
    return renderer == kRendererOpenGLES2 || renderer == kRendererOpenGLES3 || renderer == kRendererOpenGLCore;
}

// The GL level condition of types 2-8, and the compatibility flag that stands in for it.
bool GLLevelAllows(int type, int level)
{
    // The ranges overlap: level 9 admits GLCore32 and GLCore41 but not GLCore43, and level 4
    // admits all four ES types.
    switch (type)
    {
        case kShaderGpuProgramGLES31AEP: return level == 4;
        case kShaderGpuProgramGLES31: return level >= 3 && level <= 4;
        case kShaderGpuProgramGLES3: return level >= 2 && level <= 4;
        case kShaderGpuProgramGLES: return level >= 1 && level <= 4;
        case kShaderGpuProgramGLCore32: return level >= 6 && level <= 13;
        case kShaderGpuProgramGLCore41: return level >= 9 && level <= 13;
        case kShaderGpuProgramGLCore43: return level >= 11 && level <= 13;
        default: return false;
    }
}

// Lets an ES type run at a level outside its range, such as type 4 on a desktop level with
// runsES30Programs set. The core types have no flag here and depend on the level alone.
bool CompatibilityAllows(int type, const GraphicsCapabilitiesGLES& gles)
{
    switch (type)
    {
        case kShaderGpuProgramGLES31AEP:
        case kShaderGpuProgramGLES31: return gles.runsES31Programs;
        case kShaderGpuProgramGLES3: return gles.runsES30Programs;
        case kShaderGpuProgramGLES: return gles.runsES20Programs;
        default: return false;
    }
}
}

CreateGpuProgramOutput::~CreateGpuProgramOutput()
{
    delete parameters;
    delete channelBindings;
}

// The output keeps ownership: callers must not delete the result, and a second call frees the
// first object, so earlier pointers to it dangle.
GpuProgramParameters* CreateGpuProgramOutput::CreateParameters()
{
    delete parameters;
    parameters = new GpuProgramParameters();
    return parameters;
}

VertexChannelBindings* CreateGpuProgramOutput::CreateChannelBindings()
{
    delete channelBindings;
    channelBindings = new VertexChannelBindings();
    channelBindings->Clear();
    return channelBindings;
}

void SetGlslGpuProgramFactory(CreateGlslGpuProgramFunc factory) { s_GlslFactory = factory; }
void SetMetalGpuProgramFactory(CreateMetalGpuProgramFunc factory) { s_MetalProgramFactory = factory; }

GpuProgram* CreateGlslGpuProgramGLES(int kind, const char* source, size_t length, CreateGpuProgramOutput& output)
{
    return s_GlslFactory != nullptr ? s_GlslFactory(kind, source, length, output) : nullptr;
}

GpuProgram* CreateGpuProgramMetal(int type, const char* source, size_t length)
{
    return s_MetalProgramFactory != nullptr ? s_MetalProgramFactory(type, source, length) : nullptr;
}

GpuProgram* CreateGpuProgram(int type, const char* source, size_t length, CreateGpuProgramOutput& output)
{
    const int32_t renderer = GetCurrentRendererKind();
    // Types 1 and 9 to 22 give null without a message. Type 0 and types above 24 pass both
    // branches and reach the logged error.
    if (type >= kShaderGpuProgramNone && type <= 22)
    {
        if (type < kShaderGpuProgramGLES31AEP || type > kShaderGpuProgramGLCore43 || !IsGLRenderer(renderer))
            return nullptr;
        const GraphicsCapabilitiesGLES& gles = GetGraphicsCaps().gles;
        if (!GLLevelAllows(type, gles.level) && !CompatibilityAllows(type, gles))
            return nullptr;
        return CreateGlslGpuProgramGLES(type, source, length, output);
    }
    if (type == kShaderGpuProgramMetalVS || type == kShaderGpuProgramMetalFS)
        return renderer == kRendererMetal ? CreateGpuProgramMetal(type, source, length) : nullptr;
    LogDebugMessage("GpuProgram creation error: shader program type is unrecognised. You might have a precompiled shader asset from an old Palvo version.",
                    0, "", 0, kLogError, 0, 0);
    return nullptr;
}

int IsGpuProgramTypeUnsupported(int type)
{
    const int32_t renderer = GetCurrentRendererKind();
    if (renderer == kRendererNull)
        return 0;
    if (type == kShaderGpuProgramMetalVS || type == kShaderGpuProgramMetalFS)
        return renderer == kRendererMetal ? 0 : 1;
    // Unrecognised types such as 0 or 25 are not reported as unsupported, so a caller that goes on
    // to create one gets the error logged by CreateGpuProgram.
    if (type < 1 || type > 24)
        return 0;
    if (type < kShaderGpuProgramGLES31AEP || type > kShaderGpuProgramGLCore43)
        return 1;
    if (!IsGLRenderer(renderer))
        return 1;
    const GraphicsCapabilitiesGLES& gles = GetGraphicsCaps().gles;
    if (GLLevelAllows(type, gles.level))
        return 0;
    return CompatibilityAllows(type, gles) ? 0 : 1;
}
