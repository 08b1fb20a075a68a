// Checked read of a script object with an int[10000] field against a stored type tree, against the
// streamed read of the same object from the same bytes. Fixed-size elements are read by computed
// position, so the checked read should stay within twice the streamed one. The ratio of the medians
// is printed at the end.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Benchmarks/Common/ObjectModelStartup.h"
#include "Benchmarks/Common/RatioReport.h"
#include "Benchmarks/Common/ScriptHostStartup.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptSerialization.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/BaseClasses/CacheStream.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/BaseClasses/TransferStreams.h"
#include "Runtime/BaseClasses/TypeTree.h"
#include "Runtime/Core/MainThread.h"

#include "KovraSet/Layouts.h"

namespace
{
constexpr int32_t kValues = 10000;

struct Fixture
{
    ScriptingClass* klass = nullptr;
    MonoScriptCache* cache = nullptr;
    KovraObject* object = nullptr;  // kept reachable by a pinned handle
    TypeTree tree;
    std::vector<uint8_t> bytes;  // the count, then the values: the same in both forms
};

// Nodes are given a level and no link to a parent, so the order of the calls shapes the tree: each
// node comes after its parent. Nodes at level 1, the object's own fields, get the meta flag.
void AddNode(TypeTree& tree, int level, const char* type, const char* name, int32_t byteSize, bool isArray = false)
{
    TypeTreeNode node;
    node.level = static_cast<uint8_t>(level);
    node.type = type;
    node.name = name;
    node.byteSize = byteSize;
    node.isArray = isArray ? 1 : 0;
    node.metaFlags = level == 1 ? 0x800 : 0;
    tree.AddNode(node);
}

Fixture& Data()
{
    static Fixture fixture = [] {
        Fixture f;
        BenchStartup::StartScriptHost();
        f.klass = FindScriptingClass("ScriptTests.dll", "ScriptTests", "IntArrayHolder");
        // With the class missing, klass stays null and main returns 1 before it registers a
        // benchmark.
        if (f.klass == nullptr)
            return f;
        f.cache = new MonoScriptCache();
        f.cache->klass = f.klass;
        f.object = ScriptingObjectNew(f.klass);
        // The fixture holds a raw pointer, which the pinned handle keeps valid: the object is
        // neither collected nor moved.
        ScriptingGCHandleNewPinned(f.object);
        // A size of -1 stands on the nodes whose length varies. The count and the element have
        // their 4 bytes, and with that fixed size the place of element i can be computed.
        AddNode(f.tree, 0, "MonoBehaviour", "Base", -1);
        AddNode(f.tree, 1, "vector", "values", -1);
        AddNode(f.tree, 2, "Array", "Array", -1, true);
        AddNode(f.tree, 3, "int", "size", 4);
        AddNode(f.tree, 3, "int", "data", 4);
        // 4 + 4 * 10,000 = 40,004 bytes. Element i is word 1 + i, so the last one, with the value
        // 29,997, starts at byte 40,000.
        f.bytes.resize(4 + 4 * static_cast<size_t>(kValues));
        int32_t* words = reinterpret_cast<int32_t*>(f.bytes.data());
        words[0] = kValues;
        for (int32_t i = 0; i < kValues; ++i)
            words[1 + i] = i * 3;
        return f;
    }();
    return fixture;
}

void CheckedReadOfIntArray(benchmark::State& state)
{
    Fixture& f = Data();
    for (auto _ : state)
    {
        // A new reader and transfer in each iteration start again at byte 0; making them is part
        // of the time on both sides.
        MemoryCacheReader source(f.bytes.data(), f.bytes.size(), 4096);
        CheckedReadTransfer transfer(0, kMemBaseObject);
        transfer.GetCache().InitRead(source, 0, f.bytes.size());
        transfer.Setup(TypeTreeCursor{&f.tree, 0}, 0, f.bytes.size(), 0, kMemBaseObject);
        // The root node is entered before the instance's fields, which lie beneath it in the tree,
        // and EndNode closes it. The streamed read has no counterpart, since it is given no tree.
        transfer.BeginNode("Base", "MonoBehaviour", nullptr, true);
        TransferScriptInstance(transfer, f.object, f.klass, f.cache);
        transfer.EndNode();
        benchmark::DoNotOptimize(transfer.DidReadLastField());
    }
}

void StreamedReadOfIntArray(benchmark::State& state)
{
    Fixture& f = Data();
    for (auto _ : state)
    {
        MemoryCacheReader source(f.bytes.data(), f.bytes.size(), 4096);
        StreamedReadTransfer reader(0, kMemBaseObject);
        reader.GetCache().InitRead(source, 0, f.bytes.size());
        // The same call as in the checked read, on the same object and cache. Here the order of
        // the fields alone decides which bytes go where.
        TransferScriptInstance(reader, f.object, f.klass, f.cache);
        benchmark::DoNotOptimize(reader.GetCache().GetPosition());
    }
}
}  // namespace

int main(int argc, char** argv)
{
    // Builds the fixture before the benchmarks run, so neither of them times the start of the
    // script host.
    if (Data().klass == nullptr)
        return 1;
    benchmark::RegisterBenchmark("CheckedReadOfIntArray", CheckedReadOfIntArray)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();
    benchmark::RegisterBenchmark("StreamedReadOfIntArray", StreamedReadOfIntArray)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();
    return BenchRatios::RunAndPrintRatios(argc, argv,
                                          {{"checked read of a script object with an int[10000] field / its streamed read", "CheckedReadOfIntArray",
                                            "StreamedReadOfIntArray", "<= 2"}});
}
