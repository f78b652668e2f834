#include "common/IntConv.h"

#include <charconv>

namespace telvari {

int strToIntDef(std::string_view text, int def) {
    if (text.empty()) return def;
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.front() < '0' || text.front() > '9') return def;
    // Parse the magnitude wide so that the most negative int is still reachable.
    long long magnitude = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (ec != std::errc() || end != text.data() + text.size()) return def;
    const long long value = negative ? -magnitude : magnitude;
    if (value < -2147483648LL || value > 2147483647LL) return def;
    return static_cast<int>(value);
}

std::optional<int> strToInt(std::string_view text) {
    // Two defaults tell a failed reading from a number equal to one of them.
    const int a = strToIntDef(text, 0), b = strToIntDef(text, 1);
    if (a != b) return std::nullopt;
    return a;
}

bool intInRange(std::string_view text, int low, int high) {
    const std::optional<int> v = strToInt(text);
    return v && *v >= low && *v <= high;
}

} // namespace telvari
