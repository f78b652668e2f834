/*
 * Builds the GSDML device description of a project, the XML file a PROFINET engineering tool
 * imports, and the names that go with it. Write_GSDML gathers the values from the project files,
 * has gsdmlText lay out the whole document through a Writer, and saves it in one atomic write.
 * Only the station name and the data lengths vary; the rest is fixed text whose elements refer to
 * each other by ID, so an identifier must change wherever it occurs. File names are put together
 * separately by composeFileName from two fixed parts and a part of the user's choice.
 */
#include "pages/variants/Gsdml.h"

#include "common/AtomicFile.h"
#include "common/Text.h"
#include "common/Xml.h"
#include "pages/dali/DaliAccess.h"
#include "pages/pargen/ParGen.h"

#include <pugixml.hpp>

#include <cstdio>
#include <utility>
#include <vector>

namespace telvari::variants::gsdml {

namespace {

namespace fs = std::filesystem;

// Markup text: the XML specials as entities and every character past ASCII as a character
// reference, so that the file is ASCII whatever the station name holds and the ISO-8859-1
// declaration is true of it.
std::string escaped(std::string_view text) {
    // Walks the bytes of the input: one ASCII character or one UTF-8 sequence per round. Attribute
    // values and element text both pass through here, so quotes are replaced too.
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            switch (c) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            // Tab and line breaks go out as references because an XML reader turns them into
            // spaces when they stand as plain characters in an attribute value.
            default:
                // Other control characters cannot stand in XML 1.0, not even as references.
                if (c == '\t' || c == '\n' || c == '\r') out += "&#" + std::to_string(c) + ";";
                else if (c >= 0x20) out += static_cast<char>(c);
            }
            ++i;
            continue;
        }
        // A UTF-8 sequence (the project files are read as UTF-8); a stray byte stands for itself.
        const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        // Keeps the data bits of the lead byte: 5 for a sequence of two bytes, 4 for three, 3 for
        // four. For the bytes C3 A9, C3 gives 3, and 3 * 64 + 0x29 = 233, written as "&#233;".
        unsigned code = length == 1 ? c : c & (0xFFu >> (length + 1));
        // The length test comes before the loop, so a sequence cut off at the end of the text is
        // never read past it.
        bool valid = length > 1 && i + static_cast<std::size_t>(length) <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            // A continuation byte has the top bits 10. The first byte without them ends the loop,
            // so it is not swallowed as part of the sequence.
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        // The loop may already have mixed further bits into the code, so a failed sequence falls
        // back to its lead byte alone. One byte is consumed and the scan resumes right behind it:
        // E9 followed by "a" gives "&#233;" and then "a".
        if (!valid) code = c;
        out += "&#" + std::to_string(code) + ";";
        i += valid ? static_cast<std::size_t>(length) : 1;
    }
    return out;
}

// The document, element by element, indented by depth.
class Writer {
public:
    using Attributes = std::vector<std::pair<const char*, std::string>>;

    // Each open() needs a close() with the same name, written by the caller; the writer keeps a
    // depth but no stack of names, so a mismatch is not noticed here.
    void open(const char* name, const Attributes& attributes = {}) {
        start(name, attributes);
        out_ += ">\r\n";
        ++depth_;
    }
    void close(const char* name) {
        // Lowered before the indent so that the end tag lines up with its start tag. One close()
        // too many would make the depth negative, and the cast in indent() would turn that into an
        // enormous number of spaces.
        --depth_;
        indent();
        out_ += std::string("</") + name + ">\r\n";
    }
    void empty(const char* name, const Attributes& attributes = {}) {
        start(name, attributes);
        out_ += "/>\r\n";
    }
    void text(const char* name, std::string_view value) {
        indent();
        out_ += std::string("<") + name + ">" + escaped(value) + "</" + name + ">\r\n";
    }
    // The text is written as it stands, without escaping, which lets a comment hold markup. It
    // must not contain two hyphens in a row, which XML forbids inside a comment.
    void comment(std::string_view text) {
        indent();
        out_ += "<!--" + std::string(text) + "-->\r\n";
    }
    // No indent and no escaping: meant for the XML declaration, which has to stand at the very
    // start of the file.
    void raw(std::string_view line) { out_ += std::string(line) + "\r\n"; }
    const std::string& str() const { return out_; }

private:
    void indent() { out_.append(static_cast<std::size_t>(2 * depth_), ' '); }
    // Leaves the tag unfinished so that open() can end it with ">" and empty() with "/>". Values
    // are escaped here; element and attribute names are not and must be valid as given.
    void start(const char* name, const Attributes& attributes) {
        indent();
        out_ += std::string("<") + name;
        for (const auto& [key, value] : attributes) out_ += std::string(" ") + key + "=\"" + escaped(value) + "\"";
    }
    std::string out_;
    int depth_ = 0;
};

