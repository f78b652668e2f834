/*
 * Reads a project folder into a PointsList and renders the list as CSV or HTML text.
 * readPointsList takes the identity from the ParGen file and the rule numbers from the chain
 * analysis, then looks up each rule's cells in the rules file by row number. Both renderers get
 * their cells from pointCells, so their columns agree with each other. Values stay raw in the list
 * and are escaped on output.
 */
#include "analysis/PointsList.h"

#include "analysis/Chains.h"
#include "common/Text.h"
#include "common/Xml.h"
#include "i18n/TextTable.h"
#include "pages/dali/DaliAccess.h"
#include "pages/dali/DaliLists.h"
#include "pages/pargen/ParGen.h"
#include "tables/Csv.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace telvari::analysis {

namespace fs = std::filesystem;

namespace {

ProjectIdentity identityOf(const fs::path& projectFolder, const pargen::ParGen& p) {
    using namespace pargen;
    ProjectIdentity id;
    id.project = projectFolder.filename().string();
    // A path that ends in a separator has an empty filename, and its parent_path is then the
    // folder itself.
    if (id.project.empty()) id.project = projectFolder.parent_path().filename().string(); // "folder/"
    id.mstp = p.selection(BACnet_Type) == kTypeMstp;
    if (id.mstp) {
        id.deviceInstance = p.text(BACnet_Ser_DEV_IDE);
        id.deviceName = p.text(BACnet_Ser_NAME_STA);
        id.address = p.text(BACnet_Ser_ID);
        const int baud = p.selection(BACnet_Ser_Baudrate);
        // The selection serves as an index into kBaudItems; outside that range the port stays
        // empty.
        if (baud >= 0 && baud < static_cast<int>(kBaudItems.size())) id.port = kBaudItems[static_cast<std::size_t>(baud)];
    } else {
        id.deviceInstance = p.text(BACnet_DEV_IDE);
        id.deviceName = p.text(BACnet_NAME_STA);
        id.address = p.text(BACnet_IP1) + '.' + p.text(BACnet_IP2) + '.' + p.text(BACnet_IP3) + '.' + p.text(BACnet_IP4);
        id.port = p.text(BACnet_PORT);
    }
    return id;
}

} // namespace

// The order has to follow kPointColumns by hand. The compiler checks just the upper limit: with
// one cell left out this still builds, the later cells move up a column and the last one is empty.
std::array<std::string, kPointColumns.size()> pointCells(const PointLine& l) {
    return {std::to_string(l.rule), l.devSen,  l.type,     l.channel,  l.instance,           l.command,
            l.timeSend,             l.timeOut, l.position, std::to_string(l.bytes), l.chain};
}

// Stops at the first failure. The identity is filled in before the chains are read, so after a
// failure `out` may hold an identity without lines and should not be used.
Status readPointsList(const fs::path& projectFolder, PointsList& out) {
    out = {};
    std::error_code ec;
    if (!fs::is_directory(projectFolder, ec)) {
        // is_directory answers no for a plain file as well as for a missing path, so a second
        // query picks the reason to report. The error_code overloads keep both queries from
        // throwing.
        const auto why = fs::exists(projectFolder, ec) ? std::errc::not_a_directory : std::errc::no_such_file_or_directory;
        return Status::failure(msg::kCannotRead, {projectFolder.string(), std::make_error_code(why).message()});
    }

    pargen::ParGen parGen;
    if (const Status s = parGen.load(projectFolder / pargen::kFileName); !s) return s;
    out.identity = identityOf(projectFolder, parGen);

    const ChainsResult chains = functionChains(projectFolder);
    if (!chains.error.empty()) return Status::failure(chains.error);
    // Without rules the identity alone is a complete result, and the rules file need not be opened
    // here.
    if (chains.chains.rules.empty()) return {};

    // The rule rows' cells by row number, read as the chains were.
    pugi::xml_document doc;
    bool present = false;
    if (const Status s = xml::loadIfPresent(doc, projectFolder / dali::kRulesFile, present); !s) return s;
    // Slot 0 is a filler so that rows[n] is the n-th element, counted from 1. Disabled rules are
    // pushed too; skipping them would shift the numbers after them. The nodes are handles into
    // `doc`, which has to outlive them.
    std::vector<pugi::xml_node> rows(1);
    xml::forEachElement(xml::rootNamed(doc, dali::kRulesRoot).child(dali::kRulesSection),
                        [&](pugi::xml_node e) { rows.push_back(e); });

    out.lines.reserve(chains.chains.rules.size());
    for (const RuleChain& chain : chains.chains.rules) {
        // The number comes from functionChains and not from the rows just read, so it is checked
        // before it serves as an index; a rule outside the rows is left out of the list.
        if (chain.rule < 1 || chain.rule >= static_cast<int>(rows.size())) continue;
        const pugi::xml_node e = rows[static_cast<std::size_t>(chain.rule)];
        PointLine l;
        l.rule = chain.rule;
        // pugixml gives an empty string for a missing attribute, so an absent cell becomes an
        // empty one.
        l.devSen = e.attribute("DeviceSensor").value();
        l.type = e.attribute("Type").value();
        l.channel = e.attribute("ChannelNumber").value();
        l.instance = e.attribute("Instance").value();
        l.command = e.attribute("Command").value();
        l.timeSend = e.attribute("TimeSend").value();
        l.timeOut = e.attribute("TimeOut").value();
        l.position = e.attribute("Position").value();
        // Computed by the function daliLayout also uses, so the list and the data map agree on a
        // rule's size. It can therefore differ from the NumBytes cell in the file.
        l.bytes = dali::ruleBytes(l.devSen, e.attribute("NumBytes").value());
        l.chain = chainText(chains.chains, chain);
        out.lines.push_back(std::move(l));
    }
    return {};
}

