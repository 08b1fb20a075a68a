// Shared end of every benchmark program: the console report, then one line per comparison,
// "<what>: <ratio> (goal <goal>)", each ratio taken from the medians of the repetitions.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace BenchRatios
{
// Keeps, per benchmark, the median real time per iteration. Without repetitions the single run
// is its own median; with them only the "median" aggregate counts (never the mean, nor the
// coefficient of variation, which share the aggregate run type).
class MedianReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            if (run.error_occurred)
                continue;
            // The function name and arguments only: iteration, repetition and time settings would
            // otherwise become part of the name.
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty())
                name.append("/").append(run.run_name.args);
            if (run.run_type == Run::RT_Iteration)
            {
                // A run with repetitions: only its median aggregate will be used.
                if (run.repetitions <= 1 && run.iterations > 0)
                    Keep(name, run);
            }
            else if (run.aggregate_name == "median" && run.aggregate_unit == benchmark::kTime)
            {
                Keep(name, run);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Seconds per iteration of the named benchmark ("name" or "name/arguments"), or the named
    // counter's median; 0 when it did not run.
    double Median(const std::string& name, const std::string& counter = std::string()) const
    {
        const auto it = m_Medians.find(name);
        if (it == m_Medians.end())
            return 0.0;
        if (counter.empty())
            return it->second.seconds;
        const auto c = it->second.counters.find(counter);
        return c != it->second.counters.end() ? c->second : 0.0;
    }

    // The calling thread's CPU seconds per iteration (the figure a loaded machine moves least for
    // work on one thread); 0 when it did not run.
    double MedianCpu(const std::string& name) const
    {
        const auto it = m_Medians.find(name);
        return it != m_Medians.end() ? it->second.cpuSeconds : 0.0;
    }

private:
    // An aggregate's accumulated time is rescaled so that dividing by its iteration count gives
    // the statistic per iteration, as for a plain run.
    static double Seconds(const Run& run) { return run.real_accumulated_time / static_cast<double>(run.iterations); }
    static double CpuSeconds(const Run& run) { return run.cpu_accumulated_time / static_cast<double>(run.iterations); }

    struct Figures
    {
        double seconds = 0.0;
        double cpuSeconds = 0.0;
        std::map<std::string, double> counters;
    };

    void Keep(const std::string& name, const Run& run)
    {
        Figures& f = m_Medians[name];
        f.seconds = Seconds(run);
        f.cpuSeconds = CpuSeconds(run);
        for (const auto& [key, counter] : run.counters)
            f.counters[key] = counter.value;
    }

    std::map<std::string, Figures> m_Medians;
};

struct Comparison
{
    Comparison(std::string w, std::string n, std::string d, std::string g, std::string c = std::string(), std::string dc = std::string())
        : what(std::move(w)), numerator(std::move(n)), denominator(std::move(d)), goal(std::move(g)), counter(std::move(c)),
          denominatorCounter(std::move(dc))
    {
    }

    std::string what;
    std::string numerator;
    std::string denominator;
    std::string goal;      // e.g. "<= 1.5"; "report" when there is none
    std::string counter;   // a user counter's median instead of the time, when named
    std::string denominatorCounter;  // the denominator's counter, when it is another one
};

// Runs the registered benchmarks into the reporter: five repetitions unless the command line sets
// a count, the repetitions of all of them taking turns unless it says otherwise, so that a change
// of load on a shared machine falls on both sides of a ratio alike.
inline void RunTakingTurns(int argc, char** argv, MedianReporter& reporter)
{
    std::vector<char*> args(argv, argv + argc);
    bool repetitionsGiven = false, interleavingGiven = false;
    for (int i = 1; i < argc; ++i)
    {
        repetitionsGiven = repetitionsGiven || std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
        interleavingGiven = interleavingGiven || std::strncmp(argv[i], "--benchmark_enable_random_interleaving", 38) == 0;
    }
    static char repetitions[] = "--benchmark_repetitions=5";
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    if (!repetitionsGiven)
        args.push_back(repetitions);
    if (!interleavingGiven)
        args.push_back(interleave);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
}

