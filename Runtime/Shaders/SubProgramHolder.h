#pragma once

class GpuProgram;
class GpuProgramParameters;

// One shader stage of a pass: its GPU program and that program's parameter layout.
struct SubProgramHolder
{
    GpuProgram* program;
    GpuProgramParameters* parameters;
};
static_assert(sizeof(SubProgramHolder) == 16);
