#include "Runtime/GfxDeviceMetal/GpuProgramMetal.h"

#include "Runtime/Logging/LogAssert.h"

GpuProgramMetal::GpuProgramMetal(int type) : m_Stage(type == kShaderGpuProgramMetalVS ? 1 : 2)
{
    m_SubclassValue = 2;
    m_ImplementationKind = m_Stage;
}

GpuProgramMetal::~GpuProgramMetal()
{
    if (m_Function != nullptr)
        m_Function->release();
}

bool GpuProgramMetal::CreateFromLibrary(plat::mtl::Library* library)
{
    if (library != nullptr)
        LookupFunction(library, "xlatMtlMain");
    if (m_Function == nullptr)
        m_NotSupported = 1;
    return m_Function != nullptr;
}

bool GpuProgramMetal::LookupFunction(plat::mtl::Library* library, const char* name)
{
    plat::mtl::Function* function = library->newFunctionWithName(name).detach();
    if (m_Function != nullptr)
        m_Function->release();
    m_Function = function;
    if (function == nullptr)
        ConsolePrintf("Metal: Failed to get shader entry point '%s'\n", name);
    return function != nullptr;
}
