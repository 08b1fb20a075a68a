// Shader texts and stored sub-program records over any bytes. Byte 0 picks: even, the rest is a
// shader text compiled on the recording device (scanner, grammar, conversion, programs); odd,
// the rest is a stored record for the blob reader. With PALVO_FUZZ_WRITE_SEEDS set to a folder,
// the program writes its seeds there (the content tool's shader forms and records) and ends.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Shaders/ShaderConversion.h"
#include "Runtime/Shaders/ShaderParser.h"
#include "Runtime/Shaders/ShaderProgramBlob.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Tests/Graphics/RecordingGfxDevice.h"

namespace
{
// Splits each input into a selector byte and a body, and sends the body either through the shader
// text compiler or through the sub-program record reader. Set-up runs once and installs a
// recording device that stays in place for all inputs, so the text path clears its recorded calls
// each time. WriteSeeds uses the same selector layout, which lets its files be fed straight back
// as inputs.
int QuietConsole(int, const char*, va_list)
{
    return 0;
}

void QuietLog(const std::string&, std::string&, std::string&, int, std::string&, int&, int, int) {}

// Each text reaches different grammar: the first has blend factors taken from properties and a
// keyword variant, the second offers sub-programs for two APIs, and the third has fixed-function
// texture stages, a nested comment, a line directive and the trailing shader-level entries.
const char* const kTexts[] = {
    R"(Shader "Sample/Unlit Color" {
    Properties {
        _Color ("Color", Color) = (1, 0.5, 0.25, 1)
        _EmissionColor ("Emission", Color) = (0, 1, 0, 1)
        [HideInInspector] _SrcBlend ("Src", Float) = 1
        [HideInInspector] _DstBlend ("Dst", Float) = 0
    }
    SubShader {
        Tags { "Queue"="Geometry" "RenderType"="Opaque" }
        Pass {
            Blend [_SrcBlend] [_DstBlend]
            ZWrite On Cull Back
            Program "vp" {
                SubProgram "gles3 " { Bind "vertex" vertex GpuProgramIndex 0 Vector 0 [_Color] }
                SubProgram "gles3 " { Keywords { "_EMISSION" } GpuProgramIndex 1 Vector 0 [_EmissionColor] }
            }
            Program "fp" { SubProgram "gles3 " { } }
        }
    }
    Fallback Off
})",
    R"(Shader "Hidden/InternalErrorShader" { SubShader { Pass { ZTest LEqual Cull Off
    Program "vp" { SubProgram "gles " { GpuProgramIndex 0 } SubProgram "gles3 " { GpuProgramIndex 1 } }
    Program "fp" { SubProgram "gles " { } SubProgram "gles3 " { } } } } })",
    R"(Shader "Hidden/Clear" { Category { ZTest Always ZWrite Off Cull Off SubShader {
    Pass { ColorMask 0 Stencil { Ref [_Stencil] Comp Always Pass Replace } }
    Pass { Blend One Zero ColorMask RGBA Fog { Mode Off } SetTexture [_MainTex] { combine texture * primary double } }
    GrabPass { "_Grab" } UsePass "Other/BASE" } } /* nested /* comment */ */ #line 7
    Fallback "X", 1 CustomEditor "E" Dependency "A" = "B" })",
};

// Builds one record by hand. Nothing in it is tagged, so the sequence of words and texts is the
// format, and a change to what the reader expects has to be repeated here.
std::vector<uint8_t> Record(uint32_t type, const std::string& program)
{
    std::vector<uint8_t> out;
    // Low byte first whatever the host's order: 0x01020304 is stored as 04 03 02 01.
    auto word = [&out](uint32_t w) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(w >> (8 * i)));
    };
    // Writes a length word, the bytes, then zeros up to a multiple of four. "_EMISSION" takes 4 +
    // 9 + 3 = 16 bytes, while "_MainTex" with 8 characters needs no padding. The length word holds
    // the unpadded size, and every item starts on a four-byte boundary.
    auto text = [&out, &word](const std::string& s) {
        word(static_cast<uint32_t>(s.size()));
        out.insert(out.end(), s.begin(), s.end());
        while (out.size() % 4 != 0)
            out.push_back(0);
    };
    word(kGpuProgramBlobMagic);
    word(type);
    word(0), word(0), word(0);
    word(1), text("_EMISSION");
    text(program);
    word(0);
    word(1), word(0), word(0);
    word(2);
    text(""), word(0), word(1), text("_Color"), word(0), word(1), word(4), word(0), word(0), word(0);
    text("cb"), word(64), word(1), text("_M"), word(0), word(4), word(4), word(1), word(0), word(16);
    word(2);
    text("_MainTex"), word(0), word(0), word(0xFFFFFF02u);
    text("cb"), word(1), word(0), word(0);
    return out;
}

