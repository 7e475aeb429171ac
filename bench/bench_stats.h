#pragma once

#include <algorithm>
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
