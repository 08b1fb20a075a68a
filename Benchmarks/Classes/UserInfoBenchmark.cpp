// A notification's user information of 1,000 entries (texts and 64-bit numbers) converted to a
// managed Hashtable, against the same table filled by invoking its Add through the script host
// directly with the same managed keys and values, the two taking turns. The ratio of the medians
// is printed.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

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

KovraObject* AddEachThroughHost(Data& d)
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
    return table;
}

// The conversion and the same managed objects made and added one by one through the host's
// invoke take turns inside one run, one table each per iteration, so both meet the same machine
// (and the collections their garbage brings fall on both alike).
void ConvertBesideAddThroughHost(benchmark::State& state)
{
    Data& d = Setup();
    std::vector<double> wall[2];
    BenchRatios::TakeTurns(
        state, wall, nullptr, [](int) {},
        [&](int side) {
            if (side == 0)
                benchmark::DoNotOptimize(SystemDictionaryToManaged(&d.info));
            else
                benchmark::DoNotOptimize(AddEachThroughHost(d));
        });
    static const char* const kSides[2] = {"convert", "add"};
    BenchRatios::SetSideCounters(state, wall, nullptr, kSides, "us", 1e6);
}
}  // namespace

int main(int argc, char** argv)
{
    // 100 pairs a repetition, whatever the minimum time asked.
    benchmark::RegisterBenchmark("ConvertBesideAddThroughHost", ConvertBesideAddThroughHost)->Iterations(100)->UseRealTime();
    return BenchRatios::RunAndPrintRatios(argc, argv,
                                          {{"1,000-entry user information to a Hashtable, conversion / Add through the host", "ConvertBesideAddThroughHost",
                                            "ConvertBesideAddThroughHost", "<= 1.3", "convert_us", "add_us"}});
}
