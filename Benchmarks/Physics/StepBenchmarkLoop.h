#pragma once
// The timed loop the step benchmarks share: each iteration resets the world (untimed) and times
// one step; afterwards the first body must rest on the floor at `restingHeight`, so that every
// world compared did the same work.
#include <benchmark/benchmark.h>

#include <cmath>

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
