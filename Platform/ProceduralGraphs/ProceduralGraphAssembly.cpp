/*
 * Serialises graph descriptions into one little-endian byte vector: a tag, a graph count, a table
 * of byte offsets from the start, then the graphs themselves. Small append helpers write single
 * values, and WriteAssembly calls them in exactly the order in which ReadGraph of
 * ProceduralGraphs.cpp takes the values back, so a field or a width has to change on both sides at
 * once. The other functions build small descriptions to feed it. Nothing is validated here: a
 * wrong node or input index only shows when the bytes are read.
 */
#include "Platform/ProceduralGraphs/ProceduralGraphAssembly.h"

#include <cstring>
#include <utility>

#include "Platform/ProceduralGraphs/ProceduralGraphs.h"

namespace ProceduralGraphs
{
namespace
{
void U8(std::vector<uint8_t>& out, uint8_t v)
{
    out.push_back(v);
}
void U16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void U32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Text(std::vector<uint8_t>& out, const std::string& s)
{
    // The length goes into 16 bits and no terminator follows, so a name may have at most 65535
    // bytes.
    U16(out, static_cast<uint16_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
}
}  // namespace

AssemblyInput ColourInput(uint32_t uid, const char* name, float r, float g, float b, float a)
{
    AssemblyInput input;
    input.uid = uid;
    input.type = 3;
    input.name = name;
    input.value[0] = r, input.value[1] = g, input.value[2] = b, input.value[3] = a;
    return input;
}

AssemblyGraph OneNodeGraph(const char* name, std::vector<AssemblyInput> inputs, AssemblyNode node, uint32_t outputUID,
                           uint16_t width, uint16_t height)
{
    AssemblyGraph graph;
    graph.name = name;
    graph.inputs = std::move(inputs);
    graph.nodes = {node};
    // `node` keeps its default of 0, the index of the graph's only node.
    AssemblyOutput output;
    output.uid = outputUID;
    output.width = width;
    output.height = height;
    graph.outputs = {output};
    return graph;
}

AssemblyGraph StoneGraph()
{
    AssemblyNode checker;
    checker.kind = kNodeChecker;
    // Checker arguments are positions in the input list, not UIDs: 0 is UID 3 and 1 is UID 4.
    checker.arg[0] = 0;
    checker.arg[1] = 1;
    return OneNodeGraph("Stone", {ColourInput(3, "colorA", 1, 1, 0, 1), ColourInput(4, "colorB", 0, 1, 1, 1)}, checker, 2, 2, 2);
}

uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

std::vector<uint8_t> WriteAssembly(const std::vector<AssemblyGraph>& graphs)
{
    std::vector<uint8_t> out = {'P', 'G', 'A', '1'};
    U32(out, static_cast<uint32_t>(graphs.size()));
    const size_t table = out.size();
    // Room for the offsets, filled in below: names vary in length, so a graph's start is known
    // only when it is reached. With one graph the table is bytes 8 to 11 and the graph starts at
    // 12.
    out.resize(out.size() + 4 * graphs.size());
    for (size_t g = 0; g < graphs.size(); ++g)
    {
        const uint32_t offset = static_cast<uint32_t>(out.size());
        for (int i = 0; i < 4; ++i)
            out[table + 4 * g + static_cast<size_t>(i)] = static_cast<uint8_t>(offset >> (8 * i));
        const AssemblyGraph& graph = graphs[g];
        Text(out, graph.name);
        U32(out, static_cast<uint32_t>(graph.inputs.size()));
        for (const AssemblyInput& input : graph.inputs)
        {
            U32(out, input.uid);
            U8(out, input.type);
            Text(out, input.name);
            for (float v : input.value)
                U32(out, FloatBits(v));
        }
        U32(out, static_cast<uint32_t>(graph.outputs.size()));
        for (const AssemblyOutput& output : graph.outputs)
        {
            U32(out, output.uid);
            U16(out, output.width);
            U16(out, output.height);
            U32(out, output.node);
        }
        U32(out, static_cast<uint32_t>(graph.nodes.size()));
        for (const AssemblyNode& node : graph.nodes)
        {
            U8(out, node.kind);
            // Three zero bytes fill the kind up to four, which makes a node record 20 bytes.
            U8(out, 0);
            U16(out, 0);
            for (uint32_t a : node.arg)
                U32(out, a);
        }
    }
    return out;
}
}  // namespace ProceduralGraphs
