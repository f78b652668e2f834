/*
 * Compiles a project folder into an image file from the command line. runBuild() prints the page
 * checks' problems, compiles, then saves, and returns 1 at the first step that fails. Its messages
 * go to standard error, which leaves standard output with just the path of the written file.
 */
#include "cli/Command.h"
#include "i18n/TextTable.h"
#include "image/BankCompiler.h"
#include "pages/ProjectCheck.h"

#include <filesystem>
#include <iostream>
#include <memory>

namespace telvari::cli {
namespace {

struct BuildOptions {
    std::string projectDir, output;
};

int runBuild(const BuildOptions& o) {
    const std::filesystem::path project(o.projectDir);
    std::error_code ec;
    // With the error_code overload, a path that cannot be examined counts as no folder instead of
    // throwing.
    if (!std::filesystem::is_directory(project, ec)) {
        std::cerr << '"' << o.projectDir << "\" is not a project folder\n";
        return 1;
    }
    // What the pages' checks would refuse still builds, as the update step builds it; the
    // installer is told first.
    TextTable texts;
    texts.Set_Default_Texts();
    // These problems do not touch the exit code: a build with warnings still returns 0 when
    // compiling and saving succeed.
    for (const PageProblem& p : checkProject(project, texts))
        std::cerr << "warning: " << p.fileName << ": " << p.message << '\n';
    image::BankCompiler compiler;
    if (Status s = compiler.Build_Bank(project); !s) {
        std::cerr << s.error() << '\n';
        return 1;
    }
    const std::filesystem::path target = o.output.empty() ? project / "bin" / "bank.bin" : std::filesystem::path(o.output);
    if (Status s = compiler.saveTo(target); !s) {
        std::cerr << s.error() << '\n';
        return 1;
    }
    std::cout << target.string() << '\n';
    return 0;
}

} // namespace

Command addBuildCommand(CLI::App& app) {
    // The parser writes into these fields after this function has returned; the copy held by the
    // run callback keeps them alive.
    auto o = std::make_shared<BuildOptions>();
    CLI::App* build = app.add_subcommand("build", "Compile a project folder into its configuration image");
    build->add_option("PROJECT_DIR", o->projectDir, "Project folder holding ParGen.xml, DALI_Access.xml, DALI2_Access.xml")
        ->required();
    build->add_option("-o,--output", o->output, "Image file to write (default: PROJECT_DIR/bin/bank.bin)");
    return {build, [o] { return runBuild(*o); }};
}

} // namespace telvari::cli
