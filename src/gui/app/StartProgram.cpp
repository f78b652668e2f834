#include "app/StartProgram.h"

#include "common/DropUserInput.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <cerrno>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace telvari::gui {
namespace {

void pause10ms() {
    QCoreApplication::processEvents();
    QThread::msleep(10);
}

// Programs left running at the limit; reaped at a later start once they have ended.
std::vector<pid_t>& leftRunning() {
    static std::vector<pid_t> pids;
    return pids;
}

void reapLeftRunning() {
    auto& pids = leftRunning();
    std::erase_if(pids, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

} // namespace

std::optional<int> Start_Program(const QString& NomeSW, const QString& Parameter, int tipo, int limitMs) {
    Q_UNUSED(tipo);
    reapLeftRunning();
    const std::string program = NomeSW.toStdString();
    const std::string folder = QFileInfo(NomeSW).absolutePath().toStdString();
    std::vector<std::string> args{program};
    for (const QString& a : QProcess::splitCommand(Parameter)) args.push_back(a.toStdString());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    // The program is our child, so its exit code can be read; in a session of its own, so
    // that it outlives the wait's limit and the configurator, and a terminal's Ctrl+C meant
    // for us does not reach it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = 0;
    const int started = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (started != 0) return std::nullopt;

    const DropUserInput dropInput;
    QElapsedTimer clock;
    clock.start();
    int status = 0;
    for (;;) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) break;
        if (r < 0 && errno != EINTR) return std::nullopt;
        if (clock.elapsed() >= limitMs) {
            leftRunning().push_back(pid);
            return std::nullopt;
        }
        pause10ms();
    }
    pause10ms();
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return std::nullopt;
}

} // namespace telvari::gui
