// Script fields in every stream from any bytes: byte 0 picks one of the script-test classes
// (primitives, strings, arrays and lists, nested records, references, engine value classes,
// serialization callbacks, renamed fields); the rest is read into a new instance by the streamed
// reader, the byte-swapped reader and the checked reader against the class's own stored tree,
// and each instance is written again. With PALVO_FUZZ_WRITE_SEEDS set to a folder, the program
// writes each class's default instance there as a seed and ends.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Fuzz/Common/FuzzObjectModel.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptSerialization.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/BaseClasses/CacheStream.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/BaseClasses/TransferStreams.h"
#include "Runtime/BaseClasses/TypeTree.h"

namespace
{
const char* const kScriptFieldClasses[] = {
    "CheckedProbe", "IntArrayHolder", "SelectionProbe", "PrivateProbe", "NodeHolder",     "CycleHolder", "KindProbe",
    "PlainProbe",   "NestingProbe",   "WriteProbe",     "ArrayProbe",   "CallbackProbe",  "ReferenceProbe", "PlainData",
    "StructArrayProbe", "FieldProbe", "TreeProbe",      "SwappedProbe", "ValueSwapProbe", "RemapProbe",  "CurveHolder",
};
constexpr size_t kScriptFieldClassCount = sizeof(kScriptFieldClasses) / sizeof(kScriptFieldClasses[0]);
ScriptingClass* s_ScriptFieldClasses[kScriptFieldClassCount];

KovraObject* NewInstance(ScriptingClass* klass)
{
    KovraObject* object = ScriptingObjectNew(klass);
    ScriptingObjectConstruct(object);
    return object;
}

std::vector<uint8_t> WriteInstance(KovraObject* instance, ScriptingClass* klass)
{
    std::vector<uint8_t> out;
    MemoryCacheWriter sink(out, 16);
    StreamedWriteTransfer writer(0);
    writer.GetCache().InitWrite(sink);
    TransferScriptInstance(writer, instance, klass, nullptr);
    writer.GetCache().CompleteWriting();
    return out;
}

// The class's fields under a root node as a behaviour opens it.
TypeTree StoredTreeOf(ScriptingClass* klass, KovraObject* instance)
{
    TypeTree tree;
    TypeTreeTransfer transfer(0, tree);
    transfer.BeginNode("Base", "MonoBehaviour", nullptr, 0);
    TransferScriptInstance(transfer, instance, klass, nullptr);
    transfer.EndNode();
    return tree;
}

// The runtime goes down as the player's does, so the collector's objects release the native
// memory they hold: the leak checker does not see into the collector's heap.
void ShutdownScriptFieldsHost()
{
    SetManagerByIndex(kMonoManager, nullptr);
    std::vector<int32_t> ids;
    CollectAllLiveInstanceIDs(ids);
    for (int32_t id : ids)
        DestroyObjectLowLevel(Object::IDToPointer(id));
    CleanupScriptingRuntime();
}

void WriteSeeds(const std::string& folder)
{
    for (size_t i = 0; i < kScriptFieldClassCount; ++i)
    {
        std::vector<uint8_t> bytes{static_cast<uint8_t>(i)};
        const std::vector<uint8_t> fields = WriteInstance(NewInstance(s_ScriptFieldClasses[i]), s_ScriptFieldClasses[i]);
        bytes.insert(bytes.end(), fields.begin(), fields.end());
        const std::string path = folder + "/" + kScriptFieldClasses[i] + ".bin";
        FILE* f = std::fopen(path.c_str(), "wb");
        if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
            std::exit(1);
        std::fclose(f);
    }
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartObjectModel();
    const char* argv[] = {""};
    if (!InitializeScriptingRuntime(PALVO_PRODUCT_DATA, PALVO_PRODUCT_DATA, 1, argv))
        std::abort();
    MonoManager* manager = static_cast<MonoManager*>(Object::Produce(MonoManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    manager->m_AssemblyNames = {"PalvoEngine.dll", "ScriptTests.dll"};
    SetManagerByIndex(kMonoManager, manager);
    manager->OnAfterLoad(0);
    // The script manager installs its own log hook.
    fuzz::QuietLog();
    for (size_t i = 0; i < kScriptFieldClassCount; ++i)
    {
        s_ScriptFieldClasses[i] = FindScriptingClass("ScriptTests.dll", "ScriptTests", kScriptFieldClasses[i]);
        if (s_ScriptFieldClasses[i] == nullptr)
        {
            std::fprintf(stderr, "ScriptFieldsFuzzer: no class ScriptTests.%s\n", kScriptFieldClasses[i]);
            std::abort();
        }
    }
    if (const char* seeds = std::getenv("PALVO_FUZZ_WRITE_SEEDS"))
    {
        WriteSeeds(seeds);
        ShutdownScriptFieldsHost();
        std::exit(0);
    }
    return 0;
}

// The replay program's end (libFuzzer never ends this way; run-fuzz.sh runs this target without
// the leak checker, for the reason above).
extern "C" void PalvoFuzzReplayFinished()
{
    ShutdownScriptFieldsHost();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    ScriptingClass* klass = s_ScriptFieldClasses[data[0] % kScriptFieldClassCount];
    ++data;
    --size;
    MemoryCacheReader source(data, size, 64);

    KovraObject* streamed = NewInstance(klass);
    {
        StreamedReadTransfer reader(0);
        reader.GetCache().InitRead(source, 0, size);
        TransferScriptInstance(reader, streamed, klass, nullptr);
    }
    WriteInstance(streamed, klass);

    KovraObject* swapped = NewInstance(klass);
    {
        StreamedReadSwappedTransfer reader(kTransferSwapBytes);
        reader.GetCache().InitRead(source, 0, size);
        TransferScriptInstance(reader, swapped, klass, nullptr);
    }
    WriteInstance(swapped, klass);

    KovraObject* checked = NewInstance(klass);
    const TypeTree tree = StoredTreeOf(klass, checked);
    {
        CheckedReadTransfer reader(0);
        reader.GetCache().InitRead(source, 0, size);
        reader.Setup(TypeTreeCursor{&tree, 0}, 0, size, 0, 0);
        reader.BeginNode("Base", "MonoBehaviour", nullptr, true);
        TransferScriptInstance(reader, checked, klass, nullptr);
        reader.EndNode();
    }
    WriteInstance(checked, klass);
    return 0;
}
