#include "cli/Command.h"
#include "i18n/TextTable.h"
#include "pages/variants/EdsExport.h"
#include "pages/variants/EdsSettings.h"
#include "pages/variants/Gsdml.h"
#include "pages/variants/SnmpMib.h"

#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>

namespace telvari::cli {
namespace {

namespace fs = std::filesystem;

// Writes one kind of file from a project folder; a refusal comes back as its message.
using Writer = std::function<Status(const fs::path& project, const fs::path& target, const TextTable& texts)>;

struct ExportOptions {
    std::string projectDir, output;
};

// The `export` parent, made on the first call.
CLI::App* exportParent(CLI::App& app) {
    for (CLI::App* sub : app.get_subcommands({}))
        if (sub->get_name() == "export") return sub;
    CLI::App* parent = app.add_subcommand("export", "Write a device-description file of a project folder");
    parent->require_subcommand(1);
    return parent;
}

// `telvari-cli export NAME PROJECT_DIR -o FILE`: the path written on success; on a refusal its
// message, exit 1 and no file (the writers replace the target only when they have all of it).
// With a default name, -o may be left out and the file goes into the project folder.
Command addExport(CLI::App& app, const char* name, const std::string& description, Writer write,
                  const char* defaultName = nullptr) {
    auto o = std::make_shared<ExportOptions>();
    CLI::App* sub = exportParent(app)->add_subcommand(name, description);
    sub->add_option("PROJECT_DIR", o->projectDir, "Project folder")->required()->check(CLI::ExistingDirectory);
    CLI::Option* out = sub->add_option(
        "-o,--output", o->output,
        defaultName ? std::string("File to write (default: PROJECT_DIR/") + defaultName + ")" : "File to write");
    if (!defaultName) out->required();
    return {sub, [o, write = std::move(write), defaultName] {
                const fs::path target = o->output.empty() ? fs::path(o->projectDir) / defaultName : fs::path(o->output);
                TextTable texts;
                texts.Set_Default_Texts();
                if (const Status s = write(o->projectDir, target, texts); !s) {
                    std::cerr << s.text(texts) << '\n';
                    return 1;
                }
                std::cout << target.string() << '\n';
                return 0;
            }};
}

} // namespace

Command addExportEdsCommand(CLI::App& app) {
    return addExport(app, "eds",
                     "Write the CANopen EDS file of a project's PDO and SDO server lists; nothing when a page check "
                     "refuses them",
                     [](const fs::path& project, const fs::path& target, const TextTable& texts) {
                         return variants::eds::Write_EDS_File(project, target, texts);
                     },
                     build::eds::kFileName);
}

Command addExportMibCommand(CLI::App& app) {
    return addExport(app, "mib", "Write the SNMP MIB module of a project's SNMP_Trap.xml", &variants::exportMib);
}

Command addExportGsdmlCommand(CLI::App& app) {
    return addExport(app, "gsdml", "Write the PROFINET GSDML device description of a project",
                     [](const fs::path& project, const fs::path& target, const TextTable&) {
                         return variants::gsdml::Write_GSDML(project, target);
                     });
}

} // namespace telvari::cli
