#include "cli/Command.h"
#include "common/AtomicFile.h"
#include "image/BankDecoder.h"
#include "image/Codes.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>

namespace telvari::cli {
namespace {

using namespace telvari::image;

struct InspectOptions {
    std::string file;
    bool json = false;
};

// Shortest text that reads back as the same float.
std::string floatText(float v) {
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("?");
}

std::string hex(std::uint32_t v, int digits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%0*X", digits, v);
    return buf;
}

// A code's name, or its number when it has none.
std::string nameOr(const std::string& name, unsigned code) { return name.empty() ? std::to_string(code) : name; }

const char* objectName(unsigned object) { return object == 1 ? "Sensor" : "Device"; }

void printText(const DecodedImage& d) {
    std::cout << "General block\n";
    for (const GeneralField& f : d.general) {
        std::cout << "  " << f.name << std::string(f.name.size() < 26 ? 26 - f.name.size() : 1, ' ');
        if (f.kind == GeneralField::Kind::Text) std::cout << '"' << f.text << "\"\n";
        else std::cout << f.number << " (" << hex(f.number, 1) << ")\n";
    }

    std::cout << "\nRules (" << d.ruleCount << " enabled)\n"
              << "  slot  key         object  type                    ch  inst  event  2B  command  time_send  "
                 "time_out  position  function\n";
    for (const DecodedRule& r : d.rules) {
        char line[256];
        std::snprintf(line, sizeof line, "  %-4zu  %s  %-6s  %-22s  %2u  %4u  %5u  %2u  %7u  %9u  %8u  %8u  %u\n", r.slot,
                      hex(r.key, 8).c_str(), objectName(r.object), nameOr(typeName(r.object, r.type), r.type).c_str(),
                      r.channel, r.instance, r.event, r.twoBytes, r.command, r.timeSend, r.timeOut, r.position,
                      r.function);
        std::cout << line;
    }

    std::cout << "\nFunctions (" << d.functions.size() << ")\n"
              << "  n    function        condition               value     channel           brightness  next\n";
    for (const DecodedFunction& f : d.functions) {
        char line[256];
        std::snprintf(line, sizeof line, "  %-3zu  %-14s  %-22s  %-8s  %-16s  %10u  %u\n", f.slot,
                      nameOr(functionName(static_cast<int>(f.function)), f.function).c_str(),
                      nameOr(conditionName(static_cast<int>(f.condition)), f.condition).c_str(),
                      floatText(f.value).c_str(), nameOr(channelName(static_cast<int>(f.channel)), f.channel).c_str(),
                      f.brightness, f.next);
        std::cout << line;
    }

    std::cout << "\nChannel flags (non-zero words)\n"
              << "  channel           word    present  start_break  min_max_only  recall\n";
    for (std::size_t c = 0; c < d.channels.size(); ++c) {
        const std::uint16_t w = d.channels[c];
        if (w == 0) continue;
        const char* recall = (w & chan::kRecallMinMax) ? "min-max" : (w & chan::kRecallOldValue) ? "old value" : "none";
        char line[160];
        std::snprintf(line, sizeof line, "  %-16s  %s  %-7s  %-11s  %-12s  %s\n", channelName(static_cast<int>(c)).c_str(),
                      hex(w, 4).c_str(), (w & chan::kPresent) ? "yes" : "no", (w & chan::kStartBreak) ? "yes" : "no",
                      (w & chan::kMinMaxOnly) ? "yes" : "no", recall);
        std::cout << line;
    }

    std::cout << "\nChecksum " << d.storedChecksum << (d.checksumHolds() ? " holds\n" : " does not hold (computed ")
              << (d.checksumHolds() ? "" : std::to_string(d.computedChecksum) + ")\n");
}

void printJson(const DecodedImage& d) {
    std::ostringstream out;
    out << "{\n  \"checksum\": {\"stored\": " << d.storedChecksum << ", \"computed\": " << d.computedChecksum
        << ", \"holds\": " << (d.checksumHolds() ? "true" : "false") << "},\n  \"general\": {";
    for (std::size_t i = 0; i < d.general.size(); ++i) {
        const GeneralField& f = d.general[i];
        out << (i ? ",\n    " : "\n    ") << jsonString(f.name) << ": "
            << (f.kind == GeneralField::Kind::Text ? jsonString(f.text) : std::to_string(f.number));
    }
    out << "\n  },\n  \"rule_count\": " << d.ruleCount << ",\n  \"rules\": [";
    for (std::size_t i = 0; i < d.rules.size(); ++i) {
        const DecodedRule& r = d.rules[i];
        out << (i ? ",\n    " : "\n    ") << "{\"slot\": " << r.slot << ", \"key\": " << r.key
            << ", \"object\": " << jsonString(objectName(r.object)) << ", \"type\": " << r.type
            << ", \"type_name\": " << jsonString(typeName(r.object, r.type)) << ", \"channel\": " << r.channel
            << ", \"instance\": " << r.instance << ", \"event\": " << r.event << ", \"two_bytes\": "
            << (r.twoBytes ? "true" : "false") << ", \"command\": " << r.command << ", \"time_send\": " << r.timeSend
            << ", \"time_out\": " << r.timeOut << ", \"position\": " << r.position << ", \"function\": " << r.function
            << "}";
    }
    out << "\n  ],\n  \"functions\": [";
    for (std::size_t i = 0; i < d.functions.size(); ++i) {
        const DecodedFunction& f = d.functions[i];
        out << (i ? ",\n    " : "\n    ") << "{\"number\": " << f.slot << ", \"function\": " << f.function
            << ", \"function_name\": " << jsonString(functionName(static_cast<int>(f.function)))
            << ", \"condition\": " << f.condition
            << ", \"condition_name\": " << jsonString(conditionName(static_cast<int>(f.condition)))
            << ", \"value\": " << (std::isfinite(f.value) ? floatText(f.value) : std::string("null"))
            << ", \"channel\": " << f.channel
            << ", \"channel_name\": " << jsonString(channelName(static_cast<int>(f.channel)))
            << ", \"brightness\": " << f.brightness << ", \"next\": " << f.next << "}";
    }
    out << "\n  ],\n  \"channels\": [";
    bool first = true;
    for (std::size_t c = 0; c < d.channels.size(); ++c) {
        const std::uint16_t w = d.channels[c];
        if (w == 0) continue;
        out << (first ? "\n    " : ",\n    ") << "{\"channel\": " << c << ", \"word\": " << w
            << ", \"present\": " << ((w & chan::kPresent) ? "true" : "false")
            << ", \"start_break\": " << ((w & chan::kStartBreak) ? "true" : "false")
            << ", \"min_max_only\": " << ((w & chan::kMinMaxOnly) ? "true" : "false")
            << ", \"recall_min_max\": " << ((w & chan::kRecallMinMax) ? "true" : "false")
            << ", \"recall_old_value\": " << ((w & chan::kRecallOldValue) ? "true" : "false") << "}";
        first = false;
    }
    out << "\n  ]\n}\n";
    std::cout << out.str();
}

int runInspect(const InspectOptions& o) {
    std::string bytes;
    if (Status s = readWholeFile(o.file, bytes); !s) {
        std::cerr << s.error() << '\n';
        return 1;
    }
    DecodedImage decoded;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    if (Status s = decodeImage({data, bytes.size()}, decoded); !s) {
        std::cerr << '"' << o.file << "\": " << s.error() << '\n';
        return 1;
    }
    if (o.json) printJson(decoded);
    else printText(decoded);
    if (!decoded.checksumHolds()) {
        std::cerr << '"' << o.file << "\": the checksum of the general block does not hold\n";
        return 1;
    }
    return std::cout.good() ? 0 : 1;
}

} // namespace

Command addInspectCommand(CLI::App& app) {
    auto o = std::make_shared<InspectOptions>();
    CLI::App* inspect = app.add_subcommand("inspect", "Decode a configuration image into readable tables");
    inspect->add_option("FILE", o->file, "Configuration image (bank.bin)")->required();
    inspect->add_flag("--json", o->json, "One JSON object instead of tables");
    return {inspect, [o] { return runInspect(*o); }};
}

} // namespace telvari::cli
