/*
 * Turns shader programs into the bytes a baked shader stores. Text and Word append to a byte
 * vector; MakeGpuProgramRecord lays out one program with them, and MakeShaderBlob joins the
 * programs behind an offset table, which WriteBakedShader compresses and writes among the shader's
 * fields. For Metal, MakeMetalProgramRecord first fills the record from reflection of the source
 * text. A record's position in the vector given to MakeShaderBlob is the index a shader text
 * refers to, and CheckShaderText tests that range. The functions share no state beyond their
 * arguments.
 */
#include "Tools/ContentLib/ShaderBaker.h"

#include <cstdlib>
#include <memory>

#include "Platform/Metal/PlatformMetal.h"
#include "Runtime/Compression/Compression.h"
#include "Runtime/BaseClasses/TransferStreams.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderParser.h"
#include "Runtime/Shaders/ShaderProgramBlob.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// A vertex input of a Metal text names the mesh channel that feeds it.
int MetalInputChannel(const std::string& name)
{
    // The position in this list is the channel number stored in the record, so the order is part
    // of the format: "tangent" gives 7, and "texcoord" and "texcoord0" both give 3.
    static const char* const kNames[] = {"position", "normal", "color", "texcoord", "texcoord1", "texcoord2", "texcoord3", "tangent"};
    for (int i = 0; i < 8; ++i)
        if (name == kNames[i] || (i == 3 && name == "texcoord0"))
            return i;
    return -1;
}

// Shifts put the low byte first on any host: 0x01020304 is appended as 04 03 02 01.
void Word(std::vector<uint8_t>& out, uint32_t w)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(w >> (8 * i)));
}

// The stored length leaves out the padding, so a reader has to round up: "abcde" takes 4 + 5 + 3 =
// 12 bytes, an empty string just the 4 of its length.
void Text(std::vector<uint8_t>& out, const std::string& s)
{
    Word(out, static_cast<uint32_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
    // Padding follows the size of the whole vector, not of the string, so it matches the record's
    // own layout only because each record starts in an empty vector.
    while (out.size() % 4 != 0)
        out.push_back(0);
}
}

// Nothing in the record names its fields; a reader finds them by order and by the count ahead of
// each list. Every piece is a whole number of words, so the record's size is a multiple of 4.
std::vector<uint8_t> MakeGpuProgramRecord(const BakedProgramRecord& record)
{
    std::vector<uint8_t> out;
    Word(out, kGpuProgramBlobMagic);
    Word(out, record.type);
    Word(out, 0);
    Word(out, 0);
    Word(out, 0);
    Word(out, static_cast<uint32_t>(record.keywords.size()));
    for (const std::string& keyword : record.keywords)
        Text(out, keyword);
    Text(out, record.program);
    Word(out, 0);  // extra source channels
    Word(out, static_cast<uint32_t>(record.bindings.size()));
    for (const auto& binding : record.bindings)
    {
        Word(out, binding.first);
        Word(out, binding.second);
    }
    Word(out, static_cast<uint32_t>(record.constantBuffers.size()));
    for (const BakedConstantBuffer& buffer : record.constantBuffers)
    {
        Text(out, buffer.name);
        Word(out, buffer.size);
        Word(out, static_cast<uint32_t>(buffer.parameters.size()));
        for (const BakedValueParameter& p : buffer.parameters)
        {
            Text(out, p.name);
            Word(out, p.type);
            Word(out, p.rows);
            Word(out, p.columns);
            Word(out, p.matrix ? 1 : 0);
            Word(out, 0);
            Word(out, p.location);
        }
    }
    Word(out, static_cast<uint32_t>(record.resources.size()));
    for (const BakedBinding& b : record.resources)
    {
        Text(out, b.name);
        Word(out, b.kind);
        Word(out, b.index);
        Word(out, b.extra);
    }
    return out;
}

