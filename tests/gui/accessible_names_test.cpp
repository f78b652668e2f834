// Every window read through the accessibility bus, as a screen reader reads it: no
// interactive control without a name, no two fields or buttons of a window with the same one. Runs under an X server with a session bus of its own,
// with the toolkit's bridge to the bus on (see CMakeLists.txt).
#include "WindowViews.h"

#include <QElapsedTimer>
#include <QProcess>

using namespace telvari;
using namespace telvari::gui;
using namespace telvari::gui::test;

class AccessibleNamesTest : public QObject {
    Q_OBJECT

private slots:
    void everyControlHasAName() {
        EveryWindowFixture f;
        QStringList unnamed;
        for (const WindowView& view : everyWindowView(*f.app)) {
            QVERIFY2(f.show(view), qPrintable(view.name));
            QProcess walker;
            walker.setProcessChannelMode(QProcess::MergedChannels);
            walker.start(QStringLiteral(TELVARI_SYSTEM_PYTHON),
                         {QStringLiteral(TELVARI_TREE_SCRIPT), QString::number(QCoreApplication::applicationPid())});
            // The walker asks this process over the bus: its events must run while it reads.
            QElapsedTimer clock;
            clock.start();
            while (walker.state() != QProcess::NotRunning && clock.elapsed() < 60000) QTest::qWait(20);
            const QString out = QString::fromUtf8(walker.readAll());
            QVERIFY2(walker.state() == QProcess::NotRunning && walker.exitStatus() == QProcess::NormalExit,
                     qPrintable(view.name + ": the walker did not end\n" + out));
            QVERIFY2(walker.exitCode() == 0 || walker.exitCode() == 1, qPrintable(view.name + ": " + out));
            // A walk that met no control read nothing.
            const QString checked = out.section(QStringLiteral("checked "), -1).trimmed();
            QVERIFY2(checked.toInt() > 0, qPrintable(view.name + ": " + out));
            for (const QString& line : out.split('\n'))
                if (line.startsWith(QStringLiteral("no name: ")) || line.startsWith(QStringLiteral("same name: ")))
                    unnamed << view.name + ": " + line;
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join('\n')));
    }
};

QTEST_MAIN(AccessibleNamesTest)
#include "accessible_names_test.moc"
