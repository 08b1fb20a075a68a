// Shader texts: the whole parse of a 64 KiB text (scanner, grammar and its records) beside the
// scanner alone over the same text, and the compilation of the sample shader on the recording
// device (parse, conversion, programs). Set-up is outside the timed loops; the ratio is of the
// medians.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Benchmarks/Common/RatioReport.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Allocator/StackAllocator.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Graphics/FastPropertyName.h"
#include "Runtime/Shaders/Parser/ShaderParserInternal.h"
#include "Runtime/Shaders/ShaderConversion.h"
#include "Runtime/Shaders/ShaderParser.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Core/MainThread.h"
#include "Tests/Graphics/RecordingGfxDevice.h"
#include "ShaderGrammar.hpp"

namespace
{
// Built on the first call, which main makes only after the memory manager and the recording
// graphics are set up. A namespace-scope object would be constructed before main.
RecordingGfxDevice& RecordingDevice()
{
    static RecordingGfxDevice device(kRendererOpenGLES3);
    return device;
}

// Subshaders of a pass each, with state commands, a property list and sub-programs, to 64 KiB.
std::string LargeText()
{
    // Eighty properties come first, a colour and a texture for each of the 40 indices.
    std::string text = "Shader \"Bench/Large\" {\n Properties {\n";
    for (int i = 0; i < 40; ++i)
        text += "  [HDR] _Color" + std::to_string(i) + " (\"Colour\", Color) = (1, 0.5, 0.25, 1)\n  _Tex" + std::to_string(i) +
                " (\"Texture\", 2D) = \"white\" { }\n";
    text += " }\n";
    // Stopping 1,024 bytes short leaves room for the last subshader: each block is roughly 510
    // bytes and the closing lines add under 20, so the text ends just below 64 KiB, with a little
    // over a hundred subshaders. A block that grows past that margin would overshoot the size.
    for (int i = 0; text.size() < 65536 - 1024; ++i)
    {
        text += " SubShader { Tags { \"Queue\"=\"Geometry\" \"RenderType\"=\"Opaque\" } LOD " + std::to_string(100 + i) + "\n";
        text += "  Pass { Name \"P" + std::to_string(i) + "\" Blend SrcAlpha OneMinusSrcAlpha ZWrite Off Cull Back ZTest LEqual ColorMask RGB\n";
        text += "   Stencil { Ref [_Ref] Comp Always Pass Replace }\n";
        text += "   Program \"vp\" { SubProgram \"gles3 \" { Keywords { \"_EMISSION\" } Bind \"vertex\" vertex GpuProgramIndex " +
                std::to_string(i) + "\n    Vector 0 [_Color] Matrix 4 [_Object2World] Float 20 [_Cutoff] SetTexture 0 [_MainTex] 2D 0 } }\n";
        text += "   Program \"fp\" { SubProgram \"gles3 \" { \"// fragment text of the pass\" } }\n  }\n }\n";
    }
    text += " Fallback Off\n}\n";
    return text;
}

// Kept for the whole run, so the text is built once, before the timed turns begin.
const std::string& Large()
{
    static const std::string text = LargeText();
    return text;
}

// The two vertex variants differ by the _EMISSION keyword, and the blend factors come from
// properties. In a raw literal each \n stays a backslash and an n, so the scanner meets the escape
// itself.
const char* const kSample = R"(Shader "Sample/Unlit Color" {
    Properties {
        _Color ("Color", Color) = (1, 0.5, 0.25, 1)
        _EmissionColor ("Emission", Color) = (0, 1, 0, 1)
        [HideInInspector] _SrcBlend ("Src", Float) = 1
        [HideInInspector] _DstBlend ("Dst", Float) = 0
    }
    SubShader {
        Tags { "Queue"="Geometry" }
        Pass {
            Blend [_SrcBlend] [_DstBlend]
            Program "vp" {
                SubProgram "gles3 " { "#ifdef VERTEX\nvoid main() {}\n#endif\n" Vector 0 [_Color] }
                SubProgram "gles3 " { Keywords { "_EMISSION" } "#ifdef VERTEX\nvoid main() {}\n#endif\n" Vector 0 [_EmissionColor] }
            }
            Program "fp" { SubProgram "gles3 " { "" } }
        }
    }
})";

// The caller owns the parsed records, so freeing them is part of the measured parse.
bool ParseOnce(const std::string& text)
{
    VozoreVar::ShaderErrors errors;
    ParserShader* parsed = ParseShaderText(text.data(), text.size(), kShaderApiGLES3, errors);
    delete parsed;
    return parsed != nullptr;
}

