// The updater's window against the simulated converter on loopback.
#include "../core/TempDir.h"
#include "../gui/GuiTestSupport.h"
#include "Child.h"
#include "BuildFirmwareKey.h"
#include "UdpSender.h"
#include "UpdaterWindow.h"
#include "i18n/TextTable.h"
#include "image/BankCompiler.h"
#include "update/FirmwareFile.h"
#include "update/UpdaterParameters.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <regex>

using namespace telvari;
using namespace telvari::update;

namespace {

// A simulated converter on free loopback ports, and the job of option 2 for it.
struct Converter {
    // Starts the simulator with port 0 for both sockets and reads the ports it got from its
    // output. If the expected line doesn't appear, both stay 0, which is why each test checks
    // converter.port before it goes on. Afterwards it builds a project with a compiled bank, so
    // that a job has something to send.
    explicit Converter(std::vector<std::string> options) {
        std::vector<std::string> argv = {CONVERTER_SIM, "--port",       "0",   "--port-sec",
                                         "0",           "--protection", "CODE"};
        argv.insert(argv.end(), options.begin(), options.end());
        child = std::make_unique<Child>(argv);
        // The port numbers are known only from the simulator's first line, so parsing has to wait
        // until that line has ended.
        child->waitForOutput("\n", 10000);
        std::smatch m;
        const std::string first = child->output();
        if (std::regex_search(first, m, std::regex("ports ([0-9]+) and ([0-9]+)"))) {
            port = std::stoi(m[1]);
            portSec = std::stoi(m[2]);
        }
        std::filesystem::create_directories(dir / "PROJECTS");
        // Without the recursive option, copy creates Hall and takes only the files directly inside
        // the fixture folder. The bin folder is therefore created on its own below.
        std::filesystem::copy(std::filesystem::path(TELVARI_FIXTURES) / "image" / "project",
                              dir / "PROJECTS" / "Hall");
        std::filesystem::create_directories(dir / "PROJECTS" / "Hall" / "bin");
        image::BankCompiler compiler;
        if (compiler.Build_Bank(dir / "PROJECTS" / "Hall"))
            (void)compiler.Save_Bank(dir / "PROJECTS" / "Hall");
    }
    // Writes the parameters to a file and reads them back, so the job under test is the one
    // readUpdaterJob makes rather than one filled in by hand. If either step fails, an empty job
    // is returned.
    UpdaterJob job(int option = ConfigurationOnly) {
        UpdaterParameters p;
        p.ipAddress = "127.0.0.1";
        p.option = option;
        p.masterFolder = dir / "MASTER";
        p.readBack = true;
        p.projectFolder = dir / "PROJECTS" / "Hall";
        // Has to match the --protection value given to the simulator, or its proof check refuses
        // the session.
        p.protections = {"CODE", "CODE"};
        p.bootPort = port;
        p.bootPortSec = portSec;
        UpdaterJob j;
        if (!writeParameterFile(dir / kParameterFileName, p) || !readUpdaterJob(dir / kParameterFileName, j))
            return {};
        return j;
    }
    // Members are destroyed in reverse order, so with dir declared first the child process object
    // goes before the folder does.
    TempDir dir;
    std::unique_ptr<Child> child;
    int port = 0, portSec = 0;
};

// Finds a widget by object name and type anywhere below w. An unknown name or a wrong type gives
// null, and the tests use the result unchecked, so these names have to follow the window's.
template <class T> T* control(QWidget* w, const char* name) {
    return w->findChild<T*>(QString::fromLatin1(name));
}

// What the window needs besides its timing: the build's key, the texts, an answering prompter.
struct WindowSetup {
    // The tests compare whole sentences, so the table needs its default texts before a window uses
    // it.
    WindowSetup() { texts.Set_Default_Texts(); }
    FirmwareTrust trust{buildFirmwareKey(), false};
    TextTable texts;
    gui::test::ScriptedPrompter prompter;
};

} // namespace

