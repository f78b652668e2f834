#pragma once
// One row of the benchmark table that scripts/bench prints: a figure against its floor;
// and the timing helpers every benchmark uses.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// `value` and `floor` in milliseconds (or megabytes with `unit` "MB"); the row says whether
// the ratio is within `target`.
inline void tableRow(const std::string& figure, double value, double floor, double target, const std::string& command,
                     const char* unit = "ms") {
    const double ratio = floor > 0 ? value / floor : 0;
    std::printf("| %s | %.3f %s | %.3f %s | %.2f | %.1f | %s | %s |\n", figure.c_str(), value, unit, floor, unit, ratio,
                target, ratio <= target ? "within" : "OVER", command.c_str());
}

} // namespace bench
