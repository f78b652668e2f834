// The Report button saves the open project's points list where the user chooses; the Chains
// button shows each enabled rule's chain, marks loops and missing functions, and opens the DALI
// page on the row of a rule or function that is double-clicked.
#include "GuiTestSupport.h"

#include "analysis/ChainsView.h"
#include "pages/dali/DaliAccess.h"
#include "pages/dali/TFDALI_Access.h"

#include <QTabWidget>
#include <QTreeWidget>

using namespace telvari;
using namespace telvari::gui;
using namespace telvari::gui::test;

namespace {

// The project "Plant" with the points list's fixture: rule 1 runs 1 -> 2, rule 2 is off, rule 3
// loops over 3 and 4, rule 4 ends at a missing 9, rule 5 runs 6; nothing reaches 7.
struct ReportProject : PlantPageFixture<TFDALI_Access> {
    ReportProject() : PlantPageFixture<TFDALI_Access>(&Application::daliAccess) {
        for (const char* name : {"ParGen.xml", "DALI2_Access.xml"}) {
            QFile from(QStringLiteral(TELVARI_REPORT_FIXTURES "/Plant/") + QString::fromLatin1(name));
            QVERIFY(from.open(QIODevice::ReadOnly));
            write(name, from.readAll());
        }
        app->mainWindow().show();
    }
    void clickMain(const char* name) { find<QAbstractButton>(&app->mainWindow(), name)->click(); }
    QStringList kinds() const {
        QStringList out;
        for (const auto& m : prompter.messages) out << m.kind;
        return out;
    }
};

// The tree as text, a line per item, children indented.
QStringList treeLines(QTreeWidget& tree) {
    QStringList lines;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        lines << ((*it)->parent() ? QStringLiteral("  ") : QString()) + (*it)->text(0);
    return lines;
}

QTreeWidgetItem* itemNamed(QTreeWidget& tree, const QString& text) {
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        if ((*it)->text(0) == text) return *it;
    return nullptr;
}

void doubleClick(QTreeWidget& tree, QTreeWidgetItem* item) {
    tree.scrollToItem(item);
    const QPoint at = tree.visualItemRect(item).center();
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, at);
}

} // namespace

class ReportChainsTest : public QObject {
    Q_OBJECT

private slots:
    void reportButtonSavesWhereTheUserChooses() {
        ReportProject f;
        QTemporaryDir out;
        const QString pdf = out.filePath("plant.pdf");
        f.prompter.savePaths = {pdf};
        f.clickMain("Btn_Report");
        QCOMPARE(f.kinds(), (QStringList{"save", "information"}));
        QVERIFY(f.prompter.messages[0].text.endsWith(" | Plant.html | HTML document (*.html);;CSV table (*.csv);;PDF document (*.pdf)"));
        QCOMPARE(f.prompter.messages[1].text, QStringLiteral("The points list was saved in %1.").arg(pdf));
        QFile saved(pdf);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readAll().startsWith("%PDF-"));

        // A name without an extension is an HTML file; a name with another is refused.
        f.prompter.messages.clear();
        f.prompter.savePaths = {out.filePath("plain"), out.filePath("plant.txt")};
        f.clickMain("Btn_Report");
        QFile html(out.filePath("plain.html"));
        QVERIFY(html.open(QIODevice::ReadOnly));
        QVERIFY(html.readAll().contains("<td>3 up -&gt; 4 down (loop)</td>"));
        f.clickMain("Btn_Report");
        QCOMPARE(f.prompter.errors(),
                 QStringList{QStringLiteral("The points list was not saved: %1: a points list is saved as .html, .csv or .pdf.")
                                 .arg(out.filePath("plant.txt"))});
        QVERIFY(!QFile::exists(out.filePath("plant.txt")));