// The texts behind the TextId attributes in gsdmlText. A TextId without a row here would refer to
// nothing, so new ones need an entry. The identifiers are keys that must match letter for letter,
// unusual spellings included, while the second column is what a user reads.
constexpr std::pair<const char*, const char*> kTexts[] = {
    {"IDT_INFO_Device", "Tarvix Gateways"},
    {"IDT_NAME_DAP1", "DALISlave"},
    {"IDT_INFO_DAP1", "DALI Adapter"},
    {"IDT_SUBSLOT_1", "Subslot 1"},
    {"IDT_SUBSLOT_Interface", "Interface"},
    {"IDT_SUBSLOT_Port1", "Port 1"},
    {"IDT_SUBSLOT_Port2", "Port 2"},
    {"IDT_RECORD_NAME_Head", "Parameters of head module"},
    {"IDT_REF_Power", "Percent power"},
    {"IDT_NAME_VS1", "Submodule V1"},
    {"IDT_INFO_VS1", "Description of submodule V1"},
    {"IDT_NAME_IS", "I"},
    {"IDT_NAME_PS1", "P1"},
    {"IDT_NAME_PS2", "P2"},
    {"IDT_NAME_M1", "Module"},
    {"IDT_INFO_M1", "device DALISlave"},
    {"IDT_NAME_FAP", "FAP for DALISlave"},
    {"IDT_INFO_FAP", "Description of FAP for DALISlave"},
    {"IDT_RECORD_NAME_SlotCluster", "Parameters of the FAP"},
    {"IDT_REF_SlotClusterBegin", "Beginning of slot cluster"},
    {"IDT_NAME_M_PB1", "DALISlave "},
    {"IDT_INFO_M_PB1", "Description of DALISlave"},
    {"IDT_NAME_S_PB1", "Module of a DALISlave"},
    {"IDT_INFO_S_PB1", "Description of module of a DALISlave"},
    {"IDT_PB_Input", "Digital input DALISlave"},
    {"IDT_PB_InputBit0", "Digital input bit DALISlave"},
    {"IDT_NAME_S1", "Submodule 1"},
    {"IDT_INFO_S1", "Description of submodule 1"},
    {"IDT_Input_1", "Input byte"},
    {"IDT_Output_1", "Output word"},
    {"IDT_CATEGORY_DI", "Digital Input"},
    {"IDT_INFO_DI", "Description of digital input"},
    {"IDT_CATEGORY_DO", "Digital output"},
    {"IDT_INFO_DO", "Description of digital output"},
    {"IDT_NAME_M1_IDT_REF_channel", "Canale x"},
    {"IDT_REF_reaction_to_cpu_stop", "Reaction to CPU STOP"},
    {"IDT_NAME_M1_Base_Parameters", "Base Parameters"},
    {"IDT_ASSIGN_do_set_substitude_values", "Output substitute value"},
    {"IDT_ASSIGN_do_values_will_hold", "Keep last value"},
    {"IDT_ASSIGN_do_continue_counting", "Continue operation"},
};

