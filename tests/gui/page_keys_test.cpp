#include "GuiTestSupport.h"

#include "common/GridModel.h"
#include "common/GridView.h"
#include "i18n/TextTable.h"
#include "pages/dali/TFDALI_Access.h"
#include "pages/pargen/TFParGen.h"
#include "pages/variants/TFBACnetAccess.h"
#include "pages/variants/TFImportEDEFile.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QWindow>

using namespace telvari;
using namespace telvari::gui;
using namespace telvari::gui::test;

namespace {

// How a page is reached, which file it keeps, and one edit a user could make on it.
struct PageCase {
    QDialog* (*page)(Application&);
    const char* file;
    void (*edit)(QDialog&);
};

template <typename Page, Page& (Application::*getter)()> QDialog* pageOf(Application& app) { return &(app.*getter)(); }

// The first cell of the first row that takes typed text.
QModelIndex firstTextCell(const GridModel& m) {
    for (int col = 0; col < m.columnCount(); ++col) {
        const QModelIndex i = m.index(0, col);
        if ((m.flags(i) & Qt::ItemIsEditable) && !(m.flags(i) & Qt::ItemIsUserCheckable)) return i;
    }
    return {};
}

// Opens the cell's editor and types into it without closing it; the editor, or none.
QLineEdit* typeIntoOpenEditor(GridView& view, const QModelIndex& cell, const QString& text) {
    view.setCurrentIndex(cell);
    view.edit(cell);
    auto* editor = view.findChild<QLineEdit*>();
    if (editor) editor->setText(text);
    return editor;
}

// Types into the page's first grid, through its model as an editor does.
void editGrid(QDialog& page) {
    auto* view = page.findChild<GridView*>();
    QVERIFY(view);
    GridModel& m = view->gridModel();
    const QModelIndex cell = firstTextCell(m);
    QVERIFY(cell.isValid());
    QVERIFY(m.setData(cell, m.data(cell).toString() + "7"));
}

void editAddress(QDialog& page) {
    auto* e = page.findChild<QLineEdit*>("E_BACnetIP_IP1");
    QVERIFY(e);
    e->setText("99");
}

const PageCase kDali{pageOf<TFDALI_Access, &Application::daliAccess>, "DALI_Access.xml", editGrid};
const PageCase kParGen{pageOf<TFParGen, &Application::parGen>, "ParGen.xml", editAddress};
const PageCase kKnx{[](Application& app) -> QDialog* { return &app.tablePage("Btn_KNX_Access"); }, "KNX_SetAccess.xml",
                    editGrid};
const PageCase kModbus{[](Application& app) -> QDialog* { return &app.tablePage("Btn_ModM_SetAccess"); },
                       "ModbusTCPM_SetAccess.xml", editGrid};

struct Fixture : AppFixture {
    explicit Fixture(const PageCase& c) : pageCase(c) {
        QDir(folder.path()).mkpath("PROJECTS/Plant/bin");
        rememberProject("Plant");
        start();
    }
    QDialog& page() { return *pageCase.page(*app); }
    QString file() const { return path(QStringLiteral("PROJECTS/Plant/") + QString::fromLatin1(pageCase.file)); }
    void open() {
        page().show();
        QVERIFY(QTest::qWaitForWindowExposed(&page()));
    }
    // Escape where the user's keys go: the page's focus widget.
    void escape() {
        QWidget* target = page().focusWidget() ? page().focusWidget() : &page();
        QTest::keyClick(target, Qt::Key_Escape);
    }
    void closeBy(bool escapeKey) {
        if (escapeKey) escape();
        else page().close();
    }
    const PageCase& pageCase;
};

// Counts the paint events of a widget.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

const QString kExitQuestion = QStringLiteral("confirm: Do you want to exit without saving changes?");

QStringList said(const ScriptedPrompter& p) {
    QStringList out;
    for (const auto& m : p.messages) out << m.kind + ": " + m.text;
    return out;
}

} // namespace

class PageKeysTest : public QObject {
    Q_OBJECT

    static void pageCases() {
        QTest::addColumn<const PageCase*>("pageCase");
        QTest::addColumn<bool>("escapeKey");
        for (const auto& [name, c] : {std::pair{"DALI Access", &kDali}, {"Set Communication", &kParGen},
                                      {"KNX (table page)", &kKnx}, {"Modbus TCP master (table page)", &kModbus}}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, Escape").arg(name))) << c << true;
            QTest::newRow(qPrintable(QStringLiteral("%1, close box").arg(name))) << c << false;
        }
    }

private slots:
    // Escape and the close box close an unchanged page at once; after an edit they ask 424:
    // No keeps the page and the edit, Yes closes without writing anything.
    void escapeAndCloseBoxKeepTypedWork_data() { pageCases(); }
    void escapeAndCloseBoxKeepTypedWork() {
        QFETCH(const PageCase*, pageCase);
        QFETCH(bool, escapeKey);
        Fixture f(*pageCase);
        f.open();
        f.closeBy(escapeKey);
        QVERIFY(!f.page().isVisible());
        QCOMPARE(f.page().result(), int(QDialog::Rejected));
        QVERIFY(f.prompter.messages.empty());

        f.open();
        pageCase->edit(f.page());
        f.prompter.answers = {false};
        f.closeBy(escapeKey);
        QCOMPARE(said(f.prompter), QStringList{kExitQuestion});
        QVERIFY(f.page().isVisible());
        QVERIFY(static_cast<PageDialog&>(f.page()).changedSinceShown());

        f.prompter.answers = {true};
        f.closeBy(escapeKey);
        QCOMPARE(said(f.prompter), (QStringList{kExitQuestion, kExitQuestion}));
        QVERIFY(!f.page().isVisible());
        QCOMPARE(f.page().result(), int(QDialog::Rejected));
        QVERIFY(!QFile::exists(f.file()));

        // The next opening shows the file again, so it starts unchanged.
        f.open();
        QVERIFY(!static_cast<PageDialog&>(f.page()).changedSinceShown());
        f.page().reject();
    }

