// The updater: loads firmware and configuration images into the converter over UDP, as its
// parameter file Ethernet_Update.xml says. The configurator starts it without arguments and
// waits for it; its exit code tells success or the step that failed.
#include "BuildFirmwareKey.h"
#include "UpdaterWindow.h"

#include "app/Folders.h"
#include "app/Shell.h"
#include "common/Prompter.h"
#include "update/UdpLink.h"
#include "update/Updater.h"
#include "update/UpdaterJob.h"

#include <CLI/CLI.hpp>
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace {

using namespace telvari;

// The configurator's folders: beside this program when portable, the user's data folder when
// installed. The parameter file lies there, by the same rule the configurator writes it by.
Status configuratorFolders(Folders& folders) {
    std::error_code ec;
    // The link names the running executable itself, whatever the working directory or argv[0]
    // says. The error_code form reports a failure through `ec` instead of throwing.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return Status::failure("the updater cannot find its own folder: " + ec.message());
    return Folders::of(buildLayout(), self.parent_path(), Environment::ofProcess(), folders);
}

// The texts in the language the configurator was last set to (English when it cannot tell).
TextTable userTexts(const Folders& folders) {
    // The shell is needed only for loading. Load_Language takes no argument, so the settings must
    // be in place before the call; the returned table is a copy that outlives the shell.
    Shell shell(folders);
    shell.settings = readSettings(shell.settingsFile());
    (void)shell.Load_Language(); // a language file that cannot be read leaves the defaults
    return shell.texts;
}

// Overrides log() alone. Progress, operation starts and the question about older firmware keep the
// base class's behaviour, so nothing here waits for a user.
class ConsoleListener final : public update::UpdaterListener {
public:
    // std::endl flushes each line, so a program reading the output through a pipe sees it as it
    // happens.
    void log(const std::string& line) override { std::cout << line << std::endl; }
};

// Runs the job on the calling thread and turns its outcome into the exit code. A job that cannot
// be read ends here, before a link is made.
int runWithoutWindow(const std::filesystem::path& file, const update::UpdaterTiming& timing,
                     const update::FirmwareTrust& trust) {
    update::UpdaterJob job;
    if (const Status s = update::readUpdaterJob(file, job); !s) {
        std::cerr << "Ethernet_Update: " << s.error() << '\n';
        return static_cast<int>(update::Outcome::BadParameters);
    }
    // The listener and the link are declared before the updater that uses them, so they are
    // destroyed after it.
    ConsoleListener listener;
    update::UdpLink link;
    update::Updater updater(link, timing, trust, listener);
    const update::UpdaterResult r = updater.run(job);
    if (r.outcome != update::Outcome::Success)
        std::cerr << "Ethernet_Update: " << update::outcomeName(r.outcome) << " (exit code "
                  << static_cast<int>(r.outcome) << ")\n";
    return static_cast<int>(r.outcome);
}

} // namespace

