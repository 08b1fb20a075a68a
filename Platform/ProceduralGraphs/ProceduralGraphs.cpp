/*
 * Links procedural texture graphs and renders them on the processor. Assembly bytes are parsed
 * into graphs on a LinkerHandle, which renumbers clashing UIDs, gathers formats and constants, and
 * writes the selected part as linked data. HandleInit reads that data with the same graph parser;
 * HandleSetInput and HandleSetOutputs then change values and queue formats until HandleRun
 * evaluates, shuffles and encodes them and passes the pixels to the context's callback. Indices
 * are checked while parsing, so the evaluation uses them unchecked. Handles hold a plain pointer
 * to their context, which must outlive their use.
 */
#include "Platform/ProceduralGraphs/ProceduralGraphs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <new>
#include <set>
#include <string>
#include <vector>

#include <etc1.h>

namespace ProceduralGraphs
{
namespace
{
// Types 0 to 3 hold one to four floats, and type 5 is an image whose pixels are kept in
// Handle::images. The other types that can be set arrive as integers and are stored here as
// floats.
struct Input
{
    uint32_t uid = 0;
    uint8_t type = 0;
    std::string name;
    float value[4] = {0, 0, 0, 0};
};

// `node` is the index, within the same graph, of the node whose result this output shows.
struct Output
{
    uint32_t uid = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint32_t node = 0;
};

// The arguments are raw 32-bit words whose meaning depends on the kind: positions of inputs,
// positions of earlier nodes, a cell count, or the bits of a float.
struct Node
{
    uint8_t kind = 0;
    uint32_t arg[4] = {0, 0, 0, 0};
};

// Nodes are stored in dependency order: ValidNode accepts references to earlier nodes only, so one
// forward pass evaluates a graph and no cycle can occur.
struct Graph
{
    std::string name;
    std::vector<Input> inputs;
    std::vector<Output> outputs;
    std::vector<Node> nodes;
};

// A texture to deliver: for each of its four channels the shuffle names a source output, a channel
// of it and a range. `mips` of 0 asks for the full chain.
struct Formatted
{
    uint32_t uid = 0;
    uint32_t format = 0;
    uint32_t mips = 0;
    ChannelShuffle shuffle{};
};

struct Constant
{
    uint32_t uid = 0;
    int32_t values[4] = {0, 0, 0, 0};
};

// Equals 1 << 12, the largest side that OutputSize accepts from "$outputsize", so neither way of
// giving a size exceeds it.
constexpr uint32_t kMaxSide = 4096;
// The smallest encoded size of each record, for Reader::Count. A name counts as its two length
// bytes alone, so an input takes at least 23 bytes and usually more.
constexpr size_t kInputBytes = 4 + 1 + 2 + 16;
constexpr size_t kOutputBytes = 4 + 2 + 2 + 4;
constexpr size_t kNodeBytes = 4 + 16;
// Three words, four channel entries of four words each and the flag: 80 bytes.
constexpr size_t kFormattedBytes = 12 + 4 * 16 + 4;
constexpr size_t kConstantBytes = 4 + 16;

// Bounds-checked little-endian reads; a failed read leaves `ok` false and reads nothing more.
struct Reader
{
    const uint8_t* data;
    size_t length;
    size_t pos = 0;
    bool ok = true;

