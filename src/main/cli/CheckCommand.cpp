#include "cli/Command.h"
#include "i18n/TextTable.h"
#include "pages/ProjectCheck.h"

#include <filesystem>
#include <iostream>
#include <memory>

namespace telvari::cli {

Command addCheckCommand(CLI::App& app) {
    auto folder = std::make_shared<std::string>();
    CLI::App* check = app.add_subcommand(
        "check",
        "Run each page's OK check on the page files of a project; print FILE: MESSAGE per failing page");
    check->add_option("PROJECT_DIR", *folder, "Project folder")->required()->check(CLI::ExistingDirectory);
    return {check, [folder] {
                TextTable texts;
                texts.Set_Default_Texts();
                const std::vector<PageProblem> problems = checkProject(*folder, texts);
                for (const PageProblem& p : problems)
                    std::cout << p.fileName << ": " << p.message << '\n';
                std::cout.flush();
                if (!std::cout.good()) return 2;
                return problems.empty() ? 0 : 1;
            }};
}

} // namespace telvari::cli
