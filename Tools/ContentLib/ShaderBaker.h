#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Shader;
class StreamedWriteTransfer;

// Baked shaders as the content tools write them: the stored program records of a shader, the
// blob that holds them, the check of a shader text against its blob, and the shader's stored
// fields with that blob (the class's own writer stores none).
struct BakedValueParameter
{
    std::string name;
    uint32_t type;  // 0 float, 1 integer, 2 bool, 3 half
    uint32_t rows, columns;
    bool matrix;
    uint32_t location;  // byte offset in its constant buffer
};
struct BakedConstantBuffer
{
    std::string name;
    uint32_t size;
    std::vector<BakedValueParameter> parameters;
};
struct BakedBinding
{
    std::string name;
    uint32_t kind, index, extra;  // kind 0 texture: extra = dimension | sampler << 8 (0xFFFFFF none)
};
struct BakedProgramRecord
{
    uint32_t type;  // GPU program type: 5 "gles ", 4 "gles3 ", 23 and 24 "metal "
    std::vector<std::string> keywords;
    // GLES: the whole GLSL text for the vertex stage, empty for the fragment stage; Metal: the
    // stage's own text.
    std::string program;
    // (source channel, target slot) pairs; none: the device binds the position alone.
    std::vector<std::pair<uint32_t, uint32_t>> bindings;
    // Stored as given: the first entry holds the parameters outside any constant buffer.
    std::vector<BakedConstantBuffer> constantBuffers = {};
    std::vector<BakedBinding> resources = {};
};

std::vector<uint8_t> MakeGpuProgramRecord(const BakedProgramRecord& record);
// The "metal " record (type 23 vertex, 24 fragment) of a stage's text in the shading-language
// subset: the text as the program; the vertex inputs (named position, normal, color, texcoord0-3,
// tangent) bound from their channels to targets 12 + n; the members of [[buffer(0)]] as its
// constant buffer (built-in matrices by their names); textures with their samplers. False with
// "<file>:<line>: error: <text>" lines for text outside the subset or inputs the engine cannot feed.
bool MakeMetalProgramRecord(bool vertex, const std::vector<std::string>& keywords, const std::string& file, const std::string& text,
                            BakedProgramRecord& record, std::string& message);
// Count, then (offset, size) of each record from the blob's start, then the records.
std::vector<uint8_t> MakeShaderBlob(const std::vector<BakedProgramRecord>& records);

// Parses the text as every graphics API would (all blocks kept). False with
// "<file>:<line>: error: <message>" lines in message when it has errors or names a program index
// outside a blob of recordCount records. name receives the shader's declared name.
bool CheckShaderText(const std::string& file, const std::string& text, size_t recordCount, std::string& name, std::string& message);

// The shader's stored fields: its text fields, "decompressedSize", the blob as one LZ4 block,
// the dependencies and the baked flag.
void WriteBakedShader(StreamedWriteTransfer& transfer, Shader& shader, const std::vector<uint8_t>& blob);
