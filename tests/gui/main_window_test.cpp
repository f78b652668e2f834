/*
 * Runs the configurator's main window together with the dialogs it opens: first start, layout,
 * creating and opening projects, change of language, and closing. Whatever the program should find
 * at start, such as a remembered project or a broken folder, is put into the fixture's folder
 * before start() is called. A modal dialog holds up the click that opens it, so the code that
 * operates it is always set up before that click. Results are read from the window's labels, from
 * the messages the fixture's prompter collects, and from Telvari.xml, which is written when the
 * window closes.
 */
#include "GuiTestSupport.h"

#include "app/BuildConfig.h"
#include "app/Settings.h"
#include "app/VersionQuery.h"
#include "project/TFNew_Project.h"
#include "project/TFOpenConf.h"

#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

using namespace telvari;
using namespace telvari::gui;
using namespace telvari::gui::test;

namespace {
// The step buttons of the other converter variants.
const char* const kVariantButtons[] = {
    "Btn_PROFINET_XML",      "Btn_ModM_SetAccess",     "Btn_DMX_Default",        "Btn_J1939_Rec_Frame",
    "Btn_J1939_Send_Frame",  "Btn_KNX_Access",         "Btn_Set_BACnet_Access",  "Btn_SNMP_Trap",
    "Btn_SNMP_MIB",          "Btn_PDO_CANopen",        "Btn_SDO_Client_CANopen", "Btn_SDO_Server_CANopen",
    "Btn_CANopen_EDS",
};
} // namespace

// The tests run in the order they are declared and in one process. The first one depends on that:
// it needs a process into which the network library has not yet been loaded, so no test that runs
// the version check may stand before it.
class MainWindowTest : public QObject {
    Q_OBJECT

    static QString labelText(QWidget* w, const char* name) {
        // A label that does not exist gives a text with its name in place of a null pointer, so
        // the comparison fails with a readable message and the test does not crash.
        auto* l = w->findChild<QLabel*>(QString::fromLatin1(name));
        return l ? l->text() : QStringLiteral("<missing %1>").arg(QString::fromLatin1(name));
    }

private slots:
    // Qt Network and what it pulls in are mapped only once the version check first runs.
    void networkCodeLoadedByTheFirstCheck() {
        // Linux lists the files mapped into a process under this path. Where it cannot be read the
        // answer is false, and the last check of the test then fails, so the test does not pass
        // without having looked.
        const auto networkMapped = [] {
            QFile maps(QStringLiteral("/proc/self/maps"));
            return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6Network");
        };
        AppFixture f;
        f.start();
        f.app->mainWindow().show();
        // Waits until the window is really on screen, so that whatever showing it loads has been
        // loaded before the next line looks.
        QVERIFY(QTest::qWaitForWindowExposed(&f.app->mainWindow()));
        QVERIFY(!networkMapped());
        VersionQuery& http = f.app->mainWindow().HTTP();
        http.setServer(QUrl(QStringLiteral("http://127.0.0.1:1"))); // nobody listens there
        http.setTimeouts(2000, 400);
        // The check has to fail, as there is no server, and still bring the library in: the
        // attempt loads it, not a successful answer. If it was not loaded, the next line prints
        // the plugin's path.
        QVERIFY(!http.Check_Version());
        QVERIFY2(networkMapped(), qPrintable(VersionQuery::pluginFile()));
    }

