#pragma once
// What every benchmark prints its figures with.
#include <algorithm>
#include <sched.h>
#include <vector>

namespace zenvo::bench {

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

inline const char *verdict(bool met) {
    return met ? "met" : "MISSED";
}

// Holds the calling thread, and every thread it starts afterwards, to the CPU it runs on: on a
// virtual machine a wake-up across CPUs costs tens of microseconds, and which of two exchanges
// pays it depends on where the scheduler puts their threads, not on their code. False when
// the system refuses.
inline bool pinToOneCpu() {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    CPU_SET(std::max(0, ::sched_getcpu()), &cpus);
    return ::sched_setaffinity(0, sizeof cpus, &cpus) == 0;
}

} // namespace zenvo::bench
