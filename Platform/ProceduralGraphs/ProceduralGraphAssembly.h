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

// A colour input (type 3) whose default is r, g, b, a.
AssemblyInput ColourInput(uint32_t uid, const char* name, float r, float g, float b, float a);
// A graph of one node feeding its one output of width x height texels.
AssemblyGraph OneNodeGraph(const char* name, std::vector<AssemblyInput> inputs, AssemblyNode node, uint32_t outputUID,
                           uint16_t width, uint16_t height);
// The sample's graph "Stone": output 2 (2 x 2) a checker of the colours "colorA" (UID 3, yellow)
// and "colorB" (UID 4, cyan).
AssemblyGraph StoneGraph();
// A float's bits, for node arguments.
uint32_t FloatBits(float value);
}  // namespace ProceduralGraphs
