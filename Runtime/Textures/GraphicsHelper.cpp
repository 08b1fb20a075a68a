#include "Runtime/Textures/GraphicsHelper.h"

#include "Runtime/Graphics/GpuProgramParameters.h"

void PrepareShaderStageParameters(std::vector<uint8_t>& valueBuffer, GpuProgram* outPrograms[kShaderTypeCount],
                                  const GpuProgramParameters* outParameters[kShaderTypeCount], const uint8_t* outValues[kShaderTypeCount],
                                  GpuProgram* const stagePrograms[kShaderTypeCount], GpuProgramParameters* const stageParameters[kShaderTypeCount],
                                  const ShaderPropertySheet* localSheet, const ShaderPropertySheet* globalSheet)
{
    size_t offsets[kShaderTypeCount];
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        outPrograms[stage] = nullptr;
        outParameters[stage] = nullptr;
        outValues[stage] = nullptr;
        offsets[stage] = 0;
        if (stagePrograms[stage] == nullptr)
            continue;
        GpuProgramParameters* parameters = stageParameters[stage];
        if (parameters != nullptr)
        {
            parameters->EnsureReady();
            offsets[stage] = valueBuffer.size();
            parameters->PrepareValues(localSheet, globalSheet, valueBuffer, 0, nullptr, nullptr);
        }
        outPrograms[stage] = stagePrograms[stage];
        outParameters[stage] = parameters;
    }
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
        if (outParameters[stage] != nullptr)
            outValues[stage] = valueBuffer.data() + offsets[stage];
}
