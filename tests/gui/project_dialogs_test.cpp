/*
 * Drives the New and Open configuration dialogs through their own widgets and checks what they
 * show, which names they refuse and what they leave under PROJECTS. Each test builds its own
 * AppFixture, so folders, dialogs and recorded messages do not carry over. The folders and files a
 * test needs are made before f.start(), and the dialog is then fetched from the app and shown.
 * Refusals are read back from f.prompter and compared with the shell's numbered texts where the
 * wording matters.
 */
#include "GuiTestSupport.h"

#include "project/TFNew_Project.h"
#include "project/TFOpenConf.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using namespace telvari;
using namespace telvari::gui;
using namespace telvari::gui::test;

// Qt Test runs each private slot as a test of its own, except one ending in _data, which supplies
// the rows for the slot of the same name.
class ProjectDialogsTest : public QObject {
    Q_OBJECT

private slots:
    void newDialogLayoutAndTexts() {
        AppFixture f;
        f.start();
        TFNew_Project& d = f.app->newProject();
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        saveScreenshot(&d, "new_project");
        QCOMPARE(d.size(), QSize(331, 162));
        QCOMPARE(d.windowTitle(), QStringLiteral("Create New Configuration"));
        QCOMPARE(d.findChild<QLabel*>("L_SW_Code")->text(), QStringLiteral("KV41508"));
        QCOMPARE(d.findChild<QLabel*>("Label1")->text(), QStringLiteral("Name of the new Configuration"));
        QCOMPARE(d.findChild<QLineEdit*>("E_New_Proj")->geometry(), QRect(16, 94, 297, 21));
        auto* ok = d.findChild<QPushButton*>("Btn_OK");
        // The y is measured from the bottom: 162 high, less a 40 pixel band, plus 6 inside it,
        // gives 128. mapTo() gives the place within the dialog even if the button sits in a nested
        // panel, where geometry() would be relative to that panel.
        QCOMPARE(ok->mapTo(&d, QPoint(0, 0)), QPoint(85, 162 - 40 + 6));
        QCOMPARE(ok->size(), QSize(110, 28));
        QCOMPARE(ok->toolTip(), QStringLiteral("Confirm the Name of new Configuration"));
        // OK starts at 85 and is 110 wide, so Cancel at 203 leaves a gap of 8.
        QCOMPARE(d.findChild<QPushButton*>("Btn_Cancel")->mapTo(&d, QPoint(0, 0)), QPoint(203, 162 - 40 + 6));
        d.reject();
    }

