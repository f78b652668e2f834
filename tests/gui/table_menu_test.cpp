// Export Table and Import Table from the context menu of the grids: the file goes out and
// comes back into the grid, the page's file changes only on OK, and lines an import cannot
// take are shown in the import report before anything changes.
#include "GuiTestSupport.h"

#include "app/Shell.h"
#include "common/GridModel.h"
#include "common/GridView.h"
#include "pages/dali/DaliAccess.h"
#include "pages/dali/TFDALI_Access.h"
#include "pages/variants/TableForm.h"
#include "tables/TFImportReport.h"
#include "tables/TableMenu.h"

#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>

using namespace telvari;
using namespace telvari::dali;
using namespace telvari::gui;
using namespace telvari::gui::test;

namespace {

using DaliFixture = PlantPageFixture<TFDALI_Access>;

// A file that cannot be opened reads as empty, so a missing export fails the comparison that
// follows.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// With TELVARI_REPORT_SHOT set, the report is shown as a real window and the screen saved
// there (under an X server: xvfb-run -a).
void screenshotOfReport(QDialog& dialog) {
    const QString shot = qEnvironmentVariable("TELVARI_REPORT_SHOT");
    if (shot.isEmpty()) return;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::qWait(500);
    // `import` is ImageMagick's screen grabber; it must be installed when the variable is set, or
    // the exit code check fails.
    QCOMPARE(QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), shot}), 0);
    dialog.hide();
}

} // namespace

class TableMenuTest : public QObject {
    Q_OBJECT

private slots:
    void gridsHaveTheMenuAndTheStepsAreUnchanged() {
        DaliFixture f(&Application::daliAccess);
        f.open();
        for (const char* name : {"ACG_DALI_Device", "ASG", "ACG"})
            QCOMPARE(f.w<GridView>(name)->contextMenuPolicy(), Qt::CustomContextMenu);
        // The band keeps its buttons where they were.
        QCOMPARE(f.w("Btn_OK")->geometry(), QRect(16, 6, 110, 28));
    }

    void functionsGoOutAndComeBackBeforeOk() {
        DaliFixture f(&Application::daliAccess);
        f.open();
        DaliAccess& v = f.page().values();
        v.functions.setText(1, FunFunction, "Toggle");
        // The comma, the quotes and the line break each need quoting in a CSV field, so this one
        // text tries all three on the way out and back.
        v.functions.setText(1, FunMnemonic, "Hall, \"north\"\nrow 2");
        const QString csv = f.path("functions.csv");
        // The scripted prompter answers the save dialog from this queue, so the path has to be
        // there before exportTable runs.
        f.prompter.savePaths.push_back(csv);
        f.page().tableMenu(TFDALI_Access::Functions).exportTable();
        QVERIFY(f.said().first().startsWith("save: " + f.path("PROJECTS/Plant") + " | DALI2_Access_DALI2_Functions_Rules.csv"));
        const QByteArray written = readAll(csv);
        // The literal is split after the byte order mark because a hex escape takes every hex
        // digit that follows: \xBF joined to the F of Function would be read as one escape.
        QVERIFY(written.startsWith("\xEF\xBB\xBF" "Function,Condition,Value,Channel,Val,Next_Function,Mnemonic\r\n#"));

        // Both rows now differ from the file: row 1 must get its exported text back, and row 2,
        // filled only after the export, must be emptied.
        v.functions.setText(1, FunMnemonic, "changed");
        v.functions.setText(2, FunFunction, "Toggle");
        f.prompter.openPaths.push_back(csv);
        QVERIFY(f.page().tableMenu(TFDALI_Access::Functions).importTable());
        QCOMPARE(v.functions.text(1, FunMnemonic), "Hall, \"north\"\nrow 2");
        QCOMPARE(v.functions.text(2, FunFunction), ""); // after the file's rows: as a reset leaves them
        QCOMPARE(f.w<GridView>("ACG")->gridModel().data(f.w<GridView>("ACG")->gridModel().cellIndex(1, FunMnemonic)).toString(),
                 QStringLiteral("Hall, \"north\"\nrow 2"));
        QVERIFY(!QFile::exists(f.file("DALI2_Access.xml"))); // only OK writes the page's file
    }

