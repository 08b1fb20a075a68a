/*
 * Turns shading-language text into a GPU program: the text becomes a library, the library yields
 * one entry function, and the program keeps a reference to that function. Create always returns a
 * program; a failed compile or lookup shows as a null function and the not-supported mark. The
 * compile helper also serves the final blit.
 */
#include "Runtime/GfxDeviceMetal/GpuProgramMetal.h"

#include "Runtime/GfxDeviceMetal/MetalFrameState.h"
#include "Runtime/Core/Logging/LogAssert.h"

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
    // Assigned even when null, so a failed lookup does not leave a function from an earlier
    // library behind.
    plat::mtl::Function* function = library->newFunctionWithName(name).detach();
    if (m_Function != nullptr)
        m_Function->release();
    m_Function = function;
    if (function == nullptr)
        ConsolePrintf("Metal: Failed to get shader entry point '%s'\n", name);
    return function != nullptr;
}

GpuProgram* GpuProgramMetal::Create(int type, const char* source, size_t length)
{
    GpuProgramMetal* program = new GpuProgramMetal(type);
    plat::mtl::Library* library = NewMetalLibraryFromSource(source, length);
    program->CreateFromLibrary(library);
    // The program holds its function by a separate reference, so the library can go at once.
    if (library != nullptr)
        library->release();
    return program;
}

plat::mtl::Library* NewMetalLibraryFromSource(const char* text, size_t length)
{
    plat::mtl::Device* device = GetMetalFrameState().device;
    if (device == nullptr || text == nullptr)
        return nullptr;
    const std::string source(text, length);
    plat::mtl::Error error;
    plat::mtl::Library* library = device->newLibraryWithSource(source, &error).detach();
    if (library == nullptr)
    {
        ConsolePrintf("%s\n%s\n\n", error.localizedDescription.empty() ? "<unknown>" : error.localizedDescription.c_str(),
                      error.localizedFailureReason.c_str());
        // Prints one line per call, including a last line without a newline: for "a\nb" `start`
        // goes 0, 2, 4 and the loop ends.
        size_t start = 0;
        while (start < source.size())
        {
            size_t end = source.find('\n', start);
            if (end == std::string::npos)
                end = source.size();
            ConsolePrintf("%s\n", source.substr(start, end - start).c_str());
            start = end + 1;
        }
    }
    return library;
}
