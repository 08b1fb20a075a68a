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
struct BakedProgramRecord
{
    uint32_t type;  // GPU program type: 5 "gles ", 4 "gles3 "
    std::vector<std::string> keywords;
    std::string program;  // the whole GLSL text for the vertex stage; empty for the fragment stage
    // (source channel, target slot) pairs; none: the device binds the position alone.
    std::vector<std::pair<uint32_t, uint32_t>> bindings;
};

std::vector<uint8_t> MakeGpuProgramRecord(const BakedProgramRecord& record);
// Count, then (offset, size) of each record from the blob's start, then the records.
std::vector<uint8_t> MakeShaderBlob(const std::vector<BakedProgramRecord>& records);

// Parses the text as every graphics API would (all blocks kept). False with
// "<file>:<line>: error: <message>" lines in message when it has errors or names a program index
// outside a blob of recordCount records. name receives the shader's declared name.
bool CheckShaderText(const std::string& file, const std::string& text, size_t recordCount, std::string& name, std::string& message);

// The shader's stored fields: its text fields, "decompressedSize", the blob as one LZ4 block,
// the dependencies and the baked flag.
void WriteBakedShader(StreamedWriteTransfer& transfer, Shader& shader, const std::vector<uint8_t>& blob);
