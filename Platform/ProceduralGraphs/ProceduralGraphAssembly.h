#pragma once
// Writes the kit's assembly format (ProceduralGraphs.h) from graph descriptions: the content tool
// and tests make their assemblies with it.
#include <cstdint>
#include <string>
#include <vector>

namespace ProceduralGraphs
{
struct AssemblyInput
{
    uint32_t uid = 0;
    uint8_t type = 0;
    std::string name;
    float value[4] = {0, 0, 0, 0};
};

struct AssemblyOutput
{
    uint32_t uid = 0;
    uint16_t width = 1;
    uint16_t height = 1;
    uint32_t node = 0;
};

struct AssemblyNode
{
    uint8_t kind = 0;
    uint32_t arg[4] = {0, 0, 0, 0};
};

struct AssemblyGraph
{
    std::string name;
    std::vector<AssemblyInput> inputs;
    std::vector<AssemblyOutput> outputs;
    std::vector<AssemblyNode> nodes;
};

std::vector<uint8_t> WriteAssembly(const std::vector<AssemblyGraph>& graphs);
// A float's bits, for node arguments.
uint32_t FloatBits(float value);
}  // namespace ProceduralGraphs
