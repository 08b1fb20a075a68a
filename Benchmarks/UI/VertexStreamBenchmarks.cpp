// Splitting a managed list of 6,000 UI vertices into its six channel lists, all with room, through
// the internal call's generated wrapper, against a C++ loop copying the same fields from an array
// of the same vertices into six preallocated arrays; and the public split, which also writes the
// trivial index list (seven lists), against the same loop writing the indices into a seventh array.
// The ratios of the medians are printed.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Benchmarks/Common/RatioReport.h"
#include "Benchmarks/Common/ScriptHostStartup.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/UI/CanvasBatching.h"

#include "KovraSet/Methods.h"
#include "libkovra/vm/MetadataCache.h"
#include "libkovra/vm/TranslatedCode.h"

namespace
{
// Measures how fast a list of UI vertices is taken apart into one list per field, once through
// translated script methods and once in a plain C++ loop. Both sides fill their input from the
// same vertex generator, so they copy equal values. The managed lists are created once, after the
// script host has started, and reused by both script benchmarks; the native arrays are made anew
// for each run, ahead of its timed loop. Registration happens in main instead of through macros,
// and the names given there are what the ratios look up.
constexpr int32_t kVertices = 6000;

// Vertices differ by index, so the data is not one repeated value. The red byte wraps at 256:
// vertex 300 gets 44.
UI::UIVertex MakeVertex(int32_t i)
{
    const float k = static_cast<float>(i);
    UI::UIVertex v{};
    v.position = Vector3f(k, k + 1.0f, 0.0f);
    v.normal = Vector3f(0.0f, 0.0f, -1.0f);
    v.color[0] = static_cast<uint8_t>(i);
    v.color[1] = 128;
    v.color[2] = 255;
    v.color[3] = 255;
    v.uv0 = Vector2f(k * 0.001f, 0.5f);
    v.uv1 = Vector2f(0.25f, k * 0.002f);
    v.tangent = Vector4f(1.0f, 0.0f, 0.0f, -1.0f);
    return v;
}

// The managed lists: 6,000 vertices and six channel lists made with room for them, kept reachable
// by pinned handles.
struct ManagedStreams
{
    System_Object* verts = nullptr;
    // In the order the split takes them: positions, colours, uv0, uv1, normals, tangents. The
    // casts in ScriptSplitStreamsWithIndices depend on this order.
    System_Object* channels[6] = {};
    System_Object* indices = nullptr;
};

// Creates a managed list with room for capacity elements. The list type L is deduced from the
// constructor passed in, so type, constructor and method ID must all name the same list; the casts
// would hide a mismatch.
template<class L>
System_Object* NewList(int32_t type, void (*ctor)(L*, int32_t, const KovraMethodInfo*), uint32_t method, int32_t capacity)
{
    // Allocation and construction are separate steps here: the constructor on the next line is
    // what sets the capacity.
    auto* list = reinterpret_cast<L*>(ScriptingObjectNew(kovra::vm::MetadataCache::GetClassFromTypeIndex(type)));
    ctor(list, capacity, kovra::vm::translated::MethodOf(method));
    // The collector does not see pointers held in native statics, so the handle keeps the list
    // alive and in place. It is not stored, so the list stays for the life of the process.
    ScriptingGCHandleNewPinned(reinterpret_cast<KovraObject*>(list));
    return reinterpret_cast<System_Object*>(list);
}

ManagedStreams& Managed()
{
    static ManagedStreams streams = [] {
        // Has to come first, since the class lookups and allocations below need a running script
        // host.
        BenchStartup::StartScriptHost();
        namespace ids = kovra::ids;
        ManagedStreams s;
        s.verts = NewList(ids::kType_System_Collections_Generic_List_1_PalvoEngine_UIVertex,
                          &System_Collections_Generic_List_1_PalvoEngine_UIVertex__ctor_Int32,
                          ids::kMethod_System_Collections_Generic_List_1_PalvoEngine_UIVertex__ctor_Int32, kVertices);
        auto* verts = reinterpret_cast<System_Collections_Generic_List_1_PalvoEngine_UIVertex*>(s.verts);
        for (int32_t i = 0; i < kVertices; ++i)
        {
            const UI::UIVertex v = MakeVertex(i);
            PalvoEngine_UIVertex managed;
            // The copy below is bytewise, so a size difference between the two vertex types must
            // stop the build.
            static_assert(sizeof(managed) == sizeof(v), "the managed UIVertex is the canvas vertex");
            std::memcpy(&managed, &v, sizeof(v));
            // Adding 6,000 vertices to a list made for 6,000 fills it without growing it.
            System_Collections_Generic_List_1_PalvoEngine_UIVertex_Add(verts, managed, nullptr);
        }
        // Each call makes a new list, so positions and normals do not share one; the same holds
        // for the two uv lists.
        auto vector3s = [] {
            return NewList(ids::kType_System_Collections_Generic_List_1_PalvoEngine_Vector3, &System_Collections_Generic_List_1_PalvoEngine_Vector3__ctor_Int32,
                           ids::kMethod_System_Collections_Generic_List_1_PalvoEngine_Vector3__ctor_Int32, kVertices);
        };
        auto vector2s = [] {
            return NewList(ids::kType_System_Collections_Generic_List_1_PalvoEngine_Vector2, &System_Collections_Generic_List_1_PalvoEngine_Vector2__ctor_Int32,
                           ids::kMethod_System_Collections_Generic_List_1_PalvoEngine_Vector2__ctor_Int32, kVertices);
        };
        s.channels[0] = vector3s();
        s.channels[1] = NewList(ids::kType_System_Collections_Generic_List_1_PalvoEngine_Color32,
                                &System_Collections_Generic_List_1_PalvoEngine_Color32__ctor_Int32,
                                ids::kMethod_System_Collections_Generic_List_1_PalvoEngine_Color32__ctor_Int32, kVertices);
        s.channels[2] = vector2s();
        s.channels[3] = vector2s();
        s.channels[4] = vector3s();
        s.channels[5] = NewList(ids::kType_System_Collections_Generic_List_1_PalvoEngine_Vector4,
                                &System_Collections_Generic_List_1_PalvoEngine_Vector4__ctor_Int32,
                                ids::kMethod_System_Collections_Generic_List_1_PalvoEngine_Vector4__ctor_Int32, kVertices);
        // Room for one index per vertex, used by the split that also writes indices.
        s.indices = NewList(ids::kType_System_Collections_Generic_List_1_System_Int32, &System_Collections_Generic_List_1_System_Int32__ctor_Int32,
                            ids::kMethod_System_Collections_Generic_List_1_System_Int32__ctor_Int32, kVertices);
        return s;
    }();
    return streams;
}

void ScriptSplitStreams(benchmark::State& state)
{
    ManagedStreams& s = Managed();
    // Looked up before the loop, so the lookup is not counted in the call's time.
    const KovraMethodInfo* method = kovra::vm::translated::MethodOf(kovra::ids::kMethod_PalvoEngine_CanvasRenderer_SplitUIVertexStreamsInternal);
    for (auto _ : state)
    {
        PalvoEngine_CanvasRenderer_SplitUIVertexStreamsInternal(s.verts, s.channels[0], s.channels[1], s.channels[2], s.channels[3], s.channels[4],
                                                                s.channels[5], method);
        // Tells the compiler that memory may be read here, so the writes to the lists count as
        // used. The lists are not emptied by this loop; the same ones are passed again.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}

void ScriptSplitStreamsWithIndices(benchmark::State& state)
{
    ManagedStreams& s = Managed();
    const KovraMethodInfo* method = kovra::vm::translated::MethodOf(kovra::ids::kMethod_PalvoEngine_CanvasRenderer_SplitUIVertexStreams);
    for (auto _ : state)
    {
        // Managed holds the lists as plain objects, while this method takes typed ones. The casts
        // only restate the type each list was created with and add no work to the loop.
        PalvoEngine_CanvasRenderer_SplitUIVertexStreams(
            reinterpret_cast<System_Collections_Generic_List_1_PalvoEngine_UIVertex*>(s.verts),
            reinterpret_cast<System_Collections_Generic_List_1_PalvoEngine_Vector3*>(s.channels[0]),
            reinterpret_cast<System_Collections_Generic_List_1_PalvoEngine_Color32*>(s.channels[1]),
            reinterpret_cast<System_Collections_Generic_List_1_PalvoEngine_Vector2*>(s.channels[2]),
            reinterpret_cast<System_Collections_Generic_List_1_PalvoEngine_Vector2*>(s.channels[3]),
            reinterpret_cast<System_Collections_Generic_List_1_PalvoEngine_Vector3*>(s.channels[4]),
            reinterpret_cast<System_Collections_Generic_List_1_PalvoEngine_Vector4*>(s.channels[5]),
            reinterpret_cast<System_Collections_Generic_List_1_System_Int32*>(s.indices), method);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}

// The C++ side: the six fields of each vertex, and with argument 1 its index too.
void NativeSplitStreams(benchmark::State& state)
{
    // Argument 0 is the counterpart of ScriptSplitStreams, argument 1 that of
    // ScriptSplitStreamsWithIndices.
    const bool withIndices = state.range(0) != 0;
    // Allocated for both arguments, so the two variants differ in the index loop alone.
    std::vector<int32_t> indices(kVertices);
    std::vector<UI::UIVertex> vertices;
    for (int32_t i = 0; i < kVertices; ++i)
        vertices.push_back(MakeVertex(i));
    // Sized in advance to match the managed lists with room: the timed loop assigns elements and
    // does no allocation.
    std::vector<Vector3f> positions(kVertices), normals(kVertices);
    std::vector<uint32_t> colors(kVertices);
    std::vector<Vector2f> uv0(kVertices), uv1(kVertices);
    std::vector<Vector4f> tangents(kVertices);
    for (auto _ : state)
    {
        const UI::UIVertex* in = vertices.data();
        for (int32_t i = 0; i < kVertices; ++i)
        {
            positions[i] = in[i].position;
            // The four colour bytes are moved as one 32-bit value, which matches the element size
            // of the colour array.
            std::memcpy(&colors[i], in[i].color, 4);
            uv0[i] = in[i].uv0;
            uv1[i] = in[i].uv1;
            normals[i] = in[i].normal;
            tangents[i] = in[i].tangent;
        }
        // Tested once per iteration, outside the copying loop, so that variant 0 pays next to
        // nothing for it.
        if (withIndices)
            for (int32_t i = 0; i < kVertices; ++i)
                indices[i] = i;
        // Passing out each pointer makes the arrays visible to the compiler as used; together with
        // the clobber below, the stores cannot be removed.
        benchmark::DoNotOptimize(indices.data());
        benchmark::DoNotOptimize(positions.data());
        benchmark::DoNotOptimize(colors.data());
        benchmark::DoNotOptimize(uv0.data());
        benchmark::DoNotOptimize(uv1.data());
        benchmark::DoNotOptimize(normals.data());
        benchmark::DoNotOptimize(tangents.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
}  // namespace

int main(int argc, char** argv)
{
    // Nine repetitions give a middle value, so the median is a time that was measured. Real time
    // is used on the script and native sides alike.
    for (auto* benchmark : {benchmark::RegisterBenchmark("ScriptSplitStreams", ScriptSplitStreams),
                            benchmark::RegisterBenchmark("ScriptSplitStreamsWithIndices", ScriptSplitStreamsWithIndices)})
        benchmark->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();
    // The two Arg calls register two benchmarks, whose names carry the argument as /0 and /1; the
    // comparisons below refer to them that way.
    benchmark::RegisterBenchmark("NativeSplitStreams", NativeSplitStreams)->Arg(0)->Arg(1)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();
    // The repetitions take turns, so a change of load falls on both sides of a ratio alike.
    return BenchRatios::RunInterleavedAndPrintRatios(
        argc, argv,
        {{"SplitUIVertexStreamsInternal of 6,000 vertices into six lists with room, script call / C++ loop", "ScriptSplitStreams",
          "NativeSplitStreams/0", "<= 1.5"},
         {"CanvasRenderer.SplitUIVertexStreams of 6,000 vertices into seven lists with room, script / C++ loop", "ScriptSplitStreamsWithIndices",
          "NativeSplitStreams/1", "<= 1.5"}});
}
