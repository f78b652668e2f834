/*
 * Turns the XML tree of a parameter file into an UpdaterJob, refusing it at the first value that
 * does not hold. readUpdaterJob loads the document and hands it to parseUpdaterJob, which reads
 * the root's elements through one Fields reader and each Operation through a reader of its own.
 * Once a reader has failed, its later reads return zeros or empty values, so the parser asks ok()
 * before it relies on what was read. After a failure the job may be partly filled and must not be
 * used.
 */
#include "update/UpdaterJob.h"

#include "common/ValueChecks.h"
#include "common/Xml.h"
#include "update/BootProtocol.h"
#include "update/UpdaterParameters.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>

namespace telvari::update {
namespace {

// Reads the elements of one parent; the first failure is kept and later reads do nothing.
class Fields {
public:
    // `where` is put in front of each failure text, so it carries its own closing ": ". The node
    // is a pugixml handle that owns nothing: the document must outlive the reader.
    Fields(pugi::xml_node parent, std::string where) : parent_(parent), where_(std::move(where)) {}

    // Every typed read goes through here, so this one ok() test is what makes them do nothing
    // after a failure.
    std::optional<std::string> text(const char* name) {
        if (!ok()) return std::nullopt;
        const pugi::xml_node element = xml::child(parent_, name);
        std::optional<std::string> v = element ? xml::value(element) : std::nullopt;
        if (!v) fail(name, "is missing");
        return v;
    }

    // A number, decimal or 0x-hex, from 0 to `max`.
    std::uint32_t number(const char* name, std::uint32_t max) {
        const auto t = text(name);
        if (!t) return 0;
        const std::string s = trimmed(*t);
        // "0x" alone is too short to count as hex; it is then read as decimal, stops at the "x"
        // and is refused.
        const bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
        const char* first = s.data() + (hex ? 2 : 0);
        const char* last = s.data() + s.size();
        // Read into 64 bits so that a value just past a 32-bit `max`, such as 4294967296, is still
        // parsed and then refused by the comparison instead of wrapping.
        std::uint64_t v = 0;
        const auto [end, ec] = std::from_chars(first, last, v, hex ? 16 : 10);
        // `end != last` refuses trailing text such as "12ab". A minus sign fails in from_chars,
        // which takes none for an unsigned type.
        if (s.empty() || ec != std::errc() || end != last || v > max) {
            fail(name, "\"" + *t + "\" is not a number from 0 to " + std::to_string(max));
            return 0;
        }
        return static_cast<std::uint32_t>(v);
    }

    bool flag(const char* name) {
        const auto t = text(name);
        if (!t) return false;
        const std::string s = trimmed(*t);
        if (s != "0" && s != "1") fail(name, "\"" + *t + "\" is neither 0 nor 1");
        return s == "1";
    }

    // A dotted IPv4 address; an empty text gives `fallback` when one is allowed.
    Ipv4 address(const char* name, const Ipv4* fallback) {
        Ipv4 out{};
        const auto t = text(name);
        if (!t) return out;
        // The fallback stands in for an empty element, not for an absent one: text() has already
        // failed on that.
        if (fallback && trimmed(*t).empty()) return *fallback;
        std::array<std::string, 4> parts;
        if (!Split_IP_Address(*t, parts)) {
            fail(name, "\"" + *t + "\" is not an IPv4 address of four numbers from 0 to 255");
            return out;
        }
        // std::stoi throws on text without digits and the cast would turn 256 into 0, so this
        // relies on the split having accepted the parts first.
        for (std::size_t i = 0; i < 4; ++i)
            out[i] = static_cast<std::uint8_t>(std::stoi(parts[i]));
        // Addresses no single converter answers from: the updater would talk to whoever replies.
        if (out == Ipv4{0, 0, 0, 0} || out == Ipv4{255, 255, 255, 255} || (out[0] >= 224 && out[0] <= 239))
            fail(name, "\"" + *t + "\" is not the address of one device (unspecified, broadcast or multicast)");
        return out;
    }

    void fail(const char* name, const std::string& why) {
        // For the second operation this gives, after the label, "Operation 2: Ope_Port is 0".
        if (ok()) status_ = Status::failure(where_ + name + " " + why);
    }
    bool ok() const { return status_.ok(); }
    const Status& status() const { return status_; }

private:
    static std::string trimmed(const std::string& s) {
        const auto b = s.find_first_not_of(" \t\r\n");
        if (b == std::string::npos) return {};
        // For two spaces, "0x10" and one space, b is 2 and the last kept character is at 5, so 5 -
        // 2 + 1 = 4 characters remain.
        return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
    }

