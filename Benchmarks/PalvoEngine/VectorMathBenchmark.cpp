// 100,000 points through the engine API's arithmetic as a script computes it: each point rotated
// by a quaternion, crossed with an axis, normalised, its dot with the rotated point summed, the
// rotation stepped by a quaternion product, the point translated with the vector operators. The
// same loop over the engine's RotateVectorByQuat, Cross, Normalize, Dot and Quaternionf products
// beside it; the ratio of the medians is printed.
#include <benchmark/benchmark.h>

#include <vector>

#include "Benchmarks/Common/RatioReport.h"
#include "Benchmarks/Common/ScriptHostStartup.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

namespace
{
constexpr int kPoints = 100000;

struct Points
{
    std::vector<PalvoEngine_Vector3> managed;
    std::vector<Vector3f> native;
    std::vector<PalvoEngine_Vector3> managedOut;
    std::vector<Vector3f> nativeOut;
};

Points& Data()
{
    static Points points = [] {
        BenchStartup::StartScriptHost();
        Points p;
        for (int i = 0; i < kPoints; ++i)
        {
            const float x = float(i % 97) * 0.25f - 12.0f, y = float(i % 31) * 0.5f - 7.0f, z = float(i % 13) + 0.5f;
            p.managed.push_back({x, y, z});
            p.native.emplace_back(x, y, z);
        }
        p.managedOut.resize(kPoints);
        p.nativeOut.resize(kPoints);
        return p;
    }();
    return points;
}

// A small turn about a slanted axis, so the rotation keeps moving without leaving unit length far.
constexpr float kStep[4] = {0.0012f, 0.0021f, 0.0007f, 0.99999666f};

void ScriptVectorMath(benchmark::State& state)
{
    Points& p = Data();
    using namespace kovra::vm::translated;
    // Method records fetched once, as translated code does behind its per-method flag.
    const KovraMethodInfo* rotate = MethodOf(kovra::ids::kMethod_PalvoEngine_Quaternion_op_Multiply_Quaternion_Vector3);
    const KovraMethodInfo* product = MethodOf(kovra::ids::kMethod_PalvoEngine_Quaternion_op_Multiply_Quaternion_Quaternion);
    const KovraMethodInfo* cross = MethodOf(kovra::ids::kMethod_PalvoEngine_Vector3_Cross);
    const KovraMethodInfo* normalize = MethodOf(kovra::ids::kMethod_PalvoEngine_Vector3_Normalize);
    const KovraMethodInfo* dot = MethodOf(kovra::ids::kMethod_PalvoEngine_Vector3_Dot);
    const KovraMethodInfo* add = MethodOf(kovra::ids::kMethod_PalvoEngine_Vector3_op_Addition);
    const PalvoEngine_Quaternion step = {kStep[0], kStep[1], kStep[2], kStep[3]};
    const PalvoEngine_Vector3 axis = {0.0f, 1.0f, 0.0f}, offset = {1.5f, 0.0f, -2.0f};
    for (auto _ : state)
    {
        PalvoEngine_Quaternion q = {0.0f, 0.0f, 0.0f, 1.0f};
        float sum = 0.0f;
        for (int i = 0; i < kPoints; ++i)
        {
            const PalvoEngine_Vector3 r = PalvoEngine_Quaternion_op_Multiply_Quaternion_Vector3(q, p.managed[size_t(i)], rotate);
            const PalvoEngine_Vector3 n = PalvoEngine_Vector3_Normalize(PalvoEngine_Vector3_Cross(r, axis, cross), normalize);
            sum += PalvoEngine_Vector3_Dot(n, r, dot);
            q = PalvoEngine_Quaternion_op_Multiply_Quaternion_Quaternion(q, step, product);
            p.managedOut[size_t(i)] = PalvoEngine_Vector3_op_Addition(r, offset, add);
        }
        benchmark::DoNotOptimize(sum);
        benchmark::ClobberMemory();
    }
}

void EngineVectorMath(benchmark::State& state)
{
    Points& p = Data();
    const Quaternionf step(kStep[0], kStep[1], kStep[2], kStep[3]);
    const Vector3f axis(0.0f, 1.0f, 0.0f), offset(1.5f, 0.0f, -2.0f);
    for (auto _ : state)
    {
        Quaternionf q(0.0f, 0.0f, 0.0f, 1.0f);
        float sum = 0.0f;
        for (int i = 0; i < kPoints; ++i)
        {
            const Vector3f r = RotateVectorByQuat(q, p.native[size_t(i)]);
            const Vector3f n = Normalize(Cross(r, axis));
            sum += Dot(n, r);
            q = q * step;
            p.nativeOut[size_t(i)] = r + offset;
        }
        benchmark::DoNotOptimize(sum);
        benchmark::ClobberMemory();
    }
}
}  // namespace

int main(int argc, char** argv)
{
    for (auto* benchmark : {benchmark::RegisterBenchmark("ScriptVectorMath", ScriptVectorMath),
                            benchmark::RegisterBenchmark("EngineVectorMath", EngineVectorMath)})
        benchmark->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMillisecond);
    return BenchRatios::RunAndPrintRatios(
        argc, argv, {{"100,000 points rotated, crossed, normalised, dotted, stepped and moved, script / engine", "ScriptVectorMath", "EngineVectorMath", "<= 1.5"}});
}