    void firstStartWithoutSettings() {
        AppFixture f;
        f.start();
        TFTelvarieFirmWare& w = f.app->mainWindow();
        // The size compared below is that of the standard layout, and the build setting might
        // start the window in the other one.
        w.setVariantButtonsShown(false);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        saveScreenshot(&w, "main_window");

        // None of these folders was made by the test, so start() has to create them.
        for (const char* folder : {"MASTER", "PROJECTS", "LANGUAGE"}) QVERIFY(QDir(f.path(folder)).exists());
        QCOMPARE(labelText(&w, "L_Name_Conf"), QStringLiteral("None Configuration Opened "));
        QCOMPARE(labelText(&w, "L_Name_Conf_L2"), QStringLiteral("Use Step1 to open or create new configuration"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Tarvix - Configurator KV41508 - DALI / BACnet Slave "));
        QCOMPARE(labelText(&w, "L_SW_Code"), QStringLiteral("KV41508"));
        QCOMPARE(labelText(&w, "L_SW_Desc"), QStringLiteral("DALI / BACnet Slave - Converter"));
        QCOMPARE(w.size(), QSize(694, 396));
        QCOMPARE(w.palette().color(QPalette::Window), QColor(248, 247, 237));
        QVERIFY(!w.findChild<QTimer*>("Timer_Update")->isActive());
        auto* update = w.findChild<QLabel*>("LL_Update");
        QVERIFY(update && !update->isVisible() && !update->isEnabled());
        // Has to come before close(), which writes the file; starting alone must not leave one
        // behind.
        QVERIFY(!QFile::exists(f.path("Telvari.xml")));

        QVERIFY(w.close());
        const Settings saved = readSettings(f.path("Telvari.xml").toStdString());
        // With nothing changed by the user, the saved settings read back equal to a
        // default-constructed Settings.
        QCOMPARE(saved, Settings{});
        QVERIFY(f.prompter.messages.empty());
    }

    // The standard controls stand where they belong in both layouts; the variant buttons are
    // hidden in the standard one, and shown below the separator in the other.
    void controlsStandWhereTheyBelong_data() {
        // One column and two rows: the test below runs once for each layout, and the row name
        // shows in the results.
        QTest::addColumn<bool>("variantButtons");
        QTest::newRow("standard") << false;
        QTest::newRow("variant pages") << true;
    }
    void controlsStandWhereTheyBelong() {
        QFETCH(bool, variantButtons);
        AppFixture f;
        f.start();
        TFTelvarieFirmWare& w = f.app->mainWindow();
        w.show();
        // The build decides until the window is told otherwise; switched both ways after showing.
        for (const char* name : kVariantButtons)
            QCOMPARE(w.findChild<QPushButton*>(QString::fromLatin1(name))->isVisible(), build::kVariantPages);
        // The opposite layout is set first, so the checks see one that was really switched. When
        // the standard layout is wanted the calls are true, then false, which also proves that the
        // taller window shrinks back.
        w.setVariantButtonsShown(!variantButtons);
        w.setVariantButtonsShown(variantButtons);
        if (variantButtons) saveScreenshot(&w, "main_window_variant_pages");
        // Each rectangle is x, y, width, height relative to the window. Labels whose size follows
        // from their text and font have a size of 0 by 0, which makes isEmpty() true and leaves
        // only the top left corner to compare.
        const struct {
            const char* name;
            QRect geometry; // empty size: only the position is checked
        } controls[] = {
            {"LL_Update", {208, 19, 294, 17}},  {"Btn_Info", {516, 8, 50, 50}},
            {"Btn_Opz", {574, 8, 50, 50}},      {"Btn_Close", {632, 8, 50, 50}},
            {"L_SW_Code", {16, 8, 0, 0}},       {"L_SW_Desc", {16, 42, 0, 0}},
            {"L_Begin", {16, 84, 0, 0}},        {"Shape2", {80, 70, 348, 36}},
            {"L_Name_Conf", {87, 75, 0, 0}},    {"L_Name_Conf_L2", {87, 88, 0, 0}},
            {"L_Step_1", {16, 128, 0, 0}},      {"Btn_New", {80, 112, 170, 36}},
            {"Btn_Open", {258, 112, 170, 36}},  {"L_Step_2", {16, 172, 0, 0}},
            {"Btn_Prm_Gen", {80, 156, 170, 36}}, {"L_Step_3", {16, 216, 0, 0}},
            {"Btn_DALI_Access", {80, 200, 170, 36}}, {"L_Step_4", {16, 260, 0, 0}},
            {"Btn_CreateBin", {80, 244, 170, 36}}, {"L_Tarvix", {565, 260, 0, 0}},
            {"Shape1", {10, 295, 674, 1}},
        };
        for (const auto& c : controls) {
            QWidget* control = w.findChild<QWidget*>(QString::fromLatin1(c.name));
            QVERIFY2(control, c.name);
            // LL_Update is hidden after a plain start, so its visibility is not demanded, but its
            // place is still compared.
            QVERIFY2(control->isVisible() || QByteArray(c.name) == "LL_Update", c.name);
            if (c.geometry.isEmpty()) QCOMPARE(control->pos(), c.geometry.topLeft());
            else QCOMPARE(control->geometry(), c.geometry);
        }
        // The labels have to exist even though they are hidden, because the result of findChild is
        // used without a test.
        for (const char* hidden : {"L_Step_5", "L_Step_6", "L_Step_7", "L_Step_8"})
            QVERIFY2(!w.findChild<QLabel*>(hidden)->isVisible(), hidden);
        // Only direct children, because geometry() is relative to the parent: rectangles can be
        // compared for overlap only when they share one.
        const QList<QWidget*> children = w.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        for (const char* name : kVariantButtons) {
            auto* b = w.findChild<QPushButton*>(QString::fromLatin1(name));
            QVERIFY2(b, name);
            QCOMPARE(b->isVisible(), variantButtons);
            QVERIFY2(!b->text().isEmpty(), name);
            // A hidden button needs only to exist and have a caption; its size and place matter
            // once it is shown.
            if (!variantButtons) continue;
            QCOMPARE(b->size(), QSize(170, 36));
            QVERIFY2(w.rect().contains(b->geometry()), name);
            QVERIFY2(b->y() > w.findChild<QFrame*>("Shape1")->y(), name);
            for (QWidget* other : children)
                if (other != b && other->isVisible())
                    QVERIFY2(!b->geometry().intersects(other->geometry()),
                             qPrintable(QStringLiteral("%1 overlaps %2").arg(name, other->objectName())));
        }
        // The tool row below the separator: Check Project, captioned, inside the window.
        auto* check = w.findChild<QPushButton*>("Btn_CheckProject");
        QVERIFY(check && check->isVisible() && !check->text().isEmpty());
        // The button may sit inside another widget, where its own geometry would be relative to
        // that one, so its corner is converted to window coordinates first.
        const QRect checkAt(check->mapTo(&w, QPoint(0, 0)), check->size());
        // QRect::bottom() is top + height - 1, so for the separator at y 295 with height 1 it is
        // 295, and the button has to start at 296 or lower.
        QVERIFY(checkAt.top() > w.findChild<QFrame*>("Shape1")->geometry().bottom());
        QVERIFY(w.rect().contains(checkAt));
        // The Modbus access page has no button that could open it, in either layout.
        for (QPushButton* b : w.findChildren<QPushButton*>())
            QVERIFY2(!b->isVisible() || (b->objectName() != "Btn_ModbusM_SetAccess" && b->text() != "Modbus Access"),
                     qPrintable(b->objectName()));
        // The variant buttons make the window taller but never wider; without them the size is
        // exactly the standard one.
        if (variantButtons) {
            QCOMPARE(w.width(), 694);
            QVERIFY(w.height() > 396);
        } else {
            QCOMPARE(w.size(), QSize(694, 396));
        }
        // Compared with the text table and not with a literal, so the test holds when the wording
        // of entry 27 changes.
        QCOMPARE(w.findChild<QPushButton*>("Btn_PROFINET_XML")->text(), QString::fromStdString(f.app->shell().texts[27]));
        QCOMPARE(w.findChild<QPushButton*>("Btn_New")->toolTip(), QStringLiteral("Create a new configuration for the device"));
        QCOMPARE(w.findChild<QToolButton*>("Btn_Close")->toolTip(), QStringLiteral("Close Configurator"));
    }

    // A remembered project without a folder is not opened, but its name stays in the settings:
    // closing the window must write "Old Plant" back and not an empty name.
    void rememberedProjectWhoseFolderWasDeleted() {
        AppFixture f;
        f.rememberProject("Old Plant");
        f.start();
        QWidget& w = f.app->mainWindow();
        QCOMPARE(labelText(&w, "L_Name_Conf"), QStringLiteral("None Configuration Opened "));
        QCOMPARE(labelText(&w, "L_Name_Conf_L2"), QStringLiteral("Use Step1 to open or create new configuration"));
        w.show();
        w.close();
        QCOMPARE(readSettings(f.path("Telvari.xml").toStdString()).projectName, std::string("Old Plant"));
    }

    // The counterpart of the test above: the folder exists before start(), so the remembered
    // project is opened without any click.
    void rememberedProjectOpensAtStart() {
        AppFixture f;
        QVERIFY(QDir(f.folder.path()).mkpath("PROJECTS/Plant A"));
        f.rememberProject("Plant A");
        f.start();
        QCOMPARE(labelText(&f.app->mainWindow(), "L_Name_Conf"), QStringLiteral("Opened Configuration of the Converter : "));
        QCOMPARE(labelText(&f.app->mainWindow(), "L_Name_Conf_L2"), QStringLiteral("Plant A"));
    }

    // A mix of standard steps, variant steps and the project check, each as a row of its own, so
    // that a failure names the button.
    void stepButtonsNeedAProject_data() {
        QTest::addColumn<QString>("button");
        for (const char* b : {"Btn_Prm_Gen", "Btn_DALI_Access", "Btn_CreateBin", "Btn_KNX_Access", "Btn_CANopen_EDS",
                              "Btn_CheckProject"})
            QTest::newRow(b) << QString::fromLatin1(b);
    }
    void stepButtonsNeedAProject() {
        QFETCH(QString, button);
        AppFixture f;
        f.start();
        QWidget& w = f.app->mainWindow();
        w.show();
        // click() works on a hidden button as long as it is enabled, so the variant buttons can be
        // tested in the standard layout too.
        w.findChild<QPushButton*>(button)->click();
        QCOMPARE(f.prompter.errors(), QStringList{QStringLiteral("Error! Project not Valid")});
        // The error comes instead of the page: an opened modal page would also have kept the click
        // from returning.
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    void variantButtonOpensItsRegisteredPage() {
        AppFixture f;
        f.start();
        TFTelvarieFirmWare& w = f.app->mainWindow();
        // The dialog lives on the stack but has the window as its parent. Being declared after the
        // fixture, it is destroyed first and takes itself off the window's list of children, so
        // the window does not delete it a second time.
        QDialog page(&w);
        page.setObjectName("VariantPage");
        Forms forms;
        // Only one button gets a page; the others stay without an entry, which is the case tested
        // at the end.
        forms.variantPages = {{"Btn_DMX_Default", &page}};
        w.setForms(std::move(forms));
        w.show();
        // Clicks a button and gives the modal dialog it opened (closed again at once), if any.
        const auto modalOf = [&w](const char* button) {
            // Shared between this function and the timer's lambda, so the string exists for as
            // long as either of them can still use it.
            auto opened = std::make_shared<QString>();
            // Queued before the click, because a modal dialog runs its own event loop inside the
            // click and the timer can fire only there. Without the reject the click would never
            // return.
            QTimer::singleShot(0, [opened] {
                if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                    *opened = dialog->objectName();
                    dialog->reject();
                }
            });
            w.findChild<QPushButton*>(QString::fromLatin1(button))->click();
            // When no dialog came up the timer is still waiting. It is run off here, or it would
            // fire during the next call and close that call's dialog on behalf of the wrong
            // string.
            QCoreApplication::processEvents();
            return *opened;
        };

        // Without an open project the registered page stays closed and the same error as for the
        // other steps appears.
        QCOMPARE(modalOf("Btn_DMX_Default"), QString());
        QCOMPARE(f.prompter.errors(), QStringList{QStringLiteral("Error! Project not Valid")});

        f.prompter.messages.clear();
        QVERIFY(QDir(f.folder.path()).mkpath("PROJECTS/Plant A"));
        // Opens the project directly through the shell, with no dialog, as only the buttons are
        // tested here.
        f.app->shell().openProject("Plant A");
        QCOMPARE(modalOf("Btn_DMX_Default"), QStringLiteral("VariantPage"));
        QVERIFY(!page.isVisible());
        // Buttons without a page do nothing.
        QCOMPARE(modalOf("Btn_ModM_SetAccess"), QString());
        QCOMPARE(modalOf("Btn_CANopen_EDS"), QString());
        QVERIFY(f.prompter.messages.empty());
    }

    void newConfigurationFromTheMainWindow() {
        AppFixture f;
        f.start();
        QWidget& w = f.app->mainWindow();
        w.show();
        // Set up ahead of the click, which returns only after the dialog has been closed by this
        // code.
        whenModalShows([](QWidget* dialog) {
            dialog->findChild<QLineEdit*>("E_New_Proj")->setText("Plant A");
            dialog->findChild<QPushButton*>("Btn_OK")->click();
        });
        w.findChild<QPushButton*>("Btn_New")->click();
        QCOMPARE(labelText(&w, "L_Name_Conf"), QStringLiteral("Opened Configuration of the Converter : "));
        QCOMPARE(labelText(&w, "L_Name_Conf_L2"), QStringLiteral("Plant A"));
        // A new project gets its bin folder at once, along with its own.
        QVERIFY(QDir(f.path("PROJECTS/Plant A/bin")).exists());
        QVERIFY(f.prompter.messages.empty());

        // The same name again is refused and the dialog stays open until cancelled.
        bool stillOpen = false;
        whenModalShows([&](QWidget* dialog) {
            dialog->findChild<QLineEdit*>("E_New_Proj")->setText("Plant A");
            dialog->findChild<QPushButton*>("Btn_OK")->click();
            // Read straight after OK and before Cancel, as this is the only moment that shows
            // whether the refused name left the dialog open. The Cancel that follows is needed
            // too, or the click on Btn_New would not return.
            stillOpen = dialog->isVisible();
            dialog->findChild<QPushButton*>("Btn_Cancel")->click();
        });
        w.findChild<QPushButton*>("Btn_New")->click();
        QVERIFY(stillOpen);
        QCOMPARE(f.prompter.errors(),
                 QStringList{QStringLiteral("Error! Name project is not valid because directory already exists")});
        QCOMPARE(labelText(&w, "L_Name_Conf_L2"), QStringLiteral("Plant A"));

        // With a project open the step buttons no longer refuse.
        f.prompter.messages.clear();
        // Filled in from within the dialog, because it is already closed when the click returns;
        // an empty string would mean that no page opened.
        QString opened;
        whenModalShows([&](QWidget* dialog) {
            opened = dialog->objectName();
            dialog->findChild<QPushButton*>("Btn_Cancel")->click();
        });
        w.findChild<QPushButton*>("Btn_Prm_Gen")->click();
        QCOMPARE(opened, QStringLiteral("FParGen"));
        QVERIFY(f.prompter.messages.empty());
        w.close();
        // The name given in the dialog has reached the settings, so the next start would find this
        // project remembered.
        QCOMPARE(readSettings(f.path("Telvari.xml").toStdString()).projectName, std::string("Plant A"));
    }

    void openConfigurationFromTheMainWindow() {
        AppFixture f;
        // Both folders are made before the dialog opens. The names are listed in order, so row 0
        // is Alpha and row 1 is Beta.
        QVERIFY(QDir(f.folder.path()).mkpath("PROJECTS/Alpha"));
        QVERIFY(QDir(f.folder.path()).mkpath("PROJECTS/Beta"));
        f.start();
        QWidget& w = f.app->mainWindow();
        w.show();
        whenModalShows([](QWidget* dialog) {
            auto* list = dialog->findChild<QListWidget*>("ListBox1");
            // The first entry is selected when the dialog opens. The other one is then chosen, so
            // that the result differs from what pressing OK alone would give.
            QCOMPARE(list->currentRow(), 0);
            list->setCurrentRow(1);
            dialog->findChild<QPushButton*>("Btn_OK")->click();
        });
        w.findChild<QPushButton*>("Btn_Open")->click();
        QCOMPARE(labelText(&w, "L_Name_Conf_L2"), QStringLiteral("Beta"));
        QVERIFY(f.app->shell().projectOpen());
        // Opening a project also points the shell's file paths into its folder; a label with the
        // right name over old paths would be an error.
        QCOMPARE(QString::fromStdString(f.app->shell().files[ProjectFile::ParGen].string()),
                 f.path("PROJECTS/Beta/ParGen.xml"));

        // Cancel changes nothing.
        whenModalShows([](QWidget* dialog) {
            // Moves to the other project before Cancel, since cancelling with Beta still selected
            // would prove nothing.
            dialog->findChild<QListWidget*>("ListBox1")->setCurrentRow(0);
            dialog->findChild<QPushButton*>("Btn_Cancel")->click();
        });
        w.findChild<QPushButton*>("Btn_Open")->click();
        QCOMPARE(labelText(&w, "L_Name_Conf_L2"), QStringLiteral("Beta"));
    }

    void openWithEmptyListLeavesNoProjectOpen() {
        AppFixture f;
        QVERIFY(QDir(f.folder.path()).mkpath("PROJECTS/Only"));
        f.rememberProject("Only");
        f.start();
        QVERIFY(f.app->shell().projectOpen());
        // Deleted only after start(), so the project is still open in memory while the list to
        // choose from is empty.
        QVERIFY(QDir(f.path("PROJECTS/Only")).removeRecursively());
        QWidget& w = f.app->mainWindow();
        w.show();
        whenModalShows([](QWidget* dialog) {
            QCOMPARE(dialog->findChild<QListWidget*>("ListBox1")->count(), 0);
            // OK without an entry to choose does not keep the old project: the shell has none open
            // afterwards, the label says so, and the step buttons refuse again.
            dialog->findChild<QPushButton*>("Btn_OK")->click();
        });
        w.findChild<QPushButton*>("Btn_Open")->click();
        QVERIFY(!f.app->shell().projectOpen());
        QCOMPARE(labelText(&w, "L_Name_Conf"), QStringLiteral("None Configuration Opened "));
        w.findChild<QPushButton*>("Btn_DALI_Access")->click();
        QCOMPARE(f.prompter.errors(), QStringList{QStringLiteral("Error! Project not Valid")});
    }

    void changeLanguageRefreshesEveryWindow() {
        AppFixture f;
        f.start();
        // The file is written after start(), which has created the LANGUAGE folder.
        QFile file(f.path("LANGUAGE/Test.lng"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The two bytes are the pilcrow sign in UTF-8. It does not show in the label, but the
        // blank in front of it does: "Nessuna " is expected with its trailing space.
        file.write("STR9 = Nessuna \xC2\xB6\nSTR15 = Nuova\nSTR102 = Nome\nSTR200 = Apri\nSTR205 = Scegli\n");
        file.close();
        Shell& shell = f.app->shell();
        shell.settings.language = "Test";
        // Two steps in a fixed order: this call refills the text table from the file, and
        // Change_Language then puts the texts into the windows. The other way round the windows
        // would be given the old texts.
        QVERIFY(shell.Load_Language());
        f.app->mainWindow().Change_Language();

        QWidget& w = f.app->mainWindow();
        QCOMPARE(w.findChild<QPushButton*>("Btn_New")->text(), QStringLiteral("Nuova"));
        QCOMPARE(labelText(&w, "L_Name_Conf"), QStringLiteral("Nessuna "));
        // The two dialogs have not been shown yet; they have to take the new texts all the same.
        QCOMPARE(labelText(&f.app->newProject(), "Label1"), QStringLiteral("Nome"));
        QCOMPARE(f.app->openConf().windowTitle(), QStringLiteral("Apri"));
        QCOMPARE(f.app->openConf().findChild<QListWidget*>("ListBox1")->toolTip(), QStringLiteral("Scegli"));
        // Texts the file does not set stay English.
        QCOMPARE(w.findChild<QPushButton*>("Btn_Open")->text(), QStringLiteral("Open Configuration"));
    }

    void textsFromFilesShowAsWritten() {
        AppFixture f;
        // Angle brackets are legal in a folder name on Linux, so a project name can look like
        // markup to a label that guesses its text format.
        QVERIFY(QDir(f.folder.path()).mkpath("PROJECTS/<h2>Big"));
        f.rememberProject("<h2>Big");
        QVERIFY(QDir(f.folder.path()).mkpath("LANGUAGE"));
        // The folder had to be made by hand, as start() has not run yet. The file has to be in
        // place by then, because the texts are read during the start.
        QFile file(f.path("LANGUAGE/English.lng"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("STR11 = <b>Open</b>\nSTR22 = <i>hint</i>\nSTR102 = <h1>Name\nSTR402 = <u>OK</u>\n"
                   "STR2661 = <b>Wrong</b>\n");
        file.close();
        f.start();
        QWidget& w = f.app->mainWindow();
        QCOMPARE(labelText(&w, "L_Name_Conf_L2"), QStringLiteral("<h2>Big"));
        QCOMPARE(labelText(&w, "L_Name_Conf"), QStringLiteral("<b>Open</b>"));
        // Every label of every window that shows a text shows it as plain text; the update
        // link is ours.
        for (QWidget* top : QApplication::topLevelWidgets())
            for (QLabel* label : top->findChildren<QLabel*>())
                if (label->objectName() != "LL_Update" && !label->text().isEmpty())
                    QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->objectName()));
        // A hint that looks like markup is escaped, so the tool tip shows the tags.
        QVERIFY(w.findChild<QPushButton*>("Btn_New")->toolTip().contains("&lt;i&gt;hint&lt;/i&gt;"));

        // The real message boxes: plain text, their title from the text table.
        MessageBoxPrompter boxes;
        boxes.setTexts(&f.app->shell().texts);
        QString title;
        // Starts with a value other than the expected one, so the comparison fails if the lambda
        // never ran.
        Qt::TextFormat format = Qt::AutoText;
        whenModalShows([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            title = box->windowTitle();
            format = box->textFormat();
            // Closes the box; error() does not return before that.
            box->accept();
        });
        boxes.error(&w, QStringLiteral("<h2>Big"));
        QCOMPARE(title, QStringLiteral("<b>Wrong</b>"));
        QCOMPARE(format, Qt::PlainText);
    }

    void startsOverABrokenProgramFolder() {
        // Each data folder a file, and the settings file a folder: the window still comes up,
        // and the step that needs what is broken says so.
        AppFixture f;
        // An empty file under the name of a folder keeps that folder from being created, with no
        // need to change permissions.
        for (const char* name : {"PROJECTS", "LANGUAGE", "MASTER"}) {
            QFile file(f.path(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // A folder of this name can neither be read as settings at the start nor be overwritten at
        // the end.
        QVERIFY(QDir(f.folder.path()).mkdir("Telvari.xml"));
        f.start();
        QWidget& w = f.app->mainWindow();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(labelText(&w, "L_Name_Conf"), QString::fromStdString(f.app->shell().texts[9]));
        auto& dialog = f.app->newProject();
        // Shown with show() and not run as a modal dialog, so the test can operate it directly and
        // needs no code set up in advance.
        dialog.show();
        dialog.findChild<QLineEdit*>("E_New_Proj")->setText("Hall");
        dialog.findChild<QPushButton*>("Btn_OK")->click();
        QCOMPARE(f.prompter.errors(), QStringList{QString::fromStdString(f.app->shell().texts[105])});
        dialog.reject();
        w.close();
        // The first message is still in the list. The second comes from closing the window, when
        // the settings cannot be written, and it names the file.
        QCOMPARE(f.prompter.errors().size(), 2);
        QVERIFY(f.prompter.errors()[1].contains("Telvari.xml"));
    }

    void makersAddressOpensTheHomePage() {
        AppFixture f;
        f.start();
        QWidget& w = f.app->mainWindow();
        w.show();
        QTest::mouseClick(w.findChild<QLabel*>("L_Tarvix"), Qt::LeftButton);
        // The fixture records the address, so it can be examined here. The query carries the
        // product code that the window shows in L_SW_Code.
        QCOMPARE(f.openedUrls.size(), 1);
        QCOMPARE(f.openedUrls[0].path(), QStringLiteral("/HOME/default.asp"));
        QCOMPARE(f.openedUrls[0].query(), QStringLiteral("frompg=KV41508"));
    }

    void closeButtonClosesAndSaves() {
        AppFixture f;
        f.start();
        QWidget& w = f.app->mainWindow();
        w.show();
        // Changed only in memory; finding it in the file shows that this button takes the same
        // saving path as closing the window.
        f.app->shell().settings.ipAddress = "10.1.2.3";
        w.findChild<QToolButton*>("Btn_Close")->click();
        QVERIFY(!w.isVisible());
        QCOMPARE(readSettings(f.path("Telvari.xml").toStdString()).ipAddress, std::string("10.1.2.3"));
    }

    void settingsThatCannotBeWrittenAreReported() {
        AppFixture f;
        f.start();
        // Made after start(), unlike in the test of the broken program folder, so the start goes
        // through undisturbed and only the writing fails. That is why exactly one message is
        // expected.
        QVERIFY(QDir(f.folder.path()).mkdir("Telvari.xml"));
        QWidget& w = f.app->mainWindow();
        w.show();
        w.close();
        QCOMPARE(f.prompter.errors().size(), 1);
        QVERIFY(f.prompter.errors()[0].contains("Telvari.xml"));
    }
};

// Supplies main() with the application object the widgets need; the moc output below has to follow
// the complete class.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
