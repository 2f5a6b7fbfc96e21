// CPU time of this process or of its finished children, for benchmarks: the
// machine may be shared, and wall time then says little.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <sys/resource.h>

namespace bench {

// CPU seconds (user and system) of `who`: RUSAGE_SELF or RUSAGE_CHILDREN.
inline double CpuSeconds(int who)
{
    rusage usage {};
    getrusage(who, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

inline double PeakRssMb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// CPU seconds spent by `who` since the clock was made.
class TCpuClock {
public:
    explicit TCpuClock(int who = RUSAGE_SELF)
        : m_who(who)
        , m_start(CpuSeconds(who))
    {
    }
    double Seconds() const { return CpuSeconds(m_who) - m_start; }
    double PerIteration(const benchmark::State& state) const
    {
        return Seconds() / static_cast<double>(state.iterations());
    }

private:
    int m_who;
    double m_start;
};

// Runs the shell `command` once an iteration; the CPU seconds of one run go
// to the counter "cpu_s_per_open". A failed run skips the benchmark with
// `failure`: its figure would time an error path.
inline void TimeCommand(benchmark::State& state, const std::string& command, const char* failure)
{
    const TCpuClock children(RUSAGE_CHILDREN);
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError(failure);
    state.counters["cpu_s_per_open"] = children.PerIteration(state);
}

} // namespace bench
