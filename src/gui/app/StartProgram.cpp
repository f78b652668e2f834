#include "app/StartProgram.h"

#include "common/DropUserInput.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <cerrno>
#include <csignal>

namespace telvari::gui {
namespace {

// The program runs detached so that it survives the wait's limit and the configurator's
// own exit; it is not our child, so its end is seen by polling its process id.
bool processRunning(qint64 pid) {
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) return false;
    // A process that has ended but not yet been reaped still answers kill().
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || close + 2 >= line.size() || line.at(close + 2) != 'Z';
}

void pause10ms() {
    QCoreApplication::processEvents();
    QThread::msleep(10);
}

} // namespace

void Start_Program(const QString& NomeSW, const QString& Parameter, int tipo, int limitMs) {
    Q_UNUSED(tipo);
    QProcess process;
    process.setProgram(NomeSW);
    process.setArguments(QProcess::splitCommand(Parameter));
    process.setWorkingDirectory(QFileInfo(NomeSW).absolutePath());
    qint64 pid = 0;
    if (!process.startDetached(&pid) || pid <= 0) return;

    const DropUserInput dropInput;
    QElapsedTimer clock;
    clock.start();
    while (processRunning(pid)) {
        if (clock.elapsed() >= limitMs) return;
        pause10ms();
    }
    pause10ms();
}

} // namespace telvari::gui
