#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Graphics/GfxDeviceTypes.h"

class GpuProgram;
class GpuProgramParameters;
class ShaderPropertySheet;

// The parameter values of every stage of a pass, prepared into one buffer for a threadable
// device: each stage with a program gets its values appended (material sheet first, then the
// global sheet); the outputs of a stage without one are null. The value addresses are set only
// once every stage is written, because the buffer moves while it grows.
void PrepareShaderStageParameters(std::vector<uint8_t>& valueBuffer, GpuProgram* outPrograms[kShaderTypeCount],
                                  const GpuProgramParameters* outParameters[kShaderTypeCount], const uint8_t* outValues[kShaderTypeCount],
                                  GpuProgram* const stagePrograms[kShaderTypeCount], GpuProgramParameters* const stageParameters[kShaderTypeCount],
                                  const ShaderPropertySheet* localSheet, const ShaderPropertySheet* globalSheet);
