#pragma once

#include <algorithm>
#include <ctime>
#include <vector>

/// The middle of a set of timings.
inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

/// The slowest of a set of timings.
inline double worst(const std::vector<double> &v)
{
    return *std::max_element(v.begin(), v.end());
}

/// CPU time of the calling thread, in ms: what a piece of work cost, whatever else the machine
/// was doing.
inline double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}
