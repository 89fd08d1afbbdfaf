#pragma once

// What the benchmarks share: milliseconds of a timer and the median of runs.

#include <QElapsedTimer>

#include <algorithm>
#include <vector>

inline double Ms(const QElapsedTimer& ur) { return static_cast<double>(ur.nsecsElapsed()) / 1e6; }

inline double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
