/*
 * Runs real programs through Start_Program and checks both what comes back and how long the call
 * takes. A program that ends within the limit gives its exit code; one that cannot start or
 * outlives the limit gives no value. The last test checks that clicks and keys sent during the
 * wait are lost although timers still fire.
 */
#include "app/StartProgram.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace telvari::gui;

class StartProgramTest : public QObject {
    Q_OBJECT

private slots:
    void missingProgramReturnsAtOnce() {
        QTemporaryDir dir;
        QElapsedTimer t;
        t.start();
        QCOMPARE(Start_Program(dir.filePath("no-such-program"), QString(), 0, 60000), std::nullopt);
        QVERIFY2(t.elapsed() < 1000, qPrintable(QString::number(t.elapsed())));
    }

    void shortProgramIsWaitedFor() {
        QTemporaryDir dir;
        const QString marker = dir.filePath("done");
        QElapsedTimer t;
        t.start();
        // The program's exit code comes back, as the updater's does.
        QCOMPARE(Start_Program("/bin/sh", QStringLiteral("-c \"sleep 0.3; echo x > '%1'; exit 9\"").arg(marker), 0, 60000),
                 std::optional<int>(9));
        // The bound sits a little under the 300 ms sleep; together with the marker file it shows
        // that the call waited for the shell to end.
        QVERIFY(t.elapsed() >= 250);
        QVERIFY2(t.elapsed() < 5000, qPrintable(QString::number(t.elapsed())));
        QVERIFY(QFile::exists(marker));
    }

    void longProgramIsLeftRunningAfterTheLimit() {
        QTemporaryDir dir;
        const QString pidFile = dir.filePath("pid");
        QElapsedTimer t;
        t.start();
        // `exec` turns the shell into sleep under the same process id, so the number written by $$
        // names the process left running.
        QCOMPARE(Start_Program("/bin/sh", QStringLiteral("-c \"echo $$ > '%1'; exec sleep 30\"").arg(pidFile), 1, 400),
                 std::nullopt);
        const qint64 elapsed = t.elapsed();
        QVERIFY2(elapsed >= 400 && elapsed < 3000, qPrintable(QString::number(elapsed)));
        QFile f(pidFile);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const pid_t pid = f.readAll().trimmed().toInt();
        QVERIFY(pid > 0);
        // Signal 0 delivers nothing and only tells whether the process exists.
        QCOMPARE(::kill(pid, 0), 0);
        ::kill(pid, SIGTERM);
    }

    void userInputWhileWaitingIsDropped() {
        QPushButton button("x");
        button.show();
        int clicks = 0;
        connect(&button, &QPushButton::clicked, [&] { ++clicks; });
        bool eventsRan = false;
        QTimer::singleShot(50, [&] {
            QTest::mouseClick(&button, Qt::LeftButton);
            QTest::keyClick(&button, Qt::Key_Space);
            eventsRan = true;
        });
        Start_Program("/bin/sleep", "0.4", 0, 60000);
        QVERIFY(eventsRan);
        QCOMPARE(clicks, 0);
        // The same click counts once the call has returned, so the zero above comes from the wait
        // and not from a dead button.
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicks, 1);
    }
};

QTEST_MAIN(StartProgramTest)
#include "start_program_test.moc"
