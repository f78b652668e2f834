/*
 * Loads the identity a project gives its converter, asks the device on the network for its own,
 * and turns the comparison into a verdict, an exit code and texts. readExpected fills the Expected
 * that checkDevice takes along with the endpoint to ask. checkDevice gathers one line per property
 * and folds their match flags into the verdict. The remaining functions translate a finished
 * result for the caller and need no network.
 */
#include "bacnet/DeviceCheck.h"

#include "common/IntConv.h"
#include "i18n/TextTable.h"
#include "pages/pargen/ParGen.h"

namespace telvari::bacnet {
namespace {

struct ShownProperty {
    const char* name;
    std::uint32_t id;
};
// Each name serves as both key and label of its line, because checkDevice gives these lines a
// labelText of 0. The order here is the order of asking and of showing.
constexpr ShownProperty kShown[] = {
    {"Vendor_Name", property::kVendorName},
    {"Model_Name", property::kModelName},
    {"Firmware_Revision", property::kFirmwareRevision},
    {"Application_Software_Version", property::kApplicationSoftwareVersion},
    {"Protocol_Revision", property::kProtocolRevision},
};

} // namespace

Status readExpected(const std::filesystem::path& projectDir, Expected& out) {
    const std::filesystem::path file = projectDir / pargen::kFileName;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        return Status::failure(text::kProjectUnreadable, {"\"" + file.string() + "\" is missing"});
    pargen::ParGen page;
    if (Status s = page.load(file); !s) return Status::failure(text::kProjectUnreadable, {s.error()});
    // Any selection other than kTypeMstp counts as BACnet/IP. Otherwise the call succeeds with the
    // remaining fields untouched, which is enough because checkDevice returns on bacnetIp before
    // it uses them.
    out.bacnetIp = page.selection(pargen::BACnet_Type) != pargen::kTypeMstp;
    if (!out.bacnetIp) return {};
    // The fallback of -1 lies below both ranges, so the checks that follow reject text that is no
    // number together with numbers out of range.
    const int instance = strToIntDef(page.text(pargen::BACnet_DEV_IDE), -1);
    const int port = strToIntDef(page.text(pargen::BACnet_PORT), -1);
    if (instance < 0 || static_cast<std::uint32_t>(instance) > kMaxInstance)
        return Status::failure(text::kProjectUnreadable,
                               {"its device instance \"" + page.text(pargen::BACnet_DEV_IDE) + "\" is not 0 to 4194303"});
    if (port < 1 || port > 65535)
        return Status::failure(text::kProjectUnreadable,
                               {"its BACnet/IP port \"" + page.text(pargen::BACnet_PORT) + "\" is not 1 to 65535"});
    // The casts have to stay behind the range checks: a port of 70000 cut to 16 bits would pass
    // silently as 4464.
    out.instance = static_cast<std::uint32_t>(instance);
    out.port = static_cast<std::uint16_t>(port);
    out.name = page.text(pargen::BACnet_NAME_STA);
    return {};
}

CheckResult checkDevice(const Expected& expected, const Endpoint& to, const ClientSettings& settings) {
    CheckResult r;
    if (!expected.bacnetIp) {
        r.verdict = Verdict::NeedsBacnetIp;
        return r;
    }
    Client client(settings);
    if (Status s = client.open(); !s) {
        r.reason = s.error();
        return r;
    }
    Found found;
    // Without an answer the result keeps its default verdict, NoAnswer, and has no lines; the
    // reason is written straight into the result.
    if (client.whoIs(to, expected.instance, found, r.reason) != Outcome::Answered) return r;

    r.lines.push_back({"device-instance", text::kDeviceInstance, std::to_string(expected.instance),
                       std::to_string(found.iAm.instance), true});
    r.lines.push_back({"udp-port", text::kUdpPort, std::to_string(expected.port), std::to_string(found.from.port),
                       found.from.port == expected.port});

    const ObjectId device{kDeviceObjectType, expected.instance};
    Value value;
    std::string why;
    // Reads go to the address the answer came from, not to the one first asked. Object_Name takes
    // part in the verdict, so silence here leaves it at NoAnswer, while a refusal counts as a
    // difference and shows its reason as the found value.
    switch (client.readProperty(found.from, device, property::kObjectName, value, why)) {
    case Outcome::NoAnswer:
        r.reason = why;
        r.lines.push_back({"Object_Name", 0, expected.name, "", false});
        return r;
    case Outcome::Refused:
        r.lines.push_back({"Object_Name", 0, expected.name, why, false});
        break;
    case Outcome::Answered: {
        // get_if gives null when the value is not a character string; the line then still shows
        // the value but counts as differing.
        const auto* name = std::get_if<CharString>(&value);
        r.lines.push_back({"Object_Name", 0, expected.name, valueText(value), name && name->utf8 == expected.name});
        break;
    }
    }
    bool silent = false;
    for (const ShownProperty& p : kShown) {
        // A device that stopped answering is not asked again and again.
        if (silent) {
            r.lines.push_back({p.name, 0, "", "", std::nullopt});
            continue;
        }
        const Outcome o = client.readProperty(found.from, device, p.id, value, why);
        // The line of the property that met silence carries the reason; the ones after it stay
        // empty.
        silent = o == Outcome::NoAnswer;
        r.lines.push_back({p.name, 0, "", o == Outcome::Answered ? valueText(value) : why, std::nullopt});
    }
    bool same = true;
    // Lines without a match flag count as equal, so a refused or unanswered shown property cannot
    // change the verdict. Flags of true, true, false and five unset ones give Different.
    for (const CheckLine& line : r.lines) same = same && line.match.value_or(true);
    r.verdict = same ? Verdict::Match : Verdict::Different;
    return r;
}

int exitCode(Verdict v) {
    switch (v) {
    case Verdict::Match: return 0;
    case Verdict::Different: return 1;
    case Verdict::NoAnswer:
    // Both verdicts that stand for an unfinished comparison share one code, apart from a real
    // difference.
    case Verdict::NeedsBacnetIp: return 2;
    }
    return 2;
}

const char* verdictKey(Verdict v) {
    switch (v) {
    case Verdict::Match: return "match";
    case Verdict::Different: return "different";
    case Verdict::NoAnswer: return "no-answer";
    case Verdict::NeedsBacnetIp: return "needs-bacnet-ip";
    }
    return "";
}

std::string verdictText(const CheckResult& r, const TextTable& texts) {
    switch (r.verdict) {
    case Verdict::Match: return texts[text::kMatch];
    case Verdict::Different: return texts[text::kDifferent];
    case Verdict::NoAnswer: return formatArgs(texts[text::kNoAnswer], std::vector<std::string>{r.reason});
    case Verdict::NeedsBacnetIp: return texts[text::kNeedsBacnetIp];
    }
    return {};
}

std::string lineLabel(const CheckLine& line, const TextTable& texts) {
    return line.labelText ? texts[line.labelText] : line.property;
}

std::string lineVerdict(const CheckLine& line, const TextTable& texts) {
    if (!line.match) return texts[text::kLineShown];
    return texts[*line.match ? text::kLineMatches : text::kLineDiffers];
}

} // namespace telvari::bacnet
