/*
 * Turns a project folder into a CANopen EDS file and prints the path written. Parsing fills a
 * shared option struct, and the returned callback passes it to a runner that picks the target,
 * calls the writer and turns its Status into exit code 0 or 1.
 */
#include "cli/Command.h"
#include "i18n/TextTable.h"
#include "pages/variants/EdsExport.h"
#include "pages/variants/EdsSettings.h"

#include <filesystem>
#include <iostream>
#include <memory>

namespace telvari::cli {
namespace {

struct EdsOptions {
    std::string projectDir, output;
};

int runExportEds(const EdsOptions& o) {
    const std::filesystem::path project(o.projectDir);
    const std::filesystem::path target =
        o.output.empty() ? project / build::eds::kFileName : std::filesystem::path(o.output);
    TextTable texts;
    texts.Set_Default_Texts();
    if (Status s = variants::eds::Write_EDS_File(project, target, texts); !s) {
        std::cerr << s.text(texts) << '\n';
        return 1;
    }
    std::cout << target.string() << '\n';
    return 0;
}

} // namespace

Command addExportEdsCommand(CLI::App& app) {
    // CLI11 keeps references to these fields until it parses, and the callback reads them after
    // this function has returned, so the struct is shared and not a local.
    auto o = std::make_shared<EdsOptions>();
    CLI::App* eds = exportParent(app)->add_subcommand(
        "eds", "Write the CANopen EDS file of a project's PDO and SDO server lists; nothing when a page check refuses them");
    eds->add_option("PROJECT_DIR", o->projectDir, "Project folder holding PDO_CANopen.xml and SDO_Server_CANopen.xml")
        ->required()
        ->check(CLI::ExistingDirectory);
    eds->add_option("-o,--output", o->output,
                    std::string("EDS file to write (default: PROJECT_DIR/") + build::eds::kFileName + ")");
    return {eds, [o] { return runExportEds(*o); }};
}

} // namespace telvari::cli
