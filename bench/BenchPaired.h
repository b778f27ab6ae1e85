#pragma once

#include <benchmark/benchmark.h>

#include <QtGlobal>

#include <chrono>
#include <functional>

using Clock = std::chrono::steady_clock;

// Runs the routine in the timed loop and the floor beside it with the clock paused, each after
// `reset` has put the data back, and reports both and their ratio. A `check` the routine makes
// and the floor does not is timed on its own right after the routine (clock paused) and reported
// apart: its time, and the ratio of the routine without it over the floor.
inline void Paired(benchmark::State& state, const std::function<bool()>& routine, const std::function<void()>& floor,
                   const std::function<void()>& reset, const std::function<void()>& check = {})
{
    double routineNs = 0;
    double floorNs = 0;
    double checkNs = 0;
    qint64 n = 0;
    for (auto _ : state) {
        const auto r0 = Clock::now();
        const bool ok = routine();
        const auto r1 = Clock::now();
        state.PauseTiming();
        if (!ok) {
            state.SkipWithError("the routine failed");
            state.ResumeTiming();
            break;
        }
        if (check) {
            const auto c0 = Clock::now();
            check();
            checkNs += std::chrono::duration<double, std::nano>(Clock::now() - c0).count();
        }
        reset();
        const auto f0 = Clock::now();
        floor();
        const auto f1 = Clock::now();
        reset();
        state.ResumeTiming();
        routineNs += std::chrono::duration<double, std::nano>(r1 - r0).count();
        floorNs += std::chrono::duration<double, std::nano>(f1 - f0).count();
        ++n;
    }
    if (n == 0)
        return;
    state.counters["routine_us"] = routineNs / n / 1000;
    state.counters["floor_us"] = floorNs / n / 1000;
    state.counters["ratio"] = routineNs / floorNs;
    if (check) {
        state.counters["check_us"] = checkNs / n / 1000;
        state.counters["ratio_without_check"] = (routineNs - checkNs) / floorNs;
    }
}

