#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Graphics/GfxDeviceTypes.h"
#include "Runtime/Graphics/GpuProgramParameters.h"
#include "Runtime/Graphics/ShaderKeywords.h"
#include "Runtime/Utilities/dynamic_array.h"

class GpuProgram;

namespace VozoreVar
{
// One compiled variant of one stage of a pass: the program bytes for the device, the keywords
// it was built for, and the device program made from the bytes on first use.
class SubProgram
{
public:
    // usedProperties: the owning pass's list of the properties its programs read (may be null).
    SubProgram(int gpuProgramType, const void* bytes, size_t length, std::vector<int>* usedProperties);
    // The device destroys the GPU program, then the parameters go.
    ~SubProgram();
    SubProgram(const SubProgram&) = delete;
    SubProgram& operator=(const SubProgram&) = delete;

    // Asks the device for the program when there is none yet; a failure leaves the bytes so that
    // the next call tries again.
    void EnsureGpuProgram();

    GpuProgram* GetGpuProgram() const { return m_GpuProgram; }
    // Hands the program to a caller that destroys it (the device, when it destroys a sub-program).
    GpuProgram* TakeGpuProgram()
    {
        GpuProgram* program = m_GpuProgram;
        m_GpuProgram = nullptr;
        return program;
    }
    // Pairs the sub-program with a program made elsewhere (code that drives a device directly).
    void AdoptGpuProgram(GpuProgram* program) { m_GpuProgram = program; }
    GpuProgramParameters& GetParameters() { return m_Parameters; }
    const GpuProgramParameters& GetParameters() const { return m_Parameters; }
    const VertexChannelBindings& GetChannelBindings() const { return m_ChannelBindings; }
    const ShaderKeywordSet& GetKeywords() const { return m_Keywords; }
    void SetKeywords(const ShaderKeywordSet& keywords) { m_Keywords = keywords; }
    int GetGpuProgramType() const { return m_GpuProgramType; }
    // The program bytes followed by a zero (not counted); empty once the GPU program exists.
    const dynamic_array<uint8_t>& GetProgramBytes() const { return m_ProgramBytes; }
    const std::string& GetDebugName() const { return m_DebugName; }
    void SetDebugName(const std::string& name) { m_DebugName = name; }
    // True when the device program exists and says it runs.
    bool HasUsableGpuProgram() const;

private:
    GpuProgramParameters m_Parameters;
    VertexChannelBindings m_ChannelBindings;
    GpuProgram* m_GpuProgram = nullptr;
    ShaderKeywordSet m_Keywords;
    int32_t m_GpuProgramType;
    dynamic_array<uint8_t> m_ProgramBytes;
    std::string m_DebugName;
    std::vector<int>* m_UsedProperties;
};
}