// One comparison's line. Beside wall time, the calling thread's CPU time: load from other
// processes lands in the first and hardly in the second. (Work a driver's threads do shows in the
// first only.)
// A counter's thread CPU twin, as SetSideCounters names it: "pass_us" -> "pass_cpu_us".
inline std::string CpuCounterName(const std::string& counter)
{
    const size_t unit = counter.rfind('_');
    return unit == std::string::npos ? std::string() : counter.substr(0, unit) + "_cpu" + counter.substr(unit);
}

inline void PrintRatio(const MedianReporter& reporter, const Comparison& c)
{
    const std::string& denominatorCounter = c.denominatorCounter.empty() ? c.counter : c.denominatorCounter;
    const double a = reporter.Median(c.numerator, c.counter);
    const double b = reporter.Median(c.denominator, denominatorCounter);
    // With counters, the sides' thread CPU medians are their twins, when the benchmark kept them.
    const double ca = c.counter.empty() ? reporter.MedianCpu(c.numerator) : reporter.Median(c.numerator, CpuCounterName(c.counter));
    const double cb = c.counter.empty() ? reporter.MedianCpu(c.denominator) : reporter.Median(c.denominator, CpuCounterName(denominatorCounter));
    if (a > 0.0 && b > 0.0 && ca > 0.0 && cb > 0.0)
        std::printf("%s: %.2f (goal %s; thread CPU time %.2f)\n", c.what.c_str(), a / b, c.goal.c_str(), ca / cb);
    else if (a > 0.0 && b > 0.0)
        std::printf("%s: %.2f (goal %s)\n", c.what.c_str(), a / b, c.goal.c_str());
    else
        std::printf("%s: not measured (goal %s)\n", c.what.c_str(), c.goal.c_str());
}

// Runs the registered benchmarks taking turns and prints each comparison. Returns the process
// exit code.
inline int RunAndPrintRatios(int argc, char** argv, const std::vector<Comparison>& comparisons)
{
    MedianReporter reporter;
    RunTakingTurns(argc, argv, reporter);
    for (const Comparison& c : comparisons)
        PrintRatio(reporter, c);
    std::fflush(stdout);
    benchmark::Shutdown();
    return 0;
}

// Clocks and a median for benchmarks that time the two sides of a ratio taking turns inside one
// run (each side's samples kept apart, their medians reported as counters).
inline double WallSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

inline double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

inline double MedianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0.0 : (n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]));
}

// Two sides taking turns inside one run: each iteration one sample of each, the first of the two
// alternating, so that both meet the same machine. prepare(side) runs untimed before each sample
// and run(side) timed; side 0 is the numerator. Wall seconds go to wall[side], the calling
// thread's CPU seconds to cpu[side] when cpu is given.
template <typename Prepare, typename Run>
void TakeTurns(benchmark::State& state, std::vector<double>* wall, std::vector<double>* cpu, Prepare&& prepare, Run&& run)
{
    bool firstFirst = true;
    for (auto _ : state)
    {
        for (int turn = 0; turn < 2; ++turn)
        {
            const int side = (turn == 0) == firstFirst ? 0 : 1;
            prepare(side);
            const double startWall = WallSeconds(), startCpu = cpu != nullptr ? ThreadCpuSeconds() : 0.0;
            run(side);
            wall[side].push_back(WallSeconds() - startWall);
            if (cpu != nullptr)
                cpu[side].push_back(ThreadCpuSeconds() - startCpu);
        }
        firstFirst = !firstFirst;
    }
}

// The two sides' median samples from TakeTurns as counters: names[side] + "_" + unit, and with
// cpu given names[side] + "_cpu_" + unit (the twin PrintRatio reads); each sample is multiplied
// by scale (1e6 for microseconds, or that divided by the items a sample holds).
inline void SetSideCounters(benchmark::State& state, const std::vector<double>* wall, const std::vector<double>* cpu, const char* const names[2],
                            const char* unit, double scale)
{
    for (int side = 0; side < 2; ++side)
    {
        state.counters[std::string(names[side]) + "_" + unit] = MedianOf(wall[side]) * scale;
        if (cpu != nullptr)
            state.counters[std::string(names[side]) + "_cpu_" + unit] = MedianOf(cpu[side]) * scale;
    }
}

// The same (the repetitions take turns there too); kept for the programs that name it.
inline int RunInterleavedAndPrintRatios(int argc, char** argv, const std::vector<Comparison>& comparisons)
{
    return RunAndPrintRatios(argc, argv, comparisons);
}
}
