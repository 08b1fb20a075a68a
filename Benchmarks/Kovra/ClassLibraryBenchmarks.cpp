// The class library's digit parsing beside the C library's locale-explicit parser and
// std::from_chars on the same texts, and ordinal comparison of equal strings beside a
// memcmp-based compare. Ratios from the medians are printed at the end.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>
#include <vector>

#include "Benchmarks/Common/RatioReport.h"
#include "KovraSet/InternalCalls.h"
#include "libkovra/vm/EmbeddingApi.h"
#include "libkovra/vm/String.h"

namespace
{
    // The mix covers short decimals, exponents, negative zero, a value at the bottom of the
    // subnormal range and an 18-digit integer that a double cannot hold without rounding.
    const char* const kTexts[] = {"1.5", "3.141592653589793", "-2.5e10", "12345.678", "0.001", "6.02214076e23", "-0", "4.9e-324",
                                  "1e300", "123456789012345678", "0.30000000000000004", "2.718281828", "-1.25", "100", "7.5e-5", "9.99"};
    constexpr size_t kTextCount = sizeof kTexts / sizeof kTexts[0];

    void ParseDigitText(benchmark::State& state)
    {
        double sum = 0;
        for (auto _ : state)
            for (const char* text : kTexts)
            {
                double value;
                kovra::icalls::mscorlib::System::Double::ParseDigitText(reinterpret_cast<intptr_t>(text), &value);
                sum += value;
            }
        benchmark::DoNotOptimize(sum);
        state.SetItemsProcessed(int64_t(state.iterations() * kTextCount));
    }

    void StrtodL(benchmark::State& state)
    {
        // The locale object is made once, outside the loop, so only parsing is timed. Passing it
        // explicitly keeps the result independent of the process's current locale.
        const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
        double sum = 0;
        for (auto _ : state)
            for (const char* text : kTexts)
            {
                char* end;
                sum += strtod_l(text, &end, c);
                benchmark::DoNotOptimize(end);
            }
        benchmark::DoNotOptimize(sum);
        freelocale(c);
    }

    void FromChars(benchmark::State& state)
    {
        // std::from_chars needs an end pointer, so the lengths are measured before timing starts.
        // The other two parsers get only the start of the text and find its end themselves.
        std::vector<size_t> lengths;
        for (const char* text : kTexts) lengths.push_back(std::strlen(text));
        double sum = 0;
        for (auto _ : state)
            for (size_t i = 0; i < kTextCount; ++i)
            {
                // std::from_chars leaves the value untouched when it fails, so starting from 0
                // keeps the sum well defined.
                double value = 0;
                std::from_chars(kTexts[i], kTexts[i] + lengths[i], value);
                sum += value;
            }
        benchmark::DoNotOptimize(sum);
    }

    // Repeats a to z, so unit 25 is z and unit 26 is a again. The content depends only on the
    // length, which is why two calls with the same length give equal texts.
    KovraString* MakeText(int32_t units)
    {
        std::u16string text;
        for (int32_t i = 0; i < units; ++i) text.push_back(char16_t(u'a' + i % 26));
        return kovra::vm::String::NewUtf16(text.data(), units);
    }

    KovraString* g_Texts[2][2];  // [64 or 1024][first or second copy]

    void CompareOrdinalRanges(benchmark::State& state)
    {
        // 64 selects the first row and any other argument the second, so a benchmark size besides
        // 64 and 1024 would need its own row. As the pair is equal, no early difference can end
        // the comparison.
        KovraString** pair = g_Texts[state.range(0) == 64 ? 0 : 1];
        const int32_t n = int32_t(state.range(0));
        for (auto _ : state)
            benchmark::DoNotOptimize(kovra::icalls::mscorlib::System::Globalization::Collation::CompareOrdinalRanges(
                nullptr, reinterpret_cast<System_String*>(pair[0]), 0, n, reinterpret_cast<System_String*>(pair[1]), 0, n, 0x40000000));
    }

    // The best plain alternative: one memcmp of the common units, then the lengths.
    void MemcmpCompare(benchmark::State& state)
    {
        KovraString** pair = g_Texts[state.range(0) == 64 ? 0 : 1];
        const int32_t n = int32_t(state.range(0));
        for (auto _ : state)
        {
            // The units are 16 bits wide, so 64 of them are 128 bytes. With equal texts the result
            // is 0, and the length check then runs and also gives 0.
            int r = std::memcmp(pair[0]->chars, pair[1]->chars, size_t(n) * 2);
            if (r == 0) r = pair[0]->length == pair[1]->length ? 0 : (pair[0]->length < pair[1]->length ? -1 : 1);
            benchmark::DoNotOptimize(r);
        }
    }
}

int main(int argc, char** argv)
{
    // The data directory is set before kovra_init, and a failed start ends the program with exit
    // code 1 before any string is created.
    kovra_set_data_dir(KOVRA_TEST_DATA);
    if (!kovra_init("KovraClassLibraryBenchmarks")) return 1;
    for (int s = 0; s < 2; ++s)
        for (int copy = 0; copy < 2; ++copy)
        {
            g_Texts[s][copy] = MakeText(s == 0 ? 64 : 1024);
            // Each string gets a handle that is not released, so all four stay alive until the
            // process ends, whatever the collector does during the benchmarks.
            kovra_gchandle_new(reinterpret_cast<KovraObject*>(g_Texts[s][copy]), false);
        }
    benchmark::RegisterBenchmark("ParseDigitText", ParseDigitText);
    benchmark::RegisterBenchmark("StrtodL", StrtodL);
    benchmark::RegisterBenchmark("FromChars", FromChars);
    // Each Arg adds its value to the benchmark's name, giving CompareOrdinalRanges/64 and
    // CompareOrdinalRanges/1024. The ratio list below uses these full names, so a changed size
    // must be changed there too.
    benchmark::RegisterBenchmark("CompareOrdinalRanges", CompareOrdinalRanges)->Arg(64)->Arg(1024);
    benchmark::RegisterBenchmark("MemcmpCompare", MemcmpCompare)->Arg(64)->Arg(1024);
    return BenchRatios::RunAndPrintRatios(argc, argv,
                                          {{"ParseDigitText against strtod_l", "ParseDigitText", "StrtodL", "<= 1.1"},
                                           {"ParseDigitText against std::from_chars", "ParseDigitText", "FromChars", "report"},
                                           {"CompareOrdinalRanges against memcmp, 64 units", "CompareOrdinalRanges/64", "MemcmpCompare/64", "<= 2"},
                                           {"CompareOrdinalRanges against memcmp, 1024 units", "CompareOrdinalRanges/1024", "MemcmpCompare/1024", "<= 2"}});
}
