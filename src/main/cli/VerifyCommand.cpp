/*
 * Compares a converter's BACnet/IP identity with what its project expects. The runner checks the
 * address, reads the expected values, picks the port, lets the device check do the exchange and
 * prints the result as an aligned table or as JSON. The address and the project are checked before
 * anything is sent, and a failure there has its own exit code. After that the verdict alone sets
 * the exit code.
 */
#include "bacnet/DeviceCheck.h"
#include "cli/Command.h"
#include "i18n/TextTable.h"

#include <algorithm>
#include <iostream>
#include <memory>

namespace telvari::cli {
namespace {

constexpr int kCannotCheck = 3;

struct VerifyOptions {
    std::string projectDir, ip;
    int port = 0; // 0: the project's port
    bool json = false;
    bacnet::ClientSettings settings;
};

// Display width of a UTF-8 text: one column per character.
std::size_t columns(const std::string& s) {
    // In UTF-8 the bytes after the first of a character have 10 as their top two bits, so they are
    // not counted: the two bytes C3 BC are one column.
    return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

void printTable(const bacnet::CheckResult& r, const TextTable& texts) {
    using namespace bacnet;
    // The headings are the first row, so they take part in the column widths like the lines below
    // them.
    std::vector<std::array<std::string, 4>> rows = {
        {texts[text::kColumnProperty], texts[text::kColumnExpected], texts[text::kColumnFound], texts[text::kColumnVerdict]}};
    for (const CheckLine& line : r.lines)
        rows.push_back({lineLabel(line, texts), line.expected, line.found, lineVerdict(line, texts)});
    std::array<std::size_t, 4> width{};
    for (const auto& row : rows)
        for (std::size_t c = 0; c < 4; ++c) width[c] = std::max(width[c], columns(row[c]));
    for (const auto& row : rows) {
        // Without lines there is nothing to put under the headings, so just the verdict is
        // printed.
        if (r.lines.empty()) break;
        std::string out;
        for (std::size_t c = 0; c < 4; ++c) {
            out += row[c];
            // Pads by columns and not by bytes, plus a gap of two: a cell of 5 columns in a width
            // of 8 gets 5 spaces. The last column needs no padding.
            if (c < 3) out += std::string(width[c] - columns(row[c]) + 2, ' ');
        }
        std::cout << out << '\n';
    }
    std::cout << verdictText(r, texts) << '\n';
}

void printJson(const bacnet::CheckResult& r) {
    std::cout << "{\"verdict\": " << jsonString(bacnet::verdictKey(r.verdict));
    if (!r.reason.empty()) std::cout << ", \"reason\": " << jsonString(r.reason);
    std::cout << ", \"lines\": [";
    for (std::size_t i = 0; i < r.lines.size(); ++i) {
        const bacnet::CheckLine& l = r.lines[i];
        // match has three states: it is tested for a value before it is read, and a line without
        // one prints null instead of false.
        std::cout << (i ? ", " : "") << "{\"property\": " << jsonString(l.property)
                  << ", \"expected\": " << jsonString(l.expected) << ", \"found\": " << jsonString(l.found)
                  << ", \"match\": " << (l.match ? (*l.match ? "true" : "false") : "null") << "}";
    }
    std::cout << "]}\n";
}

int runVerify(const VerifyOptions& o) {
    TextTable texts;
    texts.Set_Default_Texts();
    bacnet::Endpoint to;
    std::string why;
    if (!bacnet::parseUnicastAddress(o.ip, to.address, why)) {
        std::cerr << formatArgs(texts[bacnet::text::kBadAddress], std::vector<std::string>{o.ip}) << '\n';
        return kCannotCheck;
    }
    bacnet::Expected expected;
    if (Status s = bacnet::readExpected(o.projectDir, expected); !s) {
        std::cerr << s.text(texts) << '\n';
        return kCannotCheck;
    }
    // 0 means no port was given. A given one lies within 1 to 65535 by the option's check, so the
    // cast loses nothing.
    to.port = o.port ? static_cast<std::uint16_t>(o.port) : expected.port;
    const bacnet::CheckResult r = bacnet::checkDevice(expected, to, o.settings);
    if (o.json)
        printJson(r);
    else
        printTable(r, texts);
    std::cout.flush();
    return bacnet::exitCode(r.verdict);
}

} // namespace

Command addVerifyCommand(CLI::App& app) {
    auto o = std::make_shared<VerifyOptions>();
    CLI::App* verify = app.add_subcommand(
        "verify",
        "Ask the converter over BACnet/IP for its device instance, port and name and compare them with the "
        "project's; exit 0 match, 1 different, 2 no answer or not BACnet/IP, 3 project or address unusable");
    verify->add_option("PROJECT", o->projectDir, "Project folder")->required();
    verify->add_option("--ip", o->ip, "The converter's IPv4 address (the only address contacted)")->required();
    verify->add_option("--port", o->port, "UDP port to send to (default: the project's BACnet/IP port)")
        ->check(CLI::Range(1, 65535));
    verify->add_flag("--json", o->json, "Print the result as a JSON object");
    // Bound straight to the client settings, so their own initial values are the defaults and the
    // help text shows them.
    verify->add_option("--timeout-ms", o->settings.timeoutMs, "Wait for each answer")
        ->capture_default_str()
        ->check(CLI::Range(1, 60000));
    verify->add_option("--retries", o->settings.retries, "Further tries of a request that got no answer")
        ->capture_default_str()
        ->check(CLI::Range(0, 10));
    return {verify, [o] { return runVerify(*o); }};
}

} // namespace telvari::cli