    pugi::xml_node parent_;
    std::string where_;
    Status status_;
};

} // namespace

std::string formatIpv4(const Ipv4& a) {
    return std::to_string(a[0]) + "." + std::to_string(a[1]) + "." + std::to_string(a[2]) + "." +
           std::to_string(a[3]);
}

std::string hexText(std::uint32_t value) {
    // The longest text is "0x" with eight digits and the closing zero, 11 bytes.
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%X", value);
    return buf;
}

Status parseUpdaterJob(const pugi::xml_document& doc, const std::string& label, UpdaterJob& job) {
    const pugi::xml_node root = xml::root(doc);
    if (!root || std::strcmp(root.name(), kUpdaterProgramName) != 0)
        return Status::failure(label + ": the root element is not " + kUpdaterProgramName);
    // Cleared after the root check: a document of another kind leaves the caller's job as it was,
    // while any later failure does not.
    job = UpdaterJob{};
    Fields f(root, label + ": ");
    if (const auto title = f.text("Title")) job.title = *title;
    job.device = f.address("IP_Address_Dev", nullptr);
    job.applicationPort = static_cast<std::uint16_t>(f.number("Application_Port", 65535));
    job.bootPort = static_cast<std::uint16_t>(f.number("Boot_Port", 65535));
    job.bootPortSec = static_cast<std::uint16_t>(f.number("Boot_Port_Sec", 65535));
    job.protectionAddress = f.number("Address_Protection", 0xFFFFFFFF);
    // One check covers all the reads above, because the first failure is kept. It must come before
    // the operations, which use job.device as their fallback address.
    if (!f.ok()) return f.status();

    const pugi::xml_node protection = root.child("Protections").child("Protection");
    const std::optional<std::string> code = protection ? xml::value(protection) : std::nullopt;
    if (!code) return Status::failure(label + ": Protections holds no Protection");
    // The failure text gives the limit and not the code, which keeps the code out of messages.
    if (code->size() > boot::kMaxProtectionCode)
        return Status::failure(label + ": the Protection code is longer than " +
                               std::to_string(boot::kMaxProtectionCode) + " bytes");
    job.protection = *code;

    const pugi::xml_node operations = root.child("Operations");
    int n = 0;
    // Operations are taken in document order and numbered from 1 for the messages. Without an
    // Operations element the null node has no children, the loop does not run and the empty list
    // is refused below.
    for (pugi::xml_node node = operations.child("Operation"); node; node = node.next_sibling("Operation")) {
        ++n;
        JobOperation op;
        Fields o(node, label + ": Operation " + std::to_string(n) + ": ");
        if (o.flag("Ope_GoToBoot_Before"))
            o.fail("Ope_GoToBoot_Before",
                   "\"1\" is not supported: the converter must already be in its boot loader");
        if (o.flag("Ope_GoToApp_Before")) o.fail("Ope_GoToApp_Before", "\"1\" is not supported");
        op.address = o.address("Ope_IP_Address", &job.device);
        // An operation may repeat the device's address but not name another one, so the whole job
        // concerns a single converter.
        if (o.ok() && op.address != job.device)
            o.fail("Ope_IP_Address", "\"" + formatIpv4(op.address) + "\" differs from IP_Address_Dev \"" +
                                         formatIpv4(job.device) + "\"");
        op.port = static_cast<std::uint16_t>(o.number("Ope_Port", 65535));
        op.portSec = static_cast<std::uint16_t>(o.number("Ope_Port_Sec", 65535));
        op.erase = o.flag("Ope_Erase_Memory");
        if (const auto file = o.text("Ope_FileName")) {
            if (file->empty()) o.fail("Ope_FileName", "is empty");
            op.file = *file;
        }
        op.startAddress = o.number("Ope_Start_Address", 0xFFFFFFFF);
        op.memoryType = static_cast<std::uint8_t>(o.number("Ope_Memory_Type", 255));
        op.bankType = static_cast<std::uint8_t>(o.number("Ope_Bank_Type", 255));
        if (o.ok() && op.bankType != kBankFirmware && op.bankType != kBankConfiguration)
            o.fail("Ope_Bank_Type",
                   "\"" + std::to_string(op.bankType) + "\" is neither 1 (firmware) nor 2 (configuration)");
        // o.ok() comes before the dereference on purpose: for a bank type refused just above, such
        // as 3, `bank` is not touched. The length of 1 checks the first byte alone, as the file's
        // size is not known here. `end` lies one past the bank, hence the - 1 in the message.
        if (const boot::Bank* bank = boot::bankOf(op.bankType); o.ok() && !boot::inBank(*bank, op.startAddress, 1))
            o.fail("Ope_Start_Address", hexText(op.startAddress) + " lies outside bank type " +
                                            std::to_string(op.bankType) + " (" + hexText(bank->first) + " to " +
                                            hexText(bank->end - 1) + ")");
        op.readBack = o.flag("Ope_Read_Back");
        op.writeCss = o.flag("Ope_Write_CSS");
        op.addressCss = o.number("Ope_Address_CSS", 0xFFFFFFFF);
        // 0xFF is what an empty closing record holds.
        op.commandCss = static_cast<std::uint8_t>(o.number("Ope_Command_CSS", 254));
        op.goToAppAfter = o.flag("Ope_GoToApp_After");
        // number() accepts 0, so a zero port has to be refused separately.
        if (o.ok() && (op.port == 0 || op.portSec == 0))
            o.fail(op.port == 0 ? "Ope_Port" : "Ope_Port_Sec", "is 0");
        // Checked before the push, so that job.operations holds operations whose values all
        // passed.
        if (!o.ok()) return o.status();
        job.operations.push_back(std::move(op));
    }
    if (job.operations.empty()) return Status::failure(label + ": Operations holds no Operation");
    return {};
}

Status readUpdaterJob(const std::filesystem::path& file, UpdaterJob& job) {
    pugi::xml_document doc;
    if (Status s = xml::load(doc, file); !s) return s;
    // The path goes in quoted, so that messages begin with the file's name in quotation marks.
    return parseUpdaterJob(doc, "\"" + file.string() + "\"", job);
}

} // namespace telvari::update