    void rejectedLinesAreReportedBeforeAnythingChanges() {
        DaliFixture f(&Application::daliAccess);
        f.open();
        DaliAccess& v = f.page().values();
        const QString csv = f.path("devices.csv");
        writeAll(csv, "Enable;Min_Max_Value;Recall_Level\r\nY;N;Bogus\r\nY;Y;None\r\nmaybe;N;None\r\nY\r\n");
        // Queues the file and the answer to the report: true imports the lines that can be taken,
        // false imports nothing. The result tells whether an import took place.
        const auto import = [&](bool rest) {
            f.prompter.openPaths.push_back(csv);
            f.prompter.answers.push_back(rest);
            return f.page().tableMenu(TFDALI_Access::SelectDevice).importTable();
        };
        QStringList lines, reasons;
        QString intro;
        // Runs while the report is up and copies its texts out, so they can be compared after the
        // dialog has gone.
        f.prompter.onDialog = [&](QDialog& d) {
            auto* report = qobject_cast<TFImportReport*>(&d);
            QVERIFY(report);
            intro = report->L_Intro->text();
            for (int r = 0; r < report->SG_Rejected->rowCount(); ++r) {
                lines << report->SG_Rejected->item(r, 0)->text();
                reasons << report->SG_Rejected->item(r, 1)->text();
            }
            QCOMPARE(report->Btn_ImportRest->text(), QStringLiteral("Import the Rest"));
            screenshotOfReport(d);
        };
        QVERIFY(!import(false));
        QCOMPARE(f.prompter.messages.back().text, QStringLiteral("FImportReport"));
        QCOMPARE(lines, (QStringList{"2", "4", "5"}));
        QVERIFY2(reasons[0].contains("Bogus") && reasons[1].contains("maybe") && reasons[2].contains("1 fields"),
                 qPrintable(reasons.join(" | ")));
        // The header is not counted: four data lines, three of them rejected.
        QCOMPARE(intro, QStringLiteral("3 of the 4 lines of devices.csv cannot be taken. Nothing has changed yet: "
                                       "import the other lines, or nothing?"));
        QCOMPARE(v.devices.text(2, DevMinMax), "N"); // Import Nothing

        // The handler refers to the lists above and would append the same lines a second time.
        f.prompter.onDialog = nullptr;
        QVERIFY(import(true));
        QCOMPARE(v.devices.text(2, DevMinMax), "Y");
        QCOMPARE(v.devices.text(1, DevEnable), "N"); // the rejected rows keep what they held
        QCOMPARE(v.devices.text(3, DevEnable), "N");
    }

    void refusedFilesAreNamedAndChangeNothing() {
        PlantPageFixture<TableForm> f("Btn_KNX_Access");
        f.open();
        const QString csv = f.path("knx.csv");
        // The length is given because the text holds a NUL, at which a plain C string would end: 9
        // bytes for the header line and 5 for the second make 14.
        writeAll(csv, QByteArray("Mnemonic\nab\0c\n", 14));
        // A value set beforehand shows whether the refused import touched the grid.
        f.page().values().grid(0).setText(1, 16, "kept");
        f.prompter.openPaths.push_back(csv);
        QVERIFY(!f.page().tableMenu(0).importTable());
        QCOMPARE(f.prompter.errors(), QStringList{"knx.csv cannot be imported: line 2 holds a NUL byte, which no table text has."});
        QCOMPARE(f.page().values().grid(0).text(1, 16), "kept");
    }
};

QTEST_MAIN(TableMenuTest)
#include "table_menu_test.moc"