int ScanOnce(const std::string& text, VozoreVar::ShaderErrors& errors)
{
    StackAllocator strings(0x8000, "ALLOC_TEMP_STRINGS");
    // The scanner takes its error list and string allocator from this global context, so both are
    // set before the scan begins.
    gShaderParse.errors = &errors;
    gShaderParse.strings = &strings;
    BeginShaderTextScan(text.data(), text.size());
    int count = 0;
    // Token 0 ends the text and is not counted.
    for (int token; (token = NextShaderToken()) != 0; ++count)
        // Texts go back to the allocator, as the parser returns them.
        if (token == SHADER_TOK_STRING || token == SHADER_TOK_IDENT || token == SHADER_TOK_BRACKETED)
            FreeShaderTempString(gShaderTokenValue.text);
    EndShaderTextScan();
    // The context still points at this function's allocator, which dies on return; blanking it
    // leaves no dangling pointer behind.
    gShaderParse = ShaderParseContext();
    return count;
}

// The parse and the scanner alone take turns inside one run, one of each per iteration, so both
// meet the same machine.
void BM_ParseBesideScan64K(benchmark::State& state)
{
    const std::string& text = Large();
    VozoreVar::ShaderErrors errors;
    bool parsed = true;
    std::vector<double> wall[2];
    BenchRatios::TakeTurns(
        state, wall, nullptr, [](int) {},
        [&](int side) {
            // ParseOnce stands left of the && so that it runs even after a failed turn; the other
            // way round, later parses would be skipped and timed as nothing.
            if (side == 0)
                parsed = ParseOnce(text) && parsed;
            else
                benchmark::DoNotOptimize(ScanOnce(text, errors));
        });
    if (!parsed)
        state.SkipWithError("the text does not parse");
    // In the order of the side numbers, 0 for the parse and 1 for the scan. With the unit they
    // name the counters parse_us and scan_us that main asks for; 1e6 turns seconds into
    // microseconds, so 0.0005 s shows as 500.
    static const char* const kSides[2] = {"parse", "scan"};
    BenchRatios::SetSideCounters(state, wall, nullptr, kSides, "us", 1e6);
    // Doubled because each iteration goes through the text twice, once per side.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 2 * text.size()));
}

void BM_CompileSampleShader(benchmark::State& state)
{
    for (auto _ : state)
    {
        VozoreVar::ShaderErrors errors;
        ParserShader* parsed = nullptr;
        std::vector<int32_t> dependencies;
        VozoreVar::RuntimeShader* runtime = CompileShaderText(kSample, std::strlen(kSample), dependencies, false, parsed, errors, kShaderApiGLES3, nullptr);
        if (runtime == nullptr)
            state.SkipWithError("the sample does not compile");
        delete runtime;
        delete parsed;
        // The device records every call it gets, so without this the array would grow with each
        // compilation.
        RecordingDevice().calls.clear();
    }
}

// 400 pairs a repetition, whatever the minimum time asked.
BENCHMARK(BM_ParseBesideScan64K)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(400);
BENCHMARK(BM_CompileSampleShader)->Unit(benchmark::kMicrosecond)->UseRealTime();
}

int main(int argc, char** argv)
{
    SetCurrentThreadAsMainThread();
    InitializeMainThreadMemory();
    InstallRecordingGraphics();
    RecordingGfxDevice& device = RecordingDevice();
    GetGraphicsCaps().gles.level = 2;
    // The same string the sub-programs of both texts carry, trailing blank included; change them
    // together.
    GetGraphicsCaps().gles.shaderAPINames[0] = "gles3 ";
    GetGraphicsCaps().gles.shaderAPINameCount = 1;
    SetGfxDevice(&device);
    SetRealGfxDevice(&device);
    InitPropertyNameTable();
    VozoreVar::InitVozoreVar();
    CreateGlobalShaderState();
    // Both sides name one benchmark, so the ratio comes from its two counters: 300 us of parsing
    // over 200 us of scanning gives 1.5, within the bound. The sample's compilation has no ratio
    // and only reports its time.
    return BenchRatios::RunAndPrintRatios(
        argc, argv, {{"ParseShaderText / scanner alone (64 KiB text)", "BM_ParseBesideScan64K", "BM_ParseBesideScan64K", "<= 2.0",
                             "parse_us", "scan_us"}});
}
