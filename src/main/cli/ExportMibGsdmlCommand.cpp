/*
 * Adds two export subcommands, for an SNMP MIB module and for a PROFINET GSDML file, over one
 * option struct and one reporting path. Both register the same folder and output options, run
 * their writer in the returned callback and let the shared reporter print the path or the error
 * and choose exit code 0 or 1.
 */
#include "cli/Command.h"
#include "i18n/TextTable.h"
#include "pages/variants/SnmpMib.h"
#include "pages/variants/Gsdml.h"

#include <filesystem>
#include <iostream>
#include <memory>

namespace telvari::cli {
namespace {

struct ExportOptions {
    std::string projectDir, output;
};

// Any refusal leaves no file: the writers replace the target only when they have all of it.
int report(const Status& s, const ExportOptions& o) {
    if (!s) {
        TextTable texts;
        texts.Set_Default_Texts();
        std::cerr << s.text(texts) << '\n';
        return 1;
    }
    std::cout << o.output << '\n';
    return 0;
}

// Binds the options by reference, so o must outlive parsing; both callers pass a struct held by a
// shared_ptr that their callback captures too.
CLI::App* addExport(CLI::App& app, const char* name, const char* description, ExportOptions& o) {
    CLI::App* sub = exportParent(app)->add_subcommand(name, description);
    sub->add_option("PROJECT_DIR", o.projectDir, "Project folder")->required()->check(CLI::ExistingDirectory);
    sub->add_option("-o,--output", o.output, "File to write")->required();
    return sub;
}

} // namespace

Command addExportMibCommand(CLI::App& app) {
    auto o = std::make_shared<ExportOptions>();
    CLI::App* sub = addExport(app, "mib", "Write the SNMP MIB module of a project's SNMP_Trap.xml", *o);
    return {sub, [o] {
                TextTable texts;
                texts.Set_Default_Texts();
                return report(variants::exportMib(o->projectDir, o->output, texts), *o);
            }};
}

Command addExportGsdmlCommand(CLI::App& app) {
    auto o = std::make_shared<ExportOptions>();
    CLI::App* sub = addExport(app, "gsdml", "Write the PROFINET GSDML device description of a project", *o);
    return {sub, [o] { return report(variants::gsdml::Write_GSDML(o->projectDir, o->output), *o); }};
}

} // namespace telvari::cli
