// Headless tool over the core library, for installers' scripts and CI.
#include "app/Product.h"
#include "cli/Command.h"

#include <vector>

int main(int argc, char** argv) {
    using namespace telvari;
    CLI::App app{std::string("Configurator tool for the ") + product::kCode + " converter"};
    app.set_version_flag("--version", std::string(product::kVersion));
    app.require_subcommand(1);

    const std::vector<cli::Command> commands = {
        cli::addTextsCommand(app),
        cli::addCheckCommand(app),
        cli::addBuildCommand(app),
        cli::addInspectCommand(app),
        cli::addUpdateCommand(app),
        cli::addExportMibCommand(app),
        cli::addExportGsdmlCommand(app),
        cli::addExportEdsCommand(app),
        cli::addImportEdeCommand(app),
        cli::addVerifyCommand(app),
    };

    CLI11_PARSE(app, argc, argv);
    for (const cli::Command& c : commands)
        if (c.sub->parsed()) return c.run();
    return 1;
}