    Reader(const uint8_t* d, size_t l) : data(d), length(l) {}
    size_t Left() const { return ok ? length - pos : 0; }
    bool Take(void* out, size_t n)
    {
        // Compared with the remainder instead of as pos + n > length, so that a huge n cannot wrap
        // the sum. `pos` never passes `length`, which keeps the subtraction valid.
        if (!ok || n > length - pos)
        {
            ok = false;
            // Callers use the value without looking at `ok`, so a failed read must still give them
            // a defined one: zero.
            std::memset(out, 0, n);
            return false;
        }
        std::memcpy(out, data + pos, n);
        pos += n;
        return true;
    }
    uint8_t U8()
    {
        uint8_t v = 0;
        Take(&v, 1);
        return v;
    }
    uint16_t U16()
    {
        uint8_t b[2];
        Take(b, 2);
        return static_cast<uint16_t>(b[0] | (b[1] << 8));
    }
    uint32_t U32()
    {
        uint8_t b[4];
        Take(b, 4);
        // Widened before shifting: a byte of 128 or more shifted by 24 as a plain int would run
        // into the sign bit.
        return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
    }
    float F32()
    {
        const uint32_t bits = U32();
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    }
    std::string Text()
    {
        const uint16_t n = U16();
        if (!ok || n > Left())
        {
            ok = false;
            return std::string();
        }
        std::string s(reinterpret_cast<const char*>(data + pos), n);
        pos += n;
        return s;
    }
    // A count of records of `size` bytes each that must fit in what is left.
    uint32_t Count(size_t size)
    {
        const uint32_t n = U32();
        // Multiplied in 64 bits so that a large count cannot wrap to a small product. The test
        // comes before callers resize their vectors: a few bytes claiming a billion records are
        // refused instead of allocating for them.
        if (ok && static_cast<uint64_t>(n) * size > Left())
            ok = false;
        // Zero on failure makes the caller's vector empty and its loop a no-op, so parsing can run
        // on to a single check of `ok`.
        return ok ? n : 0;
    }
};

// The counterpart of Reader: whatever is appended here has to be read back with the same widths in
// the same order.
struct Writer
{
    std::vector<uint8_t> bytes;
    void U8(uint8_t v) { bytes.push_back(v); }
    void U16(uint16_t v)
    {
        U8(static_cast<uint8_t>(v));
        U8(static_cast<uint8_t>(v >> 8));
    }
    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            U8(static_cast<uint8_t>(v >> (8 * i)));
    }
    void F32(float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        U32(bits);
    }
    void Text(const std::string& s)
    {
        U16(static_cast<uint16_t>(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
    }
};

// Establishes what Evaluate and NoiseRows take for granted: node references point backwards, input
// references exist and have a fitting type, and the kind is one that Evaluate handles. A new node
// kind needs a case here as well as there.
bool ValidNode(const Node& node, size_t index, const Graph& graph)
{
    switch (node.kind)
    {
    case kNodeConstantColor: return true;
    case kNodeChecker:
        return node.arg[0] < graph.inputs.size() && node.arg[1] < graph.inputs.size() && graph.inputs[node.arg[0]].type <= 3 &&
               graph.inputs[node.arg[1]].type <= 3;
    // Only the two source nodes are checked. The blend weight in arg[2] is float bits, for which
    // any value is accepted.
    case kNodeGradient:
    case kNodeBlend: return node.arg[0] < index && node.arg[1] < index;
    // The seed must be an integer input. The cell count is a divisor in NoiseRows, so 0 is
    // refused, and 256 bounds the lattice at 65536 floats.
    case kNodeNoise: return node.arg[0] < graph.inputs.size() && graph.inputs[node.arg[0]].type == 4 && node.arg[1] >= 1 && node.arg[1] <= 256;
    case kNodeInvert: return node.arg[0] < index;
    default: return false;
    }
}

// Reads one graph from the reader's position and leaves it just behind, so graphs can be read back
// to back. Failures collect in `r.ok` and are returned at the end; `graph` may then be half filled
// and must be dropped by the caller.
bool ReadGraph(Reader& r, Graph& graph)
{
    graph.name = r.Text();
    const uint32_t inputs = r.Count(kInputBytes);
    graph.inputs.resize(inputs);
    for (Input& input : graph.inputs)
    {
        input.uid = r.U32();
        input.type = r.U8();
        input.name = r.Text();
        for (float& v : input.value)
            v = r.F32();
        if (input.type > 10)
            r.ok = false;
    }
    const uint32_t outputs = r.Count(kOutputBytes);
    graph.outputs.resize(outputs);
    std::vector<uint32_t> roots;
    for (Output& output : graph.outputs)
    {
        output.uid = r.U32();
        output.width = r.U16();
        output.height = r.U16();
        output.node = r.U32();
        // HandleRun divides by the width and sizes its buffers from both sides, so empty and
        // oversized outputs are stopped here.
        if (output.width == 0 || output.height == 0 || output.width > kMaxSide || output.height > kMaxSide)
            r.ok = false;
    }
    const uint32_t nodes = r.Count(kNodeBytes);
    graph.nodes.resize(nodes);
    for (size_t i = 0; i < graph.nodes.size(); ++i)
    {
        Node& node = graph.nodes[i];
        node.kind = r.U8();
        // Skips the three padding bytes after the kind.
        r.U8();
        r.U16();
        for (uint32_t& a : node.arg)
            a = r.U32();
        // Needs the inputs read above. Passing the node's own index is what forces backward
        // references: node 0 can refer to no node at all.
        if (r.ok && !ValidNode(node, i, graph))
            r.ok = false;
    }
    // Has to wait until the nodes are read, since outputs come before them in the stream. A graph
    // with outputs but no nodes fails here.
    for (const Output& output : graph.outputs)
        if (output.node >= graph.nodes.size())
            r.ok = false;
    return r.ok;
}

// Mirrors ReadGraph field by field. Linked data has no offset table, so a mismatch in one graph
// would shift everything after it.
void WriteGraph(Writer& w, const Graph& graph)
{
    w.Text(graph.name);
    w.U32(static_cast<uint32_t>(graph.inputs.size()));
    for (const Input& input : graph.inputs)
    {
        w.U32(input.uid);
        w.U8(input.type);
        w.Text(input.name);
        for (float v : input.value)
            w.F32(v);
    }
    w.U32(static_cast<uint32_t>(graph.outputs.size()));
    for (const Output& output : graph.outputs)
    {
        w.U32(output.uid);
        w.U16(output.width);
        w.U16(output.height);
        w.U32(output.node);
    }
    w.U32(static_cast<uint32_t>(graph.nodes.size()));
    for (const Node& node : graph.nodes)
    {
        w.U8(node.kind);
        w.U8(0);
        w.U16(0);
        for (uint32_t a : node.arg)
            w.U32(a);
    }
}

// Gives each graph a reader of its own, placed at its table offset, while `header` walks the
// table. On an error `graphs` may be partly filled, so callers pass a local vector and discard it.
int ReadAssembly(const uint8_t* bytes, size_t length, std::vector<Graph>& graphs)
{
    if (bytes == nullptr || length < 8 || std::memcmp(bytes, "PGA1", 4) != 0)
        return kErrorBadAssembly;
    Reader header(bytes, length);
    header.pos = 4;
    const uint32_t count = header.Count(4);
    if (!header.ok)
        return kErrorBadAssembly;
    graphs.resize(count);
    for (Graph& graph : graphs)
    {
        const uint32_t offset = header.U32();
        // `header.pos` already stands behind the entry just read, so an offset back into the table
        // up to that point is refused. With one graph the smallest accepted offset is 12.
        if (!header.ok || offset < header.pos || offset >= length)
            return kErrorBadAssembly;
        Reader r(bytes, length);
        r.pos = offset;
        if (!ReadGraph(r, graph))
            return kErrorBadAssembly;
    }
    return kOk;
}

// Mixes a lattice position and the seed into 32 bits. It keeps no state and unsigned arithmetic
// wraps, so the same arguments give the same value in every band and run.
uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed)
{
    uint32_t h = seed * 0x9E3779B1u ^ x * 0x85EBCA77u ^ y * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

// Clamps to 0..1 and rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128. NaN becomes 0, because
// std::max keeps its first argument when the comparison fails.
uint8_t ToByte(float v)
{
    v = std::min(1.0f, std::max(0.0f, v));
    return static_cast<uint8_t>(v * 255.0f + 0.5f);
}

// Whole buffers at once, so that the compiler may use vector instructions.
void ToBytes(const float* __restrict in, uint8_t* __restrict out, size_t n)
{
    for (size_t i = 0; i < n; ++i)
    {
        // Comparisons in this form (NaN goes to 0) let the loop be vectorised.
        float v = in[i] * 255.0f + 0.5f;
        v = v > 0.0f ? v : 0.0f;
        // An input of 1.0 arrives as 255.5 and is cut to 255. Since 0.5 was added before, the
        // truncation below rounds to nearest, which matches ToByte.
        v = v < 255.0f ? v : 255.0f;
        out[i] = static_cast<uint8_t>(static_cast<int32_t>(v));
    }
}

// Counts the levels down to 1 x 1, led by the longer side: 256 x 64 halves eight times and so has
// 9 levels.
uint32_t FullChain(uint32_t width, uint32_t height)
{
    uint32_t levels = 1;
    for (uint32_t side = std::max(width, height); side > 1; side >>= 1)
        ++levels;
    return levels;
}
}  // namespace

// May serve several linker handles. Without a callback, clashing UIDs are still replaced but
// nobody is told.
struct LinkerContext
{
    UidCollisionCallback callback = nullptr;
    void* user = nullptr;
};

// Collects graphs, formats, constants and a selection until LinkerHandleLink writes them out.
// Graph outputs, inputs and formatted outputs draw their UIDs from one shared number space.
struct LinkerHandle
{
    LinkerContext* context = nullptr;
    std::vector<Graph> graphs;
    std::vector<Formatted> formatted;
    std::vector<Constant> constants;
    std::set<uint32_t> selected;
    // UIDs already taken by outputs, inputs and formats.
    std::set<uint32_t> used;
    // The next UID to hand out, raised past those of an assembly before its graphs are added.
    uint32_t next = 1;
    // Owns the bytes that LinkerHandleLink returned, which therefore die with the handle or change
    // with the next link.
    std::vector<uint8_t> linked;
};

// `output` may be null; `allocate` may not, which ContextCreate ensures.
struct Context
{
    OutputCallback output = nullptr;
    AllocateCallback allocate = nullptr;
    void* user = nullptr;
};

// A loaded copy of linked data with the current input values. The graphs and formats keep their
// number and order after HandleInit, so the index pairs in `inputs` stay valid.
struct Handle
{
    Context* context = nullptr;
    std::vector<Graph> graphs;
    std::vector<Formatted> formatted;
    std::vector<Constant> constants;
    // The inputs a caller can set, by index: (graph, input).
    std::vector<std::pair<uint32_t, uint32_t>> inputs;
    // UIDs of formatted outputs that the next HandleRun delivers, without duplicates and in the
    // order requested.
    std::vector<uint32_t> pending;
    std::vector<std::vector<uint8_t>> images;  // by handle input index
    uint8_t hardware[kHardwareResourcesSize] = {};
    uint64_t budget = 0;
};

namespace
{
// Returns the first match and sets `*owner` only when there is one. Both pointers lead into
// `graphs` and go stale if that vector is changed.
const Output* FindOutput(const std::vector<Graph>& graphs, uint32_t uid, const Graph** owner)
{
    for (const Graph& graph : graphs)
        for (const Output& output : graph.outputs)
            if (output.uid == uid)
            {
                *owner = &graph;
                return &output;
            }
    return nullptr;
}

const Formatted* FindFormatted(const std::vector<Formatted>& formatted, uint32_t uid)
{
    for (const Formatted& f : formatted)
        if (f.uid == uid)
            return &f;
    return nullptr;
}

// The size an output renders at: "$outputsize" (log2 width, height) when set, else its own.
void OutputSize(const Graph& graph, const Output& output, uint32_t& width, uint32_t& height)
{
    width = output.width;
    height = output.height;
    for (const Input& input : graph.inputs)
    {
        if (input.name != "$outputsize")
            continue;
        // The values are exponents: 8 and 6 give 256 x 64. Unless both lie in 1 to 12 the output's
        // own size stands, so an input left at zero changes nothing.
        const int w = static_cast<int>(input.value[0]), h = static_cast<int>(input.value[1]);
        if (w > 0 && w <= 12 && h > 0 && h <= 12)
        {
            width = 1u << w;
            height = 1u << h;
        }
    }
}

// Widens an input to RGBA. Missing colour components repeat the first and a missing alpha is 1: a
// type 1 input of (0.5, 0.2) becomes (0.5, 0.2, 0.5, 1).
void InputColor(const Input& input, float out[4])
{
    out[0] = input.value[0];
    out[1] = input.type >= 1 ? input.value[1] : input.value[0];
    out[2] = input.type >= 2 ? input.value[2] : input.value[0];
    out[3] = input.type >= 3 ? input.value[3] : 1.0f;
}

// Value noise of rows first to last - 1 into floats, or straight into RGBA bytes (the run of an
// output that is a noise node needs no float copy). Both share one computation of g, so the bytes
// equal those converted from the floats.
template<class T>
void NoiseRows(const Graph& graph, const Node& node, uint32_t width, uint32_t height, uint32_t first, uint32_t last, T* __restrict out)
{
    // Goes through a signed integer because converting a negative float straight to unsigned is
    // undefined. A seed of -1 becomes 0xFFFFFFFF.
    const uint32_t seed = static_cast<uint32_t>(static_cast<int32_t>(graph.inputs[node.arg[0]].value[0]));
    const uint32_t cells = node.arg[1];
    std::vector<float> lattice(size_t(cells) * cells);
    for (uint32_t j = 0; j < cells; ++j)
        for (uint32_t i = 0; i < cells; ++i)
            lattice[size_t(j) * cells + i] = static_cast<float>(Hash(i, j, seed) >> 8) / 16777216.0f;
    // The columns' cells and weights are the same on every row: worked out once.
    std::vector<uint32_t> columns(size_t(width) * 2);
    std::vector<float> weights(width);
    // One row of grey levels, needed only when writing bytes; the float version leaves it empty.
    std::vector<float> line(sizeof(T) == 1 ? width : 0);
    for (uint32_t x = 0; x < width; ++x)
    {
        // Samples at texel centres, with lattice values at cell centres. For 8 texels and 2 cells,
        // x = 0 gives 0.125 - 0.5 = -0.375: cell -1 and a fraction of 0.625.
        const float fx = (static_cast<float>(x) + 0.5f) * static_cast<float>(cells) / static_cast<float>(width) - 0.5f;
        const float px = std::floor(fx);
        // The smooth curve 3t² - 2t³ is flat at both ends, so neighbouring cells meet without a
        // crease. The fraction 0.625 gives a weight of about 0.684.
        weights[x] = (fx - px) * (fx - px) * (3.0f - 2.0f * (fx - px));
        // `px` can be -1 at the left edge, so the cell count is added before the modulo: -1 with 2
        // cells becomes 1, and its right neighbour wraps to 0. This makes the noise tile.
        columns[size_t(x) * 2] = static_cast<uint32_t>(static_cast<int32_t>(px) + static_cast<int32_t>(cells)) % cells;
        columns[size_t(x) * 2 + 1] = (columns[size_t(x) * 2] + 1) % cells;
    }
    for (uint32_t y = first; y < last; ++y)
    {
        // Uses the row within the full height, not within the band, so that separately computed
        // bands join without a seam.
        const float fy = (static_cast<float>(y) + 0.5f) * static_cast<float>(cells) / static_cast<float>(height) - 0.5f;
        const float py = std::floor(fy);
        const float ty = (fy - py) * (fy - py) * (3.0f - 2.0f * (fy - py));
        const uint32_t y0 = static_cast<uint32_t>(static_cast<int32_t>(py) + static_cast<int32_t>(cells)) % cells, y1 = (y0 + 1) % cells;
        const float* row0 = &lattice[size_t(y0) * cells];
        const float* row1 = &lattice[size_t(y1) * cells];
        // The buffer holds only the requested rows, so row `first` lands at its start.
        T* row = out + size_t(y - first) * width * 4;
        for (uint32_t x = 0; x < width; ++x)
        {
            const float tx = weights[x];
            const uint32_t x0 = columns[size_t(x) * 2], x1 = columns[size_t(x) * 2 + 1];
            const float bottom = row0[x0] + (row0[x1] - row0[x0]) * tx;
            const float top = row1[x0] + (row1[x1] - row1[x0]) * tx;
            const float g = bottom + (top - bottom) * ty;
            if constexpr (sizeof(T) == 1)
                line[x] = g;
            else
            {
                T* p = row + size_t(x) * 4;
                p[0] = p[1] = p[2] = g;
                p[3] = 1.0f;
            }
        }
        if constexpr (sizeof(T) == 1)
        {
            // The row's grey levels become opaque grey pixels in a loop of its own, which the
            // compiler turns into vector instructions.
            for (uint32_t x = 0; x < width; ++x)
            {
                // The same scaling, clamping and rounding as in ToBytes. They must stay alike, or
                // a noise output would change by a step depending on the path taken.
                float b = line[x] * 255.0f + 0.5f;
                b = b > 0.0f ? b : 0.0f;
                b = b < 255.0f ? b : 255.0f;
                const uint32_t v = static_cast<uint32_t>(static_cast<int32_t>(b));
                // On a little-endian processor the lowest byte is stored first, so alpha ends up
                // fourth. A level of 128 gives 0xFF808080.
                const uint32_t pixel = v | (v << 8) | (v << 16) | 0xFF000000u;
                std::memcpy(row + size_t(x) * 4, &pixel, 4);
            }
        }
    }
}

// Rows first to last - 1 of the output at width x height; row 0 of the result is row `first`.
// `values` holds one buffer per node; a caller that evaluates band after band passes the same one.
bool Evaluate(const Graph& graph, const Output& output, uint32_t width, uint32_t height, uint32_t first, uint32_t last, std::vector<std::vector<float>>& values)
{
    const uint32_t rows = last - first;
    const size_t pixels = size_t(width) * rows;
    // Sized before the loop, so that the references to source buffers taken below are not
    // invalidated by a later resize of the outer vector.
    if (values.size() < output.node + 1)
        values.resize(output.node + 1);
    // Sources always have lower indices than their users, so they are ready when needed, and nodes
    // behind the output's own cannot contribute to it.
    for (uint32_t n = 0; n <= output.node; ++n)
    {
        const Node& node = graph.nodes[n];
        std::vector<float>& v = values[n];
        // Later bands reuse the memory of the first. A shorter last band shrinks the size, which
        // keeps it equal to the rows actually computed.
        v.resize(pixels * 4);
        switch (node.kind)
        {
        case kNodeConstantColor:
        {
            float c[4];
            // The four arguments are the bits of the colour's r, g, b and a.
            std::memcpy(c, node.arg, sizeof(c));
            for (size_t p = 0; p < pixels; ++p)
                std::memcpy(&v[p * 4], c, sizeof(c));
            break;
        }
        case kNodeChecker:
        {
            float a[4], b[4];
            InputColor(graph.inputs[node.arg[0]], a);
            InputColor(graph.inputs[node.arg[1]], b);
            for (uint32_t y = first; y < last; ++y)
                for (uint32_t x = 0; x < width; ++x)
                {
                    // Two squares each way: 2 * x / width is 0 in the left half and 1 in the
                    // right, and likewise for rows. At 2 x 2 the first row is a, b and the second
                    // b, a. With an odd width of 5, columns 0 to 2 belong to the left.
                    const bool second = (((2 * x) / width + (2 * y) / height) & 1) != 0;
                    std::memcpy(&v[(size_t(y - first) * width + x) * 4], second ? b : a, sizeof(a));
                }
            break;
        }
        case kNodeGradient:
        case kNodeBlend:
        {
            // ValidNode made both indices smaller than n, so neither source can be the buffer
            // being written.
            const std::vector<float>& a = values[node.arg[0]];
            const std::vector<float>& b = values[node.arg[1]];
            float weight;
            std::memcpy(&weight, &node.arg[2], 4);
            for (uint32_t y = first; y < last; ++y)
                for (uint32_t x = 0; x < width; ++x)
                {
                    // The gradient reaches exactly 1 in the last column: with 5 columns, x = 2
                    // gives 0.5. A single column would divide by zero, so it takes the first
                    // source alone.
                    const float t = node.kind == kNodeGradient ? (width > 1 ? static_cast<float>(x) / static_cast<float>(width - 1) : 0.0f) : weight;
                    const size_t i = (size_t(y - first) * width + x) * 4;
                    for (int c = 0; c < 4; ++c)
                        v[i + c] = a[i + c] + (b[i + c] - a[i + c]) * t;
                }
            break;
        }
        case kNodeNoise: NoiseRows(graph, node, width, height, first, last, v.data()); break;
        case kNodeInvert:
        {
            const std::vector<float>& a = values[node.arg[0]];
            for (size_t i = 0; i < pixels * 4; i += 4)
            {
                // Only the colour is inverted; alpha passes through.
                v[i] = 1.0f - a[i];
                v[i + 1] = 1.0f - a[i + 1];
                v[i + 2] = 1.0f - a[i + 2];
                v[i + 3] = a[i + 3];
            }
            break;
        }
        default: return false;
        }
    }
    return true;
}

// Keeps the top 5, 6 and 5 bits: (255, 128, 0) becomes 31, 32, 0, packed as 0xFC00.
uint16_t To565(const uint8_t* p)
{
    return static_cast<uint16_t>(((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3));
}

// Scales the fields back to 0..255 so that palettes are compared in the pixels' own range. A green
// of 128 was stored as 32 and returns as 129.
void From565(uint16_t c, int out[3])
{
    out[0] = ((c >> 11) & 31) * 255 / 31;
    out[1] = ((c >> 5) & 63) * 255 / 63;
    out[2] = (c & 31) * 255 / 31;
}

// A 4 x 4 block of RGBA8 pixels into an 8-byte colour block (four-colour mode).
void EncodeColorBlock(const uint8_t block[16][4], uint8_t* out)
{
    // Starts inverted so that the first pixel replaces both. The endpoints are the extremes of
    // each channel on its own and need not be colours in the block: pure red with pure blue gives
    // (255, 0, 255) and black.
    uint8_t low[3] = {255, 255, 255}, high[3] = {0, 0, 0};
    for (int i = 0; i < 16; ++i)
        for (int c = 0; c < 3; ++c)
        {
            low[c] = std::min(low[c], block[i][c]);
            high[c] = std::max(high[c], block[i][c]);
        }
    uint16_t c0 = To565(high), c1 = To565(low);
    uint32_t indices = 0;
    // A decoder picks the mode from the order of the endpoints, and c0 > c1 means four colours, so
    // the larger must come first.
    if (c0 < c1)
        std::swap(c0, c1);
    // A block that is flat after reduction to 565 needs no search: index 0 means c0 whichever mode
    // the decoder picks.
    if (c0 != c1)
    {
        int e0[3], e1[3], palette[4][3];
        From565(c0, e0);
        From565(c1, e1);
        for (int c = 0; c < 3; ++c)
        {
            // The order is fixed by the block format: the two endpoints first, then the mixes at
            // one third and two thirds of the way from c0 to c1.
            palette[0][c] = e0[c];
            palette[1][c] = e1[c];
            palette[2][c] = (2 * e0[c] + e1[c]) / 3;
            palette[3][c] = (e0[c] + 2 * e1[c]) / 3;
        }
        for (int i = 0; i < 16; ++i)
        {
            int best = 0, bestDistance = 1 << 30;
            for (int k = 0; k < 4; ++k)
            {
                int d = 0;
                for (int c = 0; c < 3; ++c)
                    d += (palette[k][c] - block[i][c]) * (palette[k][c] - block[i][c]);
                // On a tie the lower index stays, so the result is deterministic. The starting
                // distance exceeds the largest possible one, 3 * 255 * 255.
                if (d < bestDistance)
                {
                    bestDistance = d;
                    best = k;
                }
            }
            // Two bits per pixel, row by row from the lowest: pixel 5 takes bits 10 and 11.
            indices |= uint32_t(best) << (2 * i);
        }
    }
    out[0] = static_cast<uint8_t>(c0);
    out[1] = static_cast<uint8_t>(c0 >> 8);
    out[2] = static_cast<uint8_t>(c1);
    out[3] = static_cast<uint8_t>(c1 >> 8);
    for (int i = 0; i < 4; ++i)
        out[4 + i] = static_cast<uint8_t>(indices >> (8 * i));
}

// Packs the block's alpha into two endpoints and sixteen 3-bit indices. The maximum is stored
// first because a0 > a1 selects the mode with six interpolated values; with equal endpoints index
// 0 serves throughout.
void EncodeAlphaBlock(const uint8_t block[16][4], uint8_t* out)
{
    uint8_t a0 = 0, a1 = 255;
    for (int i = 0; i < 16; ++i)
    {
        a0 = std::max(a0, block[i][3]);
        a1 = std::min(a1, block[i][3]);
    }
    uint64_t indices = 0;
    if (a0 != a1)
    {
        int palette[8] = {a0, a1};
        // Fills entries 2 to 7 from near a0 to near a1. For 255 and 0 they run from 6 * 255 / 7 =
        // 218 down to 255 / 7 = 36.
        for (int k = 1; k < 7; ++k)
            palette[k + 1] = ((7 - k) * a0 + k * a1) / 7;
        for (int i = 0; i < 16; ++i)
        {
            int best = 0;
            for (int k = 1; k < 8; ++k)
                if (std::abs(palette[k] - block[i][3]) < std::abs(palette[best] - block[i][3]))
                    best = k;
            indices |= uint64_t(best) << (3 * i);
        }
    }
    out[0] = a0;
    out[1] = a1;
    // Sixteen indices of 3 bits make 48 bits, hence six bytes after the two endpoints.
    for (int i = 0; i < 6; ++i)
        out[2 + i] = static_cast<uint8_t>(indices >> (8 * i));
}

// Partial blocks count as whole ones: 5 x 3 pixels take 2 x 1 blocks, 16 or 32 bytes. HandleRun
// allocates and advances by this, so it has to equal what EncodeLevel writes.
size_t LevelBytes(uint32_t format, uint32_t width, uint32_t height)
{
    if (format == kKitFormatRGBA8)
        return size_t(width) * height * 4;
    return size_t((width + 3) / 4) * ((height + 3) / 4) * (format == kKitFormatBlock8 || format == kKitFormatETC ? 8 : 16);
}

// Formats are checked against this list both when linking and when loading, because EncodeLevel
// and LevelBytes would treat an unknown one as a block format. A new format has to be added in
// those two as well.
bool KnownFormat(uint32_t format)
{
    return format == kKitFormatRGBA8 || format == kKitFormatBlock8 || format == kKitFormatBlock16 || format == kKitFormatETC;
}

// Encodes one level of tightly packed RGBA8 pixels. Both sides must be at least 1, and `out` needs
// LevelBytes of room.
void EncodeLevel(uint32_t format, const uint8_t* rgba, uint32_t width, uint32_t height, uint8_t* out)
{
    if (format == kKitFormatRGBA8)
    {
        std::memcpy(out, rgba, size_t(width) * height * 4);
        return;
    }
    if (format == kKitFormatETC)
    {
        // The reference encoder takes packed RGB (ETC1 has no alpha). A level is padded to whole
        // blocks by repeating its edge, as for the other block formats: the encoder's own
        // handling of partial blocks loses the colour.
        const uint32_t paddedWidth = (width + 3) / 4 * 4, paddedHeight = (height + 3) / 4 * 4;
        // A 6 x 2 level becomes 8 x 4: columns 6 and 7 repeat column 5, and rows 2 and 3 repeat
        // row 1.
        std::vector<uint8_t> rgb(size_t(paddedWidth) * paddedHeight * 3);
        for (uint32_t y = 0; y < paddedHeight; ++y)
            for (uint32_t x = 0; x < paddedWidth; ++x)
                std::memcpy(&rgb[(size_t(y) * paddedWidth + x) * 3], rgba + (size_t(std::min(y, height - 1)) * width + std::min(x, width - 1)) * 4, 3);
        etc1_encode_image(rgb.data(), paddedWidth, paddedHeight, 3, paddedWidth * 3, out);
        return;
    }
    for (uint32_t by = 0; by < (height + 3) / 4; ++by)
        for (uint32_t bx = 0; bx < (width + 3) / 4; ++bx)
        {
            uint8_t block[16][4];
            for (uint32_t i = 0; i < 16; ++i)
            {
                // The clamp repeats the last column and row where a block sticks out over the
                // edge, so levels of 2 x 2 and 1 x 1 still fill a block.
                const uint32_t x = std::min(bx * 4 + i % 4, width - 1), y = std::min(by * 4 + i / 4, height - 1);
                std::memcpy(block[i], rgba + (size_t(y) * width + x) * 4, 4);
            }
            // In a 16-byte block the alpha half comes first and the colour half second.
            if (format == kKitFormatBlock16)
            {
                EncodeAlphaBlock(block, out);
                out += 8;
            }
            EncodeColorBlock(block, out);
            out += 8;
        }
}

// Claims `uid` if it is free, otherwise replaces it in place and reports the old and new values;
// kind 0 is an output and 1 an input. The earlier owner keeps its UID. Pushing the Stone graph
// twice turns the second copy's 2, 3 and 4 into 5, 6 and 7.
void ReportClash(LinkerHandle& handle, uint32_t kind, uint32_t& uid)
{
    if (handle.used.count(uid) == 0)
    {
        handle.used.insert(uid);
        return;
    }
    const uint32_t old = uid;
    uid = handle.next++;
    handle.used.insert(uid);
    if (handle.context->callback != nullptr)
        handle.context->callback(handle.context->user, kind, old, uid);
}
}  // namespace

// ---- linker ----

int LinkerContextCreate(LinkerContext** context, uint32_t version, uint32_t platform)
{
    if (context == nullptr)
        return kErrorInvalidArgument;
    *context = nullptr;
    // The caller's pointer was nulled first, so a refusal leaves no stale context in it.
    if (version != kInterfaceVersion || platform != kPlatform)
        return kErrorBadVersion;
    *context = new (std::nothrow) LinkerContext();
    return *context != nullptr ? kOk : kErrorOutOfMemory;
}

// There is one slot: a second call replaces the first, and a null callback turns the reports off.
int LinkerContextSetCallback(LinkerContext* context, uint32_t kind, UidCollisionCallback callback, void* user)
{
    if (context == nullptr || kind != kCallbackUidCollision)
        return kErrorInvalidArgument;
    context->callback = callback;
    context->user = user;
    return kOk;
}

// Linker handles read the callback through this pointer when a UID clashes, so push no assemblies
// to them after this.
int LinkerContextRelease(LinkerContext* context)
{
    delete context;
    return kOk;
}

int LinkerHandleCreate(LinkerHandle** handle, LinkerContext* context)
{
    if (handle == nullptr || context == nullptr)
        return kErrorInvalidArgument;
    *handle = new (std::nothrow) LinkerHandle();
    if (*handle == nullptr)
        return kErrorOutOfMemory;
    (*handle)->context = context;
    return kOk;
}

int LinkerHandlePushAssemblyMemory(LinkerHandle* handle, const uint8_t* bytes, uint32_t length)
{
    if (handle == nullptr)
        return kErrorInvalidArgument;
    // Parsed into a local vector first, so that a refused assembly leaves the handle as it was.
    std::vector<Graph> graphs;
    const int error = ReadAssembly(bytes, length, graphs);
    if (error != kOk)
        return error;
    // A pass of its own before any UID is replaced. Otherwise a replacement could take a number
    // that a later graph of the same assembly uses, and cause a further clash.
    for (const Graph& graph : graphs)
    {
        for (const Input& input : graph.inputs)
            handle->next = std::max(handle->next, input.uid + 1);
        for (const Output& output : graph.outputs)
            handle->next = std::max(handle->next, output.uid + 1);
    }
    // Callers that look up UIDs from the assembly must apply the reported replacements, since only
    // the new numbers are stored.
    for (Graph& graph : graphs)
    {
        for (Output& output : graph.outputs)
            ReportClash(*handle, 0, output.uid);
        for (Input& input : graph.inputs)
            ReportClash(*handle, 1, input.uid);
        handle->graphs.push_back(std::move(graph));
    }
    return kOk;
}

// Registers a texture made of outputs that were pushed before and returns a fresh UID for it.
// HandleSetOutputs takes that UID, not those of the source outputs.
int LinkerHandleSetOutputFormat(LinkerHandle* handle, uint32_t* resultUID, uint32_t format, uint32_t mipCount, uint32_t kind, const ChannelShuffle& shuffle)
{
    if (handle == nullptr || resultUID == nullptr || kind != kOutputKindFormatted)
        return kErrorInvalidArgument;
    if (!KnownFormat(format))
        return kErrorUnsupportedFormat;
    const Graph* owner = nullptr;
    // All four channels need an existing source and a channel from 0 to 3, even where the range
    // would make the value constant.
    for (const ChannelEntry& entry : shuffle.channels)
        if (FindOutput(handle->graphs, entry.outputUID, &owner) == nullptr || entry.channel > 3)
            return kErrorUnknownUID;
    Formatted f;
    f.uid = handle->next++;
    handle->used.insert(f.uid);
    f.format = format;
    f.mips = mipCount;
    f.shuffle = shuffle;
    handle->formatted.push_back(f);
    *resultUID = f.uid;
    return kOk;
}

// Records values to be baked in. The input is only looked up, not altered, so later graph writes
// still carry its default. Repeating a UID adds a second record, and HandleInit applies them in
// order, so the last one wins.
int LinkerHandleSetConstantInput(LinkerHandle* handle, uint32_t inputUID, const int32_t values[4])
{
    if (handle == nullptr || values == nullptr)
        return kErrorInvalidArgument;
    for (const Graph& graph : handle->graphs)
        for (const Input& input : graph.inputs)
            if (input.uid == inputUID)
            {
                Constant c;
                c.uid = inputUID;
                std::memcpy(c.values, values, sizeof(c.values));
                handle->constants.push_back(c);
                return kOk;
            }
    return kErrorUnknownUID;
}

// Selects graph outputs, not formatted ones. Selections add up until cleared, and repeating one
// has no effect.
int LinkerHandleSelectOutputs(LinkerHandle* handle, uint32_t mode, uint32_t uid)
{
    if (handle == nullptr)
        return kErrorInvalidArgument;
    if (mode == kSelectClear)
    {
        handle->selected.clear();
        return kOk;
    }
    if (mode != kSelectOutput)
        return kErrorInvalidArgument;
    const Graph* owner = nullptr;
    if (FindOutput(handle->graphs, uid, &owner) == nullptr)
        return kErrorUnknownUID;
    handle->selected.insert(uid);
    return kOk;
}

int LinkerHandleLink(LinkerHandle* handle, const uint8_t** data, size_t* length)
{
    if (handle == nullptr || data == nullptr || length == nullptr)
        return kErrorInvalidArgument;
    // Graphs that hold a selected output (every graph when nothing is selected: a link that only
    // learns the inputs), and the formats whose sources are all selected.
    std::vector<const Graph*> graphs;
    for (const Graph& graph : handle->graphs)
        for (const Output& output : graph.outputs)
            if (handle->selected.empty() || handle->selected.count(output.uid) != 0)
            {
                graphs.push_back(&graph);
                // One matching output is enough; going on would write the graph twice. A kept
                // graph is written whole, with its unselected outputs too.
                break;
            }
    std::vector<const Formatted*> formatted;
    for (const Formatted& f : handle->formatted)
    {
        // A format needs its sources at load time, so one missing selection drops it. With an
        // empty selection every format is dropped.
        bool all = true;
        for (const ChannelEntry& entry : f.shuffle.channels)
            all = all && handle->selected.count(entry.outputUID) != 0;
        if (all)
            formatted.push_back(&f);
    }
    Writer w;
    w.bytes.insert(w.bytes.end(), {'P', 'G', 'L', '1'});
    w.U32(static_cast<uint32_t>(graphs.size()));
    for (const Graph* graph : graphs)
        WriteGraph(w, *graph);
    w.U32(static_cast<uint32_t>(formatted.size()));
    for (const Formatted* f : formatted)
    {
        w.U32(f->uid);
        w.U32(f->format);
        w.U32(f->mips);
        for (const ChannelEntry& entry : f->shuffle.channels)
        {
            w.U32(entry.outputUID);
            w.U32(entry.channel);
            w.F32(entry.rangeFrom);
            w.F32(entry.rangeTo);
        }
        w.U32(f->shuffle.customFlag);
    }
    // Constants are written without regard to the selection. HandleInit matches them by UID, so
    // one for an omitted graph has no effect.
    w.U32(static_cast<uint32_t>(handle->constants.size()));
    for (const Constant& c : handle->constants)
    {
        w.U32(c.uid);
        for (int32_t v : c.values)
            w.U32(static_cast<uint32_t>(v));
    }
    // Moves the bytes into the handle so that the returned pointer outlives this call. It holds
    // until the next link or the handle's release.
    handle->linked.swap(w.bytes);
    *data = handle->linked.data();
    *length = handle->linked.size();
    return kOk;
}

int LinkerHandleRelease(LinkerHandle* handle)
{
    delete handle;
    return kOk;
}

// ---- engine ----

int ContextCreate(Context** context, OutputCallback output, AllocateCallback allocate, void* user)
{
    // The allocator is mandatory because HandleRun calls it unchecked, whereas a missing output
    // callback is tested for there.
    if (context == nullptr || allocate == nullptr)
        return kErrorInvalidArgument;
    *context = new (std::nothrow) Context();
    if (*context == nullptr)
        return kErrorOutOfMemory;
    (*context)->output = output;
    (*context)->allocate = allocate;
    (*context)->user = user;
    return kOk;
}

int ContextRelease(Context* context)
{
    delete context;
    return kOk;
}

// Parses linked data, folds the constants into the input defaults and lists the inputs that remain
// settable. Everything is copied, so the caller may free the data afterwards. On failure `*out` is
// null, provided the pointers passed the first check.
int HandleInit(Handle** out, Context* context, const uint8_t* linkedData, size_t length, const void*)
{
    if (out == nullptr || context == nullptr)
        return kErrorInvalidArgument;
    *out = nullptr;
    if (linkedData == nullptr || length < 8 || std::memcmp(linkedData, "PGL1", 4) != 0)
        return kErrorBadLinkedData;
    Handle* handle = new (std::nothrow) Handle();
    if (handle == nullptr)
        return kErrorOutOfMemory;
    handle->context = context;
    Reader r(linkedData, length);
    r.pos = 4;
    // The smallest graph is an empty name's two length bytes and three zero counts.
    const uint32_t graphs = r.Count(2 + 12);
    handle->graphs.resize(graphs);
    // Stopping here is enough: after a failure the counts below come back as 0 and the final check
    // refuses the data.
    for (Graph& graph : handle->graphs)
        if (!ReadGraph(r, graph))
            break;
    const uint32_t formatted = r.Count(kFormattedBytes);
    handle->formatted.resize(formatted);
    for (Formatted& f : handle->formatted)
    {
        f.uid = r.U32();
        f.format = r.U32();
        f.mips = r.U32();
        for (ChannelEntry& entry : f.shuffle.channels)
        {
            entry.outputUID = r.U32();
            // Masked because HandleRun adds it to a pixel pointer; more than 3 would reach into
            // the next pixel.
            entry.channel = r.U32() & 3;
            entry.rangeFrom = r.F32();
            entry.rangeTo = r.F32();
            const Graph* owner = nullptr;
            // Guarantees that HandleRun finds each source, which it dereferences without a check.
            if (r.ok && FindOutput(handle->graphs, entry.outputUID, &owner) == nullptr)
                r.ok = false;
        }
        f.shuffle.customFlag = r.U32();
        if (!KnownFormat(f.format))
            r.ok = false;
    }
    const uint32_t constants = r.Count(kConstantBytes);
    handle->constants.resize(constants);
    for (Constant& c : handle->constants)
    {
        c.uid = r.U32();
        for (int32_t& v : c.values)
            v = static_cast<int32_t>(r.U32());
    }
    // A failed reader never recovers, so this one test covers the whole parse.
    if (!r.ok)
    {
        delete handle;
        return kErrorBadLinkedData;
    }
    for (uint32_t g = 0; g < handle->graphs.size(); ++g)
    {
        Graph& graph = handle->graphs[g];
        for (uint32_t i = 0; i < graph.inputs.size(); ++i)
        {
            Input& input = graph.inputs[i];
            bool baked = false;
            // No break at a match, so that a later constant for the same UID overrides an earlier
            // one.
            for (const Constant& c : handle->constants)
                if (c.uid == input.uid)
                {
                    for (int k = 0; k < 4; ++k)
                        input.value[k] = static_cast<float>(c.values[k]);
                    baked = true;
                }
            // Baked inputs get no index, which shifts the later ones: with "colorA" of the Stone
            // graph baked, index 0 is "colorB".
            if (!baked)
                handle->inputs.emplace_back(g, i);
        }
    }
    // Runs parallel to `inputs`: the same index addresses the input and its pixels.
    handle->images.resize(handle->inputs.size());
    *out = handle;
    return kOk;
}

// Counting `index` up from 0 until kErrorIndexPastEnd lists the settable inputs.
int HandleGetInputDesc(Handle* handle, uint32_t index, uint32_t* uid, uint32_t* type)
{
    if (handle == nullptr || uid == nullptr || type == nullptr)
        return kErrorInvalidArgument;
    if (index >= handle->inputs.size())
        return kErrorIndexPastEnd;
    const Input& input = handle->graphs[handle->inputs[index].first].inputs[handle->inputs[index].second];
    *uid = input.uid;
    *type = input.type;
    return kOk;
}

int HandleSetInput(Handle* handle, uint32_t flags, uint32_t index, uint32_t type, const void* value, const void*)
{
    if (handle == nullptr)
        return kErrorInvalidArgument;
    if (index >= handle->inputs.size())
        return kErrorIndexPastEnd;
    Input& input = handle->graphs[handle->inputs[index].first].inputs[handle->inputs[index].second];
    // The caller must name the input's exact type, since it decides how `value` is read. Types 6
    // and 7 cannot be set even when they match.
    if (input.type != type || type == 6 || type == 7)
        return kErrorBadType;
    // A hint is checked for index and type only; it changes nothing and may come with a null
    // value.
    if (flags == kSetInputHint)
        return kOk;
    if (flags != 0 || value == nullptr)
        return kErrorInvalidArgument;
    // Reads four floats whatever the type, so even a single-component input needs 16 bytes behind
    // `value`.
    if (type <= 3)
        std::memcpy(input.value, value, sizeof(input.value));
    else if (type == 5)
    {
        const ImageInput& image = *static_cast<const ImageInput*>(value);
        if (image.width < 0 || image.height < 0 || (image.pixels == nullptr && image.width * image.height != 0))
            return kErrorInvalidArgument;
        // Copied, so the caller's pixels are not needed after the call. An image with a side of 0
        // empties the stored one.
        handle->images[index].assign(image.pixels, image.pixels + size_t(image.width) * size_t(image.height) * 4);
    }
    else
    {
        int32_t ints[4];
        std::memcpy(ints, value, sizeof(ints));
        // Floats hold integers exactly up to 2 to the 24th; beyond that neighbours merge, so the
        // seeds 16777216 and 16777217 give the same noise.
        for (int k = 0; k < 4; ++k)
            input.value[k] = static_cast<float>(ints[k]);
    }
    return kOk;
}

int HandleSetOutputs(Handle* handle, uint32_t flags, const uint32_t* uids, uint32_t count, uint32_t)
{
    if (handle == nullptr || (uids == nullptr && count != 0))
        return kErrorInvalidArgument;
    if (flags != kSetOutputsUIDs && flags != kSetOutputsUIDsHint)
        return kErrorInvalidArgument;
    // The whole list is checked before anything is queued, so one unknown UID leaves the queue
    // untouched.
    for (uint32_t i = 0; i < count; ++i)
        if (FindFormatted(handle->formatted, uids[i]) == nullptr)
            return kErrorUnknownUID;
    // The hint variant ends after the check. Already queued UIDs are skipped, so one run delivers
    // each format once.
    if (flags == kSetOutputsUIDs)
        for (uint32_t i = 0; i < count; ++i)
            if (std::find(handle->pending.begin(), handle->pending.end(), uids[i]) == handle->pending.end())
                handle->pending.push_back(uids[i]);
    return kOk;
}

// Gives the floats of a graph output before any shuffle, clamping or encoding, evaluated in one
// band over the full height. It takes the source output's UID, not a formatted one.
int HandleEvaluateNode(Handle* handle, uint32_t outputUID, float* rgba, size_t floats)
{
    if (handle == nullptr || rgba == nullptr)
        return kErrorInvalidArgument;
    const Graph* graph = nullptr;
    const Output* output = FindOutput(handle->graphs, outputUID, &graph);
    if (output == nullptr)
        return kErrorUnknownUID;
    uint32_t width, height;
    OutputSize(*graph, *output, width, height);
    // `floats` counts elements, not bytes: a 2 x 2 output needs 16.
    if (floats < size_t(width) * height * 4)
        return kErrorInvalidArgument;
    std::vector<std::vector<float>> values;
    if (!Evaluate(*graph, *output, width, height, 0, height, values))
        return kErrorBadLinkedData;
    std::memcpy(rgba, values[output->node].data(), values[output->node].size() * sizeof(float));
    return kOk;
}

int HandleRun(Handle* handle, uint32_t mode)
{
    if (handle == nullptr || mode != 0)
        return kErrorInvalidArgument;
    std::vector<uint32_t> pending;
    // The queue is emptied before work starts, so an output callback may request new outputs for
    // the next run without disturbing this loop. After an early return the undelivered ones have
    // to be requested again.
    pending.swap(handle->pending);
    for (uint32_t uid : pending)
    {
        // Cannot be null: HandleSetOutputs queues only known UIDs and the list does not change
        // after loading.
        const Formatted& f = *FindFormatted(handle->formatted, uid);
        const Graph* graph = nullptr;
        // The source of the first channel sets the size. The other sources are evaluated at that
        // size too, whatever their own.
        const Output* first = FindOutput(handle->graphs, f.shuffle.channels[0].outputUID, &graph);
        uint32_t width, height;
        OutputSize(*graph, *first, width, height);
        // A request beyond the chain is cut: 12 levels of a 256 x 64 texture become 9.
        const uint32_t levels = f.mips == 0 ? FullChain(width, height) : std::min(f.mips, FullChain(width, height));
        // For a full 4 x 4 chain this is 64 + 16 + 4 = 84 bytes in RGBA8, but 8 + 8 + 8 = 24 with
        // 8-byte blocks.
        size_t total = 0;
        for (uint32_t l = 0, w = width, h = height; l < levels; ++l, w = std::max(1u, w / 2), h = std::max(1u, h / 2))
            total += LevelBytes(f.format, w, h);
        // One buffer holds the levels back to back, largest first. It is not freed here;
        // `result.pixels` passes it on to the output callback.
        uint8_t* pixels = static_cast<uint8_t*>(handle->context->allocate(handle->context->user, total, 16));
        if (pixels == nullptr)
            return kErrorOutOfMemory;
        // A single level of format 0 is shuffled straight into the delivered buffer.
        const bool direct = f.format == kKitFormatRGBA8 && levels == 1;
        std::vector<uint8_t> level(direct ? 0 : size_t(width) * height * 4);
        uint8_t* shuffled = direct ? pixels : level.data();
        // The sources are evaluated a band of rows at a time, so that the floats stay in the
        // processor's cache until they are shuffled into bytes.
        uint32_t distinct[4];
        int sourceOf[4];
        int sourceCount = 0;
        // Channels with the same source share one evaluation. Sources 7, 7, 7, 9 give `distinct`
        // 7, 9 and `sourceOf` 0, 0, 0, 1.
        for (int c = 0; c < 4; ++c)
        {
            const uint32_t uid = f.shuffle.channels[c].outputUID;
            sourceOf[c] = -1;
            for (int k = 0; k < sourceCount; ++k)
                if (distinct[k] == uid)
                    sourceOf[c] = k;
            if (sourceOf[c] < 0)
            {
                distinct[sourceCount] = uid;
                sourceOf[c] = sourceCount++;
            }
        }
        // True when the shuffle would change nothing, so whole bands can be converted at once.
        // Comparing floats exactly is right here: a range that is only nearly 0 to 1 takes the
        // general path.
        const bool identity = sourceCount == 1 && f.shuffle.channels[0].channel == 0 && f.shuffle.channels[1].channel == 1 &&
                              f.shuffle.channels[2].channel == 2 && f.shuffle.channels[3].channel == 3 && f.shuffle.channels[0].rangeFrom == 0.0f &&
                              f.shuffle.channels[1].rangeFrom == 0.0f && f.shuffle.channels[2].rangeFrom == 0.0f && f.shuffle.channels[3].rangeFrom == 0.0f &&
                              f.shuffle.channels[0].rangeTo == 1.0f && f.shuffle.channels[1].rangeTo == 1.0f && f.shuffle.channels[2].rangeTo == 1.0f &&
                              f.shuffle.channels[3].rangeTo == 1.0f;
        // About 16384 pixels, or 256 KiB of floats per node: 64 rows at a width of 256, 4 rows at
        // 4096.
        const uint32_t band = std::max(1u, 16384u / width);
        std::vector<std::vector<float>> bandValues[4];
        const float* bandSource[4] = {nullptr, nullptr, nullptr, nullptr};
        // A noise output needs no other node: its bytes are written in the pass that computes it.
        const Graph* noiseGraph = nullptr;
        const Output* noiseOutput = identity ? FindOutput(handle->graphs, distinct[0], &noiseGraph) : nullptr;
        const bool noise = noiseOutput != nullptr && noiseGraph->nodes[noiseOutput->node].kind == kNodeNoise;
        // Writes the full height at once, which is why the band loop is skipped for noise.
        if (noise)
            NoiseRows(*noiseGraph, noiseGraph->nodes[noiseOutput->node], width, height, 0, height, shuffled);
        for (uint32_t y0 = 0; y0 < height && !noise; y0 += band)
        {
            const uint32_t y1 = std::min(height, y0 + band);
            uint8_t* out = shuffled + size_t(y0) * width * 4;
            const size_t count = size_t(y1 - y0) * width;
            for (int k = 0; k < sourceCount; ++k)
            {
                const Graph* owner = nullptr;
                const Output* source = FindOutput(handle->graphs, distinct[k], &owner);
                // Every node kind was checked when the data was read: this evaluation cannot fail.
                Evaluate(*owner, *source, width, height, y0, y1, bandValues[k]);
                // Taken after Evaluate, which may move the buffer when it sizes it.
                bandSource[k] = bandValues[k][source->node].data();
            }
            if (identity)
                ToBytes(bandSource[0], out, count * 4);
            else
                for (int c = 0; c < 4; ++c)
                {
                    const ChannelEntry& entry = f.shuffle.channels[c];
                    const float* in = bandSource[sourceOf[c]] + entry.channel;
                    // Maps 0..1 onto from..to. A range of 1 to 0 inverts, turning 0.25 into 0.75,
                    // and equal ends give a constant, such as an opaque alpha.
                    const float from = entry.rangeFrom, span = entry.rangeTo - entry.rangeFrom;
                    for (size_t p = 0; p < count; ++p)
                        out[p * 4 + c] = ToByte(from + in[p * 4] * span);
                }
        }
        if (!direct)
        {
            uint8_t* at = pixels;
            uint32_t w = width, h = height;
            for (uint32_t l = 0; l < levels; ++l)
            {
                // The next level is averaged from the unencoded bytes in `level`, so the losses of
                // block encoding do not add up along the chain.
                EncodeLevel(f.format, level.data(), w, h, at);
                at += LevelBytes(f.format, w, h);
                if (l + 1 == levels)
                    break;
                // The next level by a 2 x 2 box (a side of 1 stays).
                const uint32_t nw = std::max(1u, w / 2), nh = std::max(1u, h / 2);
                std::vector<uint8_t> next(size_t(nw) * nh * 4);
                for (uint32_t y = 0; y < nh; ++y)
                    for (uint32_t x = 0; x < nw; ++x)
                        for (int c = 0; c < 4; ++c)
                        {
                            // A side of 1 clamps both samples to the same texel. An odd side is
                            // halved rounding down, so of 5 columns the last does not contribute.
                            const uint32_t x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
                            const uint32_t y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
                            const uint32_t sum = level[(size_t(y0) * w + x0) * 4 + c] + level[(size_t(y0) * w + x1) * 4 + c] +
                                                 level[(size_t(y1) * w + x0) * 4 + c] + level[(size_t(y1) * w + x1) * 4 + c];
                            // Adding 2 rounds to nearest: 10, 11, 11, 11 sum to 43, and 45 / 4
                            // gives 11.
                            next[(size_t(y) * nw + x) * 4 + c] = static_cast<uint8_t>((sum + 2) / 4);
                        }
                level.swap(next);
                w = nw;
                h = nh;
            }
        }
        OutputResult result;
        result.uid = uid;
        result.width = static_cast<uint16_t>(width);
        result.height = static_cast<uint16_t>(height);
        result.format[0] = static_cast<uint8_t>(f.format);
        // Bytes per pixel for RGBA8, per 4 x 4 block otherwise.
        result.format[1] = static_cast<uint8_t>(f.format == kKitFormatRGBA8 ? 4 : (f.format == kKitFormatBlock16 ? 16 : 8));
        // A requested full chain is reported as 0, not as its length; an explicit request is
        // reported as the count actually delivered.
        result.mipCount = static_cast<uint8_t>(f.mips == 0 ? 0 : levels);
        result.pixels = pixels;
        result.size = total;
        if (handle->context->output != nullptr)
            handle->context->output(handle->context->user, handle, result);
    }
    return kOk;
}

// Drops the queued outputs without rendering them. Input values stay.
int HandleFlush(Handle* handle)
{
    if (handle == nullptr)
        return kErrorInvalidArgument;
    handle->pending.clear();
    return kOk;
}

int HandleSetHardwareResources(Handle* handle, uint32_t, const uint8_t* record, const void*, uint32_t)
{
    if (handle == nullptr || record == nullptr)
        return kErrorInvalidArgument;
    // The record must hold kHardwareResourcesSize bytes. The budget is the 8 bytes at offset 72,
    // copied by memcpy because the byte record need not be aligned for a 64-bit read.
    std::memcpy(handle->hardware, record, kHardwareResourcesSize);
    std::memcpy(&handle->budget, record + 72, 8);
    return kOk;
}

// Gives 0 for a null handle and also before any record has been set.
uint64_t HandleGetMemoryBudget(const Handle* handle)
{
    return handle != nullptr ? handle->budget : 0;
}

int HandleRelease(Handle* handle)
{
    delete handle;
    return kOk;
}

// Runs the same full parse as LinkerHandlePushAssemblyMemory and drops the result, so both accept
// the same bytes.
int CheckAssembly(const uint8_t* bytes, size_t length)
{
    std::vector<Graph> graphs;
    return ReadAssembly(bytes, length, graphs);
}
}  // namespace ProceduralGraphs
