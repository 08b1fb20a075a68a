#pragma once
// The timed loop the step benchmarks share: each iteration resets the world (untimed) and times
// one step; afterwards the first body must rest on the floor at `restingHeight`, so that every
// world compared did the same work.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Benchmarks/Common/RatioReport.h"

template<class World>
void RunStepBenchmark(benchmark::State& state, World& world, float restingHeight, const char* notResting)
{
    // Settle the contacts once, so timed steps start from kept manifolds in every world.
    world.Reset();
    world.Step();
    for (auto _ : state)
    {
        state.PauseTiming();
        world.Reset();
        state.ResumeTiming();
        world.Step();
    }
    benchmark::DoNotOptimize(world.Height(0));
    if (std::fabs(world.Height(0) - restingHeight) > 0.05f)
        state.SkipWithError(notResting);
    state.SetItemsProcessed(state.iterations());
}

// Two worlds' steps taking turns inside one run, one of each per iteration (the first of the two
// alternating), each world reset untimed before its step, so both meet the same machine. Each
// side's median step goes to the counters named; both first bodies must rest at the end.
template<class WorldA, class WorldB>
void RunStepsTakingTurns(benchmark::State& state, WorldA& a, WorldB& b, float restingHeight, const char* notResting, const char* counterA,
                         const char* counterB)
{
    a.Reset();
    a.Step();
    b.Reset();
    b.Step();
    std::vector<double> wall[2];
    BenchRatios::TakeTurns(
        state, wall, nullptr,
        [&](int side) {
            if (side == 0)
                a.Reset();
            else
                b.Reset();
        },
        [&](int side) {
            if (side == 0)
                a.Step();
            else
                b.Step();
        });
    benchmark::DoNotOptimize(a.Height(0));
    if (std::fabs(a.Height(0) - restingHeight) > 0.05f || std::fabs(b.Height(0) - restingHeight) > 0.05f)
        state.SkipWithError(notResting);
    state.counters[counterA] = BenchRatios::MedianOf(wall[0]) * 1e6;
    state.counters[counterB] = BenchRatios::MedianOf(wall[1]) * 1e6;
    state.SetItemsProcessed(state.iterations() * 2);
}
