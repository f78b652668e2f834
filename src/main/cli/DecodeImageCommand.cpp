/*
 * Decodes a configuration image and prints it as tables or as one JSON object. runInspect() reads
 * the whole file, has decodeImage() fill a DecodedImage, prints it, and only then judges the
 * checksum. An image with a wrong checksum is therefore still shown, but the command returns 1.
 * printJson() writes raw codes beside their names, so a reader can work with either.
 */
#include "cli/Command.h"
#include "common/AtomicFile.h"
#include "image/BankDecoder.h"
#include "image/BankPrint.h"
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

// Any code other than 1 is shown as "Device".
const char* objectName(unsigned object) { return object == 1 ? "Sensor" : "Device"; }

void printJson(const DecodedImage& d) {
    // The text is collected here and reaches standard output in a single write at the end.
    std::ostringstream out;
    out << "{\n  \"checksum\": {\"stored\": " << d.storedChecksum << ", \"computed\": " << d.computedChecksum
        << ", \"holds\": " << (d.checksumHolds() ? "true" : "false") << "},\n  \"general\": {";
    // The index decides the separator: nothing before element 0, a comma before each later one.
    for (std::size_t i = 0; i < d.general.size(); ++i) {
        const GeneralField& f = d.general[i];
        // Text fields become quoted strings and every other kind a bare number, so the value's
        // JSON type depends on the field.
        out << (i ? ",\n    " : "\n    ") << jsonString(f.name) << ": "
            << (f.kind == GeneralField::Kind::Text ? jsonString(f.text) : std::to_string(f.number));
    }
    out << "\n  },\n  \"rule_count\": " << d.ruleCount << ",\n  \"rules\": [";
    for (std::size_t i = 0; i < d.rules.size(); ++i) {
        // The slot printed is the one stored in the entry; the loop index serves only to place
        // commas.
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
        // JSON has no notation for NaN or infinity, so a value that is not finite is written as
        // null to keep the document parseable.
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
    // Channels are skipped below, so the index cannot place the commas. If channels 0 and 1 are
    // zero and 2 is not, testing the index would put a comma before the first object.
    bool first = true;
    for (std::size_t c = 0; c < d.channels.size(); ++c) {
        const std::uint16_t w = d.channels[c];
        // A zero word has no flag set and is left out, so readers must go by the "channel" number
        // and not by the position in the array.
        if (w == 0) continue;
        // The whole word is printed next to the flags taken from it, which keeps bits without a
        // flag of their own visible.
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
    // decodeImage() gets a pointer and a length into bytes, so bytes must stay unchanged while it
    // runs.
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    if (Status s = decodeImage({data, bytes.size()}, decoded); !s) {
        std::cerr << '"' << o.file << "\": " << s.error() << '\n';
        return 1;
    }
    if (o.json) printJson(decoded);
    else std::cout << formatDecodedImage(decoded);
    // Tested after printing, and reported on standard error, so JSON on standard output stays well
    // formed.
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
