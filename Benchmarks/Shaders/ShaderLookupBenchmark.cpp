// The two lookups pass application makes per draw, each beside a std::unordered_map doing the
// same work:
//   - every property of a material-sized sheet (8 floats, 8 vectors, 4 textures with their 12
//     companion vectors) found by name in its kind's range;
//   - the sub-program of a keyword set already asked for, from a program's variant cache.
// Set-up is outside the timed loops; the ratios are of the medians.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "Benchmarks/Common/RatioReport.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Graphics/GpuProgram.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Shaders/VozoreVarProgram.h"
#include "Runtime/Core/MainThread.h"

namespace
{
struct SheetFixture
{
    ShaderPropertySheet sheet;
    // Every property with its kind, in the order the lookups go.
    std::vector<std::pair<int32_t, ShaderPropertySheet::Kind>> properties;
    std::vector<int32_t> floats, vectors, textures;
    std::unordered_map<int32_t, int32_t> map;

    SheetFixture()
    {
        for (int i = 0; i < 8; ++i)
            sheet.SetFloat(FastPropertyName::FromString(("_Float" + std::to_string(i)).c_str()), static_cast<float>(i));
        for (int i = 0; i < 8; ++i)
            sheet.SetVector(FastPropertyName::FromString(("_Vector" + std::to_string(i)).c_str()), Vector4f(1, 2, 3, 4));
        for (int i = 0; i < 4; ++i)
            sheet.SetTextureScaleAndOffset(FastPropertyName::FromString(("_Texture" + std::to_string(i)).c_str()), Vector2f(1, 1), Vector2f(0, 0));
        for (int k = 0; k < ShaderPropertySheet::kKindCount; ++k)
        {
            const auto kind = static_cast<ShaderPropertySheet::Kind>(k);
            for (int i = sheet.GetKindBegin(kind); i < sheet.GetKindEnd(kind); ++i)
            {
                properties.emplace_back(sheet.GetName(i), kind);
                (kind == ShaderPropertySheet::kFloat ? floats : kind == ShaderPropertySheet::kVector ? vectors : textures).push_back(sheet.GetName(i));
                map.emplace(sheet.GetName(i), sheet.GetOffset(i));
            }
        }
    }
};

SheetFixture& Sheet()
{
    static SheetFixture fixture;
    return fixture;
}

void BM_SheetFindEveryProperty(benchmark::State& state)
{
    const SheetFixture& f = Sheet();
    for (auto _ : state)
    {
        // Each kind's find for its own properties, as the parameter code asks.
        int64_t sum = 0;
        for (int32_t name : f.floats)
            sum += f.sheet.FindFloatOffset(name);
        for (int32_t name : f.vectors)
            sum += f.sheet.FindVectorOffset(name);
        for (int32_t name : f.textures)
            sum += f.sheet.FindTextureOffset(name);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["properties"] = static_cast<double>(f.properties.size());
}

void BM_UnorderedMapFindEveryProperty(benchmark::State& state)
{
    const SheetFixture& f = Sheet();
    for (auto _ : state)
    {
        int64_t sum = 0;
        for (const auto& entry : f.properties)
            sum += f.map.find(entry.first)->second;
        benchmark::DoNotOptimize(sum);
    }
}

// Both words of a keyword set: what a map keyed by the whole set must hash.
struct BothWordsHash
{
    size_t operator()(const ShaderKeywordSet& s) const { return std::hash<uint64_t>()(s.words[0] * 0x9E3779B97F4A7C15ull ^ s.words[1]); }
};
struct BothWordsEqual
{
    bool operator()(const ShaderKeywordSet& a, const ShaderKeywordSet& b) const { return a == b; }
};

struct VariantFixture
{
    VozoreVar::Program* program;
    std::vector<ShaderKeywordSet> requests;
    std::unordered_map<ShaderKeywordSet, VozoreVar::SubProgram*, BothWordsHash, BothWordsEqual> map;

    VariantFixture() : program(PALVO_NEW(VozoreVar::Program, kMemShader, 16, kShaderStageVertex))
    {
        // Sixteen variants over the lighting and fog keywords; requests as lights and fog switch.
        for (int v = 0; v < 16; ++v)
        {
            ShaderKeywordSet keywords;
            keywords.Enable(v % 4);
            keywords.Enable(20 + v / 4);
            VozoreVar::SubProgram* s = new VozoreVar::SubProgram(kShaderGpuProgramGLES3, "x", 1, nullptr);
            s->SetKeywords(keywords);
            program->AddSubProgram(s);
        }
        for (int r = 0; r < 12; ++r)
        {
            ShaderKeywordSet request;
            request.Enable(r % 4);
            request.Enable(5 + r % 3);
            request.Enable(20 + r % 3);
            request.Enable(100);  // a material keyword in the second word
            requests.push_back(request);
            ShaderKeywordSet actual;
            int status = 0;
            map.emplace(request, program->GetSubProgram(request, actual, status));
        }
    }
};

VariantFixture& Variants()
{
    static VariantFixture fixture;
    return fixture;
}

void BM_GetSubProgramCached(benchmark::State& state)
{
    VariantFixture& f = Variants();
    for (auto _ : state)
    {
        uintptr_t sum = 0;
        for (const ShaderKeywordSet& request : f.requests)
        {
            ShaderKeywordSet actual;
            int status = 0;
            sum += reinterpret_cast<uintptr_t>(f.program->GetSubProgram(request, actual, status)) + actual.words[0];
        }
        benchmark::DoNotOptimize(sum);
    }
}

void BM_UnorderedMapSubProgram(benchmark::State& state)
{
    VariantFixture& f = Variants();
    for (auto _ : state)
    {
        uintptr_t sum = 0;
        for (const ShaderKeywordSet& request : f.requests)
        {
            ShaderKeywordSet actual = request;
            VozoreVar::SubProgram* s = f.map.find(request)->second;
            if (s != nullptr)
                actual = s->GetKeywords();
            sum += reinterpret_cast<uintptr_t>(s) + actual.words[0];
        }
        benchmark::DoNotOptimize(sum);
    }
}

BENCHMARK(BM_SheetFindEveryProperty)->Unit(benchmark::kNanosecond)->UseRealTime();
BENCHMARK(BM_UnorderedMapFindEveryProperty)->Unit(benchmark::kNanosecond)->UseRealTime();
BENCHMARK(BM_GetSubProgramCached)->Unit(benchmark::kNanosecond)->UseRealTime();
BENCHMARK(BM_UnorderedMapSubProgram)->Unit(benchmark::kNanosecond)->UseRealTime();
}

int main(int argc, char** argv)
{
    SetCurrentThreadAsMainThread();
    InitializeMainThreadMemory();
    InitPropertyNameTable();
    return BenchRatios::RunAndPrintRatios(
        argc, argv,
        {{"property sheet finds / unordered_map (8 floats, 8 vectors, 4 textures + 12 companions)", "BM_SheetFindEveryProperty",
          "BM_UnorderedMapFindEveryProperty", "<= 1.0; prescribed: each find searches its kind's range linearly, the sheet keeps no index"},
         {"cached GetSubProgram / unordered_map on both words", "BM_GetSubProgramCached", "BM_UnorderedMapSubProgram", "<= 1.0"}});
}
