/*
 * Drives the device update dialog through its widgets and checks what it leaves behind: messages,
 * settings, the parameter file, load records and runs of the updater. BootFixture opens a project
 * and puts ScriptedEcho in place of the network probe, while a small shell script stands in for
 * the updater. A test prepares these first, then shows the dialog, types the address and clicks
 * Update; the click returns after the probe and the updater have ended, so results can be checked
 * on the next line. The Verify test talks to a scripted device on loopback, and one test uses the
 * real echo client.
 */
#include "GuiTestSupport.h"
#include "../bacnet/ScriptedDevice.h"

#include "common/Look.h"
#include "project/Projects.h"
#include "update/IcmpEchoClient.h"
#include "update/TFBoot.h"
#include "update/TFVerify.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <fstream>

using namespace telvari;
using namespace telvari::gui;
using namespace telvari::gui::test;

namespace {

// An echo client that answers after `delayMs` of real time, or never.
class ScriptedEcho final : public update::EchoClient {
public:
    // Kept outside the client, which the factory makes anew, so a test can change the behaviour
    // between probes and read the sends afterwards. The cases of failedProbeStoresNothing fill it
    // by position, so the order of the fields matters.
    struct Script {
        bool answers = true;
        int delayMs = 5;
        std::optional<update::OpenFailure> openFailure;
        int sends = 0;
    };
    explicit ScriptedEcho(Script& script) : script_(script) {}
    std::optional<update::OpenFailure> open() override { return script_.openFailure; }
    Status send(const std::string& host) override {
        in_addr a{};
        // A host that does not resolve fails here and is not counted as a send.
        if (Status s = update::resolveIpv4(host, a); !s) return s;
        ++script_.sends;
        sent_.start();
        pending_ = true;
        return {};
    }
    std::size_t receive() override {
        // Zero means that nothing has arrived yet. With delayMs at 150, calls in the first 150 ms
        // after a send return 0 and the next one returns a size; pending_ is then cleared, so one
        // send gives at most one answer.
        if (!pending_ || !script_.answers || sent_.elapsed() < script_.delayMs) return 0;
        pending_ = false;
        return 1024;
    }
    void close() override {}

private:
    Script& script_;
    QElapsedTimer sent_;
    bool pending_ = false;
};

struct BootFixture : AppFixture {
    BootFixture() {
        start();
        Shell& shell = app->shell();
        // createProject gives back something that tests false on success.
        QVERIFY(!createProject(shell, "Hall"));
        QVERIFY(shell.projectOpen());
        // The factory hands out a reference to the fixture's own script, so changes a test makes
        // to `echo` later still take effect, even on a client already made.
        boot().setEchoClientFactory([this] { return std::make_unique<ScriptedEcho>(echo); });
    }
    TFBoot& boot() { return app->boot(); }
    QLineEdit* ip(int i) { return find<QLineEdit>(&boot(), ("E_IP" + std::to_string(i)).c_str()); }
    // Needs four parts; part 0 goes to E_IP1 and part 3 to E_IP4. Parts are set as plain text, so
    // invalid ones such as "x" or "300" can be entered too.
    void typeAddress(const QStringList& parts) {
        for (int i = 0; i < 4; ++i) ip(i + 1)->setText(parts[i]);
    }
    QComboBox* options() { return find<QComboBox>(&boot(), "CB_Update_Options"); }
    QCheckBox* readBack() { return find<QCheckBox>(&boot(), "CB_Update_Option_Read_Back"); }
    void clickUpdate() { QTest::mouseClick(find<QPushButton>(&boot(), "Btn_Update"), Qt::LeftButton); }
    // A stand-in for the updater: it keeps a copy of the parameter file it found and counts its runs.
    void installUpdater() {
        QFile script(path("Ethernet_Update"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\ncp Ethernet_Update.xml seen.xml\necho run >> runs.log\n");
        // Linux refuses to execute a file that is still open for writing, so the script is closed
        // before anything can start it.
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    // Each run appends one line to the log, so the line count is the number of runs; no log yet
    // means 0.
    int updaterRuns() {
        QFile log(path("runs.log"));
        return log.open(QIODevice::ReadOnly) ? static_cast<int>(log.readAll().count('\n')) : 0;
    }
    QByteArray read(const QString& name) {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    ScriptedEcho::Script echo;
};

} // namespace

class UpdateDialogTest : public QObject {
    Q_OBJECT

private slots:
    void formAndTexts() {
        BootFixture f;
        TFBoot& d = f.boot();
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        saveScreenshot(&d, "update_dialog");
        QCOMPARE(d.width(), 449);
        QCOMPARE(d.windowTitle(), QStringLiteral("Update Device by Ethernet (UDP)"));
        QCOMPARE(f.find<QLabel>(&d, "L_SW_Code")->text(), QStringLiteral("KV41508"));
        QCOMPARE(f.find<QLabel>(&d, "L_SW_Desc")->text(), QStringLiteral("Update Device Using the Ethernet Port"));
        QCOMPARE(f.find<QLabel>(&d, "L_IP_Address")->text(), QStringLiteral("Insert the IP Address of Device"));
        QCOMPARE(f.options()->count(), 3);
        QCOMPARE(f.options()->itemText(1), QStringLiteral("Firmware"));
        QVERIFY(!f.options()->isEditable());
        QCOMPARE(f.find<QPushButton>(&d, "Btn_Update")->text(), QStringLiteral("Execute Update Firmware"));
        QCOMPARE(f.ip(3)->toolTip(), QStringLiteral("Insert third byte of IP Address"));

        // Panels stacked from the top, IP first, then options, the button band at the bottom.
        auto* ipPanel = f.find<QFrame>(&d, "P_IP_Address");
        auto* optionPanel = f.find<QFrame>(&d, "P_Options");
        auto* buttons = f.find<QFrame>(&d, "P_Buttons");
        QVERIFY(ipPanel->isVisible() && optionPanel->isVisible());
        // QRect::bottom() is the last row inside the rectangle, so the panel directly below starts
        // one further down. For the same reason the band at the foot ends at height - 1.
        QCOMPARE(optionPanel->y(), ipPanel->geometry().bottom() + 1);
        QVERIFY(buttons->y() > optionPanel->geometry().bottom());
        QCOMPARE(buttons->geometry().bottom(), d.height() - 1);

        // Tab runs through the IP panel, then the options, then the buttons.
        QTRY_VERIFY(f.ip(1)->hasFocus());
        QStringList visited;
        // Notes the focused widget before pressing Tab, so eight rounds record eight widgets,
        // starting with E_IP1 itself.
        for (int i = 0; i < 8; ++i) {
            visited << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(visited, (QStringList{"E_IP1", "E_IP2", "E_IP3", "E_IP4", "CB_Update_Options",
                                       "CB_Update_Option_Read_Back", "Btn_Update", "Btn_Cancel"}));
    }

    void dotMovesToTheNextByte() {
        BootFixture f;
        f.boot().show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.boot()));
        for (int i = 1; i <= 4; ++i) f.ip(i)->clear();
        const struct {
            int edit;
            const char* typed;
            // The dot moves the focus on whatever was typed before it, even "x"; in the fourth
            // edit there is no next byte and the focus stays.
            int focusAfter;
        } cases[] = {{1, "19.", 2}, {2, "1 a.", 3}, {3, "x.", 4}, {4, "7.", 4}};
        for (const auto& c : cases) {
            f.ip(c.edit)->setFocus();
            QTRY_VERIFY(f.ip(c.edit)->hasFocus());
            QTest::keyClicks(f.ip(c.edit), QString::fromLatin1(c.typed));
            QVERIFY2(f.ip(c.focusAfter)->hasFocus(), c.typed);
        }
        // The typed dots did not enter the edits: the three dots here only join the four texts
        // "19", "1 a", "x" and "7".
        QCOMPARE(f.boot().typedAddress(), std::string("19.1 a.x.7"));
    }

    void opensWithTheRememberedChoices() {
        BootFixture f;
        Shell& shell = f.app->shell();
        TFBoot& d = f.boot();
        // Set before show(), because the dialog takes the remembered choices over when it is
        // shown.
        shell.updateOptionIndex = 2;
        shell.updateReadBack = false;
        d.show();
        QCOMPARE(f.boot().typedAddress(), std::string("192.168.2.205"));
        QCOMPARE(f.options()->currentIndex(), 2);
        QVERIFY(!f.readBack()->isChecked());
        d.hide();

        // An address the edits cannot show leaves them as they were.
        for (const char* last : {"10.1.2", "10.1.2.300", ""}) {
            shell.settings.ipAddress = last;
            d.show();
            QCOMPARE(f.boot().typedAddress(), std::string("192.168.2.205"));
            d.hide();
        }
        // Blanks around the numbers are accepted and dropped: " 10. 1.2.3" is shown as 10.1.2.3.
        shell.settings.ipAddress = " 10. 1.2.3";
        d.show();
        QCOMPARE(f.boot().typedAddress(), std::string("10.1.2.3"));
        d.hide();

        // A language change while the dialog is closed keeps the choices.
        f.app->mainWindow().Change_Language();
        // The language change sets the list back to its first entry; the choice survives in the
        // shell and returns at the next show().
        QCOMPARE(f.options()->currentIndex(), 0);
        d.show();
        QCOMPARE(f.options()->currentIndex(), 2);
        QVERIFY(!f.readBack()->isChecked());
    }

    // The Verify button beside the update's own, which keep their places; its table for a
    // device on loopback, and its refusals before anything is sent.
    void verifyShowsTheCheckAsATable() {
        BootFixture f;
        TFBoot& d = f.boot();
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(f.find<QPushButton>(&d, "Btn_Update")->geometry(), QRect(137, 6, 178, 28));
        QCOMPARE(f.find<QPushButton>(&d, "Btn_Cancel")->geometry(), QRect(323, 6, 110, 28));
        auto* verify = f.find<QPushButton>(&d, "Btn_Verify");
        QCOMPARE(verify->text(), QStringLiteral("Verify"));
        QVERIFY(!verify->geometry().intersects(f.find<QPushButton>(&d, "Btn_Update")->geometry()));

        bacnet::testing::ScriptedDevice device(bacnet::testing::truthful);
        const std::filesystem::path project = f.app->shell().projectFolder;
        // Rewrites the project file with the port the scripted device listens on and a chosen
        // station name, so the expected name can change while the device goes on answering as
        // before.
        const auto writeProject = [&](const std::string& name) {
            std::ofstream(project / "ParGen.xml")
                << "<Par_Gen><BACnet_PORT>" << device.port << "</BACnet_PORT><BACnet_NAME_STA>" << name
                << "</BACnet_NAME_STA><BACnet_DEV_IDE>4100</BACnet_DEV_IDE></Par_Gen>";
        };
        writeProject("hall-east");
        d.setBacnetSettings({300, 1});

        // Refused before anything is sent: an address that is not four numbers.
        f.typeAddress({"10", "1", "2", "x"});
        QTest::mouseClick(verify, Qt::LeftButton);
        QCOMPARE(f.prompter.messages.size(), std::size_t{1});
        QVERIFY(f.prompter.messages[0].text.contains("is not an IPv4 address"));
        // No request reached the device and no table was made, so the address is checked before
        // either step.
        QCOMPARE(device.requests.load(), 0);
        QVERIFY(!d.verifyWindow());

        f.typeAddress({"127", "0", "0", "1"});
        QTest::mouseClick(verify, Qt::LeftButton);
        TFVerify* table = d.verifyWindow();
        QVERIFY(table && table->isVisible());
        auto* grid = f.find<QTableWidget>(table, "SG_Verify");
        // Columns 1 and 2 hold the two names compared and column 3 the result; row 2 is the
        // station name, the one value this test varies.
        QCOMPARE(grid->rowCount(), 8);
        QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("Device instance"));
        QCOMPARE(grid->item(2, 1)->text(), QStringLiteral("hall-east"));
        QCOMPARE(grid->item(2, 2)->text(), QStringLiteral("hall-east"));
        QCOMPARE(grid->item(2, 3)->text(), QStringLiteral("matches"));
        QCOMPARE(f.find<QLabel>(table, "L_Verdict")->text(),
                 QStringLiteral("The converter answers with the identity the project gives it."));
        QVERIFY(QTest::qWaitForWindowExposed(table));
        saveScreenshot(table, "update_dialog_verify");

        writeProject("hall-west");
        // The second check fills the table that is already open, so `grid` and `table` from the
        // first click are used again. The project now says hall-west while the device still
        // answers hall-east.
        QTest::mouseClick(verify, Qt::LeftButton);
        QCOMPARE(grid->item(2, 3)->text(), QStringLiteral("differs"));
        QCOMPARE(f.find<QLabel>(table, "L_Verdict")->text(),
                 QStringLiteral("The converter answers, but not with the identity the project gives it."));
        // Still only the message about the bad address: a difference is reported in the table and
        // not through the prompter.
        QCOMPARE(f.prompter.messages.size(), std::size_t{1});
        QVERIFY(!d.busy());
    }

    void answeredProbeStoresWritesAndStartsTheUpdater() {
        BootFixture f;
        f.installUpdater();
        TFBoot& d = f.boot();
        d.show();
        f.typeAddress({"127", "0", "0", "1"});
        f.options()->setCurrentIndex(1);
        f.readBack()->setChecked(false);
        f.clickUpdate();

        QVERIFY(f.prompter.messages.empty());
        // One answered probe sends two echoes; clicksDuringTheProbeAreIgnoredAndCancelStopsIt
        // relies on the same number.
        QCOMPARE(f.echo.sends, 2);
        Shell& shell = f.app->shell();
        QCOMPARE(shell.settings.ipAddress, std::string("127.0.0.1"));
        QCOMPARE(shell.updateOptionIndex, 1);
        QVERIFY(!shell.updateReadBack);
        const QByteArray written = f.read("Ethernet_Update.xml");
        QVERIFY(written.contains("<IP_Address_Dev>127.0.0.1</IP_Address_Dev>"));
        QCOMPARE(written.count("<Operation>"), 1);
        QVERIFY(written.contains("/MASTER/Sim41508.sim</Ope_FileName>"));
        QVERIFY(written.contains("<Ope_Read_Back>0</Ope_Read_Back>"));
        // The updater ran after the file was written, and the dialog stays open.
        QCOMPARE(f.read("seen.xml"), written);
        QCOMPARE(f.updaterRuns(), 1);
        QCOMPARE(d.lastUpdaterExit(), std::optional<int>(0));
        QVERIFY(d.isVisible());
        QVERIFY(!d.busy());
        // Nothing further opens after the updater ends: the check waits for its button.
        QVERIFY(!d.verifyWindow());

        // Reopened, the dialog shows the choices of that update.
        d.hide();
        // These values are entered without an update, so they are not remembered and must give way
        // to the stored ones at the next show().
        f.typeAddress({"1", "2", "3", "4"});
        f.options()->setCurrentIndex(0);
        d.show();
        QCOMPARE(d.typedAddress(), std::string("127.0.0.1"));
        QCOMPARE(f.options()->currentIndex(), 1);
        QVERIFY(!f.readBack()->isChecked());
    }

    // Each update leaves a record in the project: address, option, read-back, the updater's
    // exit code and, when a configuration image went, that image beside it.
    void eachUpdateKeepsARecordOfTheLoad() {
        const struct {
            int option;
            int exitCode;
            bool image;
        } cases[] = {{0, 0, true}, {2, 3, true}, {1, 0, false}};
        for (const auto& c : cases) {
            // A new fixture for each case gives a new project, so exactly one record is expected
            // each time.
            BootFixture f;
            QFile script(f.path("Ethernet_Update"));
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\nexit " + QByteArray::number(c.exitCode) + "\n");
            script.close();
            QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            QFile bank(f.path("PROJECTS/Hall/bin/bank.bin"));
            QVERIFY(bank.open(QIODevice::WriteOnly));
            // Known contents of known length let the kept copy be compared byte for byte and the
            // size in the record be checked as 64.
            bank.write(QByteArray(64, '\x5A'));
            bank.close();
            f.boot().show();
            f.typeAddress({"127", "0", "0", "1"});
            f.options()->setCurrentIndex(c.option);
            f.readBack()->setChecked(true);
            f.clickUpdate();
            QCOMPARE(f.boot().lastUpdaterExit(), std::optional<int>(c.exitCode));
            QVERIFY(f.prompter.messages.empty());
            const QDir loads(f.path("PROJECTS/Hall/.history/loads"));
            const QStringList records = loads.entryList({"*.xml"}, QDir::Files);
            QCOMPARE(records.size(), 1);
            QVERIFY2(records[0].endsWith("-127.0.0.1.xml"), qPrintable(records[0]));
            const QByteArray record = f.read("PROJECTS/Hall/.history/loads/" + records[0]);
            const QByteArray parts[] = {"<Address>127.0.0.1</Address>", "<Option>" + QByteArray::number(c.option) + "</Option>",
                                        "<Read_Back>1</Read_Back>",
                                        "<Exit_Code>" + QByteArray::number(c.exitCode) + "</Exit_Code>"};
            for (const QByteArray& part : parts)
                QVERIFY2(record.contains(part), record.constData());
            const QStringList images = loads.entryList({"*.bin"}, QDir::Files);
            QCOMPARE(images.size(), c.image ? 1 : 0);
            if (c.image) {
                // Image and record share their name up to the extension, which is how the two are
                // matched.
                QCOMPARE(images[0], QString(records[0]).replace(".xml", ".bin"));
                QCOMPARE(f.read("PROJECTS/Hall/.history/loads/" + images[0]), QByteArray(64, '\x5A'));
                QVERIFY(record.contains("<Size>64</Size>"));
            }
        }
    }

    void failedProbeStoresNothing() {
        const struct {
            const char* name;
            QStringList address;
            ScriptedEcho::Script echo;
            const char* kind;
            int text;
        } cases[] = {
            {"bad address", {"127", "0", "0", "300"}, {}, "error", 837},
            {"no socket allowed", {"127", "0", "0", "1"}, {true, 5, update::OpenFailure{true, "denied"}, 0}, "error", msg::kProbeNotPermitted},
            {"silent device", {"127", "0", "0", "1"}, {false, 5, std::nullopt, 0}, "warning", 836},
        };
        for (const auto& c : cases) {
            BootFixture f;
            f.installUpdater();
            // Copies the case into the script that the factory refers to; it has to happen before
            // the click that starts the probe.
            f.echo = c.echo;
            f.boot().show();
            f.typeAddress(c.address);
            f.options()->setCurrentIndex(2);
            QElapsedTimer t;
            t.start();
            f.clickUpdate();
            QVERIFY2(f.prompter.messages.size() == 1, c.name);
            QCOMPARE(f.prompter.messages[0].kind, QString::fromLatin1(c.kind));
            QCOMPARE(f.prompter.messages[0].text, qs(f.app->shell().texts[c.text]));
            // Only the silent device uses up the waiting time, about 5 seconds; the upper bound
            // shows that the probe gives up then and does not start over.
            if (c.text == 836) QVERIFY2(t.elapsed() >= 5000 && t.elapsed() < 7000, qPrintable(QString::number(t.elapsed())));
            // The default address and option 0 are still stored although the edits hold another
            // address and option 2 was chosen: choices are remembered only after an answered
            // probe.
            QCOMPARE(f.app->shell().settings.ipAddress, std::string("192.168.2.205"));
            QCOMPARE(f.app->shell().updateOptionIndex, 0);
            QVERIFY(!QFile::exists(f.path("Ethernet_Update.xml")));
            QCOMPARE(f.updaterRuns(), 0);
        }
    }

    void clicksDuringTheProbeAreIgnoredAndCancelStopsIt() {
        BootFixture f;
        f.installUpdater();
        TFBoot& d = f.boot();
        d.show();
        f.typeAddress({"127", "0", "0", "1"});
        f.echo.delayMs = 150;
        // Fires after 50 ms, while the first answer is due only after 150 ms, so the second click
        // falls inside the running probe.
        QTimer::singleShot(50, [&] {
            QVERIFY(d.busy());
            f.clickUpdate();
        });
        f.clickUpdate();
        // A second probe would have brought the sends to 4 and the runs to 2.
        QCOMPARE(f.echo.sends, 2);
        QCOMPARE(f.updaterRuns(), 1);

        // Cancel while the device stays silent ends the probe at once and closes the dialog.
        f.echo.answers = false;
        // The update above stored 127.0.0.1. Putting the old address back lets the check at the
        // end show that the cancelled probe stored nothing.
        f.app->shell().settings.ipAddress = "192.168.2.205";
        QTimer::singleShot(100, [&] { QTest::mouseClick(f.find<QPushButton>(&d, "Btn_Cancel"), Qt::LeftButton); });
        QElapsedTimer t;
        t.start();
        f.clickUpdate();
        // A silent device would otherwise hold the probe for about 5 seconds, so an end within 1
        // second can only come from Cancel.
        QVERIFY2(t.elapsed() < 1000, qPrintable(QString::number(t.elapsed())));
        QVERIFY(!d.isVisible());
        QVERIFY(f.prompter.messages.empty());
        QCOMPARE(f.app->shell().settings.ipAddress, std::string("192.168.2.205"));
        // The one run is that of the first, answered update.
        QCOMPARE(f.updaterRuns(), 1);
    }

    // Installed: the parameter file goes to the user's data folder, found by the same rule
    // the updater reads it by; the updater is started from beside the configurator.
    void installedLayoutWritesToTheDataFolder() {
        QTemporaryDir root;
        const std::filesystem::path top = root.path().toStdString();
        const std::filesystem::path bin = top / "usr" / "bin";
        std::filesystem::create_directories(bin);
        Environment env;
        // Only the home folder is set, and the data folder is then expected at
        // .local/share/telvari below it.
        env.home = (top / "home").string();
        Folders folders;
        QVERIFY(Folders::of(FolderLayout::Installed, bin, env, folders));
        const QString log = QString::fromStdString((top / "updater.log").string());
        {
            QFile script(QString::fromStdString((bin / "Ethernet_Update").string()));
            QVERIFY(script.open(QIODevice::WriteOnly));
            // The log has an absolute path, so the run is found whatever working folder the
            // updater is started in.
            script.write(("#!/bin/sh\necho ran >> '" + log + "'\n").toUtf8());
            script.close();
            QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        ScriptedPrompter prompter;
        // Declared before the application, because the factory keeps a reference to it and locals
        // are destroyed in reverse order.
        ScriptedEcho::Script echo;
        Application app(folders, prompter, [](const QUrl&) {});
        QVERIFY(!createProject(app.shell(), "Hall"));
        app.boot().setEchoClientFactory([&echo] { return std::make_unique<ScriptedEcho>(echo); });
        app.boot().show();
        for (int i = 1; i <= 4; ++i)
            app.boot().findChild<QLineEdit*>(QStringLiteral("E_IP%1").arg(i))->setText(i == 1 ? "127" : i == 4 ? "1" : "0");
        QTest::mouseClick(app.boot().findChild<QPushButton*>("Btn_Update"), Qt::LeftButton);

        QVERIFY(prompter.messages.empty());
        const std::filesystem::path data = top / "home" / ".local" / "share" / "telvari";
        QFile written(QString::fromStdString((data / "Ethernet_Update.xml").string()));
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray xml = written.readAll();
        QVERIFY(xml.contains(QByteArray::fromStdString((data / "MASTER" / "Sim41508.sim").string())));
        QVERIFY(xml.contains(QByteArray::fromStdString((data / "PROJECTS" / "Hall").string())));
        // The program folder gets no parameter file, only the data folder does.
        QVERIFY(!std::filesystem::exists(bin / "Ethernet_Update.xml"));
        QFile ran(log);
        QVERIFY(ran.open(QIODevice::ReadOnly));
        QCOMPARE(ran.readAll(), QByteArray("ran\n"));
    }

    void writeFailureIsShownAndTheUpdaterNotStarted() {
        BootFixture f;
        f.installUpdater();
        // A folder of that name makes the write fail for every user, whereas missing write
        // permission would not stop root.
        QVERIFY(QDir(f.path("")).mkdir("Ethernet_Update.xml")); // a folder where the file goes
        f.boot().show();
        f.typeAddress({"127", "0", "0", "1"});
        f.clickUpdate();
        QCOMPARE(f.prompter.errors().size(), 1);
        QVERIFY(f.prompter.errors()[0].contains("Ethernet_Update.xml"));
        QCOMPARE(f.updaterRuns(), 0);
    }

    void unreadableParGenIsShownAndTheUpdaterNotStarted() {
        BootFixture f;
        f.installUpdater();
        QFile parGen(f.path("PROJECTS/Hall/ParGen.xml"));
        QVERIFY(parGen.open(QIODevice::WriteOnly));
        // The closing tag is left out, so the file exists but cannot be parsed.
        parGen.write("<Par_Gen><BACnet_Type>1</BACnet_Type>");
        parGen.close();
        f.boot().show();
        f.typeAddress({"127", "0", "0", "1"});
        f.clickUpdate();
        QCOMPARE(f.prompter.errors().size(), 1);
        QVERIFY(f.prompter.errors()[0].contains("ParGen.xml"));
        // The project is read before the parameter file is written, so a failure there leaves no
        // file behind.
        QVERIFY(!QFile::exists(f.path("Ethernet_Update.xml")));
        QCOMPARE(f.updaterRuns(), 0);
    }

    // The real echo client through the dialog, on loopback only.
    void realProbeOfLoopback() {
        // Opens a socket just to learn whether the system permits it. Only a refused permission
        // skips the test; any other failure lets it go on and show up below.
        if (const auto failure = update::IcmpEchoClient().open(); failure && failure->notPermitted)
            QSKIP(qPrintable("this machine allows no ICMP socket: " + qs(failure->reason)));
        BootFixture f;
        f.installUpdater();
        f.boot().setEchoClientFactory([] { return std::make_unique<update::IcmpEchoClient>(); });
        f.boot().show();
        f.typeAddress({"127", "0", "0", "1"});
        f.clickUpdate();
        QVERIFY(f.prompter.messages.empty());
        QCOMPARE(f.updaterRuns(), 1);
        QCOMPARE(f.app->shell().settings.ipAddress, std::string("127.0.0.1"));
    }

    void updateDeviceBuildsTheImageThenOpensTheDialog() {
        BootFixture f;
        bool opened = false;
        qint64 imageSize = -1;
        // Registered before the click, because the modal dialog holds up the click until it is
        // closed. The image size is taken at the moment the dialog shows, which proves that the
        // image was built first.
        whenModalShows([&](QWidget* dialog) {
            opened = dialog == &f.boot();
            imageSize = QFileInfo(f.path("PROJECTS/Hall/bin/bank.bin")).size();
        });
        QTest::mouseClick(f.find<QPushButton>(&f.app->mainWindow(), "Btn_CreateBin"), Qt::LeftButton);
        QVERIFY(opened);
        QCOMPARE(imageSize, 10496);
        QVERIFY(f.prompter.messages.empty());
    }

    void noImageNoDialog() {
        const struct {
            const char* name;
            // Damages the fresh project before the click; `reason` is the file name that the error
            // must then mention.
            std::function<void(BootFixture&)> spoil;
            const char* reason;
        } cases[] = {
            {"build stops",
             [](BootFixture& f) {
                 QFile file(f.path("PROJECTS/Hall/ParGen.xml"));
                 QVERIFY(file.open(QIODevice::WriteOnly));
                 file.write("<Par_Gen>");
             },
             "ParGen.xml"},
            {"image not written",
             [](BootFixture& f) {
                 // A plain file takes the place of the bin folder, so bank.bin cannot be created
                 // below it.
                 QVERIFY(QDir(f.path("PROJECTS/Hall/bin")).removeRecursively());
                 QFile file(f.path("PROJECTS/Hall/bin"));
                 QVERIFY(file.open(QIODevice::WriteOnly));
             },
             "bank.bin"},
        };
        for (const auto& c : cases) {
            BootFixture f;
            c.spoil(f);
            bool opened = false;
            // If a dialog opens against expectation, this closes it; otherwise the click would
            // never return and the test would hang instead of failing.
            QTimer::singleShot(200, [&] {
                if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                    opened = true;
                    modal->reject();
                }
            });
            QTest::mouseClick(f.find<QPushButton>(&f.app->mainWindow(), "Btn_CreateBin"), Qt::LeftButton);
            // Waits past the 200 ms timer, so that a late dialog is noticed and the timer has
            // fired before `opened`, which it refers to, goes out of scope.
            QTest::qWait(300);
            QVERIFY2(!opened, c.name);
            QCOMPARE(f.prompter.errors().size(), 1);
            const QString error = f.prompter.errors()[0];
            QVERIFY2(error.startsWith(qs(f.app->shell().texts[msg::kImageNotMade])), qPrintable(error));
            QVERIFY2(error.contains(QString::fromLatin1(c.reason)), qPrintable(error));
        }
    }
};

QTEST_MAIN(UpdateDialogTest)
#include "update_dialog_test.moc"