// Parses the options, finds the parameter file, then takes one of two ways: the console run, or
// the window with its event loop. Both end in an Outcome number as the exit code.
int main(int argc, char** argv) {
    bool noWindow = false;
    std::string parameters;
    // The options write straight into these fields, so one that is not given keeps the default set
    // by UpdaterTiming, which capture_default_str also shows in the help.
    update::UpdaterTiming timing;
    update::FirmwareTrust trust;
    {
        CLI::App app{
            "Loads firmware and configuration into the converter as Ethernet_Update.xml says.\n"
            "Exit codes: 0 success, 1 bad parameter file, 2 file to load missing or wrong, 3 no answer,\n"
            "4 authentication refused, 5 refused by the converter, 6 verification mismatch, 7 cancelled,\n"
            "8 network error, 9 converter busy with another session, 16 protocol version refused,\n"
            "17 firmware unsigned or its signature refused, 18 older firmware refused."};
        app.add_flag("--no-window", noWindow, "Work without a window; the log goes to standard output");
        app.add_flag("--allow-downgrade", trust.allowDowngrade,
                     "Load a firmware older than the converter's without asking");
        app.add_option("--parameters", parameters,
                       "Parameter file (default: Ethernet_Update.xml where the configurator writes it)");
        app.add_option("--timeout-ms", timing.timeoutMs, "Wait for each answer, in milliseconds")
            ->capture_default_str()
            ->check(CLI::Range(1, 60000));
        app.add_option("--retries", timing.retries, "Further tries after a request goes unanswered")
            ->capture_default_str()
            ->check(CLI::Range(0, 100));
        // CLI::Range takes both bounds as one type, hence the explicit std::size_t for the 1.
        app.add_option("--window", timing.window, "Requests under way unanswered at most (1: one at a time)")
            ->capture_default_str()
            ->check(CLI::Range(std::size_t{1}, update::boot::kMaxWindow));
        app.add_option("--block-size", timing.blockSize, "Bytes each write or read carries at most")
            ->capture_default_str()
            ->check(CLI::Range(update::boot::kMinBlock, update::boot::kMaxBlock));
        // Parsed by hand because the parser's own error numbers are not among the exit codes
        // listed above. Help yields 0 and stays 0; any other parse error becomes BadParameters.
        try {
            app.parse(argc, argv);
        } catch (const CLI::ParseError& e) {
            const int code = app.exit(e);
            return code == 0 ? 0 : static_cast<int>(update::Outcome::BadParameters);
        }
    }

    // Done after parsing, so --help returns first: this call aborts the program when the built-in
    // key cannot be read.
    trust.key = update::buildFirmwareKey();
    Folders folders;
    // A failure is kept rather than returned at once. It matters for the default parameter file
    // and the language, but with --parameters the update can go ahead without the folders.
    const Status foldersFound = configuratorFolders(folders);
    std::filesystem::path file = parameters;
    Status located;
    if (file.empty()) {
        located = foldersFound;
        if (located) file = folders.updaterParameterFile();
    }

    // This branch comes before any Qt object is made, so it needs no display.
    if (noWindow) {
        if (!located) {
            std::cerr << "Ethernet_Update: " << located.error() << '\n';
            return static_cast<int>(update::Outcome::BadParameters);
        }
        return runWithoutWindow(file, timing, trust);
    }

    const char* platform = std::getenv("QT_QPA_PLATFORM");
    // QApplication would end the program itself if it found no display, so this is tested first. A
    // platform named in QT_QPA_PLATFORM, such as offscreen, skips the test.
    if ((!platform || !*platform) && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::fputs("Ethernet_Update: no display found; use --no-window to work without one.\n", stderr);
        return static_cast<int>(update::Outcome::BadParameters);
    }
    QApplication app(argc, argv);
    // The window keeps references to `texts` and `prompter`, so both are declared before it and
    // destroyed after it.
    TextTable texts;
    if (foldersFound)
        texts = userTexts(folders);
    else
        texts.Set_Default_Texts();
    gui::MessageBoxPrompter prompter;
    prompter.setTexts(&texts);
    updater::UpdaterWindow window(timing, trust, texts, prompter);
    window.setWindowTitle(QStringLiteral("Ethernet Update"));
    window.show();
    update::UpdaterJob job;
    // From here on failures are shown in the window, not on stderr, and the window stays open
    // until the user closes it.
    if (!located) {
        window.showFailure(update::Outcome::BadParameters, QString::fromStdString(located.error()));
    } else if (const Status s = update::readUpdaterJob(file, job); !s) {
        window.showFailure(update::Outcome::BadParameters,
                           QStringLiteral("The parameter file cannot be used: ") +
                               QString::fromStdString(s.error()));
    } else {
        window.start(std::move(job));
    }
    // start() returns at once; the transfer's reports are handled in this loop. The value returned
    // is the one the window passes to done(), the outcome of the run.
    return window.exec();
}