std::vector<uint8_t> MakeShaderBlob(const std::vector<BakedProgramRecord>& records)
{
    std::vector<std::vector<uint8_t>> made;
    for (const BakedProgramRecord& r : records)
        made.push_back(MakeGpuProgramRecord(r));
    std::vector<uint8_t> blob;
    Word(blob, static_cast<uint32_t>(made.size()));
    // The first record starts after the count and the 8-byte table entries. Two records of 44 and
    // 60 bytes give the entries (20, 44) and (64, 60) in a blob of 124 bytes; no records give a
    // 4-byte blob, not an empty one.
    uint32_t offset = 4 + 8 * static_cast<uint32_t>(made.size());
    for (const std::vector<uint8_t>& r : made)
    {
        Word(blob, offset);
        Word(blob, static_cast<uint32_t>(r.size()));
        offset += static_cast<uint32_t>(r.size());
    }
    for (const std::vector<uint8_t>& r : made)
        blob.insert(blob.end(), r.begin(), r.end());
    return blob;
}

bool CheckShaderText(const std::string& file, const std::string& text, size_t recordCount, std::string& name, std::string& message)
{
    message.clear();
    VozoreVar::ShaderErrors errors;
    // The null device's kind keeps every sub-program block.
    std::unique_ptr<ParserShader> parsed(ParseShaderText(text.data(), text.size(), kShaderApiNull, errors));
    for (const auto& e : errors.GetEntries())
        if (!e.warning)
            message += FormatString("%s:%d: error: %s\n", file.c_str(), e.line, e.message.c_str());
    // A parsed shader that came with errors fails too, and name is then left as it was. Warnings
    // alone don't count.
    if (parsed == nullptr || !message.empty())
        return false;
    name = parsed->name;
    for (const ParserSubShader* sub : parsed->subShaders)
        for (const VozoreVar::ParserBasePass* base : sub->passes)
        {
            // The cast below is valid only for passes of kind 0.
            if (base->GetKind() != 0)
                continue;
            // An index of -1 is accepted and means no stored program. With 3 records, -1 to 2 pass
            // while -2 and 3 are reported; the sign is tested before the cast to size_t, which
            // would make a negative index huge.
            for (const ParserSubProgramList* list : static_cast<const VozoreVar::ParserPass*>(base)->programs)
                if (list != nullptr)
                    for (const ParserSubProgram* p : *list)
                        if (p->gpuProgramIndex < -1 || (p->gpuProgramIndex >= 0 && static_cast<size_t>(p->gpuProgramIndex) >= recordCount))
                            message += FormatString("%s:%d: error: GpuProgramIndex %d is outside the shader's %zu stored programs\n", file.c_str(),
                                                    0, p->gpuProgramIndex, recordCount);
        }
    return message.empty();
}

void WriteBakedShader(StreamedWriteTransfer& transfer, Shader& shader, const std::vector<uint8_t>& blob)
{
    static_cast<TextAsset&>(shader).Transfer(transfer);
    std::vector<uint8_t> compressed;
    if (!blob.empty())
    {
        Lz4Compressor compressor;
        // size goes in as the worst-case capacity and comes back as the bytes used, to which the
        // buffer is then trimmed.
        uint32_t size = compressor.GetMaxCompressedSize(static_cast<uint32_t>(blob.size()));
        compressed.resize(size);
        if (!compressor.Compress(blob.data(), static_cast<uint32_t>(blob.size()), compressed.data(), &size, 0))
            size = 0;
        compressed.resize(size);
    }
    // A failed compression leaves the buffer empty, so the size is stored as 0 to agree with it,
    // just as for an empty blob.
    uint32_t decompressedSize = compressed.empty() ? 0 : static_cast<uint32_t>(blob.size());
    transfer.Transfer(decompressedSize, "decompressedSize");
    transfer.Transfer(compressed, "m_SubProgramBlob");
    // The byte array can end at any length, so alignment is restored before the next field.
    transfer.Align();
    transfer.Transfer(shader.GetDependencies(), "m_Dependencies");
    bool baked = true;
    transfer.Transfer(baked, "m_ShaderIsBaked");
    transfer.Align();
}