// Qt Test runs each private slot as a test of its own. Each one starts its own converter, so no
// converter state passes from one test to the next.
class UpdaterWindowTest : public QObject {
    Q_OBJECT
private slots:
    // A complete run without trouble: the exit code, the operation line, the bar, the result, the
    // log and the closing of the window are checked in turn.
    void showsTheOperationProgressAndLogUntilDone() {
        Converter converter({});
        QVERIFY(converter.port != 0);
        WindowSetup setup;
        updater::UpdaterWindow window({}, setup.trust, setup.texts, setup.prompter);
        // The spy is connected before start(), so that even a signal sent at once is counted.
        QSignalSpy finished(&window, &updater::UpdaterWindow::finished);
        window.show();
        window.start(converter.job());
        QCOMPARE(window.windowTitle(), QStringLiteral("Tarvix - KV41508 Ethernet Update"));
        // This wait keeps the event loop turning, which the window needs to make progress, and
        // gives up after 20 s.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        QCOMPARE(finished.at(0).at(0).toInt(), 0);
        QCOMPARE(control<QLabel>(&window, "L_Operation")->text(),
                 QStringLiteral("Operation 1 of 1: Configuration bank.bin to 0x66000"));
        QCOMPARE(control<QProgressBar>(&window, "PB_Progress")->value(), 100);
        QCOMPARE(control<QLabel>(&window, "L_Result")->text(), QStringLiteral("Update complete."));
        const QString log = control<QPlainTextEdit>(&window, "M_Log")->toPlainText();
        QVERIFY2(log.contains(QStringLiteral("Read back and verified")), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("Update complete: 1 operation done.")), qPrintable(log));
        gui::test::saveScreenshot(&window, QStringLiteral("updater-done"));
        QPushButton* close = control<QPushButton>(&window, "Btn_Close");
        QCOMPARE(close->text(), QStringLiteral("Close"));
        close->click();
        // Closing passes on the same code that the finished signal carried.
        QCOMPARE(window.result(), 0);
        QVERIFY(!window.isVisible());
    }

    // Holds a proven session open from a second sender, then starts the window against the same
    // converter. The window's job has the right protection code, yet it is turned away, because a
    // session belongs to one address, port and session number.
    void busyConverterIsReportedAndNothingIsSent() {
        Converter converter({});
        QVERIFY(converter.port != 0);
        // Another updater's session runs on the converter.
        UdpSender other(converter.port);
        QVERIFY(other.connected);
        QCOMPARE(other.sender.open(kBankConfiguration, 0x66000, 64, 1001), BootSender::R::Ok);
        QCOMPARE(other.sender.prove("CODE"), BootSender::R::Ok);
        WindowSetup setup;
        updater::UpdaterWindow window({}, setup.trust, setup.texts, setup.prompter);
        QSignalSpy finished(&window, &updater::UpdaterWindow::finished);
        window.show();
        window.start(converter.job());
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        QCOMPARE(finished.at(0).at(0).toInt(), static_cast<int>(Outcome::Busy));
        const QString result = control<QLabel>(&window, "L_Result")->text();
        QVERIFY2(result.contains(QStringLiteral("the converter is busy with another updater's session")),
                 qPrintable(result));
        gui::test::saveScreenshot(&window, QStringLiteral("updater-busy"));
        // The other session goes on undisturbed.
        QCOMPARE(other.sender.write(0, std::vector<std::uint8_t>(64, 7)), BootSender::R::Ok);
    }

    // The converter gives no answers, so the transfer can only retry. That leaves time to press
    // the button in the middle of it.
    void cancelWaitsForTheTransferAndSaysSo() {
        Converter converter({"--silent"});
        QVERIFY(converter.port != 0);
        UpdaterTiming slow;
        // 100 retries of 200 ms come to about 20 s. The transfer is thus still running after the
        // 300 ms wait, and finishing within the 5 s allowed below must come from the cancel, not
        // from running out of retries.
        slow.timeoutMs = 200;
        slow.retries = 100;
        WindowSetup setup;
        updater::UpdaterWindow window(slow, setup.trust, setup.texts, setup.prompter);
        QSignalSpy finished(&window, &updater::UpdaterWindow::finished);
        window.show();
        window.start(converter.job());
        QTest::qWait(300);
        QVERIFY(window.running());
        QPushButton* button = control<QPushButton>(&window, "Btn_Close");
        QCOMPARE(button->text(), QStringLiteral("Cancel"));
        button->click();
        QVERIFY(window.isVisible()); // it stays until the transfer has stopped
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
        QCOMPARE(finished.at(0).at(0).toInt(), static_cast<int>(Outcome::Cancelled));
        QCOMPARE(control<QLabel>(&window, "L_Result")->text(),
                 QStringLiteral("Update failed: Operation 1 failed: cancelled by the user"));
        gui::test::saveScreenshot(&window, QStringLiteral("updater-cancelled"));
        // The same button that cancelled now closes the window, since the transfer has ended.
        button->click();
        QCOMPARE(window.result(), static_cast<int>(Outcome::Cancelled));
    }

    // Three runs against one converter, which keeps its memory between them: version 4 loads
    // without a question, version 3 is refused after a no, and version 3 loads after a yes.
    void olderFirmwareIsLoadedOnlyAfterAYes() {
        if (buildTestKeyFile().empty()) QSKIP("this build trusts a maker's key: no firmware can be signed here");
        SigningKey key;
        QVERIFY(SigningKey::fromPemFile(buildTestKeyFile(), key));
        Converter converter({});
        QVERIFY(converter.port != 0);
        std::filesystem::create_directories(converter.dir / "MASTER");
        // Replaces the signed firmware file in the master folder. The fill byte gives each version
        // different contents, so the signature and CRC differ as well.
        const auto useFirmware = [&](std::uint8_t fill, std::uint32_t version) {
            const auto file = makeFirmwareFile(0x8000, std::vector<std::uint8_t>(3000, fill), version, key);
            writeBytes(converter.dir / "MASTER" / kFirmwareFileName,
                       {reinterpret_cast<const char*>(file.data()), file.size()});
        };
        // Each run in a window of its own; the result is its exit code.
        const auto run = [&](bool answer, const char* shot = nullptr) {
            // A new prompter for each run starts with no messages, so the count in asked covers
            // that run alone.
            WindowSetup setup;
            setup.prompter.answers.push_back(answer);
            if (shot) setup.prompter.onMessage = [shot](QWidget* over) { gui::test::saveScreenshot(over, QString::fromLatin1(shot)); };
            updater::UpdaterWindow window({}, setup.trust, setup.texts, setup.prompter);
            QSignalSpy finished(&window, &updater::UpdaterWindow::finished);
            window.show();
            window.start(converter.job(FirmwareOnly));
            // The waiting QTest macros leave with a plain return, which a lambda returning int
            // can't contain. A run that doesn't finish therefore reports -1 for the caller to
            // compare.
            if (!QTest::qWaitFor([&] { return finished.count() == 1; }, 20000)) return -1;
            // Copied out here because the prompter and the window are gone once the lambda
            // returns.
            asked = setup.prompter.messages;
            result = control<QLabel>(&window, "L_Result")->text();
            return finished.at(0).at(0).toInt();
        };
        useFirmware(0x11, 4);
        QCOMPARE(run(true), 0);
        QVERIFY(asked.empty());
        // Version 3 is below the 4 just loaded, which is what brings up the question.
        useFirmware(0x22, 3);
        QCOMPARE(run(false, "updater-older-firmware-question"), static_cast<int>(Outcome::DowngradeRefused));
        QCOMPARE(asked.size(), std::size_t{1});
        QCOMPARE(asked[0].kind, QStringLiteral("confirm"));
        QCOMPARE(asked[0].text, QStringLiteral("The converter holds firmware version 4. The file Sim41508.sim holds "
                                               "version 3, an older one. Load the older firmware?"));
        QVERIFY2(result.contains(QStringLiteral("loading it needs --allow-downgrade")), qPrintable(result));
        // The refusal left version 4 in place, so the same question comes again and this time the
        // answer lets the load through.
        QCOMPARE(run(true), 0);
        QCOMPARE(asked.size(), std::size_t{1});
        QCOMPARE(result, QStringLiteral("Update complete."));
    }

private:
    // What the latest run left behind, overwritten by each run that finishes.
    std::vector<gui::test::ScriptedPrompter::Message> asked;
    QString result;
};

// The class with Q_OBJECT is defined in this source file, so the generated .moc file has to be
// included after it for the program to link.
QTEST_MAIN(UpdaterWindowTest)
#include "updater_window_test.moc"