// For the items that carry just a name and a description. The access point and the module write
// their ModuleInfo themselves because they add an order number.
void moduleInfo(Writer& w, const char* name, const char* info) {
    w.open("ModuleInfo");
    w.empty("Name", {{"TextId", name}});
    w.empty("InfoText", {{"TextId", info}});
    w.close("ModuleInfo");
}

// Compares with the ASCII digits directly, so it does not depend on the locale and accepts the
// bytes of non-ASCII characters without a cast.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

Status Count_DALI_Inputs(const fs::path& projectFolder, int& inputs) {
    // Set before loading, so the caller gets 0 inputs when the devices file is refused.
    inputs = 0;
    dali::DaliAccess page;
    if (Status s = page.loadDevices(projectFolder / dali::kDevicesFile); !s) return s;
    // Each enabled device adds 8 bytes, so three of them make 24. Only a cell that is exactly "Y"
    // counts as enabled; an empty one does not.
    for (int r = 1; r <= dali::kDeviceRows; ++r)
        if (page.devices.text(r, dali::DevEnable) == "Y") inputs += 8;
    return {};
}

Status Read_GSDML_Values(const fs::path& projectFolder, Values& values) {
    // Goes back to the defaults of Values first. The output length is not read from the project
    // and keeps its default.
    values = {};
    if (Status s = Count_DALI_Inputs(projectFolder, values.inputLength); !s) return s;
    const fs::path file = projectFolder / pargen::kFileName;
    pargen::ParGen parGen;
    if (Status s = parGen.load(file); !s) return s;
    // The DALI-2 option adds one more block of 8 on top of the devices: three enabled devices with
    // the option on give 24 + 8 = 32.
    if (parGen.checked(pargen::DALI_ENABLE_DALI_2)) values.inputLength += 8;
    // The station name is a key of the PROFINET variants' page, which this page model lacks.
    pugi::xml_document doc;
    bool present = false;
    if (Status s = xml::loadIfPresent(doc, file, present); !s) return s;
    const std::string station = xml::childText(xml::root(doc), "PROFINET_NAME_STA", "");
    // A missing or blank name leaves the default station in place. Trimming serves this test
    // alone; the name is stored with its spaces, and dnsCompatibleName deals with them later.
    if (!trimmed(station).empty()) values.station = station;
    return {};
}

// Builds the name in three stages: split into lowercase labels, trim and join them within the
// length limits, then move away from reserved forms. "My Station_1.Line A" becomes
// "my-station-1.line-a". The result is never empty.
std::string dnsCompatibleName(std::string_view station) {
    // Starts with one empty label, so back() is valid before the first character arrives.
    std::vector<std::string> labels(1);
    // Works byte by byte. A non-ASCII letter is two or more bytes that match no allowed range, and
    // the run rule folds them into one hyphen: "Süd" gives "s-d".
    for (const char raw : station) {
        char c = raw;
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c == '.') labels.emplace_back();
        else if ((c >= 'a' && c <= 'z') || isDigit(c)) labels.back() += c;
        // Whatever a station name cannot hold becomes one "-" per run.
        else if (labels.back().empty() || labels.back().back() != '-') labels.back() += '-';
    }
    std::string out;
    // The order matters: leading hyphens go first so that they do not use up the 63 characters,
    // and trailing ones go after the cut because the cut itself can leave a hyphen at the end.
    for (std::string& label : labels) {
        while (!label.empty() && label.front() == '-') label.erase(label.begin());
        if (label.size() > 63) label.resize(63);
        while (!label.empty() && label.back() == '-') label.pop_back();
        // Empty labels vanish, so "a..b" gives "a.b". The 1 stands for the dot, and a label that
        // would take the name past 240 is dropped whole; a shorter one after it may still fit.
        if (label.empty() || out.size() + 1 + label.size() > 240) continue;
        if (!out.empty()) out += '.';
        out += label;
    }
    // Reached when nothing usable was left, for example from a name made of punctuation.
    if (out.empty()) return "serial";
    // "port-xyz" names a port and a dotted quad reads as an address: neither may be a station.
    const bool portName = out.size() >= 8 && out.compare(0, 5, "port-") == 0 && isDigit(out[5]) && isDigit(out[6]) &&
                          isDigit(out[7]) && (out.size() == 8 || out[8] == '.' || out[8] == '-');
    int dots = 0;
    bool numeric = true;
    for (const char c : out) {
        if (c == '.') ++dots;
        else numeric = numeric && isDigit(c);
    }
    // One letter in front is enough to leave both forms: "port-001" becomes "nport-001" and no
    // longer starts with "port-".
    if (portName || (numeric && dots == 3)) out = "n" + out;
    // The joined name may already have 240 characters, which the added "n" makes 241. Cutting it
    // back can expose a hyphen or dot at the end, which a name must not have, so those are removed
    // last.
    if (out.size() > 240) out.resize(240);
    while (!out.empty() && (out.back() == '-' || out.back() == '.')) out.pop_back();
    return out;
}

