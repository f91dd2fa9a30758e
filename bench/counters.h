#pragma once
// Counters every benchmark of the still-capture path reports: the minor page faults
// per iteration (fresh pages cost a fault each; on some machines that dominates).
// Register with ->MeasureProcessCPUTime() as well so that the CPU column is the
// user and system time of every thread of the process.
#include <sys/resource.h>

#include <benchmark/benchmark.h>

namespace bench {

inline long minor_faults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Counts the faults of the timed loop; report() stores them per iteration.
class FaultCount {
public:
    FaultCount() : start_(minor_faults()) {}
    void report(benchmark::State& state) const {
        state.counters["faults"] =
            benchmark::Counter(double(minor_faults() - start_), benchmark::Counter::kAvgIterations);
    }

private:
    long start_;
};

}  // namespace bench
