/*
 * Renders a DecodedImage as one plain text with aligned columns, in the order general block,
 * rules, functions, channel flags, checksum. Codes are turned into names through the functions of
 * Codes.h, and nameOr puts the bare number where a type, function, condition or target has no
 * name. Nothing is decoded or corrected here, so odd values appear as they were read.
 */
#include "image/BankPrint.h"

#include "image/Codes.h"

#include <charconv>
#include <cstdio>
#include <sstream>

namespace telvari::image {
namespace {

// `digits` is a minimum, padded with zeros: 0x1A with 4 digits gives 0x001A, with 1 digit 0x1A.
// Eight digits, the longest 32-bit value, fit the buffer.
std::string hex(std::uint32_t v, int digits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%0*X", digits, v);
    return buf;
}

// A code's name, or its number when it has none.
std::string nameOr(const std::string& name, unsigned code) {
    return name.empty() ? std::to_string(code) : name;
}

const char* objectName(unsigned object) {
    return object == 1 ? "Sensor" : "Device";
}

} // namespace

std::string floatText(float v) {
    char buf[32];
    // to_chars ignores the locale and writes no closing zero, so the string is built from the
    // range up to `end`.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("?");
}

std::string formatDecodedImage(const DecodedImage& d) {
    std::ostringstream out;
    out << "General block\n";
    for (const GeneralField& f : d.general) {
        // Pads names to 26 columns; a longer name still gets one blank before its value.
        out << "  " << f.name << std::string(f.name.size() < 26 ? 26 - f.name.size() : 1, ' ');
        if (f.kind == GeneralField::Kind::Text)
            out << '"' << f.text << "\"\n";
        else
            out << f.number << " (" << hex(f.number, 1) << ")\n";
    }

    // This is the stored count, which can exceed the rows below: a count of 300 is printed over
    // 256 rows.
    out << "\nRules (" << d.ruleCount << " enabled)\n"
        << "  slot  key         object  type                    ch  inst  event  2B  command  time_send  "
           "time_out  position  function\n";
    for (const DecodedRule& r : d.rules) {
        char line[256];
        // The strings behind the c_str() calls are temporaries that live until the end of this
        // statement, long enough for snprintf to copy them into `line`.
        std::snprintf(line, sizeof line,
                      "  %-4zu  %s  %-6s  %-22s  %2u  %4u  %5u  %2u  %7u  %9u  %8u  %8u  %u\n", r.slot,
                      hex(r.key, 8).c_str(), objectName(r.object),
                      nameOr(typeName(r.object, r.type), r.type).c_str(), r.channel, r.instance, r.event,
                      r.twoBytes, r.command, r.timeSend, r.timeOut, r.position, r.function);
        out << line;
    }

    out << "\nFunctions (" << d.functions.size() << ")\n"
        << "  n    function        condition               value     channel           brightness  next\n";
    for (const DecodedFunction& f : d.functions) {
        char line[256];
        std::snprintf(line, sizeof line, "  %-3zu  %-14s  %-22s  %-8s  %-16s  %10u  %u\n", f.slot,
                      nameOr(functionName(static_cast<int>(f.function)), f.function).c_str(),
                      nameOr(conditionName(static_cast<int>(f.condition)), f.condition).c_str(),
                      floatText(f.value).c_str(),
                      nameOr(channelName(static_cast<int>(f.channel)), f.channel).c_str(), f.brightness,
                      f.next);
        out << line;
    }

    out << "\nChannel flags (non-zero words)\n"
        << "  channel           word    present  start_break  min_max_only  recall\n";
    for (std::size_t c = 0; c < d.channels.size(); ++c) {
        const std::uint16_t w = d.channels[c];
        if (w == 0) continue;
        // With both recall bits set, min-max is the one shown.
        const char* recall = (w & chan::kRecallMinMax)     ? "min-max"
                             : (w & chan::kRecallOldValue) ? "old value"
                                                           : "none";
        char line[160];
        std::snprintf(line, sizeof line, "  %-16s  %s  %-7s  %-11s  %-12s  %s\n",
                      channelName(static_cast<int>(c)).c_str(), hex(w, 4).c_str(),
                      (w & chan::kPresent) ? "yes" : "no", (w & chan::kStartBreak) ? "yes" : "no",
                      (w & chan::kMinMaxOnly) ? "yes" : "no", recall);
        out << line;
    }

    // The two conditions must agree: the failing text opens a parenthesis that the second part
    // closes after the computed sum.
    out << "\nChecksum " << d.storedChecksum << (d.checksumHolds() ? " holds\n" : " does not hold (computed ")
        << (d.checksumHolds() ? "" : std::to_string(d.computedChecksum) + ")\n");
    return out.str();
}

} // namespace telvari::image
