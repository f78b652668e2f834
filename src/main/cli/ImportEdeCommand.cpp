/*
 * Lists the objects of a BACnet EDE file without changing a project. The callback loads the file
 * into a vector, names the objects with an unacceptable instance on standard error, then prints
 * the whole vector as tab-separated lines or as JSON. Standard output carries just the list, so a
 * script can parse it while the messages go elsewhere.
 */
#include "cli/Command.h"
#include "i18n/TextTable.h"
#include "pages/variants/BACnetAccess.h"

#include <iostream>
#include <memory>

namespace telvari::cli {

namespace {

struct Options {
    std::string file;
    bool json = false;
};

// A field of the tab-separated lines: tabs, line breaks and backslashes are escaped, so that
// a field quoted in the file cannot break a line or a column.
std::string escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        // Doubling the backslash keeps the escapes reversible: a real tab becomes \t, while a
        // backslash followed by the letter t becomes \\t.
        case '\\': out += "\\\\"; break;
        default: out += c;
        }
    }
    return out;
}

void printText(const std::vector<variants::TBACnet_Var>& objects) {
    for (const variants::TBACnet_Var& o : objects)
        std::cout << escaped(o.object_name) << '\t' << o.object_type << '\t'
                  << escaped(variants::edeInstanceShown(o)) << '\t' << escaped(o.description) << '\t'
                  << (o.commandable ? "Y" : "N") << '\n';
}

// The objects the import lists but cannot take, each named on standard error.
void noteRefused(const std::vector<variants::TBACnet_Var>& objects, const TextTable& texts) {
    for (const variants::TBACnet_Var& o : objects)
        if (!variants::edeInstanceAccepted(o)) {
            // formatArgs takes a list of arguments, hence the array of one.
            const std::string instance[] = {o.object_instance_text};
            std::cerr << escaped(o.object_name) << ": "
                      << escaped(formatArgs(texts[variants::edeText::kInstanceHint], instance)) << '\n';
        }
}

void printJson(const std::vector<variants::TBACnet_Var>& objects) {
    std::cout << '[';
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const variants::TBACnet_Var& o = objects[i];
        // The separator goes before an object and is left out for the first, so no trailing comma
        // can appear.
        std::cout << (i ? ",\n " : "\n ") << "{\"name\": " << jsonString(o.object_name) << ", \"type\": " << o.object_type
                  << ", \"instance\": " << o.object_instance << ", \"description\": " << jsonString(o.description)
                  << ", \"commandable\": " << (o.commandable ? "true" : "false") << '}';
    }
    std::cout << (objects.empty() ? "]\n" : "\n]\n");
}

} // namespace

Command addImportEdeCommand(CLI::App& app) {
    auto options = std::make_shared<Options>();
    CLI::App* sub = app.add_subcommand(
        "import-ede",
        "List the objects of a BACnet EDE file that the EDE import offers: name, object type number, "
        "instance, description, commandable (tab-separated, one per line; a tab, CR, LF and "
        "backslash in a field written as \\t, \\r, \\n and \\\\). Exit 1, the reason on standard "
        "error, when the file cannot be read or yields no object");
    sub->add_option("FILE", options->file, "EDE file (.csv)")->required();
    sub->add_flag("--json", options->json, "Print a JSON array of objects instead");
    return {sub, [options] {
                TextTable texts;
                texts.Set_Default_Texts();
                std::vector<variants::TBACnet_Var> objects;
                if (const Status s = variants::Load_EDE_File(options->file, objects); !s) {
                    std::cerr << s.text(texts) << '\n';
                    return 1;
                }
                // Refused objects stay in the list printed next and do not change the exit code;
                // this call just adds the messages.
                noteRefused(objects, texts);
                if (options->json) printJson(objects);
                else printText(objects);
                std::cout.flush();
                // A failed write may show up only once the buffer is flushed, so the flush comes
                // first. Code 2 keeps a broken output apart from 1, a file that could not be
                // loaded.
                return std::cout.good() ? 0 : 2;
            }};
}

} // namespace telvari::cli
