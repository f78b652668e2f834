/*
 * Loads and stores the program settings as XML, with the table kFields tying each group and
 * element name to a member of Settings. Reading and writing both walk that table, so a row added
 * there is handled in both directions. The history count stands outside the table because it is a
 * number and has a range to check.
 */
#include "app/Settings.h"

#include "common/IntConv.h"
#include "common/Xml.h"
#include "history/History.h"

#include <string>

namespace telvari {
namespace {

// Each row sets exactly one of the two member pointers and leaves the other null. The code tests
// text first and otherwise follows flag without a check.
struct Field {
    const char* group;
    const char* name;
    std::string Settings::*text;
    bool Settings::*flag;
};

// Written in this order; looked up by name on reading.
const Field kFields[] = {
    {"lastproj", "projectname", &Settings::projectName, nullptr},
    {"lastipadd", "ipaddress", &Settings::ipAddress, nullptr},
    {"lastlang", "language", &Settings::language, nullptr},
    {"lastinternet", "enable_internet", nullptr, &Settings::enableInternet},
    {"lastinternet", "enable_update", nullptr, &Settings::enableUpdate},
    {"lastinternet", "enable_jump_field_tables", nullptr, &Settings::enableJumpFieldTables},
    {"lastinternet", "Double_Click_Auto_Size", nullptr, &Settings::doubleClickAutoSize},
};

// The number of versions kept, in a group of its own after the others.
constexpr const char* kHistoryGroup = "history";
constexpr const char* kHistoryKeep = "history_keep";

// A value that is not a whole number in range gives the default.
int historyKeepOf(const std::string& value) {
    // -1 stands for unreadable text and is itself out of range, so both cases end in the default.
    // 0 is accepted and means that no versions are kept.
    const int n = strToIntDef(value, -1);
    return n >= 0 && n <= history::kMaxKeep ? n : history::kDefaultKeep;
}

} // namespace

Settings readSettings(const std::filesystem::path& file) {
    Settings settings;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return settings;
    pugi::xml_document doc;
    if (!xml::load(doc, file)) return settings;
    const pugi::xml_node root = xml::root(doc);
    for (const Field& f : kFields) {
        // In pugixml a child of a missing node is again an empty node, so a missing group needs no
        // test of its own.
        const std::optional<std::string> value = xml::value(root.child(f.group).child(f.name));
        if (!value) continue;
        if (f.text) settings.*f.text = *value;
        else settings.*f.flag = *value == "1";
    }
    if (const std::optional<std::string> keep = xml::value(root.child(kHistoryGroup).child(kHistoryKeep)))
        settings.historyKeep = historyKeepOf(*keep);
    return settings;
}

Status writeSettings(const std::filesystem::path& file, const Settings& settings) {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Conf_Settings");
    for (const Field& f : kFields) {
        // Looks for the group first, so rows sharing one, such as the four "lastinternet" flags,
        // land in a single element.
        pugi::xml_node group = root.child(f.group);
        if (!group) group = root.append_child(f.group);
        const std::string value = f.text ? settings.*f.text : (settings.*f.flag ? "1" : "0");
        group.append_child(f.name).text().set(value.c_str());
    }
    root.append_child(kHistoryGroup).append_child(kHistoryKeep).text().set(settings.historyKeep);
    return xml::save(doc, file);
}

} // namespace telvari
