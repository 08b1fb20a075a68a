// Streamed read of 10,000 script objects of a plain-data class (four ints, two floats, a Vector3
// and an int[16]) through the class's cached command list, against 10,000 engine objects with the
// same fields and a compiled Transfer, read from the same bytes. The ratio of the medians is
// printed at the end.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Benchmarks/Common/ObjectModelStartup.h"
#include "Benchmarks/Common/RatioReport.h"
#include "Benchmarks/Common/ScriptHostStartup.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/EngineMessageTable.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptSerialization.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/BaseClasses/CacheStream.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/BaseClasses/TransferStreams.h"
#include "Runtime/Core/MainThread.h"

#include "KovraSet/Layouts.h"

namespace
{
constexpr int kObjects = 10000;
constexpr int kValues = 16;

// The engine class with the script class's fields.
struct NativePlainData
{
    int32_t a = 0, b = 0, c = 0, d = 0;
    float e = 0, f = 0;
    Vector3f v;
    std::vector<int32_t> values;

    // One body serves the writer that makes the stored bytes and the reader that is timed. The
    // order of the calls is the order in the bytes, and the script class reads those same bytes,
    // so a field added or moved here must be changed likewise in that class.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(a, "a");
        transfer.Transfer(b, "b");
        transfer.Transfer(c, "c");
        transfer.Transfer(d, "d");
        transfer.Transfer(e, "e");
        transfer.Transfer(f, "f");
        transfer.Transfer(v, "v");
        transfer.Transfer(values, "values");
    }
};

struct Fixture
{
    ScriptingClass* klass = nullptr;
    MonoScriptCache* cache = nullptr;
    KovraArray* objects = nullptr;  // the script objects, kept reachable by a pinned handle
    std::vector<NativePlainData> natives;
    std::vector<uint8_t> bytes;
};

Fixture& Data()
{
    static Fixture fixture = [] {
        Fixture f;
        BenchStartup::StartScriptHost();
        f.klass = FindScriptingClass("ScriptTests.dll", "ScriptTests", "PlainData");
        f.cache = new MonoScriptCache();
        f.cache->klass = f.klass;
        // One array of System.Object holds the script objects, so a single pinned handle on it
        // keeps the 10,000 of them reachable, each from the moment it is stored as an element.
        f.objects = ScriptingArrayNew(FindScriptingClass("", "System", "Object"), 0, kObjects);
        ScriptingGCHandleNewPinned(reinterpret_cast<KovraObject*>(f.objects));
        ScriptingClass* intClass = FindScriptingClass("", "System", "Int32");
        for (int i = 0; i < kObjects; ++i)
        {
            auto* object = reinterpret_cast<ScriptTests_PlainData*>(ScriptingObjectNew(f.klass));
            // Each object starts with an array of the stored length, 16.
            object->values = ScriptingArrayNew(intClass, 0, kValues);
            ScriptingArraySetElement(f.objects, i, reinterpret_cast<KovraObject*>(object));
        }
        // The engine objects start with empty vectors; from the second pass on, they hold 16
        // values each.
        f.natives.resize(kObjects);
        // The stored data: each object's fields with distinct values.
        MemoryCacheWriter sink(f.bytes, 4096);
        StreamedWriteTransfer writer(0);
        writer.GetCache().InitWrite(sink);
        for (int i = 0; i < kObjects; ++i)
        {
            NativePlainData value;
            // Object 5, for example, is stored as 5, -5, 3, 4, 2.5, 2, the vector (1, 2, 5) and
            // sixteen fives.
            value.a = i;
            value.b = -i;
            value.c = 3;
            value.d = 4;
            value.e = 0.5f * i;
            value.f = 2.0f;
            value.v = Vector3f(1.0f, 2.0f, float(i));
            value.values.assign(kValues, i);
            writer.Transfer(value, "Base");
        }
        // Ends the writing, and must come before f.bytes is read, as the writer goes through a
        // cache.
        writer.GetCache().CompleteWriting();
        return f;
    }();
    return fixture;
}

void ScriptObjectsStreamedRead(benchmark::State& state)
{
    Fixture& f = Data();
    for (auto _ : state)
    {
        // The reader is made once per pass and takes the objects from one run of bytes: object i
        // starts where object i - 1 ended, so one field read with the wrong size shifts everything
        // after it.
        MemoryCacheReader source(f.bytes.data(), f.bytes.size(), 4096);
        StreamedReadTransfer reader(0, kMemBaseObject);
        reader.GetCache().InitRead(source, 0, f.bytes.size());
        // Fetching the element from the managed array counts in the script time; the engine loop
        // walks a vector instead.
        for (int i = 0; i < kObjects; ++i)
            TransferScriptInstance(reader, ScriptingArrayGetElement(f.objects, i), f.klass, f.cache);
        // The final position is marked as used, so the compiler has to produce it.
        benchmark::DoNotOptimize(reader.GetCache().GetPosition());
    }
}

void EngineObjectsStreamedRead(benchmark::State& state)
{
    Fixture& f = Data();
    for (auto _ : state)
    {
        MemoryCacheReader source(f.bytes.data(), f.bytes.size(), 4096);
        StreamedReadTransfer reader(0, kMemBaseObject);
        reader.GetCache().InitRead(source, 0, f.bytes.size());
        // The objects are overwritten in place on each pass, so no new ones are made within the
        // timed loop.
        for (NativePlainData& native : f.natives)
            reader.Transfer(native, "Base");
        benchmark::DoNotOptimize(reader.GetCache().GetPosition());
    }
}
}  // namespace

int main(int argc, char** argv)
{
    if (Data().klass == nullptr)
        return 1;
    // Nine repetitions with just the aggregates reported give the medians that the ratio is taken
    // from.
    benchmark::RegisterBenchmark("ScriptObjectsStreamedRead", ScriptObjectsStreamedRead)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();
    benchmark::RegisterBenchmark("EngineObjectsStreamedRead", EngineObjectsStreamedRead)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();
    return BenchRatios::RunAndPrintRatios(
        argc, argv,
        {{"streamed read of 10,000 script objects / 10,000 engine objects with a compiled Transfer", "ScriptObjectsStreamedRead",
          "EngineObjectsStreamedRead", "<= 3"}});
}
