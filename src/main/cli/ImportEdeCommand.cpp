#include "cli/Command.h"
#include "i18n/TextTable.h"
#include "pages/variants/EdeFile.h"

#include <iostream>
#include <memory>

namespace telvari::cli {

namespace {

struct Options {
    std::string file;
    bool json = false;
};

void printText(const std::vector<variants::TBACnet_Var>& objects) {
    for (const variants::TBACnet_Var& o : objects)
        std::cout << o.object_name << '\t' << o.object_type << '\t' << o.object_instance << '\t' << o.description
                  << '\t' << (o.commandable ? "Y" : "N") << '\n';
}

void printJson(const std::vector<variants::TBACnet_Var>& objects) {
    std::cout << '[';
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const variants::TBACnet_Var& o = objects[i];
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
        "import-ede", "List the objects of a BACnet EDE file that the EDE import offers: name, object type number, "
                      "instance, description, commandable (tab-separated, one per line)");
    sub->add_option("FILE", options->file, "EDE file (.csv)")->required();
    sub->add_flag("--json", options->json, "Print a JSON array of objects instead");
    return {sub, [options] {
                std::vector<variants::TBACnet_Var> objects;
                if (const Status s = variants::Load_EDE_File(options->file, objects); !s) {
                    TextTable texts;
                    texts.Set_Default_Texts();
                    std::cerr << s.text(texts) << '\n';
                    return 1;
                }
                if (options->json) printJson(objects);
                else printText(objects);
                std::cout.flush();
                return std::cout.good() ? 0 : 2;
            }};
}

} // namespace telvari::cli
