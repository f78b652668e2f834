#include "cli/Command.h"

namespace telvari::cli {

CLI::App* exportParent(CLI::App& app) {
    for (CLI::App* sub : app.get_subcommands({}))
        if (sub->get_name() == "export") return sub;
    CLI::App* parent = app.add_subcommand("export", "Write a device-description file of a project folder");
    parent->require_subcommand(1);
    return parent;
}

} // namespace telvari::cli