std::string fixedFirstPart() { return std::string("GSDML-V2.31-Tarvix-") + kProductFamily; }

// Month and day are padded to two digits, so the date part has eight digits for a four-digit year
// and names sort by date. The leading hyphen separates it from what composeFileName puts before
// it.
std::string fixedLastPart(int year, int month, int day) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "-%04d%02d%02d.xml", year, month, day);
    return buffer;
}

std::optional<std::string> composeFileName(std::string_view first, std::string_view user, std::string_view last) {
    // A blank user part yields the plain fixed name. This return also makes sure that user.front()
    // below has a character to look at.
    if (trimmed(user).empty()) return std::string(first) + std::string(last);
    // Anything but ASCII letters, digits and underscore gives no name at all instead of a
    // corrected one, so the caller has to handle nullopt. Spaces around an otherwise valid part
    // are refused too, as are hyphens, which separate the fixed parts.
    for (const char c : user)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c) || c == '_')) return std::nullopt;
    // One underscore joins the user part to the family name and is not doubled: "v2" and "_v2"
    // both end up as "_v2".
    return std::string(first) + (user.front() == '_' ? "" : "_") + std::string(user) + std::string(last);
}

// Writes the document from top to bottom without looking back. The open() and close() calls mirror
// the nesting of the elements, so a block can be moved only together with its closing call.
std::string gsdmlText(const Values& v) {
    Writer w;
    w.raw(R"(<?xml version="1.0" encoding="iso-8859-1"?>)");
    w.comment("A fieldbus integration example.");
    w.open("ISO15745Profile", {{"xmlns", "http://www.profibus.com/GSDML/2003/11/DeviceProfile"},
                               {"xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance"},
                               {"xsi:schemaLocation", "http://www.profibus.com/GSDML/2003/11/DeviceProfile "
                                                      "..\\xsd\\GSDML-DeviceProfile-v2.31.xsd"}});
    w.open("ProfileHeader");
    w.text("ProfileIdentification", "PROFINET Device Profile");
    w.text("ProfileRevision", "1.00");
    w.text("ProfileName", "Device Profile for PROFINET Devices");
    w.text("ProfileSource", "PROFIBUS Nutzerorganisation e. V. (PNO)");
    w.text("ProfileClassID", "Device");
    w.open("ISO15745Reference");
    w.text("ISO15745Part", "4");
    w.text("ISO15745Edition", "1");
    w.text("ProfileTechnology", "GSDML");
    w.close("ISO15745Reference");
    w.close("ProfileHeader");

    w.open("ProfileBody");
    w.open("DeviceIdentity", {{"VendorID", kVendorId}, {"DeviceID", kDeviceId}});
    w.empty("InfoText", {{"TextId", "IDT_INFO_Device"}});
    w.empty("VendorName", {{"Value", "Tarvix"}});
    w.close("DeviceIdentity");
    w.open("DeviceFunction");
    w.empty("Family", {{"MainFamily", "Gateway"}, {"ProductFamily", kProductFamily}});
    w.close("DeviceFunction");

    w.open("ApplicationProcess");
    w.open("DeviceAccessPointList");
    // The access point sits in slot 0. The station name appears twice: as the user typed it in
    // ImplementationType, apart from escaping, and in the reduced form that a station name allows
    // in DNS_CompatibleName.
    w.open("DeviceAccessPointItem", {{"ID", "IDD_1"},
                                     {"PNIO_Version", "V2.3"},
                                     {"RequiredSchemaVersion", "V2.25"},
                                     {"PhysicalSlots", "0..4"},
                                     {"ModuleIdentNumber", "0x00000001"},
                                     {"MinDeviceInterval", "64"},
                                     {"ImplementationType", v.station},
                                     {"DNS_CompatibleName", dnsCompatibleName(v.station)},
                                     {"FixedInSlots", "0"},
                                     {"ObjectUUID_LocalIndex", "1"},
                                     {"MultipleWriteSupported", "true"},
                                     {"MaxSupportedRecordSize", "8192"},
                                     {"ParameterizationSpeedupSupported", "true"},
                                     {"PowerOnToCommReady", "350"},
                                     {"DeviceAccessSupported", "true"},
                                     {"SharedDeviceSupported", "true"},
                                     {"CheckDeviceID_Allowed", "false"},
                                     {"NameOfStationNotTransferable", "true"}});
    w.open("ModuleInfo");
    w.empty("Name", {{"TextId", "IDT_NAME_DAP1"}});
    w.empty("InfoText", {{"TextId", "IDT_INFO_DAP1"}});
    w.empty("VendorName", {{"Value", "Tarvix"}});
    w.empty("OrderNumber", {{"Value", kOrderNumber}});
    w.close("ModuleInfo");
    // Subslot 1 is where the access point's own submodule sits (its VirtualSubmoduleItem
    // names no SubslotNumber, so 1); no submodule uses subslot 0.
    w.open("SubslotList");
    // The numbers of the interface and port subslots appear again in the system-defined submodules
    // below and must stay the same in both places.
    for (const auto& [number, text] : {std::pair{"1", "IDT_SUBSLOT_1"}, std::pair{"32768", "IDT_SUBSLOT_Interface"},
                                       std::pair{"32769", "IDT_SUBSLOT_Port1"}, std::pair{"32770", "IDT_SUBSLOT_Port2"}})
        w.empty("SubslotItem", {{"SubslotNumber", number}, {"TextId", text}});
    w.close("SubslotList");
    // The total is the sum of the two directions: 1440 + 1440 = 2880.
    w.empty("IOConfigData", {{"MaxInputLength", "1440"}, {"MaxOutputLength", "1440"}, {"MaxDataLength", "2880"}});
    w.open("UseableModules");
    // Names the module by the ID of its ModuleItem further down, and fixes it in slot 1, next to
    // the access point in slot 0.
    w.empty("ModuleItemRef", {{"ModuleItemTarget", "IDM_1"}, {"FixedInSlots", "1"}});
    w.close("UseableModules");
    w.open("VirtualSubmoduleList");
    w.open("VirtualSubmoduleItem", {{"ID", "IDS_V1"}, {"SubmoduleIdentNumber", "0x00000000"}});
    w.empty("IOData", {{"IOPS_Length", "1"}, {"IOCS_Length", "1"}});
    moduleInfo(w, "IDT_NAME_VS1", "IDT_INFO_VS1");
    w.close("VirtualSubmoduleItem");
    w.close("VirtualSubmoduleList");
    w.open("SystemDefinedSubmoduleList");
    w.open("InterfaceSubmoduleItem", {{"ID", "IDS_I"},
                                      {"SubmoduleIdentNumber", "0x00000001"},
                                      {"SubslotNumber", "32768"},
                                      {"TextId", "IDT_NAME_IS"},
                                      {"SupportedRT_Classes", "RT_CLASS_1"},
                                      {"SupportedProtocols", "SNMP;LLDP"},
                                      {"SupportedMibs", "MIB2"}});
    w.open("ApplicationRelations");
    w.empty("TimingProperties", {{"SendClock", "32"}, {"ReductionRatio", "1 2 4 8 16 32 64 128 256 512"}});
    w.close("ApplicationRelations");
    w.close("InterfaceSubmoduleItem");
    // The two ports differ in ID, subslot and name; everything else is shared, so a change to the
    // delays applies to both.
    for (const auto& [id, subslot, text] : {std::tuple{"IDS_P1", "32769", "IDT_NAME_PS1"},
                                            std::tuple{"IDS_P2", "32770", "IDT_NAME_PS2"}})
        w.empty("PortSubmoduleItem", {{"ID", id},
                                      {"SubmoduleIdentNumber", "0x00000002"},
                                      {"SubslotNumber", subslot},
                                      {"TextId", text},
                                      {"MaxPortRxDelay", "350"},
                                      {"MaxPortTxDelay", "160"}});
    w.close("SystemDefinedSubmoduleList");
    w.comment("This element tells the engineering tool that the DAP supports fieldbus integration (slot clusters).");
    w.comment("<FieldbusIntegrationSlots MaxSupported=\"127\" Range=\"100..9999\"/>");
    w.close("DeviceAccessPointItem");
    w.close("DeviceAccessPointList");

    // The module and its submodule carry identifiers and ident numbers of their own, apart
    // from the access point's and the access point's submodules'.
    w.comment("The \"normal\" module carrying the FAP.");
    w.open("ModuleList");
    w.open("ModuleItem", {{"ID", "IDM_1"}, {"ModuleIdentNumber", "0x00000002"}});
    w.open("ModuleInfo");
    w.empty("Name", {{"TextId", "IDT_NAME_M1"}});
    w.empty("InfoText", {{"TextId", "IDT_INFO_M1"}});
    w.empty("OrderNumber", {{"Value", "12345-0040-M"}});
    w.close("ModuleInfo");
    w.open("VirtualSubmoduleList");
    w.open("VirtualSubmoduleItem", {{"ID", "IDSM_1"}, {"SubmoduleIdentNumber", "0x00000010"}});
    // IOData sits inside the submodule, so the lengths computed from the project describe the data
    // of module IDM_1 and not of the access point.
    w.open("IOData", {{"IOPS_Length", "1"}, {"IOCS_Length", "1"}});
    // A data item has at least one byte: without inputs the submodule has output data only.
    if (v.inputLength > 0) {
        w.open("Input");
        w.empty("DataItem",
                {{"DataType", "OctetString"}, {"Length", std::to_string(v.inputLength)}, {"TextId", "IDT_Input_1"}});
        w.close("Input");
    }
    // Written without a test, unlike the input, so outputLength must be at least 1.
    w.open("Output");
    w.empty("DataItem",
            {{"DataType", "OctetString"}, {"Length", std::to_string(v.outputLength)}, {"TextId", "IDT_Output_1"}});
    w.close("Output");
    w.close("IOData");
    w.open("RecordDataList");
    // The record is 2 bytes long and the Const element fills both with zero; the parameter below
    // then occupies the lowest 2 bits of byte 0.
    w.open("ParameterRecordDataItem", {{"Index", "128"}, {"Length", "2"}});
    w.empty("Name", {{"TextId", "IDT_NAME_M1_IDT_REF_channel"}});
    w.empty("Const", {{"ByteOffset", "0"}, {"Data", "0x00,0x00"}});
    // Two bits could hold 0 to 3, but only 0 to 2 are allowed, matching the three assignments in
    // the value list. The default 2 stands for "Continue operation". ValueItemTarget must equal
    // the ID of that ValueItem.
    w.empty("Ref", {{"TextId", "IDT_REF_reaction_to_cpu_stop"},
                    {"ID", "IDT_REF_reaction_to_cpu_stop"},
                    {"Visible", "true"},
                    {"DataType", "BitArea"},
                    {"ByteOffset", "0"},
                    {"BitOffset", "0"},
                    {"BitLength", "2"},
                    {"DefaultValue", "2"},
                    {"AllowedValues", "0..2"},
                    {"ValueItemTarget", "IDV_reaction_to_cpu_stop"}});
    // The menu is a chain of IDs: the first item opens the second through MenuTarget, and the
    // second shows the parameter through the ID of its Ref. Renaming one link breaks the way to
    // the parameter.
    w.open("MenuList");
    w.open("MenuItem", {{"ID", "IDT_NAME_M1_IDT_REF_channel"}});
    w.empty("Name", {{"TextId", "IDT_NAME_M1_IDT_REF_channel"}});
    w.empty("MenuRef", {{"MenuTarget", "IDT_NAME_M1_Base_Parameters"}});
    w.close("MenuItem");
    w.open("MenuItem", {{"ID", "IDT_NAME_M1_Base_Parameters"}});
    w.empty("Name", {{"TextId", "IDT_NAME_M1_Base_Parameters"}});
    w.empty("ParameterRef", {{"ParameterTarget", "IDT_REF_reaction_to_cpu_stop"}});
    w.close("MenuItem");
    w.close("MenuList");
    w.close("ParameterRecordDataItem");
    w.close("RecordDataList");
    moduleInfo(w, "IDT_NAME_M1", "IDT_INFO_M1");
    w.close("VirtualSubmoduleItem");
    w.close("VirtualSubmoduleList");
    w.close("ModuleItem");
    w.close("ModuleList");

    w.open("ValueList");
    w.open("ValueItem", {{"ID", "IDV_reaction_to_cpu_stop"}});
    w.open("Assignments");
    // Gives each allowed value of the parameter its text. A value added here also needs the
    // AllowedValues range above and a row in kTexts.
    for (const auto& [text, content] : {std::pair{"IDT_ASSIGN_do_set_substitude_values", "0"},
                                        std::pair{"IDT_ASSIGN_do_values_will_hold", "1"},
                                        std::pair{"IDT_ASSIGN_do_continue_counting", "2"}})
        w.empty("Assign", {{"TextId", text}, {"Content", content}});
    w.close("Assignments");
    w.close("ValueItem");
    w.close("ValueList");

    w.open("CategoryList");
    w.open("CategoryItem", {{"ID", "IDC_DI"}, {"TextId", "IDT_CATEGORY_DI"}});
    w.empty("InfoText", {{"TextId", "IDT_INFO_DI"}});
    w.close("CategoryItem");
    w.open("CategoryItem", {{"ID", "IDC_DO"}, {"TextId", "IDT_CATEGORY_DO"}});
    w.empty("InfoText", {{"TextId", "IDT_INFO_DO"}});
    w.close("CategoryItem");
    w.close("CategoryList");

    w.open("ExternalTextList");
    w.open("PrimaryLanguage");
    // Written in table order. The values pass through the same escaping as other attributes, so
    // the table can hold plain text.
    for (const auto& [id, value] : kTexts) w.empty("Text", {{"TextId", id}, {"Value", value}});
    w.close("PrimaryLanguage");
    w.close("ExternalTextList");
    w.close("ApplicationProcess");
    w.close("ProfileBody");
    w.close("ISO15745Profile");
    return w.str();
}

Status Write_GSDML(const fs::path& projectFolder, const fs::path& target) {
    Values values;
    // The target is not touched unless all values could be read, so a failed export leaves an
    // earlier file in place.
    if (Status s = Read_GSDML_Values(projectFolder, values); !s) return s;
    return writeFileAtomic(target, gsdmlText(values));
}

} // namespace telvari::variants::gsdml