std::vector<std::pair<std::string, std::string>> identityRows(const ProjectIdentity& id, const TextTable& texts) {
    using namespace text;
    // The flag that decided which parameters identityOf read also picks the labels: with MS/TP the
    // address is labelled as a station's and the port as a baud rate. Callers get raw values and
    // must escape them for their own format.
    return {
        {texts[kProject], id.project},
        {texts[kDeviceInstance], id.deviceInstance},
        {texts[kDeviceName], id.deviceName},
        {texts[id.mstp ? kMstpAddress : kIpAddress], id.address},
        {texts[id.mstp ? kBaudRate : kUdpPort], id.port},
    };
}

std::string reportTitle(const PointsList& list, const TextTable& texts) {
    return texts[text::kPointsList] + " - " + list.identity.project;
}

std::string pointsCsv(const PointsList& list) {
    // The byte-order mark tells spreadsheet programs that the text is UTF-8; it has to be the
    // first thing in the output.
    std::string out = "\xEF\xBB\xBF";
    const std::vector<std::string> header(kPointColumns.begin(), kPointColumns.end());
    tables::appendRecord(out, header, ';');
    for (const PointLine& l : list.lines) tables::appendRecord(out, pointCells(l), ';');
    return out;
}

std::string htmlEscaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Going byte by byte suits UTF-8, since the bytes of a multi-byte character are 0x80 or higher
    // and match no case. Each input character is replaced once, so the ampersands written here are
    // not escaped again; text that already holds a reference does get its ampersand escaped.
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string pointsHtml(const PointsList& list, const TextTable& texts) {
    const std::string title = htmlEscaped(reportTitle(list, texts));
    std::string out;
    // An estimate that saves reallocations; a longer page still grows the string.
    out.reserve(4096 + list.lines.size() * 256);
    out += "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" + title + "</title>\n<style>\n"
           "body { font-family: sans-serif; font-size: 10pt; margin: 2em; }\n"
           "table { border-collapse: collapse; }\n"
           "th, td { border: 1px solid #999; padding: 2px 6px; text-align: left; vertical-align: top; }\n"
           "th { background: #e8e8e8; }\n"
           "table.identity th { background: none; font-weight: normal; color: #444; }\n"
           "table.points { margin-top: 1.5em; }\n"
           "@media print { thead { display: table-header-group; } tr { page-break-inside: avoid; } }\n"
           "</style>\n</head>\n<body>\n<h1>" + title + "</h1>\n<table class=\"identity\">\n";
    for (const auto& [label, value] : identityRows(list.identity, texts))
        out += "<tr><th>" + htmlEscaped(label) + "</th><td>" + htmlEscaped(value) + "</td></tr>\n";
    // The column names sit in a thead because the print style above makes browsers repeat that
    // group on each printed page.
    out += "</table>\n<table class=\"points\">\n<thead><tr>";
    // The names are constants without characters special to HTML, so they go in unescaped; a new
    // name with such a character would need htmlEscaped.
    for (const char* c : kPointColumns) out += std::string("<th>") + c + "</th>";
    out += "</tr></thead>\n<tbody>\n";
    for (const PointLine& l : list.lines) {
        out += "<tr>";
        for (const std::string& cell : pointCells(l)) out += "<td>" + htmlEscaped(cell) + "</td>";
        out += "</tr>\n";
    }
    out += "</tbody>\n</table>\n</body>\n</html>\n";
    return out;
}

std::optional<ReportFormat> reportFormat(const fs::path& file) {
    // The last extension decides: "list.csv.PDF" asks for PDF. A file named just ".pdf" has no
    // extension for std::filesystem and gives none.
    std::string ext = file.extension().string();
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == ".html" || ext == ".htm") return ReportFormat::Html;
    if (ext == ".csv") return ReportFormat::Csv;
    if (ext == ".pdf") return ReportFormat::Pdf;
    return std::nullopt;
}

} // namespace telvari::analysis
