#pragma once

#include "../core/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

// telvari-cli run as a script runs it: its exit code, standard output and standard error.
struct CliRun {
    int exitCode = -1;
    std::string out, err;
};

// Runs telvari-cli with `args` (quoted as a shell needs them), its output kept in `dir`.
inline CliRun runCli(const std::filesystem::path& dir, const std::string& args) {
    const std::string command = std::string("'") + TELVARI_CLI + "' " + args + " >'" +
                                (dir / "stdout").string() + "' 2>'" + (dir / "stderr").string() + "'";
    const int status = std::system(command.c_str());
    CliRun r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = readBytes(dir / "stdout");
    r.err = readBytes(dir / "stderr");
    return r;
}

// The same, its output kept in a test's temporary folder.
inline CliRun runCli(const TempDir& dir, const std::string& args) { return runCli(dir.path(), args); }

inline std::string shellQuoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }
