/*
 * Loads a project into a converter: builds the image, pings the address, writes the parameter
 * file, runs the separate updater program and records the load in the project's history. The steps
 * run in that order, and a failure before the updater ends the command with a code of its own.
 * What the updater needs goes partly through the parameter file and partly through its arguments.
 * Once it has run, its exit code becomes the command's.
 */
#include "app/Folders.h"
#include "cli/Command.h"
#include "common/ValueChecks.h"
#include "history/History.h"
#include "i18n/TextTable.h"
#include "image/BankCompiler.h"
#include "update/IcmpEchoClient.h"
#include "update/Probe.h"
#include "update/UpdaterParameters.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace telvari::cli {
namespace {

// Exit codes of the command's own steps; the updater's codes (0 to 9, 16 to 18) pass through.
enum : int {
    // These values fill the gap between the updater's two ranges; a new one must stay clear of
    // both, or a script could not tell whose result it sees.
    kImageNotMade = 10,
    kAddressRefused = 11,
    kDeviceNotFound = 12,
    kProbeNotPossible = 13,
    kParametersNotWritten = 14,
    kUpdaterNotStarted = 15,
};

struct UpdateOptions {
    std::string projectDir, ip, updater, dataFolder;
    int option = update::FirmwareAndConfiguration;
    bool readBack = false;
    bool allowDowngrade = false;
    int bootPort = 2008, bootPortSec = 2007;
    // Both defaults mean "not given", and the updater then gets no such argument. Retries uses -1
    // because 0 is a valid request for no further tries.
    int timeoutMs = 0, retries = -1;
};

// Gives the probe milliseconds since this object was made. A steady clock is used because a change
// of the system time would distort the measured waits.
class SteadyClock final : public update::ProbeClock {
public:
    std::int64_t nowMs() override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                     start_)
            .count();
    }
    // Sleeps for the whole span with no way to cut it short, so the answer is always true.
    bool pause(int ms) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return true;
    }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

int fail(int code, const std::string& why) {
    std::cerr << why << '\n';
    return code;
}

// Starts the updater without its window, its log going to our standard output, and waits.
int runUpdater(const std::filesystem::path& program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string name = program.string();
    argv.push_back(name.data());
    // posix_spawn takes pointers to mutable characters, which the const args cannot give. The
    // pointers lead into these copies, so the vector must not change or go away before the spawn.
    std::vector<std::string> copies = args;
    for (std::string& a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // The child shares our standard output; without the flush our buffered lines could appear
    // after its log.
    std::cout.flush();
    pid_t pid = 0;
    // posix_spawn returns the error number itself and does not report through errno. It does not
    // search PATH either, so name has to be a path to the program.
    if (const int e = posix_spawn(&pid, name.c_str(), nullptr, nullptr, argv.data(), environ); e != 0)
        return fail(kUpdaterNotStarted,
                    "the updater \"" + name + "\" cannot be started: " + std::strerror(e));
    int status = 0;
    // A signal can interrupt the wait while the updater is still running, so EINTR means wait
    // again.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return fail(kUpdaterNotStarted, std::string("waiting for the updater: ") + std::strerror(errno));
    // A normal exit passes its code through. An updater ended by a signal has no exit code and is
    // reported as kUpdaterNotStarted.
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return fail(kUpdaterNotStarted, "the updater ended on signal " + std::to_string(WTERMSIG(status)));
}

// Each failing step returns at once, so no later step runs. A load is recorded only when the call
// of the updater has been reached.
int runUpdate(const UpdateOptions& o) {
    TextTable texts;
    texts.Set_Default_Texts();
    const std::filesystem::path project(o.projectDir);

    // The image first, so that an old bank.bin never reaches the converter.
    image::BankCompiler compiler;
    if (Status s = compiler.Build_Bank(project); !s) return fail(kImageNotMade, s.text(texts));
    if (Status s = compiler.Save_Bank(project); !s) return fail(kImageNotMade, s.text(texts));
    std::cout << "Image built: " << (project / "bin" / "bank.bin").string() << std::endl;

    // Only a dotted address is taken: a script's address is never looked up as a name.
    std::array<std::string, 4> parts;
    if (!Split_IP_Address(o.ip, parts)) return fail(kAddressRefused, texts[837] + ": \"" + o.ip + "\"");
    // Put together again from the checked parts, so that the probe, the parameter file and the
    // history all get the same text.
    const std::string address = parts[0] + "." + parts[1] + "." + parts[2] + "." + parts[3];

    update::IcmpEchoClient echo;
    SteadyClock clock;
    update::Probe probe(echo, clock);
    if (!probe.Send_Ping(address)) {
        // Tells a probe that could not be opened on this machine from a device that gave no
        // answer; the two have different exit codes.
        if (const auto& failure = probe.openFailure())
            return fail(kProbeNotPossible,
                        failure->notPermitted ? texts[msg::kProbeNotPermitted] : failure->reason);
        return fail(kDeviceNotFound, probe.ping_res() == 2 ? texts[836] : texts[837]);
    }
    std::cout << "The converter at " << address << " answers" << std::endl;

    Folders folders;
    if (o.dataFolder.empty()) {
        if (Status s = Folders::of(buildLayout(), ownFolder(), Environment::ofProcess(), folders); !s)
            return fail(kParametersNotWritten, s.text(texts));
    } else {
        // The path is cleaned as text, without resolving links: run in /work, data/../set becomes
        // /work/set.
        folders = Folders::portable(std::filesystem::absolute(o.dataFolder).lexically_normal());
    }
    update::UpdaterParameters p;
    p.ipAddress = address;
    p.option = o.option;
    p.readBack = o.readBack;
    p.masterFolder = folders.masterFolder();
    p.projectFolder = std::filesystem::absolute(project).lexically_normal();
    p.bootPort = o.bootPort;
    p.bootPortSec = o.bootPortSec;
    // Fills p.typeDev from the project, so it must come before the parameter file is written.
    if (Status s = update::Get_Type_Dev(project / "ParGen.xml", p.typeDev); !s)
        return fail(kParametersNotWritten, s.text(texts));
    const std::filesystem::path file = folders.updaterParameterFile();
    if (Status s = update::writeParameterFile(file, p); !s) return fail(kParametersNotWritten, s.text(texts));

    std::vector<std::string> args = {"--no-window", "--parameters", file.string()};
    // The arguments are added only when the user gave a value: 0 retries is passed on, the default
    // -1 is not.
    if (o.timeoutMs > 0) args.insert(args.end(), {"--timeout-ms", std::to_string(o.timeoutMs)});
    if (o.retries >= 0) args.insert(args.end(), {"--retries", std::to_string(o.retries)});
    if (o.allowDowngrade) args.push_back("--allow-downgrade");
    const std::filesystem::path updater =
        o.updater.empty() ? ownFolder() / update::kUpdaterProgramName : std::filesystem::path(o.updater);
    // Taken before the call, which returns only when the updater has ended, so the history holds
    // the start of the load.
    const history::Clock::time_point started = history::Clock::now();
    const int code = runUpdater(updater, args);
    // The project keeps what was loaded where and how it ended; the load's outcome stands either way.
    const history::Load load{started, address, o.option, o.readBack,
                             code == kUpdaterNotStarted ? std::nullopt : std::optional<int>(code)};
    // A history that cannot be written gives a message but leaves the exit code as it is, because
    // the load has already ended.
    if (Status s = history::keepLoad(project, load); !s) std::cerr << s.text(texts) << '\n';
    return code;
}

} // namespace

Command addUpdateCommand(CLI::App& app) {
    auto o = std::make_shared<UpdateOptions>();
    CLI::App* update = app.add_subcommand(
        "update",
        "Build the image, probe the converter and run the updater without its window; exit with its result");
    update->add_option("PROJECT_DIR", o->projectDir, "Project folder")
        ->required()
        ->check(CLI::ExistingDirectory);
    update->add_option("--ip", o->ip, "The converter's IPv4 address")->required();
    const std::map<std::string, int> options = {{"both", update::FirmwareAndConfiguration},
                                                {"firmware", update::FirmwareOnly},
                                                {"configuration", update::ConfigurationOnly}};
    // Replaces the word by its number before it is stored in the int, ignoring case: Firmware
    // gives update::FirmwareOnly.
    update->add_option("--option", o->option, "What to load: both (default), firmware or configuration")
        ->transform(CLI::CheckedTransformer(options, CLI::ignore_case));
    update->add_flag("--read-back", o->readBack, "Read back and verify what was written");
    update->add_flag("--allow-downgrade", o->allowDowngrade,
                     "Load a firmware older than the one the converter holds (else exit code 18)");
    update->add_option("--boot-port", o->bootPort, "The converter's boot port")
        ->capture_default_str()
        ->check(CLI::Range(1, 65535));
    update
        ->add_option("--boot-port-sec", o->bootPortSec, "The boot port tried when the first does not answer")
        ->capture_default_str()
        ->check(CLI::Range(1, 65535));
    // The range starts at 1, which leaves 0 free to mean that no timeout was given.
    update->add_option("--timeout-ms", o->timeoutMs, "The updater's wait for each answer")
        ->check(CLI::Range(1, 60000));
    update->add_option("--retries", o->retries, "The updater's further tries per request")
        ->check(CLI::Range(0, 100));
    update->add_option("--data-folder", o->dataFolder,
                       "Folder of Ethernet_Update.xml and MASTER (default: the configurator's data folder)");
    update->add_option("--updater", o->updater,
                       "The updater program (default: Ethernet_Update beside telvari-cli)");
    return {update, [o] { return runUpdate(*o); }};
}

} // namespace telvari::cli
