#include "Tools/ContentLib/ShaderBaker.h"

#include <memory>

#include "Runtime/Compression/Compression.h"
#include "Runtime/Serialize/TransferStreams.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderParser.h"
#include "Runtime/Shaders/ShaderProgramBlob.h"
#include "Runtime/Utilities/Word.h"

namespace
{
void Word(std::vector<uint8_t>& out, uint32_t w)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(w >> (8 * i)));
}

void Text(std::vector<uint8_t>& out, const std::string& s)
{
    Word(out, static_cast<uint32_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
    while (out.size() % 4 != 0)
        out.push_back(0);
}
}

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
    Word(out, 0);  // constant buffers
    Word(out, 0);  // bindings
    return out;
}

std::vector<uint8_t> MakeShaderBlob(const std::vector<BakedProgramRecord>& records)
{
    std::vector<std::vector<uint8_t>> made;
    for (const BakedProgramRecord& r : records)
        made.push_back(MakeGpuProgramRecord(r));
    std::vector<uint8_t> blob;
    Word(blob, static_cast<uint32_t>(made.size()));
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
    if (parsed == nullptr || !message.empty())
        return false;
    name = parsed->name;
    for (const ParserSubShader* sub : parsed->subShaders)
        for (const VozoreVar::ParserBasePass* base : sub->passes)
        {
            if (base->GetKind() != 0)
                continue;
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
        uint32_t size = compressor.GetMaxCompressedSize(static_cast<uint32_t>(blob.size()));
        compressed.resize(size);
        if (!compressor.Compress(blob.data(), static_cast<uint32_t>(blob.size()), compressed.data(), &size, 0))
            size = 0;
        compressed.resize(size);
    }
    uint32_t decompressedSize = compressed.empty() ? 0 : static_cast<uint32_t>(blob.size());
    transfer.Transfer(decompressedSize, "decompressedSize");
    transfer.Transfer(compressed, "m_SubProgramBlob");
    transfer.Align();
    transfer.Transfer(shader.GetDependencies(), "m_Dependencies");
    bool baked = true;
    transfer.Transfer(baked, "m_ShaderIsBaked");
    transfer.Align();
}