        // A file that exists is replaced only after a Yes.
        f.prompter.messages.clear();
        f.prompter.savePaths = {out.filePath("plain.html")};
        f.prompter.answers = {false};
        html.close();
        QVERIFY(html.open(QIODevice::WriteOnly | QIODevice::Truncate));
        html.write("mine");
        html.close();
        f.clickMain("Btn_Report");
        QCOMPARE(f.kinds(), (QStringList{"save", "confirm"}));
        QVERIFY(html.open(QIODevice::ReadOnly));
        QCOMPARE(html.readAll(), QByteArray("mine"));
    }

    void buttonsWantAnOpenProject() {
        AppFixture f;
        f.start();
        for (const char* button : {"Btn_Report", "Btn_Chains"}) {
            f.prompter.messages.clear();
            f.find<QAbstractButton>(&f.app->mainWindow(), button)->click();
            QCOMPARE(f.prompter.messages.size(), std::size_t{1});
            QCOMPARE(f.prompter.errors(), QStringList{QString::fromStdString(f.app->shell().texts[18])});
        }
        QVERIFY(!f.app->mainWindow().chainsView());
    }

    void chainsViewMarksLoopsAndMissingFunctionsAndLandsOnARow() {
        ReportProject f;
        f.clickMain("Btn_Chains");
        ChainsView* view = f.app->mainWindow().chainsView();
        QVERIFY(view && view->isVisible());
        QCOMPARE(view->windowTitle(), QStringLiteral("Function Chains - Plant"));
        QTreeWidget& tree = view->tree();
        QCOMPARE(treeLines(tree), (QStringList{"Rule 1", "  1 hall", "  2 stairs",                        //
                                               "Rule 3", "  3 up", "  4 down", "  Loop: back to function 3", //
                                               "Rule 4", "  5 dangling", "  Missing function: 9",           //
                                               "Rule 5", "  6 a<b & \"c\">",                                //
                                               "Functions no rule reaches", "  7 spare"}));
        for (const char* marked : {"Rule 3", "Loop: back to function 3", "Rule 4", "Missing function: 9"})
            QVERIFY2(itemNamed(tree, QString::fromLatin1(marked))->font(0).bold(), marked);
        QVERIFY(!itemNamed(tree, "Rule 1")->font(0).bold());
        QCoreApplication::processEvents();
        saveScreenshot(view, "chains_view");

        // A function opens the functions' tab on its row; the loop, the Next Function that closes it;
        // a rule, the rules' tab on its Function.
        const struct {
            const char* item;
            int tab, row, column;
            const char* grid;
        } cases[] = {
            {"4 down", TFDALI_Access::Functions, 4, dali::FunFunction, "ACG"},
            {"Loop: back to function 3", TFDALI_Access::Functions, 4, dali::FunNext, "ACG"},
            {"7 spare", TFDALI_Access::Functions, 7, dali::FunFunction, "ACG"},
            {"Rule 5", TFDALI_Access::SetAccess, 5, dali::RuleFunction, "ASG"},
        };
        for (const auto& c : cases) {
            bool landed = false;
            whenModalShows([&](QWidget* page) {
                QCOMPARE(page, static_cast<QWidget*>(&f.page()));
                QTRY_COMPARE(f.w<QTabWidget>("PC_DALI")->currentIndex(), c.tab);
                QTRY_VERIFY2(landedOn(*f.w<GridView>(c.grid), c.row, c.column), c.item);
                landed = true;
            });
            doubleClick(tree, itemNamed(tree, QString::fromLatin1(c.item)));
            QVERIFY2(landed, c.item);
        }

        // OK on the page saves the rules: the view follows. Functions 4 and 5 now end their
        // chains (the page's check refuses a Next Function beyond its rows).
        whenModalShows([&](QWidget*) {
            QTRY_VERIFY(landedOn(*f.w<GridView>("ACG"), 4, dali::FunNext));
            f.page().values().functions.setText(4, dali::FunNext, "0");
            f.page().values().functions.setText(5, dali::FunNext, "0");
            f.click("Btn_OK");
        });
        doubleClick(tree, itemNamed(tree, "Loop: back to function 3"));
        QVERIFY(!f.page().isVisible());
        QCOMPARE(f.said().join("\n"), QString());
        QVERIFY(!itemNamed(tree, "Loop: back to function 3"));
        QVERIFY(!itemNamed(tree, "Missing function: 9"));
        QVERIFY(!itemNamed(tree, "Rule 3")->font(0).bold());
    }
};

QTEST_MAIN(ReportChainsTest)
#include "report_chains_test.moc"
