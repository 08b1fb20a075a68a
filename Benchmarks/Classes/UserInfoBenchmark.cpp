// A notification's user information of 1,000 entries (texts and 64-bit numbers) converted to a
// managed Hashtable, against the same table filled by invoking its Add through the script host
// directly with the same managed keys and values. The ratio of the medians is printed.
#include <benchmark/benchmark.h>

#include <string>

#include "Benchmarks/Common/RatioReport.h"
#include "Benchmarks/Common/ScriptHostStartup.h"
#include "Platform/Services/PlatformSystemValue.h"
#include "Runtime/Mono/PlatformServiceScripting.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingInvocation.h"

namespace
{
constexpr int kEntries = 1000;

struct Data
{
    PlatformSystemValue info = PlatformSystemValue::Dictionary();
    const ScriptingCoreTypes* types = nullptr;
    const ScriptingMethod* add = nullptr;
};

Data& Setup()
{
    static Data d = [] {
        BenchStartup::StartScriptHost();
        Data made;
        for (int i = 0; i < kEntries; ++i)
        {
            const std::string key = "key" + std::to_string(i);
            made.info.keys.push_back(key);
            made.info.items.push_back(i % 2 == 0 ? PlatformSystemValue::String("value" + std::to_string(i)) : PlatformSystemValue::Integer("q", i));
        }
        made.types = &GetMonoManager().GetCoreTypes();
        made.add = ScriptingFindMethod(made.types->hashtable, "Add", 2);
        if (made.add == nullptr)
            std::abort();
        return made;
    }();
    return d;
}

void ConvertUserInfo(benchmark::State& state)
{
    Data& d = Setup();
    for (auto _ : state)
        benchmark::DoNotOptimize(SystemDictionaryToManaged(&d.info));
}

// The same managed objects made and added one by one through the host's invoke.
void AddThroughHost(benchmark::State& state)
{
    Data& d = Setup();
    for (auto _ : state)
    {
        KovraObject* table = ScriptingObjectNew(d.types->hashtable);
        ScriptingObjectRunDefaultConstructor(table);
        for (int i = 0; i < kEntries; ++i)
        {
            const PlatformSystemValue& value = d.info.items[static_cast<size_t>(i)];
            KovraObject* managed = nullptr;
            if (value.kind == PlatformSystemValue::kString)
                managed = reinterpret_cast<KovraObject*>(ScriptingStringNewWithLength(value.text.data(), static_cast<int32_t>(value.text.size())));
            else
            {
                int64_t number = value.integer;
                managed = ScriptingValueBox(d.types->int64, &number);
            }
            ScriptingArguments arguments;
            arguments.AddString(d.info.keys[static_cast<size_t>(i)].c_str());
            arguments.AddObject(managed);
            KovraObject* exception = nullptr;
            ScriptingMethodInvoke(d.add, table, arguments, &exception);
        }
        benchmark::DoNotOptimize(table);
    }
}
}  // namespace

int main(int argc, char** argv)
{
    for (auto* benchmark : {benchmark::RegisterBenchmark("ConvertUserInfo", ConvertUserInfo), benchmark::RegisterBenchmark("AddThroughHost", AddThroughHost)})
        benchmark->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();
    return BenchRatios::RunAndPrintRatios(argc, argv,
                                          {{"1,000-entry user information to a Hashtable, conversion / Add through the host", "ConvertUserInfo", "AddThroughHost", "<= 1.3"}});
}
