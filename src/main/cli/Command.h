#pragma once

#include <CLI/CLI.hpp>

#include <filesystem>
#include <functional>
#include <string>

namespace telvari::cli {

// A subcommand of telvari-cli: registered on the app, run when it was the one chosen.
// `run` returns the process exit code.
struct Command {
    CLI::App* sub = nullptr;
    std::function<int()> run;
};

Command addTextsCommand(CLI::App& app);
Command addCheckCommand(CLI::App& app);
Command addBuildCommand(CLI::App& app);
Command addInspectCommand(CLI::App& app);
Command addUpdateCommand(CLI::App& app);
Command addImportEdeCommand(CLI::App& app);
// `telvari-cli table list|export|import`: grids to and from CSV files.
Command addTableCommand(CLI::App& app);
Command addVerifyCommand(CLI::App& app);
// `telvari-cli diff A B [--json]`: what differs between two versions of a project.
Command addDiffCommand(CLI::App& app);
// `telvari-cli report PROJECT -o FILE`: the points list of a project.
Command addReportCommand(CLI::App& app);

// `telvari-cli export KIND PROJECT_DIR -o FILE`, one subcommand per kind of file.
Command addExportEdsCommand(CLI::App& app);
Command addExportMibCommand(CLI::App& app);
Command addExportGsdmlCommand(CLI::App& app);

// The folder telvari-cli runs from.
inline std::filesystem::path ownFolder() {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
}

// `telvari-cli chains PROJECT_DIR [--dot]`: the function chain each DALI rule starts.
Command addChainsCommand(CLI::App& app);

// `telvari-cli map PROJECT_DIR [--json]`: the bytes each data area's rows take.
Command addMapCommand(CLI::App& app);

// Whether a project folder's entries can be listed; when not, "FOLDER: REASON" goes to
// standard error (the commands then exit with 2).
bool readableFolder(const std::filesystem::path& folder);

// A JSON string literal for `s` (UTF-8 passed through, control characters escaped).
std::string jsonString(const std::string& s);

} // namespace telvari::cli