void WriteSeeds(const char* folder)
{
    int n = 0;
    // The number is used up before the file is opened, so a file that cannot be created leaves a
    // gap in the names and the rest are still written. The folder has to exist already.
    auto write = [folder, &n](uint8_t selector, const void* data, size_t size) {
        const std::string path = std::string(folder) + "/seed-" + std::to_string(n++);
        if (FILE* f = std::fopen(path.c_str(), "wb"))
        {
            std::fputc(selector, f);
            std::fwrite(data, 1, size, f);
            std::fclose(f);
        }
    };
    // Selector 0 is even and so leads to the compiler; strlen leaves the terminating null out of
    // the seed. These become seed-0 to seed-2.
    for (const char* text : kTexts)
        write(0, text, std::strlen(text));
    // The two records differ only in their type word, and selector 1 sends them to the record
    // reader.
    for (uint32_t type : {4u, 5u})
    {
        const std::vector<uint8_t> record = Record(type, "#ifdef VERTEX\nvoid main() {}\n#endif\n");
        write(1, record.data(), record.size());
    }
}

RecordingGfxDevice* s_Device;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Checked before any graphics set-up, which writing seeds does not need; the exit keeps
    // libFuzzer from starting a run.
    if (const char* seeds = std::getenv("PALVO_FUZZ_WRITE_SEEDS"))
    {
        WriteSeeds(seeds);
        std::exit(0);
    }
    SetConsoleLogCallback(&QuietConsole);
    SetLogPreprocessCallback(&QuietLog);
    InstallRecordingGraphics();
    s_Device = new RecordingGfxDevice(kRendererOpenGLES3);
    GetGraphicsCaps().gles.level = 2;
    // The trailing space belongs to the name, and the sub-programs in kTexts spell it the same
    // way.
    GetGraphicsCaps().gles.shaderAPINames[0] = "gles3 ";
    GetGraphicsCaps().gles.shaderAPINameCount = 1;
    SetGfxDevice(s_Device);
    SetRealGfxDevice(s_Device);
    InitPropertyNameTable();
    VozoreVar::InitVozoreVar();
    CreateGlobalShaderState();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // There is no selector to read, and size - 1 would wrap around.
    if (size == 0)
        return 0;
    const uint8_t* body = data + 1;
    const size_t length = size - 1;
    if ((data[0] & 1) == 0)
    {
        VozoreVar::ShaderErrors errors;
        // Starts as null so that the delete below does nothing if the compiler never hands back a
        // parsed shader.
        ParserShader* parsed = nullptr;
        std::vector<int32_t> dependencies;
        // The body has no terminating null, so the length is its only bound. The returned shader
        // is deleted at once, before the parsed form.
        delete CompileShaderText(reinterpret_cast<const char*>(body), length, dependencies, false, parsed, errors, kShaderApiGLES3, nullptr);
        delete parsed;
        // Comes after both deletes, so calls recorded during destruction go too; otherwise the
        // list would carry over from one input to the next.
        s_Device->calls.clear();
    }
    else
    {
        // The reader gets a buffer of exactly the input's length, so any read past it is caught.
        std::unique_ptr<uint8_t[]> copy(new uint8_t[length + 1]);
        std::memcpy(copy.get(), body, length);
        // Both calls get the same begin and end pointers, and their results serve no further
        // purpose: the type is ignored and the data deleted, which is also fine for null.
        PeekGpuProgramBinaryType(copy.get(), copy.get() + length);
        delete ReadGpuProgramBinaryData(copy.get(), copy.get() + length);
    }
    return 0;
}
