#pragma once
// Shaders read as a file's stored form: a text with "GpuProgramIndex" blocks and a blob of
// program records (one LZ4 block of literals), as the content tool writes them. The sky shaders
// of the skybox tests are made this way.
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Graphics/GpuProgram.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderProgramBlob.h"
#include "Tests/Serialize/ObjectStreamTestSupport.h"

namespace stored_shader
{
inline void Word(Bytes& out, uint32_t w)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(w >> (8 * i)));
}
inline void String(Bytes& out, const std::string& s)
{
    Word(out, static_cast<uint32_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
    while (out.size() % 4 != 0)
        out.push_back(0);
}
// A program record without keywords: the whole GLSL text for the vertex stage, empty for the
// fragment; optionally channel bindings (source channel, target slot).
inline Bytes Record(int type, const std::string& program, const std::vector<std::pair<uint32_t, uint32_t>>& bindings = {})
{
    Bytes r;
    for (uint32_t w : {kGpuProgramBlobMagic, static_cast<uint32_t>(type), 0u, 0u, 0u, 0u})
        Word(r, w);
    String(r, program);
    Word(r, 0);
    Word(r, static_cast<uint32_t>(bindings.size()));
    for (const auto& b : bindings)
    {
        Word(r, b.first);
        Word(r, b.second);
    }
    Word(r, 0);
    Word(r, 0);
    return r;
}
// The blob of those records: their count, an offset and size each, then the records.
inline Bytes Blob(const std::vector<Bytes>& records)
{
    Bytes blob;
    Word(blob, static_cast<uint32_t>(records.size()));
    uint32_t offset = 4 + 8 * static_cast<uint32_t>(records.size());
    for (const Bytes& r : records)
    {
        Word(blob, offset);
        Word(blob, static_cast<uint32_t>(r.size()));
        offset += static_cast<uint32_t>(r.size());
    }
    for (const Bytes& r : records)
        blob.insert(blob.end(), r.begin(), r.end());
    return blob;
}
}  // namespace stored_shader

// The shader of that text whose program indices name records of the blob, loaded like a file's.
inline Shader* LoadStoredShader(const std::string& text, const Bytes& blob)
{
    using stored_shader::String;
    using stored_shader::Word;
    Bytes block{0xF0};
    size_t rest = blob.size() - 15;
    for (; rest >= 255; rest -= 255)
        block.push_back(255);
    block.push_back(static_cast<uint8_t>(rest));
    block.insert(block.end(), blob.begin(), blob.end());
    Bytes stored;
    String(stored, "");
    String(stored, text);
    String(stored, "");
    Word(stored, static_cast<uint32_t>(blob.size()));
    Word(stored, static_cast<uint32_t>(block.size()));
    stored.insert(stored.end(), block.begin(), block.end());
    while (stored.size() % 4 != 0)
        stored.push_back(0);
    Word(stored, 0);
    Word(stored, 1);
    Shader* shader = NewObjectWithInstanceID<Shader>(kMemShader);
    ReadObjectStream<StreamedReadTransfer>(*shader, stored);
    shader->PrepareAfterLoad();
    shader->OnAfterLoad(0);
    return shader;
}

// One subshader, one pass per fragment expression (each with the light mode of the same index
// when given), programs in the current renderer's dialect.
inline Shader* LoadSkyShader(const std::vector<std::string>& fragments, const std::vector<std::string>& lightModes = {})
{
    using stored_shader::Word;
    int type = kShaderGpuProgramGLES3;
    const char* head = "#version 300 es\n#define VIN in\n#define FRAG_COLOR fragColor\nprecision highp float;\n#ifdef FRAGMENT\nout vec4 fragColor;\n#endif\n";
    if (GetCurrentRendererKind() == kRendererOpenGLES2)
    {
        type = kShaderGpuProgramGLES;
        head = "#version 100\n#define VIN attribute\n#define FRAG_COLOR gl_FragColor\nprecision highp float;\n";
    }
    else if (GetCurrentRendererKind() == kRendererOpenGLCore)
    {
        type = kShaderGpuProgramGLCore32;
        head = "#version 330\n#define VIN in\n#define FRAG_COLOR fragColor\n#ifdef FRAGMENT\nout vec4 fragColor;\n#endif\n";
    }
    std::string text = "Shader \"Test/Sky\" { SubShader {";
    std::vector<Bytes> records;
    for (size_t i = 0; i < fragments.size(); ++i)
    {
        const std::string& fragment = fragments[i];
        std::string stages[2];
        for (int stage = 0; stage < 2; ++stage)
            for (const char* api : {"gles ", "gles3 ", "glcore "})
                stages[stage] += std::string("SubProgram \"") + api + "\" { GpuProgramIndex " + std::to_string(records.size() + stage) + " } ";
        const std::string glsl = std::string(head) +
                                 "uniform mat4 glstate_matrix_mvp;\nuniform vec4 _LightColor0;\n"
                                 "#ifdef VERTEX\nVIN vec4 in_POSITION0;\n"
                                 "void main() { gl_Position = glstate_matrix_mvp * vec4(in_POSITION0.xyz, 1.0); }\n#endif\n"
                                 "#ifdef FRAGMENT\nvoid main() { FRAG_COLOR = " + fragment + "; }\n#endif\n";
        records.push_back(stored_shader::Record(type, glsl));
        records.push_back(stored_shader::Record(type, std::string()));
        text += " Pass { Cull Off ZWrite Off\n";
        if (i < lightModes.size() && !lightModes[i].empty())
            text += "Tags { \"LightMode\" = \"" + lightModes[i] + "\" }\n";
        text += "Program \"vp\" { " + stages[0] + "}\nProgram \"fp\" { " + stages[1] + "}\n}";
    }
    text += " } }";
    return LoadStoredShader(text, stored_shader::Blob(records));
}