    // What counts is the difference from the opening state, not that something was typed.
    void anEditTakenBackIsNoChange() {
        Fixture f(kDali);
        f.open();
        GridModel& m = f.page().findChild<GridView*>("ACG_DALI_Device")->gridModel();
        const QModelIndex cell = firstTextCell(m);
        QVERIFY(cell.isValid());
        const QVariant before = m.data(cell);
        QVERIFY(m.setData(cell, "Lamp"));
        QVERIFY(m.setData(cell, before));
        f.escape();
        QVERIFY(!f.page().isVisible());
        QVERIFY(f.prompter.messages.empty());
    }

    // Bringing a tab to the front reorders its parent's children; the page stays unchanged,
    // and an edit on either tab still counts.
    void aTabSwitchIsNoChange() {
        struct TabbedPage : PageDialog {
            using PageDialog::PageDialog;
            using PageDialog::markShownState;
            void buildOnFirstShow() override {}
        };
        TextTable texts;
        ScriptedPrompter prompter;
        TabbedPage page(texts, prompter);
        auto* tabs = new QTabWidget(&page);
        QLineEdit* edits[2];
        for (QLineEdit*& e : edits) {
            auto* sheet = new QWidget;
            e = new QLineEdit(QString::number(tabs->count()), sheet);
            tabs->addTab(sheet, e->text());
        }
        page.show();
        page.markShownState();
        for (int i : {1, 0, 1}) {
            tabs->setCurrentIndex(i);
            QVERIFY(!page.changedSinceShown());
        }
        edits[0]->setText("changed");
        QVERIFY(page.changedSinceShown());
        edits[0]->setText("0");
        QVERIFY(!page.changedSinceShown());
        page.hide();
    }

    // With a cell editor open, Escape closes that editor only, and takes back its text.
    void escapeInACellEditorClosesOnlyTheEditor() {
        Fixture f(kKnx);
        f.open();
        auto* view = f.page().findChild<GridView*>();
        GridModel& m = view->gridModel();
        const QModelIndex cell = firstTextCell(m);
        QVERIFY(cell.isValid());
        const QString before = m.data(cell).toString();
        QLineEdit* editor = typeIntoOpenEditor(*view, cell, "12345");
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_Escape);
        QTRY_VERIFY(view->findChildren<QLineEdit*>().isEmpty() || !view->findChild<QLineEdit*>()->isVisible());
        QVERIFY(f.page().isVisible());
        QVERIFY(f.prompter.messages.empty());
        QCOMPARE(m.data(cell).toString(), before);
        f.escape();
        QVERIFY(!f.page().isVisible());
    }

    // The close box while a cell is being typed into: the typed text is a change like any
    // other, so the question comes, and No keeps the text in its cell.
    void closeBoxKeepsTheTextOfAnOpenCellEditor() {
        Fixture f(kKnx);
        f.open();
        auto* view = f.page().findChild<GridView*>();
        GridModel& m = view->gridModel();
        const QModelIndex cell = firstTextCell(m);
        QVERIFY(cell.isValid());
        QVERIFY(typeIntoOpenEditor(*view, cell, "12345"));
        f.prompter.answers = {false};
        f.page().close();
        QCOMPARE(said(f.prompter), QStringList{kExitQuestion});
        QVERIFY(f.page().isVisible());
        QCOMPARE(m.data(cell).toString(), QStringLiteral("12345"));
        f.page().reject();
    }

    // The message about an unreadable file comes over the painted page, not before it.
    void unreadableFileMessageComesAfterThePaint_data() {
        QTest::addColumn<const PageCase*>("pageCase");
        QTest::newRow("DALI Access") << &kDali;
        QTest::newRow("Set Communication") << &kParGen;
        QTest::newRow("KNX (table page)") << &kKnx;
        QTest::newRow("Modbus TCP master (table page)") << &kModbus;
    }
    void unreadableFileMessageComesAfterThePaint() {
        QFETCH(const PageCase*, pageCase);
        Fixture f(*pageCase);
        QFile file(f.file());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<Root><unclosed></Root>");
        file.close();
        PaintCounter counter;
        f.page().installEventFilter(&counter);
        struct AtAsk {
            bool visible = false, exposed = false;
            int paints = 0;
        } atAsk;
        f.prompter.onMessage = [&](QWidget* parent) {
            atAsk = {parent->isVisible(), parent->windowHandle() && parent->windowHandle()->isExposed(), counter.paints};
        };
        f.page().show();
        QVERIFY(f.prompter.messages.empty());
        QTRY_COMPARE(f.prompter.errors().size(), 1);
        QVERIFY(atAsk.visible);
        QVERIFY(atAsk.exposed);
        QVERIFY(atAsk.paints > 0);
        f.page().removeEventFilter(&counter);
        f.page().reject();
    }

    // The EDE import holds typed work too: the device's ID and the ticks.
    void edeImportAsksBeforeDroppingItsTypedId() {
        Fixture f(kDali);
        TFImportEDEFile& dialog = f.app->tablePage<TFBACnetAccess>("Btn_Set_BACnet_Access").importDialog();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.findChild<QLineEdit*>("E_ID_IP")->setText("1234");
        f.prompter.answers = {false};
        QVERIFY(!dialog.close());
        QCOMPARE(said(f.prompter), QStringList{kExitQuestion});
        f.prompter.answers = {true};
        QVERIFY(dialog.close());
    }
};

QTEST_MAIN(PageKeysTest)
#include "page_keys_test.moc"
