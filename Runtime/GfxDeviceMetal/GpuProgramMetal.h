#pragma once

#include <string>

#include "Platform/Metal/PlatformMetal.h"
#include "Runtime/Graphics/GpuProgram.h"

// A Metal vertex (type 23) or fragment program: the function "xlatMtlMain" of its library.
class GpuProgramMetal : public GpuProgram
{
public:
    explicit GpuProgramMetal(int type);
    // The device's program factory: compiles the sub-program's text; a program without function
    // (not supported) when it does not compile or has no "xlatMtlMain".
    static GpuProgram* Create(int type, const char* source, size_t length);
    ~GpuProgramMetal() override;

    // Takes "xlatMtlMain" from the library; without it the program is marked not supported.
    bool CreateFromLibrary(plat::mtl::Library* library);
    // Keeps the library's function of that name (releasing the previous one); a message without it.
    bool LookupFunction(plat::mtl::Library* library, const char* name);
    void ApplyValues(const uint8_t*) override {}
    void MarkNotSupported() { m_NotSupported = 1; }

    plat::mtl::Function* GetFunction() const { return m_Function; }
    int GetStage() const { return m_Stage; }  // 1 vertex, 2 fragment
    void SetName(const char* name) { m_Name = name != nullptr ? name : ""; }
    const std::string& GetName() const { return m_Name; }

private:
    int m_Stage;
    plat::mtl::Function* m_Function = nullptr;  // owned reference
    std::string m_Name;
};

// Compiles shading-language text on the current Metal device. Errors go to the console with the
// source after them; none when the text does not compile.
plat::mtl::Library* NewMetalLibraryFromSource(const char* text, size_t length);
