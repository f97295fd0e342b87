#pragma once
// What every benchmark prints its figures with.
#include <algorithm>
#include <vector>

namespace zenvo::bench {

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

inline const char *verdict(bool met) {
    return met ? "met" : "MISSED";
}

} // namespace zenvo::bench
