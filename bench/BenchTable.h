#pragma once
// One row of the benchmark table that scripts/bench prints: a figure against its floor.
#include <cstdio>
#include <string>

namespace bench {

// `value` and `floor` in milliseconds (or megabytes with `unit` "MB"); the row says whether
// the ratio is within `target`.
inline void tableRow(const std::string& figure, double value, double floor, double target, const std::string& command,
                     const char* unit = "ms") {
    const double ratio = floor > 0 ? value / floor : 0;
    std::printf("| %s | %.3f %s | %.3f %s | %.2f | %.1f | %s | %s |\n", figure.c_str(), value, unit, floor, unit, ratio,
                target, ratio <= target ? "within" : "OVER", command.c_str());
}

} // namespace bench
