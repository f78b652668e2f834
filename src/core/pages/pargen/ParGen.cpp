/*
 * Holds the values of the communication page, moves them to and from an XML file and checks them.
 * One table describes each key, and resetting, loading and saving all walk it by index, so a value
 * and its description share the same position. Loading first sets the defaults and then overlays
 * what the file holds; saving writes every key again. The check reads the stored texts and
 * selections, lets the chosen BACnet type decide which of them matter, and reports each failure to
 * the run it is given.
 */
#include "pages/pargen/ParGen.h"

#include "app/Product.h"
#include "common/IntConv.h"
#include "common/Xml.h"

#include <pugixml.hpp>

namespace telvari::pargen {

// Rows must stand in the order of enum Key, since values and descriptions are both found by that
// index. A row left out at the end would still compile and leave a null element name. List
// defaults are item indexes: 3 for the baud rate selects "57600".
const std::array<KeyInfo, kKeyCount> kKeys = {{
    {"BACnet_IP1", "E_BACnetIP_IP1", Kind::Edit, "192", 0, 0},
    {"BACnet_IP2", "E_BACnetIP_IP2", Kind::Edit, "168", 0, 0},
    {"BACnet_IP3", "E_BACnetIP_IP3", Kind::Edit, "0", 0, 0},
    {"BACnet_IP4", "E_BACnetIP_IP4", Kind::Edit, "5", 0, 0},
    {"BACnet_SM1", "E_BACnetIP_SM1", Kind::Edit, "255", 0, 0},
    {"BACnet_SM2", "E_BACnetIP_SM2", Kind::Edit, "255", 0, 0},
    {"BACnet_SM3", "E_BACnetIP_SM3", Kind::Edit, "255", 0, 0},
    {"BACnet_SM4", "E_BACnetIP_SM4", Kind::Edit, "0", 0, 0},
    {"BACnet_GAT1", "E_BACnetIP_GAT1", Kind::Edit, "192", 0, 0},
    {"BACnet_GAT2", "E_BACnetIP_GAT2", Kind::Edit, "168", 0, 0},
    {"BACnet_GAT3", "E_BACnetIP_GAT3", Kind::Edit, "0", 0, 0},
    {"BACnet_GAT4", "E_BACnetIP_GAT4", Kind::Edit, "1", 0, 0},
    {"BACnet_EN_GAT", "CB_BACnetIP_EN_GAT", Kind::CheckBox, "", 0, 0},
    {"BACnet_PORT", "E_BACnetIP_Port", Kind::Edit, "47808", 0, 0},
    {"BACnet_NAME_STA", "E_BACnet_Name_Station", Kind::Edit, "devicename1", 0, 0},
    {"BACnet_DEV_IDE", "E_BACnet_Dev_Ide", Kind::Edit, "1", 0, 0},
    {"BACnet_Type", "CB_BACnet_Type", Kind::List, "", 0, static_cast<int>(kTypeItems.size())},
    {"BACnet_Ser_Baudrate", "CB_BACnet_Ser_Baud", Kind::List, "", 3, static_cast<int>(kBaudItems.size())},
    {"BACnet_Ser_Parity", "CB_BACnet_Ser_Parity", Kind::List, "", 0, static_cast<int>(kParityItems.size())},
    {"BACnet_Ser_ID", "E_BACnet_Ser_ID", Kind::Edit, "0", 0, 0},
    {"BACnet_Ser_NAME_STA", "E_BACnet_Ser_Name_Station", Kind::Edit, "devicename1", 0, 0},
    {"BACnet_Ser_Max_Master", "E_BACnet_Ser_MaxMaster", Kind::Edit, "1", 0, 0},
    {"BACnet_Ser_Max_Info_Frames", "E_BACnet_Ser_MaxInfoFrames", Kind::Edit, "1", 0, 0},
    {"BACnet_Ser_DEV_IDE", "E_BACnet_Ser_Dev_Ide", Kind::Edit, "1", 0, 0},
    {"BACnet_Ser_Network", "E_BACnet_Ser_Network", Kind::Edit, "1", 0, 0},
    {"DALI_CONSOLE_PORT", "E_DALI_Console_Port", Kind::Edit, "10001", 0, 0},
    {"DALI_DISABLE_SCAN", "CB_DALI_Disable_Scan", Kind::CheckBox, "", 0, 0},
    {"DALI_ENABLE_DALI_2", "CB_DALI_En_DALI2", Kind::CheckBox, "", 0, 0},
}};

void ParGen::reset() {
    for (std::size_t k = 0; k < kKeyCount; ++k) {
        values_[k].text = kKeys[k].kind == Kind::Edit ? kKeys[k].defaultText : "";
        values_[k].number = kKeys[k].defaultNumber;
    }
}

// An index outside the list becomes -1. Edits and check boxes have an itemCount of 0, so calling
// this for them would store -1 whatever the index.
void ParGen::setSelection(Key key, int index) {
    values_[key].number = index >= 0 && index < kKeys[key].itemCount ? index : -1;
}

Status ParGen::load(const std::filesystem::path& file, std::array<bool, kKeyCount>* found) {
    // Runs before anything can fail, so every early return leaves the defaults in place.
    reset();
    if (found) found->fill(false);
    std::error_code ec;
    // With the error code overload a failed query does not throw; it gives false and is treated
    // like a missing file.
    if (!std::filesystem::exists(file, ec)) return {};
    pugi::xml_document doc;
    if (Status s = xml::load(doc, file); !s) return s;
    // A declaration or comment ahead of the root leaves an empty root: every key defaults.
    const pugi::xml_node root = xml::root(doc);
    for (std::size_t k = 0; k < kKeyCount; ++k) {
        const KeyInfo& info = kKeys[k];
        const std::optional<std::string> value = xml::value(xml::child(root, info.element));
        if (!value) continue;
        if (found) (*found)[k] = true;
        const std::string& text = *value;
        switch (info.kind) {
        case Kind::Edit:
            values_[k].text = text;
            break;
        case Kind::CheckBox:
            // Only the exact text "1" ticks the box; "Y" or "true" clears it, even where the
            // default is different.
            values_[k].number = text == "1" ? 1 : 0;
            break;
        case Kind::List:
            // Two fallbacks apply: for the baud rate, a text that is no number gives the default
            // 3, while the number 9 lies outside the six items and gives -1.
            setSelection(static_cast<Key>(k), strToIntDef(text, info.defaultNumber));
            break;
        }
    }
    return {};
}

Status ParGen::save(const std::filesystem::path& file) const {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child(kRootName);
    // The version comment is appended after the root element, because load() finds an empty root
    // when a comment comes first.
    doc.append_child(pugi::node_comment)
        .set_value((std::string("SW_VERSION = ") + product::kVersion).c_str());
    for (std::size_t k = 0; k < kKeyCount; ++k) {
        const std::string value =
            kKeys[k].kind == Kind::Edit ? values_[k].text : std::to_string(values_[k].number);
        root.append_child(kKeys[k].element).text().set(value.c_str());
    }
    return xml::save(doc, file);
}

namespace {

// One range check of an edit's text; texts that are not integers read as -1.
struct RangeCheck {
    Key key;
    int low, high;
    int message;
};

bool isPortFree(int port, std::initializer_list<int> reserved) {
    for (int r : reserved)
        if (port == r) return false;
    return true;
}

} // namespace

std::optional<CheckMessage> ParGen::Controllo_Dati() const {
    CheckRun run(CheckRun::FirstFailure);
    check(run);
    return run.first();
}

// fail() returns whether the walk goes on, so each test has the form "bad and not fail, then
// return". The same code thus serves a run that stops at the first failure and one that collects
// more.
void ParGen::check(CheckRun& run) const {
    // Every step tests one key; none depends on another.
    const auto fail = [&run](int message, Key key) { return run.fail({CheckMessage{message, {}}, -1, 0, static_cast<int>(key)}); };
    const int type = selection(BACnet_Type);
    // Only MS/TP words the address messages as the Ethernet update addresses.
    const int addressTexts = type == kTypeMstp ? 1200 : 491;
    // Relies on the address, mask and gateway keys being twelve consecutive enumerators with
    // messages in the same order: i = 4 is BACnet_SM1, with message 495 or, for MS/TP, 1204. The
    // gateway starts at i = 8 and is tested only while it is enabled.
    for (int i = 0; i < 12; ++i) {
        if (i >= 8 && !checked(BACnet_EN_GAT)) break;
        const Key key = static_cast<Key>(BACnet_IP1 + i);
        if (!intInRange(text(key), 0, 255) && !fail(addressTexts + i, key)) return;
    }

    if (type == kTypeIp) {
        const int port = strToIntDef(text(BACnet_PORT), -1);
        if ((port < 0 || port > 65535 || !isPortFree(port, {10000, 10001})) && !fail(503, BACnet_PORT)) return;
        // Check_Device_Name() returns true for a bad name. An empty name has no bad character and
        // passes.
        if (Check_Device_Name(text(BACnet_NAME_STA)) && !fail(504, BACnet_NAME_STA)) return;
        if (!intInRange(text(BACnet_DEV_IDE), 0, 4194303) && !fail(505, BACnet_DEV_IDE)) return;
    } else {
        // Used for every type but IP, including no selection at all.
        static constexpr RangeCheck kSerial[] = {
            {BACnet_Ser_ID, 0, 127, 1212},
            {BACnet_Ser_Max_Master, 1, 127, 1213},
            {BACnet_Ser_Max_Info_Frames, 1, 100, 1214},
            {BACnet_Ser_DEV_IDE, 0, 4194303, 1215},
            {BACnet_Ser_Network, 1, 65534, 1216},
        };
        for (const RangeCheck& c : kSerial)
            if (!intInRange(text(c.key), c.low, c.high) && !fail(c.message, c.key)) return;
    }

    const int console = strToIntDef(text(DALI_CONSOLE_PORT), -1);
    // This is the last test, so the answer of fail() is not needed. Port 10001, refused for BACnet
    // above, is the default here and is allowed.
    if (console < 0 || console > 65535 || console == 10000) fail(466, DALI_CONSOLE_PORT);
}

bool Check_Device_Name(const std::string& str) {
    for (const char c : str) {
        const bool good = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!good) return true;
    }
    return false;
}

} // namespace telvari::pargen