// Stops at the first error and appends to message without clearing it. record is untouched until
// the entry function is found; a later error leaves it partly filled, so use it only when this
// returns true.
bool MakeMetalProgramRecord(bool vertex, const std::vector<std::string>& keywords, const std::string& file, const std::string& text,
                            BakedProgramRecord& record, std::string& message)
{
    auto error = [&](int line, const std::string& what) {
        message += FormatString("%s:%d: error: %s\n", file.c_str(), line, what.c_str());
        return false;
    };
    std::vector<plat::mtl::FunctionReflection> functions;
    std::string errors;
    if (!plat::mtl::ReflectMetalShadingSource(text, functions, errors))
    {
        // "<line>:<column>: error: <text>"
        const int line = std::atoi(errors.c_str());
        const size_t at = errors.find("error: ");
        return error(line, at == std::string::npos ? errors : errors.substr(at + 7));
    }
    const plat::mtl::FunctionType stage = vertex ? plat::mtl::FunctionTypeVertex : plat::mtl::FunctionTypeFragment;
    const plat::mtl::FunctionReflection* entry = nullptr;
    for (const plat::mtl::FunctionReflection& f : functions)
        if (f.name == "xlatMtlMain" && f.type == stage)
            entry = &f;
    if (entry == nullptr)
        return error(1, std::string("no ") + (vertex ? "vertex" : "fragment") + " function named 'xlatMtlMain'");
    // Replaces the whole record, so buffers and resources of an earlier use don't carry over.
    record = BakedProgramRecord{vertex ? 23u : 24u, keywords, text, {}};
    for (const plat::mtl::ShaderResourceReflection& input : entry->attributes)
    {
        // An input "texcoord1" with index 1 becomes the pair (4, 13).
        const int channel = MetalInputChannel(input.name);
        if (channel < 0)
            return error(1, "vertex input '" + input.name + "' names no mesh channel (position, normal, color, texcoord0-3, tangent)");
        // Vertex inputs are the targets from 12 on.
        record.bindings.emplace_back(static_cast<uint32_t>(channel), 12u + input.index);
    }
    // The parameters outside constant buffers (none), then the buffer the engine fills: index 0.
    record.constantBuffers.push_back(BakedConstantBuffer{std::string(), 0, {}});
    for (const plat::mtl::ShaderBufferReflection& buffer : entry->buffers)
    {
        if (buffer.index != 0)
            return error(1, "constant buffer '" + buffer.name + "' is not at [[buffer(0)]], the one the engine fills");
        BakedConstantBuffer stored{buffer.typeName, buffer.size, {}};
        for (const plat::mtl::ShaderValueReflection& m : buffer.members)
        {
            // Indexed by m.kind. ShaderValueOther has no entry here, so the test below must come
            // before the lookup.
            static const uint32_t kTypes[] = {0, 3, 1, 1, 2};  // float, half, int, uint, bool
            // Arrays, structs and matrices other than 4 x 4 keep their place but get no values.
            if (m.kind == plat::mtl::ShaderValueOther || m.arraySize > 0 || (m.columns > 1 && (m.columns != 4 || m.rows != 4)))
                continue;
            const bool matrix = m.columns > 1;
            // A vector is stored as one row: a member with 1 column and 3 rows becomes 1 row by 3
            // columns. Offsets are kept as reflected, so skipped members don't shift the others.
            stored.parameters.push_back(BakedValueParameter{m.name, kTypes[m.kind], matrix ? 4u : 1u, matrix ? 4u : m.rows, matrix, m.offset});
        }
        record.constantBuffers.push_back(std::move(stored));
    }
    for (const plat::mtl::ShaderResourceReflection& texture : entry->textures)
    {
        uint32_t sampler = 0xFFFFFFu;  // sampled through a constant sampler only
        // The first unit that pairs this texture with a non-negative sampler wins; later ones are
        // ignored.
        for (const plat::mtl::FunctionTextureUnit& unit : entry->units)
            if (unit.texture == texture.index && unit.sampler >= 0 && sampler == 0xFFFFFFu)
                sampler = static_cast<uint32_t>(unit.sampler);
        const uint32_t dimension = texture.kind == "texturecube" ? 4u : texture.kind == "texture3d" ? 3u : 2u;
        // The dimension takes the low byte and the sampler the 24 bits above: a cube texture with
        // sampler 2 gives 0x204, a 2D one without a sampler 0xFFFFFF02.
        record.resources.push_back(BakedBinding{texture.name, 0, texture.index, dimension | (sampler << 8)});
    }
    return true;
}

