// Headless tool over the core library, for installers' scripts and CI.
#include "app/Product.h"
#include "cli/Command.h"

#include <string_view>
#include <vector>

int main(int argc, char** argv) {
    using namespace telvari;
    CLI::App app{std::string("Configurator tool for the ") + product::kCode + " converter"};
    app.set_version_flag("--version", std::string(product::kVersion));
    app.require_subcommand(1);

    const std::vector<cli::Command> commands = {
        cli::addTextsCommand(app),
        cli::addCheckCommand(app),
        cli::addChainsCommand(app),
        cli::addBuildCommand(app),
        cli::addInspectCommand(app),
        cli::addUpdateCommand(app),
        cli::addExportMibCommand(app),
        cli::addExportGsdmlCommand(app),
        cli::addExportEdsCommand(app),
        cli::addImportEdeCommand(app),
        cli::addTableCommand(app),
        cli::addVerifyCommand(app),
        cli::addDiffCommand(app),
    };

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e);
        // The table and diff commands promise exit 2 for a usage error, as scripts test for it.
        const bool promisesTwo = argc > 1 && (std::string_view(argv[1]) == "table" || std::string_view(argv[1]) == "diff");
        return code != 0 && promisesTwo ? 2 : code;
    }
    for (const cli::Command& c : commands)
        if (c.sub->parsed()) return c.run();
    return 1;
}