    // The text column is an index into shell().texts: 107 for an empty name, 106 for a folder that
    // exists, 105 for names that cannot stand for one new folder.
    void newDialogRefusesBadNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("text");
        QTest::newRow("empty") << QString() << 107;
        QTest::newRow("slash") << "a/b" << 105;
        QTest::newRow("backslash") << "a\\b" << 105;
        QTest::newRow("dot") << "." << 105;
        QTest::newRow("dot dot") << ".." << 105;
        QTest::newRow("parent path") << "../x" << 105;
        QTest::newRow("exists") << "Plant A" << 106;
    }
    void newDialogRefusesBadNames() {
        QFETCH(QString, name);
        QFETCH(int, text);
        AppFixture f;
        // Only the "exists" row needs this folder, but making it for every row lets the listing
        // below expect the same result each time.
        QVERIFY(QDir(f.folder.path()).mkpath("PROJECTS/Plant A"));
        f.start();
        TFNew_Project& d = f.app->newProject();
        d.show();
        d.findChild<QLineEdit*>("E_New_Proj")->setText(name);
        d.findChild<QPushButton*>("Btn_OK")->click();
        // Comparing the whole list also fails if a second error is reported.
        QCOMPARE(f.prompter.errors(), QStringList{QString::fromStdString(f.app->shell().texts[text])});
        QVERIFY(d.isVisible());
        QCOMPARE(QDir(f.path("PROJECTS")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{"Plant A"});
        // From PROJECTS, "../x" would land beside that folder, where the listing above cannot see
        // it.
        QVERIFY(!QFile::exists(f.path("x")));
        QVERIFY(!f.app->shell().projectOpen());
        d.reject();
    }

    // A plain file and a link without a target both occupy the name without being a folder, so the
    // expected answer is text 105 (cannot create), not 106 (exists).
    void newDialogNameTakenByAFileOrADanglingLinkCannotBeCreated() {
        AppFixture f;
        QVERIFY(QDir(f.folder.path()).mkpath("PROJECTS"));
        QFile file(f.path("PROJECTS/notes"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // The first argument is the target, which is never made; the second is the link itself.
        QVERIFY(QFile::link(f.path("nowhere"), f.path("PROJECTS/gone")));
        f.start();
        TFNew_Project& d = f.app->newProject();
        d.show();
        for (const char* name : {"notes", "gone"}) {
            d.findChild<QLineEdit*>("E_New_Proj")->setText(QString::fromLatin1(name));
            d.findChild<QPushButton*>("Btn_OK")->click();
            QVERIFY(d.isVisible());
        }
        const QString cannotCreate = QString::fromStdString(f.app->shell().texts[105]);
        // The messages are not cleared between the two clicks, so one error per name is expected.
        QCOMPARE(f.prompter.errors(), (QStringList{cannotCreate, cannotCreate}));
        d.reject();
    }

    void newDialogEnterConfirmsAndShowingEmptiesTheEdit() {
        AppFixture f;
        f.start();
        TFNew_Project& d = f.app->newProject();
        d.show();
        auto* edit = d.findChild<QLineEdit*>("E_New_Proj");
        // The outer spaces are part of the test: folder and project name must keep them, not trim
        // them.
        QTest::keyClicks(edit, " Plant B ");
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(!d.isVisible());
        QVERIFY(QDir(f.path("PROJECTS/ Plant B /bin")).exists());
        QCOMPARE(f.app->shell().settings.projectName, std::string(" Plant B "));
        QVERIFY(f.prompter.messages.empty());
        // The same dialog object is shown again, so the edit pointer is still valid and would
        // reveal a name left from before.
        d.show();
        QCOMPARE(edit->text(), QString());
        d.reject();
    }

    void openDialogListsFoldersOnly() {
        AppFixture f;
        QDir root(f.folder.path());
        // Made out of order on purpose, so the sorted result cannot come from the order of
        // creation.
        for (const char* p : {"PROJECTS/beta", "PROJECTS/Alpha", "PROJECTS/.hidden"}) QVERIFY(root.mkpath(p));
        QFile file(f.path("PROJECTS/notes.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        f.start();
        TFOpenConf& d = f.app->openConf();
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        saveScreenshot(&d, "open_conf");
        auto* list = d.findChild<QListWidget*>("ListBox1");
        QStringList shown;
        for (int i = 0; i < list->count(); ++i) shown << list->item(i)->text();
        QCOMPARE(shown, (QStringList{"Alpha", "beta"}));
        QCOMPARE(list->currentRow(), 0);
        QCOMPARE(d.Name_Conf(), std::string("Alpha"));
        list->setCurrentRow(1);
        QCOMPARE(d.Name_Conf(), std::string("beta"));
        QCOMPARE(d.windowTitle(), QStringLiteral("Open Configuration"));
        QCOMPARE(d.findChild<QLabel*>("Label1")->text(), QStringLiteral("List of Avaliable Configurations"));
        d.reject();
    }

    void openDialogSaysWhyAFolderCannotBeOpenedAndKeepsTheSelectionShown() {
        AppFixture f;
        QDir root(f.folder.path());
        // The C++ literal holds one backslash. This needs a file system where that is an ordinary
        // character, so that one folder is made and not two nested ones.
        for (const char* p : {"PROJECTS/Alpha", "PROJECTS/back\\slash"}) QVERIFY(root.mkpath(p));
        f.start();
        TFOpenConf& d = f.app->openConf();
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        auto* list = d.findChild<QListWidget*>("ListBox1");
        QCOMPARE(list->count(), 2);
        list->setCurrentRow(1);
        QCOMPARE(list->currentItem()->text(), QStringLiteral("back\\slash"));
        d.findChild<QPushButton*>("Btn_OK")->click();
        QVERIFY(d.isVisible());
        QCOMPARE(f.prompter.errors().size(), 1);
        QVERIFY2(f.prompter.errors()[0].contains("back\\slash"), qPrintable(f.prompter.errors()[0]));

        // A click below the entries leaves the chosen one selected.
        list->setCurrentRow(0);
        // Five pixels above the viewport's bottom edge lies below the two entries.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(20, list->viewport()->height() - 5));
        QCOMPARE(list->selectedItems().size(), 1);
        QCOMPARE(list->selectedItems()[0]->text(), QStringLiteral("Alpha"));
        QCOMPARE(d.Name_Conf(), std::string("Alpha"));
        d.findChild<QPushButton*>("Btn_OK")->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }

    // The open project's row is 1, neither the first nor the last, so a default selection cannot
    // pass. Name_Conf() must give the folder's spelling, not the one used to open it.
    void openDialogSelectsTheOpenProjectWhateverItsCase() {
        AppFixture f;
        QDir root(f.folder.path());
        for (const char* p : {"PROJECTS/Alpha", "PROJECTS/Plant A", "PROJECTS/Zeta"}) QVERIFY(root.mkpath(p));
        f.start();
        f.app->shell().openProject("PLANT a");
        TFOpenConf& d = f.app->openConf();
        d.show();
        QCOMPARE(d.findChild<QListWidget*>("ListBox1")->currentRow(), 1);
        QCOMPARE(d.Name_Conf(), std::string("Plant A"));
        d.reject();
    }

    void openDialogWithEmptyList() {
        AppFixture f;
        f.start();
        TFOpenConf& d = f.app->openConf();
        d.show();
        QCOMPARE(d.findChild<QListWidget*>("ListBox1")->count(), 0);
        QCOMPARE(d.Name_Conf(), std::string());
        d.reject();
    }

    void openDialogFollowsItsSize() {
        AppFixture f;
        f.start();
        TFOpenConf& d = f.app->openConf();
        d.show();
        QCOMPARE(d.size(), QSize(377, 351));
        d.resize(500, 450);
        auto* list = d.findChild<QListWidget*>("ListBox1");
        auto* cancel = d.findChild<QPushButton*>("Btn_Cancel");
        QCOMPARE(list->geometry().topLeft(), QPoint(16, 94));
        // QRect::right() is x + width - 1, hence 483 here, while the mapped edge of Cancel below
        // is 484.
        QCOMPARE(list->geometry().right(), 500 - 16 - 1);
        QVERIFY(list->geometry().bottom() < 450 - 40);
        QCOMPARE(cancel->mapTo(&d, QPoint(cancel->width(), 0)).x(), 500 - 16);
        QCOMPARE(cancel->mapTo(&d, QPoint(0, 0)).y(), 450 - 40 + 6);
        d.reject();
    }
};

// Defines main(). The moc output is included next because the Q_OBJECT class is declared in this
// .cpp and not in a header.
QTEST_MAIN(ProjectDialogsTest)
#include "project_dialogs_test.moc"
