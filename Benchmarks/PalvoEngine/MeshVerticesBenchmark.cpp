// 65,000 interleaved vertices (position, normal, texture coordinates in one stream) read with
// `mesh.vertices` and written back with `SetVertices(list)` in translated code, against C++
// copying the strided positions out of the vertex data and back in with Mesh::SetVertices. The
// ratio is taken from the two sides taking turns inside one run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Benchmarks/Common/RatioReport.h"
#include "Benchmarks/Common/ScriptHostStartup.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/ScriptingApi.h"

#include "KovraSet/Ids.h"
#include "KovraSet/Methods.h"

namespace
{
constexpr uint32_t kVertices = 65000;

struct MeshData
{
    Mesh* native = nullptr;
    PalvoEngine_Mesh* managed = nullptr;
    System_Collections_Generic_List_1_PalvoEngine_Vector3* list = nullptr;  // the same positions
    std::vector<Vector3f> positions;
};

MeshData& Data()
{
    static MeshData data = [] {
        BenchStartup::StartScriptHost();
        using namespace kovra::vm::translated;
        MeshData d;
        std::vector<Vector3f> normals;
        std::vector<Vector2f> uvs;
        for (uint32_t i = 0; i < kVertices; ++i)
        {
            d.positions.emplace_back(float(i % 251) * 0.1f, float(i % 13), float(i / 251) * 0.1f);
            normals.emplace_back(0.0f, 1.0f, 0.0f);
            uvs.emplace_back(float(i % 251) / 251.0f, float(i / 251) / 259.0f);
        }
        d.native = NewObjectWithInstanceID<Mesh>(kMemBaseObject);
        d.native->SetVertices(d.positions.data(), kVertices);
        d.native->SetNormals(normals.data(), kVertices);
        d.native->SetUVs(0, reinterpret_cast<const float*>(uvs.data()), 2, kVertices);
        d.managed = static_cast<PalvoEngine_Mesh*>(GetOrCreateManagedWrapper(d.native));
        d.list = As<System_Collections_Generic_List_1_PalvoEngine_Vector3>(NewObject(kovra::ids::kType_System_Collections_Generic_List_1_PalvoEngine_Vector3));
        System_Collections_Generic_List_1_PalvoEngine_Vector3__ctor_Int32(d.list, static_cast<int32_t>(kVertices), nullptr);
        for (const Vector3f& p : d.positions)
            System_Collections_Generic_List_1_PalvoEngine_Vector3_Add(d.list, PalvoEngine_Vector3{p.x, p.y, p.z}, nullptr);
        ScriptingGCHandleNewPinned(reinterpret_cast<KovraObject*>(d.list));
        // One stream holds every channel: the positions are strided.
        const VertexData& vertices = d.native->GetVertexData();
        if (vertices.GetChannel(0).stream != vertices.GetChannel(1).stream || vertices.GetStream(vertices.GetChannel(0).stream).stride <= 12)
            std::abort();
        return d;
    }();
    return data;
}

void ScriptRoundTrip(MeshData& d, const KovraMethodInfo* method)
{
    if (ScriptTests_GraphicsScripts_RoundTripVertices(d.managed, d.list, method) != static_cast<int32_t>(kVertices))
        std::abort();
}

void EngineRoundTrip(MeshData& d)
{
    const VertexData& vertices = d.native->GetVertexData();
    const ChannelInfo& channel = vertices.GetChannel(0);
    const StreamInfo& stream = vertices.GetStream(channel.stream);
    const uint8_t* source = vertices.GetDataPtr() + stream.offset + channel.offset;
    std::vector<Vector3f> out(vertices.GetVertexCount());
    for (uint32_t i = 0; i < out.size(); ++i)
        std::memcpy(&out[i], source + static_cast<size_t>(i) * stream.stride, sizeof(Vector3f));
    benchmark::DoNotOptimize(out.data());
    d.native->SetVertices(d.positions.data(), kVertices);
    benchmark::ClobberMemory();
}

const KovraMethodInfo* RoundTripMethod()
{
    return kovra::vm::translated::MethodOf(kovra::ids::kMethod_ScriptTests_GraphicsScripts_RoundTripVertices);
}

void ScriptVerticesRoundTrip(benchmark::State& state)
{
    MeshData& d = Data();
    const KovraMethodInfo* method = RoundTripMethod();
    for (auto _ : state)
        ScriptRoundTrip(d, method);
}

void EngineVerticesRoundTrip(benchmark::State& state)
{
    MeshData& d = Data();
    for (auto _ : state)
        EngineRoundTrip(d);
}

// The two sides taking turns inside one run, a round trip each, the first of the two alternating:
// a repetition of either side alone, 50 ms, could meet a loaded stretch of the machine the other
// side never sees. The counters are each side's median round trip.
void VerticesRoundTripsTakingTurns(benchmark::State& state)
{
    MeshData& d = Data();
    const KovraMethodInfo* method = RoundTripMethod();
    std::vector<double> wall[2], cpu[2];
    BenchRatios::TakeTurns(
        state, wall, cpu, [](int) {},
        [&](int side) {
            if (side == 0)
                ScriptRoundTrip(d, method);
            else
                EngineRoundTrip(d);
        });
    static const char* const kSides[2] = {"script", "engine"};
    BenchRatios::SetSideCounters(state, wall, cpu, kSides, "us", 1e6);
}
}  // namespace

int main(int argc, char** argv)
{
    for (auto* benchmark : {benchmark::RegisterBenchmark("ScriptVerticesRoundTrip", ScriptVerticesRoundTrip),
                            benchmark::RegisterBenchmark("EngineVerticesRoundTrip", EngineVerticesRoundTrip)})
        benchmark->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();
    // 300 pairs of round trips a repetition, whatever the minimum time asked: about 0.2 s.
    benchmark::RegisterBenchmark("VerticesRoundTripsTakingTurns", VerticesRoundTripsTakingTurns)
        ->Repetitions(9)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(300);
    return BenchRatios::RunAndPrintRatios(
        argc, argv,
        {{"mesh.vertices then SetVertices(list) of 65,000 interleaved vertices, script / engine", "VerticesRoundTripsTakingTurns",
          "VerticesRoundTripsTakingTurns", "<= 1.3", "script_us", "engine_us"},
         {"the same, calling thread's CPU time", "VerticesRoundTripsTakingTurns", "VerticesRoundTripsTakingTurns", "report",
          "script_cpu_us", "engine_cpu_us"}});
}
